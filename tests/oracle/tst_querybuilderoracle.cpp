/*
 * Runs QueryBuilderOracle in a simulated project and checks what prepareQuery leaves behind: the
 * statement text, the bind parameters, the client-side row limit, warnings and the error text. The
 * simulated systems, types and data points are built once; before every test the schema entries
 * are emptied and the log is cleared, so a test that needs schemas sets them before it prepares a
 * query. Most tests are table-driven: a function ending in _data supplies inputs and expected
 * results, and its partner fetches them by column name. Two tests go further than text and compare
 * the rows that the conditions select with the rows that the filter passes in memory, which is
 * what decides whether the row limit may stand in the statement.
 */
#include "OracleTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "ArchiveTimeLimits.h"
#include "QueryBuilderFactory.h"
#include "QueryBuilderOracle.h"
#include "ReferenceQueryLexer.h"
#include "Sim.h"
#include "SysOracleArchive.h"
#include "TimeRange.h"
#include "ValueFilterStringPattern.h"
#include "WildcardConfig.h"

#include <QRegularExpression>
#include <QtTest>

using namespace OracleTestSupport;

// The statement of a relational-archive query, written as text with its bind
// parameters: systems grouped by schema and database link from the
// system-to-schema table, time ranges, row limits, the errors that produce no
// statement, and values that never change the text.
class QueryBuilderOracleTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these three by name: initTestCase runs once before the first test,
    // cleanupTestCase once after the last, and init before each test function and again before
    // each data row. Under another name they would run as ordinary tests.
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Qt Test runs the slots in the order of their declaration and pairs a test with its rows
    // through the name: schemasAndLinks_data feeds schemasAndLinks. A renamed test needs its data
    // function renamed too.
    void wholeStatement();
    void schemasAndLinks_data();
    void schemasAndLinks();
    void dataPointList();
    void timeRanges_data();
    void timeRanges();
    void rowLimit_data();
    void rowLimit();
    void patternsSelectWhatTheFilterPasses_data();
    void patternsSelectWhatTheFilterPasses();
    void rowsWithNullSelectedAsTheFilterPasses_data();
    void rowsWithNullSelectedAsTheFilterPasses();
    void secondQueryStartsAfresh();
    void noStatement_data();
    void noStatement();
    void templateArguments_data();
    void templateArguments();
    void hostileValues_data();
    void hostileValues();
    void fixedAlertClause();
    void conditionsFilledWithNothing_data();
    void conditionsFilledWithNothing();
    void templatesEndingInLineComments();
    void plSqlCallsOutsideLiterals_data();
    void plSqlCallsOutsideLiterals();
    void factoryAndClone();

private:
    void setSchema(const QStringList& entries);
    SourceAndFilter request(const QStringList& systems, const QString& sets = QString()) const;
    static QStringList bindList(const QMap<QString, QVariant>& binds, const QString& prefix);

    // Shared by all tests and passed by address to the objects under test. Its messages are read
    // as a number, a bar and the text, for example "2|unknown DP name: NoSuchDp". Clearing it in
    // init keeps a message of an earlier test from satisfying a later check.
    LogCapture m_log;
};

// Writes the system-to-schema table. An entry reads number:system:schema, with an optional @link
// at the end, as in "3:Sys3:ARCH@REMOTE"; an empty list leaves every system without a schema. A
// failing QVERIFY returns from this helper alone, so the calling test goes on with the failure
// already recorded.
void QueryBuilderOracleTest::setSchema(const QStringList& entries)
{
    QVERIFY(sim::setValue(QStringLiteral("_RDBArchive.schema"), QVariant(entries)));
    // Lets everything that the write sets off finish before the caller prepares a query; otherwise
    // the query could still be built from the former table.
    QVERIFY(sim::waitForIdle());
}

// Builds the request that most tests start from. Its time range and row limit show in
// wholeStatement's bind parameters: 10:00:00 to 11:00:01 on 1 May 2024 and 50000 rows. The sets
// are a JSON array of rule sets as text; left empty, the request carries no filter.
SourceAndFilter QueryBuilderOracleTest::request(const QStringList& systems, const QString& sets) const
{
    return hourRequest(&m_log, systems, sets);
}

// Formats the bind parameters whose names start with the prefix as "name=value(type)", so that a
// wrong type fails a comparison as a wrong value does. QMap iterates in key order, hence expected
// lists are written sorted by name: ":rowLimit" comes before ":sysName1", and that before ":tEnd".
// The prefix ":" takes all parameters.
QStringList QueryBuilderOracleTest::bindList(const QMap<QString, QVariant>& binds, const QString& prefix)
{
    QStringList list;
    for (auto it = binds.constBegin(); it != binds.constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            list << bindText(it.key(), it.value());
    }
    return list;
}

// Builds the project from the bottom up: systems, then types, then the data points that need those
// types. SysOracleArchive is initialised once the _RDBArchive data point exists, and the closing
// wait lets its start-up work finish before the first test.
void QueryBuilderOracleTest::initTestCase()
{
    sim::reset();
    QVERIFY(sim::addSystem(1, "Sys1", true));
    QVERIFY(sim::addSystem(2, "Sys2"));
    QVERIFY(sim::addSystem(3, "Sys3"));
    // Sys2 and Sys3 are known but not connected. Tests that query them therefore also show that an
    // archive query can be prepared for a system without a connection.
    QVERIFY(sim::setConnectedSystems({1}));
    QVERIFY(sim::addType("_RDBArchive", {{"schema", DYNTEXT_VAR}}) != 0);
    QVERIFY(sim::addDp("_RDBArchive", "_RDBArchive") != 0);
    QVERIFY(sim::addType("Pump", {{"state", INTEGER_VAR}}) != 0);
    // The underscore matters: it is a wildcard in LIKE, so dataPointList can check that it is
    // escaped, while Pump2 shows a name that needs no escaping.
    QVERIFY(sim::addDp("Pump_1", "Pump") != 0);
    QVERIFY(sim::addDp("Pump2", "Pump") != 0);
    // Tests look for whole messages, so the name of the logging function must not become part of
    // them.
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    SysOracleArchive::init(&m_log);
    QVERIFY(sim::waitForIdle());
}

void QueryBuilderOracleTest::cleanupTestCase()
{
    sim::reset();
}

// Empties the schema table first and the log second, in this order, so that messages caused by the
// table change are dropped as well.
void QueryBuilderOracleTest::init()
{
    setSchema({});
    m_log.clear();
}

// Pins the complete text for the simplest request, one system without schema, filter or template.
// Other tests check fragments, so a change of layout shows here first.
void QueryBuilderOracleTest::wholeStatement()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    // Before any preparation the query text is an error message with nothing behind the colon.
    // After a failed one the reason stands there, as noStatement checks.
    QCOMPARE(builder.getQueryText(), QStringLiteral("INTERNAL: no query prepared: "));
    QStringList warnings;
    QVERIFY(builder.prepareQuery(request({"Sys1"}), QString(), warnings));
    QCOMPARE(warnings, QStringList());
    // The five empty strings stand for the optional parts of the statement; this request has none
    // of them.
    QCOMPARE(builder.getQueryText(), sys1Statement(QString(), QString(), QString(), QString(), QString()));
    // The system name is bound as the start of a LIKE pattern, "Sys1:%", so it takes the elements
    // of that system. The end is bound as 11:00:01 so that alarms within the last second are still
    // selected.
    QCOMPARE(bindList(builder.getBindParams(), ":"),
             QStringList({":rowLimit=50000(uint)", ":sysName1=Sys1:%(QString)",
                          ":tEnd=2024.05.01 11:00:01.000(QString)", ":tStart=2024.05.01 10:00:00.000(QString)"}));
    // Zero means that no row limit is left to the client, which fits the :rowLimit parameter
    // above. Exactly one of the two carries the limit.
    QCOMPARE(builder.m_clientLimit, 0);
    // The number of result columns. Adding or removing a column in the select list has to change
    // this number together with the expected text.
    QCOMPARE(builder.m_queryItems.size(), 26);
    QVERIFY(builder.getQueryProps().isEmpty());
}

