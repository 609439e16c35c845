#ifndef FILTERCONFIGHOTLINK_H
#define FILTERCONFIGHOTLINK_H

#include "HotLinkWaitForAnswer.h"
#include "MsgLoggingProducer.h"

#include <QList>
#include <QPointer>

class FilterStatisticsTab;
class Variable;

// The answer object of a filter statistics tab's connection to its set data point:
// hands the set name, the basic configuration data point name and the layout JSON
// to the tab. It belongs to the platform once handed over; values that arrive after
// the tab is gone are dropped. It logs into a buffer of its own.
class FilterConfigHotLink : public HotLinkWaitForAnswer, public MsgLoggingProducer
{
public:
    explicit FilterConfigHotLink(FilterStatisticsTab* tab);
    ~FilterConfigHotLink() override;

    void hotLinkCallBack(DpMsgAnswer& answer) override;
    void hotLinkCallBack(DpHLGroup& group) override;
    // Expects the three values of the set data point in element order.
    void parseVarList(const QList<Variable*>& values);

    QPointer<FilterStatisticsTab> m_tab;
};

#endif // FILTERCONFIGHOTLINK_H
