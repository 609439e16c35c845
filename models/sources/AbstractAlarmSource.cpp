/*
 * Hands batches of alarms to the AlarmsModel targets attached to a source, and decides whether a
 * request reuses an existing source or gets a new one. getInstance looks through a process-wide
 * registry before it creates a source by mode, and addTarget then attaches models to it. A batch
 * enters through updateAlarms, which counts it, lets the query builder extend the alarms and
 * passes them to the live targets. State and counts travel separately, as notices that a
 * NoticeHold can delay. The registry and the target list hold weak pointers, so neither keeps
 * anything alive, and expired entries are dropped while the lists are walked.
 */
#include "AbstractAlarmSource.h"

#include "AlarmSourceArchiveOracle.h"
#include "AlarmSourceOnline.h"
#include "AlarmSourceValarch.h"
#include "AlarmsModel.h"
#include "MsgLoggingMessage.h"
#include "OracleRdbSettings.h"
#include "QueryBuilderFactory.h"
#include "TimeRange.h"

// Keys of m_statistics. resetStatistics gives every one of them a start value, so a key added here
// needs its entry there as well.
const QString AbstractAlarmSource::StatsKeyQueryPrepare = QStringLiteral("timeQueryPrepare");
const QString AbstractAlarmSource::StatsKeyQueryStart = QStringLiteral("timeQueryStart");
const QString AbstractAlarmSource::StatsKeyQueryData = QStringLiteral("timeQueryData");
const QString AbstractAlarmSource::StatsKeyQueryFinish = QStringLiteral("timeQueryFinish");
const QString AbstractAlarmSource::StatsKeyInFilters = QStringLiteral("inFilters");
const QString AbstractAlarmSource::StatsKeyQueryFilters = QStringLiteral("queryFilters");
const QString AbstractAlarmSource::StatsKeyDelayedFiltering = QStringLiteral("delayedFiltering");
const QString AbstractAlarmSource::StatsKeyOutOfQueryLimit = QStringLiteral("outOfQueryLimit");
// These three belong together: noteLimitReached sets them, forgetLimitReached clears them, and
// describeLimitReached builds its text from them.
const QString AbstractAlarmSource::StatsKeyLimitReached = QStringLiteral("limitReached");
const QString AbstractAlarmSource::StatsKeyQueryLimit = QStringLiteral("queryLimit");
const QString AbstractAlarmSource::StatsKeyLimitedSystems = QStringLiteral("limitedSystems");

// The builder is created from the configuration and serves afterwards as the source's own
// configuration, which getInstance compares with new requests. A missing or invalid builder does
// not stop construction but is only logged, which is why other methods test m_queryBuilder before
// they use it.
AbstractAlarmSource::AbstractAlarmSource(const AlarmSourceConfiguration& configuration,
                                         const QueryFilterParams& queryFilterParams, Constants::SourceMode mode)
    : MsgLoggingMultiProducer(&configuration)
    , m_queryBuilder(QueryBuilderFactory::create(mode, configuration, queryFilterParams))
    , m_queryFilterParams(queryFilterParams)
    , m_state(Constants::Idle)
    , m_arrivedCount(0)
    , m_processedCount(0)
    , m_limitWarned(false)
{
    if (m_queryBuilder) {
        // The configuration handed in may be a caller's temporary: the source logs
        // through its own copy, the builder, which shares its log buffer.
        addLogProducer(m_queryBuilder.data());
        // Removed only after the builder has been added, so the source has a log producer
        // throughout. Without a builder the passed configuration stays the producer.
        removeLogProducer(&configuration);
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "new AbstractAlarmSource " << MsgLoggingMessage::addressText(this);
    if (!m_queryBuilder || !m_queryBuilder->isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Created new alarm source (mode " << static_cast<int>(m_queryBuilder ? m_queryBuilder->m_sourceMode : mode)
            << ") with invalid configuration!!!";
    }
}

AbstractAlarmSource::~AbstractAlarmSource()
{
    // Comes first because the notices sent by setState and setCounts capture this; one delivered
    // after destruction would call into a dead object.
    SystemConnectionsControl::dropNotices(this);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "destroying AbstractAlarmSource " << MsgLoggingMessage::addressText(this);
    QVector<QWeakPointer<AbstractAlarmSource>>& instances = getAllInstances();
    for (int index = instances.size() - 1; index >= 0; --index) {
        // When the last shared pointer deletes a source, its strong count is already zero, so its
        // own registry entry yields null here. That is why an expired entry ends the search just
        // as a match does: one destructor removes at most one entry, and others left over go in
        // findInstance or getInstance.
        const QSharedPointer<AbstractAlarmSource> other = instances.at(index).toStrongRef();
        if (!other) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "removing (NULL) instance of AbstractAlarmSource at index "
                                                 << index;
            instances.remove(index);
            break;
        }
        if (other.data() == this) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "removing (this) instance of AbstractAlarmSource at index "
                                                 << index;
            instances.remove(index);
            break;
        }
        MSG_LOG(this, MsgLoggerEnums::Debug)
            << "destroying AbstractAlarmSource "
            << QStringLiteral("pointers are different: %1 and %2")
                   .arg(MsgLoggingMessage::addressText(this), MsgLoggingMessage::addressText(other.data()));
    }
}

