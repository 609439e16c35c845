#ifndef MSGLOGGINGOWNER_H
#define MSGLOGGINGOWNER_H

#include "MsgLoggingProducer.h"

// The root producer of a widget: owns a new log buffer and sets the log
// settings of every object that logs into it.
class MsgLoggingOwner : public MsgLoggingProducer
{
public:
    MsgLoggingOwner();

    void setLogThreshold(MsgLoggerEnums::LogSeverity severity);
    void setLogUserLogThreshold(MsgLoggerEnums::LogSeverity severity);
    void setLogFunc(MsgLoggerEnums::LogFunctionDetails logFunc);
    void setLogAddTime(bool addTime);
};

#endif // MSGLOGGINGOWNER_H
