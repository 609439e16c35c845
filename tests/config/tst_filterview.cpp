/*
 * Feeds JSON text to FilterViewConfiguration and checks the result: the exact message and error
 * flag for bad text, the getter values for good text. One data table drives the checks of
 * messages, while the other tests parse whole layouts, several of them more than once with one
 * object to show which values a later parse clears and which it keeps. A layout is either a grid,
 * whose cells need row and column, or a tree, whose items may nest. Each test builds its own
 * configuration; only the message producer is shared.
 */
#include <QtTest>

#include "FilterViewConfiguration.h"
#include "MsgLoggingProducer.h"

#include <QJsonDocument>
#include <QJsonParseError>

class TestFilterView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it
    // fills the table for the slot of the same name.
    void errors_data();
    void errors();
    void grid();
    void selectedLineKeepsLastValues();
    void tree();
    void textBeyondLatin1();
    void reparseClearsErrorFlag();

private:
    // Configurations receive the address of this object. As a member it outlives the local
    // configurations in the test methods.
    MsgLoggingProducer m_producer;
};

// The flag column separates two kinds of failure. It is false when the text cannot be read as a
// configuration (bad syntax, wrong type, unknown key or value) and true when the text was read but
// the result is incomplete, such as an empty filter list or a cell without a row.
void TestFilterView::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("errorFlag");

    // The expected wording is taken from Qt at run time, so the row below holds even if Qt words
    // or translates this error differently.
    QJsonParseError emptyError;
    QJsonDocument::fromJson(QByteArray(), &emptyError);

    QTest::newRow("empty text") << "" << "error parsing string: " + emptyError.errorString() << false;
    QTest::newRow("array") << "[]" << "the root of filter view JSON configuration is not object" << false;
    QTest::newRow("empty object") << "{}" << "empty filter view configuration" << true;
    // A version alone does not count as a layout, so the result is the same as for an empty
    // object.
    QTest::newRow("version only") << R"({"Version": 1})" << "empty filter view configuration" << true;
    // The grid here would fail too, as it has no filters, but the wrong type of Version is what
    // gets reported.
    QTest::newRow("version as text") << R"({"Version": "1", "grid": {}})" << "The value of <root>.Version is not number"
                                     << false;
    QTest::newRow("key in other case") << R"({"Grid": {}})"
                                       << "Unexpected key Grid in <root>. No parser found for such value." << false;
    // The grid is complete on its own, so only the presence of a second layout can cause the
    // failure, and the message places it at tree.
    QTest::newRow("grid and tree")
        << R"({"grid": {"filters": [{"filterDp": "F", "row": 0, "column": 0}]}, "tree": {}})"
        << "Different types of filter view configuration (grid and tree) cannot be mixed at <root>.tree" << false;
    QTest::newRow("grid not an object") << R"({"grid": []})"
                                        << "error parsing grid config at <root>.grid: the value of <root>.grid is "
                                           "not object"
                                        << false;
    QTest::newRow("empty grid") << R"({"grid": {"filters": []}})"
                                << "invalid grid filter view configuration: empty list of filters" << true;
    // A missing filter list and an empty one give the same message.
    QTest::newRow("grid without filters") << R"({"grid": {"frameSpacing": 2}})"
                                          << "invalid grid filter view configuration: empty list of filters" << true;
    QTest::newRow("filters not an array") << R"({"grid": {"filters": {}}})"
                                          << "error parsing grid config at <root>.grid: the value of "
                                             "<root>.grid.filters is not array"
                                          << false;
    // Item numbers in messages count from 0. The path itself carries no index, so the number is
    // the only hint to which cell is meant.
    QTest::newRow("cell without row")
        << R"({"grid": {"filters": [{"filterDp": "F", "column": 0}]}})"
        << "invalid grid filter view configuration: invalid filter view item # 0: "
           "Missing row number for positioning <root>.grid.filters"
        << true;
    // The first cell is complete, hence item 1. The second lacks both positions and only the
    // column is named, so the column check comes before the row check.
    QTest::newRow("cell without row and column")
        << R"({"grid": {"filters": [{"filterDp": "F", "row": 0, "column": 0}, {"filterDp": "G"}]}})"
        << "invalid grid filter view configuration: invalid filter view item # 1: "
           "Missing column number for positioning <root>.grid.filters"
        << true;
    QTest::newRow("cell without filter")
        << R"({"grid": {"filters": [{"filterDp": "", "row": 0, "column": 0}]}})"
        << "invalid grid filter view configuration: invalid filter view item # 0: "
           "Missing/empty filter DP name for <root>.grid.filters"
        << true;
    // A negative row is refused while the value is read, so the flag stays false, unlike a missing
    // row, which is found only by the later completeness check.
    QTest::newRow("negative row")
        << R"({"grid": {"filters": [{"filterDp": "F", "row": -1, "column": 0}]}})"
        << "error parsing grid config at <root>.grid: error parsing item 0 of <root>.grid.filters: "
           "value for <root>.grid.filters.row must be non-negative"
        << false;
    QTest::newRow("column as text")
        << R"({"grid": {"filters": [{"filterDp": "F", "row": 0, "column": "1"}]}})"
        << "error parsing grid config at <root>.grid: error parsing item 0 of <root>.grid.filters: "
           "The value of <root>.grid.filters.column is not a number."
        << false;
    // This cell also lacks row and column, yet the message is about children: a key that does not
    // fit the layout stops the reading before completeness is checked.
    QTest::newRow("grid cell with children")
        << R"({"grid": {"filters": [{"filterDp": "F", "children": []}]}})"
        << "error parsing grid config at <root>.grid: error parsing item 0 of <root>.grid.filters: "
           "children are only allowed for Tree mode: <root>.grid.filters.children"
        << false;
    QTest::newRow("tree cell with row")
        << R"({"tree": {"filters": [{"filterDp": "F", "row": 0}]}})"
        << "error parsing tree config at <root>.tree: error parsing item 0 of <root>.tree.filters: "
           "row/column are only allowed for Grid mode: <root>.tree.filters.row"
        << false;
    QTest::newRow("empty tree") << R"({"tree": {"filters": []}})"
                                << "invalid tree filter view configuration: empty list of filters" << true;
    QTest::newRow("tree cell without filter")
        << R"({"tree": {"filters": [{"filterDp": "A"}, {"children": []}]}})"
        << "invalid tree filter view configuration: invalid item 1 of filter view: "
           "Missing/empty filter DP name for <root>.tree.filters"
        << true;
    // Completeness errors of nested items give the index of the top-level item only. The faulty
    // child is number 1 below item 0, and the message shows just the 0 and a path ending in
    // children.
    QTest::newRow("child without filter")
        << R"({"tree": {"filters": [{"filterDp": "A", "children": [{"filterDp": "B"}, {}]}]}})"
        << "invalid tree filter view configuration: invalid item 0 of filter view: "
           "invalid configuration for filter view item: Missing/empty filter DP name for <root>.tree.filters.children"
        << true;
    // Reading errors, by contrast, add an index at each level: item 0 of the filters, then item 1
    // of its children.
    QTest::newRow("child not an object")
        << R"({"tree": {"filters": [{"filterDp": "A", "children": [{"filterDp": "B"}, 7]}]}})"
        << "error parsing tree config at <root>.tree: error parsing item 0 of <root>.tree.filters: "
           "error parsing item 1 of <root>.tree.filters.children: the value of <root>.tree.filters.children is not "
           "object"
        << false;
    // Enumeration names must match in letter case: StyledPanel is accepted in grid(), styledPanel
    // is not.
    QTest::newRow("shape in other case")
        << R"({"grid": {"frameShape": "styledPanel"}})"
        << "error parsing grid config at <root>.grid: unexpected value 'styledPanel' for <root>.grid.frameShape"
        << false;
    QTest::newRow("unknown shadow") << R"({"grid": {"itemShadow": "Deep"}})"
                                    << "error parsing grid config at <root>.grid: unexpected value 'Deep' for "
                                       "<root>.grid.itemShadow"
                                    << false;
    QTest::newRow("unknown colour source") << R"({"grid": {"itemBackColorSource": "TotalBg"}})"
                                           << "error parsing grid config at <root>.grid: unexpected value 'TotalBg' "
                                              "for <root>.grid.itemBackColorSource"
                                           << false;
    QTest::newRow("number as text") << R"({"grid": {"frameLineWidth": "2"}})"
                                    << "error parsing grid config at <root>.grid: The value of "
                                       "<root>.grid.frameLineWidth is not a number."
                                    << false;
    QTest::newRow("colour not a string") << R"({"grid": {"frameBackColor": 1}})"
                                         << "error parsing grid config at <root>.grid: the value of "
                                            "<root>.grid.frameBackColor is not string"
                                         << false;
    // The declared key is frameSpacing. An unknown key makes the whole parse fail instead of being
    // skipped.
    QTest::newRow("undeclared grid key") << R"({"grid": {"spacing": 1}})"
                                         << "error parsing grid config at <root>.grid: Unexpected key spacing in "
                                            "<root>.grid. No parser found for such value."
                                         << false;
}

