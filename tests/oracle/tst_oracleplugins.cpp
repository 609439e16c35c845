/*
 * Checks the Oracle alarm query that results when plug-in translators join the filter chain. Setup
 * simulates one system with an archive data point and copies the plug-in libraries into a
 * temporary project. Each test then fills a configuration with plug-in entries and either walks
 * the translator chain itself or lets a query builder prepare a statement. Statement text, binds,
 * counters and log are compared with fixed expectations. The log is shared by all tests, so it is
 * emptied before the calls whose messages count.
 */
#include "OracleTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmSourceConfiguration.h"
#include "OracleCriteriaBuilder.h"
#include "OracleValueFilter.h"
#include "QueryBuilderOracle.h"
#include "Sim.h"
#include "SysOracleArchive.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <typeinfo>

using namespace OracleTestSupport;

namespace
{
// The quotes make a difference visible: this text may appear only as a bind value, and if it were
// written into the statement, the comparisons of text and binds would fail.
const QString alphaSource = QStringLiteral("ops' OR '1'='1");
const QString betaSource = QStringLiteral("maint");

// The configuration entry of a test plug-in; without source, the plug-in has no
// source of notes.
QString pluginEntry(const QString& name, const QString& source)
{
    // An empty source leaves out the whole "options" object rather than writing an empty string
    // into it.
    if (source.isEmpty())
        return QStringLiteral(R"({"name": "%1"})").arg(name);
    // Going through QJsonObject escapes the source, so quotes or backslashes in it keep the entry
    // valid JSON. The name is inserted as it is and must not need escaping.
    QJsonObject options{{"source", source}};
    return QStringLiteral(R"({"name": "%1", "options": %2})")
        .arg(name, QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact)));
}

// The part of a statement behind the alert query's "WHERE 1 = 1".
QString mainWhere(const QString& statement)
{
    // Both markers must occur in the statement. The result is the text between them; without
    // conditions they adjoin, the length is 0 and the empty result compares equal to the QString()
    // of the data rows.
    const QString start = QStringLiteral("\n  WHERE 1 = 1\n");
    const int from = statement.indexOf(start) + start.size();
    return statement.mid(from, statement.indexOf(QStringLiteral("\n)\n)\nORDER BY ts_full")) - from);
}
}

// Relational-archive queries with the translators of real extension plug-ins in
// the chain: the chain's order, the tables and columns the plug-ins add, and the
// conditions they write or leave to the translators behind them.
class OraclePluginsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void chainOrder_data();
    void chainOrder();
    void filtersThroughPlugins_data();
    void filtersThroughPlugins();
    void wholeStatement();
    void pluginWithoutItems();

private:
    // A configuration of the source "src" with the plug-in entries, whose
    // property sources exist, so that the plug-ins take part in the chains.
    void configure(AlarmSourceConfiguration& configuration, const QStringList& entries);
    // One include set with the filters, over Sys1 in a fixed hour.
    SourceAndFilter request(const QStringList& filters) const;

    // Owns the temporary project tree with the copied plug-ins and removes it when the test object
    // is destroyed, so it has to outlive every test that loads from it.
    QTemporaryDir m_project;
    // Handed out by pointer to the archive, the configurations and the requests, so messages from
    // all of them end up here.
    LogCapture m_log;
};

// Joins the entries into one "plugins" array, so their order in the list is the configured order.
// A failing QVERIFY marks the test as failed but returns only from this helper; the calling test
// goes on.
void OraclePluginsTest::configure(AlarmSourceConfiguration& configuration, const QStringList& entries)
{
    const QString json = QStringLiteral(R"({"plugins": [%1]})").arg(entries.join(QStringLiteral(", ")));
    QVERIFY(configuration.parse(QStringList{QStringLiteral("src")}, QJsonDocument::fromJson(json.toUtf8()).object()));
    // Called for its effect, the result is dropped. It has to come before the loop, which requires
    // each plug-in to be active.
    configuration.getAllAlarmProps();
    for (const SourcePluginConfig& plugin : configuration.getPlugins())
        QVERIFY2(plugin.isActive(), qPrintable(plugin.getName()));
}

