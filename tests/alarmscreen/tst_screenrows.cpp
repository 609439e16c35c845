/*
 * Drives a placed alarm screen by calling its script methods by name and compares the returned
 * variants, the logged warnings and the state of the tree view with fixed expectations. A JSON
 * project with four alerts is loaded once, before a screen is created. Each data row then gets a
 * screen from init() that already shows those four alerts, and cleanup() either destroys it or
 * keeps it for the next row that expects a refused call. Most expected values come straight from
 * the project text, so a change there has to be followed through the tests. The export tests also
 * work through modal dialogs, which timers started beforehand find and answer.
 */
#include "ScreenFixture.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Four pending alerts of the own system, shown sorted by priority (highest first),
// with four configured columns of which the user settings hide the last. A second
// user settings data point groups the table by system.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Settings": {"SettingJSON": "string", "DefaultFilter": "int"},
              "Plant": {"a": "bool"}},
    "dps": [{"name": "RowsCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio"},
                                {"id": "Text", "title": "Text", "hideable": false},
                                {"id": "SystemName", "title": "System"},
                                {"id": "AckType", "title": "AckT"}]}}}},
            {"name": "RowsUser", "type": "Settings", "values": {"DefaultFilter": 0, "SettingJSON": {
                "Version": 1,
                "visibleColumns": [{"columnTitle": "Prio", "width": 50, "visible": "always"},
                                   {"columnTitle": "Text", "width": 150, "visible": "always"},
                                   {"columnTitle": "System", "width": 80, "visible": "online"},
                                   {"columnTitle": "AckT", "width": 40, "visible": "never"}],
                "sortingOrder": [{"columnTitle": "Prio", "sortAscending": false}]}}},
            {"name": "GroupUser", "type": "Settings", "values": {"DefaultFilter": 0, "SettingJSON": {
                "Version": 1,
                "visibleColumns": [{"columnTitle": "Prio", "width": 50, "visible": "always"},
                                   {"columnTitle": "Text", "width": 150, "visible": "always"},
                                   {"columnTitle": "System", "width": 80, "visible": "always"}],
                "sortingOrder": [{"columnTitle": "Prio", "sortAscending": false}],
                "GroupingConfiguration": {"groupHeader": "Groups", "columnWidth": 60,
                                          "groupingRules": [{"alarmPropId": "SystemName"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"},
            {"name": "p3", "type": "Plant"}, {"name": "p4", "type": "Plant"}],
    "alerts": [{"dpe": "p1.a", "came": -50, "attributes": {"_text": "first", "_prior": 90}},
               {"dpe": "p2.a", "came": -40, "attributes": {"_text": "second", "_prior": 70}},
               {"dpe": "p3.a", "came": -30, "attributes": {"_text": "third", "_prior": 50}},
               {"dpe": "p4.a", "came": -20, "attributes": {"_text": "fourth", "_prior": 10}}]
})";

// The "Text" of each row map.
QStringList textsOf(const QVariant& rows)
{
    // A variant that holds no list gives an empty result here, while a row without the key adds an
    // empty string, so the length still equals the number of rows.
    QStringList texts;
    for (const QVariant& row : rows.toList())
        texts << row.toMap().value(QStringLiteral("Text")).toString();
    return texts;
}

// The value of a key of each column map.
QVariantList columnValues(const QVariant& columns, const char* key)
{
    // A column lacking the key adds an invalid variant instead of being skipped, so position n in
    // the result stays column n.
    QVariantList values;
    for (const QVariant& column : columns.toList())
        values << column.toMap().value(QString::fromLatin1(key));
    return values;
}
} // namespace

// The table's rows and columns as the panel's scripts reach them through the
// methods: row data in both roles, a row as text, scrolling, hiding and showing
// columns, the descriptions of columns and properties and the CSV export, with the
// argument checks of these methods.
class ScreenRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs init() and cleanup() around each data row, not once per test function, so no
    // row sees what another did to its screen unless the screen is passed on for a refused call.
    void init();
    void cleanup();
    void rowsData_data();
    void rowsData();
    void visibleRowsFollowScrolling();
    void rowAsString_data();
    void rowAsString();
    void groupedRows();
    void tableColumns();
    void toggleAndShowColumns();
    void alarmProperties();
    void csvExport();
    void csvExportFromTheButton();
    void refusedSeparatorWritesNoFile();
    void csvExportFailures_data();
    void csvExportFailures();
    void argumentChecks_data();
    void argumentChecks();

private:
    // Selects the rows as an operator does: a click on the first, Ctrl+click on the others.
    void selectRows(const QList<int>& rows);
    // Looked up on each call because m_screen changes from row to row; it must not be null here.
    QTreeView* table() const { return m_screen->child<QTreeView>("treeView"); }

    // Owns the screen of the running row; null between cleanup() and the next init().
    std::unique_ptr<ScreenFixture> m_screen;
    // The screen that rows expecting a refused call share.
    std::unique_ptr<ScreenFixture> m_refusing;
};

void ScreenRowsTest::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip the test functions, as none of them could work without the
    // project.
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
}

