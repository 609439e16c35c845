/*
 * Exercises query builders through the query text they produce, the messages they log and the
 * state they hold, from construction and the alarm queue up to filling user arguments into filter
 * templates. Data functions tabulate inputs with the expected outcome; the test of the same name
 * then runs once per row, sets up a configuration, prepares a builder and compares. One log
 * capture is shared by the tests, so a test that compares whole message lists clears it right
 * before the step it looks at. The last test has no fixed expectations: it generates templates and
 * arguments from a seed and judges the accepted fills by the tokens of an independent reader.
 */
#include "QueryTestSupport.h"

#include "AlarmSourceConfiguration.h"
#include "QueryBuilderFactory.h"
#include "QueryBuilderOnline.h"
#include "QueryBuilderValarch.h"
#include "ReferenceQueryLexer.h"
#include "Sim.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace QueryTestSupport;

// The query builder base, the live alert query text and the builder factory.
class QueryBuildersTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before each test function and again before each data row, so
    // messages of one row cannot satisfy a check in the next. The slots ending in _data are not
    // tests themselves; they supply the rows for the function they are named after.
    void init();

    void constructionLogsAddress();
    void queueOrderAndAbort();
    void baseBodyResetsPreparedQuery();
    void queryFilterParams();
    void findSystemsForDps();

    void liveQueryText_data();
    void liveQueryText();
    void liveQueryPreparedAgain();
    void liveBuilderMisuse();
    void liveClone();

    void factory_data();
    void factory();

    void bareValues_data();
    void bareValues();
    void queryTextCheck_data();
    void queryTextCheck();
    void refusedQueryInputs_data();
    void refusedQueryInputs();
    void templateArguments_data();
    void templateArguments();
    void templatesThroughBuilders_data();
    void templatesThroughBuilders();
    void fillRuleAgainstReference_data();
    void fillRuleAgainstReference();

private:
    // An empty key gives an empty map, which is different from a key that is present with an empty
    // argument list. The test on filter parameters shows that a builder keeps the two apart in its
    // map, although its getter returns an empty list for both.
    QueryFilterParams params(const QString& key, const QStringList& arguments) const
    {
        QueryFilterParams result;
        if (!key.isEmpty())
            result.insert(key, arguments);
        return result;
    }

    // Configurations and filters receive the address of this member, so it has to outlive the
    // builders that a test creates on its stack. Captured messages have the form severity, bar,
    // text, for example "2|unknown DP name: nothing".
    LogCapture m_log;
};

void QueryBuildersTest::init()
{
    // The log is emptied after this call and not before, so that nothing recorded up to the end of
    // init() is visible to the test.
    quietFunctionNames(m_log);
    m_log.clear();
}

void QueryBuildersTest::constructionLogsAddress()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOnline builder(configuration, QueryFilterParams());
    // The address is written as 16 hexadecimal digits with leading zeros, so an object at
    // 0x7ffd1234 is expected as 000000007ffd1234. Without the fixed width the comparison would
    // depend on where the stack happens to lie.
    const QString address = QStringLiteral("%1").arg(reinterpret_cast<quintptr>(&builder), 16, 16, QLatin1Char('0'));
    QVERIFY(m_log.messages().contains(QStringLiteral("0|[QueryBuilder::QueryBuilder] this ") + address));
    // No query has been prepared at this point, so these are the values the constructor leaves
    // behind. The property list is empty because preparing the query is what fills it.
    QCOMPARE(builder.m_sourceMode, Constants::Online);
    QCOMPARE(builder.m_clientLimit, 0);
    QCOMPARE(builder.m_queryFilterCount, 0);
    QVERIFY(!builder.m_delayedPostFiltering);
    QCOMPARE(builder.m_queryId.load(), 0);
    QVERIFY(builder.getQueryProps().isEmpty());
}

void QueryBuildersTest::queueOrderAndAbort()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderValarch builder(configuration, QueryFilterParams());
    // Taking from an empty queue must return at once with an empty list. A consumer can therefore
    // use an empty result as the sign that nothing is waiting, as long as no empty batch is
    // queued.
    QVERIFY(builder.takeFromQueue().isEmpty());
    QCOMPARE(builder.getQueueSize(), 0);

    // The batches hold null pointers because only their sizes matter here. A distinct size for
    // each batch makes it possible to tell later which one came out.
    const auto batch = [](int size) {
        QList<QSharedPointer<AlarmInstance>> alarms;
        for (int i = 0; i < size; ++i)
            alarms << QSharedPointer<AlarmInstance>();
        return alarms;
    };
    builder.addToQueue(batch(1));
    builder.addToQueue(batch(2));
    // The size counts batches and not alarms: one batch of 1 and one batch of 2 give 2, not 3.
    QCOMPARE(builder.getQueueSize(), 2);
    // Batches leave in the order they came in and are not merged, so the first call returns the
    // single alarm and the second call the pair.
    QCOMPARE(builder.takeFromQueue().size(), 1);
    QCOMPARE(builder.takeFromQueue().size(), 2);
    QVERIFY(builder.takeFromQueue().isEmpty());

    // After an abort every batch is dropped together with what is queued.
    builder.addToQueue(batch(3));
    builder.m_abort = true;
    builder.addToQueue(batch(4));
    QCOMPARE(builder.getQueueSize(), 0);

    // The next preparation of the base clears the flag: batches are queued again.
    QStringList warnings;
    // The qualified name bypasses the virtual call and runs the body of the base class alone, on
    // an object of the derived class. The check thus shows that clearing the abort flag is the
    // work of the base and does not depend on the override.
    QVERIFY(builder.QueryBuilder::prepareQuery(SourceAndFilter(&m_log, QString()), QString(), warnings));
    builder.addToQueue(batch(5));
    QCOMPARE(builder.getQueueSize(), 1);
}

void QueryBuildersTest::baseBodyResetsPreparedQuery()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOnline builder(configuration, QueryFilterParams());
    // The old entry is a marker that shows who touches the list: it has to survive the live
    // builder's own preparation and has to be gone after the direct call of the base body further
    // down.
    QStringList warnings{"old"};
    QVERIFY(builder.prepareQuery(SourceAndFilter(&m_log, QString()), QStringLiteral("Sys1"), warnings));
    // The live builder leaves the warnings alone.
    QCOMPARE(warnings, QStringList{"old"});
    // Each field gets a value that differs from its start value, so a later zero or false can only
    // come from a reset, and a field that keeps its number was demonstrably left alone.
    builder.m_bindParams.insert(QStringLiteral("p"), 1);
    builder.m_queryFilterCount = 3;
    builder.m_clientLimit = 7;
    builder.m_delayedPostFiltering = true;
    builder.m_rowsRead = 9;
    builder.m_queryId = 4;
    builder.m_running = true;
    builder.m_abort = true;
    builder.m_finished = true;
    builder.m_failed = true;

    QVERIFY(builder.QueryBuilder::prepareQuery(SourceAndFilter(&m_log, QString()), QString(), warnings));
    QVERIFY(warnings.isEmpty());
    QVERIFY(builder.m_queryText.isEmpty());
    QVERIFY(builder.getBindParams().isEmpty());
    QCOMPARE(builder.m_queryFilterCount, 0);
    // A builder is meant to be prepared repeatedly, so a run that was aborted or has failed must
    // not leave a flag behind that would affect the next one.
    QVERIFY(!builder.m_running && !builder.m_abort && !builder.m_finished && !builder.m_failed);
    // Left as they are.
    QCOMPARE(builder.m_clientLimit, 7);
    QVERIFY(builder.m_delayedPostFiltering);
    QCOMPARE(builder.m_rowsRead.load(), 9);
    QCOMPARE(builder.m_queryId.load(), 4);
}

void QueryBuildersTest::queryFilterParams()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOnline builder(configuration, params(QStringLiteral("onlineWhere"), {"a"}));
    QCOMPARE(builder.getQueryFilterParams(QStringLiteral("onlineWhere")), QStringList{"a"});
    // Asking for a key that was not given is no error; the result is an empty list.
    QVERIFY(builder.getQueryFilterParams(QStringLiteral("onlineFrom")).isEmpty());
    builder.setQueryFilterParams(QStringLiteral("onlineWhere"), {"b", "c"});
    QCOMPARE(builder.getQueryFilterParams(QStringLiteral("onlineWhere")), (QStringList{"b", "c"}));
    // Setting an empty list stores it under the key instead of removing the key. The getter cannot
    // show the difference, which is why the map itself is inspected two lines below.
    builder.setQueryFilterParams(QStringLiteral("onlineWhere"), QStringList());
    QVERIFY(builder.getQueryFilterParams(QStringLiteral("onlineWhere")).isEmpty());
    QVERIFY(builder.m_queryFilterParams.contains(QStringLiteral("onlineWhere")));
}

