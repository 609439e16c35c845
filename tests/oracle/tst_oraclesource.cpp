#include "ModelCheck.h"
#include "OracleTestSupport.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "AlarmModelConfiguration.h"
#include "AlarmSourceArchiveOracle.h"
#include "AlarmsModel.h"
#include "OracleRdbSettings.h"
#include "PropertyId.h"
#include "Sim.h"
#include "SysOracleArchive.h"
#include "TestPlant.h"

#include <QAbstractItemModelTester>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

using namespace OracleTestSupport;

namespace
{
const QString accessElement = QStringLiteral("_TovuAdmin.ArchiveAccess");
const QString connectOptions = QStringLiteral("OCI_ATTR_PREFETCH_ROWS=10000;OCI_ATTR_PREFETCH_MEMORY=5000000");
const QString secret = QStringLiteral("s3cr3t-pass");
const QDateTime hour = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);

// A text pattern the statement cannot hold: the source applies it in memory.
const QString pumpTextRule =
    QStringLiteral(R"({"filter": {"valueId": "Text", "textRules": [{"text": "Pump*", "method": "wildcard"}]}})");

// The rows of alerts of pump.a, one second apart, with the texts.
QList<QVariantList> pumpRows(const QStringList& texts, int firstSecond = 0)
{
    QList<QVariantList> rows;
    for (int i = 0; i < texts.size(); ++i) {
        rows << archiveRow(hour.addSecs(firstSecond + i), 0, QStringLiteral("Sys:pump.a"), QStringLiteral("T"),
                           packedElementId(sim::id(QStringLiteral("pump.a"))), texts.at(i));
    }
    return rows;
}

QStringList valves(int first, int count)
{
    QStringList texts;
    for (int i = first; i < first + count; ++i)
        texts << QStringLiteral("Valve %1").arg(i);
    return texts;
}

QStringList repeated(const QString& text, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("%1 %2").arg(text).arg(i);
    return texts;
}

// A result of ten rows with the text: one batch of three comes at once, then a
// row that takes far longer than any test may wait.
void queueSlowAfterOneBatch(const QString& text)
{
    sim::OracleResult result;
    result.rows = pumpRows(repeated(text, 10));
    result.rowDelayMsec = 30000;
    result.slowFromRow = 3;
    sim::addOracleResult(result);
}
}

// Alarm history read from the relational archive through the stand-in driver:
// the query on its pool thread, the batches taken in on the GUI thread with
// back-pressure, the row limit, abort, failures of the database, a query that
// replaces a running one, and the properties that an extension plug-in
// delivers later, merged before the filter in memory decides.
class OracleSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void batchesReachTheModelInOrder();
    void emptyResult();
    void rowLimitOfTheSource();
    void caseInsensitivePatternOnNumbers();
    void limitTellsWhetherItCut_data();
    void limitTellsWhetherItCut();
    void abortDuringSlowFetch();
    void newQueryRightAfterAbort();
    void databaseFailures_data();
    void databaseFailures();
    void secondQueryWhileOneRuns();
    void newQueryWhileTheFinishedRunnableEnds();
    void newFilterWithoutQueryEndsTheRunningOne_data();
    void newFilterWithoutQueryEndsTheRunningOne();
    void pluginPropertiesBeforeTheFilter();
    void delayedFilteringLimitedInMemory();
    void pluginCriteriaBehindTheLimit_data();
    void pluginCriteriaBehindTheLimit();
    void readOnKeepsTheQueryRunning();
    void unattendedQueryEnds_data();
    void unattendedQueryEnds();
    void filterChecksAndBookkeeping();
    void refusedParameterSendsNothing();

private:
    // Access settings with the row limit, the batch size and the waiting batches.
    void setAccess(int maxAlarms, int batchSize, int maxBatches);
    QSharedPointer<AlarmsModel> model(const QStringList& plugins = QStringList());
    // The request of the hour over Sys, with the rule sets as JSON array text.
    SourceAndFilter request(const QString& sets = QString()) const
    {
        return hourRequest(&m_log, {QStringLiteral("Sys")}, sets.isEmpty() ? QStringLiteral("[]") : sets);
    }
    static QStringList texts(const AlarmsModel& alarms);
    // The messages of Warning and Critical.
    QStringList problems() const { return m_log.messages().filter(QRegularExpression(QStringLiteral("^[23]\\|"))); }
    static bool waitForRunnables() { return QThreadPool::globalInstance()->waitForDone(60000); }

    LogCapture m_log;
    QTemporaryDir m_project;
};

void OracleSourceTest::setAccess(int maxAlarms, int batchSize, int maxBatches)
{
    const QJsonObject access{{"connect", "archive-db"}, {"user", "reader"}, {"pass", "ENCODED"},
                             {"maxAlarms", maxAlarms}, {"batchSize", batchSize}, {"maxBatches", maxBatches}};
    QVERIFY(sim::setValue(accessElement, QString::fromUtf8(QJsonDocument(access).toJson(QJsonDocument::Compact))));
    QVERIFY(sim::waitForIdle());
    OracleRdbSettings::getInstance(&m_log)->setPassWord(secret);
    QVERIFY(OracleRdbSettings::getInstance(&m_log)->isFilled());
}

QSharedPointer<AlarmsModel> OracleSourceTest::model(const QStringList& plugins)
{
    AlarmModelConfiguration configuration(&m_log);
    if (!plugins.isEmpty()) {
        const QString json = QStringLiteral(R"({"plugins": [%1]})").arg(plugins.join(QStringLiteral(", ")));
        configuration.m_sourceConfig.parse(QStringList{QStringLiteral("src")},
                                           QJsonDocument::fromJson(json.toUtf8()).object());
    }
    QSharedPointer<AlarmsModel> alarms =
        AlarmsModel::getInstance(configuration, QueryFilterParams(), Constants::ArchiveOracle);
    new QAbstractItemModelTester(alarms.data(), ModelCheck::reporting(), alarms.data());
    return alarms;
}

