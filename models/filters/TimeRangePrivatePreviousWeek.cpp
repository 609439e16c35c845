#include "TimeRangePrivatePreviousWeek.h"

TimeRangePrivatePreviousWeek::TimeRangePrivatePreviousWeek(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivatePreviousWeek::clone() const
{
    return new TimeRangePrivatePreviousWeek(*this);
}

QDateTime TimeRangePrivatePreviousWeek::getStartTime(int valueCount, int nowExtensionSec) const
{
    return storeStart(atMidnight(backToMonday(getCurrentTime().addDays(-7))));
}

void TimeRangePrivatePreviousWeek::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivatePreviousWeek::getEndTime(int valueCount, int nowExtensionSec) const
{
    QDateTime end = getCurrentTime().addDays(-7);
    const int dayOfWeek = end.date().dayOfWeek();
    if (dayOfWeek < 7)
        end = end.addDays(7 - dayOfWeek);
    return storeEnd(atMidnight(end).addDays(1).addSecs(-1));
}

void TimeRangePrivatePreviousWeek::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivatePreviousWeek::getDescription(int valueCount, int nowExtensionSec) const
{
    return QStringLiteral("Previous week, from %1 to %2")
        .arg(m_startTime.toString(TimeRange::getDateFormat()), m_endTime.toString(TimeRange::getDateFormat()));
}

QString TimeRangePrivatePreviousWeek::getValueLabel() const
{
    return QString();
}
