/*
 * Counts the alarms of a model that pass a filter, separately for each type, and keeps for each
 * type the colours of its worst alarm and its latest time. The model's signals lead to adding,
 * removing or updating one record per alarm; each step feeds the per-type statistics, the record
 * map and the rank index, which must stay in step. A worse alarm takes over at once, while losing
 * the worst one only clears it. A later colour search then finds the successor through the rank
 * index and the model's ordered alarm map. A new model, a reset or a changed pair mode counts
 * everything afresh.
 */
#include "FilterStatistics.h"

#include "AlarmsModel.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"

#include <algorithm>
#include <iterator>

namespace {
// Makes the log messages show a bool as 1 or 0.
int flag(bool value)
{
    return value ? 1 : 0;
}
}

// ---- record of one alarm ------------------------------------------------------------------

FilterStatistics::AlarmStatsData::AlarmStatsData()
    : m_timeMSecs(0), m_priority(0), m_typeFlags{false, false, false, false, false}, m_isEmpty(true)
{
}

// All values are read once, here, so the record goes on describing the alarm as it was counted
// even after the alarm changes. Removal and update depend on these old values to undo exactly what
// was added. The alarm must not be null.
FilterStatistics::AlarmStatsData::AlarmStatsData(const QSharedPointer<AlarmInstance>& alarm)
    : m_time(alarm->getIdent().getTime(Qt::EditRole).toDateTime())
    , m_timeMSecs(alarm->getIdent().getTimeMSecs())
    , m_backColor(alarm->getProperty(PropertyId::AlertColor, Qt::DisplayRole, false).toString())
    , m_foreColor(alarm->getProperty(PropertyId::AlertForeColor, Qt::DisplayRole, false).toString())
    , m_priority(alarm->getProperty(PropertyId::Priority, Qt::DisplayRole, false).toInt())
    , m_typeFlags{true, false, false, false, false}
    , m_isEmpty(false)
{
    // The qualified name calls the base class's getProperty directly, past an override in
    // AlarmInstance. Came and Went both derive from this one value, so exactly one of them is set.
    const bool came = alarm->PropertiesSet::getProperty(PropertyId::Direction, Qt::EditRole, false).toBool();
    m_typeFlags[Came] = came;
    m_typeFlags[Went] = !came;
    // The comments count of a went alarm plays no part.
    m_typeFlags[New] = came && alarm->getProperty(PropertyId::CommentsCount, Qt::DisplayRole, false).toInt() == 0;
    m_typeFlags[NotAck] = !alarm->isAckNotNeeded();
}

void FilterStatistics::AlarmStatsData::clear()
{
    // The type flags keep their old values; m_isEmpty alone marks the record as empty. Since both
    // comparisons look at it first, a cleared record is never equal to a counted one and every
    // counted one is greater.
    m_isEmpty = true;
    m_priority = 0;
    m_backColor.clear();
    m_foreColor.clear();
    m_time.setDate(QDate());
    m_timeMSecs = 0;
}

bool FilterStatistics::AlarmStatsData::operator==(const AlarmStatsData& other) const
{
    // Equality means equally bad, not the same alarm: time and colours are left out, and Went
    // needs no test because it is the opposite of Came. An alarm is always equal to its own
    // record, which is what removal needs to notice that the worst alarm goes.
    return m_isEmpty == other.m_isEmpty && m_priority == other.m_priority &&
           m_typeFlags[Came] == other.m_typeFlags[Came] && m_typeFlags[NotAck] == other.m_typeFlags[NotAck] &&
           m_typeFlags[New] == other.m_typeFlags[New];
}

// The order of badness: any alarm beats an empty record, then the higher priority wins, then came
// over went, then not acknowledged over acknowledged. Ties give false, so a loop that replaces its
// candidate only when this is true keeps the first of equals. rankOf must express the same order
// as a number.
bool FilterStatistics::AlarmStatsData::operator>(const AlarmStatsData& other) const
{
    if (m_isEmpty != other.m_isEmpty)
        return !m_isEmpty;
    if (m_priority != other.m_priority)
        return m_priority > other.m_priority;
    if (m_typeFlags[Came] != other.m_typeFlags[Came])
        return m_typeFlags[Came];
    if (m_typeFlags[NotAck] != other.m_typeFlags[NotAck])
        return m_typeFlags[NotAck];
    return false;
}

QString FilterStatistics::AlarmStatsData::toString() const
{
    if (m_isEmpty)
        return QStringLiteral("empty");
    return QStringLiteral("priority %1 back %2 fore %3 time %4")
        .arg(m_priority)
        .arg(m_backColor, m_foreColor, m_time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")));
}

// ---- statistics of one type -----------------------------------------------------------------

FilterStatistics::Statistics::Statistics(const MsgLoggingProducer* logOwner, StatisticsType type, bool onlyAlarmCount)
    : MsgLoggingProducer(logOwner), m_type(type), m_count(0), m_onlyAlarmCount(onlyAlarmCount)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "new Statistics, type " << static_cast<int>(m_type) << ", onlyAlarmCount"
                                         << flag(m_onlyAlarmCount);
}

