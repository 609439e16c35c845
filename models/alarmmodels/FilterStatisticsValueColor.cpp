/*
 * Passes the worst alarm's colour of one statistics type on as text, variant and change test, with
 * getStatsColorName() as the single place that chooses it.
 */
#include "FilterStatisticsValueColor.h"

FilterStatisticsValueColor::FilterStatisticsValueColor(FilterStatistics::StatisticsType type,
                                                       FilterViewItemConfiguration::StatsColorSource colorSource)
    : FilterStatisticsValue(type), m_colorSource(colorSource)
{
}

QString FilterStatisticsValueColor::getString(const FilterStatistics* statistics) const
{
    return getStatsColorName(statistics);
}

QVariant FilterStatisticsValueColor::getAsVariant(const FilterStatistics* statistics) const
{
    return QVariant(getStatsColorName(statistics));
}

bool FilterStatisticsValueColor::isColor() const
{
    return true;
}

bool FilterStatisticsValueColor::isChanged(const FilterStatistics* statistics)
{
    return isColorChanged(statistics);
}

FilterViewItemConfiguration::StatsColorSource FilterStatisticsValueColor::getColorSource() const
{
    return m_colorSource;
}

QString FilterStatisticsValueColor::getStatsColorName(const FilterStatistics* statistics) const
{
    const int source = static_cast<int>(m_colorSource);
    // Null statistics and sources outside the range above None up to NewFg give an empty name,
    // which displays no colour.
    if (!statistics || source <= FilterViewItemConfiguration::None || source > FilterViewItemConfiguration::NewFg)
        return QString();
    // Only the parity of the source counts here: 4 reads the fore colour, 3 the back colour. The
    // statistics type comes from m_type.
    return source % 2 == 0 ? statistics->getAlarmForeColor(m_type) : statistics->getAlarmBackColor(m_type);
}
