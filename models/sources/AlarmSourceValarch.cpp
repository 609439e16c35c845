#include "AlarmSourceValarch.h"

#include "AlarmsModel.h"
#include "MsgLoggingMessage.h"

#include <Manager.h>

namespace {
// Poll period while alarms wait for plug-in properties.
const int waitPollMsec = 100;

bool isRunning(AlarmSourceValarch::SysQueryState state)
{
    switch (state) {
    case AlarmSourceValarch::SysQueryNew:
    case AlarmSourceValarch::SysQuerySent:
    case AlarmSourceValarch::SysProcessing:
    case AlarmSourceValarch::SysWaitingExtended: return true;
    default: return false;
    }
}
}

// ---- the record of one system ----------------------------------------------------------

bool AlarmSourceValarch::SystemQueryInfo::needMoreAlarms() const
{
    return m_limit == 0 || m_passedCount < m_limit;
}

bool AlarmSourceValarch::SystemQueryInfo::addPassedAlarms(unsigned int count)
{
    m_passedCount += count;
    return needMoreAlarms();
}

bool AlarmSourceValarch::SystemQueryInfo::removeRawAlarm(const AlarmIdent& id, bool passed)
{
    if (passed)
        ++m_passedCount;
    m_waitingAlarms.remove(id);
    return !m_waitingAlarms.isEmpty();
}

bool AlarmSourceValarch::SystemQueryInfo::answerComplete() const
{
    return m_blocksSent != 0 && m_blocksProcessed >= m_blocksSent;
}

AlarmSourceValarch::SysQueryState AlarmSourceValarch::SystemQueryInfo::handledState() const
{
    return answerComplete() ? SysDone : SysQuerySent;
}

// ---- the source ------------------------------------------------------------------------

AlarmSourceValarch::AlarmSourceValarch(const AlarmSourceConfiguration& configuration,
                                       const QueryFilterParams& queryFilterParams)
    : AlarmSourceProject(configuration, queryFilterParams, Constants::ArchiveValarch), m_filter(this, QString())
{
    // The decoded answers travel to this thread by queued signals, also when no live
    // source was made before.
    qRegisterMetaType<AlarmMap>("AlarmMap");
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &AlarmSourceValarch::timerTick);
    m_queryBuilder->connectPluginSignals(this, SLOT(applyExtendedProperties(QList<AlarmIdent>, PropertiesSet)));
}

AlarmSourceValarch::~AlarmSourceValarch() = default;

quint32 AlarmSourceValarch::currentQueryId() const
{
    return static_cast<quint32>(m_queryBuilder->m_queryId.load());
}

bool AlarmSourceValarch::isCurrent(quint32 queryId, const QString& system) const
{
    return queryId == currentQueryId() && m_systemQueries.contains(system);
}

// ---- connected systems -----------------------------------------------------------------

bool AlarmSourceValarch::connectToSystem(const AlarmsModel* model, const QString& system)
{
    MSG_LOG(model, MsgLoggerEnums::Debug) << "request to connect to system: " << system;
    if (!m_connectedSystems.contains(system))
        m_connectedSystems.append(system);
    return true;
}

bool AlarmSourceValarch::connectToSystems(const AlarmsModel* model, const QStringList& systems)
{
    MSG_LOG(model, MsgLoggerEnums::Debug) << "request to connect to " << systems.size()
                                          << " systems: " << systems.join(QLatin1Char(' '));
    for (const QString& system : systems)
        connectToSystem(model, system);
    return true;
}

bool AlarmSourceValarch::disconnectFromSystem(const AlarmsModel* model, const QString& system)
{
    MSG_LOG(model, MsgLoggerEnums::Debug) << "request to disconnect from system: " << system;
    m_connectedSystems.removeAll(system);
    return true;
}

QStringList AlarmSourceValarch::getConnectedSystems() const
{
    return m_connectedSystems;
}

bool AlarmSourceValarch::connectToDps(const AlarmsModel* model, const QStringList& dps)
{
    Q_UNUSED(model)
    Q_UNUSED(dps)
    MSG_LOG(this, MsgLoggerEnums::Warning) << "AlarmSourceValarch::connectToDps(): not implemented yet";
    return false;
}

