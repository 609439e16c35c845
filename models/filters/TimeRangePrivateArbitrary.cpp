/*
 * Keeps the two times it is given and answers them unchanged, whatever the count, the extension or
 * the frozen flag.
 */
#include "TimeRangePrivateArbitrary.h"

TimeRangePrivateArbitrary::TimeRangePrivateArbitrary(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateArbitrary::clone() const
{
    return new TimeRangePrivateArbitrary(*this);
}

QDateTime TimeRangePrivateArbitrary::getStartTime(int valueCount, int nowExtensionSec) const
{
    return m_startTime;
}

void TimeRangePrivateArbitrary::setStartTime(const QDateTime& time)
{
    // Changes only how the time is expressed; its instant stays the same.
    m_startTime = inTimeSpec(time);
}

QDateTime TimeRangePrivateArbitrary::getEndTime(int valueCount, int nowExtensionSec) const
{
    return m_endTime;
}

void TimeRangePrivateArbitrary::setEndTime(const QDateTime& time)
{
    m_endTime = inTimeSpec(time);
}

QString TimeRangePrivateArbitrary::getDescription(int valueCount, int nowExtensionSec) const
{
    return QStringLiteral("From %1 to %2")
        .arg(shownTime(m_startTime, true, TimeRange::getDateTimeFormat()),
             shownTime(m_endTime, false, TimeRange::getDateTimeFormat()));
}

QString TimeRangePrivateArbitrary::getValueLabel() const
{
    // The empty label makes TimeRange::operator== skip the value count and compare the times
    // instead.
    return QString();
}