QStringList OracleSourceTest::texts(const AlarmsModel& alarms)
{
    QStringList result;
    for (int row = 0; row < alarms.rowCount(); ++row)
        result << alarms.getAlarmAtRow(row)->getProperty(PropertyId::Text, Qt::DisplayRole, false).toString();
    return result;
}

void OracleSourceTest::initTestCase()
{
    qRegisterMetaType<Constants::SourceState>();
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    // Queries log much at Debug: the buffer keeps the messages that matter here.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Info);
    QVERIFY(TestPlant::build());
    QVERIFY(sim::setConnectedSystems({1}));
    QVERIFY(sim::addType("_RDBArchive", {{"schema", DYNTEXT_VAR}}) != 0);
    QVERIFY(sim::addDp("_RDBArchive", "_RDBArchive") != 0);
    QVERIFY(sim::setValue(QStringLiteral("_RDBArchive.schema"), QVariant(QStringList{"1:Sys:ARCH", "2:Sys2:ARCH2"})));
    QVERIFY(sim::addType("_TovuAdmin", {{"ArchiveAccess", TEXT_VAR}}) != 0);
    QVERIFY(sim::addDp("_TovuAdmin", "_TovuAdmin") != 0);
    SysOracleArchive::init(&m_log);
    OracleRdbSettings::init(&m_log);
    QVERIFY(sim::waitForIdle());

    QVERIFY(m_project.isValid());
    const QString plugins = m_project.path() + QStringLiteral("/project/bin/plugins/");
    QVERIFY(QDir().mkpath(plugins));
    QVERIFY(QDir().mkpath(m_project.path() + QStringLiteral("/installation/bin")));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/oracle/plugins/OracleExtGamma.so"),
                        plugins + QStringLiteral("OracleExtGamma.so")));
    sim::setProjectPaths({m_project.path() + QStringLiteral("/project/")},
                         m_project.path() + QStringLiteral("/installation/"));
}

void OracleSourceTest::cleanupTestCase()
{
    QVERIFY(waitForRunnables());
    sim::reset();
}

void OracleSourceTest::init()
{
    setAccess(50, 3, 2);
    sim::setOracleAccount(QStringLiteral("reader"), secret);
    m_log.clear();
}

void OracleSourceTest::cleanup()
{
    sim::holdOracleCloses(false);
    // Every query ends and gives its connection back.
    QVERIFY(waitForRunnables());
    QCOMPARE(sim::oracleOpenConnections(), 0);
    // The password reaches the database and nothing else.
    for (const QString& message : m_log.messages())
        QVERIFY2(!message.contains(secret), qPrintable(message));
    QTest::qWait(0);
}

void OracleSourceTest::batchesReachTheModelInOrder()
{
    QList<QVariantList> rows = pumpRows(repeated(QStringLiteral("Pump"), 8));
    // A row without a valid time gives no alarm.
    rows[4][0] = QStringLiteral("2024.05.01 10:00:04");
    sim::OracleResult result;
    result.rows = rows;
    sim::addOracleResult(result);
    const QSharedPointer<AlarmsModel> alarms = model();
    QSignalSpy states(alarms.data(), &AlarmsModel::sourceStateChanged);
    QSignalSpy counts(alarms.data(), &AlarmsModel::sourceCountsChanged);
    const int statementsBefore = sim::oracleStatements().size();

    alarms->applySourceAndFilter(request());
    QCOMPARE(alarms->getSourceState(), Constants::Query);
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);

    QCOMPARE(texts(*alarms), (QStringList{"Pump 0", "Pump 1", "Pump 2", "Pump 3", "Pump 5", "Pump 6", "Pump 7"}));
    for (int row = 0; row < alarms->rowCount(); ++row) {
        const QSharedPointer<AlarmInstance> alarm = alarms->getAlarmAtRow(row);
        QVERIFY(alarm->getIdent().isValid());
        QCOMPARE(alarm->getProperty(PropertyId::Value, Qt::DisplayRole, false), QVariant(1.5));
        QCOMPARE(alarm->getProperty(PropertyId::Direction, Qt::DisplayRole, false), QVariant("CAME"));
    }
    QList<Constants::SourceState> seen;
    for (const QList<QVariant>& state : qAsConst(states)) {
        const Constants::SourceState value = state.at(0).value<Constants::SourceState>();
        if (seen.isEmpty() || seen.last() != value)
            seen << value;
    }
    QCOMPARE(seen, (QList<Constants::SourceState>{Constants::Prepare, Constants::Query, Constants::QueryResult,
                                                  Constants::QueryFinished}));
    // Seven alarms in batches of three: the passed count grows by batch.
    QList<uint> passed;
    for (const QList<QVariant>& count : qAsConst(counts)) {
        if (passed.isEmpty() || passed.last() != count.at(1).toUInt())
            passed << count.at(1).toUInt();
    }
    QCOMPARE(passed, (QList<uint>{0, 3, 6, 7}));
    QCOMPARE(counts.last(), (QList<QVariant>{7u, 7u}));
    const QSharedPointer<AbstractAlarmSource> source = AbstractAlarmSource::getAllInstances().last().toStrongRef();
    QVERIFY(source);
    QCOMPARE(source->getQueryBuilder()->m_rowsRead.load(), 7);
    const QMap<QString, QVariant> statistics = alarms->getSourceStatistics();
    for (const QString& key : {AbstractAlarmSource::StatsKeyQueryPrepare, AbstractAlarmSource::StatsKeyQueryStart,
                               AbstractAlarmSource::StatsKeyQueryData, AbstractAlarmSource::StatsKeyQueryFinish})
        QVERIFY2(statistics.value(key).toDateTime().isValid(), qPrintable(key));
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyOutOfQueryLimit).toUInt(), 0u);

    // One statement, prepared as the builder wrote it, with its bind values.
    const QList<sim::OracleStatement> statements = sim::oracleStatements().mid(statementsBefore);
    QCOMPARE(statements.size(), 1);
    const sim::OracleStatement& statement = statements.first();
    QVERIFY(statement.executed);
    QCOMPARE(statement.text, source->getQueryBuilder()->getQueryText());
    QCOMPARE(statement.databaseName, QStringLiteral("archive-db"));
    QCOMPARE(statement.userName, QStringLiteral("reader"));
    QCOMPARE(statement.connectOptions, connectOptions);
    QCOMPARE(statement.binds, source->getQueryBuilder()->getBindParams());
    QCOMPARE(statement.binds.value(QStringLiteral(":tStart")).toString(), QStringLiteral("2024.05.01 10:00:00.000"));
    QCOMPARE(statement.binds.value(QStringLiteral(":rowLimit")).toUInt(), 50u);
    QCOMPARE(problems(), QStringList{"2|parseQueryResultRow(): invalid date+time resulted from 2024.05.01 10:00:04"});
}

