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
// range is frozen; then the times computed last are answered.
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

    // Times of a range written as local wall-clock time, where daylight saving makes
    // a wall-clock time name no instant (the skipped hour) or two (the repeated hour).
    // The instant a local time stands for, read from its date and clock time alone and
    // never from the occurrence the C library guessed when the time was built: a time
    // the clocks repeated is read at its first occurrence for a start and at its last
    // for an end, a time they skipped as the first valid time after it. A time in UTC
    // or with an offset is its own instant. Invalid for a time without date or clock time.
    static QDateTime toInstant(const QDateTime& time, bool start);
    // The local time to write for an end of a range, so that each reading of the
    // written wall-clock time covers the instant: a start in a repeated hour is written
    // as the last millisecond before that hour, an end as the first time after it, and
    // widened is set; any other time is its instant in local time. The time is one of a
    // range (see getStartInstant). Invalid for a time without instant.
    static QDateTime toCoveringLocalTime(const QDateTime& time, bool start, bool& widened);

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
    // the start and end times, each already fixed to one occurrence by the range, and a
    // local time the clocks skipped read as the first valid time after it.
    QDateTime getStartInstant() const;
    QDateTime getEndInstant() const;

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
