/*
 * Tests what FilterStatistics shows for the alarms of an AlarmsModel: the count, the colours of
 * the worst alarm and the latest time per type. The tests bind statistics to a model on a test
 * source, feed batches of alarms and compare the results, often as one text from describe().
 * Random batches are also compared with ReferenceStatistics, which follows the same model signals
 * but searches by a plain visit of its records. A removal or change can leave a type without
 * colours and time until a search restores them. Statistics count as soon as they get their model,
 * so their rules are set before that.
 */
#include "EmptyPluginProject.h"
#include "ModelCheck.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "SourcedModel.h"
#include "TestConsumer.h"
#include "TestPlant.h"
#include "TestProjectSource.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "FilterStatisticsValueColor.h"
#include "FilterStatisticsValueCount.h"
#include "FilterStatisticsValueName.h"
#include "FilterStatisticsValueTime.h"
#include "PropertyId.h"
#include "Sim.h"
#include "WildcardConfig.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace ModelTestAlarms;

// Test data columns and the arguments kept by QSignalSpy travel in QVariant, which needs these
// types declared.
Q_DECLARE_METATYPE(Constants::SourceMode)
Q_DECLARE_METATYPE(SystemConnectionsControl::AutoConnection)
Q_DECLARE_METATYPE(const FilterStatistics*)

namespace {
// The statistics as the steps of their definition give them, each colour search a
// visit of every record in identity order: what the statistics must show, whatever
// they keep to find worst alarms and last times faster.
class ReferenceStatistics : public QObject
{
public:
    typedef FilterStatistics::AlarmStatsData Record;
    typedef std::function<bool(const QSharedPointer<AlarmInstance>&)> Matches;

    struct Type
    {
        // Empty while the type has no alarms, or while it waits for search() after losing its
        // worst alarm or latest time.
        Record worst;
        // Cleared together with worst, since search() looks only at worst to see whether a type
        // needs both values again.
        QDateTime last;
        // Up to date after each signal, also while worst and last wait for a search.
        int count = 0;
    };

    ReferenceStatistics(AlarmsModel* model, const Matches& matches) : m_matches(matches)
    {
        // Nothing is searched here: a type that is waiting gets its worst alarm at the end of the
        // batch or with the next change.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this, model](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row) {
                if (m_matches(model->getAlarmAtRow(row)))
                    add(model->getAlarmAtRow(row));
            }
        });
        // Handled before the removal, while the rows still give their alarms. The identity is
        // enough, as the record to take off comes from m_records.
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this, model](const QModelIndex&, int first, int last) {
                    for (int row = first; row <= last; ++row)
                        remove(model->getAlarmAtRow(row)->getIdent());
                });
        connect(model, &QAbstractItemModel::dataChanged, this, [this, model](const QModelIndex& from, const QModelIndex& to) {
            // update() stands left of || so that it runs for each row, even after an earlier row
            // has set changed. add(), remove() and update() use the same order for their types.
            bool changed = false;
            for (int row = from.row(); row <= to.row(); ++row)
                changed = update(model->getAlarmAtRow(row)) || changed;
            // Searches within the change, without waiting for updateBatchCompleted.
            if (changed)
                search();
        });
        connect(model, &AlarmsModel::updateBatchCompleted, this, [this] { search(); });
    }

    // Indexed by the number of the statistics type, with New as the highest index.
    Type m_types[FilterStatistics::New + 1];