// Systems with the same schema and link share one sub-statement. The sub-statements come sorted by
// schema, those without one first: in "three groups" the order is none, A$1, B_2. The numbers of
// the :sysName parameters follow neither this order nor that of the request: there Sys2 keeps
// :sysName2 although its group comes last.
void QueryBuilderOracleTest::schemasAndLinks_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("systems");
    // Per sub-statement: its element table and its text column, in order.
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("systemBinds");

    QTest::newRow("no entry") << QStringList() << QStringList{"Sys1"}
                              << QStringList{"elements_all|ls.setAsVarchar2(ah.text)"}
                              << QStringList{":sysName1=Sys1:%(QString)"};
    // The request names Sys2 before Sys1, yet one sub-statement results and Sys1 gets the first
    // parameter, so the text does not depend on the order of the request.
    QTest::newRow("one schema, two systems")
        << QStringList{"1:Sys1:ARCH", "2:Sys2:ARCH"} << QStringList{"Sys2", "Sys1"}
        << QStringList{"ARCH.elements_all|ARCH.ls.setAsVarchar2(ah.text)"}
        << QStringList{":sysName1=Sys1:%(QString)", ":sysName2=Sys2:%(QString)"};
    // A link goes behind the object name, not behind the whole expression: for a function it
    // stands between the name and the argument list, as in ls.setAsVarchar2@REMOTE(ah.text). The
    // schema goes in front of the package name.
    QTest::newRow("schema and database link")
        << QStringList{"1:Sys1:ARCH", "3:Sys3:ARCH@REMOTE"} << QStringList{"Sys1", "Sys3"}
        << QStringList{"ARCH.elements_all|ARCH.ls.setAsVarchar2(ah.text)",
                       "ARCH.elements_all@REMOTE|ARCH.ls.setAsVarchar2@REMOTE(ah.text)"}
        << QStringList{":sysName1=Sys1:%(QString)", ":sysName2=Sys3:%(QString)"};
    // Digits, underscore, dollar and hash signs are accepted behind the first character of a
    // schema or link. noStatement_data has the counterpart, a schema starting with a digit, which
    // is refused.
    QTest::newRow("three groups")
        << QStringList{"2:Sys2:B_2", "3:Sys3:A$1@L#1"} << QStringList{"Sys1", "Sys2", "Sys3"}
        << QStringList{"elements_all|ls.setAsVarchar2(ah.text)", "A$1.elements_all@L#1|A$1.ls.setAsVarchar2@L#1(ah.text)",
                       "B_2.elements_all|B_2.ls.setAsVarchar2(ah.text)"}
        << QStringList{":sysName1=Sys1:%(QString)", ":sysName2=Sys2:%(QString)", ":sysName3=Sys3:%(QString)"};
    // Keywords that Oracle does not reserve are names.
    QTest::newRow("schema MODEL, schema INTERVAL with link FULL")
        << QStringList{"1:Sys1:MODEL", "3:Sys3:INTERVAL@FULL"} << QStringList{"Sys1", "Sys3"}
        << QStringList{"INTERVAL.elements_all@FULL|INTERVAL.ls.setAsVarchar2@FULL(ah.text)",
                       "MODEL.elements_all|MODEL.ls.setAsVarchar2(ah.text)"}
        << QStringList{":sysName1=Sys1:%(QString)", ":sysName2=Sys3:%(QString)"};
    // The spelling of the table entry is kept: "keep@Left" is written into the statement as it
    // stands, without a change of case.
    QTest::newRow("schema OFFSET with link SAMPLE, schema keep with link Left")
        << QStringList{"1:Sys1:OFFSET@SAMPLE", "2:Sys2:keep@Left"} << QStringList{"Sys1", "Sys2"}
        << QStringList{"OFFSET.elements_all@SAMPLE|OFFSET.ls.setAsVarchar2@SAMPLE(ah.text)",
                       "keep.elements_all@Left|keep.ls.setAsVarchar2@Left(ah.text)"}
        << QStringList{":sysName1=Sys1:%(QString)", ":sysName2=Sys2:%(QString)"};
    // An entry for a system outside the request adds neither a sub-statement nor a qualifier to
    // the others.
    QTest::newRow("system not requested") << QStringList{"2:Sys2:ARCH"} << QStringList{"Sys1"}
                                          << QStringList{"elements_all|ls.setAsVarchar2(ah.text)"}
                                          << QStringList{":sysName1=Sys1:%(QString)"};
}

// Prepares one statement, cuts it at its UNION ALL separators and checks each piece against the
// source at the same position, so the order of the groups is tested along with their names.
void QueryBuilderOracleTest::schemasAndLinks()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, systems);
    QFETCH(QStringList, sources);
    QFETCH(QStringList, systemBinds);

    setSchema(entries);
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    // A condition on the abbreviation: the function call stands in the conditions too.
    const QString sets = '[' + ruleSet({R"({"filter": {"valueId": "Abbreviation", "pattern": "A*"}})"}) + ']';
    QStringList warnings;
    QVERIFY(builder.prepareQuery(request(systems, sets), QString(), warnings));
    const QString text = builder.getQueryText();
    // The separator includes its blank lines. Should that layout change, the split yields a single
    // piece and the size check below fails, before a piece is read by an index that does not
    // exist.
    const QStringList subStatements = text.split("\n\nUNION ALL\n\n");
    QCOMPARE(subStatements.size(), sources.size());
    for (int i = 0; i < sources.size(); ++i) {
        // The part before the bar is the qualified element table, the part behind it the qualified
        // call for the alarm text.
        const QStringList names = sources.at(i).split('|');
        const QString& sub = subStatements.at(i);
        QVERIFY2(sub.contains("     FROM " + names.at(0) + " el\n"), qPrintable(sub));
        QVERIFY(sub.contains(" as alarm_text\n"));
        QVERIFY(sub.contains("      " + names.at(1) + " as alarm_text"));
        // Each call qualified once: in the select list and in the condition's two
        // LIKEs (a text that starts with a quote, and one that does not).
        const QString abbr = QString(names.at(1)).replace("(ah.text)", "(ah.abbr)");
        QCOMPARE(sub.count(abbr), 3);
        // Three calls on ah.abbr and one on ah.text. The search text has no schema, so a call that
        // was left unqualified or written twice would be counted here and break the sum.
        QCOMPARE(sub.count("ls.setAsVarchar2"), 4);
        // The filter's conditions follow the neutral "1 = 1" once in each sub-statement. Each
        // group has to be filtered itself, since the pieces are joined by UNION ALL.
        QCOMPARE(sub.count("\n  WHERE 1 = 1\nAND \n(\n"), 1);
    }
    QCOMPARE(bindList(builder.getBindParams(), ":sysName"), systemBinds);
}

// With useDpList the query takes its systems from the data points, so an empty system list is
// accepted here, whereas noStatement_data shows it as an error for an ordinary request.
void QueryBuilderOracleTest::dataPointList()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    SourceAndFilter filter = request({});
    filter.useDpList = true;
    // Three cases: a name without a system, which is completed to Sys1, one with its system, and
    // one that does not exist. The last gets no condition and no parameter; it is logged, and the
    // preparation still succeeds.
    filter.dpNames = QStringList{"Pump_1", "Sys1:Pump2", "NoSuchDp"};
    QStringList warnings;
    QVERIFY(builder.prepareQuery(filter, QString(), warnings));
    // The ESCAPE clause belongs to the escaping in the bound values: without it Oracle would take
    // the backslash in a pattern as an ordinary character.
    QVERIFY(builder.getQueryText().contains(" AND ((el.element_name like :dpName1_1 ESCAPE '\\') OR "
                                            "(el.element_name like :dpName1_2 ESCAPE '\\'))\n"));
    // Unescaped, the underscore in Pump_1 would also select PumpX1. The dot before the final
    // percent sign ends the data point name, so Pump2 does not select the elements of Pump20.
    QCOMPARE(bindList(builder.getBindParams(), ":dpName"),
             QStringList({R"(:dpName1_1=Sys1:Pump\_1.%(QString))", ":dpName1_2=Sys1:Pump2.%(QString)"}));
    QVERIFY(m_log.messages().contains("2|unknown DP name: NoSuchDp"));
}

void QueryBuilderOracleTest::timeRanges_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("tStart");
    QTest::addColumn<QString>("tEnd");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("error"); // empty: the statement is prepared

    const QDate day(2024, 5, 1);
    QTest::newRow("milliseconds") << QDateTime(day, QTime(10, 0, 0, 500), Qt::UTC)
                                  << QDateTime(day, QTime(11, 0), Qt::UTC) << "2024.05.01 10:00:00.000"
                                  << "2024.05.01 11:00:01.000" << QStringList() << QString();
    // The expected texts go through the same conversion from local time to UTC, so the row holds
    // in any time zone of the machine that runs it.
    QTest::newRow("local time") << QDateTime(day, QTime(10, 0, 0, 500), Qt::LocalTime)
                                << QDateTime(day, QTime(11, 0, 0, 999), Qt::LocalTime)
                                << QDateTime(day, QTime(10, 0), Qt::LocalTime).toUTC().toString("yyyy.MM.dd HH:mm:ss.zzz")
                                << QDateTime(day, QTime(11, 0, 1), Qt::LocalTime).toUTC().toString("yyyy.MM.dd HH:mm:ss.zzz")
                                << QStringList() << QString();
    // The boundary of the warning for long ranges: seven days pass silently, eight days warn. The
    // warning does not stop the query, as the empty error column in both rows says.
    QTest::newRow("seven days") << QDateTime(day, QTime(0, 0), Qt::UTC) << QDateTime(day.addDays(7), QTime(0, 0), Qt::UTC)
                                << "2024.05.01 00:00:00.000" << "2024.05.08 00:00:01.000" << QStringList() << QString();
    QTest::newRow("eight days") << QDateTime(day, QTime(0, 0), Qt::UTC) << QDateTime(day.addDays(8), QTime(0, 0), Qt::UTC)
                                << "2024.05.01 00:00:00.000" << "2024.05.09 00:00:01.000"
                                << QStringList{"time range for query is very long: 8 days"} << QString();
    // Times the archive cannot hold bind nothing and say why.
    using namespace ArchiveTimeLimits;
    // A valid time for the other end of the range, so that each of the next two rows has just one
    // bound outside the limits and the error can name it, "Start" or "End".
    const QDateTime ten(day, QTime(10, 0), Qt::UTC);
    QTest::newRow("start a millisecond before the earliest")
        << QDateTime(QDate(1, 1, 2), QTime(0, 0), Qt::UTC).addMSecs(-1) << ten << QString() << QString()
        << QStringList() << outside("Start", "0001.01.01 23:59:59");
    QTest::newRow("end at the upper end of the milliseconds")
        << ten << highest() << QString() << QString() << QStringList() << outside("End", highestText);
}

