#include "TimeRangePrivateLastDays.h"

#include "TimeRange.h"
#include "localZone.h"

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
    // The same clock time N days before, built from date and clock time: where the
    // clocks repeated it, its first occurrence; where they skipped it, the first valid
    // time after it, as every range time.
    const QDateTime now = getCurrentTime();
    const QDate date = now.date().addDays(-valueCount);
    if (m_timeSpec == Qt::UTC)
        return storeStart(QDateTime(date, now.time(), Qt::UTC));
    return storeStart(localZone::fromWallTime(date, now.time(), true));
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