void ScreenRowsTest::cleanupTestCase()
{
    // The last refused row leaves its screen parked here with no later init() to take it over.
    m_refusing.reset();
}

void ScreenRowsTest::init()
{
    // Moving the pointer keeps a single owner: while the row runs, m_refusing is null, and
    // cleanup() parks the screen again. The first refused row, or one that follows a failed row,
    // finds nothing parked and builds a new screen below.
    if (ScreenFixture::rowExpectsRefusal() && m_refusing) {
        m_screen = std::move(m_refusing);
        return;
    }
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    m_screen->setProperty("basicConfigDp", QStringLiteral("RowsCfg"));
    m_screen->setProperty("userSettingsDp", QStringLiteral("RowsUser"));
    // The null check must come first, because the lambda may run before there is a model. The
    // tests index rows 0 to 3 without further checks and rely on this wait.
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model() && m_screen->model()->rowCount() == 4; }));
}

// A failed row may have left the screen in any state, so its screen is not parked but destroyed.
void ScreenRowsTest::cleanup()
{
    // The screen of a refused call serves the next one.
    if (ScreenFixture::rowExpectsRefusal() && !QTest::currentTestFailed())
        m_refusing = std::move(m_screen);
    // Does nothing after the move above; otherwise hidden columns, separator and selection go away
    // together with the screen.
    m_screen.reset();
}

// Works on top-level rows only and clicks in column 1, which therefore has to be visible. An empty
// list sends no click and leaves the selection as it is.
void ScreenRowsTest::selectRows(const QList<int>& rows)
{
    QTreeView* view = table();
    for (int index = 0; index < rows.size(); ++index) {
        // visualRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the view.
        const QRect cell = view->visualRect(m_screen->model()->index(rows.at(index), 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, index == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          cell.center());
    }
}

void ScreenRowsTest::rowsData_data()
{
    // The argument, when it names a format, wins over alarmDataRole and is matched without regard
    // to case. With no argument or an invalid one the property decides: 0 gives edit data, 1 gives
    // display data.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<int>("dataRole"); // the screen's property alarmDataRole
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("displayed");
    const QStringList all{"first", "second", "third", "fourth"};
    QTest::newRow("all, default role") << "getAllRowsData" << QVariantList() << 0 << all << false;
    QTest::newRow("all, display") << "getAllRowsData" << QVariantList{"display"} << 0 << all << true;
    QTest::newRow("all, DISPLAY") << "getAllRowsData" << QVariantList{"DISPLAY"} << 0 << all << true;
    QTest::newRow("all, invalid format") << "getAllRowsData" << QVariantList{QVariant()} << 1 << all << true;
    // The two settings disagree on purpose: role 1 alone would give display data, the argument
    // turns it into edit data.
    QTest::newRow("all, edit over display role") << "getAllRowsData" << QVariantList{"Edit"} << 1 << all << false;
    QTest::newRow("selected") << "getSelectedRowsData" << QVariantList{"edit"} << 0
                              << QStringList{"first", "third"} << false;
    QTest::newRow("selected, property role") << "getSelectedRowsData" << QVariantList() << 1
                                             << QStringList{"first", "third"} << true;
    QTest::newRow("visible") << "getVisibleRowsData" << QVariantList{""} << 0 << all << false;
}

void ScreenRowsTest::rowsData()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(int, dataRole);
    QFETCH(QStringList, texts);
    QFETCH(bool, displayed);
    QVERIFY(m_screen->setProperty("alarmDataRole", dataRole));
    // Done for every data row, so the methods for all and for visible rows have to return four
    // texts even though only rows 0 and 2 are selected.
    selectRows({0, 2});
    QString error;
    const QVariant rows = m_screen->call(method, arguments, error);
    QCOMPARE(error, QString());
    QCOMPARE(textsOf(rows), texts);
    // The alarm time is text in the display role and a time in the edit role; each
    // row carries its path.
    const QVariantMap first = rows.toList().first().toMap();
    // first() needs a non-empty list, which the comparison of the texts above has already ensured.
    QCOMPARE(first.value(QStringLiteral("AlarmTime")).type(), displayed ? QVariant::String : QVariant::DateTime);
    QCOMPARE(first.value(QStringLiteral("row")).toList(), QVariantList{0});
    // The path is a list with one entry as long as the table is not grouped. The last selected row
    // is 2, the last of all rows is 3.
    QCOMPARE(rows.toList().last().toMap().value(QStringLiteral("row")).toList(),
             QVariantList{method == QLatin1String("getSelectedRowsData") ? 2 : 3});
}

