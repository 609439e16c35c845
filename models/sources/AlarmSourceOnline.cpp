#include "AlarmSourceOnline.h"

#include "AlarmsModel.h"
#include "MsgLoggingMessage.h"

#include <Manager.h>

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
}

AlarmSourceOnline::~AlarmSourceOnline()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmSourceOnline::~AlarmSourceOnline] this "
                                         << MsgLoggingMessage::addressText(this);
    // A discarded source keeps no query streaming.
    for (const Connection& connection : qAsConst(m_connections)) {
        closePlatformConnection(connection);
        delete connection.m_hotLink;
    }
    m_connections.clear();
}

// ---- connections ---------------------------------------------------------------------

void AlarmSourceOnline::closePlatformConnection(const Connection& connection)
{
    if (!Manager::dpQueryDisconnect(connection.m_connectionId, Manager::eventId, nullptr)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "dpQueryDisconnect() failed for system " << connection.m_sysName;
    }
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

void AlarmSourceOnline::addRemainingHolders(Connection& connection,
                                            const QVector<QWeakPointer<AlarmsModel>>& holders) const
{
    for (const QWeakPointer<AlarmsModel>& holder : holders) {
        const QSharedPointer<AlarmsModel> target = holder.toStrongRef();
        if (target && findTarget(target.data()))
            addHolder(connection, target);
    }
}

QSharedPointer<AlarmsModel> AlarmSourceOnline::firstRemainingHolder(
    const QVector<QWeakPointer<AlarmsModel>>& holders) const
{
    for (const QWeakPointer<AlarmsModel>& holder : holders) {
        const QSharedPointer<AlarmsModel> model = holder.toStrongRef();
        if (model && findTarget(model.data()))
            return model;
    }
    return QSharedPointer<AlarmsModel>();
}

void AlarmSourceOnline::removeHolder(Connection& connection, const AlarmsModel* model)
{
    for (int index = connection.m_holders.size() - 1; index >= 0; --index) {
        const QSharedPointer<AlarmsModel> holder = connection.m_holders.at(index).toStrongRef();
        if (!holder || holder.data() == model)
            connection.m_holders.remove(index);
    }
}

bool AlarmSourceOnline::servesTarget(const QSharedPointer<AlarmsModel>& model, const QString& system,
                                     bool firstAnswer)
{
    const auto connection = m_connections.find(system);
    if (connection == m_connections.end())
        return false;
    if (isHolder(*connection, model.data()))
        return true;
    // A model that gave the system up, or never asked for it, takes nothing: it would
    // hold alarms that no later answer corrects, or only the changes without the state.
    // One that asked while no connection existed gets the first answer of this one, and
    // only that: a later one holds the changes alone.
    if (!firstAnswer || !connection->m_dpNames.isEmpty() ||
        model->getAutoConnection(system) != SystemConnectionsControl::Connect)
        return false;
    addHolder(*connection, model);
    return true;
}

void AlarmSourceOnline::forgetConnection(const QString& system)
{
    const auto connection = m_connections.find(system);
    if (connection == m_connections.end())
        return;
    AlarmsQueryHotLink* hotLink = connection->m_hotLink;
    m_connections.erase(connection);
    // Also after a close the platform refused: no result of the connection reaches a
    // model any more, and the platform forgets the deleted answer object.
    closeConnection(system);
    delete hotLink;
}

QVector<QWeakPointer<AlarmsModel>> AlarmSourceOnline::replaceConnection(const QString& system)
{
    const auto open = m_connections.constFind(system);
    if (open == m_connections.constEnd())
        return QVector<QWeakPointer<AlarmsModel>>();
    const Connection replaced = open.value();
    MSG_LOG(this, MsgLoggerEnums::Info) << "replacing the open connection to " << system;
    closePlatformConnection(replaced);
    forgetConnection(system);
    for (const QSharedPointer<AlarmsModel>& target : liveTargets()) {
        if (isHolder(replaced, target.data()))
            target->removeSystem(system, false);
    }
    return replaced.m_holders;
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

bool AlarmSourceOnline::requestConnection(const QSharedPointer<AlarmSourceOnline>& self, const AlarmsModel* model,
                                          const QString& system, const QStringList& dps, Connection& made)
{
    AlarmsQueryHotLink* hotLink = new AlarmsQueryHotLink(system, self);
    // The first answer is asked for: changes that overtake it wait for it.
    hotLink->holdChangesUntilAnswered();
    // A connection that is not made takes its answer object with it.
    const auto dropHotLink = [this, &system, hotLink] {
        closeConnection(system);
        delete hotLink;
    };
    const QString text = getQueryText(system, dps);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "query to tun is: " << text;
    if (text.isEmpty()) {
        // The builder refused a data point name or the text: nothing is sent.
        MSG_LOG(model, MsgLoggerEnums::Critical) << "AlarmSource::addConnectionToSystem(): query not prepared for "
                                                 << system << ": " << m_queryBuilder->getErrorText();
        dropHotLink();
        return false;
    }
    // The platform's 8-bit encoding is UTF-8.
    const CharString query(text.toUtf8().constData());
    unsigned int connectionId = 0;
    if (!Manager::dpQueryConnectSingle(query, connectionId, true, Manager::eventId, hotLink, false)) {
        MSG_LOG(model, MsgLoggerEnums::Critical) << "AlarmSource::addConnectionToSystem(): connection failed for "
                                                 << system;
        dropHotLink();
        return false;
    }
    made = Connection();
    made.m_sysName = system;
    made.m_queryText = text;
    made.m_connectionId = connectionId;
    made.m_hotLink = hotLink;
    made.m_dpNames = dps;
    addHolder(made, findTarget(model));
    return true;
}

bool AlarmSourceOnline::addConnectionToSystem(const AlarmsModel* model, const QString& system,
                                              const QStringList& dps)
{
    NoticeHold hold;
    const QSharedPointer<AlarmSourceOnline> self = registeredSelf(system);
    if (!self)
        return false;
    // One connection per system: one still open is closed before it is replaced, and
    // its models hold the new one (their alarms go until its first answer).
    const QVector<QWeakPointer<AlarmsModel>> replaced = replaceConnection(system);
    setState(Constants::Prepare);
    setCounts(m_arrivedCount, m_processedCount);
    Connection connection;
    if (!requestConnection(self, model, system, dps, connection))
        return false;
    addRemainingHolders(connection, replaced);
    m_connections.insert(system, connection);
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

bool AlarmSourceOnline::connectToSystem(const AlarmsModel* model, const QString& system)
{
    NoticeHold hold;
    const QSharedPointer<AlarmsModel> target = findTarget(model);
    if (!target) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request to connect system " << system
                                                << " from unknown AlarmsModel";
        return false;
    }
    // The data point connections go; the systems that other models want come back
    // once this model's request is made.
    const bool leavesDps = m_dpMode;
    if (leavesDps)
        closeAllConnections(false);
    const bool connected = connectWholeSystem(target, system);
    if (leavesDps)
        restoreSystems({});
    return connected;
}

bool AlarmSourceOnline::connectWholeSystem(const QSharedPointer<AlarmsModel>& model, const QString& system)
{
    const auto connection = m_connections.constFind(system);
    if (connection == m_connections.constEnd())
        return addConnectionToSystem(model.data(), system, QStringList());
    // The models hold nothing of an ended connection: it is no source to copy from.
    if (connection->m_ended)
        return renewConnection(model, system);
    // The model holds the system through it already (it asks again, or the connection
    // was opened anew for it), or no model holds anything of it yet (a connection opened
    // for the models that want the system): its answers serve the model.
    if (isHolder(*connection, model.data()) || !connection->m_answered) {
        Connection& serving = m_connections[system];
        addHolder(serving, model);
        serving.m_reliedOn = true;
        return true;
    }
    // An answered connection that no model holds the alarms of (its models went before
    // the answers came) is no source to copy from: a new one brings the state.
    if (!findDonor(model, system))
        return renewConnection(model, system);
    if (!copySystemAlarms(model, system))
        return false;
    // The copy may have changed the connections: the record is looked up again.
    const auto copied = m_connections.find(system);
    if (copied != m_connections.end()) {
        addHolder(*copied, model);
        copied->m_reliedOn = true;
    }
    return true;
}

bool AlarmSourceOnline::renewConnection(const QSharedPointer<AlarmsModel>& model, const QString& system)
{
    const Connection ended = m_connections.value(system);
    MSG_LOG(this, MsgLoggerEnums::Info) << "renewing the connection to " << system;
    closePlatformConnection(ended);
    forgetConnection(system);
    // A part of a data point list is renewed for its data points.
    if (!addConnectionToSystem(model.data(), system, ended.m_dpNames)) {
        // Nothing serves the system now: nobody may count it as connected.
        removeSystem(system, true);
        return false;
    }
    const auto renewed = m_connections.find(system);
    if (renewed != m_connections.end()) {
        renewed->m_renewal = true;
        addRemainingHolders(*renewed, ended.m_holders);
    }
    return true;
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

QSharedPointer<AlarmsModel> AlarmSourceOnline::findDonor(const QSharedPointer<AlarmsModel>& model,
                                                       const QString& system) const
{
    const auto connection = m_connections.constFind(system);
    // Only a model that holds the system through an open connection has its alarms.
    return findLiveTarget([&model, &system, &connection, this](const QSharedPointer<AlarmsModel>& target) {
        return target != model && connection != m_connections.constEnd() && !connection->m_ended &&
               isHolder(*connection, target.data()) && target->isSystemConnected(system);
    });
}

bool AlarmSourceOnline::copySystemAlarms(const QSharedPointer<AlarmsModel>& model, const QString& system) const
{
    NoticeHold hold;
    const QSharedPointer<AlarmsModel> donor = findDonor(model, system);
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

QStringList AlarmSourceOnline::getConnectedSystems() const
{
    return m_connections.keys();
}

bool AlarmSourceOnline::connectToDps(const AlarmsModel* model, const QStringList& dps)
{
    NoticeHold hold;
    // No list: the model leaves its own, and every other model keeps or gets back what
    // it wants.
    if (dps.isEmpty())
        return disconnectFromDps(model);
    const QMap<QString, QStringList> bySystem = m_queryBuilder->findSystemsForDps(dps);
    // The list served already, to this model or to others, goes on for every model that
    // holds it: the model joins it, and only its parts that ended are asked for again.
    const QSharedPointer<AlarmsModel> target = findTarget(model);
    if (target && servesList(bySystem))
        return joinList(target, bySystem);
    if (bySystem.isEmpty())
        return false;
    const QSharedPointer<AlarmSourceOnline> self = registeredSelf(bySystem.firstKey());
    if (!self)
        return false;
    // Every part is asked for before anything else changes: a list the platform refuses
    // in part is not served at all, and the connections stay as they were.
    QMap<QString, Connection> parts;
    QMap<QString, quint32> replaced;
    for (auto it = bySystem.constBegin(); it != bySystem.constEnd(); ++it) {
        replaced.insert(it.key(), openConnectionOf(it.key()));
        Connection part;
        if (!requestConnection(self, model, it.key(), it.value(), part)) {
            reopenConnection(it.key(), replaced.value(it.key()));
            withdrawParts(parts, replaced);
            return false;
        }
        parts.insert(it.key(), part);
    }
    setState(Constants::Prepare);
    setCounts(m_arrivedCount, m_processedCount);
    // Whole systems and data point lists are not served at once: every model gives its
    // systems and its list up.
    closeAllConnections(false);
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
        reopenConnection(it.key(), it->m_hotLink->getConnection());
        m_connections.insert(it.key(), it.value());
        MSG_LOG(model, MsgLoggerEnums::Debug) << "AlarmSource::addConnectionToSystem(): connected to " << it.key();
    }
    m_dpMode = true;
    setState(Constants::Connect);
    return true;
}

void AlarmSourceOnline::withdrawParts(const QMap<QString, Connection>& parts, const QMap<QString, quint32>& replaced)
{
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
        closePlatformConnection(it.value());
        delete it->m_hotLink;
        reopenConnection(it.key(), replaced.value(it.key()));
    }
}

bool AlarmSourceOnline::servesList(const QMap<QString, QStringList>& bySystem) const
{
    if (!m_dpMode || bySystem.isEmpty() || m_connections.size() != bySystem.size() || !isListHeld())
        return false;
    for (auto it = bySystem.constBegin(); it != bySystem.constEnd(); ++it) {
        const auto connection = m_connections.constFind(it.key());
        if (connection == m_connections.constEnd())
            return false;
        QStringList served = connection->m_dpNames;
        QStringList asked = it.value();
        served.sort();
        asked.sort();
        if (served != asked)
            return false;
    }
    return true;
}

bool AlarmSourceOnline::joinList(const QSharedPointer<AlarmsModel>& model, const QMap<QString, QStringList>& bySystem)
{
    bool served = true;
    for (auto it = bySystem.constBegin(); it != bySystem.constEnd() && served; ++it) {
        const QString& system = it.key();
        const Connection& part = m_connections[system];
        // A part that ended with its system (lost) is asked for again, for every model
        // that holds the list; so is one that its model asks for again before its first
        // answer, which may be the error of a system lost when it was asked for. One that
        // was asked for again already waits for its own answer.
        if (part.m_ended || (isHolder(part, model.data()) && !part.m_answered && !part.m_renewal)) {
            served = renewConnection(model, system);
            continue;
        }
        if (isHolder(part, model.data()))
            continue;
        // Before its first answer, that answer serves the model as well; afterwards the
        // model takes a copy of what a model that holds the part has of it.
        const QSharedPointer<AlarmsModel> donor = part.m_answered ? findDonor(model, system) : nullptr;
        if (part.m_answered && !donor) {
            served = renewConnection(model, system);
            continue;
        }
        addHolder(m_connections[system], model);
        if (donor)
            model->copyAlarmsOfSystemFromOther(*donor, system);
    }
    if (served)
        return true;
    // A list served in part would leave its views unaware of what they miss: nothing of
    // it stays, its models learn that it ended, and the systems that the models want come
    // back.
    closeAllConnections(false);
    model->endDataPointList();
    restoreSystems({});
    return false;
}

bool AlarmSourceOnline::holdsListPart(const AlarmsModel* model) const
{
    for (const Connection& connection : m_connections) {
        if (!connection.m_dpNames.isEmpty() && isHolder(connection, model))
            return true;
    }
    return false;
}

bool AlarmSourceOnline::isListHeld() const
{
    for (const Connection& connection : m_connections) {
        if (!connection.m_dpNames.isEmpty() && !firstRemainingHolder(connection.m_holders).isNull())
            return true;
    }
    return false;
}

bool AlarmSourceOnline::servesDataPointList() const
{
    return m_dpMode;
}

bool AlarmSourceOnline::keepsListFor(const AlarmsModel* model) const
{
    // A list that no model holds any more is nobody's to keep.
    return !holdsListPart(model) && isListHeld();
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
    if (!m_connections.contains(system)) {
        MSG_LOG(model, MsgLoggerEnums::Debug) << "disconnectFromSystem(" << system << "): no connection to " << system;
        return true;
    }
    // In data point mode only the list's own model ends the list by giving a system up
    // (disconnectFromDps keeps the list of another model).
    if (m_dpMode)
        return disconnectFromDps(model);
    return disconnectFromSystem(target, system);
}

bool AlarmSourceOnline::disconnectFromSystem(const QSharedPointer<AlarmsModel>& model, const QString& system)
{
    NoticeHold hold;
    const auto connection = m_connections.find(system);
    if (connection != m_connections.end()) {
        removeHolder(*connection, model.data());
        // Kept only for a model that really holds the system through it: not for one
        // that merely wants it (its request may have been refused), and never when
        // the connection ended.
        const QSharedPointer<AlarmsModel> other =
            connection->m_ended ? QSharedPointer<AlarmsModel>()
                                : findLiveTarget([&model, &connection](const QSharedPointer<AlarmsModel>& target) {
                                      return target != model && isHolder(*connection, target.data());
                                  });
        if (other) {
            connection->m_reliedOn = true;
            MSG_LOG(model.data(), MsgLoggerEnums::Debug)
                << "disconnectFromSystem(): system " << system << " is still needed for others";
            return true;
        }
    }
    return closeSystem(system);
}

bool AlarmSourceOnline::closeSystem(const QString& system)
{
    const auto connection = m_connections.constFind(system);
    if (connection != m_connections.constEnd())
        closePlatformConnection(connection.value());
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmSource::disconnectFromSystem(): disconnected from " << system;
    return removeSystem(system, true);
}

bool AlarmSourceOnline::disconnectFromDps(const AlarmsModel* model)
{
    NoticeHold hold;
    // A model leaves only a list of its own: without a list there is nothing to leave,
    // and the list of another model stays.
    if (!m_dpMode || keepsListFor(model)) {
        MSG_LOG(model, MsgLoggerEnums::Debug) << "disconnectFromDps(): no data point list of this model";
        return true;
    }
    // The list stays for the other models that hold it: only this model's part goes.
    if (isListHeldByOthers(model)) {
        releaseList(model);
        return true;
    }
    // Only the model that leaves its list gives anything up: the others get their
    // systems back, as after a reconnection.
    restoreSystems(closeAllConnections(true));
    return true;
}

bool AlarmSourceOnline::isListHeldByOthers(const AlarmsModel* model) const
{
    for (const Connection& connection : m_connections) {
        if (connection.m_dpNames.isEmpty())
            continue;
        for (const QWeakPointer<AlarmsModel>& holder : connection.m_holders) {
            const QSharedPointer<AlarmsModel> other = holder.toStrongRef();
            if (other && other.data() != model && findTarget(other.data()))
                return true;
        }
    }
    return false;
}

void AlarmSourceOnline::releaseList(const AlarmsModel* model)
{
    const QSharedPointer<AlarmsModel> target = findTarget(model);
    for (Connection& connection : m_connections) {
        if (connection.m_dpNames.isEmpty() || !isHolder(connection, model))
            continue;
        removeHolder(connection, model);
        if (target)
            target->removeSystem(connection.m_sysName, true);
    }
    if (target)
        target->endDataPointList();
}

bool AlarmSourceOnline::awaitsFirstAnswer(const AlarmsModel* model, const QString& system) const
{
    const auto connection = m_connections.constFind(system);
    if (connection == m_connections.constEnd() || connection->m_answered || connection->m_ended)
        return false;
    // A model that wants the whole system gets the first answer of its connection too.
    return isHolder(*connection, model) ||
           (connection->m_dpNames.isEmpty() && model->getAutoConnection(system) == SystemConnectionsControl::Connect);
}

QMap<QString, QVector<QWeakPointer<AlarmsModel>>> AlarmSourceOnline::closeAllConnections(bool restore)
{
    QMap<QString, QVector<QWeakPointer<AlarmsModel>>> held;
    QVector<QSharedPointer<AlarmsModel>> listModels;
    const QStringList systems = m_connections.keys();
    for (const QString& system : systems) {
        const Connection connection = m_connections.value(system);
        closePlatformConnection(connection);
        const bool keep = restore && connection.m_dpNames.isEmpty();
        if (keep)
            held.insert(system, connection.m_holders);
        for (const QSharedPointer<AlarmsModel>& target : liveTargets()) {
            target->removeSystem(system, !keep || !isHolder(connection, target.data()));
            if (!connection.m_dpNames.isEmpty() && isHolder(connection, target.data()) && !listModels.contains(target))
                listModels.append(target);
        }
        MSG_LOG(this, MsgLoggerEnums::Debug) << "disconnected from " << system;
        forgetConnection(system);
    }
    const bool wasDpMode = m_dpMode;
    m_dpMode = false;
    // Their views learn that the list is no longer served; so do the views of the other
    // models, which waited while the source served a list.
    for (const QSharedPointer<AlarmsModel>& model : qAsConst(listModels))
        model->endDataPointList();
    if (wasDpMode) {
        for (const QSharedPointer<AlarmsModel>& target : liveTargets()) {
            if (!listModels.contains(target))
                target->endDataPointList();
        }
    }
    return held;
}

void AlarmSourceOnline::restoreSystems(const QMap<QString, QVector<QWeakPointer<AlarmsModel>>>& held)
{
    QMap<QString, QVector<QWeakPointer<AlarmsModel>>> systems = held;
    for (const QSharedPointer<AlarmsModel>& target : liveTargets()) {
        for (const QString& system : target->getWantedSystems())
            systems[system].append(target.toWeakRef());
    }
    for (auto it = systems.constBegin(); it != systems.constEnd(); ++it) {
        const auto existing = m_connections.find(it.key());
        if (existing != m_connections.end()) {
            // Opened just now for the model whose request ended the list: its first
            // answer serves every other model that holds or wants the system as well.
            if (!existing->m_answered && !existing->m_ended && existing->m_dpNames.isEmpty())
                addRemainingHolders(*existing, it.value());
            continue;
        }
        const QSharedPointer<AlarmsModel> model = firstRemainingHolder(it.value());
        if (!model)
            continue;
        if (!addConnectionToSystem(model.data(), it.key(), QStringList())) {
            // Nothing serves the system now: nobody may count it as connected.
            removeSystem(it.key(), true);
            continue;
        }
        addRemainingHolders(m_connections[it.key()], it.value());
    }
}

bool AlarmSourceOnline::removeSystem(const QString& system, bool final)
{
    NoticeHold hold;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "removeSystem(" << system << ", " << (final ? 1 : 0) << ")";
    for (const QSharedPointer<AlarmsModel>& target : liveTargets())
        target->removeSystem(system, final);
    if (final && m_connections.contains(system)) {
        MSG_LOG(this, MsgLoggerEnums::Info) << "final disconnect from system " << system;
        forgetConnection(system);
    }
    return true;
}

QStringList AlarmSourceOnline::disconnectForReconnect()
{
    NoticeHold hold;
    const QStringList systems = m_connections.keys();
    m_reconnectDps.clear();
    m_reconnectHolders.clear();
    for (const QString& system : systems) {
        const Connection connection = m_connections.value(system);
        if (!connection.m_dpNames.isEmpty())
            m_reconnectDps.insert(system, connection.m_dpNames);
        m_reconnectHolders.insert(system, connection.m_holders);
        closePlatformConnection(connection);
        MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmSource::disconnectFromSystem(): disconnected from " << system;
        for (const QSharedPointer<AlarmsModel>& target : liveTargets())
            target->removeSystem(system, false);
        forgetConnection(system);
    }
    return systems;
}

void AlarmSourceOnline::reconnect(const QStringList& systems)
{
    NoticeHold hold;
    // Each connection comes back as it was: for its data points, or for the whole system.
    const QMap<QString, QStringList> dps = m_reconnectDps;
    const QMap<QString, QVector<QWeakPointer<AlarmsModel>>> holders = m_reconnectHolders;
    m_reconnectDps.clear();
    m_reconnectHolders.clear();
    if (systems.isEmpty())
        return;
    if (m_targets.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "attempt to reconnect to " << systems.size()
                                                << " system(s) without target models";
        return;
    }
    const QSharedPointer<AlarmsModel> model =
        findLiveTarget([](const QSharedPointer<AlarmsModel>&) { return true; });
    if (!model) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "attempt to reconnect to " << systems.size()
                                                << " system(s) without not-NULL target models";
        return;
    }
    bool listRefused = false;
    for (const QString& system : systems) {
        // The models that held the system keep it through the reconnection, and only
        // they: the model that asked stands in for them. A connection that is still
        // open (no first half closed it) is replaced, and its models keep the system.
        const auto open = m_connections.constFind(system);
        const QVector<QWeakPointer<AlarmsModel>> held =
            open != m_connections.constEnd() ? open->m_holders : holders.value(system);
        if (!addConnectionToSystem(model.data(), system, dps.value(system))) {
            // Nothing serves the system now: nobody may count it as connected.
            removeSystem(system, true);
            listRefused = listRefused || dps.contains(system);
            continue;
        }
        Connection& connection = m_connections[system];
        connection.m_holders.clear();
        addRemainingHolders(connection, held);
    }
    if (listRefused) {
        // A list served in part is not served at all, however it was opened: its models
        // learn that it ended (also those of a part that was refused), and the systems
        // that the models want come back.
        closeAllConnections(false);
        for (auto it = dps.constBegin(); it != dps.constEnd(); ++it) {
            for (const QWeakPointer<AlarmsModel>& holder : holders.value(it.key())) {
                const QSharedPointer<AlarmsModel> listModel = holder.toStrongRef();
                if (listModel && findTarget(listModel.data()))
                    listModel->endDataPointList();
            }
        }
        restoreSystems({});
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
    const auto connection = m_connections.find(system);
    const bool firstAnswer = connection != m_connections.end() && !connection->m_answered;
    if (connection != m_connections.end())
        connection->m_answered = true;
    // A model applies the answers of the systems it holds, never of one it gave up.
    // The first answer of a connection is the system's whole state.
    updateAlarms(
        system, alarms,
        [this, &system, firstAnswer](const QSharedPointer<AlarmsModel>& target) {
            return servesTarget(target, system, firstAnswer);
        },
        firstAnswer);
}

void AlarmSourceOnline::targetRemoved(const QSharedPointer<AlarmsModel>& model)
{
    for (Connection& connection : m_connections)
        removeHolder(connection, model.data());
    if (m_dpMode && !isListHeld()) {
        // The list's model went, perhaps before its answers came: the list ends, and the
        // systems that the other models want come back.
        restoreSystems(closeAllConnections(true));
        return;
    }
    const QStringList systems = m_connections.keys();
    for (const QString& system : systems) {
        const Connection connection = m_connections.value(system);
        if (!firstRemainingHolder(connection.m_holders).isNull())
            continue;
        // Opened for models that want the system, whose first answer is still to come:
        // that answer serves them.
        const bool awaited = !connection.m_answered && !connection.m_ended && connection.m_dpNames.isEmpty() &&
                             findLiveTarget([&system](const QSharedPointer<AlarmsModel>& target) {
                                 return target->getAutoConnection(system) == SystemConnectionsControl::Connect;
                             });
        if (!awaited)
            closeSystem(system);
    }
}

void AlarmSourceOnline::processRequestError(const QString& system)
{
    NoticeHold hold;
    const auto connection = m_connections.find(system);
    if (connection == m_connections.end()) {
        removeSystem(system, false);
        return;
    }
    // Models that were kept on this connection or whose request it served took it for
    // theirs: when it ends, nothing else would renew it for them. It is replaced by a new
    // one for the models that still hold the system, as after a lost system.
    const bool renew = connection->m_reliedOn && !connection->m_ended;
    connection->m_ended = true;
    const QVector<QWeakPointer<AlarmsModel>> holders = connection->m_holders;
    removeSystem(system, false);
    if (!renew)
        return;
    const QSharedPointer<AlarmsModel> model = firstRemainingHolder(holders);
    if (model)
        renewConnection(model, system);
}