FilterStatistics::Statistics::~Statistics() = default;

// Returns whether the alarm was counted, that is, whether it has this type. The worst alarm and
// the last time are followed independently, so they may come from two different alarms.
bool FilterStatistics::Statistics::newMatchingAlarm(const AlarmStatsData& data)
{
    const int type = static_cast<int>(m_type);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "new matching alarm, my type " << type << ": " << data.toString();
    if (!isOfMyType(data)) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "new matching alarm does not match my type " << type;
        return false;
    }
    if (!m_onlyAlarmCount) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "new matching alarm for my type " << type << ": not only count";
        if (m_worstAlarm.m_isEmpty) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "new matching alarm for my type " << type
                                                 << ": the worst alarm is empty, count " << m_count;
            // With alarms counted already, the colour search will find the worst one.
            if (m_count == 0) {
                m_worstAlarm = data;
                m_lastTime = data.m_time;
                MSG_LOG(this, MsgLoggerEnums::Debug) << "new matching alarm for my type " << type
                                                     << ": set worst alarm to " << m_worstAlarm.toString();
            }
        } else {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "new matching alarm for my type " << type
                                                 << ": the worst alarm is NOT empty, count " << m_count
                                                 << ", worts alarm is " << m_worstAlarm.toString();
            if (data > m_worstAlarm) {
                m_worstAlarm = data;
                MSG_LOG(this, MsgLoggerEnums::Debug) << "new matching alarm for my type " << type
                                                     << ": set new worts alarm";
            }
            // Tested for every counted alarm, not just for a new worst one: a later alarm of low
            // priority moves the time but leaves the colours.
            if (m_lastTime < data.m_time) {
                m_lastTime = data.m_time;
                MSG_LOG(this, MsgLoggerEnums::Debug) << "new matching alarm for my type " << type
                                                     << ": set new lastTs";
            }
        }
    }
    ++m_count;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "new matching alarm for my type " << type << ", new count " << m_count;
    return true;
}

bool FilterStatistics::Statistics::removeAlarm(const AlarmStatsData& data)
{
    if (!isOfMyType(data))
        return false;
    --m_count;
    // An alarm that merely ties with the worst one, or shares the last time, clears both values as
    // well. That costs one search but never leaves the colours or the time of an alarm that is
    // gone. Both are cleared together because the search starts only from an empty worst alarm.
    if (!m_onlyAlarmCount && (data == m_worstAlarm || data.m_time == m_lastTime)) {
        // Searched again by the next colour search.
        m_worstAlarm.clear();
        m_lastTime = QDateTime();
    }
    return true;
}

// The type of an alarm can change with its data, for example when it is acknowledged and leaves
// NotAck. Such a change is a plain removal or addition for this type; if neither record has the
// type, the removal does nothing and returns false. The count is untouched when both have it.
bool FilterStatistics::Statistics::updateExistingAlarm(const AlarmStatsData& newData, const AlarmStatsData& oldData)
{
    if (!isOfMyType(newData))
        return removeAlarm(oldData);
    if (!isOfMyType(oldData))
        return newMatchingAlarm(newData);
    // Statistics that only count always end here, as they never take a worst alarm. For the others
    // the pending search will read the new record anyway.
    if (m_worstAlarm.m_isEmpty)
        return false;
    if (newData > m_worstAlarm) {
        m_worstAlarm = newData;
        if (m_lastTime < newData.m_time)
            m_lastTime = newData.m_time;
        return true;
    }
    // The alarm may have become less bad than another one. If the worst falls from priority 80 to
    // 40 while another alarm has 60, only a search can tell that the 60 now leads.
    if (oldData == m_worstAlarm) {
        m_worstAlarm.clear();
        m_lastTime = QDateTime();
        return true;
    }
    return false;
}

// Wraps a plain map of records into the visitor form below, so both overloads share one search.
bool FilterStatistics::Statistics::calculateColorsIfNeeded(const QMap<AlarmIdent, AlarmStatsData>& records)
{
    return calculateColorsIfNeeded(records.size(), [&records](const std::function<void(const AlarmStatsData&)>& take) {
        for (auto it = records.constBegin(); it != records.constEnd(); ++it)
            take(it.value());
    });
}

