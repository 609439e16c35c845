#ifndef CONFIGTESTLOG_H
#define CONFIGTESTLOG_H

#include "MsgLoggingOwner.h"

#include <QStringList>

// A log owner for the configuration tests: stores every message without
// function name and prints none.
class ConfigTestLog : public MsgLoggingOwner
{
public:
    ConfigTestLog();

    // The texts of the stored messages of exactly the severity, oldest first.
    QStringList messages(MsgLoggerEnums::LogSeverity severity) const;
    // All stored texts, oldest first.
    QStringList messages() const;
    void clear() const;
};

#endif // CONFIGTESTLOG_H