// Replaces the request's range with the row's own. The error column decides the expected outcome:
// empty means that the preparation succeeds, a text means that it fails with exactly this text.
void QueryBuilderOracleTest::timeRanges()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, tStart);
    QFETCH(QString, tEnd);
    QFETCH(QStringList, warnings);
    QFETCH(QString, error);

    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    SourceAndFilter filter = request({"Sys1"});
    // The range takes the time specification of the start; both ends of a row use the same one, so
    // the single value is enough.
    TimeRange range(&m_log, start.timeSpec());
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(start);
    range.setEndTime(end);
    filter.timeRange = range;
    QStringList collected;
    QCOMPARE(builder.prepareQuery(filter, QString(), collected), error.isEmpty());
    QCOMPARE(builder.getErrorText(), error);
    // For a parameter that is missing, QMap::value gives an invalid QVariant, whose text is empty.
    // That equals the empty expected text in the rows with an error.
    QCOMPARE(builder.getBindParams().value(":tStart").toString(), tStart);
    QCOMPARE(builder.getBindParams().value(":tEnd").toString(), tEnd);
    QCOMPARE(collected, warnings);
}

// The statement may carry the row limit when the database evaluates every condition. If a part is
// left to memory, a limit in the statement would count rows that are dropped afterwards: of 50000
// rows fetched perhaps ten would remain, although later rows match. The limit then moves to the
// client. filterCount is the number of filters that were written into the statement.
void QueryBuilderOracleTest::rowLimit_data()
{
    QTest::addColumn<QString>("sets");
    QTest::addColumn<bool>("statementLimit");
    QTest::addColumn<int>("filterCount");

    QTest::newRow("no filter") << QString() << true << 0;
    QTest::newRow("filter in the query") << '[' + ruleSet({R"({"filter": {"valueId": "Priority", "numbers": ">5"}})"}) + ']'
                                         << true << 1;
    // Excluding one number from a range keeps the filter out of the statement altogether: it
    // counts as 0, although ">5" alone could be written.
    QTest::newRow("filter in memory")
        << '[' + ruleSet({R"({"filter": {"valueId": "Priority", "numbers": ">5, !7"}})"}) + ']' << false << 0;
    // The first filter stays in the statement and narrows what is fetched, hence the count of 1.
    // The filter on the partner alarm is left to memory, and that alone moves the limit to the
    // client.
    QTest::newRow("filter in part in memory")
        << '[' + ruleSet({R"({"filter": {"valueId": "Priority", "numbers": ">5"}})",
                          R"({"filter": {"valueId": "Priority", "source": "partner", "numbers": ">5"}})"}) + ']'
        << false << 1;
}

// Checks the three places that have to agree on the limit: the end of the text, the :rowLimit
// parameter and the builder's client limit. Were two of them out of step, a query would be cut
// twice, not at all, or sent with a parameter that its text does not use.
void QueryBuilderOracleTest::rowLimit()
{
    QFETCH(QString, sets);
    QFETCH(bool, statementLimit);
    QFETCH(int, filterCount);

    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    QStringList warnings;
    QVERIFY(builder.prepareQuery(request({"Sys1"}, sets), QString(), warnings));
    const QString text = builder.getQueryText();
    // With a limit the sorted query is wrapped in one more SELECT. Oracle assigns ROWNUM before it
    // sorts, so a limit beside the ORDER BY would take arbitrary rows and not the earliest ones.
    QCOMPARE(text.endsWith("\n)\nORDER BY ts_full\n)\nWHERE rownum <= :rowLimit"), statementLimit);
    QCOMPARE(text.endsWith("\n)\n)\nORDER BY ts_full"), !statementLimit);
    QCOMPARE(builder.getBindParams().contains(":rowLimit"), statementLimit);
    // The 50000 rows of the request are carried over unchanged when the client has to do the
    // counting.
    QCOMPARE(builder.m_clientLimit, statementLimit ? 0 : 50000);
    QCOMPARE(builder.m_queryFilterCount, filterCount);
    QVERIFY(!builder.m_delayedPostFiltering);
}

// Each row gives a column, the patterns typed for it, separated by comma or semicolon, and whether
// the limit stays in the statement. False means that the statement may select more rows than the
// filter passes, and memory removes the surplus.
void QueryBuilderOracleTest::patternsSelectWhatTheFilterPasses_data()
{
    QTest::addColumn<QString>("valueId");
    QTest::addColumn<QString>("patterns");
    // The statement limits the rows: its condition selects exactly what the filter passes.
    QTest::addColumn<bool>("statementLimit");

    // Patterns the filter cannot read: it drops them, and the statement too.
    QTest::newRow("unclosed bracket beside a pattern") << "Panel" << "Pump*;[WARN*" << true;
    QTest::newRow("stray closing bracket") << "Panel" << "Pump*, x]" << true;
    QTest::newRow("empty brackets") << "Panel" << "Pump*;[]*" << true;
    // Stars pass every value, an absent one too; a lone star is no pattern at all.
    QTest::newRow("two stars") << "Comment" << "**" << true;
    QTest::newRow("stars beside a pattern") << "Comment" << "Pump*; ***" << true;
    QTest::newRow("a lone star beside a pattern") << "Comment" << "Pump*; *" << true;
    QTest::newRow("stars, texts of several languages") << "Text" << "**" << true;
    // On texts of several languages only literals up to a final star select the
    // first text alone; other wildcards reach into the other languages.
    QTest::newRow("several languages, final star") << "Text" << "Pump*" << true;
    // The stored text 'Valve','pump valve' contains "pump" in its second language and is selected,
    // but the screen shows "Valve", which the filter does not pass.
    QTest::newRow("several languages, stars around") << "Text" << "*pump*" << false;
    // For the stored text 'P','xmp' the closing quote can stand for the one character, so the
    // database selects the row. The shown text "P" has no second character and fails the filter.
    QTest::newRow("several languages, one character") << "Text" << "P?*" << false;
    // One inexact pattern is enough: the alternatives are joined, so whatever it selects too much
    // ends up in the result.
    QTest::newRow("several languages, one of two inexact") << "Text" << "Tank*; *pump*" << false;
    // A separator between two languages can start within literals that end in a quote.
    QTest::newRow("several languages, literals ending in a quote") << "Text" << "P'*" << false;
    QTest::newRow("several languages, a quote alone") << "Text" << "'*" << false;
    // The archive's texts for no value are shown as no value.
    QTest::newRow("a text for no value") << "Panel" << "'*" << false;
    // A stored '<null>' contains "null" and is selected, while the screen shows no value at all
    // and the filter rejects it.
    QTest::newRow("the text for null") << "Comment" << "*null*" << false;
    QTest::newRow("one language, stars around") << "Panel" << "*pump*" << true;
}

