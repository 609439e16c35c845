/*
 * Finds the calendar week before the current one by moving seven days back, which lands on the
 * same weekday of that week, and then widening to its Monday and its Sunday.
 */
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
    const QDateTime now = getCurrentTime();
    // On Wednesday 15 May the step back gives Wednesday 8 May, and the start is midnight of Monday
    // 6 May.
    return storeStart(startOfDay(backToMonday(now.date().addDays(-7))));
}

void TimeRangePrivatePreviousWeek::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivatePreviousWeek::getEndTime(int valueCount, int nowExtensionSec) const
{
    // Just before the Monday after that week's Sunday starts.
    const QDateTime now = getCurrentTime();
    QDate sunday = now.date().addDays(-7);
    const int dayOfWeek = sunday.dayOfWeek();
    // Qt numbers the days from 1 for Monday to 7 for Sunday. Wednesday 8 May is day 3, so 4 days
    // are added to reach Sunday 12 May; a date that is already a Sunday stays.
    if (dayOfWeek < 7)
        sunday = sunday.addDays(7 - dayOfWeek);
    return storeEnd(endOfDay(sunday));
}

void TimeRangePrivatePreviousWeek::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivatePreviousWeek::getDescription(int valueCount, int nowExtensionSec) const
{
    return QStringLiteral("Previous week, from %1 to %2")
        .arg(shownTime(m_startTime, true, TimeRange::getDateFormat()), shownTime(m_endTime, false, TimeRange::getDateFormat()));
}

QString TimeRangePrivatePreviousWeek::getValueLabel() const
{
    return QString();
}