void ScreenRowsTest::visibleRowsFollowScrolling()
{
    // A table of one and a half rows: scrolling to the last row shows it instead of
    // the first, scrolling to the top shows the first again.
    QTreeView* view = table();
    // Measured rather than fixed, as the row height depends on style and font.
    const int rowHeight = view->visualRect(m_screen->model()->index(0, 0)).height();
    // Multiplying before dividing matters in integers: a row height of 20 gives 30, while 3 / 2 on
    // its own would be 1. The first and fourth rows have two full rows, 40, between them, so a
    // viewport of 30 can never show both.
    view->setFixedHeight(view->header()->height() + rowHeight * 3 / 2 + 2 * view->frameWidth());
    // The viewport may get its new height only once events are processed. Scrolling earlier would
    // work with the old height, where all four rows fit.
    QVERIFY(ScreenFixture::waitFor([view, rowHeight] { return view->viewport()->height() < 2 * rowHeight; }));
    m_screen->call(QStringLiteral("scrollTo"), {QVariantList{3}});
    QStringList texts = textsOf(m_screen->call(QStringLiteral("getVisibleRowsData")));
    QVERIFY2(texts.contains(QStringLiteral("fourth")) && !texts.contains(QStringLiteral("first")),
             qPrintable(texts.join(',')));
    m_screen->call(QStringLiteral("scrollToTop"));
    texts = textsOf(m_screen->call(QStringLiteral("getVisibleRowsData")));
    QVERIFY2(texts.contains(QStringLiteral("first")) && !texts.contains(QStringLiteral("fourth")),
             qPrintable(texts.join(',')));
    // A path without a row, and no path at all, leave the table where it is.
    m_screen->call(QStringLiteral("scrollTo"), {QVariantList{7}});
    m_screen->call(QStringLiteral("scrollTo"));
    QCOMPARE(textsOf(m_screen->call(QStringLiteral("getVisibleRowsData"))).first(), QStringLiteral("first"));
}

void ScreenRowsTest::rowAsString_data()
{
    QTest::addColumn<QVariant>("row");
    QTest::addColumn<int>("hiddenColumn"); // toggled before, -1 for none
    QTest::addColumn<int>("narrowColumn"); // width 0, -1 for none
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    // Cells are joined by tabs in column order. The fourth column is hidden by the user settings,
    // so three values and two tabs remain.
    QTest::newRow("row 2") << QVariant(QVariantList{2}) << -1 << -1 << "50\tthird\tSys1" << QString();
    // Path entries may be texts that hold a number; the list itself may not be replaced by a
    // single value, as argumentChecks() shows.
    QTest::newRow("as texts") << QVariant(QStringList{"1"}) << -1 << -1 << "70\tsecond\tSys1" << QString();
    QTest::newRow("hidden column left out") << QVariant(QVariantList{2}) << 1 << -1 << "50\tSys1" << QString();
    QTest::newRow("first column hidden") << QVariant(QVariantList{0}) << 0 << -1 << "first\tSys1" << QString();
    // A column of width 0 is left out just like a hidden one, although the view does not report it
    // as hidden by the settings.
    QTest::newRow("zero width left out") << QVariant(QVariantList{3}) << -1 << 1 << "10\tSys1" << QString();
    // Valid root rows are 0 to 3. The two blanks before the 9 belong to the logged text, which is
    // compared whole.
    QTest::newRow("no such row") << QVariant(QVariantList{9}) << -1 << -1 << QString()
                                 << "findAlarmRowIndex(): invalid index for root of rows  9";
    // Row 1 exists but has no children in the ungrouped table. This gives an empty text without a
    // warning, unlike a bad root row or an empty path.
    QTest::newRow("below an alarm") << QVariant(QVariantList{1, 0}) << -1 << -1 << QString() << QString();
    QTest::newRow("empty path") << QVariant(QVariantList()) << -1 << -1 << QString()
                                << "findAlarmRowIndex(): empty list of rows";
}

