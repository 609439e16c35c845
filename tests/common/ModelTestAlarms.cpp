/*
 * Builds alarms from plain specs without going through the simulated store, and names them briefly
 * for comparisons. A spec's element, second and index become the ident, which serves as the
 * alarm's identity, as its key in a batch and, built from the partner values, as the link to its
 * other half.
 */
#include "ModelTestAlarms.h"

#include "PropertyId.h"
#include "Sim.h"

namespace ModelTestAlarms
{
AlarmIdent ident(const QString& dpe, int second, int index)
{
    // Seconds count from 1970, so second 5 is 00:00:05 UTC on the first day.
    return AlarmIdent(sim::id(dpe + QStringLiteral(":_alert_hdl..")), QDateTime::fromSecsSinceEpoch(second), index);
}

QSharedPointer<AlarmInstance> make(const MsgLoggingProducer* producer, const AlarmSpec& spec)
{
    QSharedPointer<AlarmInstance> alarm(
        new AlarmInstance(producer, ident(spec.dpe, spec.second, spec.index), Constants::Online));
    // The direction is set in two roles: the edit role holds the flag, the display role the text.
    alarm->setProperty(PropertyId::Direction, spec.came, Qt::EditRole, false);
    alarm->setProperty(PropertyId::Direction, spec.came ? "CAME" : "WENT", Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::AckState, spec.ackState, Qt::EditRole, false);
    alarm->setProperty(PropertyId::Ackable, spec.ackable, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::AckType, spec.ackType, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Obsolete, spec.obsolete, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Sum, spec.sum, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Destination, spec.destination, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Priority, spec.priority, Qt::DisplayRole, false);
    if (!spec.color.isEmpty())
        alarm->setProperty(PropertyId::AlertColor, spec.color, Qt::DisplayRole, false);
    if (!spec.foreColor.isEmpty())
        alarm->setProperty(PropertyId::AlertForeColor, spec.foreColor, Qt::DisplayRole, false);
    // A negative second means no partner; 0 is a real one. The partner always has the alarm's own
    // element.
    if (spec.partnerSecond >= 0)
        alarm->setPartnerIdent(ident(spec.dpe, spec.partnerSecond, spec.partnerIndex));
    return alarm;
}

AlarmMap batch(const MsgLoggingProducer* producer, const QList<AlarmSpec>& specs)
{
    AlarmMap alarms;
    for (const AlarmSpec& spec : specs) {
        const QSharedPointer<AlarmInstance> alarm = make(producer, spec);
        alarms.insert(alarm->getIdent(), alarm);
    }
    return alarms;
}

QString name(const QSharedPointer<AlarmInstance>& alarm)
{
    const AlarmIdent& id = alarm->getIdent();
    // The index is left out, so alarms of one element and second that differ only in it get the
    // same name.
    return id.getDataPointName(Qt::DisplayRole).toString() + id.getElementName(Qt::DisplayRole).toString() +
           QLatin1Char('@') + QString::number(id.getTime(Qt::EditRole).toDateTime().toSecsSinceEpoch());
}
}
