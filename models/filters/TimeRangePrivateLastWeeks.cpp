/*
 * Computes a window that reaches back valueCount times seven days from the current time, with its
 * start rounded to midnight and its end shifted by nowExtensionSec.
 */
#include "TimeRangePrivateLastWeeks.h"

TimeRangePrivateLastWeeks::TimeRangePrivateLastWeeks(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateLastWeeks::clone() const
{
    return new TimeRangePrivateLastWeeks(*this);
}

QDateTime TimeRangePrivateLastWeeks::getStartTime(int valueCount, int nowExtensionSec) const
{
    const QDateTime now = getCurrentTime();
    // The 7LL factor makes the multiplication 64-bit, so a large count cannot overflow int. With a
    // count of 2 on 15 May the date steps back 14 days to 1 May; a count of 0 gives today's
    // midnight.
    return storeStart(startOfDay(now.date().addDays(-7LL * valueCount)));
}

void TimeRangePrivateLastWeeks::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivateLastWeeks::getEndTime(int valueCount, int nowExtensionSec) const
{
    return storeEnd(getCurrentTime().addSecs(nowExtensionSec));
}

void TimeRangePrivateLastWeeks::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivateLastWeeks::getDescription(int valueCount, int nowExtensionSec) const
{
    return countedDescription(QStringLiteral("Last %1 week%2%3"), valueCount, TimeRange::getDateFormat());
}

QString TimeRangePrivateLastWeeks::getValueLabel() const
{
    return QStringLiteral(" week(s)");
}