// The filters become rules of a single set, and the brackets make that set the only element of a
// JSON array. Several filters are therefore combined with AND, as the whole-statement test shows.
SourceAndFilter OraclePluginsTest::request(const QStringList& filters) const
{
    return hourRequest(&m_log, {QStringLiteral("Sys1")}, '[' + ruleSet(filters) + ']');
}

void OraclePluginsTest::initTestCase()
{
    sim::reset();
    QVERIFY(sim::addSystem(1, "Sys1", true));
    QVERIFY(sim::setConnectedSystems({1}));
    QVERIFY(sim::addType("_RDBArchive", {{"schema", DYNTEXT_VAR}}) != 0);
    QVERIFY(sim::addDp("_RDBArchive", "_RDBArchive") != 0);
    // ARCH and REMOTE come back in the expected statement as the qualifiers of each joined table,
    // as in ARCH.beta_notes@REMOTE. The value is set before the archive is initialised.
    QVERIFY(sim::setValue(QStringLiteral("_RDBArchive.schema"), QVariant(QStringList{"1:Sys1:ARCH@REMOTE"})));
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    SysOracleArchive::init(&m_log);
    QVERIFY(sim::waitForIdle());

    QVERIFY(m_project.isValid());
    const QString plugins = m_project.path() + QStringLiteral("/project/bin/plugins/");
    QVERIFY(QDir().mkpath(plugins));
    QVERIFY(QDir().mkpath(m_project.path() + QStringLiteral("/installation/bin")));
    // QFile::copy does not overwrite and returns false if the target exists, which cannot happen
    // in the fresh directory. The libraries must lie in oracle/plugins beside the test executable.
    for (const QString& name : {QStringLiteral("OracleExtAlpha.so"), QStringLiteral("OracleExtBeta.so")})
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/oracle/plugins/") + name,
                            plugins + name));
    // The project path is set only after the plug-ins are in place; the installation directory has
    // an empty bin, so the copies in the project are the only ones below these two paths.
    sim::setProjectPaths({m_project.path() + QStringLiteral("/project/")},
                         m_project.path() + QStringLiteral("/installation/"));
}

void OraclePluginsTest::cleanupTestCase()
{
    sim::reset();
}

// Qt Test calls this before each data row too, so no row sees the messages of the one before.
void OraclePluginsTest::init()
{
    m_log.clear();
}

void OraclePluginsTest::chainOrder_data()
{
    QTest::addColumn<QStringList>("plugins");
    // The alias of the table each translator joins, in chain order.
    QTest::addColumn<QStringList>("aliases");

    // The plug-in configured last stands first in the chain: Alpha, Beta in the configuration
    // gives the joins beta, alpha.
    QTest::newRow("Alpha, then Beta") << QStringList{"OracleExtAlpha", "OracleExtBeta"}
                                      << QStringList{"beta", "alpha"};
    QTest::newRow("Beta, then Alpha") << QStringList{"OracleExtBeta", "OracleExtAlpha"}
                                      << QStringList{"alpha", "beta"};
    QTest::newRow("Alpha alone") << QStringList{"OracleExtAlpha"} << QStringList{"alpha"};
}

