#ifndef ORACLEQUERYRUNNABLE_H
#define ORACLEQUERYRUNNABLE_H

#include "AlarmInstance.h"
#include "MsgLoggingProducer.h"
#include "QueryBuilder.h"
#include "SourceAndFilter.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

class QSqlDriver;

// Runs one relational-archive query on a thread of the global thread pool: opens
// its own named connection with the driver "QOCI", executes the statement of its
// query builder, turns the rows into alarms through the builder and hands them
// over in batches through the builder's queue. It waits while the source falls
// behind, stops when the builder's abort flag is set and reports the end through
// the builder's flags. The pool deletes it when run() returns.
//
// The GUI thread never touches the runnable: it interrupts a database call
// through the runnable's Interruption, which outlives the runnable.
class OracleQueryRunnable : public QObject, public QRunnable, public MsgLoggingProducer
{
public:
    // How to reach the database.
    struct DatabaseParameters
    {
        ~DatabaseParameters();

        // The connect string of the archive settings.
        QString databaseName;
        QString userName;
        // The decoded password: never logged.
        QString password;
        // The driver's connect options.
        QString connectOptions;
    };

    // What the query delivers and how.
    struct QueryParameters
    {
        QueryParameters(const QStringList& names, const SourceAndFilter& filter, int batchSize, int maxBatches);

        QStringList names;
        // The filter the query was prepared for.
        SourceAndFilter filter;
        // Alarms handed over at a time.
        int batchSize;
        // Batches that may wait in the queue before the runnable waits.
        int maxBatches;
    };

    // The part of a runnable that another thread may use to interrupt its
    // database call: the connection's driver while the connection is open. The
    // runnable takes the driver away, under the mutex, before it closes the
    // connection, so an interruption never reaches a closed connection or a
    // deleted runnable.
    class Interruption : public MsgLoggingProducer
    {
    public:
        Interruption(const MsgLoggingProducer* producer, const QString& runnableAddress);
        ~Interruption() override;

        // Asks the driver to interrupt the database call in progress.
        void abortQuery();
        // Whether the runnable has not been deleted yet.
        bool isRunnableAlive() const;
        // The runnable's address as 16 hexadecimal digits, for messages.
        const QString& getRunnableAddress() const { return m_runnableAddress; }

    private:
        friend class OracleQueryRunnable;

        void setDriver(QSqlDriver* driver);
        void runnableDestroyed();

        mutable QMutex m_mutex;
        // Set while the connection is open.
        QSqlDriver* m_driver;
        bool m_runnableAlive;
        QString m_runnableAddress;
    };

    OracleQueryRunnable(const QSharedPointer<QueryBuilder>& builder, const DatabaseParameters& dbParams,
                        const QueryParameters& queryParams, QObject* parent = nullptr);
    ~OracleQueryRunnable() override;

    void run() override;
    // Asks the database driver to interrupt the call in progress.
    void abortQuery();
    // What a source keeps to interrupt this runnable's query later.
    QSharedPointer<Interruption> getInterruption() const { return m_interruption; }

    QSqlQuery getQuery();
    bool dbConnect();
    void dbDisconnect();
    bool prepareAndExecuteQuery();

private:
    // Queues a non-empty batch, counts it as delivered and empties it.
    void deliverBatch(QList<QSharedPointer<AlarmInstance>>& batch);
    // The query ended without abort and without all its rows: failed and finished.
    void reportFailure();
    QString addressText() const;

    QSharedPointer<QueryBuilder> m_builder;
    QString m_connectionName;
    QSqlDatabase m_db;
    DatabaseParameters m_dbParams;
    QueryParameters m_queryParams;
    QSharedPointer<Interruption> m_interruption;
};

#endif // ORACLEQUERYRUNNABLE_H