bool FilterStatistics::Statistics::calculateColorsIfNeeded(
    int recordCount, const std::function<void(const std::function<void(const AlarmStatsData&)>&)>& visit)
{
    const int type = static_cast<int>(m_type);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "calc. color if needed for my type " << type;
    if (m_onlyAlarmCount) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "calc. color if needed for my type " << type
                                             << ": returning because only alarm count is " << flag(m_onlyAlarmCount);
        return false;
    }
    // Without records there is nothing to search, but colours left from before must go; the result
    // tells whether there were any.
    if (recordCount == 0) {
        const bool result = !m_worstAlarm.m_isEmpty;
        m_worstAlarm.clear();
        m_lastTime = QDateTime();
        MSG_LOG(this, MsgLoggerEnums::Debug) << "calc. color if needed for my type " << type
                                             << ": all alarms data is empty, result " << flag(result);
        return result;
    }
    bool result = false;
    if (m_worstAlarm.m_isEmpty) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "calc. color if needed for my type " << type
                                             << ": the worst alarm is empty, searching for new in " << recordCount
                                             << "alarms";
        // Starting from an empty worst alarm, the first record of the type is taken whatever its
        // priority, and later ones only if they are strictly worse. The visiting order therefore
        // decides which of several equally bad alarms gives the colours.
        visit([this, &result](const AlarmStatsData& record) {
            if (!isOfMyType(record))
                return;
            if (record > m_worstAlarm) {
                m_worstAlarm = record;
                result = true;
            }
            if (!m_lastTime.isValid() || m_lastTime < record.m_time) {
                m_lastTime = record.m_time;
                result = true;
            }
        });
        MSG_LOG(this, MsgLoggerEnums::Debug) << "calc. color if needed for my type " << type
                                             << ": new worst alarm is: " << m_worstAlarm.toString();
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "calc. color if needed for my type " << type << ": final result is "
                                         << flag(result) << ", te worst alarm is: " << m_worstAlarm.toString();
    return result;
}

void FilterStatistics::Statistics::reset()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "reset Statistics, type " << static_cast<int>(m_type) << ", onlyAlarmCount"
                                         << flag(m_onlyAlarmCount) << "before clear: count " << m_count
                                         << ", wortsAlarm " << m_worstAlarm.toString();
    m_worstAlarm.clear();
    m_lastTime = QDateTime();
    m_count = 0;
}

// ---- filter statistics --------------------------------------------------------------------

FilterStatistics::FilterStatistics(const MsgLoggingProducer* logOwner, const QString& name,
                                   const SourceAndFilter& filter, bool onlyAlarmCount)
    : QObject(nullptr)
    , SystemConnectionsControl(logOwner)
    , m_name(name)
    , m_connectedToDps(false)
    , m_filter(filter)
    , m_singleRowPerPair(false)
    , m_indexed(!onlyAlarmCount)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[FilterStatistics::FilterStatistics] this "
                                         << MsgLoggingMessage::addressText(this);
    // Statistics that only count do without Came and Went, so the getters return 0 or empty values
    // for these two types. The list is filled here and not changed in size afterwards, which keeps
    // pointers to its elements valid during a search.
    if (onlyAlarmCount) {
        for (StatisticsType type : {Total, NotAck, New})
            m_statistics.append(Statistics(this, type, true));
    } else {
        for (StatisticsType type : {Total, Came, Went, NotAck, New})
            m_statistics.append(Statistics(this, type, false));
    }
}

FilterStatistics::~FilterStatistics()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[FilterStatistics::~FilterStatistics] this "
                                         << MsgLoggingMessage::addressText(this);
    // The counterpart of addConsumer in setModel. The signal connections need no step of their
    // own, since QObject ends them on destruction.
    if (m_model)
        m_model->removeConsumer(this);
}

QString FilterStatistics::instanceTypeName() const
{
    return QStringLiteral("FilterStatistics");
}

void FilterStatistics::setModel(const QSharedPointer<AlarmsModel>& model)
{
    if (model == m_model)
        return;
    if (m_model) {
        // The old model is still held by m_model up to the assignment below, so the raw pointer
        // stays valid for all these calls. Each connection made further down has its disconnect
        // here; a signal added to one block must be added to the other, or the old model would go
        // on changing the counts.
        AlarmsModel* old = m_model.data();
        disconnect(old, &AlarmsModel::updateBatchCompleted, this, &FilterStatistics::calculateColorsIfNeeded);
        disconnect(old, &QAbstractItemModel::rowsInserted, this, &FilterStatistics::rowsInserted);
        disconnect(old, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FilterStatistics::rowsAboutToBeRemoved);
        disconnect(old, &QAbstractItemModel::dataChanged, this, &FilterStatistics::dataChanged);
        disconnect(old, &QAbstractItemModel::modelReset, this, &FilterStatistics::modelReset);
        old->removeConsumer(this);
    }
    m_model = model;
    if (m_model) {
        AlarmsModel* current = m_model.data();
        current->addConsumer(this);
        connect(current, &QAbstractItemModel::rowsInserted, this, &FilterStatistics::rowsInserted);
        connect(current, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FilterStatistics::rowsAboutToBeRemoved);
        connect(current, &QAbstractItemModel::dataChanged, this, &FilterStatistics::dataChanged);
        connect(current, &QAbstractItemModel::modelReset, this, &FilterStatistics::modelReset);
        connect(current, &AlarmsModel::updateBatchCompleted, this, &FilterStatistics::calculateColorsIfNeeded);
    }
    // Drops the records of the old model and counts the new one. With a null model only the
    // dropping takes place.
    modelReset();
}

