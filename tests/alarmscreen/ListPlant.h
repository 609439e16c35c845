#ifndef LISTPLANT_H
#define LISTPLANT_H

#include <QByteArray>
#include <QStringList>

// The plant of the screen tests on data point lists: four systems, the own one and two
// more with alarms, and a fourth without any, not connected at first; the alarms of
// the data points p1 and p2 (Sys1), q2 (Sys2) and r3 (Sys3). The live screen has the
// built-in panel with its source part (live or history from the value archive) and the
// pause controls; the screen of the own system connects Sys1 alone; the filter screen
// has the test plug-in's panel, whose structured filter part edits "Priority".
class ListPlant
{
public:
    // The project description (tools/README.md).
    static QByteArray project();
    // The data point list of the tests: the two alarms of p1 and the two of q2.
    static QStringList dataPointList();
};

#endif // LISTPLANT_H
