#include "TimeRangePrivate.h"

#include "MsgLoggingMessage.h"
#include "TimeRangePrivateArbitrary.h"
#include "TimeRangePrivateLastDays.h"
#include "TimeRangePrivateLastHours.h"
#include "TimeRangePrivateLastMonths.h"
#include "TimeRangePrivateLastWeeks.h"
#include "TimeRangePrivatePreviousDay.h"
#include "TimeRangePrivatePreviousMonth.h"
#include "TimeRangePrivatePreviousWeek.h"
#include "TimeRangePrivateThisDay.h"
#include "TimeRangePrivateThisMonth.h"
#include "TimeRangePrivateThisWeek.h"
#include "localZone.h"

#include <QTime>

namespace {

// Set only by tests; ranges are used on the GUI thread.
QDateTime& fixedCurrentTime()
{
    static QDateTime time;
    return time;
}

} // namespace

TimeRangePrivate::TimeRangePrivate(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
{
}

TimeRangePrivate::~TimeRangePrivate() = default;

TimeRangePrivate* TimeRangePrivate::create(const MsgLoggingProducer* producer, TimeRange::RangeType type)
{
    switch (type) {
    case TimeRange::LastHours:
        return new TimeRangePrivateLastHours(producer);
    case TimeRange::LastDays:
        return new TimeRangePrivateLastDays(producer);
    case TimeRange::LastWeeks:
        return new TimeRangePrivateLastWeeks(producer);
    case TimeRange::LastMonths:
        return new TimeRangePrivateLastMonths(producer);
    case TimeRange::ThisDay:
        return new TimeRangePrivateThisDay(producer);
    case TimeRange::ThisWeek:
        return new TimeRangePrivateThisWeek(producer);
    case TimeRange::ThisMonth:
        return new TimeRangePrivateThisMonth(producer);
    case TimeRange::PreviousDay:
        return new TimeRangePrivatePreviousDay(producer);
    case TimeRange::PreviousWeek:
        return new TimeRangePrivatePreviousWeek(producer);
    case TimeRange::PreviousMonth:
        return new TimeRangePrivatePreviousMonth(producer);
    case TimeRange::Arbitrary:
        return new TimeRangePrivateArbitrary(producer);
    }
    MSG_LOG(producer, MsgLoggerEnums::Critical)
        << "unsupported range type " << static_cast<int>(type) << " (" << QString::number(type) << ")";
    return nullptr;
}

bool TimeRangePrivate::isRangeFrozen() const
{
    return m_frozen;
}

void TimeRangePrivate::setRangeFrozen(bool frozen) const
{
    m_frozen = frozen;
}

Qt::TimeSpec TimeRangePrivate::getTimeSpec() const
{
    return m_timeSpec;
}

namespace {

// The date and clock time read in the time spec: in UTC, or as a local time, where one
// that occurs twice is read at its first occurrence for a start and at its last for an
// end, and one the clocks skipped stays an invalid local time.
QDateTime clockTimeIn(const QDateTime& time, Qt::TimeSpec timeSpec, bool start)
{
    if (time.isNull())
        return time;
    const QDate date = time.date();
    const QTime clock = time.time();
    if (timeSpec == Qt::UTC)
        return QDateTime(date, clock, Qt::UTC);
    if (localZone::isSkipped(date, clock))
        return QDateTime(date, clock, Qt::LocalTime);
    return localZone::fromWallTime(date, clock, start);
}

} // namespace

void TimeRangePrivate::setTimeSpec(Qt::TimeSpec timeSpec)
{
    // As QDateTime::setTimeSpec takes them: an offset is UTC, a time zone local time.
    const Qt::TimeSpec taken = timeSpec == Qt::UTC || timeSpec == Qt::OffsetFromUTC ? Qt::UTC : Qt::LocalTime;
    if (taken == m_timeSpec)
        return;
    m_timeSpec = taken;
    // The same date and clock time, read in the new time spec.
    m_startTime = clockTimeIn(m_startTime, taken, true);
    m_endTime = clockTimeIn(m_endTime, taken, false);
}

QDateTime TimeRangePrivate::getCurrentTime() const
{
    const QDateTime& fixed = fixedCurrentTime();
    const qint64 now = fixed.isValid() ? fixed.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    return m_timeSpec == Qt::UTC ? QDateTime::fromMSecsSinceEpoch(now, Qt::UTC) : localZone::atInstant(now);
}

void TimeRangePrivate::setFixedCurrentTime(const QDateTime& time)
{
    fixedCurrentTime() = time;
}

QDateTime TimeRangePrivate::storeStart(const QDateTime& computed) const
{
    if (!m_frozen)
        m_startTime = inTimeSpec(computed);
    return m_startTime;
}

QDateTime TimeRangePrivate::storeEnd(const QDateTime& computed) const
{
    if (!m_frozen)
        m_endTime = inTimeSpec(computed);
    return m_endTime;
}

QDateTime TimeRangePrivate::inTimeSpec(const QDateTime& instant) const
{
    // An invalid time stays as it is: a local time the clocks skipped is read later.
    if (!instant.isValid())
        return instant;
    return m_timeSpec == Qt::UTC ? instant.toUTC() : localZone::toLocal(instant);
}

QDateTime TimeRangePrivate::startOfDay(const QDate& date) const
{
    // Built from the date alone: a clock time set on a day whose midnight was
    // skipped names no instant, and every step after it would carry that on.
    if (m_timeSpec == Qt::UTC)
        return date.startOfDay(Qt::UTC);
    return localZone::fromWallTime(date, QTime(0, 0), true);
}

QDateTime TimeRangePrivate::endOfDay(const QDate& date) const
{
    // The last millisecond before the next day starts: a window that ends with a day
    // holds every instant of it, 23:59:59.999 as well.
    return startOfDay(date.addDays(1)).addMSecs(-1);
}

QDate TimeRangePrivate::backToMonday(const QDate& date)
{
    const int dayOfWeek = date.dayOfWeek();
    return dayOfWeek > 1 ? date.addDays(1 - dayOfWeek) : date;
}

QDate TimeRangePrivate::backToFirstOfMonth(const QDate& date)
{
    const int day = date.day();
    return day > 1 ? date.addDays(1 - day) : date;
}

QDateTime TimeRangePrivate::instantOf(const QDateTime& time, bool start)
{
    return time.isValid() ? time : localZone::toInstant(time, start);
}

QString TimeRangePrivate::shownTime(const QDateTime& time, bool start, const QString& format)
{
    return instantOf(time, start).toString(format);
}

QString TimeRangePrivate::countedDescription(const QString& text, int valueCount, const QString& startFormat) const
{
    const QString plural = valueCount >= 2 ? QStringLiteral("s") : QString();
    const QString from = m_frozen ? QStringLiteral(", from %1").arg(shownTime(m_startTime, true, startFormat)) : QString();
    return text.arg(QString::number(valueCount), plural, from);
}
