/*
 * Runs the alarm table of a placed screen against a simulated project and checks what the view
 * shows and what the screen reports. The project, written as JSON, is loaded once for the whole
 * run, while each test gets a new screen that must show the project's four alerts before the test
 * body starts. The simulated alerts outlive the screen, so a test that adds or acknowledges alerts
 * has to bring back those four before it ends. Rows and events can arrive late through the event
 * loop, which is why tests poll with waitFor where they depend on such a change.
 */
#include "ModelCheck.h"
#include "ScreenFixture.h"

#include "AlarmsProxyModel.h"
#include "AlertPlayer.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {
// Four pending alerts of two systems, coloured by their alert attributes: a blinking
// colour of the colour database with a bold italic font, a colour definition written
// as the colour's name, a steady colour of the database and no colour at all.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Settings": {"SettingJSON": "string", "DefaultFilter": "int"},
              "Plant": {"a": "bool", "b": "bool"},
              "Set": [{"SetName": "string"}, {"ConfigDp": "string"}, {"SetJSON": "string"}],
              "Filter": [{"FilterName": "string"}, {"FilterJSON": "string"}]},
    "dps": [{"name": "TableCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [
                        {"id": "Priority", "title": "Prio", "backColor": {"id": "AlertColor"},
                         "foreColor": {"id": "AlertForeColor"}, "fontStyle": {"id": "AlertFontStyle"}},
                        {"id": "Text", "title": "Text", "backColor": {"id": "AlertColor"},
                         "fontStyle": {"id": "AlertFontStyle"}},
                        {"id": "SystemName", "title": "System"}]},
                "UserSettings": {"visibleColumns": [{"columnTitle": "Prio", "width": 50, "visible": "always"},
                                                    {"columnTitle": "Text", "width": 150, "visible": "always"}],
                                 "sortingOrder": [{"columnTitle": "Text", "sortAscending": true}]}}}},
            {"name": "TableUser", "type": "Settings", "values": {"DefaultFilter": 0, "SettingJSON": {
                "Version": 1,
                "visibleColumns": [{"columnTitle": "Prio", "width": 50, "visible": "always"},
                                   {"columnTitle": "Text", "width": 150, "visible": "always"},
                                   {"columnTitle": "System", "width": 80, "visible": "always"}],
                "sortingOrder": [{"columnTitle": "Prio", "sortAscending": false}]}}},
            {"name": "HighSet", "type": "Set", "values": {"SetName": "High", "ConfigDp": "TableCfg",
                "SetJSON": {"Version": 1, "grid": {"itemTextFormat": "%{name}: %{total}",
                                                   "filters": [{"filterDp": "HighFilter", "row": 0, "column": 0}]}}}},
            {"name": "HighFilter", "type": "Filter", "values": {"FilterName": "high", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
                    {"filter": {"valueId": "Priority", "numbers": ">60"}}]}]}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"}, {"name": "p4", "type": "Plant"},
            {"name": "p3", "type": "Plant", "system": "Sys2"}],
    "alerts": [
        {"dpe": "p1.a", "came": -50, "attributes": {"_text": "blinking", "_prior": 90,
            "_alert_color": "TestBlink", "_alert_fore_color": "TestSteady", "_alert_font_style": "Bold ITALIC"}},
        {"dpe": "Sys2:p3.a", "came": -40, "attributes": {"_text": "defined", "_prior": 70,
            "_alert_color": "{10,20,30}", "_alert_font_style": "BOLD"}},
        {"dpe": "p2.a", "came": -30, "attributes": {"_text": "steady", "_prior": 50,
            "_alert_color": "TestSteady", "_alert_font_style": "regular"}},
        {"dpe": "p2.b", "came": -20, "attributes": {"_text": "plain", "_prior": 10, "_alert_color": ""}}]
})";

