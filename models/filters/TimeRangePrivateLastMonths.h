#ifndef TIMERANGEPRIVATELASTMONTHS_H
#define TIMERANGEPRIVATELASTMONTHS_H

#include "TimeRangePrivate.h"

// From midnight of the day N months ago up to now plus the extension.
class TimeRangePrivateLastMonths : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateLastMonths(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATELASTMONTHS_H
