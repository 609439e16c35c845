/*
 * Bounds yesterday by stepping the current date back one calendar day and taking that day's start
 * and end; the count and the extension take no part in either bound.
 */
#include "TimeRangePrivatePreviousDay.h"

TimeRangePrivatePreviousDay::TimeRangePrivatePreviousDay(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivatePreviousDay::clone() const
{
    return new TimeRangePrivatePreviousDay(*this);
}

QDateTime TimeRangePrivatePreviousDay::getStartTime(int valueCount, int nowExtensionSec) const
{
    const QDateTime now = getCurrentTime();
    return storeStart(startOfDay(now.date().addDays(-1)));
}

void TimeRangePrivatePreviousDay::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivatePreviousDay::getEndTime(int valueCount, int nowExtensionSec) const
{
    // Just before today starts.
    const QDateTime now = getCurrentTime();
    // Stepping by date rather than by 86400 seconds keeps the bound on the right day when a clock
    // change makes a day 23 or 25 hours long.
    return storeEnd(endOfDay(now.date().addDays(-1)));
}

void TimeRangePrivatePreviousDay::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivatePreviousDay::getDescription(int valueCount, int nowExtensionSec) const
{
    // The date shown is the one held in m_startTime; this method does not work it out again.
    return QStringLiteral("Yesterday %1").arg(shownTime(m_startTime, true, TimeRange::getDateFormat()));
}

QString TimeRangePrivatePreviousDay::getValueLabel() const
{
    return QString();
}