// Evaluates the pattern condition on sample rows without a database: the LIKE patterns are taken
// from the bind parameters and applied to the stored texts, while ValueFilterStringPattern judges
// the shown texts. The selected rows have to include all passed rows, and equal them when the
// limit stands in the statement.
void QueryBuilderOracleTest::patternsSelectWhatTheFilterPasses()
{
    QFETCH(QString, valueId);
    QFETCH(QString, patterns);
    QFETCH(bool, statementLimit);

    // The archive's rows: what the column holds (a null QString for NULL) and what
    // the screen shows of it, the first text of several languages.
    struct Row
    {
        QString stored;
        QString shown;
    };
    const bool languages = valueId == QLatin1String("Text");
    // The samples hold near misses on purpose: a word that occurs just in the second language, an
    // empty first language, a lower-case twin, brackets that look like pattern syntax, the stored
    // forms of no value, and NULL.
    const QVector<Row> rows =
        languages ? QVector<Row>{{"'Pump 1','Pumpe 1'", "Pump 1"}, {"'Valve','pump valve'", "Valve"},
                                 {"'Tank pump','Tank'", "Tank pump"}, {"'Pmp','Pump'", "Pmp"},
                                 {"'P','xmp'", "P"}, {"'pump'", "pump"}, {"'Tank','pump'", "Tank"},
                                 {"'','xmp'", QString()}, {QString(), QString()}}
                  : QVector<Row>{{"Pump 1", "Pump 1"}, {"pump 2", "pump 2"}, {"[WARN] x", "[WARN] x"},
                                 {"[WARNING", "[WARNING"}, {"x]", "x]"}, {"[]x", "[]x"}, {"a pump", "a pump"},
                                 {"''", QString()}, {"'<null>'", QString()}, {QString(), QString()}};

    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    // Both values are filled in by one arg call, which replaces in a single pass; a percent sign
    // with a digit inside a pattern would not be taken for a marker.
    const QString filter = QStringLiteral(R"({"filter": {"valueId": "%1", "pattern": "%2"}})").arg(valueId, patterns);
    QStringList warnings;
    QVERIFY(builder.prepareQuery(request({"Sys1"}, '[' + ruleSet({filter}) + ']'), QString(), warnings));
    const QString text = builder.getQueryText();
    QCOMPARE(text.endsWith("WHERE rownum <= :rowLimit"), statementLimit);
    QCOMPARE(builder.m_clientLimit, statementLimit ? 0 : 50000);

    // The rows that the statement's pattern condition selects (every row without
    // one; NULL is never LIKE anything), and the rows that the filter passes.
    QStringList likes;
    const QMap<QString, QVariant> binds = builder.getBindParams();
    for (auto bind = binds.constBegin(); bind != binds.constEnd(); ++bind) {
        // Time, system and limit parameters are skipped; just the pattern parameters belong to the
        // condition that is evaluated here.
        if (bind.key().startsWith(":Par_pattern_")) {
            QVERIFY2(text.contains(QRegularExpression(QRegularExpression::escape(bind.key()) + "(?![0-9])")),
                     qPrintable(bind.key()));
            likes << bind.value().toString();
        }
    }
    const WildcardConfig wildcards(&m_log);
    // Built for the same column and pattern text as the statement, so the two sides differ just in
    // where the comparison takes place.
    ValueFilterStringPattern memory(wildcards, valueId, Constants::This, true);
    QVERIFY(memory.setFilterText(patterns));
    QStringList selected;
    QStringList passed;
    for (const Row& row : rows) {
        // Without a pattern parameter the statement has no such condition and selects every row,
        // NULL included. This is the expected state for "**".
        bool chosen = likes.isEmpty();
        // Several patterns are alternatives, so one match is enough. A NULL column matches none of
        // them.
        for (const QString& like : qAsConst(likes)) {
            bool invalid = false;
            chosen = chosen || (!row.stored.isNull() && likeSelects(like, row.stored, invalid));
            QVERIFY(!invalid);
        }
        if (chosen)
            selected << row.stored;
        // A row that shows nothing is handed over as an invalid QVariant and not as an empty text,
        // so that the filter treats it as having no value.
        if (memory.isValueMatch(row.shown.isNull() ? QVariant() : QVariant(row.shown)))
            passed << row.stored;
    }
    // No row that the filter passes is lost; with the limit in the statement no
    // other row is counted either.
    for (const QString& row : passed)
        QVERIFY2(selected.contains(row), qPrintable(row));
    // Both lists were filled in the order of the rows, so they can be compared directly, without
    // sorting.
    if (statementLimit)
        QCOMPARE(selected, passed);
}

// In SQL a comparison with NULL gives neither true nor false, and NOT leaves that unchanged. An
// exclude set written as a plain NOT would thus lose rows without a comment when it excludes
// "ok*", although the screen shows them. The rows here cover such conditions by column type and
// filter kind; the flag has the same meaning as in the pattern test before.
void QueryBuilderOracleTest::rowsWithNullSelectedAsTheFilterPasses_data()
{
    QTest::addColumn<QString>("sets");
    // The statement limits the rows: its conditions select exactly what the filter passes.
    QTest::addColumn<bool>("statementLimit");

    // The value is inserted as raw JSON, so the caller supplies the quotes of a text, as in
    // "\">5\"", and can pass an object or a number without them.
    const auto filter = [](const QString& valueId, const QString& kind, const QString& value) {
        return QStringLiteral(R"({"filter": {"valueId": "%1", "%2": %3}})").arg(valueId, kind, value);
    };
    const QString positive = filter("Priority", "numbers", "\">0\"");
    const QString above = filter("Priority", "numbers", "\">5\"");
    const QString below = filter("Priority", "numbers", "\"<5\"");
    const QString okComment = filter("Comment", "pattern", "\"ok*\"");
    const auto single = [&](const QString& valueId, const QString& text) {
        return filter(valueId, "singleValue", QStringLiteral(R"({"QString": "%1"})").arg(text));
    };
    const auto sets = [](const QStringList& list) { return '[' + list.join(", ") + ']'; };
    // The marker takes the comparison method. The sample rows have acknowledgement times around
    // this date as well as none, so both a comparison and a missing value are covered.
    const QString date = QStringLiteral(R"({"date1": "2024.05.01 10:30:00.000", "method": "%1"})");

    // An exclude set passes the rows whose column is NULL unless the filter passes
    // the value that they show.
    QTest::newRow("exclude comment pattern beside include priority")
        << sets({ruleSet({positive}), ruleSet({okComment}, false)}) << true;
    // Excluding the comment "ok" has to keep rows without a comment and rows with another one such
    // as "ok fine"; only the equal value goes.
    QTest::newRow("exclude comment value") << sets({ruleSet({single("Comment", "ok")}, false)}) << true;
    QTest::newRow("exclude priority above") << sets({ruleSet({above}, false)}) << true;
    QTest::newRow("exclude text pattern")
        << sets({ruleSet({filter("Text", "pattern", "\"Pump*\"")}, false)}) << true;
    // A text of several languages is shown without the quotes it starts and ends
    // with, where they stand: also one stored with a character after its closing
    // quote, or without quotes.
    QTest::newRow("include text pattern") << sets({ruleSet({filter("Text", "pattern", "\"Pump*\"")})}) << true;
    QTest::newRow("include text pattern of a whole first language")
        << sets({ruleSet({filter("Text", "pattern", "\"Pump 1*\"")})}) << true;
    QTest::newRow("include text pattern starting with a quote")
        << sets({ruleSet({filter("Text", "pattern", "\"'P*\"")})}) << true;
    QTest::newRow("exclude text pattern starting with a quote")
        << sets({ruleSet({filter("Text", "pattern", "\"'P*\"")}, false)}) << true;
    // A row can have NULL in one of the two columns and a match in the other, so the negation has
    // to be right for the combination and not just for each filter alone.
    QTest::newRow("exclude set of two filters") << sets({ruleSet({okComment, above}, false)}) << true;
    QTest::newRow("exclude acknowledged") << sets({ruleSet({single("AckState", "Yes")}, false)}) << true;
    QTest::newRow("exclude came") << sets({ruleSet({single("Direction", "CAME")}, false)}) << true;
    QTest::newRow("exclude acknowledged after")
        << sets({ruleSet({filter("AckTime", "date", date.arg("after"))}, false)}) << true;
    // The second marker takes a complete filter object. The rows with priority 10 and priority 60
    // give each of the two inner filters below a match.
    const QString fixed = QStringLiteral(R"({"fixedFilter": {"kind": "%1", "include": true, "filter": %2}})");
    QTest::newRow("exclude fixed multi filter")
        << sets({ruleSet({QStringLiteral(R"({"fixedMultiFilter": [%1, %2]})")
                              .arg(fixed.arg("Ten", R"({"valueId": "Priority", "singleValue": {"int": 10}})"),
                                   fixed.arg("High", R"({"valueId": "Priority", "numbers": ">50"})"))},
                         false)})
        << true;
    // Rows whose column is NULL show a value that the filter passes: a missing
    // priority compares as 0, a missing time as before every time, a missing
    // acknowledgement state shows "No" and a missing direction "WENT".
    QTest::newRow("include priority below") << sets({ruleSet({below})}) << true;
    QTest::newRow("include not acknowledged") << sets({ruleSet({single("AckState", "No")})}) << true;
    QTest::newRow("include went") << sets({ruleSet({single("Direction", "WENT")})}) << true;
    QTest::newRow("include acknowledged before") << sets({ruleSet({filter("AckTime", "date", date.arg("before"))})})
                                                 << true;
    // The archive's texts for no value are shown as no value, and an empty text is NULL.
    QTest::newRow("exclude panel pattern selecting texts for no value")
        << sets({ruleSet({filter("Panel", "pattern", "\"'*\"")}, false)}) << false;
    QTest::newRow("include comment equal to a text for no value")
        << sets({ruleSet({single("Comment", "''")})}) << false;
    // Oracle stores an empty text as NULL, so a comparison with '' is never true there. The filter
    // is therefore judged in memory.
    QTest::newRow("exclude empty comment") << sets({ruleSet({single("Comment", "")}, false)}) << false;
    // A separator between two languages can start within literals ending in "',".
    QTest::newRow("include text literals ending in a quote and a comma")
        << sets({ruleSet({filter("Text", "pattern", "\"P'\\\\,*\"")})}) << false;
    // A text column is compared as a number in memory, and cannot be in the query.
    QTest::newRow("include numbers on a text column")
        << sets({ruleSet({filter("Comment", "numbers", "\">5\"")})}) << false;

    // Patterns match the screen's texts: "Yes" for an acknowledgement state of 1,
    // "WENT" for a direction of 0, a time as local text; a column read for the
    // alarm's identity only gives the alarm no value at all.
    const auto pattern = [&](const QString& valueId, const QString& text) {
        return filter(valueId, "pattern", '"' + text + '"');
    };
    QTest::newRow("include acknowledgement state pattern") << sets({ruleSet({pattern("AckState", "Y*")})}) << false;
    QTest::newRow("include direction pattern") << sets({ruleSet({pattern("Direction", "W*")})}) << false;
    // Stored directions are numbers, so a database comparison with "1*" would find the rows of 1.
    // The filter sees "CAME" or "WENT" and excludes none of them, so the condition must not go
    // into the statement.
    QTest::newRow("exclude direction pattern of the stored value")
        << sets({ruleSet({pattern("Direction", "1*")}, false)}) << false;
    QTest::newRow("include acknowledgement time pattern")
        << sets({ruleSet({pattern("AckTime", "2024.05.01*")})}) << false;
    QTest::newRow("exclude pattern on a column read for the identity")
        << sets({ruleSet({pattern("value_string", "x*")}, false)}) << false;
    // An exclude set whose pattern passes every text excludes every row.
    QTest::newRow("exclude pattern passing every text") << sets({ruleSet({pattern("Comment", "**")}, false)})
                                                          << true;
    // "Between" takes its dates in either order.
    const auto local = [](int hour, int minute) {
        // Filter dates are written as local time. Converting them from UTC puts the row
        // acknowledged at 10:00 UTC between 9:30 and 10:30 UTC in every time zone.
        return QDateTime(QDate(2024, 5, 1), QTime(hour, minute), Qt::UTC).toLocalTime().toString(JsonParser::DateTimeFormat);
    };
    // The first date is the later one. SQL's BETWEEN with its bounds in this order would select
    // nothing, so the builder has to put them in order.
    const QString reversed = QStringLiteral(R"({"date1": "%1", "date2": "%2", "method": "between"})")
                                 .arg(local(10, 30), local(9, 30));
    QTest::newRow("include acknowledged between dates in reverse order")
        << sets({ruleSet({filter("AckTime", "date", reversed)})}) << true;
    QTest::newRow("exclude acknowledged between dates in reverse order")
        << sets({ruleSet({filter("AckTime", "date", reversed)}, false)}) << true;
    // The epoch that the archive writes for no time is no time on the screen.
    const QString afterEpoch =
        QStringLiteral(R"({"date1": "%1", "method": "after"})")
            .arg(QDateTime(QDate(1969, 12, 31), QTime(23, 59), Qt::UTC).toLocalTime().toString(JsonParser::DateTimeFormat));
    // The filter time is one minute before the epoch, so a bare comparison would select the row
    // that holds the epoch. That row shows no time and does not pass; the condition has to leave
    // it out, because the limit stays in the statement.
    QTest::newRow("include acknowledged after a time before the epoch")
        << sets({ruleSet({filter("AckTime", "date", afterEpoch)})}) << true;
    QTest::newRow("exclude acknowledged after a time before the epoch")
        << sets({ruleSet({filter("AckTime", "date", afterEpoch)}, false)}) << true;
    // Only a time column is compared with a time.
    QTest::newRow("include priority before a date")
        << sets({ruleSet({filter("Priority", "date", date.arg("before"))})}) << false;
    // A value of another type than its column is bound as the column's, or left
    // to memory; the database never converts the column.
    QTest::newRow("include comment equal to a number")
        << sets({ruleSet({filter("Comment", "singleValue", R"({"int": 12})")})}) << true;
    // "high" has no value as a number, so nothing can be bound for the numeric column. The filter
    // stays in memory and the limit goes to the client.
    QTest::newRow("exclude priority equal to a text that is no number")
        << sets({ruleSet({single("Priority", "high")}, false)}) << false;
    QTest::newRow("include priority equal to true")
        << sets({ruleSet({filter("Priority", "singleValue", R"({"bool": true})")})}) << true;
    // The acknowledgement state is shown as a text while it is stored as a number, so true has no
    // single counterpart to bind, unlike for the priority above.
    QTest::newRow("include acknowledgement state equal to true")
        << sets({ruleSet({filter("AckState", "singleValue", R"({"bool": true})")})}) << false;
}

