#ifndef MODELTESTALARMS_H
#define MODELTESTALARMS_H

#include "AlarmInstance.h"

#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

class MsgLoggingProducer;

// The part of an alert the model's analysis reads, with the values of a came alarm
// that waits for its acknowledgement by default.
struct AlarmSpec
{
    QString dpe = QStringLiteral("pump.a");
    int second = 0;
    int index = 0;
    bool came = true;
    int ackState = 0;
    bool ackable = true;
    int ackType = 2;
    bool obsolete = false;
    bool sum = false;
    int destination = 1;
    int priority = 0;
    QString color;
    QString foreColor;
    // The partner's time in seconds; none when negative.
    int partnerSecond = -1;
    int partnerIndex = 0;

    AlarmSpec& at(int s) { second = s; return *this; }
    AlarmSpec& of(const QString& element) { dpe = element; return *this; }
    AlarmSpec& went() { came = false; return *this; }
    AlarmSpec& acknowledged() { ackState = 2; ackable = false; return *this; }
    AlarmSpec& deletedWhenAcknowledged() { ackType = 0; return *this; }
    AlarmSpec& partner(int s, int i = 0) { partnerSecond = s; partnerIndex = i; return *this; }
    AlarmSpec& colors(const QString& back, const QString& fore = QString()) { color = back; foreColor = fore; return *this; }
    AlarmSpec& prio(int p) { priority = p; return *this; }
};

Q_DECLARE_METATYPE(AlarmSpec)
Q_DECLARE_METATYPE(QList<AlarmSpec>)

namespace ModelTestAlarms
{
// The identity of the alert of the element at the second.
AlarmIdent ident(const QString& dpe, int second, int index = 0);
QSharedPointer<AlarmInstance> make(const MsgLoggingProducer* producer, const AlarmSpec& spec);
AlarmMap batch(const MsgLoggingProducer* producer, const QList<AlarmSpec>& specs);
// "<element>@<second>" of an alarm, as the tests name alarms.
QString name(const QSharedPointer<AlarmInstance>& alarm);
}

#endif // MODELTESTALARMS_H
