#include "AlarmSourceOnline.h"

#include "AlarmsModel.h"
#include "MsgLoggingMessage.h"
#include "SysConnectMonitor.h"

#include <Manager.h>

#include <algorithm>

int AlarmSourceOnline::s_renewalRetries = 3;
int AlarmSourceOnline::s_renewalPauseMsec = 5000;

AlarmSourceOnline::AlarmSourceOnline(const AlarmSourceConfiguration& configuration,
                                     const QueryFilterParams& queryFilterParams)
    : AlarmSourceProject(configuration, queryFilterParams, Constants::Online), m_dpMode(false)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmSourceOnline::AlarmSourceOnline] this "
                                         << MsgLoggingMessage::addressText(this);
    if (m_queryBuilder && m_queryBuilder->isValid()) {
        m_threadPool.setMaxThreadCount(m_queryBuilder->getMaxThreadCount());
    } else {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Created new alarm source with invalid configuration!!!";
    }
    qRegisterMetaType<AlarmMap>("AlarmMap");
    m_renewalTimer.setSingleShot(true);
    connect(&m_renewalTimer, &QTimer::timeout, this, [this] { renewEndedConnections(true); });
    followSystemMonitor();
}

void AlarmSourceOnline::setRenewalRetries(int retries, int pauseMsec)
{
    s_renewalRetries = qMax(0, retries);
    s_renewalPauseMsec = qMax(0, pauseMsec);
}

AlarmSourceOnline::~AlarmSourceOnline()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmSourceOnline::~AlarmSourceOnline] this "
                                         << MsgLoggingMessage::addressText(this);
    // A discarded source keeps no query streaming.
    for (const Connection& connection : qAsConst(m_connections)) {
        if (connection.m_hotLink)
            closePlatformConnection(connection);
        delete connection.m_hotLink;
    }
    m_connections.clear();
}

// ---- connections and their holders -----------------------------------------------------------

QString AlarmSourceOnline::keyOf(const QString& system, const QStringList& dps)
{
    if (dps.isEmpty())
        return system;
    return system + QLatin1Char('\n') + dps.join(QLatin1Char('\n'));
}

bool AlarmSourceOnline::isHolder(const Connection& connection, const AlarmsModel* model)
{
    for (const QWeakPointer<AlarmsModel>& holder : connection.m_holders) {
        if (holder.toStrongRef().data() == model)
            return true;
    }
    return false;
}

void AlarmSourceOnline::addHolder(Connection& connection, const QSharedPointer<AlarmsModel>& model)
{
    if (model && !isHolder(connection, model.data()))
        connection.m_holders.append(model.toWeakRef());
}

void AlarmSourceOnline::removeHolder(Connection& connection, const AlarmsModel* model)
{
    for (int index = connection.m_holders.size() - 1; index >= 0; --index) {
        const QSharedPointer<AlarmsModel> holder = connection.m_holders.at(index).toStrongRef();
        if (!holder || holder.data() == model)
            connection.m_holders.remove(index);
    }
}

QVector<QSharedPointer<AlarmsModel>> AlarmSourceOnline::liveHolders(const Connection& connection) const
{
    QVector<QSharedPointer<AlarmsModel>> holders;
    for (const QSharedPointer<AlarmsModel>& target : liveTargets()) {
        if (isHolder(connection, target.data()))
            holders.append(target);
    }
    return holders;
}

QString AlarmSourceOnline::connectionOf(const AlarmsModel* model, const QString& system) const
{
    for (auto it = m_connections.constBegin(); it != m_connections.constEnd(); ++it) {
        if (it->m_sysName == system && isHolder(it.value(), model))
            return it.key();
    }
    return QString();
}

AlarmSourceOnline::Scope& AlarmSourceOnline::scopeOf(const QSharedPointer<AlarmsModel>& model)
{
    Scope& scope = m_scopes[model.data()];
    if (scope.m_model.toStrongRef() != model) {
        scope = Scope();
        scope.m_model = model.toWeakRef();
    }
    return scope;
}

const AlarmSourceOnline::Scope* AlarmSourceOnline::findScope(const AlarmsModel* model) const
{
    const auto scope = m_scopes.constFind(model);
    if (scope == m_scopes.constEnd() || scope->m_model.toStrongRef().data() != model)
        return nullptr;
    return &scope.value();
}

QStringList AlarmSourceOnline::systemsOf(const QMap<QString, Connection>& connections)
{
    QStringList systems;
    for (const Connection& connection : connections) {
        if (!systems.contains(connection.m_sysName))
            systems.append(connection.m_sysName);
    }
    systems.sort();
    return systems;
}

QStringList AlarmSourceOnline::neededDps(const AlarmsModel* model, const QString& system, bool& needsSystem) const
{
    const Scope* scope = findScope(model);
    needsSystem = false;
    if (!scope)
        return QStringList();
    if (scope->m_systems.contains(system)) {
        needsSystem = true;
        return QStringList();
    }
    const auto dps = scope->m_list.constFind(system);
    needsSystem = dps != scope->m_list.constEnd();
    return needsSystem ? dps.value() : QStringList();
}

bool AlarmSourceOnline::servesWhole(const AlarmsModel* model, const QString& system, const QStringList& dps) const
{
    return dps.isEmpty() && wantsWhole(model, system);
}

