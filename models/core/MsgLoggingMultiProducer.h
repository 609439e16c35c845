#ifndef MSGLOGGINGMULTIPRODUCER_H
#define MSGLOGGINGMULTIPRODUCER_H

#include "MsgLoggingProducer.h"
#include "MsgLoggingSettingListener.h"

#include <QList>

// A producer that serves several others, each logging into a buffer of its
// own: it writes every message into each distinct buffer that wants it and
// decides printing with the combined settings of all of them (the lowest
// thresholds, the most detailed function-name style).
//
// Registration, removal and recalculation run on the thread that created it;
// isLogged and addMessage may be called from any thread.
class MsgLoggingMultiProducer : public MsgLoggingProducer
{
public:
    explicit MsgLoggingMultiProducer(const MsgLoggingProducer* first);
    ~MsgLoggingMultiProducer() override;

    MsgLoggingMultiProducer(const MsgLoggingMultiProducer&) = delete;
    MsgLoggingMultiProducer& operator=(const MsgLoggingMultiProducer&) = delete;

    bool isLogged(MsgLoggerEnums::LogSeverity severity) const override;
    bool isMulti() const override;
    int addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text) const override;
    MsgLoggerEnums::LogSeverity getLogThreshold() const override;
    MsgLoggerEnums::LogSeverity getLogUserLogThreshold() const override;
    MsgLoggerEnums::LogFunctionDetails getLogFunc() const override;
    bool isLogAddTime() const override;
    const QSharedPointer<MsgLoggerModel> getLogBuffer() const override;
    const QMap<QSharedPointer<MsgLoggerModel>, int>& getUniqueLogBuffers() const override;

    bool addLogProducer(const MsgLoggingProducer* producer);
    bool removeLogProducer(const MsgLoggingProducer* producer);
    void calculateLogSettings();
    void temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs);

protected:
    bool addLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer);
    bool removeLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer);
    void addLoggersOfProducer(const MsgLoggingProducer* producer);
    void removeLoggersOfProducer(const MsgLoggingProducer* producer);

private:
    MsgLoggingSettingListener m_listener;
    QList<MsgLoggingProducer const*> m_producers;
    QMap<QSharedPointer<MsgLoggerModel>, int> m_uniqueLogBuffers;
    MsgLoggerEnums::LogSeverity m_logThreshold = MsgLoggerEnums::Critical;
    MsgLoggerEnums::LogSeverity m_userLogThreshold = MsgLoggerEnums::Critical;
    MsgLoggerEnums::LogFunctionDetails m_logFunc = MsgLoggerEnums::NoFuncName;
    bool m_logAddTime = false;
};

#endif // MSGLOGGINGMULTIPRODUCER_H
