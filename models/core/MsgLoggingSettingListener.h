#ifndef MSGLOGGINGSETTINGLISTENER_H
#define MSGLOGGINGSETTINGLISTENER_H

#include <QMetaObject>
#include <QMultiHash>
#include <QObject>

class MsgLoggerModel;
class MsgLoggingMultiProducer;

// Follows the settings of log buffers for a multi-producer and has it
// recompute its combined settings when one of them changes.
class MsgLoggingSettingListener : public QObject
{
    Q_OBJECT

public:
    explicit MsgLoggingSettingListener(MsgLoggingMultiProducer* multiProducer);

    void addModel(MsgLoggerModel* model);
    void removeModel(MsgLoggerModel* model);

private slots:
    void modelSettingsChanged();

private:
    MsgLoggingMultiProducer* m_multiProducer;
    // One connection per addModel call, so removeModel drops only one of
    // several followings of the same buffer.
    QMultiHash<MsgLoggerModel*, QMetaObject::Connection> m_connections;
};

#endif // MSGLOGGINGSETTINGLISTENER_H
