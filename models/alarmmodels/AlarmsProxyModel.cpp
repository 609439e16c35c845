#include "AlarmsProxyModel.h"

#include "AbstractAlarmSource.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "FilterRuleContainer.h"
#include "GroupingAlarmsProxyModel.h"
#include "ModelRowSelection.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "Utility.h"
#include "localZone.h"

#include <Manager.h>

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace {
int flag(bool value)
{
    return value ? 1 : 0;
}

quintptr number(const void* address)
{
    return reinterpret_cast<quintptr>(address);
}

// The text of an index of modelIndexToString; parentText gives its parent's text.
template <typename ParentText>
QString indexText(const QModelIndex& index, ParentText parentText)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return QStringLiteral("[invalid]");
    return QStringLiteral("[ r: %1, c: %2, int: %3 (parent %4)]")
        .arg(QString::number(index.row()), QString::number(index.column()), QString::number(index.internalId(), 16),
             parentText());
}

// Whether a quick filter matches its text as plain text: a plain text filter, or a
// wildcard filter whose text holds no character that a pattern reads otherwise.
bool matchesAsPlainText(const QuickCellFilter& filter)
{
    if (filter.getMode() == QuickCellFilter::String)
        return true;
    if (filter.getMode() != QuickCellFilter::WildCard)
        return false;
    const QString& text = filter.getString();
    const WildcardConfig& wildcards = filter.getWildCardConfig();
    return !WildcardConfig::holdsStandardSyntax(text) && !text.contains(wildcards.getMatchZeroOrMoreChars()) &&
           !text.contains(wildcards.getMatchSingleChar());
}

// The styling source a column names for a role; null for other roles and when none is configured.
const AlarmsModelColumn* stylingSource(const AlarmsModelColumn& column, int role)
{
    switch (role) {
    case Qt::FontRole:
        return column.m_fontStyle.data();
    case Qt::BackgroundRole:
        return column.m_backColor.data();
    case Qt::ForegroundRole:
        return column.m_foreColor.data();
    default:
        return nullptr;
    }
}
}

// ---- collection state ---------------------------------------------------------------------

AlarmsProxyModel::AlarmCollectingParams::AlarmCollectingParams(const ModelRowSelection* selection,
                                                               bool forAcknowledgement,
                                                               SelectionForAck selectionForAck, int role)
    : m_selection(selection)
    , m_forAcknowledgement(forAcknowledgement)
    , m_selectionForAck(selectionForAck)
    , m_role(role)
{
}

// ---- construction and binding ---------------------------------------------------------------

AlarmsProxyModel::AlarmsProxyModel(const ProxyModelConfiguration& configuration, QObject* parent)
    : QSortFilterProxyModel(parent)
    , SystemConnectionsControl(&configuration)
    , m_groupingModel(nullptr)
    , m_innerProxy(nullptr)
    , m_configuration(configuration)
    , m_statistics(&m_configuration, QString(), SourceAndFilter(&m_configuration, QString()), false)
    , m_singleRowPerPair(false)
    , m_oldDataVisible(false)
    , m_connectedToDps(false)
    , m_quickFilter(this)
    , m_structuredFilter(this, QString())
{
    // The configuration handed in may be a caller's temporary: log through the own copy.
    addLogProducer(&m_configuration);
    removeLogProducer(&configuration);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmsProxyModel::AlarmsProxyModel] this " << number(this);
    setDynamicSortFilter(true);
    m_alarmsModel = AlarmsModel::getInstance(m_configuration.m_modelConfig, QueryFilterParams(), Constants::Online);
    connectToAlarmsModel();
    configureForFiltering();
    connect(this, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testMyDataChanged);
}

AlarmsProxyModel::AlarmsProxyModel(const AlarmsProxyModel& outer)
    : QSortFilterProxyModel(outer.QObject::parent())
    , SystemConnectionsControl(&outer)
    , m_groupingModel(nullptr)
    , m_innerProxy(nullptr)
    , m_outerProxy(&outer)
    , m_alarmsModel(outer.m_alarmsModel)
    , m_configuration(outer.m_configuration)
    , m_statistics(&outer, outer.m_statistics.m_name, outer.m_statistics.getFilter(), true)
    , m_singleRowPerPair(false)
    , m_oldDataVisible(outer.m_oldDataVisible)
    , m_connectedToDps(false)
    , m_quickFilter(this)
    , m_structuredFilter(this, QString())
{
    connectToAlarmsModel();
    // The inner proxy stands in for the view: it takes over the view's wishes as they
    // are and the systems counted connected for it. A system the model holds for
    // another view only stays unwanted here, and a wish whose request is still
    // unanswered or was refused stays a wish.
    m_connectedSystems = outer.m_connectedSystems;
    m_autoConnections = outer.m_autoConnections;
    if (!outer.m_structuredFilter.isNull())
        m_structuredFilter = outer.m_structuredFilter;
    if (!outer.m_quickFilter.isEmpty())
        setQuickFilter(outer.m_quickFilter);
    configureForFiltering();
    invalidateFilter();
    connect(this, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testMyDataChanged);
}

AlarmsProxyModel::~AlarmsProxyModel()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "destroying AlarmsProxyModel " << MsgLoggingMessage::addressText(this);
    // The other views hear of what the proxy gave up once it has gone.
    NoticeHold hold;
    // An outer proxy left the model's consumers when its chain was built; its inner
    // proxy unregisters itself when the grouping model deletes it.
    const bool outer = m_groupingModel || m_innerProxy;
    if (m_innerProxy)
        disconnect(m_innerProxy.data(), nullptr, this, nullptr);
    delete m_groupingModel.data();
    // An inner proxy whose chain was taken apart handed its place over already.
    if (!outer && m_alarmsModel->hasConsumer(this))
        m_alarmsModel->removeConsumer(this);
    // Nothing of the model may reach the proxy or its statistics while the members go.
    disconnectFromAlarmsModel();
    m_statistics.setModel(QSharedPointer<AlarmsModel>());
    dropNotices(this);
}

void AlarmsProxyModel::connectToAlarmsModel()
{
    AlarmsModel* model = m_alarmsModel.data();
    // An outer proxy hears of the model through its inner proxy, which relays the
    // source signals and announces new alarms; only a new set of old-value columns
    // concerns its own columns.
    if (!m_groupingModel) {
        connect(model, &AlarmsModel::sourceStateChanged, this, &AlarmsProxyModel::sourceStateChanged);
        connect(model, &AlarmsModel::sourceCountsChanged, this, &AlarmsProxyModel::sourceCountsChanged);
    }
    connect(model, &AlarmsModel::oldColumnSetHasChanged, this, &AlarmsProxyModel::oldColumnSetHasChanged);
    if (m_groupingModel)
        return;
    connect(model, &AlarmsModel::updateBatchCompleted, this, &AlarmsProxyModel::relayHeldCounts);
    connect(model, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testSourceDataChanged);
    // Before the model becomes the source model: the appended alarms are kept before
    // the base class inserts the proxy's rows.
    connect(model, &QAbstractItemModel::rowsInserted, this, &AlarmsProxyModel::bufferAppendedAlarms);
}

void AlarmsProxyModel::disconnectFromAlarmsModel()
{
    AlarmsModel* model = m_alarmsModel.data();
    disconnect(model, &AlarmsModel::sourceStateChanged, this, &AlarmsProxyModel::sourceStateChanged);
    disconnect(model, &AlarmsModel::sourceCountsChanged, this, &AlarmsProxyModel::sourceCountsChanged);
    disconnect(model, &AlarmsModel::oldColumnSetHasChanged, this, &AlarmsProxyModel::oldColumnSetHasChanged);
    disconnect(model, &AlarmsModel::updateBatchCompleted, this, &AlarmsProxyModel::relayHeldCounts);
    disconnect(model, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testSourceDataChanged);
    disconnect(model, &QAbstractItemModel::rowsInserted, this, &AlarmsProxyModel::bufferAppendedAlarms);
}

void AlarmsProxyModel::followInnerAlarmsModel()
{
    if (!m_innerProxy || m_innerProxy->m_alarmsModel == m_alarmsModel)
        return;
    disconnectFromAlarmsModel();
    m_alarmsModel = m_innerProxy->m_alarmsModel;
    connectToAlarmsModel();
}

void AlarmsProxyModel::configureForFiltering()
{
    // The statistics count only alarms of systems this proxy asked for.
    m_statistics.setMirror(this);
    m_statistics.setModel(m_alarmsModel);
    connect(&m_statistics, &FilterStatistics::changed, this, &AlarmsProxyModel::statisticsChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &AlarmsProxyModel::filterResetModel);
    connect(this, &QAbstractItemModel::rowsInserted, this, &AlarmsProxyModel::filterRrowsInserted);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &AlarmsProxyModel::filterRrowsRemoved);
    m_alarmsModel->addConsumer(this);
    buildIndexConversionRules(UserSettings(this));
    setSourceModel(m_alarmsModel.data());
}

