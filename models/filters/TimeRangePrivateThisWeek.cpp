/*
 * Spans the current week so far: the start depends only on the current date, while the end follows
 * the clock and is shifted by nowExtensionSec.
 */
#include "TimeRangePrivateThisWeek.h"

TimeRangePrivateThisWeek::TimeRangePrivateThisWeek(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateThisWeek::clone() const
{
    return new TimeRangePrivateThisWeek(*this);
}

QDateTime TimeRangePrivateThisWeek::getStartTime(int valueCount, int nowExtensionSec) const
{
    const QDateTime now = getCurrentTime();
    // On Wednesday 15 May this is midnight of Monday 13 May. On a Sunday the start lies six days
    // back, because the week begins on Monday.
    return storeStart(startOfDay(backToMonday(now.date())));
}

void TimeRangePrivateThisWeek::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivateThisWeek::getEndTime(int valueCount, int nowExtensionSec) const
{
    return storeEnd(getCurrentTime().addSecs(nowExtensionSec));
}

void TimeRangePrivateThisWeek::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivateThisWeek::getDescription(int valueCount, int nowExtensionSec) const
{
    // Reads the stored m_startTime instead of calling getStartTime().
    return QStringLiteral("This week, from %1").arg(shownTime(m_startTime, true, TimeRange::getDateFormat()));
}

QString TimeRangePrivateThisWeek::getValueLabel() const
{
    return QString();
}