// ---- registry --------------------------------------------------------------------------

QVector<QWeakPointer<AbstractAlarmSource>>& AbstractAlarmSource::getAllInstances()
{
    // Built on the first call, so use does not depend on the order in which static objects of
    // different source files are initialised.
    static QVector<QWeakPointer<AbstractAlarmSource>> instances;
    return instances;
}

// Turns a plain pointer into an owning one. Only addresses are compared and source is never
// dereferenced, so the pointer may belong to an object that is already gone; the result is then
// null. Sources from getTestInstance are not registered and are not found either.
QSharedPointer<AbstractAlarmSource> AbstractAlarmSource::findInstance(const AbstractAlarmSource* source)
{
    QVector<QWeakPointer<AbstractAlarmSource>>& instances = getAllInstances();
    // Walking from the back lets remove(index) shift only entries that have been visited already.
    for (int index = instances.size() - 1; index >= 0; --index) {
        const QSharedPointer<AbstractAlarmSource> instance = instances.at(index).toStrongRef();
        if (!instance) {
            instances.remove(index);
            continue;
        }
        if (instance.data() == source)
            return instance;
    }
    return QSharedPointer<AbstractAlarmSource>();
}

bool AbstractAlarmSource::canBeUsedTogetherWithMode(Constants::SourceMode mode) const
{
    // Every archive query has a source of its own: two views that query the same archive
    // do not show each other's results.
    if (mode == Constants::ArchiveOracle || mode == Constants::ArchiveValarch)
        return false;
    // With both archive modes excluded above, a match means the same non-archive mode. A source
    // without builder reports None and so does not match Online.
    return mode == getSourceMode();
}

// The caller takes ownership of the returned object; getInstance and getTestInstance wrap it in a
// shared pointer at once. An unexpected mode is logged and gives null, which both pass on to their
// callers.
AbstractAlarmSource* AbstractAlarmSource::createByMode(Constants::SourceMode mode,
                                                       const AlarmModelConfiguration& configuration,
                                                       const QueryFilterParams& queryFilterParams)
{
    switch (mode) {
    case Constants::Online:
        return new AlarmSourceOnline(configuration.m_sourceConfig, queryFilterParams);
    case Constants::ArchiveOracle:
        return new AlarmSourceArchiveOracle(configuration.m_sourceConfig, queryFilterParams);
    case Constants::ArchiveValarch:
        return new AlarmSourceValarch(configuration.m_sourceConfig, queryFilterParams);
    default:
        break;
    }
    MSG_LOG(&configuration, MsgLoggerEnums::Critical)
        << "request to create alarm source of unexpected mode " << static_cast<int>(mode);
    return nullptr;
}

// A source is reused when its mode allows it, its source configuration equals the requested one,
// and at least one live target accepts sharing with the requested model configuration. The query
// filter parameters are not compared: they matter only for a new source, and a reused one keeps
// its own.
QSharedPointer<AbstractAlarmSource> AbstractAlarmSource::getInstance(Constants::SourceMode mode,
                                                                    const AlarmModelConfiguration& configuration,
                                                                    const QueryFilterParams& queryFilterParams)
{
    QVector<QWeakPointer<AbstractAlarmSource>>& instances = getAllInstances();
    for (int index = instances.size() - 1; index >= 0; --index) {
        const QSharedPointer<AbstractAlarmSource> source = instances.at(index).toStrongRef();
        if (!source) {
            instances.remove(index);
            continue;
        }
        if (!source->canBeUsedTogetherWithMode(mode) || !source->m_queryBuilder)
            continue;
        const AlarmSourceConfiguration& sourceConfiguration = *source->m_queryBuilder;
        if (!(sourceConfiguration == configuration.m_sourceConfig))
            continue;
        // A source with no live target fails this test even if its configuration is equal. Two
        // calls made before a model is attached therefore give two sources.
        const QSharedPointer<AlarmsModel> sharing =
            source->findLiveTarget([&configuration](const QSharedPointer<AlarmsModel>& target) {
                return target->getConfiguration().canShareCource(configuration);
            });
        if (sharing)
            return source;
    }
    QSharedPointer<AbstractAlarmSource> created(createByMode(mode, configuration, queryFilterParams));
    // A null result of createByMode stays out of the registry but is still returned.
    if (created)
        instances.append(created);
    return created;
}

// Leaves the registry alone, so getInstance cannot hand a test source to a model, and starts with
// default query filter parameters.
QSharedPointer<AbstractAlarmSource> AbstractAlarmSource::getTestInstance(Constants::SourceMode mode,
                                                                        const AlarmModelConfiguration& configuration)
{
    return QSharedPointer<AbstractAlarmSource>(createByMode(mode, configuration, QueryFilterParams()));
}

// ---- state, counts and batches ---------------------------------------------------------

Constants::SourceMode AbstractAlarmSource::getSourceMode() const
{
    return m_queryBuilder ? m_queryBuilder->m_sourceMode : Constants::None;
}

QueryFilterParams AbstractAlarmSource::getQueryFilterParams() const
{
    return m_queryFilterParams;
}

// First half of a reconnect: takes every connected system away from every live target and returns
// the list for reconnectLiveTargets.
QStringList AbstractAlarmSource::takeSystemsForReconnect(QStringList& connectedSystems)
{
    // Collected once, as strong references, so the models stay alive while the systems are removed
    // from them one by one.
    const QVector<QSharedPointer<AlarmsModel>> targets = liveTargets();
    for (const QString& system : qAsConst(connectedSystems)) {
        for (const QSharedPointer<AlarmsModel>& target : targets)
            target->removeSystem(system, false);
    }
    QStringList systems;
    // The swap empties the caller's list while its former content is returned, so the source
    // counts as connected to nothing until the second half runs.
    systems.swap(connectedSystems);
    return systems;
}

void AbstractAlarmSource::reconnectLiveTargets(const QStringList& systems)
{
    for (const QSharedPointer<AlarmsModel>& target : liveTargets())
        connectToSystems(target.data(), systems);
}

// Returns the newest target first and drops expired entries from m_targets on the way, although
// the method is const. With targets A, B, C and B expired, the result is C, A and m_targets keeps
// A, C. The strong references keep the models alive for as long as the caller holds the result.
QVector<QSharedPointer<AlarmsModel>> AbstractAlarmSource::liveTargets() const
{
    QVector<QSharedPointer<AlarmsModel>> targets;
    for (int index = m_targets.size() - 1; index >= 0; --index) {
        const QSharedPointer<AlarmsModel> target = m_targets.at(index).toStrongRef();
        if (target)
            targets.append(target);
        else
            m_targets.remove(index);
    }
    return targets;
}