void OracleSourceTest::emptyResult()
{
    sim::addOracleResult(sim::OracleResult());
    const QSharedPointer<AlarmsModel> alarms = model();
    QSignalSpy counts(alarms.data(), &AlarmsModel::sourceCountsChanged);
    alarms->applySourceAndFilter(request());
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QCOMPARE(alarms->rowCount(), 0);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.first(), (QList<QVariant>{0u, 0u}));
    QVERIFY(problems().isEmpty());

    // A filter that starts no query: the finished result no longer stands for the view.
    // The runnable may not have cleared its running flag yet (it does so after marking
    // the query finished): the query is over all the same.
    const QSharedPointer<AbstractAlarmSource> source = AbstractAlarmSource::getAllInstances().last().toStrongRef();
    QVERIFY(source);
    QVERIFY(source->getQueryBuilder()->m_finished);
    source->getQueryBuilder()->m_running = true;
    SourceAndFilter noSystems = request();
    noSystems.systems.clear();
    alarms->applySourceAndFilter(noSystems);
    QCOMPARE(alarms->getSourceState(), Constants::Idle);
}

void OracleSourceTest::rowLimitOfTheSource()
{
    // A filter the statement cannot express: the source limits the rows that pass it.
    setAccess(4, 3, 2);
    sim::OracleResult result;
    result.rows = pumpRows({"Pump 0", "Pump 1", "Valve 2", "Pump 3", "Pump 4", "Pump 5", "Pump 6", "Pump 7"});
    sim::addOracleResult(result);
    const QSharedPointer<AlarmsModel> alarms = model();
    m_log.clear();
    alarms->applySourceAndFilter(
        request('[' + ruleSet({pumpTextRule}) + ']'));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    // Two pass the first batch, three the second: more than four ends the query.
    QCOMPARE(texts(*alarms), (QStringList{"Pump 0", "Pump 1", "Pump 3", "Pump 4", "Pump 5"}));
    QCOMPARE(alarms->getSourceStatistics().value(AbstractAlarmSource::StatsKeyOutOfQueryLimit).toUInt(), 4u);
    QVERIFY(!sim::oracleStatements().last().binds.contains(QStringLiteral(":rowLimit")));
    // It stays finished.
    QTest::qWait(150);
    QCOMPARE(alarms->getSourceState(), Constants::QueryFinished);
    QCOMPARE(alarms->rowCount(), 5);
}

void OracleSourceTest::caseInsensitivePatternOnNumbers()
{
    // A pattern on the priority that does not heed case: the server runs the
    // statement (it refuses a collation on a number column) and the rows arrive.
    sim::OracleResult result;
    result.rows = pumpRows({"Pump 0", "Pump 1"});
    sim::addOracleResult(result);
    const QSharedPointer<AlarmsModel> alarms = model();
    alarms->applySourceAndFilter(hourRequest(
        &m_log, {QStringLiteral("Sys")},
        '[' + ruleSet({R"({"filter": {"valueId": "Priority", "pattern": "1*"}})"}) + ']', false));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QCOMPARE(texts(*alarms), (QStringList{"Pump 0", "Pump 1"}));
    QVERIFY(sim::oracleStatements().last().text.contains(QStringLiteral("(ah.prio  LIKE :Par_pattern_")));
    QVERIFY(problems().isEmpty());
}

void OracleSourceTest::limitTellsWhetherItCut_data()
{
    QTest::addColumn<bool>("inMemory");
    QTest::addColumn<QStringList>("archived");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QStringList>("systems");

    const QStringList six{"Pump 0", "Pump 1", "Pump 2", "Pump 3", "Pump 4", "Pump 5"};
    // The statement stops at the limit of four rows, and the server does not tell
    // whether more waited.
    QTest::newRow("in the statement, over the limit")
        << false << six << QStringList(six.mid(0, 4)) << true << QStringList();
    QTest::newRow("in the statement, at the limit") << false << QStringList(six.mid(0, 4))
                                                    << QStringList(six.mid(0, 4)) << true << QStringList();
    QTest::newRow("in the statement, below the limit") << false << QStringList(six.mid(0, 3))
                                                       << QStringList(six.mid(0, 3)) << false << QStringList();
    // The source counts what passes, in batches of three: more than four passed ends
    // the delivery, and the rows left tell whether the limit cut the answer.
    QTest::newRow("in memory, over the limit") << true << (six + QStringList{"Pump 6", "Pump 7"})
                                               << QStringList(six.mid(0, 6)) << true << QStringList();
    QTest::newRow("in memory, at the limit")
        << true << QStringList{"Pump 0", "Pump 1", "Valve 2", "Pump 3", "Pump 4"}
        << QStringList{"Pump 0", "Pump 1", "Pump 3", "Pump 4"} << false << QStringList();
    QTest::newRow("in memory, below the limit") << true << QStringList(six.mid(0, 3))
                                                << QStringList(six.mid(0, 3)) << false << QStringList();
    // Every alarm that passes is shown: the rows left behind the limit hold none
    // that passes, whether they wait in the queue or are still to be read.
    const QStringList eight{"Pump 0", "Pump 1", "Pump 2", "Pump 3", "Pump 4", "Pump 5", "Pump 6", "Pump 7"};
    QTest::newRow("in memory, over the limit, rows left that do not pass")
        << true << QStringList(eight.mid(0, 5) + valves(5, 4)) << QStringList(eight.mid(0, 5)) << false
        << QStringList();
    QTest::newRow("in memory, over the limit by two, a row left that does not pass")
        << true << (six + valves(6, 1)) << six << false << QStringList();
    QTest::newRow("in memory, at the limit, rows left that do not pass")
        << true << QStringList(six.mid(0, 4) + valves(4, 5)) << QStringList(six.mid(0, 4)) << false << QStringList();
    QTest::newRow("in memory, below the limit, rows left that do not pass")
        << true << QStringList(six.mid(0, 3) + valves(3, 6)) << QStringList(six.mid(0, 3)) << false << QStringList();
    QTest::newRow("in memory, two schemas, over the limit, rows left that do not pass")
        << true << QStringList(eight.mid(0, 5) + valves(5, 3)) << QStringList(eight.mid(0, 5)) << false
        << QStringList{"Sys", "Sys2"};
    // A row that passes after rows that do not: the limit cut the answer.
    QTest::newRow("in memory, over the limit, a row left that passes after some that do not")
        << true << QStringList(eight.mid(0, 5) + valves(5, 3) + QStringList{"Pump 8"})
        << QStringList(eight.mid(0, 5)) << true << QStringList();
    // Behind the limit the source looks at half a limit's worth of rows; those beyond
    // are not read, and since they may pass the limit cut the answer.
    QTest::newRow("in memory, over the limit, more rows left than the read-on looks at")
        << true << QStringList(eight.mid(0, 5) + valves(5, 40)) << QStringList(eight.mid(0, 5)) << true
        << QStringList();
}