void ScreenRowsTest::rowAsString()
{
    QFETCH(QVariant, row);
    QFETCH(int, hiddenColumn);
    QFETCH(int, narrowColumn);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    // Column 0 or 1 is visible at the start, so a single toggle hides it.
    if (hiddenColumn >= 0)
        m_screen->call(QStringLiteral("toggleTableColumnVisibility"), {hiddenColumn});
    if (narrowColumn >= 0) {
        // The lower limit goes first so that it cannot keep the column wider than 0.
        table()->header()->setMinimumSectionSize(0);
        table()->setColumnWidth(narrowColumn, 0);
    }
    // Drops what loading and the steps above have logged; the comparison below takes the complete
    // list of warnings and would trip over older ones.
    m_screen->clearLog();
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("getTableRowAsString"), {row}, error), QVariant(text));
    QCOMPARE(error, QString());
    const QStringList warnings = m_screen->logTexts(MsgLoggerEnums::Warning);
    // Exactly one warning or none: a second one, or one where none is expected, fails as well.
    QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
}

// In the grouped model a path has two steps, group then alarm, and view columns are shifted by
// one: the grouping tree column comes before the four configured ones, which makes five even
// though these user settings list only three.
void ScreenRowsTest::groupedRows()
{
    // Grouped by system: one group row with the four alarms below it.
    m_screen->setProperty("userSettingsDp", QStringLiteral("GroupUser"));
    QAbstractItemModel* model = m_screen->model();
    // Both counts are needed to know that regrouping is done: one system gives one top-level row,
    // and all four alarms must already be below it.
    QVERIFY(ScreenFixture::waitFor([model] { return model->rowCount() == 1 && model->rowCount(model->index(0, 0)) == 4; }));
    QTreeView* view = table();
    view->expandAll();
    // The grouping tree column comes first.
    QCOMPARE(model->columnCount(), 5);

    // The group row has no alarm.
    m_screen->clearLog();
    // The path {0} leads to an existing row, so the warning differs from the one for an index out
    // of range, but the returned text is empty all the same.
    QCOMPARE(m_screen->call(QStringLiteral("getTableRowAsString"), {QVariantList{0}}), QVariant(QString()));
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning),
             QStringList{"findAlarmRowIndex(): no alarm found for valid index built from rows  0"});
    // Path {0, 2} is the third alarm of the first group. Only the end is compared, which leaves
    // open what the grouping tree column puts in front.
    const QString alarmRow = m_screen->call(QStringLiteral("getTableRowAsString"), {QVariantList{0, 2}}).toString();
    QVERIFY2(alarmRow.endsWith(QStringLiteral("50\tthird\tSys1")), qPrintable(alarmRow));

    // Rows are addressed by their paths through the group.
    const QVariantList rows = m_screen->call(QStringLiteral("getAllRowsData")).toList();
    QCOMPARE(rows.size(), 4);
    // The fourth alarm is child 3 of group 0, hence {0, 3} and not {3} as in the ungrouped table.
    QCOMPARE(rows.at(3).toMap().value(QStringLiteral("row")).toList(), QVariantList({0, 3}));
    selectRows({});
    // selectRows() reaches only top-level rows, so the child is selected through the selection
    // model. The Rows flag extends the one index to its whole row, and ClearAndSelect drops any
    // earlier selection.
    view->selectionModel()->select(model->index(1, 0, model->index(0, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(textsOf(m_screen->call(QStringLiteral("getSelectedRowsData"))), QStringList{"second"});

    // The first data column is the one after the grouping tree column.
    m_screen->call(QStringLiteral("toggleTableColumnVisibility"), {0});
    // Script column 0 is view column 1 here, and the grouping tree column cannot be reached by
    // number 0. getTableColumns counts the same way, so its first entry is the one now hidden.
    QVERIFY(!view->isColumnHidden(0));
    QVERIFY(view->isColumnHidden(1));
    const QVariantList visible = columnValues(m_screen->call(QStringLiteral("getTableColumns")), "visible");
    QCOMPARE(visible.first(), QVariant(false));
    QCOMPARE(visible.at(1), QVariant(true));
    m_screen->call(QStringLiteral("scrollTo"), {QVariantList{0, 3}});
    QVERIFY(view->isExpanded(model->index(0, 0)));
}

void ScreenRowsTest::tableColumns()
{
    const QVariantList columns = m_screen->call(QStringLiteral("getTableColumns")).toList();
    QCOMPARE(columns.size(), 4);
    // The whole map is compared, so an additional key fails too. The description merges two
    // sources: title and hideable come from the configuration, width and visibility from the user
    // settings.
    const QVariantMap text{{"source", 0},
                           {"id", "Text"},
                           {"title", "Text"},
                           {"width", 150},
                           {"hideable", false},
                           {"visibility", "always"},
                           {"visible", true},
                           {"old", false},
                           {"missingInHistory", false}};
    QCOMPARE(columns.at(1).toMap(), text);
    QCOMPARE(columnValues(columns, "visibility"), QVariantList({"always", "always", "online", "never"}));
    // This is the present state, not the setting: the column set to "online" is shown now, the one
    // set to "never" is not.
    QCOMPARE(columnValues(columns, "visible"), QVariantList({true, true, true, false}));
    // The acknowledgement type is not kept in the relational archive.
    QCOMPARE(columnValues(columns, "missingInHistory"), QVariantList({false, false, false, true}));
    // A column that does not configure hideable counts as hideable; only "Text" sets it to false.
    QCOMPARE(columnValues(columns, "hideable"), QVariantList({true, false, true, true}));
    // A width the operator drags follows into the description.
    table()->setColumnWidth(0, 77);
    // The settings gave this column a width of 50, so 77 can only come from the view.
    QCOMPARE(columnValues(m_screen->call(QStringLiteral("getTableColumns")), "width").first(), QVariant(77));

    // Both lists are compared with their order; the reduced one holds just two of the five names.
    QCOMPARE(m_screen->call(QStringLiteral("getColumnVisibilityNames")),
             QVariant(QStringList({"always", "never", "online", "history", "oldmeta"})));
    QCOMPARE(m_screen->call(QStringLiteral("getReducedColumnVisibilityNames")),
             QVariant(QStringList({"never", "online"})));
}

void ScreenRowsTest::toggleAndShowColumns()
{
    QTreeView* view = table();
    QVERIFY(view->isColumnHidden(3));
    // Toggling twice shows the column again; the model's description follows.
    m_screen->call(QStringLiteral("toggleTableColumnVisibility"), {1});
    // "Text" is configured as not hideable, yet this call hides it: the flag is part of the
    // description and does not stop the method.
    QVERIFY(view->isColumnHidden(1));
    QCOMPARE(columnValues(m_screen->call(QStringLiteral("getTableColumns")), "visible"),
             QVariantList({true, false, true, false}));
    // A text that holds a number is accepted as the column.
    m_screen->call(QStringLiteral("toggleTableColumnVisibility"), {"1"});
    QVERIFY(!view->isColumnHidden(1));
    // Columns out of range change nothing.
    m_screen->call(QStringLiteral("toggleTableColumnVisibility"), {-1});
    // Valid columns are 0 to 3, so -1 and 4 are the nearest values outside on either side. Such
    // calls are ignored rather than refused with an error.
    m_screen->call(QStringLiteral("toggleTableColumnVisibility"), {4});
    QCOMPARE(columnValues(m_screen->call(QStringLiteral("getTableColumns")), "visible"),
             QVariantList({true, true, true, false}));
    // Show all: every column, the one the settings hide included.
    m_screen->call(QStringLiteral("toggleTableColumnVisibility"), {0});
    // With column 0 toggled off just before, the call has two kinds of hidden columns to bring
    // back: one hidden by script and one hidden by the settings. It returns no value, hence the
    // invalid variant.
    QVERIFY(!m_screen->call(QStringLiteral("showAllTableColumns")).isValid());
    for (int column = 0; column < 4; ++column)
        QVERIFY(!view->isColumnHidden(column));
    QCOMPARE(columnValues(m_screen->call(QStringLiteral("getTableColumns")), "visible"),
             QVariantList({true, true, true, true}));
    // Four visible columns are joined by three tabs; with the fourth hidden there would be two.
    QCOMPARE(m_screen->call(QStringLiteral("getTableRowAsString"), {QVariantList{0}}).toString().count('\t'), 3);
}

void ScreenRowsTest::alarmProperties()
{
    // Keyed by id, so the size checked below counts distinct ids; a duplicate would overwrite its
    // predecessor and lower the number.
    QMap<QString, QVariantMap> properties;
    for (const QVariant& property : m_screen->call(QStringLiteral("getAllProperties")).toList())
        properties.insert(property.toMap().value(QStringLiteral("id")).toString(), property.toMap());
    QCOMPARE(properties.size(), 43);
    const QVariantMap priority{
        {"id", "Priority"}, {"alarmAttr", "_alert_hdl.._prior"}, {"isAtime", false}, {"missingInHistory", false}};
    QCOMPARE(properties.value(QStringLiteral("Priority")), priority);
    // The alarm time is marked as a time and, unlike the priority, names no alert attribute.
    const QVariantMap time{{"id", "AlarmTime"}, {"alarmAttr", ""}, {"isAtime", true}, {"missingInHistory", false}};
    QCOMPARE(properties.value(QStringLiteral("AlarmTime")), time);
    QCOMPARE(properties.value(QStringLiteral("AckType")).value(QStringLiteral("missingInHistory")), QVariant(true));
}

void ScreenRowsTest::csvExport()
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("rows.csv"));
    QVERIFY(m_screen->setProperty("separatorCSV", QStringLiteral(";")));
    // Defaults: headers, the visible columns, every row (no row is selected).
    QString error;
    // The method answers with an empty text on success and with the reason on failure; the
    // separate error is for calls that were refused.
    QCOMPARE(m_screen->call(QStringLiteral("exportToCsv"), {fileName, true}, error), QVariant(QString()));
    QCOMPARE(error, QString());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece behind a final line break, so 5 means one header and
    // four rows.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The same QFile is opened again below, which fails while it is still open.
    file.close();
    QCOMPARE(lines.size(), 5);
    // Only the end of the header is compared, so anything in front of the first title does not
    // matter.
    QVERIFY2(lines.first().endsWith(QStringLiteral("Prio;Text;System")), qPrintable(lines.first()));
    QCOMPARE(lines.mid(1), QStringList({"90;first;Sys1", "70;second;Sys1", "50;third;Sys1", "10;fourth;Sys1"}));

    // Selected rows only, named columns, no header.
    selectRows({1, 3});
    // Written to the same file as before, so the exact comparison below also shows that old
    // content is replaced and not appended to.
    QCOMPARE(m_screen->call(QStringLiteral("exportToCsv"),
                            {fileName, false, false, false, QStringList{"Text", "AckT"}}),
             QVariant(QString()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // "AckT" is hidden in the table but still exported, because it is named explicitly.
    QCOMPARE(lines, QStringList({"second;2", "fourth;2"}));
}

void ScreenRowsTest::refusedSeparatorWritesNoFile()
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("refused.csv"));
    QVERIFY(m_screen->setProperty("separatorCSV", QStringLiteral(";")));
    // A backslash would make the file unreadable: the property keeps ";" and the
    // export answers why it wrote nothing.
    QVERIFY(m_screen->setProperty("separatorCSV", QStringLiteral("\\")));
    // Setting the property reports success even for the refused value, so only reading it back
    // shows which separator was kept.
    QCOMPARE(m_screen->widget()->property("separatorCSV"), QVariant(QStringLiteral(";")));
    QString error;
    const QString result = m_screen->call(QStringLiteral("exportToCsv"), {fileName, true}, error).toString();
    // The answer names the refused value, not the ";" still in force: the export does not quietly
    // fall back to the kept separator.
    QVERIFY2(result.startsWith(QStringLiteral("CSV separator '\\' refused: ")), qPrintable(result));
    QVERIFY(!QFile::exists(fileName));

    // An accepted separator lifts the earlier refusal, and the export writes again.
    QVERIFY(m_screen->setProperty("separatorCSV", QStringLiteral("|")));
    QCOMPARE(m_screen->call(QStringLiteral("exportToCsv"), {fileName, true}, error), QVariant(QString()));
    QVERIFY(QFile::exists(fileName));
}

