/*
 * Runs the value-archive alarm source against a simulated platform and checks a query from its
 * text to the rows in the model. A filter goes to the source directly or through its model; the
 * source sends one query per system, the answers come back in blocks, are decoded in a thread
 * pool, filtered and limited, and may wait for properties that a plug-in reads later. Holding and
 * releasing the simulated answers lets the tests stop between these steps. Each test starts with a
 * fresh plant and four archived alarms, and the expected rows and counts are built on exactly
 * those.
 */
#include "ModelCheck.h"
#include "TestPlant.h"
#include "PluginProject.h"
#include "QueryTestSupport.h"
#include "RegisteredSource.h"

#include "AlarmSourceValarch.h"
#include "AlarmsModel.h"
#include "Sim.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace QueryTestSupport;

// Lets the tests read the state back out of the QVariants in which a signal spy records it.
Q_DECLARE_METATYPE(Constants::SourceState)

namespace
{
// This condition can be put into the query text in full, so such a query also carries its own
// limit.
const QString p50 = QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": ">50"}}]}])");
// A pattern that ignores case stays out of the query: it is applied in memory.
const QString pumpText = QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Text", "pattern": "pump*"}}]}])");
// Applied once the extension plug-in has read the element's value.
const QString laterAbove10 = QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Later", "numbers": ">10"}}]}])");
// Mixes both kinds of condition: the priority narrows the query itself, while the plug-in's value
// has to be judged in memory afterwards.
const QString laterAndP50 = QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Later", "numbers": ">10"}},
    {"filter": {"valueId": "Priority", "numbers": ">50"}}]}])");

// Gives times as seconds from 10:00:00 local time on one fixed day, and negative ones lie before
// it: at(-100) is 09:58:20. The query window of filter() runs from at(0) to at(3600).
QDateTime at(int second)
{
    return QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime).addSecs(second);
}
}

// The value-archive source on the simulated platform with a real extension plug-in:
// the queries it sends per system, the records and states of a query, the in-memory
// filter with its limit, and the properties the plug-in delivers later.
class AlarmSourceValarchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queryTexts_data();
    void queryTexts();
    void everyQueryTakesItsOwnLimit();
    void resultsReachTheModel();
    void limitStopsTheSystem();
    void limitTellsWhetherItCut_data();
    void limitTellsWhetherItCut();
    void pluginPropertiesArriveLater();
    void pluginThatNeverAnswers();
    void propertiesForSeveralSystems();
    void filterChecks();
    void failedSystems();
    void noTargetModel();
    void refusedParameterSendsNothing();
    void newQueryDropsTheOld();
    void newFilterWithoutQueryRetiresTheRunningOne_data();
    void newFilterWithoutQueryRetiresTheRunningOne();
    void connectedSystems();
    void everyQueryHasItsOwnModel();
    void answersInBlocks_data();
    void answersInBlocks();
    void blocksWaitingForPluginProperties();
    void queryFinishesOnceAfterTheLastBlock_data();
    void queryFinishesOnceAfterTheLastBlock();
    void querySelectsWhatMemoryPasses_data();
    void querySelectsWhatMemoryPasses();
    void elementPatternsSelectWhatMemoryPasses_data();
    void elementPatternsSelectWhatMemoryPasses();

private:
    // The limit and the longest wait are set after parse(), so they are what the test asked for
    // whatever parsing has put there. The limit counts alarms per system, the wait is in seconds.
    AlarmModelConfiguration configuration(int maxValarchValues = 1000, int maxWait = 10) const
    {
        AlarmModelConfiguration result(&m_log);
        // Naming the plug-in here is what makes the source load it; its properties Origin and
        // Later appear in the expected results.
        result.m_sourceConfig.parse(QStringList{"src"},
                                    QJsonDocument::fromJson(R"({"plugins": ["ValarchTestExt"]})").object());
        result.m_sourceConfig.m_maxValarchValues = maxValarchValues;
        result.m_sourceConfig.m_maxWaitForDpGet = maxWait;
        return result;
    }
    // Goes through the registry on purpose: the source has to be registered to receive its
    // answers, and RegisteredSource::serving() finds it there by its model. Each call gives a new
    // model with a new source.
    QSharedPointer<AlarmsModel> model(const AlarmModelConfiguration& configuration) const
    {
        return AlarmsModel::getInstance(configuration, QueryFilterParams(), Constants::ArchiveValarch);
    }
    // Builds a complete request for the hour from 10:00 to 11:00. Passing false for matchCase
    // keeps a text pattern out of the query, so the same filter text can be tested in memory and
    // in the query.
    SourceAndFilter filter(const QString& sets, const QStringList& systems, bool matchCase = true) const
    {
        SourceAndFilter result = filterFromSets(&m_log, sets, matchCase);
        TimeRange range(&m_log, Qt::LocalTime);
        range.setType(TimeRange::Arbitrary);
        range.setStartTime(at(0));
        range.setEndTime(at(3600));
        result.timeRange = range;
        result.systems = systems;
        result.sourceMode = Constants::ArchiveValarch;
        return result;
    }
    // Builds the exact text expected for one system. The where part brings its own leading space.
    // FIRST 1000 matches the default limit of configuration() and is expected just where the query
    // does all the filtering.
    static QString query(const QString& system, const QString& where, bool first)
    {
        return selectPart(valarchAttributes()) + QStringLiteral("FROM '*'  REMOTE '%1'").arg(system) + where +
               QStringLiteral(R"( TIMERANGE("2024.05.01 10:00:00.000", "2024.05.01 11:00:00.000", 1, 0)  ORDER BY 0)") +
               (first ? QStringLiteral(" FIRST 1000") : QString());
    }
    // Writes each row as name and seconds after 10:00, such as pump.a@10, in the order of the
    // model. The system is left out, so an alarm of Sys2:pump2.a at 30 s reads pump2.a@30.
    static QStringList rows(const AlarmsModel& alarms)
    {
        QStringList names;
        for (int row = 0; row < alarms.rowCount(); ++row) {
            const AlarmIdent& id = alarms.getAlarmAtRow(row)->getIdent();
            names << id.getDataPointName(Qt::DisplayRole).toString() + id.getElementName(Qt::DisplayRole).toString() +
                         QLatin1Char('@') + QString::number(at(0).secsTo(id.getTime(Qt::EditRole).toDateTime()));
        }
        return names;
    }
    // Reduces the query records to system and state. The states become plain ints and the keys
    // come sorted, so a whole query compares with one map literal.
    static QMap<QString, int> states(const AlarmSourceValarch& source)
    {
        QMap<QString, int> result;
        const QMap<QString, AlarmSourceValarch::SystemQueryInfo>& records = source.getSystemQueries();
        for (auto it = records.constBegin(); it != records.constEnd(); ++it)
            result.insert(it.key(), it->m_state);
        return result;
    }
    // Gives an alarm that came with value 1.0. Only the element, time, priority and text vary, as
    // these are what the filters in the tests look at.
    static SimAlert alert(const QString& dpe, int second, int priority, const QString& text)
    {
        return SimAlert{dpe, at(second), 0,
                        QVariantMap{{"_direction", true}, {"_prior", priority}, {"_text", text}, {"_value", 1.0}}};
    }
    // Matches a part anywhere in the logged line, so the number and bar in front can be included
    // to pin the kind of message down.
    QStringList messages(const QString& part) const { return m_log.messages().filter(part); }
    // Five more pump alarms of Sys (at 40 to 60 s) and the extra ones archived; the
    // answers come in blocks of at most blockRows rows.
    static bool archiveInBlocks(int blockRows, const QList<SimAlert>& extra = QList<SimAlert>())
    {
        QList<SimAlert> more;
        // Seconds divisible by ten go to pump.a and the others to pump.b: 40, 50 and 60 against 45
        // and 55. The texts start with a small letter, which matters where the pattern heeds case.
        for (int second : {40, 45, 50, 55, 60})
            more << alert(second % 10 ? QStringLiteral("pump.b") : QStringLiteral("pump.a"), second, 5,
                          QStringLiteral("pump %1").arg(second));
        sim::setArchiveBlockRows(blockRows);
        return sim::archiveAlerts(more + extra);
    }
    // Until every answer the platform has queued is delivered, decoded and processed.
    static void settle(AlarmSourceValarch& source)
    {
        // The thread pool is not accessible from a test. A derived struct may name the inherited
        // member, and the member pointer formed that way has the type of the class that declares
        // it, so it also works on a source that is no Pool.
        struct Pool : AlarmSourceValarch
        {
            static QThreadPool& of(AlarmSourceValarch& source) { return source.*(&Pool::m_threadPool); }
        };
        // One pass may not be enough: processing an answer can make the plug-in send a new read,
        // whose answer then has to travel the same way. The loop ends once the platform has
        // nothing pending.
        do {
            // A failure here marks the test as failed but leaves just this helper; the calling
            // test goes on with its own checks.
            QVERIFY(sim::waitForIdle());
            // The order follows the data: the platform delivers, the pool decodes, and the results
            // come back as posted events. Sending the events before the pool is done would miss
            // the results of blocks still being decoded.
            Pool::of(source).waitForDone();
            QCoreApplication::sendPostedEvents();
        } while (sim::pendingCount() > 0);
    }

    // Mutable because the const helpers hand out a pointer through which the log is written.
    mutable LogCapture m_log;
    PluginProject m_project{QStringLiteral("sources/plugins")};
};

