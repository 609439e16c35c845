/*
 * Exercises the alarm source base through TestProjectSource, whose filter, connected systems and
 * recorded calls the tests can set and read. The tests of the base build a source and its target
 * models directly, which leaves the registry untouched; the registry tests go through
 * getInstance() and hold the strong pointers themselves. States, counts and alarm batches run from
 * the source to its targets, and signal spies on the models show what arrived. The registry
 * belongs to the whole process, so each test has to start and end with it empty, and the captured
 * log is cleared before each one.
 */
#include "TestPlant.h"
#include "QueryTestSupport.h"
#include "ArchiveTimeLimits.h"
#include "EmptyPluginProject.h"
#include "TestProjectSource.h"
#include "ZoneScope.h"

#include "AlarmsModel.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QtTest>

using namespace QueryTestSupport;

// Lets a QVariant carry the state, which value<Constants::SourceState>() needs when a test reads
// it out of a recorded signal.
Q_DECLARE_METATYPE(Constants::SourceState)

// The source base (targets, state, counts, batches, final filter, archive query
// parameters) and the process-wide registry that lets models share sources.
class AlarmSourcesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase() runs once, while init() and cleanup() run
    // around each test function and around each row of one that has a _data() partner.
    void initTestCase();
    void init();
    void cleanup();

    void constructionAndStatistics();
    void stateAndCountsReachLiveTargets();
    void batchesServeTheNewestTargetFirst();
    void addAndRemoveTargets();
    void oracleSourceServesOneModel();
    void targetSearches();
    void validateArchiveQueryParms_data();
    void validateArchiveQueryParms();
    void finalFilter();
    void queryFilterParamsReconnect();

    void registrySharesCompatibleSources();
    void registryModes();
    void destroyedSourcesLeaveTheRegistry();

private:
    // Builds the source with new and not through getInstance(), so it does not enter the registry;
    // registryModes() has to append its source by hand. The returned pointer is the owner, and the
    // source dies with its last copy.
    QSharedPointer<TestProjectSource> source(Constants::SourceMode mode = Constants::Online)
    {
        return QSharedPointer<TestProjectSource>(new TestProjectSource(AlarmSourceConfiguration(&m_log), mode));
    }
    // The blocking time is part of what getTarget() compares, so two models made with 0 and 5 are
    // told apart while two made with 0 count as equal.
    QSharedPointer<AlarmsModel> model(quint16 blockingTime = 0)
    {
        AlarmModelConfiguration configuration(&m_log);
        configuration.m_blockingTime = blockingTime;
        return QSharedPointer<AlarmsModel>(new AlarmsModel(configuration, nullptr));
    }
    // A came alarm of element a that waits for its acknowledgement.
    QSharedPointer<AlarmInstance> alarm(int second, int priority = 1)
    {
        // The identity is made of the element, the second and a fixed 0. Two calls with the same
        // second therefore give two objects with one identity, which finalFilter() uses to provoke
        // a duplicate.
        QSharedPointer<AlarmInstance> result(new AlarmInstance(
            &m_log, AlarmIdent(sim::id("pump.a:_alert_hdl.."), QDateTime::fromSecsSinceEpoch(second), 0),
            Constants::Online));
        result->setProperty(PropertyId::Direction, true, Qt::EditRole, false);
        result->setProperty(PropertyId::Ackable, true, Qt::DisplayRole, false);
        result->setProperty(PropertyId::Priority, priority, Qt::DisplayRole, false);
        return result;
    }
    // Packs alarms as updateAlarms() takes them, keyed by identity. Inserting replaces an entry
    // with the same key, so of two alarms with one identity the later would remain.
    static AlarmMap batch(const QList<QSharedPointer<AlarmInstance>>& alarms)
    {
        AlarmMap result;
        for (const QSharedPointer<AlarmInstance>& a : alarms)
            result.insert(a->getIdent(), a);
        return result;
    }

    // The configurations, models, sources and alarms of the tests are handed a pointer to this
    // log, and a source still writes to it from its destructor. Whatever uses it must be gone
    // before the test object is, which holds as the tests keep these objects in locals.
    LogCapture m_log;
    EmptyPluginProject m_project;
};