private:
    bool add(const QSharedPointer<AlarmInstance>& alarm)
    {
        const Record record(alarm);
        bool changed = false;
        for (int type = 0; type <= FilterStatistics::New; ++type)
            changed = addTo(m_types[type], type, record) || changed;
        m_records.insert(alarm->getIdent(), record);
        return changed;
    }
    // Counts the record if it has the flag of the type. The result tells whether the type took it,
    // not whether the worst alarm changed.
    static bool addTo(Type& type, int number, const Record& record)
    {
        if (!record.m_typeFlags[number])
            return false;
        // An empty worst with a count above 0 means that a search is due. Taking this record then
        // could hide a worse one, because search() skips types that have a worst alarm; so only
        // the count grows. With count 0 there is nothing to compare with, and the record is taken
        // directly.
        if (type.worst.m_isEmpty) {
            if (type.count == 0) {
                type.worst = record;
                type.last = record.m_time;
            }
        } else {
            // Strictly worse, so of equally bad alarms the first one counted stays.
            if (record > type.worst)
                type.worst = record;
            if (type.last < record.m_time)
                type.last = record.m_time;
        }
        ++type.count;
        return true;
    }
    static bool removeFrom(Type& type, int number, const Record& record)
    {
        if (!record.m_typeFlags[number])
            return false;
        --type.count;
        // Losing the latest time clears the worst alarm as well. With alarms at 130 and 140,
        // removing the one at 140 empties both values even if the one at 130 is the worst, and
        // search() then finds 130 as the latest time.
        if (record == type.worst || record.m_time == type.last) {
            type.worst.clear();
            type.last = QDateTime();
        }
        return true;
    }
    bool remove(const AlarmIdent& ident)
    {
        // An alarm that does not match has no record, and its removal changes nothing.
        const auto held = m_records.find(ident);
        if (held == m_records.end())
            return false;
        bool changed = false;
        for (int type = 0; type <= FilterStatistics::New; ++type)
            changed = removeFrom(m_types[type], type, held.value()) || changed;
        m_records.erase(held);
        return changed;
    }
    // Compares the alarm with the record held under its identity. It may start to match, stop
    // matching, or go on matching and move between types; in the last case the new record replaces
    // the old one.
    bool update(const QSharedPointer<AlarmInstance>& alarm)
    {
        const bool matches = m_matches(alarm);
        const auto held = m_records.find(alarm->getIdent());
        if (held == m_records.end())
            return matches && add(alarm);
        if (!matches)
            return remove(alarm->getIdent());
        const Record record(alarm);
        bool changed = false;
        for (int number = 0; number <= FilterStatistics::New; ++number) {
            // A type that keeps the alarm but has no worst one is passed over below: its search is
            // still due and will read the new record.
            Type& type = m_types[number];
            if (!record.m_typeFlags[number]) {
                // The old record is passed, since that is the one the type has counted and may
                // hold as its worst.
                changed = removeFrom(type, number, held.value()) || changed;
            } else if (!held.value().m_typeFlags[number]) {
                changed = addTo(type, number, record) || changed;
            } else if (type.worst.m_isEmpty) {
            } else if (record > type.worst) {
                // A worse record takes the place at once and needs no search.
                type.worst = record;
                if (type.last < record.m_time)
                    type.last = record.m_time;
                changed = true;
            } else if (held.value() == type.worst) {
                // The former worst alarm has not become worse, so another may now be ahead of it.
                // If its priority falls from 9 to 2 while another alarm has 5, only a visit of the
                // records can tell.
                type.worst.clear();
                type.last = QDateTime();
                changed = true;
            }
        }
        // Replaced after the loop, which needs the old record for each type.
        held.value() = record;
        return changed;
    }
    // Fills the types that have no worst alarm and leaves the others as they are, so calling it
    // again without a change in between does no harm.
    void search()
    {
        for (int number = 0; number <= FilterStatistics::New; ++number) {
            Type& type = m_types[number];
            if (m_records.isEmpty()) {
                type.worst.clear();
                type.last = QDateTime();
                continue;
            }
            if (!type.worst.m_isEmpty)
                continue;
            // QMap gives the records in identity order, and the strict comparison lets the first
            // of equally bad ones win. The visit goes on to the end, because the latest time may
            // belong to a different record than the worst alarm.
            for (const Record& record : qAsConst(m_records)) {
                if (!record.m_typeFlags[number])
                    continue;
                if (record > type.worst)
                    type.worst = record;
                if (!type.last.isValid() || type.last < record.m_time)
                    type.last = record.m_time;
            }
        }
    }

    Matches m_matches;
    // One record for each matching alarm, as it was last counted. Taking an alarm off needs these
    // old flags and times, since the alarm in the model may have new ones by then.
    QMap<AlarmIdent, Record> m_records;
};
}

// Counts, worst-alarm colours and latest times of the alarms of a model that pass a
// filter, the pair rule and the owner's connection wishes, and the values that
// statistics displays read from them.
class FilterStatisticsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void countsColoursAndTimesPerType();
    void removedWorstAlarmWaitsForTheBatchEnd();
    void equallyBadAlarms();
    void changedAlarms();
    void oneChangeEmptiesSeveralTypes();
    void searchesAfterSeveralChanges();
    void matchingRules_data();
    void matchingRules();
    void countsOnly();
    void bindingAndBrokenRanges();
    void valuesOfTemplates();
    void searchesAgreeWithAVisitOfEveryRecord_data();
    void searchesAgreeWithAVisitOfEveryRecord();

private:
    QSharedPointer<AlarmsModel> model(Constants::SourceMode mode = Constants::Online)
    {
        // Kept in a member so that the source outlives this call; a second call replaces it.
        m_source.reset(new TestProjectSource(AlarmSourceConfiguration(&m_log), mode));
        const QSharedPointer<AlarmsModel> result = SourcedModel::create(AlarmModelConfiguration(&m_log), m_source);
        // The model is the parent of the tester, which therefore is deleted with it and checks the
        // model at its signals until then.
        new QAbstractItemModelTester(result.data(), ModelCheck::reporting(),
                                     result.data());
        return result;
    }
    QSharedPointer<AlarmInstance> alarm(const AlarmSpec& spec, const QVariantMap& values = QVariantMap())
    {
        return ProxyTestSupport::alarm(&m_log, spec, values);
    }
    void feed(const QSharedPointer<AlarmsModel>& alarms, const QList<QSharedPointer<AlarmInstance>>& list)
    {
        alarms->updateAlarms(ProxyTestSupport::batch(list), false);
    }
    // A statistics object on the model whose owner wants Sys.
    std::unique_ptr<FilterStatistics> statistics(const QSharedPointer<AlarmsModel>& alarms, bool onlyCount = false,
                                                 const SourceAndFilter* filter = nullptr)
    {
        std::unique_ptr<FilterStatistics> result(
            new FilterStatistics(&m_log, QStringLiteral("stats"), filter ? *filter : SourceAndFilter(&m_log, QString()),
                                 onlyCount));
        // The wish of the owner and the mirror come before setModel(), which counts the rows
        // already there. m_owner itself is the mirror, so several statistics of one test share its
        // wishes.
        m_owner.setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Connect);
        result->setMirror(&m_owner);
        result->setModel(alarms);
        return result;
    }
    // "<count> <back>/<fore> <last second>" of a type.
    static QString describe(const FilterStatistics& stats, FilterStatistics::StatisticsType type)
    {
        // An invalid time is written as a dash: a type with two alarms that waits for its search
        // reads "2 / -".
        const QDateTime last = stats.getLastTime(type);
        return QStringLiteral("%1 %2/%3 %4")
            .arg(stats.getAlarmCount(type))
            .arg(stats.getAlarmBackColor(type), stats.getAlarmForeColor(type),
                 last.isValid() ? QString::number(last.toSecsSinceEpoch()) : QStringLiteral("-"));
    }
    static QDateTime at(int second) { return QDateTime::fromSecsSinceEpoch(second); }

    // Declared first, because m_owner takes its address when it is built, and because the other
    // members are then destroyed before it.
    LogCapture m_log;
    EmptyPluginProject m_project;
    QSharedPointer<TestProjectSource> m_source;
    TestConsumer m_owner{&m_log};
};

