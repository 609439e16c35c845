/*
 * Keeps one shared record of the known systems and compares it before and after each update to
 * decide whether to emit systemListChanged. An update runs in a fixed order: a start method copies
 * m_systems to m_previousSystems, updateSystems writes the new state, finishSystemListUpdate
 * compares the two. Input comes from the hot link on the distribution manager's list, which
 * restates the connected systems, and from sysConnect events, which concern one system or report
 * that all are gone. A timer per system in m_reconnectTimers holds back a known system that
 * returns; availability combines that timer with the connected flag.
 */
#include "SysConnectMonitor.h"

#include "DpIdentification.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"
#include "ctrlExtract.h"

#include <QTimer>

SysConnectMonitor* SysConnectMonitor::m_instance = nullptr;

namespace {
const QString reasonKey = QStringLiteral("reason");
const QString systemNameKey = QStringLiteral("systemName");
const QString systemKey = QStringLiteral("system");
const QString connectedReason = QStringLiteral("connected");
const QString disconnectedReason = QStringLiteral("disconnected");
const QString allDisconnectedReason = QStringLiteral("allDisconnected");
}

SysConnectMonitor::SysConnectMonitor(const MsgLoggingProducer* consumer)
    : QObject(nullptr), MsgLoggingMultiProducer(consumer), m_reconnectDelay(20000)
{
}

SysConnectMonitor* SysConnectMonitor::getInstance(const MsgLoggingProducer* consumer)
{
    // The order counts. buildInitialSystems enters the named systems as not connected;
    // addCurrentSystem then puts in the own system, marked connected and isThisSystem, over any
    // such entry; only then does the hot link start, whose updates rely on isThisSystem to keep
    // the own system connected.
    if (!m_instance) {
        m_instance = new SysConnectMonitor(consumer);
        m_instance->buildInitialSystems();
        m_instance->addCurrentSystem();
        m_instance->connectToSystemList();
    }
    m_instance->addLogProducer(consumer);
    return m_instance;
}

void SysConnectMonitor::removeConsumer(const MsgLoggingProducer* consumer)
{
    if (m_instance)
        m_instance->removeLogProducer(consumer);
}

bool SysConnectMonitor::isSystemKnown(const QString& name) const
{
    // The record can hold entries with an empty name, made by processSystemListData for numbers
    // without a name, so an empty name must not match one of them.
    if (name.isEmpty())
        return false;
    for (const SystemInfo& system : m_systems) {
        if (system.name == name)
            return true;
    }
    return false;
}

CharString SysConnectMonitor::getThisSystemName()
{
    CharString name;
    Manager::getSystemName(name);
    return name;
}

void SysConnectMonitor::processSysConnectDist(const QMap<QString, QVariant>& data)
{
    if (!data.contains(reasonKey)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "callback data for sysConnect does not contain " << reasonKey;
        return;
    }
    const QString reason = data.value(reasonKey).toString();
    if (reason == connectedReason || reason == disconnectedReason) {
        // An event about one system changes that system only.
        startSingleSystemUpdate();
        processConnectedDisconnected(reason, data);
        finishSystemListUpdate();
    } else if (reason == allDisconnectedReason) {
        // The other systems are marked not connected before allDisconnected goes out, so its
        // listeners already read the new state; systemListChanged follows if that changed an
        // entry.
        startSystemListUpdate();
        emit allDisconnected();
        finishSystemListUpdate();
    } else {
        // An event with an unknown reason changes nothing.
        MSG_LOG(this, MsgLoggerEnums::Critical) << "unexpected reason '" << reason
                                                << "' in callback data for sysConnect()";
    }
}

bool SysConnectMonitor::processConnectedDisconnected(const QString& reason, const QMap<QString, QVariant>& data)
{
    for (const QString& key : {systemNameKey, systemKey}) {
        if (!data.contains(key)) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "callback data for sysConnect does not contain " << key;
            return false;
        }
    }
    const QString name = data.value(systemNameKey).toString();
    const unsigned int id = data.value(systemKey).toUInt();
    if (reason == connectedReason) {
        // Only a system already in the record gets the delay; a new one is available at once. The
        // known one is marked connected here as well, yet isSystemAvailable stays false for it
        // until its timer has run out, with the default of 20000 ms 20 s after the event.
        if (m_systems.contains(id))
            setupReconnection(id, name);
        updateSystems(id, name, true);
        return true;
    }
    if (reason == disconnectedReason) {
        // take removes the timer from the map, which ends the pending state before the update is
        // announced. The timer object is deleted only later by the event loop, so stop keeps it
        // from firing reconnectSystem in between and marking a lost system connected.
        const QSharedPointer<QTimer> timer = m_reconnectTimers.take(id);
        if (timer) {
            timer->stop();
        } else {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "System '" << name << "' disconnected unexpectedly.";
        }
        updateSystems(id, name, false);
        return true;
    }
    MSG_LOG(this, MsgLoggerEnums::Critical)
        << "error in SysConnectMonitor::processConnectedDisconnected(): unexpected reason '" << reason << "'";
    return false;
}

