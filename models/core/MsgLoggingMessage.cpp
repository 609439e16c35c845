#include "MsgLoggingMessage.h"

#include "MsgLoggingProducer.h"

#include <cstdio>

namespace
{
const char* const TimeFormat = "yyyy.MM.dd HH:mm:ss.zzz";
const char* const Separator = ": ";
} // namespace

MsgLoggingMessage::MsgLoggingMessage(const MsgLoggingProducer* producer, MsgLoggerEnums::LogSeverity severity)
    : m_producer(producer)
    , m_severity(severity)
    , m_time(QDateTime::currentDateTime())
{
    m_stream.setString(&m_text, QIODevice::ReadWrite);
}

MsgLoggingMessage::~MsgLoggingMessage()
{
    if (m_producer) {
        if (m_severity >= m_producer->getLogThreshold()) {
            // A stream of its own per message, so threads share no stream object.
            QTextStream out(m_severity <= MsgLoggerEnums::Info ? stdout : stderr, QIODevice::WriteOnly);
            if (m_producer->isLogAddTime())
                out << m_time.toString(QString::fromLatin1(TimeFormat)) << Separator;
            out << m_text << '\n';
            out.flush();
        }
        if (m_severity >= m_producer->getLogUserLogThreshold())
            m_producer->addMessage(m_time, m_severity, m_text);
    }
    // m_text goes before m_stream: detach the stream from it first.
    m_stream.setString(nullptr);
}

QTextStream& MsgLoggingMessage::getStream()
{
    return m_stream;
}

QString MsgLoggingMessage::funcPrefix(const MsgLoggingProducer* producer, const char* prettyFunction,
                                      const char* function)
{
    if (!producer)
        return QString();
    switch (producer->getLogFunc()) {
    case MsgLoggerEnums::ShortFuncName:
        return QString::fromUtf8(function) + QLatin1String(Separator);
    case MsgLoggerEnums::LongFuncName:
        return QString::fromUtf8(prettyFunction) + QLatin1String(Separator);
    case MsgLoggerEnums::NoFuncName:
        break;
    }
    return QString();
}

bool MsgLoggingMessage::isLoggedBy(const MsgLoggingProducer* producer, MsgLoggerEnums::LogSeverity severity)
{
    return producer && producer->isLogged(severity);
}

QString MsgLoggingMessage::addressText(const void* address)
{
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 16, 16, QLatin1Char('0'));
}
