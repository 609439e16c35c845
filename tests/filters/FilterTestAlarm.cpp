/*
 * Builds an alarm for a test by writing two maps into it as display values, first the current
 * ones, then the previous ones; the last argument of setProperty() keeps the two apart.
 */
#include "FilterTestAlarm.h"

#include "AlarmInstance.h"

QSharedPointer<AlarmInstance> filterTestAlarm(const MsgLoggingProducer* producer, Constants::SourceMode mode,
                                              const QVariantMap& values, const QVariantMap& previous)
{
    QSharedPointer<AlarmInstance> alarm(new AlarmInstance(producer, mode));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        alarm->setProperty(it.key(), it.value(), Qt::DisplayRole, false);
    for (auto it = previous.constBegin(); it != previous.constEnd(); ++it)
        alarm->setProperty(it.key(), it.value(), Qt::DisplayRole, true);
    return alarm;
}
