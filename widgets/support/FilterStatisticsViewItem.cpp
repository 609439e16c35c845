/*
 * Implements an empty model item: since it carries no state, cloning it is just constructing
 * another, which the caller then owns.
 */
#include "FilterStatisticsViewItem.h"

FilterStatisticsViewItem::FilterStatisticsViewItem() : QObject(nullptr), QStandardItem()
{
}

FilterStatisticsViewItem::~FilterStatisticsViewItem() = default;

int FilterStatisticsViewItem::type() const
{
    return QStandardItem::UserType + 1;
}

QVariant FilterStatisticsViewItem::data(int role) const
{
    Q_UNUSED(role)
    return QVariant();
}

QStandardItem* FilterStatisticsViewItem::clone() const
{
    return new FilterStatisticsViewItem();
}
