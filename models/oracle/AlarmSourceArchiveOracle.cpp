#include "AlarmSourceArchiveOracle.h"

#include "AlarmsModel.h"
#include "MsgLoggingMessage.h"
#include "OracleRdbSettings.h"
#include "TimeRange.h"

#include <QThreadPool>

namespace
{
const char* const extendedPropertiesSlot = "1applyExtendedProperties(const QList<AlarmIdent>&, const PropertiesSet&)";
const QString connectOptions = QStringLiteral("OCI_ATTR_PREFETCH_ROWS=10000;OCI_ATTR_PREFETCH_MEMORY=5000000");
}

AlarmSourceArchiveOracle::AlarmSourceArchiveOracle(const AlarmSourceConfiguration& configuration,
                                                   const QMap<QString, QStringList>& queryFilterParams)
    : QObject(nullptr)
    , AbstractAlarmSource(configuration, queryFilterParams, Constants::ArchiveOracle)
    , m_filter(this, QString())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, "2timeout()", this, "1timerTick()");
    if (m_queryBuilder)
        m_queryBuilder->connectPluginSignals(this, extendedPropertiesSlot);
}

AlarmSourceArchiveOracle::~AlarmSourceArchiveOracle()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmSourceArchiveOracle::~AlarmSourceArchiveOracle] this "
                                         << MsgLoggingMessage::addressText(this);
    // Nobody takes the batches any more: a runnable still reading must stop rather
    // than wait for room in the queue for ever.
    abortQuery();
}

// ---- systems and data points -------------------------------------------------------------

bool AlarmSourceArchiveOracle::connectToSystem(const AlarmsModel* model, const QString& sysName)
{
    MSG_LOG(model, MsgLoggerEnums::Debug) << "request to connect to system: " << sysName;
    if (!m_connectedSystems.contains(sysName))
        m_connectedSystems.append(sysName);
    return true;
}

bool AlarmSourceArchiveOracle::connectToSystems(const AlarmsModel* model, const QStringList& sysNames)
{
    MSG_LOG(model, MsgLoggerEnums::Debug) << "request to connect to " << sysNames.size() << " systems: "
                                          << sysNames.join(QLatin1Char(' '));
    for (const QString& name : sysNames)
        connectToSystem(model, name);
    return true;
}

bool AlarmSourceArchiveOracle::disconnectFromSystem(const AlarmsModel* model, const QString& sysName)
{
    MSG_LOG(model, MsgLoggerEnums::Debug) << "request to disconnect from system: " << sysName;
    m_connectedSystems.removeAll(sysName);
    return true;
}

QStringList AlarmSourceArchiveOracle::getConnectedSystems() const
{
    return m_connectedSystems;
}

bool AlarmSourceArchiveOracle::connectToDps(const AlarmsModel* model, const QStringList& dpNames)
{
    Q_UNUSED(dpNames)
    MSG_LOG(model, MsgLoggerEnums::Warning) << "AlarmSourceArchiveOracle::connectToDps(): not implemented yet";
    return false;
}

bool AlarmSourceArchiveOracle::disconnectFromDps(const AlarmsModel* model)
{
    MSG_LOG(model, MsgLoggerEnums::Warning) << "AlarmSourceArchiveOracle::disconnectFromDps(): not implemented yet";
    return false;
}

QStringList AlarmSourceArchiveOracle::disconnectForReconnect()
{
    return takeSystemsForReconnect(m_connectedSystems);
}

void AlarmSourceArchiveOracle::reconnect(const QStringList& sysNames)
{
    reconnectLiveTargets(sysNames);
}

// ---- filters -----------------------------------------------------------------------------

bool AlarmSourceArchiveOracle::newFilterWillResetData(const SourceAndFilter& filter) const
{
    if (filter.sourceMode != Constants::ArchiveOracle) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "calling newFilterWillResetData of ORACLE archive source with"
                                                << " filter for source " << static_cast<int>(filter.sourceMode);
    }
    return true;
}