bool AlarmSourceOnline::wantsWhole(const AlarmsModel* model, const QString& system) const
{
    const Scope* scope = findScope(model);
    return !scope || scope->m_systems.contains(system);
}

quint32 AlarmSourceOnline::systemChanges(const QString& system)
{
    const SysConnectMonitor* monitor = SysConnectMonitor::getRunningInstance();
    return monitor ? monitor->getChangeCount(system) : 0;
}

bool AlarmSourceOnline::isOutdated(const Connection& connection) const
{
    return connection.m_ended || connection.m_systemChanges != systemChanges(connection.m_sysName);
}

bool AlarmSourceOnline::covers(const Connection& connection, const QStringList& dps)
{
    if (connection.m_dpNames.isEmpty())
        return true;
    if (dps.isEmpty())
        return false;
    return std::all_of(dps.begin(), dps.end(),
                       [&connection](const QString& dp) { return connection.m_dpNames.contains(dp); });
}

QString AlarmSourceOnline::wantedConnection(const AlarmsModel* model, const QString& system) const
{
    bool needsSystem = false;
    const QStringList dps = neededDps(model, system, needsSystem);
    if (!needsSystem)
        return QString();
    const QString own = connectionOf(model, system);
    if (!own.isEmpty()) {
        const Connection& connection = m_connections.constFind(own).value();
        // An own connection that ended and would serve the model is renewed as it was,
        // for every holder, rather than replaced by one of only what the model needs now:
        // a request never narrows a connection. (The key then does not depend on whether
        // the error that ended it has arrived yet.)
        if (covers(connection, dps))
            return isOutdated(connection) ? own : QString();
    }
    return keyOf(system, dps);
}

QSharedPointer<AlarmSourceOnline> AlarmSourceOnline::registeredSelf(const QString& system) const
{
    const QSharedPointer<AbstractAlarmSource> instance = findInstance(this);
    if (!instance) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Request to connect system " << system << " for unknown AlarmSourceOnline instance";
        return QSharedPointer<AlarmSourceOnline>();
    }
    const QSharedPointer<AlarmSourceOnline> self = qSharedPointerDynamicCast<AlarmSourceOnline>(instance);
    if (!self) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Request to connect system " << system
            << ": dynamic cast from AbstractAlarmSource to AlarmSourceOnline did not succeed";
    }
    return self;
}

void AlarmSourceOnline::closePlatformConnection(const Connection& connection)
{
    if (!Manager::dpQueryDisconnect(connection.m_connectionId, Manager::eventId, nullptr)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "dpQueryDisconnect() failed for system " << connection.m_sysName;
    }
}

void AlarmSourceOnline::closeAndForget(const QString& key)
{
    const auto connection = m_connections.find(key);
    if (connection == m_connections.end())
        return;
    const Connection closed = connection.value();
    m_connections.erase(connection);
    // A reopening the platform refused left a record without a platform connection.
    if (!closed.m_hotLink)
        return;
    closePlatformConnection(closed);
    // Also after a close the platform refused: no result of the connection reaches a
    // model any more, and the platform forgets the deleted answer object.
    closeConnection(closed.m_sysName, closed.m_hotLink->getConnection());
    delete closed.m_hotLink;
}

QMap<QString, AlarmSourceOnline::Connection>::iterator AlarmSourceOnline::openConnectionOfNumber(quint32 number)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->m_hotLink && it->m_hotLink->getConnection() == number)
            return it->m_ended ? m_connections.end() : it;
    }
    return m_connections.end();
}

void AlarmSourceOnline::updateDpMode()
{
    m_dpMode = std::any_of(m_scopes.constBegin(), m_scopes.constEnd(),
                           [](const Scope& scope) { return !scope.m_list.isEmpty(); });
}

bool AlarmSourceOnline::servesDataPointList() const
{
    return m_dpMode;
}

// ---- opening, joining, renewing and leaving ---------------------------------------------------