void QueryBuildersTest::findSystemsForDps()
{
    // The simulated systems are global state. A failing check leaves the test function early and
    // skips the reset at its end, so the reset at the start is what guarantees a known state.
    sim::reset();
    QVERIFY(sim::addSystem(1, QStringLiteral("Sys1"), true));
    QVERIFY(sim::addSystem(2, QStringLiteral("Sys2")));
    QVERIFY(sim::addType(QStringLiteral("T"), {{QStringLiteral("el"), INTEGER_VAR}}));
    QVERIFY(sim::addDp(QStringLiteral("pumpA"), QStringLiteral("T")));
    QVERIFY(sim::addDp(QStringLiteral("pumpB"), QStringLiteral("T")));
    // The last argument places this data point in system 2, whereas the two pumps go to the
    // default system. Names without a system prefix are expected to resolve to Sys1 below.
    QVERIFY(sim::addDp(QStringLiteral("valve"), QStringLiteral("T"), 2));

    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOnline builder(configuration, QueryFilterParams());
    // No names give an empty map, not a map with a system and an empty list.
    QVERIFY(builder.findSystemsForDps(QStringList()).isEmpty());

    m_log.clear();
    // Element parts are cut off and names are grouped by system without duplicates, in order of
    // first appearance. "pumpB.el" yields pumpB under Sys1, "pumpA" follows it, and "Sys1:pumpB"
    // adds nothing new; "Sys2:valve.el" and "Sys2:valve" become one entry. The remaining two are
    // left out of the result.
    const QMap<QString, QStringList> systems = builder.findSystemsForDps(
        {"Sys2:valve.el", "pumpB.el", "nothing", "pumpA", "Sys1:pumpB", "Sys3:valve", "Sys2:valve"});
    QMap<QString, QStringList> expected;
    expected.insert(QStringLiteral("Sys1"), {"pumpB", "pumpA"});
    expected.insert(QStringLiteral("Sys2"), {"valve"});
    QCOMPARE(systems, expected);
    // Names that cannot be resolved are skipped with a warning each, and the rest is still
    // processed. The warning quotes the name as it was passed in, so "Sys3:valve" keeps the prefix
    // of a system that does not exist. Filtering on severity 2 ignores the debug messages in
    // between.
    QCOMPARE(m_log.messages().filter(QRegularExpression("^2\\|")),
             (QStringList{"2|unknown DP name: nothing", "2|unknown DP name: Sys3:valve"}));
    sim::reset();
}

void QueryBuildersTest::liveQueryText_data()
{
    QTest::addColumn<QString>("fromTemplate");
    QTest::addColumn<QString>("whereTemplate");
    QTest::addColumn<QStringList>("fromArguments");
    QTest::addColumn<QStringList>("whereArguments");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("dpNames");
    // The rows give only the text from FROM onwards, since the list of selected attributes is the
    // same whatever the filter. Double blanks in these texts are significant: the parts bring
    // their own blanks and the comparison is exact.
    QTest::addColumn<QString>("expectedTail");

    const QStringList none;
    QTest::newRow("one system") << QString() << QString() << none << none << "Sys1" << none
                                << "FROM '*'  REMOTE 'Sys1'";
    // The word ALL is a keyword here and stands without quotes, followed by a blank. As the next
    // row shows, the comparison is case-sensitive: "all" is treated as an ordinary system name and
    // gets quotes.
    QTest::newRow("all systems") << QString() << QString() << none << none << "ALL" << none
                                 << "FROM '*'  REMOTE ALL ";
    QTest::newRow("all in lower case is a name") << QString() << QString() << none << none << "all" << none
                                                 << "FROM '*'  REMOTE 'all'";
    // An empty system name drops the REMOTE part entirely instead of producing REMOTE with an
    // empty literal.
    QTest::newRow("no system") << QString() << QString() << none << none << QString() << none << "FROM '*' ";
    QTest::newRow("data points") << QString() << QString() << none << none << "Sys1" << QStringList{"dp1", "dp2"}
                                 << "FROM '*'  REMOTE 'Sys1' WHERE  (_DP IN (\"dp1\",\"dp2\")) ";
    // Template and data point condition are joined by AND only when both have content. Here %1
    // becomes 10, so both sides exist and the connecting word is written.
    QTest::newRow("where template and data points")
        << QString() << "'_alert_hdl.._prior' > %1" << none << QStringList{"10"} << "Sys1" << QStringList{"dp1"}
        << "FROM '*'  REMOTE 'Sys1' WHERE '_alert_hdl.._prior' > 10 AND  (_DP IN (\"dp1\")) ";
    // The template fills to an empty text, so the AND must go along with it; otherwise the query
    // would begin its condition with a dangling operator.
    QTest::newRow("template filled with nothing")
        << QString() << "%1" << none << QStringList{""} << "Sys1" << QStringList{"dp1"}
        << "FROM '*'  REMOTE 'Sys1' WHERE  (_DP IN (\"dp1\")) ";
    // Filled with nothing, this template still leaves two blanks. A text of blanks counts as no
    // condition, and without data points the WHERE keyword is dropped as well.
    QTest::newRow("template filled with blanks, no data points")
        << QString() << " %1 " << none << QStringList{""} << "Sys1" << none << "FROM '*'  REMOTE 'Sys1'";
    QTest::newRow("template without data points")
        << QString() << "_DP LIKE \"%1*\"" << none << QStringList{"pump"} << "ALL" << none
        << "FROM '*'  REMOTE ALL  WHERE _DP LIKE \"pump*\"";
    QTest::newRow("two markers, two arguments")
        << "FROM '%1' WHERE '%2'" << QString() << QStringList{"x", "y"} << none << "Sys2" << none
        << "FROM 'x' WHERE 'y'  REMOTE 'Sys2'";
    // A marker without an argument stays in the text as it is: with only "x" given, %1 is replaced
    // and %2 remains visible in the result. This is not treated as a failure of the preparation.
    QTest::newRow("two markers, one argument")
        << "FROM '%1.%2'" << QString() << QStringList{"x"} << none << "Sys2" << none << "FROM 'x.%2'  REMOTE 'Sys2'";
    // A template without markers is taken unchanged. With no system given, the WHERE part follows
    // it directly.
    QTest::newRow("from template without arguments")
        << "FROM 'pump*'" << QString() << none << none << QString() << QStringList{"p"}
        << "FROM 'pump*'  WHERE  (_DP IN (\"p\")) ";
}

void QueryBuildersTest::liveQueryText()
{
    QFETCH(QString, fromTemplate);
    QFETCH(QString, whereTemplate);
    QFETCH(QStringList, fromArguments);
    QFETCH(QStringList, whereArguments);
    QFETCH(QString, system);
    QFETCH(QStringList, dpNames);
    QFETCH(QString, expectedTail);

    AlarmSourceConfiguration configuration(&m_log);
    // An empty column means that no template is configured under the key, so the row shows what
    // the builder produces without one, namely FROM '*' and no condition from a template.
    if (!fromTemplate.isEmpty())
        configuration.m_queryFilter.insert(QStringLiteral("onlineFrom"), fromTemplate);
    if (!whereTemplate.isEmpty())
        configuration.m_queryFilter.insert(QStringLiteral("onlineWhere"), whereTemplate);
    QueryFilterParams arguments;
    // Both keys are present even when their lists are empty, so the rows without arguments also
    // cover a key that has an empty list.
    arguments.insert(QStringLiteral("onlineFrom"), fromArguments);
    arguments.insert(QStringLiteral("onlineWhere"), whereArguments);
    // The builder comes from the factory here, so this test also covers the way in which
    // configuration and arguments reach it.
    QSharedPointer<QueryBuilder> builder = QueryBuilderFactory::create(Constants::Online, configuration, arguments);
    QVERIFY(builder);

    SourceAndFilter filter(&m_log, QStringLiteral("live"));
    filter.dpNames = dpNames;
    QStringList warnings;
    QVERIFY(builder->prepareQuery(filter, system, warnings));
    QVERIFY(warnings.isEmpty());
    QCOMPARE(builder->getQueryText(), selectPart(liveAttributes()) + expectedTail);
    QVERIFY(m_log.messages().contains(QStringLiteral("0|Resulting query is: ") + builder->getQueryText()));
    // The properties describe the selected columns, not the filter, so their number is the same
    // for all rows. Whoever changes the selected attributes has to adjust this count.
    QCOMPARE(builder->getQueryProps().size(), 31);
}

void QueryBuildersTest::liveQueryPreparedAgain()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOnline builder(configuration, QueryFilterParams());
    SourceAndFilter filter(&m_log, QStringLiteral("live"));
    QStringList warnings;
    QVERIFY(builder.prepareQuery(filter, QStringLiteral("Sys1"), warnings));
    // The list is held by value, so it keeps the state after the first preparation while the
    // builder builds its own list anew.
    const QList<AlarmProp> props = builder.getQueryProps();
    QVERIFY(builder.prepareQuery(filter, QStringLiteral("Sys2"), warnings));
    // A second preparation replaces the text instead of appending to it: nothing of Sys1 may
    // remain.
    QCOMPARE(builder.getQueryText(), selectPart(liveAttributes()) + "FROM '*'  REMOTE 'Sys2'");
    // If the properties were appended without clearing, their number would double here. The loop
    // after this also pins their order, since the position of a property ties it to a column of
    // the result.
    QCOMPARE(builder.getQueryProps().size(), props.size());
    for (int i = 0; i < props.size(); ++i)
        QCOMPARE(builder.getQueryProps().at(i).m_id, props.at(i).m_id);
}

