/*
 * Ties the settingsChanged signal of log buffers to a recalculation in the multi-producer, keeping
 * each connection's handle for later removal.
 */
#include "MsgLoggingSettingListener.h"

#include "MsgLoggerModel.h"
#include "MsgLoggingMultiProducer.h"

MsgLoggingSettingListener::MsgLoggingSettingListener(MsgLoggingMultiProducer* multiProducer)
    : m_multiProducer(multiProducer)
{
}

void MsgLoggingSettingListener::addModel(MsgLoggerModel* model)
{
    if (!model)
        return;
    // The automatic connection type queues a change signalled from another thread, so the
    // recalculation runs on the listener's own thread.
    m_connections.insert(model, connect(model, &MsgLoggerModel::settingsChanged, this,
                                        &MsgLoggingSettingListener::modelSettingsChanged, Qt::AutoConnection));
}

void MsgLoggingSettingListener::removeModel(MsgLoggerModel* model)
{
    auto it = m_connections.find(model);
    if (it == m_connections.end())
        return;
    disconnect(it.value());
    m_connections.erase(it);
}

void MsgLoggingSettingListener::modelSettingsChanged()
{
    if (m_multiProducer)
        m_multiProducer->calculateLogSettings();
}
