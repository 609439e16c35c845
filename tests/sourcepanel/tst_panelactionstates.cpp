/*
 * Checks that action states set on a panel arrive in its source and structured filter parts,
 * whichever comes first, the state or the part. Each test builds a fresh panel on the stack, with
 * parts as its children, and reads the result from the parts' action tables and from the strip's
 * widgets. The log and the configuration are shared by the tests and prepared once in
 * initTestCase.
 */
#include "../core/LogCapture.h"
#include "AlarmScreenConfiguration.h"
#include "PanelTestSupport.h"
#include "SourceAndFiltersUi.h"
#include "SourceUiLong.h"
#include "TestStructuredFilter.h"

#include <QComboBox>
#include <QPointer>
#include <QtTest>

namespace
{
// A panel without parts of its own, into which a test installs parts.
class BarePanel : public SourceAndFiltersUi
{
public:
    using SourceAndFiltersUi::SourceAndFiltersUi;
    // Overridden so that the class can be instantiated in the test; there are no focus groups to
    // report.
    QList<QWidget*> getTabGroups() const override { return QList<QWidget*>(); }
};
} // namespace

// The screen's states of the actions whose controls the panel's parts own reach the
// parts' own action tables, also of parts installed later.
class tst_PanelActionStates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statesReachTheParts();
    void laterPartsStartWithTheStates();

private:
    // Declared before the configuration, which takes its address: members are built in this order
    // and destroyed in reverse, so the log outlives its user.
    LogCapture m_log;
    AlarmScreenConfiguration m_configuration{&m_log};
};

void tst_PanelActionStates::initTestCase()
{
    QVERIFY(PanelTest::startArchive({QStringLiteral("North")}, &m_log));
    // Turns on the source mode selector, whose combo box both tests look up; a failed lookup would
    // stop the program.
    QVERIFY(PanelTest::parseConfiguration(m_configuration,
                                          QStringLiteral(R"({"UserSettings": {"showSourceModeSelector": true}})")));
}

void tst_PanelActionStates::statesReachTheParts()
{
    BarePanel panel(m_configuration, nullptr);
    auto* strip = new SourceUiLong(m_configuration, &panel);
    panel.setSourceUi(strip);
    auto* part = new TestStructuredFilter(m_configuration, &panel);
    panel.setStructuredFilterUI(part);
    QComboBox* mode = PanelTest::child<QComboBox>(strip, "comboBoxSourceMode");

    // One call on the panel must reach both parts: the strip also disables its combo box, while
    // the other part just records the state.
    panel.setPartsActionState(QStringLiteral("switchSourceMode"), ActionAccess::Disabled);
    QVERIFY(!mode->isEnabled());
    QCOMPARE(strip->getActionState(QStringLiteral("switchSourceMode")), ActionAccess::Disabled);
    QCOMPARE(part->getActionState(QStringLiteral("switchSourceMode")), ActionAccess::Disabled);
    panel.setPartsActionState(QStringLiteral("sourceControl"), ActionAccess::Hidden);
    // The panel is never shown, so isVisible would be false in either state; isHidden reads the
    // strip's own flag.
    QVERIFY(strip->isHidden());
    panel.setPartsActionState(QStringLiteral("sourceControl"), ActionAccess::Enabled);
    QVERIFY(!strip->isHidden());
    panel.setPartsActionState(QStringLiteral("saveFilter"), ActionAccess::Hidden);
    QCOMPARE(part->getActionState(QStringLiteral("saveFilter")), ActionAccess::Hidden);
}

void tst_PanelActionStates::laterPartsStartWithTheStates()
{
    BarePanel panel(m_configuration, nullptr);
    // No part is installed yet, so the panel has to remember both states and pass them on when the
    // parts arrive.
    panel.setPartsActionState(QStringLiteral("switchSourceMode"), ActionAccess::Disabled);
    panel.setPartsActionState(QStringLiteral("loadFilter"), ActionAccess::Hidden);
    auto* strip = new SourceUiLong(m_configuration, &panel);
    panel.setSourceUi(strip);
    auto* part = new TestStructuredFilter(m_configuration, &panel);
    panel.setStructuredFilterUI(part);
    QVERIFY(!PanelTest::child<QComboBox>(strip, "comboBoxSourceMode")->isEnabled());
    QCOMPARE(part->getActionState(QStringLiteral("loadFilter")), ActionAccess::Hidden);
    // This state was not set on the panel, so the part must still have it enabled; only the stored
    // states may change.
    QCOMPARE(part->getActionState(QStringLiteral("saveFilter")), ActionAccess::Enabled);
}

QTEST_MAIN(tst_PanelActionStates)
#include "tst_panelactionstates.moc"