namespace {
// Offers the modal window shown to the handler until it takes one (the screen's
// dialogs run their own event loops).
void whenModal(const std::function<bool(QWidget*)>& handler)
{
    // Must be called before the action that opens the window, since that action returns only after
    // the window is closed. The timer has no owner and polls until a handler returns true, so a
    // window that never comes leaves it running.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, handler] {
        QWidget* modal = QApplication::activeModalWidget();
        // A handler that returns false is asked again at the next tick, which lets several
        // watchers wait side by side for different windows.
        if (!modal || !modal->isVisible() || !handler(modal))
            return;
        timer->stop();
        // Deleting the timer directly would destroy the lambda that is still running, so this is
        // left to the event loop.
        timer->deleteLater();
    });
    timer->start();
}

// Accepts the export options with the separator, then answers the file dialog with
// the file name typed into the folder (an empty name cancels it).
void answerExportDialogs(const QString& separator, const QString& folder, const QString& fileName)
{
    whenModal([separator, folder, fileName](QWidget* options) {
        // The options dialog is recognised by its separator field; any other modal window is left
        // alone.
        QLineEdit* text = options->findChild<QLineEdit*>(QStringLiteral("textSeparator"));
        if (!text)
            return false;
        text->setText(separator);
        qobject_cast<QDialog*>(options)->accept();
        // The file dialog appears only after the options are accepted, so its watcher is started
        // here. Should the options dialog still be the modal window at its next tick, the cast
        // below fails and it waits on.
        whenModal([folder, fileName](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            if (!files)
                return false;
            if (fileName.isEmpty()) {
                files->reject();
            } else {
                // Typed in as an operator does.
                files->setDirectory(folder);
                // The name is relative, so the folder has to be set first. The field is found by
                // the object name it carries in Qt's own file dialog.
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(fileName);
                // accept() is protected in QFileDialog but public in QDialog, hence the cast;
                // being virtual, it still runs the file dialog's own version.
                static_cast<QDialog*>(files)->accept();
            }
            return true;
        });
        return true;
    });
}
} // namespace

