/*
 * Checks the query text that the value-archive builder makes from rule sets, time ranges,
 * templates and data point names, together with the numbers a caller reads afterwards. Conditions
 * that the query can express go into WHERE, and the rest is left to filtering in memory. When
 * nothing is left over, the query ends in FIRST with the limit and the client limit is 0;
 * otherwise FIRST is missing and the client limit is set. Small helpers build the rule-set JSON
 * and the expected WHERE text. The time zone is fixed before the first test, because the expected
 * texts contain local times.
 */
#include "QueryTestSupport.h"

#include "AlarmSourceConfiguration.h"
#include "ArchiveTimeLimits.h"
#include "QueryBuilderValarch.h"
#include "TimeRange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QtTest>
#include <time.h>

using namespace QueryTestSupport;

namespace
{
// Filters and their translations stand in pairs: p50 becomes p50Condition, pump becomes
// pumpCondition. The parentheses belong to the condition, and whereOf() adds its own around them.
const QString p50 = QStringLiteral(R"({"filter": {"valueId": "Priority", "numbers": ">50"}})");
const QString p50Condition = QStringLiteral("(('_alert_hdl.._prior' > 50))");
const QString pump = QStringLiteral(R"({"filter": {"valueId": "Text", "pattern": "Pump*"}})");
const QString pumpCondition = QStringLiteral(R"((('_alert_hdl.._text' LIKE "Pump*")))");
// Has no matching condition constant, because a date filter does not reach the WHERE text; the
// rows below use it to force filtering in memory.
const QString dated = QStringLiteral(
    R"({"filter": {"valueId": "AckTime", "date": {"date1": "2024.03.01 00:00:00.000", "method": "before"}}})");
const QString partner = QStringLiteral(R"({"filter": {"valueId": "Priority", "source": "partner", "numbers": ">5"}})");

// Both texts go into one arg() call, which replaces in a single pass, so a percent sign with a
// digit inside the filter text is not taken for a placeholder.
QString ruleSet(bool include, const QStringList& filters)
{
    return QStringLiteral(R"({"include": %1, "filters": [%2]})")
        .arg(include ? QStringLiteral("true") : QStringLiteral("false"), filters.join(QStringLiteral(", ")));
}

QString sets(const QStringList& ruleSets)
{
    return QLatin1Char('[') + ruleSets.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The WHERE part of rule sets translated into the given conditions, one list per rule set.
QString whereOf(const QList<QStringList>& ruleSetConditions)
{
    // Conditions inside a set are joined by AND, the sets by OR: {{A, B}, {C}} gives " WHERE  ((A
    // AND B) OR (C))", with two spaces after WHERE as the builder writes it.
    QStringList parts;
    for (const QStringList& conditions : ruleSetConditions)
        parts << QLatin1Char('(') + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    return QStringLiteral(" WHERE  (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}
}

// The value-archive alert query text: filters, time ranges, limits and the
// facts the source reads after the preparation.
class ValarchQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void queryText_data();
    void queryText();
    void hostileFilterValues_data();
    void hostileFilterValues();
    void timeRanges_data();
    void timeRanges();
    void timesOutsideArchives_data();
    void timesOutsideArchives();
    void templatesAndDataPoints();
    void preparedAgain();
    void builderMisuse();

private:
    // Ends 250 milliseconds past the second, which shows that the fraction reaches the query.
    // localRangeText() holds the same two times as text, so the two must be changed together.
    TimeRange localRange() const
    {
        TimeRange range(&m_log, Qt::LocalTime);
        range.setType(TimeRange::Arbitrary);
        range.setStartTime(QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime));
        range.setEndTime(QDateTime(QDate(2024, 3, 2), QTime(10, 0, 0, 250), Qt::LocalTime));
        return range;
    }
    QString localRangeText() const
    {
        return QStringLiteral(R"( TIMERANGE("2024.03.01 10:00:00.000", "2024.03.02 10:00:00.250", 1, 0)  ORDER BY 0)");
    }

    LogCapture m_log;
};

// POSIX zone strings count hours west of Greenwich as positive, so the minus sign means ahead of
// UTC. No daylight part follows the offset, which keeps it constant.
void ValarchQueryTest::initTestCase()
{
    // Local time two hours ahead of UTC, all year.
    qputenv("TZ", "XYZ-02:00");
    // Makes the C library read the changed variable; without it, conversions could go on with the
    // zone loaded before.
    tzset();
}

void ValarchQueryTest::init()
{
    quietFunctionNames(m_log);
    m_log.clear();
}

void ValarchQueryTest::queryText_data()
{
    QTest::addColumn<QString>("ruleSets");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("where");
    // Whether the query ends in FIRST 1000. In these rows it is true exactly where clientLimit is
    // 0, as a row limit in the query could cut off matches before the filtering in memory had
    // removed the other alarms.
    QTest::addColumn<bool>("first");
    QTest::addColumn<int>("filterCount");
    QTest::addColumn<int>("clientLimit");

    QTest::newRow("no filter") << QString() << true << QString() << true << 0 << 0;
    // A set without filters restricts nothing, so it must give the same text as having no rule
    // sets.
    QTest::newRow("empty include set") << sets({ruleSet(true, {})}) << true << QString() << true << 0 << 0;
    QTest::newRow("one include set")
        << sets({ruleSet(true, {p50, pump})}) << true
        << R"( WHERE  (((('_alert_hdl.._prior' > 50)) AND (('_alert_hdl.._text' LIKE "Pump*")))))" << true << 2
        << 0;
    QTest::newRow("two include sets") << sets({ruleSet(true, {p50}), ruleSet(true, {pump})}) << true
                                      << whereOf({{p50Condition}, {pumpCondition}}) << true << 2 << 0;
    // Within an AND group a condition can be left out: the query then returns too many alarms, not
    // too few, and memory removes the surplus. One of two filters is translated, so the count is
    // 1.
    QTest::newRow("include set with a date filter")
        << sets({ruleSet(true, {dated, p50})}) << true << whereOf({{p50Condition}}) << false << 1 << 1000;
    // Exclude sets add no condition, even for a filter that translates in an include set, so
    // nothing is counted here.
    QTest::newRow("exclude set") << sets({ruleSet(false, {p50})}) << true << QString() << false << 0 << 1000;
    QTest::newRow("include and exclude sets") << sets({ruleSet(true, {pump}), ruleSet(false, {p50})}) << true
                                              << whereOf({{pumpCondition}}) << false << 1 << 1000;
    QTest::newRow("pattern ignoring case") << sets({ruleSet(true, {pump})}) << false << QString() << false << 0 << 1000;

    // An include set that the query cannot express makes the whole filter a matter of memory.
    QTest::newRow("include set of a date filter beside one translated")
        << sets({ruleSet(true, {p50}), ruleSet(true, {dated})}) << true << QString() << false << 0 << 1000;
    // The order of the sets must not matter: p50 comes after the untranslated set here and must
    // not bring a WHERE back, or alarms matching only the date would be lost.
    QTest::newRow("include set translated after one that is not")
        << sets({ruleSet(true, {dated}), ruleSet(true, {p50})}) << true << QString() << false << 0 << 1000;
    QTest::newRow("include set of a partner filter beside one translated")
        << sets({ruleSet(true, {pump}), ruleSet(true, {partner})}) << true << QString() << false << 0 << 1000;

    const QString excluding = QStringLiteral(R"({"filter": {"valueId": "Priority", "numbers": ">50, !60"}})");
    QTest::newRow("numbers with an excluded item")
        << sets({ruleSet(true, {excluding})}) << true << QString() << false << 0 << 1000;
    QTest::newRow("numbers with an excluded item beside a pattern")
        << sets({ruleSet(true, {excluding, pump})}) << true << whereOf({{pumpCondition}}) << false << 1 << 1000;
    // JSON decoding turns this into Pump "A"*, and the inner quotes would end the literal after
    // LIKE.
    const QString quoted = QStringLiteral(R"({"filter": {"valueId": "Text", "pattern": "Pump \"A\"*"}})");
    QTest::newRow("pattern holding a double quote")
        << sets({ruleSet(true, {quoted})}) << true << QString() << false << 0 << 1000;
    // The alternatives are joined by OR, so leaving out just the date part would lose alarms that
    // match it. The group is therefore dropped as a whole, and only the pattern counts.
    const QString multi = QStringLiteral(
        R"({"fixedMultiFilter": [{"fixedFilter": {"kind": "High", "include": true, "filter":
              {"valueId": "Priority", "numbers": ">50"}}},
            {"fixedFilter": {"kind": "Old", "include": true, "filter":
              {"valueId": "Priority", "date": {"date1": "2024.03.01 00:00:00.000", "method": "before"}}}}]})");
    QTest::newRow("fixed multi with an alternative of a date filter")
        << sets({ruleSet(true, {multi, pump})}) << true << whereOf({{pumpCondition}}) << false << 1 << 1000;
}