// Builds the items of each translator in chain order and collects the aliases it adds to its own
// source list. The last translator is compared by exact type, because a plug-in's class derived
// from OracleValueFilter would satisfy a mere cast.
void OraclePluginsTest::chainOrder()
{
    QFETCH(QStringList, plugins);
    QFETCH(QStringList, aliases);

    QStringList entries;
    // Any text will do as the source, but it must not be empty: Alpha refuses to build its items
    // without one.
    for (const QString& plugin : plugins)
        entries << pluginEntry(plugin, QStringLiteral("s"));
    AlarmSourceConfiguration configuration(&m_log);
    configure(configuration, entries);
    OracleCriteriaBuilder root(configuration, QueryBuilderOracle::getBasicQueryItems());
    const QueryValueFilterChain<OracleValueFilter> chain = configuration.getOracleCriteriaPlugins(&root);
    // One more than the plug-ins, for the built-in translator at the end.
    QCOMPARE(chain.size(), aliases.size() + 1);
    QStringList joined;
    for (const QSharedPointer<OracleValueFilter>& translator : chain) {
        QString error;
        QVERIFY(translator->buildQueryItems(error));
        for (const OracleCriteriaData::ExtraSource& source : translator->m_alertSources)
            joined << source.alias;
    }
    QCOMPARE(joined, aliases);
    // The built-in translator comes last and joins nothing.
    QVERIFY(typeid(*chain.last()) == typeid(OracleValueFilter));
    QVERIFY(chain.last()->m_alertSources.isEmpty());
}

void OraclePluginsTest::filtersThroughPlugins_data()
{
    QTest::addColumn<QString>("filter");
    // The conditions behind the alert query's "WHERE 1 = 1", and the binds of
    // the filter, with the parameters renamed in order of appearance; :P1 and
    // :P2 are the sources of the joins of Beta and Alpha.
    QTest::addColumn<QString>("where");
    // Only the binds from :P3 on; the test puts the two join sources in front.
    QTest::addColumn<QStringList>("binds");
    // Expected number of filters counted by the builder. A filter that yields no condition in the
    // statement counts 0, one with a merely wider condition still counts 1.
    QTest::addColumn<int>("filterCount");
    QTest::addColumn<bool>("delayed");
    // True stands for a client limit of 0. In these rows that holds only where the conditions
    // express the filter completely; with a wider or missing condition the client keeps a limit,
    // since rows may still drop out after reading.
    QTest::addColumn<bool>("statementLimit");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("log");

    const QStringList none;
    const QString laterText = QStringLiteral("AlphaNote filtered once the notes are read");
    QTest::newRow("Beta's property: the first translator")
        << R"({"filter": {"valueId": "BetaNote", "singleValue": {"QString": "O'Brien --;"}}})"
        << "AND \n(\n((UPPER(beta.note) = UPPER(:P3)))\n)" << QStringList{":P3=O'Brien --;(QString)"} << 1 << false
        << true << none << none;
    // The value is compared for equality, so % and _ are ordinary characters here and reach the
    // bind unchanged.
    QTest::newRow("Alpha's property: passed on by Beta")
        << R"({"filter": {"valueId": "AlphaNote", "singleValue": {"QString": "100%_x"}}})"
        << "AND \n(\n((UPPER(alpha.note) = UPPER(:P3)))\n)" << QStringList{":P3=100%_x(QString)"} << 1 << false
        << true << none << none;
    // The * of the pattern becomes % in the bind value, so Pump* is bound as Pump%, and the
    // comparison is a LIKE without UPPER.
    QTest::newRow("pattern on Alpha's column: the built-in translator")
        << R"({"filter": {"valueId": "AlphaNote", "pattern": "Pump*"}})" << "AND \n(\n(((alpha.note  LIKE :P3)))\n)"
        << QStringList{":P3=Pump%(QString)"} << 1 << false << true << none << none;
    // The number test cannot be expressed on the text column, so the statement only excludes empty
    // notes. The comparison >5 follows in memory, which the warning announces.
    QTest::newRow("numbers on Alpha's column: wider, and in memory")
        << R"({"filter": {"valueId": "AlphaNote", "numbers": ">5"}})" << "AND \n(\n((alpha.note IS NOT NULL))\n)"
        << none << 1 << true << false << QStringList{laterText} << none;
    // Unlike the numbers row, this one writes no condition at all: the filter count stays 0 and no
    // warning is given, yet filtering is still delayed.
    QTest::newRow("date on Alpha's column: in memory alone")
        << R"({"filter": {"valueId": "AlphaNote", "date": {"date1": "2024.03.01 00:00:00.000", "method": "before"}}})"
        << QString() << none << 0 << true << false << none << none;
    QTest::newRow("built-in property: through both plug-ins")
        << R"({"filter": {"valueId": "Priority", "numbers": ">50"}})" << "AND \n(\n(((ah.prio > :P3)))\n)"
        << QStringList{":P3=50(double)"} << 1 << false << true << none << none;
    // Each plug-in walks the chain behind it, so the built-in translator is asked twice.
    QTest::newRow("kind no translator knows")
        << R"({"filter": {"valueId": "Text", "textRules": [{"text": "Pump*", "method": "wildcard"}]}})" << QString()
        << none << 0 << false << false << none
        << QStringList{"2|unexpected value filter type for query: textRules",
                       "2|unexpected value filter type for query: textRules"};
    // Every translator of the inner chain that converts the alternative adds one.
    QTest::newRow("fixed multi on Alpha's column")
        << R"({"fixedMultiFilter": [{"fixedFilter": {"kind": "Pump", "include": true, "filter":
              {"valueId": "AlphaNote", "singleValue": {"QString": "pump"}}}}]})"
        << "AND \n(\n((((UPPER(alpha.note) = UPPER(:P3))) OR ((alpha.note = :P4))))\n)"
        << QStringList{":P3=pump(QString)", ":P4=pump(QString)"} << 1 << false << true << none << none;
}

