/*
 * Checks the selection object SourceAndFilter, which acts as a shared pointer to a
 * FilterRuleContainer and carries a source mode, system names, data point names and a time range
 * of its own. Most tests get their object from selection(), which parses a JSON array of rule sets
 * into a new container; an object built from a log and a name holds no container at all. The tests
 * then cover matching, comparison of the filter half and the source half, container lifetime, the
 * text form and the two wildcard checks. The clock is pinned before every test, so ranges computed
 * from the current time do not drift while two objects are compared.
 */
#include "AlarmInstance.h"
#include "FilterRuleContainer.h"
#include "FilterTestAlarm.h"
#include "FilterTestJson.h"
#include "FilterTestLog.h"
#include "SourceAndFilter.h"
#include "TimeRangePrivate.h"
#include "WildcardConfig.h"

#include <QtTest>

namespace {

const QStringList rootPath{QStringLiteral("<root>")};

// One entry for a fixedMultiFilter list. The wildcard rows combine it with fixedOff, whose include
// flag is false, to get a list that is no longer all included.
const char* fixedOn = R"({"fixedFilter": {"kind": "On", "include": true,
                           "filter": {"valueId": "Priority", "numbers": ">5"}}})";
const char* fixedOff = R"({"fixedFilter": {"kind": "Off", "include": false,
                            "filter": {"valueId": "Priority", "numbers": "<2"}}})";

} // namespace

class TestSourceAndFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void defaults();
    void filterEquality();
    void sourceEquality_data();
    void sourceEquality();
    void nameLists_data();
    void nameLists();
    void copiesShareTheContainer();
    void text();
    void wildcardFilter_data();
    void wildcardFilter();
    void wildcardEmbeddedFilter_data();
    void wildcardEmbeddedFilter();

private:
    SourceAndFilter selection(const QString& setsJson);

    // Must stay above m_wildcards, which is built from its address: members are initialised in
    // declaration order and destroyed in reverse, so the log outlives its user.
    FilterTestLog m_log;
    WildcardConfig m_wildcards{&m_log};
};

// Qt Test calls this before each test function and each data row, so a test that changed the clock
// could not affect the next one.
void TestSourceAndFilter::init()
{
    TimeRangePrivate::setFixedCurrentTime(QDateTime(QDate(2024, 5, 15), QTime(12, 0), Qt::LocalTime));
}

void TestSourceAndFilter::cleanupTestCase()
{
    TimeRangePrivate::setFixedCurrentTime(QDateTime());
}

// Wraps setsJson, which has to be a complete JSON array, into the root object that parse() reads.
// The returned object takes over the container: no test deletes it, and copiesShareTheContainer()
// sees it go with its last holder.
SourceAndFilter TestSourceAndFilter::selection(const QString& setsJson)
{
    FilterRuleContainer* container = new FilterRuleContainer(m_wildcards, {}, false);
    // The parse stands outside Q_ASSERT because that macro drops its expression in builds without
    // assertions, and the container would then stay unfilled.
    const bool parsed = container->parse(rootPath, filterTestJson(QStringLiteral(R"({"filterRulesSets": %1})").arg(setsJson)));
    // Printed before the assertion stops the program, so a mistake in a row's JSON shows its
    // reason.
    if (!parsed)
        qWarning() << container->getErrorText();
    Q_ASSERT(parsed);
    return SourceAndFilter(container, QStringLiteral("S"));
}

void TestSourceAndFilter::defaults()
{
    const SourceAndFilter fresh(&m_log, QStringLiteral("name"));
    // Null means that there is no container. The checks below show that this counts as no
    // restriction: zero filters, and an alarm of priority 1 matches, while the rule ">5" further
    // down lets 6 pass and rejects 1.
    QVERIFY(fresh.isNull());
    QCOMPARE(fresh.name, QStringLiteral("name"));
    QCOMPARE(fresh.sourceMode, Constants::Online);
    QVERIFY(!fresh.useDpList);
    QVERIFY(fresh.systems.isEmpty());
    QVERIFY(fresh.dpNames.isEmpty());
    QCOMPARE(fresh.timeRange.getType(), TimeRange::LastHours);
    QCOMPARE(fresh.timeRange.getValueCount(), 1);
    QCOMPARE(fresh.timeRange.getNowExtensionSec(), 60);
    QCOMPARE(fresh.timeRange.getTimeSpec(), Qt::LocalTime);
    QVERIFY(fresh.isEmpty());
    QCOMPARE(fresh.getFilterCount(), 0);
    QVERIFY(fresh.alarmMatches(filterTestAlarm(&m_log, Constants::Online, {{"Priority", 1}})));
    QCOMPARE(fresh.getLogBuffer(), m_log.getLogBuffer());
    // The time range has a log buffer of its own to report to, and the constructor must hand the
    // same one on to it.
    QCOMPARE(fresh.timeRange.getLogBuffer(), m_log.getLogBuffer());

    const SourceAndFilter filled = selection(R"([{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}])");
    QVERIFY(!filled.isEmpty());
    QCOMPARE(filled.getFilterCount(), 1);
    QVERIFY(filled.alarmMatches(filterTestAlarm(&m_log, Constants::Online, {{"Priority", 6}})));
    QVERIFY(!filled.alarmMatches(filterTestAlarm(&m_log, Constants::Online, {{"Priority", 1}})));
}

