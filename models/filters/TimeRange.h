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
    // The instant a time of a range stands for: the time itself, or, for a local time
    // in a skipped hour, the first valid time after it; invalid otherwise.
    static QDateTime toInstant(const QDateTime& time);
    // The local time to write for an end of a range, so that each reading of the
    // written wall-clock time covers the instant: a start in a repeated hour is written
    // as the last millisecond before that hour, an end as the first time after it, and
    // widened is set; any other time is its instant in local time. Invalid for a time
    // without instant.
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
