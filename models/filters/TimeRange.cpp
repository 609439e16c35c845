/*
 * Presents the window of an archive query through one owned implementation object that knows how
 * the current kind gets its start and end. The count and the extension of now live here and are
 * passed down with each request for a time. A computed kind also stores its latest result, and
 * freezing makes that stored result the answer. The first setType call builds m_private, and later
 * kind changes and assignments replace it, so the other methods dereference it without a check.
 */
#include "TimeRange.h"

#include "MsgLoggingMessage.h"
#include "TimeRangePrivate.h"
#include "localZone.h"

// m_private is still null here, so setType gets past its early return and builds the first object.
// setTimeSpec must come second because it dereferences that object.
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
    // Cloned before the old object is deleted, so this range keeps its window if cloning throws.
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

// The margin of a day is for zones behind UTC: at UTC-5, midnight of 1 January of year 1 would be
// a local time in the year before.
const QDateTime& earliestArchiveTime()
{
    static const QDateTime time(QDate(1, 1, 2), QTime(0, 0), Qt::UTC);
    return time;
}

// The same margin for zones ahead of UTC: at UTC+14 this is 13:59:59.999 on 31 December, still in
// year 9999.
const QDateTime& latestArchiveTime()
{
    static const QDateTime time(QDate(9999, 12, 30), QTime(23, 59, 59, 999), Qt::UTC);
    return time;
}

// Why the archives cannot be asked for the time, which is named by which; empty when they can.
QString validateArchiveTime(const QDateTime& time, const QString& which)
{
    if (!time.isValid())
        return QString();
    const qint64 instant = time.toMSecsSinceEpoch();
    // Compares instants, both bounds included, so the time spec of the argument does not matter.
    if (instant >= earliestArchiveTime().toMSecsSinceEpoch() && instant <= latestArchiveTime().toMSecsSinceEpoch())
        return QString();
    return QStringLiteral("%1 of time interval %2 is outside the time the archives can hold (%3 to %4 UTC)")
        .arg(which, time.toString(TimeRange::getDateTimeFormat()),
             earliestArchiveTime().toString(TimeRange::getDateTimeFormat()),
             latestArchiveTime().toString(TimeRange::getDateTimeFormat()));
}

} // namespace

QString TimeRange::validateArchiveTimes(const QDateTime& start, const QDateTime& end)
{
    const QString startError = validateArchiveTime(start, QStringLiteral("Start"));
    return startError.isEmpty() ? validateArchiveTime(end, QStringLiteral("End")) : startError;
}

// Swaps the implementation object for one of the new kind. The time spec carries over but the
// frozen flag does not, so the new range starts unfrozen.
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
        // The spec goes first because an arbitrary window converts the times it is given into its
        // own spec. It takes over the window shown so far: 2 hours with an extension of 60 at
        // 12:00:00 become 10:00:00 to 12:01:00.
        created->setTimeSpec(m_private->getTimeSpec());
        if (type == TimeRange::Arbitrary) {
            created->setStartTime(m_private->getStartTime(m_valueCount, m_nowExtensionSec));
            created->setEndTime(m_private->getEndTime(m_valueCount, m_nowExtensionSec));
        }
        delete m_private;
    }
    m_private = created;
    m_type = type;
    // Called for their side effect: they fill the stored times of a computed kind, which
    // descriptions read and which a freeze right after this would answer.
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
    // Thaws the range, since frozen times were computed with the old count. Setting the same count
    // again returns earlier and leaves a freeze in place.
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
    // A clock time that occurs twice starts the range at its first occurrence; one the
    // clocks skipped, at the moment they were put forward.
    const QDateTime instant = localZone::toInstant(time, true);
    if (!instant.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "set invalid start time for range, type is: " << static_cast<int>(m_type);
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "Set new start time for range: " << instant.toString(getDateTimeFormat())
        << ", type is: " << static_cast<int>(m_type);
    // A kind that computes its window, such as LastHours, ignores this. The order of start and end
    // is not checked here but in isValid.
    m_private->setStartTime(instant);
}

void TimeRange::setEndTime(const QDateTime& time)
{
    // A clock time that occurs twice ends the range at its last occurrence; one the
    // clocks skipped, at the moment they were put forward.
    const QDateTime instant = localZone::toInstant(time, false);
    if (!instant.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "set invalid end time for range, type is: " << static_cast<int>(m_type);
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "Set new end time for range: " << instant.toString(getDateTimeFormat())
        << ", type is: " << static_cast<int>(m_type);
    m_private->setEndTime(instant);
}

// Const, yet it updates the stored start of an unfrozen computed range. Each such call reads the
// clock anew, so a start and an end asked for in turn can rest on slightly different times.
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
    return TimeRangePrivate::instantOf(getStartTime(), true);
}

QDateTime TimeRange::getEndInstant() const
{
    return TimeRangePrivate::instantOf(getEndTime(), false);
}

QDateTime TimeRange::getCurrentTime() const
{
    return m_private->getCurrentTime();
}

QString TimeRange::getDescription() const
{
    return m_private->getDescription(m_valueCount, m_nowExtensionSec);
}

QString TimeRange::getValueLabel() const
{
    return m_private->getValueLabel();
}

// Stored times keep their clock reading, not their instant: an arbitrary start of 10:00 local time
// becomes 10:00 UTC. The getters then recompute an unfrozen computed window from now.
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

// Only sets a flag and computes nothing, so the times held are those of the last getter calls.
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
    // Equal start and end pass as a valid window.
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
    // Only kinds with a value label use the count: the last 2 and the last 3 hours differ, while
    // arbitrary windows ignore it.
    if (!getValueLabel().isEmpty() && m_valueCount != other.m_valueCount)
        return false;
    if (m_type != TimeRange::Arbitrary)
        return true;
    // QDateTime compares instants, so the same moment in UTC and in local time is equal.
    return getStartTime() == other.getStartTime() && getEndTime() == other.getEndTime();
}