bool AlarmSourceValarch::disconnectFromDps(const AlarmsModel* model)
{
    Q_UNUSED(model)
    MSG_LOG(this, MsgLoggerEnums::Warning) << "AlarmSourceValarch::disconnectFromDps(): not implemented yet";
    return false;
}

QStringList AlarmSourceValarch::disconnectForReconnect()
{
    return takeSystemsForReconnect(m_connectedSystems);
}

void AlarmSourceValarch::reconnect(const QStringList& systems)
{
    reconnectLiveTargets(systems);
}

// ---- filter ----------------------------------------------------------------------------

QString AlarmSourceValarch::validateFilter(const SourceAndFilter& filter) const
{
    if (filter.isNull())
        return QStringLiteral("INTERNAL: request to execute query without filter");
    if (!filter.timeRange.isValid())
        return QStringLiteral("time range is not valid for query");
    if (filter.systems.isEmpty() && filter.dpNames.isEmpty())
        return QStringLiteral("neither system(s) nor DP(s) are selected");
    return QString();
}

const QStringList AlarmSourceValarch::tryFilter(const SourceAndFilter& filter)
{
    const QString error = validateFilter(filter);
    if (!error.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << error;
    }
    return QStringList();
}

bool AlarmSourceValarch::newFilterWillResetData(const SourceAndFilter& filter) const
{
    if (filter.sourceMode != Constants::ArchiveValarch) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "calling newFilterWillResetData of valarch archive source with"
                                                << " filter for source " << static_cast<int>(filter.sourceMode);
    }
    return true;
}

void AlarmSourceValarch::applyFilter(const SourceAndFilter& filter)
{
    const bool reset = newFilterWillResetData(filter);
    m_filter = filter;
    if (!reset)
        return;
    const QStringList& names = filter.useDpList ? filter.dpNames : filter.systems;
    if (names.isEmpty()) {
        endQueryWithoutSuccessor();
        return;
    }
    executeQuery();
}

SourceAndFilter AlarmSourceValarch::getFilter() const
{
    return m_filter;
}

// ---- starting a query ------------------------------------------------------------------

bool AlarmSourceValarch::executeQuery()
{
    resetStatistics();
    m_statistics.insert(StatsKeyQueryPrepare, QDateTime::currentDateTime());
    m_statistics.insert(StatsKeyInFilters, m_filter.getFilterCount());
    // The times of this query, the same for every system's text and for the check of
    // the rows that come back.
    m_filter.timeRange.setRangeFrozen(false);
    m_filter.timeRange.getStartTime();
    m_filter.timeRange.getEndTime();
    m_filter.timeRange.setRangeFrozen(true);
    const QString error = validateFilter(m_filter);
    if (!error.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << error;
        endQueryWithoutSuccessor();
        return false;
    }
    // Answers of every query sent before are dropped from now on.
    ++m_queryBuilder->m_queryId;
    m_systemQueries.clear();
    m_waitTimer.stop();
    setState(Constants::Prepare);
    setCounts(0, 0);
    m_queryBuilder->m_rowsRead = 0;
    return m_filter.dpNames.isEmpty() ? executeQueryForSystems() : executeQueryForDps();
}

void AlarmSourceValarch::endQueryWithoutSuccessor()
{
    // The view shows no answer of the query any more.
    forgetLimitReached();
    // Blocks of an answer may still be on their way, also for a system that is
    // done: the query is retired whatever its records say.
    const bool inProgress = findOverallState() == Constants::Query || m_waitTimer.isActive();
    ++m_queryBuilder->m_queryId;
    m_systemQueries.clear();
    m_waitTimer.stop();
    if (inProgress) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "abort query of the previous filter, the new one starts none";
        setState(Constants::QueryAborted);
    } else if (getState() == Constants::QueryFinished) {
        setState(Constants::Idle);
    }
}

bool AlarmSourceValarch::prepareSystemQuery(const QString& system)
{
    m_systemQueries.insert(system, SystemQueryInfo());
    QStringList errors;
    if (!m_queryBuilder->prepareQuery(m_filter, system, errors)) {
        ++m_queryBuilder->m_queryId;
        setSysQueryState(system, SysPrepareFailed, false);
        MSG_LOG(this, MsgLoggerEnums::Warning) << "prepare query failed: " << m_queryBuilder->getErrorText();
        return false;
    }
    // The limit the preparation computed for this very system.
    m_systemQueries[system].m_limit = static_cast<quint32>(qMax(0, m_queryBuilder->m_clientLimit));
    m_statistics.insert(StatsKeyQueryFilters, m_queryBuilder->m_queryFilterCount);
    m_statistics.insert(StatsKeyDelayedFiltering, m_queryBuilder->m_delayedPostFiltering);
    m_statistics.insert(StatsKeyOutOfQueryLimit, static_cast<uint>(qMax(0, m_queryBuilder->m_clientLimit)));
    return true;
}