bool AlarmSourceOnline::addConnectionToSystem(const AlarmsModel* model, const QString& system,
                                              const QStringList& dps)
{
    NoticeHold hold;
    const QSharedPointer<AlarmSourceOnline> self = registeredSelf(system);
    if (!self)
        return false;
    followSystemMonitor();
    const QString key = keyOf(system, dps);
    // One connection per key: the new one replaces the one of the key (an ended one that
    // is renewed), whose holders hold the new one (their alarms stay until its first
    // answer replaces them). The old one closes only once the platform accepted the new
    // one: a renewal that is refused changes nothing.
    QVector<QSharedPointer<AlarmsModel>> holders;
    Connection connection;
    const auto replaced = m_connections.constFind(key);
    if (replaced != m_connections.constEnd()) {
        holders = liveHolders(replaced.value());
        // A renewal that ends before its first answer failed as a refused one did.
        connection.m_failedRenewals = replaced->m_failedRenewals;
        connection.m_failuresChange = replaced->m_failuresChange;
    }
    setState(Constants::Prepare);
    setCounts(m_arrivedCount, m_processedCount);
    const QString text = getQueryText(system, dps);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "query to tun is: " << text;
    bool made = false;
    unsigned int connectionId = 0;
    AlarmsQueryHotLink* hotLink = nullptr;
    if (text.isEmpty()) {
        // The builder refused a data point name or the text: nothing is sent.
        MSG_LOG(model, MsgLoggerEnums::Critical) << "AlarmSource::addConnectionToSystem(): query not prepared for "
                                                 << system << ": " << m_queryBuilder->getErrorText();
    } else {
        hotLink = new AlarmsQueryHotLink(system, self, true);
        // The first answer is asked for: changes that overtake it wait for it.
        hotLink->holdChangesUntilAnswered();
        // The platform's 8-bit encoding is UTF-8.
        const CharString query(text.toUtf8().constData());
        made = Manager::dpQueryConnectSingle(query, connectionId, true, Manager::eventId, hotLink, false);
        if (!made) {
            MSG_LOG(model, MsgLoggerEnums::Critical)
                << "AlarmSource::addConnectionToSystem(): connection failed for " << system;
            closeConnection(system, hotLink->getConnection());
            delete hotLink;
        }
    }
    if (!made)
        return false;
    if (m_connections.contains(key)) {
        MSG_LOG(this, MsgLoggerEnums::Info) << "replacing the open connection to " << system;
        closeAndForget(key);
    }
    connection.m_sysName = system;
    connection.m_queryText = text;
    connection.m_connectionId = connectionId;
    connection.m_hotLink = hotLink;
    connection.m_dpNames = dps;
    connection.m_systemChanges = systemChanges(system);
    addHolder(connection, findTarget(model));
    // What the holders of a replaced connection still hold of the system (its end may not
    // have arrived) is replaced by the new connection's first answer.
    for (const QSharedPointer<AlarmsModel>& holder : qAsConst(holders)) {
        addHolder(connection, holder);
        holder->awaitSystemState(system);
    }
    m_connections.insert(key, connection);
    MSG_LOG(model, MsgLoggerEnums::Debug) << "AlarmSource::addConnectionToSystem(): connected to " << system;
    setState(Constants::Connect);
    return true;
}

QString AlarmSourceOnline::getQueryText(const QString& system, const QStringList& dps) const
{
    SourceAndFilter selection(this, QString());
    if (!dps.isEmpty()) {
        selection.dpNames = dps;
        selection.useDpList = true;
    }
    QStringList warnings;
    // A refused preparation leaves no text to send.
    if (!m_queryBuilder->prepareQuery(selection, system, warnings))
        return QString();
    return m_queryBuilder->getQueryText();
}

bool AlarmSourceOnline::renewConnection(const QString& key)
{
    const auto found = m_connections.constFind(key);
    if (found == m_connections.constEnd())
        return false;
    const Connection old = found.value();
    const QVector<QSharedPointer<AlarmsModel>> holders = liveHolders(old);
    if (holders.isEmpty()) {
        closeAndForget(key);
        return false;
    }
    MSG_LOG(this, MsgLoggerEnums::Info) << "renewing the connection to " << old.m_sysName;
    // The new connection keeps the holders of the old one, who count it served again.
    if (!addConnectionToSystem(holders.first().data(), old.m_sysName, old.m_dpNames))
        return false;
    // A whole connection serves its holders the data points of the system as well: the
    // ones they held for those alone are left.
    if (old.m_dpNames.isEmpty()) {
        const QStringList keys = m_connections.keys();
        for (const QString& other : keys) {
            const auto narrower = m_connections.constFind(other);
            if (other == key || narrower == m_connections.constEnd() || narrower->m_sysName != old.m_sysName)
                continue;
            for (const QSharedPointer<AlarmsModel>& holder : holders) {
                if (m_connections.contains(other) && isHolder(m_connections.value(other), holder.data()))
                    leaveConnection(holder.data(), other);
            }
        }
    }
    tellRenewed(holders, old.m_sysName, old.m_dpNames);
    return true;
}

void AlarmSourceOnline::tellRenewed(const QVector<QSharedPointer<AlarmsModel>>& holders, const QString& system,
                                    const QStringList& dps) const
{
    for (const QSharedPointer<AlarmsModel>& holder : holders)
        holder->connectionRenewed(system, servesWhole(holder.data(), system, dps));
}

void AlarmSourceOnline::endConnection(const QString& key)
{
    NoticeHold hold;
    const auto connection = m_connections.find(key);
    if (connection == m_connections.end())
        return;
    // Nothing more comes through it; it stays until it is renewed or given up.
    connection->m_ended = true;
    const bool answered = connection->m_answered;
    if (connection->m_hotLink)
        closeConnection(connection->m_sysName, connection->m_hotLink->getConnection());
    const Connection ended = connection.value();
    for (const QSharedPointer<AlarmsModel>& holder : liveHolders(ended))
        holder->connectionEnded(ended.m_sysName, ended.m_dpNames.isEmpty());
    // Ended while its system is up (an error answer, or the end of a loss the monitor has
    // not told yet): renewed after the pause. One that never answered failed.
    if (isSystemAvailable(ended.m_sysName) && (answered || countFailedRenewal(key)))
        scheduleRenewal();
}

bool AlarmSourceOnline::countFailedRenewal(const QString& key)
{
    const auto connection = m_connections.find(key);
    if (connection == m_connections.end())
        return false;
    const quint32 changes = systemChanges(connection->m_sysName);
    if (connection->m_failuresChange != changes) {
        connection->m_failuresChange = changes;
        connection->m_failedRenewals = 0;
    }
    return ++connection->m_failedRenewals <= s_renewalRetries;
}

void AlarmSourceOnline::scheduleRenewal()
{
    if (!m_renewalTimer.isActive())
        m_renewalTimer.start(s_renewalPauseMsec);
}

