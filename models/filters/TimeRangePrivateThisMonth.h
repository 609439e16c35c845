/*
 * Offers a month-to-date window through the TimeRangePrivate interface; valueCount is accepted to
 * fit the overridden signatures but changes neither bound.
 */
#ifndef TIMERANGEPRIVATETHISMONTH_H
#define TIMERANGEPRIVATETHISMONTH_H

#include "TimeRangePrivate.h"

// From the first of this month, midnight, up to now plus the extension.
class TimeRangePrivateThisMonth : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateThisMonth(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    // Unlike the start, the end uses nowExtensionSec, added in seconds to the current time.
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATETHISMONTH_H
