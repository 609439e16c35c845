/*
 * Copies alarms into the cells of an item model and reads them back through sorting and filtering
 * proxies. load fills the rows and attaches the proxies; apply then updates cells in place or
 * appends rows, finding a known row through the pointer to its first cell. The proxies see only
 * what the cells hold, so newRow and setCells both go through setExtraData to keep the hidden keys
 * in step with the texts.
 */
#include "BaselineAlarmTable.h"

#include "BenchAlarms.h"
#include "BenchColumns.h"
#include "PropertyId.h"

namespace
{
// The abbreviation, which no column shows, is kept beside the text for a saved filter.
const int AbbreviationRole = Qt::UserRole + 1;

// The sort key of a cell: numbers and times as numbers, texts as they are.
QVariant sortKey(const AlarmInstance& alarm, int column)
{
    // As text, 100 would sort before 20, so the key is a number.
    if (column == BenchColumns::priorityColumn())
        return alarm.getProperty(PropertyId::Priority, Qt::DisplayRole, false).toLongLong();
    if (column == BenchColumns::timeColumn())
        return alarm.getProperty(PropertyId::AlarmTime, Qt::EditRole, false).toDateTime().toMSecsSinceEpoch();
    if (column == BenchColumns::textColumn())
        return BenchColumns::cellText(alarm, column);
    // Columns without a key compare as equal in the proxy, so a new sort column needs its own case
    // here.
    return QVariant();
}

void setExtraData(QStandardItem* item, const AlarmInstance& alarm, int column)
{
    const QVariant key = sortKey(alarm, column);
    if (key.isValid())
        item->setData(key, Qt::UserRole);
    if (column == BenchColumns::textColumn())
        item->setData(alarm.getProperty(PropertyId::Abbreviation, Qt::DisplayRole, false).toString(), AbbreviationRole);
}

int priorityOf(const QAbstractItemModel& source, int row)
{
    return source.index(row, BenchColumns::priorityColumn()).data().toInt();
}

QString textOf(const QAbstractItemModel& source, int row)
{
    return source.index(row, BenchColumns::textColumn()).data().toString();
}
}

BaselineAlarmTable::BaselineAlarmTable(bool fair)
    : m_fair(fair)
{
    m_model.setColumnCount(BenchColumns::all().size());
    // The flag is true for ascending: the highest priority comes first and, within it, the oldest
    // alarm.
    m_proxy.setSortKeys({{BenchColumns::priorityColumn(), false}, {BenchColumns::timeColumn(), true}});
    // The structured filter: priorities above 30, no maintenance texts.
    m_proxy.setRowFilter(BenchColumns::priorityColumn(), QRegularExpression(QStringLiteral("^(?:[4-9]\\d|\\d{3,})$")),
                         BenchColumns::textColumn(), QRegularExpression(QStringLiteral("maintenance")));
    m_proxy.setQuickFilter(QRegularExpression(QStringLiteral("pump"), QRegularExpression::CaseInsensitiveOption));
}

// The counting proxies read the item model directly, so a quick filter does not change their
// counts. The system proxies read the sorting proxy and show only what it lets through, in its
// order. Both lists are declared after the two models, so they are destroyed before the models
// they read.
void BaselineAlarmTable::buildFairProxies()
{
    const QVector<BaselineRowFilterProxy::Predicate> counted{
        // The view's structured filter, as the view's statistics count it.
        [](const QAbstractItemModel& source, int row) {
            return priorityOf(source, row) > 30 && !textOf(source, row).contains(QLatin1String("maintenance"));
        },
        // The three saved filters.
        [](const QAbstractItemModel& source, int row) { return priorityOf(source, row) > 60; },
        [](const QAbstractItemModel& source, int row) {
            return textOf(source, row).startsWith(QLatin1String("Pressure"));
        },
        [](const QAbstractItemModel& source, int row) {
            const QModelIndex text = source.index(row, BenchColumns::textColumn());
            return text.data(AbbreviationRole).toString().startsWith(QLatin1Char('H')) &&
                   !text.data().toString().contains(QLatin1String("station"));
        }};
    for (const BaselineRowFilterProxy::Predicate& predicate : counted) {
        m_counting.emplace_back(new BaselineRowFilterProxy(predicate));
        m_counting.back()->setSourceModel(&m_model);
    }
    for (const QString& system : BenchAlarms::systemNames()) {
        // The name is captured by value because the predicate outlives the loop variable.
        m_systems.emplace_back(new BaselineRowFilterProxy([system](const QAbstractItemModel& source, int row) {
            return source.index(row, BenchColumns::systemColumn()).data().toString() == system;
        }));
        m_systems.back()->setSourceModel(&m_proxy);
    }
}

// The items have no owner until the caller appends them to the model, which then deletes them.
// There is one for each column, so setCells can fetch them without a null check.
QList<QStandardItem*> BaselineAlarmTable::newRow(const AlarmInstance& alarm) const
{
    QList<QStandardItem*> items;
    for (int column = 0; column < BenchColumns::all().size(); ++column) {
        QStandardItem* item = new QStandardItem(BenchColumns::cellText(alarm, column));
        setExtraData(item, alarm, column);
        items.append(item);
    }
    return items;
}

void BaselineAlarmTable::setCells(int row, const AlarmInstance& alarm)
{
    for (int column = 0; column < BenchColumns::all().size(); ++column) {
        QStandardItem* item = m_model.item(row, column);
        item->setText(BenchColumns::cellText(alarm, column));
        setExtraData(item, alarm, column);
    }
}

// Expects an empty table, since it does not look for known identities. Attaching the proxies last
// spares them a reaction to every appended row.
void BaselineAlarmTable::load(const AlarmMap& alarms)
{
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        const QList<QStandardItem*> items = newRow(*it.value());
        m_model.appendRow(items);
        m_firstCells.insert(it.key(), items.first());
    }
    m_proxy.setSourceModel(&m_model);
    // The column number only switches sorting on; lessThan goes by the sort keys and their own
    // direction flags.
    m_proxy.sort(0);
    if (m_fair)
        buildFairProxies();
}

void BaselineAlarmTable::apply(const AlarmMap& alarms)
{
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
        // An unknown identity gives a null pointer. For a known one the cell itself tells its
        // current row, so no row numbers are stored.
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
    // The setter only stores the keys; dropping the mapping makes the proxy sort again with them.
    m_proxy.invalidate();
}

void BaselineAlarmTable::setQuickFilter(const QString& text)
{
    // Escaping makes the text literal: the dot in "pump001.level" matches only a dot. An empty
    // text gives an empty pattern, which the proxy takes as no quick filter.
    m_proxy.setQuickFilter(
        QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption));
    m_proxy.invalidate();
}

int BaselineAlarmTable::settle() const
{
    // Asking for the row count forces a dropped mapping to be rebuilt. An alarm counts once for
    // each proxy that shows it.
    int rows = m_proxy.rowCount();
    for (const std::unique_ptr<BaselineRowFilterProxy>& counting : m_counting)
        rows += counting->rowCount();
    for (const std::unique_ptr<BaselineRowFilterProxy>& system : m_systems)
        rows += system->rowCount();
    return rows;
}