void AlarmSourceOnline::renewEndedConnections(bool byTimer)
{
    if (m_renewing)
        return;
    m_renewing = true;
    NoticeHold hold;
    const QStringList keys = m_connections.keys();
    for (const QString& key : keys) {
        const auto connection = m_connections.find(key);
        if (connection == m_connections.end() || !isOutdated(connection.value()) ||
            !isSystemAvailable(connection->m_sysName))
            continue;
        // Failed too often since the system last changed: the next change, or a model's
        // request, tries again. One that failed since then is tried when the pause is over.
        const quint32 changes = systemChanges(connection->m_sysName);
        if (connection->m_failuresChange == changes &&
            (connection->m_failedRenewals > s_renewalRetries || (!byTimer && connection->m_failedRenewals > 0)))
            continue;
        renewOrRetry(key);
    }
    m_renewing = false;
}

bool AlarmSourceOnline::renewOrRetry(const QString& key)
{
    if (renewConnection(key))
        return true;
    if (m_connections.contains(key) && countFailedRenewal(key))
        scheduleRenewal();
    return false;
}

bool AlarmSourceOnline::awaitsRetry(const Connection& connection) const
{
    return connection.m_failuresChange == systemChanges(connection.m_sysName) && connection.m_failedRenewals > 0 &&
           connection.m_failedRenewals <= s_renewalRetries && m_renewalTimer.isActive();
}

void AlarmSourceOnline::systemsChanged()
{
    NoticeHold hold;
    releaseSuspendedWishes();
    renewEndedConnections(false);
}

void AlarmSourceOnline::releaseSuspendedWishes()
{
    if (const SysConnectMonitor* monitor = SysConnectMonitor::getRunningInstance())
        m_delaysEndedSeen = monitor->getDelaysEnded();
    const QList<const AlarmsModel*> models = m_scopes.keys();
    for (const AlarmsModel* model : models) {
        const QSharedPointer<AlarmsModel> target = findTarget(model);
        const auto scope = m_scopes.find(model);
        if (!target || scope == m_scopes.end())
            continue;
        const QStringList suspended = scope->m_suspended;
        for (const QString& system : suspended) {
            if (!isSystemAvailable(system))
                continue;
            scopeOf(target).m_suspended.removeAll(system);
            releaseIfUnneeded(target, system);
        }
    }
}

void AlarmSourceOnline::keepEnded(const QString& key, const Connection& connection,
                                  const QVector<QSharedPointer<AlarmsModel>>& holders)
{
    Connection ended = connection;
    ended.m_hotLink = nullptr;
    ended.m_connectionId = 0;
    ended.m_answered = false;
    ended.m_ended = true;
    ended.m_systemChanges = systemChanges(connection.m_sysName);
    ended.m_holders.clear();
    for (const QSharedPointer<AlarmsModel>& holder : holders)
        ended.m_holders.append(holder.toWeakRef());
    m_connections.insert(key, ended);
    if (isSystemAvailable(connection.m_sysName) && countFailedRenewal(key))
        scheduleRenewal();
}

void AlarmSourceOnline::followSystemMonitor()
{
    const SysConnectMonitor* monitor = SysConnectMonitor::getRunningInstance();
    if (m_followsMonitor || !monitor)
        return;
    m_followsMonitor = true;
    // After every screen has decided on the change: a screen that asks for a system at
    // its return asks before the source renews anything of it, and so does not race it.
    connect(monitor, &SysConnectMonitor::systemListChanged, this, [this] {
        if (m_systemsChangePending)
            return;
        m_systemsChangePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_systemsChangePending = false;
                systemsChanged();
            },
            Qt::QueuedConnection);
    });
}

void AlarmSourceOnline::takeInSystemsChange()
{
    // The screens answer the end of a reconnection delay while the monitor announces it
    // (the rules ask for the system again, the renewal of what their model held). A
    // request after that finds the wishes given up while the system was down released,
    // however late the event loop turns: it is a new one. The source's renewals still
    // wait for the event loop, so that nothing of them falls into the request.
    const SysConnectMonitor* monitor = SysConnectMonitor::getRunningInstance();
    if (!m_systemsChangePending || !monitor || monitor->isAnnouncingChange() ||
        monitor->getDelaysEnded() == m_delaysEndedSeen)
        return;
    NoticeHold hold;
    releaseSuspendedWishes();
}

bool AlarmSourceOnline::isSystemAvailable(const QString& system)
{
    const SysConnectMonitor* monitor = SysConnectMonitor::getRunningInstance();
    return monitor && monitor->isSystemAvailable(system);
}

bool AlarmSourceOnline::isSystemDown(const QString& system)
{
    const SysConnectMonitor* monitor = SysConnectMonitor::getRunningInstance();
    return monitor && monitor->isSystemDown(system);
}

void AlarmSourceOnline::leaveConnection(const AlarmsModel* model, const QString& key)
{
    const auto connection = m_connections.find(key);
    if (connection == m_connections.end())
        return;
    removeHolder(*connection, model);
    if (!liveHolders(*connection).isEmpty()) {
        MSG_LOG(model, MsgLoggerEnums::Debug)
            << "disconnectFromSystem(): system " << connection->m_sysName << " is still needed for others";
        return;
    }
    const QString system = connection->m_sysName;
    closeAndForget(key);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmSource::disconnectFromSystem(): disconnected from " << system;
    MSG_LOG(this, MsgLoggerEnums::Info) << "final disconnect from system " << system;
}