// The alerts in Project refer to these colours by name, so a rename has to be made in both places
// and in blinkingColourInUse. TestBlink changes between red and blue, and cellData accepts either;
// TestSteady has a single value, which cellData expects exactly as (0,128,0).
const char* const ColorDatabase = "\"TestBlink\" N <{255,0,0} 1 {0,0,255} 1>\n"
                                  "\"TestSteady\" N {0,128,0}\n";

// The display text of a cell.
QString textAt(const QAbstractItemModel* model, int row, int column)
{
    // No role is given, so data() answers for the display role. The row is a row of the model
    // passed in: with the screen's model it follows the current sorting, and row 0 is whichever
    // alarm is on top now.
    return model->data(model->index(row, column)).toString();
}
} // namespace

// The alarm table of the screen: live alarms of the simulated platform through the
// coloured proxy model, sorted as the user settings say, with their colours, fonts,
// blinking, and the events and requests of the table.
class ScreenTableTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once, init and cleanup run around each
    // test function, and around each data row of cellData. cellData_data is not a test itself; it
    // supplies the rows.
    void initTestCase();
    void init();
    void cleanup();
    void rowsSortedByUserSettings();
    void cellData_data();
    void cellData();
    void blinkingColourInUse();
    void modelStaysConsistent();
    void newAlarmRaisesEvent();
    void countsAndPositions();
    void headerClickSortsUnlessForbidden();
    void acknowledgeFromTheMenu();
    void systemAlarms();
    void copySelectedRows();
    void singleRowMode();
    void filterStatisticsTiles();

private:
    // Places a screen on the table configuration and waits for its four rows.
    bool showAlarms();

    // Created in init and destroyed in cleanup, so views, models and labels obtained through it
    // must not be kept beyond one test.
    std::unique_ptr<ScreenFixture> m_screen;
};

// The colour database and the project are in place before the first screen is created. If a check
// fails here, Qt Test runs none of the test functions.
void ScreenTableTest::initTestCase()
{
    QVERIFY(ScreenFixture::writeColorDatabase(ColorDatabase));
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
}

// A failed check in init keeps Qt Test from running the test function, so the test bodies can use
// the model and the row numbers 0 to 3 without checking for them again.
void ScreenTableTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    QVERIFY(showAlarms());
}

void ScreenTableTest::cleanup()
{
    m_screen.reset();
}

// The number 4 is the count of alerts in Project. An alert left over from an earlier test would
// make five rows, and the wait would fail here, in the next test's init, not in the test that left
// it.
bool ScreenTableTest::showAlarms()
{
    m_screen->setProperty("basicConfigDp", QStringLiteral("TableCfg"));
    m_screen->setProperty("userSettingsDp", QStringLiteral("TableUser"));
    // The model is tested for null first because polling may begin before the screen has one.
    return ScreenFixture::waitFor([this] { return m_screen->model() && m_screen->model()->rowCount() == 4; });
}

void ScreenTableTest::rowsSortedByUserSettings()
{
    // The user settings show three columns and sort by priority, highest first.
    const QAbstractItemModel* model = m_screen->model();
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    QCOMPARE(model->columnCount(), 3);
    // Only the end of the header text is compared, so text in front of the title does not matter.
    // copySelectedRows treats its header line the same way.
    QVERIFY(model->headerData(0, Qt::Horizontal).toString().endsWith(QStringLiteral("Prio")));
    for (int column = 0; column < 3; ++column)
        QVERIFY(!view->isColumnHidden(column));
    QCOMPARE(view->columnWidth(1), 150);
    QStringList texts;
    for (int row = 0; row < 4; ++row)
        texts << textAt(model, row, 1);
    // This order tells the two settings apart. TableUser sorts by priority downwards, 90, 70, 50,
    // 10, which ends in steady, plain. The settings inside TableCfg sort by text upwards, which
    // would end in plain, steady.
    QCOMPARE(texts, QStringList({"blinking", "defined", "steady", "plain"}));
    // Row 1 is the alert with priority 70, raised on Sys2:p3.a, the only one of the four that
    // belongs to the second system.
    QCOMPARE(textAt(model, 1, 2), QStringLiteral("Sys2"));
}