void ValarchQueryTest::queryText()
{
    QFETCH(QString, ruleSets);
    QFETCH(bool, matchCase);
    QFETCH(QString, where);
    QFETCH(bool, first);
    QFETCH(int, filterCount);
    QFETCH(int, clientLimit);

    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderValarch builder(configuration, QueryFilterParams());
    SourceAndFilter filter = filterFromSets(&m_log, ruleSets, matchCase);
    // Only the row without rule sets may give a null filter; a null one elsewhere means that the
    // JSON of the row was not accepted.
    QVERIFY(ruleSets.isEmpty() || !filter.isNull());
    filter.timeRange = localRange();

    // Seeded with an entry so that the check below catches both a list that was emptied and one
    // that was added to.
    QStringList warnings{"earlier"};
    QVERIFY(builder.prepareQuery(filter, QStringLiteral("Sys1"), warnings));
    QCOMPARE(warnings, QStringList{"earlier"});
    const QString expected = selectPart(valarchAttributes()) + QStringLiteral("FROM '*'  REMOTE 'Sys1'") + where +
                             localRangeText() + (first ? QStringLiteral(" FIRST 1000") : QString());
    QCOMPARE(builder.getQueryText(), expected);
    QCOMPARE(builder.m_queryFilterCount, filterCount);
    QCOMPARE(builder.m_clientLimit, clientLimit);
    QVERIFY(!builder.m_delayedPostFiltering);
    QVERIFY(m_log.messages().contains(QStringLiteral("0|Resulting query is: ") + expected));
}