void FilterStatistics::setSingleRowPerPair(bool singleRowPerPair)
{
    if (singleRowPerPair == m_singleRowPerPair)
        return;
    // The flag decides in alarmMatches which alarms count, so what was counted under the old value
    // has to be counted again.
    m_singleRowPerPair = singleRowPerPair;
    modelReset();
}

void FilterStatistics::connectedSystemsChanged()
{
    modelReset();
}

// Null for a type that is not kept; the getters turn this into 0, an empty string or an invalid
// time.
const FilterStatistics::Statistics* FilterStatistics::findStatistics(StatisticsType type) const
{
    for (const Statistics& statistics : m_statistics) {
        if (statistics.m_type == type)
            return &statistics;
    }
    return nullptr;
}

int FilterStatistics::getAlarmCount(StatisticsType type) const
{
    const Statistics* statistics = findStatistics(type);
    return statistics ? statistics->m_count : 0;
}

// Empty while the worst alarm is cleared and the next colour search has not run yet, and also when
// no alarm of the type is counted.
QString FilterStatistics::getAlarmBackColor(StatisticsType type) const
{
    const Statistics* statistics = findStatistics(type);
    return statistics ? statistics->m_worstAlarm.m_backColor : QString();
}

QString FilterStatistics::getAlarmForeColor(StatisticsType type) const
{
    const Statistics* statistics = findStatistics(type);
    return statistics ? statistics->m_worstAlarm.m_foreColor : QString();
}

QDateTime FilterStatistics::getLastTime(StatisticsType type) const
{
    const Statistics* statistics = findStatistics(type);
    return statistics ? statistics->m_lastTime : QDateTime();
}

// The keys have the form of placeholders, ready for replacement in a text. Statistics that only
// count return invalid times here, because they never set the last time.
QMap<QString, QVariant> FilterStatistics::getAsMap() const
{
    return QMap<QString, QVariant>{
        {QStringLiteral("%{name}"), m_name},
        {QStringLiteral("%{total}"), getAlarmCount(Total)},
        {QStringLiteral("%{totalTime}"), getLastTime(Total)},
        {QStringLiteral("%{notAck}"), getAlarmCount(NotAck)},
        {QStringLiteral("%{notAckTime}"), getLastTime(NotAck)},
        {QStringLiteral("%{new}"), getAlarmCount(New)},
        {QStringLiteral("%{newTime}"), getLastTime(New)},
    };
}

// ---- matching and counting ------------------------------------------------------------------

bool FilterStatistics::alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    // Live alarms count as the view whose record is the mirror shows them: of the
    // systems it wants that its model is served whole, or of the data points of its
    // list. Statistics of a list whose mirror shows none count every alarm of the model.
    if (m_mirror && m_model && m_model->getSourceMode() == Constants::Online &&
        (!m_connectedToDps || m_mirror->isConnectedToDps()) && !m_mirror->isInScope(alarm->getIdent()))
        return false;
    // The same rule as the views' pair mode: a came alarm is left out while its went
    // partner is held; a came alarm without partner in the model still counts.
    if (m_singleRowPerPair && m_model && m_model->isHiddenPartOfPair(alarm))
        return false;
    // Without a filter every alarm that got this far counts.
    if (!m_filter.isNull())
        return m_filter->alarmMatches(alarm);
    return true;
}

FilterStatistics::SharedRecord::SharedRecord(const QSharedPointer<AlarmInstance>& alarm)
    : m_ident(alarm->getIdent())
    , m_data(alarm)
{
}

// Returns the record cached on the alarm object, building it on first use. Statistics with
// different filters over the same alarm thus share one record instead of each reading the
// properties again.
QSharedPointer<const FilterStatistics::SharedRecord> FilterStatistics::recordOf(
    const QSharedPointer<AlarmInstance>& alarm)
{
    // The cast gives null both when nothing is cached and when the cached value is of another
    // class; in either case a new record takes its place.
    QSharedPointer<const SharedRecord> record = alarm->getDerivedValue().dynamicCast<const SharedRecord>();
    if (!record) {
        record = QSharedPointer<const SharedRecord>::create(alarm);
        alarm->setDerivedValue(record);
    }
    return record;
}