QString AlarmSourceArchiveOracle::validateFilter(const SourceAndFilter& filter) const
{
    const OracleRdbSettings* settings = OracleRdbSettings::getInstance(this);
    if (!settings->isFilled())
        return QStringLiteral("archive query is not possible: %1").arg(settings->getMissingDescr());
    if (filter.isNull())
        return QStringLiteral("INTERNAL: request to execute query without filter");
    if (!filter.timeRange.isValid())
        return QStringLiteral("time range is not valid for query");
    if (filter.systems.isEmpty() && filter.dpNames.isEmpty())
        return QStringLiteral("neither system(s) nor DP(s) are selected");
    return QString();
}

const QStringList AlarmSourceArchiveOracle::tryFilter(const SourceAndFilter& filter)
{
    QStringList warnings;
    if (filter.isEmpty() || !newFilterWillResetData(filter))
        return warnings;
    const QString reason = validateFilter(filter);
    if (!reason.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << reason;
        return warnings;
    }
    if (filter.isEqual(m_filter))
        return warnings;
    const QSharedPointer<QueryBuilder> trial(m_queryBuilder->clone());
    if (!trial->prepareQuery(filter, QString(), warnings)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "prepare query failed: " << trial->getErrorText();
        warnings.append(trial->getErrorText());
    }
    return warnings;
}

void AlarmSourceArchiveOracle::applyFilter(const SourceAndFilter& filter)
{
    const bool resetsData = newFilterWillResetData(filter);
    m_filter = filter;
    if (!resetsData)
        return;
    const QStringList& names = m_filter.useDpList ? m_filter.dpNames : m_filter.systems;
    if (names.isEmpty()) {
        endQueryWithoutSuccessor();
        return;
    }
    executeQuery();
}

SourceAndFilter AlarmSourceArchiveOracle::getFilter() const
{
    return m_filter;
}

// ---- query start and abort ---------------------------------------------------------------

bool AlarmSourceArchiveOracle::executeQuery()
{
    resetStatistics();
    setStatisticsTime(StatsKeyQueryPrepare);
    m_statistics.insert(StatsKeyInFilters, m_filter.getFilterCount());
    const QString reason = validateFilter(m_filter);
    if (!reason.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << reason;
        endQueryWithoutSuccessor();
        return true;
    }
    const OracleRdbSettings* settings = OracleRdbSettings::getInstance(this);
    // A builder is never prepared again while a runnable of it lives: an aborted
    // query's runnable runs on until it notices the abort, and one that has marked
    // its query finished still stores its last flags. Each query's flags are then
    // its own, and no runnable of an earlier query can change them.
    const bool runnableAlive = m_runnableInterruption && m_runnableInterruption->isRunnableAlive();
    const bool retire = runnableAlive || m_queryBuilder->m_abort ||
                        (m_queryBuilder->m_running && (!m_queryBuilder->m_finished || m_queryBuilder->m_failed));
    if (retire) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "abort query for previous builder, create new one";
        m_queryBuilder->m_abort = true;
        m_queryBuilder->m_running = false;
        const QSharedPointer<QueryBuilder> previous = m_queryBuilder;
        m_queryBuilder.reset(previous->clone());
        addLogProducer(m_queryBuilder.data());
        removeLogProducer(previous.data());
        m_queryBuilder->connectPluginSignals(this, extendedPropertiesSlot);
    }
    // Alarms of an earlier query never reach this one's model.
    dropPendingAlarms();
    m_behindLimit = false;
    setState(Constants::Prepare);
    setCounts(0, 0);
    m_queryBuilder->m_rowsRead = 0;
    m_queryBuilder->m_rowsFetched = 0;
    QStringList warnings;
    if (!m_queryBuilder->prepareQuery(m_filter, QString(), warnings)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "prepare query failed: " << m_queryBuilder->getErrorText();
        // No query follows: the earlier one's runnable stops now, and nothing is
        // left to take in.
        if (m_runnableInterruption)
            m_runnableInterruption->abortQuery();
        m_timer.stop();
        setState(Constants::Invalid);
        return false;
    }
    m_statistics.insert(StatsKeyQueryFilters, m_queryBuilder->m_queryFilterCount);
    m_statistics.insert(StatsKeyDelayedFiltering, m_queryBuilder->m_delayedPostFiltering);
    m_statistics.insert(StatsKeyOutOfQueryLimit, static_cast<unsigned int>(m_queryBuilder->m_clientLimit));

    OracleQueryRunnable::DatabaseParameters dbParams;
    dbParams.databaseName = settings->getConnect();
    dbParams.userName = settings->getUser();
    dbParams.password = settings->getPass();
    dbParams.connectOptions = connectOptions;
    const OracleQueryRunnable::QueryParameters queryParams(QStringList(), m_filter,
                                                           static_cast<int>(settings->getBatchSize()),
                                                           static_cast<int>(settings->getMaxBatches()));
    if (m_runnableInterruption && m_runnableInterruption->isRunnableAlive()) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Stopping query runnable for "
                                             << m_runnableInterruption->getRunnableAddress();
        m_runnableInterruption->abortQuery();
    }
    OracleQueryRunnable* runnable = new OracleQueryRunnable(m_queryBuilder, dbParams, queryParams, nullptr);
    m_runnableInterruption = runnable->getInterruption();
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(pool->maxThreadCount() + 1);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Starting query runnable"
                                         << QStringLiteral(" for %1").arg(m_runnableInterruption->getRunnableAddress());
    // Running before the runnable can end it: its own last flags always come after this.
    m_queryBuilder->m_running = true;
    // The pool owns the runnable from here on.
    pool->start(runnable, 0);
    setStatisticsTime(StatsKeyQueryStart);
    m_timer.start(50);
    setState(Constants::Query);
    return true;
}

