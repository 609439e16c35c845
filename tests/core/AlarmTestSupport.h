#ifndef ALARMTESTSUPPORT_H
#define ALARMTESTSUPPORT_H

#include "AlarmInstance.h"
#include "AlarmsModel.h"

#include <QMap>
#include <QSharedPointer>
#include <QStringList>

class ExtTimeVar;
class MsgLoggingProducer;
class Variable;

// An alarm model that holds exactly the alarms a test gives it.
class TestAlarmsModel : public AlarmsModel
{
public:
    TestAlarmsModel() : AlarmsModel(AlarmModelConfiguration(nullptr), nullptr) {}

    void hold(const QSharedPointer<AlarmInstance>& alarm);
    void drop(const AlarmIdent& ident) { m_alarms.remove(ident); }

    int rowCount(const QModelIndex&) const override { return 0; }
    int columnCount(const QModelIndex&) const override { return 0; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
};

// Decodes one alert the way the answer decoder does: every attribute value is
// converted by its descriptor's converter, dates, directions and acknowledgement
// states also get their edit-role value, the partner identity comes from the partner
// time and index, and the derived properties are added for the live mode.
// The values are keyed by property identifier and deleted afterwards.
QSharedPointer<AlarmInstance> decodeAlert(const MsgLoggingProducer* producer, const ExtTimeVar& alertTime,
                                          QMap<QString, Variable*> values);

// The texts stored in the producer's log buffer, oldest first.
QStringList storedMessages(const MsgLoggingProducer& producer);

#endif // ALARMTESTSUPPORT_H
