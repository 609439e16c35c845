/*
 * Puts Qt's SQL driver interface over SimOracle: the driver holds a connection, and its results
 * prepare, execute and step through rows that SimOracle supplies. A statement has to be prepared
 * before it is executed and executed before rows can be fetched, one after the other. Each
 * execution or fetch runs between beginCall and endCall, and cmdBreak from another thread can cut
 * that span short. Only this call state is guarded by the driver's mutex.
 */
#include "SimOracleDriver.h"

#include "SimOracle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>

namespace {
const QString cancelledText = QStringLiteral("ORA-01013: user requested cancel of current operation");

void registerOracleDriverAtStart()
{
    SimOracleDriver::registerDriver();
}
}

// The archive's client is there as soon as the application is.
Q_COREAPP_STARTUP_FUNCTION(registerOracleDriverAtStart)

// ---- driver ----------------------------------------------------------------------------

SimOracleDriver::SimOracleDriver(QObject* parent)
    : QSqlDriver(parent)
{
}

SimOracleDriver::~SimOracleDriver()
{
    close();
}

void SimOracleDriver::registerDriver()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QSqlDatabase::registerSqlDriver(QStringLiteral("QOCI"), new QSqlDriverCreator<SimOracleDriver>);
}

// With PreparedQueries and NamedPlaceholders reported, Qt hands the text over with its :name marks
// and keeps the values apart, as exec needs them.
bool SimOracleDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case PreparedQueries:
    case NamedPlaceholders:
    case Unicode:
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

bool SimOracleDriver::open(const QString& db, const QString& user, const QString& password, const QString& host,
                           int port, const QString& connectOptions)
{
    Q_UNUSED(host)
    Q_UNUSED(port)
    if (isOpen())
        close();
    QString error;
    if (!SimOracle::instance().openConnection(user, password, error)) {
        setOpenError(true);
        setLastError(QSqlError(error, QString(), QSqlError::ConnectionError));
        return false;
    }
    m_databaseName = db;
    m_userName = user;
    m_connectOptions = connectOptions;
    setOpen(true);
    setOpenError(false);
    return true;
}

// May block while SimOracle holds closings. The check for an open connection lets both open and
// the destructor call this without counting the connection down twice.
void SimOracleDriver::close()
{
    if (!isOpen())
        return;
    SimOracle::instance().closeConnection();
    setOpen(false);
    setOpenError(false);
}

QSqlResult* SimOracleDriver::createResult() const
{
    // Results change the driver's call state, which is guarded by its mutex.
    return new Result(const_cast<SimOracleDriver*>(this));
}

// The break is counted under the call mutex, so the count agrees with the state of the call at
// that moment.
int SimOracleDriver::cmdBreak()
{
    QMutexLocker locker(&m_callMutex);
    SimOracle::instance().countBreak(m_inCall);
    if (m_inCall) {
        m_breakRequested = true;
        m_callWake.wakeAll();
    }
    return 0;
}

void SimOracleDriver::beginCall()
{
    QMutexLocker locker(&m_callMutex);
    m_inCall = true;
    m_breakRequested = false;
    SimOracle::instance().callStarted();
}

// With msec 0 the deadline has passed at once and the wait is skipped, yet a break that came since
// beginCall still counts. Otherwise a spurious wake only leads back to the wait.
bool SimOracleDriver::endCall(int msec)
{
    QMutexLocker locker(&m_callMutex);
    QDeadlineTimer deadline(qMax(0, msec));
    while (!m_breakRequested && !deadline.hasExpired())
        m_callWake.wait(&m_callMutex, deadline);
    const bool interrupted = m_breakRequested;
    m_inCall = false;
    m_breakRequested = false;
    SimOracle::instance().callEnded();
    return interrupted;
}

// ---- result ----------------------------------------------------------------------------

SimOracleDriver::Result::Result(SimOracleDriver* driver)
    : QSqlResult(driver)
    , m_driver(driver)
{
}

SimOracleDriver::Result::~Result() = default;

bool SimOracleDriver::Result::prepare(const QString& query)
{
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_result = sim::OracleResult();
    QString error;
    m_statement = SimOracle::instance().prepareStatement(m_driver->m_databaseName, m_driver->m_userName,
                                                         m_driver->m_connectOptions, query, error);
    m_prepareError = QSqlError();
    if (m_statement < 0) {
        m_prepareError = QSqlError(error, QString(), QSqlError::StatementError);
        setLastError(m_prepareError);
        return false;
    }
    return true;
}

bool SimOracleDriver::Result::exec()
{
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    if (m_statement < 0) {
        setLastError(m_prepareError.isValid() ? m_prepareError
                                              : QSqlError(QStringLiteral("ORA-24333: zero iteration count"),
                                                          QString(), QSqlError::StatementError));
        return false;
    }
    QMap<QString, QVariant> binds;
    // The names become the keys under which SimOracle looks for values such as :tStart.
    const QVector<QVariant> values = boundValues();
    for (int index = 0; index < values.size(); ++index)
        binds.insert(boundValueName(index), values.at(index));
    m_driver->beginCall();
    m_result = SimOracle::instance().executeStatement(m_statement, binds);
    // An interrupted execution leaves the result inactive, so fetch gives no rows although some
    // may have been received.
    if (m_driver->endCall(0)) {
        setLastError(QSqlError(cancelledText, QString(), QSqlError::StatementError));
        return false;
    }
    if (!m_result.execError.isEmpty()) {
        setLastError(QSqlError(m_result.execError, QString(), QSqlError::StatementError));
        return false;
    }
    setSelect(true);
    setActive(true);
    return true;
}

bool SimOracleDriver::Result::reset(const QString& query)
{
    return prepare(query) && exec();
}

// Positions before the first and after the last row are negative in Qt and give an invalid value,
// as does a column beyond the row.
QVariant SimOracleDriver::Result::data(int field)
{
    if (at() < 0 || at() >= m_result.rows.size())
        return QVariant();
    return m_result.rows.at(at()).value(field);
}

bool SimOracleDriver::Result::isNull(int field)
{
    const QVariant value = data(field);
    return !value.isValid() || value.isNull();
}

bool SimOracleDriver::Result::fetch(int index)
{
    // Forward only: the next row or nothing.
    if (!isActive() || index != at() + 1)
        return false;
    m_driver->beginCall();
    // Only rows that exist are delayed: with 5 rows and slowFromRow 2 the fetches of 2, 3 and 4
    // wait, the one that finds the end does not.
    const bool slow = index >= m_result.slowFromRow && index < m_result.rows.size();
    if (m_driver->endCall(slow ? m_result.rowDelayMsec : 0)) {
        setLastError(QSqlError(cancelledText, QString(), QSqlError::StatementError));
        return false;
    }
    // Checked before the end of the rows, so a fault at 3 on a result of 3 rows fails the fetch
    // that would otherwise just have found the end.
    if (index == m_result.failFetchAtRow) {
        setLastError(QSqlError(m_result.fetchError, QString(), QSqlError::StatementError));
        return false;
    }
    if (index >= m_result.rows.size())
        return false;
    setAt(index);
    return true;
}

// Qt calls this for the first step; once a row has been reached there is no way back.
bool SimOracleDriver::Result::fetchFirst()
{
    if (at() != QSql::BeforeFirstRow)
        return false;
    return fetch(0);
}

bool SimOracleDriver::Result::fetchNext()
{
    return fetch(at() + 1);
}

bool SimOracleDriver::Result::fetchLast()
{
    return false;
}

int SimOracleDriver::Result::size()
{
    return -1;
}

int SimOracleDriver::Result::numRowsAffected()
{
    return -1;
}