void QueryBuildersTest::liveBuilderMisuse()
{
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderOnline builder(configuration, QueryFilterParams());
    // The constructor has already logged, and the next comparison is for the exact list of
    // messages, so the log has to be empty at this point.
    m_log.clear();
    QVERIFY(builder.getQueryText().isEmpty());
    // The message ends with the builder's error text. It is empty here because no preparation was
    // refused; the test on refused inputs sees the reason in the same place.
    QCOMPARE(m_log.messages(), QStringList{"3|INTERNAL: no query prepared: "});

    m_log.clear();
    // Both calls are tolerated with a warning, but their results differ: parsing a row yields a
    // null alarm, while finalizing reports success even for a null alarm.
    QVERIFY(builder.parseSqlQueryRow(QSqlQuery()).isNull());
    QVERIFY(builder.finalizeAlarm(QSharedPointer<AlarmInstance>()));
    QCOMPARE(m_log.messages(), (QStringList{"2|parseSqlQueryRow() method shall not be called for online source",
                                            "2|finalizeAlarm() method shall not be called for online source"}));
}

void QueryBuildersTest::liveClone()
{
    AlarmSourceConfiguration configuration(&m_log);
    configuration.m_queryFilter.insert(QStringLiteral("onlineWhere"), QStringLiteral("_SYS = %1"));
    // With the argument 1, the template gives _SYS = 1. The clone can only reach the same text if
    // it carries both the configuration and the arguments.
    QueryBuilderOnline builder(configuration, params(QStringLiteral("onlineWhere"), {"1"}));
    QStringList warnings;
    builder.prepareQuery(SourceAndFilter(&m_log, QString()), QStringLiteral("S"), warnings);

    // clone() hands over a raw pointer that the caller owns; the scoped pointer deletes it on each
    // way out of the test, including a failed check.
    QScopedPointer<QueryBuilder> copy(builder.clone());
    QVERIFY(dynamic_cast<QueryBuilderOnline*>(copy.data()));
    // The clone starts unprepared although the original has a query. It takes over the inputs and
    // not the results, so prepareQuery() must be called on it before its text can be used.
    QVERIFY(copy->m_queryText.isEmpty());
    QVERIFY(copy->getQueryProps().isEmpty());
    QVERIFY(copy->prepareQuery(SourceAndFilter(&m_log, QString()), QStringLiteral("S"), warnings));
    QCOMPARE(copy->getQueryText(), builder.getQueryText());
}

void QueryBuildersTest::factory_data()
{
    // The mode is kept as a plain number and cast to the enumeration in the test, which allows
    // rows for numbers that the factory is expected to turn down.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("created");

    QTest::newRow("none") << 0 << false;
    QTest::newRow("online") << 1 << true;
    QTest::newRow("value archive") << 3 << true;
    QTest::newRow("unknown") << 4 << false;
}

void QueryBuildersTest::factory()
{
    QFETCH(int, mode);
    QFETCH(bool, created);
    AlarmSourceConfiguration configuration(&m_log);
    // A conspicuous number shows that the limit really travels from the configuration to the
    // builder and is not just a default that happens to match.
    configuration.m_maxValarchValues = 7;
    m_log.clear();
    const QSharedPointer<QueryBuilder> builder = QueryBuilderFactory::create(
        static_cast<Constants::SourceMode>(mode), configuration, params(QStringLiteral("onlineFrom"), {"f"}));
    // The request is logged before the mode is looked at, so this message comes first for modes
    // that cannot be served too.
    QCOMPARE(m_log.messages().first(), QStringLiteral("0|query builder requested for mode %1").arg(mode));
    QCOMPARE(!builder.isNull(), created);
    if (!created) {
        QCOMPARE(m_log.messages().last(),
                 QStringLiteral("2|don't know how to create query builder for mode %1").arg(mode));
        // The pointer is null for these rows, so the checks below must not be reached.
        return;
    }
    QCOMPARE(static_cast<int>(builder->m_sourceMode), mode);
    QCOMPARE(builder->m_maxValarchValues, 7);
    QCOMPARE(builder->getQueryFilterParams(QStringLiteral("onlineFrom")), QStringList{"f"});
    // The stored mode alone does not prove which class was created; the cast does, and it gives a
    // null pointer when the class is wrong.
    if (mode == Constants::Online)
        QVERIFY(builder.dynamicCast<QueryBuilderOnline>());
    else
        QVERIFY(builder.dynamicCast<QueryBuilderValarch>());
}

void QueryBuildersTest::bareValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bare");

    // Accepted are numbers, with an optional sign, an open fraction such as "10." or ".5" and an
    // exponent, and names made of letters, digits and underscores, joined by colon or points.
    // Letters are not limited to ASCII, and a name may contain a keyword as a part of a longer
    // word: "Order_2" and "Nothing" pass.
    const QStringList bare{"Sys1", "Nothing", "Order_2", "Sys1:pump_1.state", "Größe", "0", "-2.5e3", "+7", ".5",
                           "10.", "1E-07"};
    for (const QString& text : bare)
        QTest::newRow(qPrintable(text)) << text << true;
    // Each part of a joined name is checked by itself, so "pump.OR" and "Sys1:_DP" fail because of
    // their last part, and "pump..x" because of an empty one. Keywords are recognised in any case.
    // "1-2" would be an expression and not a value, and "1e" is neither a complete number nor a
    // name, since a name cannot start with a digit.
    const QStringList refused{"", "NOT", "not", "Like", "AND", "or", "In", "ALL", "Where", "true", "_DP", "_SYS",
                              "_alert_hdl.._prior", "Sys1:NOT", "Sys1:_DP", "pump.OR", "pump..x", "pump.", ":x",
                              "1Sys", "-", "1-2", "a+b", "1e", "Sys 1", "a=b", "a)", "\"a\"", "'a'",
                              "a\\b", "a\tb", "*"};
    // The prefix gives the row for the empty text a name that can be read in the test output.
    for (const QString& text : refused)
        QTest::newRow(qPrintable("not " + text)) << text << false;
}

void QueryBuildersTest::bareValues()
{
    QFETCH(QString, text);
    QFETCH(bool, bare);
    QCOMPARE(QueryBuilder::isBareValue(text), bare);
}

void QueryBuildersTest::queryTextCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // Parentheses inside literals do not count, so "a(" and "b)" leave the balance alone. The raw
    // string needs a delimiter of its own because the text contains a closing parenthesis followed
    // by a double quote, which would end a plain raw string.
    QTest::newRow("plain") << R"x(SELECT ALERT '_alert_hdl.._prior' FROM '*' WHERE (_DP IN ("a(","b)")))x" << QString();
    QTest::newRow("quotes of the other kind inside") << R"(('it"s' = "it's"))" << QString();
    // Between single quotes a backslash is an ordinary character and has to pass, because an
    // ESCAPE clause needs it. Between double quotes it is refused, as a row below shows.
    QTest::newRow("backslash between single quotes") << R"(x LIKE :p ESCAPE '\')" << QString();
    // Positions count from zero and name the opening quote. In this text the quotes at 8 and 9
    // form an empty literal, and the one at 10 opens another that has no end.
    QTest::newRow("open literal") << R"((_SYS = """))"
                                  << R"(query text refused: the literal at position 10 is not closed in: (_SYS = """))";
    QTest::newRow("open single quote") << "FROM 'x" << "query text refused: the literal at position 5 is not closed in: FROM 'x";
    // The position is again that of the literal, 5, and not that of the backslash inside it, which
    // stands at 7.
    QTest::newRow("backslash between double quotes")
        << R"((a = "x\"))" << R"(query text refused: backslash in the literal at position 5 of: (a = "x\"))";
    QTest::newRow("control character") << "(a = 'x\ny')"
                                       << "query text refused: control character in the literal at position 5 of: (a = 'x\ny')";
    // The first pair closes at position 2, so the parenthesis at 8 has no partner. The check must
    // follow the order of the characters; a mere comparison of totals could not tell where the
    // text goes wrong.
    QTest::newRow("closing parenthesis too many") << "(a) OR b)"
                                                  << "query text refused: unbalanced ')' at position 8 of: (a) OR b)";
    // An opening parenthesis without a partner is only known at the end of the text, hence the
    // message gives a number of unclosed ones instead of a position.
    QTest::newRow("opening parenthesis left open") << "((a)" << "query text refused: 1 unclosed '(' in: ((a)";
}

void QueryBuildersTest::queryTextCheck()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString reason;
    // The return value and the reason have to agree: an accepted text leaves the reason empty, a
    // refused one fills it.
    QCOMPARE(QueryBuilder::checkQueryText(text, reason), error.isEmpty());
    QCOMPARE(reason, error);
}