void AlarmsProxyModel::setSourceMode(Constants::SourceMode mode)
{
    if (m_alarmsModel->getSourceMode() == mode)
        return;
    NoticeHold hold;
    if (m_innerProxy) {
        // The inner proxy filters and is rebound; this proxy follows its model. The live
        // alarms it announces stand in the groups already.
        m_innerProxy->setSourceMode(mode);
        followInnerAlarmsModel();
        if (m_groupingModel)
            m_groupingModel->evalGroupingIdxForAppendedAlarm(QModelIndex(), 0, -1);
        if (columnVisibilityDependsOnSourceMode()) {
            UserSettings settings(this);
            collectUserSettings(settings);
            m_innerProxy->buildIndexConversionRules(settings);
            buildIndexConversionRules(settings);
        }
        return;
    }
    // The counts go out once the rows are those of the new model.
    const auto countsHeld = holdCountsInScope();
    // Back in live mode the view asks for the systems it wants: one whose answer came
    // while the view was away counts as connected again, and one the model held only
    // for another view is not asked for.
    const QStringList systems = mode == Constants::Online ? getWantedSystems() : getConnectedSystems();
    const QueryFilterParams params = m_alarmsModel->getQueryFilterParams();
    // Alive until the end: its alarms and colours are released after the switch.
    const QSharedPointer<AlarmsModel> oldModel = m_alarmsModel;
    disconnectFromAlarmsModel();
    oldModel->removeConsumer(this);
    // What the old model still counted connected is not connected in the new one.
    const bool hadConnected = !m_connectedSystems.isEmpty();
    m_connectedSystems.clear();

    m_alarmsModel = AlarmsModel::getInstance(m_configuration.m_modelConfig, params, mode);
    // Back for a data point list, the view shows nothing until the list is asked for.
    m_scopePending = m_listFollows;
    connectToAlarmsModel();
    m_statistics.setModel(m_alarmsModel);
    m_alarmsModel->addConsumer(this);
    setSourceModel(m_alarmsModel.data());
    // Back to live alarms, the view shows them anew: those the model holds already for
    // other views are announced as those it receives from now on are. A view back for a
    // list announces those of the list once it is asked for.
    if (mode == Constants::Online && !m_scopePending && announcesNewRows())
        announceRows(QModelIndex(), 0, rowCount() - 1);
    const QSharedPointer<ColorUsageCounter> engine = oldModel->getColorEngine();
    if (engine)
        m_alarmsModel->setColorEngine(engine);

    if (hadConnected)
        announceConnectedSystems();
    // A view that comes back to live alarms for a data point list asks for the list alone.
    if (m_connectedToDps)
        setConnectedToDps(QStringList(), false);
    else if (!systems.isEmpty() && !m_listFollows)
        m_alarmsModel->connectToSystems(this, systems);

    if (columnVisibilityDependsOnSourceMode()) {
        UserSettings settings(this);
        collectUserSettings(settings);
        if (m_innerProxy)
            m_innerProxy->buildIndexConversionRules(settings);
        buildIndexConversionRules(settings);
    }
}

AlarmsProxyModel* AlarmsProxyModel::innermost()
{
    AlarmsProxyModel* proxy = this;
    while (proxy->m_innerProxy)
        proxy = proxy->m_innerProxy;
    return proxy;
}

const AlarmsProxyModel* AlarmsProxyModel::innermost() const
{
    const AlarmsProxyModel* proxy = this;
    while (proxy->m_innerProxy)
        proxy = proxy->m_innerProxy;
    return proxy;
}

// ---- services of the alarm model --------------------------------------------------------------

Constants::SourceMode AlarmsProxyModel::getSourceMode() const
{
    return m_alarmsModel->getSourceMode();
}

Constants::SourceState AlarmsProxyModel::getSourceState() const
{
    return m_alarmsModel->getSourceState();
}

void AlarmsProxyModel::abortSourceQuery() const
{
    m_alarmsModel->abortSourceQuery();
}

void AlarmsProxyModel::setQueryFilterParams(const QString& key, const QStringList& params)
{
    m_alarmsModel->setQueryFilterParams(key, params);
}

QString AlarmsProxyModel::validateArchiveQueryParms(const QDateTime& start, const QDateTime& end) const
{
    return m_alarmsModel->validateArchiveQueryParms(start, end);
}

QVariantMap AlarmsProxyModel::getSourceStatistics() const
{
    return m_alarmsModel->getSourceStatistics();
}

QSharedPointer<AlarmInstance> AlarmsProxyModel::getAlarmByIdent(const AlarmIdent& ident) const
{
    return m_alarmsModel->getAlarmByIdent(ident);
}

const QSharedPointer<AlarmInstance>& AlarmsProxyModel::alarmOfRow(int row) const
{
    static const QSharedPointer<AlarmInstance> none;
    if (m_groupingModel || row < 0 || row >= rowCount())
        return none;
    return m_alarmsModel->alarmRefAtRow(QSortFilterProxyModel::mapToSource(index(row, 0)).row());
}

QSharedPointer<AlarmInstance> AlarmsProxyModel::getAlarmAtRow(const QModelIndex& index) const
{
    if (m_groupingModel)
        return m_groupingModel->getAlarmAtRow(mapToSource(index));
    return m_alarmsModel->getAlarmAtRow(mapToSource(index).row());
}

bool AlarmsProxyModel::isSystemToBeAutoConnected(const QString& system) const
{
    return m_alarmsModel->getConfiguration().m_sourceConfig.m_autoConnectionFilter.isSystemToBeAutoConnected(system);
}

const AutoConnectionFilter& AlarmsProxyModel::getAutoConnectFilter() const
{
    return m_configuration.m_modelConfig.m_sourceConfig.m_autoConnectionFilter;
}

QString AlarmsProxyModel::instanceTypeName() const
{
    return QStringLiteral("AlarmsProxyModel");
}

// ---- system and data point connections ----------------------------------------------------------

bool AlarmsProxyModel::connectToSystem(const QString& system)
{
    NoticeHold hold;
    if (m_innerProxy) {
        // The view decides its systems by the wishes of the proxy it holds: an outer
        // proxy keeps them as its inner proxy does, which records its own as it connects
        // (a view on a list whose request is refused records none).
        const bool onList = m_innerProxy->isConnectedToDps();
        // The groups follow the inner proxy's rows range by range: the footer goes out
        // once they all show the change.
        const auto countsHeld = holdCountsInScope();
        const bool connected = m_innerProxy->connectToSystem(system);
        if (connected || !onList)
            SystemConnectionsControl::setAutoConnection(system, Connect);
        return connected;
    }
    if (m_connectedToDps) {
        // The view leaves its list only once the system is served: a refused request
        // leaves it on its list, as it was.
        const auto countsHeld = holdCountsInScope();
        if (!m_alarmsModel->connectToSystem(this, system))
            return false;
        disconnectFromDps();
        setAutoConnection(system, Connect);
        // Off its list, the view counts what its model counts (a list view counts nothing).
        if (!m_alarmsModel->isSystemConnected(system) || !addConnectedSystem(system)) {
            m_statistics.connectedSystemsChanged();
            invalidateScope();
        }
        return true;
    }
    if (isSystemConnected(system)) {
        // Counted already (perhaps connected for another view only): the model makes sure
        // that the source still serves the whole system, renewing a connection that
        // ended unseen; the request's result is the model's answer.
        const bool wishChanged = setAutoConnection(system, Connect);
        const auto countsHeld = holdCountsInScope();
        const bool connected = m_alarmsModel->connectToSystem(this, system);
        if (wishChanged) {
            m_statistics.connectedSystemsChanged();
            invalidateScope();
        }
        return connected && isSystemConnected(system);
    }
    const bool wishChanged = setAutoConnection(system, Connect);
    const auto countsHeld = holdCountsInScope();
    const bool connected = m_alarmsModel->connectToSystem(this, system);
    // Taken and not served yet (its system down): counted once it is served.
    if (connected && m_alarmsModel->isServedWhole(system))
        addConnectedSystem(system);
    // The row test reads the wish: what the model holds of the system without serving
    // it whole (through a data point list) is tested again when no count did it.
    if (wishChanged && !isSystemConnected(system)) {
        m_statistics.connectedSystemsChanged();
        invalidateScope();
    }
    return connected;
}

bool AlarmsProxyModel::disconnectFromSystem(const QString& system)
{
    NoticeHold hold;
    if (m_innerProxy) {
        SystemConnectionsControl::setAutoConnection(system, Disconnect);
        // The groups follow the inner proxy's rows range by range: the footer goes out
        // once they all show the change.
        const auto countsHeld = holdCountsInScope();
        return m_innerProxy->disconnectFromSystem(system);
    }
    const bool counted = isSystemConnected(system);
    const bool wishChanged = setAutoConnection(system, Disconnect);
    const auto countsHeld = holdCountsInScope();
    m_alarmsModel->disconnectFromSystem(this, system);
    // A model that dropped the system has told this proxy already.
    removeConnectedSystem(system);
    // The row test reads the wish: what the model holds of a system this view did not
    // count (served through a data point list) is tested again.
    if (wishChanged && !counted) {
        m_statistics.connectedSystemsChanged();
        invalidateFilter();
    }
    return !isSystemConnected(system);
}

bool AlarmsProxyModel::connectToDps(const QStringList& dps)
{
    NoticeHold hold;
    // No list leaves the view's list, as disconnectFromDps does.
    if (dps.isEmpty())
        return disconnectFromDps();
    if (m_innerProxy) {
        // The groups follow the inner proxy's rows range by range: the footer goes out
        // once they all show the change.
        const auto countsHeld = holdCountsInScope();
        const bool connected = m_innerProxy->connectToDps(dps);
        // The view decides no system while it shows a list, as the inner proxy does.
        if (connected) {
            m_autoConnections.clear();
            m_connectedSystems.clear();
        }
        return connected;
    }
    const auto countsHeld = holdCountsInScope();
    if (!m_alarmsModel->connectToDps(this, dps))
        return false;
    // What the model holds of the list already stays in place: the rows are tested
    // against the list.
    setConnectedToDps(dps, true);
    invalidateScope();
    return true;
}

bool AlarmsProxyModel::disconnectFromDps()
{
    NoticeHold hold;
    if (m_innerProxy) {
        // The groups follow the inner proxy's rows range by range: the footer goes out
        // once they all show the change.
        const auto countsHeld = holdCountsInScope();
        return m_innerProxy->disconnectFromDps();
    }
    const auto countsHeld = holdCountsInScope();
    m_unservedLeavingList.clear();
    if (m_alarmsModel->disconnectFromDps(this)) {
        const bool wasOnList = m_connectedToDps;
        // The systems decided before the view left its list are asked for before its rows
        // are tested again: the list's alarms on them stay on the way. The view counts
        // them once its rules ask for them.
        const QStringList wanted = getWantedSystems();
        if (wasOnList && !wanted.isEmpty()) {
            m_alarmsModel->connectToSystems(this, wanted);
            for (const QString& system : wanted) {
                if (!m_alarmsModel->isServedWhole(system))
                    m_unservedLeavingList.append(system);
            }
        }
        setConnectedToDps(QStringList(), false);
        // What the model holds is tested again against the systems the view wants.
        if (wasOnList)
            invalidateScope();
    }
    return true;
}

QStringList AlarmsProxyModel::takeSystemsUnservedLeavingList()
{
    if (m_innerProxy)
        return m_innerProxy->takeSystemsUnservedLeavingList();
    return std::exchange(m_unservedLeavingList, QStringList());
}

void AlarmsProxyModel::announceConnectedSystems()
{
    // A handler may answer with a request: it runs once the request under way is served.
    sendNotice(this, [this] { emit connectedSystemsChanged(); });
}