// Prepares what stays the same for all tests: the meta type for the spies and the two folders in
// which plug-ins are looked for. The plug-in sits in the project folder, while the installation
// folder has none.
void AlarmSourceValarchTest::initTestCase()
{
    qRegisterMetaType<Constants::SourceState>();
    quietFunctionNames(m_log);
    m_project.addFolder(QStringLiteral("project"), QStringList{"ValarchTestExt"});
    m_project.addFolder(QStringLiteral("installation"), QStringList(), false);
}

// Runs before each test and each data row. In the time window lie pump.a@10 (priority 60),
// pump.b@20 (10) and pump2.a@30 (70, on Sys2); the alarm at -100 s lies before it and must not
// turn up in a result.
void AlarmSourceValarchTest::init()
{
    QVERIFY(TestPlant::build());
    m_project.usePaths(QStringList{"project"}, QStringLiteral("installation"));
    QVERIFY(sim::archiveAlerts({alert(QStringLiteral("pump.a"), -100, 90, QStringLiteral("Pump before")),
                                alert(QStringLiteral("pump.a"), 10, 60, QStringLiteral("Pump high")),
                                alert(QStringLiteral("pump.b"), 20, 10, QStringLiteral("pump low")),
                                alert(QStringLiteral("Sys2:pump2.a"), 30, 70, QStringLiteral("other"))}));
    // Cleared last, so that what building the plant and loading paths wrote does not enter the
    // message counts.
    m_log.clear();
}

// A test may end, or fail, with answers still held. They are let go and awaited here, as otherwise
// they would arrive during the next test; the models and sources of the test are already gone by
// then.
void AlarmSourceValarchTest::cleanup()
{
    sim::holdAnswers(false);
    sim::releaseHeldAnswers();
    QVERIFY(sim::waitForIdle());
    QVERIFY(AbstractAlarmSource::getAllInstances().isEmpty());
}

void AlarmSourceValarchTest::queryTexts_data()
{
    QTest::addColumn<QString>("sets");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QStringList>("dpNames");
    QTest::addColumn<QStringList>("texts");

    // The systems are given against the alphabet, so the rows can tell the order of the request
    // from an order by name.
    const QStringList systems{"Sys2", "Sys"};
    QTest::newRow("no filter, systems in their order")
        << "[]" << true << QStringList() << QStringList{query("Sys2", QString(), true), query("Sys", QString(), true)};
    // The expected condition compares the priority attribute with 50; the nested brackets are part
    // of the exact text.
    const QString p50Where = QStringLiteral(" WHERE  (((('_alert_hdl.._prior' > 50))))");
    QTest::newRow("filter in the query") << p50 << true << QStringList()
                                         << QStringList{query("Sys2", p50Where, true), query("Sys", p50Where, true)};
    // A filter in memory leaves no WHERE in the text and no FIRST either. A limit in the query
    // would count rows before the filter sees them and could cut off alarms that pass.
    QTest::newRow("filter in memory") << pumpText << false << QStringList()
                                      << QStringList{query("Sys2", QString(), false), query("Sys", QString(), false)};
    // Data point names decide the systems and their order: pump.b has no system and belongs to
    // Sys, which sorts before Sys2. The condition names the data point without its element, and
    // nope.a, which does not exist, adds nothing.
    QTest::newRow("data points, by system name")
        << "[]" << true << QStringList{"Sys2:pump2.a", "pump.b", "nope.a"}
        << QStringList{query("Sys", " WHERE  (_DP IN (\"pump\")) ", true),
                       query("Sys2", " WHERE  (_DP IN (\"pump2\")) ", true)};
}

void AlarmSourceValarchTest::queryTexts()
{
    QFETCH(QString, sets);
    QFETCH(bool, matchCase);
    QFETCH(QStringList, dpNames);
    QFETCH(QStringList, texts);
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QVERIFY(source);
    SourceAndFilter wanted = filter(sets, QStringList{"Sys2", "Sys"}, matchCase);
    // The list is not marked for use here. The systems set by filter() let the request through,
    // and the source marks the list itself, as the check of useDpList shows; without systems an
    // unmarked list is refused in filterChecks().
    wanted.dpNames = dpNames;
    source->applyFilter(wanted);
    // The texts can be compared right away because applyFilter() sends the queries before it
    // returns; the answers come later through the event loop.
    QCOMPARE(sim::queryTexts(), texts);
    QCOMPARE(source->getState(), Constants::Query);
    QCOMPARE(states(*source).values().count(AlarmSourceValarch::SysQuerySent), texts.size());
    QCOMPARE(messages("0|query to tun is: ").size(), texts.size());
    // A query by data points keeps them, marked as such.
    QCOMPARE(source->getFilter().dpNames, dpNames);
    QCOMPARE(source->getFilter().useDpList, !dpNames.isEmpty());
    // Lets the query end while source and model still exist, so no answer is left under way when
    // the test returns.
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
}

// Tells the two places of the limit apart: in the query text, where the source has nothing to
// count, and in the source, where it counts the alarms that pass in memory.
void AlarmSourceValarchTest::everyQueryTakesItsOwnLimit()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration(5));
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    // Reads the records anew at each call, since each applyFilter() replaces them.
    const auto limits = [&source] {
        QList<quint32> result;
        for (const AlarmSourceValarch::SystemQueryInfo& record : source->getSystemQueries())
            result << record.m_limit;
        return result;
    };

    // The query limits itself with FIRST: no limit of the source's own.
    source->applyFilter(filter(p50, QStringList{"Sys", "Sys2"}));
    QCOMPARE(limits(), (QList<quint32>{0, 0}));
    QCOMPARE(source->getStatistics().value(AbstractAlarmSource::StatsKeyOutOfQueryLimit).toUInt(), 0u);
    // The filter counts as a query filter here and as an in-memory filter in the second half: the
    // two statistics swap from 1 and 0 to 0 and 1.
    QCOMPARE(source->getStatistics().value(AbstractAlarmSource::StatsKeyQueryFilters).toInt(), 1);

    // A filter applied in memory: every system, the first included, gets the limit.
    source->applyFilter(filter(pumpText, QStringList{"Sys", "Sys2"}, false));
    // This filter was applied without waiting for the first query, so the records and limits of
    // the old query must be gone completely.
    QCOMPARE(limits(), (QList<quint32>{5, 5}));
    const QMap<QString, QVariant> statistics = source->getStatistics();
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyOutOfQueryLimit).toUInt(), 5u);
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyQueryFilters).toInt(), 0);
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyInFilters).toInt(), 1);
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyDelayedFiltering).toBool(), false);
    QVERIFY(statistics.value(AbstractAlarmSource::StatsKeyQueryPrepare).toDateTime().isValid());
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
}

// Follows an undisturbed query through to the model: rows, counts, record states, the order of the
// reported states, and the properties of an alarm.
void AlarmSourceValarchTest::resultsReachTheModel()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QSignalSpy stateSpy(alarms.data(), &AlarmsModel::sourceStateChanged);
    QSignalSpy counts(alarms.data(), &AlarmsModel::sourceCountsChanged);

    source->applyFilter(filter(pumpText, QStringList{"Sys", "Sys2"}, false));
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
    // Only the time range's alarms were answered, and the filter kept those of pumps.
    QCOMPARE(rows(*alarms), (QStringList{"pump.a@10", "pump.b@20"}));
    // Three alarms lie in the window, two of Sys and one of Sys2. The text "other" fails the
    // pattern, so 3 arrived and 2 passed; the alarm at -100 s is not counted at all.
    QCOMPARE(counts.last(), (QList<QVariant>{3u, 2u}));
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 8}, {"Sys2", 8}}));
    QList<Constants::SourceState> seen;
    for (const QList<QVariant>& state : stateSpy)
        seen << state.at(0).value<Constants::SourceState>();
    // Further states may lie between these, as each processed answer can report one. What is fixed
    // is the beginning, the passage through Query and the end.
    QCOMPARE(seen.first(), Constants::Prepare);
    QVERIFY(seen.contains(Constants::Query));
    QCOMPARE(seen.last(), Constants::QueryFinished);

    // Each alarm is complete: derived properties and those the plug-in gives at once.
    const QSharedPointer<AlarmInstance> first = alarms->getAlarmAtRow(0);
    QCOMPARE(first->getProperty(QStringLiteral("Origin"), Qt::DisplayRole, false), QVariant("valarch test"));
    // The abort of the value archive does nothing: the query had ended anyway.
    source->abortQuery();
    QCOMPARE(source->getState(), Constants::QueryFinished);
}

// Sys has four alarms in the window, all with a pump text, and the limit is 3, so the source has
// to stop inside one answer.
void AlarmSourceValarchTest::limitStopsTheSystem()
{
    QVERIFY(sim::archiveAlerts({alert(QStringLiteral("pump.b"), 40, 1, QStringLiteral("pump again")),
                                alert(QStringLiteral("pump.a"), 50, 1, QStringLiteral("pump more"))}));
    const QSharedPointer<AlarmsModel> alarms = model(configuration(3));
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QSignalSpy counts(alarms.data(), &AlarmsModel::sourceCountsChanged);
    source->applyFilter(filter(pumpText, QStringList{"Sys"}, false));
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
    // The alarm that reaches the limit is delivered; the rest of the answer is not.
    QCOMPARE(rows(*alarms), (QStringList{"pump.a@10", "pump.b@20", "pump.b@40"}));
    // The count of arrived alarms includes the fourth, which was in the same block, while the
    // count of passed ones stops at the limit of 3.
    QCOMPARE(counts.last(), (QList<QVariant>{4u, 3u}));
    QCOMPARE(source->getSystemQueries().value("Sys").m_passedCount, 3u);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 8}}));
}