void ScreenTableTest::cellData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("background");
    QTest::addColumn<QVariant>("foreground");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    // An invalid QVariant as expectation means that the model must give no value for that role,
    // not a default colour. Rows are counted in the sorted order, and columns 0, 1 and 2 are Prio,
    // Text and System.
    const QVariant none;
    const QColor green(0, 128, 0);
    // The background is left empty here because cellData does not compare it for row 0. The green
    // text comes from TestSteady as fore colour, and "Bold ITALIC" has to give both font flags in
    // spite of its mixed case.
    QTest::newRow("database colour, blinking") << 0 << 0 << QVariant() << QVariant(green) << true << true;
    QTest::newRow("colour definition as name")
        << 1 << 0 << QVariant(QBrush(QColor(10, 20, 30))) << none << true << false;
    // This alert is used twice: its Text cell is green, while its System cell in the last data row
    // stays uncoloured, since that column names no backColor. No foreground is expected in either,
    // as only Prio has a foreColor.
    QTest::newRow("steady database colour") << 2 << 1 << QVariant(QBrush(green)) << none << false << false;
    QTest::newRow("empty colour name") << 3 << 1 << none << none << false << false;
    QTest::newRow("column without colour sources") << 2 << 2 << none << none << false << false;
}

void ScreenTableTest::cellData()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, background);
    QFETCH(QVariant, foreground);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QAbstractItemModel* model = m_screen->model();
    const QModelIndex index = model->index(row, column);
    const QVariant actualBackground = model->data(index, Qt::BackgroundRole);
    // Which step is showing depends on when the test gets here, so either colour of TestBlink
    // passes.
    if (row == 0) {
        // The blinking colour shows its current step.
        const QColor color = actualBackground.value<QBrush>().color();
        QVERIFY2(color == QColor(255, 0, 0) || color == QColor(0, 0, 255), qPrintable(color.name()));
    } else {
        QCOMPARE(actualBackground, background);
    }
    QCOMPARE(model->data(index, Qt::ForegroundRole), foreground);
    const QVariant font = model->data(index, Qt::FontRole);
    // A cell without bold or italic may return no font at all, but if it returns one, both flags
    // must be off. When a flag is expected, a missing font fails, because the conversion then
    // yields a default QFont, which is not bold.
    if (bold || italic || font.isValid()) {
        QCOMPARE(font.value<QFont>().bold(), bold);
        QCOMPARE(font.value<QFont>().italic(), italic);
    }
    // Every other role is the alarm proxy model's own answer.
    const AlarmsProxyModel* proxy = qobject_cast<const AlarmsProxyModel*>(model);
    // The cast gives null if the model is not derived from AlarmsProxyModel, and the loop below
    // dereferences the result.
    QVERIFY(proxy);
    // The qualified call skips virtual dispatch and asks the base class directly, so a subclass
    // that changes one of these roles is noticed. The colour and font roles are left out, being
    // the ones the coloured model answers itself.
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole), Qt::UserRole + 1})
        QCOMPARE(model->data(index, role), proxy->AlarmsProxyModel::data(index, role));
}

void ScreenTableTest::blinkingColourInUse()
{
    // Each blink step of a colour in use is announced by the table's model.
    QSignalSpy steps(m_screen->model(), SIGNAL(colorChanged(QString, QColor)));
    // wait() returns at the next signal, and 30 seconds is only the upper limit. The second wait
    // shows that the colour goes on stepping and did not change just once.
    QVERIFY(steps.wait(30000));
    QVERIFY(steps.wait(30000));
    // TestSteady is in use by the table as well, but a colour without steps must not be announced,
    // so only TestBlink may appear.
    for (const QList<QVariant>& step : qAsConst(steps))
        QCOMPARE(step.at(0).toString(), QStringLiteral("TestBlink"));
}

