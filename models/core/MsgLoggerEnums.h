#ifndef MSGLOGGERENUMS_H
#define MSGLOGGERENUMS_H

#include <QObject>

// Enumerations of the logging framework. The namespace carries its own static
// meta-object so the enumerations can be used as typed widget properties and
// as arguments of queued signals.
namespace MsgLoggerEnums
{
Q_NAMESPACE

// Severity of a message; also used as a threshold (a message reaches a
// threshold when its severity is greater than or equal to it).
enum LogSeverity : int
{
    Debug = 0,
    Info = 1,
    Warning = 2,
    Critical = 3,
    Disabled = 4 // threshold only: no message reaches it
};
Q_ENUM_NS(LogSeverity)

// How much of the logging function's name starts a message.
enum LogFunctionDetails : int
{
    NoFuncName = 0,
    ShortFuncName = 1,
    LongFuncName = 2
};
Q_ENUM_NS(LogFunctionDetails)

// How a widget shows critical messages.
enum DisplayCritical : int
{
    None = 0,
    PopupDialog = 1,
    InPlaceOfTable = 2
};
Q_ENUM_NS(DisplayCritical)
} // namespace MsgLoggerEnums

#endif // MSGLOGGERENUMS_H