void AlarmsProxyModel::setConnectedToDps(const QStringList& dps, bool connected)
{
    const bool changed = connected != m_statistics.m_connectedToDps || dps != m_connectedDpNames;
    m_connectedToDps = connected;
    m_connectedDpNames = connected ? dps : QStringList();
    m_listedDps.clear();
    m_statistics.m_connectedToDps = connected;
    if (connected) {
        m_autoConnections.clear();
        m_connectedSystems.clear();
        m_structuredFilter.useDpList = true;
        m_structuredFilter.dpNames = dps;
        // The view shows the alarms of these data points, whatever else the model holds.
        for (const QString& name : dps) {
            DpIdentifier id;
            if (Manager::getId(CharString(name.toUtf8().constData()), id))
                m_listedDps.insert(qMakePair(quint32(id.getSystem()), quint32(id.getDp())));
        }
    } else {
        m_structuredFilter.useDpList = false;
        m_structuredFilter.dpNames.clear();
        m_structuredFilter.systems = m_autoConnections.keys();
    }
    // What the statistics counted under the other scope is counted again, and the
    // screen hears that the view's connections changed.
    if (changed) {
        const auto countsHeld = holdCountsInScope();
        m_statistics.connectedSystemsChanged();
        announceConnectedSystems();
    }
}

QStringList AlarmsProxyModel::getServedDpNames() const
{
    if (m_innerProxy)
        return m_innerProxy->getServedDpNames();
    return m_connectedToDps ? m_alarmsModel->getServedDpNames(this) : QStringList();
}

bool AlarmsProxyModel::isListServed() const
{
    return isConnectedToDps() && getServedDpNames() == getConnectedDpNames();
}

void AlarmsProxyModel::servedListChanged()
{
    if (m_connectedToDps)
        announceConnectedSystems();
}

bool AlarmsProxyModel::isInScope(const AlarmIdent& ident) const
{
    if (m_innerProxy)
        return m_innerProxy->isInScope(ident);
    if (m_scopePending)
        return false;
    // On the rules, the view shows the systems it wants that its model is served whole: of
    // a wanted system whose request was refused, what the model holds for another view's
    // data point list is not this view's.
    if (!m_connectedToDps) {
        const QString system = ident.getSystemName(Qt::DisplayRole).toString();
        return SystemConnectionsControl::getAutoConnection(system) == Connect && m_alarmsModel->isServedWhole(system);
    }
    const DpIdentifier id = ident.getDpIdentifier();
    return m_listedDps.contains(qMakePair(quint32(id.getSystem()), quint32(id.getDp())));
}

void AlarmsProxyModel::awaitReturnOf(const QString& system)
{
    if (m_innerProxy)
        m_innerProxy->awaitReturnOf(system);
    else
        m_alarmsModel->awaitReturnOf(this, system);
}

void AlarmsProxyModel::serveWantedSystems()
{
    const auto countsHeld = holdCountsInScope();
    for (const QString& system : getWantedSystems()) {
        if (!m_alarmsModel->isServedWhole(system))
            connectToSystem(system);
    }
}

QStringList AlarmsProxyModel::getShownSystems() const
{
    if (m_innerProxy)
        return m_innerProxy->getShownSystems();
    QStringList shown;
    for (const QString& system : getWantedSystems()) {
        if (m_alarmsModel->isServedWhole(system))
            shown.append(system);
    }
    return shown;
}

bool AlarmsProxyModel::setAutoConnection(const QString& system, AutoConnection state)
{
    // A wish the screen resets or decides on its own (a system whose return is delayed,
    // new rules) reaches the proxy that filters, and stays the view's wish when the
    // grouping chain is taken apart.
    if (m_innerProxy)
        m_innerProxy->setAutoConnection(system, state);
    return SystemConnectionsControl::setAutoConnection(system, state);
}

// The view's wishes are those of the proxy that filters: a grouping chain's outer
// proxy reads them there, so that the screen decides by the wishes its rows follow.
SystemConnectionsControl::AutoConnection AlarmsProxyModel::getAutoConnection(const QString& system) const
{
    if (m_innerProxy)
        return m_innerProxy->getAutoConnection(system);
    return SystemConnectionsControl::getAutoConnection(system);
}

QStringList AlarmsProxyModel::getWantedSystems() const
{
    if (m_innerProxy)
        return m_innerProxy->getWantedSystems();
    return SystemConnectionsControl::getWantedSystems();
}

bool AlarmsProxyModel::addConnectedSystem(const QString& system)
{
    if (m_innerProxy)
        return m_innerProxy->addConnectedSystem(system);
    // A view on a data point list counts no system as connected: it shows the list.
    if (m_connectedToDps)
        return false;
    const bool added = SystemConnectionsControl::addConnectedSystem(system);
    if (added) {
        const auto countsHeld = holdCountsInScope();
        announceConnectedSystems();
        m_statistics.connectedSystemsChanged();
        invalidateScope();
    }
    return added;
}

bool AlarmsProxyModel::removeConnectedSystem(const QString& system)
{
    if (m_innerProxy)
        return m_innerProxy->removeConnectedSystem(system);
    if (!SystemConnectionsControl::removeConnectedSystem(system))
        return false;
    const auto countsHeld = holdCountsInScope();
    announceConnectedSystems();
    m_statistics.connectedSystemsChanged();
    // A system the model keeps for another view is hidden here by the row test; one it
    // dropped has lost its rows already. The recount applies the current wish of every
    // system (new connection rules change them all before they connect or disconnect
    // one by one), so the rows are tested again in either case.
    if (m_alarmsModel->isSystemConnected(system)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "invalidating filter because of system disconnect";
    }
    invalidateFilter();
    return true;
}

bool AlarmsProxyModel::isSystemConnected(const QString& system) const
{
    if (m_innerProxy)
        return m_innerProxy->isSystemConnected(system);
    return SystemConnectionsControl::isSystemConnected(system);
}

QStringList AlarmsProxyModel::getConnectedSystems() const
{
    if (m_innerProxy)
        return m_innerProxy->getConnectedSystems();
    return SystemConnectionsControl::getConnectedSystems();
}

// ---- filtering ----------------------------------------------------------------------------------

bool AlarmsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The grouping model holds only rows the inner proxy accepted.
    if (m_innerProxy)
        return true;
    const QSharedPointer<AlarmInstance>& alarm = m_alarmsModel->alarmRefAtRow(sourceRow);
    bool accepted = false;
    if (alarm && (!m_pauseTime.isValid() || alarm->getCameTime() < m_pauseTime)) {
        // A row the current quick filter rejects, the grown one rejects as well.
        const bool shown = !m_onlyShownRowsMayPass ||
                           QSortFilterProxyModel::mapFromSource(m_alarmsModel->index(sourceRow, 0)).isValid();
        accepted = shown && allFiltersAcceptAlarm(alarm);
        alarm->setAcceptedByFilters(accepted);
    }
    // A rejected new alarm is never announced: its data does not stay.
    if (!accepted && !m_appendedAlarms.isEmpty())
        m_appendedAlarms.remove(m_alarmsModel->index(sourceRow, 0));
    return accepted;
}

bool AlarmsProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    if (m_innerProxy)
        return true;
    return sourceColumn < m_modelColumns.size();
}

bool AlarmsProxyModel::allFiltersAcceptAlarm(const QSharedPointer<AlarmInstance>& alarm) const
{
    if (m_singleRowPerPair && m_alarmsModel->isHiddenPartOfPair(alarm))
        return false;
    // Live alarms the model holds for other views are not this view's.
    if (m_alarmsModel->getSourceMode() == Constants::Online && !isInScope(alarm->getIdent()))
        return false;
    if (!filterAcceptsAlarm(alarm))
        return false;
    return m_quickFilter.isEmpty() || quickFilterAcceptsAlarm(alarm);
}

bool AlarmsProxyModel::filterAcceptsAlarm(const QSharedPointer<AlarmInstance>& alarm) const
{
    return m_structuredFilter.isNull() || m_structuredFilter->alarmMatches(alarm);
}

bool AlarmsProxyModel::quickFilterAcceptsAlarm(const QSharedPointer<AlarmInstance>& alarm) const
{
    if (m_quickFilter.isEmpty())
        return true;
    for (const QSharedPointer<AlarmsModelColumn>& column : m_modelColumns) {
        if (!isColumnVisible(*column))
            continue;
        // The text the cell shows: the value of the column's half of the pair.
        const QString text =
            alarm->getProperty(column->m_source, column->m_id, Qt::DisplayRole, column->m_old).toString();
        if (m_quickFilter.matches(text))
            return true;
    }
    return false;
}

void AlarmsProxyModel::setQuickFilter(const QuickCellFilter& quickFilter)
{
    AlarmsProxyModel* target = innermost();
    if (target->m_quickFilter == quickFilter)
        return;
    // The rows change range by range: the counts go out once they all show the change.
    const auto countsHeld = holdCountsInScope();
    const auto innerCountsHeld = target->holdCountsInScope();
    target->m_onlyShownRowsMayPass = target->quickFilterNarrows(quickFilter);
    target->m_quickFilter = quickFilter;
    target->invalidateFilter();
    target->m_onlyShownRowsMayPass = false;
}

bool AlarmsProxyModel::quickFilterNarrows(const QuickCellFilter& quickFilter) const
{
    const QuickCellFilter& current = m_quickFilter;
    if (current.isEmpty() || !matchesAsPlainText(current) || !matchesAsPlainText(quickFilter) ||
        current.isMatchFullColumn() || quickFilter.isMatchFullColumn() ||
        current.isMatchCase() != quickFilter.isMatchCase() ||
        !quickFilter.getString().contains(current.getString(), Qt::CaseSensitive))
        return false;
    // The pair test asks whether the partner is held, which may change unseen; the
    // rows are found shown through the first column.
    if (m_singleRowPerPair || m_modelColumns.isEmpty())
        return false;
    for (const QSharedPointer<AlarmsModelColumn>& column : m_modelColumns) {
        if (column->m_source != Constants::This && isColumnVisible(*column))
            return false;
    }
    if (!m_structuredFilter.isNull()) {
        for (const FilterRuleSet& set : m_structuredFilter->m_ruleSets) {
            for (const QSharedPointer<ValueFilter>& filter : set.getFilters()) {
                if (filter->getSource() != Constants::This)
                    return false;
            }
        }
    }
    return true;
}