// Runs once for each row of errors_data(), with a fresh configuration, so no row can depend on the
// state left by another.
void TestFilterView::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(bool, errorFlag);

    FilterViewConfiguration config(&m_producer);
    QVERIFY(!config.parse(text));
    QVERIFY(!config.isValid());
    QCOMPARE(config.getErrorText(), error);
    // Checked apart from the message, because a failed parse does not imply a raised flag.
    QCOMPARE(config.isError(), errorFlag);
}

// Sets every grid key to a value other than its default, then parses a minimal grid with the same
// object, so that a value left over from the first text would be noticed.
void TestFilterView::grid()
{
    FilterViewConfiguration config(&m_producer);
    QVERIFY(config.parse(QString(R"({
        "Version": 1.5,
        "grid": {
            "filters": [{"filterDp": "Filter_1", "row": 0, "column": 1}, {"filterDp": "Filter_2", "row": 2, "column": 0}],
            "frameBackColor": "none",
            "frameLineWidth": 2,
            "frameMidLineWidth": -1,
            "frameShadow": "Sunken",
            "frameShape": "StyledPanel",
            "frameSpacing": 3,
            "itemBackColorSource": "notAckedBg",
            "itemFilterTimeout": 2,
            "itemForeColorSource": "newFg",
            "itemLineWidth": 1,
            "itemMidLineWidth": 4,
            "itemShadow": "Raised",
            "itemShape": "WinPanel",
            "itemTextFormat": "%1 / %2",
            "itemToolTipTextFormat": "tip %1",
            "selectedLineColor": "blue",
            "selectedLineWidth": 2
        }
    })")));
    QVERIFY(config.isValid());
    QVERIFY(config.getErrorText().isEmpty());
    QCOMPARE(config.getOrganizationType(), FilterViewItemConfiguration::Grid);

    // This reference is read again after the second parse below, so parsing has to refill the same
    // grid object and not replace it with a new one.
    const FilterGridViewConfiguration& grid = config.getGridConfiguration();
    QCOMPARE(grid.getFrameShape(), FrameConfigEnum::StyledPanel);
    // The plain numbers pin the values behind the names to those of QFrame: StyledPanel is 6,
    // Sunken 0x30, WinPanel 3 and Raised 0x20.
    QCOMPARE(int(grid.getFrameShape()), 6);
    QCOMPARE(int(grid.getFrameShadow()), 0x30);
    QCOMPARE(grid.getFrameLineWidth(), 2);
    // Unlike row, this width may be negative.
    QCOMPARE(grid.getFrameMidLineWidth(), -1);
    QCOMPARE(grid.getFrameSpacing(), 3);
    // The word none in the JSON is stored as an empty string, not as the text itself.
    QCOMPARE(grid.getFrameBackColor(), QString(""));
    QCOMPARE(int(grid.getItemShape()), 3);
    QCOMPARE(int(grid.getItemShadow()), 0x20);
    QCOMPARE(grid.getItemLineWidth(), 1);
    QCOMPARE(grid.getItemMidLineWidth(), 4);
    // These numbers fix the places of notAckedBg and newFg in the enumeration. Adding an entry
    // before them would shift them and fail here.
    QCOMPARE(int(grid.getItemBackColorSource()), 7);
    QCOMPARE(int(grid.getItemForeColorSource()), 10);
    QCOMPARE(grid.getItemFilterTimeout(), 2);
    QCOMPARE(grid.getItemTextFormat(), QString("%1 / %2"));
    QCOMPARE(grid.getItemToolTipTextFormat(), QString("tip %1"));
    QCOMPARE(grid.getSelectedLineColor(), QString("blue"));
    QCOMPARE(grid.getSelectedLineWidth(), 2);
    QCOMPARE(grid.getFilters().size(), 2);
    QCOMPARE(grid.getFilters().at(0).getFilterDp(), QString("Filter_1"));
    QCOMPARE(grid.getFilters().at(0).getRow(), 0);
    QCOMPARE(grid.getFilters().at(0).getColumn(), 1);
    QCOMPARE(grid.getFilters().at(1).getRow(), 2);
    QCOMPARE(grid.getFilters().at(1).getOrganizationType(), FilterViewItemConfiguration::Grid);

    // A minimal grid gets the defaults.
    QVERIFY(config.parse(QString(R"({"grid": {"filters": [{"filterDp": "F", "row": 0, "column": 0}]}})")));
    // The first text gave StyledPanel, Sunken and width 2, so these checks fail if parse() does
    // not reset the grid before reading.
    QCOMPARE(grid.getFrameShape(), FrameConfigEnum::NoFrame);
    QCOMPARE(grid.getFrameShadow(), FrameConfigEnum::Plain);
    QCOMPARE(grid.getFrameLineWidth(), 0);
    QCOMPARE(grid.getItemBackColorSource(), FilterViewItemConfiguration::None);
    QCOMPARE(grid.getItemFilterTimeout(), 0);
    QVERIFY(grid.getItemTextFormat().isEmpty());
    // The list is replaced, not extended: appending would give 3 filters here.
    QCOMPARE(grid.getFilters().size(), 1);
}

// The colour and width of the selected line are the exception to the reset seen in grid(): a text
// without these keys leaves the last values in place.
void TestFilterView::selectedLineKeepsLastValues()
{
    FilterViewConfiguration config(&m_producer);
    const FilterGridViewConfiguration& grid = config.getGridConfiguration();
    // Read before any parse, these are the values a new configuration starts with.
    QCOMPARE(grid.getSelectedLineColor(), QString("yellow"));
    QCOMPARE(grid.getSelectedLineWidth(), 4);

    QVERIFY(config.parse(QString(R"({"grid": {"filters": [{"filterDp": "F", "row": 0, "column": 0}],
                                               "selectedLineColor": "none", "selectedLineWidth": 7}})")));
    QCOMPARE(grid.getSelectedLineColor(), QString(""));
    QCOMPARE(grid.getSelectedLineWidth(), 7);

    QVERIFY(config.parse(QString(R"({"grid": {"filters": [{"filterDp": "F", "row": 0, "column": 0}]}})")));
    // Neither the starting values yellow and 4 nor any other reset: the empty colour and 7 come
    // from the text before.
    QCOMPARE(grid.getSelectedLineColor(), QString(""));
    QCOMPARE(grid.getSelectedLineWidth(), 7);
}

// Nests items three levels deep (A, A2, A2x) to show that children are read recursively and keep
// their order.
void TestFilterView::tree()
{
    FilterViewConfiguration config(&m_producer);
    QVERIFY(config.parse(QString(R"({"tree": {
        "itemTextFormat": "t",
        "itemToolTipTextFormat": "tt",
        "filters": [
            {"filterDp": "A", "children": [{"filterDp": "A1"}, {"filterDp": "A2", "children": [{"filterDp": "A2x"}]}]},
            {"filterDp": "B"}
        ]}})")));
    QCOMPARE(config.getOrganizationType(), FilterViewItemConfiguration::Tree);
    const FilterTreeViewConfiguration& tree = config.getTreeConfiguration();
    QCOMPARE(tree.getItemTextFormat(), QString("t"));
    QCOMPARE(tree.getItemToolTipTextFormat(), QString("tt"));
    QCOMPARE(tree.getFilters().size(), 2);
    const FilterViewItemConfiguration& a = tree.getFilters().at(0);
    QCOMPARE(a.getOrganizationType(), FilterViewItemConfiguration::Tree);
    QCOMPARE(a.getChildren().size(), 2);
    QCOMPARE(a.getChildren().at(0)->getFilterDp(), QString("A1"));
    QCOMPARE(a.getChildren().at(1)->getFilterDp(), QString("A2"));
    QCOMPARE(a.getChildren().at(1)->getChildren().at(0)->getFilterDp(), QString("A2x"));
    // Tree items cannot have a row, so -1 stands for no position. A grid cannot produce it from
    // JSON, as negative rows are refused.
    QCOMPARE(a.getRow(), -1);
    QVERIFY(tree.getFilters().at(1).getChildren().isEmpty());

    // A new layout starts from scratch.
    QVERIFY(config.parse(QString(R"({"grid": {"filters": [{"filterDp": "F", "row": 0, "column": 0}]}})")));
    QCOMPARE(config.getOrganizationType(), FilterViewItemConfiguration::Grid);
    // The tree list is emptied although the new text does not mention a tree.
    QVERIFY(config.getTreeConfiguration().getFilters().isEmpty());
}

// QJsonDocument reads UTF-8 bytes. A conversion of the text through Latin-1 on the way would lose
// characters such as ▲ and Ω, in both a format and a filter name.
void TestFilterView::textBeyondLatin1()
{
    FilterViewConfiguration config(&m_producer);
    QVERIFY(config.parse(QString(R"({"grid": {
        "itemTextFormat": "Störungen ▲ %1 – 警报",
        "filters": [{"filterDp": "Filter_Ω", "row": 0, "column": 0}]}})")));
    QCOMPARE(config.getGridConfiguration().getItemTextFormat(), QString("Störungen ▲ %1 – 警报"));
    QCOMPARE(config.getGridConfiguration().getFilters().at(0).getFilterDp(), QString("Filter_Ω"));
}

// Walks one object through flagged failure, unflagged failure, flagged failure and success. The
// order matters, since each step checks that the state of the one before is gone.
void TestFilterView::reparseClearsErrorFlag()
{
    FilterViewConfiguration config(&m_producer);
    QVERIFY(!config.parse(QString("{}")));
    QVERIFY(config.isError());

    // A later failure of another kind carries no flag from the earlier check.
    QVERIFY(!config.parse(QString(R"({"grid": {"frameShape": "Round"}})")));
    QVERIFY(!config.isError());

    QVERIFY(!config.parse(QString(R"({"grid": {"filters": []}})")));
    QVERIFY(config.isError());
    QVERIFY(config.parse(QString(R"({"grid": {"filters": [{"filterDp": "F", "row": 0, "column": 0}]}})")));
    QVERIFY(!config.isError());
    QVERIFY(config.getErrorText().isEmpty());
    // The grid part has a flag of its own, which has to be cleared along with the outer one.
    QVERIFY(!config.getGridConfiguration().isError());
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc output has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFilterView)
#include "tst_filterview.moc"