void QueryBuildersTest::refusedQueryInputs_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("whereArgument");
    QTest::addColumn<QStringList>("dpNames");
    QTest::addColumn<QString>("error");

    const QString dpError =
        QStringLiteral("data point name '%1' refused for query: it holds a double quote, a backslash or a control character");
    // Placed between the quotes of the list, this name would end its literal and the list and add
    // a condition that matches everything: ("pump1.state") OR (_DP LIKE "*"). The result has
    // closed quotes and balanced parentheses, so a check of the finished text cannot notice it;
    // the name has to be refused before it is inserted.
    const QString breakOut = QStringLiteral(R"(pump1.state") OR (_DP LIKE "*)");
    const QString parameterError = QStringLiteral("query filter parameter '%1' refused for template onlineWhere: "
                                                  "outside a quoted text only a number or a plain name can stand");
    // Both kinds of builder go through the same rows, since the rules for names and arguments have
    // to hold whichever of them writes the query.
    for (const int mode : {int(Constants::Online), int(Constants::ArchiveValarch)}) {
        const QString tag = mode == Constants::Online ? QStringLiteral("live, ") : QStringLiteral("value archive, ");
        // An apostrophe, a blank and an umlaut are harmless in a name because names stand between
        // double quotes. Refusing them would lock out data points that exist.
        QTest::newRow(qPrintable(tag + "names")) << mode << "A" << QStringList{"pump1.state", "it's", "Ölpumpe 2"}
                                                 << QString();
        // The name in front is acceptable. One bad name still refuses the whole query, instead of
        // being left out and silently changing what the query asks for.
        QTest::newRow(qPrintable(tag + "name closing its literal"))
            << mode << "A" << QStringList{"ok", breakOut} << dpError.arg(breakOut);
        QTest::newRow(qPrintable(tag + "name with a quote")) << mode << "A" << QStringList{"pump\"1"}
                                                             << dpError.arg("pump\"1");
        QTest::newRow(qPrintable(tag + "name with a backslash")) << mode << "A" << QStringList{"C:\\pump"}
                                                                 << dpError.arg("C:\\pump");
        QTest::newRow(qPrintable(tag + "name with a line break")) << mode << "A" << QStringList{"pump\n1"}
                                                                  << dpError.arg("pump\n1");
        QTest::newRow(qPrintable(tag + "name with a control character"))
            << mode << "A" << QStringList{QStringLiteral("pump") + QChar(1)} << dpError.arg(QStringLiteral("pump") + QChar(1));
        // Outside the template's literals an argument is a number or a plain name.
        QTest::newRow(qPrintable(tag + "template argument opening a literal"))
            << mode << "A\"" << QStringList{"pump1.state"} << parameterError.arg("A\"");
        QTest::newRow(qPrintable(tag + "template argument as query syntax"))
            << mode << "0) OR (1=1" << QStringList() << parameterError.arg("0) OR (1=1");
        // By its characters this argument is a plain name. It is refused because the query
        // language would read it as an operator.
        QTest::newRow(qPrintable(tag + "template argument as a word of the query"))
            << mode << "OR" << QStringList() << parameterError.arg("OR");
    }
}

void QueryBuildersTest::refusedQueryInputs()
{
    QFETCH(int, mode);
    QFETCH(QString, whereArgument);
    QFETCH(QStringList, dpNames);
    QFETCH(QString, error);

    AlarmSourceConfiguration configuration(&m_log);
    configuration.m_queryFilter.insert(QStringLiteral("onlineWhere"), QStringLiteral("_SYS = %1"));
    const QSharedPointer<QueryBuilder> builder = QueryBuilderFactory::create(
        static_cast<Constants::SourceMode>(mode), configuration, params(QStringLiteral("onlineWhere"), {"A"}));
    SourceAndFilter filter(&m_log, QStringLiteral("names"));
    filter.dpNames = dpNames;
    QStringList warnings;
    // A text prepared before is not kept when the next one is refused.
    QVERIFY(builder->prepareQuery(SourceAndFilter(&m_log, QString()), QStringLiteral("Sys1"), warnings));
    // The arguments are exchanged on the same builder, so the second preparation starts from an
    // object that already holds a valid query. That is the case in which a stale text could be
    // sent by mistake.
    builder->setQueryFilterParams(QStringLiteral("onlineWhere"), {whereArgument});
    // The successful preparation has logged too; clearing here leaves just the messages of the
    // second one.
    m_log.clear();

    const bool prepared = builder->prepareQuery(filter, QStringLiteral("Sys1"), warnings);
    QCOMPARE(prepared, error.isEmpty());
    if (!prepared) {
        // Nothing to send, and the reason is logged and kept.
        const QString reason = builder->getErrorText();
        QVERIFY2(reason.startsWith(error), qPrintable(reason));
        // Refused user input is reported with severity 2, a warning; other reasons for a refusal
        // are expected as severity 3.
        const int severity =
            error.startsWith(QLatin1String("data point")) || error.startsWith(QLatin1String("query filter")) ? 2 : 3;
        // The reason must be logged exactly once. This has to be checked before getQueryText() is
        // called, because that call adds a message of severity 3 of its own when no query is
        // prepared.
        QCOMPARE(m_log.messages().filter(QRegularExpression(QStringLiteral("^[23]\\|"))),
                 QStringList{QStringLiteral("%1|%2").arg(severity).arg(reason)});
        QVERIFY(builder->getQueryText().isEmpty());
        QVERIFY(m_log.messages().contains(QStringLiteral("3|INTERNAL: no query prepared: ") + reason));
        return;
    }
    QVERIFY(builder->getErrorText().isEmpty());
    // The finished query is taken apart into its literals and the rest, so the check does not
    // depend on the exact wording that the two builders use around the names.
    const QueryTextParts parts = splitQueryText(builder->getQueryText());
    QVERIFY(parts.closed && parts.balanced);
    for (const QString& name : dpNames) {
        // The name has to be one literal in full, unchanged and unsplit, and in addition no copy
        // of it may stand in the part of the text that the query language interprets.
        QVERIFY(parts.literals.contains(name));
        QVERIFY(!standsOutsideLiterals(parts, name));
    }
}

