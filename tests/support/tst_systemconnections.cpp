/*
 * Drives the connections grid model, its dialog and the coloured status strip against a simulated
 * platform, and checks that they show which systems are connected and which of them the view's
 * proxy model uses. A test changes the platform through the sim functions, or the view through its
 * proxy model or a click, waits with settle() until the simulator is idle, and then reads cells,
 * signals or pixels. Proxy models, grid models and windows are made afresh for a test function,
 * while the platform and the monitor carry their state from one function to the next.
 */
#include "ConnectionMapWidget.h"
#include "DialogSystemConnections.h"
#include "ModelCheck.h"
#include "SysConnectModel.h"

#include "../core/LogCapture.h"
#include "EmptyPluginProject.h"
#include "TestPlant.h"

#include "AlarmsProxyModel.h"
#include "ProxyModelConfiguration.h"
#include "Sim.h"
#include "SysConnectMonitor.h"

#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {
// "name:check" of every cell of the grid, row by row; "-" for an empty cell.
QStringList cells(const QAbstractItemModel& model)
{
    // Comparing the whole list at once catches a wrong order as well as a wrong state. The number
    // is the Qt::CheckState value, so an unchecked Sys gives "Sys:0" and a checked one "Sys:2".
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            if (!index.data().isValid()) {
                result << QStringLiteral("-");
                continue;
            }
            result << index.data().toString() + QLatin1Char(':') +
                          QString::number(index.data(Qt::CheckStateRole).toInt());
        }
    }
    return result;
}

// A table of the monitor's form with systems named by the list, numbered from 100.
QMap<unsigned int, SystemInfo> table(const QStringList& names, bool connected = true)
{
    QMap<unsigned int, SystemInfo> systems;
    // Starting at 100 keeps clear of the simulated platform's own numbers, 1 to 6. The number
    // follows from the position in the list, so one name can have different numbers in two tables.
    unsigned int number = 100;
    for (const QString& name : names) {
        systems.insert(number, SystemInfo{name, number, connected, false});
        ++number;
    }
    return systems;
}

QStringList numberedNames(const QString& prefix, int count)
{
    // Padding to three digits makes the text order agree with the counting order: n002 sorts
    // before n010, whereas n2 would sort after n10.
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

// Clicks the check box of a cell as the operator does.
void clickCheckBox(QTableView* view, const QModelIndex& index)
{
    // Where the box lies depends on the style, so the style is asked, with the cell's rectangle
    // and the hint that the item has a check box. visualRect() is in viewport coordinates, which
    // is why the click goes to the viewport and not to the view.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// The colour of the square of the system at that position of a strip of 20-pixel
// squares, three to a row.
QColor square(ConnectionMapWidget& strip, int position)
{
    // Samples the centre of the square, away from its border. Position 4 is column 1 of row 1,
    // which gives pixel (30, 30).
    return strip.grab().toImage().pixelColor(10 + 20 * (position % 3), 10 + 20 * (position / 3));
}

QImage iconImage(const QIcon& icon)
{
    // QIcon has no equality operator, so two icons are compared by their pixels at one fixed size.
    return icon.pixmap(16, 16).toImage();
}

// The strip's colours as the tests expect them: green for a connected system that the view uses,
// yellow for a connected one that it does not use, red for one that is not connected to the
// platform, whether used or not.
const QColor Green(0, 255, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);
}

// The known systems as the operator sees them: the connections grid model, its dialog
// and the status strip, all following the simulated platform and the view's proxy
// model. The monitor is process-wide, so the functions run as one story on systems
// "Alpha" (3), "Sys" (1, the own one), "Sys2" (2), "beta" (4, not connected) and
// "Gamma" (5), which joins later.
class tst_SystemConnections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slots in the order of their declaration, and the story relies on it: Gamma
    // joins in the first function and Omega in the strip test, and both stay for the functions
    // after that.
    void gridFollowsThePlatform();
    void checkingConnectsTheView();
    void gridColumns_data();
    void gridColumns();
    void systemsNeverLeaveTheGrid();
    void proxyModelDestroyedUnderTheModel();
    void dialogShowsTheGrid();
    void dialogsFollowEachOther();
    void dialogWithoutChanges();
    void stripFollowsThePlatformAndTheView();
    void stripWithoutProxyModel();

private:
    std::unique_ptr<AlarmsProxyModel> proxy()
    {
        // The proxy model has no parent, so the returned pointer is its only owner and a test can
        // destroy it early with reset().
        return std::unique_ptr<AlarmsProxyModel>(new AlarmsProxyModel(ProxyModelConfiguration(&m_log), nullptr));
    }
    SysConnectModel* model(AlarmsProxyModel* proxyModel, bool allowChanges = true)
    {
        // The model belongs to m_owner and not to the proxy model, so it stays alive when the
        // test's proxy model goes out of scope.
        auto* result = new SysConnectModel(proxyModel, allowChanges, &m_owner);
        // The tester watches the model's signals for as long as the model lives. As a child of the
        // model it is deleted together with it.
        new QAbstractItemModelTester(result, ModelCheck::reporting(), result);
        return result;
    }
    static QModelIndex cellOf(const SysConnectModel& grid, const QString& name)
    {
        // An unknown name gives -1 from findSystemIdx(), which itemIndex() turns into an invalid
        // index, so a mistyped name fails the test's next check instead of hitting another cell.
        return grid.itemIndex(grid.findSystemIdx(name));
    }
    static QTableView* tableOf(QWidget* dialog) { return dialog->findChild<QTableView*>(QStringLiteral("tableView")); }
    static bool settle() { return sim::waitForIdle(); }

    LogCapture m_log;
    EmptyPluginProject m_project;
    // Parent of the grid models made by model(); cleanup() empties it after each function.
    QObject m_owner;
    // Parent of the dialogs and strips, created by init() and deleted by cleanup().
    QWidget* m_window = nullptr;
};

