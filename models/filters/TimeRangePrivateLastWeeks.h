#ifndef TIMERANGEPRIVATELASTWEEKS_H
#define TIMERANGEPRIVATELASTWEEKS_H

#include "TimeRangePrivate.h"

// From midnight of the day N weeks ago up to now plus the extension.
class TimeRangePrivateLastWeeks : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateLastWeeks(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATELASTWEEKS_H
