/*
 * Declares a value processor that turns the last time of one statistics type into text or a
 * variant; the statistics come with each call and may be null.
 */
#ifndef FILTERSTATISTICSVALUETIME_H
#define FILTERSTATISTICSVALUETIME_H

#include "FilterStatisticsValue.h"

// The latest alarm time of one statistics type.
class FilterStatisticsValueTime : public FilterStatisticsValue
{
public:
    explicit FilterStatisticsValueTime(FilterStatistics::StatisticsType type);

    QString getString(const FilterStatistics* statistics) const override;
    QVariant getAsVariant(const FilterStatistics* statistics) const override;
    bool isChanged(const FilterStatistics* statistics) override;
};

#endif // FILTERSTATISTICSVALUETIME_H
