/*
 * Carries the platform's answers and change messages from the callback to the source as decoded
 * alarm maps. An answer object wraps each current message in a runnable, the task queue passes it
 * to the thread pool, and the result comes back to the source's thread through a queued signal.
 * Two numbers decide whether a result still counts: the query id and the number of the connection
 * it came through. Both are compared when the message arrives and again when its result does, so
 * closing a connection only takes its number out of the open ones. Derived sources receive what
 * passes through the virtual process functions.
 */
#include "AlarmSourceProject.h"

#include "HotLinkProcessorRunnable.h"
#include "MsgLoggingMessage.h"

#include <AnswerGroup.h>
#include <DpHLGroup.h>
#include <DpMsgAnswer.h>

#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QSet>

// Starts the decoding tasks of one system one after the other, so that their results
// are sent in the order of the messages; tasks of different systems run side by side.
// A task tells the queue from its pool thread when it has run.
class AlarmSourceProject::TaskQueue
{
public:
    explicit TaskQueue(QThreadPool* pool) : m_pool(pool) {}

    ~TaskQueue() { close(); }

    // GUI thread.
    void start(const QString& sysName, HotLinkProcessorRunnable* task)
    {
        // Set before the task is queued or started, because the pool may finish it at once. The
        // name is captured by copy, since the handler runs later on another thread.
        task->setFinishedHandler([this, sysName] { taskFinished(sysName); });
        QMutexLocker lock(&m_mutex);
        // A closed queue still takes ownership of the task, so it is deleted here, with the mutex
        // released first.
        if (m_closed) {
            lock.unlock();
            delete task;
            return;
        }
        // With three messages of one system in a row, the first goes to the pool and the other two
        // wait; each finished task then starts one more.
        if (m_running.contains(sysName)) {
            m_waiting[sysName].enqueue(task);
            return;
        }
        m_running.insert(sysName);
        m_pool->start(task, 0);
    }

    // Pool thread, at the end of a task's run.
    void taskFinished(const QString& sysName)
    {
        QMutexLocker lock(&m_mutex);
        // Starting a waiting task after close() would give the pool new work while the source's
        // destructor waits for it to run dry.
        if (m_closed)
            return;
        auto waiting = m_waiting.find(sysName);
        // Dequeuing the last task leaves an empty queue in the map, so both forms of "nothing
        // waits" are tested. Taking the system out of m_running lets its next task go straight to
        // the pool.
        if (waiting == m_waiting.end() || waiting->isEmpty()) {
            m_waiting.remove(sysName);
            m_running.remove(sysName);
            return;
        }
        // The system stays in m_running between the two tasks, so a task that start() receives now
        // joins the queue instead of overtaking.
        m_pool->start(waiting->dequeue(), 0);
    }

    // Nothing starts from now on; the tasks that did not start are deleted.
    void close()
    {
        // The tasks are collected under the lock and deleted after it. A second call, such as the
        // destructor's after an explicit close(), finds nothing left to delete.
        QList<HotLinkProcessorRunnable*> dropped;
        {
            QMutexLocker lock(&m_mutex);
            m_closed = true;
            for (QQueue<HotLinkProcessorRunnable*>& tasks : m_waiting)
                dropped += tasks;
            m_waiting.clear();
        }
        qDeleteAll(dropped);
    }

private:
    // Guards the waiting tasks, the running systems and the closed flag, which the GUI thread and
    // the pool threads share.
    QMutex m_mutex;
    QThreadPool* m_pool;
    QMap<QString, QQueue<HotLinkProcessorRunnable*>> m_waiting;
    // Systems that have a task handed to the pool and not yet reported finished; at most one task
    // each.
    QSet<QString> m_running;
    bool m_closed = false;
};

// ---- the answer object -------------------------------------------------------------------

AlarmSourceProject::AlarmsQueryHotLink::AlarmsQueryHotLink(const QString& sysName,
                                                           const QSharedPointer<AlarmSourceProject>& source,
                                                           bool besideOthers)
    : m_sysName(sysName), m_source(source), m_queryId(0), m_connection(0), m_holdChanges(false), m_answered(false)
{
    // Without a source both numbers stay 0, and openConnection() counts from 1, so 0 names no open
    // connection.
    if (source) {
        m_queryId = source->currentQueryId();
        m_connection = source->openConnection(sysName, besideOthers);
    }
}

