#include "TimeRange.h"

#include "MsgLoggingMessage.h"
#include "TimeRangePrivate.h"

TimeRange::TimeRange(const MsgLoggingProducer* producer, Qt::TimeSpec timeSpec)
    : MsgLoggingProducer(producer)
{
    setType(TimeRange::LastHours);
    setTimeSpec(timeSpec);
}

TimeRange::TimeRange(const TimeRange& other)
    : MsgLoggingProducer(other)
    , m_private(other.m_private->clone())
    , m_type(other.m_type)
    , m_nowExtensionSec(other.m_nowExtensionSec)
    , m_valueCount(other.m_valueCount)
{
    m_private->setTimeSpec(other.m_private->getTimeSpec());
}

TimeRange& TimeRange::operator=(const TimeRange& other)
{
    if (this == &other)
        return *this;
    TimeRangePrivate* copy = other.m_private->clone();
    copy->setTimeSpec(other.m_private->getTimeSpec());
    delete m_private;
    m_private = copy;
    m_type = other.m_type;
    m_nowExtensionSec = other.m_nowExtensionSec;
    m_valueCount = other.m_valueCount;
    return *this;
}

TimeRange::~TimeRange()
{
    delete m_private;
}

const QString& TimeRange::getDateTimeFormat()
{
    static const QString format(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    return format;
}

const QString& TimeRange::getTimeFormat()
{
    static const QString format(QStringLiteral("HH:mm:ss"));
    return format;
}

const QString& TimeRange::getDateFormat()
{
    static const QString format(QStringLiteral("yyyy.MM.dd"));
    return format;
}

namespace {

const qint64 msecsPerDay = 24 * 3600 * 1000;

// The wall-clock time of local time at the instant, counted like an instant. Read from
// the C library's local time of the instant, which has one answer.
qint64 wallClockAt(qint64 instant)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

// The offset of local time from UTC at the instant, in milliseconds.
qint64 localOffsetAt(qint64 instant)
{
    return wallClockAt(instant) - instant;
}

// The first instant in (after, last] for which the condition holds, which holds at
// last and, once it holds, holds on to last.
template <typename Condition>
qint64 firstInstant(qint64 after, qint64 last, Condition holds)
{
    while (last - after > 1) {
        const qint64 middle = after + (last - after) / 2;
        if (holds(middle))
            last = middle;
        else
            after = middle;
    }
    return last;
}

// A time of a range: its own instant, which the range fixed when it took or computed
// the time; a local time the clocks skipped has none and stands for the first valid
// time after it.
QDateTime rangeInstant(const QDateTime& time, bool start)
{
    return time.isValid() ? time : TimeRange::toInstant(time, start);
}

} // namespace

QDateTime TimeRange::toInstant(const QDateTime& time, bool start)
{
    if (time.timeSpec() != Qt::LocalTime)
        return time;
    if (!time.date().isValid() || !time.time().isValid())
        return QDateTime();
    // The instants whose wall-clock time it is: one for each offset in force around it
    // that reads it back. Changes are more than a day apart, so the offsets of the day
    // before, of the time itself and of the day after are all there are.
    const qint64 wall = QDateTime(time.date(), time.time(), Qt::UTC).toMSecsSinceEpoch();
    bool found = false;
    qint64 instant = 0;
    for (const qint64 probe : {wall - msecsPerDay, wall, wall + msecsPerDay}) {
        const qint64 candidate = wall - localOffsetAt(probe);
        if (wallClockAt(candidate) != wall)
            continue;
        if (!found)
            instant = candidate;
        else
            instant = start ? qMin(instant, candidate) : qMax(instant, candidate);
        found = true;
    }
    if (!found) {
        // A wall-clock time the clocks skipped: the first instant whose wall-clock time
        // is not earlier, which is the moment the clocks were put forward. Within a day
        // around it the wall-clock time only grows.
        instant = firstInstant(wall - msecsPerDay, wall + msecsPerDay,
                               [wall](qint64 candidate) { return wallClockAt(candidate) >= wall; });
    }
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
}

QDateTime TimeRange::toCoveringLocalTime(const QDateTime& time, bool start, bool& widened)
{
    const QDateTime exact = rangeInstant(time, start);
    if (!exact.isValid())
        return exact;
    const qint64 instant = exact.toMSecsSinceEpoch();
    const qint64 offset = localOffsetAt(instant);
    const qint64 wall = instant + offset;
    // The other instant of the same wall-clock time, read with the offset of the day
    // before or after, if there is one.
    for (const qint64 otherOffset : {localOffsetAt(instant - msecsPerDay), localOffsetAt(instant + msecsPerDay)}) {
        const qint64 other = wall - otherOffset;
        if (otherOffset == offset || localOffsetAt(other) != otherOffset)
            continue;
        const qint64 earlier = qMin(instant, other);
        const qint64 later = qMax(instant, other);
        const qint64 laterOffset = localOffsetAt(later);
        // The moment the clocks were put back, and the length of the repeated time.
        const qint64 change = firstInstant(earlier, later, [laterOffset](qint64 candidate) {
            return localOffsetAt(candidate) == laterOffset;
        });
        const qint64 repeated = localOffsetAt(earlier) - laterOffset;
        widened = true;
        return QDateTime::fromMSecsSinceEpoch(start ? change - repeated - 1 : change + repeated, Qt::LocalTime);
    }
    return exact.toLocalTime();
}

void TimeRange::setType(TimeRange::RangeType type)
{
    if (m_private && type == m_type)
        return;
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "change range type from " << static_cast<int>(m_type) << " to " << static_cast<int>(type);
    TimeRangePrivate* created = TimeRangePrivate::create(this, type);
    if (!created)
        return; // the range keeps its current kind
    if (m_private) {
        created->setTimeSpec(m_private->getTimeSpec());
        if (type == TimeRange::Arbitrary) {
            created->setStartTime(m_private->getStartTime(m_valueCount, m_nowExtensionSec));
            created->setEndTime(m_private->getEndTime(m_valueCount, m_nowExtensionSec));
        }
        delete m_private;
    }
    m_private = created;
    m_type = type;
    getStartTime();
    getEndTime();
}

void TimeRange::setValueCount(int valueCount)
{
    if (valueCount == m_valueCount)
        return;
    if (valueCount < 1 || valueCount > 20) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "attempt to set invalid value for time range " << valueCount
            << ", valid value must be in range 1...20";
        return;
    }
    m_valueCount = valueCount;
    m_private->setRangeFrozen(false);
}