void QueryBuildersTest::templateArguments_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("filled");
    // This is the number of markers for which no argument was left. For refused rows neither this
    // column nor the filled text is compared; the test then expects the output to be untouched.
    QTest::addColumn<int>("unfilled");
    // Empty when the arguments are taken; the reason after the parameter otherwise.
    QTest::addColumn<QString>("refused");

    const int alert = QueryBuilder::AlertQueryTemplate;
    const int sql = QueryBuilder::SqlTemplate;
    // The two reasons separate two checks: the first concerns the argument by itself, the second
    // an argument that is fine alone but merges with its neighbours in the template.
    const QString outside = QStringLiteral("outside a quoted text only a number or a plain name can stand");
    const QString changes = QStringLiteral("it would change the template's text around it");
    const QString none;

    QTest::newRow("number") << alert << "'_alert_hdl.._prior' > %1" << QStringList{"10"}
                            << "'_alert_hdl.._prior' > 10" << 0 << none;
    // Arguments go to markers by number and not by place in the text. %2 stands first here, yet it
    // receives the second argument, Sys_1, and %1 receives -1.5e3.
    QTest::newRow("signed number and name in marker order")
        << alert << "_SYS = %2 AND x > %1" << QStringList{"-1.5e3", "Sys_1"} << "_SYS = Sys_1 AND x > -1.5e3" << 0
        << none;
    QTest::newRow("nothing") << alert << "%1" << QStringList{""} << "" << 0 << none;
    QTest::newRow("query syntax") << alert << "x > %1" << QStringList{"0) OR (1=1"} << "" << 0 << outside;
    QTest::newRow("word of the query") << alert << "_SYS = %1" << QStringList{"or"} << "" << 0 << outside;
    QTest::newRow("field") << alert << "_SYS = %1" << QStringList{"_DP"} << "" << 0 << outside;
    // Inside a literal the argument is mere text, so blanks, parentheses and the other kind of
    // quote are fine. Only what could end or distort the literal is refused.
    QTest::newRow("inside double quotes") << alert << "_DP LIKE \"%1*\"" << QStringList{"it's (a)"}
                                          << "_DP LIKE \"it's (a)*\"" << 0 << none;
    QTest::newRow("closing double quote")
        << alert << "_DP LIKE \"%1\"" << QStringList{"x\" OR _DP LIKE \"*"} << "" << 0
        << "a quoted text cannot hold its quote character (\"), a backslash or a control character";
    QTest::newRow("closing single quote")
        << alert << "FROM '%1'" << QStringList{"x' WHERE '1"} << "" << 0
        << "a quoted text cannot hold its quote character ('), a backslash or a control character";
    QTest::newRow("backslash in a literal")
        << alert << "_DP LIKE \"%1\"" << QStringList{"a\\"} << "" << 0
        << "a quoted text cannot hold its quote character (\"), a backslash or a control character";
    QTest::newRow("line break in a literal")
        << alert << "FROM '%1'" << QStringList{"a\nb"} << "" << 0
        << "a quoted text cannot hold its quote character ('), a backslash or a control character";
    // The inserted "%2" must not be taken for a marker again. Replacing one marker after the other
    // over the whole text would turn it into A.
    QTest::newRow("argument holding a marker") << alert << "_DP LIKE \"%1\" OR _SYS = %2" << QStringList{"%2", "A"}
                                               << "_DP LIKE \"%2\" OR _SYS = A" << 0 << none;
    QTest::newRow("marker left") << alert << "FROM '%1.%2'" << QStringList{"x"} << "FROM 'x.%2'" << 1 << none;
    // Surplus arguments are ignored without an error, and no marker is left over, so the count is
    // 0.
    QTest::newRow("argument left") << alert << "_SYS = %1" << QStringList{"A", "B"} << "_SYS = A" << 0 << none;
    // %1 and %L1 are the same marker and share the argument 1. %10 is read as marker ten, not as
    // %1 followed by a zero; as the second-lowest number it receives the second argument.
    QTest::newRow("repeated, localized and two-digit markers")
        << alert << "a = %1 OR b = %L1 OR c = %10" << QStringList{"1", "2"} << "a = 1 OR b = 1 OR c = 2" << 0 << none;

    // SQL can express a quote inside a literal by doubling it, so here the argument is adapted and
    // accepted, whereas the alert query language has to refuse it.
    QTest::newRow("SQL: quote doubled") << sql << "el.element_name LIKE '%1%'" << QStringList{"O'Brien"}
                                        << "el.element_name LIKE 'O''Brien%'" << 0 << none;
    QTest::newRow("SQL: breaking out stays in the literal")
        << sql << "ah.text = '%1'" << QStringList{"x' OR '1'='1"} << "ah.text = 'x'' OR ''1''=''1'" << 0 << none;
    // Between double quotes SQL reads a name. A single quote has no meaning there and must not be
    // doubled, or the name would be a different one.
    QTest::newRow("SQL: quoted name") << sql << "ah.\"%1\" > 0" << QStringList{"a b's"} << "ah.\"a b's\" > 0" << 0
                                      << none;
    // The doubled quote in the template does not end the literal. A reader that took it for an end
    // and a new start would have to arrive at the same state, and the marker is still inside.
    QTest::newRow("SQL: after a doubled quote") << sql << "x = 'it''s %1'" << QStringList{"a'b"}
                                                << "x = 'it''s a''b'" << 0 << none;
    QTest::newRow("SQL: after a literal") << sql << "x = 'a' AND y > %1" << QStringList{"0) OR (1=1"} << "" << 0
                                          << outside;
    // The apostrophe belongs to the comment and opens no literal. If it did, the marker on the
    // next line would seem to be quoted and the argument would be let through.
    QTest::newRow("SQL: quote in a comment") << sql << "x = 1 -- it's\n AND y > %1" << QStringList{"0) OR (1=1"}
                                             << "" << 0 << outside;
    QTest::newRow("SQL: number after a comment") << sql << "x = 1 -- it's\n AND y > %1" << QStringList{"5"}
                                                 << "x = 1 -- it's\n AND y > 5" << 0 << none;
    // A comment gives no protection, as the argument could close it. The strict rule for text
    // outside literals therefore applies there too.
    QTest::newRow("SQL: in a block comment") << sql << "x = 1 /* %1 */" << QStringList{"a */ OR 1=1 /*"} << "" << 0
                                             << outside;
    // -1 is a valid number by itself, but behind the minus of the template it produces y --1, and
    // the rest of the line becomes a comment.
    QTest::newRow("SQL: comment mark out of two halves") << sql << "y -%1" << QStringList{"-1"} << "" << 0
                                                         << changes;
    // Even an empty argument can change the text: removing the marker moves the slash next to the
    // star and opens a comment.
    QTest::newRow("SQL: comment opened by nothing") << sql << "y /%1* 2" << QStringList{""} << "" << 0 << changes;
    // In this form the literal ends at the closing bracket followed by a quote, so a quote alone
    // is plain text and must stay single.
    QTest::newRow("SQL: q-quoted") << sql << "x = q'[%1]'" << QStringList{"a'b"} << "x = q'[a'b]'" << 0 << none;
    // The argument is refused as soon as it holds the closing character, whether or not a quote
    // follows it directly.
    QTest::newRow("SQL: q-quoted closing")
        << sql << "x = q'[%1]'" << QStringList{"a]' OR 1=1 --"} << "" << 0
        << "it holds the character ] that closes the quoted text";
    QTest::newRow("SQL: quote in a q-quoted literal") << sql << "x = q'[it's]' AND y > %1"
                                                      << QStringList{"0) OR (1=1"} << "" << 0 << outside;

    // Arguments that pass as numbers or names yet would change the statement.
    QTest::newRow("SQL: bind variable of the statement") << sql << "ah.prio > %1" << QStringList{"a:tStart"} << ""
                                                         << 0 << outside;
    // The reserved words are tried in mixed spellings as well, since SQL does not distinguish case
    // in them. They look like names, so only a word list can tell them apart.
    for (const char* word : {"UNION", "PRIOR", "MINUS", "SELECT", "ROWNUM", "rowNum", "Intersect", "level"})
        QTest::newRow(qPrintable(QStringLiteral("SQL: reserved word %1").arg(word)))
            << sql << "ah.prio > %1" << QStringList{word} << "" << 0 << outside;
    QTest::newRow("SQL: reserved word in a comment") << sql << "ah.prio > 1 /* %1 */" << QStringList{"union"} << ""
                                                     << 0 << outside;
    // These arguments are not spelled with ASCII letters, yet case conversion or compatibility
    // mapping can turn them into keywords. The Kelvin sign becomes k in lower case, which makes
    // this LIKE; the long s, the dotless i, the ligature and the full-width letters below lead to
    // SELECT, LIKE, FIRST and UNION in similar ways.
    QTest::newRow("Kelvin sign") << alert << "_SYS = %1" << QStringList{QString::fromUtf8("LI\u212AE")} << "" << 0
                                 << outside;
    QTest::newRow("long s") << alert << "_SYS = %1" << QStringList{QString::fromUtf8("\u017Felect")} << "" << 0
                            << outside;
    QTest::newRow("dotless i") << alert << "_SYS = %1" << QStringList{QString::fromUtf8("l\u0131ke")} << "" << 0
                               << outside;
    QTest::newRow("SQL: ligature") << sql << "ah.prio > %1" << QStringList{QString::fromUtf8("\uFB01rst")} << "" << 0
                                   << outside;
    QTest::newRow("SQL: full-width letters")
        << sql << "ah.prio > %1" << QStringList{QString::fromUtf8("\uFF35\uFF4E\uFF49\uFF4F\uFF4E")} << "" << 0
        << outside;
    QTest::newRow("SQL: quote in a quoted name")
        << sql << "ah.\"%1\" > 0" << QStringList{"a\"b"} << "" << 0 << "a quoted name cannot hold a double quote";
    // R is an acceptable name, but together with the O in front of the marker it spells OR and
    // turns one comparison into two conditions. The argument has to remain a token of its own.
    QTest::newRow("glued into a keyword") << alert << "_SYS = A O%1 _SYS = B" << QStringList{"R"} << "" << 0
                                          << changes;
    QTest::newRow("glued into a field") << alert << "_%1 = \"x\"" << QStringList{"DP"} << "" << 0 << changes;
    QTest::newRow("glued to a name") << alert << "_SYS = A%1" << QStringList{"S"} << "" << 0 << changes;
    QTest::newRow("SQL: glued into a keyword") << sql << "x = A%1" << QStringList{"S"} << "" << 0 << changes;
    // Filling in 45 would create the bind variable :45. The row also shows that zero is a valid
    // marker number.
    QTest::newRow("SQL: glued into a bind variable") << sql << "x = :%0" << QStringList{"45"} << "" << 0 << changes;
    // The digit of the template and e5 would fuse into the number 1e5.
    QTest::newRow("SQL: glued into a number") << sql << "x = 1%1" << QStringList{"e5"} << "" << 0 << changes;
    QTest::newRow("SQL: glued into a national literal") << sql << "x = %1'abc'" << QStringList{"N"} << "" << 0
                                                         << changes;
    // With the marker gone, < and > stand side by side and are read as a single operator.
    QTest::newRow("operator joined by nothing") << alert << "x =<%1> 1" << QStringList{""} << "" << 0 << changes;
    QTest::newRow("SQL: operator joined by nothing") << sql << "x <%1> 1" << QStringList{""} << "" << 0 << changes;
    QTest::newRow("SQL: comment joined by nothing") << sql << "ah.prio > 1 -%1-" << QStringList{""} << "" << 0
                                                    << changes;
    // The literal is delimited by the digit 1, and the 1 that closes it is at the same time the
    // digit of the marker. Replacing the marker takes the closing character away, so the literal
    // would run on beyond its quote.
    QTest::newRow("SQL: q-literal closed by its marker") << sql << "x = q'1abc%1'" << QStringList{"x"} << "" << 0
                                                         << changes;
    // Behind the operand y, the sign of -5 would be read as a subtraction and not as part of the
    // number. The row with BETWEEN below accepts signed numbers, because no operand stands in
    // front of the marker there.
    QTest::newRow("SQL: sign read as a subtraction") << sql << "x = y %1" << QStringList{"-5"} << "" << 0 << changes;
    QTest::newRow("second argument blamed") << alert << "_SYS = %1 AND x =<%2> 1" << QStringList{"A", ""} << "" << 0
                                            << changes;

    // What works stays working.
    QTest::newRow("data point name") << alert << "_DP = %1" << QStringList{"Sys1:pump_1.state"}
                                     << "_DP = Sys1:pump_1.state" << 0 << none;
    QTest::newRow("SQL: dotted name") << sql << "%1 > 0" << QStringList{"el.type_"} << "el.type_ > 0" << 0 << none;
    QTest::newRow("SQL: name behind a point") << sql << "ah.%1 > 0" << QStringList{"prio"} << "ah.prio > 0" << 0
                                              << none;
    // The third marker already has a minus in front of it. An unsigned number is fine in that
    // place, since the minus keeps its meaning: -1e5.
    QTest::newRow("SQL: signed numbers as operands")
        << sql << "ah.prio BETWEEN %1 AND %2 OR x > -%3" << QStringList{"-5", "+7", "1e5"}
        << "ah.prio BETWEEN -5 AND +7 OR x > -1e5" << 0 << none;
    QTest::newRow("SQL: ending in a line comment") << sql << "ah.prio > %1 -- minimum %2" << QStringList{"10", "x"}
                                                   << "ah.prio > 10 -- minimum x" << 0 << none;
    QTest::newRow("SQL: national literal") << sql << "x = n'%1'" << QStringList{"O'Brien"} << "x = n'O''Brien'" << 0
                                           << none;
    // In contrast to the refused row with this delimiter, the 1 of the marker is not followed by a
    // quote. The literal therefore ends at x1' and the marker lies wholly inside it.
    QTest::newRow("SQL: q-literal with a digit") << sql << "x = q'1%1 x1'" << QStringList{"abc"}
                                                 << "x = q'1abc x1'" << 0 << none;
    // The star is an operator and the two characters after it open a comment. The quotes around
    // the marker are part of that comment, so the argument is judged by the rule for text outside
    // literals.
    QTest::newRow("SQL: comment behind a star") << sql << "x */* '%1'" << QStringList{"'"} << "" << 0 << outside;

    // Nothing stands at a marker in code only where the filled template then holds
    // no condition at all; anywhere else it would leave an operator without its
    // operand, or a quoted name of no characters.
    const QString empty = QStringLiteral("an empty parameter can stand only where the filled template then holds no "
                                         "condition");
    // Filled with nothing, this would leave "ah.prio >" without its right side, an error that the
    // database would report only when the query runs.
    QTest::newRow("SQL: nothing as an operand") << sql << "ah.prio > %1" << QStringList{""} << "" << 0 << empty;
    // The comment behind the marker must not count as the missing operand: what remains in code is
    // still an incomplete condition.
    QTest::newRow("SQL: nothing as an operand before a line comment")
        << sql << "ah.prio > %1 -- minimum priority" << QStringList{""} << "" << 0 << empty;
    QTest::newRow("SQL: nothing as an operand of the elements") << sql << "el.type_ > %1" << QStringList{""} << ""
                                                                << 0 << empty;
    QTest::newRow("nothing as an operand") << alert << "_PRIOR > %1" << QStringList{""} << "" << 0 << empty;
    // Here the remaining text would be a complete condition. It is refused nevertheless, because
    // the rule does not judge whether the rest is valid, only whether a condition is left at all.
    QTest::newRow("SQL: nothing between blanks") << sql << "x > 1 %1 AND y = 2" << QStringList{""} << "" << 0
                                                 << empty;
    QTest::newRow("SQL: nothing as a quoted name") << sql << "ah.\"%1\" > 0" << QStringList{""} << "" << 0
                                                   << "a quoted name cannot be empty";
    // One empty argument of two would be tolerable if the other gave the name some characters. The
    // decision therefore depends on the finished name and not on a single marker.
    QTest::newRow("SQL: nothing as a quoted name of two markers")
        << sql << "ah.\"%1%2\" > 0" << QStringList{"", ""} << "" << 0 << "a quoted name cannot be empty";
    // Nothing that gives no condition, or that stands in a literal or a comment.
    QTest::newRow("two markers, both nothing") << alert << " %1 %2 " << QStringList{"", ""} << "   " << 0 << none;
    // Comments and blanks are no condition, so nothing is missing when the marker between them
    // disappears.
    QTest::newRow("SQL: nothing beside comments") << sql << " %1 -- none\n /* none */ " << QStringList{""}
                                                  << "  -- none\n /* none */ " << 0 << none;
    QTest::newRow("nothing in a literal") << alert << "_DP LIKE \"%1*\"" << QStringList{""} << "_DP LIKE \"*\"" << 0
                                          << none;
    QTest::newRow("SQL: nothing in a literal") << sql << "ah.text = '%1'" << QStringList{""} << "ah.text = ''" << 0
                                               << none;
    QTest::newRow("SQL: nothing in a comment") << sql << "ah.prio > %1 -- minimum %2" << QStringList{"10", ""}
                                               << "ah.prio > 10 -- minimum " << 0 << none;
    // The name still has the character p after filling, so it is not empty and can stand.
    QTest::newRow("SQL: quoted name of a marker and more") << sql << "ah.\"p%1\" > 0" << QStringList{""}
                                                           << "ah.\"p\" > 0" << 0 << none;
}

