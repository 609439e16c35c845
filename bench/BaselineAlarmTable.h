#ifndef BASELINEALARMTABLE_H
#define BASELINEALARMTABLE_H

#include "AlarmInstance.h"
#include "BaselineProxyModel.h"

#include <QMap>
#include <QStandardItemModel>

// The alarm table as a developer would build it without the alarm models: one
// QStandardItemModel row of cell texts per alarm, found again through a map by
// identity, under a sorting and filtering proxy.
class BaselineAlarmTable
{
public:
    BaselineAlarmTable();

    // The first fill: rows first, then the proxy is attached and sorts once.
    void load(const AlarmMap& alarms);
    // A batch: known identities have their cells set, new ones are appended.
    void apply(const AlarmMap& alarms);
    // Sorting by text ascending, then time descending.
    void sortByText();
    void setQuickFilter(const QString& text);
    // The proxy maps its rows again when they are first asked for after an invalidation.
    int settle() const { return m_proxy.rowCount(); }

private:
    void setCells(int row, const AlarmInstance& alarm);
    QList<QStandardItem*> newRow(const AlarmInstance& alarm) const;

    QStandardItemModel m_model;
    BaselineProxyModel m_proxy;
    QMap<AlarmIdent, QStandardItem*> m_firstCells;
};

#endif // BASELINEALARMTABLE_H