void ValarchQueryTest::hostileFilterValues_data()
{
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("filterCount");

    // The value goes into the JSON as written, so a backslash in it acts as a JSON escape. Callers
    // must pass text that is already escaped.
    const auto single = [](const QString& valueId, const QString& value) {
        return QStringLiteral(R"({"filter": {"valueId": "%1", "singleValue": {"QString": "%2"}}})").arg(valueId, value);
    };
    // Values that would be read as query syntax, or that cannot stand bare:
    // left to the filtering in memory.
    const QStringList refused{"NOT", "like", "And", "OR", "IN", "select", "TRUE", "_DP", "_SYS", "_COMMENT",
                              "Sys1:NOT", "Sys1:_DP", "pump..state", "1Sys", "Sys1 OR 1", "x) OR (_SYS = x",
                              R"(\"x\")", R"(a\\b)", "-", "1-2", "Sys1\\t", ""};
    for (const QString& value : refused) {
        // The list holds JSON-escaped text, while the check on the query needs the text that the
        // filter sees. Wrapping the value in an array lets the JSON parser decode it: a\\b becomes
        // a\b.
        const QString decoded = QJsonDocument::fromJson(("[\"" + value + "\"]").toUtf8()).array().at(0).toString();
        QTest::newRow(qPrintable("refused bare " + value)) << single("SystemName", value) << decoded << QString() << 0;
    }
    // Their neighbours stand bare.
    const QList<QPair<QString, QString>> bare{{"SystemName", "Sys1"},
                                              {"SystemName", "Nothing"},
                                              {"SystemName", "Order_2"},
                                              {"dpElement", "Sys1:pump_1.state"},
                                              {"Value", "-2.5e3"},
                                              {"Value", "+7"}};
    for (const auto& entry : bare) {
        const QString field = entry.first == QLatin1String("SystemName") ? QStringLiteral("_SYS")
                                                                         : QStringLiteral("'_alert_hdl.._value'");
        // The element's system stands apart from its name.
        const QString condition = entry.first == QLatin1String("dpElement")
                                      ? QStringLiteral("(((_SYS = Sys1) AND (_DP = pump_1.state)))")
                                      : QStringLiteral("(%1 = %2)").arg(field, entry.second);
        // Each bare row expects a count of 1, the dpElement row too, although Sys1:pump_1.state is
        // split at the colon into a test of _SYS and one of _DP.
        QTest::newRow(qPrintable("bare " + entry.second)) << single(entry.first, entry.second) << QString()
                                                          << whereOf({{condition}}) << 1;
    }

    // Pattern texts stand inside a literal, or are left to memory.
    const auto pattern = [](const QString& text) {
        return QStringLiteral(R"({"filter": {"valueId": "Text", "pattern": "%1"}})").arg(text);
    };
    // Looks like the end of one condition and the start of another. Inside the double quotes after
    // LIKE it stays plain pattern text, so this row is translated.
    const QString breakOut = QStringLiteral("x) OR (_SYS LIKE *");
    const QString breakOutCondition = QStringLiteral(R"((('_alert_hdl.._text' LIKE "%1")))").arg(breakOut);
    QTest::newRow("pattern holding query syntax") << pattern(breakOut) << breakOut << whereOf({{breakOutCondition}})
                                                  << 1;
    // The quote inside the text would close the literal early, so this pattern gives no condition;
    // the second column is the same text after JSON decoding.
    QTest::newRow("pattern with a closing quote")
        << pattern(R"(x\") OR (_SYS LIKE \"*)") << R"(x") OR (_SYS LIKE "*)" << QString() << 0;
    QTest::newRow("pattern with a backslash") << pattern(R"(x\\*)") << R"(x\*)" << QString() << 0;
    QTest::newRow("pattern with a tab") << pattern(R"(x\ty*)") << "x\ty*" << QString() << 0;

    // A group whose alternatives are all switched off matches no alarm, and
    // later literals keep their places.
    const QString allOff = QStringLiteral(
        R"({"fixedMultiFilter": [{"fixedFilter": {"kind": "K", "include": false,
              "filter": {"valueId": "SystemName", "singleValue": {"QString": "Sys1"}}}}]})");
    QTest::newRow("group switched off before a pattern")
        << allOff + ", " + pattern(breakOut) << breakOut
        << whereOf({{R"((_SYS = ""))", breakOutCondition}}) << 2;
    // The refused value leaves the group's condition standing: one of two filters is in the query,
    // so the count is 1 and the client limit applies.
    QTest::newRow("group switched off and a refused value")
        << allOff + ", " + single("SystemName", "NOT") << "NOT" << whereOf({{R"((_SYS = ""))"}}) << 1;
}

