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
    return m_startTime.timeSpec();
}

void TimeRangePrivate::setTimeSpec(Qt::TimeSpec timeSpec)
{
    if (timeSpec == m_startTime.timeSpec())
        return;
    m_startTime.setTimeSpec(timeSpec);
    m_endTime.setTimeSpec(timeSpec);
    // The clock times are read anew: one that occurs twice is taken at its first
    // occurrence for the start and at its last for the end, whatever occurrence the
    // conversion guessed. One the clocks skipped stays as it is (it has no instant).
    if (m_startTime.isValid())
        m_startTime = TimeRange::toInstant(m_startTime, true);
    if (m_endTime.isValid())
        m_endTime = TimeRange::toInstant(m_endTime, false);
}

QDateTime TimeRangePrivate::getCurrentTime() const
{
    const bool utc = m_startTime.timeSpec() == Qt::UTC;
    const QDateTime& fixed = fixedCurrentTime();
    if (fixed.isValid())
        return utc ? fixed.toUTC() : fixed.toLocalTime();
    return utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
}

void TimeRangePrivate::setFixedCurrentTime(const QDateTime& time)
{
    fixedCurrentTime() = time;
}

QDateTime TimeRangePrivate::storeStart(const QDateTime& computed) const
{
    if (!m_frozen)
        m_startTime = computed;
    return m_startTime;
}

QDateTime TimeRangePrivate::storeEnd(const QDateTime& computed) const
{
    if (!m_frozen)
        m_endTime = computed;
    return m_endTime;
}

QDateTime TimeRangePrivate::startOfDay(const QDate& date, const QDateTime& now)
{
    // Built from the date alone: a clock time set on a day whose midnight was
    // skipped names no instant, and every step after it would carry that on.
    if (now.timeSpec() == Qt::UTC)
        return date.startOfDay(Qt::UTC);
    return TimeRange::toInstant(QDateTime(date, QTime(0, 0), Qt::LocalTime), true);
}

QDateTime TimeRangePrivate::endOfDay(const QDate& date, const QDateTime& now)
{
    // The last millisecond before the next day starts: a window that ends with a day
    // holds every instant of it, 23:59:59.999 as well.
    return startOfDay(date.addDays(1), now).addMSecs(-1);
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

QString TimeRangePrivate::countedDescription(const QString& text, int valueCount, const QString& startFormat) const
{
    const QString plural = valueCount >= 2 ? QStringLiteral("s") : QString();
    const QString from = m_frozen ? QStringLiteral(", from %1").arg(m_startTime.toString(startFormat)) : QString();
    return text.arg(QString::number(valueCount), plural, from);
}
