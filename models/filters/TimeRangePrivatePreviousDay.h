/*
 * Puts a fixed calendar window behind the TimeRangePrivate interface, so both bounds ignore the
 * valueCount and nowExtensionSec they are given.
 */
#ifndef TIMERANGEPRIVATEPREVIOUSDAY_H
#define TIMERANGEPRIVATEPREVIOUSDAY_H

#include "TimeRangePrivate.h"

// The whole of yesterday.
class TimeRangePrivatePreviousDay : public TimeRangePrivate
{
public:
    explicit TimeRangePrivatePreviousDay(const MsgLoggingProducer* producer);

    // Returns a new heap object of this same class, which the caller has to delete.
    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATEPREVIOUSDAY_H