bool AlarmSourceOnline::takeConnection(const QSharedPointer<AlarmsModel>& model, const QString& system,
                                       const QString& key)
{
    auto connection = m_connections.find(key);
    if (connection == m_connections.end())
        return false;
    // One that ended serves nothing to copy: its renewal brings the state.
    const bool answered = connection->m_answered && !isOutdated(*connection);
    if (!isHolder(*connection, model.data())) {
        const QVector<QSharedPointer<AlarmsModel>> holders = liveHolders(*connection);
        if (answered && holders.isEmpty())
            return false;
        // Before the first answer, that answer brings the state to the model too. The
        // model holds the connection before its copy comes: what the copy brings is
        // served by it.
        addHolder(*connection, model);
        if (answered) {
            // An answered connection's state is what its holders hold: the model takes a
            // copy of it in place of what it held of the system.
            if (servesWhole(model.data(), system, connection->m_dpNames))
                model->copyAlarmsOfSystemFromOther(*holders.first(), system);
            else
                model->takeSystemStateOf(*holders.first(), system);
        }
    }
    // The model's other connection of the system (one that served it less) is left;
    // what it brought stays until the state of this one replaces it.
    bool left = false;
    const QStringList keys = m_connections.keys();
    for (const QString& other : keys) {
        const auto held = m_connections.constFind(other);
        if (other != key && held != m_connections.constEnd() && held->m_sysName == system &&
            isHolder(held.value(), model.data())) {
            leaveConnection(model.data(), other);
            left = true;
        }
    }
    // One that ended brings nothing until its renewal: what the one left brought goes now
    // (its system is down, or its end has not arrived yet).
    if (left && !answered) {
        if (isOutdated(m_connections.value(key)))
            model->connectionEnded(system, true);
        else
            model->awaitSystemState(system);
    }
    return true;
}

bool AlarmSourceOnline::serveSystem(const QSharedPointer<AlarmsModel>& model, const QString& system)
{
    const QString key = wantedConnection(model.data(), system);
    if (key.isEmpty())
        return true;
    bool opened = false;
    if (!readyConnection(model.data(), system, key, opened))
        return false;
    return takeConnection(model, system, key);
}

bool AlarmSourceOnline::readyConnection(const AlarmsModel* model, const QString& system, const QString& key,
                                        bool& opened)
{
    opened = false;
    const auto existing = m_connections.constFind(key);
    if (existing == m_connections.constEnd()) {
        bool needsSystem = false;
        const QStringList dps = neededDps(model, system, needsSystem);
        // Nothing is asked of a system that is down: the model holds the connection as
        // one that ended, which the source renews once the system is up.
        if (isSystemDown(system)) {
            const QSharedPointer<AlarmsModel> target = findTarget(model);
            if (!target)
                return false;
            Connection waiting;
            waiting.m_sysName = system;
            waiting.m_dpNames = dps;
            keepEnded(key, waiting, {target});
            opened = true;
            return true;
        }
        opened = addConnectionToSystem(model, system, dps);
        return opened;
    }
    // Ended, or nothing to copy from: a new connection brings the state to every holder.
    // One that ended is asked for while its system is up, unless a renewal that failed
    // waits for its next try: that try is the source's own. Until then the model holds it
    // as it is, ended: the source's renewal serves it with the other holders.
    if (isOutdated(existing.value())) {
        if (isSystemDown(existing->m_sysName) || awaitsRetry(existing.value())) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "the connection to " << system << " is renewed once "
                                                 << system << " is up and its pause over";
            return true;
        }
        return renewOrRetry(key);
    }
    if (existing->m_answered && liveHolders(existing.value()).isEmpty())
        return renewConnection(key);
    return true;
}

void AlarmSourceOnline::releaseIfUnneeded(const QSharedPointer<AlarmsModel>& model, const QString& system)
{
    bool needsSystem = false;
    neededDps(model.data(), system, needsSystem);
    // A connection of the whole system serves the model's data points of it as well.
    if (needsSystem)
        return;
    const QString key = connectionOf(model.data(), system);
    if (!key.isEmpty())
        leaveConnection(model.data(), key);
    model->removeSystem(system, true);
}

// ---- requests of the models -------------------------------------------------------------

bool AlarmSourceOnline::connectToSystem(const AlarmsModel* model, const QString& system)
{
    takeInSystemsChange();
    NoticeHold hold;
    const QSharedPointer<AlarmsModel> target = findTarget(model);
    if (!target) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request to connect system " << system
                                                << " from unknown AlarmsModel";
        return false;
    }
    Scope& scope = scopeOf(target);
    // A system given up while it was down and asked for again: its ended connection's
    // renewal serves it.
    const bool held = scope.m_systems.contains(system) || scope.m_suspended.removeAll(system) > 0;
    if (!scope.m_systems.contains(system))
        scope.m_systems.append(system);
    if (serveSystem(target, system))
        return true;
    // A refused request of a new wish leaves the model as it was. A wish the model held
    // stays: the source serves it once it can, trying a refused renewal again, also when
    // nothing of the system is held any more.
    if (!held) {
        scopeOf(target).m_systems.removeAll(system);
        return false;
    }
    // The model holds the whole system's connection for the source to renew, beside the
    // one of its list's data points it may hold until then.
    const auto shared = m_connections.find(system);
    if (shared == m_connections.end() || !isHolder(*shared, model)) {
        if (shared != m_connections.end()) {
            addHolder(*shared, target);
        } else {
            Connection whole;
            whole.m_sysName = system;
            keepEnded(system, whole, {target});
        }
    }
    return false;
}