void AlarmsProxyModel::setPauseMode(bool pause)
{
    // Now with the offset in force, so that alarms are held back by instant even where
    // the local clock time occurs twice.
    setPauseTime(pause ? localZone::now() : QDateTime());
}

void AlarmsProxyModel::setPauseTime(const QDateTime& pauseTime)
{
    AlarmsProxyModel* target = innermost();
    target->m_pauseTime = pauseTime;
    target->invalidateFilter();
}

void AlarmsProxyModel::setSingleRowPerPair(bool singleRowPerPair)
{
    if (singleRowPerPair == m_singleRowPerPair)
        return;
    m_singleRowPerPair = singleRowPerPair;
    if (m_innerProxy) {
        // The groups follow the inner proxy's rows range by range: the footer goes out
        // once they all show the change.
        const auto countsHeld = holdCountsInScope();
        m_innerProxy->setSingleRowPerPair(singleRowPerPair);
        return;
    }
    // The statistics first: the rows the filter then adds or drops are counted already.
    const auto countsHeld = holdCountsInScope();
    m_statistics.setSingleRowPerPair(singleRowPerPair);
    invalidateFilter();
}

SourceAndFilter AlarmsProxyModel::getStructuredFilter() const
{
    return innermost()->m_structuredFilter;
}

void AlarmsProxyModel::setActiveFilter(const QString& name)
{
    if (m_innerProxy)
        m_innerProxy->setActiveFilter(name);
    m_statistics.m_name = name;
}

QString AlarmsProxyModel::getActiveFilter() const
{
    return innermost()->m_statistics.m_name;
}

QString AlarmsProxyModel::getActiveFilterName() const
{
    const QString name = getActiveFilter();
    if (!name.isEmpty())
        return name;
    return getStructuredFilter().getFilterCount() == 0 ? QStringLiteral("No Filter") : QStringLiteral("Custom Filter");
}

QString AlarmsProxyModel::validateFilter(const SourceAndFilter& filter) const
{
    if (filter.isNull())
        return QString();
    const QSharedPointer<AbstractAlarmSource> source =
        AbstractAlarmSource::getTestInstance(filter.sourceMode, m_configuration.m_modelConfig);
    return source ? source->validateFilter(filter) : QString();
}

QStringList AlarmsProxyModel::applyFilters(const SourceAndFilter& filters, bool force)
{
    if (!filters.isNull() && !force && !filters.isEqual(getStructuredFilter())) {
        const QSharedPointer<AbstractAlarmSource> source =
            AbstractAlarmSource::getTestInstance(filters.sourceMode, m_configuration.m_modelConfig);
        if (source) {
            const QStringList errors = source->tryFilter(filters);
            if (!errors.isEmpty())
                return errors;
        }
    }
    // A change of the source mode and what the filter asks then (a data point list) are one
    // change of the view: its counts go out once, for the scope it shows in the end, never
    // for what the model it binds on the way holds for other views.
    const auto countsHeld = holdCountsInScope();
    const QPointer<AlarmsProxyModel> filtering = innermost();
    if (filtering != this)
        filtering->holdCounts();
    const auto filteringCountsHeld = qScopeGuard([this, filtering] {
        if (filtering && filtering != this)
            filtering->releaseCounts();
    });
    if (filters.sourceMode != getSourceMode()) {
        UserSettings settings(this);
        collectUserSettings(settings);
        const bool listFollows = filters.sourceMode == Constants::Online && filters.useDpList && !filters.dpNames.isEmpty();
        innermost()->m_listFollows = listFollows;
        setSourceMode(filters.sourceMode);
        innermost()->m_listFollows = false;
        QString error;
        if (!applyUserSettings(settings, error)) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "error applying user setting after changing source mode to "
                                                   << static_cast<int>(filters.sourceMode) << ": " << error;
        }
    }
    if (m_innerProxy) {
        m_innerProxy->applyFilters(filters, force);
        return QStringList();
    }
    // The filter applied already: nothing to do, unless a part of its list is not served
    // now (its connection ended), which the list asked again renews. On the rules, a
    // wanted system that is not served is asked for again.
    if (getSourceMode() == Constants::Online && filters.isEqual(m_structuredFilter) && !m_scopePending &&
        (!isConnectedToDps() || isListServed())) {
        m_structuredFilter = filters;
        if (!isConnectedToDps())
            serveWantedSystems();
        return QStringList();
    }
    switch (filters.sourceMode) {
    case Constants::Online: {
        // The filter applied claims the list the view shows, and only that: a list the
        // source refuses is not claimed (the view stays as it was), so that a panel
        // comparing its own selection sees it not applied; a filter without the list
        // leaves the list the view shows. The scope changes first, under the rules the
        // view applied so far: the alarms it brings are announced, those of new rules not.
        using Rules = QSharedPointer<FilterRuleContainer>;
        const Rules rulesSoFar = m_structuredFilter;
        m_structuredFilter = filters;
        static_cast<Rules&>(m_structuredFilter) = rulesSoFar;
        const bool scopePending = m_scopePending;
        m_scopePending = false;
        if (filters.useDpList)
            connectToDps(filters.dpNames);
        else if (isConnectedToDps())
            disconnectFromDps();
        else
            serveWantedSystems();
        if (scopePending && !isConnectedToDps())
            invalidateScope();
        static_cast<Rules&>(m_structuredFilter) = filters;
        m_structuredFilter.useDpList = isConnectedToDps();
        m_structuredFilter.dpNames = getConnectedDpNames();
        break;
    }
    case Constants::ArchiveOracle:
    case Constants::ArchiveValarch:
        m_structuredFilter = filters;
        m_alarmsModel->applySourceAndFilter(filters);
        break;
    default:
        m_structuredFilter = filters;
        MSG_LOG(this, MsgLoggerEnums::Warning) << "INTERNAL: applying filter with source mode None";
        break;
    }
    invalidateFilter();
    return QStringList();
}

void AlarmsProxyModel::clearFilters()
{
    AlarmsProxyModel* target = innermost();
    if (target->m_structuredFilter.isEmpty())
        return;
    target->m_structuredFilter.reset();
    target->invalidateFilter();
}

void AlarmsProxyModel::traceDataChanged(const char* text, const QModelIndex& topLeft,
                                        const QModelIndex& bottomRight) const
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << text << number(this) << ", group model is " << number(m_groupingModel)
                                         << "): topLeft " << modelIndexToString(topLeft) << ", bottomRight "
                                         << modelIndexToString(bottomRight);
}

void AlarmsProxyModel::testSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    traceDataChanged("src data changed (this ", topLeft, bottomRight);
}

void AlarmsProxyModel::groupSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    traceDataChanged("group src data changed (this ", topLeft, bottomRight);
}

void AlarmsProxyModel::testMyDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    traceDataChanged("my data changed (this ", topLeft, bottomRight);
}

// ---- counts, footer and new alarms ------------------------------------------------------------------

int AlarmsProxyModel::getTotalAlarmsCount() const
{
    return innermost()->m_statistics.getAlarmCount(FilterStatistics::Total);
}

int AlarmsProxyModel::getAlarmsCount() const
{
    return (m_innerProxy ? m_innerProxy : this)->rowCount(QModelIndex());
}

int AlarmsProxyModel::getUnacknowledgedAlarmsCount() const
{
    return innermost()->m_statistics.getAlarmCount(FilterStatistics::NotAck);
}

void AlarmsProxyModel::debugPrintCounts() const
{
    m_alarmsModel->debugPrintCounts();
}

void AlarmsProxyModel::viewFooterUpdated(QStringList names)
{
    if (names != m_footerParameters)
        m_footerParameters = names;
    emitFooter();
}

QVariantMap AlarmsProxyModel::composeFooterData()
{
    QVariantMap footer;
    const QMap<QString, Constants::AlarmStatistic>& statistics = Constants::getFilterStatisticsMap();
    for (const QString& name : qAsConst(m_footerParameters)) {
        QVariant value;
        switch (statistics.value(name, Constants::ForceFilteredCount)) {
        case Constants::TotalAlarmsCount:
            value = getTotalAlarmsCount();
            break;
        case Constants::FilteredAlarmsCount:
            value = getAlarmsCount();
            break;
        case Constants::UnackTotalCount:
            value = getUnacknowledgedAlarmsCount();
            break;
        case Constants::FilterName:
            value = getActiveFilterName();
            break;
        default:
            // Unknown names, and the force-filtered count, which the proxy does not keep.
            MSG_LOG(this, MsgLoggerEnums::Warning) << "Invalid parameter: " << name;
            value = QStringLiteral("invalid-parameter");
            break;
        }
        footer.insert(name, value);
    }
    return footer;
}

void AlarmsProxyModel::statisticsChanged()
{
    m_statisticsChangeHeld = true;
    relayHeldCounts();
}

void AlarmsProxyModel::holdCounts()
{
    ++m_countsHold;
}

void AlarmsProxyModel::releaseCounts()
{
    if (--m_countsHold > 0)
        return;
    relayHeldCounts();
}

void AlarmsProxyModel::emitFooter()
{
    m_footerChangeHeld = true;
    relayHeldCounts();
}

bool AlarmsProxyModel::countsSettled() const
{
    // The rows and the statistics an outer proxy reports are those of its inner proxy.
    const AlarmsProxyModel* filtering = innermost();
    return m_countsHold == 0 && filtering->m_countsHold == 0 && !filtering->m_alarmsModel->isApplyingChanges();
}

void AlarmsProxyModel::relayHeldCounts()
{
    if (!m_footerChangeHeld && !m_statisticsChangeHeld)
        return;
    if (countsSettled()) {
        emitHeldCounts();
        return;
    }
    // Normally released by the end of the model's batch or of this proxy's own change;
    // a removal outside a batch, and an outer proxy, whose inner proxy changes, are
    // followed up from the event loop.
    if (m_countsRelayQueued)
        return;
    m_countsRelayQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_countsRelayQueued = false;
            if (countsSettled())
                emitHeldCounts();
        },
        Qt::QueuedConnection);
}