bool FilterStatistics::addNewMatch(const QSharedPointer<AlarmInstance>& alarm)
{
    const QSharedPointer<const SharedRecord> record = recordOf(alarm);
    bool changed = false;
    // The call stands before the || on purpose: the other way round, the first true result would
    // keep the remaining statistics from seeing the alarm. The same form is used in the other
    // loops over statistics and rows.
    for (Statistics& statistics : m_statistics)
        changed = statistics.newMatchingAlarm(record->m_data) || changed;
    const auto existing = m_alarmsData.find(RecordKey(&record->m_ident));
    if (existing == m_alarmsData.end()) {
        m_alarmsData.insert(RecordKey(&record->m_ident), record);
    } else {
        // The rank of the record about to be replaced leaves the index first, so that the index
        // counts each stored record once.
        if (m_indexed)
            indexRecord(existing.value()->m_data, -1);
        // The key only points at the identity inside the record stored as its value. It is turned
        // to the new record before the old one is released by the assignment below. Both
        // identities are equal, so the entry keeps its place in the map.
        existing.key().m_ident = &record->m_ident;
        existing.value() = record;
    }
    if (m_indexed)
        indexRecord(record->m_data, 1);
    return changed;
}

bool FilterStatistics::removeRecord(RecordMap::iterator record)
{
    // A reference into the record that the map holds, so the entry may be erased only after the
    // statistics and the index have used it.
    const AlarmStatsData& data = record.value()->m_data;
    bool changed = false;
    for (Statistics& statistics : m_statistics)
        changed = statistics.removeAlarm(data) || changed;
    if (m_indexed)
        indexRecord(data, -1);
    m_alarmsData.erase(record);
    return changed;
}

// Looks the alarm up by identity and does not ask the filter again: an alarm that was counted is
// taken out even if it would no longer match. One that was never counted changes nothing.
bool FilterStatistics::removeAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    const auto record = m_alarmsData.find(RecordKey(&alarm->getIdent()));
    if (record == m_alarmsData.end())
        return false;
    return removeRecord(record);
}

// Covers the four cases of an alarm that was or was not counted and now does or does not match:
// add, remove, replace the record, or do nothing. Returns whether any statistics changed.
bool FilterStatistics::updateExistingAlarm(const QSharedPointer<AlarmInstance>& alarm, bool matches)
{
    const auto record = m_alarmsData.find(RecordKey(&alarm->getIdent()));
    if (record == m_alarmsData.end())
        return matches && addNewMatch(alarm);
    if (!matches)
        return removeRecord(record);
    const QSharedPointer<const SharedRecord> newRecord = recordOf(alarm);
    // A shared pointer of its own keeps the old record alive, since the map's reference to it is
    // replaced at the end.
    const QSharedPointer<const SharedRecord> oldRecord = record.value();
    bool changed = false;
    for (Statistics& statistics : m_statistics)
        changed = statistics.updateExistingAlarm(newRecord->m_data, oldRecord->m_data) || changed;
    if (m_indexed)
        reindexRecord(oldRecord->m_data, newRecord->m_data);
    record.key().m_ident = &newRecord->m_ident;
    record.value() = newRecord;
    return changed;
}

void FilterStatistics::reset()
{
    for (Statistics& statistics : m_statistics)
        statistics.reset();
    // The index has to be emptied together with the records; a leftover rank would send the search
    // after a record that no longer exists.
    m_alarmsData.clear();
    for (QMap<qint64, int>& ranks : m_ranks)
        ranks.clear();
}

// Puts the order of operator> into one number: the two flags fill the values 0 to 3 below each
// step of priority. Priority 60, came and not acknowledged gives 243, came and acknowledged 242,
// went and not acknowledged 241, while a went, acknowledged alarm of priority 61 gives 244 and is
// still worse. The 64-bit type keeps the multiplication from overflowing.
qint64 FilterStatistics::rankOf(const AlarmStatsData& record)
{
    return qint64(record.m_priority) * 4 + (record.m_typeFlags[Came] ? 2 : 0) + (record.m_typeFlags[NotAck] ? 1 : 0);
}

namespace {
void countRank(QMap<qint64, int>& ranks, qint64 rank, int delta)
{
    auto ranked = ranks.find(rank);
    if (ranked == ranks.end())
        ranked = ranks.insert(rank, 0);
    ranked.value() += delta;
    // A rank without records must not stay in the map, because the search takes the last key as
    // the rank of an existing record.
    if (ranked.value() <= 0)
        ranks.erase(ranked);
}
}

