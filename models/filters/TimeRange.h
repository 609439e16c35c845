#ifndef TIMERANGE_H
#define TIMERANGE_H

#include "MsgLoggingProducer.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class TimeRangePrivate;

// The time window of an archive query: one of eleven kinds, a value count,
// an extension of the current time and a time spec (local time or UTC). Start and end
// are computed from the current time whenever they are asked for, unless the
// range is frozen; then the times computed last are answered. Every time is computed
// in the system's time zone (localZone) and holds its instant: a range in local time
// answers local times carried with their offsets from UTC.
class TimeRange : public MsgLoggingProducer
{
    Q_GADGET

public:
    enum RangeType {
        LastHours = 0,
        LastDays = 1,
        LastWeeks = 2,
        LastMonths = 3,
        ThisDay = 4,
        ThisWeek = 5,
        ThisMonth = 6,
        PreviousDay = 7,
        PreviousWeek = 8,
        PreviousMonth = 9,
        Arbitrary = 10
    };
    Q_ENUM(RangeType)

    TimeRange(const MsgLoggingProducer* producer, Qt::TimeSpec timeSpec);
    TimeRange(const TimeRange& other);
    TimeRange& operator=(const TimeRange& other);
    ~TimeRange() override;

    static const QString& getDateTimeFormat();
    static const QString& getTimeFormat();
    static const QString& getDateFormat();
    // Why an archive cannot be asked for the window from start to end; empty when it can.
    // Both archives take times as texts with four-digit years, one in UTC, the other in
    // local time: a time must lie a day inside the years 1 to 9999 (UTC), where every
    // zone's local time stays within them. An invalid time is left to the other checks.
    static QString validateArchiveTimes(const QDateTime& start, const QDateTime& end);

    void setType(TimeRange::RangeType type);
    TimeRange::RangeType getType() const { return m_type; }

    void setValueCount(int valueCount);
    int getValueCount() const { return m_valueCount; }

    void setNowExtensionSec(int seconds);
    int getNowExtensionSec() const { return m_nowExtensionSec; }

    void setStartTime(const QDateTime& time);
    void setEndTime(const QDateTime& time);
    QDateTime getStartTime() const;
    QDateTime getEndTime() const;
    // The instants of the window, as the archives and the check of their rows read it:
    // the start and end times, which hold their instants (a local time that occurs twice
    // was read at its first occurrence for the start and its last for the end), and a
    // local time the clocks skipped read as the first valid time after it.
    QDateTime getStartInstant() const;
    QDateTime getEndInstant() const;
    // Now, as the range computes its windows from it: in UTC for a range in UTC, else as
    // the local time that keeps its instant.
    QDateTime getCurrentTime() const;

    QString getDescription() const;
    QString getValueLabel() const;

    void setTimeSpec(Qt::TimeSpec timeSpec);
    Qt::TimeSpec getTimeSpec() const;

    void setRangeFrozen(bool frozen) const;
    bool isRangeFrozen() const;

    bool isValid() const;
    bool operator==(const TimeRange& other) const;

private:
    TimeRangePrivate* m_private = nullptr;
    TimeRange::RangeType m_type = TimeRange::Arbitrary;
    int m_nowExtensionSec = 60;
    int m_valueCount = 1;
};

#endif // TIMERANGE_H
