/*
 * Writes the log settings kept in the producer's buffer. The setters fetch that buffer through
 * getLogBuffer and do nothing when there is none. Producers created from this one hold the same
 * buffer, so they see a changed setting at their next query.
 */
#include "MsgLoggingOwner.h"

#include "MsgLoggerModel.h"

MsgLoggingOwner::MsgLoggingOwner()
{
    setLogBuffer(QSharedPointer<MsgLoggerModel>(new MsgLoggerModel()));
}

void MsgLoggingOwner::setLogThreshold(MsgLoggerEnums::LogSeverity severity)
{
    if (const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer())
        buffer->setThreshold(severity);
}

void MsgLoggingOwner::setLogUserLogThreshold(MsgLoggerEnums::LogSeverity severity)
{
    if (const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer())
        buffer->setUserLogThreshold(severity);
}

void MsgLoggingOwner::setLogFunc(MsgLoggerEnums::LogFunctionDetails logFunc)
{
    if (const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer())
        buffer->m_logFunc = logFunc;
}

void MsgLoggingOwner::setLogAddTime(bool addTime)
{
    if (const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer())
        buffer->m_addTime = addTime;
}