// A failed check in here makes Qt Test skip all the test functions, so none of them runs on a
// half-built plant or without the project.
void AlarmSourcesTest::initTestCase()
{
    // QSignalSpy stores signal arguments by their registered meta type, so this has to come before
    // the first spy on sourceStateChanged.
    qRegisterMetaType<Constants::SourceState>();
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    quietFunctionNames(m_log);
}

// Clearing the log first lets a test compare message lists and counts without seeing what an
// earlier test wrote.
void AlarmSourcesTest::init()
{
    m_log.clear();
    QVERIFY(AbstractAlarmSource::getAllInstances().isEmpty());
}

// Runs after the test function has returned, when its local strong pointers are already released.
// An entry found here means that something still owns a source or that a destructor did not remove
// its entry.
void AlarmSourcesTest::cleanup()
{
    // Every source a test registered is gone, and so is its registry entry.
    QVERIFY(AbstractAlarmSource::getAllInstances().isEmpty());
}

void AlarmSourcesTest::constructionAndStatistics()
{
    QSharedPointer<TestProjectSource> src = source();
    // The logged address is that of the base object, hence the cast before the conversion: base
    // and derived pointers need not be equal. It is written as 16 hexadecimal digits filled with
    // zeros, so 0x55d0 would read 00000000000055d0.
    QVERIFY(m_log.messages().contains(QStringLiteral("0|new AbstractAlarmSource ") +
                                      QStringLiteral("%1").arg(quintptr(static_cast<AbstractAlarmSource*>(src.data())), 16, 16, QLatin1Char('0'))));
    QCOMPARE(src->getState(), Constants::Idle);
    // The statistics do not exist until resetStatistics() fills in their start values; a reader
    // has to cope with an empty map before that.
    QVERIFY(src->getStatistics().isEmpty());
    QCOMPARE(src->getSourceMode(), Constants::Online);
    src->resetStatistics();
    const QMap<QString, QVariant> statistics = src->getStatistics();
    // QMap returns its keys sorted, so the expected names stand in alphabetical order and not in
    // the order in which they are set.
    QCOMPARE(statistics.keys(),
             (QStringList{"delayedFiltering", "inFilters", "limitReached", "limitedSystems", "outOfQueryLimit",
                          "queryFilters", "queryLimit", "timeQueryData", "timeQueryFinish", "timeQueryPrepare",
                          "timeQueryStart"}));
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyLimitReached), QVariant(false));
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyDelayedFiltering), QVariant(false));
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyOutOfQueryLimit), QVariant(0));
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyQueryStart), QVariant(QDateTime()));
    QVERIFY(!src->isRequireDelayedPostFiltering());
    // The source asks its query builder on each call: switching the builder's flag changes the
    // answer at once.
    src->getQueryBuilder()->m_delayedPostFiltering = true;
    QVERIFY(src->isRequireDelayedPostFiltering());

    // A source of an invalid configuration is made all the same.
    m_log.clear();
    AlarmSourceConfiguration invalid(&m_log);
    // The bare number 3 is not an object with settings, so parse() reports failure and leaves a
    // configuration marked as invalid.
    QVERIFY(!invalid.parse(QStringList(), QJsonValue(3)));
    TestProjectSource broken(invalid, Constants::Online);
    QVERIFY(m_log.messages().contains(QStringLiteral("3|Created new alarm source (mode 1) with invalid configuration!!!")));
}

// Shows that the source does not own its targets: they are held weakly and sorted out while a
// state or count is passed on.
void AlarmSourcesTest::stateAndCountsReachLiveTargets()
{
    const QSharedPointer<TestProjectSource> src = source();
    QSharedPointer<AlarmsModel> a = model();
    QSharedPointer<AlarmsModel> b = model();
    src->addTarget(a);
    src->addTarget(b);
    // The spies are attached after addTarget(), so whatever a model is told while it is being
    // added does not disturb the counts below.
    QSignalSpy states(a.data(), &AlarmsModel::sourceStateChanged);
    QSignalSpy counts(a.data(), &AlarmsModel::sourceCountsChanged);

    // A model that is gone is dropped by the next walk and never called.
    b.reset();
    // The dead entry is still counted, because nothing has walked the targets since the model
    // went; the first setState() brings the count down to 1.
    QCOMPARE(src->targetCount(), 2);
    src->setState(Constants::Query);
    src->setState(Constants::Query);
    QCOMPARE(src->targetCount(), 1);
    // Setting Query a second time is passed on again: two calls give two signals, without a
    // comparison with the state already held.
    QCOMPARE(states.size(), 2);
    QCOMPARE(states.at(1).at(0).value<Constants::SourceState>(), Constants::Query);
    src->setCounts(5, 3);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.at(0).at(0).toUInt(), 5u);
    QCOMPARE(counts.at(0).at(1).toUInt(), 3u);
}

