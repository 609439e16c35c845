#include "TimeRangePrivateLastDays.h"

#include "TimeRange.h"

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
    const QDateTime now = getCurrentTime();
    QDateTime start = now.addDays(-valueCount);
    // Where the clocks skipped that clock time, it is moved on by the length of the
    // skip; it is read as the first valid time after it instead, as every range time.
    if (start.time() != now.time())
        start = TimeRange::toInstant(QDateTime(now.date().addDays(-valueCount), now.time(), now.timeSpec()));
    return storeStart(start);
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