void AlarmSourceArchiveOracle::abortQuery()
{
    if (!m_queryBuilder)
        return;
    // The flag first: the runnable must see it once its interrupted call returns.
    m_queryBuilder->m_abort = true;
    m_queryBuilder->m_running = false;
    if (m_runnableInterruption)
        m_runnableInterruption->abortQuery();
}

void AlarmSourceArchiveOracle::endQueryWithoutSuccessor()
{
    // The view shows no answer of the query any more.
    forgetLimitReached();
    m_behindLimit = false;
    // The model has dropped its rows for the new filter: nothing of the earlier
    // query may reach it any more, and nothing may present the empty view as
    // that query's complete result.
    // A runnable marks its query finished before it clears the running flag: a finished
    // query is not in progress, whichever of the two flags is seen first.
    const bool running = m_queryBuilder->m_running && !m_queryBuilder->m_finished;
    const bool inProgress = m_timer.isActive() || running || !m_pendingAlarms.isEmpty();
    if (inProgress) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "abort query of the previous filter, the new one starts none";
        abortQuery();
        m_timer.stop();
        dropQueuedBatches();
        dropPendingAlarms();
        setState(Constants::QueryAborted);
        setStatisticsTime(StatsKeyQueryFinish);
    } else if (getState() == Constants::QueryFinished) {
        setState(Constants::Idle);
    }
}

// ---- result intake -----------------------------------------------------------------------

void AlarmSourceArchiveOracle::setStatisticsTime(const QString& key)
{
    m_statistics.insert(key, QDateTime::currentDateTime());
}

void AlarmSourceArchiveOracle::dropPendingAlarms()
{
    m_pendingAlarms.clear();
    m_waitStart = QDateTime();
}

void AlarmSourceArchiveOracle::dropQueuedBatches()
{
    m_queryBuilder->addToQueue(QList<QSharedPointer<AlarmInstance>>());
}