void FilterStatisticsTest::searchesAgreeWithAVisitOfEveryRecord_data()
{
    // A fixed seed repeats the same sequence of batches, so a failure can be run again.
    QTest::addColumn<quint32>("seed");
    // True gives some of the new alarms an identity that holds names.
    QTest::addColumn<bool>("named");
    QTest::newRow("identities of elements") << 37u << false;
    QTest::newRow("another seed") << 4711u << false;
    // Named identities order before the others, whatever their times.
    QTest::newRow("named identities among them") << 12345u << true;
}

void FilterStatisticsTest::searchesAgreeWithAVisitOfEveryRecord()
{
    QFETCH(quint32, seed);
    QFETCH(bool, named);
    QRandomGenerator random(seed);
    // Many batches: the model is not checked after each of its signals here.
    m_source.reset(new TestProjectSource(AlarmSourceConfiguration(&m_log), Constants::Online));
    const QSharedPointer<AlarmsModel> alarms = SourcedModel::create(AlarmModelConfiguration(&m_log), m_source);
    QString error;
    const SourceAndFilter high = FilterRuleContainer::createFromJson(
        WildcardConfig(&m_log),
        QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">2"}}]}]})"),
        QStringLiteral("high"), error);
    QVERIFY(error.isEmpty());
    const auto every = statistics(alarms);
    const auto highOnly = statistics(alarms, false, &high);
    const auto counts = statistics(alarms, true);
    // Repeats for the reference what the mirrored owner asks for: alarms of Sys count, those of
    // Sys2:pump2.a do not.
    const auto ownSystem = [](const QSharedPointer<AlarmInstance>& alarm) {
        return alarm->getIdent().getSystemName(Qt::DisplayRole).toString() == QLatin1String("Sys");
    };
    ReferenceStatistics everyReference(alarms.data(), ownSystem);
    // Priorities run from 0 to 4 in this test, so 3 and 4 pass the filter. A new priority can
    // therefore move an alarm into or out of these statistics.
    ReferenceStatistics highReference(alarms.data(), [&](const QSharedPointer<AlarmInstance>& alarm) {
        return ownSystem(alarm) && high->alarmMatches(alarm);
    });

    static const QStringList elements{"pump.a", "pump.b", "Sys2:pump2.a"};
    static const QStringList colours{"red", "blue", "green", "grey"};
    // The alarms present, by identity, as they were last fed.
    QMap<AlarmIdent, AlarmSpec> present;
    // Keeps the name beside the spec, because a later delivery of a named alarm must be built
    // under the same named identity to meet the same alarm.
    QMap<AlarmIdent, QString> names;
    const auto make = [&](const AlarmSpec& spec, const QString& name) {
        QSharedPointer<AlarmInstance> made = alarm(spec);
        if (!name.isEmpty()) {
            // The same properties under an identity that holds names.
            QSharedPointer<AlarmInstance> withNames(new AlarmInstance(
                &m_log, AlarmIdent(QDateTime::fromSecsSinceEpoch(spec.second), spec.index, 0), Constants::Online));
            withNames->copyProperties(*made);
            withNames->setNames(name, QStringLiteral("T"));
            made = withNames;
        }
        return made;
    };
    for (int round = 0; round < 40; ++round) {
        QList<QSharedPointer<AlarmInstance>> batch;
        // A batch has 1 to 12 alarms. It may touch one alarm several times, as present is updated
        // while the batch is still being built.
        const int size = 1 + random.bounded(12);
        for (int number = 0; number < size; ++number) {
            // 0 adds an alarm, 1 removes one, 2 acknowledges one and 3 gives one a new priority
            // and back colour. With nothing present, adding is the only choice.
            const int action = present.isEmpty() ? 0 : random.bounded(4);
            if (action == 0) {
                AlarmSpec spec;
                spec.of(elements.at(random.bounded(elements.size())))
                    .at(100 + random.bounded(300))
                    .prio(random.bounded(5))
                    .colors(colours.at(random.bounded(colours.size())), colours.at(random.bounded(colours.size())));
                spec.index = random.bounded(3);
                if (random.bounded(4) == 0)
                    spec.went();
                if (random.bounded(4) == 0)
                    spec.acknowledged();
                const QString name = named && random.bounded(3) == 0
                                         ? QStringLiteral("Sys:named%1.el").arg(random.bounded(4))
                                         : QString();
                const QSharedPointer<AlarmInstance> fresh = make(spec, name);
                // If the drawn identity is already present, the new spec replaces the old one and
                // the delivery acts as a change.
                present.insert(fresh->getIdent(), spec);
                names.insert(fresh->getIdent(), name);
                batch << fresh;
                continue;
            }
            const auto chosen = present.begin() + random.bounded(present.size());
            AlarmSpec spec = chosen.value();
            // Read before erase() below, after which chosen can no longer be used.
            const QString name = names.value(chosen.key());
            if (action == 1) {
                // Element, time and index stay as they were fed, so the obsolete alarm meets the
                // identity of the one to remove.
                spec.obsolete = true;
                present.erase(chosen);
            } else if (action == 2) {
                spec.acknowledged();
                chosen.value() = spec;
            } else {
                spec.prio(random.bounded(5)).colors(colours.at(random.bounded(colours.size())));
                chosen.value() = spec;
            }
            batch << make(spec, name);
        }
        feed(alarms, batch);
        // Compared once per batch, when the end of the batch has let both sides finish their
        // searches.
        for (int type = FilterStatistics::Total; type <= FilterStatistics::New; ++type) {
            const auto statisticsType = static_cast<FilterStatistics::StatisticsType>(type);
            for (const auto& compared : {qMakePair(every.get(), &everyReference), qMakePair(highOnly.get(), &highReference)}) {
                const ReferenceStatistics::Type& expected = compared.second->m_types[type];
                QCOMPARE(compared.first->getAlarmCount(statisticsType), expected.count);
                QCOMPARE(compared.first->getAlarmBackColor(statisticsType), expected.worst.m_backColor);
                QCOMPARE(compared.first->getAlarmForeColor(statisticsType), expected.worst.m_foreColor);
                QCOMPARE(compared.first->getLastTime(statisticsType), expected.last);
            }
        }
        // These statistics hold no colours or times, and they leave Came and Went at 0, so just
        // counts of other types can be compared.
        QCOMPARE(counts->getAlarmCount(FilterStatistics::Total), everyReference.m_types[FilterStatistics::Total].count);
        QCOMPARE(counts->getAlarmCount(FilterStatistics::NotAck), everyReference.m_types[FilterStatistics::NotAck].count);
    }
}

