#ifndef BASELINEROWFILTERPROXY_H
#define BASELINEROWFILTERPROXY_H

#include <QSortFilterProxyModel>

#include <functional>

// A plain filtering proxy whose rows are the source rows a predicate accepts, in
// source order. The fair baseline counts with them (one per filter whose alarms are
// counted) and stands them in for grouping (one per system, over the sorting proxy).
class BaselineRowFilterProxy : public QSortFilterProxyModel
{
public:
    // Whether the row of the source model is accepted.
    typedef std::function<bool(const QAbstractItemModel& source, int row)> Predicate;

    explicit BaselineRowFilterProxy(const Predicate& accepts, QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    Predicate m_accepts;
};

#endif // BASELINEROWFILTERPROXY_H
