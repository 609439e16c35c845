/*
 * Gives the last alarm time of the bound statistics type as formatted text or as a date-time
 * value.
 */
#include "FilterStatisticsValueTime.h"

FilterStatisticsValueTime::FilterStatisticsValueTime(FilterStatistics::StatisticsType type)
    : FilterStatisticsValue(type)
{
}

QString FilterStatisticsValueTime::getString(const FilterStatistics* statistics) const
{
    if (!statistics)
        return QString();
    const QDateTime time = statistics->getLastTime(m_type);
    // No valid time gives empty text, whereas getAsVariant still wraps the invalid QDateTime and
    // returns an invalid variant only for null statistics.
    return time.isValid() ? time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) : QString();
}

QVariant FilterStatisticsValueTime::getAsVariant(const FilterStatistics* statistics) const
{
    return statistics ? QVariant(statistics->getLastTime(m_type)) : QVariant();
}

bool FilterStatisticsValueTime::isChanged(const FilterStatistics* statistics)
{
    return isLastTimeChanged(statistics);
}
