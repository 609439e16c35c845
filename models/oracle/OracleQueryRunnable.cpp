/*
 * Executes one archive query on a worker thread and passes the resulting alarms to the builder's
 * queue. run() opens the connection, prepares and executes the statement, reads the rows in a loop
 * and closes the connection again. The builder is the state shared with the consumer: its queue,
 * row counters and the flags m_abort, m_failed, m_finished and m_running. Interruption is a
 * separate shared object with its own mutex, so another thread can break a blocking database call
 * even while the runnable is being torn down. The driver is published there only after a
 * successful open and withdrawn before the close.
 */
#include "OracleQueryRunnable.h"

#include "MsgLoggingMessage.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

// ---- parameters --------------------------------------------------------------------------

OracleQueryRunnable::DatabaseParameters::~DatabaseParameters() = default;

OracleQueryRunnable::QueryParameters::QueryParameters(const QStringList& names, const SourceAndFilter& filter,
                                                      int batchSize, int maxBatches)
    : names(names)
    , filter(filter)
    , batchSize(batchSize)
    , maxBatches(maxBatches)
{
}

// ---- interruption ------------------------------------------------------------------------

OracleQueryRunnable::Interruption::Interruption(const MsgLoggingProducer* producer, const QString& runnableAddress)
    : MsgLoggingProducer(producer)
    , m_driver(nullptr)
    , m_runnableAlive(true)
    , m_runnableAddress(runnableAddress)
{
}

OracleQueryRunnable::Interruption::~Interruption() = default;

void OracleQueryRunnable::Interruption::abortQuery()
{
    // Held during the call, so the runnable cannot close the connection meanwhile.
    QMutexLocker locker(&m_mutex);
    // Reached before the connection is open, after it was closed or after the runnable was
    // deleted; in each case there is no call to interrupt.
    if (m_driver == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "Do not abort query when NO DB connection";
        return;
    }
    if (m_driver->metaObject() == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "OracleQueryRunnable::abortQuery(): no metaObject";
    }
    int retval = 0;
    // The slot is called by name, so execOk is false when the driver offers no such method. The
    // direct connection runs it on the calling thread; a queued call would wait for the very
    // thread that is blocked in the database.
    const bool execOk =
        QMetaObject::invokeMethod(m_driver, "cmdBreak", Qt::DirectConnection, Q_RETURN_ARG(int, retval));
    MSG_LOG(this, MsgLoggerEnums::Debug) << "abortQuery execOk: " << (execOk ? 1 : 0) << ", retval:" << retval
                                         << QStringLiteral(" for %1").arg(m_runnableAddress);
}

bool OracleQueryRunnable::Interruption::isRunnableAlive() const
{
    // The answer is a snapshot: the runnable may be deleted as soon as the mutex is released.
    QMutexLocker locker(&m_mutex);
    return m_runnableAlive;
}

void OracleQueryRunnable::Interruption::setDriver(QSqlDriver* driver)
{
    QMutexLocker locker(&m_mutex);
    m_driver = driver;
}

void OracleQueryRunnable::Interruption::runnableDestroyed()
{
    QMutexLocker locker(&m_mutex);
    m_driver = nullptr;
    m_runnableAlive = false;
}

// ---- runnable ----------------------------------------------------------------------------

OracleQueryRunnable::OracleQueryRunnable(const QSharedPointer<QueryBuilder>& builder,
                                         const DatabaseParameters& dbParams, const QueryParameters& queryParams,
                                         QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(builder.data())
    , m_builder(builder)
    , m_dbParams(dbParams)
    , m_queryParams(queryParams)
    , m_interruption(new Interruption(builder.data(), MsgLoggingMessage::addressText(this)))
{
    // Constructors run on the GUI thread only.
    static int connNumber = 0;
    // The number keeps the names apart, the first being "DravikEwoOracleQueryRunnable0:". Adding a
    // connection under a name already in use would replace the other runnable's connection.
    m_connectionName = QStringLiteral("DravikEwoOracleQueryRunnable%1:").arg(connNumber);
    ++connNumber;
}

OracleQueryRunnable::~OracleQueryRunnable()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Destroying OracleQueryRunnable" << addressText();
    // After a failed dbConnect the named connection is still registered and is removed here. After
    // a normal run m_db is already invalid and the name is gone, so this second call has nothing
    // left to close.
    dbDisconnect();
    m_interruption->runnableDestroyed();
    // The builder's configuration holds the extension plug-ins and their property
    // sources, objects of the GUI thread. When the source has gone, the runnable
    // holds the last reference: it is released on the GUI thread.
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object, or on its own thread, the reference is simply released with
    // the member. Otherwise the empty lambda owns it until the posted event is destroyed on the
    // application's thread.
    if (application != nullptr && application->thread() != QThread::currentThread()) {
        QMetaObject::invokeMethod(application, [builder = std::move(m_builder)]() {}, Qt::QueuedConnection);
    }
}

QString OracleQueryRunnable::addressText() const
{
    return QStringLiteral(" for %1").arg(m_interruption->getRunnableAddress());
}

// The connection is opened here and not in the constructor, because a Qt SQL connection may only
// be used on the thread that created it.
void OracleQueryRunnable::run()
{
    if (!dbConnect()) {
        m_builder->m_failed = true;
        m_builder->m_finished = true;
        m_builder->m_running = false;
        return;
    }
    // The QSqlQuery lives only inside this call, so it is destroyed before dbDisconnect removes
    // the connection it uses.
    const bool success = prepareAndExecuteQuery();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Finished query, success: " << (success ? 1 : 0);
    dbDisconnect();
}