// Takes each data row through both ways: the statement's conditions applied to the raw column
// values, and the filter applied to the alarm converted from the same values. The two have to
// agree as the flag demands.
void QueryBuilderOracleTest::rowsWithNullSelectedAsTheFilterPasses()
{
    QFETCH(QString, sets);
    QFETCH(bool, statementLimit);

    // The archive's rows: each column as the conditions name it, with its raw
    // value; a missing one is NULL.
    const QString comment = QStringLiteral("ah.comment_");
    const QString panel = QStringLiteral("ah.panel");
    const QString priority = QStringLiteral("ah.prio");
    const QString text = QStringLiteral("ls.setAsVarchar2(ah.text)");
    const QString direction = QStringLiteral("ah.direction");
    const QString ackState = QStringLiteral("ah.ack_state");
    const QString ackTime = QStringLiteral("ah.ack_time");
    const auto utc = [](int hour, int minute) { return QDateTime(QDate(2024, 5, 1), QTime(hour, minute), Qt::UTC); };
    // A column that a row does not list is NULL, so most rows test several missing columns at
    // once. Values sit on both sides of the limits used in the filters: priorities -2, 0 and 3 lie
    // below 5, while 6, 7, 9, 10 and 60 lie above. A new filter in the data function needs rows
    // here that it separates.
    const QVector<QMap<QString, QVariant>> rows{
        {{comment, "ok fine"}, {panel, "P1"}, {priority, 10}, {text, "'Pump high','Pumpe hoch'"}, {direction, 1},
         {ackState, 0}},
        {{priority, 3}, {direction, 0}, {ackState, 1}},
        {{comment, "bad"}, {panel, "'x"}, {text, "'Valve','Ventil'"}},
        {{comment, "''"}, {panel, "'<null>'"}, {priority, 7}, {text, "'<null>'"}, {direction, 1}, {ackState, 2}},
        {{comment, "ok"}, {priority, 0}, {text, "'','Pumpe'"}, {direction, 0}},
        {{panel, "P2"}, {text, "'Pump low'"}, {ackState, 0}},
        {{comment, "Ok later"}, {panel, "''"}, {priority, -2}, {text, "''"}, {direction, 1}, {ackState, 1}},
        {{comment, "12"}, {panel, "x"}, {priority, 60}, {text, "'Tank'"}, {direction, 0}, {ackState, 0},
         {QStringLiteral("ah.value_string"), "x1"}},
        {{comment, "ok too"}, {priority, 6}, {text, "'P','xmp'"}, {direction, 1}, {ackState, 0}},
        {{comment, "ok"}, {priority, 9}, {ackState, 1}, {ackTime, utc(10, 0)}},
        {{panel, "P1"}, {ackState, 1}, {ackTime, utc(11, 0)}},
        // The archive writes the epoch for no time.
        {{panel, "P3"}, {ackTime, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)}},
        // Texts of several languages stored with something after the closing quote,
        // without a quote at one end or at both, or with two at the start.
        {{priority, 4}, {text, QStringLiteral("'Pump 1'") + QChar(0x200B)}},
        {{priority, 4}, {text, "'Pump 1'x"}},
        {{priority, 4}, {text, "'Pump 1','Pumpe 1'x"}},
        {{priority, 4}, {text, "Pump 2"}},
        {{priority, 4}, {text, "'Pump 3"}},
        {{priority, 4}, {text, "Pump 4'"}},
        {{priority, 4}, {text, "''Pump 5'"}},
        {{priority, 4}, {text, "''Pump 6'x"}},
        {{priority, 4}, {text, "'Valve'x"}},
        {{priority, 4}, {text, "'"}},
    };

    // The alarm that a row becomes.
    const auto alarmOfRow = [&](int row, const QVector<converterOracle::QueryItem>& columns) {
        // The callback's signature includes the columns of the query; this one converts with the
        // builder's basic column list instead.
        Q_UNUSED(columns)
        const QSharedPointer<AlarmInstance> alarm(new AlarmInstance(&m_log, Constants::ArchiveOracle));
        // Fills the alarm through the column conversion, so the filter judges what the conversion
        // makes of a raw value, for example no time where the row holds the epoch.
        convertColumns(QueryBuilderOracle::getBasicQueryItems(), rows.at(row), *alarm);
        return alarm;
    };
    AlarmSourceConfiguration configuration(&m_log);
    // No row that the filter passes is lost; with the limit in the statement no
    // other row is counted either.
    OracleRows::compareWithFilter(OracleRows::selectRows(configuration, request({"Sys1"}, sets), rows, alarmOfRow),
                                  statementLimit, statementLimit);
}

