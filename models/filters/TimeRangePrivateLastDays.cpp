#include "TimeRangePrivateLastDays.h"

TimeRangePrivateLastDays::TimeRangePrivateLastDays(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateLastDays::clone() const
{
    return new TimeRangePrivateLastDays(*this);
}

QDateTime TimeRangePrivateLastDays::getStartTime(int valueCount, int nowExtensionSec) const
{
    return storeStart(getCurrentTime().addDays(-valueCount));
}

void TimeRangePrivateLastDays::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivateLastDays::getEndTime(int valueCount, int nowExtensionSec) const
{
    return storeEnd(getCurrentTime().addSecs(nowExtensionSec));
}

void TimeRangePrivateLastDays::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivateLastDays::getDescription(int valueCount, int nowExtensionSec) const
{
    return countedDescription(QStringLiteral("Last %1 day%2%3"), valueCount, TimeRange::getDateTimeFormat());
}

QString TimeRangePrivateLastDays::getValueLabel() const
{
    return QStringLiteral(" day(s)");
}