void TimeRange::setNowExtensionSec(int seconds)
{
    if (seconds == m_nowExtensionSec)
        return;
    m_nowExtensionSec = seconds;
    m_private->setRangeFrozen(false);
}

void TimeRange::setStartTime(const QDateTime& time)
{
    if (!time.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "set invalid start time for range, type is: " << static_cast<int>(m_type);
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "Set new start time for range: " << time.toString(getDateTimeFormat())
        << ", type is: " << static_cast<int>(m_type);
    // A clock time that occurs twice starts the range at its first occurrence.
    m_private->setStartTime(toInstant(time, true));
}

void TimeRange::setEndTime(const QDateTime& time)
{
    if (!time.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "set invalid end time for range, type is: " << static_cast<int>(m_type);
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "Set new end time for range: " << time.toString(getDateTimeFormat())
        << ", type is: " << static_cast<int>(m_type);
    // A clock time that occurs twice ends the range at its last occurrence.
    m_private->setEndTime(toInstant(time, false));
}

QDateTime TimeRange::getStartTime() const
{
    return m_private->getStartTime(m_valueCount, m_nowExtensionSec);
}

QDateTime TimeRange::getEndTime() const
{
    return m_private->getEndTime(m_valueCount, m_nowExtensionSec);
}

QDateTime TimeRange::getStartInstant() const
{
    return rangeInstant(getStartTime(), true);
}

QDateTime TimeRange::getEndInstant() const
{
    return rangeInstant(getEndTime(), false);
}

QString TimeRange::getDescription() const
{
    return m_private->getDescription(m_valueCount, m_nowExtensionSec);
}

QString TimeRange::getValueLabel() const
{
    return m_private->getValueLabel();
}

void TimeRange::setTimeSpec(Qt::TimeSpec timeSpec)
{
    m_private->setTimeSpec(timeSpec);
    getStartTime();
    getEndTime();
}

Qt::TimeSpec TimeRange::getTimeSpec() const
{
    return m_private->getTimeSpec();
}

void TimeRange::setRangeFrozen(bool frozen) const
{
    m_private->setRangeFrozen(frozen);
}

bool TimeRange::isRangeFrozen() const
{
    return m_private->isRangeFrozen();
}

bool TimeRange::isValid() const
{
    if (m_type != TimeRange::Arbitrary)
        return true;
    // A local time the clocks skipped stands for the first valid time after it, as
    // the archives read it.
    const QDateTime start = getStartInstant();
    const QDateTime end = getEndInstant();
    if (!start.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Info) << "invalid startTime";
        return false;
    }
    if (!end.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Info) << "invalid endTime";
        return false;
    }
    if (end < start) {
        MSG_LOG(this, MsgLoggerEnums::Info)
            << "startTime " << getStartTime().toString(getDateTimeFormat()) << " is after endTime "
            << getEndTime().toString(getDateTimeFormat());
        return false;
    }
    return true;
}

bool TimeRange::operator==(const TimeRange& other) const
{
    if (m_type != other.m_type)
        return false;
    if (!getValueLabel().isEmpty() && m_valueCount != other.m_valueCount)
        return false;
    if (m_type != TimeRange::Arbitrary)
        return true;
    return getStartTime() == other.getStartTime() && getEndTime() == other.getEndTime();
}
