#ifndef FLOORALARMMODEL_H
#define FLOORALARMMODEL_H

#include "AlarmInstance.h"
#include "QuickCellFilter.h"

#include <QAbstractTableModel>
#include <QVector>

// The least any alarm table has to do: the same map inserts by identity and one
// model signal per batch, with no proxy and no view.
class FloorAlarmModel : public QAbstractTableModel
{
public:
    explicit FloorAlarmModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void apply(const AlarmMap& alarms);
    // Orders the rows by text ascending, then time descending; one layout signal.
    void sortByText();
    // Counts the rows whose cells match the filter; one layout signal.
    int applyQuickFilter(const QuickCellFilter& filter);

private:
    AlarmMap m_alarms;
    QVector<QSharedPointer<AlarmInstance>> m_rows;
};

#endif // FLOORALARMMODEL_H