void OracleSourceTest::limitTellsWhetherItCut()
{
    QFETCH(bool, inMemory);
    QFETCH(QStringList, archived);
    QFETCH(QStringList, expected);
    QFETCH(bool, cut);
    QFETCH(QStringList, systems);
    setAccess(4, 3, 2);
    sim::OracleResult result;
    result.rows = pumpRows(archived);
    // From the 25th row on the rows come only after longer than the test waits: the
    // query reads that far only when it must.
    result.rowDelayMsec = 30000;
    result.slowFromRow = 24;
    sim::addOracleResult(result);
    const QSharedPointer<AlarmsModel> alarms = model();
    m_log.clear();
    const QString inMemoryFilter = '[' + ruleSet({pumpTextRule}) + ']';
    SourceAndFilter query = request(inMemory ? inMemoryFilter : QString());
    if (!systems.isEmpty())
        query.systems = systems;
    alarms->applySourceAndFilter(query);
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QCOMPARE(texts(*alarms), expected);
    if (!systems.isEmpty())
        QVERIFY(sim::oracleStatements().last().text.contains(QStringLiteral("UNION ALL")));
    const QMap<QString, QVariant> statistics = alarms->getSourceStatistics();
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyLimitReached), QVariant(cut));
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyLimitedSystems).toStringList(), QStringList());
    QCOMPARE(AbstractAlarmSource::describeLimitReached(statistics),
             cut ? QStringLiteral("limit of 4 alarms reached") : QString());
    QStringList warnings = problems();
    warnings.removeAll(QStringLiteral("2|unexpected value filter type for query: textRules"));
    QCOMPARE(warnings, cut ? QStringList{"2|incomplete answer: limit of 4 alarms reached"} : QStringList());
}

void OracleSourceTest::abortDuringSlowFetch()
{
    queueSlowAfterOneBatch(QStringLiteral("Slow"));
    const QSharedPointer<AlarmsModel> alarms = model();
    alarms->applySourceAndFilter(request());
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 3, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(sim::oracleCallsInProgress(), 1, 30000);
    const int interruptedBefore = sim::oracleInterruptedCount();

    QElapsedTimer elapsed;
    elapsed.start();
    alarms->abortSourceQuery();
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryAborted, 30000);
    QVERIFY(waitForRunnables());
    // The fetch in progress was interrupted, not waited for.
    QVERIFY2(elapsed.elapsed() < 15000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(sim::oracleInterruptedCount(), interruptedBefore + 1);
    QTest::qWait(200);
    QCOMPARE(alarms->rowCount(), 3);
    QCOMPARE(alarms->getSourceState(), Constants::QueryAborted);
    // The operator's own abort is no error.
    QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
}

void OracleSourceTest::newQueryRightAfterAbort()
{
    queueSlowAfterOneBatch(QStringLiteral("First"));
    sim::OracleResult second;
    second.rows = pumpRows(repeated(QStringLiteral("Second"), 5), 1000);
    sim::addOracleResult(second);
    const QSharedPointer<AlarmsModel> alarms = model();
    alarms->applySourceAndFilter(request());
    QTRY_COMPARE_WITH_TIMEOUT(sim::oracleCallsInProgress(), 1, 30000);
    const QSharedPointer<AbstractAlarmSource> source = AbstractAlarmSource::getAllInstances().last().toStrongRef();
    const QSharedPointer<QueryBuilder> aborted = source->getQueryBuilder();

    // The aborted runnable may still be running: its builder is not prepared again.
    alarms->abortSourceQuery();
    SourceAndFilter again = request();
    again.name = QStringLiteral("again");
    alarms->applySourceAndFilter(again);
    QVERIFY(source->getQueryBuilder() != aborted);
    QVERIFY(aborted->m_abort);
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QVERIFY(waitForRunnables());
    QTest::qWait(150);
    QCOMPARE(texts(*alarms), repeated(QStringLiteral("Second"), 5));
    QCOMPARE(alarms->getSourceState(), Constants::QueryFinished);
    QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
}

void OracleSourceTest::databaseFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("no listener") << "open" << QStringList{"2|DB connection failed: ORA-12541: TNS:no listener"};
    QTest::newRow("wrong password") << "password"
                                    << QStringList{"2|DB connection failed: ORA-01017: invalid username/password; "
                                                   "logon denied"};
    QTest::newRow("execution") << "exec" << QStringList{"3|Query execution error: ORA-00942: table or view does not exist"};
    QTest::newRow("preparation") << "prepare" << QStringList{"3|Query execution error: ORA-00904: invalid identifier"};
    QTest::newRow("fetch in the middle") << "fetch"
                                         << QStringList{"3|Query fetch error: ORA-03113: end-of-file on communication "
                                                        "channel"};
}

