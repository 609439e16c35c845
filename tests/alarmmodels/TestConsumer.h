#ifndef TESTCONSUMER_H
#define TESTCONSUMER_H

#include "SystemConnectionsControl.h"

#include <QStringList>

// A consumer of an alarm model that records what the model tells it:
// "+<system>" and "-<system>".
class TestConsumer : public SystemConnectionsControl
{
public:
    explicit TestConsumer(const MsgLoggingProducer* producer) : SystemConnectionsControl(producer) {}

    bool addConnectedSystem(const QString& system) override
    {
        m_told << QLatin1Char('+') + system;
        return SystemConnectionsControl::addConnectedSystem(system);
    }
    bool removeConnectedSystem(const QString& system) override
    {
        m_told << QLatin1Char('-') + system;
        return SystemConnectionsControl::removeConnectedSystem(system);
    }
    QString instanceTypeName() const override { return QStringLiteral("TestConsumer"); }
    bool isConnectedToDps() const override { return m_onList; }
    // On its list the consumer shows every alarm it is given.
    bool isInScope(const AlarmIdent& ident) const override
    {
        return m_onList || SystemConnectionsControl::isInScope(ident);
    }

    // A notice of this consumer, held like any other while a request is served.
    void notify(const std::function<void()>& notice) { sendNotice(this, notice); }

    QStringList m_told;
    // Whether the consumer takes its alarms by a data point list.
    bool m_onList = false;
};

#endif // TESTCONSUMER_H
