#include "FloorAlarmModel.h"

#include "BenchColumns.h"
#include "PropertyId.h"

#include <algorithm>

FloorAlarmModel::FloorAlarmModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int FloorAlarmModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int FloorAlarmModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : BenchColumns::all().size();
}

QVariant FloorAlarmModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return BenchColumns::cellText(*m_rows.at(index.row()), index.column());
}

void FloorAlarmModel::apply(const AlarmMap& alarms)
{
    int appended = 0;
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        if (!m_alarms.contains(it.key()))
            ++appended;
    }
    if (appended > 0)
        beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + appended - 1);
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        const QSharedPointer<AlarmInstance> existing = m_alarms.value(it.key());
        if (existing) {
            it.value()->setRow(existing->getRow());
            m_rows[existing->getRow()] = it.value();
        } else {
            it.value()->setRow(m_rows.size());
            m_rows.append(it.value());
        }
        m_alarms.insert(it.key(), it.value());
    }
    if (appended > 0)
        endInsertRows();
    else if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, BenchColumns::all().size() - 1));
}

void FloorAlarmModel::sortByText()
{
    emit layoutAboutToBeChanged();
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const QSharedPointer<AlarmInstance>& a, const QSharedPointer<AlarmInstance>& b) {
                         const int order = BenchColumns::cellText(*a, BenchColumns::textColumn())
                                               .compare(BenchColumns::cellText(*b, BenchColumns::textColumn()));
                         if (order != 0)
                             return order < 0;
                         return b->getIdent().getTime(Qt::EditRole).toDateTime() <
                                a->getIdent().getTime(Qt::EditRole).toDateTime();
                     });
    for (int row = 0; row < m_rows.size(); ++row)
        m_rows.at(row)->setRow(row);
    emit layoutChanged();
}

int FloorAlarmModel::applyQuickFilter(const QuickCellFilter& filter)
{
    emit layoutAboutToBeChanged();
    int matching = 0;
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_rows)) {
        for (int column = 0; column < BenchColumns::all().size(); ++column) {
            if (filter.matches(BenchColumns::cellText(*alarm, column))) {
                ++matching;
                break;
            }
        }
    }
    emit layoutChanged();
    return matching;
}