void ScreenRowsTest::csvExportFromTheButton()
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("button.csv"));
    QAbstractButton* button = m_screen->child<QAbstractButton>("buttonExportToCsv");
    // The separator chosen in the options is the screen's from now on.
    answerExportDialogs(QStringLiteral(";"), folder.path(), QStringLiteral("button.csv"));
    // Blocks until the dialogs are closed, so the watchers have to be running by now and the file
    // is complete when it returns.
    button->click();
    QCOMPARE(m_screen->widget()->property("separatorCSV"), QVariant(QStringLiteral(";")));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    file.close();
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(1), QStringLiteral("90;first;Sys1"));

    // A cancelled file dialog writes nothing and shows no box.
    QVERIFY(file.remove());
    answerExportDialogs(QStringLiteral(","), folder.path(), QString());
    button->click();
    // The file from the first export was removed above, so one found here would come from the
    // cancelled run.
    QVERIFY(!file.exists());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // A file that cannot be written: the exporter's error in a warning box.
    QString title;
    QString text;
    answerExportDialogs(QStringLiteral(","), folder.path(), QStringLiteral("missing/rows.csv"));
    // Waits beside the watcher for the export dialogs, passing over both of them because they are
    // no message boxes. The captured references stay valid, as click() below returns only after
    // the box is closed.
    whenModal([&title, &text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        title = box->windowTitle();
        // The number of buttons is appended to the text, so one string carries both checks out of
        // the handler.
        text = box->text() + QStringLiteral(" [%1 button]").arg(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    button->click();
    QCOMPARE(title, QStringLiteral("Export to CSV"));
    // Only the beginning and the end are compared, as the path of the temporary folder in between
    // differs from run to run.
    QVERIFY2(text.startsWith(QStringLiteral("failed to open file for writing: ")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(" [1 button]")), qPrintable(text));
}

void ScreenRowsTest::csvExportFailures_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("result");
    // The folder is writable here, so the column title is the only reason to fail.
    QTest::newRow("unknown column") << QVariantList{QDir::temp().filePath(QStringLiteral("never.csv")), true, true,
                                                    false, QStringList{"Nope"}}
                                    << "unknown column title 'Nope' for exporting to CSV";
    // Only the file name is given; the remaining arguments take their defaults.
    QTest::newRow("folder that does not exist")
        << QVariantList{QStringLiteral("/no/such/folder/rows.csv")}
        << "failed to open file for writing: error No such file or directory for file /no/such/folder/rows.csv";
}

void ScreenRowsTest::csvExportFailures()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QString, result);
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("exportToCsv"), arguments, error), QVariant(result));
    // A failed export is still an accepted call: the reason comes as the return value and the
    // error stays empty.
    QCOMPARE(error, QString());
}

