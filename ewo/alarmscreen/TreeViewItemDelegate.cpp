/*
 * Draws table cells in the standard way and adds its lines on top of them. sizeHint remembers the
 * last index it was asked about, which setFixedHeight then uses to announce a changed height.
 */
#include "TreeViewItemDelegate.h"

#include <QPainter>

namespace {
// The role in which the alarm model answers whether the alarm's element still exists.
const int DpExistsRole = Qt::UserRole + 1;
}

TreeViewItemDelegate::TreeViewItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_fixedHeight(0), m_strongCellBorder(false)
{
}

void TreeViewItemDelegate::setFixedHeight(int height)
{
    m_fixedHeight = height;
    emit sizeHintChanged(m_lastIndex);
}

void TreeViewItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (m_strongCellBorder) {
        painter->save();
        painter->setPen(Qt::black);
        painter->drawRect(option.rect);
        painter->restore();
    }
    if (index.model()) {
        const QVariant exists = index.model()->data(index, DpExistsRole);
        // An invalid answer means the model says nothing about the element, so the cell is not
        // struck through.
        if (exists.isValid() && !exists.toBool()) {
            const QRect& rect = option.rect;
            // The line runs through the middle: top 20 and height 18 give 29.
            const int y = rect.top() + rect.height() / 2;
            painter->save();
            painter->drawLine(rect.left(), y, rect.right() + 1, y);
            painter->restore();
        }
    }
}

QSize TreeViewItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    m_lastIndex = index;
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width stays the natural one.
    if (m_fixedHeight >= 1)
        size.setHeight(m_fixedHeight);
    return size;
}