void AlarmSourceArchiveOracle::timerTick()
{
    if (isQueryFailedOrAborted() || stillWaitingForDelayed())
        return;
    const QList<QSharedPointer<AlarmInstance>> batch = getNextBatchOfQueryResults();
    if (batch.isEmpty())
        return;
    QSharedPointer<AlarmsModel> target;
    if (m_behindLimit) {
        // The read-on is bounded: rows beyond half a limit's worth looked at behind
        // the limit are left undecided, and so may pass.
        if (m_rowsBehindLimit >= (static_cast<unsigned>(m_queryBuilder->m_clientLimit) + 1) / 2) {
            endAtRowLimit(true);
            return;
        }
        m_rowsBehindLimit += static_cast<unsigned>(batch.size());
    } else {
        target = findTheOnlyTarget();
        if (!target) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "slot timerTick(): no target model found";
            setState(Constants::QueryFailed);
            // Nobody takes the batches any more: the runnable must not wait for room.
            abortQuery();
            dropPendingAlarms();
            return;
        }
    }
    AlarmMap passed;
    for (const QSharedPointer<AlarmInstance>& alarm : batch) {
        if (!completeArchiveAlarm(alarm))
            continue;
        if (!awaitsLateProperties(*alarm))
            applyFinalFilter(alarm, passed);
        // Behind the limit only an alarm that may pass is worth its properties.
        else if (!m_behindLimit || mayPass(alarm, true))
            m_pendingAlarms.insert(alarm->getIdent(), alarm);
    }
    if (passAlarmsToModelCheckForCompletion(target, passed, batch.size()))
        return;
    passed.clear();
    if (m_pendingAlarms.isEmpty()) {
        m_timer.start(0);
        return;
    }
    AlarmMap ready;
    if (m_queryBuilder->queryExtendedProperties(Constants::ArchiveOracle, m_pendingAlarms, ready)) {
        for (auto it = ready.constBegin(); it != ready.constEnd(); ++it) {
            applyFinalFilter(it.value(), passed);
            m_pendingAlarms.remove(it.key());
        }
        // Properties delivered during the request may have ended the query already.
        if (m_queryBuilder->m_abort) {
            dropPendingAlarms();
            return;
        }
        if (passAlarmsToModelCheckForCompletion(target, passed, 0))
            return;
        m_waitStart = QDateTime::currentDateTime();
        m_timer.start(100);
        return;
    }
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_pendingAlarms))
        applyFinalFilter(alarm, passed);
    dropPendingAlarms();
    if (passAlarmsToModelCheckForCompletion(target, passed, 0))
        return;
    m_timer.start(0);
}

bool AlarmSourceArchiveOracle::isQueryFailedOrAborted()
{
    if (m_queryBuilder->m_abort) {
        setState(Constants::QueryAborted);
    } else if (m_queryBuilder->m_failed) {
        setState(Constants::QueryFailed);
    } else {
        return false;
    }
    setStatisticsTime(StatsKeyQueryFinish);
    dropPendingAlarms();
    return true;
}

bool AlarmSourceArchiveOracle::stillWaitingForDelayed()
{
    if (m_pendingAlarms.isEmpty())
        return false;
    const qint64 elapsed = m_waitStart.secsTo(QDateTime::currentDateTime());
    if (elapsed > m_queryBuilder->m_maxWaitForDpGet) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Timeout occured while waiting for results of dpGet() call, no response after " << elapsed
            << " second(s)";
        // Behind the limit the alarms left undecided may have passed.
        if (m_behindLimit) {
            endAtRowLimit(true);
            return true;
        }
        abortQuery();
        setState(Constants::QueryFailed);
        setStatisticsTime(StatsKeyQueryFinish);
        dropQueuedBatches();
        dropPendingAlarms();
        return true;
    }
    m_timer.start(100);
    return true;
}