bool AlarmSourceValarch::executeQueryForSystems()
{
    if (m_filter.systems.isEmpty()) {
        setState(Constants::QueryFailed);
        return false;
    }
    bool sent = false;
    const QStringList systems = m_filter.systems;
    for (const QString& system : systems) {
        if (!prepareSystemQuery(system)) {
            setState(Constants::QueryFailed);
            return false;
        }
        if (startQuery(system))
            sent = true;
    }
    setState(sent ? Constants::Query : Constants::QueryFailed);
    return sent;
}

bool AlarmSourceValarch::executeQueryForDps()
{
    const QStringList dpNames = m_filter.dpNames;
    const QMap<QString, QStringList> bySystem = m_queryBuilder->findSystemsForDps(dpNames);
    if (bySystem.isEmpty()) {
        m_filter.useDpList = true;
        setState(Constants::Invalid);
        return false;
    }
    bool sent = false;
    for (auto it = bySystem.constBegin(); it != bySystem.constEnd(); ++it) {
        m_filter.useDpList = true;
        m_filter.dpNames = it.value();
        if (!prepareSystemQuery(it.key())) {
            m_filter.useDpList = true;
            m_filter.dpNames = dpNames;
            setState(Constants::Invalid);
            return false;
        }
        if (startQuery(it.key()))
            sent = true;
    }
    m_filter.useDpList = true;
    m_filter.dpNames = dpNames;
    setState(sent ? Constants::Query : Constants::Invalid);
    return sent;
}

bool AlarmSourceValarch::startQuery(const QString& system)
{
    const QSharedPointer<AbstractAlarmSource> instance = findInstance(this);
    if (!instance) {
        setSysQueryState(system, SysSendFailed, false);
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request to query archived alarms for system " << system
                                                << " for unknown AlarmSourceValarch instance";
        return false;
    }
    const QSharedPointer<AlarmSourceValarch> self = qSharedPointerDynamicCast<AlarmSourceValarch>(instance);
    if (!self) {
        setSysQueryState(system, SysSendFailed, false);
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Request to query archived alarms for system " << system
            << ": dynamic cast from AbstractAlarmSource to AlarmSourceValarch did not succeed";
        return false;
    }
    // Handed to the platform, which deletes it after the answer (or at once when it
    // refuses the query).
    AlarmsQueryHotLink* hotLink = new AlarmsQueryHotLink(system, self);
    const QString text = m_queryBuilder->getQueryText();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "query to tun is: " << text;
    // The platform's 8-bit encoding is UTF-8.
    const CharString query(text.toUtf8().constData());
    if (Manager::dpQuery(query, Manager::eventId, hotLink, true)) {
        setSysQueryState(system, SysQuerySent, false);
        MSG_LOG(this, MsgLoggerEnums::Debug) << "query for " << system << " has been sent to Data Manager";
        return true;
    }
    setSysQueryState(system, SysSendFailed, false);
    MSG_LOG(this, MsgLoggerEnums::Critical) << "query failed for " << system;
    return false;
}

// ---- system states ---------------------------------------------------------------------

void AlarmSourceValarch::setSysQueryState(const QString& system, SysQueryState state, bool recompute)
{
    SystemQueryInfo& record = m_systemQueries[system];
    record.m_state = state;
    if (state == SysDone)
        record.m_waitingAlarms.clear();
    if (recompute)
        setState(findOverallState());
}

Constants::SourceState AlarmSourceValarch::findOverallState() const
{
    if (m_systemQueries.isEmpty())
        return Constants::Idle;
    bool failed = false;
    bool finished = false;
    for (const SystemQueryInfo& record : m_systemQueries) {
        if (isRunning(record.m_state))
            return Constants::Query;
        if (record.m_state == SysDone)
            finished = true;
        else
            failed = true;
    }
    // A history with a failed system is incomplete, whatever the others delivered.
    if (failed)
        return Constants::QueryFailed;
    return finished ? Constants::QueryFinished : Constants::Idle;
}

