#ifndef FILTERSTATISTICSVIEWITEM_H
#define FILTERSTATISTICSVIEWITEM_H

#include <QObject>
#include <QStandardItem>
#include <QVariant>

// An item type of its own for standard item models; it holds no data.
class FilterStatisticsViewItem : public QObject, public QStandardItem
{
    Q_OBJECT

public:
    FilterStatisticsViewItem();
    ~FilterStatisticsViewItem() override;

    // One above QStandardItem::UserType.
    int type() const override;
    // Invalid for every role.
    QVariant data(int role = Qt::UserRole + 1) const override;
    QStandardItem* clone() const override;
};

#endif // FILTERSTATISTICSVIEWITEM_H