void OracleSourceTest::databaseFailures()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, log);
    sim::OracleResult result;
    result.rows = pumpRows(repeated(QStringLiteral("Pump"), 8));
    if (fault == QLatin1String("open")) {
        sim::failNextOracleOpen(QStringLiteral("ORA-12541: TNS:no listener"));
    } else if (fault == QLatin1String("password")) {
        sim::setOracleAccount(QStringLiteral("reader"), QStringLiteral("another"));
    } else if (fault == QLatin1String("prepare")) {
        sim::failNextOraclePrepare(QStringLiteral("ORA-00904: invalid identifier"));
    } else if (fault == QLatin1String("exec")) {
        result.execError = QStringLiteral("ORA-00942: table or view does not exist");
        sim::addOracleResult(result);
    } else {
        result.failFetchAtRow = 5;
        result.fetchError = QStringLiteral("ORA-03113: end-of-file on communication channel");
        sim::addOracleResult(result);
    }
    const QSharedPointer<AlarmsModel> alarms = model();
    m_log.clear();
    alarms->applySourceAndFilter(request());
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFailed, 30000);
    QVERIFY(waitForRunnables());
    QTest::qWait(150);
    // Reported as failed, never as finished.
    QCOMPARE(alarms->getSourceState(), Constants::QueryFailed);
    QStringList reported = problems();
    // An execution error also shows the statement.
    if (fault == QLatin1String("exec") || fault == QLatin1String("prepare")) {
        QCOMPARE(reported.size(), 2);
        QVERIFY(reported.takeLast().startsWith(QStringLiteral("2|SELECT * FROM")));
    }
    QCOMPARE(reported, log);
}

void OracleSourceTest::secondQueryWhileOneRuns()
{
    queueSlowAfterOneBatch(QStringLiteral("First"));
    sim::OracleResult second;
    second.rows = pumpRows(repeated(QStringLiteral("Second"), 4), 1000);
    sim::addOracleResult(second);
    const QSharedPointer<AlarmsModel> alarms = model();
    alarms->applySourceAndFilter(request());
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 3, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(sim::oracleCallsInProgress(), 1, 30000);
    const QSharedPointer<AbstractAlarmSource> source = AbstractAlarmSource::getAllInstances().last().toStrongRef();
    const QSharedPointer<QueryBuilder> firstBuilder = source->getQueryBuilder();
    const int poolMaximum = QThreadPool::globalInstance()->maxThreadCount();
    const int interruptedBefore = sim::oracleInterruptedCount();

    SourceAndFilter again = request();
    again.name = QStringLiteral("again");
    alarms->applySourceAndFilter(again);
    // The running query gave its builder up to a fresh one.
    QVERIFY(source->getQueryBuilder() != firstBuilder);
    QVERIFY(firstBuilder->m_abort);
    QVERIFY(!firstBuilder->m_running);
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), poolMaximum + 1);
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QVERIFY(waitForRunnables());
    QCOMPARE(sim::oracleInterruptedCount(), interruptedBefore + 1);
    QTest::qWait(150);
    // Nothing of the first query reaches the model after the reset.
    QCOMPARE(texts(*alarms), repeated(QStringLiteral("Second"), 4));
    QCOMPARE(alarms->getSourceState(), Constants::QueryFinished);
    QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
}

void OracleSourceTest::newQueryWhileTheFinishedRunnableEnds()
{
    sim::OracleResult first;
    first.rows = pumpRows(repeated(QStringLiteral("First"), 2));
    sim::addOracleResult(first);
    sim::OracleResult second;
    second.rows = pumpRows(repeated(QStringLiteral("Second"), 4), 1000);
    sim::addOracleResult(second);
    const QSharedPointer<AlarmsModel> alarms = model();
    const QSharedPointer<AbstractAlarmSource> source = AbstractAlarmSource::getAllInstances().last().toStrongRef();
    // The runnable has read every row and marked its query finished, and is still
    // there: it closes its connection.
    sim::holdOracleCloses(true);
    alarms->applySourceAndFilter(request());
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(sim::oracleClosesWaiting(), 1, 30000);
    const QSharedPointer<QueryBuilder> finished = source->getQueryBuilder();
    const QString finishedText = finished->getQueryText();

    alarms->applySourceAndFilter(
        request('[' + ruleSet({R"({"filter": {"valueId": "Priority", "numbers": ">5"}})"}) + ']'));
    // The new query has a builder of its own: whatever the earlier runnable still
    // stores is its own query's, and its builder is not prepared anew under it.
    QVERIFY(source->getQueryBuilder() != finished);
    QVERIFY(finished->m_finished);
    QCOMPARE(finished->getQueryText(), finishedText);
    QVERIFY(source->getQueryBuilder()->getQueryText() != finishedText);
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    sim::holdOracleCloses(false);
    QVERIFY(waitForRunnables());
    QTest::qWait(150);
    QCOMPARE(texts(*alarms), repeated(QStringLiteral("Second"), 4));
    QCOMPARE(alarms->getSourceState(), Constants::QueryFinished);
    QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
}

void OracleSourceTest::newFilterWithoutQueryEndsTheRunningOne_data()
{
    QTest::addColumn<QString>("cause");
    // The state the source reports for the new filter.
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("log");

    const QString refusal = QStringLiteral("query filter parameter '0) OR (1=1' refused for template "
                                           "oracleWhereAlerts: outside a quoted text only a number or a plain name "
                                           "can stand");
    QTest::newRow("no system chosen") << "systems" << int(Constants::QueryAborted) << QStringList();
    QTest::newRow("new password not decoded yet")
        << "password" << int(Constants::QueryAborted)
        << QStringList{"2|archive query is not possible: Missing password for connection to ORACLE archive"};
    QTest::newRow("statement not prepared")
        << "parameter" << int(Constants::Invalid)
        << QStringList{"2|no archive query prepared: " + refusal, "2|prepare query failed: " + refusal};
}