void ValarchQueryTest::hostileFilterValues()
{
    QFETCH(QString, filters);
    QFETCH(QString, filterText);
    QFETCH(QString, where);
    QFETCH(int, filterCount);

    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderValarch builder(configuration, QueryFilterParams());
    SourceAndFilter filter = filterFromSets(&m_log, sets({ruleSet(true, {filters})}));
    QVERIFY(!filter.isNull());
    filter.timeRange = localRange();
    QStringList warnings;
    QVERIFY(builder.prepareQuery(filter, QStringLiteral("Sys1"), warnings));

    const QString text = builder.getQueryText();
    const QueryTextParts parts = splitQueryText(text);
    QVERIFY2(parts.closed && parts.balanced, qPrintable(text));
    QVERIFY2(!standsOutsideLiterals(parts, filterText), qPrintable(text));
    // True when the query covers the filter completely. A bare row translates its single filter,
    // so FIRST 1000 and a client limit of 0 are expected; a refused row has no WHERE and expects
    // no FIRST and a limit of 1000.
    const bool whole = where.isEmpty() ? false : filterCount == filter->getFilterCount();
    const QString select = selectPart(valarchAttributes());
    QVERIFY(text.startsWith(select));
    QCOMPARE(text.mid(select.size()), QStringLiteral("FROM '*'  REMOTE 'Sys1'") + where + localRangeText() +
                                          (whole ? QStringLiteral(" FIRST 1000") : QString()));
    // What the query leaves out is filtered in memory, with the source's own limit.
    QCOMPARE(builder.m_queryFilterCount, filterCount);
    QCOMPARE(builder.m_clientLimit, whole ? 0 : 1000);
    QVERIFY(!builder.m_delayedPostFiltering);
}