// Runs one filter through both plug-ins and checks what reached the statement, what was left for
// later and what was reported.
void OraclePluginsTest::filtersThroughPlugins()
{
    QFETCH(QString, filter);
    QFETCH(QString, where);
    QFETCH(QStringList, binds);
    QFETCH(int, filterCount);
    QFETCH(bool, delayed);
    QFETCH(bool, statementLimit);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, log);

    AlarmSourceConfiguration configuration(&m_log);
    // Alpha is configured first, so Beta leads the chain and its join takes :P1, Alpha's takes
    // :P2.
    configure(configuration, {pluginEntry("OracleExtAlpha", alphaSource), pluginEntry("OracleExtBeta", betaSource)});
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    const SourceAndFilter selection = request({filter});
    // Drops what configuring and building the request may have logged, so that only messages of
    // prepareQuery are compared below.
    m_log.clear();
    QStringList collected;
    QVERIFY(builder.prepareQuery(selection, QString(), collected));

    // Numbering the parameters by appearance makes text and binds independent of the names the
    // builder generates.
    const Renamed renamed = renameParameters(builder.getQueryText(), builder.getBindParams());
    QCOMPARE(mainWhere(renamed.text), where);
    // Keeps the numbered parameters and leaves out the fixed ones such as :rowLimit or :tStart,
    // which the whole-statement test covers.
    QCOMPARE(renamed.binds.filter(QRegularExpression("^:P[0-9]+=")),
             QStringList({":P1=" + betaSource + "(QString)", ":P2=" + alphaSource + "(QString)"}) + binds);
    QCOMPARE(builder.m_queryFilterCount, filterCount);
    QCOMPARE(builder.m_delayedPostFiltering, delayed);
    QCOMPARE(builder.m_clientLimit == 0, statementLimit);
    QCOMPARE(collected, warnings);
    // Only entries with the prefix 2 or 3 are compared; messages of other levels may come and go
    // without failing a row.
    QCOMPARE(m_log.messages().filter(QRegularExpression("^[23]\\|")), log);
}

