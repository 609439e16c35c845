/*
 * Computes a window that slides with the clock, passing both ends through the base class, which
 * stores them or, while frozen, answers the stored ones.
 */
#include "TimeRangePrivateLastHours.h"

TimeRangePrivateLastHours::TimeRangePrivateLastHours(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateLastHours::clone() const
{
    return new TimeRangePrivateLastHours(*this);
}

QDateTime TimeRangePrivateLastHours::getStartTime(int valueCount, int nowExtensionSec) const
{
    // Counts elapsed seconds, not clock readings: if clocks went from 02:00 to 03:00, 3 hours
    // before 04:00 is 00:00.
    return storeStart(getCurrentTime().addSecs(-3600LL * valueCount));
}

void TimeRangePrivateLastHours::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivateLastHours::getEndTime(int valueCount, int nowExtensionSec) const
{
    return storeEnd(getCurrentTime().addSecs(nowExtensionSec));
}

void TimeRangePrivateLastHours::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivateLastHours::getDescription(int valueCount, int nowExtensionSec) const
{
    // Reads the stored start: 3 hours frozen at 01:00 began yesterday at 22:00, so the date is
    // shown too.
    const bool today = m_startTime.date() == getCurrentTime().date();
    return countedDescription(QStringLiteral("Last %1 hour%2%3"), valueCount,
                              today ? TimeRange::getTimeFormat() : TimeRange::getDateTimeFormat());
}

QString TimeRangePrivateLastHours::getValueLabel() const
{
    return QStringLiteral(" hour(s)");
}
