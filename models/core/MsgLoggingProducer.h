#ifndef MSGLOGGINGPRODUCER_H
#define MSGLOGGINGPRODUCER_H

#include "MsgLoggerEnums.h"

#include <QDateTime>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class MsgLoggerModel;

// An object that writes log messages. Its settings and stored messages live
// in the shared log buffer it is tied to; producers created from a parent
// share the parent's buffer.
//
// A producer may hold no buffer (created from a multi-producer that holds
// none, or from a null parent): it then logs nothing, reports its thresholds
// as Disabled and stores nothing.
class MsgLoggingProducer
{
public:
    MsgLoggingProducer();
    explicit MsgLoggingProducer(const MsgLoggingProducer* parent);
    virtual ~MsgLoggingProducer();

    virtual bool isLogged(MsgLoggerEnums::LogSeverity severity) const;
    virtual bool isMulti() const;
    virtual int addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text) const;
    virtual MsgLoggerEnums::LogSeverity getLogThreshold() const;
    virtual MsgLoggerEnums::LogSeverity getLogUserLogThreshold() const;
    virtual MsgLoggerEnums::LogFunctionDetails getLogFunc() const;
    virtual bool isLogAddTime() const;
    virtual const QSharedPointer<MsgLoggerModel> getLogBuffer() const;
    virtual const QMap<QSharedPointer<MsgLoggerModel>, int>& getUniqueLogBuffers() const;

    void temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs) const;

protected:
    virtual void setLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer);

private:
    QSharedPointer<MsgLoggerModel> m_logBuffer;
};

#endif // MSGLOGGINGPRODUCER_H
