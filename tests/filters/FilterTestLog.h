#ifndef FILTERTESTLOG_H
#define FILTERTESTLOG_H

#include "MsgLoggingProducer.h"

#include <QStringList>

// A root log producer for the filter tests: owns its own log buffer, so that
// a test can see the messages that the objects created from it stored.
class FilterTestLog : public MsgLoggingProducer
{
public:
    FilterTestLog();

    // The texts of the stored messages of at least the given severity, oldest first.
    QStringList messages(MsgLoggerEnums::LogSeverity minimum = MsgLoggerEnums::Debug) const;
    void clear() const;
    // Store and print nothing below the given severity (default Warning).
    void setThresholds(MsgLoggerEnums::LogSeverity severity) const;
};

#endif // FILTERTESTLOG_H