// One builder is used four times in a row to show that each preparation replaces the state of the
// one before, parameters and client limit alike.
void QueryBuilderOracleTest::secondQueryStartsAfresh()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    QStringList warnings;
    const QString inMemory = '[' + ruleSet({R"({"filter": {"valueId": "Priority", "numbers": ">5, !7"}})"}) + ']';
    const QString inQuery = '[' + ruleSet({R"({"filter": {"valueId": "Priority", "numbers": ">5"}})"}) + ']';
    // The richest query comes first: a second system and a filter parameter are there to be left
    // over if the builder does not clear them.
    QVERIFY(builder.prepareQuery(request({"Sys1", "Sys2"}, inQuery), QString(), warnings));
    QVERIFY(builder.getBindParams().contains(":sysName2"));
    QVERIFY(builder.prepareQuery(request({"Sys1"}, inMemory), QString(), warnings));
    QCOMPARE(builder.m_clientLimit, 50000);
    // The two times and :sysName1. The second system, the filter's value and :rowLimit of the
    // first query are gone; the limit is with the client now.
    QCOMPARE(bindList(builder.getBindParams(), ":").size(), 3);
    // A failed preparation leaves nothing of the one before.
    QVERIFY(!builder.prepareQuery(request({}), QString(), warnings));
    QVERIFY(builder.getBindParams().isEmpty());
    // After the failure a plain request works again. The client limit is back to 0, and the fourth
    // parameter is :rowLimit.
    QVERIFY(builder.prepareQuery(request({"Sys1"}), QString(), warnings));
    QCOMPARE(builder.m_clientLimit, 0);
    QCOMPARE(bindList(builder.getBindParams(), ":").size(), 4);
}

// Schema and link names are identifiers, which SQL cannot take as bind parameters; they are
// written into the text and so have to pass a strict check. Each row breaks one rule. The
// elementsTemplate column is empty except in the last row, which tests a template and not a name.
void QueryBuilderOracleTest::noStatement_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<QString>("elementsTemplate");
    QTest::addColumn<QString>("error");

    QTest::newRow("no system") << QStringList() << QStringList() << QString()
                               << "INTERNAL: empty list of system names for archive query";
    QTest::newRow("unknown system") << QStringList() << QStringList{"Nowhere"} << QString()
                                    << "no archive schema known for systems Nowhere";
    // Sys1 has no entry and would be fine alone. One bad entry refuses the whole query, and the
    // error names just the system it belongs to, so no partial result is taken for a complete one.
    QTest::newRow("schema with a blank") << QStringList{"2:Sys2:AR CH"} << QStringList{"Sys1", "Sys2"} << QString()
                                         << "invalid archive schema or database link for systems Sys2";
    QTest::newRow("schema with a quote") << QStringList{"2:Sys2:A'--"} << QStringList{"Sys2"} << QString()
                                         << "invalid archive schema or database link for systems Sys2";
    // A link is a single plain name here; a dotted one with a domain is refused, just as a second
    // @ is in the next row.
    QTest::newRow("link with a dot") << QStringList{"2:Sys2:ARCH@R.WORLD"} << QStringList{"Sys2"} << QString()
                                     << "invalid archive schema or database link for systems Sys2";
    QTest::newRow("two links") << QStringList{"2:Sys2:ARCH@R@S"} << QStringList{"Sys2"} << QString()
                               << "invalid archive schema or database link for systems Sys2";
    QTest::newRow("schema starting with a digit") << QStringList{"2:Sys2:1ARCH"} << QStringList{"Sys2"} << QString()
                                                  << "invalid archive schema or database link for systems Sys2";
    // Reserved words of Oracle SQL, compared as the query filter rule compares them.
    const QString reserved = QStringLiteral("invalid archive schema or database link for systems %1");
    QTest::newRow("schema SELECT") << QStringList{"1:Sys1:SELECT"} << QStringList{"Sys1"} << QString()
                                   << reserved.arg("Sys1");
    QTest::newRow("link UNION") << QStringList{"2:Sys2:ARCH@UNION"} << QStringList{"Sys2"} << QString()
                                << reserved.arg("Sys2");
    QTest::newRow("schema ROWNUM") << QStringList{"2:Sys2:ROWNUM"} << QStringList{"Sys2"} << QString()
                                   << reserved.arg("Sys2");
    QTest::newRow("link PRIOR") << QStringList{"2:Sys2:ARCH@PRIOR"} << QStringList{"Sys2"} << QString()
                                << reserved.arg("Sys2");
    QTest::newRow("link TABLE") << QStringList{"2:Sys2:ARCH@TABLE"} << QStringList{"Sys2"} << QString()
                                << reserved.arg("Sys2");
    // The schema is checked on its own, also when the link behind it is a valid name.
    QTest::newRow("schema LEVEL with a link") << QStringList{"2:Sys2:LEVEL@REMOTE"} << QStringList{"Sys2"} << QString()
                                              << reserved.arg("Sys2");
    // Unquoted names are not case-sensitive in Oracle, so rowNum is the same word as ROWNUM and is
    // refused too.
    QTest::newRow("schema in mixed case") << QStringList{"2:Sys2:rowNum"} << QStringList{"Sys2"} << QString()
                                          << reserved.arg("Sys2");
    // The template has a marker but no argument is given for it. Sent like this, the statement
    // would not parse, so the preparation stops and names the template.
    QTest::newRow("template marker left") << QStringList() << QStringList{"Sys1"} << "el.sys_id = %1"
                                          << "place markers left unfilled in query filter oracleWhereElements";
}

// Checks that a failure is complete: false is returned, the error text is set, the query text
// turns into an error message that no database would run by mistake, and no parameters remain.
void QueryBuilderOracleTest::noStatement()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, systems);
    QFETCH(QString, elementsTemplate);
    QFETCH(QString, error);

    setSchema(entries);
    AlarmSourceConfiguration configuration(&m_log);
    // The template is entered before the builder is constructed with the configuration. An empty
    // column leaves the configuration as it is.
    if (!elementsTemplate.isEmpty())
        configuration.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereElements(), elementsTemplate);
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    QStringList warnings;
    QVERIFY(!builder.prepareQuery(request(systems), QString(), warnings));
    QCOMPARE(builder.getErrorText(), error);
    QCOMPARE(builder.getQueryText(), "INTERNAL: no query prepared: " + error);
    QVERIFY(builder.getBindParams().isEmpty());
}

