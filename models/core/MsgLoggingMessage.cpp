#include "MsgLoggingMessage.h"

#include "MsgLoggingProducer.h"

#include <QMutex>

#include <cstdio>
#include <limits>

namespace
{
const char* const TimeFormat = "yyyy.MM.dd HH:mm:ss.zzz";
const char* const Separator = ": ";

// The local time of a moment, as QDateTime::fromMSecsSinceEpoch gives it. Every look-up
// reads the time zone; messages come in bursts, many within one millisecond, so the last
// one is kept. It is shared by all threads: the library is loaded at run time, and storage
// of its own per thread would be set up and torn down with every worker thread.
QDateTime localTimeOf(qint64 msecsSinceEpoch)
{
    struct Last
    {
        QBasicMutex mutex;
        qint64 mSecsSinceEpoch = std::numeric_limits<qint64>::min();
        QDateTime time;
    };
    // Never destroyed: messages are also written while the program's statics go.
    static Last* const last = new Last;
    QMutexLocker locker(&last->mutex);
    if (msecsSinceEpoch != last->mSecsSinceEpoch) {
        last->time = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
        last->mSecsSinceEpoch = msecsSinceEpoch;
    }
    return last->time;
}
} // namespace

MsgLoggingMessage::MsgLoggingMessage(const MsgLoggingProducer* producer, MsgLoggerEnums::LogSeverity severity)
    : m_producer(producer)
    , m_severity(severity)
    , m_time(QDateTime::currentDateTimeUtc())
{
    m_stream.setString(&m_text, QIODevice::ReadWrite);
}

MsgLoggingMessage::~MsgLoggingMessage()
{
    if (m_producer) {
        const bool printed = m_severity >= m_producer->getLogThreshold();
        const bool timePrinted = printed && m_producer->isLogAddTime();
        const bool stored = m_severity >= m_producer->getLogUserLogThreshold();
        // The local time at the start of the message, as QDateTime::currentDateTime gives it.
        const QDateTime time = timePrinted || stored ? localTimeOf(m_time.toMSecsSinceEpoch()) : QDateTime();
        if (printed) {
            // A stream of its own per message, so threads share no stream object.
            QTextStream out(m_severity <= MsgLoggerEnums::Info ? stdout : stderr, QIODevice::WriteOnly);
            if (timePrinted)
                out << time.toString(QString::fromLatin1(TimeFormat)) << Separator;
            out << m_text << '\n';
            out.flush();
        }
        if (stored)
            m_producer->addMessage(time, m_severity, m_text);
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