// Follows one batch through three targets, and then an empty batch with a fourth. What matters is
// which target gets the original object, as the others must not share it.
void AlarmSourcesTest::batchesServeTheNewestTargetFirst()
{
    const QSharedPointer<TestProjectSource> src = source();
    const QSharedPointer<AlarmsModel> a = model();
    const QSharedPointer<AlarmsModel> b = model();
    const QSharedPointer<AlarmsModel> c = model();
    for (const QSharedPointer<AlarmsModel>& target : {a, b, c})
        src->addTarget(target);
    QSignalSpy states(a.data(), &AlarmsModel::sourceStateChanged);
    QSignalSpy counts(a.data(), &AlarmsModel::sourceCountsChanged);

    const QSharedPointer<AlarmInstance> decoded = alarm(100);
    // updateAlarms() does several things in one call: it moves the source to Connected, hands out
    // the alarms, marks the system connected in each model and reports the counts.
    src->updateAlarms(QStringLiteral("Sys"), batch({decoded}));
    QCOMPARE(src->getState(), Constants::Connected);
    QCOMPARE(states.size(), 1);
    QCOMPARE(counts.at(0), (QVariantList{1u, 1u}));
    // The newest target takes the decoded alarm itself, every other one a copy.
    QCOMPARE(c->getAlarmByIdent(decoded->getIdent()), decoded);
    for (const QSharedPointer<AlarmsModel>& target : {a, b}) {
        const QSharedPointer<AlarmInstance> held = target->getAlarmByIdent(decoded->getIdent());
        QVERIFY(held && held != decoded);
        // An alarm refers to one model through getModel(). Sharing a single object between the
        // targets would leave all but one of them with an alarm that points to a foreign model.
        QCOMPARE(held->getModel(), target.data());
        QCOMPARE(target->rowCount(), 1);
        QVERIFY(target->isSystemConnected(QStringLiteral("Sys")));
    }

    // An empty batch still sets the state and marks the system connected; the counts stay.
    const QSharedPointer<AlarmsModel> d = model();
    src->addTarget(d);
    src->updateAlarms(QStringLiteral("Other"), AlarmMap());
    // Adding d and passing the empty batch bring one more count signal together, and it repeats 1
    // and 1: an empty batch adds nothing, but the targets are still told.
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts.at(1), (QVariantList{1u, 1u}));
    QVERIFY(d->isSystemConnected(QStringLiteral("Other")));
    QCOMPARE(d->rowCount(), 0);
}

void AlarmSourcesTest::addAndRemoveTargets()
{
    const QSharedPointer<TestProjectSource> src = source();
    const QSharedPointer<AlarmsModel> a = model();
    src->addTarget(a);
    src->addTarget(a);
    // The second addTarget() finds the model already there. A duplicate entry would deliver each
    // batch to it twice.
    QCOMPARE(src->targetCount(), 1);
    QVERIFY(m_log.messages().contains(QStringLiteral("0|AbstractAlarmSource::addTarget(): new target ") + a->toString()));

    // Removing a target gives up the systems the model holds.
    a->addConnectedSystem(QStringLiteral("S2"));
    a->addConnectedSystem(QStringLiteral("S1"));
    src->removeTarget(a.data());
    // The systems were added as S2, S1 and are given up as S1, S2, so the order is that of the
    // names and not that of connecting.
    QCOMPARE(src->m_calls, (QStringList{"disconnectFromSystem:S1", "disconnectFromSystem:S2"}));
    QCOMPARE(src->targetCount(), 0);
    QVERIFY(!src->findTarget(a.data()));

    m_log.clear();
    src->removeTarget(a.data());
    // The whole log is compared, which also proves that removing an unknown model disconnects
    // nothing that would be logged; the request is reported and otherwise ignored.
    QCOMPARE(m_log.messages(), QStringList{"3|Request to remove unknown target model from alarm source"});
}