// An argument is judged by the place of its marker. Inside a literal it may hold any text and its
// quotes are doubled; inside a quoted name it may be neither empty nor hold a double quote;
// elsewhere it must be a number or a plain, unreserved name. On top of that the filled text must
// break into the same tokens around it as the template did. Rows with a filled text succeed, rows
// with an error fail.
void QueryBuilderOracleTest::templateArguments_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("argument");
    // The filled template as the statement holds it, or the error text.
    QTest::addColumn<QString>("filled");
    QTest::addColumn<QString>("error");

    const QString elements = AlarmSourceConfiguration::oracleWhereElements();
    const QString alerts = AlarmSourceConfiguration::oracleWhereAlerts();
    const QString refused = QStringLiteral("query filter parameter '%1' refused for template %2: outside a quoted "
                                           "text only a number or a plain name can stand");
    // The second kind of refusal: the argument is acceptable by itself but would join with its
    // neighbours into something else.
    const QString changes = QStringLiteral("query filter parameter '%1' refused for template %2: it would change "
                                           "the template's text around it");
    QTest::newRow("number for the alerts") << alerts << "ah.prio > %1" << "10" << "ah.prio > 10" << QString();
    QTest::newRow("quote in an element literal")
        << elements << "el.element_name LIKE '%1%'" << "O'Brien" << "el.element_name LIKE 'O''Brien%'" << QString();
    // With its quotes doubled the whole argument stays one literal: ah.text is compared with the
    // text x' OR '1'='1, and no second condition arises.
    QTest::newRow("literal break-out for the alerts")
        << alerts << "ah.text = '%1'" << "x' OR '1'='1" << "ah.text = 'x'' OR ''1''=''1'" << QString();
    QTest::newRow("syntax for the alerts") << alerts << "ah.prio > %1" << "0) OR (1=1" << QString()
                                           << refused.arg("0) OR (1=1", alerts);
    QTest::newRow("syntax for the elements") << elements << "el.sys_id = %1" << "1 OR 1=1" << QString()
                                             << refused.arg("1 OR 1=1", elements);
    // A number is allowed, but behind the template's minus sign it gives "--1". That starts a line
    // comment and would swallow the rest of the line.
    QTest::newRow("comment mark for the elements") << elements << "el.sys_id -%1" << "-1" << QString()
                                                   << changes.arg("-1", elements);

    QTest::newRow("bind variable of the statement") << alerts << "ah.prio > %1" << "a:tStart" << QString()
                                                    << refused.arg("a:tStart", alerts);
    for (const char* word : {"UNION", "PRIOR", "MINUS", "SELECT", "ROWNUM"}) {
        QTest::newRow(qPrintable(QStringLiteral("reserved word %1").arg(word)))
            << alerts << "ah.prio > %1" << word << QString() << refused.arg(word, alerts);
    }
    QTest::newRow("pseudo-column for the elements") << elements << "el.sys_id = %1" << "level" << QString()
                                                    << refused.arg("level", elements);
    QTest::newRow("quote in a quoted name")
        << alerts << "ah.\"%1\" > 0" << "a\"b" << QString()
        << "query filter parameter 'a\"b' refused for template " + alerts + ": a quoted name cannot hold a double quote";
    // "O" followed by the argument "R" gives the keyword OR, so two fragments of names would
    // become an operator.
    QTest::newRow("glued into a keyword") << alerts << "ah.prio = 1 O%1 ah.prio = 2" << "R" << QString()
                                          << changes.arg("R", alerts);
    // The marker %0 takes the one argument, and with the colon before it the number would become
    // the bind variable :45, for which no value exists.
    QTest::newRow("glued into a bind variable") << alerts << "ah.prio > :%0" << "45" << QString()
                                                << changes.arg("45", alerts);
    // An empty argument can do harm too: the two minus signs move together and start a comment.
    // The next row does the same with a slash and a star.
    QTest::newRow("comment joined by nothing") << alerts << "ah.prio > 1 -%1-" << "" << QString()
                                               << changes.arg("", alerts);
    QTest::newRow("block comment opened by nothing") << alerts << "ah.prio > 1 /%1* 2" << "" << QString()
                                                     << changes.arg("", alerts);
    // In this literal the character 1 is the delimiter, so in the raw template the marker's own 1
    // and the quote close it. Filled with x it reads q'1abcx' and would stay open, running on into
    // the statement.
    QTest::newRow("q-literal closed by its marker") << alerts << "ah.text = q'1abc%1'" << "x" << QString()
                                                    << changes.arg("x", alerts);
    QTest::newRow("name in a quoted name") << alerts << "ah.\"%1\" > 0" << "prio" << "ah.\"prio\" > 0" << QString();
    QTest::newRow("negative number") << alerts << "ah.prio > %1" << "-5" << "ah.prio > -5" << QString();
    // Nothing where the template needs a value, and a quoted name of no characters.
    const QString empty = QStringLiteral("query filter parameter '' refused for template %1: an empty parameter can "
                                         "stand only where the filled template then holds no condition");
    // Without a value the condition would end in "ah.prio >". conditionsFilledWithNothing shows
    // where nothing is accepted: when no condition is left at all.
    QTest::newRow("nothing as an operand for the alerts") << alerts << "ah.prio > %1" << "" << QString()
                                                          << empty.arg(alerts);
    // What follows the marker is just a comment, so it does not supply the missing operand.
    QTest::newRow("nothing as an operand before a line comment")
        << alerts << "ah.prio > %1 -- minimum priority" << "" << QString() << empty.arg(alerts);
    QTest::newRow("nothing as an operand for the elements") << elements << "el.type_ > %1" << "" << QString()
                                                            << empty.arg(elements);
    QTest::newRow("nothing as a quoted name")
        << alerts << "ah.\"%1\" > 0" << "" << QString()
        << "query filter parameter '' refused for template " + alerts + ": a quoted name cannot be empty";
    // A quoted name of no characters written in the template itself.
    const QString ownEmpty = QStringLiteral("query filter template %1 refused: a quoted name cannot be empty");
    // The argument 10 is fine; the template is at fault. The error therefore speaks of the
    // template and not of a parameter.
    QTest::newRow("the template's own empty quoted name") << alerts << "ah.\"\" > %1" << "10" << QString()
                                                          << ownEmpty.arg(alerts);
    QTest::newRow("the template's own empty quoted name, no marker")
        << elements << "el.\"\" = 1" << "" << QString() << ownEmpty.arg(elements);
    QTest::newRow("nothing in a literal") << elements << "el.element_name LIKE '%1%'" << ""
                                          << "el.element_name LIKE '%'" << QString();
    // The doubled quote that the template already holds has to stay as it is, while the argument's
    // single quote is doubled. Escaping the filled text as a whole would double the template's own
    // quotes again.
    QTest::newRow("literal with a marker and one of its own")
        << elements << "el.element_name LIKE '%1%' AND el.dpt_name <> 'it''s'" << "a'b"
        << "el.element_name LIKE 'a''b%' AND el.dpt_name <> 'it''s'" << QString();
}

// Fills one template with one argument and checks either the refusal or the statement. For a
// success it is not enough that the filled text occurs; the statement is also taken apart to show
// that nothing around the template has changed its meaning.
void QueryBuilderOracleTest::templateArguments()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, argument);
    QFETCH(QString, filled);
    QFETCH(QString, error);

    setSchema({"1:Sys1:ARCH"});
    AlarmSourceConfiguration configuration(&m_log);
    configuration.m_queryFilter.insert(key, text);
    QueryFilterParams params;
    params.insert(key, QStringList{argument});
    QueryBuilderOracle builder(configuration, params);
    QStringList warnings;
    const bool prepared = builder.prepareQuery(request({"Sys1"}), QString(), warnings);
    QCOMPARE(prepared, error.isEmpty());
    if (!prepared) {
        // Nothing to send.
        QCOMPARE(builder.getErrorText(), error);
        QCOMPARE(builder.getQueryText(), "INTERNAL: no query prepared: " + error);
        QVERIFY(builder.getBindParams().isEmpty());
        return;
    }
    const QString statement = builder.getQueryText();
    QVERIFY2(statement.contains(filled), qPrintable(statement));
    QVERIFY(!statement.contains(QStringLiteral("%1")));
    // The statement parses: closed literals and comments, balanced parentheses,
    // and its literals those of the statement without template and the template's own.
    QVERIFY2(ReferenceQueryLexer::balancedSql(statement), qPrintable(statement));
    // The same request without a template gives the literals that the statement holds anyway.
    const AlarmSourceConfiguration plainConfiguration(&m_log);
    QueryBuilderOracle plain(plainConfiguration, QueryFilterParams());
    QVERIFY(plain.prepareQuery(request({"Sys1"}), QString(), warnings));
    QStringList literals = ReferenceQueryLexer::sqlLiterals(plain.getQueryText()) +
                           ReferenceQueryLexer::sqlLiterals(filled);
    QStringList written = ReferenceQueryLexer::sqlLiterals(statement);
    // The template stands in the middle of the statement, so the order of the two lists differs.
    // Sorting keeps duplicates, so a literal that is lost or added still shows.
    literals.sort();
    written.sort();
    QCOMPARE(written, literals);
}

// The values cover quotes, the special characters of LIKE, comment and statement marks, a marker
// of QString::arg and the name of a parameter that the statement uses itself. Each serves as a
// system name and as a filter text at once.
void QueryBuilderOracleTest::hostileValues_data()
{
    QTest::addColumn<QString>("value");
    for (const char* hostile : {"O'Brien", "100%", "a_b", "back\\slash", "x--", "a;DROP TABLE t", "with space",
                                "\"quoted\"", "%1", ":tStart"})
        QTest::newRow(hostile) << QString::fromUtf8(hostile);
}

void QueryBuilderOracleTest::hostileValues()
{
    QFETCH(QString, value);

    // A system of that name, and a filter on that text: the statement is the one
    // of a plain name, the value travels as bind parameter.
    SysOracleArchive::getInstance()->addSystemInfo(100, value, QString());
    // The harmless counterpart. It is registered in the same way, so the two statements can differ
    // in nothing but the name.
    SysOracleArchive::getInstance()->addSystemInfo(101, "Plain", QString());
    AlarmSourceConfiguration configuration(&m_log);
    // Prepares a query in which the text is both the system and the filter value, hands the bind
    // parameters back through the reference and returns the statement as renameParameters leaves
    // it.
    const auto statement = [&](const QString& text, QMap<QString, QVariant>& binds) {
        QueryBuilderOracle builder(configuration, QueryFilterParams());
        // The JSON is produced by Qt and not pasted together, so quotes and backslashes in the
        // text arrive at the filter unchanged.
        const QString json = QString::fromUtf8(QJsonDocument(QJsonObject{{"valueId", "Panel"},
                                                                         {"singleValue", QJsonObject{{"QString", text}}}})
                                                   .toJson(QJsonDocument::Compact));
        QStringList warnings;
        // QVERIFY contains a plain return, which a lambda returning a text does not allow. The
        // inner lambda returns nothing and gives it a place.
        [&] { QVERIFY(builder.prepareQuery(request({text}, '[' + ruleSet({"{\"filter\": " + json + "}"}) + ']'),
                                           QString(), warnings)); }();
        binds = builder.getBindParams();
        return renameParameters(builder.getQueryText(), {}).text;
    };
    QMap<QString, QVariant> plainBinds;
    QMap<QString, QVariant> hostileBinds;
    const QString plain = statement("Plain", plainBinds);
    const QString hostile = statement(value, hostileBinds);
    QVERIFY(!plain.isEmpty());
    QCOMPARE(hostile, plain);
    // If the plain statement holds the value anyway, finding it in the other one proves nothing,
    // so the check is left out then.
    if (!plain.contains(value))
        QVERIFY(!hostile.contains(value));
    QString escaped = value;
    // The backslash has to come first. In another order the backslashes added before percent sign
    // and underscore would be doubled themselves: a_b would become a\\_b in place of a\_b.
    escaped.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    // The percent sign behind the colon is the pattern's own wildcard and stays unescaped, unlike
    // those in the name.
    QCOMPARE(hostileBinds.value(":sysName1").toString(), escaped + ":%");
    // The filter compares with a single value and not with a pattern, so its parameter holds the
    // text as it was given, without escaping.
    QVERIFY(hostileBinds.values().contains(QVariant(value)));
}