// Asks the newest target first and stops at the first one accepted, so expired entries older than
// that one remain for a later walk. The accept function must not change m_targets, since the loop
// relies on its index.
QSharedPointer<AlarmsModel> AbstractAlarmSource::findLiveTarget(
    const std::function<bool(const QSharedPointer<AlarmsModel>&)>& accept) const
{
    for (int index = m_targets.size() - 1; index >= 0; --index) {
        const QSharedPointer<AlarmsModel> target = m_targets.at(index).toStrongRef();
        if (!target)
            m_targets.remove(index);
        else if (accept(target))
            return target;
    }
    return QSharedPointer<AlarmsModel>();
}

void AbstractAlarmSource::setState(Constants::SourceState state)
{
    // The member changes at once, while the targets hear of it through the notice. The notice
    // carries its own copy of the state, so a later change does not alter what an earlier notice
    // reports, and it looks up the live targets only when it is delivered.
    m_state = state;
    if (state == Constants::QueryFinished || state == Constants::QueryFailed)
        warnOfLimitReached();
    // A view may answer the state with a request: it hears of it once the request
    // under way has been served.
    SystemConnectionsControl::sendNotice(this, [this, state] {
        for (const QSharedPointer<AlarmsModel>& target : liveTargets())
            target->newSourceState(state);
    });
}

// Takes totals, not increments; updateAlarms adds the size of a batch before it calls this.
void AbstractAlarmSource::setCounts(unsigned arrived, unsigned processed)
{
    m_arrivedCount = arrived;
    m_processedCount = processed;
    SystemConnectionsControl::sendNotice(this, [this, arrived, processed] {
        for (const QSharedPointer<AlarmsModel>& target : liveTargets())
            target->newSourceCounts(arrived, processed);
    });
}

// Covers the statistics only: m_state and the two alarm counts keep their values.
void AbstractAlarmSource::resetStatistics()
{
    m_statistics.insert(StatsKeyQueryPrepare, QDateTime());
    m_statistics.insert(StatsKeyQueryStart, QDateTime());
    m_statistics.insert(StatsKeyQueryData, QDateTime());
    m_statistics.insert(StatsKeyQueryFinish, QDateTime());
    m_statistics.insert(StatsKeyInFilters, 0);
    m_statistics.insert(StatsKeyQueryFilters, 0);
    m_statistics.insert(StatsKeyDelayedFiltering, false);
    m_statistics.insert(StatsKeyOutOfQueryLimit, 0);
    forgetLimitReached();
}

void AbstractAlarmSource::forgetLimitReached()
{
    m_statistics.insert(StatsKeyLimitReached, false);
    m_statistics.insert(StatsKeyQueryLimit, 0u);
    m_statistics.insert(StatsKeyLimitedSystems, QStringList());
    // Lets warnOfLimitReached speak again the next time a limit is reached.
    m_limitWarned = false;
}

// Only records the fact; the log entry follows when setState reports the query finished or failed.
// A second call replaces both the limit and the systems of the first.
void AbstractAlarmSource::noteLimitReached(unsigned limit, const QStringList& systems)
{
    m_statistics.insert(StatsKeyLimitReached, true);
    m_statistics.insert(StatsKeyQueryLimit, limit);
    m_statistics.insert(StatsKeyLimitedSystems, systems);
}

void AbstractAlarmSource::warnOfLimitReached()
{
    if (m_limitWarned || !m_statistics.value(StatsKeyLimitReached).toBool())
        return;
    // Set before logging so that a further finished or failed state does not repeat the warning.
    m_limitWarned = true;
    MSG_LOG(this, MsgLoggerEnums::Warning) << "incomplete answer: " << describeLimitReached(m_statistics);
}

// Works on any statistics map, and a map without the keys counts as limit not reached and gives an
// empty text. A limit of 1000 with systems A and B gives "limit of 1000 alarms per system reached
// for A, B"; with no systems it gives "limit of 1000 alarms reached".
QString AbstractAlarmSource::describeLimitReached(const QMap<QString, QVariant>& statistics)
{
    if (!statistics.value(StatsKeyLimitReached).toBool())
        return QString();
    const uint limit = statistics.value(StatsKeyQueryLimit).toUInt();
    const QStringList systems = statistics.value(StatsKeyLimitedSystems).toStringList();
    if (systems.isEmpty())
        return QStringLiteral("limit of %1 alarms reached").arg(limit);
    return QStringLiteral("limit of %1 alarms per system reached for %2")
        .arg(limit)
        .arg(systems.join(QStringLiteral(", ")));
}