// An Oracle archive source takes one target and refuses the next, in contrast to the live source
// of batchesServeTheNewestTargetFirst().
void AlarmSourcesTest::oracleSourceServesOneModel()
{
    const QSharedPointer<TestProjectSource> oracle = source(Constants::ArchiveOracle);
    QCOMPARE(oracle->getSourceMode(), Constants::ArchiveOracle);
    const QSharedPointer<AlarmsModel> first = model();
    const QSharedPointer<AlarmsModel> second = model();
    oracle->addTarget(first);
    oracle->addTarget(second);
    // The refused target is logged and left out; the first one keeps its place, as
    // findTheOnlyTarget() confirms at the end.
    QCOMPARE(oracle->targetCount(), 1);
    QVERIFY(m_log.messages().contains(QStringLiteral("3|attempt to add next target to alarm source with mode 2")));
    // Every Oracle query gets its own model, and no other model shares the source.
    QVERIFY(!oracle->getTarget(first->getConfiguration()));
    // Asking with the source's own mode is the strongest case: even an equal mode does not open
    // the source to a second user.
    QVERIFY(!oracle->canBeUsedTogetherWithMode(Constants::ArchiveOracle));
    QCOMPARE(oracle->findTheOnlyTarget(), first);
}

void AlarmSourcesTest::targetSearches()
{
    const QSharedPointer<TestProjectSource> src = source();
    // With no target the search returns a null pointer and logs it, so callers have to check the
    // result.
    QVERIFY(!src->findTheOnlyTarget());
    QVERIFY(m_log.messages().contains(QStringLiteral("2|the only target model was not found")));

    // The newest live target is the only one; a gone later target is dropped.
    const QSharedPointer<AlarmsModel> a = model();
    // A blocking time of 5 makes this configuration differ from that of a, so getTarget() has to
    // tell the two models apart.
    QSharedPointer<AlarmsModel> b = model(5);
    src->addTarget(a);
    src->addTarget(b);
    QCOMPARE(src->findTheOnlyTarget(), b);
    QCOMPARE(src->getTarget(b->getConfiguration()), b);
    m_log.clear();
    QCOMPARE(src->getTarget(a->getConfiguration()), a);
    // The search for a's configuration meets b, the newer target, first. The mismatch is logged
    // with the requested 0 against b's 5 before a is found.
    QVERIFY(m_log.messages().contains(QStringLiteral("0|the difference of existing target is: blockngTime: this 0 other 5")));
    b.reset();
    QCOMPARE(src->findTheOnlyTarget(), a);
    // The search itself removed the dead entry of b; no state or batch had to pass through the
    // source for that.
    QCOMPARE(src->targetCount(), 1);
    AlarmModelConfiguration other(&m_log);
    other.m_keepUnmatched = true;
    QVERIFY(!src->getTarget(other));
}

