#ifndef FILTERSTATISTICSVALUENAME_H
#define FILTERSTATISTICSVALUENAME_H

#include "FilterStatisticsValue.h"

// The statistics' name: the name of the filter they count.
class FilterStatisticsValueName : public FilterStatisticsValue
{
public:
    FilterStatisticsValueName();

    QString getString(const FilterStatistics* statistics) const override;
    QVariant getAsVariant(const FilterStatistics* statistics) const override;
    bool isChanged(const FilterStatistics* statistics) override;
};

#endif // FILTERSTATISTICSVALUENAME_H
