/*
 * Spans the current month so far: the start depends only on the current date, while the end
 * follows the clock and is shifted by nowExtensionSec.
 */
#include "TimeRangePrivateThisMonth.h"

TimeRangePrivateThisMonth::TimeRangePrivateThisMonth(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateThisMonth::clone() const
{
    return new TimeRangePrivateThisMonth(*this);
}

QDateTime TimeRangePrivateThisMonth::getStartTime(int valueCount, int nowExtensionSec) const
{
    const QDateTime now = getCurrentTime();
    // On 15 May this is midnight of 1 May; on the first of a month it is today's midnight, so the
    // window then covers the same time as today's.
    return storeStart(startOfDay(backToFirstOfMonth(now.date())));
}

void TimeRangePrivateThisMonth::setStartTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QDateTime TimeRangePrivateThisMonth::getEndTime(int valueCount, int nowExtensionSec) const
{
    return storeEnd(getCurrentTime().addSecs(nowExtensionSec));
}

void TimeRangePrivateThisMonth::setEndTime(const QDateTime& time)
{
    // Only an arbitrary window takes a time from outside.
}

QString TimeRangePrivateThisMonth::getDescription(int valueCount, int nowExtensionSec) const
{
    // Only the start is shown, since the end keeps moving with the clock.
    return QStringLiteral("This month, from %1").arg(shownTime(m_startTime, true, TimeRange::getDateFormat()));
}

QString TimeRangePrivateThisMonth::getValueLabel() const
{
    return QString();
}
