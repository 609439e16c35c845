/*
 * Sorts by a list of source columns and filters rows by an include, an exclude and a quick
 * expression. The setters only store their values, so a caller that changes them after the rows
 * are mapped must invalidate the proxy.
 */
#include "BaselineProxyModel.h"

// A column of -1 switches its expression off until setRowFilter names one.
BaselineProxyModel::BaselineProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_includeColumn(-1)
    , m_excludeColumn(-1)
{
}

void BaselineProxyModel::setRowFilter(int includeColumn, const QRegularExpression& include, int excludeColumn,
                                      const QRegularExpression& exclude)
{
    m_includeColumn = includeColumn;
    m_include = include;
    m_excludeColumn = excludeColumn;
    m_exclude = exclude;
}

bool BaselineProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QAbstractItemModel* source = sourceModel();
    for (const QPair<int, bool>& key : m_sortKeys) {
        const QVariant a = source->index(left.row(), key.first).data(Qt::UserRole);
        const QVariant b = source->index(right.row(), key.first).data(Qt::UserRole);
        int order = 0;
        // One string is enough to compare both as strings; otherwise both are compared as 64-bit
        // numbers.
        if (a.type() == QVariant::String || b.type() == QVariant::String) {
            order = a.toString().compare(b.toString());
        } else {
            const qlonglong x = a.toLongLong();
            const qlonglong y = b.toLongLong();
            order = x < y ? -1 : (y < x ? 1 : 0);
        }
        // With a descending key, 80 against 60 gives order 1 and so comes first.
        if (order != 0)
            return key.second ? order < 0 : order > 0;
    }
    // Equal keys fall back to the source row, which keeps the order definite.
    return left.row() < right.row();
}

bool BaselineProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (m_includeColumn >= 0 &&
        !m_include.match(source->index(sourceRow, m_includeColumn, sourceParent).data().toString()).hasMatch())
        return false;
    if (m_excludeColumn >= 0 &&
        m_exclude.match(source->index(sourceRow, m_excludeColumn, sourceParent).data().toString()).hasMatch())
        return false;
    // Without a quick filter the scan over all columns is skipped.
    if (m_quick.pattern().isEmpty())
        return true;
    for (int column = 0; column < source->columnCount(sourceParent); ++column) {
        if (m_quick.match(source->index(sourceRow, column, sourceParent).data().toString()).hasMatch())
            return true;
    }
    return false;
}