// Compares filters by content. The names "a" and "b" play no part, and a missing container equals
// one made from an empty including set, since neither restricts anything.
void TestSourceAndFilter::filterEquality()
{
    const SourceAndFilter none1(&m_log, QStringLiteral("a"));
    const SourceAndFilter none2(&m_log, QStringLiteral("b"));
    const SourceAndFilter emptyInclude = selection(R"([{"filters": []}])");
    // Built through the constructor because an empty excluding set does not survive parsing, as
    // text() shows with its second set.
    FilterRuleContainer* excludeAll =
        new FilterRuleContainer(m_wildcards, {FilterRuleSet(m_wildcards, false, false)}, false);
    const SourceAndFilter emptyExclude(excludeAll, QStringLiteral("x"));
    const SourceAndFilter high = selection(R"([{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}])");
    const SourceAndFilter highAgain = selection(R"([{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}])");

    QVERIFY(none1.isFilterEqual(none2));
    // Asked in both directions, since the missing container is once on the left and once on the
    // right, and both must give the same answer.
    QVERIFY(none1.isFilterEqual(emptyInclude));
    QVERIFY(emptyInclude.isFilterEqual(none1));
    QVERIFY(!none1.isFilterEqual(emptyExclude));
    QVERIFY(!emptyExclude.isFilterEqual(none1));
    // The two containers were parsed separately and have different addresses, so pointer
    // comparison would fail here.
    QVERIFY(high.isFilterEqual(highAgain));
    QVERIFY(!high.isFilterEqual(none1));
    QVERIFY(high.isEqual(highAgain));
}

// Systems and time range count in ArchiveOracle mode and are ignored in the other three modes. The
// Oracle rows change one of them at a time, so a check that skips either is caught.
void TestSourceAndFilter::sourceEquality_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sameSystems");
    QTest::addColumn<bool>("sameRange");
    QTest::addColumn<bool>("equal");

    QTest::newRow("online, all differ") << int(Constants::Online) << false << false << true;
    QTest::newRow("valarch, all differ") << int(Constants::ArchiveValarch) << false << false << true;
    QTest::newRow("none, all differ") << int(Constants::None) << false << false << true;
    QTest::newRow("oracle, all differ") << int(Constants::ArchiveOracle) << false << false << false;
    QTest::newRow("oracle, systems differ") << int(Constants::ArchiveOracle) << false << true << false;
    QTest::newRow("oracle, range differs") << int(Constants::ArchiveOracle) << true << false << false;
    QTest::newRow("oracle, same") << int(Constants::ArchiveOracle) << true << true << true;
}

void TestSourceAndFilter::sourceEquality()
{
    QFETCH(int, mode);
    QFETCH(bool, sameSystems);
    QFETCH(bool, sameRange);
    QFETCH(bool, equal);

    SourceAndFilter first(&m_log, QStringLiteral("one"));
    SourceAndFilter second(&m_log, QStringLiteral("two"));
    first.sourceMode = second.sourceMode = static_cast<Constants::SourceMode>(mode);
    first.systems = QStringList{"Sys1", "Sys2"};
    // The equal case lists the systems in reverse order, so "oracle, same" also requires that
    // order does not matter.
    second.systems = sameSystems ? QStringList{"Sys2", "Sys1"} : QStringList{"Sys1"};
    first.timeRange.setType(TimeRange::LastDays);
    second.timeRange.setType(sameRange ? TimeRange::LastDays : TimeRange::LastWeeks);
    QCOMPARE(first.isSourceEqual(second), equal);
    // Neither object has a container, so the filter halves are equal and isEqual() comes down to
    // the source. The names "one" and "two" must not count.
    QCOMPARE(first.isEqual(second), equal);

    // Picks a mode that is sure to differ: ArchiveValarch if the row uses Online, else Online.
    // Different modes are unequal even where systems and range are ignored.
    second.sourceMode = mode == Constants::Online ? Constants::ArchiveValarch : Constants::Online;
    QVERIFY(!first.isSourceEqual(second));
}

