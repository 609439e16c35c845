#ifndef TIMERANGEPRIVATE_H
#define TIMERANGEPRIVATE_H

#include "MsgLoggingProducer.h"
#include "TimeRange.h"

#include <QDateTime>
#include <QString>

// The abstract base of the kinds of time range. It keeps the frozen flag and
// the start and end computed last (a cache, changed by const operations);
// each kind computes, stores and describes its own window.
class TimeRangePrivate : public MsgLoggingProducer
{
public:
    explicit TimeRangePrivate(const MsgLoggingProducer* producer);
    ~TimeRangePrivate() override;

    // A new implementation object of the given kind, or null (with a Critical
    // message) for a value that is no kind.
    static TimeRangePrivate* create(const MsgLoggingProducer* producer, TimeRange::RangeType type);

    virtual TimeRangePrivate* clone() const = 0;
    virtual QDateTime getStartTime(int valueCount, int nowExtensionSec) const = 0;
    virtual void setStartTime(const QDateTime& time) = 0;
    virtual QDateTime getEndTime(int valueCount, int nowExtensionSec) const = 0;
    virtual void setEndTime(const QDateTime& time) = 0;
    virtual bool isRangeFrozen() const;
    virtual void setRangeFrozen(bool frozen) const;
    virtual QString getDescription(int valueCount, int nowExtensionSec) const = 0;
    virtual QString getValueLabel() const = 0;
    virtual Qt::TimeSpec getTimeSpec() const;
    virtual void setTimeSpec(Qt::TimeSpec timeSpec);

    // Now, in UTC for a range in UTC, else in local time.
    QDateTime getCurrentTime() const;

    // The clock seam: while a valid time is set, it is "now" for every range
    // (read in local time or UTC as the range asks); a null time returns to
    // the system clock. For tests that need a fixed clock.
    static void setFixedCurrentTime(const QDateTime& time);

    // A time of a range: its own instant, which the range fixed when it took or computed
    // the time; a local time the clocks skipped (a range keeps the clock time when its
    // time spec changes) has none and stands for the moment the clocks were put forward
    // past it.
    static QDateTime instantOf(const QDateTime& time, bool start);

protected:
    // Answers the stored start (or end) while frozen; otherwise stores the
    // computed time, in the range's time spec, and answers it.
    QDateTime storeStart(const QDateTime& computed) const;
    QDateTime storeEnd(const QDateTime& computed) const;
    // A time that holds its instant, in the range's time spec: in UTC, or as the local
    // time at that instant (see localZone). An invalid time is given back as it is.
    QDateTime inTimeSpec(const QDateTime& instant) const;

    // The date arithmetic shared by the kinds. A day starts at its first valid instant:
    // midnight (its first occurrence where the clocks repeat it), or where the clocks
    // skip midnight, the moment they are put forward; it ends at the last millisecond
    // before the next day starts. The day is taken in the range's time spec.
    QDateTime startOfDay(const QDate& date) const;
    QDateTime endOfDay(const QDate& date) const;
    static QDate backToMonday(const QDate& date);
    static QDate backToFirstOfMonth(const QDate& date);

    // The description of the four counted kinds: the text with %1 the count,
    // %2 the plural "s" and %3 the ", from" suffix of a frozen range.
    QString countedDescription(const QString& text, int valueCount, const QString& startFormat) const;
    // The time as the range reads it (instantOf), in the format.
    static QString shownTime(const QDateTime& time, bool start, const QString& format);

    mutable bool m_frozen = false;
    // The stored times hold their instants: in UTC, or as local times carried with the
    // offset in force at their instants. A local time the clocks skipped, which a change
    // of time spec can give, has no instant: it stays the invalid local time it is.
    mutable QDateTime m_startTime;
    mutable QDateTime m_endTime;
    // Qt::UTC or Qt::LocalTime.
    Qt::TimeSpec m_timeSpec = Qt::LocalTime;
};

#endif // TIMERANGEPRIVATE_H
