#ifndef ORACLEROWS_H
#define ORACLEROWS_H

#include "DpIdentifier.h"
#include "converterOracle.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>

class AlarmInstance;
class AlarmSourceConfiguration;
class SourceAndFilter;

// Result rows of the relational archive as its stand-in driver serves them.
namespace OracleRows
{
// The element identifier as the archive packs it: system in bits 0-7 (its high
// part in bits 56-63), element in bits 8-23, data point in bits 24-55; as text,
// as the statement selects it.
QString packedElementId(const DpIdentifier& id);
// A result row of the 26 basic columns: an alert of the element (its name, type
// name and packed identifier; an empty identifier text stands for 0) at the UTC
// time with the index, a float value of 1.5, came, unacknowledged, priority 10
// and the text "'<text>'"; every other column NULL.
QVariantList archiveRow(const QDateTime& utcTime, int index, const QString& elementName, const QString& typeName,
                        const QString& elementId, const QString& text = QStringLiteral("Pump high"));
// The row time as the statement writes it.
QString archiveTime(const QDateTime& utcTime);
// Gives the alarm the properties of a row, each column of the items read as the
// result rows are. The row maps each column as the conditions name it (the
// item's criteria expression) to its raw value, a time as QDateTime (selected as
// text); a column missing from the row is NULL.
void convertColumns(const QVector<converterOracle::QueryItem>& items, const QMap<QString, QVariant>& row,
                    AlarmInstance& alarm);

// A relational-archive statement read against archive rows.
struct RowSelection
{
    // The conditions of the statement's alert query.
    QString conditions;
    // The statement limits its rows.
    bool rowLimit = false;
    // The rows that the conditions select, and those whose alarms the filter passes.
    QList<int> selected;
    QList<int> passed;
    // Why the statement could not be read; empty when it was.
    QString error;
};
// Prepares the statement for the request and reads it, with SQL's rules for
// NULL, against the rows: each maps a column as the conditions name it to its raw
// value, a missing one being NULL. alarmOfRow gives the alarm that a row becomes,
// read with the statement's result columns.
RowSelection selectRows(const AlarmSourceConfiguration& configuration, const SourceAndFilter& request,
                        const QVector<QMap<QString, QVariant>>& rows,
                        const std::function<QSharedPointer<AlarmInstance>(
                            int row, const QVector<converterOracle::QueryItem>& columns)>& alarmOfRow);
// Fails the test when the statement was not read, when it loses a row whose
// alarm the filter passes, when it does (not) limit its rows as rowLimit says,
// or, when exact, when it selects any other row.
void compareWithFilter(const RowSelection& selection, bool rowLimit, bool exact);
}

#endif // ORACLEROWS_H
