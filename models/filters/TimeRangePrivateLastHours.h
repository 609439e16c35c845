/*
 * Declares the kind of range that a new TimeRange starts with, measured in elapsed hours back from
 * the current time.
 */
#ifndef TIMERANGEPRIVATELASTHOURS_H
#define TIMERANGEPRIVATELASTHOURS_H

#include "TimeRangePrivate.h"

// The last N hours up to now plus the extension.
class TimeRangePrivateLastHours : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateLastHours(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    // Must not be empty, because TimeRange::operator== compares the hour counts only when there is
    // a label.
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATELASTHOURS_H