void tst_SystemConnections::initTestCase()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    QVERIFY(sim::addSystem(3, QStringLiteral("Alpha")));
    QVERIFY(sim::addSystem(4, QStringLiteral("beta")));
    // Leaving out 4 makes beta the system that is known but not connected, which the icon and red
    // square checks need.
    QVERIFY(sim::setConnectedSystems({1, 2, 3}));
    // The monitor is shared by the whole process, so this setting holds for the functions that
    // follow too.
    SysConnectMonitor::getInstance(&m_log)->setReconnectDelay(50);
    QVERIFY(settle());
}

void tst_SystemConnections::init()
{
    m_window = new QWidget;
    m_window->resize(400, 300);
}

void tst_SystemConnections::cleanup()
{
    // By now the function's local proxy model is destroyed, so dialogs, strips and grid models
    // regularly outlive it here. The wait at the end brings the simulator to rest before the next
    // function starts.
    delete m_window;
    qDeleteAll(m_owner.children());
    QVERIFY(settle());
}

void tst_SystemConnections::gridFollowsThePlatform()
{
    const auto view = proxy();
    SysConnectModel* grid = model(view.get());
    grid->m_disconnectedIcon = QApplication::style()->standardIcon(QStyle::SP_BrowserStop);
    QCOMPARE(grid->columnCount(), 1);
    // The order is case-sensitive, with capitals before small letters, so beta comes last.
    QCOMPARE(cells(*grid), (QStringList{"Alpha:0", "Sys:0", "Sys2:0", "beta:0"}));
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("System"));
    // 0x33 is selectable (1), editable (2), user-checkable (0x10) and enabled (0x20).
    QCOMPARE(int(grid->flags(grid->index(0, 0))), 0x33);
    QVERIFY(!grid->index(1, 0).data(Qt::DecorationRole).isValid());
    QVERIFY(grid->index(3, 0).data(Qt::DecorationRole).canConvert<QIcon>());
    QVERIFY(!grid->index(3, 0).data(Qt::ToolTipRole).isValid());

    // A system the platform adds rebuilds the grid in name order.
    QSignalSpy resets(grid, &QAbstractItemModel::modelReset);
    QSignalSpy changes(grid, &QAbstractItemModel::dataChanged);
    QSignalSpy wider(grid, &SysConnectModel::columnWidhtCanChange);
    QVERIFY(sim::addSystem(5, QStringLiteral("Gamma")));
    QVERIFY(sim::setConnectedSystems({1, 2, 3, 5}));
    QVERIFY(settle());
    // Adding the system and connecting it come to a single reset, because the grid had no cell for
    // Gamma before.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(wider.count(), 1);
    QCOMPARE(cells(*grid), (QStringList{"Alpha:0", "Gamma:0", "Sys:0", "Sys2:0", "beta:0"}));

    // A lost connection redraws the cell with the icon and asks for room.
    QVERIFY(sim::disconnectSystem(2));
    QVERIFY(settle());
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changes.count(), 1);
    // Sys2 is in row 3 now, since Gamma has moved the systems after Alpha down by one.
    QCOMPARE(changes.at(0).at(0).toModelIndex(), grid->index(3, 0));
    // An empty role list tells a view that any role may have changed, so it redraws the icon and
    // the check box alike.
    QCOMPARE(changes.at(0).at(2).value<QVector<int>>(), QVector<int>());
    QCOMPARE(wider.count(), 2);
    QVERIFY(grid->index(3, 0).data(Qt::DecorationRole).isValid());

    // Coming back needs no room.
    QVERIFY(sim::reconnectSystem(2));
    QVERIFY(settle());
    QCOMPARE(changes.count(), 2);
    QCOMPARE(wider.count(), 2);
    QVERIFY(!grid->index(3, 0).data(Qt::DecorationRole).isValid());
}