// Separates a full answer from a cut one. The same number of rows can mean either, depending on
// where the filter was applied.
void AlarmSourceValarchTest::limitTellsWhetherItCut_data()
{
    QTest::addColumn<QString>("sets");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("limited");

    // In the time range: pump.a@10, pump.b@20, pump.b@40, pump.a@50 and a valve at
    // pump.a@60 of Sys, pump2.a@30 of Sys2; "pump*" passes all but the valve.
    const QStringList all{"pump.a@10", "pump.b@20", "pump.b@40", "pump.a@50", "pump.a@60"};
    // The query carries the limit (FIRST): an answer that fills it may have left rows
    // behind, the archive does not tell.
    QTest::newRow("in the query, over the limit") << "[]" << QStringList{"Sys"} << 3 << QStringList(all.mid(0, 3))
                                                  << QStringList{"Sys"};
    // Sys holds exactly five alarms and all are shown, yet the answer counts as limited: from five
    // rows for FIRST 5 the source cannot tell that there was no sixth.
    QTest::newRow("in the query, at the limit") << "[]" << QStringList{"Sys"} << 5 << all << QStringList{"Sys"};
    // Five rows for a limit of 6 leave room, so the answer is known to be complete.
    QTest::newRow("in the query, below the limit") << "[]" << QStringList{"Sys"} << 6 << all << QStringList();
    // The limit holds for each system separately: with a limit of 1 both systems deliver one
    // alarm, and both are named as cut.
    QTest::newRow("in the query, two systems over the limit")
        << "[]" << QStringList{"Sys", "Sys2"} << 1 << QStringList{"pump.a@10", "pump2.a@30"}
        << QStringList{"Sys", "Sys2"};
    // The source counts what passes in memory: it knows whether a passing alarm was left.
    QTest::newRow("in memory, over the limit") << pumpText << QStringList{"Sys"} << 3 << QStringList(all.mid(0, 3))
                                               << QStringList{"Sys"};
    // The first four alarms pass and reach the limit of 4. What is left is the valve at 60 s,
    // which would not pass, so nothing was lost and no limit is reported.
    QTest::newRow("in memory, at the limit, a row left that does not pass")
        << pumpText << QStringList{"Sys"} << 4 << QStringList(all.mid(0, 4)) << QStringList();
    QTest::newRow("in memory, below the limit") << pumpText << QStringList{"Sys"} << 5 << QStringList(all.mid(0, 4))
                                                << QStringList();
    // Alarms that wait for the plug-in's properties when the limit is reached are
    // not delivered; once their properties are in they tell whether it cut the
    // answer. The plug-in reads pump.a (12.5, passes) before pump.b (7, fails).
    QTest::newRow("plug-in properties, over the limit")
        << laterAbove10 << QStringList{"Sys"} << 2 << QStringList{"pump.a@10", "pump.a@50"} << QStringList{"Sys"};
    // pump.a has three alarms, at 10, 50 and 60 s, and all pass with 12.5. The two of pump.b left
    // over have the value 7 and fail >10, so the limit of 3 cut nothing.
    QTest::newRow("plug-in properties, at the limit, alarms left that do not pass")
        << laterAbove10 << QStringList{"Sys"} << 3 << QStringList{"pump.a@10", "pump.a@50", "pump.a@60"}
        << QStringList();
    QTest::newRow("plug-in properties, below the limit")
        << laterAbove10 << QStringList{"Sys"} << 1000 << QStringList{"pump.a@10", "pump.a@50", "pump.a@60"}
        << QStringList();
}

// The number of rows alone would not show whether the limit cut the answer, so each row also
// checks the statistics, the warning text and the number of finished states.
void AlarmSourceValarchTest::limitTellsWhetherItCut()
{
    QFETCH(QString, sets);
    QFETCH(QStringList, systems);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, limited);
    QVERIFY(sim::archiveAlerts({alert(QStringLiteral("pump.b"), 40, 1, QStringLiteral("pump again")),
                                alert(QStringLiteral("pump.a"), 50, 1, QStringLiteral("pump more")),
                                alert(QStringLiteral("pump.a"), 60, 1, QStringLiteral("valve"))}));
    const QSharedPointer<AlarmsModel> alarms = model(configuration(limit));
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QSignalSpy stateSpy(alarms.data(), &AlarmsModel::sourceStateChanged);
    source->applyFilter(filter(sets, systems, false));
    // Waiting for QueryFinished would stop too early: plug-in properties can still come after the
    // limit was reached, and a second finished state caused by them has to be seen.
    settle(*source);
    QCOMPARE(source->getState(), Constants::QueryFinished);
    // The systems' answers are decoded side by side: their rows come in either order.
    QStringList found = rows(*alarms);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
    const QMap<QString, QVariant> statistics = source->getStatistics();
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyLimitReached), QVariant(!limited.isEmpty()));
    // The names in the statistics and those in the warning come from the same expected list, so
    // both have to agree in content and order.
    QCOMPARE(statistics.value(AbstractAlarmSource::StatsKeyLimitedSystems).toStringList(), limited);
    // One Warning for the query, naming the systems that the limit cut.
    const QStringList warnings = messages(QStringLiteral("2|incomplete answer: "));
    if (limited.isEmpty()) {
        QCOMPARE(warnings, QStringList());
    } else {
        QCOMPARE(warnings, QStringList{QStringLiteral("2|incomplete answer: limit of %1 alarms per system reached "
                                                      "for %2")
                                           .arg(limit)
                                           .arg(limited.join(QStringLiteral(", ")))});
    }
    // Finished once, also where plug-in properties came after the limit was reached.
    int finished = 0;
    for (const QList<QVariant>& state : qAsConst(stateSpy))
        finished += state.at(0).value<Constants::SourceState>() == Constants::QueryFinished ? 1 : 0;
    QCOMPARE(finished, 1);
    // The next query starts complete.
    source->applyFilter(filter(sets, QStringList(), false));
    // The filter applied for this names no system and sends no query. Resetting the flag therefore
    // belongs to taking a filter and does not need an answer.
    QCOMPARE(source->getStatistics().value(AbstractAlarmSource::StatsKeyLimitReached), QVariant(false));
}

// Stops the query at each stage by holding the answers: first the archive's answer, then the read
// that the plug-in sends because of it. Until the second one is in, the alarms must stay out of
// the model.
void AlarmSourceValarchTest::pluginPropertiesArriveLater()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QSignalSpy counts(alarms.data(), &AlarmsModel::sourceCountsChanged);
    sim::holdAnswers(true);
    source->applyFilter(filter(laterAbove10, QStringList{"Sys"}));
    // The filter uses a property that the plug-in delivers late, which the source knows before any
    // answer: it sets the delayed filtering while preparing the query.
    QCOMPARE(source->getStatistics().value(AbstractAlarmSource::StatsKeyDelayedFiltering).toBool(), true);
    QVERIFY(source->isRequireDelayedPostFiltering());

    // The answer is in; the plug-in reads the element values and the alarms wait.
    const int reads = sim::readRequests().size();
    // The return value is the number of answers let go. Holding stays switched on, so the read
    // that follows is held again and the waiting state can be examined.
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(sim::readRequests().size(), reads + 1, 30000);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", AlarmSourceValarch::SysWaitingExtended}}));
    QCOMPARE(source->getState(), Constants::Query);
    // pump.a@10 and pump.b@20 both wait, since without the value nothing can be decided about
    // either. The start of the wait is noted for the timeout.
    QCOMPARE(source->getSystemQueries().value("Sys").m_waitingAlarms.size(), 2);
    QVERIFY(source->getSystemQueries().value("Sys").m_waitStart.isValid());
    QCOMPARE(alarms->rowCount(), 0);

    // Its values come: pump.a (12.5) passes, pump.b (7) does not.
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
    QCOMPARE(rows(*alarms), QStringList{"pump.a@10"});
    QCOMPARE(alarms->getAlarmAtRow(0)->getProperty(QStringLiteral("Later"), Qt::DisplayRole, false), QVariant(12.5));
    // Both alarms are counted as arrived, but only once they have been judged does the count of
    // passed ones reach 1.
    QCOMPARE(counts.last(), (QList<QVariant>{2u, 1u}));
    QVERIFY(source->getSystemQueries().value("Sys").m_waitingAlarms.isEmpty());

    // The plug-in knows the values now: the next query waits for nothing.
    sim::holdAnswers(false);
    source->applyFilter(filter(laterAbove10, QStringList{"Sys"}));
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
    // The number of reads has not grown: the second query was served from the values that the
    // plug-in had kept.
    QCOMPARE(sim::readRequests().size(), reads + 1);
    QCOMPARE(source->getSystemQueries().value("Sys").m_passedCount, 1u);

    // Properties of an alarm of a system this query did not ask make no record for it.
    PropertiesSet values(&m_log, Constants::ArchiveValarch);
    values.setProperty(QStringLiteral("Later"), 20, Qt::DisplayRole, false);
    // pump2.a lies on Sys2, while the last query asked for Sys alone, so there is no record to
    // which these properties could belong.
    const AlarmIdent stranger(sim::id("Sys2:pump2.a:_alert_hdl.."), at(30), 0);
    // The slot is called by name through the meta-object system. Source and test live in the same
    // thread, so the call has taken effect when it returns.
    QVERIFY(QMetaObject::invokeMethod(source.data(), "applyExtendedProperties",
                                      Q_ARG(QList<AlarmIdent>, QList<AlarmIdent>{stranger}),
                                      Q_ARG(PropertiesSet, values)));
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 8}}));
    QCOMPARE(source->getState(), Constants::QueryFinished);
}

