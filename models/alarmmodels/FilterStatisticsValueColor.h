#ifndef FILTERSTATISTICSVALUECOLOR_H
#define FILTERSTATISTICSVALUECOLOR_H

#include "FilterStatisticsValue.h"

// The back or fore colour of the worst alarm of one statistics type. The colour
// source only chooses between back colour (odd values) and fore colour (even values).
class FilterStatisticsValueColor : public FilterStatisticsValue
{
public:
    FilterStatisticsValueColor(FilterStatistics::StatisticsType type,
                               FilterViewItemConfiguration::StatsColorSource colorSource);

    QString getString(const FilterStatistics* statistics) const override;
    QVariant getAsVariant(const FilterStatistics* statistics) const override;
    bool isColor() const override;
    bool isChanged(const FilterStatistics* statistics) override;
    FilterViewItemConfiguration::StatsColorSource getColorSource() const override;
    QString getStatsColorName(const FilterStatistics* statistics) const override;

    FilterViewItemConfiguration::StatsColorSource m_colorSource;
};

#endif // FILTERSTATISTICSVALUECOLOR_H
