/*
 * Declares a value processor that is bound to one statistics type at construction and receives the
 * statistics as an argument of each call, where null is accepted.
 */
#ifndef FILTERSTATISTICSVALUECOUNT_H
#define FILTERSTATISTICSVALUECOUNT_H

#include "FilterStatisticsValue.h"

// The number of alarms of one statistics type.
class FilterStatisticsValueCount : public FilterStatisticsValue
{
public:
    explicit FilterStatisticsValueCount(FilterStatistics::StatisticsType type);

    QString getString(const FilterStatistics* statistics) const override;
    QVariant getAsVariant(const FilterStatistics* statistics) const override;
    bool isChanged(const FilterStatistics* statistics) override;
};

#endif // FILTERSTATISTICSVALUECOUNT_H
