#ifndef SIMORACLE_H
#define SIMORACLE_H

#include "Sim.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QWaitCondition>

// The state of the simulated relational archive behind the "QOCI" driver: the
// account that may log in, the scripted results, the one-shot faults and the
// records of statements, connections and interruptions. Guarded by one mutex;
// callable from any thread.
class SimOracle
{
public:
    static SimOracle& instance();

    void reset();
    void setAccount(const QString& userName, const QString& password);
    void addResult(const sim::OracleResult& result);
    void serveHistory(bool on);
    void failNextOpen(const QString& text);
    void failNextPrepare(const QString& text);

    // Logs in; false with the server's error text.
    bool openConnection(const QString& userName, const QString& password, QString& error);
    // Waits while closings are held.
    void closeConnection();
    void holdCloses(bool hold);
    int closesWaiting();
    // Records the statement; its number, or -1 with the error text of a failed preparation.
    int prepareStatement(const QString& databaseName, const QString& userName, const QString& connectOptions,
                         const QString& text, QString& error);
    // Records the bind values and hands out the next scripted result.
    sim::OracleResult executeStatement(int statement, const QMap<QString, QVariant>& binds);
    void countBreak(bool interrupted);
    // A driver call (execution or fetch) begins or ends.
    void callStarted();
    void callEnded();

    QList<sim::OracleStatement> statements();
    int openConnections();
    int callsInProgress();
    int breakCount();
    int interruptedCount();

private:
    SimOracle() = default;

    QMutex m_mutex;
    QString m_userName;
    QString m_password;
    QList<sim::OracleResult> m_results;
    bool m_historyAnswers = false;
    QString m_openFailure;
    QString m_prepareFailure;
    QList<sim::OracleStatement> m_statements;
    int m_openConnections = 0;
    int m_callsInProgress = 0;
    int m_breaks = 0;
    int m_interrupted = 0;
    bool m_holdCloses = false;
    int m_closesWaiting = 0;
    QWaitCondition m_closesReleased;
};

#endif // SIMORACLE_H
