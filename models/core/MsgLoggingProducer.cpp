/*
 * Forwards messages and setting queries to a shared log buffer, and gives fixed answers when there
 * is no buffer. The queries are virtual, so a producer serving several buffers can answer with
 * combined settings instead.
 */
#include "MsgLoggingProducer.h"

#include "MsgLoggerModel.h"

MsgLoggingProducer::MsgLoggingProducer()
    : m_logBuffer(new MsgLoggerModel())
{
}

// Asks the parent through its virtual getLogBuffer, so the parent's class decides which buffer is
// handed out. The pointer is taken once: a buffer the parent gets later does not reach this
// producer.
MsgLoggingProducer::MsgLoggingProducer(const MsgLoggingProducer* parent)
    : m_logBuffer(parent ? parent->getLogBuffer() : QSharedPointer<MsgLoggerModel>())
{
}

MsgLoggingProducer::~MsgLoggingProducer() = default;

bool MsgLoggingProducer::isLogged(MsgLoggerEnums::LogSeverity severity) const
{
    return m_logBuffer && m_logBuffer->isLogged(severity);
}

bool MsgLoggingProducer::isMulti() const
{
    return false;
}

int MsgLoggingProducer::addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity,
                                   const QString& text) const
{
    return m_logBuffer ? m_logBuffer->addMessage(time, severity, text) : 0;
}

MsgLoggerEnums::LogSeverity MsgLoggingProducer::getLogThreshold() const
{
    return m_logBuffer ? m_logBuffer->getThreshold() : MsgLoggerEnums::Disabled;
}

MsgLoggerEnums::LogSeverity MsgLoggingProducer::getLogUserLogThreshold() const
{
    return m_logBuffer ? m_logBuffer->m_userLogThreshold : MsgLoggerEnums::Disabled;
}

MsgLoggerEnums::LogFunctionDetails MsgLoggingProducer::getLogFunc() const
{
    return m_logBuffer ? m_logBuffer->m_logFunc : MsgLoggerEnums::NoFuncName;
}

bool MsgLoggingProducer::isLogAddTime() const
{
    return m_logBuffer && m_logBuffer->m_addTime;
}

const QSharedPointer<MsgLoggerModel> MsgLoggingProducer::getLogBuffer() const
{
    return m_logBuffer;
}

const QMap<QSharedPointer<MsgLoggerModel>, int>& MsgLoggingProducer::getUniqueLogBuffers() const
{
    // The caller gets a reference, so the empty map has to outlive the call.
    static const QMap<QSharedPointer<MsgLoggerModel>, int> dummy;
    return dummy;
}

void MsgLoggingProducer::temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs) const
{
    if (m_logBuffer)
        m_logBuffer->temporaryChangeLogThreshold(severity, msecs);
}

void MsgLoggingProducer::setLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer)
{
    // A null pointer leaves the present buffer in place, so a producer cannot lose its buffer this
    // way.
    if (buffer)
        m_logBuffer = buffer;
}