void AlarmsProxyModel::emitHeldCounts()
{
    // The footer first, then the statistics, whose receivers may ask for the footer again.
    if (m_footerChangeHeld) {
        m_footerChangeHeld = false;
        emit footerDataChanged(composeFooterData());
    }
    if (m_statisticsChangeHeld) {
        m_statisticsChangeHeld = false;
        // The statistics that serve the view: a change held for this proxy's own, which
        // a grouping chain built meanwhile has unbound (they count nothing now), goes
        // out with the inner proxy's, which count for the view from then on.
        emit statsChanged(&innermost()->m_statistics);
    }
}

void AlarmsProxyModel::filterResetModel()
{
    emitFooter();
}

void AlarmsProxyModel::filterRrowsInserted(const QModelIndex& parent, int first, int last)
{
    emitFooter();
    flushBufferedAlarms(parent, first, last);
    if (m_announcingEntries)
        announceRows(parent, first, last);
}

void AlarmsProxyModel::invalidateScope()
{
    const bool announcing = m_announcingEntries;
    m_announcingEntries = announcesNewRows();
    invalidateFilter();
    m_announcingEntries = announcing;
}

bool AlarmsProxyModel::announcesNewRows() const
{
    return !m_pauseTime.isValid() && !m_groupingModel && appendedAlarmDataWanted();
}

void AlarmsProxyModel::announceRows(const QModelIndex& parent, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QModelIndex proxyIndex = index(row, 0, parent);
        const QSharedPointer<AlarmInstance>& alarm =
            m_alarmsModel->alarmRefAtRow(QSortFilterProxyModel::mapToSource(proxyIndex).row());
        if (alarm)
            emit newAlarmAppended(collectAlarmData(alarm), proxyIndex);
    }
}

void AlarmsProxyModel::filterRrowsRemoved(const QModelIndex&, int, int)
{
    emitFooter();
}

QVariantMap AlarmsProxyModel::collectAlarmData(QSharedPointer<AlarmInstance> alarm)
{
    QVariantMap alarmData;
    const QVector<AlarmProp> properties = getAlarmProperties();
    for (const AlarmProp& prop : properties)
        alarmData.insert(prop.m_id, alarm->getProperty(prop, Qt::DisplayRole));
    return alarmData;
}

bool AlarmsProxyModel::appendedAlarmDataWanted() const
{
    static const char* const signal = SIGNAL(newAlarmAppended(QVariantMap,QModelIndex));
    int listeners = receivers(signal);
    const AlarmsProxyModel* outer = m_outerProxy.data();
    if (outer && outer->m_innerProxy == this && outer->m_groupingModel) {
        // One connection of this proxy and one of the grouping model are the relays.
        listeners += outer->m_groupingModel->receivers(signal) + outer->receivers(signal) - 2;
    }
    return listeners > 0;
}

void AlarmsProxyModel::bufferAppendedAlarms(const QModelIndex& parent, int first, int last)
{
    if (m_pauseTime.isValid() || m_groupingModel || last < first)
        return;
    // Data left over from an earlier delivery belongs to no row of this one.
    m_appendedAlarms.clear();
    // Announcements nobody hears are neither collected nor placed.
    if (!appendedAlarmDataWanted())
        return;
    for (int row = first; row <= last; ++row) {
        const QSharedPointer<AlarmInstance> alarm = m_alarmsModel->getAlarmAtRow(row);
        if (alarm)
            m_appendedAlarms.insert(m_alarmsModel->index(row, 0, parent), collectAlarmData(alarm));
    }
}

void AlarmsProxyModel::flushBufferedAlarms(const QModelIndex& parent, int first, int last)
{
    // One insertion of the model may arrive as several insertions of sorted proxy
    // rows: each takes only its own alarms out. Rejected alarms were dropped by the
    // row test, so the map is empty when the whole delivery is done.
    for (int row = first; row <= last && !m_appendedAlarms.isEmpty(); ++row) {
        const QModelIndex proxyIndex = index(row, 0, parent);
        const QModelIndex sourceIndex = QSortFilterProxyModel::mapToSource(proxyIndex);
        const auto appended = m_appendedAlarms.find(m_alarmsModel->index(sourceIndex.row(), 0));
        if (appended == m_appendedAlarms.end())
            continue;
        const QVariantMap alarmData = appended.value();
        m_appendedAlarms.erase(appended);
        emit newAlarmAppended(alarmData, proxyIndex);
    }
}

void AlarmsProxyModel::evalFinalIdxForAppendedAlarm(const QVariantMap& alarmData, const QModelIndex& groupingIdx)
{
    emit newAlarmAppended(alarmData, mapFromSource(groupingIdx));
}

// ---- row collection -----------------------------------------------------------------------------------

QList<QVariant> AlarmsProxyModel::getForAcknowledgement(SelectionForAck selectionForAck,
                                                        const ModelRowSelection* selection) const
{
    const ModelRowSelection all;
    const ModelRowSelection* rows = selection ? selection : &all;
    AlarmCollectingParams params(rows, true, selectionForAck, Qt::EditRole);
    addRowsOfParentIndex(params, rows, QList<QVariant>(), QModelIndex());
    std::sort(params.m_rowsData.begin(), params.m_rowsData.end(), compareAlarmsForAck);
    return params.m_rowsData;
}

QList<QVariant> AlarmsProxyModel::getAllRowsData(int role, const ModelRowSelection* selection) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "unexpected role value " << role << " for request of all rows data";
        return QList<QVariant>();
    }
    const ModelRowSelection all;
    const ModelRowSelection* rows = selection ? selection : &all;
    AlarmCollectingParams params(rows, false, All, role);
    addRowsOfParentIndex(params, rows, QList<QVariant>(), QModelIndex());
    return params.m_rowsData;
}

AlarmMap AlarmsProxyModel::getAlarmMap() const
{
    return m_alarmsModel->getAlarmMap();
}

void AlarmsProxyModel::addRowsOfParentIndex(AlarmCollectingParams& params, const ModelRowSelection* selection,
                                            const QList<QVariant>& path, const QModelIndex& parent) const
{
    for (int row = 0; row < rowCount(parent); ++row) {
        const ModelRowSelection* rowSelection = selection->getChildRowSelection(row);
        if (!rowSelection)
            continue;
        QList<QVariant> rowPath = path;
        rowPath.append(row);
        const QModelIndex rowIndex = index(row, 0, parent);
        if (hasChildren(rowIndex))
            addRowsOfParentIndex(params, rowSelection, rowPath, rowIndex);
        else
            addAlarmsOfIndex(params, rowPath, rowIndex);
    }
}

void AlarmsProxyModel::addAlarmsOfIndex(AlarmCollectingParams& params, const QList<QVariant>& path,
                                        const QModelIndex& index) const
{
    const QSharedPointer<AlarmInstance> alarm = getAlarmAtRow(index);
    if (!alarm) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "INTERNAL: NULL alarm for " << indicesToString(path);
        return;
    }
    if (params.m_forAcknowledgement)
        addAlarmDataForAcknowledgement(alarm, params, path);
    else
        addAlarmDataToCollection(alarm, params, path, true, false);
}

void AlarmsProxyModel::addAlarmDataForAcknowledgement(const QSharedPointer<AlarmInstance>& alarm,
                                                      AlarmCollectingParams& params,
                                                      const QList<QVariant>& path) const
{
    if (params.m_selectionForAck != AllGone) {
        if (alarm->isSuitableForAcknowledgement())
            addAlarmDataToCollection(alarm, params, path, true, false);
        // In pair mode the row stands for both halves: the came half it hides is
        // acknowledged with it, or it would wait unseen.
        if (innermost()->m_singleRowPerPair && alarm->getPartnerIdent().isValid()) {
            const QSharedPointer<AlarmInstance> partner = m_alarmsModel->getAlarmByIdent(alarm->getPartnerIdent());
            if (partner && partner->isSuitableForAcknowledgement() && m_alarmsModel->isHiddenPartOfPair(partner))
                addAlarmDataToCollection(partner, params, path, true, false);
        }
        return;
    }
    const bool came = alarm->getProperty(PropertyId::Direction, Qt::EditRole, false).toBool();
    // A came alarm without partner has not gone.
    if (came && !alarm->getPartnerIdent().isValid())
        return;
    const QSharedPointer<AlarmInstance> partner = m_alarmsModel->getAlarmByIdent(alarm->getPartnerIdent());
    if (!partner) {
        addAlarmDataToCollection(alarm, params, path, alarm->isSuitableForAcknowledgement(), true);
        return;
    }
    if (alarm->isSuitableForAcknowledgement())
        addAlarmDataToCollection(alarm, params, path, true, false);
    if (partner->isSuitableForAcknowledgement())
        addAlarmDataToCollection(partner, params, path, true, false);
}

void AlarmsProxyModel::addAlarmDataToCollection(const QSharedPointer<AlarmInstance>& alarm,
                                                AlarmCollectingParams& params, const QList<QVariant>& path,
                                                bool thisToAck, bool noPartnerData) const
{
    if (params.m_forAcknowledgement) {
        // Once per request, also when the alarm is a row and the partner of another row.
        if (params.m_collectedAlarms.contains(alarm->getIdent()))
            return;
        params.m_collectedAlarms.insert(alarm->getIdent(), true);
    }
    const Constants::SourceMode mode = getSourceMode();
    const bool useOldMetaData = m_alarmsModel->isUseOldMetaData();
    const Qt::ItemDataRole role = static_cast<Qt::ItemDataRole>(params.m_role);
    QVariantMap alarmData;
    const QVector<AlarmProp> properties = getAlarmProperties();
    for (const AlarmProp& prop : properties) {
        if (!prop.isAvailableForMode(mode) || (prop.m_isOld && !useOldMetaData))
            continue;
        QVariant value = alarm->getProperty(prop, role);
        if (role == Qt::EditRole && !value.isValid())
            value = alarm->getProperty(prop, Qt::DisplayRole);
        alarmData.insert(prop.m_isOld ? QStringLiteral("%1_old").arg(prop.m_id) : prop.m_id, value);
    }
    if (params.m_forAcknowledgement) {
        alarmData.insert(PropertyId::ThisToAck, thisToAck);
        alarmData.insert(PropertyId::NoPartnerData, noPartnerData);
    }
    alarmData.insert(QStringLiteral("row"), QVariantList(path));
    params.m_rowsData.append(alarmData);
}

