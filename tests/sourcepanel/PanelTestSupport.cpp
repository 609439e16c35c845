/*
 * Gives the panel tests a simulated platform and operator-like input. The archive functions keep a
 * list of "number:name:ARCH" entries and write it whole to the schema element; startArchive resets
 * the simulator and must run before addArchiveSystem, which extends the same list. The widget
 * helpers send real mouse and key events, so the code under test sees them through its normal
 * event handling.
 */
#include "PanelTestSupport.h"

#include "AlarmScreenConfiguration.h"
#include "Sim.h"
#include "SysOracleArchive.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtTest>

namespace
{
// Shared by startArchive and addArchiveSystem: the element is written as a whole list, so the
// earlier entries must be kept for the next write.
QStringList archiveEntries;
}

bool PanelTest::startArchive(const QStringList& otherSystems, const MsgLoggingProducer* logger)
{
    sim::reset();
    if (!sim::addSystem(1, QStringLiteral("Own"), true) || !sim::setConnectedSystems({1}))
        return false;
    if (sim::addType(QStringLiteral("_RDBArchive"), {{QStringLiteral("schema"), DYNTEXT_VAR}}) == 0
        || sim::addDp(QStringLiteral("_RDBArchive"), QStringLiteral("_RDBArchive")) == 0)
        return false;
    archiveEntries.clear();
    // Number 1 is the own system, so the others start at 2: {"North", "South"} gives
    // "2:North:ARCH" and "3:South:ARCH".
    for (int index = 0; index < otherSystems.size(); ++index)
        archiveEntries << QStringLiteral("%1:%2:ARCH").arg(index + 2).arg(otherSystems.at(index));
    if (!sim::setValue(QStringLiteral("_RDBArchive.schema"), QVariant(archiveEntries)))
        return false;
    // Started after the entries are written, so they are already there when init runs.
    SysOracleArchive::init(logger);
    return sim::waitForIdle();
}

bool PanelTest::addArchiveSystem(unsigned int number, const QString& name)
{
    archiveEntries << QStringLiteral("%1:%2:ARCH").arg(number).arg(name);
    return sim::setValue(QStringLiteral("_RDBArchive.schema"), QVariant(archiveEntries)) && sim::waitForIdle();
}

void PanelTest::chooseComboItem(QComboBox* combo, const QString& text)
{
    const int row = combo->findText(text);
    // A failed check here leaves this function but not its caller, which goes on with its next
    // line.
    QVERIFY2(row >= 0, qPrintable(text));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 30000);
    // The pointer picks the item, Return takes it (a click right after the list
    // opened would be taken as the end of the click that opened it).
    const QModelIndex index = view->model()->index(row, combo->modelColumn(), view->rootIndex());
    view->scrollTo(index);
    QTest::mouseMove(view->viewport(), view->visualRect(index).center());
    // Return takes the current item, so it is set directly when the mouse move did not already
    // select it.
    if (view->currentIndex() != index)
        view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), 30000);
}

void PanelTest::clickCheckBox(QAbstractItemView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    // The style lays out a check box only when this feature is set; without it there would be no
    // usable rectangle to click.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

QColor PanelTest::backgroundColor(const QWidget* widget)
{
    return widget->palette().color(widget->backgroundRole());
}

bool PanelTest::parseConfiguration(AlarmScreenConfiguration& configuration, const QString& json)
{
    const bool parsed = configuration.parseConfigText(json);
    if (!parsed)
        qWarning("configuration not parsed: %s", qPrintable(configuration.getErrorText()));
    return parsed;
}
