/*
 * Supplies the parts of a proxy model test and reads its outcome. Column definitions go into a
 * configuration for the proxy, and alarms built from specs enter through feed, which hands them to
 * the alarm model beneath the proxy. The result is read back as row names in the proxy's own
 * order. After the views are released, allSourcesGone checks that no source or query connection is
 * left.
 */
#include "ProxyTestSupport.h"

#include "AbstractAlarmSource.h"
#include "AlarmsModel.h"
#include "Sim.h"

namespace ProxyTestSupport
{
QSharedPointer<AlarmsModelColumn> column(const MsgLoggingProducer* log, const QString& id, const QString& title,
                                         Constants::ValueSource source, Constants::ColumnVisibility visibility)
{
    // The second constructor argument is what differs between this and styling, which passes true
    // and sets neither title nor visibility.
    QSharedPointer<AlarmsModelColumn> definition(new AlarmsModelColumn(log, false));
    definition->m_id = id;
    definition->m_title = title;
    definition->m_source = source;
    definition->m_visibility = visibility;
    return definition;
}

QSharedPointer<AlarmsModelColumn> styling(const MsgLoggingProducer* log, const QString& id,
                                          Constants::ValueSource source)
{
    QSharedPointer<AlarmsModelColumn> definition(new AlarmsModelColumn(log, true));
    definition->m_id = id;
    definition->m_source = source;
    return definition;
}

ProxyModelConfiguration configuration(const MsgLoggingProducer* log,
                                      const QList<QSharedPointer<AlarmsModelColumn>>& columns)
{
    ProxyModelConfiguration result(log);
    result.m_columns = columns;
    return result;
}

ProxyModelConfiguration standardConfiguration(const MsgLoggingProducer* log)
{
    // Two columns share the id Text and differ only in title and value source, so a test that
    // looks up a column by id alone cannot tell them apart.
    return configuration(log, {column(log, QStringLiteral("Priority"), QStringLiteral("Prio")),
                               column(log, QStringLiteral("AlarmTime"), QStringLiteral("Time")),
                               column(log, QStringLiteral("Text"), QStringLiteral("Text")),
                               column(log, QStringLiteral("Text"), QStringLiteral("Partner text"), Constants::Partner)});
}

QSharedPointer<AlarmInstance> alarm(const MsgLoggingProducer* log, const AlarmSpec& spec,
                                    const QVariantMap& displayValues)
{
    const QSharedPointer<AlarmInstance> result = ModelTestAlarms::make(log, spec);
    // Display values are set after make has built the alarm, so the spec's own values are already
    // in place.
    for (auto it = displayValues.constBegin(); it != displayValues.constEnd(); ++it)
        result->setProperty(it.key(), it.value(), Qt::DisplayRole, false);
    return result;
}

AlarmMap batch(const QList<QSharedPointer<AlarmInstance>>& alarms)
{
    AlarmMap result;
    // The key comes from the alarm itself, so alarms of one batch need distinct identities to stay
    // apart.
    for (const QSharedPointer<AlarmInstance>& alarm : alarms)
        result.insert(alarm->getIdent(), alarm);
    return result;
}

void feed(const AlarmsProxyModel& proxy, const QList<QSharedPointer<AlarmInstance>>& alarms)
{
    // The batch goes to the source model, not to the proxy, so the rows seen afterwards have
    // passed through the proxy.
    proxy.getAlarmsModel()->updateAlarms(batch(alarms), false);
}

QStringList rows(const AlarmsProxyModel& proxy)
{
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names << ModelTestAlarms::name(proxy.getAlarmAtRow(proxy.index(row, 0)));
    return names;
}

bool allSourcesGone()
{
    QVector<QWeakPointer<AbstractAlarmSource>>& sources = AbstractAlarmSource::getAllInstances();
    // Walks backwards so that a removal does not shift the entries still to be visited. The list
    // is a reference to the shared registry, so the removals last beyond this call.
    for (int index = sources.size() - 1; index >= 0; --index) {
        if (!sources.at(index).toStrongRef())
            sources.remove(index);
    }
    return sources.isEmpty() && sim::queryConnectionCount() == 0;
}
}
