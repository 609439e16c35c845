#ifndef BENCHPROCESS_H
#define BENCHPROCESS_H

#include <QVector>

// What every benchmark program does alike.
namespace BenchProcess
{
// Sets the environment before the application object exists: the local zone read
// once (without TZ the C library reads the zone file again for every local time
// conversion) and the offscreen platform unless one is named.
void prepareEnvironment();

// The median of the values; there must be at least one.
double median(QVector<double> values);
}

#endif // BENCHPROCESS_H