void SysConnectMonitor::startSystemListUpdate()
{
    // For updates that restate the whole list: the flags of the other systems are cleared first,
    // and the values that follow set them again. A system that the list leaves out therefore ends
    // as lost.
    m_previousSystems = m_systems;
    for (SystemInfo& system : m_systems)
        system.connected = system.isThisSystem;
}

void SysConnectMonitor::startSingleSystemUpdate()
{
    m_previousSystems = m_systems;
}

void SysConnectMonitor::updateSystems(unsigned int id, const QString& name, bool connected)
{
    auto it = m_systems.find(id);
    if (it != m_systems.end()) {
        it->name = name;
        it->connected = connected;
    } else {
        m_systems.insert(id, SystemInfo{name, id, connected, false});
    }
}

void SysConnectMonitor::finishSystemListUpdate()
{
    // A change counter goes up only for a system that was in the record before and whose connected
    // flag differs now: lost and connected again makes 2, a first appearance makes 0. The counting
    // comes before the announcement, so listeners that call getChangeCount already get the new
    // value. A new name or a new entry is announced without touching the counters.
    bool changed = m_systems.size() != m_previousSystems.size();
    for (auto it = m_systems.constBegin(); it != m_systems.constEnd(); ++it) {
        const auto previous = m_previousSystems.constFind(it.key());
        const bool known = previous != m_previousSystems.constEnd();
        if (known && previous->connected != it->connected)
            ++m_changeCounts[it->name];
        changed = changed || !known || previous->id != it->id || previous->name != it->name ||
                  previous->connected != it->connected;
    }
    // A reconnection delay that began is announced also when the record shows the system
    // connected already (the list of connected systems said so first): listeners give the
    // system up until the delay ends.
    if (changed || m_delayBegun)
        announceChange();
    m_delayBegun = false;
}

void SysConnectMonitor::buildInitialSystems()
{
    SystemNumType* numbers = nullptr;
    CharString* names = nullptr;
    int count = 0;
    if (Manager::dpIdentificationPtr()->getAllSystems(numbers, names, count) != 0)
        count = 0;
    for (int i = 0; i < count; ++i) {
        if (!names[i].isEmpty())
            m_systems.insert(numbers[i], SystemInfo{names[i].toQString(), numbers[i], false, false});
    }
    delete[] numbers;
    delete[] names;
    MSG_LOG(this, MsgLoggerEnums::Info) << "got " << count << " systems, initial system list contains "
                                        << m_systems.size();
}

void SysConnectMonitor::addCurrentSystem()
{
    CharString name;
    if (!Manager::getSystemName(name)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Failed to get name of current system";
        return;
    }
    SystemNumType id = 0;
    if (!Manager::getSystemId(name, id)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Failed to get ID of current system " << name.toQString();
        return;
    }
    m_systems.insert(id, SystemInfo{name.toQString(), id, true, true});
}

void SysConnectMonitor::connectToSystemList()
{
    const QString element = getThisSystemName().toQString() + QStringLiteral(":_DistManager.State.SystemNums:_online.._value");
    DpIdentifier id;
    if (!Manager::getId(CharString(element.toUtf8().constData()), id)) {
        m_lastError = QStringLiteral("Failed to get DP identifier for %1").arg(element);
        MSG_LOG(this, MsgLoggerEnums::Critical) << m_lastError;
        return;
    }
    if (!Manager::dpConnect(id, Manager::eventId, this, false)) {
        m_lastError = QStringLiteral("Failed dpConnect to %1").arg(element);
        MSG_LOG(this, MsgLoggerEnums::Critical) << m_lastError;
    }
}

void SysConnectMonitor::hotLinkCallBack(DpMsgAnswer& answer)
{
    startSystemListUpdate();
    for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup()) {
        if (const ErrClass* error = group->getError()) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "error in hotLinkCallBack (answer) for system list: "
                                                   << error->toString(0).toQString();
            continue;
        }
        for (AnswerItem* item = group->getFirstItem(); item; item = group->getNextItem())
            processSystemListData(item->getValue());
    }
    finishSystemListUpdate();
}

