#ifndef OURSALARMCHAIN_H
#define OURSALARMCHAIN_H

#include "AlarmsProxyModel.h"
#include "FilterStatistics.h"

#include <QList>
#include <memory>

class AlarmsModel;

// The alarm models as a view uses them: the shared live alarm model, the view's proxy
// with two sorting columns, a structured filter with one include and one exclude rule
// set and a quick filter, three filter statistics of saved filters on the model, and
// the grouping chain with one grouping level behind the proxy.
class OursAlarmChain
{
public:
    // False when the chain could not be built (the reason on stderr).
    bool build(const MsgLoggingProducer* log, const ProxyModelConfiguration& configuration);
    ~OursAlarmChain();

    // Feeds a batch as the live source does, through the model's update entry point.
    void apply(const AlarmMap& alarms);
    void sortByText();
    void setQuickFilter(const QString& text);
    // Asks for the rows of every group, as a view with expanded groups does: the
    // sorting proxy maps (and sorts) the rows of a group when they are first asked for.
    int settle() const;
    QSharedPointer<AlarmsModel> model() const;

private:
    QuickCellFilter quickFilter(const QString& text) const;

    const MsgLoggingProducer* m_log = nullptr;
    std::unique_ptr<AlarmsProxyModel> m_proxy;
    QList<FilterStatistics*> m_statistics;
};

#endif // OURSALARMCHAIN_H