void ScreenRowsTest::argumentChecks_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");
    const QVariant none;
    // arg() fills the lowest marker first, so name, expected and given go in this order: the first
    // row below gives "toggleTableColumnVisibility: wrong number of arguments: 1 expected, 0
    // given".
    const QString count = QStringLiteral("%1: wrong number of arguments: %2 expected, %3 given");
    QTest::newRow("toggle: no argument") << "toggleTableColumnVisibility" << QVariantList() << none
                                         << count.arg("toggleTableColumnVisibility").arg(1).arg(0);
    QTest::newRow("toggle: two arguments") << "toggleTableColumnVisibility" << QVariantList{1, 2} << none
                                           << count.arg("toggleTableColumnVisibility").arg(1).arg(2);
    // The explicit QVariant makes the list a single argument; otherwise it could be taken for the
    // argument list itself. The message ends after the blank, since a list has no text to show.
    QTest::newRow("toggle: a list") << "toggleTableColumnVisibility" << QVariantList{QVariant(QVariantList{1})}
                                    << none << "toggleTableColumnVisibility: the argument is not int ";
    QTest::newRow("toggle: a time") << "toggleTableColumnVisibility"
                                    << QVariantList{QDateTime(QDate(2024, 5, 1), QTime(10, 0))} << none
                                    << "toggleTableColumnVisibility: the argument is not int 2024-05-01T10:00:00.000";
    QTest::newRow("row text: no argument") << "getTableRowAsString" << QVariantList() << none
                                           << count.arg("getTableRowAsString").arg(1).arg(0);
    // A single number is not taken as a path with one entry, and neither is a text; the path has
    // to be a list.
    QTest::newRow("row text: a number") << "getTableRowAsString" << QVariantList{2} << none
                                        << "getTableRowAsString: the argument is not dyn_int 2";
    QTest::newRow("row text: a text") << "getTableRowAsString" << QVariantList{"2"} << none
                                      << "getTableRowAsString: the argument is not dyn_int 2";
    // Formats are matched as whole words, so "row" and, further down, "Displayed" are refused
    // although case does not matter.
    QTest::newRow("all rows: bad format") << "getAllRowsData" << QVariantList{"row"} << none
                                          << "getAllRowsData: unexpected value 'row' for argument, expected one "
                                             "of 'edit' of 'display'";
    QTest::newRow("selected rows: a list") << "getSelectedRowsData" << QVariantList{QVariant(QVariantList{1})}
                                           << none << "getSelectedRowsData: the argument is not string";
    QTest::newRow("visible rows: bad format") << "getVisibleRowsData" << QVariantList{"Displayed"} << none
                                              << "getVisibleRowsData: unexpected value 'Displayed' for argument, "
                                                 "expected one of 'edit' of 'display'";
    // The rows with an empty error are accepted calls that return nothing; a scrollTo without a
    // path is one of them.
    QTest::newRow("show all: no value") << "showAllTableColumns" << QVariantList() << none << QString();
    QTest::newRow("scroll to top: no value") << "scrollToTop" << QVariantList() << none << QString();
    QTest::newRow("scroll to: no value") << "scrollTo" << QVariantList{QVariantList{1}} << none << QString();
    QTest::newRow("scroll to: nothing") << "scrollTo" << QVariantList() << none << QString();
    // Two arguments are bad here, and the answer is about the column title: the columns are
    // checked before the file name matters.
    QTest::newRow("export: invalid file name, checked columns")
        << "exportToCsv" << QVariantList{QVariant(), false, true, false, QStringList{"Nope"}}
        << QVariant(QStringLiteral("unknown column title 'Nope' for exporting to CSV")) << QString();
}

// Refused rows share one screen, so the check of the visible columns at the end also protects the
// next row, which starts without a new setup.
void ScreenRowsTest::argumentChecks()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    QString actualError;
    const QVariant actual = m_screen->call(method, arguments, actualError);
    // Two invalid variants compare equal, which is how calls without a value are checked.
    QCOMPARE(actual, result);
    QCOMPARE(actualError, error);
    // A refused call changes nothing.
    if (!error.isEmpty())
        QCOMPARE(columnValues(m_screen->call(QStringLiteral("getTableColumns")), "visible"),
             QVariantList({true, true, true, false}));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included because the
// Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(ScreenRowsTest)
#include "tst_screenrows.moc"