void FilterStatisticsTest::initTestCase()
{
    // Lets QSignalSpy record the argument of FilterStatistics::changed, from which a test reads
    // the sender.
    qRegisterMetaType<const FilterStatistics*>();
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    // The messages that bindingAndBrokenRanges() compares have no function name in front.
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void FilterStatisticsTest::init()
{
    m_log.clear();
}

void FilterStatisticsTest::countsColoursAndTimesPerType()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const auto stats = statistics(alarms);
    QSignalSpy changed(stats.get(), &FilterStatistics::changed);
    // The four alarms differ in priority, acknowledgement, direction and comments, so that the
    // types count different sets of them.
    feed(alarms, {alarm(AlarmSpec().at(100).prio(3).colors("red", "white")),
                  alarm(AlarmSpec().of("pump.b").at(110).prio(5).colors("blue", "black").acknowledged()),
                  alarm(AlarmSpec().at(120).went().partner(90).prio(7).colors("green", "yellow")),
                  alarm(AlarmSpec().of("pump.b").at(130).prio(1).colors("grey", "pink"), {{PropertyId::CommentsCount, 2}})});
    // One report for the whole batch, not one for each alarm.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<const FilterStatistics*>(), stats.get());
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("4 green/yellow 130"));
    // The went alarm with priority 7 does not belong here, so priority 5 is the worst. The latest
    // time comes from another alarm, the one at 130.
    QCOMPARE(describe(*stats, FilterStatistics::Came), QStringLiteral("3 blue/black 130"));
    QCOMPARE(describe(*stats, FilterStatistics::Went), QStringLiteral("1 green/yellow 120"));
    // Leaves out the acknowledged alarm at 110 and keeps the went alarm, which is the worst with
    // priority 7.
    QCOMPARE(describe(*stats, FilterStatistics::NotAck), QStringLiteral("3 green/yellow 130"));
    // The alarms at 100 and 110. The went alarm at 120 and the one with two comments at 130 are
    // not new, while the acknowledgement of the one at 110 makes no difference.
    QCOMPARE(describe(*stats, FilterStatistics::New), QStringLiteral("2 blue/black 110"));
    // The map has counts and times of Total, NotAck and New; Came and Went have no keys in it.
    QCOMPARE(stats->getAsMap(), (QMap<QString, QVariant>{{"%{name}", "stats"}, {"%{total}", 4}, {"%{totalTime}", at(130)},
                                                         {"%{notAck}", 3}, {"%{notAckTime}", at(130)}, {"%{new}", 2},
                                                         {"%{newTime}", at(110)}}));
    QCOMPARE(stats->instanceTypeName(), QStringLiteral("FilterStatistics"));
}