bool OracleQueryRunnable::dbConnect()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), m_connectionName);
    if (m_db.isOpen())
        return true;
    m_db.setConnectOptions(m_dbParams.connectOptions);
    m_db.setDatabaseName(m_dbParams.databaseName);
    m_db.setUserName(m_dbParams.userName);
    m_db.setPassword(m_dbParams.password);
    const bool opened = m_db.open();
    if (!opened) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "DB connection failed: " << m_db.lastError().text();
    } else {
        // Only an open connection is published; from here on another thread can interrupt the
        // execution and the fetches.
        m_interruption->setDriver(m_db.driver());
    }
    return opened;
}

void OracleQueryRunnable::dbDisconnect()
{
    // No interruption may reach the connection from now on.
    m_interruption->setDriver(nullptr);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Removing database by OracleQueryRunnable " << addressText();
    // The connection is closed and released here, so that removing it finds no user left.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Removed database by OracleQueryRunnable " << addressText();
}

QSqlQuery OracleQueryRunnable::getQuery()
{
    const QString text = m_builder->getQueryText();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "the query is: " << text;
    QSqlQuery query(m_db);
    // Must be set before the execution. The rows are read once from first to last, so the result
    // need not be cached in memory.
    query.setForwardOnly(true);
    // A failed preparation shows at the execution.
    query.prepare(text);
    // Binding follows the preparation, which starts without bound values. The keys must equal the
    // placeholders in the statement text, including the colon.
    const QMap<QString, QVariant> binds = m_builder->getBindParams();
    for (auto bind = binds.constBegin(); bind != binds.constEnd(); ++bind) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "query parameter " << bind.key() << ": " << bind.value().toString();
        query.bindValue(bind.key(), bind.value(), QSql::In);
    }
    return query;
}

void OracleQueryRunnable::abortQuery()
{
    m_interruption->abortQuery();
}

void OracleQueryRunnable::deliverBatch(QList<QSharedPointer<AlarmInstance>>& batch)
{
    if (batch.isEmpty())
        return;
    // The size is taken before the list is handed on, so the count does not depend on what the
    // queue does with it.
    const int size = batch.size();
    m_builder->addToQueue(batch);
    // The runnable is the only writer while it runs.
    m_builder->m_rowsRead.store(m_builder->m_rowsRead.load() + size);
    batch.clear();
}

void OracleQueryRunnable::reportFailure()
{
    // The failure flag is set before m_finished, so that a reader who sees the end also finds the
    // outcome; keep this order.
    m_builder->m_failed = true;
    m_builder->m_finished = true;
    m_builder->m_running = false;
}

// Returns true only when all rows were read. An abort returns false and leaves m_failed,
// m_finished and m_running untouched, while an error goes through reportFailure.
bool OracleQueryRunnable::prepareAndExecuteQuery()
{
    if (m_builder->m_abort)
        return false;
    QSqlQuery query = getQuery();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Executing query";
    if (!query.exec()) {
        // An interrupted execution of an aborted query is no error: the operator asked for it.
        if (m_builder->m_abort) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "Query execution ended by abort: " << query.lastError().text();
            return false;
        }
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Query execution error: " << query.lastError().text();
        MSG_LOG(this, MsgLoggerEnums::Warning) << m_builder->getQueryText();
        reportFailure();
        return false;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Executing query - finished successfully";
    QList<QSharedPointer<AlarmInstance>> batch;
    // A batch size of 0 or less counts as 1, which hands over each alarm on its own.
    const int batchSize = qMax(1, m_queryParams.batchSize);
    while (query.next()) {
        // Up to maxBatches batches may wait for the source.
        while (m_builder->getQueueSize() > m_queryParams.maxBatches && !m_builder->m_abort)
            QThread::msleep(50);
        // The flag also ends the wait above, which checks it again after each sleep of 50 ms.
        // Alarms collected since the last delivery are dropped.
        if (m_builder->m_abort) {
            abortQuery();
            return false;
        }
        // The runnable is the only writer while it runs.
        m_builder->m_rowsFetched.store(m_builder->m_rowsFetched.load() + 1);
        const QSharedPointer<AlarmInstance> alarm = m_builder->parseSqlQueryRow(query);
        // Such a row counts as fetched but not as read, so m_rowsFetched can end higher than
        // m_rowsRead.
        if (alarm.isNull())
            continue;
        batch.append(alarm);
        if (batch.size() >= batchSize)
            deliverBatch(batch);
    }
    // The rows ended by an abort (an interrupted fetch) or by an error, or all were read.
    if (m_builder->m_abort)
        return false;
    // next() returns false at the end of the rows and on an error alike; only lastError tells them
    // apart. Batches already queued stay there, but the unfinished one is not delivered.
    if (query.lastError().isValid()) {
        // Some rows were not read: the result is incomplete.
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Query fetch error: " << query.lastError().text();
        reportFailure();
        return false;
    }
    // Hands over the remainder: 1190 alarms with a batch size of 500 go out as 500, 500 and 190.
    // It must come before m_finished is set, or a consumer could see the end while alarms are
    // still missing from the queue.
    deliverBatch(batch);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "report raw query data on thread "
                                         << QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    m_builder->m_failed = false;
    m_builder->m_finished = true;
    m_builder->m_running = false;
    return true;
}