void QueryBuildersTest::templateArguments()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QFETCH(QString, filled);
    QFETCH(int, unfilled);
    QFETCH(QString, refused);

    const QString name = language == QueryBuilder::SqlTemplate ? QStringLiteral("oracleWhereAlerts")
                                                               : QStringLiteral("onlineWhere");
    // The text is a sentinel: a refused fill must leave the caller's result as it was, so that a
    // half-filled template cannot be mistaken for a query.
    QString result = QStringLiteral("untouched");
    QString error;
    int left = -1;
    const bool taken = QueryBuilder::fillQueryTemplate(name, text, arguments,
                                                       static_cast<QueryBuilder::TemplateLanguage>(language), result,
                                                       error, &left);
    QCOMPARE(taken, refused.isEmpty());
    if (!taken) {
        // The parameter that the template refused is named, and the template too.
        QString parameter;
        // The rows state only the reason. This loop finds out which of the arguments the message
        // names, so that the complete message can be put together and compared.
        for (const QString& argument : arguments) {
            if (error.startsWith(QStringLiteral("query filter parameter '%1' ").arg(argument)))
                parameter = argument;
        }
        // The three texts are passed in one call, which replaces the markers in a single pass. In
        // chained calls an argument that itself contains "%2" would be filled again.
        QCOMPARE(error, QStringLiteral("query filter parameter '%1' refused for template %2: %3")
                            .arg(parameter, name, refused));
        QCOMPARE(result, QStringLiteral("untouched"));
        return;
    }
    QCOMPARE(result, filled);
    QCOMPARE(left, unfilled);
    QVERIFY(error.isEmpty());
}

void QueryBuildersTest::templatesThroughBuilders_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("argument");
    // The WHERE part behind the REMOTE part when the argument is taken.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("error");

    const QString refused = QStringLiteral("query filter parameter '%1' refused for template onlineWhere: %2");
    const QString outside = QStringLiteral("outside a quoted text only a number or a plain name can stand");
    const QString changes = QStringLiteral("it would change the template's text around it");
    const QString dp = QStringLiteral(" (_DP IN (\"dp1\")) ");
    for (const int mode : {int(Constants::Online), int(Constants::ArchiveValarch)}) {
        const bool live = mode == Constants::Online;
        const QString tag = live ? QStringLiteral("live, ") : QStringLiteral("value archive, ");
        // The lambda returns a reference to the new row so that the columns can be streamed into
        // it. The temporary text of the tag lives until newRow() has returned.
        const auto row = [&tag](const char* name) -> QTestData& { return QTest::newRow(qPrintable(tag + name)); };
        row("Kelvin sign") << mode << "_SYS = %1" << QString::fromUtf8("LI\u212AE") << QString()
                           << refused.arg(QString::fromUtf8("LI\u212AE"), outside);
        row("glued into a keyword") << mode << "_SYS = A O%1 _SYS = B" << "R" << QString() << refused.arg("R", changes);
        row("glued into a field") << mode << "_%1 = \"x\"" << "DP" << QString() << refused.arg("DP", changes);
        row("operator joined by nothing") << mode << "x =<%1> 1" << "" << QString() << refused.arg("", changes);
        row("operand filled with nothing") << mode << "_PRIOR > %1" << "" << QString()
                                           << refused.arg("", "an empty parameter can stand only where the filled "
                                                              "template then holds no condition");
        // The two builders differ in one point: the value archive puts the template condition in
        // parentheses, while the live query takes it as it is. With the blank that starts the data
        // point part, two blanks follow the AND.
        const QString condition = live ? " WHERE _DP = Sys1:pump_1.state AND "
                                       : " WHERE (_DP = Sys1:pump_1.state) AND ";
        row("data point name") << mode << "_DP = %1" << "Sys1:pump_1.state" << condition + dp << QString();
        // A template whose only condition is filled with nothing gives no condition.
        row("only a marker, filled with nothing") << mode << "%1" << "" << " WHERE " + dp << QString();
    }
}

