/*
 * Supplies the name held by the statistics and remembers the last name seen, so that isChanged
 * reports each new name once.
 */
#include "FilterStatisticsValueName.h"

FilterStatisticsValueName::FilterStatisticsValueName()
    : FilterStatisticsValue(FilterStatistics::Total)
{
}

QString FilterStatisticsValueName::getString(const FilterStatistics* statistics) const
{
    return statistics ? statistics->m_name : QString();
}

QVariant FilterStatisticsValueName::getAsVariant(const FilterStatistics* statistics) const
{
    return QVariant(getString(statistics));
}

bool FilterStatisticsValueName::isChanged(const FilterStatistics* statistics)
{
    // Losing the statistics is a change only if a non-empty name was remembered; a second null
    // call returns false.
    if (!statistics) {
        const bool changed = !m_lastText.isEmpty();
        m_lastText.clear();
        return changed;
    }
    if (statistics->m_name == m_lastText)
        return false;
    m_lastText = statistics->m_name;
    return true;
}
