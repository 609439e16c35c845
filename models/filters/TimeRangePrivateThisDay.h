/*
 * Offers a window with a fixed start and a moving end through the TimeRangePrivate interface; of
 * the two arguments only nowExtensionSec has an effect.
 */
#ifndef TIMERANGEPRIVATETHISDAY_H
#define TIMERANGEPRIVATETHISDAY_H

#include "TimeRangePrivate.h"

// From today's midnight up to now plus the extension.
class TimeRangePrivateThisDay : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateThisDay(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int valueCount, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    // The result changes with the clock, so a later call gives a later end for the same extension.
    QDateTime getEndTime(int valueCount, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int valueCount, int nowExtensionSec) const override;
    QString getValueLabel() const override;
};

#endif // TIMERANGEPRIVATETHISDAY_H