AlarmSourceProject::AlarmsQueryHotLink::~AlarmsQueryHotLink()
{
    // Changes still held back never reached the task queue, so this object owns them, even when
    // the source is gone.
    qDeleteAll(m_waitingForAnswer);
    const QSharedPointer<AlarmSourceProject> source = m_source.toStrongRef();
    if (source) {
        MSG_LOG(source.data(), MsgLoggerEnums::Debug) << "AlarmSourceProject::AlarmsQueryHotLink::~AlarmsQueryHotLink()";
        // The platform deletes the object it was handed after the last answer.
        if (m_queryId == source->currentQueryId() && source->isConnectionOpen(m_sysName, m_connection))
            source->processAnswersEnded(m_connection, m_sysName, m_answersHandedOn);
    }
}

// Tells whether a message still belongs to the source's current query and to an open connection; a
// stale one is logged with both query ids.
bool AlarmSourceProject::AlarmsQueryHotLink::isCurrent(const AlarmSourceProject& source, const char* messageKind) const
{
    const quint32 current = source.currentQueryId();
    const bool open = source.isConnectionOpen(m_sysName, m_connection);
    if (m_queryId == current && open)
        return true;
    MSG_LOG(&source, MsgLoggerEnums::Info)
        << "hotLinkCallBack " << messageKind << " from " << m_sysName << " for queryId " << m_queryId
        << " while source has ID " << current
        << (open ? QString() : QStringLiteral(", connection %1 is not open").arg(m_connection));
    return false;
}

void AlarmSourceProject::AlarmsQueryHotLink::hotLinkCallBack(DpMsgAnswer& answer)
{
    const QSharedPointer<AlarmSourceProject> source = m_source.toStrongRef();
    if (!source)
        return;
    MSG_LOG(source.data(), MsgLoggerEnums::Debug) << "[AlarmsQueryHotLink] Receiving DpMsgAnswer from " << m_sysName;
    const bool current = isCurrent(*source, "DpMsgAnswer");
    // A stale answer is not decoded, but the held changes below are started all the same; their
    // results are checked again when they return.
    if (current) {
        ++m_answersHandedOn;
        startProcessing(source,
                        new HotLinkProcessorRunnable(m_queryId, source->getQueryBuilder(), answer, m_sysName, nullptr));
    }
    // The changes that came early follow the state they change.
    m_answered = true;
    // The order of starting fixes the order of results: when changes 1 and 2 came early, the queue
    // gets the answer, then 1, then 2. The member is emptied first, so that the destructor cannot
    // delete tasks that were handed on.
    const QList<HotLinkProcessorRunnable*> waiting = m_waitingForAnswer;
    m_waitingForAnswer.clear();
    for (HotLinkProcessorRunnable* runnable : waiting)
        startProcessing(source, runnable);
    bool error = false;
    for (AnswerGroup* group = answer.getFirstGroup(); group && !error; group = answer.getNextGroup())
        error = group->getError() != nullptr;
    // Last, with copies: the source may close the connection, and delete this object.
    if (current && error)
        source->processErrorOnArrival(quint32(m_connection), QString(m_sysName));
    else if (current)
        source->processAnswerOnArrival(quint32(m_connection), QString(m_sysName));
}

void AlarmSourceProject::AlarmsQueryHotLink::hotLinkCallBack(DpHLGroup& group)
{
    const QSharedPointer<AlarmSourceProject> source = m_source.toStrongRef();
    if (!source)
        return;
    MSG_LOG(source.data(), MsgLoggerEnums::Debug) << "[AlarmsQueryHotLink] Receiving  DpHLGroup from " << m_sysName;
    if (!isCurrent(*source, "DpHLGroup"))
        return;
    HotLinkProcessorRunnable* runnable =
        new HotLinkProcessorRunnable(m_queryId, source->getQueryBuilder(), group, m_sysName, nullptr);
    // Changes are held only on request and only until the first answer; afterwards they go
    // straight to the queue. A group with an error is decoded like the others, besides being
    // reported on arrival.
    if (m_holdChanges && !m_answered)
        m_waitingForAnswer.append(runnable);
    else
        startProcessing(source, runnable);
    // Last, with copies: the source may close the connection, and delete this object.
    if (group.getError())
        source->processErrorOnArrival(quint32(m_connection), QString(m_sysName));
}

