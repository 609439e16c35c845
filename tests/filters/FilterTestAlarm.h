#ifndef FILTERTESTALARM_H
#define FILTERTESTALARM_H

#include "Constants.h"

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class AlarmInstance;
class MsgLoggingProducer;

// An alarm for the filter tests with the given display values (current
// values, and previous values under the keys of previous) in a source mode.
QSharedPointer<AlarmInstance> filterTestAlarm(const MsgLoggingProducer* producer, Constants::SourceMode mode,
                                              const QVariantMap& values, const QVariantMap& previous = QVariantMap());

#endif // FILTERTESTALARM_H