void FilterStatistics::indexRecord(const AlarmStatsData& record, int delta)
{
    const qint64 rank = rankOf(record);
    // Each type has its own map of ranks, and a record enters one for every type it has: a came,
    // not acknowledged alarm without comments is counted under Total, Came, NotAck and New. The
    // loop needs these enum values to be consecutive.
    for (int type = Total; type <= New; ++type) {
        if (record.m_typeFlags[type])
            countRank(m_ranks[type], rank, delta);
    }
}

void FilterStatistics::reindexRecord(const AlarmStatsData& oldRecord, const AlarmStatsData& newRecord)
{
    const qint64 oldRank = rankOf(oldRecord);
    const qint64 newRank = rankOf(newRecord);
    for (int type = Total; type <= New; ++type) {
        const bool was = oldRecord.m_typeFlags[type];
        const bool is = newRecord.m_typeFlags[type];
        // Nothing to do when the record is of this type neither before nor after, or has it both
        // times with the same rank. When a came alarm of priority 60 is acknowledged, NotAck just
        // loses rank 243, whereas Total and Came move the record from 243 to 242.
        if (was == is && (!was || oldRank == newRank))
            continue;
        if (was)
            countRank(m_ranks[type], oldRank, -1);
        if (is)
            countRank(m_ranks[type], newRank, 1);
    }
}

void FilterStatistics::searchIndexed(const QVector<Statistics*>& searching, QVector<bool>& found) const
{
    // The visit of every record in key order makes the first record of the worst rank
    // the worst alarm, and the first record of the latest time the last time. The
    // rank index names the worst rank; the model holds every counted alarm in key
    // order, so its alarm map leads to the first record of the worst rank from its
    // start and, where it holds only identities with a time, to the latest record
    // from its end.
    const int count = searching.size();
    QVector<qint64> worstRank(count, 0);
    QVector<bool> worstPending(count, false);
    QVector<bool> timePending(count, false);
    QVector<const SharedRecord*> worst(count, nullptr);
    QVector<const SharedRecord*> latest(count, nullptr);
    int waiting = 0;
    // Entries of all these vectors belong together by position. A type without any record stays
    // out of the search: its flags remain false and its pointers null. For the others the highest
    // rank present is the worst one.
    for (int position = 0; position < count; ++position) {
        const QMap<qint64, int>& ranks = m_ranks[searching.at(position)->m_type];
        if (ranks.isEmpty())
            continue;
        worstRank[position] = ranks.lastKey();
        worstPending[position] = timePending[position] = true;
        ++waiting;
    }
    if (waiting == 0)
        return;
    // Stands in when there is no model; the walks then end at once and the search falls back to
    // the records themselves.
    const AlarmMap empty;
    const AlarmMap& alarms = m_model ? m_model->heldAlarms() : empty;
    // Only the first key is tested, which relies on named identities and those without time
    // sorting before the others.
    const bool timeOrdered =
        !alarms.isEmpty() && !alarms.firstKey().isNamed() && alarms.firstKey().isTimeValid();
    int waitingWorst = waiting;
    // Ends as soon as every type has its worst alarm. Alarms that the filter left out are in the
    // model's map but have no record here, and are skipped.
    for (auto it = alarms.constBegin(); waitingWorst > 0 && it != alarms.constEnd(); ++it) {
        const auto record = m_alarmsData.constFind(RecordKey(&it.key()));
        if (record == m_alarmsData.constEnd())
            continue;
        const AlarmStatsData& data = record.value()->m_data;
        const qint64 rank = rankOf(data);
        // One record may settle several types at once, which is the gain of searching together.
        for (int position = 0; position < count; ++position) {
            if (worstPending.at(position) && data.m_typeFlags[searching.at(position)->m_type] &&
                rank == worstRank.at(position)) {
                worst[position] = record.value().data();
                worstPending[position] = false;
                --waitingWorst;
            }
        }
    }
    // A count of zero skips the walk from the end altogether when the map does not run by time.
    int waitingTime = timeOrdered ? waiting : 0;
    for (auto it = alarms.constEnd(); waitingTime > 0 && it != alarms.constBegin();) {
        // The end iterator points past the last entry, so the step back comes before the first
        // read.
        --it;
        // The identities run by time: records of an earlier time than a candidate's
        // cannot be the latest any more.
        const qint64 msecs = it.key().getTimeMSecs();
        // A candidate is not final when found, only when an earlier time shows up. With A and B
        // both at 10:05 and C at 10:03, the walk meets B, then replaces it by A, and C closes the
        // search with A.
        for (int position = 0; position < count; ++position) {
            if (timePending.at(position) && latest.at(position) && msecs < latest.at(position)->m_data.m_timeMSecs) {
                timePending[position] = false;
                --waitingTime;
            }
        }
        const auto record = m_alarmsData.constFind(RecordKey(&it.key()));
        if (record == m_alarmsData.constEnd())
            continue;
        const AlarmStatsData& data = record.value()->m_data;
        for (int position = 0; position < count; ++position) {
            // Of records of one time the first in key order is met last.
            if (timePending.at(position) && data.m_typeFlags[searching.at(position)->m_type])
                latest[position] = record.value().data();
        }
    }
    // A search the map did not end: named identities or identities without time (the
    // map then does not run by time), or records it does not lead to.
    bool visitAll = waitingWorst > 0;
    // A walk that reached the start of the map leaves the flag set although its candidate is
    // final, as no earlier record remained to close it. Only types without a candidate, or a map
    // not run by time, still need the full search.
    for (int position = 0; position < count; ++position) {
        if (timePending.at(position))
            timePending[position] = !timeOrdered || !latest.at(position);
        visitAll = visitAll || timePending.at(position);
    }
    if (visitAll)
        searchAllRecords(searching, worstRank, worstPending, timePending, worst, latest);
    for (int position = 0; position < count; ++position) {
        Statistics& statistics = *searching.at(position);
        if (worst.at(position)) {
            // The worst alarm is empty: any record is worse.
            statistics.m_worstAlarm = worst.at(position)->m_data;
            found[position] = true;
        }
        if (latest.at(position)) {
            const QDateTime& time = latest.at(position)->m_data.m_time;
            // The same condition as in the visit of a single statistics, so both ways of searching
            // give the same time and the same result flag.
            if (!statistics.m_lastTime.isValid() || statistics.m_lastTime < time) {
                statistics.m_lastTime = time;
                found[position] = true;
            }
        }
    }
}