bool AlarmSourceOnline::connectToSystems(const AlarmsModel* model, const QStringList& systems)
{
    NoticeHold hold;
    bool result = true;
    for (const QString& system : systems) {
        if (!connectToSystem(model, system))
            result = false;
    }
    return result;
}

bool AlarmSourceOnline::disconnectFromSystem(const AlarmsModel* model, const QString& system)
{
    NoticeHold hold;
    const QSharedPointer<AlarmsModel> target = findTarget(model);
    if (!target) {
        MSG_LOG(model, MsgLoggerEnums::Critical) << "Request to disconnect system " << system
                                                 << " from unknown AlarmsModel";
        return false;
    }
    return disconnectFromSystem(target, system);
}

bool AlarmSourceOnline::disconnectFromSystem(const QSharedPointer<AlarmsModel>& model, const QString& system)
{
    NoticeHold hold;
    Scope& scope = scopeOf(model);
    const bool wanted = scope.m_systems.removeAll(system) > 0;
    const QString key = connectionOf(model.data(), system);
    // Given up while the system is lost or in its reconnection delay: its ended connection
    // stays for the model until the system is up, so that the request at its return is
    // that connection's renewal. The model holds nothing of the system meanwhile.
    if (isSystemDown(system) && (wanted || scope.m_suspended.contains(system))) {
        if (!scope.m_suspended.contains(system))
            scope.m_suspended.append(system);
        bool needsSystem = false;
        neededDps(model.data(), system, needsSystem);
        if (!needsSystem)
            model->removeSystem(system, true);
        return true;
    }
    scope.m_suspended.removeAll(system);
    if (!wanted && key.isEmpty()) {
        MSG_LOG(model.data(), MsgLoggerEnums::Debug)
            << "disconnectFromSystem(" << system << "): no connection to " << system;
        return true;
    }
    releaseIfUnneeded(model, system);
    return true;
}

QStringList AlarmSourceOnline::getConnectedSystems() const
{
    // An ended connection serves nothing.
    QMap<QString, Connection> live;
    for (auto it = m_connections.constBegin(); it != m_connections.constEnd(); ++it) {
        if (!isOutdated(it.value()))
            live.insert(it.key(), it.value());
    }
    return systemsOf(live);
}

QStringList AlarmSourceOnline::servedDataPoints(const AlarmsModel* model, const QStringList& dpNames) const
{
    QStringList served;
    if (!m_queryBuilder)
        return served;
    for (const QString& name : dpNames) {
        const QMap<QString, QStringList> bySystem = m_queryBuilder->findSystemsForDps(QStringList{name});
        // A name that does not resolve has nothing to serve: the list is served without it.
        if (bySystem.isEmpty()) {
            served.append(name);
            continue;
        }
        const QString key = connectionOf(model, bySystem.firstKey());
        if (key.isEmpty())
            continue;
        // An ended connection serves nothing.
        const Connection& connection = m_connections.constFind(key).value();
        if (!isOutdated(connection) && covers(connection, bySystem.first()))
            served.append(name);
    }
    return served;
}

bool AlarmSourceOnline::servesSystemWhole(const AlarmsModel* model, const QString& system) const
{
    // While the model takes a new connection of the system it may still hold the one
    // that served it less.
    for (const Connection& connection : m_connections) {
        if (connection.m_sysName == system && servesWhole(model, system, connection.m_dpNames) &&
            isHolder(connection, model) && !isOutdated(connection))
            return true;
    }
    return false;
}

void AlarmSourceOnline::awaitReturnOf(const AlarmsModel* model, const QString& system)
{
    const QSharedPointer<AlarmsModel> target = findTarget(model);
    if (!target || !isSystemDown(system))
        return;
    Scope& scope = scopeOf(target);
    if (!scope.m_suspended.contains(system))
        scope.m_suspended.append(system);
}

bool AlarmSourceOnline::connectToDps(const AlarmsModel* model, const QStringList& dps)
{
    takeInSystemsChange();
    NoticeHold hold;
    if (dps.isEmpty())
        return disconnectFromDps(model);
    const QSharedPointer<AlarmsModel> target = findTarget(model);
    if (!target) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request to connect DPs " << dps.join(QLatin1Char(','))
                                                << " from unknown AlarmsModel";
        return false;
    }
    QMap<QString, QStringList> bySystem = m_queryBuilder->findSystemsForDps(dps);
    if (bySystem.isEmpty())
        return false;
    for (QStringList& names : bySystem)
        names.sort();
    Scope& scope = scopeOf(target);
    const QMap<QString, QStringList> before = scope.m_list;
    scope.m_list = bySystem;
    // Every connection the list needs anew is asked for before anything changes.
    QMap<QString, QString> wanted;
    QStringList opened;
    bool refused = false;
    for (auto it = bySystem.constBegin(); it != bySystem.constEnd() && !refused; ++it) {
        const QString key = wantedConnection(model, it.key());
        if (key.isEmpty())
            continue;
        wanted.insert(it.key(), key);
        bool isNew = false;
        refused = !readyConnection(model, it.key(), key, isNew);
        if (isNew)
            opened.append(key);
    }
    if (refused) {
        // A list the platform refuses in part is not served at all: the model keeps
        // what it had.
        for (const QString& key : qAsConst(opened))
            leaveConnection(model, key);
        scopeOf(target).m_list = before;
        return false;
    }
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it)
        takeConnection(target, it.key(), it.value());
    // The systems the list no longer needs are given up.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        releaseIfUnneeded(target, it.key());
    updateDpMode();
    return true;
}

