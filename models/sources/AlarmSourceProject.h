#ifndef ALARMSOURCEPROJECT_H
#define ALARMSOURCEPROJECT_H

#include "AbstractAlarmSource.h"

#include <HotLinkWaitForAnswer.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QThreadPool>
#include <QWeakPointer>

#include <memory>

class HotLinkProcessorRunnable;

// The common base of the sources that ask the platform's event manager for alerts
// (the live and the value-archive source). The platform's messages are decoded on
// the source's own thread pool; the results come back to the GUI thread in the two
// slots and are handed to the derived source.
//
// A result reaches the derived source only when it belongs to the current query (the
// query id of the builder) and came through a connection that is open now: every
// answer object opens a new connection of its system, which replaces the one open
// before (or, for a source that asks several queries of one system, stands beside
// it), and the derived source closes it when it gives the connection up. Results of
// one system arrive in the order the platform sent the messages, whatever the size of
// the pool.
class AlarmSourceProject : public QObject, public AbstractAlarmSource
{
    Q_OBJECT

public:
    // The answer object handed to the platform with each query, one per system and
    // query. It holds its source weakly: a message that arrives after the source is
    // gone is dropped.
    class AlarmsQueryHotLink : public HotLinkWaitForAnswer
    {
    public:
        // besideOthers: the connection stands beside those open for the system rather than
        // replacing them.
        AlarmsQueryHotLink(const QString& sysName, const QSharedPointer<AlarmSourceProject>& source,
                           bool besideOthers = false);
        ~AlarmsQueryHotLink() override;

        void hotLinkCallBack(DpMsgAnswer& answer) override;
        void hotLinkCallBack(DpHLGroup& group) override;
        // Sends the task's result to the source and starts it on the source's pool.
        void startProcessing(const QSharedPointer<AlarmSourceProject>& source, HotLinkProcessorRunnable* runnable);
        // For a query whose first answer holds the state of the moment of the query and
        // whose change groups the changes after it: a change group that arrives before
        // the first answer waits for it, so that the state never overwrites newer changes.
        void holdChangesUntilAnswered();

        const QString& getSysName() const { return m_sysName; }
        quint32 getQueryId() const { return m_queryId; }
        // The number of the connection this object answers for.
        quint32 getConnection() const { return m_connection; }

    private:
        // Whether a message is to be decoded; logs the drop when it is not.
        bool isCurrent(const AlarmSourceProject& source, const char* messageKind) const;

        QString m_sysName;
        QWeakPointer<AlarmSourceProject> m_source;
        quint32 m_queryId;
        quint32 m_connection;
        bool m_holdChanges;
        bool m_answered;
        // The answers of the current query handed on for decoding.
        quint32 m_answersHandedOn = 0;
        // Decoding tasks of change groups that came before the first answer, in order;
        // owned until they are started.
        QList<HotLinkProcessorRunnable*> m_waitingForAnswer;
    };

    AlarmSourceProject(const AlarmSourceConfiguration& configuration, const QueryFilterParams& queryFilterParams,
                       Constants::SourceMode mode);
    ~AlarmSourceProject() override;

    // A decoded result of the current query of the system.
    virtual void processNewAlarms(const QString& sysName, AlarmMap& alarms) = 0;
    // The platform reported errors for the current query of the system.
    virtual void processRequestError(const QString& sysName) = 0;
    // The same with the number of the connection the result came through; by default
    // the connection is not looked at.
    virtual void processNewAlarms(quint32 connection, const QString& sysName, AlarmMap& alarms);
    virtual void processRequestError(quint32 connection, const QString& sysName);
    // An answer or change of the connection reports an error, on its arrival, before it
    // is decoded (its decoded error follows): a source that serves several models may
    // take the connection as ended at once, so that a request made while the decoding is
    // still under way (a busy machine) asks for it again. By default nothing.
    virtual void processErrorOnArrival(quint32 connection, const QString& sysName);
    // The first answer of the connection arrives without an error: the platform served
    // the query after every change of the system that arrived before it. By default
    // nothing.
    virtual void processAnswerOnArrival(quint32 connection, const QString& sysName);
    // The platform is done with the answer object of the current query of the
    // system: it has sent its last answer, and the results of the answers handed
    // on for decoding (their number) follow. By default nothing.
    virtual void processAnswersEnded(quint32 connection, const QString& sysName, quint32 answers);

    // The system has no open connection any more: results of its connections that are
    // still on their way are dropped.
    void closeConnection(const QString& sysName);
    // The same for one connection of the system.
    void closeConnection(const QString& sysName, quint32 connection);
    bool isConnectionOpen(const QString& sysName, quint32 connection) const;
    // Decoding tasks started and not yet handed on (or dropped) on the GUI thread: while
    // there are any, results of the platform's messages are still on their way.
    int resultsOnTheirWay() const { return m_resultsOnTheirWay; }

public slots:
    void asyncResultReady(quint32 queryId, const QString& sysName, AlarmMap alarms);
    void asyncResultError(quint32 queryId, const QString& sysName);

protected:
    QThreadPool m_threadPool;

private:
    class TaskQueue;

    // A new connection of the system, which replaces those open before unless it
    // stands beside them.
    quint32 openConnection(const QString& sysName, bool besideOthers);
    quint32 currentQueryId() const;
    // Whether the result belongs to the current query; logs the drop when it does not.
    bool isCurrentQuery(quint32 queryId, const char* slot) const;
    void connectionResultReady(quint32 connection, quint32 queryId, const QString& sysName, AlarmMap alarms);
    void connectionResultError(quint32 connection, quint32 queryId, const QString& sysName);

    // The open connections and their systems.
    QMap<quint32, QString> m_openConnections;
    quint32 m_lastConnection;
    int m_resultsOnTheirWay = 0;
    std::unique_ptr<TaskQueue> m_taskQueue;
};

#endif // ALARMSOURCEPROJECT_H
