#ifndef SYSTEMCONNECTIONSCONTROL_H
#define SYSTEMCONNECTIONSCONTROL_H

#include "AlarmIdent.h"
#include "MsgLoggingMultiProducer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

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
    virtual AutoConnection getAutoConnection(const QString& system) const;
    // True when the state differs from the one before.
    virtual bool setAutoConnection(const QString& system, AutoConnection state);
    // The systems in state Connect, in ascending order.
    virtual QStringList getWantedSystems() const;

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
    // True for a party that shows the alarms of a list of data points in place of whole
    // systems.
    virtual bool isConnectedToDps() const;
    // The names of the data point list the party shows; empty while it shows none.
    virtual QStringList getConnectedDpNames() const;
    // Whether a live alarm of the element belongs to what the party shows: by default
    // one of a system it wants (auto-connection state Connect).
    virtual bool isInScope(const AlarmIdent& ident) const;
    // The systems whose live alarms the party shows while it shows no data point list,
    // in ascending order: by default those it wants.
    virtual QStringList getShownSystems() const;
    // What the source serves of the party's data point list changed: a part of it ended
    // or is served again. Nothing by default.
    virtual void servedListChanged();
    virtual QString instanceTypeName() const = 0;

    // "<type> @<address>: requested (<names>) connected (<names>)", for log messages.
    QString toString() const;

    // While a request for systems or data points is served (and while a source hands an
    // answer on), the notices that a view or a panel may answer with a request of its own
    // (changed connected systems, a source's state and counts) wait: they go out in their
    // order once the outermost request is served whole, so that a request made on such a
    // notice finds every source, model and view settled and is served like any other.
    // Without a hold a notice goes out at once.
    class NoticeHold
    {
    public:
        NoticeHold();
        ~NoticeHold();
        NoticeHold(const NoticeHold&) = delete;
        NoticeHold& operator=(const NoticeHold&) = delete;
    };

protected:
    // Sends the notice of the owner now, or once the outermost hold ends.
    static void sendNotice(const void* owner, const std::function<void()>& notice);
    // Runs a last step of the request under way (a model giving up what a list it left
    // needed) now, or once the outermost hold ends, before any notice held: the notices
    // tell of the request served whole, and a request made on one finds it done.
    static void finishRequest(const void* owner, const std::function<void()>& step);
    // Drops the notices of an owner that goes before they are sent.
    static void dropNotices(const void* owner);

    mutable QMap<QString, AutoConnection> m_autoConnections;
    QMap<QString, bool> m_connectedSystems;
    // A record whose auto-connection states a derived class may consult instead of its own.
    SystemConnectionsControl* m_mirror;

private:
    // The sources hold the notices of their changes too.
    friend class AbstractAlarmSource;

    struct Notice
    {
        const void* m_owner;
        std::function<void()> m_send;
        // A last step of a request, which goes before the notices.
        bool m_finishing = false;
    };
    static int& holdDepth();
    static QList<Notice>& heldNotices();
};

#endif // SYSTEMCONNECTIONSCONTROL_H