void ScreenTableTest::modelStaysConsistent()
{
    // The tester has to be attached before the alerts change, as it checks the model's signals
    // while rows come and go.
    QAbstractItemModelTester tester(m_screen->model(), ModelCheck::reporting());
    int index = 0;
    QString error;
    const QDateTime now = QDateTime::currentDateTime();
    // Priority 60 sorts between 70 and 50, so the row is inserted in the middle, at row 2, and not
    // simply appended. The same time and index are passed to the calls below so that they address
    // this alert.
    QVERIFY2(AlertPlayer::came(QStringLiteral("p1.b"), {{"_text", "new"}, {"_prior", 60}}, now, index, error),
             qPrintable(error));
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model()->rowCount() == 5; }));
    QVERIFY2(AlertPlayer::went(QStringLiteral("p1.b"), now, index, {}, now.addMSecs(1), error), qPrintable(error));
    QVERIFY2(AlertPlayer::acknowledgePair(QStringLiteral("p1.b"), now, index, error), qPrintable(error));
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model()->rowCount() == 4; }));
}

void ScreenTableTest::newAlarmRaisesEvent()
{
    // The new alarm has the lowest priority: it becomes the last row.
    m_screen->takeEvents();
    int index = 0;
    QString error;
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY2(AlertPlayer::came(QStringLiteral("p4.a"), {{"_text", "second"}, {"_prior", 5}}, now, index, error),
             qPrintable(error));
    QList<ScreenFixture::Event> events;
    // Each poll takes the events that have arrived and adds them to the list, so the size check
    // afterwards covers everything gathered up to the first hit.
    QVERIFY(ScreenFixture::waitFor([&] {
        events += m_screen->takeEvents(QStringLiteral("newAlarmRaised"));
        return !events.isEmpty();
    }));
    QCOMPARE(events.size(), 1);
    const QVariantMap source = events.last().args.value(QStringLiteral("mSource")).toMap();
    const QVariantMap alarm = events.last().args.value(QStringLiteral("mAlarm")).toMap();
    QCOMPARE(alarm.value(QStringLiteral("Text")).toString(), QStringLiteral("second"));
    // Rows count from zero: priority 5 sorts below the four existing rows 0 to 3, which gives row
    // 4.
    QCOMPARE(source.value(QStringLiteral("row")).toList(), QVariantList{4});
    QVERIFY(source.contains(QStringLiteral("screenX")) && source.contains(QStringLiteral("screenY")));
    QCOMPARE(events.last().args.value(QStringLiteral("sourceMode")).toInt(), 1);
    // It goes again, acknowledged.
    QVERIFY(AlertPlayer::went(QStringLiteral("p4.a"), now, index, {}, now.addMSecs(1), error));
    QVERIFY(AlertPlayer::acknowledgePair(QStringLiteral("p4.a"), now, index, error));
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model()->rowCount() == 4; }));
}

void ScreenTableTest::countsAndPositions()
{
    // The table reports its rows and the visible range: all four fit, so the bottom
    // edge of the viewport shows no row.
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    m_screen->takeEvents();
    // Scrolled to the top, the upper edge shows row 0, hence iFirst 0. The height of 400 leaves
    // room below the four rows, so no row lies at the lower edge and iLast is -1; a lower viewport
    // could report a row number instead.
    view->verticalScrollBar()->setValue(0);
    view->viewport()->resize(view->viewport()->width(), 400);
    // The slot is called by name to make the table report again. The check only proves that the
    // call could be made; the report itself is awaited below.
    QVERIFY(QMetaObject::invokeMethod(view, "modelReset"));
    // The report waits for the event loop.
    QList<ScreenFixture::Event> events;
    QVERIFY(ScreenFixture::waitFor([&] {
        events += m_screen->takeEvents(QStringLiteral("countPosChanged"));
        return !events.isEmpty();
    }));
    QCOMPARE(events.last().args.value(QStringLiteral("iTotal")).toInt(), 4);
    QCOMPARE(events.last().args.value(QStringLiteral("iFirst")).toInt(), 0);
    QCOMPARE(events.last().args.value(QStringLiteral("iLast")).toInt(), -1);
    QCOMPARE(m_screen->widget()->property("totalRowCount").toInt(), 4);
    // No filter is set on the table, so the filtered count equals the total.
    QCOMPARE(m_screen->widget()->property("filteredRowCount").toInt(), 4);
}

