/*
 * Declares the kind of range whose setters really store a time, which is how TimeRange::setType
 * can hand it the window of the kind before.
 */
#ifndef TIMERANGEPRIVATEARBITRARY_H
#define TIMERANGEPRIVATEARBITRARY_H

#include "TimeRangePrivate.h"

// A window with a start and an end as set; never computed.
class TimeRangePrivateArbitrary : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateArbitrary(const MsgLoggingProducer* producer);

    // The copy brings the stored times, time spec and frozen flag along.
    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATEARBITRARY_H
