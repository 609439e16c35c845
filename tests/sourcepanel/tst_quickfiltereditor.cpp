/*
 * Drives a QuickFilterEditor in a shown window with simulated keys and clicks, and checks the
 * filters it reports through filterModified and the background colour it shows. init() builds a
 * fresh window and field for each test or data row and collects the reported filters in
 * m_reported, which tests read through lastReported(). The tests also play the owner of the field:
 * they hand a reported filter back with setAppliedFilter(), and the field shows itself as modified
 * while its content differs from that. Tests that click an option call openOptions() first and
 * clear m_reported between phases, so that a later count covers one step only.
 */
#include "PanelTestSupport.h"
#include "QuickFilterEditor.h"
#include "QuickFilterOptions.h"
#include "TestAnimationDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>


namespace
{
// The colours are compared exactly. A field that equals its applied filter has no constant here,
// as its colour comes from the palette through normalColor().
const QColor invalidColor(255, 160, 160);
const QColor modifiedColor(255, 255, 192);
} // namespace

// The quick filter field and its options popup, driven with keys and clicks.
class tst_QuickFilterEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedChangeIsReportedOnReturn();
    void invalidPatternIsNeverReported();
    void optionsReachTheFilter_data();
    void optionsReachTheFilter();
    void clearButtonReportsEmptyFilter();
    void clearTakesEmptyFilterAsApplied();
    void placeholderFromWildcards();
    void optionsShowAFilter();
    void optionsPopupGoesWithTheField();

private:
    // The list must not be empty, so tests check its size, or have just finished an edit that
    // reports, before they call this.
    QuickCellFilter lastReported() const { return m_reported.constLast(); }
    // Taken from the application's palette instead of the field's own, so that a colour the field
    // gives itself cannot shift the expected value.
    QColor normalColor() const { return QApplication::palette().color(m_editor->backgroundRole()); }
    // The popup is a window of its own but still a child object of the field, which is why
    // findChild() reaches it.
    QuickFilterOptions* options() const { return m_editor->findChild<QuickFilterOptions*>(); }
    // Opens the options popup with the gear action of the field.
    void openOptions();

    QWidget* m_window = nullptr;
    QuickFilterEditor* m_editor = nullptr;
    QList<QuickCellFilter> m_reported;
};

void tst_QuickFilterEditor::init()
{
    m_window = new QWidget;
    m_editor = new QuickFilterEditor(m_window);
    m_editor->setGeometry(10, 10, 300, 25);
    m_reported.clear();
    // Direct connection within one thread: a filter is in the list as soon as the emitting call
    // returns, so most counts need no waiting.
    connect(m_editor, &QuickFilterEditor::filterModified, this,
            [this](const QuickCellFilter& filter) { m_reported << filter; });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, 30000));
    m_editor->setFocus();
}

void tst_QuickFilterEditor::cleanup()
{
    // The field is a child of the window and goes with it. Both pointers dangle until the next
    // init() sets them again.
    delete m_window;
    // A fade of the clear button that ran while the field went runs out.
    QVERIFY(TestAnimationDriver::runOut());
}

// A failing QVERIFY returns from this helper only, not from the test that called it.
void tst_QuickFilterEditor::openOptions()
{
    QAction* gear = nullptr;
    for (QAction* action : m_editor->actions())
    {
        // The tooltip is the only mark used to recognise the gear, so a change of that text has to
        // be made here as well.
        if (action->toolTip() == QLatin1String("Edit options"))
            gear = action;
    }
    QVERIFY(gear != nullptr);
    QVERIFY(!gear->icon().isNull());
    // The action's button inside the field.
    for (QToolButton* button : m_editor->findChildren<QToolButton*>())
    {
        // QLineEdit shows an action through a tool button whose default action it is. Clicking
        // that button instead of triggering the action tests the way a user goes.
        if (button->defaultAction() == gear)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(options()->isVisible(), 30000);
}

void tst_QuickFilterEditor::typedChangeIsReportedOnReturn()
{
    QCOMPARE(PanelTest::backgroundColor(m_editor), normalColor());
    // Typing alone changes the colour and reports nothing; the Return key below finishes the edit
    // and reports it once.
    QTest::keyClicks(m_editor, QStringLiteral("pump*"));
    QCOMPARE(PanelTest::backgroundColor(m_editor), modifiedColor);
    QVERIFY(m_reported.isEmpty());

    QTest::keyClick(m_editor, Qt::Key_Return);
    QCOMPARE(m_reported.size(), 1);
    QCOMPARE(lastReported().getString(), QStringLiteral("pump*"));
    QCOMPARE(lastReported().getMode(), QuickCellFilter::WildCard);
    // The star stands for " 7" and case is ignored, as match case is off unless the option is set.
    QVERIFY(lastReported().matches(QStringLiteral("PUMP 7")));
    QVERIFY(!lastReported().matches(QStringLiteral("valve")));

    // Once the table applies it, the field is normal again.
    m_editor->setAppliedFilter(lastReported());
    QCOMPARE(PanelTest::backgroundColor(m_editor), normalColor());
    QCOMPARE(m_editor->text(), QStringLiteral("pump*"));
    // The count is still 1: taking over an applied filter is not reported back, which would
    // otherwise send the owner and the field round in a circle.
    QCOMPARE(m_reported.size(), 1);
}

void tst_QuickFilterEditor::invalidPatternIsNeverReported()
{
    openOptions();
    // The mode has to be set before typing, because the text below is wrong only as a regular
    // expression: its group is never closed.
    QTest::mouseClick(options()->findChild<QRadioButton*>(QStringLiteral("radioButtonRegExp")), Qt::LeftButton);
    options()->hide();

    QTest::keyClicks(m_editor, QStringLiteral("a(b"));
    QCOMPARE(PanelTest::backgroundColor(m_editor), invalidColor);
    // Polled, since the tooltip may appear later than the key press that caused it.
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QStringLiteral("Incorrect pattern: a(b"), 30000);
    QTest::keyClick(m_editor, Qt::Key_Return);
    QVERIFY(m_reported.isEmpty());

    // Mending the pattern takes the red away and reports it.
    QTest::keyClick(m_editor, Qt::Key_ParenRight);
    QCOMPARE(PanelTest::backgroundColor(m_editor), modifiedColor);
    QTest::keyClick(m_editor, Qt::Key_Return);
    QCOMPARE(m_reported.size(), 1);
    QCOMPARE(lastReported().getMode(), QuickCellFilter::RegExp);
    QCOMPARE(lastReported().getString(), QStringLiteral("a(b)"));
}

// Qt Test finds this function by its _data suffix and runs the test once per row. A row operates
// one control; mode, matchCase and fullColumn describe the whole resulting filter, so the row also
// shows that the other settings kept their defaults.
void tst_QuickFilterEditor::optionsReachTheFilter_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // The mode travels as int, which needs no metatype declaration for the enum.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("fullColumn");
    QTest::addColumn<QString>("matching");
    QTest::addColumn<QString>("notMatching");

    // "a*b" is found inside "xA*By" because the star is literal and case is ignored. "axxb" would
    // match as a wildcard pattern, so it tells the two modes apart.
    QTest::newRow("string literal") << "radioButtonString" << "a*b" << int(QuickCellFilter::String) << false << false
                                    << "xA*By" << "axxb";
    QTest::newRow("regular expression") << "radioButtonRegExp" << "^p.mp$" << int(QuickCellFilter::RegExp) << false
                                        << false << "Pump" << "pumps";
    QTest::newRow("case sensitive") << "checkBoxMatchCase" << "Pump" << int(QuickCellFilter::WildCard) << true
                                    << false << "Pump 1" << "pump 1";
    // Without the option "pump" would also be found in "pump 1"; with it the whole cell has to
    // match, still ignoring case.
    QTest::newRow("full column") << "checkBoxMatchFullColumn" << "pump" << int(QuickCellFilter::WildCard) << false
                                 << true << "PUMP" << "pump 1";
}

void tst_QuickFilterEditor::optionsReachTheFilter()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(bool, matchCase);
    QFETCH(bool, fullColumn);
    QFETCH(QString, matching);
    QFETCH(QString, notMatching);

    QTest::keyClicks(m_editor, text);
    QTest::keyClick(m_editor, Qt::Key_Return);
    // A copy, because m_reported is cleared below. With this filter applied the field starts out
    // normal, so the modified colour further down can come only from the option.
    const QuickCellFilter applied = lastReported();
    m_editor->setAppliedFilter(applied);
    QCOMPARE(PanelTest::backgroundColor(m_editor), normalColor());
    m_reported.clear();

    // An option differs from the applied filter at once, but is reported only
    // with the next finished edit. (The click into the popup takes the focus
    // from the field, which finishes the edit of the unchanged filter.)
    openOptions();
    // QAbstractButton is the common base of radio buttons and check boxes, so one lookup serves
    // all rows.
    QTest::mouseClick(options()->findChild<QAbstractButton*>(control), Qt::LeftButton);
    QCOMPARE(PanelTest::backgroundColor(m_editor), modifiedColor);
    // The loop may run zero times: a report caused by the loss of focus is allowed but not
    // required, and must then equal the applied filter, without the new option.
    for (const QuickCellFilter& reported : qAsConst(m_reported))
        QVERIFY(reported == applied);
    m_reported.clear();
    options()->hide();

    QTest::keyClick(m_editor, Qt::Key_Return);
    QCOMPARE(m_reported.size(), 1);
    const QuickCellFilter filter = lastReported();
    QCOMPARE(int(filter.getMode()), mode);
    QCOMPARE(filter.isMatchCase(), matchCase);
    QCOMPARE(filter.isMatchFullColumn(), fullColumn);
    QCOMPARE(filter.getString(), text);
    QVERIFY(filter.matches(matching));
    QVERIFY(!filter.matches(notMatching));
}