void QueryBuildersTest::templatesThroughBuilders()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, argument);
    QFETCH(QString, where);
    QFETCH(QString, error);

    AlarmSourceConfiguration configuration(&m_log);
    configuration.m_queryFilter.insert(QStringLiteral("onlineWhere"), text);
    const QSharedPointer<QueryBuilder> builder = QueryBuilderFactory::create(
        static_cast<Constants::SourceMode>(mode), configuration, params(QStringLiteral("onlineWhere"), {argument}));
    SourceAndFilter filter(&m_log, QStringLiteral("dp1"));
    // With a data point name present, the query needs a WHERE part even when the template
    // contributes nothing. This makes it visible whether a leftover AND is written.
    filter.dpNames = QStringList{"dp1"};
    QStringList warnings;
    const bool prepared = builder->prepareQuery(filter, QStringLiteral("Sys1"), warnings);
    QCOMPARE(prepared, error.isEmpty());
    if (!prepared) {
        // Nothing to send.
        QCOMPARE(builder->getErrorText(), error);
        QVERIFY(builder->getQueryText().isEmpty());
        return;
    }
    const QString query = builder->getQueryText();
    // The REMOTE part is included in the search so that the condition is known to follow it
    // immediately, with nothing in between.
    QVERIFY2(query.contains("REMOTE 'Sys1'" + where), qPrintable(query));
    // In the live query nothing comes after the condition. For the value archive only the presence
    // of this section is checked.
    if (mode == Constants::Online)
        QVERIFY(query.endsWith(where));
}

void QueryBuildersTest::fillRuleAgainstReference_data()
{
    QTest::addColumn<bool>("sql");
    QTest::newRow("alert query language") << false;
    QTest::newRow("SQL") << true;
}

