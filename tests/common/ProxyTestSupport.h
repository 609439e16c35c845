#ifndef PROXYTESTSUPPORT_H
#define PROXYTESTSUPPORT_H

#include "ModelTestAlarms.h"

#include "AlarmsModelColumn.h"
#include "AlarmsProxyModel.h"
#include "ProxyModelConfiguration.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

class AlarmsModel;

// Building blocks of the proxy model tests: column definitions and configurations,
// alarms with further display values, and the rows a proxy shows.
namespace ProxyTestSupport
{
// A visible column of the alarm's own value, or of the half the source names.
QSharedPointer<AlarmsModelColumn> column(const MsgLoggingProducer* log, const QString& id, const QString& title,
                                         Constants::ValueSource source = Constants::This,
                                         Constants::ColumnVisibility visibility = Constants::VisibleAlways);
// A styling source: the property id of a half of the pair.
QSharedPointer<AlarmsModelColumn> styling(const MsgLoggingProducer* log, const QString& id,
                                          Constants::ValueSource source = Constants::This);
ProxyModelConfiguration configuration(const MsgLoggingProducer* log,
                                      const QList<QSharedPointer<AlarmsModelColumn>>& columns);
// The columns most tests use: Priority "Prio", AlarmTime "Time", Text "Text",
// the partner's Text "Partner text".
ProxyModelConfiguration standardConfiguration(const MsgLoggingProducer* log);

// An alarm of the spec with further values of the display role.
QSharedPointer<AlarmInstance> alarm(const MsgLoggingProducer* log, const AlarmSpec& spec,
                                    const QVariantMap& displayValues = QVariantMap());
AlarmMap batch(const QList<QSharedPointer<AlarmInstance>>& alarms);
// Processes the batch in the proxy's alarm model at once.
void feed(const AlarmsProxyModel& proxy, const QList<QSharedPointer<AlarmInstance>>& alarms);

// "<element>@<second>" of every row of the proxy, top to bottom.
QStringList rows(const AlarmsProxyModel& proxy);

// Forgets the registered sources that are gone; true when none is left and no
// alert query connection is open: every model and source went with its last view.
bool allSourcesGone();
}

#endif // PROXYTESTSUPPORT_H