void OracleSourceTest::newFilterWithoutQueryEndsTheRunningOne()
{
    QFETCH(QString, cause);
    QFETCH(int, state);
    QFETCH(QStringList, log);
    // Rows that keep coming for a while, a batch about every 60 ms.
    sim::OracleResult slow;
    slow.rows = pumpRows(repeated(QStringLiteral("First"), 100));
    slow.rowDelayMsec = 20;
    slow.slowFromRow = 3;
    sim::addOracleResult(slow);
    AlarmModelConfiguration configuration(&m_log);
    configuration.m_sourceConfig.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereAlerts(),
                                                      QStringLiteral("ah.prio > %1"));
    const QSharedPointer<AlarmsModel> alarms = AlarmsModel::getInstance(
        configuration, QueryFilterParams{{AlarmSourceConfiguration::oracleWhereAlerts(), {"5"}}},
        Constants::ArchiveOracle);
    new QAbstractItemModelTester(alarms.data(), ModelCheck::reporting(), alarms.data());
    alarms->applySourceAndFilter(request());
    QTRY_VERIFY_WITH_TIMEOUT(alarms->rowCount() > 0, 30000);
    const QSharedPointer<AbstractAlarmSource> source = AbstractAlarmSource::getAllInstances().last().toStrongRef();
    const QSharedPointer<QueryBuilder> running = source->getQueryBuilder();

    SourceAndFilter next = request();
    next.name = QStringLiteral("next");
    if (cause == QLatin1String("password")) {
        // A new encoded password came; the panel has not decoded it yet.
        const QJsonObject access{{"connect", "archive-db"}, {"user", "reader"}, {"pass", "RE-ENCODED"},
                                 {"maxAlarms", 50},         {"batchSize", 3},   {"maxBatches", 2}};
        QVERIFY(sim::setValue(accessElement, QString::fromUtf8(QJsonDocument(access).toJson(QJsonDocument::Compact))));
        QVERIFY(sim::waitForIdle());
        QVERIFY(!OracleRdbSettings::getInstance(&m_log)->isFilled());
    } else if (cause == QLatin1String("parameter")) {
        alarms->setQueryFilterParams(AlarmSourceConfiguration::oracleWhereAlerts(), QStringList{"0) OR (1=1"});
    } else {
        next.systems.clear();
    }
    QSignalSpy states(alarms.data(), &AlarmsModel::sourceStateChanged);
    QSignalSpy inserted(alarms.data(), &QAbstractItemModel::rowsInserted);
    const int statements = sim::oracleStatements().size();
    const int breaks = sim::oracleBreakCount();
    m_log.clear();
    alarms->applySourceAndFilter(next);
    // The view is empty for the new filter, and the earlier query has ended: its
    // database call was interrupted.
    QCOMPARE(alarms->rowCount(), 0);
    QCOMPARE(int(alarms->getSourceState()), state);
    QVERIFY(running->m_abort);
    QVERIFY(!running->m_running);
    QVERIFY2(sim::oracleBreakCount() > breaks, qPrintable(QString::number(sim::oracleBreakCount() - breaks)));
    QVERIFY(waitForRunnables());
    QTest::qWait(200);
    // None of its remaining rows came, and it never reported itself finished.
    QCOMPARE(alarms->rowCount(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(int(alarms->getSourceState()), state);
    for (const QList<QVariant>& reported : qAsConst(states))
        QVERIFY(reported.at(0).value<Constants::SourceState>() != Constants::QueryFinished);
    QCOMPARE(sim::oracleStatements().size(), statements);
    QCOMPARE(problems(), log);
    QVERIFY(source->getFilter().isEqual(next));
}

void OracleSourceTest::pluginPropertiesBeforeTheFilter()
{
    const QString gone = packedElementId(DpIdentifier(1, 4000, 1));
    sim::OracleResult result;
    // The note column of the plug-in follows the basic columns.
    result.rows << archiveRow(hour, 0, "Sys:pump.a", "T", packedElementId(sim::id("pump.a")), "waits") + QVariantList{"1"}
                << archiveRow(hour.addSecs(1), 0, "Sys:gone.a", "T", gone, "deleted, low") + QVariantList{"1"}
                << archiveRow(hour.addSecs(2), 0, "Sys:gone.a", "T", gone, "deleted, high") + QVariantList{"9"}
                << archiveRow(hour.addSecs(3), 0, "Sys:pump.a", "T", packedElementId(sim::id("pump.a")), "waits too")
                       + QVariantList{QVariant()};
    sim::addOracleResult(result);
    const QSharedPointer<AlarmsModel> alarms =
        model({QStringLiteral(R"({"name": "OracleExtGamma", "options": {"source": "ops"}})")});
    m_log.clear();
    // Only the note decides, and the plug-in reads it later for the elements that exist.
    alarms->applySourceAndFilter(
        request('[' + ruleSet({R"({"filter": {"valueId": "GammaNote", "numbers": ">5"}})"}) + ']'));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QCOMPARE(alarms->getSourceStatistics().value(AbstractAlarmSource::StatsKeyDelayedFiltering).toBool(), true);
    QCOMPARE(sim::oracleStatements().last().binds.values().count(QVariant(QStringLiteral("ops"))), 1);
    // A deleted element is decided at once with the row's note; the others waited
    // and got the note "7" from the plug-in.
    QCOMPARE(texts(*alarms), (QStringList{"deleted, high", "waits", "waits too"}));
    QCOMPARE(alarms->getAlarmAtRow(1)->getProperty("GammaNote", Qt::DisplayRole, false), QVariant("7"));
    QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
}

void OracleSourceTest::delayedFilteringLimitedInMemory()
{
    // The statement cannot say which rows pass (the note arrives later): a row
    // limit in the statement would be taken by the oldest rows, here the deleted
    // elements that fail, and no alarm that passes would be read. The source
    // limits the alarms that pass instead, the delayed ones included.
    setAccess(2, 3, 2);
    const QString gone = packedElementId(DpIdentifier(1, 4000, 1));
    sim::OracleResult result;
    for (int row = 0; row < 3; ++row)
        result.rows << archiveRow(hour.addSecs(row), 0, "Sys:gone.a", "T", gone, QStringLiteral("deleted %1").arg(row))
                           + QVariantList{"1"};
    for (int row = 3; row < 9; ++row)
        result.rows << archiveRow(hour.addSecs(row), 0, "Sys:pump.a", "T", packedElementId(sim::id("pump.a")),
                                  QStringLiteral("waits %1").arg(row))
                           + QVariantList{QVariant()};
    sim::addOracleResult(result);
    const QSharedPointer<AlarmsModel> alarms =
        model({QStringLiteral(R"({"name": "OracleExtGamma", "options": {"source": "ops"}})")});
    alarms->applySourceAndFilter(
        request('[' + ruleSet({R"({"filter": {"valueId": "GammaNote", "numbers": ">5"}})"}) + ']'));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QCOMPARE(alarms->getSourceStatistics().value(AbstractAlarmSource::StatsKeyDelayedFiltering).toBool(), true);
    QVERIFY(!sim::oracleStatements().last().binds.contains(QStringLiteral(":rowLimit")));
    QCOMPARE(alarms->getSourceStatistics().value(AbstractAlarmSource::StatsKeyOutOfQueryLimit).toUInt(), 2u);
    // The first batch that takes the passed count over the limit goes on, the rest is dropped.
    QCOMPARE(texts(*alarms), (QStringList{"waits 3", "waits 4", "waits 5"}));
    QCOMPARE(problems(), QStringList{"2|incomplete answer: limit of 2 alarms reached"});
}

void OracleSourceTest::pluginCriteriaBehindTheLimit_data()
{
    QTest::addColumn<int>("maxAlarms");
    // The texts of the rows in order; "gone " marks a row of an element that no
    // longer exists, decided at once with its note 9, the others wait for the
    // plug-in's note 7. Both notes pass, the text decides.
    QTest::addColumn<QStringList>("archived");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("cut");

    const QStringList pumps{"Pump 0", "Pump 1", "Pump 2"};
    QTest::newRow("rows behind the limit that the text rejects")
        << 2 << (pumps + valves(3, 3)) << pumps << false;
    QTest::newRow("a row behind the limit that passes once its note is in")
        << 2 << (pumps + valves(3, 2) + QStringList{"Pump 5"}) << pumps << true;
    QTest::newRow("a row waiting at the limit that the text rejects")
        << 1 << QStringList{"gone Pump 0", "gone Pump 1", "Valve 2", "Valve 3"} << QStringList{"Pump 0", "Pump 1"}
        << false;
    QTest::newRow("a row waiting at the limit that passes once its note is in")
        << 1 << QStringList{"gone Pump 0", "gone Pump 1", "Pump 2", "Valve 3"} << QStringList{"Pump 0", "Pump 1"}
        << true;
}

void OracleSourceTest::pluginCriteriaBehindTheLimit()
{
    QFETCH(int, maxAlarms);
    QFETCH(QStringList, archived);
    QFETCH(QStringList, expected);
    QFETCH(bool, cut);
    setAccess(maxAlarms, 3, 2);
    const QString gone = packedElementId(DpIdentifier(1, 4000, 1));
    sim::OracleResult result;
    for (int row = 0; row < archived.size(); ++row) {
        QString text = archived.at(row);
        if (text.startsWith(QLatin1String("gone "))) {
            text.remove(0, 5);
            result.rows << archiveRow(hour.addSecs(row), 0, "Sys:gone.a", "T", gone, text) + QVariantList{"9"};
        } else {
            result.rows << archiveRow(hour.addSecs(row), 0, "Sys:pump.a", "T", packedElementId(sim::id("pump.a")), text)
                               + QVariantList{QVariant()};
        }
    }
    sim::addOracleResult(result);
    const QSharedPointer<AlarmsModel> alarms =
        model({QStringLiteral(R"({"name": "OracleExtGamma", "options": {"source": "ops"}})")});
    QSignalSpy states(alarms.data(), &AlarmsModel::sourceStateChanged);
    m_log.clear();
    alarms->applySourceAndFilter(request(
        '[' + ruleSet({R"({"filter": {"valueId": "GammaNote", "numbers": ">5"}})", pumpTextRule}) + ']'));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QCOMPARE(texts(*alarms), expected);
    QCOMPARE(alarms->getSourceStatistics().value(AbstractAlarmSource::StatsKeyLimitReached), QVariant(cut));
    QStringList warnings = problems();
    warnings.removeAll(QStringLiteral("2|unexpected value filter type for query: textRules"));
    const QString warning = QStringLiteral("2|incomplete answer: limit of %1 alarms reached").arg(maxAlarms);
    QCOMPARE(warnings, cut ? QStringList{warning} : QStringList());
    // Late notes of rows that no longer wait change nothing: the query finished once.
    QVERIFY(waitForRunnables());
    QVERIFY(sim::waitForIdle());
    QCoreApplication::sendPostedEvents();
    int finished = 0;
    for (const QList<QVariant>& state : qAsConst(states))
        finished += state.at(0).value<Constants::SourceState>() == Constants::QueryFinished ? 1 : 0;
    QCOMPARE(finished, 1);
}

void OracleSourceTest::readOnKeepsTheQueryRunning()
{
    // Behind the limit the source still reads, and says so with the state in which
    // the panel shows its busy indicator and abort button; the reading is aborted as
    // any other.
    setAccess(4, 3, 2);
    sim::OracleResult result;
    result.rows = pumpRows(repeated(QStringLiteral("Pump"), 5) + valves(5, 4));
    result.rowDelayMsec = 30000;
    result.slowFromRow = 7;
    sim::addOracleResult(result);
    const QSharedPointer<AlarmsModel> alarms = model();
    alarms->applySourceAndFilter(request('[' + ruleSet({pumpTextRule}) + ']'));
    QTRY_COMPARE_WITH_TIMEOUT(texts(*alarms), repeated(QStringLiteral("Pump"), 5), 30000);
    QCOMPARE(alarms->getSourceState(), Constants::QueryResult);
    alarms->abortSourceQuery();
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryAborted, 30000);
    QCOMPARE(alarms->getSourceStatistics().value(AbstractAlarmSource::StatsKeyLimitReached), QVariant(false));
    QCOMPARE(alarms->rowCount(), 5);
}

