#ifndef FILTERSTATISTICSVALUE_H
#define FILTERSTATISTICSVALUE_H

#include "FilterStatistics.h"
#include "FilterViewItemConfiguration.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// One placeholder of a filter statistics display ("%{total}", "%{cameBg}", ...): reads
// its value from a statistics object, which may be null (nothing to show yet), and
// remembers what its last change test saw, so that a display redraws only on change.
// The subclasses are the name, count, colour and time values.
class FilterStatisticsValue
{
public:
    explicit FilterStatisticsValue(FilterStatistics::StatisticsType type);
    virtual ~FilterStatisticsValue();

    virtual QString getString(const FilterStatistics* statistics) const;
    virtual QVariant getAsVariant(const FilterStatistics* statistics) const;
    virtual bool isColor() const;
    virtual bool isChanged(const FilterStatistics* statistics);
    virtual FilterViewItemConfiguration::StatsColorSource getColorSource() const;
    // The change tests; each remembers what it saw.
    virtual bool isCountChanged(const FilterStatistics* statistics);
    virtual bool isColorChanged(const FilterStatistics* statistics);
    virtual bool isLastTimeChanged(const FilterStatistics* statistics);
    virtual QString getStatsColorName(const FilterStatistics* statistics) const;

    FilterStatistics::StatisticsType m_type;
    int m_lastCount;
    QString m_lastText;
    QDateTime m_lastTime;
};

#endif // FILTERSTATISTICSVALUE_H