void ValarchQueryTest::timeRanges_data()
{
    QTest::addColumn<int>("timeSpec");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("expectedTail");

    // Two hours are added: 08:00:00.005 UTC is 10:00:00.005 local time, and 21:59:59.999 becomes
    // 23:59:59.999, still on the same day.
    QTest::newRow("utc range in local time")
        << int(Qt::UTC) << "Sys2"
        << R"(FROM '*'  REMOTE 'Sys2' TIMERANGE("2024.03.01 10:00:00.005", "2024.03.01 23:59:59.999", 1, 0)  ORDER BY 0 FIRST 250)";
    QTest::newRow("local range unconverted, all systems")
        << int(Qt::LocalTime) << "ALL"
        << R"(FROM '*'  REMOTE 'ALL' TIMERANGE("2024.03.01 08:00:00.005", "2024.03.01 21:59:59.999", 1, 0)  ORDER BY 0 FIRST 250)";
    // Without a system name the REMOTE part is left out, while the two spaces after FROM '*' stay.
    QTest::newRow("no system")
        << int(Qt::LocalTime) << QString()
        << R"(FROM '*'  TIMERANGE("2024.03.01 08:00:00.005", "2024.03.01 21:59:59.999", 1, 0)  ORDER BY 0 FIRST 250)";
}

void ValarchQueryTest::timeRanges()
{
    QFETCH(int, timeSpec);
    QFETCH(QString, system);
    QFETCH(QString, expectedTail);

    const Qt::TimeSpec spec = static_cast<Qt::TimeSpec>(timeSpec);
    TimeRange range(&m_log, spec);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0, 5), spec));
    range.setEndTime(QDateTime(QDate(2024, 3, 1), QTime(21, 59, 59, 999), spec));
    SourceAndFilter filter(&m_log, QStringLiteral("archive"));
    filter.timeRange = range;

    AlarmSourceConfiguration configuration(&m_log);
    // Takes the place of the limit of 1000 seen in the other tests, so the expected texts end in
    // FIRST 250.
    configuration.m_maxValarchValues = 250;
    QueryBuilderValarch builder(configuration, QueryFilterParams());
    QStringList warnings;
    QVERIFY(builder.prepareQuery(filter, system, warnings));
    QCOMPARE(builder.getQueryText(), selectPart(valarchAttributes()) + expectedTail);
}

void ValarchQueryTest::timesOutsideArchives_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("error");

    using namespace ArchiveTimeLimits;
    const QDateTime day(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    QTest::newRow("start at the lower end of the milliseconds") << lowest() << day << outside("Start", lowestText);
    QTest::newRow("end at the upper end of the milliseconds") << day << highest() << outside("End", highestText);
}

void ValarchQueryTest::timesOutsideArchives()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, error);

    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(start);
    range.setEndTime(end);
    SourceAndFilter filter(&m_log, QStringLiteral("archive"));
    filter.timeRange = range;
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderValarch builder(configuration, QueryFilterParams());
    QStringList warnings;
    m_log.clear();
    // A refused range makes prepareQuery() return false, and the same text must be found in
    // getErrorText() and as the only warning in the log.
    QVERIFY(!builder.prepareQuery(filter, QStringLiteral("Sys2"), warnings));
    QCOMPARE(builder.getErrorText(), error);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning), QStringList{error});
}

void ValarchQueryTest::templatesAndDataPoints()
{
    AlarmSourceConfiguration configuration(&m_log);
    // The numbered places are filled in order from the parameter list stored under the same key: A
    // and B give _SYS = A OR _SYS = B, and pump gives FROM 'pump*'.
    configuration.m_queryFilter.insert(QStringLiteral("onlineWhere"), QStringLiteral("_SYS = %1 OR _SYS = %2"));
    configuration.m_queryFilter.insert(QStringLiteral("onlineFrom"), QStringLiteral("FROM '%1*'"));
    QueryFilterParams params;
    params.insert(QStringLiteral("onlineWhere"), {"A", "B"});
    params.insert(QStringLiteral("onlineFrom"), {"pump"});
    QueryBuilderValarch builder(configuration, params);

    SourceAndFilter filter = filterFromSets(&m_log, sets({ruleSet(true, {p50})}));
    filter.timeRange = localRange();
    filter.dpNames = QStringList{"dp1", "dp2"};
    QStringList warnings;
    QVERIFY(builder.prepareQuery(filter, QStringLiteral("Sys1"), warnings));
    const QString select = selectPart(valarchAttributes());
    QVERIFY(builder.getQueryText().startsWith(select));
    // The filled template stands in its own parentheses because it contains OR. Without them AND
    // would bind tighter, and alarms of system A would pass without the data point and priority
    // tests.
    QCOMPARE(builder.getQueryText().mid(select.size()),
             R"(FROM 'pump*'  REMOTE 'Sys1' WHERE (_SYS = A OR _SYS = B) AND  (_DP IN ("dp1","dp2"))  AND  (((('_alert_hdl.._prior' > 50)))))" +
                 localRangeText() + " FIRST 1000");
    QCOMPARE(builder.makePermanentFilter(), QStringLiteral("_SYS = A OR _SYS = B"));

    // The permanent filter is tested after filling: filled with nothing it adds no WHERE.
    configuration.m_queryFilter.insert(QStringLiteral("onlineWhere"), QStringLiteral("%1"));
    // Gives no value for onlineFrom, so the placeholder in that template stays in the text as FROM
    // '%1*'.
    QueryFilterParams empty;
    empty.insert(QStringLiteral("onlineWhere"), {""});
    QueryBuilderValarch emptyWhere(configuration, empty);
    SourceAndFilter plain(&m_log, QStringLiteral("plain"));
    plain.timeRange = localRange();
    plain.dpNames = QStringList{"dp1"};
    QVERIFY(emptyWhere.prepareQuery(plain, QString(), warnings));
    QCOMPARE(emptyWhere.getQueryText(), selectPart(valarchAttributes()) +
                                            R"(FROM '%1*'  WHERE  (_DP IN ("dp1")) )" + localRangeText() +
                                            " FIRST 1000");
}