void OracleSourceTest::unattendedQueryEnds_data()
{
    QTest::addColumn<bool>("sourceGone");

    QTest::newRow("model gone") << false;
    QTest::newRow("source gone") << true;
}

void OracleSourceTest::unattendedQueryEnds()
{
    QFETCH(bool, sourceGone);
    // Far more rows than may wait in the queue.
    sim::OracleResult result;
    result.rows = pumpRows(repeated(QStringLiteral("Pump"), 60));
    sim::addOracleResult(result);
    QSharedPointer<AlarmsModel> alarms = model();
    QSharedPointer<AbstractAlarmSource> source = AbstractAlarmSource::getAllInstances().last().toStrongRef();
    alarms->applySourceAndFilter(request());
    // No tick runs meanwhile: the runnable fills the queue and waits for room.
    QDeadlineTimer deadline(30000);
    while (source->getQueryBuilder()->getQueueSize() < 3 && !deadline.hasExpired())
        QThread::msleep(5);
    QCOMPARE(source->getQueryBuilder()->getQueueSize(), 3);
    QThread::msleep(120);
    QCOMPARE(source->getQueryBuilder()->getQueueSize(), 3);
    alarms.reset();
    if (sourceGone) {
        source.reset();
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFailed, 30000);
        QVERIFY(m_log.messages().contains(QStringLiteral("2|slot timerTick(): no target model found")));
    }
    // Nobody takes the batches: the runnable stops instead of waiting for ever.
    QVERIFY(waitForRunnables());
}

