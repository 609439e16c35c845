/*
 * Derives both ends of the preceding calendar month from the current date alone, each by combining
 * a step back with a move to the first of a month.
 */
#include "TimeRangePrivatePreviousMonth.h"

TimeRangePrivatePreviousMonth::TimeRangePrivatePreviousMonth(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivatePreviousMonth::clone() const
{
    return new TimeRangePrivatePreviousMonth(*this);
}

QDateTime TimeRangePrivatePreviousMonth::getStartTime(int valueCount, int nowExtensionSec) const
{
    const QDateTime now = getCurrentTime();
    // addMonths() clamps the day to the length of the target month, so 31 March becomes 28 or 29
    // February and the move to the first then gives 1 February.
    return storeStart(startOfDay(backToFirstOfMonth(now.date().addMonths(-1))));
}

void TimeRangePrivatePreviousMonth::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivatePreviousMonth::getEndTime(int valueCount, int nowExtensionSec) const
{
    // Just before this month starts.
    const QDateTime now = getCurrentTime();
    // Going to the first before stepping back avoids any need for the month's length: 15 March
    // goes to 1 March and then to 28 or 29 February.
    return storeEnd(endOfDay(backToFirstOfMonth(now.date()).addDays(-1)));
}

void TimeRangePrivatePreviousMonth::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivatePreviousMonth::getDescription(int valueCount, int nowExtensionSec) const
{
    return QStringLiteral("Previous month, from %1 to %2")
        .arg(shownTime(m_startTime, true, TimeRange::getDateFormat()), shownTime(m_endTime, false, TimeRange::getDateFormat()));
}

QString TimeRangePrivatePreviousMonth::getValueLabel() const
{
    return QString();
}
