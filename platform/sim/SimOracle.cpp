#include "SimOracle.h"

#include <QMutexLocker>

SimOracle& SimOracle::instance()
{
    static SimOracle oracle;
    return oracle;
}

void SimOracle::reset()
{
    QMutexLocker locker(&m_mutex);
    m_userName.clear();
    m_password.clear();
    m_results.clear();
    m_openFailure.clear();
    m_prepareFailure.clear();
    m_statements.clear();
    m_breaks = 0;
    m_interrupted = 0;
    m_holdCloses = false;
    m_closesReleased.wakeAll();
    // Connections still open and calls in progress stay counted until they end.
}

void SimOracle::setAccount(const QString& userName, const QString& password)
{
    QMutexLocker locker(&m_mutex);
    m_userName = userName;
    m_password = password;
}

void SimOracle::addResult(const sim::OracleResult& result)
{
    QMutexLocker locker(&m_mutex);
    m_results.append(result);
}

void SimOracle::failNextOpen(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    m_openFailure = text;
}

void SimOracle::failNextPrepare(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    m_prepareFailure = text;
}

bool SimOracle::openConnection(const QString& userName, const QString& password, QString& error)
{
    QMutexLocker locker(&m_mutex);
    if (!m_openFailure.isEmpty()) {
        error = m_openFailure;
        m_openFailure.clear();
        return false;
    }
    if (!m_userName.isEmpty() && (userName != m_userName || password != m_password)) {
        error = QStringLiteral("ORA-01017: invalid username/password; logon denied");
        return false;
    }
    ++m_openConnections;
    return true;
}

void SimOracle::closeConnection()
{
    QMutexLocker locker(&m_mutex);
    while (m_holdCloses) {
        ++m_closesWaiting;
        m_closesReleased.wait(&m_mutex);
        --m_closesWaiting;
    }
    --m_openConnections;
}

void SimOracle::holdCloses(bool hold)
{
    QMutexLocker locker(&m_mutex);
    m_holdCloses = hold;
    if (!hold)
        m_closesReleased.wakeAll();
}

int SimOracle::closesWaiting()
{
    QMutexLocker locker(&m_mutex);
    return m_closesWaiting;
}

int SimOracle::prepareStatement(const QString& databaseName, const QString& userName, const QString& connectOptions,
                                const QString& text, QString& error)
{
    QMutexLocker locker(&m_mutex);
    sim::OracleStatement statement;
    statement.databaseName = databaseName;
    statement.userName = userName;
    statement.connectOptions = connectOptions;
    statement.text = text;
    m_statements.append(statement);
    if (!m_prepareFailure.isEmpty()) {
        error = m_prepareFailure;
        m_prepareFailure.clear();
        return -1;
    }
    return m_statements.size() - 1;
}

sim::OracleResult SimOracle::executeStatement(int statement, const QMap<QString, QVariant>& binds)
{
    QMutexLocker locker(&m_mutex);
    // A reset between preparation and execution forgets the statement.
    if (statement >= 0 && statement < m_statements.size()) {
        m_statements[statement].binds = binds;
        m_statements[statement].executed = true;
    }
    if (m_results.isEmpty())
        return sim::OracleResult();
    return m_results.takeFirst();
}

void SimOracle::countBreak(bool interrupted)
{
    QMutexLocker locker(&m_mutex);
    ++m_breaks;
    if (interrupted)
        ++m_interrupted;
}

void SimOracle::callStarted()
{
    QMutexLocker locker(&m_mutex);
    ++m_callsInProgress;
}

void SimOracle::callEnded()
{
    QMutexLocker locker(&m_mutex);
    --m_callsInProgress;
}

int SimOracle::callsInProgress()
{
    QMutexLocker locker(&m_mutex);
    return m_callsInProgress;
}

QList<sim::OracleStatement> SimOracle::statements()
{
    QMutexLocker locker(&m_mutex);
    return m_statements;
}

int SimOracle::openConnections()
{
    QMutexLocker locker(&m_mutex);
    return m_openConnections;
}

int SimOracle::breakCount()
{
    QMutexLocker locker(&m_mutex);
    return m_breaks;
}

int SimOracle::interruptedCount()
{
    QMutexLocker locker(&m_mutex);
    return m_interrupted;
}