void FilterStatisticsTest::removedWorstAlarmWaitsForTheBatchEnd()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const auto stats = statistics(alarms);
    feed(alarms, {alarm(AlarmSpec().at(100).prio(3).colors("red")), alarm(AlarmSpec().at(110).prio(5).colors("blue")),
                  alarm(AlarmSpec().at(120).prio(7).colors("green"))});
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("3 green/ 120"));

    // Between the removal and the end of the batch, the type waits for its colour search.
    QStringList seen;
    // Connected after the statistics were bound, so it runs when they have already handled the
    // removal.
    connect(alarms.data(), &QAbstractItemModel::rowsRemoved, this,
            [&seen, &stats] { seen << describe(*stats, FilterStatistics::Total); });
    QSignalSpy changed(stats.get(), &FilterStatistics::changed);
    // Has the element and time of the green alarm, which is how the model finds the alarm to
    // remove.
    AlarmSpec obsolete = AlarmSpec().at(120).prio(7);
    obsolete.obsolete = true;
    feed(alarms, {alarm(obsolete)});
    QCOMPARE(seen, QStringList{"2 / -"});
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("2 blue/ 110"));
    // Two changes in one batch: first the loss of the worst alarm, then the blue one found at the
    // end.
    QCOMPARE(changed.count(), 2);
}

void FilterStatisticsTest::equallyBadAlarms()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const auto stats = statistics(alarms);
    feed(alarms, {alarm(AlarmSpec().at(100).prio(4).colors("red")), alarm(AlarmSpec().at(110).prio(4).colors("blue"))});
    // The first one counted stays the worst.
    QCOMPARE(stats->getAlarmBackColor(FilterStatistics::Came), QStringLiteral("red"));
    // A recount visits the rows from the last: the one in the highest row.
    stats->connectedSystemsChanged();
    // The alarm at 110 is visited first, and red with the same priority 4 does not displace it.
    QCOMPARE(stats->getAlarmBackColor(FilterStatistics::Came), QStringLiteral("blue"));
    // A colour search visits the records in identity order.
    feed(alarms, {alarm(AlarmSpec().at(120).prio(9).colors("green"))});
    AlarmSpec obsolete = AlarmSpec().at(120).prio(9);
    obsolete.obsolete = true;
    feed(alarms, {alarm(obsolete)});
    // The removal of green with priority 9 emptied the type. The search meets the identity at 100
    // before the one at 110, so red is back although blue was the worst before green came.
    QCOMPARE(stats->getAlarmBackColor(FilterStatistics::Came), QStringLiteral("red"));
}

void FilterStatisticsTest::changedAlarms()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    QString error;
    const SourceAndFilter high = FilterRuleContainer::createFromJson(
        WildcardConfig(&m_log),
        QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}]})"),
        QStringLiteral("high"), error);
    const auto stats = statistics(alarms);
    const auto highStats = statistics(alarms, false, &high);
    feed(alarms, {alarm(AlarmSpec().at(100).prio(6).colors("red")), alarm(AlarmSpec().at(110).prio(3).colors("blue"))});
    // Priority 6 passes the filter and priority 3 does not.
    QCOMPARE(describe(*highStats, FilterStatistics::Total), QStringLiteral("1 red/ 100"));

    // The worst came alarm is acknowledged: the colour search runs at once, within the change.
    QSignalSpy changed(stats.get(), &FilterStatistics::changed);
    feed(alarms, {alarm(AlarmSpec().at(100).prio(6).colors("red").acknowledged())});
    QCOMPARE(changed.count(), 1);
    // Priority 6 stays ahead of 3 after the acknowledgement, so the search finds the same alarm
    // again.
    QCOMPARE(describe(*stats, FilterStatistics::Came), QStringLiteral("2 red/ 110"));
    // The alarm at 110 is the only one left here, so its priority 3 is now the worst.
    QCOMPARE(describe(*stats, FilterStatistics::NotAck), QStringLiteral("1 blue/ 110"));

    // Alarms that start or stop passing the filter come and go.
    feed(alarms, {alarm(AlarmSpec().at(110).prio(8).colors("blue"))});
    // The priority of the alarm at 110 rose from 3 to 8. It enters the filtered statistics and is
    // at once worse than the one with 6.
    QCOMPARE(describe(*highStats, FilterStatistics::Total), QStringLiteral("2 blue/ 110"));
    feed(alarms, {alarm(AlarmSpec().at(100).prio(2).colors("red").acknowledged())});
    // The priority of the alarm at 100 fell from 6 to 2: it stays in the model but no longer
    // passes the filter.
    QCOMPARE(describe(*highStats, FilterStatistics::Total), QStringLiteral("1 blue/ 110"));
}