void AlarmSourceValarch::processRequestError(const QString& system)
{
    setSysQueryState(system, SysResultFailed, true);
}

// ---- results ---------------------------------------------------------------------------

void AlarmSourceValarch::processNewAlarms(const QString& system, AlarmMap& alarms)
{
    // Only the systems of the current query have records; a lookup never makes one.
    const auto known = m_systemQueries.find(system);
    if (known == m_systemQueries.end()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "processNewAlarms(): no query of system " << system;
        return;
    }
    ++known->m_blocksProcessed;
    // The platform may answer in several blocks. A block for a system that reached its
    // limit, or whose query failed, adds nothing: it is neither delivered nor counted.
    if (!known->needMoreAlarms() || known->m_state == SysResultFailed) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "processNewAlarms(): " << alarms.size() << " alarms of system "
                                             << system << " dropped, its query has ended";
        if (known->m_state != SysResultFailed)
            blockBeyondLimit(system, alarms);
        return;
    }
    // The rows the archive answered, as its FIRST clause counts them.
    const quint32 answered = static_cast<quint32>(alarms.size());
    dropAlarmsOutsideRange(alarms);
    const quint32 queryId = currentQueryId();
    setSysQueryState(system, SysProcessing, true);
    if (!isCurrent(queryId, system))
        return;
    const QSharedPointer<AlarmsModel> target = findTheOnlyTarget();
    if (!target) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "processNewAlarms(): no target model found";
        setSysQueryState(system, SysResultFailed, true);
        return;
    }
    const quint32 total = m_arrivedCount + static_cast<quint32>(alarms.size());
    SystemQueryInfo* record = &m_systemQueries[system];
    record->m_rowsReceived += answered;
    const bool delayed = m_queryBuilder->m_delayedPostFiltering;
    // The query's text carries the limit: a full answer may have left rows behind.
    const int firstClause = record->m_limit == 0 ? m_queryBuilder->m_maxValarchValues : 0;
    bool limitReached = firstClause > 0 && record->m_rowsReceived >= static_cast<quint32>(firstClause);
    AlarmMap passed;
    AlarmMap held;
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        const QSharedPointer<AlarmInstance>& alarm = it.value();
        completeArchiveAlarm(alarm);
        if (delayed) {
            held.insert(it.key(), alarm);
            continue;
        }
        if (applyFinalFilter(alarm, passed) && !record->addPassedAlarms(1)) {
            limitReached = limitReached || mayAnyPass(std::next(it), alarms.constEnd(), true);
            break;
        }
    }
    if (limitReached)
        noteSystemLimitReached(system);
    const quint32 passedTotal = m_processedCount + static_cast<quint32>(passed.size());
    if (!passed.isEmpty())
        target->updateAlarmsBypassAnalyze(passed);
    passed.clear();
    // The model's listeners may have started another query meanwhile.
    if (!isCurrent(queryId, system))
        return;
    setCounts(total, passedTotal);
    // And so may the listeners of the counts.
    if (!isCurrent(queryId, system))
        return;
    record = &m_systemQueries[system];
    if (!record->needMoreAlarms() || held.isEmpty()) {
        // Alarms of an earlier block may still wait for plug-in properties.
        settleSystem(system, true);
        return;
    }

    // They join the alarms of earlier blocks that still wait.
    for (auto it = held.constBegin(); it != held.constEnd(); ++it)
        record->m_waitingAlarms.insert(it.key(), it.value());
    AlarmMap ready;
    // A plug-in may answer at once, from inside this call.
    const bool later = m_queryBuilder->queryExtendedProperties(Constants::ArchiveValarch, held, ready);
    if (!isCurrent(queryId, system))
        return;
    record = &m_systemQueries[system];
    // Without a plug-in that answers later the held alarms are filtered as they are;
    // else those the plug-ins completed at once, and the others wait.
    const AlarmMap& decided = later ? ready : held;
    for (auto it = decided.constBegin(); it != decided.constEnd(); ++it) {
        record->m_waitingAlarms.remove(it.key());
        if (applyFinalFilter(it.value(), passed) && !record->addPassedAlarms(1)) {
            decideBehindLimit(system, std::next(it), decided.constEnd());
            break;
        }
    }
    if (later && !record->m_waitingAlarms.isEmpty())
        record->m_waitStart = QDateTime::currentDateTime();
    if (!passed.isEmpty()) {
        const quint32 passedCount = m_processedCount + static_cast<quint32>(passed.size());
        target->updateAlarmsBypassAnalyze(passed);
        if (!isCurrent(queryId, system))
            return;
        setCounts(m_arrivedCount, passedCount);
        if (!isCurrent(queryId, system))
            return;
    }
    settleSystem(system, true);
}