void TestSourceAndFilter::nameLists_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<bool>("equal");

    QTest::newRow("either order") << QStringList{"A", "B"} << QStringList{"B", "A"} << true;
    // Lists compare as sets: both sides reduce to A and B although the repeated name differs and
    // the lengths are the same.
    QTest::newRow("repeats") << QStringList{"A", "A", "B"} << QStringList{"A", "B", "B"} << true;
    QTest::newRow("longer") << QStringList{"A", "B"} << QStringList{"A", "B", "C"} << false;
    QTest::newRow("case") << QStringList{"A"} << QStringList{"a"} << false;
    QTest::newRow("both empty") << QStringList() << QStringList() << true;
}

void TestSourceAndFilter::nameLists()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(bool, equal);

    // With a data point list the lists count in every mode, the systems do not.
    for (Constants::SourceMode mode : {Constants::Online, Constants::ArchiveValarch, Constants::ArchiveOracle}) {
        SourceAndFilter one(&m_log, QStringLiteral("one"));
        SourceAndFilter two(&m_log, QStringLiteral("two"));
        one.sourceMode = two.sourceMode = mode;
        one.useDpList = two.useDpList = true;
        one.dpNames = first;
        two.dpNames = second;
        // Only one side gets a system. The equal rows must still hold in ArchiveOracle mode, where
        // this would matter without a data point list.
        one.systems = QStringList{"Sys1"};
        QCOMPARE(one.isSourceEqual(two), equal);
        // The flag itself has to agree, so even the rows with equal lists become unequal.
        two.useDpList = false;
        QVERIFY(!one.isSourceEqual(two));
    }
}

void TestSourceAndFilter::copiesShareTheContainer()
{
    QWeakPointer<FilterRuleContainer> watch;
    {
        SourceAndFilter original = selection(R"([{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}])");
        // A weak pointer observes the container without keeping it alive, so it turns null exactly
        // when the last SourceAndFilter lets go.
        watch = original;
        // The mode in which the time range counts; in Online mode the changed end time below would
        // go unnoticed.
        original.sourceMode = Constants::ArchiveOracle;
        original.timeRange.setType(TimeRange::Arbitrary);
        original.timeRange.setStartTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        original.timeRange.setEndTime(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        FilterTestLog otherLog;
        SourceAndFilter assigned(&otherLog, QStringLiteral("other"));
        {
            const SourceAndFilter copy(original);
            QCOMPARE(copy.data(), original.data());
            QVERIFY(copy.isEqual(original));
            // The copy ends with this block, which leaves original and assigned as the two
            // holders.
            assigned = copy;
        }
        QCOMPARE(assigned.data(), original.data());
        QCOMPARE(assigned.name, QStringLiteral("S"));
        // Assignment takes over name and log buffer too, in place of "other" and otherLog.
        QCOMPARE(assigned.getLogBuffer(), original.getLogBuffer());
        QVERIFY(assigned.isSourceEqual(original));

        // Arbitrary windows count in the relational archive mode.
        assigned.timeRange.setEndTime(QDateTime(QDate(2024, 1, 3), QTime(0, 0)));
        // The container is shared but the time range is held per object: moving the end in
        // assigned leaves original at 2 January.
        QVERIFY(!assigned.isSourceEqual(original));
        // One holder remains after this, so the container lives until assigned goes out of scope.
        original.reset();
        QVERIFY(!watch.isNull());
    }
    QVERIFY(watch.isNull());
}

void TestSourceAndFilter::text()
{
    SourceAndFilter none(&m_log, QStringLiteral("n"));
    none.systems = QStringList{"Sys1", "Sys2"};
    none.useDpList = true;
    none.dpNames = QStringList{"Dp1"};
    QCOMPARE(none.toString(),
             QStringLiteral("SourceAndFilter: contains 0 filters in 0 rules sets"
                            "\nthe mode is: 1, time range Last 1 hour, useDpList 1 system(s) 2 (Sys1|Sys2) DP(s) 1 (Dp1)"));

    const SourceAndFilter filled = selection(R"([{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]},
                                                {"include": false, "filters": []}])");
    // Taken from the rule set itself, so the comparison below fixes the frame around the sets and
    // not their own wording.
    const QString sets = filled->m_ruleSets.first().toString();
    QCOMPARE(filled->m_ruleSets.size(), 1); // the empty set was dropped
    QCOMPARE(filled.toString(),
             QStringLiteral("SourceAndFilter: contains 1 filters in 1 rules sets"
                            "###############################################\n%1"
                            "\nthe mode is: 1, time range Last 1 hour, useDpList 0 system(s) 0 () DP(s) 0 ()")
                 .arg(sets));
}