void AbstractAlarmSource::updateAlarms(const QString& sysName, const AlarmMap& alarms)
{
    // Accepts every live target and leaves state and connects at their defaults.
    updateAlarms(sysName, alarms, [](const QSharedPointer<AlarmsModel>&) { return true; });
}

bool AbstractAlarmSource::awaitsFirstAnswer(const AlarmsModel*, const QString&) const
{
    return false;
}

// serves picks the targets that get the batch. connects picks those among them that also gain
// sysName as a connected system; an empty function stands for all of them. state chooses between
// updateSystemState, which is told the system, and updateAlarms, which is not.
void AbstractAlarmSource::updateAlarms(const QString& sysName, const AlarmMap& alarms,
                                       const std::function<bool(const QSharedPointer<AlarmsModel>&)>& serves,
                                       bool state,
                                       const std::function<bool(const QSharedPointer<AlarmsModel>&)>& connects)
{
    // Every target takes the batch before a view hears of a newly connected system.
    NoticeHold hold;
    if (getSourceMode() == Constants::Online)
        setState(Constants::Connected);
    const unsigned count = static_cast<unsigned>(alarms.size());
    // Counted once per batch, however many targets take it: with 10 arrived and 8 processed, a
    // batch of 5 gives 15 and 13.
    setCounts(m_arrivedCount + count, m_processedCount + count);
    if (m_queryBuilder) {
        // Done before the loop over the targets, so each alarm is extended once and every target
        // receives it extended.
        for (const QSharedPointer<AlarmInstance>& alarm : alarms)
            m_queryBuilder->extendAlarm(*alarm);
    }
    bool copyAlarms = false;
    for (const QSharedPointer<AlarmsModel>& target : liveTargets()) {
        if (!serves(target))
            continue;
        if (!connects || connects(target))
            target->addConnectedSystem(sysName);
        if (state)
            target->updateSystemState(sysName, alarms, copyAlarms);
        else
            target->updateAlarms(alarms, copyAlarms);
        // Set only after a target has taken the batch, so a skipped target does not count. With A,
        // B, C in delivery order and B refused by serves, A is called with false and C with true.
        copyAlarms = true;
    }
}

// Adds the alarm to the map if it passes the filter. The result tells whether it passed, not
// whether its identity was new: a duplicate is logged, inserted and reported as true, so the
// number of true results can exceed the size of the map.
bool AbstractAlarmSource::applyFinalFilter(const QSharedPointer<AlarmInstance>& alarm, AlarmMap& alarms)
{
    if (!getFilter().alarmMatches(alarm))
        return false;
    const auto held = alarms.constFind(alarm->getIdent());
    if (held != alarms.constEnd()) {
        // held points into the map, so it has to be read before insert changes the map.
        MSG_LOG(this, MsgLoggerEnums::Info) << "duplicate alarm ID " << alarm->getIdent().toString()
                                            << ", already have " << held.value()->toString();
    }
    alarms.insert(alarm->getIdent(), alarm);
    return true;
}

// Without awaiting, the filter decides on the values as they are. With awaiting, properties that
// the builder supplies later are treated as pending, and only a definite NoMatch rejects the
// alarm.
bool AbstractAlarmSource::mayPass(const QSharedPointer<AlarmInstance>& alarm, bool awaiting)
{
    if (!awaiting || !m_queryBuilder)
        return getFilter().alarmMatches(alarm);
    const QSharedPointer<QueryBuilder> builder = m_queryBuilder;
    // The function captures the local builder by reference, so it is valid only during this call
    // and must not be stored.
    return getFilter().matchWithPending(alarm, [&builder](const QString& valueId) {
        return builder->isExtensionProperty(valueId);
    }) != FilterRuleSet::NoMatch;
}

