/*
 * Offers a week-to-date window through the TimeRangePrivate interface; valueCount is accepted to
 * fit the overridden signatures but changes neither bound.
 */
#ifndef TIMERANGEPRIVATETHISWEEK_H
#define TIMERANGEPRIVATETHISWEEK_H

#include "TimeRangePrivate.h"

// From Monday of this week, midnight, up to now plus the extension.
class TimeRangePrivateThisWeek : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateThisWeek(const MsgLoggingProducer* producer);

    // Lets code that holds only a base pointer copy the window without knowing its class; the
    // caller owns the result.
    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATETHISWEEK_H