namespace
{
using ReferenceQueryLexer::Token;

// Blanks are dropped after reading and not before: by then they have done their work of separating
// tokens. "A O" has become two names and can no longer be confused with "AO". Comments are kept,
// because a comment that appears or vanishes is a change of structure.
QList<Token> withoutSpaces(const QList<Token>& tokens)
{
    QList<Token> result;
    for (const Token& token : tokens) {
        if (token.kind != ReferenceQueryLexer::Space)
            result << token;
    }
    return result;
}

// Whether the argument, read alone, is what may stand outside a literal: nothing,
// a number (in SQL with a sign of its own) or a plain name that is no keyword.
bool allowedOutsideLiterals(const QString& argument, bool sql)
{
    using namespace ReferenceQueryLexer;
    // An argument with a blank in it is turned down whatever its parts are, so "- 5" and "a b"
    // fail here. The code below can rely on tokens that directly adjoin.
    const QList<Token> tokens = withoutSpaces(lex(argument, sql, false));
    if (tokens.size() != lex(argument, sql, false).size())
        return false;
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    static const QRegularExpression part(QStringLiteral("^\\p{L}[\\p{L}\\p{N}_]*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // In the alert query language a later part of a name may begin with a digit; that the first
    // part begins with a letter is checked separately in the loop. In SQL each part has to begin
    // with a letter.
    static const QRegularExpression alertPart(QStringLiteral("^[\\p{L}\\p{N}_]+$"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    if (tokens.isEmpty())
        return true;
    if (!sql) {
        // For this language a signed number also has to arrive as one token of kind Name. That is
        // why the number is tried first, before the text is split as a name.
        if (tokens.size() != 1 || tokens.first().kind != Name)
            return false;
        if (number.match(argument).hasMatch())
            return true;
        // Sys1:pump_1.state is split into Sys1, pump_1 and state. A separator at an end or two in
        // a row give an empty part, which is refused below.
        const QStringList parts = argument.split(QRegularExpression(QStringLiteral("[.:]")));
        for (int index = 0; index < parts.size(); ++index) {
            const QString& text = parts.at(index);
            if (text.isEmpty() || text.startsWith('_') || isKeyword(text, false) ||
                !alertPart.match(text).hasMatch() || (index == 0 && !text.at(0).isLetter()))
                return false;
        }
        return true;
    }
    if (tokens.size() == 1 && tokens.first().kind == Number)
        return true;
    // In SQL the sign is a token of its own, so -5 arrives as a symbol and a number. Two signs, or
    // a sign before a name, do not fit this pattern.
    if (tokens.size() == 2 && tokens.first().kind == Symbol &&
        (tokens.first().text == "-" || tokens.first().text == "+") && tokens.last().kind == Number)
        return true;
    // What remains must alternate between names at even places and points at odd ones, and must
    // not end with a point. el.type_ gives three tokens and passes.
    for (int index = 0; index < tokens.size(); ++index) {
        const Token& token = tokens.at(index);
        if (index % 2 == 1) {
            if (token.kind != Symbol || token.text != "." || index + 1 == tokens.size())
                return false;
        } else if (token.kind != Name || !part.match(token.text).hasMatch() || isKeyword(token.text, true)) {
            return false;
        }
    }
    return true;
}

// Whether a sign behind the token would subtract or add.
bool endsOperand(const Token& token)
{
    using namespace ReferenceQueryLexer;
    // A name or a closing parenthesis completes an operand, so y -5 is a subtraction; a keyword
    // such as BETWEEN does not. Numbers, literals, quoted names and bind variables fall under the
    // default and end an operand as well.
    switch (token.kind) {
    case Name: return !isKeyword(token.text, true);
    case Symbol: return token.text == ")";
    case LineComment:
    case BlockComment:
    case Space: return false;
    default: return true;
    }
}

// Why the filled text does not read as the template filled with the arguments
// should, by the reference reader; empty when it does.
QString structureFault(const QString& text, const QStringList& arguments, const QString& filled, bool sql)
{
    using namespace ReferenceQueryLexer;
    static const QRegularExpression marker(QStringLiteral("%L?([0-9]{1,2})"));
    // The sorted list without duplicates maps a marker to its argument: the place of its number in
    // the list is the index of the argument. With %1, %L1 and %10 it holds 1 and 10, which stand
    // for the first and second argument.
    QList<int> numbers;
    for (QRegularExpressionMatchIterator it = marker.globalMatch(text); it.hasNext();) {
        const int number = it.next().captured(1).toInt();
        if (!numbers.contains(number))
            numbers << number;
    }
    std::sort(numbers.begin(), numbers.end());
    // The result is false when no argument is left for the marker. The callers then keep the
    // marker as text, just as the fill under test should do.
    const auto argumentOf = [&](const QString& markerText, QString& argument) {
        const int index = numbers.indexOf(marker.match(markerText).captured(1).toInt());
        if (index < 0 || index >= arguments.size())
            return false;
        argument = arguments.at(index);
        return true;
    };
    QList<Token> expected;
    bool emptyInCode = false;
    // The expected tokens come from reading the template first and replacing afterwards. The fill
    // works on text, so the two lists agree only if no argument has merged with its surroundings
    // or changed the role of a token.
    for (const Token& token : withoutSpaces(lex(text, sql, true))) {
        QString argument;
        if (token.kind == Marker) {
            if (!argumentOf(token.text, argument)) {
                // The filled text is read with markers as well, so a marker that was left in place
                // appears in both lists.
                expected << token;
                continue;
            }
            if (!allowedOutsideLiterals(argument, sql))
                return QStringLiteral("'%1' taken outside a literal").arg(argument);
            emptyInCode = emptyInCode || argument.isEmpty();
            const QList<Token> value = withoutSpaces(lex(argument, sql, false));
            if (sql && !value.isEmpty() && value.first().kind == Symbol) {
                int before = expected.size() - 1;
                while (before >= 0 &&
                       (expected.at(before).kind == LineComment || expected.at(before).kind == BlockComment))
                    --before;
                if (before >= 0 && endsOperand(expected.at(before)))
                    return QStringLiteral("sign of '%1' behind an operand").arg(argument);
            }
            expected << value;
            continue;
        }
        Token replaced = token;
        // Markers inside literals, quoted names and comments do not appear as tokens of their own
        // and are replaced within the text of the token. The kinds excluded here are copied as
        // they are.
        if (token.kind != Name && token.kind != Number && token.kind != Symbol && token.kind != Bind) {
            QString result;
            int copied = 0;
            // Matches are taken from the original token text and the result is assembled beside
            // it, so an inserted argument is not searched for markers.
            for (QRegularExpressionMatchIterator it = marker.globalMatch(token.text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                result += token.text.mid(copied, match.capturedStart() - copied);
                // Quotes are doubled in a '...' literal, closed or not.
                static const QRegularExpression quoted(QStringLiteral("^[nN]?'"));
                const bool doubled = sql && (token.kind == Text || (token.kind == Unclosed &&
                                                                    quoted.match(token.text).hasMatch()));
                if (argumentOf(match.captured(), argument))
                    result += doubled ? QString(argument).replace("'", "''") : argument;
                else
                    result += match.captured();
                copied = match.capturedEnd();
            }
            replaced.text = result + token.text.mid(copied);
            // Oracle has no name of no characters, whether filled with nothing or
            // written so.
            if (sql && token.kind == Quoted && replaced.text.size() == 2)
                return QStringLiteral("empty quoted name");
        }
        expected << replaced;
    }
    const QList<Token> actual = withoutSpaces(lex(filled, sql, true));
    // Nothing in code is taken only where the filled text holds no condition. A
    // comment left open at the end holds none either: it runs to the end of the text.
    if (emptyInCode) {
        for (const Token& token : actual) {
            const bool openComment = token.kind == Unclosed && token.text.startsWith(QLatin1String("/*"));
            if (token.kind != LineComment && token.kind != BlockComment && !openComment)
                return QStringLiteral("nothing taken in code of a condition");
        }
    }
    if (actual == expected)
        return QString();
    // On a mismatch both lists are written out with kind and text, which shows tokens that look
    // alike but were read differently.
    QStringList written;
    for (const Token& token : actual)
        written << QStringLiteral("%1:%2").arg(token.kind).arg(token.text);
    QStringList wanted;
    for (const Token& token : expected)
        wanted << QStringLiteral("%1:%2").arg(token.kind).arg(token.text);
    return QStringLiteral("read as [%1], expected [%2]").arg(written.join(" "), wanted.join(" "));
}

// Whether the SQL template holds a quoted name of no characters of its own.
bool holdsEmptyQuotedName(const QString& text)
{
    using namespace ReferenceQueryLexer;
    // A name that consists of a marker still has the marker as its text at this stage and is not
    // counted. Only a pair of quotes written directly in the template is found, and no argument
    // can be blamed for that.
    for (const Token& token : lex(text, true, true)) {
        if (token.kind == Quoted && token.text == QLatin1String("\"\""))
            return true;
    }
    return false;
}

// A keyword of the tests in random case, now and then with a Unicode variant of a letter.
QString keywordVariant(QRandomGenerator& random, bool sql)
{
    static const QStringList alert{"like", "and", "or", "not", "select", "from", "where", "null", "in", "first",
                                   "remote", "timerange"};
    static const QStringList oracle{"union", "minus", "prior", "rownum", "level", "intersect", "exists", "case"};
    // SQL also has to refuse the words of the alert language list, so both lists are in use there,
    // about half of the time each.
    const QStringList& words = sql && random.bounded(2) ? oracle : alert;
    QString word = words.at(random.bounded(words.size()));
    for (QChar& c : word) {
        if (random.bounded(2))
            c = c.toUpper();
    }
    // The replacements follow the random change of case. Those for s and i look for the small
    // letter alone, so they may find nothing and leave the word in plain letters, which is a
    // useful case too.
    switch (random.bounded(6)) {
    case 0: word.replace(QRegularExpression("[kK]"), QString(QChar(0x212A))); break;
    case 1: word.replace(QRegularExpression("s"), QString(QChar(0x017F))); break;
    case 2: word.replace(QRegularExpression("i"), QString(QChar(0x0131))); break;
    // Of the words above only "first" contains this pair of letters; the others pass through
    // unchanged.
    case 3:
        word.replace(QRegularExpression("fi", QRegularExpression::CaseInsensitiveOption), QString(QChar(0xFB01)));
        break;
    case 4:
        for (QChar& c : word)
            c = QChar(c.toLower().unicode() - 'a' + 0xFF41);
        break;
    default: break;
    }
    return word;
}
}

void QueryBuildersTest::fillRuleAgainstReference()
{
    QFETCH(bool, sql);

    // Random templates and arguments: every fill is refused, or it reads as the
    // template by a reader written apart from the production one. The seed is
    // printed with every failure and can be set with QUERY_FILL_SEED.
    bool seedRead = true;
    const quint32 seed = qEnvironmentVariableIsSet("QUERY_FILL_SEED") ? qgetenv("QUERY_FILL_SEED").toUInt(&seedRead)
                                                                       : QRandomGenerator::global()->generate();
    // A seed that cannot be read must stop the test. Otherwise the conversion would yield 0 and a
    // failure that someone wants to repeat would run with different data.
    QVERIFY2(seedRead, "QUERY_FILL_SEED is not a number");
    QRandomGenerator random(seed);
    // The pieces are deliberately fragments: single signs, halves of comments and open quotes that
    // form something new when they meet. Markers that are listed twice come up more often. Adding
    // or reordering entries changes what a given seed produces.
    const QStringList sqlPieces{
        "ah", "prio", "el", "x", "A", "O", "R", "_", "n", "N", "q", "nq", "e5", "AND", "OR", "SELECT", "1", "12", "1.5",
        "2e3", ".", "<", ">", "=", "-", "/", "*", "+", ":", "(", ")", "|", "!", "^", ",", "@", "%", "'", "\"", "'abc'",
        "'it''s'", "'%1'", "'a%2b'", "\"col\"", "\"%1\"", "q'[x%1]'", "q'1abc%1'", "q'!%2!'", "n'%1'", "N'x'",
        "-- c%1\n", "-- note", "/* %1 */", "/* c */", "--", "/*", "*/", "%1", "%2", "%3", "%L1", "%1", "%2"};
    const QStringList alertPieces{"_SYS", "_DP", "A", "O", "R", "x", "_", "Sys1:", "pump", ".state", "LIKE", "AND", "1",
                                  "-", "<", ">", "=", "!", "(", ")", ",", "'abc'", "'%1'", "\"%2*\"", "\"x\"",
                                  "'", "%1", "%2", "%3", "%L1", "%1", "%2"};
    // The list mixes values that should pass, such as 5 or el.type_, with ones that depend on
    // their surroundings, such as "-" or "]", and ones that carry query syntax. The empty text is
    // entered twice to give it more weight.
    const QStringList plainArguments{
        "", "", "5", "-5", "+7", "1e5", "1.", ".5", "a", "abc", "R", "S", "DP", "tStart", "a:tStart", "el.type_",
        "Sys1:pump_1.state", "_DP", "x$", "e5", "q", "n", "N", "'", "\"", "a\"b", "x' OR '1'='1", "]", "1", "!", "*/",
        "--", "-", "/", "*", "<", ">", "=", ":", "%2", "a b", "a\nb", "\\", "0) OR (1=1", "'x'", ".state"};
    const QStringList& pieces = sql ? sqlPieces : alertPieces;
    // Two of the four separators are empty, so about half of the pieces are joined directly. That
    // is where tokens can merge.
    const QStringList separators{"", "", " ", "\n"};
    const QString name = sql ? QStringLiteral("oracleWhereAlerts") : QStringLiteral("onlineWhere");
    const QString refusedStart = QStringLiteral("query filter parameter '");
    int taken = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // A template consists of one to seven pieces and gets zero to three arguments, so missing
        // and surplus arguments both occur.
        const int count = 1 + random.bounded(7);
        for (int piece = 0; piece < count; ++piece)
            text += separators.at(random.bounded(separators.size())) + pieces.at(random.bounded(pieces.size()));
        QStringList arguments;
        const int argumentCount = random.bounded(4);
        for (int index = 0; index < argumentCount; ++index) {
            arguments << (random.bounded(4) == 0 ? keywordVariant(random, sql)
                                                 : plainArguments.at(random.bounded(plainArguments.size())));
        }
        QString filled;
        QString error;
        const bool accepted = QueryBuilder::fillQueryTemplate(
            name, text, arguments, sql ? QueryBuilder::SqlTemplate : QueryBuilder::AlertQueryTemplate, filled, error);
        // Template and arguments go into one call of arg() at the end because they contain markers
        // themselves; in further chained calls those would be replaced and the message would show
        // a template that was not used.
        const QString described = QStringLiteral("seed %1, round %2, template [%3], arguments [%4]")
                                      .arg(seed)
                                      .arg(round)
                                      .arg(text, arguments.join("|"));
        if (!accepted) {
            // A refusal is counted and its message is checked, but whether it was justified is not
            // judged here. The fixed rows of templateArguments cover that side.
            ++refused;
            // A refusal names the parameter, or the template when the template
            // itself cannot stand.
            const bool ownName = error == "query filter template " + name + " refused: a quoted name cannot be empty" &&
                                 sql && holdsEmptyQuotedName(text);
            QVERIFY2(ownName || (error.startsWith(refusedStart) && error.contains(" refused for template " + name + ": ")),
                     qPrintable(described + ": " + error));
            continue;
        }
        ++taken;
        // An accepted fill is read again by the reference reader. The message carries the seed,
        // the round and both texts, so a failing case can be turned into a fixed row.
        const QString fault = structureFault(text, arguments, filled, sql);
        QVERIFY2(fault.isEmpty(), qPrintable(described + ", filled [" + filled + "]: " + fault));
    }
    // Both outcomes are common, so that the comparison means something.
    QVERIFY2(taken > 300 && refused > 300,
             qPrintable(QStringLiteral("seed %1: %2 taken, %3 refused").arg(seed).arg(taken).arg(refused)));
}

// The main function is generated without a graphical application, since the tests need none. The
// moc output is included behind it because the class with Q_OBJECT is defined in a source file and
// has no header that would be processed.
QTEST_GUILESS_MAIN(QueryBuildersTest)
#include "tst_querybuilders.moc"
