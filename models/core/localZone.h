#ifndef LOCALZONE_H
#define LOCALZONE_H

#include <QDate>
#include <QDateTime>
#include <QTime>

// Local time of the system's time zone, read from the zone's own rules.
//
// A wall-clock time is no instant: where a zone sets its clocks back, by daylight saving
// or by a change of its standard offset, a wall-clock time occurs twice, and where it
// sets them forward, not at all. A QDateTime in Qt::LocalTime (and in Qt::TimeZone)
// keeps only the clock time and a daylight flag, so where both occurrences are standard
// time it reads back as the other one. Every local time that must keep its instant
// (times of alarms, of time ranges and of date filters, and now) is therefore made
// here: its date and clock time are the zone's wall-clock time, carried with the
// offset in force at that instant (Qt::OffsetFromUTC), so that comparisons and
// conversions to UTC give the instant back. At the far ends of the range of milliseconds
// (a few days from either end), where no clocks were ever changed and an offset could
// leave the range, times are held in UTC instead. Safe on every thread.
namespace localZone {

// The offset of local time from UTC at the instant (milliseconds since the epoch,
// UTC), in seconds. Taken from the system's time zone (QTimeZone::systemTimeZone(),
// followed when TZ changes); where Qt knows no zone by that name (a POSIX rule in TZ),
// from the C library's local time of the instant, which has one answer.
int offsetAt(qint64 instant);

// The local time at the instant, keeping the instant.
QDateTime atInstant(qint64 instant);
// The local time at the instant of a time that holds its instant (UTC, an offset, or a
// time made here); invalid for an invalid time.
QDateTime toLocal(const QDateTime& time);
// Now, as a local time.
QDateTime now();

// Whether the clocks skip the wall-clock time: no instant has it.
bool isSkipped(const QDate& date, const QTime& time);

// The instant of a local wall-clock time, as a local time: one that occurs twice at its
// first occurrence when first is set, else at its last; one the clocks skipped as the
// moment they were put forward past it, the first valid time after it. Invalid for an
// invalid date or clock time.
QDateTime fromWallTime(const QDate& date, const QTime& time, bool first);

// The instant a time stands for: a time in Qt::LocalTime by its date and clock time
// alone (fromWallTime), never by the occurrence Qt or the C library guessed when it was
// built; any other time is its own instant and is given back as it is.
QDateTime toInstant(const QDateTime& time, bool first);

// The local wall-clock time to write for one end of a window that a reader takes as
// local wall-clock time, whichever occurrence it picks, so that the written window
// holds the instant: an instant whose wall-clock time occurs twice is written, for a
// start, as the last millisecond before the repeated stretch, for an end as the first
// time after it, and widened is set (it is left as it is otherwise); any other instant
// as its own local time. Invalid for an invalid time.
QDateTime coveringWallTime(const QDateTime& time, bool start, bool& widened);

} // namespace localZone

#endif // LOCALZONE_H