// In these rows a set passes if its one filter is a fixedMultiFilter that is all included in an
// including set, or not all included in an excluding set. Every set must pass, and having no sets
// passes as well.
void TestSourceAndFilter::wildcardFilter_data()
{
    QTest::addColumn<QString>("sets");
    QTest::addColumn<bool>("wildcard");

    const QString allIncluded = QStringLiteral(R"({"fixedMultiFilter": [%1]})").arg(fixedOn);
    const QString mixed = QStringLiteral(R"({"fixedMultiFilter": [%1, %2]})").arg(fixedOn, fixedOff);
    const QString numbers = R"({"filter": {"valueId": "Priority", "numbers": ">5"}})";
    QTest::newRow("no sets") << "[]" << true;
    QTest::newRow("include, all included") << QStringLiteral(R"([{"filters": [%1]}])").arg(allIncluded) << true;
    QTest::newRow("exclude, all included")
        << QStringLiteral(R"([{"include": false, "filters": [%1]}])").arg(allIncluded) << false;
    QTest::newRow("exclude, not all included")
        << QStringLiteral(R"([{"include": false, "filters": [%1]}])").arg(mixed) << true;
    QTest::newRow("include, not all included") << QStringLiteral(R"([{"filters": [%1]}])").arg(mixed) << false;
    // arg() fills both markers with the same text, giving two filters that would each pass alone;
    // the number of filters is what fails.
    QTest::newRow("two filters in a set")
        << QStringLiteral(R"([{"filters": [%1, %1]}])").arg(allIncluded) << false;
    QTest::newRow("not a fixed multi filter") << QStringLiteral(R"([{"filters": [%1]}])").arg(numbers) << false;
    QTest::newRow("second set breaks")
        << QStringLiteral(R"([{"filters": [%1]}, {"filters": [%2]}])").arg(allIncluded, numbers) << false;
}

void TestSourceAndFilter::wildcardFilter()
{
    QFETCH(QString, sets);
    QFETCH(bool, wildcard);
    QCOMPARE(selection(sets).isWildcardFilter(), wildcard);
}

// Needs the boolean filters ForceFiltered and Filtered together. In these rows an including set
// passes when both values agree, and an excluding set when they differ.
void TestSourceAndFilter::wildcardEmbeddedFilter_data()
{
    QTest::addColumn<QString>("first");  // the value filters of the first set
    QTest::addColumn<bool>("include");
    QTest::addColumn<bool>("embedded");

    // The value goes in without quotes, so the parser sees a JSON boolean and not a string.
    const auto single = [](const char* id, bool value) {
        return QStringLiteral(R"({"filter": {"valueId": "%1", "singleValue": {"bool": %2}}})")
            .arg(QLatin1String(id), value ? QStringLiteral("true") : QStringLiteral("false"));
    };
    const QString forceFalse = single("ForceFiltered", false);
    const QString forceTrue = single("ForceFiltered", true);
    const QString filteredFalse = single("Filtered", false);
    const QString filteredTrue = single("Filtered", true);
    const auto pair = [](const QString& a, const QString& b) { return QStringLiteral("%1, %2").arg(a, b); };

    QTest::newRow("include, unfiltered asked") << pair(forceFalse, filteredFalse) << true << true;
    QTest::newRow("exclude, unfiltered asked") << pair(forceFalse, filteredFalse) << false << false;
    QTest::newRow("include, force filtered asked") << pair(forceTrue, filteredTrue) << true << true;
    QTest::newRow("include, neither") << pair(forceFalse, filteredTrue) << true << false;
    QTest::newRow("exclude, neither") << pair(forceFalse, filteredTrue) << false << true;
    QTest::newRow("one filter") << forceFalse << true << false;
    // Both values are false, as in the first row that passes, so the lower case id alone makes the
    // difference: ids are case sensitive.
    QTest::newRow("other value id") << pair(forceFalse, single("filtered", false)) << true << false;
    QTest::newRow("other kind")
        << pair(forceFalse, R"({"filter": {"valueId": "Filtered", "numbers": "0"}})") << true << false;
}

void TestSourceAndFilter::wildcardEmbeddedFilter()
{
    QFETCH(QString, first);
    QFETCH(bool, include);
    QFETCH(bool, embedded);

    const QString sets = QStringLiteral(R"([{"include": %1, "filters": [%2]}])")
                             .arg(include ? QStringLiteral("true") : QStringLiteral("false"), first);
    QCOMPARE(selection(sets).isWildcardEmbeddedFilter(), embedded);
    // No sets means no embedded wildcard filter, although isWildcardFilter() answers true for the
    // same input.
    QVERIFY(!selection("[]").isWildcardEmbeddedFilter());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestSourceAndFilter)
#include "tst_sourceandfilter.moc"