void AlarmSourceProject::AlarmsQueryHotLink::holdChangesUntilAnswered()
{
    // Affects only changes that arrive from now on, so it has to be set before the first one
    // comes.
    m_holdChanges = true;
}

void AlarmSourceProject::AlarmsQueryHotLink::startProcessing(const QSharedPointer<AlarmSourceProject>& source,
                                                             HotLinkProcessorRunnable* runnable)
{
    AlarmSourceProject* target = source.data();
    // Copied so that the handlers do not need this object, which may be deleted before the result
    // arrives.
    const quint32 connection = m_connection;
    // The results travel with the number of the connection they came through, which
    // the source checks when they arrive.
    QObject::connect(runnable, &HotLinkProcessorRunnable::resultReady, target,
                     [target, connection](quint32 queryId, const QString& sysName, const AlarmMap& alarms) {
                         // Runs on the source's thread, like the increment below, so the counter
                         // needs no lock. It is lowered first, so that the processing sees only
                         // the results still outstanding.
                         --target->m_resultsOnTheirWay;
                         target->connectionResultReady(connection, queryId, sysName, alarms);
                     },
                     Qt::QueuedConnection);
    QObject::connect(runnable, &HotLinkProcessorRunnable::resultError, target,
                     [target, connection](quint32 queryId, const QString& sysName) {
                         --target->m_resultsOnTheirWay;
                         target->connectionResultError(connection, queryId, sysName);
                     },
                     Qt::QueuedConnection);
    // Counted before the start; the count evens out as long as a task sends exactly one of the two
    // signals.
    ++target->m_resultsOnTheirWay;
    target->m_taskQueue->start(m_sysName, runnable);
}

// ---- the source ----------------------------------------------------------------------------

AlarmSourceProject::AlarmSourceProject(const AlarmSourceConfiguration& configuration,
                                       const QueryFilterParams& queryFilterParams, Constants::SourceMode mode)
    : QObject(nullptr)
    , AbstractAlarmSource(configuration, queryFilterParams, mode)
    , m_lastConnection(0)
    , m_taskQueue(new TaskQueue(&m_threadPool))
{
}

AlarmSourceProject::~AlarmSourceProject()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmSourceProject::~AlarmSourceProject] this "
                                         << MsgLoggingMessage::addressText(this);
    // Tasks that did not start are dropped; the running ones are waited for. Their
    // results, queued for this object, go with it.
    m_taskQueue->close();
    // Has to follow close(): otherwise a finishing task would start the next waiting one. The
    // queue object must still exist here, because running tasks call its taskFinished().
    m_threadPool.waitForDone();
}

quint32 AlarmSourceProject::currentQueryId() const
{
    // Without a query builder the id is 0, which an answer object created in that state also
    // stores, so the two still match.
    return m_queryBuilder ? static_cast<quint32>(m_queryBuilder->m_queryId.load()) : 0;
}

quint32 AlarmSourceProject::openConnection(const QString& sysName, bool besideOthers)
{
    if (!besideOthers)
        closeConnection(sysName);
    // Numbers are not reused on reopening: if a system's connection 1 is closed and opened again
    // as 2, a late result carrying 1 is dropped although the system's name matches.
    m_openConnections.insert(++m_lastConnection, sysName);
    return m_lastConnection;
}

void AlarmSourceProject::closeConnection(const QString& sysName)
{
    // Closes every connection of the system, however many were opened beside each other. erase()
    // already returns the next entry, so only the other branch advances.
    for (auto it = m_openConnections.begin(); it != m_openConnections.end();) {
        if (it.value() == sysName)
            it = m_openConnections.erase(it);
        else
            ++it;
    }
}