void SysConnectMonitor::hotLinkCallBack(DpHLGroup& group)
{
    // Checked before the update starts: startSystemListUpdate would mark the other systems not
    // connected, and an error brings no list to mark them connected again.
    if (const ErrClass* error = group.getError()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "error in hotLinkCallBack (group) for system list: "
                                               << error->getErrorText(-1).toQString();
        return;
    }
    startSystemListUpdate();
    for (AnswerItem* item = group.getFirstItem(); item; item = group.getNextItem())
        processSystemListData(item->getValue());
    finishSystemListUpdate();
}

void SysConnectMonitor::processSystemListData(const Variable* value)
{
    if (!value) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "NULL value arrived in callback for system list";
    }
    QList<unsigned int> ids;
    if (!ctrlExtract::convert::convertVariableToUnsignedIntList(value, ids))
        return;
    for (unsigned int id : ids) {
        CharString name;
        if (Manager::getSystemName(id, name)) {
            // A system within its reconnection delay stays not connected until confirmed.
            if (!isReconnectPending(id))
                updateSystems(id, name.toQString(), true);
        } else {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "Failed to get system name for ID " << id;
            updateSystems(id, QString(), false);
        }
    }
}

bool SysConnectMonitor::isReconnectPending(unsigned int id) const
{
    // A timer that has fired is no longer active, so the delay counts as over even before
    // reconnectSystem removes it from the map. A number without a timer gives a null pointer.
    const QSharedPointer<QTimer> timer = m_reconnectTimers.value(id);
    return timer && timer->isActive();
}

bool SysConnectMonitor::isSystemAvailable(unsigned int id) const
{
    return m_systems.value(id).connected && !isReconnectPending(id);
}

bool SysConnectMonitor::isSystemAvailable(const QString& name) const
{
    for (auto it = m_systems.constBegin(); it != m_systems.constEnd(); ++it) {
        if (it->name == name)
            return isSystemAvailable(it.key());
    }
    return false;
}

bool SysConnectMonitor::isSystemDown(const QString& name) const
{
    // Not the plain opposite of isSystemAvailable: an unknown name gives false in both.
    for (auto it = m_systems.constBegin(); it != m_systems.constEnd(); ++it) {
        if (it->name == name)
            return !isSystemAvailable(it.key());
    }
    return false;
}

void SysConnectMonitor::setupReconnection(unsigned int id, const QString& name)
{
    MSG_LOG(this, MsgLoggerEnums::Info) << "System '" << name << "' setup for reconnection.";
    // The reference points into the map, where operator[] has put a null entry for a new number. A
    // timer already there is started again with its full interval: a second connected event 5 s
    // into a delay of 20 s ends it 25 s after the first. The lambda keeps copies of id and name.
    QSharedPointer<QTimer>& timer = m_reconnectTimers[id];
    if (!timer) {
        // Released from inside its own timeout by reconnectSystem: deleted later, by
        // the event loop.
        timer = QSharedPointer<QTimer>(new QTimer(), &QObject::deleteLater);
        timer->setSingleShot(true);
        timer->setInterval(m_reconnectDelay);
        connect(timer.data(), &QTimer::timeout, this, [this, id, name] { reconnectSystem(id, name); });
    }
    timer->start();
    m_delayBegun = true;
}

void SysConnectMonitor::reconnectSystem(unsigned int id, const QString& name)
{
    // Removed first, so that isReconnectPending is already false for listeners reached by the
    // signals below. When the timer calls, name refers to the copy inside its lambda, which is one
    // more reason why the timer must outlive this call.
    m_reconnectTimers.remove(id);
    ++m_delaysEnded;
    // The system's event already marked it connected unless a list value came within
    // the delay: the record may not change, but the delay has ended, and listeners
    // that wait for that (through isReconnectPending) must hear of it.
    const auto known = m_systems.constFind(id);
    const bool shownConnected = known != m_systems.constEnd() && known->connected && known->name == name;
    // The confirmation concerns this system only.
    startSingleSystemUpdate();
    updateSystems(id, name, true);
    finishSystemListUpdate();
    // One announcement goes out either way: with the record unchanged finishSystemListUpdate stays
    // silent, otherwise it has found the change itself.
    if (shownConnected)
        announceChange();
    MSG_LOG(this, MsgLoggerEnums::Info) << "System '" << name << "' reconnection successful.";
}

void SysConnectMonitor::announceChange()
{
    // A counter and not a flag, because a slot may cause another change while the outer emit is
    // still running; isAnnouncingChange stays true until the outermost one returns.
    ++m_announcing;
    emit systemListChanged();
    --m_announcing;
}

void SysConnectMonitor::setReconnectDelay(int msec)
{
    m_reconnectDelay = msec;
}
