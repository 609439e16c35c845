#ifndef BASELINEALARMTABLE_H
#define BASELINEALARMTABLE_H

#include "AlarmInstance.h"
#include "BaselineProxyModel.h"
#include "BaselineRowFilterProxy.h"

#include <QMap>
#include <QStandardItemModel>

#include <memory>
#include <vector>

// The alarm table as a developer would build it without the alarm models: one
// QStandardItemModel row of cell texts per alarm, found again through a map by
// identity, under a sorting and filtering proxy.
//
// The fair table also does the rest of what the alarm chain does for a view: four
// filtering proxies over the item model count the alarms of the view's structured
// filter and of the three saved filters, and one filtering proxy per system over the
// sorting proxy stands in for the grouping by system. All of them are read when the
// table settles.
class BaselineAlarmTable
{
public:
    explicit BaselineAlarmTable(bool fair = false);

    // The first fill: rows first, then the proxies are attached and the view's proxy sorts once.
    void load(const AlarmMap& alarms);
    // A batch: known identities have their cells set, new ones are appended.
    void apply(const AlarmMap& alarms);
    // Sorting by text ascending, then time descending.
    void sortByText();
    void setQuickFilter(const QString& text);
    // The proxies map their rows again when they are first asked for after an
    // invalidation; the total of the rows they show.
    int settle() const;

private:
    void setCells(int row, const AlarmInstance& alarm);
    QList<QStandardItem*> newRow(const AlarmInstance& alarm) const;
    void buildFairProxies();

    const bool m_fair;
    QStandardItemModel m_model;
    BaselineProxyModel m_proxy;
    QMap<AlarmIdent, QStandardItem*> m_firstCells;
    // Counting proxies over m_model, system proxies over m_proxy.
    std::vector<std::unique_ptr<BaselineRowFilterProxy>> m_counting;
    std::vector<std::unique_ptr<BaselineRowFilterProxy>> m_systems;
};

#endif // BASELINEALARMTABLE_H
