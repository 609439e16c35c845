/*
 * Stands in for a project source by recording instead of connecting: requests go to m_calls, while
 * delivered alarms and errors become lines in m_results, with the alarms themselves kept in
 * m_batches. m_connectResult decides whether connecting succeeds. m_connected holds the systems
 * that count as connected; disconnectForReconnect() empties it and returns the names, and
 * reconnect() sets it from the names it is given.
 */
#include "TestProjectSource.h"

#include "AlarmsModel.h"
#include "QueryBuilder.h"

TestProjectSource::TestProjectSource(const AlarmSourceConfiguration& configuration, Constants::SourceMode mode,
                                     QStringList* outsideLog)
    : AlarmSourceProject(configuration, QueryFilterParams(), mode), m_filter(this, QString()), m_outsideLog(outsideLog)
{
}

void TestProjectSource::log(const QString& line)
{
    m_results.append(line);
    // Sources given the same outside list leave their lines there in the order in which they
    // arrive.
    if (m_outsideLog)
        m_outsideLog->append(line);
}

bool TestProjectSource::connectToSystem(const AlarmsModel*, const QString& sysName)
{
    m_calls << QStringLiteral("connectToSystem:") + sysName;
    // A system is listed once however often it is connected, and a refused one is not added.
    if (m_connectResult && !m_connected.contains(sysName))
        m_connected << sysName;
    return m_connectResult;
}

bool TestProjectSource::connectToSystems(const AlarmsModel* model, const QStringList& sysNames)
{
    m_calls << QStringLiteral("connectToSystems:") + sysNames.join(QLatin1Char(','));
    bool result = true;
    // The call stands before the && so that each system is tried even after one was refused.
    for (const QString& system : sysNames)
        result = connectToSystem(model, system) && result;
    return result;
}

bool TestProjectSource::disconnectFromSystem(const AlarmsModel*, const QString& sysName)
{
    m_calls << QStringLiteral("disconnectFromSystem:") + sysName;
    m_connected.removeAll(sysName);
    return true;
}

bool TestProjectSource::connectToDps(const AlarmsModel*, const QStringList& dpNames)
{
    m_calls << QStringLiteral("connectToDps:") + dpNames.join(QLatin1Char(','));
    return m_connectResult;
}

bool TestProjectSource::disconnectFromDps(const AlarmsModel*)
{
    m_calls << QStringLiteral("disconnectFromDps");
    return true;
}

void TestProjectSource::applyFilter(const SourceAndFilter& filter)
{
    m_calls << QStringLiteral("applyFilter:") + filter.name;
    m_filter = filter;
}

QStringList TestProjectSource::disconnectForReconnect()
{
    m_calls << QStringLiteral("disconnectForReconnect");
    const QStringList systems = m_connected;
    m_connected.clear();
    return systems;
}

void TestProjectSource::reconnect(const QStringList& sysNames)
{
    // The parameters are stored by now: the builder has them when connections open again.
    m_calls << QStringLiteral("reconnect:") + sysNames.join(QLatin1Char(',')) + QLatin1Char(' ') +
                   m_queryBuilder->m_queryFilterParams.value(QStringLiteral("onlineWhere")).join(QLatin1Char(','));
    // Replaces the list as a whole and does not consult m_connectResult.
    m_connected = sysNames;
}

void TestProjectSource::processNewAlarms(const QString& sysName, AlarmMap& alarms)
{
    // Three alarms from "Sys" give the line "Sys:3".
    log(sysName + QLatin1Char(':') + QString::number(alarms.size()));
    m_batches.append(alarms);
}

void TestProjectSource::processRequestError(const QString& sysName)
{
    log(sysName + QStringLiteral(":error"));
}
