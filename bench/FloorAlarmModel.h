#ifndef FLOORALARMMODEL_H
#define FLOORALARMMODEL_H

#include "AlarmInstance.h"
#include "QuickCellFilter.h"

#include <QAbstractTableModel>
#include <QVector>

// The least any alarm table has to do: the same map inserts by identity and one
// model signal per batch, with no proxy and no view. The sort keys of a row (its text
// and time) are taken when the row is set, so that a new sort order only compares them.
class FloorAlarmModel : public QAbstractTableModel
{
public:
    explicit FloorAlarmModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void apply(const AlarmMap& alarms);
    // Orders the rows by their keys, text ascending, then time descending; one layout signal.
    void sortByText();
    // Counts the rows whose cells match the filter; one layout signal.
    int applyQuickFilter(const QuickCellFilter& filter);

private:
    struct SortKey
    {
        QString text;
        qint64 time = 0;
    };

    static SortKey keyOf(const AlarmInstance& alarm);

    AlarmMap m_alarms;
    QVector<QSharedPointer<AlarmInstance>> m_rows;
    // The sort keys of the rows, in row order.
    QVector<SortKey> m_keys;
};

#endif // FLOORALARMMODEL_H