bool AlarmsProxyModel::compareAlarmsForAck(const QVariant& a, const QVariant& b)
{
    const QVariantMap first = a.toMap();
    const QVariantMap second = b.toMap();
    const QDateTime firstTime = first.value(PropertyId::AlarmTime).toDateTime();
    const QDateTime secondTime = second.value(PropertyId::AlarmTime).toDateTime();
    // One order of (time, index): maps without a valid time come first, so that the
    // comparison stays a strict weak ordering.
    if (firstTime.isValid() != secondTime.isValid())
        return !firstTime.isValid();
    if (firstTime.isValid() && firstTime != secondTime)
        return firstTime < secondTime;
    return first.value(PropertyId::Index).toInt() < second.value(PropertyId::Index).toInt();
}

QString AlarmsProxyModel::indicesToString(const QList<QVariant>& path) const
{
    QString text;
    for (const QVariant& row : path)
        text += row.toString() + QLatin1Char(' ');
    return text;
}

QString AlarmsProxyModel::modelIndexToString(const QModelIndex& index)
{
    return indexText(index, [&index]() { return modelIndexToString(index.parent()); });
}

// ---- columns --------------------------------------------------------------------------------------

int AlarmsProxyModel::columnCount(const QModelIndex& parent) const
{
    if (m_groupingModel)
        return sourceModel() ? sourceModel()->columnCount(mapToSource(parent)) : 0;
    return m_modelColumns.size();
}

Qt::ItemFlags AlarmsProxyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_groupingModel && sourceModel())
        return sourceModel()->flags(mapToSource(index));
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QString AlarmsProxyModel::describeIndex(const QModelIndex& index) const
{
    if (index.model() != this)
        return modelIndexToString(index);
    // The parent QSortFilterProxyModel::parent gives, found through the base class's
    // mapping: describing a mapping must not map, and log, once more for every ancestor.
    return indexText(index, [this, &index]() {
        return describeIndex(
            QSortFilterProxyModel::mapFromSource(QSortFilterProxyModel::mapToSource(index).parent()));
    });
}

QModelIndex AlarmsProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    const QModelIndex base = QSortFilterProxyModel::mapToSource(proxyIndex);
    if (m_innerProxy || !proxyIndex.isValid())
        return base;
    return mapIndexColumnToSource(base);
}

QModelIndex AlarmsProxyModel::mapIndexColumnToSource(const QModelIndex& index) const
{
    const int column = index.column();
    if (!index.isValid() || column >= m_proxyToSourceColumn.size())
        return index;
    return m_alarmsModel->createIndexForMapping(index.row(), m_proxyToSourceColumn.at(column),
                                                m_modelColumns.at(column)->m_source);
}

QModelIndex AlarmsProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    const bool debug = isLogged(MsgLoggerEnums::Debug);
    if (debug) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "mapFromSource: original: " << describeIndex(sourceIndex);
    }
    // The base proxy maps the rows; the columns of a plain proxy are translated here,
    // so its row is found through the first column.
    const bool translate = !m_innerProxy;
    const QModelIndex rowSource =
        translate && sourceIndex.isValid() ? sourceIndex.sibling(sourceIndex.row(), 0) : sourceIndex;
    const QModelIndex base = QSortFilterProxyModel::mapFromSource(rowSource);
    if (base.isValid()) {
        if (debug) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "mapFromSource: new: " << describeIndex(base);
        }
        if (!translate)
            return base;
        const int sourceColumn = sourceIndex.column();
        const int column = sourceColumn >= 0 && sourceColumn < m_sourceToProxyColumn.size()
                               ? m_sourceToProxyColumn.at(sourceColumn)
                               : -1;
        MSG_LOG(this, MsgLoggerEnums::Debug) << "   final result: [" << base.row() << " " << column << "]";
        return createIndex(base.row(), column, base.internalPointer());
    }
    if (sourceIndex.isValid()) {
        const QAbstractItemModel* source = sourceModel();
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "invalid index resulted from source: " << describeIndex(sourceIndex) << ", source header is "
            << (source ? source->headerData(sourceIndex.column(), Qt::Horizontal, Qt::DisplayRole).toString()
                       : QString())
            << ", model " << number(sourceIndex.model()) << ", this " << number(this) << " sourceModel "
            << number(source) << " source rows " << (source ? source->rowCount(QModelIndex()) : 0) << ", this is "
            << (m_groupingModel ? "GROUP" : "FILTER");
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "new is invalid";
    return QModelIndex();
}

bool AlarmsProxyModel::isColumnVisible(const AlarmsModelColumn& column) const
{
    const Constants::SourceMode mode = getSourceMode();
    if (!column.isAvailableForMode(mode))
        return false;
    switch (column.m_visibility) {
    case Constants::VisibleAlways:
        return true;
    case Constants::VisibleOnline:
        return mode == Constants::Online;
    case Constants::VisibleHistory:
        return mode == Constants::ArchiveOracle || mode == Constants::ArchiveValarch;
    case Constants::VisibleOldMeta:
        return m_oldDataVisible && mode == Constants::ArchiveOracle;
    default:
        return false;
    }
}

bool AlarmsProxyModel::columnVisibilityDependsOnSourceMode() const
{
    for (const QSharedPointer<AlarmsModelColumn>& column : m_modelColumns) {
        if (column->m_visibility == Constants::VisibleOnline || column->m_visibility == Constants::VisibleHistory)
            return true;
    }
    return false;
}

int AlarmsProxyModel::proxyColumnOfSection(int section) const
{
    // Section 0 of an outer proxy is the grouping tree column.
    const int column = m_groupingModel ? section - 1 : section;
    return column >= 0 && column < m_modelColumns.size() ? column : -1;
}

void AlarmsProxyModel::modifyColumnWidth(int section, int width)
{
    if (m_groupingModel && section == 0) {
        m_groupingModel->setColumnWidth(width);
        return;
    }
    const int column = proxyColumnOfSection(section);
    if (column >= 0 && width > 0)
        m_modelColumns.at(column)->m_width = width;
}

void AlarmsProxyModel::modifyColumnVisibility(int section, bool visible)
{
    const int column = proxyColumnOfSection(section);
    if (column >= 0)
        m_modelColumns.at(column)->m_visibility = visible ? Constants::VisibleAlways : Constants::VisibleNever;
}

bool AlarmsProxyModel::setOldDataVisibility(bool visible)
{
    if (visible == m_oldDataVisible)
        return false;
    m_oldDataVisible = visible;
    UserSettings settings(this);
    collectUserSettings(settings);
    if (m_innerProxy) {
        m_innerProxy->m_oldDataVisible = visible;
        m_innerProxy->buildIndexConversionRules(settings);
    }
    buildIndexConversionRules(settings);
    return true;
}

void AlarmsProxyModel::oldColumnSetHasChanged()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "AlarmsProxyModel::oldColumnSetHasChanged(): oldColumnsVisible "
                                         << flag(m_oldDataVisible) << ", number of old columns "
                                         << m_alarmsModel->getOldColumnPropertyIds().size();
    if (!m_oldDataVisible)
        return;
    UserSettings settings(this);
    collectUserSettings(settings);
    if (m_innerProxy)
        m_innerProxy->buildIndexConversionRules(settings);
    buildIndexConversionRules(settings);
}

bool AlarmsProxyModel::columnTitleIsValid(const QString& title, QString& error) const
{
    if (title.isEmpty()) {
        error = QStringLiteral("title is empty");
        return false;
    }
    for (const QSharedPointer<AlarmsModelColumn>& column : m_configuration.getColumns()) {
        if (column->m_title == title)
            return true;
    }
    error = QStringLiteral("title '%1' is not known to proxy model").arg(title);
    return false;
}

bool AlarmsProxyModel::validateColumnTitles(const UserSettings& settings, QString& error) const
{
    QString reason;
    for (int position = 0; position < settings.m_visibleColumns.size(); ++position) {
        if (!columnTitleIsValid(settings.m_visibleColumns.at(position)->m_title, reason)) {
            error = QStringLiteral("title in visible column # %1 is not valid: %2").arg(position).arg(reason);
            return false;
        }
    }
    for (int position = 0; position < settings.m_sortingOrder.size(); ++position) {
        if (!columnTitleIsValid(settings.m_sortingOrder.at(position)->m_title, reason)) {
            error = QStringLiteral("title in sorting column # %1 is not valid: %2").arg(position).arg(reason);
            return false;
        }
    }
    return true;
}

bool AlarmsProxyModel::validateUserSettings(const UserSettings& settings, QString& error) const
{
    const AlarmsProxyModel* titles = m_innerProxy ? m_innerProxy : this;
    if (!titles->validateColumnTitles(settings, error))
        return false;
    if (settings.m_groupingConfig.getGroupingRules().isEmpty())
        return true;
    return settings.m_groupingConfig.validate(m_alarmsModel.data(), error);
}

bool AlarmsProxyModel::applyUserSettings(const UserSettings& settings, QString& error)
{
    if (!validateUserSettings(settings, error))
        return false;
    // A chain built or taken apart and a new pair mode change the rows range by range:
    // the footer goes out once, with the rows of the new settings.
    const auto countsHeld = holdCountsInScope();
    setSingleRowPerPair(settings.m_singleRowPerPair);
    if (settings.m_groupingConfig.getGroupingRules().isEmpty())
        applyUserSettingWithoutGrouping(settings);
    else
        applyUserSettingWithGrouping(settings);
    return true;
}

void AlarmsProxyModel::applyUserSettingWithoutGrouping(const UserSettings& settings)
{
    if (m_innerProxy) {
        followInnerAlarmsModel();
        QPointer<GroupingAlarmsProxyModel> grouping = m_groupingModel;
        AlarmsProxyModel* inner = m_innerProxy;
        // The inner proxy's relays end here; what it does while it goes is not this view's.
        disconnect(inner, nullptr, this, nullptr);
        disconnectFromAlarmsModel();
        m_groupingModel = nullptr;
        m_innerProxy = nullptr;

        // The filtering state comes back as the inner proxy holds it: filters, pause,
        // data point mode, and the connection states and connected systems as they
        // are (nothing becomes wanted, nothing disconnected comes back).
        m_structuredFilter = inner->m_structuredFilter;
        m_quickFilter = inner->m_quickFilter;
        m_pauseTime = inner->m_pauseTime;
        m_connectedToDps = inner->m_connectedToDps;
        m_connectedDpNames = inner->m_connectedDpNames;
        m_listedDps = inner->m_listedDps;
        m_statistics.m_connectedToDps = m_connectedToDps;
        m_autoConnections = inner->m_autoConnections;
        m_connectedSystems = inner->m_connectedSystems;
        // The view's list and wishes stay with the model while the inner proxy leaves.
        m_alarmsModel->handOverConsumer(inner, this);

        connectToAlarmsModel();
        m_statistics.setSingleRowPerPair(m_singleRowPerPair);
        m_statistics.setModel(m_alarmsModel);
        setSourceModel(m_alarmsModel.data());
        // The model keeps every system this view wants while the inner proxy leaves.
        delete grouping.data();
    }
    buildIndexConversionRules(settings);
    setSingleRowPerPair(settings.m_singleRowPerPair);
}