void tst_QuickFilterEditor::clearButtonReportsEmptyFilter()
{
    QTest::keyClicks(m_editor, QStringLiteral("abc"));
    QTest::keyClick(m_editor, Qt::Key_Return);
    m_editor->setAppliedFilter(lastReported());
    m_reported.clear();

    QToolButton* clearButton = nullptr;
    for (QToolButton* button : m_editor->findChildren<QToolButton*>())
    {
        // QLineEdit gives its built-in clear action this object name. The null check is needed
        // because a tool button may have no default action.
        if (button->defaultAction() != nullptr
            && button->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction"))
            clearButton = button;
    }
    QVERIFY(clearButton != nullptr);
    QTest::mouseClick(clearButton, Qt::LeftButton);
    // The text is gone as soon as the click returns, while the report may still be pending; hence
    // the direct check here and the polling one below.
    QVERIFY(m_editor->text().isEmpty());
    // Reported from the event loop, with the field already empty.
    QTRY_COMPARE_WITH_TIMEOUT(m_reported.size(), 1, 30000);
    QVERIFY(lastReported().getString().isEmpty());
    QVERIFY(lastReported().matches(QStringLiteral("anything")));
}

void tst_QuickFilterEditor::clearTakesEmptyFilterAsApplied()
{
    QTest::keyClicks(m_editor, QStringLiteral("abc"));
    QCOMPARE(PanelTest::backgroundColor(m_editor), modifiedColor);
    // Clearing by code differs from the clear button: "abc" was never applied, so the empty field
    // equals the applied filter again and has nothing to report.
    m_editor->clear();
    QVERIFY(m_editor->text().isEmpty());
    QCOMPARE(PanelTest::backgroundColor(m_editor), normalColor());
    // Gives a report queued in the event loop the chance to arrive; without this the check below
    // could pass too early.
    QCoreApplication::processEvents();
    QVERIFY(m_reported.isEmpty());
}

void tst_QuickFilterEditor::placeholderFromWildcards()
{
    WildcardConfig wildcards(nullptr);
    m_editor->setPlaceholderText(QStringLiteral("before"));
    // A configuration without alwaysShowNonEmpty leaves the present placeholder alone. With that
    // setting the placeholder becomes the character for zero or more characters, "*" by default.
    m_editor->setWildcardConfig(wildcards);
    QCOMPARE(m_editor->placeholderText(), QStringLiteral("before"));

    QVERIFY(wildcards.parse(QStringList{QStringLiteral("wildcards")},
                            QJsonObject{{QStringLiteral("alwaysShowNonEmpty"), true}}));
    m_editor->setWildcardConfig(wildcards);
    QCOMPARE(m_editor->placeholderText(), QStringLiteral("*"));

    // Typed patterns use the configured characters.
    QVERIFY(wildcards.parse(QStringList{QStringLiteral("wildcards")},
                            QJsonObject{{QStringLiteral("alwaysShowNonEmpty"), true},
                                        {QStringLiteral("matchZeroOrMoreChars"), QStringLiteral("%")}}));
    // Set again after each parse(), so that the field takes over the changed configuration.
    m_editor->setWildcardConfig(wildcards);
    QCOMPARE(m_editor->placeholderText(), QStringLiteral("%"));
    QTest::keyClicks(m_editor, QStringLiteral("p%p"));
    QTest::keyClick(m_editor, Qt::Key_Return);
    QVERIFY(lastReported().matches(QStringLiteral("pump")));
    // In a cell the star is an ordinary character now. If "p%p" accepts "p*p", it must do so
    // because "%" covers any text, and so accept "pXp" too.
    QVERIFY(!lastReported().matches(QStringLiteral("p*p")) || lastReported().matches(QStringLiteral("pXp")));
}

void tst_QuickFilterEditor::optionsShowAFilter()
{
    QuickFilterOptions popup(nullptr, nullptr);
    QSignalSpy modes(&popup, &QuickFilterOptions::modeChanged);
    QSignalSpy cases(&popup, &QuickFilterOptions::matchCaseChanged);

    QuickCellFilter filter(nullptr);
    filter.setMode(QuickCellFilter::RegExp);
    filter.setMatchCase(true);
    popup.setFilterOptions(filter);
    QVERIFY(popup.findChild<QRadioButton*>(QStringLiteral("radioButtonRegExp"))->isChecked());
    QVERIFY(popup.findChild<QCheckBox*>(QStringLiteral("checkBoxMatchCase"))->isChecked());
    // Showing a filter sets the mode silently, whereas the change of the match-case box is
    // reported once, with the check state and not a bool as argument.
    QCOMPARE(modes.count(), 0);
    QCOMPARE(cases.count(), 1);
    QCOMPARE(cases.first().first().toInt(), int(Qt::Checked));

    // One click reports one mode, although two buttons toggle.
    popup.show();
    QTest::mouseClick(popup.findChild<QRadioButton*>(QStringLiteral("radioButtonString")), Qt::LeftButton);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.first().first().toInt(), int(QuickCellFilter::String));
}

void tst_QuickFilterEditor::optionsPopupGoesWithTheField()
{
    // A field made without parent, as the panel makes it.
    auto* field = new QuickFilterEditor(nullptr);
    // QPointer turns null when its object is destroyed, which proves below that the popup went
    // with the field.
    QPointer<QuickFilterOptions> popup = field->findChild<QuickFilterOptions*>();
    QVERIFY(!popup.isNull());
    QCOMPARE(popup->parentWidget(), field);
    QVERIFY(popup->windowFlags().testFlag(Qt::Popup));
    QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(popup->frameShape(), QFrame::Box);
    QCOMPARE(popup->frameShadow(), QFrame::Raised);
    delete field;
    QVERIFY(popup.isNull());

    // The gear opens it below the field and closes it again.
    openOptions();
    // The popup starts on the field's last pixel row: with the height of 25 from init() that is y
    // = 24 in the field, so no gap shows between them.
    QCOMPARE(options()->pos(), m_editor->mapToGlobal(QPoint(0, m_editor->height() - 1)));
    // Called while the popup is visible, openSetup() hides it.
    m_editor->openSetup();
    QVERIFY(!options()->isVisible());
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(tst_QuickFilterEditor)
#include "tst_quickfiltereditor.moc"
