/*
 * Spans the current day so far: the start is cut to midnight, while the end follows the clock and
 * is shifted by nowExtensionSec.
 */
#include "TimeRangePrivateThisDay.h"

TimeRangePrivateThisDay::TimeRangePrivateThisDay(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateThisDay::clone() const
{
    return new TimeRangePrivateThisDay(*this);
}

QDateTime TimeRangePrivateThisDay::getStartTime(int valueCount, int nowExtensionSec) const
{
    const QDateTime now = getCurrentTime();
    return storeStart(startOfDay(now.date()));
}

void TimeRangePrivateThisDay::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivateThisDay::getEndTime(int valueCount, int nowExtensionSec) const
{
    // The extension is in seconds: at 14:00:00 a value of 60 gives 14:01:00, and 0 ends the window
    // at the current time.
    return storeEnd(getCurrentTime().addSecs(nowExtensionSec));
}

void TimeRangePrivateThisDay::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivateThisDay::getDescription(int valueCount, int nowExtensionSec) const
{
    // The text is fixed because the window starts at midnight whatever the date, so no stored time
    // is needed.
    return QStringLiteral("Today, from 00:00:00");
}

QString TimeRangePrivateThisDay::getValueLabel() const
{
    return QString();
}