// The longest wait is 0 seconds, which makes the timeout due as soon as one whole second has
// passed; this is the second named in the message.
void AlarmSourceValarchTest::pluginThatNeverAnswers()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration(1000, 0));
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    sim::holdAnswers(true);
    source->applyFilter(filter(laterAbove10, QStringList{"Sys"}));
    // This lets go of the archive's answer alone. The plug-in's read stays held, so from here on
    // the source waits for something that does not come in time.
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(sim::heldCount(), 1, 30000);
    // More than the longest wait (0 whole seconds here) has passed: the system failed.
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFailed, 30000);
    QCOMPARE(messages("2|Timeout occured while waiting for results of dpGet() call, no response after 1 second(s) "
                      "for system Sys").size(),
             1);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", AlarmSourceValarch::SysResultFailed}}));
    // Values that come too late are not delivered.
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QVERIFY(sim::waitForIdle());
    // The late values would let pump.a pass the filter, so an empty model shows that the failed
    // system rejected them, and not that the filter did.
    QCOMPARE(alarms->rowCount(), 0);

    // Nor is a further block of the answer: the failed system stays failed.
    QSignalSpy counts(alarms.data(), &AlarmsModel::sourceCountsChanged);
    // The alarm is new to the query, at 50 s, so it could not be turned away as a duplicate.
    const AlarmIdent id(sim::id("pump.a:_alert_hdl.."), at(50), 0);
    AlarmMap block{{id, QSharedPointer<AlarmInstance>(new AlarmInstance(&m_log, id, Constants::ArchiveValarch))}};
    // The block carries the id of the current query. It is therefore refused because its system
    // has failed and not because it belongs to an older query.
    source->asyncResultReady(source->getQueryBuilder()->m_queryId, QStringLiteral("Sys"), block);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", AlarmSourceValarch::SysResultFailed}}));
    QCOMPARE(source->getState(), Constants::QueryFailed);
    QVERIFY(counts.isEmpty());
}

void AlarmSourceValarchTest::propertiesForSeveralSystems()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    sim::holdAnswers(true);
    // One alarm of each system waits: the query itself keeps those above priority 50.
    source->applyFilter(filter(laterAndP50, QStringList{"Sys", "Sys2"}));
    // One answer per system. Of Sys, pump.b with priority 10 does not come, as the query already
    // asks for more than 50.
    QCOMPARE(sim::releaseHeldAnswers(), 2);
    // Each system's alarm makes the plug-in send a read of its own, and both are held, so the
    // delivery below comes from the test and not from the plug-in.
    QTRY_COMPARE_WITH_TIMEOUT(sim::heldCount(), 2, 30000);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 6}, {"Sys2", 6}}));

    // One delivery for alarms of two systems: the first system is done with it, and the
    // second still gets its share.
    PropertiesSet values(&m_log, Constants::ArchiveValarch);
    // The value 20 passes the condition >10 for both alarms.
    values.setProperty(QStringLiteral("Later"), 20, Qt::DisplayRole, false);
    const QList<AlarmIdent> ids{source->getSystemQueries().value("Sys").m_waitingAlarms.firstKey(),
                                source->getSystemQueries().value("Sys2").m_waitingAlarms.firstKey()};
    // One call carries the identities of both systems. Stopping after the first system was
    // finished would leave Sys2 waiting and the query without an end. The plug-in's own reads stay
    // held until cleanup().
    QVERIFY(QMetaObject::invokeMethod(source.data(), "applyExtendedProperties", Q_ARG(QList<AlarmIdent>, ids),
                                      Q_ARG(PropertiesSet, values)));
    QCOMPARE(rows(*alarms), (QStringList{"pump.a@10", "pump2.a@30"}));
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 8}, {"Sys2", 8}}));
    QCOMPARE(source->getState(), Constants::QueryFinished);
}

// Goes through the filters that must not start a query, and checks that each leaves the running
// state, the records and the platform as they were.
void AlarmSourceValarchTest::filterChecks()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QSignalSpy stateSpy(alarms.data(), &AlarmsModel::sourceStateChanged);

    // Not queryable: logged, nothing sent, the state and the records stay.
    SourceAndFilter invalidRange = filter("[]", QStringList{"Sys"});
    // The end becomes 09:00 while the start stays at 10:00.
    invalidRange.timeRange.setEndTime(at(-3600));
    source->applyFilter(invalidRange);
    QCOMPARE(messages("2|time range is not valid for query").size(), 1);
    // An empty result does not mean the same everywhere: tryFilter() gives it for these refused
    // filters, while validateFilter() below gives it for a filter that is fine.
    QVERIFY(source->tryFilter(SourceAndFilter(&m_log, QString())).isEmpty());
    QCOMPARE(messages("2|INTERNAL: request to execute query without filter").size(), 1);
    QVERIFY(source->tryFilter(filter("[]", QStringList())).isEmpty());
    QCOMPARE(messages("2|neither system(s) nor DP(s) are selected").size(), 1);
    QVERIFY(source->validateFilter(filter("[]", QStringList{"Sys"})).isEmpty());
    // Data point names alone do not start a query unless marked as the list to use.
    SourceAndFilter unmarked = filter("[]", QStringList());
    unmarked.dpNames = QStringList{"pump.a"};
    source->applyFilter(unmarked);
    QVERIFY(sim::queryTexts().isEmpty());
    QVERIFY(stateSpy.isEmpty());
    // Neither the refused range nor the unmarked list made a record, and the model heard of no
    // state change either.
    QVERIFY(source->getSystemQueries().isEmpty());
    // The filter is stored although no query came of it, so getFilter() tells what was asked for
    // last and not what was queried last.
    QCOMPARE(source->getFilter().dpNames, QStringList{"pump.a"});

    // A filter of another mode is taken, with a complaint.
    SourceAndFilter live = filter("[]", QStringList());
    live.sourceMode = Constants::Online;
    QVERIFY(source->newFilterWillResetData(live));
    // The wrong mode is logged, but the answer is still that data will be reset, so a caller that
    // goes by the return value clears its view.
    QCOMPARE(messages("3|calling newFilterWillResetData of valarch archive source with filter for source 1").size(), 1);

    // No data point connections.
    QVERIFY(!source->connectToDps(alarms.data(), QStringList{"pump.a"}));
    // Both calls report failure through their return value as well as in the log, so the caller
    // can notice that no connection exists.
    QVERIFY(!source->disconnectFromDps(alarms.data()));
    QCOMPARE(messages("2|AlarmSourceValarch::connectToDps(): not implemented yet").size(), 1);
    QCOMPARE(messages("2|AlarmSourceValarch::disconnectFromDps(): not implemented yet").size(), 1);
}

// Takes the ways in which a system can fail one after the other: refused when sending, an answer
// with errors, data points that cannot be queried, and a source that the platform cannot reach.
void AlarmSourceValarchTest::failedSystems()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);

    // One system answered, one the platform refused: the history is incomplete.
    source->applyFilter(filter("[]", QStringList{"Sys", "Nowhere"}));
    // The refusal of Nowhere is known at once, yet the whole query keeps running, because Sys is
    // still expected to answer.
    QCOMPARE(source->getState(), Constants::Query);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Nowhere", 2}, {"Sys", 3}}));
    QCOMPARE(messages("3|query failed for Nowhere").size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFailed, 30000);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Nowhere", 2}, {"Sys", 8}}));
    // The failure of one system does not take away the alarms of the other: both rows of Sys are
    // shown although the query as a whole counts as failed.
    QCOMPARE(alarms->rowCount(), 2);

    // An answer with errors fails its system.
    sim::failNextAnswer(7, QStringLiteral("archive broken"));
    // The prepared failure hits the next answer, so it has to be set before the filter is applied.
    source->applyFilter(filter("[]", QStringList{"Sys"}));
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFailed, 30000);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 4}}));

    // Data points that no system knows, and one that cannot stand in a query.
    const int sent = sim::queryTexts().size();
    SourceAndFilter byElement = filter("[]", QStringList());
    byElement.dpNames = QStringList{"nope.a"};
    byElement.useDpList = true;
    source->applyFilter(byElement);
    // No system knows nope.a, so there is nothing to ask: the state is Invalid and not
    // QueryFailed, and no record is made.
    QCOMPARE(source->getState(), Constants::Invalid);
    QVERIFY(source->getSystemQueries().isEmpty());
    QVERIFY(sim::addDp(QStringLiteral("odd\"name"), QStringLiteral("T"), 1));
    // This data point exists, so its system is found and gets a record. Its quotation mark would
    // end the quoted name in the query text early, and the preparation refuses it.
    byElement.dpNames = QStringList{"odd\"name.a"};
    source->applyFilter(byElement);
    QCOMPARE(source->getState(), Constants::Invalid);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 1}}));
    QCOMPARE(messages("2|prepare query failed: data point name 'odd\"name' refused for query").size(), 1);
    QCOMPARE(source->getFilter().dpNames, QStringList{"odd\"name.a"});
    // Counted from before both attempts, which shows that neither reached the platform, not even
    // in part.
    QCOMPARE(sim::queryTexts().size(), sent);

    // A source that is not registered cannot hand itself to the platform.
    const QSharedPointer<AbstractAlarmSource> unregistered =
        AbstractAlarmSource::getTestInstance(Constants::ArchiveValarch, configuration());
    // A source from getTestInstance() is not in the registry. Sending looks the source up there
    // first, so the query fails before a text goes out.
    unregistered->applyFilter(filter("[]", QStringList{"Sys"}));
    QCOMPARE(unregistered->getState(), Constants::QueryFailed);
    QCOMPARE(messages("3|Request to query archived alarms for system Sys for unknown AlarmSourceValarch instance").size(),
             1);
    QCOMPARE(sim::queryTexts().size(), sent);
}

