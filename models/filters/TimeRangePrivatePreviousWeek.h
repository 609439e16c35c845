/*
 * Offers a complete Monday-based week through the TimeRangePrivate interface; the week follows
 * from the current date, and neither argument shifts it.
 */
#ifndef TIMERANGEPRIVATEPREVIOUSWEEK_H
#define TIMERANGEPRIVATEPREVIOUSWEEK_H

#include "TimeRangePrivate.h"

// The whole of the previous week, Monday to Sunday.
class TimeRangePrivatePreviousWeek : public TimeRangePrivate
{
public:
    explicit TimeRangePrivatePreviousWeek(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    // Ignores the time it is given, as setEndTime does, so a caller cannot move this window
    // through the base interface.
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATEPREVIOUSWEEK_H
