#ifndef SYSTEMCONNECTIONSCONTROL_H
#define SYSTEMCONNECTIONSCONTROL_H

#include "MsgLoggingMultiProducer.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The bookkeeping of every party that takes part in system connections (the alarm
// model, the view proxies, the filter statistics and their widgets): per system name,
// the owner's wish (its auto-connection state) and whether the system is connected
// for the owner now. Used on the GUI thread only.
class SystemConnectionsControl : public MsgLoggingMultiProducer
{
public:
    enum AutoConnection : int
    {
        NotSet = 0,
        Connect = 1,
        Disconnect = 2
    };

    explicit SystemConnectionsControl(const MsgLoggingProducer* producer);
    ~SystemConnectionsControl() override;

    // The state of the system; a name not seen before is entered with NotSet.
    AutoConnection getAutoConnection(const QString& system) const;
    // True when the state differs from the one before.
    bool setAutoConnection(const QString& system, AutoConnection state);
    // The systems in state Connect, in ascending order.
    QStringList getWantedSystems() const;

    // The connected systems in ascending order.
    virtual QStringList getConnectedSystems() const;
    // The connected systems, then the wanted ones not connected: all that a party
    // gives up when it goes.
    QStringList getClaimedSystems() const;
    virtual bool isSystemConnected(const QString& system) const;
    // Refused (false) for a system in state Disconnect and for one already connected.
    virtual bool addConnectedSystem(const QString& system);
    // True when the system was connected.
    virtual bool removeConnectedSystem(const QString& system);
    virtual void setMirror(SystemConnectionsControl* mirror);
    // True for a party that takes its alarms by a list of data points: the systems of
    // those alarms stay connected for it, whatever its auto-connection states say.
    virtual bool isConnectedToDps() const;
    virtual QString instanceTypeName() const = 0;

    // "<type> @<address>: requested (<names>) connected (<names>)", for log messages.
    QString toString() const;

protected:
    mutable QMap<QString, AutoConnection> m_autoConnections;
    QMap<QString, bool> m_connectedSystems;
    // A record whose auto-connection states a derived class may consult instead of its own.
    SystemConnectionsControl* m_mirror;
};

#endif // SYSTEMCONNECTIONSCONTROL_H