// Covers both ends of a query that cannot work: first one that cannot be prepared, then one whose
// model has gone by the time the answer arrives.
void AlarmSourceValarchTest::noTargetModel()
{
    AlarmModelConfiguration broken = configuration();
    // The opening bracket has no partner, so the finished text cannot be a valid query and the
    // builder refuses it.
    broken.m_sourceConfig.m_queryFilter.insert(AlarmSourceConfiguration::onlineWhere(), QStringLiteral("(_SYS = \"x\""));
    QSharedPointer<AlarmsModel> alarms = model(broken);
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);

    // A query the builder cannot prepare is not sent.
    const quint32 queryId = source->getQueryBuilder()->m_queryId;
    source->applyFilter(filter("[]", QStringList{"Sys", "Sys2"}));
    QCOMPARE(source->getState(), Constants::QueryFailed);
    // Sys2 has no record: the preparation stopped at the first system, since the same condition
    // would go into each text.
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 1}}));
    QCOMPARE(messages("2|prepare query failed: query text refused: ").size(), 1);
    // The id moves on by two in this one call even though nothing was sent, so answers still under
    // way for an earlier query no longer match.
    QCOMPARE(source->getQueryBuilder()->m_queryId, queryId + 2);
    QVERIFY(sim::queryTexts().isEmpty());

    // The answer finds no model: the system fails and nothing is counted.
    source->getQueryBuilder()->m_queryFilter.clear();
    sim::holdAnswers(true);
    source->applyFilter(filter("[]", QStringList{"Sys"}));
    // The model goes while the answer is held. The test keeps its own strong pointer to the
    // source, so the source is still there to receive it.
    alarms.reset();
    sim::releaseHeldAnswers();
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFailed, 30000);
    QCOMPARE(messages("2|processNewAlarms(): no target model found").size(), 1);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 4}}));
}

// The configured condition has a placeholder that is filled when the query is prepared, so that is
// also where an unsuitable value is found.
void AlarmSourceValarchTest::refusedParameterSendsNothing()
{
    AlarmModelConfiguration withTemplate = configuration();
    withTemplate.m_sourceConfig.m_queryFilter.insert(AlarmSourceConfiguration::onlineWhere(),
                                                     QStringLiteral("'_alert_hdl.._prior' > %1"));
    const QSharedPointer<AlarmsModel> alarms = model(withTemplate);
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);

    // A parameter that would be query syntax fails the preparation: nothing is sent.
    source->setQueryFilterParams(AlarmSourceConfiguration::onlineWhere(), QStringList{"0) OR (1=1"});
    // Put in as it stands, the value would give ('_alert_hdl.._prior' > 0) OR (1=1): it would
    // close the bracket and add a condition that holds for every alarm.
    source->applyFilter(filter("[]", QStringList{"Sys"}));
    QCOMPARE(source->getState(), Constants::QueryFailed);
    QCOMPARE(messages("2|prepare query failed: query filter parameter '0) OR (1=1' refused for template "
                      "onlineWhere: outside a quoted text only a number or a plain name can stand")
                 .size(),
             1);
    QVERIFY(sim::queryTexts().isEmpty());

    // A number is taken.
    source->setQueryFilterParams(AlarmSourceConfiguration::onlineWhere(), QStringList{"50"});
    source->applyFilter(filter("[]", QStringList{"Sys"}));
    // The value replaces the placeholder, and the condition stands in brackets of its own. The
    // earlier refusal left nothing behind that would disturb this query.
    QCOMPARE(sim::queryTexts(), QStringList{query("Sys", " WHERE ('_alert_hdl.._prior' > 50)", true)});
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
}

// Starts a second query while the first is still unanswered. Both answers arrive, and the source
// has to tell them apart.
void AlarmSourceValarchTest::newQueryDropsTheOld()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    sim::holdAnswers(true);
    source->applyFilter(filter("[]", QStringList{"Sys2"}));
    // The abort of the value archive does nothing: the query runs on.
    source->abortQuery();
    QCOMPARE(source->getState(), Constants::Query);
    source->applyFilter(filter("[]", QStringList{"Sys"}));
    // Two answers are let go, so the old query was not withdrawn from the platform; dropping it is
    // up to the source when its answer comes in.
    QCOMPARE(sim::releaseHeldAnswers(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
    // The new query can be finished before the old answer has been handled. Waiting on gives that
    // answer the chance to do harm before the rows are compared.
    QVERIFY(sim::waitForIdle());
    QTest::qWait(20);
    // Only the new query's alarms arrive; the old answer was dropped.
    QCOMPARE(rows(*alarms), (QStringList{"pump.a@10", "pump.b@20"}));
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 8}}));
    QCOMPARE(messages("1|hotLinkCallBack DpMsgAnswer from Sys2").size(), 1);
}

void AlarmSourceValarchTest::newFilterWithoutQueryRetiresTheRunningOne_data()
{
    // The two flags give four cases: why the new filter starts no query, and whether it comes
    // before any answer or in the middle of handing one over.
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("afterFirstBlock");

    QTest::newRow("no system, before the answers") << false << false;
    QTest::newRow("no system, while the first block is handed over") << false << true;
    QTest::newRow("refused, before the answers") << true << false;
    QTest::newRow("refused, while the first block is handed over") << true << true;
}

// A filter that sends nothing has no new query to replace the old one. The source must still
// retire the running query, or its late blocks would fill a view that was emptied for the new
// filter.
void AlarmSourceValarchTest::newFilterWithoutQueryRetiresTheRunningOne()
{
    QFETCH(bool, refused);
    QFETCH(bool, afterFirstBlock);

    // Every alarm of the answers in a block of its own: three blocks for two systems.
    sim::setArchiveBlockRows(1);
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QAbstractItemModelTester tester(alarms.data(), ModelCheck::reporting());
    // A filter that starts no query: one without systems, or one whose range is refused.
    SourceAndFilter next = filter("[]", refused ? QStringList{"Sys"} : QStringList());
    if (refused)
        next.timeRange.setEndTime(at(-3600));
    // Marks the moment of the new filter. The state handler collects from here on, so Query states
    // of the first filter are not held against the source.
    bool applied = false;
    QList<Constants::SourceState> statesAfter;
    connect(alarms.data(), &AlarmsModel::sourceStateChanged, this, [&](Constants::SourceState state) {
        if (applied)
            statesAfter << state;
    });
    const auto applyNext = [&] {
        // Set before the filter is applied: states reported during the call are collected, and the
        // count handler below cannot apply the filter a second time from within it.
        applied = true;
        alarms->applySourceAndFilter(next);
    };
    // The operator's filter comes while the first block reaches the view.
    if (afterFirstBlock) {
        // This runs inside the signal with which the source reports the first block, so the new
        // filter arrives while the source is still working on the old query.
        connect(alarms.data(), &AlarmsModel::sourceCountsChanged, this, [&] {
            if (!applied && alarms->rowCount() > 0)
                applyNext();
        });
    }
    sim::holdAnswers(true);
    // Goes through the model and not straight to the source, as the model has to empty its rows
    // for each new filter.
    alarms->applySourceAndFilter(filter("[]", QStringList{"Sys", "Sys2"}));
    QCOMPARE(source->getState(), Constants::Query);
    if (!afterFirstBlock)
        applyNext();
    // Sys has two alarms in the window and Sys2 one, and with one row per block that makes three
    // answers. They come after the filter change or, in the other case, the first of them triggers
    // it.
    QCOMPARE(sim::releaseHeldAnswers(), 3);
    settle(*source);
    QVERIFY(applied);

    // Nothing of the old query reaches the emptied view, and nothing reports it done.
    QCOMPARE(alarms->rowCount(), 0);
    QCOMPARE(source->getState(), Constants::QueryAborted);
    QVERIFY(!statesAfter.contains(Constants::QueryFinished));
    // Leftover records would let a late block find its system again and be processed.
    QVERIFY(source->getSystemQueries().isEmpty());
    // Without a refusal no message about a time range may appear at all, so the search text is
    // shorter in that case and finds more.
    QCOMPARE(messages(refused ? "2|time range is not valid for query" : "time range").size(), refused ? 1 : 0);
}

// For an archive source, being connected to a system is a list entry: no query is sent for it. The
// tests show what the list keeps and when it is emptied.
void AlarmSourceValarchTest::connectedSystems()
{
    QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QVERIFY(source->connectToSystems(alarms.data(), QStringList{"Sys", "Sys2", "Sys"}));
    QVERIFY(source->connectToSystem(alarms.data(), QStringLiteral("Sys2")));
    // Sys was given twice and Sys2 connected again afterwards, yet each stands in the list once.
    // The log message still counts the three names as requested.
    QCOMPARE(source->getConnectedSystems(), (QStringList{"Sys", "Sys2"}));
    QCOMPARE(messages("0|request to connect to 3 systems: Sys Sys2 Sys").size(), 1);
    QVERIFY(source->disconnectFromSystem(alarms.data(), QStringLiteral("Sys2")));
    QCOMPARE(source->getConnectedSystems(), QStringList{"Sys"});
    QVERIFY(sim::queryTexts().isEmpty());

    // A reconnection drops the systems' alarms from the models and keeps the list.
    source->applyFilter(filter("[]", QStringList{"Sys"}));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 2, 30000);
    // The call returns the list and clears it, so the caller holds the one copy and has to pass it
    // to reconnect().
    const QStringList systems = source->disconnectForReconnect();
    QCOMPARE(systems, QStringList{"Sys"});
    QVERIFY(source->getConnectedSystems().isEmpty());
    QCOMPARE(alarms->rowCount(), 0);
    source->reconnect(systems);
    QCOMPARE(source->getConnectedSystems(), QStringList{"Sys"});
    // The count is still that of the first query: reconnecting restores the list but does not
    // fetch the dropped alarms again.
    QCOMPARE(sim::queryTexts().size(), 1);

    // Without a live model nothing comes back.
    source->disconnectForReconnect();
    alarms.reset();
    // The source itself is still alive here and is given the same list as before; what is missing
    // is a model to connect for.
    source->reconnect(systems);
    QVERIFY(source->getConnectedSystems().isEmpty());
}

