#include "BaselineAlarmTable.h"

#include "BenchColumns.h"
#include "PropertyId.h"

namespace
{
// The sort key of a cell: numbers and times as numbers, texts as they are.
QVariant sortKey(const AlarmInstance& alarm, int column)
{
    if (column == BenchColumns::priorityColumn())
        return alarm.getProperty(PropertyId::Priority, Qt::DisplayRole, false).toLongLong();
    if (column == BenchColumns::timeColumn())
        return alarm.getProperty(PropertyId::AlarmTime, Qt::EditRole, false).toDateTime().toMSecsSinceEpoch();
    if (column == BenchColumns::textColumn())
        return BenchColumns::cellText(alarm, column);
    return QVariant();
}
}

BaselineAlarmTable::BaselineAlarmTable()
{
    m_model.setColumnCount(BenchColumns::all().size());
    m_proxy.setSortKeys({{BenchColumns::priorityColumn(), false}, {BenchColumns::timeColumn(), true}});
    // The structured filter: priorities above 30, no maintenance texts.
    m_proxy.setRowFilter(BenchColumns::priorityColumn(), QRegularExpression(QStringLiteral("^(?:[4-9]\\d|\\d{3,})$")),
                         BenchColumns::textColumn(), QRegularExpression(QStringLiteral("maintenance")));
    m_proxy.setQuickFilter(QRegularExpression(QStringLiteral("pump"), QRegularExpression::CaseInsensitiveOption));
}

QList<QStandardItem*> BaselineAlarmTable::newRow(const AlarmInstance& alarm) const
{
    QList<QStandardItem*> items;
    for (int column = 0; column < BenchColumns::all().size(); ++column) {
        QStandardItem* item = new QStandardItem(BenchColumns::cellText(alarm, column));
        const QVariant key = sortKey(alarm, column);
        if (key.isValid())
            item->setData(key, Qt::UserRole);
        items.append(item);
    }
    return items;
}

void BaselineAlarmTable::setCells(int row, const AlarmInstance& alarm)
{
    for (int column = 0; column < BenchColumns::all().size(); ++column) {
        QStandardItem* item = m_model.item(row, column);
        item->setText(BenchColumns::cellText(alarm, column));
        const QVariant key = sortKey(alarm, column);
        if (key.isValid())
            item->setData(key, Qt::UserRole);
    }
}

void BaselineAlarmTable::load(const AlarmMap& alarms)
{
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        const QList<QStandardItem*> items = newRow(*it.value());
        m_model.appendRow(items);
        m_firstCells.insert(it.key(), items.first());
    }
    m_proxy.setSourceModel(&m_model);
    m_proxy.sort(0);
}

void BaselineAlarmTable::apply(const AlarmMap& alarms)
{
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        QStandardItem* first = m_firstCells.value(it.key());
        if (first) {
            setCells(first->row(), *it.value());
            continue;
        }
        const QList<QStandardItem*> items = newRow(*it.value());
        m_model.appendRow(items);
        m_firstCells.insert(it.key(), items.first());
    }
}

void BaselineAlarmTable::sortByText()
{
    m_proxy.setSortKeys({{BenchColumns::textColumn(), true}, {BenchColumns::timeColumn(), false}});
    m_proxy.invalidate();
}

void BaselineAlarmTable::setQuickFilter(const QString& text)
{
    m_proxy.setQuickFilter(
        QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption));
    m_proxy.invalidate();
}
