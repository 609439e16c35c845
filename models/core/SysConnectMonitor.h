#ifndef SYSCONNECTMONITOR_H
#define SYSCONNECTMONITOR_H

#include "CharString.h"
#include "HotLinkWaitForAnswer.h"
#include "MsgLoggingMultiProducer.h"
#include "SystemInfo.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QVariant>

class QTimer;
class Variable;

// The process-wide record of the systems of the distributed group that this process
// knows, and of which of them are connected now. It follows the distribution
// manager's list of connected systems and the connection events passed on by the
// widget; a known system that reports itself connected again is confirmed only
// after the reconnection delay. Every change, and the end of every reconnection
// delay, is announced with systemListChanged.
// Everything runs on the GUI thread.
class SysConnectMonitor : public QObject, public HotLinkWaitForAnswer, public MsgLoggingMultiProducer
{
    Q_OBJECT

public:
    static SysConnectMonitor* getInstance(const MsgLoggingProducer* consumer);
    static void removeConsumer(const MsgLoggingProducer* consumer);
    // The monitor once a screen or widget has made it; null before.
    static const SysConnectMonitor* getRunningInstance() { return m_instance; }

    bool isSystemKnown(const QString& name) const;
    CharString getThisSystemName();

    void processSysConnectDist(const QMap<QString, QVariant>& data);
    bool processConnectedDisconnected(const QString& reason, const QMap<QString, QVariant>& data);

    void startSystemListUpdate();
    void updateSystems(unsigned int id, const QString& name, bool connected);
    void finishSystemListUpdate();

    void buildInitialSystems();
    void addCurrentSystem();
    void connectToSystemList();
    void processSystemListData(const Variable* value);

    void setupReconnection(unsigned int id, const QString& name);
    void reconnectSystem(unsigned int id, const QString& name);

    void hotLinkCallBack(DpMsgAnswer& answer) override;
    void hotLinkCallBack(DpHLGroup& group) override;

    // The reconnection delay of timers created from now on (20000 ms; shorter in tests).
    void setReconnectDelay(int msec);
    // Whether the system's reconnection is still being delayed.
    bool isReconnectPending(unsigned int id) const;
    // Whether the system is up: connected, its reconnection delay over. By number, and
    // by name (false for a name the record does not know).
    bool isSystemAvailable(unsigned int id) const;
    bool isSystemAvailable(const QString& name) const;
    // Whether the record shows the system lost or in its reconnection delay: nothing is
    // asked of it then. A name the record does not know is not.
    bool isSystemDown(const QString& name) const;
    // How often the system was seen lost or connected again so far: what was asked of it
    // before a change may have ended with its connection.
    quint32 getChangeCount(const QString& name) const { return m_changeCounts.value(name); }
    // Whether the monitor is telling its listeners of a change right now: what they ask
    // for meanwhile is their answer to that change.
    bool isAnnouncingChange() const { return m_announcing > 0; }
    // How many reconnection delays have ended so far.
    quint32 getDelaysEnded() const { return m_delaysEnded; }

    // The current record by system number.
    QMap<unsigned int, SystemInfo> m_systems;

signals:
    void systemListChanged();
    void allDisconnected();

private:
    explicit SysConnectMonitor(const MsgLoggingProducer* consumer);
    // Begins an update that concerns one system only: the others keep their state.
    void startSingleSystemUpdate();
    void announceChange();

    QMap<unsigned int, SystemInfo> m_previousSystems;
    QMap<unsigned int, QSharedPointer<QTimer>> m_reconnectTimers;
    QString m_lastError;
    int m_reconnectDelay;
    int m_announcing = 0;
    quint32 m_delaysEnded = 0;
    // By system name: how often the system was seen lost or connected again.
    QMap<QString, quint32> m_changeCounts;
    // A reconnection delay began within the update under way.
    bool m_delayBegun = false;

    static SysConnectMonitor* m_instance;
};

#endif // SYSCONNECTMONITOR_H
