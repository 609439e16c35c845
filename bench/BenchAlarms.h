#ifndef BENCHALARMS_H
#define BENCHALARMS_H

#include "AlarmInstance.h"

#include <QList>
#include <QString>
#include <QVector>

class MsgLoggingProducer;
class ProxyModelConfiguration;

// The synthetic alarms of the benchmark and the simulated plant they belong to.
//
// The alerts are written into the simulated platform's alert store and read back
// through a live alarm source, so that every alarm has exactly the properties the
// live answer decoder gives it. The batches (new alarms, went alarms, acknowledgements
// and changed values) are captured the same way, as the live connection delivers them.
namespace BenchAlarms
{
// The systems, in the order the views connect them.
QStringList systemNames();

// Builds the plant: three systems of 250 pumps with four alarmed elements each.
bool buildPlant();

// The alarms of the benchmark, every alarm a copy that belongs to no model.
struct Data
{
    // The alarms present before a scenario, in the order they were generated: the
    // first n of them are the alarms present for size n.
    QVector<QSharedPointer<AlarmInstance>> present;
    // 1,000 alarms that come now.
    AlarmMap fresh;
    // The went halves of 1,000 present alarms, with the came halves that now name them.
    AlarmMap went;
    // 1,000 present alarms, acknowledged.
    AlarmMap acknowledged;
    // 1,000 present alarms with a new value.
    AlarmMap changedValues;
};

// Generates the alerts for the largest size, lets a live source decode them and the
// batches, and empties the alert store again. False (with a message on stderr) when
// the platform did not deliver in time.
bool capture(const MsgLoggingProducer* log, const ProxyModelConfiguration& configuration, int largestSize,
             Data& data);

// Fresh copies that belong to no model: what the source hands a model.
AlarmMap copies(const AlarmMap& alarms);
AlarmMap copies(const QVector<QSharedPointer<AlarmInstance>>& alarms, int count);
}

#endif // BENCHALARMS_H
