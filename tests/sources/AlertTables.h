#ifndef ALERTTABLES_H
#define ALERTTABLES_H

#include "DpIdentifier.h"
#include "Variable.h"

#include <QList>

class DynVar;

// Alert query answer tables as the platform sends them: row 0 a header, then per
// alert the config name, the alert time (an extended time carrying the alert handling
// config of the element and the alert index) and one any-type cell per attribute.
namespace AlertTables
{
// A row of the alert of the element (system, data point, element) at the time; each
// value is wrapped in an any-type cell (a null value gives an empty cell).
DynVar* row(const DpIdentifier& element, qint64 seconds, int index, const QList<Variable*>& values);
// A table of the rows, after a header row.
DynVar* table(const QList<DynVar*>& rows);
}

#endif // ALERTTABLES_H
