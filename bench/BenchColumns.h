#ifndef BENCHCOLUMNS_H
#define BENCHCOLUMNS_H

#include "AlarmInstance.h"

#include <QString>
#include <QVector>

// The columns every table of the benchmark shows, and the cell texts of an alarm.
namespace BenchColumns
{
// Property identifier and title of each column, in column order.
const QVector<QPair<QString, QString>>& all();
// The column numbers of the two sort orders: priority descending then time ascending,
// and text ascending then time descending.
int priorityColumn();
int timeColumn();
int textColumn();
// The column of the system name, by which the chain groups.
int systemColumn();
QString cellText(const AlarmInstance& alarm, int column);
}

#endif // BENCHCOLUMNS_H
