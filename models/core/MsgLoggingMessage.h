#ifndef MSGLOGGINGMESSAGE_H
#define MSGLOGGINGMESSAGE_H

#include "MsgLoggerEnums.h"

#include <QDateTime>
#include <QString>
#include <QTextStream>

class MsgLoggingProducer;

// One message in flight: the caller streams text into it; when it is
// destroyed it is printed and stored, each according to the producer's
// thresholds.
class MsgLoggingMessage
{
public:
    MsgLoggingMessage(const MsgLoggingProducer* producer, MsgLoggerEnums::LogSeverity severity);
    virtual ~MsgLoggingMessage();

    MsgLoggingMessage(const MsgLoggingMessage&) = delete;
    MsgLoggingMessage& operator=(const MsgLoggingMessage&) = delete;

    QTextStream& getStream();

    // Whether the producer logs the severity; false for a null producer.
    static bool isLoggedBy(const MsgLoggingProducer* producer, MsgLoggerEnums::LogSeverity severity);

    // The function-name prefix of a message in the producer's style: nothing,
    // the bare name followed by ": ", or the full signature followed by ": ".
    static QString funcPrefix(const MsgLoggingProducer* producer, const char* prettyFunction,
                              const char* function);

    // An object's address as log messages write it: 16 lower-case hexadecimal digits
    // with leading zeros.
    static QString addressText(const void* address);

private:
    const MsgLoggingProducer* m_producer;
    MsgLoggerEnums::LogSeverity m_severity;
    QTextStream m_stream;
    QString m_text;
    // The moment the message was begun, taken in UTC: its local time is looked up (which
    // reads the time zone) only for a message that is printed with its time or stored.
    QDateTime m_time;
};

// The log statement: builds and emits a message only when the producer logs
// the severity, e.g.  MSG_LOG(this, MsgLoggerEnums::Warning) << "text " << value;
// The message is emitted at the end of the statement.
#define MSG_LOG(producer, severity)                                                                    \
    if (!MsgLoggingMessage::isLoggedBy((producer), (severity))) {                                     \
    } else                                                                                             \
        MsgLoggingMessage((producer), (severity)).getStream()                                          \
            << MsgLoggingMessage::funcPrefix((producer), Q_FUNC_INFO, __func__)

#endif // MSGLOGGINGMESSAGE_H