bool AlarmSourceOnline::narrowDataPointList(const AlarmsModel* model, const QStringList& dps)
{
    NoticeHold hold;
    const QSharedPointer<AlarmsModel> target = findTarget(model);
    if (!target || !findScope(model))
        return true;
    QMap<QString, QStringList> bySystem;
    if (!dps.isEmpty())
        bySystem = m_queryBuilder->findSystemsForDps(dps);
    for (QStringList& names : bySystem)
        names.sort();
    Scope& scope = scopeOf(target);
    const QMap<QString, QStringList> before = scope.m_list;
    scope.m_list = bySystem;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        releaseIfUnneeded(target, it.key());
    updateDpMode();
    return true;
}

bool AlarmSourceOnline::disconnectFromDps(const AlarmsModel* model)
{
    return narrowDataPointList(model, QStringList());
}

bool AlarmSourceOnline::awaitsFirstAnswer(const AlarmsModel* model, const QString& system) const
{
    const QString key = connectionOf(model, system);
    if (key.isEmpty())
        return false;
    const Connection& connection = m_connections[key];
    return !connection.m_answered && !connection.m_ended;
}

bool AlarmSourceOnline::copySystemAlarms(const QSharedPointer<AlarmsModel>& model, const QString& system) const
{
    NoticeHold hold;
    const auto connection = m_connections.constFind(system);
    QSharedPointer<AlarmsModel> donor;
    if (connection != m_connections.constEnd() && connection->m_answered && !isOutdated(connection.value())) {
        for (const QSharedPointer<AlarmsModel>& holder : liveHolders(connection.value())) {
            if (holder != model) {
                donor = holder;
                break;
            }
        }
    }
    if (!donor) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "INTERNAL: the model to copy alarms for system " << system
                                                << " is not found: " << targetsToString();
        return false;
    }
    model->copyAlarmsOfSystemFromOther(*donor, system);
    return true;
}

QString AlarmSourceOnline::targetsToString() const
{
    QString text = QStringLiteral("Total %1 targets:").arg(m_targets.size());
    for (int index = m_targets.size() - 1; index >= 0; --index) {
        const QSharedPointer<AlarmsModel> target = m_targets.at(index).toStrongRef();
        if (target) {
            text += QStringLiteral("\n    ") + target->toString();
        } else {
            text += QStringLiteral("\n    NULL model");
            m_targets.remove(index);
        }
    }
    return text;
}

bool AlarmSourceOnline::removeSystem(const QString& system, bool final)
{
    NoticeHold hold;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "removeSystem(" << system << ", " << (final ? 1 : 0) << ")";
    for (const QSharedPointer<AlarmsModel>& target : liveTargets())
        target->removeSystem(system, final);
    if (!final)
        return true;
    const QStringList keys = m_connections.keys();
    for (const QString& key : keys) {
        if (m_connections.value(key).m_sysName != system)
            continue;
        MSG_LOG(this, MsgLoggerEnums::Info) << "final disconnect from system " << system;
        closeAndForget(key);
    }
    return true;
}

void AlarmSourceOnline::targetRemoved(const QSharedPointer<AlarmsModel>& model)
{
    m_scopes.remove(model.data());
    const QStringList keys = m_connections.keys();
    for (const QString& key : keys) {
        if (m_connections.contains(key) && isHolder(m_connections.value(key), model.data()))
            leaveConnection(model.data(), key);
    }
    updateDpMode();
}

// ---- reconnection ---------------------------------------------------------------------------

QStringList AlarmSourceOnline::disconnectForReconnect()
{
    NoticeHold hold;
    m_reconnecting = m_connections;
    for (Connection& kept : m_reconnecting) {
        // The answer objects go with the connections.
        kept.m_hotLink = nullptr;
        kept.m_answered = false;
        kept.m_ended = false;
    }
    const QStringList keys = m_connections.keys();
    for (const QString& key : keys) {
        const QString system = m_connections.value(key).m_sysName;
        closeAndForget(key);
        MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmSource::disconnectFromSystem(): disconnected from " << system;
        for (const QSharedPointer<AlarmsModel>& target : liveTargets())
            target->removeSystem(system, false);
    }
    return systemsOf(m_reconnecting);
}

