/*
 * Gives neutral defaults that subclasses override, and three change tests that compare the present
 * statistics value with the one stored by the previous call.
 */
#include "FilterStatisticsValue.h"

FilterStatisticsValue::FilterStatisticsValue(FilterStatistics::StatisticsType type)
    : m_type(type), m_lastCount(0)
{
}

FilterStatisticsValue::~FilterStatisticsValue() = default;

QString FilterStatisticsValue::getString(const FilterStatistics*) const
{
    return QString();
}

QVariant FilterStatisticsValue::getAsVariant(const FilterStatistics*) const
{
    return QVariant();
}

bool FilterStatisticsValue::isColor() const
{
    return false;
}

bool FilterStatisticsValue::isChanged(const FilterStatistics*)
{
    return false;
}

FilterViewItemConfiguration::StatsColorSource FilterStatisticsValue::getColorSource() const
{
    return FilterViewItemConfiguration::None;
}

// Null statistics count as 0, the starting value, so a sequence of null, 3, 3 alarms answers
// false, true, false.
bool FilterStatisticsValue::isCountChanged(const FilterStatistics* statistics)
{
    const int count = statistics ? statistics->getAlarmCount(m_type) : 0;
    if (count == m_lastCount)
        return false;
    m_lastCount = count;
    return true;
}

// Asks the overridable getStatsColorName(), so one test serves every subclass. The stored name is
// also what FilterStatisticsValueConsumer::isColorUsed() searches.
bool FilterStatisticsValue::isColorChanged(const FilterStatistics* statistics)
{
    // Empty for every value that is not a colour value.
    const QString color = getStatsColorName(statistics);
    const bool changed = color != m_lastText;
    m_lastText = color;
    return changed;
}

bool FilterStatisticsValue::isLastTimeChanged(const FilterStatistics* statistics)
{
    const QDateTime time = statistics ? statistics->getLastTime(m_type) : QDateTime();
    const bool changed = time != m_lastTime;
    m_lastTime = time;
    return changed;
}

QString FilterStatisticsValue::getStatsColorName(const FilterStatistics*) const
{
    return QString();
}