void AlarmsProxyModel::applyUserSettingWithGrouping(const UserSettings& settings)
{
    if (m_innerProxy && m_groupingModel) {
        setSingleRowPerPair(settings.m_singleRowPerPair);
        m_innerProxy->buildIndexConversionRules(settings);
        m_groupingModel->setGroupingConfig(settings.m_groupingConfig);
        buildIndexConversionRules(settings);
        return;
    }

    AlarmsProxyModel* inner = new AlarmsProxyModel(*this);
    m_innerProxy = inner;
    // The pause and the data point mode go into the chain with the filters.
    inner->m_pauseTime = m_pauseTime;
    if (m_connectedToDps)
        inner->setConnectedToDps(m_connectedDpNames, true);
    if (m_pauseTime.isValid() || m_connectedToDps)
        inner->invalidateFilter();
    // The inner proxy takes the view's place with the model, its list included.
    m_alarmsModel->handOverConsumer(this, inner);
    inner->buildIndexConversionRules(settings);
    m_statistics.setModel(QSharedPointer<AlarmsModel>());

    disconnectFromAlarmsModel();
    m_groupingModel = new GroupingAlarmsProxyModel(settings.m_groupingConfig, inner, QObject::parent());
    connectToAlarmsModel();
    setSourceModel(nullptr);
    setSourceModel(m_groupingModel.data());
    GroupingAlarmsProxyModel* grouping = m_groupingModel;
    connect(grouping, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::groupSourceDataChanged);
    buildIndexConversionRules(settings);

    connect(inner, &AlarmsProxyModel::connectedSystemsChanged, this, &AlarmsProxyModel::connectedSystemsChanged);
    connect(inner, &AlarmsProxyModel::statsChanged, this, &AlarmsProxyModel::statsChanged);
    // A change of the inner proxy's rows is a change of this proxy's footer too: it is
    // held with this proxy's own, so that one change of the chain (a quick filter, whose
    // rows change in the inner proxy and then in the groups above it) goes out once.
    connect(inner, &AlarmsProxyModel::footerDataChanged, this, [this] { emitFooter(); });
    connect(inner, &AlarmsProxyModel::sourceStateChanged, this, &AlarmsProxyModel::sourceStateChanged);
    connect(inner, &AlarmsProxyModel::sourceCountsChanged, this, &AlarmsProxyModel::sourceCountsChanged);

    // New alarms: the inner proxy announces them to the grouping model, which
    // announces them again once placed, and this proxy with its own index.
    connect(inner, &QAbstractItemModel::rowsInserted, inner, &AlarmsProxyModel::flushBufferedAlarms);
    connect(inner, &AlarmsProxyModel::newAlarmAppended, grouping,
            &GroupingAlarmsProxyModel::bufferAppendedFilterModelAlarms);
    connect(grouping, &QAbstractItemModel::rowsInserted, grouping,
            &GroupingAlarmsProxyModel::evalGroupingIdxForAppendedAlarm);
    connect(grouping, &GroupingAlarmsProxyModel::newAlarmAppended, this,
            &AlarmsProxyModel::evalFinalIdxForAppendedAlarm);

    setSingleRowPerPair(settings.m_singleRowPerPair);
    inner->setSingleRowPerPair(settings.m_singleRowPerPair);
    grouping->rebuildModel();
    // The inner proxy's statistics count for the view from now on: they are announced
    // once the change is over, also when they count what the view's own counted.
    statisticsChanged();
}

void AlarmsProxyModel::collectUserSettings(UserSettings& settings)
{
    const QVector<QSharedPointer<AlarmsModelColumn>> columns = getColumnsDefinition(false);
    for (const QSharedPointer<AlarmsModelColumn>& column : columns) {
        if (!column->m_old)
            settings.m_visibleColumns.append(QSharedPointer<AlarmViewColumn>(
                new AlarmViewColumn(&settings, column->m_title, column->m_width, column->m_visibility)));
    }
    settings.m_sortingOrder.append(getSort());
    if (m_groupingModel)
        settings.m_groupingConfig = getGroupingConfiguration();
    settings.m_singleRowPerPair = m_singleRowPerPair;
}

void AlarmsProxyModel::buildIndexConversionRules(const UserSettings& settings)
{
    emit layoutAboutToBeChanged();
    m_proxyToSourceColumn.clear();
    m_sourceToProxyColumn.clear();
    m_coloredColumns.clear();
    const int previousCount = m_modelColumns.size();
    buildModelColumns(settings);
    if (m_alarmsModel && !m_innerProxy && !m_modelColumns.isEmpty()) {
        m_sourceToProxyColumn.fill(-1, m_alarmsModel->columnCount(QModelIndex()));
        m_proxyToSourceColumn.fill(-1, m_modelColumns.size());
        for (int column = m_modelColumns.size() - 1; column >= 0; --column) {
            const QSharedPointer<AlarmsModelColumn>& definition = m_modelColumns.at(column);
            MSG_LOG(this, MsgLoggerEnums::Debug) << "building rules: column " << column << ", visible "
                                                 << flag(isColumnVisible(*definition)) << ", width "
                                                 << definition->m_width << ", title " << definition->m_title;
            const int sourceColumn = m_alarmsModel->getColumnIndex(definition);
            if (sourceColumn < 0) {
                MSG_LOG(this, MsgLoggerEnums::Critical) << "column definition not found in alarms model: "
                                                        << definition->toString();
                continue;
            }
            m_sourceToProxyColumn[sourceColumn] = column;
            m_proxyToSourceColumn[column] = sourceColumn;
            if (definition->m_backColor || definition->m_foreColor)
                m_coloredColumns.insert(column, definition);
        }
    }
    if (m_modelColumns.size() != previousCount) {
        // The base proxy keeps the number of columns it maps; with another number it
        // must map anew. Its private slot drops the mappings (keeping persistent
        // indexes) like invalidate(), inside the layout change announced here.
        if (!QMetaObject::invokeMethod(this, "_q_clearMapping", Qt::DirectConnection))
            invalidate();
    }
    emit layoutChanged();
}

void AlarmsProxyModel::buildModelColumns(const UserSettings& settings)
{
    QList<QSharedPointer<AlarmsModelColumn>> configColumns;
    for (const QSharedPointer<AlarmsModelColumn>& column : m_configuration.getColumns())
        configColumns.append(QSharedPointer<AlarmsModelColumn>(new AlarmsModelColumn(*column)));
    QList<QSharedPointer<AlarmViewColumn>> userColumns;
    for (const QSharedPointer<AlarmViewColumn>& column : settings.m_visibleColumns)
        userColumns.append(QSharedPointer<AlarmViewColumn>(
            new AlarmViewColumn(this, column->m_title, column->m_width, column->m_visibility)));
    m_modelColumns.clear();
    while (!userColumns.isEmpty()) {
        const QSharedPointer<AlarmViewColumn> userColumn = userColumns.takeFirst();
        addConfigColumnsUpToUserColumn(configColumns, userColumn, userColumns);
    }
    // The configured columns that no user column placed.
    addConfigColumnsUpToUserColumn(configColumns,
                                   QSharedPointer<AlarmViewColumn>(
                                       new AlarmViewColumn(this, QString(), 0, Constants::VisibleAlways)),
                                   QList<QSharedPointer<AlarmViewColumn>>());
    addColumnsForOldValues();
}

void AlarmsProxyModel::addConfigColumnsUpToUserColumn(QList<QSharedPointer<AlarmsModelColumn>>& configColumns,
                                                      const QSharedPointer<AlarmViewColumn>& userColumn,
                                                      const QList<QSharedPointer<AlarmViewColumn>>& laterUserColumns)
{
    int position = 0;
    while (position < configColumns.size()) {
        const QSharedPointer<AlarmsModelColumn> column = configColumns.at(position);
        const bool placed = column->m_title == userColumn->m_title;
        bool waits = false;
        if (!placed) {
            for (const QSharedPointer<AlarmViewColumn>& later : laterUserColumns) {
                if (later->m_title == column->m_title) {
                    waits = true;
                    break;
                }
            }
        }
        if (waits) {
            ++position;
            continue;
        }
        configColumns.removeAt(position);
        if (placed)
            column->applyUserSettings(userColumn, m_configuration.m_modelConfig.m_sourceConfig.m_archiveSource);
        m_modelColumns.append(column);
        if (placed)
            return;
    }
}

void AlarmsProxyModel::addColumnsForOldValues()
{
    if (!m_oldDataVisible || !m_alarmsModel)
        return;
    const QMap<QString, bool> oldPropertyIds = m_alarmsModel->getOldColumnPropertyIds();
    if (oldPropertyIds.isEmpty())
        return;
    QString format = m_configuration.m_oldColumnHeaderFormat;
    if (format.isEmpty())
        format = tr("Old %1");
    for (int column = m_modelColumns.size() - 1; column >= 0; --column) {
        const QSharedPointer<AlarmsModelColumn> original = m_modelColumns.at(column);
        if (!oldPropertyIds.value(original->m_id, false))
            continue;
        const QSharedPointer<AlarmsModelColumn> old(new AlarmsModelColumn(*original, true));
        if (m_alarmsModel->getColumnIndex(old) < 0)
            continue;
        old->m_title = format.arg(original->m_title);
        m_modelColumns.insert(column, old);
    }
}

QVector<QSharedPointer<AlarmsModelColumn>> AlarmsProxyModel::getColumnsDefinition(bool withGroupingColumn) const
{
    if (!withGroupingColumn || !m_groupingModel)
        return m_modelColumns;
    // The grouping tree column comes first; its grouping model defines it.
    QVector<QSharedPointer<AlarmsModelColumn>> columns;
    columns.reserve(m_modelColumns.size() + 1);
    columns.append(QSharedPointer<AlarmsModelColumn>(new AlarmsModelColumn(m_groupingModel->getColumnDefinition())));
    columns += m_modelColumns;
    return columns;
}

