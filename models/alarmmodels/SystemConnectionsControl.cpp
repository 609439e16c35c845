/*
 * Records per system name what an owner wants and what is connected for it, in two sorted maps
 * that the queries derive their lists from. Separately, it runs one queue of notices shared by all
 * owners: while a NoticeHold lives, sendNotice and finishRequest put their work into the queue,
 * and the end of the outermost hold runs it in order. An owner that goes must call dropNotices
 * first, because a held function may still refer to it.
 */
#include "SystemConnectionsControl.h"

SystemConnectionsControl::SystemConnectionsControl(const MsgLoggingProducer* producer)
    : MsgLoggingMultiProducer(producer), m_mirror(nullptr)
{
}

SystemConnectionsControl::~SystemConnectionsControl() = default;

SystemConnectionsControl::AutoConnection SystemConnectionsControl::getAutoConnection(const QString& system) const
{
    // The lookup can enter the name, which is why the map is mutable; toString then lists names
    // that were merely asked about.
    auto it = m_autoConnections.find(system);
    if (it == m_autoConnections.end())
        it = m_autoConnections.insert(system, NotSet);
    return it.value();
}

bool SystemConnectionsControl::setAutoConnection(const QString& system, AutoConnection state)
{
    // This record's own state: a derived record may read its states elsewhere.
    const AutoConnection old = m_autoConnections.value(system, NotSet);
    // The connected systems are left alone: a system set to Disconnect here stays connected until
    // removeConnectedSystem is called.
    m_autoConnections.insert(system, state);
    return old != state;
}

QStringList SystemConnectionsControl::getWantedSystems() const
{
    QStringList systems;
    for (auto it = m_autoConnections.cbegin(); it != m_autoConnections.cend(); ++it) {
        if (it.value() == Connect)
            systems.append(it.key());
    }
    return systems;
}

QStringList SystemConnectionsControl::getClaimedSystems() const
{
    QStringList systems = getConnectedSystems();
    for (const QString& system : getWantedSystems()) {
        if (!systems.contains(system))
            systems.append(system);
    }
    return systems;
}

bool SystemConnectionsControl::isInScope(const AlarmIdent& ident) const
{
    return getAutoConnection(ident.getSystemName(Qt::DisplayRole).toString()) == Connect;
}

QStringList SystemConnectionsControl::getShownSystems() const
{
    return getWantedSystems();
}

void SystemConnectionsControl::servedListChanged()
{
}

QStringList SystemConnectionsControl::getConnectedDpNames() const
{
    return QStringList();
}

bool SystemConnectionsControl::isConnectedToDps() const
{
    return false;
}

QStringList SystemConnectionsControl::getConnectedSystems() const
{
    return m_connectedSystems.keys();
}

bool SystemConnectionsControl::isSystemConnected(const QString& system) const
{
    return m_connectedSystems.contains(system);
}

bool SystemConnectionsControl::addConnectedSystem(const QString& system)
{
    // NotSet does not refuse, so a system nobody expressed a wish for can be connected.
    if (getAutoConnection(system) == Disconnect || m_connectedSystems.contains(system))
        return false;
    m_connectedSystems.insert(system, true);
    return true;
}

bool SystemConnectionsControl::removeConnectedSystem(const QString& system)
{
    return m_connectedSystems.remove(system) > 0;
}

void SystemConnectionsControl::setMirror(SystemConnectionsControl* mirror)
{
    m_mirror = mirror;
}

QString SystemConnectionsControl::toString() const
{
    return QStringLiteral("%1 @%2: requested (%3) connected (%4)")
        .arg(instanceTypeName(), QString::number(reinterpret_cast<quintptr>(this), 16),
             QStringList(m_autoConnections.keys()).join(QLatin1Char('|')),
             QStringList(m_connectedSystems.keys()).join(QLatin1Char('|')));
}

// ---- notices held while requests are served ------------------------------------------------

int& SystemConnectionsControl::holdDepth()
{
    // One counter serves all owners, so a hold taken by one party delays the notices of the others
    // too.
    static int depth = 0;
    return depth;
}

QList<SystemConnectionsControl::Notice>& SystemConnectionsControl::heldNotices()
{
    static QList<Notice> notices;
    return notices;
}

SystemConnectionsControl::NoticeHold::NoticeHold()
{
    ++holdDepth();
}

SystemConnectionsControl::NoticeHold::~NoticeHold()
{
    // With two nested holds the inner end lowers the depth from 2 to 1 and sends nothing; the
    // outer end reaches 0 and sends.
    if (--holdDepth() > 0)
        return;
    // A notice may start a request of its own, whose hold sends the rest when it ends.
    QList<Notice>& notices = heldNotices();
    while (holdDepth() == 0 && !notices.isEmpty()) {
        // The notice leaves the list before it runs, since it may itself append, drop or send held
        // notices.
        const Notice notice = notices.takeFirst();
        notice.m_send();
    }
}

void SystemConnectionsControl::sendNotice(const void* owner, const std::function<void()>& notice)
{
    if (holdDepth() == 0) {
        notice();
        return;
    }
    heldNotices().append(Notice{owner, notice});
}

void SystemConnectionsControl::finishRequest(const void* owner, const std::function<void()>& step)
{
    if (holdDepth() == 0) {
        step();
        return;
    }
    // After the steps held before it, ahead of every notice.
    QList<Notice>& notices = heldNotices();
    // Example: with step A and notice X held, a new step B goes in at index 1, giving A, B, X.
    int index = 0;
    while (index < notices.size() && notices.at(index).m_finishing)
        ++index;
    notices.insert(index, Notice{owner, step, true});
}

void SystemConnectionsControl::dropNotices(const void* owner)
{
    QList<Notice>& notices = heldNotices();
    // Going backwards keeps the indexes still to be visited valid after a removal. The owner's
    // address is compared and not dereferenced.
    for (int index = notices.size() - 1; index >= 0; --index) {
        if (notices.at(index).m_owner == owner)
            notices.removeAt(index);
    }
}