void tst_SystemConnections::checkingConnectsTheView()
{
    const auto view = proxy();
    SysConnectModel* grid = model(view.get());
    // A plain index stays usable here because the list of systems does not change in this
    // function; a reset would make it stale.
    const QModelIndex sys = cellOf(*grid, QStringLiteral("Sys"));
    QSignalSpy changes(grid, &QAbstractItemModel::dataChanged);

    // The call returns before the outcome is known. The view's connection and the check state are
    // read only after the simulator has settled.
    QVERIFY(grid->setData(sys, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(settle());
    QVERIFY(view->isSystemConnected(QStringLiteral("Sys")));
    QCOMPARE(sys.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(changes.count(), 1);

    // Partly checked counts as unchecked: the view lets the system go.
    QVERIFY(grid->setData(sys, Qt::PartiallyChecked, Qt::CheckStateRole));
    QVERIFY(settle());
    QVERIFY(!view->isSystemConnected(QStringLiteral("Sys")));
    QCOMPARE(sys.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // A connection the platform refuses leaves the check box as it is.
    const QModelIndex sys2 = cellOf(*grid, QStringLiteral("Sys2"));
    sim::refuseRequests(1);
    // True says only that the request was passed on. The refusal comes later and shows in the
    // unchanged state, not in the return value.
    QVERIFY(grid->setData(sys2, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(settle());
    QVERIFY(!view->isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(sys2.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // Only the check state can be set.
    QVERIFY(!grid->setData(sys2, QStringLiteral("renamed"), Qt::EditRole));
    QCOMPARE(sys2.data().toString(), QStringLiteral("Sys2"));
    // An invalid index is rejected too, even with the right role and value.
    QVERIFY(!grid->setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
}

void tst_SystemConnections::gridColumns_data()
{
    QTest::addColumn<int>("systems");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    // The expected columns match the number of systems divided by ten, kept between 1 and 4: 9
    // still gives 1, 39 gives 3, and 61 gives 4 instead of 6. The rows are the systems divided by
    // the columns, rounded up, so 25 in 2 columns need 13. The pairs 9 and 10, and 49 and 50, sit
    // on both sides of a step.
    QTest::newRow("9") << 9 << 1 << 9;
    QTest::newRow("10") << 10 << 1 << 10;
    QTest::newRow("19") << 19 << 1 << 19;
    QTest::newRow("25") << 25 << 2 << 13;
    QTest::newRow("39") << 39 << 3 << 13;
    QTest::newRow("49") << 49 << 4 << 13;
    QTest::newRow("50") << 50 << 4 << 13;
    QTest::newRow("61") << 61 << 4 << 16;
}

void tst_SystemConnections::gridColumns()
{
    QFETCH(int, systems);
    QFETCH(int, columns);
    QFETCH(int, rows);

    const auto view = proxy();
    SysConnectModel* grid = model(view.get());
    // The row count equals the number of systems only while the grid has one column, which holds
    // for the few systems of the platform. Reading it here keeps the test independent of how many
    // systems joined earlier.
    const int known = grid->rowCount();
    // An empty table brings no new name, so it does not count as a change.
    QVERIFY(!grid->systemListHasChanged(QMap<unsigned int, SystemInfo>()));
    // The extra systems go straight into this model and not to the platform, so the next data row
    // starts again from the known ones.
    const QMap<unsigned int, SystemInfo> more = table(numberedNames(QStringLiteral("n"), systems - known));
    QVERIFY(grid->systemListHasChanged(more));
    grid->processSystemListChanges(more);
    QCOMPARE(grid->columnCount(), columns);
    QCOMPARE(grid->rowCount(), rows);

    // The systems fill the grid row by row; the cells after the last are empty.
    const QModelIndex last = grid->itemIndex(systems - 1);
    // With 25 systems in 2 columns the last one has position 24 and so lies in row 12, column 0.
    QCOMPARE(last, grid->index((systems - 1) / columns, (systems - 1) % columns));
    // The names beginning with a small n sort after beta, so the last cell holds the last added
    // name. With 5 known systems and 25 in all that is n019.
    QCOMPARE(last.data().toString(), QStringLiteral("n%1").arg(systems - known - 1, 3, 10, QLatin1Char('0')));
    QVERIFY(!grid->itemIndex(systems).isValid());
    QVERIFY(!grid->itemIndex(-1).isValid());
    // Covers the rest of the last row: 61 systems in 16 rows of 4 leave cells 61 to 63. With one
    // column there is no rest and the loop does not run.
    for (int cell = systems; cell < rows * columns; ++cell) {
        const QModelIndex empty = grid->index(cell / columns, cell % columns);
        QVERIFY(!empty.data().isValid());
        QVERIFY(!empty.data(Qt::CheckStateRole).isValid());
        QVERIFY(!grid->setData(empty, Qt::Checked, Qt::CheckStateRole));
    }
}

void tst_SystemConnections::systemsNeverLeaveTheGrid()
{
    const auto view = proxy();
    SysConnectModel* grid = model(view.get());
    grid->processSystemListChanges(table({"Delta", "Epsilon"}));
    // A later table without Delta keeps its cell and its last state.
    QMap<unsigned int, SystemInfo> later = table({"Epsilon", "Zeta"}, false);
    grid->processSystemListChanges(later);
    // Position 1 is right after Alpha, so Delta is still sorted in with the others.
    QCOMPARE(grid->findSystemIdx(QStringLiteral("Delta")), 1);
    QVERIFY(!cellOf(*grid, QStringLiteral("Delta")).data(Qt::DecorationRole).isValid());
    grid->m_disconnectedIcon = QApplication::style()->standardIcon(QStyle::SP_BrowserStop);
    QVERIFY(cellOf(*grid, QStringLiteral("Epsilon")).data(Qt::DecorationRole).isValid());
    // The lookup is case-sensitive, and -1 means not found.
    QCOMPARE(grid->findSystemIdx(QStringLiteral("epsilon")), -1);
}

void tst_SystemConnections::proxyModelDestroyedUnderTheModel()
{
    auto view = proxy();
    SysConnectModel* grid = model(view.get());
    QVERIFY(grid->setData(cellOf(*grid, QStringLiteral("Sys")), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(settle());
    // Destroys the proxy model while the grid model still refers to it and one of its systems is
    // checked.
    view.reset();
    QVERIFY(settle());

    // Nothing reaches the proxy model any more; the monitor's updates go on.
    QVERIFY(!grid->setData(cellOf(*grid, QStringLiteral("Sys2")), Qt::Checked, Qt::CheckStateRole));
    grid->processSystemListChanges(table({"Later"}));
    // A system that arrives when there is no proxy model to ask starts unchecked.
    QCOMPARE(cellOf(*grid, QStringLiteral("Later")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QSignalSpy changes(grid, &QAbstractItemModel::dataChanged);
    QVERIFY(sim::disconnectSystem(3));
    QVERIFY(settle());
    QCOMPARE(changes.count(), 1);
    // The platform outlives this function, so Alpha is connected again for the next ones.
    QVERIFY(sim::reconnectSystem(3));
    QVERIFY(settle());
}

void tst_SystemConnections::dialogShowsTheGrid()
{
    const auto view = proxy();
    // The dialog deletes itself when it is closed, so QPointer is used to see it go.
    QPointer<DialogSystemConnections> dialog = new DialogSystemConnections(view.get(), true, m_window);
    QCOMPARE(dialog->objectName(), QStringLiteral("DialogSystemConnections"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("System Connections"));
    QCOMPARE(dialog->size(), QSize(400, 300));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QTableView* grid = tableOf(dialog);
    QVERIFY(!grid->verticalHeader()->isVisible());
    QPointer<SysConnectModel> gridModel = qobject_cast<SysConnectModel*>(grid->model());
    QVERIFY(gridModel);
    QVERIFY(!gridModel->m_disconnectedIcon.isNull());
    // The dialog has to supply the icon, since the model shows the one put into its
    // m_disconnectedIcon member.
    QCOMPARE(iconImage(gridModel->m_disconnectedIcon),
             iconImage(dialog->style()->standardIcon(QStyle::SP_BrowserStop)));
    QCOMPARE(dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->standardButtons(),
             QDialogButtonBox::Close);
    dialog->show();
    // The cell rectangles used for the clicks are reliable only once the window is on screen and
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(dialog, 30000));

    // Checking a cell connects the view at once.
    clickCheckBox(grid, cellOf(*gridModel, QStringLiteral("Sys")));
    QVERIFY(settle());
    QVERIFY(view->isSystemConnected(QStringLiteral("Sys")));
    QCOMPARE(cellOf(*gridModel, QStringLiteral("Sys")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    clickCheckBox(grid, cellOf(*gridModel, QStringLiteral("Sys")));
    QVERIFY(settle());
    QVERIFY(!view->isSystemConnected(QStringLiteral("Sys")));

    // Escape closes the dialog, and its model goes with it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The deletion runs through the event loop after the key press, so the test has to wait for
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
    QVERIFY(gridModel.isNull());
    QVERIFY(m_window->findChildren<SysConnectModel*>().isEmpty());
}

void tst_SystemConnections::dialogsFollowEachOther()
{
    const auto view = proxy();
    auto* first = new DialogSystemConnections(view.get(), true, m_window);
    // Only the second dialog is closed in this test and needs a QPointer; the first one lives
    // until cleanup() deletes the window.
    QPointer<DialogSystemConnections> second = new DialogSystemConnections(view.get(), true, m_window);
    first->show();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second, 30000));
    const auto* firstModel = qobject_cast<SysConnectModel*>(tableOf(first)->model());
    const auto* secondModel = qobject_cast<SysConnectModel*>(tableOf(second)->model());
    QVERIFY(firstModel != secondModel);

    clickCheckBox(tableOf(first), cellOf(*firstModel, QStringLiteral("Alpha")));
    QVERIFY(settle());
    // The two models share nothing but the proxy model, so the check mark reaches the second
    // dialog by way of the view's connection.
    QCOMPARE(cellOf(*secondModel, QStringLiteral("Alpha")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Closing one leaves the other working.
    QTest::mouseClick(second->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 30000);
    // Alpha is checked at this point, so the same click now disconnects it.
    clickCheckBox(tableOf(first), cellOf(*firstModel, QStringLiteral("Alpha")));
    QVERIFY(settle());
    QVERIFY(!view->isSystemConnected(QStringLiteral("Alpha")));
    QCOMPARE(m_window->findChildren<SysConnectModel*>().size(), 1);
}

void tst_SystemConnections::dialogWithoutChanges()
{
    const auto view = proxy();
    QVERIFY(view->connectToSystem(QStringLiteral("Sys")));
    QVERIFY(settle());
    auto* dialog = new DialogSystemConnections(view.get(), false, m_window);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, 30000));
    const auto* grid = qobject_cast<SysConnectModel*>(tableOf(dialog)->model());
    const QModelIndex sys = cellOf(*grid, QStringLiteral("Sys"));
    // 0x13 is the 0x33 of a changeable grid without the enabled flag (0x20). The cell keeps its
    // check box and still shows the state.
    QCOMPARE(int(grid->flags(sys)), 0x13);
    QCOMPARE(sys.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A disabled cell cannot be toggled.
    clickCheckBox(tableOf(dialog), sys);
    QVERIFY(settle());
    QVERIFY(view->isSystemConnected(QStringLiteral("Sys")));
    QVERIFY(view->disconnectFromSystem(QStringLiteral("Sys")));
}

void tst_SystemConnections::stripFollowsThePlatformAndTheView()
{
    const auto view = proxy();
    QVERIFY(view->connectToSystem(QStringLiteral("Sys")));
    QVERIFY(settle());
    auto* strip = new ConnectionMapWidget(m_window);
    // A height of 41 holds one row of 40-pixel squares or two rows of 20-pixel ones, plus one
    // pixel for the closing line.
    strip->resize(200, 41);
    QCOMPARE(strip->focusPolicy(), Qt::StrongFocus);
    strip->setProxyModel(view.get());
    // Alpha, Gamma, Sys, Sys2 and beta in one row of 40-pixel squares.
    QCOMPARE(strip->sizeHint(), QSize(201, 41));
    QCOMPARE(strip->minimumSizeHint(), QSize(201, 41));
    // The pixels 20, 100 and 180 are the centres of squares 0, 2 and 4: Alpha is connected but
    // unused, Sys is used by the view, and beta is not connected.
    QCOMPARE(strip->grab().toImage().pixelColor(20, 20), Yellow);
    QCOMPARE(strip->grab().toImage().pixelColor(100, 20), Green);
    QCOMPARE(strip->grab().toImage().pixelColor(180, 20), Red);

    QVERIFY(view->connectToSystem(QStringLiteral("Alpha")));
    QVERIFY(sim::disconnectSystem(2));
    QVERIFY(settle());
    QCOMPARE(strip->grab().toImage().pixelColor(20, 20), Green);
    QCOMPARE(strip->grab().toImage().pixelColor(140, 20), Red);

    // A sixth system takes a second row: three squares of 20 pixels to a row.
    QVERIFY(sim::addSystem(6, QStringLiteral("Omega")));
    // System 2 is left out because it was disconnected above and has to stay so. The order is now
    // Alpha, Gamma, Omega, Sys, Sys2, beta, which puts Sys at position 3 and Sys2 at 4.
    QVERIFY(sim::setConnectedSystems({1, 3, 5, 6}));
    QVERIFY(settle());
    QCOMPARE(strip->sizeHint(), QSize(3 * 20 + 1, 41));
    QCOMPARE(square(*strip, 3), Green);
    QCOMPARE(square(*strip, 4), Red);
    QCOMPARE(square(*strip, 5), Red);
    QVERIFY(sim::reconnectSystem(2));
    QVERIFY(settle());
    QCOMPARE(square(*strip, 4), Yellow);

    // Without the proxy model the squares keep their last use; the platform is still followed.
    QVERIFY(view->disconnectFromSystem(QStringLiteral("Alpha")));
    strip->setProxyModel(nullptr);
    QVERIFY(view->connectToSystem(QStringLiteral("Alpha")));
    QVERIFY(settle());
    QVERIFY(sim::disconnectSystem(3));
    QVERIFY(settle());
    QCOMPARE(square(*strip, 0), Red);
    QVERIFY(sim::reconnectSystem(3));
    QVERIFY(settle());
    QCOMPARE(square(*strip, 0), Yellow);
    QVERIFY(view->disconnectFromSystem(QStringLiteral("Alpha")));
    QVERIFY(view->disconnectFromSystem(QStringLiteral("Sys")));
}

void tst_SystemConnections::stripWithoutProxyModel()
{
    // Before its first proxy model the strip shows nothing, whatever the platform does.
    auto* strip = new ConnectionMapWidget(m_window);
    strip->resize(200, 41);
    // Setting no proxy model on a strip that never had one leaves it empty, with the size hint of
    // 16 by 16 checked below.
    strip->setProxyModel(nullptr);
    QVERIFY(sim::disconnectSystem(2));
    QVERIFY(settle());
    QCOMPARE(strip->sizeHint(), QSize(16, 16));
    QVERIFY(sim::reconnectSystem(2));
    QVERIFY(settle());

    // A proxy model that goes leaves the strip working.
    auto view = proxy();
    strip->setProxyModel(view.get());
    // The proxy model is destroyed first and replaced by null afterwards, so the strip must not
    // touch the old one while changing over.
    view.reset();
    strip->setProxyModel(nullptr);
    // Called directly to make the strip read the platform again without a proxy model. Alpha is
    // connected and used by nobody, hence yellow.
    strip->connectedSystemsChanged();
    QCOMPARE(square(*strip, 0), Yellow);
}

// The macro supplies main() with a QApplication, which the widgets need. The moc file is included
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_SystemConnections)
#include "tst_systemconnections.moc"