// The slow way, used for whatever the model's map did not settle. It compares identities itself to
// find the first in key order, and so does not depend on the order in which m_alarmsData is
// visited. Types that are already settled keep their results, because their flags are false.
void FilterStatistics::searchAllRecords(const QVector<Statistics*>& searching, const QVector<qint64>& worstRank,
                                        QVector<bool>& worstPending, QVector<bool>& timePending,
                                        QVector<const SharedRecord*>& worst,
                                        QVector<const SharedRecord*>& latest) const
{
    for (auto it = m_alarmsData.constBegin(); it != m_alarmsData.constEnd(); ++it) {
        const SharedRecord* record = it.value().data();
        const AlarmStatsData& data = record->m_data;
        const qint64 rank = rankOf(data);
        for (int position = 0; position < searching.size(); ++position) {
            if (!data.m_typeFlags[searching.at(position)->m_type])
                continue;
            const SharedRecord* candidate = worst.at(position);
            if (worstPending.at(position) && rank == worstRank.at(position) &&
                (!candidate || record->m_ident < candidate->m_ident))
                worst[position] = record;
            // Latest time first; among equal times the lower identity wins, which matches the walk
            // from the end of the model's map.
            candidate = latest.at(position);
            if (timePending.at(position) &&
                (!candidate || data.m_timeMSecs > candidate->m_data.m_timeMSecs ||
                 (data.m_timeMSecs == candidate->m_data.m_timeMSecs && record->m_ident < candidate->m_ident)))
                latest[position] = record;
        }
    }
    // Every record has been seen, so nothing can be pending any more, even where no candidate
    // turned up.
    for (int position = 0; position < searching.size(); ++position)
        worstPending[position] = timePending[position] = false;
}

// ---- model signals --------------------------------------------------------------------------

void FilterStatistics::rowsInserted(const QModelIndex&, int first, int last)
{
    // No colour search takes place here: new alarms either take over at once or wait for the
    // search that follows updateBatchCompleted. The listeners get one signal for the whole range.
    MSG_LOG(this, MsgLoggerEnums::Debug) << "FilterStatistics::rowsInserted() start " << first << "..." << last;
    if (!m_model) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "rowsInserted() is called with NULL model";
        return;
    }
    bool changed = false;
    for (int row = first; row <= last; ++row) {
        const QSharedPointer<AlarmInstance>& alarm = m_model->alarmRefAtRow(row);
        if (!alarm) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "no alarm at row " << row << " of inserted range " << first
                                                    << "..." << last;
            // Ends the loop but not the method, so the rows counted before are still announced.
            break;
        }
        if (alarmMatches(alarm))
            changed = addNewMatch(alarm) || changed;
    }
    if (changed)
        emit this->changed(this);
}

// Bound to the signal before the removal, because the alarms must still be readable at their rows.
// A cleared worst alarm stays empty until the next colour search.
void FilterStatistics::rowsAboutToBeRemoved(const QModelIndex&, int first, int last)
{
    if (!m_model) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "rowsAboutToBeRemoved() is called with NULL model";
        return;
    }
    bool changed = false;
    for (int row = first; row <= last; ++row) {
        const QSharedPointer<AlarmInstance>& alarm = m_model->alarmRefAtRow(row);
        if (!alarm) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "no alarm at row " << row << " of range to be removed "
                                                    << first << "..." << last;
            break;
        }
        changed = removeAlarm(alarm) || changed;
    }
    if (changed)
        emit this->changed(this);
}