void FilterStatisticsTest::oneChangeEmptiesSeveralTypes()
{
    // The acknowledged alarm was the worst of the total, the came, the
    // not-acknowledged and the new alarms: each type searches the records again and
    // takes its own worst alarm and latest time.
    const QSharedPointer<AlarmsModel> alarms = model();
    const auto stats = statistics(alarms);
    feed(alarms, {alarm(AlarmSpec().at(100).prio(9).colors("red", "white")),
                  alarm(AlarmSpec().of("pump.b").at(110).prio(9).colors("blue", "black")),
                  alarm(AlarmSpec().at(120).went().partner(90).prio(5).colors("green", "yellow")),
                  alarm(AlarmSpec().of("pump.b").at(130).prio(7).colors("grey", "pink").acknowledged())});
    // Red and blue both have priority 9 and are not acknowledged, so the first one counted is
    // shown.
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("4 red/white 130"));
    QCOMPARE(describe(*stats, FilterStatistics::NotAck), QStringLiteral("3 red/white 120"));

    QSignalSpy changed(stats.get(), &FilterStatistics::changed);
    feed(alarms, {alarm(AlarmSpec().at(100).prio(9).colors("red", "white").acknowledged())});
    // The searches of the four types end in a single report.
    QCOMPARE(changed.count(), 1);
    // Red still has priority 9 and the earlier identity, yet blue wins: at equal priority, an
    // alarm that is not acknowledged is worse than an acknowledged one.
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("4 blue/black 130"));
    QCOMPARE(describe(*stats, FilterStatistics::Came), QStringLiteral("3 blue/black 130"));
    QCOMPARE(describe(*stats, FilterStatistics::Went), QStringLiteral("1 green/yellow 120"));
    // The alarm at 130 was acknowledged from the start, so the latest time here is that of the
    // went alarm at 120.
    QCOMPARE(describe(*stats, FilterStatistics::NotAck), QStringLiteral("2 blue/black 120"));
    // Acknowledged alarms stay new: those at 100, 110 and 130 count, the went alarm at 120 does
    // not.
    QCOMPARE(describe(*stats, FilterStatistics::New), QStringLiteral("3 blue/black 130"));
}

void FilterStatisticsTest::searchesAfterSeveralChanges()
{
    // The colour search after changes, removals and replacements still takes the first
    // alarm of the worst kind in identity order and the latest time of the type, also
    // when two alarms share the latest time and one of them goes.
    const QSharedPointer<AlarmsModel> alarms = model();
    const auto stats = statistics(alarms);
    feed(alarms, {alarm(AlarmSpec().at(100).prio(9).colors("red")), alarm(AlarmSpec().at(110).prio(9).colors("blue")),
                  alarm(AlarmSpec().at(120).prio(5).colors("green")), alarm(AlarmSpec().at(130).prio(9).colors("grey")),
                  alarm(AlarmSpec().at(140).prio(5).colors("pink"))});
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("5 red/ 140"));

    feed(alarms, {alarm(AlarmSpec().at(100).prio(9).colors("red").acknowledged())});
    // Blue and grey are equally bad, with priority 9 and no acknowledgement; the identity at 110
    // comes before the one at 130.
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("5 blue/ 140"));
    QCOMPARE(describe(*stats, FilterStatistics::NotAck), QStringLiteral("4 blue/ 140"));

    // This alarm is not the worst but the latest, so its removal has to bring the time back to
    // 130.
    AlarmSpec gone = AlarmSpec().at(140).prio(5);
    gone.obsolete = true;
    feed(alarms, {alarm(gone)});
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("4 blue/ 130"));

    // The same alarm delivered again with another colour replaces its record.
    feed(alarms, {alarm(AlarmSpec().at(110).prio(9).colors("blue").acknowledged()),
                  alarm(AlarmSpec().at(130).prio(9).colors("white").acknowledged())});
    // The three alarms of priority 9 are now acknowledged alike, and the first of them, at 100,
    // wins. Priority goes before acknowledgement, or green with 5 would be the worst.
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("4 red/ 130"));
    QCOMPARE(describe(*stats, FilterStatistics::NotAck), QStringLiteral("1 green/ 120"));

    AlarmSpec sameTime = AlarmSpec().at(150).prio(1).colors("olive");
    // A separate identity at the same second, so that two alarms share the latest time.
    sameTime.index = 1;
    feed(alarms, {alarm(AlarmSpec().of("pump.b").at(150).prio(1).colors("black")), alarm(sameTime)});
    AlarmSpec oneOfTwo = AlarmSpec().of("pump.b").at(150).prio(1);
    oneOfTwo.obsolete = true;
    feed(alarms, {alarm(oneOfTwo), alarm(AlarmSpec().at(130).prio(3).colors("white").acknowledged())});
    // The olive alarm still holds 150 after the black one has gone. Two added and one removed turn
    // 4 alarms into 5.
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("5 red/ 150"));
    QCOMPARE(describe(*stats, FilterStatistics::NotAck), QStringLiteral("2 green/ 150"));
    // Both alarms are delivered again as they already are, which may not alter the result.
    feed(alarms, {alarm(AlarmSpec().at(100).prio(9).colors("red").acknowledged()),
                  alarm(AlarmSpec().at(110).prio(9).colors("blue").acknowledged())});
    QCOMPARE(describe(*stats, FilterStatistics::Came), QStringLiteral("5 red/ 150"));
}