void ValarchQueryTest::preparedAgain()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderValarch builder(configuration, QueryFilterParams());
    // The first query leaves part of its work to memory and so sets both the limit and the count;
    // the second has no filter and must bring both back to 0 in the same builder.
    SourceAndFilter partial = filterFromSets(&m_log, sets({ruleSet(true, {dated, p50})}));
    partial.timeRange = localRange();
    QStringList warnings;
    QVERIFY(builder.prepareQuery(partial, QStringLiteral("Sys1"), warnings));
    QCOMPARE(builder.m_clientLimit, 1000);
    QCOMPARE(builder.m_queryFilterCount, 1);
    QCOMPARE(builder.getQueryProps().size(), 28);
    QCOMPARE(builder.getQueryProps().first().m_id, QStringLiteral("Abbreviation"));

    SourceAndFilter none(&m_log, QStringLiteral("none"));
    none.timeRange = localRange();
    QVERIFY(builder.prepareQuery(none, QStringLiteral("Sys2"), warnings));
    QCOMPARE(builder.m_clientLimit, 0);
    QCOMPARE(builder.m_queryFilterCount, 0);
    QCOMPARE(builder.getQueryText(), selectPart(valarchAttributes()) + "FROM '*'  REMOTE 'Sys2'" + localRangeText() +
                                         " FIRST 1000");
    // Preparing twice must not add the properties a second time, so the size is still 28.
    QCOMPARE(builder.getQueryProps().size(), 28);
}

void ValarchQueryTest::builderMisuse()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderValarch builder(configuration, QueryFilterParams());
    m_log.clear();
    QVERIFY(builder.getQueryText().isEmpty());
    QCOMPARE(m_log.messages(), QStringList{"3|INTERNAL: no query prepared: "});
    m_log.clear();
    // The row parser yields a null alarm, while finalizeAlarm() accepts even a null pointer and
    // returns true; the two calls together log two messages.
    QVERIFY(builder.parseSqlQueryRow(QSqlQuery()).isNull());
    QVERIFY(builder.finalizeAlarm(QSharedPointer<AlarmInstance>()));
    QCOMPARE(m_log.messages().size(), 2);
    QVERIFY(m_log.messages().first().startsWith(QStringLiteral("2|parseSqlQueryRow() method shall not be called")));

    builder.setQueryFilterParams(QStringLiteral("onlineWhere"), {"x"});
    // The scoped pointer deletes the copy that clone() returns. The copy must keep the derived
    // type, the source mode and the parameters set after construction.
    QScopedPointer<QueryBuilder> copy(builder.clone());
    QVERIFY(dynamic_cast<QueryBuilderValarch*>(copy.data()));
    QCOMPARE(copy->m_sourceMode, Constants::ArchiveValarch);
    QCOMPARE(copy->getQueryFilterParams(QStringLiteral("onlineWhere")), QStringList{"x"});
}

QTEST_GUILESS_MAIN(ValarchQueryTest)
#include "tst_valarchquery.moc"