// Each row gives a mode, a time window and the expected refusal; a null text means that the window
// is accepted.
void AlarmSourcesTest::validateArchiveQueryParms_data()
{
    QTest::addColumn<Constants::SourceMode>("mode");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("error");
    // The time zone of the row; the process's own where empty.
    QTest::addColumn<QByteArray>("zone");

    const QDateTime ten(QDate(2024, 3, 1), QTime(10, 0, 0));
    const Constants::SourceMode valarch = Constants::ArchiveValarch;
    QTest::newRow("equal") << valarch << ten << ten << QString() << QByteArray();
    // The end lies 800 ms before the start, 10:00:00.100 against 10:00:00.900, and is accepted,
    // because the order is judged in whole seconds.
    QTest::newRow("same second, end earlier")
        << valarch << ten.addMSecs(900) << ten.addMSecs(100) << QString() << QByteArray();
    // One full second is the smallest step backwards that is refused, and the message gives both
    // times without milliseconds.
    QTest::newRow("end one second before start")
        << valarch << ten << ten.addSecs(-1)
        << QStringLiteral("Start of time interval 2024.03.01 10:00:00 shall not be after end of interval 2024.03.01 09:59:59")
        << QByteArray();
    // Incomplete archive access settings come first.
    QTest::newRow("oracle archive without settings")
        << Constants::ArchiveOracle << ten << ten.addSecs(-1)
        << QStringLiteral("Archive query is not possible: Missing connect string for connection to ORACLE archive")
        << QByteArray();
    // The archives hold the years 1 to 9999 less a day at either end; a time beyond is
    // named, never wrapped.
    using namespace ArchiveTimeLimits;
    // The limits are fixed in UTC, so they are the same instants whatever zone the process runs
    // in, unlike the local time of ten.
    const QDateTime earliest(QDate(1, 1, 2), QTime(0, 0), Qt::UTC);
    const QDateTime latest(QDate(9999, 12, 30), QTime(23, 59, 59, 999), Qt::UTC);
    QTest::newRow("start at the earliest archived time") << valarch << earliest << ten << QString() << QByteArray();
    // One millisecond below the limit is 0001.01.01 23:59:59.999; the message cuts the
    // milliseconds off and shows 23:59:59.
    QTest::newRow("start a millisecond earlier")
        << valarch << earliest.addMSecs(-1) << ten << outside("Start", "0001.01.01 23:59:59") << QByteArray();
    QTest::newRow("end at the latest archived time") << valarch << ten << latest << QString() << QByteArray();
    // One millisecond past 9999.12.30 23:59:59.999 rolls over into the next day, which is why the
    // text names 9999.12.31 00:00:00.
    QTest::newRow("end a millisecond later")
        << valarch << ten << latest.addMSecs(1) << outside("End", "9999.12.31 00:00:00") << QByteArray();
    QTest::newRow("start at the lower end of the milliseconds")
        << valarch << lowest() << ten << outside("Start", lowestText) << QByteArray();
    QTest::newRow("end at the upper end of the milliseconds")
        << valarch << ten << highest() << outside("End", highestText) << QByteArray();
    // Moscow set its clocks back from +4 to +3 at 02:00 of 26 October 2014, both standard
    // time: the window from the first 01:40 to the second 01:10 runs forward half an hour.
    const QDate moscowChange(2014, 10, 26);
    // In UTC, 01:40 at +4 is 21:40 and 01:10 at +3 is 22:10, so the end is 30 minutes later.
    // Comparing the clock times instead of the instants would refuse this window.
    QTest::newRow("end earlier clock time, later instant in a repeated hour")
        << valarch << QDateTime(moscowChange, QTime(1, 40), Qt::OffsetFromUTC, 4 * 3600)
        << QDateTime(moscowChange, QTime(1, 10), Qt::OffsetFromUTC, 3 * 3600) << QString()
        << QByteArrayLiteral("Europe/Moscow");
}

void AlarmSourcesTest::validateArchiveQueryParms()
{
    QFETCH(Constants::SourceMode, mode);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, error);
    QFETCH(QByteArray, zone);
    // Has to stand before the call it is meant for: the zone of the row applies while the times
    // are checked and written into the message.
    const ZoneScope zoneOfRow(zone);
    // The source is a value-archive one in each row, also where the row asks for Oracle, so it is
    // the mode argument that selects the checks.
    const QSharedPointer<TestProjectSource> src = source(Constants::ArchiveValarch);
    const QString result = src->validateArchiveQueryParms(start, end, mode);
    QCOMPARE(result, error);
    // QCOMPARE takes a null and an empty string as equal. The separate check keeps the convention
    // that success is a null string and not merely an empty one.
    QCOMPARE(result.isNull(), error.isNull());
}

// applyFinalFilter() both judges an alarm and stores it: true means that the alarm passed and is
// now in the map, false that the map was not touched.
void AlarmSourcesTest::finalFilter()
{
    const QSharedPointer<TestProjectSource> src = source(Constants::ArchiveValarch);
    src->m_filter = filterFromSets(&m_log, QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": )"
                                                          R"("Priority", "numbers": ">50"}}]}])"));
    AlarmMap alarms;
    // All three alarms share the second 100 and so one identity. Of their priorities 10, 60 and
    // 70, only 10 fails the condition >50.
    const QSharedPointer<AlarmInstance> low = alarm(100, 10);
    const QSharedPointer<AlarmInstance> high = alarm(100, 60);
    const QSharedPointer<AlarmInstance> again = alarm(100, 70);
    QVERIFY(src->applyFinalFilter(high, alarms));
    // An alarm that fails leaves the map alone, even when it holds that identity.
    QVERIFY(!src->applyFinalFilter(low, alarms));
    QCOMPARE(alarms.value(high->getIdent()), high);
    QVERIFY(src->applyFinalFilter(again, alarms));
    QCOMPARE(alarms.size(), 1);
    // The later alarm replaces the earlier one under the same key, so the size stays 1 and the 70
    // takes the place of the 60. The log names the one that was replaced.
    QCOMPARE(alarms.value(high->getIdent()), again);
    QVERIFY(m_log.messages().contains(QStringLiteral("1|duplicate alarm ID ") + high->getIdent().toString() +
                                      QStringLiteral(", already have ") + high->toString()));
}

