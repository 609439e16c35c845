/*
 * Holds the one list of columns and makes the cell texts from it, so that the tables agree on what
 * they show. The column numbers returned below are positions in that list and must change with it.
 */
#include "BenchColumns.h"

#include "PropertyId.h"

namespace BenchColumns
{
const QVector<QPair<QString, QString>>& all()
{
    static const QVector<QPair<QString, QString>> columns{
        {PropertyId::Priority, QStringLiteral("Prio")},      {PropertyId::AlarmTime, QStringLiteral("Time")},
        {PropertyId::SystemName, QStringLiteral("System")},  {PropertyId::DpElement, QStringLiteral("Element")},
        {PropertyId::Text, QStringLiteral("Text")},          {PropertyId::Value, QStringLiteral("Value")},
        {PropertyId::AckStateSummary, QStringLiteral("Ack")}, {PropertyId::Comment, QStringLiteral("Comment")}};
    return columns;
}

int priorityColumn()
{
    return 0;
}

int timeColumn()
{
    return 1;
}

int textColumn()
{
    return 4;
}

int systemColumn()
{
    return 2;
}

QString cellText(const AlarmInstance& alarm, int column)
{
    // The column must be a valid position in the list, 0 to 7.
    return alarm.getProperty(Constants::This, all().at(column).first, Qt::DisplayRole, false).toString();
}
}
