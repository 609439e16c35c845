#include "localZone.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>

#include <limits>

namespace {

const qint64 msecsPerSecond = 1000;
const qint64 msecsPerDay = 24 * 3600 * msecsPerSecond;

// The zone's rules are read for times a few days inside the range of milliseconds, where
// offsets and the days around a time can be added without leaving it. At the far ends no
// clocks were ever changed, and a local time, counted with an offset, could leave the
// range: times there are held in UTC.
const qint64 marginDays = 3;
const qint64 lowestRead = std::numeric_limits<qint64>::min() + marginDays * msecsPerDay;
const qint64 highestRead = std::numeric_limits<qint64>::max() - marginDays * msecsPerDay;

bool rulesRead(qint64 msecs)
{
    return msecs >= lowestRead && msecs <= highestRead;
}

// Whether the wall-clock times of the date are counted in milliseconds where the rules
// are read (the date alone decides, before anything is counted).
bool rulesRead(const QDate& date)
{
    const qint64 days = QDate(1970, 1, 1).daysTo(date);
    return days >= lowestRead / msecsPerDay && days < highestRead / msecsPerDay;
}

// The system's time zone, made again when TZ changes, as the C library's local time
// follows it.
QTimeZone systemZone()
{
    static QMutex mutex;
    static bool made = false;
    static QByteArray zoneOfTz;
    static QTimeZone zone;
    const QByteArray tz = qgetenv("TZ");
    QMutexLocker lock(&mutex);
    if (!made || tz != zoneOfTz) {
        zone = QTimeZone::systemTimeZone();
        zoneOfTz = tz;
        made = true;
    }
    return zone;
}

qint64 offsetMSecsAt(qint64 instant)
{
    return msecsPerSecond * localZone::offsetAt(instant);
}

// The wall-clock time at the instant, counted like an instant.
qint64 wallAt(qint64 instant)
{
    return instant + offsetMSecsAt(instant);
}

qint64 wallOf(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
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

// The earliest and the latest instant whose wall-clock time it is; false when there is
// none. One for each offset in force around it that reads it back: offsets change more
// than a day apart, so those of the day before, of the time itself and of the day after
// are all there are.
bool occurrences(qint64 wall, qint64& earliest, qint64& latest)
{
    bool found = false;
    for (const qint64 probe : {wall - msecsPerDay, wall, wall + msecsPerDay}) {
        const qint64 candidate = wall - offsetMSecsAt(probe);
        if (wallAt(candidate) != wall)
            continue;
        earliest = found ? qMin(earliest, candidate) : candidate;
        latest = found ? qMax(latest, candidate) : candidate;
        found = true;
    }
    return found;
}

} // namespace

namespace localZone {

int offsetAt(qint64 instant)
{
    const QTimeZone zone = systemZone();
    if (zone.isValid())
        return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC));
    // The C library's local time of an instant has one answer; only the way back from
    // a local time has two.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
    return int((wallOf(local.date(), local.time()) - instant) / msecsPerSecond);
}

QDateTime atInstant(qint64 instant)
{
    if (!rulesRead(instant))
        return QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::OffsetFromUTC, offsetAt(instant));
}

QDateTime toLocal(const QDateTime& time)
{
    if (!time.isValid())
        return QDateTime();
    // A local time that Qt holds has no instant of its own: its clock time is read.
    const QDateTime instant = toInstant(time, true);
    return instant.isValid() ? atInstant(instant.toMSecsSinceEpoch()) : QDateTime();
}

QDateTime now()
{
    return atInstant(QDateTime::currentMSecsSinceEpoch());
}

bool isSkipped(const QDate& date, const QTime& time)
{
    qint64 earliest = 0;
    qint64 latest = 0;
    return date.isValid() && time.isValid() && rulesRead(date) && !occurrences(wallOf(date, time), earliest, latest);
}

QDateTime fromWallTime(const QDate& date, const QTime& time, bool first)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    if (!rulesRead(date))
        return QDateTime(date, time, Qt::UTC);
    const qint64 wall = wallOf(date, time);
    qint64 earliest = 0;
    qint64 latest = 0;
    if (occurrences(wall, earliest, latest))
        return atInstant(first ? earliest : latest);
    // A wall-clock time the clocks skipped: the first instant whose wall-clock time is
    // not earlier, the moment the clocks were put forward. Within a day around it the
    // wall-clock time only grows.
    return atInstant(firstInstant(wall - msecsPerDay, wall + msecsPerDay,
                                  [wall](qint64 candidate) { return wallAt(candidate) >= wall; }));
}

QDateTime toInstant(const QDateTime& time, bool first)
{
    if (time.timeSpec() != Qt::LocalTime)
        return time;
    return fromWallTime(time.date(), time.time(), first);
}

QDateTime coveringWallTime(const QDateTime& time, bool start, bool& widened)
{
    const QDateTime exact = toInstant(time, start);
    if (!exact.isValid())
        return QDateTime();
    const qint64 instant = exact.toMSecsSinceEpoch();
    if (!rulesRead(instant))
        return atInstant(instant);
    const qint64 offset = offsetMSecsAt(instant);
    const qint64 wall = instant + offset;
    // The other instant of the same wall-clock time, read with the offset of the day
    // before or after, if there is one.
    for (const qint64 otherOffset : {offsetMSecsAt(instant - msecsPerDay), offsetMSecsAt(instant + msecsPerDay)}) {
        const qint64 other = wall - otherOffset;
        if (otherOffset == offset || offsetMSecsAt(other) != otherOffset)
            continue;
        const qint64 earlier = qMin(instant, other);
        const qint64 later = qMax(instant, other);
        const qint64 laterOffset = offsetMSecsAt(later);
        // The moment the clocks were put back, and the length of the repeated time.
        const qint64 change = firstInstant(earlier, later, [laterOffset](qint64 candidate) {
            return offsetMSecsAt(candidate) == laterOffset;
        });
        const qint64 repeated = offsetMSecsAt(earlier) - laterOffset;
        widened = true;
        return atInstant(start ? change - repeated - 1 : change + repeated);
    }
    return atInstant(instant);
}

} // namespace localZone