void AlarmSourceValarch::systemHandled(const QString& system, bool recompute)
{
    SystemQueryInfo& record = m_systemQueries[system];
    record.m_waitingAlarms.clear();
    setSysQueryState(system, record.handledState(), recompute);
}

void AlarmSourceValarch::settleSystem(const QString& system, bool recompute)
{
    if (m_systemQueries.value(system).m_waitingAlarms.isEmpty()) {
        systemHandled(system, recompute);
        return;
    }
    if (!m_waitTimer.isActive())
        m_waitTimer.start(waitPollMsec);
    setSysQueryState(system, SysWaitingExtended, recompute);
}

void AlarmSourceValarch::processAnswersEnded(quint32 connection, const QString& system, quint32 answers)
{
    Q_UNUSED(connection)
    const auto record = m_systemQueries.find(system);
    // A query that the platform refused has no answer, and its state says so.
    if (record == m_systemQueries.end() || answers == 0)
        return;
    record->m_blocksSent = answers;
    // Every block was handled before the platform let go of the query.
    if (record->m_state == SysQuerySent && record->answerComplete())
        setSysQueryState(system, SysDone, true);
}

void AlarmSourceValarch::noteSystemLimitReached(const QString& system)
{
    m_systemQueries[system].m_limitReached = true;
    QStringList systems;
    for (auto it = m_systemQueries.constBegin(); it != m_systemQueries.constEnd(); ++it) {
        if (it->m_limitReached)
            systems << it.key();
    }
    noteLimitReached(static_cast<unsigned>(qMax(0, m_queryBuilder->m_maxValarchValues)), systems);
}

bool AlarmSourceValarch::mayAnyPass(AlarmMap::const_iterator first, AlarmMap::const_iterator last, bool raw)
{
    QList<QSharedPointer<AlarmInstance>> alarms;
    for (auto it = first; it != last; ++it)
        alarms << it.value();
    return mayAnyPassBehindLimit(alarms, raw);
}

void AlarmSourceValarch::decideBehindLimit(const QString& system, AlarmMap::const_iterator first,
                                           AlarmMap::const_iterator last)
{
    SystemQueryInfo& record = m_systemQueries[system];
    const bool cut = !record.m_limitReached && mayAnyPass(first, last, false);
    // The range may lie in the waiting alarms themselves: it is judged before it goes.
    QList<AlarmIdent> decided;
    for (auto it = first; it != last; ++it)
        decided << it.key();
    for (const AlarmIdent& id : qAsConst(decided))
        record.m_waitingAlarms.remove(id);
    if (cut)
        noteSystemLimitReached(system);
    // Once cut, nothing is left to decide.
    for (auto it = record.m_waitingAlarms.begin(); it != record.m_waitingAlarms.end();) {
        if (record.m_limitReached || !mayPass(it.value(), true))
            it = record.m_waitingAlarms.erase(it);
        else
            ++it;
    }
}

void AlarmSourceValarch::blockBeyondLimit(const QString& system, AlarmMap& alarms)
{
    const quint32 queryId = currentQueryId();
    if (!m_systemQueries.value(system).m_limitReached) {
        // The block is taken as one before the limit, only to decide whether the
        // limit cut the answer: completed, and waiting for plug-in properties where
        // the filter needs them.
        dropAlarmsOutsideRange(alarms);
        for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(alarms))
            completeArchiveAlarm(alarm);
        AlarmMap ready;
        const bool later = m_queryBuilder->m_delayedPostFiltering && !alarms.isEmpty() &&
                           m_queryBuilder->queryExtendedProperties(Constants::ArchiveValarch, alarms, ready);
        if (!isCurrent(queryId, system))
            return;
        SystemQueryInfo& record = m_systemQueries[system];
        if (later) {
            for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
                if (!ready.contains(it.key()))
                    record.m_waitingAlarms.insert(it.key(), it.value());
            }
            record.m_waitStart = QDateTime::currentDateTime();
        }
        const AlarmMap& decided = later ? ready : alarms;
        decideBehindLimit(system, decided.constBegin(), decided.constEnd());
    }
    // The last block ends the system's query, once nothing of it waits.
    settleSystem(system, true);
}

