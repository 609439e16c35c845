#include "TimeRangePrivateLastMonths.h"

TimeRangePrivateLastMonths::TimeRangePrivateLastMonths(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateLastMonths::clone() const
{
    return new TimeRangePrivateLastMonths(*this);
}

QDateTime TimeRangePrivateLastMonths::getStartTime(int valueCount, int nowExtensionSec) const
{
    const QDateTime now = getCurrentTime();
    // A day that the target month lacks becomes its last day.
    return storeStart(startOfDay(now.date().addMonths(-valueCount)));
}

void TimeRangePrivateLastMonths::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivateLastMonths::getEndTime(int valueCount, int nowExtensionSec) const
{
    return storeEnd(getCurrentTime().addSecs(nowExtensionSec));
}

void TimeRangePrivateLastMonths::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivateLastMonths::getDescription(int valueCount, int nowExtensionSec) const
{
    return countedDescription(QStringLiteral("Last %1 month%2%3"), valueCount, TimeRange::getDateFormat());
}

QString TimeRangePrivateLastMonths::getValueLabel() const
{
    return QStringLiteral(" month(s)");
}