void AlarmSourcesTest::queryFilterParamsReconnect()
{
    const QSharedPointer<TestProjectSource> src = source();
    // Puts two connected systems in place without connecting anything, so that the parameter
    // change has something to take down and bring back.
    src->m_connected = QStringList{"S1", "S2"};
    // The recorded reconnect call carries the parameters it saw. Reading x,y there proves that
    // they were stored between the disconnection and the reconnection; reconnecting earlier would
    // query with the old ones.
    src->setQueryFilterParams(QStringLiteral("onlineWhere"), QStringList{"x", "y"});
    // The same systems come back after the builder has the new parameters.
    QCOMPARE(src->m_calls, (QStringList{"disconnectForReconnect", "reconnect:S1,S2 x,y"}));
    QCOMPARE(src->getQueryFilterParams().value(QStringLiteral("onlineWhere")), (QStringList{"x", "y"}));
}

void AlarmSourcesTest::registrySharesCompatibleSources()
{
    AlarmModelConfiguration configuration(&m_log);
    QueryFilterParams params;
    params.insert(QStringLiteral("onlineWhere"), QStringList{"1"});
    // One call creates the model, creates and registers its source and links the two.
    QSharedPointer<AlarmsModel> first = AlarmsModel::getInstance(configuration, params, Constants::Online);
    QCOMPARE(AbstractAlarmSource::getAllInstances().size(), 1);
    // The registry holds weak pointers. This strong copy keeps the source alive after its models
    // are gone, which the last part of the test depends on.
    const QSharedPointer<AbstractAlarmSource> shared = AbstractAlarmSource::getAllInstances().first().toStrongRef();
    QCOMPARE(first->getSourceMode(), Constants::Online);
    QVERIFY(shared->findTarget(first.data()));

    // Another equal model configuration gets the same model; other parameters do not matter.
    QCOMPARE(AlarmsModel::getInstance(configuration, QueryFilterParams(), Constants::Online), first);
    QCOMPARE(AbstractAlarmSource::getInstance(Constants::Online, configuration, QueryFilterParams()), shared);
    // The request with empty parameters got the existing source and did not overwrite what the
    // first request had set.
    QCOMPARE(shared->getQueryFilterParams(), params);

    // A configuration that may share the source but not the model: a new model on the same source.
    AlarmModelConfiguration buffered = configuration;
    // The blocking time belongs to the model: it keeps the two models apart but does not stop them
    // from sharing a source.
    buffered.m_blockingTime = 100;
    QSharedPointer<AlarmsModel> second = AlarmsModel::getInstance(buffered, params, Constants::Online);
    QVERIFY(second != first);
    QCOMPARE(AbstractAlarmSource::getAllInstances().size(), 1);
    QVERIFY(shared->findTarget(second.data()));

    // Another keep-unmatched setting needs another source.
    AlarmModelConfiguration keeping = configuration;
    keeping.m_keepUnmatched = true;
    QSharedPointer<AlarmsModel> third = AlarmsModel::getInstance(keeping, params, Constants::Online);
    QCOMPARE(AbstractAlarmSource::getAllInstances().size(), 2);
    QVERIFY(!shared->findTarget(third.data()));

    // A registered source that serves no model is not reused.
    first.reset();
    // With both models gone the source survives through the strong pointer alone, so it is still
    // registered but has no live target.
    second.reset();
    const QSharedPointer<AbstractAlarmSource> fresh = AbstractAlarmSource::getInstance(Constants::Online, configuration,
                                                                                      params);
    QVERIFY(fresh && fresh != shared);
    // The three entries are the shared source without a model, the source of the keep-unmatched
    // model and the fresh one.
    QCOMPARE(AbstractAlarmSource::getAllInstances().size(), 3);
}