void AlarmSourceValarchTest::everyQueryHasItsOwnModel()
{
    // Two views of one configuration query the archive: each gets a model and a source
    // of its own, and each model shows its own query's alarms only.
    const QSharedPointer<AlarmsModel> first = model(configuration());
    const QSharedPointer<AlarmsModel> second = model(configuration());
    // Equal live configurations share a model, as registrySharesCompatibleSources() in the other
    // test shows; for the archive two equal requests must give two.
    QVERIFY(first != second);
    const QSharedPointer<AlarmSourceValarch> firstSource = RegisteredSource::serving<AlarmSourceValarch>(first);
    const QSharedPointer<AlarmSourceValarch> secondSource = RegisteredSource::serving<AlarmSourceValarch>(second);
    QVERIFY(firstSource && secondSource && firstSource != secondSource);
    // A live request never takes a value-archive source.
    const QSharedPointer<AbstractAlarmSource> live =
        AbstractAlarmSource::getInstance(Constants::Online, configuration(), QueryFilterParams());
    QVERIFY(live && live != firstSource && live != secondSource);
    secondSource->applyFilter(filter("[]", QStringList{"Sys"}));
    QTRY_COMPARE_WITH_TIMEOUT(secondSource->getState(), Constants::QueryFinished, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(second->rowCount(), 2, 30000);
    // Checked after the second model has its rows, so a delivery to the wrong model would have had
    // time to show.
    QCOMPARE(first->rowCount(), 0);
}

// The block sizes run from 1 to 9 around seven matching alarms, so the limit falls inside a block,
// on its last row and at the start of one, and the largest sizes hold the whole answer.
void AlarmSourceValarchTest::answersInBlocks_data()
{
    QTest::addColumn<int>("blockRows");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("inMemory");

    // Seven alarms of Sys pass the filter, and in the query one of Sys2 too.
    for (int blockRows = 1; blockRows <= 9; ++blockRows) {
        // A limit of 3 ends the counting within the answer, while 1000 is never reached and lets
        // all blocks through.
        QTest::newRow(qPrintable(QStringLiteral("limit 3, in memory, blocks of %1").arg(blockRows)))
            << blockRows << 3 << true;
        QTest::newRow(qPrintable(QStringLiteral("no limit, in memory, blocks of %1").arg(blockRows)))
            << blockRows << 1000 << true;
    }
    QTest::newRow("limit 3 in the query, blocks of 2") << 2 << 3 << false;
    QTest::newRow("no limit in the query, blocks of 1") << 1 << 1000 << false;
}

// Checks that the splitting of an answer changes neither which alarms are shown nor whether the
// limit is reported. What may change with the block size is the number of alarms counted as
// arrived.
void AlarmSourceValarchTest::answersInBlocks()
{
    QFETCH(int, blockRows);
    QFETCH(int, limit);
    QFETCH(bool, inMemory);

    // With the two alarms from init() this makes seven of Sys in the window, at 10, 20, 40, 45,
    // 50, 55 and 60 s, and all their texts begin with pump in one case or the other.
    QVERIFY(archiveInBlocks(blockRows));
    // The blocks log much at Debug: the buffer keeps the messages that matter here.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Info);
    // The guard restores the threshold also when a failed check leaves the function early;
    // otherwise later tests would look for Debug messages in vain.
    const auto debugAgain = qScopeGuard([this] { m_log.setLogUserLogThreshold(MsgLoggerEnums::Debug); });
    const QSharedPointer<AlarmsModel> alarms = model(configuration(limit));
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QAbstractItemModelTester tester(alarms.data(), ModelCheck::reporting());
    QSignalSpy counts(alarms.data(), &AlarmsModel::sourceCountsChanged);

    // The pattern ignoring case stays in memory.
    const QString above0 =
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": ">0"}}]}])");
    // Both filters pass all seven alarms of Sys. They differ for pump2.a@30, whose text "other"
    // fails the pattern while its priority 70 is above 0.
    alarms->applySourceAndFilter(filter(inMemory ? pumpText : above0, QStringList{"Sys", "Sys2"}, !inMemory));
    settle(*source);
    QCOMPARE(source->getState(), Constants::QueryFinished);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 8}, {"Sys2", 8}}));

    // Each system's alarms in time order, each once, up to the limit.
    QStringList expected = inMemory ? QStringList() : QStringList{"pump2.a@30"};
    QStringList found = rows(*alarms);
    // The list is in time order, so mid(0, limit) is the part the limit leaves: the first three
    // for 3, all seven for 1000, as mid() stops at the end of the list.
    for (const QString& row : QStringList{"pump.a@10", "pump.b@20", "pump.a@40", "pump.b@45", "pump.a@50",
                                          "pump.b@55", "pump.a@60"}.mid(0, limit))
        expected << row;
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    QCOMPARE(found, expected);

    // Every alarm of a block that was processed is counted; a block that came after
    // the limit counts nothing.
    const int sysPassed = qMin(limit, 7);
    // In memory, whole blocks are counted until the limit is reached. For limit 3 and blocks of 2,
    // two blocks are needed: (3 + 1) / 2 * 2 = 4. For blocks of 9 the formula gives 9, which
    // qMin() brings down to the 7 that exist. In the query, the archive sends no more than the
    // limit.
    const int sysArrived = inMemory ? qMin(7, (sysPassed + blockRows - 1) / blockRows * blockRows) : sysPassed;
    const int sys2Passed = inMemory ? 0 : 1;
    // The 1 added to the arrived alarms is pump2.a@30, which comes in both cases and passes only
    // in the query. With limit 3 in memory and blocks of 2 the counts are 5 and 3.
    QCOMPARE(counts.last(), (QList<QVariant>{uint(sysArrived + 1), uint(sysPassed + sys2Passed)}));
    QCOMPARE(source->getSystemQueries().value("Sys").m_passedCount, uint(sysPassed));
    QCOMPARE(alarms->rowCount(), sysPassed + sys2Passed);

    // The limit cut Sys, also where a block ended right at it and the next block
    // held what was left: one Warning for the query.
    const QStringList limited = limit < 7 ? QStringList{"Sys"} : QStringList();
    QCOMPARE(source->getStatistics().value(AbstractAlarmSource::StatsKeyLimitedSystems).toStringList(), limited);
    QCOMPARE(messages(QStringLiteral("2|incomplete answer: ")).size(), limited.size());
}