void FilterStatistics::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>&)
{
    if (!m_model) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "dataChanged() is called with NULL model";
        return;
    }
    bool changed = false;
    const int top = topLeft.row();
    const int bottom = bottomRight.row();
    for (int row = top; row <= bottom; ++row) {
        const QSharedPointer<AlarmInstance>& alarm = m_model->alarmRefAtRow(row);
        if (!alarm) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "no alarm at row " << row << " of range of changed " << top
                                                    << "..." << bottom;
            break;
        }
        // The filter is asked again for every row, since a change of data can bring an alarm into
        // the selection or take it out.
        changed = updateExistingAlarm(alarm, alarmMatches(alarm)) || changed;
    }
    if (!changed)
        return;
    // Searched before the signal, so that listeners do not read empty colours after an update that
    // cleared the worst alarm. The result is not needed, as the signal is due anyway.
    searchColors();
    emit this->changed(this);
}

void FilterStatistics::modelReset()
{
    // Comes before the test for a model, so that losing the model also empties the counts.
    reset();
    if (!m_model) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "modelReset() is called with NULL model";
        return;
    }
    const int count = m_model->rowCount(QModelIndex());
    // From the last row down: among equally bad alarms the highest row stays the worst.
    for (int row = count - 1; row >= 0; --row) {
        const QSharedPointer<AlarmInstance>& alarm = m_model->alarmRefAtRow(row);
        if (!alarm) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "no alarm at row " << row << " of " << count;
            break;
        }
        if (alarmMatches(alarm))
            addNewMatch(alarm);
    }
    calculateColorsIfNeeded();
    // Sent even if no alarm matched, because the emptied counts are a change too.
    emit changed(this);
}

void FilterStatistics::calculateColorsIfNeeded()
{
    // Runs at the end of an update batch and stays silent if no statistics had anything to search
    // or clear.
    if (searchColors())
        emit this->changed(this);
}

bool FilterStatistics::searchColors()
{
    // The statistics that lost their worst alarm search the records. A change of one
    // alarm often empties several of them at once (the total, the came, the
    // not-acknowledged and the new alarms): they share one search, in which each takes
    // exactly what its own visit of every record would take.
    bool changed = false;
    QVector<Statistics*> searching;
    const int recordCount = m_alarmsData.size();
    const auto visitRecords = [this](const std::function<void(const AlarmStatsData&)>& take) {
        // Only a statistics that keeps colours and holds no worst alarm visits, and
        // those search together below.
        for (auto it = m_alarmsData.constBegin(); it != m_alarmsData.constEnd(); ++it)
            take(it.value()->m_data);
    };
    for (Statistics& statistics : m_statistics) {
        // Only these need the shared search. The others go through their own method, which returns
        // at once for statistics that only count, leaves an existing worst alarm alone and clears
        // stale colours when no records are left.
        if (!statistics.m_onlyAlarmCount && statistics.m_worstAlarm.m_isEmpty && recordCount > 0)
            searching.append(&statistics);
        else
            changed = statistics.calculateColorsIfNeeded(recordCount, visitRecords) || changed;
    }
    if (searching.isEmpty())
        return changed;
    for (Statistics* statistics : qAsConst(searching)) {
        const int type = static_cast<int>(statistics->m_type);
        MSG_LOG(statistics, MsgLoggerEnums::Debug) << "calc. color if needed for my type " << type;
        MSG_LOG(statistics, MsgLoggerEnums::Debug)
            << "calc. color if needed for my type " << type << ": the worst alarm is empty, searching for new in "
            << recordCount << "alarms";
    }
    QVector<bool> found(searching.size(), false);
    // Fills found by position, in the order of searching; an entry stays false for a type without
    // records, which then causes no signal.
    searchIndexed(searching, found);
    for (int index = 0; index < searching.size(); ++index) {
        const Statistics& statistics = *searching.at(index);
        const int type = static_cast<int>(statistics.m_type);
        MSG_LOG(&statistics, MsgLoggerEnums::Debug) << "calc. color if needed for my type " << type
                                                    << ": new worst alarm is: " << statistics.m_worstAlarm.toString();
        MSG_LOG(&statistics, MsgLoggerEnums::Debug)
            << "calc. color if needed for my type " << type << ": final result is " << flag(found.at(index))
            << ", te worst alarm is: " << statistics.m_worstAlarm.toString();
        changed = found.at(index) || changed;
    }
    return changed;
}
