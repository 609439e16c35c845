#ifndef TREEVIEWITEMDELEGATE_H
#define TREEVIEWITEMDELEGATE_H

#include <QModelIndex>
#include <QStyledItemDelegate>

// The item delegate of the alarm table: it can impose one row height, draw a strong
// border around every cell, and strikes through the cells of alarms whose data point
// element no longer exists.
class TreeViewItemDelegate : public QStyledItemDelegate
{
public:
    explicit TreeViewItemDelegate(QObject* parent);

    // Values below 1 mean the natural height; the view lays its rows out again.
    void setFixedHeight(int height);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    friend class ExtendedTreeView;

    mutable QModelIndex m_lastIndex;
    int m_fixedHeight;
    // Read and written by the view.
    bool m_strongCellBorder;
};

#endif // TREEVIEWITEMDELEGATE_H