QList<QSharedPointer<AlarmInstance>> AlarmSourceArchiveOracle::getNextBatchOfQueryResults()
{
    // The finished flag is read before the queue: a batch queued just before the
    // runnable finished is then still found in the queue.
    const bool finished = m_queryBuilder->m_finished;
    const QList<QSharedPointer<AlarmInstance>> batch = m_queryBuilder->takeFromQueue();
    if (batch.isEmpty()) {
        if (!finished) {
            m_timer.start(100);
            return batch;
        }
        const bool complete = !m_queryBuilder->m_abort && !m_queryBuilder->m_failed;
        if (complete)
            checkStatementRowLimit();
        setState(complete ? Constants::QueryFinished : Constants::QueryAborted);
        setStatisticsTime(StatsKeyQueryFinish);
        return batch;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "got from queue rows: " << batch.size();
    setState(Constants::QueryResult);
    setCounts(static_cast<unsigned>(m_queryBuilder->m_rowsRead.load()), m_processedCount);
    if (!m_statistics.value(StatsKeyQueryData).toDateTime().isValid())
        setStatisticsTime(StatsKeyQueryData);
    return batch;
}

bool AlarmSourceArchiveOracle::passAlarmsToModelCheckForCompletion(const QSharedPointer<AlarmsModel>& model,
                                                                   const AlarmMap& passed, int receivedCount)
{
    if (passed.isEmpty())
        return false;
    // Behind the limit an alarm that passes reaches no model: the limit cut the answer.
    if (m_behindLimit) {
        endAtRowLimit(true);
        return true;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Alarms passed to model: " << passed.size() << "/" << receivedCount;
    model->updateAlarmsBypassAnalyze(passed);
    setCounts(m_arrivedCount, m_processedCount + static_cast<unsigned>(passed.size()));
    const int limit = m_queryBuilder->m_clientLimit;
    if (limit == 0 || m_processedCount <= static_cast<unsigned>(limit))
        return false;
    // The limit cut the answer only when an alarm left behind may pass the filter:
    // of those waiting for plug-in properties, the ones that may pass wait on, and
    // the rows the query still holds are looked at, up to a bound.
    m_behindLimit = true;
    m_rowsBehindLimit = 0;
    for (auto it = m_pendingAlarms.begin(); it != m_pendingAlarms.end();) {
        if (mayPass(it.value(), true))
            ++it;
        else
            it = m_pendingAlarms.erase(it);
    }
    return false;
}

void AlarmSourceArchiveOracle::endAtRowLimit(bool cut)
{
    if (cut)
        noteLimitReached(static_cast<unsigned>(m_queryBuilder->m_clientLimit));
    m_behindLimit = false;
    m_rowsBehindLimit = 0;
    abortQuery();
    m_timer.stop();
    dropPendingAlarms();
    setState(Constants::QueryFinished);
    setStatisticsTime(StatsKeyQueryFinish);
    dropQueuedBatches();
}

bool AlarmSourceArchiveOracle::completeArchiveAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    if (!m_queryBuilder->finalizeAlarm(alarm))
        return false;
    return AbstractAlarmSource::completeArchiveAlarm(alarm);
}

bool AlarmSourceArchiveOracle::awaitsLateProperties(const AlarmInstance& alarm) const
{
    return AbstractAlarmSource::awaitsLateProperties(alarm) && !alarm.getIdent().isDeleted(Qt::DisplayRole).toBool();
}

void AlarmSourceArchiveOracle::checkStatementRowLimit()
{
    // The statement stops at its row limit, and the server does not tell whether
    // more rows waited: a result that fills it counts as cut.
    if (m_queryBuilder->m_clientLimit != 0)
        return;
    const QVariant bound = m_queryBuilder->getBindParams().value(QStringLiteral(":rowLimit"));
    const unsigned rowLimit = bound.toUInt();
    if (bound.isValid() && rowLimit > 0 && static_cast<unsigned>(m_queryBuilder->m_rowsFetched.load()) >= rowLimit)
        noteLimitReached(rowLimit);
}

void AlarmSourceArchiveOracle::applyExtendedProperties(const QList<AlarmIdent>& alarmIds,
                                                       const PropertiesSet& alarmValues)
{
    if (m_pendingAlarms.isEmpty())
        return;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "received extended props for " << alarmIds.size();
    AlarmMap passed;
    for (const AlarmIdent& ident : alarmIds) {
        if (m_pendingAlarms.isEmpty())
            break;
        const auto pending = m_pendingAlarms.find(ident);
        if (pending == m_pendingAlarms.end())
            continue;
        const QSharedPointer<AlarmInstance> alarm = pending.value();
        alarm->copyProperties(alarmValues);
        applyFinalFilter(alarm, passed);
        m_pendingAlarms.erase(pending);
    }
    const QSharedPointer<AlarmsModel> target = findTheOnlyTarget();
    if (target) {
        // At the row limit the query has ended, or looks on at its rows.
        if (!passAlarmsToModelCheckForCompletion(target, passed, 0)) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "Pending alarms remain " << m_pendingAlarms.size();
        }
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Warning) << "applyExtendedProperties(): no target model found";
    abortQuery();
    setState(Constants::QueryFailed);
    setStatisticsTime(StatsKeyQueryFinish);
    dropQueuedBatches();
    dropPendingAlarms();
    m_timer.stop();
}
