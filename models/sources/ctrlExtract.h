#ifndef CTRLEXTRACT_H
#define CTRLEXTRACT_H

#include "AlarmInstance.h"

#include <ErrClass.h>
#include <Variable.h>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class DpHLGroup;
class DpMsgAnswer;
class DynVar;
class QueryBuilder;

// Decoding of the platform's answer values. The alert query answers are tables: row 0
// the header, then one row per alert with the alert time (carrying the alarm's
// identity) in column 1 and, from column 2 on, one value per property of the
// builder's query property list that has an alert attribute. The functions keep no
// state; they run on the decoding threads and log through the builder.
namespace ctrlExtract {

// The alarms of every group of a first answer; the errors the groups carry are
// appended to errors, and the groups' items are decoded all the same.
AlarmMap parseAnswer(const QSharedPointer<QueryBuilder>& builder, DpMsgAnswer& answer, QVector<ErrClass>& errors);
// The alarms of one change group; the group's own error is not looked at.
AlarmMap parseGroup(const QSharedPointer<QueryBuilder>& builder, DpHLGroup& group);
// Decodes one item value into alarms; false for a value that is no result table.
bool parseVariablePtr(const QSharedPointer<QueryBuilder>& builder, VariablePtr value, AlarmMap& alarms);
// Decodes every data row of a table into alarms; a later row replaces an alarm of the
// same identity.
void parseDynDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* table, AlarmMap& alarms);
// The alarm of one row; null when the row has no alert time. A row shorter than the
// properties need is read as far as it goes.
QSharedPointer<AlarmInstance> parseDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* row);

namespace convert {

// The text of each error followed by "; ".
QString convertErrorsToString(const QVector<ErrClass>& errors);

// Appends the numbers of a dynamic array of unsigned integers to list, in array
// order. False for a null value, a value that is no such array, or an item that is
// null or no unsigned integer; the numbers appended before that item stay in list.
// The list is not cleared first.
bool convertVariableToUnsignedIntList(const Variable* value, QList<unsigned int>& list);

} // namespace convert
} // namespace ctrlExtract

#endif // CTRLEXTRACT_H