// Stops at the first alarm that may pass. raw means that the alarms still have to be completed:
// this happens in place, so after a hit the alarms behind it are still raw. An alarm whose
// completion fails is skipped and cannot count as a hit.
bool AbstractAlarmSource::mayAnyPassBehindLimit(const QList<QSharedPointer<AlarmInstance>>& alarms, bool raw)
{
    for (const QSharedPointer<AlarmInstance>& alarm : alarms) {
        if (raw && !completeArchiveAlarm(alarm))
            continue;
        if (mayPass(alarm, raw && awaitsLateProperties(*alarm)))
            return true;
    }
    return false;
}

// The builder extends the alarm after postProcess and so works on the processed values. This
// implementation always reports success; mayAnyPassBehindLimit skips an alarm when the result is
// false.
bool AbstractAlarmSource::completeArchiveAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    alarm->postProcess(getSourceMode());
    if (m_queryBuilder)
        m_queryBuilder->extendAlarm(*alarm);
    return true;
}

bool AbstractAlarmSource::awaitsLateProperties(const AlarmInstance& alarm) const
{
    Q_UNUSED(alarm)
    return isRequireDelayedPostFiltering();
}

QStringList AbstractAlarmSource::servedDataPoints(const AlarmsModel*, const QStringList&) const
{
    return QStringList();
}

bool AbstractAlarmSource::servesSystemWhole(const AlarmsModel*, const QString& sysName) const
{
    // Does not look at the model: a connected system counts as served whole for whichever model
    // asks.
    return getConnectedSystems().contains(sysName);
}

void AbstractAlarmSource::awaitReturnOf(const AlarmsModel*, const QString&)
{
}

bool AbstractAlarmSource::servesDataPointList() const
{
    return false;
}

bool AbstractAlarmSource::narrowDataPointList(const AlarmsModel* model, const QStringList& dpNames)
{
    // An empty list means that the model wants no data points any more, so it is disconnected. Any
    // other list is accepted as it is, without narrowing anything.
    return dpNames.isEmpty() ? disconnectFromDps(model) : true;
}

bool AbstractAlarmSource::isRequireDelayedPostFiltering() const
{
    return m_queryBuilder && m_queryBuilder->m_delayedPostFiltering;
}

// Connections are taken down before the parameters change and restored afterwards, so the new ones
// are made with the new values. The systems have to be carried over in a local list because
// disconnecting is what yields them.
void AbstractAlarmSource::setQueryFilterParams(const QString& key, const QStringList& values)
{
    // The models and views hear of the renewal once both halves are done.
    NoticeHold hold;
    const QStringList systems = disconnectForReconnect();
    m_queryFilterParams.insert(key, values);
    // The builder has parameters of its own, so both copies must get the same change;
    // getQueryFilterParams reads only the one in the source.
    if (m_queryBuilder)
        m_queryBuilder->setQueryFilterParams(key, values);
    reconnect(systems);
}

void AbstractAlarmSource::abortQuery()
{
}

// Returns the reason for a refusal, or an empty text if the query may run. The first failed check
// decides: Oracle settings, then the range of the times, then their order.
QString AbstractAlarmSource::validateArchiveQueryParms(const QDateTime& start, const QDateTime& end,
                                                       Constants::SourceMode mode) const
{
    if (mode == Constants::ArchiveOracle) {
        const QString missing = OracleRdbSettings::getInstance(this)->getMissingDescr();
        if (!missing.isEmpty())
            return QStringLiteral("Archive query is not possible: %1").arg(missing);
    }
    // A time beyond what the archives hold is refused rather than asked for in a form
    // they would misread.
    const QString outside = TimeRange::validateArchiveTimes(start, end);
    if (!outside.isEmpty())
        return outside;
    // Instants compared in whole seconds: parts of a second do not make an interval
    // invalid, and local clock times that occur twice do not decide the order.
    if (end.toSecsSinceEpoch() < start.toSecsSinceEpoch()) {
        // Equal seconds pass: a start at 10:00:00.900 with an end at 10:00:00.100 is accepted, an
        // end at 09:59:59.900 is refused.
        return QStringLiteral("Start of time interval %1 shall not be after end of interval %2")
            .arg(start.toString(TimeRange::getDateTimeFormat()), end.toString(TimeRange::getDateTimeFormat()));
    }
    return QString();
}