// A template for the alerts is used as configured, even where it calls a function of the archive
// and the system has a schema. This differs from the element template, whose calls
// plSqlCallsOutsideLiterals expects to be qualified.
void QueryBuilderOracleTest::fixedAlertClause()
{
    AlarmSourceConfiguration configuration(&m_log);
    configuration.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereAlerts(), "ls.setAsVarchar2(ah.text) > %1");
    QueryFilterParams params;
    params.insert(AlarmSourceConfiguration::oracleWhereAlerts(), {"10"});
    setSchema({"1:Sys1:ARCH"});
    QueryBuilderOracle builder(configuration, params);
    QStringList warnings;
    QVERIFY(builder.prepareQuery(request({"Sys1"}), QString(), warnings));
    // Written as configured, not qualified.
    QVERIFY(builder.getQueryText().contains("\n  WHERE 1 = 1\n\n AND (ls.setAsVarchar2(ah.text) > 10)\n)"));
    // Both the arguments and the finished clause are logged, so the condition that was really used
    // can be read from the log.
    QVERIFY(m_log.messages().contains("0|using where arguments: 10"));
    QVERIFY(m_log.messages().contains("0|fixed WHERE clause: ls.setAsVarchar2(ah.text) > 10"));
}

// Each template is tried with a lone marker and with a marker among blanks and both kinds of
// comment. Filled with nothing, neither holds a condition; writing it in parentheses behind an AND
// would give a syntax error.
void QueryBuilderOracleTest::conditionsFilledWithNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("argument");

    for (const QString& key : {AlarmSourceConfiguration::oracleWhereElements(),
                               AlarmSourceConfiguration::oracleWhereAlerts()}) {
        QTest::newRow(qPrintable(key + ", marker alone")) << key << "%1" << "";
        QTest::newRow(qPrintable(key + ", blanks and a comment")) << key << " %1 -- none\n /* none */ " << "";
    }
}

// Compares with the full text for one system without a schema, so even a leftover AND, an empty
// pair of parentheses or the template's comment would be noticed.
void QueryBuilderOracleTest::conditionsFilledWithNothing()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, argument);

    // A template whose only condition is filled with nothing adds no condition:
    // the statement is the one without template.
    AlarmSourceConfiguration configuration(&m_log);
    configuration.m_queryFilter.insert(key, text);
    QueryFilterParams params;
    params.insert(key, QStringList{argument});
    QueryBuilderOracle builder(configuration, params);
    QStringList warnings;
    QVERIFY(builder.prepareQuery(request({"Sys1"}), QString(), warnings));
    QCOMPARE(builder.getQueryText(), sys1Statement(QString(), QString(), QString(), QString(), QString()));
}

// Both templates are set at once, since each is closed at its own place in the statement.
void QueryBuilderOracleTest::templatesEndingInLineComments()
{
    // The text that the builder puts behind a template stays out of its comment.
    AlarmSourceConfiguration configuration(&m_log);
    configuration.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereAlerts(),
                                       "ah.prio > %1 -- minimum priority");
    configuration.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereElements(), "el.type_ > %1 -- scalars");
    QueryFilterParams params;
    params.insert(AlarmSourceConfiguration::oracleWhereAlerts(), {"10"});
    params.insert(AlarmSourceConfiguration::oracleWhereElements(), {"0"});
    QueryBuilderOracle builder(configuration, params);
    QStringList warnings;
    QVERIFY(builder.prepareQuery(request({"Sys1"}), QString(), warnings));
    const QString statement = builder.getQueryText();
    // The closing parenthesis stands on a new line. Directly behind "scalars" it would belong to
    // the comment, and the statement would lack a parenthesis. The same holds for the alert
    // template below.
    QVERIFY2(statement.contains("\n    AND (el.type_ > 0 -- scalars\n)\n  )\n"), qPrintable(statement));
    QVERIFY2(statement.contains("\n AND (ah.prio > 10 -- minimum priority\n)\n)"), qPrintable(statement));
    QVERIFY2(ReferenceQueryLexer::balancedSql(statement), qPrintable(statement));
}

// Pairs a condition with its form for the schema ARCH and the link REMOTE. A call in the code is
// qualified; the same characters in a literal, a comment or a quoted name are data and have to
// stay.
void QueryBuilderOracleTest::plSqlCallsOutsideLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("adjusted");

    QTest::newRow("call") << "ls.setAsVarchar2(ah.text) = 'x'" << "ARCH.ls.setAsVarchar2@REMOTE(ah.text) = 'x'";
    // Four kinds of literal: plain, with a doubled quote inside, with Oracle's q notation and with
    // the national prefix. The doubled quote must not count as the end of its literal, or the text
    // behind it would be changed.
    QTest::newRow("in literals") << "x = 'ls.setAsVarchar2(a)' OR x = 'it''s ls.setAsVarchar2(b)' OR "
                                    "x = q'[ls.setAsVarchar2(c)]' OR x = n'ls.setAsVarchar2(d)'"
                                 << "x = 'ls.setAsVarchar2(a)' OR x = 'it''s ls.setAsVarchar2(b)' OR "
                                    "x = q'[ls.setAsVarchar2(c)]' OR x = n'ls.setAsVarchar2(d)'";
    QTest::newRow("in comments and a quoted name")
        << "x = 1 -- ls.setAsVarchar2(a)\n/* ls.setAsVarchar2(b) */ AND \"ls.setAsVarchar2(c)\" = 1"
        << "x = 1 -- ls.setAsVarchar2(a)\n/* ls.setAsVarchar2(b) */ AND \"ls.setAsVarchar2(c)\" = 1";
    // The search has to go on after a literal ends: the first occurrence stays and the second one
    // is qualified.
    QTest::newRow("behind a literal") << "'ls.setAsVarchar2(a)' || ls.setAsVarchar2(b)"
                                      << "'ls.setAsVarchar2(a)' || ARCH.ls.setAsVarchar2@REMOTE(b)";
}

// Tests the rewriting twice, first through a direct call and then within a whole statement, where
// the template is filled as well.
void QueryBuilderOracleTest::plSqlCallsOutsideLiterals()
{
    QFETCH(QString, text);
    QFETCH(QString, adjusted);

    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    QCOMPARE(builder.adjustPlSqlFuncCalls("ARCH", "REMOTE", text), adjusted);

    // An element template's literals and an argument in them stay as they are
    // in a statement over a database link.
    setSchema({"1:Sys1:ARCH@REMOTE"});
    configuration.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereElements(),
                                       "el.element_name <> '%1' AND " + text);
    QueryFilterParams params;
    // The argument looks like a call but stands between the template's quotes. It has to reach the
    // statement unchanged, though the call in the condition beside it is rewritten.
    params.insert(AlarmSourceConfiguration::oracleWhereElements(), {"ls.setAsVarchar2(x)"});
    QueryBuilderOracle templated(configuration, params);
    QStringList warnings;
    QVERIFY(templated.prepareQuery(request({"Sys1"}), QString(), warnings));
    const QString statement = templated.getQueryText();
    QVERIFY2(statement.contains("\n    AND (el.element_name <> 'ls.setAsVarchar2(x)' AND " + adjusted + ")"),
             qPrintable(statement));
    QVERIFY2(ReferenceQueryLexer::balancedSql(statement), qPrintable(statement));
}

// The factory has to choose the Oracle builder for the Oracle archive, and a clone has to be of
// the same class and ready for a query of its own.
void QueryBuilderOracleTest::factoryAndClone()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryFilterParams params;
    params.insert(AlarmSourceConfiguration::oracleWhereAlerts(), {"10"});
    const QSharedPointer<QueryBuilder> built = QueryBuilderFactory::create(Constants::ArchiveOracle, configuration, params);
    QVERIFY(dynamic_cast<QueryBuilderOracle*>(built.data()) != nullptr);
    QStringList warnings;
    QVERIFY(built->prepareQuery(request({"Sys1"}), QString(), warnings));
    // clone returns a plain pointer that the caller owns; the scoped pointer deletes it at the end
    // of the test.
    QScopedPointer<QueryBuilder> clone(built->clone());
    QVERIFY(dynamic_cast<QueryBuilderOracle*>(clone.data()) != nullptr);
    // The filter parameters are part of a builder's setup and are copied. The result of a
    // preparation is not: although the original has a statement, the clone starts without
    // parameters and without a query text.
    QCOMPARE(clone->getQueryFilterParams(AlarmSourceConfiguration::oracleWhereAlerts()), QStringList{"10"});
    QVERIFY(clone->getBindParams().isEmpty());
    QCOMPARE(clone->getQueryText(), QStringLiteral("INTERNAL: no query prepared: "));
}

// Provides a main function with a QCoreApplication, so the test runs without a display. The
// include behind it is needed because a class with Q_OBJECT is defined in a source file and not in
// a header.
QTEST_GUILESS_MAIN(QueryBuilderOracleTest)
#include "tst_querybuilderoracle.moc"