// Compares the complete text and all binds for two filters, one on a plug-in's column and one on a
// built-in column, which share one pair of parentheses joined by AND.
void OraclePluginsTest::wholeStatement()
{
    AlarmSourceConfiguration configuration(&m_log);
    configure(configuration, {pluginEntry("OracleExtAlpha", alphaSource), pluginEntry("OracleExtBeta", betaSource)});
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    const SourceAndFilter selection =
        request({R"({"filter": {"valueId": "AlphaNote", "singleValue": {"QString": "pump 1"}}})",
                 R"({"filter": {"valueId": "Priority", "numbers": ">50"}})"});
    QStringList warnings;
    QVERIFY(builder.prepareQuery(selection, QString(), warnings));
    QCOMPARE(warnings, QStringList());

    // The plug-ins' tables and columns, qualified like the archive's own tables,
    // in chain order; every outside text is a bind parameter.
    const QString expected = sys1Statement(
        "ARCH", "REMOTE", "\n,      beta.note as beta_note\n,      alpha.note as alpha_note",
        "LEFT JOIN ARCH.beta_notes@REMOTE beta\n     ON beta.element_id = ah.element_id AND beta.ts = ah.ts"
        " AND beta.source = :P1\n"
        "LEFT JOIN ARCH.alpha_notes@REMOTE alpha\n     ON alpha.element_id = ah.element_id AND alpha.ts = ah.ts"
        " AND alpha.source = :P2\n",
        "AND \n(\n((UPPER(alpha.note) = UPPER(:P3)) AND ((ah.prio > :P4)))\n)");
    const Renamed renamed = renameParameters(builder.getQueryText(), builder.getBindParams());
    QCOMPARE(renamed.text, expected);
    // The binds are expected in the order of their names, not of their use in the statement.
    QCOMPARE(renamed.binds,
             QStringList({":P1=maint(QString)", ":P2=ops' OR '1'='1(QString)", ":P3=pump 1(QString)",
                          ":P4=50(double)", ":rowLimit=50000(uint)", ":sysName1=Sys1:%(QString)",
                          ":tEnd=2024.05.01 11:00:01.000(QString)", ":tStart=2024.05.01 10:00:00.000(QString)"}));
    // The plug-ins' columns are read into their properties like the basic ones.
    QCOMPARE(builder.m_queryItems.size(), 28);
    // The plug-ins' items follow the 26 others, at indexes 0 to 25, in chain order, so Beta's
    // comes before Alpha's.
    QCOMPARE(builder.m_queryItems.at(26).propertyId, QStringLiteral("BetaNote"));
    QCOMPARE(builder.m_queryItems.at(27).propertyId, QStringLiteral("AlphaNote"));
    QCOMPARE(builder.m_queryFilterCount, 2);
}

void OraclePluginsTest::pluginWithoutItems()
{
    // A translator that cannot add its joins stops the query; no statement is produced.
    AlarmSourceConfiguration configuration(&m_log);
    // Alpha without a source is still active, as configure() checks; it fails only when its items
    // are built. The filter below concerns a built-in property, so the failure does not depend on
    // Alpha's column being used.
    configure(configuration, {pluginEntry("OracleExtAlpha", QString()), pluginEntry("OracleExtBeta", betaSource)});
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    const SourceAndFilter selection = request({R"({"filter": {"valueId": "Priority", "numbers": ">50"}})"});
    m_log.clear();
    QStringList warnings;
    QVERIFY(!builder.prepareQuery(selection, QString(), warnings));
    const QString error = QStringLiteral("OracleExtAlpha: no source of notes configured");
    // The same error is expected in three places: as the error text, behind a prefix in place of
    // the statement, and in the log with level 3.
    QCOMPARE(builder.getErrorText(), error);
    QCOMPARE(builder.getQueryText(), "INTERNAL: no query prepared: " + error);
    QVERIFY(builder.getBindParams().isEmpty());
    QVERIFY(m_log.messages().contains("3|" + error));
}

// Creates a QCoreApplication without a GUI, which applicationDirPath() in the setup needs. The moc
// include below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(OraclePluginsTest)
#include "tst_oracleplugins.moc"