void AlarmSourceProject::closeConnection(const QString& sysName, quint32 connection)
{
    // Does nothing for a number that is closed already or belongs to another system, so a repeated
    // call is harmless.
    if (isConnectionOpen(sysName, connection))
        m_openConnections.remove(connection);
}

bool AlarmSourceProject::isConnectionOpen(const QString& sysName, quint32 connection) const
{
    const auto open = m_openConnections.constFind(connection);
    return open != m_openConnections.constEnd() && open.value() == sysName;
}

// The map is taken by value because processNewAlarms() wants a reference it may modify, while the
// signal delivers a const one.
void AlarmSourceProject::connectionResultReady(quint32 connection, quint32 queryId, const QString& sysName,
                                               AlarmMap alarms)
{
    if (!isConnectionOpen(sysName, connection)) {
        MSG_LOG(this, MsgLoggerEnums::Info)
            << "asyncResultReady() is called with queryId " << queryId << " while my query builder has ID "
            << currentQueryId() << ", connection " << connection << " to " << sysName << " is not open";
        return;
    }
    if (!isCurrentQuery(queryId, "asyncResultReady()"))
        return;
    processNewAlarms(connection, sysName, alarms);
}

void AlarmSourceProject::connectionResultError(quint32 connection, quint32 queryId, const QString& sysName)
{
    // Without this test, a late error of a closed connection would be taken for one of the
    // system's newer connection.
    if (!isConnectionOpen(sysName, connection)) {
        MSG_LOG(this, MsgLoggerEnums::Info)
            << "asyncResultError() is called with queryId " << queryId << " while my query builder has ID "
            << currentQueryId() << ", connection " << connection << " to " << sysName << " is not open";
        return;
    }
    if (!isCurrentQuery(queryId, "asyncResultError()"))
        return;
    processRequestError(connection, sysName);
}

bool AlarmSourceProject::isCurrentQuery(quint32 queryId, const char* slot) const
{
    const quint32 current = currentQueryId();
    if (queryId == current)
        return true;
    MSG_LOG(this, MsgLoggerEnums::Info) << slot << " is called with queryId " << queryId
                                        << " while my query builder has ID " << current;
    return false;
}

void AlarmSourceProject::asyncResultReady(quint32 queryId, const QString& sysName, AlarmMap alarms)
{
    // No connection number comes with this result, so only the query id can reject it.
    if (!isCurrentQuery(queryId, "asyncResultReady()"))
        return;
    processNewAlarms(sysName, alarms);
}

void AlarmSourceProject::asyncResultError(quint32 queryId, const QString& sysName)
{
    if (!isCurrentQuery(queryId, "asyncResultError()"))
        return;
    processRequestError(sysName);
}

void AlarmSourceProject::processNewAlarms(quint32 connection, const QString& sysName, AlarmMap& alarms)
{
    // By default the number is dropped and the overload by system name does the work; a source
    // with several connections to one system overrides this one to tell them apart.
    Q_UNUSED(connection)
    processNewAlarms(sysName, alarms);
}

void AlarmSourceProject::processRequestError(quint32 connection, const QString& sysName)
{
    Q_UNUSED(connection)
    processRequestError(sysName);
}

void AlarmSourceProject::processAnswersEnded(quint32 connection, const QString& sysName, quint32 answers)
{
    // Called from the answer object's destructor. The number counts answers handed on for
    // decoding, whose results may still be on their way.
    Q_UNUSED(connection)
    Q_UNUSED(sysName)
    Q_UNUSED(answers)
}

void AlarmSourceProject::processErrorOnArrival(quint32 connection, const QString& sysName)
{
    // Called before the decoded result of the same message is delivered, since that one waits for
    // the event loop.
    Q_UNUSED(connection)
    Q_UNUSED(sysName)
}

void AlarmSourceProject::processAnswerOnArrival(quint32 connection, const QString& sysName)
{
    Q_UNUSED(connection)
    Q_UNUSED(sysName)
}