void FilterStatisticsTest::matchingRules_data()
{
    QTest::addColumn<Constants::SourceMode>("mode");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<SystemConnectionsControl::AutoConnection>("state");
    QTest::addColumn<bool>("dps");
    QTest::addColumn<bool>("ownerOnList");
    QTest::addColumn<bool>("pairs");
    // How many of the three alarms fed by matchingRules() are counted.
    QTest::addColumn<int>("total");
    const Constants::SourceMode online = Constants::Online;
    const SystemConnectionsControl::AutoConnection notSet = SystemConnectionsControl::NotSet;
    QTest::newRow("wanted system") << online << true << SystemConnectionsControl::Connect << false << false << false << 3;
    // For online alarms with a mirrored owner, a wish that was never set excludes the system just
    // as Disconnect does.
    QTest::newRow("system never asked for") << online << true << notSet << false << false << false << 0;
    QTest::newRow("system given up") << online << true << SystemConnectionsControl::Disconnect << false << false << false
                                     << 0;
    // Without a mirror there is no owner whose wishes could exclude alarms.
    QTest::newRow("no mirror") << online << false << notSet << false << false << false << 3;
    QTest::newRow("data point list") << online << true << notSet << true << false << false << 3;
    // The mirrored owner (the proxy model of a view beside a statistics display) takes a list.
    QTest::newRow("owner on a data point list") << online << true << notSet << false << true << false << 3;
    // The same NotSet that gives 0 online gives 3 here, so the wishes of the owner do not limit
    // archive alarms.
    QTest::newRow("archive") << Constants::ArchiveValarch << true << notSet << false << false << false << 3;
    // The came alarm at 100 and its went partner at 120 count as one. The alarm at 130 counts as
    // well, although its partner at 300 is not in the model, which makes 2.
    QTest::newRow("pair mode") << online << true << SystemConnectionsControl::Connect << false << false << true << 2;
}

void FilterStatisticsTest::matchingRules()
{
    QFETCH(Constants::SourceMode, mode);
    QFETCH(bool, mirror);
    QFETCH(SystemConnectionsControl::AutoConnection, state);
    QFETCH(bool, dps);
    QFETCH(bool, ownerOnList);
    QFETCH(bool, pairs);
    QFETCH(int, total);
    const QSharedPointer<AlarmsModel> alarms = model(mode);
    const QList<QSharedPointer<AlarmInstance>> list{alarm(AlarmSpec().at(100).partner(120)),
                                                    alarm(AlarmSpec().at(120).went().partner(100)),
                                                    alarm(AlarmSpec().of("pump.b").at(130).partner(300))};
    if (mode == Constants::Online)
        feed(alarms, list);
    else
        alarms->updateAlarmsBypassAnalyze(ProxyTestSupport::batch(list));
    // The model holds all three alarms in each case, so a lower total comes from the statistics
    // alone.
    QCOMPARE(alarms->rowCount(), 3);

    // Declared before stats, which is given its address, so that it is destroyed after stats.
    TestConsumer owner(&m_log);
    owner.setAutoConnection(QStringLiteral("Sys"), state);
    owner.m_onList = ownerOnList;
    FilterStatistics stats(&m_log, QString(), SourceAndFilter(&m_log, QString()), false);
    if (mirror)
        stats.setMirror(&owner);
    // The rules are complete before setModel(), whose first count has to apply them already.
    stats.m_connectedToDps = dps;
    stats.setSingleRowPerPair(pairs);
    stats.setModel(alarms);
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), total);
}

void FilterStatisticsTest::countsOnly()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const auto stats = statistics(alarms, true);
    feed(alarms, {alarm(AlarmSpec().at(100).prio(3).colors("red")), alarm(AlarmSpec().at(120).went().partner(90))});
    // The alarm has a back colour and a time, but statistics that only count show neither.
    QCOMPARE(describe(*stats, FilterStatistics::Total), QStringLiteral("2 / -"));
    QCOMPARE(describe(*stats, FilterStatistics::NotAck), QStringLiteral("2 / -"));
    QCOMPARE(describe(*stats, FilterStatistics::New), QStringLiteral("1 / -"));
    // One came and one went alarm are present, yet these two types stay at 0.
    QCOMPARE(describe(*stats, FilterStatistics::Came), QStringLiteral("0 / -"));
    QCOMPARE(describe(*stats, FilterStatistics::Went), QStringLiteral("0 / -"));
    // The keys are the same as for full statistics, although the times have no value.
    QCOMPARE(stats->getAsMap().size(), 7);
}

void FilterStatisticsTest::bindingAndBrokenRanges()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    feed(alarms, {alarm(AlarmSpec().at(100)), alarm(AlarmSpec().at(110))});
    FilterStatistics stats(&m_log, QString(), SourceAndFilter(&m_log, QString()), false);
    QSignalSpy changed(&stats, &FilterStatistics::changed);
    // Called directly, as no signal can reach the slot without a model. It has to log the call and
    // leave the counts alone.
    stats.rowsInserted(QModelIndex(), 0, 0);
    QVERIFY(m_log.messages().contains(QStringLiteral("3|rowsInserted() is called with NULL model")));

    // Binding counts at once and always reports it; the same model again changes nothing.
    stats.setModel(alarms);
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), 2);
    QVERIFY(changed.count() >= 1);
    changed.clear();
    stats.setModel(alarms);
    QCOMPARE(changed.count(), 0);

    // A range past the model's rows stops at the first row without alarm.
    stats.rowsInserted(QModelIndex(), 1, 3);
    // Binding has counted 2 alarms. Row 1 is counted a second time, because the slot relies on the
    // caller for new rows only, which makes 3; row 2 has no alarm and ends the loop.
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), 3);
    QVERIFY(m_log.messages().contains(QStringLiteral("3|no alarm at row 2 of inserted range 1...3")));

    // Unbinding resets and reports nothing.
    changed.clear();
    stats.setModel(QSharedPointer<AlarmsModel>());
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(m_log.messages().contains(QStringLiteral("0|modelReset() is called with NULL model")));
    // Rows of the model no longer reach it.
    feed(alarms, {alarm(AlarmSpec().at(120))});
    QCOMPARE(stats.getAlarmCount(FilterStatistics::Total), 0);
}

