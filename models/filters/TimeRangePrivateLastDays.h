#ifndef TIMERANGEPRIVATELASTDAYS_H
#define TIMERANGEPRIVATELASTDAYS_H

#include "TimeRangePrivate.h"

// The last N days (same clock time) up to now plus the extension.
class TimeRangePrivateLastDays : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateLastDays(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATELASTDAYS_H