// ---- targets ---------------------------------------------------------------------------

void AbstractAlarmSource::addTarget(const QSharedPointer<AlarmsModel>& model)
{
    if (!model)
        return;
    // A model that is already attached is ignored without a message, so adding it twice does not
    // deliver batches to it twice.
    for (const QWeakPointer<AlarmsModel>& target : qAsConst(m_targets)) {
        if (target.toStrongRef() == model)
            return;
    }
    if (getSourceMode() == Constants::ArchiveOracle && !m_targets.isEmpty()) {
        // The refusal is visible only in the log, as the method returns nothing; the model then
        // gets no alarms from this source.
        MSG_LOG(model.data(), MsgLoggerEnums::Critical)
            << "attempt to add next target to alarm source with mode " << static_cast<int>(getSourceMode());
        return;
    }
    MSG_LOG(model.data(), MsgLoggerEnums::Debug)
        << "AbstractAlarmSource::addTarget(): new target " << model->toString();
    m_targets.append(model.toWeakRef());
    addLogProducer(model.data());
}

void AbstractAlarmSource::removeTarget(const AlarmsModel* model)
{
    NoticeHold hold;
    // This strong reference also keeps the model alive until targetRemoved has returned.
    const QSharedPointer<AlarmsModel> target = findTarget(model);
    if (!target) {
        MSG_LOG(model, MsgLoggerEnums::Critical) << "Request to remove unknown target model from alarm source";
        return;
    }
    // The model gives up what it wanted as well as what it held: a system asked for
    // whose first answer is still on its way stays open for nobody.
    for (const QString& system : target->getClaimedSystems())
        disconnectFromSystem(model, system);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmSource::removeTarget(): removing " << target->toString();
    removeLogProducer(model);
    for (int index = 0; index < m_targets.size(); ++index) {
        if (m_targets.at(index).toStrongRef() == target) {
            m_targets.remove(index);
            // Leaves the loop at once: addTarget admits a model only once, and the indexes have
            // shifted after the removal.
            break;
        }
    }
    // Called last, when the model is no longer a target but is still valid to use.
    targetRemoved(target);
}

void AbstractAlarmSource::targetRemoved(const QSharedPointer<AlarmsModel>& model)
{
    Q_UNUSED(model)
}

// Compares addresses only and gives null for a model that is not attached or no longer alive.
QSharedPointer<AlarmsModel> AbstractAlarmSource::findTarget(const AlarmsModel* model) const
{
    return findLiveTarget([model](const QSharedPointer<AlarmsModel>& target) { return target.data() == model; });
}

// Does not check that there is just one target: with several it returns the one added last. The
// result can be null, which callers have to handle.
QSharedPointer<AlarmsModel> AbstractAlarmSource::findTheOnlyTarget()
{
    const QSharedPointer<AlarmsModel> target = findLiveTarget([](const QSharedPointer<AlarmsModel>&) { return true; });
    if (!target) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "the only target model was not found";
    }
    return target;
}

QSharedPointer<AlarmsModel> AbstractAlarmSource::getTarget(const AlarmModelConfiguration& configuration)
{
    // Each archive query gets a model of its own.
    if (getSourceMode() == Constants::ArchiveOracle || getSourceMode() == Constants::ArchiveValarch)
        return QSharedPointer<AlarmsModel>();
    // Returns the newest live target with an equal configuration. Each target rejected on the way
    // logs its difference, which shows why a model was not reused.
    return findLiveTarget([this, &configuration](const QSharedPointer<AlarmsModel>& target) {
        if (target->getConfiguration() == configuration)
            return true;
        MSG_LOG(this, MsgLoggerEnums::Debug)
            << "the difference of existing target is: " << configuration.explainDiff(target->getConfiguration());
        return false;
    });
}