void OracleSourceTest::filterChecksAndBookkeeping()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const QSharedPointer<AbstractAlarmSource> source = AbstractAlarmSource::getAllInstances().last().toStrongRef();
    SourceAndFilter noSystems = request();
    noSystems.systems.clear();
    QCOMPARE(source->validateFilter(noSystems), QStringLiteral("neither system(s) nor DP(s) are selected"));
    SourceAndFilter noContainer(&m_log, QStringLiteral("none"));
    noContainer.reset();
    QCOMPARE(source->validateFilter(noContainer), QStringLiteral("INTERNAL: request to execute query without filter"));
    QCOMPARE(source->validateFilter(request()), QString());

    // No names to query: the filter is taken, nothing starts.
    const int statements = sim::oracleStatements().size();
    alarms->applySourceAndFilter(noSystems);
    QCOMPARE(alarms->getSourceState(), Constants::Idle);
    QVERIFY(source->getFilter().isEqual(noSystems));
    // A filter the builder cannot prepare.
    SourceAndFilter unknown = request('[' + ruleSet({R"({"filter": {"valueId": "Priority", "numbers": ">50"}})"}) + ']');
    unknown.systems = QStringList{QStringLiteral("Nowhere")};
    const QStringList warnings = source->tryFilter(unknown);
    QVERIFY(!warnings.isEmpty());
    QCOMPARE(warnings.last(), QStringLiteral("no archive schema known for systems Nowhere"));
    QCOMPARE(sim::oracleStatements().size(), statements);

    QVERIFY(source->connectToSystem(alarms.data(), QStringLiteral("Sys")));
    QVERIFY(source->connectToSystem(alarms.data(), QStringLiteral("Sys")));
    QCOMPARE(source->getConnectedSystems(), QStringList{QStringLiteral("Sys")});
    QVERIFY(source->disconnectFromSystem(alarms.data(), QStringLiteral("Sys")));
    QVERIFY(source->getConnectedSystems().isEmpty());
    m_log.clear();
    QVERIFY(!source->connectToDps(alarms.data(), QStringList{QStringLiteral("pump")}));
    QCOMPARE(problems(), QStringList{"2|AlarmSourceArchiveOracle::connectToDps(): not implemented yet"});
}

void OracleSourceTest::refusedParameterSendsNothing()
{
    AlarmModelConfiguration configuration(&m_log);
    configuration.m_sourceConfig.m_queryFilter.insert(AlarmSourceConfiguration::oracleWhereAlerts(),
                                                      QStringLiteral("ah.prio > %1"));
    const QSharedPointer<AlarmsModel> alarms =
        AlarmsModel::getInstance(configuration, QueryFilterParams(), Constants::ArchiveOracle);
    const int statements = sim::oracleStatements().size();

    // A parameter that would be SQL syntax: the statement is not prepared, nothing is sent.
    alarms->setQueryFilterParams(AlarmSourceConfiguration::oracleWhereAlerts(), QStringList{"0) OR (1=1"});
    alarms->applySourceAndFilter(request());
    QCOMPARE(alarms->getSourceState(), Constants::Invalid);
    const QString reason = QStringLiteral("query filter parameter '0) OR (1=1' refused for template "
                                          "oracleWhereAlerts: outside a quoted text only a number or a plain name "
                                          "can stand");
    QCOMPARE(problems(), (QStringList{"2|no archive query prepared: " + reason, "2|prepare query failed: " + reason}));
    QCOMPARE(sim::oracleStatements().size(), statements);

    // A number is taken into the statement.
    sim::addOracleResult(sim::OracleResult());
    alarms->setQueryFilterParams(AlarmSourceConfiguration::oracleWhereAlerts(), QStringList{"50"});
    alarms->applySourceAndFilter(request());
    QTRY_COMPARE_WITH_TIMEOUT(alarms->getSourceState(), Constants::QueryFinished, 30000);
    QCOMPARE(sim::oracleStatements().size(), statements + 1);
    QVERIFY(sim::oracleStatements().last().text.contains(QStringLiteral("\n AND (ah.prio > 50)")));
}

QTEST_GUILESS_MAIN(OracleSourceTest)
#include "tst_oraclesource.moc"