void FilterStatisticsTest::valuesOfTemplates()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const auto stats = statistics(alarms);
    const auto countsOnly = statistics(alarms, true);
    feed(alarms, {alarm(AlarmSpec().at(100).prio(3).colors("red", "white")),
                  alarm(AlarmSpec().at(120).went().partner(90).prio(1).colors("green", "black"))});

    // The base class shows no change and gives an invalid QVariant, even with statistics that have
    // alarms.
    FilterStatisticsValue root(FilterStatistics::Total);
    QVERIFY(!root.isChanged(stats.get()));
    QVERIFY(!root.getAsVariant(stats.get()).isValid());

    FilterStatisticsValueName name;
    QCOMPARE(name.getString(stats.get()), QStringLiteral("stats"));
    QCOMPARE(name.getAsVariant(nullptr), QVariant(QString()));
    // Reading the text above did not use up the change. isChanged() remembers what it last saw, so
    // the first call gives true and the second false.
    QVERIFY(name.isChanged(stats.get()));
    QVERIFY(!name.isChanged(stats.get()));
    // Without statistics the name is empty, which differs from the remembered name once.
    QVERIFY(name.isChanged(nullptr));
    QVERIFY(!name.isChanged(nullptr));

    FilterStatisticsValueCount count(FilterStatistics::Total);
    QCOMPARE(count.getString(stats.get()), QStringLiteral("2"));
    QCOMPARE(count.getAsVariant(stats.get()), QVariant(2));
    QVERIFY(!count.getAsVariant(nullptr).isValid());
    QVERIFY(count.isChanged(stats.get()));
    QVERIFY(!count.isChanged(stats.get()));
    QVERIFY(count.isChanged(nullptr));
    QVERIFY(!count.isChanged(nullptr));
    FilterStatisticsValueCount came(FilterStatistics::Came);
    QCOMPARE(came.getString(countsOnly.get()), QStringLiteral("0"));
    // A new value starts from 0, so a count of 0 is no change even at the first call.
    QVERIFY(!came.isChanged(countsOnly.get()));

    FilterStatisticsValueTime time(FilterStatistics::Went);
    QCOMPARE(time.getString(stats.get()), at(120).toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
    QCOMPARE(time.getAsVariant(stats.get()), QVariant(at(120)));
    FilterStatisticsValueTime noTime(FilterStatistics::Went);
    QCOMPARE(noTime.getString(countsOnly.get()), QString());
    // Statistics without a time give a QVariant that holds an invalid QDateTime, while null
    // statistics give a QVariant that holds nothing.
    QCOMPARE(noTime.getAsVariant(countsOnly.get()), QVariant(QDateTime()));
    QVERIFY(!noTime.getAsVariant(nullptr).isValid());
    QVERIFY(time.isChanged(stats.get()));
    QVERIFY(!time.isChanged(stats.get()));

    // The colour source chooses back or fore colour; the type is the value's own.
    FilterStatisticsValueColor none(FilterStatistics::Came, FilterViewItemConfiguration::None);
    QVERIFY(none.isColor());
    QCOMPARE(none.getString(stats.get()), QString());
    FilterStatisticsValueColor cameBack(FilterStatistics::Came, FilterViewItemConfiguration::WentBg);
    // WentBg selects the back colour and Came selects the alarm, hence red and not the green of
    // the went alarm.
    QCOMPARE(cameBack.getString(stats.get()), QStringLiteral("red"));
    QCOMPARE(cameBack.getColorSource(), FilterViewItemConfiguration::WentBg);
    FilterStatisticsValueColor wentFore(FilterStatistics::Went, FilterViewItemConfiguration::TotalFg);
    // TotalFg selects the fore colour and Went the alarm, hence black and not the white of the
    // came alarm.
    QCOMPARE(wentFore.getAsVariant(stats.get()), QVariant("black"));
    QCOMPARE(wentFore.getAsVariant(nullptr), QVariant(QString()));

    // A lost worst alarm is a change, and its return another.
    QVERIFY(cameBack.isChanged(stats.get()));
    QVERIFY(!cameBack.isChanged(stats.get()));
    // Filled during the removal, before the batch ends, when the came type has already lost its
    // only alarm.
    QStringList seen;
    connect(alarms.data(), &QAbstractItemModel::rowsRemoved, this,
            [&] { seen << QString::number(cameBack.isChanged(stats.get())) + cameBack.m_lastText; });
    AlarmSpec obsolete = AlarmSpec().at(100).prio(3);
    obsolete.obsolete = true;
    feed(alarms, {alarm(obsolete)});
    // The 1 is the reported change. The text after it is empty, as m_lastText is read once
    // isChanged() has stored the lost colour.
    QCOMPARE(seen, QStringList{"1"});
    feed(alarms, {alarm(AlarmSpec().at(100).prio(3).colors("red", "white"))});
    // The last text seen was empty, so the same red as before the removal is a change again.
    QVERIFY(cameBack.isChanged(stats.get()));
    QCOMPARE(cameBack.m_lastText, QStringLiteral("red"));
}

QTEST_MAIN(FilterStatisticsTest)
#include "tst_filterstatistics.moc"
