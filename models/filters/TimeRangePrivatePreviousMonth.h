/*
 * Offers a complete calendar month through the TimeRangePrivate interface; both bounds depend on
 * the current date and on neither argument.
 */
#ifndef TIMERANGEPRIVATEPREVIOUSMONTH_H
#define TIMERANGEPRIVATEPREVIOUSMONTH_H

#include "TimeRangePrivate.h"

// The whole of the previous month.
class TimeRangePrivatePreviousMonth : public TimeRangePrivate
{
public:
    explicit TimeRangePrivatePreviousMonth(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    // Prints the inherited m_startTime and m_endTime as they stand, so the bounds have to be
    // stored before the text is asked for.
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATEPREVIOUSMONTH_H
