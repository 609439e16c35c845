#ifndef SIMORACLEDRIVER_H
#define SIMORACLEDRIVER_H

#include "Sim.h"

#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QString>
#include <QWaitCondition>

// The Qt SQL driver "QOCI" of the simulated relational archive. It logs in
// against the account of the simulation, records every prepared statement with
// its bind values (the text is never executed) and serves the scripted rows,
// forward only, with the server's checks of SimOracle. cmdBreak, callable from any thread, interrupts the call in
// progress on the connection, as the archive's client library does.
class SimOracleDriver : public QSqlDriver
{
    Q_OBJECT

public:
    // One statement on the connection.
    class Result : public QSqlResult
    {
    public:
        explicit Result(SimOracleDriver* driver);
        ~Result() override;

    protected:
        bool prepare(const QString& query) override;
        bool exec() override;
        bool reset(const QString& query) override;
        QVariant data(int field) override;
        bool isNull(int field) override;
        bool fetch(int index) override;
        bool fetchFirst() override;
        bool fetchNext() override;
        bool fetchLast() override;
        int size() override;
        int numRowsAffected() override;

    private:
        SimOracleDriver* m_driver;
        // The number of the recorded statement; -1 when none is prepared.
        int m_statement = -1;
        // Why the last preparation failed; the execution reports it.
        QSqlError m_prepareError;
        sim::OracleResult m_result;
    };

    explicit SimOracleDriver(QObject* parent = nullptr);
    ~SimOracleDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& connectOptions) override;
    void close() override;
    QSqlResult* createResult() const override;

    // Interrupts the call in progress on the connection, from any thread; the
    // call ends with "ORA-01013". Without a call in progress nothing happens.
    // Answers 0 (success).
    Q_INVOKABLE int cmdBreak();

    // Registers the driver under the name "QOCI".
    static void registerDriver();

private:
    // A call (execution or fetch) begins; an older interruption is forgotten.
    void beginCall();
    // Waits up to msec or until interrupted; ends the call and answers whether
    // it was interrupted.
    bool endCall(int msec);

    QMutex m_callMutex;
    QWaitCondition m_callWake;
    bool m_inCall = false;
    bool m_breakRequested = false;
    QString m_databaseName;
    QString m_userName;
    QString m_connectOptions;
};

#endif // SIMORACLEDRIVER_H
