#ifndef BASELINEPROXYMODEL_H
#define BASELINEPROXYMODEL_H

#include <QPair>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QVector>

// The proxy a developer would put over a plain item model: sorting by several
// columns (their sort keys stored under Qt::UserRole), an include and an exclude
// regular expression on one column each, and a quick filter expression tried on
// every column's display text.
class BaselineProxyModel : public QSortFilterProxyModel
{
public:
    explicit BaselineProxyModel(QObject* parent = nullptr);

    // Column and ascending flag, most significant first.
    void setSortKeys(const QVector<QPair<int, bool>>& keys) { m_sortKeys = keys; }
    void setRowFilter(int includeColumn, const QRegularExpression& include, int excludeColumn,
                      const QRegularExpression& exclude);
    void setQuickFilter(const QRegularExpression& quick) { m_quick = quick; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QVector<QPair<int, bool>> m_sortKeys;
    int m_includeColumn;
    int m_excludeColumn;
    QRegularExpression m_include;
    QRegularExpression m_exclude;
    QRegularExpression m_quick;
};

#endif // BASELINEPROXYMODEL_H