void ScreenTableTest::headerClickSortsUnlessForbidden()
{
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    const QAbstractItemModel* model = m_screen->model();
    const auto firstText = [model] { return textAt(model, 0, 1); };
    // Sorting by header clicks forbidden: a click changes nothing.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("interactSorting"), 1});
    // In this call 1 forbids the action and 0 allows it, so the value must not be read as an
    // enabled flag.
    QVERIFY(!view->isSortingEnabled());
    // sectionClicked is a signal of the header; calling it emits it directly, without a mouse
    // event or a visible header position.
    view->header()->sectionClicked(1);
    QCOMPARE(firstText(), QStringLiteral("blinking"));
    // Allowed: a click sorts by the text, a second reverses it, and the view's own
    // sorting stays off.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("interactSorting"), 0});
    view->header()->sectionClicked(1);
    QCOMPARE(firstText(), QStringLiteral("blinking"));
    // The top row is "blinking" under both sortings, so the last row has to show the change: it
    // was "plain" by priority and becomes "steady" by text.
    QCOMPARE(textAt(model, 3, 1), QStringLiteral("steady"));
    view->header()->sectionClicked(1);
    QCOMPARE(firstText(), QStringLiteral("steady"));
    QVERIFY(!view->isSortingEnabled());
}

// Acknowledging changes the simulated alerts themselves, not just this screen, so the list is
// saved before anything happens and written back at the end.
void ScreenTableTest::acknowledgeFromTheMenu()
{
    // The operator picks "Ack. All alarms"; the panel's script acknowledges what the
    // screen hands it, and the table follows.
    const QList<SimAlert> pending = sim::alerts();
    // Drops what was recorded while the screen was being set up, so that the first request found
    // below belongs to the click.
    m_screen->takeEvents();
    // The timer is started before the click because the click may not return while the menu is
    // open; the lambda then operates the menu from within the event loop.
    QTimer::singleShot(100, [] {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text();
        // The exact entries are checked before last() is used, as the position alone decides which
        // action is picked.
        QCOMPARE(entries, QStringList({"Ack. Selected Alarms", "Ack. Gone Alarms", "Ack. All alarms"}));
        menu->setActiveAction(menu->actions().last());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QWidget* button = m_screen->child<QWidget>("buttonAck");
    QTest::mouseClick(button, Qt::LeftButton);
    QList<ScreenFixture::Event> requests;
    QVERIFY(ScreenFixture::waitFor([&] {
        requests += m_screen->takeEvents(QStringLiteral("ctrlActionRequested"));
        return !requests.isEmpty();
    }));
    QCOMPARE(requests.first().args.value(QStringLiteral("sAction")).toString(), QStringLiteral("ackAll"));
    QVERIFY(ScreenFixture::waitFor([this] {
        // The count 4 of 4 matches the alerts in Project, so adding an alert there changes this
        // line too.
        return m_screen->takeLines().contains(QStringLiteral("panel: ackAll: 4 of 4 alarms acknowledged"));
    }));
    QVERIFY(ScreenFixture::waitFor([this] {
        return m_screen->call(QStringLiteral("getForAcknowledgementAll")).toList().isEmpty();
    }));
    // The alerts as they were, for the next test.
    QVERIFY(sim::setAlerts(pending));
}

void ScreenTableTest::systemAlarms()
{
    // Sys2 has one alert, on p3.a, while Sys3 does not occur in the project at all.
    QCOMPARE(m_screen->call(QStringLiteral("test_hasSystemAlarms"), {QStringLiteral("Sys2")}), QVariant(true));
    QCOMPARE(m_screen->call(QStringLiteral("test_hasSystemAlarms"), {QStringLiteral("Sys3")}), QVariant(false));
}

void ScreenTableTest::copySelectedRows()
{
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    const QAbstractItemModel* model = m_screen->model();
    // Rows 0 and 2 are selected with a gap, so "defined" in row 1 must be missing from the copy.
    // The Rows flag widens each selected cell to its whole row, which puts all three columns on
    // the clipboard.
    view->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Cleared first so that text from an earlier copy cannot satisfy the checks.
    QApplication::clipboard()->clear();
    QTest::keySequence(view, QKeySequence::Copy);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // The four parts are the header, two rows and an empty string, because the last row also ends
    // in a line break.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(0).endsWith(QStringLiteral("Prio\tText\tSystem")));
    QCOMPARE(lines.at(1), QStringLiteral("90\tblinking\tSys1"));
    QCOMPARE(lines.at(2), QStringLiteral("50\tsteady\tSys1"));
    QCOMPARE(lines.at(3), QString());
}

void ScreenTableTest::singleRowMode()
{
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    QVERIFY(m_screen->setProperty("singleRowMode", true));
    QVERIFY(view->isHeaderHidden());
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // One row fills the view.
    QCOMPARE(view->itemDelegate()->sizeHint(QStyleOptionViewItem(), m_screen->model()->index(0, 0)).height(),
             view->height());
    // Switching back must restore the header and the multiple selection, and the row height must
    // fall below the view's height again.
    QVERIFY(m_screen->setProperty("singleRowMode", false));
    QVERIFY(!view->isHeaderHidden());
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(view->itemDelegate()->sizeHint(QStyleOptionViewItem(), m_screen->model()->index(0, 0)).height() <
            view->height());
}

void ScreenTableTest::filterStatisticsTiles()
{
    // The statistics view above the table counts the alarms of its filter; a click on
    // a tile becomes the panel's event.
    QVERIFY(m_screen->setProperty("showFilterView", QStringLiteral("Top")));
    QVERIFY(m_screen->setProperty("filterSetDps", QStringList{QStringLiteral("HighSet")}));
    QLabel* tile = nullptr;
    // The search is repeated on each poll, since the tile and its count may appear later than the
    // property change. Labels without the filterDpName property do not match, and tile stays null
    // until one does.
    QVERIFY(ScreenFixture::waitFor([&] {
        for (QLabel* label : m_screen->widget()->findChildren<QLabel*>()) {
            if (label->property("filterDpName") == QStringLiteral("HighFilter"))
                tile = label;
        }
        // The filter takes priorities above 60, so 90 and 70 count and 50 and 10 do not. With the
        // format "%{name}: %{total}" and the name "high" this gives "high: 2".
        return tile && tile->text() == QStringLiteral("high: 2");
    }));
    QCOMPARE(m_screen->widget()->property("filterStatisticsIds").toStringList().size(), 1);
    m_screen->takeEvents();
    QTest::mouseClick(tile, Qt::RightButton);
    // Taken without waiting: the event has to be raised while the click is being handled.
    const QList<ScreenFixture::Event> events = m_screen->takeEvents(QStringLiteral("filterViewMouseEvent"));
    QCOMPARE(events.size(), 1);
    const QVariantMap source = events.at(0).args.value(QStringLiteral("mSource")).toMap();
    const QVariantMap filter = events.at(0).args.value(QStringLiteral("mFilter")).toMap();
    QCOMPARE(source.value(QStringLiteral("button")).toInt(), int(Qt::RightButton));
    QCOMPARE(filter.value(QStringLiteral("filterDpName")).toString(), QStringLiteral("HighFilter"));
    QCOMPARE(filter.value(QStringLiteral("text")).toString(), QStringLiteral("high: 2"));
    // The view goes with the location None.
    QVERIFY(m_screen->setProperty("showFilterView", QStringLiteral("None")));
    // Also read at once, so the ids must be gone by the time setProperty returns.
    QVERIFY(m_screen->widget()->property("filterStatisticsIds").toStringList().isEmpty());
}

// The macro supplies main() with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(ScreenTableTest)
#include "tst_screentable.moc"
