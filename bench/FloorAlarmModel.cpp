/*
 * Shows alarms as table rows and makes each cell text only when it is asked for. The rows, their
 * sort keys and the row number stored in each alarm describe the same order, so apply and
 * sortByText change them together. A map by identity finds the alarm that a batch replaces.
 */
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

// Keeps the given alarm objects themselves and sets their rows, so a caller should pass copies it
// does not use elsewhere.
void FloorAlarmModel::apply(const AlarmMap& alarms)
{
    int appended = 0;
    // Counted first because beginInsertRows needs the final range before any row is added.
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        if (!m_alarms.contains(it.key()))
            ++appended;
    }
    if (appended > 0)
        beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + appended - 1);
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        const QSharedPointer<AlarmInstance> existing = m_alarms.value(it.key());
        if (existing) {
            // The new object takes over the row of the one it replaces.
            it.value()->setRow(existing->getRow());
            m_rows[existing->getRow()] = it.value();
            m_keys[existing->getRow()] = keyOf(*it.value());
        } else {
            it.value()->setRow(m_rows.size());
            m_rows.append(it.value());
            m_keys.append(keyOf(*it.value()));
        }
        m_alarms.insert(it.key(), it.value());
    }
    if (appended > 0)
        endInsertRows();
    else if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, BenchColumns::all().size() - 1));
}

// Keys are made once per alarm, so sorting need not build texts for every comparison.
FloorAlarmModel::SortKey FloorAlarmModel::keyOf(const AlarmInstance& alarm)
{
    SortKey key;
    key.text = BenchColumns::cellText(alarm, BenchColumns::textColumn());
    key.time = alarm.getIdent().getTimeMSecs();
    return key;
}

void FloorAlarmModel::sortByText()
{
    emit layoutAboutToBeChanged();
    // Sorts row numbers, not alarms: an order of 2, 0, 1 means old row 2 becomes row 0.
    QVector<int> order(m_rows.size());
    for (int row = 0; row < order.size(); ++row)
        order[row] = row;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const SortKey& left = m_keys.at(a);
        const SortKey& right = m_keys.at(b);
        const int byText = left.text.compare(right.text);
        if (byText != 0)
            return byText < 0;
        // Swapped sides put the later time first.
        return right.time < left.time;
    });
    QVector<QSharedPointer<AlarmInstance>> rows;
    QVector<SortKey> keys;
    rows.reserve(order.size());
    keys.reserve(order.size());
    for (int row = 0; row < order.size(); ++row) {
        rows.append(m_rows.at(order.at(row)));
        keys.append(m_keys.at(order.at(row)));
        rows.last()->setRow(row);
    }
    m_rows.swap(rows);
    m_keys.swap(keys);
    emit layoutChanged();
}

// Only counts the matching alarms; no row is hidden or moved.
int FloorAlarmModel::applyQuickFilter(const QuickCellFilter& filter)
{
    emit layoutAboutToBeChanged();
    int matching = 0;
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_rows)) {
        for (int column = 0; column < BenchColumns::all().size(); ++column) {
            if (filter.matches(BenchColumns::cellText(*alarm, column))) {
                ++matching;
                // One matching cell is enough, so an alarm counts once.
                break;
            }
        }
    }
    emit layoutChanged();
    return matching;
}
