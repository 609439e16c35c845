/*
 * Reads one alarm count out of the statistics passed to each call, as text or as a number. Without
 * statistics the text is empty and the variant invalid, which keeps that case apart from a count
 * of 0.
 */
#include "FilterStatisticsValueCount.h"

FilterStatisticsValueCount::FilterStatisticsValueCount(FilterStatistics::StatisticsType type)
    : FilterStatisticsValue(type)
{
}

QString FilterStatisticsValueCount::getString(const FilterStatistics* statistics) const
{
    return statistics ? QString::number(statistics->getAlarmCount(m_type)) : QString();
}

QVariant FilterStatisticsValueCount::getAsVariant(const FilterStatistics* statistics) const
{
    return statistics ? QVariant(statistics->getAlarmCount(m_type)) : QVariant();
}

bool FilterStatisticsValueCount::isChanged(const FilterStatistics* statistics)
{
    return isCountChanged(statistics);
}