QVector<AlarmProp> AlarmsProxyModel::getAlarmProperties() const
{
    return m_alarmsModel->getAlarmProperties();
}

GroupingConfiguration AlarmsProxyModel::getGroupingConfiguration() const
{
    if (m_groupingModel)
        return m_groupingModel->getGroupingConfig();
    return GroupingConfiguration(this, QString());
}

const QMap<int, QSharedPointer<AlarmsModelColumn>>& AlarmsProxyModel::getColoredColumns() const
{
    return innermost()->m_coloredColumns;
}

// ---- header and cell data -------------------------------------------------------------------------

QVariant AlarmsProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QSortFilterProxyModel::headerData(section, orientation, role);
    if (m_groupingModel && section == 0)
        return sourceModel() ? sourceModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole) : QVariant();
    const int column = proxyColumnOfSection(section);
    if (column < 0)
        return QSortFilterProxyModel::headerData(m_groupingModel ? section - 1 : section, Qt::Horizontal,
                                                 Qt::DisplayRole);
    const AlarmsModelColumn& definition = *m_modelColumns.at(column);
    // The sort mark belongs to the header view only.
    if (role == Qt::EditRole)
        return definition.m_title;
    static const QString ascending(QChar(0x2191));
    static const QString descending(QChar(0x2193));
    int position = 1;
    for (const QSharedPointer<SortingColumn>& sorting : m_sortColumns) {
        const AlarmsModelColumn* bound = sorting->m_modelColumn.data();
        if (bound && bound->m_id == definition.m_id && bound->m_source == definition.m_source &&
            bound->m_old == definition.m_old) {
            QString text = sorting->m_ascending ? ascending : descending;
            if (position >= 2)
                text += QStringLiteral("[%1]").arg(position);
            return text + QLatin1Char(' ') + definition.m_title;
        }
        ++position;
    }
    return definition.m_title;
}

QVariant AlarmsProxyModel::data(const QModelIndex& index, int role) const
{
    if (m_groupingModel)
        return sourceModel() ? sourceModel()->data(mapToSource(index), role) : QVariant();
    QVariant result;
    const int column = index.column();
    if (column >= 0 && column < m_modelColumns.size()) {
        if (role == Qt::FontRole || role == Qt::BackgroundRole || role == Qt::ForegroundRole)
            result = getCellStylingData(index, role, stylingSource(*m_modelColumns.at(column), role));
        else
            result = QSortFilterProxyModel::data(index, role);
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmsProxyModel::data()]: " << describeIndex(index) << ", role "
                                         << role << ", result: " << result.toString();
    return result;
}

QVariant AlarmsProxyModel::data(const QSharedPointer<AlarmInstance>& alarm, int column, int role) const
{
    QVariant result;
    if (column >= 0 && column < m_modelColumns.size()) {
        const AlarmsModelColumn& definition = *m_modelColumns.at(column);
        // Styled as in a plain table: the styling source with its own half of the pair.
        const AlarmsModelColumn* source = stylingSource(definition, role);
        if (source)
            result = m_alarmsModel->data(alarm, source->m_id, source->m_source, Qt::DisplayRole, source->m_old);
        else
            result = m_alarmsModel->data(alarm, definition.m_id, definition.m_source, role, definition.m_old);
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "[AlarmsProxyModel::data()]: alarm " << alarm->toString() << ", column "
                                         << column << ", role " << role << ", result: " << result.toString();
    return result;
}

QVariant AlarmsProxyModel::getCellStylingData(const QModelIndex& index, int role, const AlarmsModelColumn* source) const
{
    if (!source)
        return QSortFilterProxyModel::data(index, role);
    const QSharedPointer<AlarmInstance> alarm = getAlarmAtRow(index);
    if (!alarm)
        return QSortFilterProxyModel::data(index, role);
    return m_alarmsModel->data(alarm, source->m_id, source->m_source, Qt::DisplayRole, source->m_old);
}

bool AlarmsProxyModel::colorUsedByCell(const QModelIndex& index, const AlarmsModelColumn& column,
                                       const QString& colorName) const
{
    const QSharedPointer<AlarmInstance> alarm = getAlarmAtRow(index);
    if (!alarm)
        return false;
    for (const AlarmsModelColumn* source : {column.m_backColor.data(), column.m_foreColor.data()}) {
        if (source && m_alarmsModel->data(alarm, source->m_id, source->m_source, Qt::DisplayRole, source->m_old)
                              .toString() == colorName)
            return true;
    }
    return false;
}

// ---- sorting --------------------------------------------------------------------------------------

void AlarmsProxyModel::setSort(const QList<QSharedPointer<SortingColumn>>& sortColumns)
{
    m_sortColumns.clear();
    for (const QSharedPointer<SortingColumn>& sorting : sortColumns) {
        if (!sorting)
            continue;
        QSharedPointer<AlarmsModelColumn> bound;
        for (const QSharedPointer<AlarmsModelColumn>& column : qAsConst(m_modelColumns)) {
            if (column->m_title == sorting->m_title) {
                bound = column;
                break;
            }
        }
        if (!bound) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "column not found for sort: '" << sorting->m_title << "'";
            continue;
        }
        // A copy: a header click turns the proxy's own entry, not the caller's settings.
        const QSharedPointer<SortingColumn> own(new SortingColumn(this, sorting->m_title, sorting->m_ascending));
        own->m_modelColumn = bound;
        m_sortColumns.append(own);
    }
    applyNewSort();
}

void AlarmsProxyModel::modifySort(int section, bool multi)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "modifySort(" << section << ", " << flag(multi) << ")";
    const int column = proxyColumnOfSection(section);
    if (column < 0)
        return;
    const QSharedPointer<AlarmsModelColumn>& definition = m_modelColumns.at(column);
    for (const QSharedPointer<SortingColumn>& sorting : qAsConst(m_sortColumns)) {
        if (sorting->m_title != definition->m_title)
            continue;
        sorting->m_ascending = !sorting->m_ascending;
        if (!multi)
            m_sortColumns = QList<QSharedPointer<SortingColumn>>{sorting};
        applyNewSort();
        return;
    }
    const QSharedPointer<SortingColumn> sorting(new SortingColumn(this, definition->m_title, true));
    sorting->m_modelColumn = definition;
    if (!multi)
        m_sortColumns.clear();
    m_sortColumns.append(sorting);
    applyNewSort();
}

QList<QSharedPointer<SortingColumn>> AlarmsProxyModel::getSort() const
{
    return m_sortColumns;
}

void AlarmsProxyModel::applyNewSort()
{
    const int count = columnCount(QModelIndex());
    if (count > 0)
        emit headerDataChanged(Qt::Horizontal, 0, count - 1);
    // The base proxy skips a request for its current column and order: asking for the
    // next column makes it sort again (lessThan does not look at the column).
    int column = sortColumn() + 1;
    if (column >= count)
        column = 0;
    if (column == sortColumn())
        QSortFilterProxyModel::sort(-1, Qt::AscendingOrder);
    QSortFilterProxyModel::sort(column, Qt::AscendingOrder);
}

void AlarmsProxyModel::sort(int column, Qt::SortOrder order)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "sort(" << column << "," << static_cast<int>(order) << ")";
    QSortFilterProxyModel::sort(column, order);
}

bool AlarmsProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Sibling groups follow their rule's direction; alarm rows the sorting columns.
    if (m_groupingModel) {
        const int order = m_groupingModel->compareRows(left, right, sortOrder() != Qt::AscendingOrder);
        if (order != 0)
            return order < 0;
    }
    return lessThanForSpecialSort(left, right);
}

bool AlarmsProxyModel::lessThanForSpecialSort(const QModelIndex& left, const QModelIndex& right) const
{
    const bool debug = isLogged(MsgLoggerEnums::Debug);
    if (debug) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "comparing indices: " << modelIndexToString(left) << " and "
                                             << modelIndexToString(right);
    }
    // The rows hold the alarms while they are compared.
    const AlarmInstance* leftAlarm =
        m_groupingModel ? m_groupingModel->alarmAt(left) : m_alarmsModel->alarmAt(left.row());
    const AlarmInstance* rightAlarm =
        m_groupingModel ? m_groupingModel->alarmAt(right) : m_alarmsModel->alarmAt(right.row());
    if (!leftAlarm) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "not found alarm for left source index (" << left.row() << ", "
                                               << left.column() << ")";
        return rightAlarm != nullptr;
    }
    if (!rightAlarm) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "not found alarm for right source index (" << right.row() << ", "
                                               << right.column() << ")";
        return false;
    }
    const Qt::ItemDataRole role = static_cast<Qt::ItemDataRole>(sortRole());
    for (const QSharedPointer<SortingColumn>& sorting : m_sortColumns) {
        const AlarmsModelColumn* column = sorting->m_modelColumn.data();
        if (!column)
            continue;
        SortValue leftScratch;
        SortValue rightScratch;
        const SortValue& leftValue = leftAlarm->getSortValue(column->m_source, column->m_id, role, column->m_old,
                                                             leftScratch);
        const SortValue& rightValue = rightAlarm->getSortValue(column->m_source, column->m_id, role, column->m_old,
                                                               rightScratch);
        if (debug) {
            MSG_LOG(this, MsgLoggerEnums::Debug)
                << "comapring for " << column->m_id << " (" << static_cast<int>(column->m_source) << "): "
                << leftAlarm->getProperty(column->m_source, column->m_id, role, column->m_old).toString() << " and "
                << rightAlarm->getProperty(column->m_source, column->m_id, role, column->m_old).toString();
        }
        // Values that neither orders before the other are equal here, so that the
        // comparison stays a strict weak ordering in both directions.
        const bool less = leftValue.isLessThan(rightValue);
        const bool greater = !less && rightValue.isLessThan(leftValue);
        if (!less && !greater)
            continue;
        MSG_LOG(this, MsgLoggerEnums::Debug) << "     not equal, result is " << flag(less);
        return sorting->m_ascending ? less : greater;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Rows content is equal, comparing row numbers";
    return left.row() < right.row();
}