void AlarmSourcesTest::registryModes()
{
    AlarmModelConfiguration configuration(&m_log);
    QVERIFY(!AbstractAlarmSource::getInstance(Constants::None, configuration, QueryFilterParams()));
    QVERIFY(!AbstractAlarmSource::getTestInstance(Constants::None, configuration));
    // Both factory functions refuse the mode with a null pointer and log the same text, hence two
    // messages.
    QCOMPARE(m_log.messages().filter(QStringLiteral("3|request to create alarm source of unexpected mode 0")).size(), 2);

    // A test instance is never registered.
    const QSharedPointer<AbstractAlarmSource> test = AbstractAlarmSource::getTestInstance(Constants::Online, configuration);
    QVERIFY(test);
    QVERIFY(!AbstractAlarmSource::findInstance(test.data()));
    QVERIFY(AbstractAlarmSource::getAllInstances().isEmpty());

    // A live source serves only models that ask for live alarms, and an archive source
    // none: every archive query has a source of its own.
    const QSharedPointer<TestProjectSource> valarch = source(Constants::ArchiveValarch);
    QVERIFY(!valarch->canBeUsedTogetherWithMode(Constants::ArchiveValarch));
    QVERIFY(!valarch->canBeUsedTogetherWithMode(Constants::Online));
    QVERIFY(!valarch->canBeUsedTogetherWithMode(Constants::ArchiveOracle));
    // The target rules out another reason for refusal: a registered source without a model would
    // not be reused anyway, so here it is the mode that decides.
    const QSharedPointer<AlarmsModel> target = model();
    valarch->addTarget(target);
    // source() does not register what it makes, so the entry is put in by hand to let
    // getInstance() come across it.
    AbstractAlarmSource::getAllInstances().append(valarch);
    QCOMPARE(AbstractAlarmSource::findInstance(valarch.data()), valarch);
    const QSharedPointer<AbstractAlarmSource> live =
        AbstractAlarmSource::getInstance(Constants::Online, configuration, QueryFilterParams());
    QVERIFY(live && live != valarch);
    QCOMPARE(AbstractAlarmSource::getAllInstances().size(), 2);
    // Takes out the entry that was appended by hand to the empty registry, ahead of the live
    // source.
    AbstractAlarmSource::getAllInstances().removeFirst();
}

void AlarmSourcesTest::destroyedSourcesLeaveTheRegistry()
{
    AlarmModelConfiguration configuration(&m_log);
    // These strong pointers are the sole owners. No source gets a model, so none is reused and
    // three equal requests give three sources.
    QList<QSharedPointer<AbstractAlarmSource>> sources;
    for (int i = 0; i < 3; ++i)
        sources << AbstractAlarmSource::getInstance(Constants::Online, configuration, QueryFilterParams());
    QCOMPARE(AbstractAlarmSource::getAllInstances().size(), 3);
    // The address has to be taken while the source still exists, since the messages to be checked
    // appear during its destruction.
    const QString firstAddress =
        QStringLiteral("%1").arg(quintptr(sources.first().data()), 16, 16, QLatin1Char('0'));
    m_log.clear();
    // Each destructor removes one entry that no longer holds a source.
    sources.removeFirst();
    // Dropping the last strong pointer runs the destructor at once, so the registry has already
    // shrunk here without any event loop.
    QCOMPARE(AbstractAlarmSource::getAllInstances().size(), 2);
    const QStringList messages = m_log.messages();
    QVERIFY(messages.contains(QStringLiteral("0|destroying AbstractAlarmSource ") + firstAddress));
    // During the destructor the weak entry already reads as null, so the source is recognised by
    // its empty entry and not by its address.
    QVERIFY(messages.contains(QStringLiteral("0|removing (NULL) instance of AbstractAlarmSource at index 0")));
    // The two surviving entries are each compared with the dying source and logged as different,
    // which shows that they were looked at and kept.
    QCOMPARE(messages.filter(QStringLiteral("pointers are different: ") + firstAddress).size(), 2);
    sources.clear();
}

// Runs the slots with a QCoreApplication, which gives an event loop without needing a display. The
// moc output is included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(AlarmSourcesTest)
#include "tst_alarmsources.moc"