void AlarmSourceOnline::reconnect(const QStringList& systems)
{
    NoticeHold hold;
    // Each connection comes back as it was: for its data points, or for the whole
    // system, with its holders.
    const QMap<QString, Connection> kept = m_reconnecting;
    m_reconnecting.clear();
    if (systems.isEmpty())
        return;
    if (m_targets.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "attempt to reconnect to " << systems.size()
                                                << " system(s) without target models";
        return;
    }
    const QSharedPointer<AlarmsModel> first = findLiveTarget([](const QSharedPointer<AlarmsModel>&) { return true; });
    if (!first) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "attempt to reconnect to " << systems.size()
                                                << " system(s) without not-NULL target models";
        return;
    }
    for (const QString& system : systems) {
        QList<Connection> connections;
        for (const Connection& connection : kept) {
            if (connection.m_sysName == system)
                connections.append(connection);
        }
        // A system asked for without a connection kept comes back as it is open, or for
        // the first model whole.
        if (connections.isEmpty()) {
            for (const Connection& open : qAsConst(m_connections)) {
                if (open.m_sysName == system)
                    connections.append(open);
            }
        }
        if (connections.isEmpty()) {
            Connection whole;
            whole.m_sysName = system;
            whole.m_holders.append(first.toWeakRef());
            if (!scopeOf(first).m_systems.contains(system))
                scopeOf(first).m_systems.append(system);
            connections.append(whole);
        }
        for (const Connection& connection : qAsConst(connections)) {
            // A connection still open (no first half closed it) is replaced with its holders.
            const auto open = m_connections.constFind(keyOf(system, connection.m_dpNames));
            const QVector<QSharedPointer<AlarmsModel>> holders =
                liveHolders(open != m_connections.constEnd() ? open.value() : connection);
            if (holders.isEmpty())
                continue;
            if (!addConnectionToSystem(holders.first().data(), system, connection.m_dpNames)) {
                // An open connection that a refused renewal would have replaced stays as it
                // was. Else nothing serves the system to these models now: the connection
                // stays as one that ended, which is tried again while its system is up.
                const QString key = keyOf(system, connection.m_dpNames);
                if (m_connections.contains(key))
                    continue;
                keepEnded(key, connection, holders);
                for (const QSharedPointer<AlarmsModel>& holder : holders)
                    holder->connectionEnded(system, connection.m_dpNames.isEmpty());
                continue;
            }
            Connection& renewed = m_connections[keyOf(system, connection.m_dpNames)];
            for (const QSharedPointer<AlarmsModel>& holder : holders)
                addHolder(renewed, holder);
            // Served again (also one that had ended): the holders' lists hear of it.
            tellRenewed(holders, system, connection.m_dpNames);
        }
    }
}

// ---- filters and results ---------------------------------------------------------------

QString AlarmSourceOnline::validateFilter(const SourceAndFilter& filter) const
{
    Q_UNUSED(filter)
    return QString();
}

bool AlarmSourceOnline::newFilterWillResetData(const SourceAndFilter& filter) const
{
    Q_UNUSED(filter)
    return false;
}

const QStringList AlarmSourceOnline::tryFilter(const SourceAndFilter& filter)
{
    Q_UNUSED(filter)
    return QStringList();
}

void AlarmSourceOnline::applyFilter(const SourceAndFilter& filter)
{
    Q_UNUSED(filter)
}

SourceAndFilter AlarmSourceOnline::getFilter() const
{
    return SourceAndFilter(this, QString());
}

void AlarmSourceOnline::processNewAlarms(const QString& system, AlarmMap& alarms)
{
    // Without the number of its connection, an answer is the whole system's.
    const auto connection = m_connections.constFind(system);
    if (connection != m_connections.constEnd() && connection->m_hotLink)
        processNewAlarms(connection->m_hotLink->getConnection(), system, alarms);
}

void AlarmSourceOnline::processNewAlarms(quint32 number, const QString& system, AlarmMap& alarms)
{
    const auto connection = openConnectionOfNumber(number);
    if (connection == m_connections.end())
        return;
    // The first answer of a connection is the system's state for every holder; it
    // served, so a failure later is a new one.
    const bool firstAnswer = !connection->m_answered;
    connection->m_answered = true;
    connection->m_failedRenewals = 0;
    const Connection served = connection.value();
    // A whole-system connection that a model holds for its data point list alone does not
    // make the system connected for it.
    updateAlarms(
        system, alarms,
        [&served](const QSharedPointer<AlarmsModel>& target) { return isHolder(served, target.data()); },
        firstAnswer, [this, &served](const QSharedPointer<AlarmsModel>& target) {
            return servesWhole(target.data(), served.m_sysName, served.m_dpNames);
        });
}

void AlarmSourceOnline::processRequestError(const QString& system)
{
    NoticeHold hold;
    const QStringList keys = m_connections.keys();
    for (const QString& key : keys) {
        const Connection& connection = m_connections[key];
        if (connection.m_sysName == system && connection.m_hotLink)
            processRequestError(connection.m_hotLink->getConnection(), system);
    }
}

void AlarmSourceOnline::processRequestError(quint32 number, const QString& system)
{
    Q_UNUSED(system)
    const auto connection = openConnectionOfNumber(number);
    if (connection == m_connections.end())
        return;
    // A copy: ending it may change the map.
    const QString key = connection.key();
    endConnection(key);
}

void AlarmSourceOnline::processAnswerOnArrival(quint32 number, const QString& system)
{
    Q_UNUSED(system)
    const auto connection = openConnectionOfNumber(number);
    if (connection == m_connections.end())
        return;
    // The platform answers in the order it sends: what it told of the system before
    // came first.
    connection->m_systemChanges = systemChanges(connection->m_sysName);
}

void AlarmSourceOnline::processErrorOnArrival(quint32 number, const QString& system)
{
    // On a busy machine the decoding may lag behind: a request made after the platform
    // told of the system's return would otherwise find the connection still serving, and
    // never renew it. Its decoded error, and what was decoded of it before, are dropped:
    // the connection is closed for results.
    processRequestError(number, system);
}
