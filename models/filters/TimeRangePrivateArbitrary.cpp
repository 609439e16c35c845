#include "TimeRangePrivateArbitrary.h"

#include "localZone.h"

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
    // A local clock time the clocks skipped is shown as the moment they were put forward,
    // the time the range stands for.
    return QStringLiteral("From %1 to %2")
        .arg(localZone::toInstant(m_startTime, true).toString(TimeRange::getDateTimeFormat()),
             localZone::toInstant(m_endTime, false).toString(TimeRange::getDateTimeFormat()));
}

QString TimeRangePrivateArbitrary::getValueLabel() const
{
    return QString();
}