// Two blocks of one system wait at the same time, so the second must join the alarms already
// waiting and must not replace them.
void AlarmSourceValarchTest::blocksWaitingForPluginProperties()
{
    // Each alarm of Sys comes in a block of its own, and the plug-in answers for it
    // only after the next block arrived.
    sim::setArchiveBlockRows(1);
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QSignalSpy counts(alarms.data(), &AlarmsModel::sourceCountsChanged);
    sim::holdAnswers(true);
    const QString laterAbove5 =
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Later", "numbers": ">5"}}]}])");
    // Above 5 both values pass, 12.5 of pump.a and 7 of pump.b, so an alarm lost while waiting
    // would be missing from the rows.
    alarms->applySourceAndFilter(filter(laterAbove5, QStringList{"Sys"}));
    QCOMPARE(sim::releaseHeldAnswers(), 2);
    // Both blocks wait for their reads.
    QTRY_COMPARE_WITH_TIMEOUT(sim::heldCount(), 2, 30000);
    // One waiting alarm here would mean that the second block had overwritten the first.
    QCOMPARE(source->getSystemQueries().value("Sys").m_waitingAlarms.size(), 2);
    QCOMPARE(source->getState(), Constants::Query);
    QCOMPARE(sim::releaseHeldAnswers(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
    QCOMPARE(rows(*alarms), (QStringList{"pump.a@10", "pump.b@20"}));
    QCOMPARE(counts.last(), (QList<QVariant>{2u, 2u}));
}

// Picks limits and block sizes so that the last alarm shown falls at different places of a block,
// with passing or failing alarms behind it. The expected flag tells whether one that passes was
// left out.
void AlarmSourceValarchTest::queryFinishesOnceAfterTheLastBlock_data()
{
    QTest::addColumn<int>("blockRows");
    QTest::addColumn<int>("limit");
    // Where the filter is decided: "memory", "query" or "plug-in" (in memory once
    // the plug-in's properties are in).
    QTest::addColumn<QString>("decided");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("cut");

    // Seven alarms of Sys pass the filter in memory, six the query's (it heeds
    // case), then two valves that pass neither. The plug-in's filter passes the
    // five of pump.a, which come in time order between those of pump.b.
    QTest::newRow("no limit, in memory, blocks of 2") << 2 << 1000 << "memory" << 7 << false;
    // The third match, at 40 s, opens the second block, and 45 s right behind it would pass too,
    // so the answer is cut.
    QTest::newRow("limit 3, in memory, blocks of 2") << 2 << 3 << "memory" << 3 << true;
    // The blocks are 10 and 20, 40 and 45, 50 and 55, 60 and 70, then 75. The seventh match is at
    // 60 s in the fourth block; the valves at 70 and 75 s do not pass, so nothing was cut.
    QTest::newRow("limit 7, in memory, blocks of 2: valves left") << 2 << 7 << "memory" << 7 << false;
    // The limit is reached on the first row of the third and last block, and both rows behind it
    // in the same block are valves.
    QTest::newRow("limit 7, in memory, blocks of 3: valves left") << 3 << 7 << "memory" << 7 << false;
    // The sixth match, at 55 s, ends its block exactly. That the answer was cut shows only when
    // the next block brings the match at 60 s.
    QTest::newRow("limit 6, in memory, blocks of 1") << 1 << 6 << "memory" << 6 << true;
    QTest::newRow("limit 3 in the query, blocks of 2") << 2 << 3 << "query" << 3 << true;
    // The query heeds case, so "Pump high" at 10 s does not match and six of the seven remain.
    QTest::newRow("no limit in the query, blocks of 2") << 2 << 1000 << "query" << 6 << false;
    QTest::newRow("no limit, plug-in, blocks of 2") << 2 << 1000 << "plug-in" << 5 << false;
    // Alarms of pump.a at 10, 40 and 50 s fill the limit, and the one at 60 s would pass as well.
    QTest::newRow("limit 3, plug-in, blocks of 2") << 2 << 3 << "plug-in" << 3 << true;
    // The fourth match is at 60 s. The valve at 70 s also belongs to pump.a and passes here,
    // because this filter looks at the element's value and not at the text.
    QTest::newRow("limit 4, plug-in, blocks of 1") << 1 << 4 << "plug-in" << 4 << true;
    // The fifth and last match is pump.a at 70 s; behind it comes pump.b at 75 s, whose value 7
    // fails the condition.
    QTest::newRow("limit 5, plug-in, blocks of 2: pump.b left") << 2 << 5 << "plug-in" << 5 << false;
    QTest::newRow("limit 5, plug-in, one block: pump.b left") << 9 << 5 << "plug-in" << 5 << false;
}

// Listens to the states as they are reported. A finished state that comes too early, twice or
// without the final limit flag fails the test, even if everything is right in the end.
void AlarmSourceValarchTest::queryFinishesOnceAfterTheLastBlock()
{
    QFETCH(int, blockRows);
    QFETCH(int, limit);
    QFETCH(QString, decided);
    QFETCH(int, shown);
    QFETCH(bool, cut);

    QVERIFY(archiveInBlocks(blockRows, {alert(QStringLiteral("pump.a"), 70, 5, QStringLiteral("valve 70")),
                                        alert(QStringLiteral("pump.b"), 75, 5, QStringLiteral("valve 75"))}));
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Info);
    const auto debugAgain = qScopeGuard([this] { m_log.setLogUserLogThreshold(MsgLoggerEnums::Debug); });
    const QSharedPointer<AlarmsModel> alarms = model(configuration(limit));
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    // Each state as a panel's script hears it: with whether the limit cut the answer.
    QList<QPair<Constants::SourceState, bool>> heard;
    connect(alarms.data(), &AlarmsModel::sourceStateChanged, this, [&](Constants::SourceState state) {
        // The flag is read inside the handler, so the source must have brought its statistics up
        // to date before it reports the state. A check after settle() could not show a flag set
        // too late.
        heard << qMakePair(state, source->getStatistics().value(AbstractAlarmSource::StatsKeyLimitReached).toBool());
    });

    const QString inQuery =
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "Text", "pattern": "pump*"}}]}])");
    const QMap<QString, QString> sets{{"memory", pumpText}, {"query", inQuery}, {"plug-in", laterAbove10}};
    // The texts for memory and query are the same; the match-case argument alone decides which way
    // the pattern goes.
    alarms->applySourceAndFilter(filter(sets.value(decided), QStringList{"Sys"}, decided != QLatin1String("memory")));
    settle(*source);
    QCOMPARE(source->getState(), Constants::QueryFinished);
    QCOMPARE(states(*source), (QMap<QString, int>{{"Sys", 8}}));
    QCOMPARE(alarms->rowCount(), shown);

    // While blocks are still to come the query runs; it finishes once, after the
    // last, and says then whether the limit cut it.
    QVERIFY(!heard.isEmpty());
    QCOMPARE(heard.last(), qMakePair(Constants::QueryFinished, cut));
    // Going through every event but the last shows that no finished, failed or aborted state comes
    // in between, which also proves that the end is reported once.
    for (int event = 0; event + 1 < heard.size(); ++event) {
        QVERIFY2(heard.at(event).first == Constants::Prepare || heard.at(event).first == Constants::Query,
                 qPrintable(QStringLiteral("state %1 as event %2 of %3")
                                .arg(int(heard.at(event).first))
                                .arg(event)
                                .arg(heard.size())));
    }
    QCOMPARE(messages(QStringLiteral("2|incomplete answer: ")).size(), cut ? 1 : 0);
}

// Each row is a filter on one property, with the statement whether it can be turned into a query
// condition. A filter that cannot be turned exactly has to stay out, so that the query does not
// drop alarms that memory would pass.
void AlarmSourceValarchTest::querySelectsWhatMemoryPasses_data()
{
    QTest::addColumn<QString>("valueId");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("inQuery");

    // kind: "pattern", "numbers", or the value type of a single value.
    const auto row = [](const QString& valueId, const QString& kind, const QString& value, bool inQuery) {
        // The row is named after property, kind and value, so a failure names the filter at once.
        QTest::newRow(qPrintable(valueId + QLatin1Char(' ') + kind + QLatin1Char(' ') + value))
            << valueId << kind << value << inQuery;
    };
    // The element's name holds its system in memory; the query's _DP does not.
    row("dpElement", "QString", "Sys:pump.a", true);
    row("dpElement", "QString", "Sys2:pump2.a", true);
    // pump belongs to Sys, so no alarm matches. The filter is still exact and can be asked for.
    row("dpElement", "QString", "Sys2:pump.a", true);
    // In memory the name begins with its system, so this text equals no name at all. It cannot
    // stand as a data point condition, which would find pump.
    row("dpElement", "QString", "pump.a", false);
    row("dpElement", "QString", "Sys:pump", false);
    row("dpElement", "pattern", "Sys:pump.*", true);
    row("dpElement", "pattern", "Sys2:pump?.a", true);
    row("dpElement", "pattern", "Sys:pump2.*", true);
    row("dpElement", "pattern", "pump.*", false);
    row("dpElement", "pattern", "*.a", false);
    row("dpElement", "pattern", "Sys*:pump*", false);
    row("dpElement", "pattern", "Sys2:pump*", true);
    // The '?' may stand for the dot that ends the name of a root element. The stored _DP has no
    // such dot, so a condition could not express this pattern exactly.
    row("dpElement", "pattern", "Sys:pump?", false);
    // Every name matches: the query needs no condition.
    row("dpElement", "pattern", "**", false);
    row("SystemName", "QString", "Sys", true);
    row("SystemName", "QString", "Sys2", true);
    row("SystemName", "pattern", "Sys?", true);
    row("SystemName", "pattern", "S*", true);
    row("Text", "pattern", "Pump*", true);
    row("Text", "pattern", "**", true);
    row("Text", "QString", "Pump", true);
    row("Abbreviation", "QString", "P", true);
    row("Abbreviation", "pattern", "?", true);
    // The filter speaks of Yes and No, while the archived attribute is a number. A whole word can
    // be translated into a condition; a pattern such as Y* would need the text itself and is left
    // to memory.
    row("AckState", "QString", "Yes", true);
    row("AckState", "QString", "No", true);
    row("AckState", "pattern", "Y*", false);
    // Here too the filter uses words, and the archive holds true or false for the direction.
    row("Direction", "QString", "WENT", true);
    row("Direction", "QString", "CAME", true);
    row("Direction", "pattern", "W*", false);
    row("Priority", "numbers", ">50", true);
    row("Priority", "int", "60", true);
    row("Priority", "pattern", "5*", true);
    row("Destination", "numbers", "2-3", true);
    // A number range on a text, a word or a time has no matching comparison in the query, so this
    // row and the next three stay in memory.
    row("Text", "numbers", "<1", false);
    row("AckState", "numbers", "<1", false);
    row("Direction", "numbers", "1", false);
    row("AckTime", "numbers", ">1", false);
    row("Value", "double", "2.5", true);
    row("Value", "pattern", "2*", true);
    // Times are matched as the text that is displayed, which the archive does not hold, so
    // patterns on them stay out as well.
    row("AckTime", "pattern", "2024.05.01 10:00*", false);
    row("PartnerTime", "pattern", "2024.05.01*", false);
    row("Ackable", "bool", "false", true);
    row("Ackable", "pattern", "true", true);
    row("AlertColor", "QString", "red", true);
    row("AlertColor", "pattern", "*e*", true);
    row("Comment", "pattern", "no*", true);
    row("AlarmId", "QString", "id7", true);
    row("Destination", "numbers", "3", true);
    row("Destination", "int", "3", true);
    row("Sum", "bool", "true", true);
    row("AddValue1", "QString", "x1", true);
    row("AddValue1", "pattern", "x*", true);
    row("AckType", "int", "0", true);
    row("PartnerTimeIdx", "numbers", "<1", true);
    row("Visible", "pattern", "false", true);
    row("AlertForeColor", "pattern", "**", true);
}