void AlarmSourceValarch::dropAlarmsOutsideRange(AlarmMap& alarms) const
{
    const QDateTime start = m_filter.timeRange.getStartInstant();
    const QDateTime end = m_filter.timeRange.getEndInstant();
    for (auto it = alarms.begin(); it != alarms.end();) {
        const QDateTime time = it.key().getTime(Qt::EditRole).toDateTime();
        if ((start.isValid() && time < start) || (end.isValid() && end < time))
            it = alarms.erase(it);
        else
            ++it;
    }
}

void AlarmSourceValarch::timerTick()
{
    const QDateTime now = QDateTime::currentDateTime();
    bool waiting = false;
    const QStringList systems = m_systemQueries.keys();
    for (const QString& system : systems) {
        const auto record = m_systemQueries.find(system);
        if (record == m_systemQueries.end() || record->m_waitingAlarms.isEmpty() || !record->m_waitStart.isValid())
            continue;
        const qint64 elapsed = record->m_waitStart.secsTo(now);
        if (elapsed <= m_queryBuilder->m_maxWaitForDpGet) {
            waiting = true;
            continue;
        }
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Timeout occured while waiting for results of dpGet() call, no response after " << elapsed
            << " second(s) for system " << system;
        record->m_waitingAlarms.clear();
        if (record->needMoreAlarms()) {
            setSysQueryState(system, SysResultFailed, true);
        } else {
            // Behind the limit: what was still undecided may have passed.
            noteSystemLimitReached(system);
            systemHandled(system, true);
        }
    }
    if (waiting)
        m_waitTimer.start(waitPollMsec);
}

void AlarmSourceValarch::applyExtendedProperties(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "received extended props for " << alarmIds.size();
    const quint32 queryId = currentQueryId();
    AlarmMap passed;
    // The systems whose waiting alarms this delivery decided.
    QStringList decided;
    for (const AlarmIdent& id : alarmIds) {
        const QString system = id.getSystemName(Qt::DisplayRole).toString();
        const auto record = m_systemQueries.find(system);
        if (record == m_systemQueries.end())
            continue;
        const auto waiting = record->m_waitingAlarms.constFind(id);
        // Not waiting: handled already, dropped, or of an older query.
        if (waiting == record->m_waitingAlarms.constEnd())
            continue;
        if (!decided.contains(system))
            decided << system;
        waiting.value()->copyProperties(alarmValues);
        // Behind the limit the alarm only tells whether the limit cut the answer.
        if (!record->needMoreAlarms()) {
            decideBehindLimit(system, waiting, std::next(waiting));
            continue;
        }
        record->removeRawAlarm(id, applyFinalFilter(waiting.value(), passed));
        // The limit is reached: of the others that wait, those that may pass decide
        // whether it cut the answer.
        if (!record->needMoreAlarms())
            decideBehindLimit(system, record->m_waitingAlarms.constEnd(), record->m_waitingAlarms.constEnd());
    }
    if (!passed.isEmpty()) {
        setCounts(m_arrivedCount, m_processedCount + static_cast<quint32>(passed.size()));
        const QSharedPointer<AlarmsModel> target = findTheOnlyTarget();
        if (target) {
            target->updateAlarmsBypassAnalyze(passed);
        } else {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "applyExtendedProperties(): no target model found";
        }
    }
    // Only a delivery that decided something changes a state: a late answer for
    // alarms that no longer wait leaves the query as it is. So does one whose
    // alarms made the model's listeners start another query.
    if (decided.isEmpty() || queryId != currentQueryId())
        return;
    for (const QString& system : qAsConst(decided)) {
        if (m_systemQueries.contains(system))
            settleSystem(system, false);
    }
    const Constants::SourceState state = findOverallState();
    setState(state);
    if (state == Constants::QueryFinished || state == Constants::QueryFailed || state == Constants::QueryAborted)
        m_waitTimer.stop();
}