// Compares two ways to one result: all alarms judged by the filter in memory, and a query made
// from the same filter. Both must give the same rows.
void AlarmSourceValarchTest::querySelectsWhatMemoryPasses()
{
    QFETCH(QString, valueId);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(bool, inQuery);

    // The three alarms carry many attributes with differing values and leave some out, and those
    // from init() have just four. Filters therefore also meet alarms without the attribute they
    // ask for.
    QVERIFY(sim::archiveAlerts(
        {SimAlert{QStringLiteral("pump.a"), at(40), 0,
                  QVariantMap{{"_direction", false}, {"_ack_state", 2}, {"_ackable", false}, {"_ack_time", at(5)},
                              {"_alert_color", "red"}, {"_comment", "note"}, {"_abbr", "P"}, {"_prior", 55},
                              {"_text", "Pump"}, {"_value", 2.5}, {"_dest", 3}, {"_sum", true},
                              {"_add_value_1", "x1"}, {"_alert_id", "id7"}, {"_partner", at(10)},
                              {"_visible", true}}},
         SimAlert{QStringLiteral("Sys2:pump2.b"), at(50), 0,
                  QVariantMap{{"_direction", true}, {"_ack_state", 1}, {"_ackable", true}, {"_alert_color", "blue"},
                              {"_prior", 5}, {"_text", "Pump"}, {"_value", 3}, {"_abbr", "Q"}, {"_dest", 3},
                              {"_add_value_1", "y2"}, {"_comment", "none"}}},
         SimAlert{QStringLiteral("Sys2:pump2.a"), at(60), 0,
                  QVariantMap{{"_direction", false}, {"_ackable", true}, {"_prior", 50}, {"_value", 2},
                              {"_partner", at(30)}, {"_alert_fore_color", "black"}}}}));
    // Builds the JSON by kind. Text values need quotation marks, while numbers and true or false
    // stand bare; a quoted 60 would be a text and not an int.
    QString filterJson;
    if (kind == QLatin1String("pattern") || kind == QLatin1String("numbers"))
        filterJson = QStringLiteral(R"({"valueId": "%1", "%2": "%3"})").arg(valueId, kind, value);
    else if (kind == QLatin1String("QString"))
        filterJson = QStringLiteral(R"({"valueId": "%1", "singleValue": {"QString": "%2"}})").arg(valueId, value);
    else
        filterJson = QStringLiteral(R"({"valueId": "%1", "singleValue": {"%2": %3}})").arg(valueId, kind, value);
    const QString sets = QStringLiteral(R"([{"include": true, "filters": [{"filter": %1}]}])").arg(filterJson);
    const QStringList systems{"Sys", "Sys2"};
    // Patterns heed case here, which is what allows them into the query; the data rows rely on it.
    const SourceAndFilter wanted = filter(sets, systems);
    QVERIFY(!wanted.isNull());

    // What the in-memory filter passes of everything the archive holds in the range.
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    alarms->applySourceAndFilter(filter("[]", systems));
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
    // Three alarms from init() lie in the window and three were added. This guards the comparison:
    // with alarms missing here the expected list would be too short as well.
    QCOMPARE(alarms->rowCount(), 6);
    QStringList expected;
    const QStringList all = rows(*alarms);
    // Inside this loop the name at is the row number and hides the function at().
    for (int at = 0; at < alarms->rowCount(); ++at) {
        if (wanted.alarmMatches(alarms->getAlarmAtRow(at)))
            expected << all.at(at);
    }
    std::sort(expected.begin(), expected.end());

    // What the query selects, in both systems' queries.
    const int sent = sim::queryTexts().size();
    alarms->applySourceAndFilter(wanted);
    // The state was already QueryFinished from the query before. The wait works because applying a
    // filter moves the state to Query before it returns.
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);
    QStringList found = rows(*alarms);
    std::sort(found.begin(), found.end());
    const QStringList texts = sim::queryTexts().mid(sent);
    QCOMPARE(texts.size(), 2);
    // A condition narrower than the filter in memory shows as missing rows.
    QCOMPARE(found, expected);
    // Equal rows could also come from a query without condition, filtered in memory. This check
    // tells whether the filter really went into the text.
    QCOMPARE(texts.first().contains(QLatin1String(" WHERE ")), inQuery);
}

// Concentrates on root elements, whose names end in a dot that the archive does not store, and on
// lists of patterns in which one cannot be read.
void AlarmSourceValarchTest::elementPatternsSelectWhatMemoryPasses_data()
{
    QTest::addColumn<QString>("valueId");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<bool>("inQuery");
    // A pattern the filter cannot read: it passes nothing in memory and stays out of the query.
    QTest::addColumn<QString>("unreadable");

    // The last argument defaults to an empty text, for lists in which all patterns can be read.
    const auto row = [](const QString& valueId, const QString& patterns, bool inQuery,
                        const QString& unreadable = QString()) {
        QTest::newRow(qPrintable(valueId + QLatin1Char(' ') + patterns)) << valueId << patterns << inQuery << unreadable;
    };
    // The root elements "pump." and "pumpx." are stored with _DP "pump" and "pumpx".
    // A '?' that only the root's dot can fill:
    row("dpElement", "Sys:pump?*", false);
    // The '*' may also stand for nothing, so the stored name pump matches as it is and the missing
    // dot does no harm.
    row("dpElement", "Sys:pump*", true);
    row("dpElement", "Sys:pump.*", true);
    // This needs at least one character after the system, which each data point name has with or
    // without its dot, so the condition stays exact.
    row("dpElement", "Sys:*?*", true);
    // The patterns of a list are separated by a semicolon, and one that matches is enough. Leaving
    // the unreadable one out of the query therefore loses nothing, while the readable one still
    // narrows it.
    row("dpElement", "Sys:pumpx.*;Sys:pump[", true, "pump[");
    row("dpElement", "Sys:pump.*;Sys:pump]*", true, "pump]*");
    // The added alarms have the text "any" and those from init() do not, so the readable half of
    // the list separates the two groups.
    row("Text", "any*;Pump[", true, "Pump[");
    row("Text", "any*;]*", true, "]*");
}

// Works like querySelectsWhatMemoryPasses(), but with a separate model for each of the two queries
// and with element names in place of rows.
void AlarmSourceValarchTest::elementPatternsSelectWhatMemoryPasses()
{
    QFETCH(QString, valueId);
    QFETCH(QString, patterns);
    QFETCH(bool, inQuery);
    QFETCH(QString, unreadable);

    QVERIFY(sim::addDp(QStringLiteral("pumpx"), QStringLiteral("T"), 1) != 0);
    QList<SimAlert> stored;
    int second = 100;
    // The alarms lie at 100 to 106 s, one each, so no two share a time. Those with a name ending
    // in a dot belong to root elements, the others to an element below.
    for (const QString& dpe : {"pump.", "pumpx.a", "pumpx.", "pump.b", "pump.a", "Sys2:pump2.", "Sys2:pump2.a"})
        stored << alert(dpe, second++, 10, QStringLiteral("any"));
    QVERIFY(sim::archiveAlerts(stored));
    const QStringList systems{"Sys", "Sys2"};
    const SourceAndFilter wanted = filter(
        QStringLiteral(R"([{"include": true, "filters": [{"filter": {"valueId": "%1", "pattern": "%2"}}]}])")
            .arg(valueId, patterns),
        systems);
    QVERIFY(!wanted.isNull());

    // What the in-memory filter passes of everything the archive holds in the range.
    QList<QSharedPointer<AlarmInstance>> all;
    {
        const QSharedPointer<AlarmsModel> everything = model(configuration());
        const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(everything);
        everything->applySourceAndFilter(filter("[]", systems));
        settle(*source);
        QCOMPARE(source->getState(), Constants::QueryFinished);
        // The strong pointers in the list keep the alarms alive after the model of this block is
        // gone.
        for (int row = 0; row < everything->rowCount(); ++row)
            all << everything->getAlarmAtRow(row);
    }
    // Three alarms from init() and the seven just stored. pump.a and the like occur more than
    // once, so the sorted lists below also compare how often each name appears.
    QCOMPARE(all.size(), 10);
    QStringList expected;
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(all)) {
        if (wanted.alarmMatches(alarm))
            expected << alarm->getIdent().getDataPointName(Qt::DisplayRole).toString() +
                            alarm->getIdent().getElementName(Qt::DisplayRole).toString();
    }
    std::sort(expected.begin(), expected.end());

    // What the query brings.
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    // The query for everything is already in the list of texts; counting here leaves just the two
    // that follow.
    const int sent = sim::queryTexts().size();
    alarms->applySourceAndFilter(wanted);
    settle(*source);
    QCOMPARE(source->getState(), Constants::QueryFinished);
    QStringList found;
    for (int row = 0; row < alarms->rowCount(); ++row) {
        const AlarmIdent& id = alarms->getAlarmAtRow(row)->getIdent();
        found << id.getDataPointName(Qt::DisplayRole).toString() + id.getElementName(Qt::DisplayRole).toString();
    }
    std::sort(found.begin(), found.end());
    QCOMPARE(found, expected);
    const QStringList texts = sim::queryTexts().mid(sent);
    QCOMPARE(texts.size(), 2);
    // Looks at the text for Sys, the first of the two systems. On a failure the text itself is
    // printed.
    QVERIFY2(texts.first().contains(QLatin1String(" WHERE ")) == inQuery, qPrintable(texts.first()));
    // The unreadable pattern must not reach the platform even as one part of a longer condition;
    // rows without such a pattern skip this check.
    QVERIFY2(unreadable.isEmpty() || !texts.first().contains(unreadable), qPrintable(texts.first()));
}

// Gives the tests the event loop of a QCoreApplication, in which the answers and posted results
// are delivered, without a display. The moc output follows because the class with Q_OBJECT is
// defined in this source file.
QTEST_GUILESS_MAIN(AlarmSourceValarchTest)
#include "tst_alarmsourcevalarch.moc"
