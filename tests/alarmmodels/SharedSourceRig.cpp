#include "SharedSourceRig.h"

#include "EmptyPluginProject.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSet>
#include <QtTest>

#include <algorithm>

// The live source, with a look at its decoding and at the data point list it is to
// serve and to which models: from a list taken with success until a request for a whole
// system, another list taken, or the last of its models leaving it or giving up one of
// its systems. The same list taken by another model is served to both. A list refused
// leaves everything as it was, unless the refusal was of a part asked for again (the
// list then ends). Giving up a system or leaving a list (an empty list leaves it too)
// does not end the list for another model. The look is kept up to date before a view
// hears of a request.
class SharedSourceRig::Source : public AlarmSourceOnline
{
public:
    using AlarmSourceOnline::AlarmSourceOnline;

    bool decoding() { return m_threadPool.activeThreadCount() > 0; }
    bool servesDps() const { return !m_dps.isEmpty(); }
    QStringList dpsServedTo(const AlarmsModel* model) const
    {
        return m_dpsModels.contains(model) ? m_dps : QStringList();
    }

    bool connectToSystem(const AlarmsModel* model, const QString& system) override
    {
        NoticeHold hold;
        endList();
        return AlarmSourceOnline::connectToSystem(model, system);
    }
    bool connectToDps(const AlarmsModel* model, const QStringList& dps) override
    {
        NoticeHold hold;
        if (dps.isEmpty())
            return AlarmSourceOnline::connectToDps(model, dps);
        const bool connected = AlarmSourceOnline::connectToDps(model, dps);
        if (connected) {
            QStringList asked = dps;
            QStringList served = m_dps;
            asked.sort();
            served.sort();
            if (asked != served)
                endList();
            m_dps = dps;
            m_dpsModels.insert(model);
        } else if (!m_dpMode) {
            endList();
        }
        return connected;
    }
    bool disconnectFromDps(const AlarmsModel* model) override
    {
        NoticeHold hold;
        modelReleased(model);
        return AlarmSourceOnline::disconnectFromDps(model);
    }
    // A renewal that the platform refused a part of ends the list.
    void reconnect(const QStringList& systems) override
    {
        NoticeHold hold;
        AlarmSourceOnline::reconnect(systems);
        if (!m_dpMode)
            endList();
    }
    // The model leaves the list, or went: the list goes with its last model.
    void modelReleased(const AlarmsModel* model)
    {
        if (m_dpsModels.remove(model) && m_dpsModels.isEmpty())
            endList();
    }

    // What the source serves, as its connections say: whether a connection serves the
    // model the whole system, and the data points (as the store names them) of the list
    // it serves the model.
    bool servesWhole(const AlarmsModel* model, const QString& system) const
    {
        const auto connection = m_connections.constFind(system);
        return connection != m_connections.constEnd() && connection->m_dpNames.isEmpty() && !connection->m_ended &&
               holds(*connection, model);
    }
    // Whole systems and a data point list are never served at once.
    bool servesListAndWholeSystems() const
    {
        const auto isList = [](const Connection& connection) { return !connection.m_dpNames.isEmpty(); };
        return std::any_of(m_connections.begin(), m_connections.end(), isList) &&
               !std::all_of(m_connections.begin(), m_connections.end(), isList);
    }
    QStringList listServedTo(const AlarmsModel* model) const
    {
        QStringList dps;
        if (!m_dpMode)
            return dps;
        for (const Connection& connection : m_connections) {
            if (connection.m_dpNames.isEmpty() || !holds(connection, model))
                continue;
            for (const QString& dp : connection.m_dpNames)
                dps << (connection.m_sysName == QLatin1String("Sys") ? dp : connection.m_sysName + QLatin1Char(':') + dp);
        }
        dps.sort();
        return dps;
    }

private:
    static bool holds(const Connection& connection, const AlarmsModel* model)
    {
        return std::any_of(connection.m_holders.begin(), connection.m_holders.end(),
                           [model](const QWeakPointer<AlarmsModel>& holder) { return holder.toStrongRef().data() == model; });
    }

    void endList()
    {
        m_dps.clear();
        m_dpsModels.clear();
    }

    QStringList m_dps;
    QSet<const AlarmsModel*> m_dpsModels;
};

// An alarm model of the source, with a look at its update buffer.
class SharedSourceRig::Model : public AlarmsModel
{
public:
    static QSharedPointer<Model> create(const AlarmModelConfiguration& configuration,
                                        const QSharedPointer<AbstractAlarmSource>& source)
    {
        QSharedPointer<Model> model(new Model(configuration));
        model->m_source = source;
        source->addTarget(model);
        return model;
    }

    AlarmSourceOnline& source() const { return *qSharedPointerCast<AlarmSourceOnline>(m_source); }

    bool bufferEmpty() const
    {
        QMutexLocker lock(&m_bufferMutex);
        return m_updateBuffer.isEmpty();
    }

private:
    explicit Model(const AlarmModelConfiguration& configuration) : AlarmsModel(configuration, nullptr) {}
};

namespace {
// One half of an alert of the store, as the models should show it.
struct StoredHalf
{
    AlarmIdent ident;
    int system = 0;
    // The data point as a list names it.
    QString dp;
    QString name;
    bool came = true;
    bool acknowledged = false;
    bool active = true;
};

// The store names elements with their system, the own one included.
int systemOf(const QString& dpe)
{
    const int colon = dpe.indexOf(QLatin1Char(':'));
    const QString system = colon < 0 ? QStringLiteral("Sys") : dpe.left(colon);
    return system == QLatin1String("Sys") ? 1 : system.mid(3).toInt();
}

// The data point of an element as a list names it: without the own system's name.
QString dpOf(const QString& dpe)
{
    const QString element = dpe.startsWith(QLatin1String("Sys:")) ? dpe.mid(4) : dpe;
    return element.left(element.indexOf(QLatin1Char('.')));
}

// Elements of the own system without the system's name.
QString nameOf(const QString& dpe, const QDateTime& time)
{
    const QString element = dpe.startsWith(QLatin1String("Sys:")) ? dpe.mid(4) : dpe;
    return element + QLatin1Char('@') + QString::number(time.toSecsSinceEpoch());
}

AlarmIdent identOf(const QString& dpe, const QDateTime& time, int index)
{
    return AlarmIdent(sim::id(dpe + QStringLiteral(":_alert_hdl..")), time, index);
}

QString nameOf(const QSharedPointer<AlarmInstance>& alarm)
{
    const AlarmIdent& id = alarm->getIdent();
    const QString system = id.getSystemName(Qt::DisplayRole).toString();
    const QString element = id.getDataPointName(Qt::DisplayRole).toString() +
                            id.getElementName(Qt::DisplayRole).toString();
    const QString dpe = system == QLatin1String("Sys") ? element : system + QLatin1Char(':') + element;
    return nameOf(dpe, id.getTime(Qt::EditRole).toDateTime());
}

// The alert store: every half, and whether the models are to show it (a pair goes
// when both halves are acknowledged; a came half without went half stays).
QMap<AlarmIdent, StoredHalf> readStore()
{
    const QList<SimAlert> alerts = sim::alerts();
    QMap<AlarmIdent, StoredHalf> store;
    QMap<AlarmIdent, AlarmIdent> partners;
    for (const SimAlert& alert : alerts) {
        StoredHalf half;
        half.ident = identOf(alert.dpe, alert.time, alert.index);
        half.system = systemOf(alert.dpe);
        half.dp = dpOf(alert.dpe);
        half.name = nameOf(alert.dpe, alert.time);
        half.came = alert.attributes.value(QStringLiteral("_direction")).toBool();
        half.acknowledged = alert.attributes.value(QStringLiteral("_ack_state")).toInt() > 0;
        const AlarmIdent ident = half.ident;
        store.insert(ident, half);
        const QDateTime partner = alert.attributes.value(QStringLiteral("_partner")).toDateTime();
        if (partner.isValid() && partner.toSecsSinceEpoch() > 0)
            partners.insert(ident, identOf(alert.dpe, partner, alert.attributes.value(QStringLiteral("_partn_idx")).toInt()));
    }
    for (auto it = partners.constBegin(); it != partners.constEnd(); ++it) {
        const auto partner = store.constFind(it.value());
        if (partner != store.constEnd() && partner->acknowledged && store[it.key()].acknowledged)
            store[it.key()].active = false;
    }
    return store;
}

// The differences of the alarms shown (or held) and the halves expected, "<what> <where>: <alarm>".
void compare(const QString& where, const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& shown,
             const QMap<AlarmIdent, StoredHalf>& store, const std::function<bool(const StoredHalf&)>& expected,
             QStringList& faults)
{
    for (auto it = store.constBegin(); it != store.constEnd(); ++it) {
        if (expected(it.value()) && !shown.contains(it.key()))
            faults << QStringLiteral("LOST %1: %2").arg(where, it->name);
    }
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it) {
        const auto half = store.constFind(it.key());
        if (half == store.constEnd() || !expected(half.value())) {
            faults << QStringLiteral("GHOST %1: %2").arg(where, nameOf(it.value()));
            continue;
        }
        const bool acknowledged = it.value()->getProperty(PropertyId::AckState, Qt::EditRole, false).toInt() > 0;
        if (it.value()->getDirection() != half->came || acknowledged != half->acknowledged) {
            faults << QStringLiteral("STALE %1: %2 shows %3%4, the store holds %5%6")
                          .arg(where, half->name, it.value()->getDirection() ? "came" : "went",
                               acknowledged ? " acknowledged" : "", half->came ? "came" : "went",
                               half->acknowledged ? " acknowledged" : "");
        }
    }
}

QMap<AlarmIdent, QSharedPointer<AlarmInstance>> rowsOf(const AlarmsProxyModel& proxy)
{
    QMap<AlarmIdent, QSharedPointer<AlarmInstance>> rows;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QSharedPointer<AlarmInstance> alarm = proxy.getAlarmAtRow(proxy.index(row, 0));
        if (alarm)
            rows.insert(alarm->getIdent(), alarm);
    }
    return rows;
}

QMap<AlarmIdent, QSharedPointer<AlarmInstance>> rowsOf(const AlarmsModel& model)
{
    QMap<AlarmIdent, QSharedPointer<AlarmInstance>> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QSharedPointer<AlarmInstance> alarm = model.getAlarmAtRow(row);
        if (alarm)
            rows.insert(alarm->getIdent(), alarm);
    }
    return rows;
}

// The alarms under the groups of a grouped view.
QMap<AlarmIdent, QSharedPointer<AlarmInstance>> leavesOf(const AlarmsProxyModel& view, const QModelIndex& parent)
{
    QMap<AlarmIdent, QSharedPointer<AlarmInstance>> leaves;
    for (int row = 0; row < view.rowCount(parent); ++row) {
        const QModelIndex index = view.index(row, 0, parent);
        const QSharedPointer<AlarmInstance> alarm = view.getAlarmAtRow(index);
        if (alarm)
            leaves.insert(alarm->getIdent(), alarm);
        else
            leaves.unite(leavesOf(view, index));
    }
    return leaves;
}

QStringList names(const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms)
{
    QStringList result;
    for (const QSharedPointer<AlarmInstance>& alarm : alarms)
        result << nameOf(alarm);
    result.sort();
    return result;
}

const QStringList FooterNames{QStringLiteral("total_alarms_count"), QStringLiteral("filtered_alarms_count")};

// Whether the view shows the alarm of the model: in live mode only of a system it
// wants unless it shows a data point list, and with one row per pair not the came half
// whose went half the model holds.
bool showsAlarm(const AlarmsProxyModel& proxy, const AlarmsModel& model, const QSharedPointer<AlarmInstance>& alarm)
{
    if (proxy.isSingleRowPerPair() && model.isHiddenPartOfPair(alarm))
        return false;
    if (proxy.isConnectedToDps() || proxy.getSourceMode() != Constants::Online)
        return true;
    const QString system = alarm->getIdent().getSystemName(Qt::DisplayRole).toString();
    return proxy.getAutoConnection(system) == SystemConnectionsControl::Connect;
}

// The data points of a list as the store names them ("Sys2:pump2", "pump" of the own system).
QStringList listedDps(const QStringList& dps)
{
    QStringList listed;
    for (const QString& dp : dps)
        listed << (dp.startsWith(QLatin1String("Sys:")) ? dp.mid(4) : dp);
    return listed;
}
} // namespace

SharedSourceRig::SharedSourceRig(LogCapture& log) : m_log(log) {}

SharedSourceRig::~SharedSourceRig()
{
    tearDown();
}

QString SharedSourceRig::systemName(int system)
{
    return system == 1 ? QStringLiteral("Sys") : QStringLiteral("Sys%1").arg(system);
}

QString SharedSourceRig::dataPoint(int system, int dataPoint)
{
    const QString name = dataPoint == 0 ? QStringLiteral("pump") : QStringLiteral("valve");
    if (system == 1)
        return name;
    return QStringLiteral("Sys%1:%2%1").arg(QString::number(system), name);
}

QString SharedSourceRig::element(int system, const QString& name, int dataPoint)
{
    return SharedSourceRig::dataPoint(system, dataPoint) + QLatin1Char('.') + name;
}

bool SharedSourceRig::build(const QList<int>& blockingTimes, const QList<ViewSetup>& views, QString& error,
                            QAbstractItemModelTester::FailureReportingMode reporting, bool testModels,
                            int secondSourceFrom)
{
    tearDown();
    static EmptyPluginProject project;
    sim::reset();
    bool built = project.install() &&
                 sim::addType(QStringLiteral("T"), {{QStringLiteral("a"), INTEGER_VAR},
                                                    {QStringLiteral("b"), INTEGER_VAR},
                                                    {QStringLiteral("c"), INTEGER_VAR}}) != 0;
    for (int system = 1; built && system <= systemCount(); ++system) {
        built = sim::addSystem(static_cast<SystemNumType>(system), systemName(system), system == 1);
        for (const char* dp : {"pump", "valve"}) {
            const QString name = system == 1 ? QString::fromLatin1(dp) : QString::fromLatin1(dp) + QString::number(system);
            built = built && sim::addDp(name, QStringLiteral("T"), static_cast<SystemNumType>(system)) != 0;
        }
    }
    if (!built) {
        error = QStringLiteral("the simulated plant could not be built");
        return false;
    }

    // One source, registered as the registry would, so that every view binds its model.
    QList<ProxyModelConfiguration> configurations;
    for (int index = 0; index < blockingTimes.size(); ++index) {
        ProxyModelConfiguration configuration = ProxyTestSupport::standardConfiguration(&m_log);
        configuration.m_modelConfig.m_blockingTime = static_cast<quint16>(blockingTimes.at(index));
        // A source configuration of its own (a rule for automatic connections that
        // names no system) binds these models to the second source.
        if (secondSourceFrom >= 0 && index >= secondSourceFrom)
            configuration.m_modelConfig.m_sourceConfig.m_autoConnectionFilter.m_excludes
                << QRegExp(QStringLiteral("NoSuchSystem"), Qt::CaseInsensitive, QRegExp::Wildcard);
        configurations << configuration;
    }
    m_source.reset(new Source(configurations.first().m_modelConfig.m_sourceConfig, QueryFilterParams()));
    AbstractAlarmSource::getAllInstances().append(qSharedPointerCast<AbstractAlarmSource>(m_source).toWeakRef());
    if (secondSourceFrom >= 0) {
        m_secondSource.reset(
            new Source(configurations.at(secondSourceFrom).m_modelConfig.m_sourceConfig, QueryFilterParams()));
        AbstractAlarmSource::getAllInstances().append(qSharedPointerCast<AbstractAlarmSource>(m_secondSource).toWeakRef());
    }
    m_configurations = configurations;
    m_secondSourceFrom = secondSourceFrom;
    m_testModels = testModels;
    m_reporting = reporting;
    for (int index = 0; index < configurations.size(); ++index)
        m_models << createModel(index);
    m_viewSetups = views;
    for (int index = 0; index < views.size(); ++index) {
        ChainProxy* view = new ChainProxy(configurations.at(views.at(index).model), nullptr);
        m_views << view;
        new QAbstractItemModelTester(view, reporting, view);
        if (view->getAlarmsModel() != m_models.at(views.at(index).model)) {
            error = QStringLiteral("view %1 is not bound to model %2").arg(index).arg(views.at(index).model);
            return false;
        }
        if (views.at(index).grouped) {
            QString settingsError;
            if (!view->applyUserSettings(GroupingTestSupport::groupedSettings(&m_log, {QStringLiteral("Priority")}),
                                         settingsError)) {
                error = settingsError;
                return false;
            }
            new QAbstractItemModelTester(view->groupingModel(), reporting, view->groupingModel());
        }
        watchCounts(index);
    }
    m_countFaults.clear();
    m_checkedMessages = m_log.messages().size();
    return true;
}

QSharedPointer<SharedSourceRig::Source> SharedSourceRig::sourceOfModel(int index) const
{
    return m_secondSourceFrom >= 0 && index >= m_secondSourceFrom ? m_secondSource : m_source;
}

QSharedPointer<SharedSourceRig::Model> SharedSourceRig::createModel(int index)
{
    const QSharedPointer<Model> model = Model::create(m_configurations.at(index).m_modelConfig, sourceOfModel(index));
    if (m_testModels)
        new QAbstractItemModelTester(model.data(), m_reporting, model.data());
    return model;
}

void SharedSourceRig::watchCounts(int index)
{
    ChainProxy* view = m_views.at(index);
    // What a screen reports to the panel at each of these moments.
    QObject::connect(view, &AlarmsProxyModel::footerDataChanged, view, [this, index](const QVariantMap& footer) {
        if (!footer.contains(FooterNames.at(0)))
            return;
        const int total = footer.value(FooterNames.at(0)).toInt();
        const int filtered = footer.value(FooterNames.at(1)).toInt();
        if (filtered > total)
            m_countFaults << QStringLiteral("view %1 footer: %2 filtered of %3").arg(index).arg(filtered).arg(total);
    });
    QObject::connect(view, &AlarmsProxyModel::statsChanged, view, [this, index, view] {
        const int total = view->getTotalAlarmsCount();
        const int filtered = view->getAlarmsCount();
        if (filtered > total)
            m_countFaults << QStringLiteral("view %1 statistics: %2 filtered of %3").arg(index).arg(filtered).arg(total);
    });
    view->viewFooterUpdated(FooterNames);
}

void SharedSourceRig::tearDown()
{
    qDeleteAll(m_views);
    m_views.clear();
    m_viewSetups.clear();
    m_models.clear();
    m_configurations.clear();
    m_source.reset();
    m_secondSource.reset();
}

AlarmsModel& SharedSourceRig::model(int index) const
{
    return *m_models.at(index);
}

const AlarmsProxyModel& SharedSourceRig::filtering(int index) const
{
    const ChainProxy* view = m_views.at(index);
    if (view->inner())
        return *view->inner();
    return *view;
}

AlarmsProxyModel& SharedSourceRig::filtering(int index)
{
    ChainProxy* view = m_views.at(index);
    if (view->inner())
        return *view->inner();
    return *view;
}

AlarmSourceOnline& SharedSourceRig::source() const
{
    return *m_source;
}

AlarmSourceOnline& SharedSourceRig::sourceOf(int model) const
{
    return m_models.at(model)->source();
}

bool SharedSourceRig::servesDps() const
{
    return m_source->servesDps();
}

QStringList SharedSourceRig::dpsServedTo(int model) const
{
    const Model* served = m_models.at(model).data();
    const QStringList dps = m_source->dpsServedTo(served);
    if (!dps.isEmpty() || !m_secondSource)
        return dps;
    return m_secondSource->dpsServedTo(served);
}

QStringList SharedSourceRig::listServedTo(int model) const
{
    return sourceOfModel(model)->listServedTo(m_models.at(model).data());
}

QStringList SharedSourceRig::storeNames(const QStringList& dps)
{
    return listedDps(dps);
}

bool SharedSourceRig::waitQuiet(int timeoutMs)
{
    sim::holdAnswers(false);
    sim::releaseHeldAnswers();
    const auto quiet = [this] {
        if (sim::pendingCount() > 0 || sim::heldCount() > 0 || decoding())
            return false;
        // The results of finished decoding, and what the views follow up later.
        QCoreApplication::sendPostedEvents();
        if (sim::pendingCount() > 0 || decoding())
            return false;
        for (const QSharedPointer<Model>& model : qAsConst(m_models)) {
            if (!model->bufferEmpty())
                return false;
        }
        return true;
    };
    const QDeadlineTimer deadline(timeoutMs);
    while (!quiet()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
    return true;
}

bool SharedSourceRig::decoding() const
{
    return m_source->decoding() || (m_secondSource && m_secondSource->decoding());
}

bool SharedSourceRig::waitDelivered(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QCoreApplication::sendPostedEvents();
        if (sim::pendingCount() == 0 && !decoding()) {
            QCoreApplication::sendPostedEvents();
            if (sim::pendingCount() == 0 && !decoding())
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
}

bool SharedSourceRig::applySettings(int index, bool grouped, bool singleRowPerPair, QString& error)
{
    ChainProxy& proxy = view(index);
    const GroupingAlarmsProxyModel* before = proxy.groupingModel();
    const QStringList rules = grouped ? QStringList{QStringLiteral("Priority")} : QStringList();
    if (!proxy.applyUserSettings(GroupingTestSupport::groupedSettings(&m_log, rules, singleRowPerPair), error))
        return false;
    GroupingAlarmsProxyModel* after = proxy.groupingModel();
    if (after && after != before)
        new QAbstractItemModelTester(after, m_reporting, after);
    return true;
}

bool SharedSourceRig::aloneOnModel(int index) const
{
    for (int other = 0; other < m_views.size(); ++other) {
        if (other != index && modelOfView(other) == modelOfView(index))
            return false;
    }
    return true;
}

bool SharedSourceRig::replaceView(int index, QString& error)
{
    const int modelIndex = modelOfView(index);
    const bool alone = aloneOnModel(index);
    delete m_views.at(index);
    m_views[index] = nullptr;
    if (alone) {
        QSharedPointer<Model> live = m_models.at(modelIndex);
        sourceOfModel(modelIndex)->modelReleased(live.data());
        m_models[modelIndex].reset();
        live.reset();
        m_models[modelIndex] = createModel(modelIndex);
    }
    ChainProxy* view = new ChainProxy(m_configurations.at(modelIndex), nullptr);
    m_views[index] = view;
    new QAbstractItemModelTester(view, m_reporting, view);
    watchCounts(index);
    if (view->getAlarmsModel() != m_models.at(modelIndex)) {
        error = QStringLiteral("the new view %1 is not bound to model %2").arg(index).arg(modelIndex);
        return false;
    }
    return true;
}

bool SharedSourceRig::tripToArchive(int index, QString& error, int refused, int refusedAfter)
{
    ChainProxy& proxy = view(index);
    const int modelIndex = modelOfView(index);
    // A view alone on its model releases the model: it goes, and the view comes back to
    // a new model of the same configuration.
    const bool alone = aloneOnModel(index);
    QSharedPointer<Model> live = m_models.at(modelIndex);
    proxy.setSourceMode(Constants::ArchiveValarch);
    if (proxy.getSourceMode() != Constants::ArchiveValarch) {
        error = QStringLiteral("view %1 did not go to the value archive").arg(index);
        return false;
    }
    if (alone) {
        sourceOfModel(modelIndex)->modelReleased(live.data());
        m_models[modelIndex].reset();
        live.reset();
    }
    // Answers come for the live models while the view is away.
    const bool delivered = waitDelivered();
    if (alone)
        m_models[modelIndex] = createModel(modelIndex);
    if (!delivered) {
        error = QStringLiteral("the answers were not delivered within 30 s");
        return false;
    }
    if (refused > 0)
        sim::refuseRequests(refused, refusedAfter);
    proxy.setSourceMode(Constants::Online);
    sim::refuseRequests(0);
    const QSharedPointer<AlarmsModel> back = m_models.at(modelIndex);
    if (proxy.getAlarmsModel() != back || filtering(index).getAlarmsModel() != back) {
        error = QStringLiteral("view %1 came back to another model").arg(index);
        return false;
    }
    return true;
}

QSharedPointer<SharedSourceRig::HandlerRequest> SharedSourceRig::requestFromHandler(
    int index, bool onSourceState, const std::function<bool()>& request, const QSet<int>& lostSystems)
{
    const QSharedPointer<HandlerRequest> made(new HandlerRequest);
    const QSharedPointer<QMetaObject::Connection> connection(new QMetaObject::Connection);
    const auto handler = [this, made, connection, request, lostSystems] {
        QObject::disconnect(*connection);
        made->made = true;
        made->claimsOnEntry = checkClaims(lostSystems);
        made->result = request();
    };
    ChainProxy* proxy = m_views.at(index);
    *connection = onSourceState ? QObject::connect(proxy, &AlarmsProxyModel::sourceStateChanged, proxy, handler)
                                : QObject::connect(proxy, &AlarmsProxyModel::connectedSystemsChanged, proxy, handler);
    return made;
}

bool SharedSourceRig::connectionsMatchThePlatform() const
{
    int known = m_source->getConnectedSystems().size();
    if (m_secondSource)
        known += m_secondSource->getConnectedSystems().size();
    return sim::queryConnectionCount() == known;
}

QStringList SharedSourceRig::compareWithStore(const QSet<int>& lostSystems) const
{
    const QMap<AlarmIdent, StoredHalf> store = readStore();
    QStringList faults;
    for (int index = 0; index < m_models.size(); ++index) {
        const Model& model = *m_models.at(index);
        const QStringList connected = model.getConnectedSystems();
        // A model on a data point list holds the alarms of the list's data points, and no other.
        const QStringList served = listedDps(dpsServedTo(index));
        const auto expected = [&connected, &lostSystems, &served](const StoredHalf& half) {
            if (!half.active || lostSystems.contains(half.system))
                return false;
            return served.isEmpty() ? connected.contains(systemName(half.system)) : served.contains(half.dp);
        };
        const QMap<AlarmIdent, QSharedPointer<AlarmInstance>> rows = rowsOf(model);
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.getAlarmAtRow(row)->getRow() != row)
                faults << QStringLiteral("model %1: the alarm of row %2 has row number %3")
                              .arg(index).arg(row).arg(model.getAlarmAtRow(row)->getRow());
        }
        compare(QStringLiteral("model %1").arg(index), rows, store, expected, faults);
        if (model.getAlarmMap().size() != rows.size())
            faults << QStringLiteral("model %1 holds %2 alarms in %3 rows")
                          .arg(index).arg(model.getAlarmMap().size()).arg(rows.size());
    }
    for (int index = 0; index < m_views.size(); ++index) {
        const AlarmsProxyModel& proxy = filtering(index);
        const AlarmsModel& model = *m_models.at(modelOfView(index));
        const QStringList connected = model.getConnectedSystems();
        // A view on a data point list shows alarms of the list's data points alone, and
        // of those only what its model holds.
        const QStringList listed = listedDps(proxy.getStructuredFilter().dpNames);
        const QStringList served = listedDps(dpsServedTo(modelOfView(index)));
        const auto expected = [&connected, &lostSystems, &proxy, &model, &listed, &served](const StoredHalf& half) {
            if (!half.active || lostSystems.contains(half.system))
                return false;
            if (served.isEmpty() ? !connected.contains(systemName(half.system)) : !served.contains(half.dp))
                return false;
            if (proxy.isConnectedToDps() && !listed.contains(half.dp))
                return false;
            const QSharedPointer<AlarmInstance> alarm = model.getAlarmByIdent(half.ident);
            // An alarm the model misses is expected of the view as of the model.
            return alarm ? showsAlarm(proxy, model, alarm)
                         : proxy.isConnectedToDps() ||
                               proxy.getAutoConnection(systemName(half.system)) == SystemConnectionsControl::Connect;
        };
        compare(QStringLiteral("view %1").arg(index), rowsOf(proxy), store, expected, faults);
        for (const QString& system : proxy.getConnectedSystems()) {
            if (!connected.contains(system))
                faults << QStringLiteral("view %1 counts %2 as connected, its model does not").arg(index).arg(system);
        }
        // A system its model holds through a list is not served whole: the view does not
        // count it.
        for (const QString& system : connected) {
            if (!proxy.isConnectedToDps() && served.isEmpty() &&
                proxy.getAutoConnection(system) == SystemConnectionsControl::Connect && !proxy.isSystemConnected(system))
                faults << QStringLiteral("view %1 wants %2, its model holds it, and it does not count it as connected")
                              .arg(index).arg(system);
        }
        const ChainProxy& view = *m_views.at(index);
        if (view.groupingModel()) {
            // The groups hold the alarms the inner proxy shows.
            const QStringList grouped = names(leavesOf(view, QModelIndex()));
            if (grouped != names(rowsOf(proxy)))
                faults << QStringLiteral("view %1 groups %2 and shows %3")
                              .arg(index).arg(grouped.join(' '), names(rowsOf(proxy)).join(' '));
            // A grouping built afresh makes the same groups.
            const QString tree = GroupingTestSupport::tree(view, true);
            const QString fresh = GroupingTestSupport::freshTree(view);
            if (tree != fresh)
                faults << QStringLiteral("view %1 groups %2, its alarms group %3").arg(index).arg(tree, fresh);
        }
    }
    faults += checkClaims(lostSystems);
    return faults;
}

QStringList SharedSourceRig::checkClaims(const QSet<int>& lostSystems) const
{
    QStringList faults;
    const auto lost = [&lostSystems](const QString& system) {
        for (int number : lostSystems) {
            if (systemName(number) == system)
                return true;
        }
        return false;
    };
    // The systems of the data points of a list, as the store names them.
    const auto systemsOf = [](const QStringList& dps) {
        QStringList systems;
        for (const QString& dp : dps) {
            const int colon = dp.indexOf(QLatin1Char(':'));
            systems << (colon < 0 ? QStringLiteral("Sys") : dp.left(colon));
        }
        return systems;
    };
    const auto sorted = [](QStringList list) {
        list.sort();
        list.removeDuplicates();
        return list;
    };
    for (int index = 0; index < m_models.size(); ++index) {
        const Model* model = m_models.at(index).data();
        const Source& source = *sourceOfModel(index);
        const QStringList list = source.listServedTo(model);
        const QStringList asked = sorted(listedDps(dpsServedTo(index)));
        if (sorted(list) != asked)
            faults << QStringLiteral("model %1 is served the list [%2], the requests left it [%3]")
                          .arg(index).arg(list.join(QLatin1Char(',')), asked.join(QLatin1Char(',')));
        for (const QString& system : model->getConnectedSystems()) {
            if (lost(system))
                continue;
            if (list.isEmpty() ? !source.servesWhole(model, system) : !systemsOf(list).contains(system))
                faults << QStringLiteral("model %1 counts %2 as connected, and its source does not serve it")
                              .arg(index).arg(system);
        }
    }
    for (int index = 0; index < m_views.size(); ++index) {
        const AlarmsProxyModel& proxy = filtering(index);
        const int modelIndex = modelOfView(index);
        const Model* model = m_models.at(modelIndex).data();
        const Source& source = *sourceOfModel(modelIndex);
        if (view(index).isConnectedToDps() != proxy.isConnectedToDps())
            faults << QStringLiteral("view %1 and its inner proxy disagree about the data point list").arg(index);
        if (proxy.isConnectedToDps()) {
            const QStringList list = sorted(listedDps(proxy.getStructuredFilter().dpNames));
            const QStringList served = sorted(source.listServedTo(model));
            if (served != list)
                faults << QStringLiteral("view %1 is on the list [%2], its model is served [%3]")
                              .arg(index).arg(list.join(QLatin1Char(',')), served.join(QLatin1Char(',')));
        }
        // A system a view counts as connected comes whole.
        for (const QString& system : proxy.getConnectedSystems()) {
            if (!lost(system) && !source.servesWhole(model, system))
                faults << QStringLiteral("view %1 counts %2 as connected, and it is not served whole").arg(index).arg(system);
        }
    }
    for (const Source* source : {m_source.data(), m_secondSource.data()}) {
        if (source && source->servesListAndWholeSystems())
            faults << QStringLiteral("a source serves a data point list and whole systems at once: %1")
                          .arg(source->getConnectedSystems().join(QLatin1Char(' ')));
    }
    // A list is served for a view that shows it: one that no view shows keeps the
    // systems the views want from coming back.
    for (int index = 0; index < m_models.size(); ++index) {
        const QStringList list = sourceOfModel(index)->listServedTo(m_models.at(index).data());
        bool shown = false;
        for (int other = 0; other < m_views.size(); ++other)
            shown = shown || (modelOfView(other) == index && filtering(other).isConnectedToDps());
        if (!list.isEmpty() && !shown)
            faults << QStringLiteral("model %1 is served the list [%2], and none of its views shows it")
                          .arg(index).arg(list.join(QLatin1Char(',')));
    }
    return faults;
}

QStringList SharedSourceRig::checkCounts() const
{
    QStringList faults;
    for (int index = 0; index < m_views.size(); ++index) {
        const ChainProxy& view = *m_views.at(index);
        const AlarmsProxyModel& proxy = filtering(index);
        const AlarmsModel& model = *m_models.at(modelOfView(index));
        int wanted = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (showsAlarm(proxy, model, model.getAlarmAtRow(row)))
                ++wanted;
        }
        const int total = view.getTotalAlarmsCount();
        const int filtered = view.getAlarmsCount();
        // Without any filter the view shows every alarm of the systems it asked for.
        if (total != wanted || filtered != wanted || proxy.rowCount() != filtered) {
            faults << QStringLiteral("view %1 counts %2 filtered of %3 and shows %4 rows; its model holds %5 for it")
                          .arg(index).arg(filtered).arg(total).arg(proxy.rowCount()).arg(wanted);
        }
    }
    return faults;
}

QStringList SharedSourceRig::takeCountEmissionFaults()
{
    const QStringList faults = m_countFaults;
    m_countFaults.clear();
    return faults;
}

QStringList SharedSourceRig::takeUnexpectedCriticals()
{
    const QStringList messages = m_log.messages();
    QStringList unexpected;
    for (int index = m_checkedMessages; index < messages.size(); ++index) {
        const QString& message = messages.at(index);
        if (!message.startsWith(QLatin1String("3|")))
            continue;
        // The platform refused a request, or answered for a lost system.
        if (message.contains(QLatin1String("connection failed for ")) ||
            message.contains(QLatin1String("dpQueryDisconnect() failed for system ")) ||
            message.contains(QLatin1String("Errors reported in an answer received from the Event Manager")))
            continue;
        unexpected << message.mid(2);
    }
    m_checkedMessages = messages.size();
    return unexpected;
}

QStringList SharedSourceRig::shown(int view) const
{
    return names(rowsOf(filtering(view)));
}

QStringList SharedSourceRig::held(int model) const
{
    return names(rowsOf(*m_models.at(model)));
}

QStringList SharedSourceRig::activeInStore(int system)
{
    QStringList result;
    const QMap<AlarmIdent, StoredHalf> store = readStore();
    for (const StoredHalf& half : store) {
        if (half.active && half.system == system)
            result << half.name;
    }
    result.sort();
    return result;
}

bool SharedSourceRig::came(int system, const QString& name, int second, int priority, int dataPoint)
{
    const QVariantMap attributes{{"_direction", true}, {"_ackable", true}, {"_ack_type", 2}, {"_prior", priority},
                                 {"_value", second % 7}, {"_text", QStringLiteral("alert %1").arg(second)}};
    return sim::setAlert({element(system, name, dataPoint), QDateTime::fromSecsSinceEpoch(second), 0, attributes});
}

bool SharedSourceRig::went(int system, const QString& name, int cameSecond, int wentSecond)
{
    return sim::alertWent(element(system, name), QDateTime::fromSecsSinceEpoch(cameSecond), 0,
                          QDateTime::fromSecsSinceEpoch(wentSecond), 0,
                          QVariantMap{{"_ackable", true}, {"_ack_type", 2}, {"_value", 0}});
}

bool SharedSourceRig::acknowledge(int system, const QString& name, int second)
{
    return sim::acknowledgeAlert(element(system, name), QDateTime::fromSecsSinceEpoch(second), 0);
}

void SharedSourceRig::reconnectViews(int system, const QList<int>& views, bool allFirst)
{
    const QString name = systemName(system);
    // The screen gives the system up, forgets its wish and then decides it anew.
    const auto giveUp = [this, &name](int index) {
        view(index).disconnectFromSystem(name);
        filtering(index).setAutoConnection(name, SystemConnectionsControl::NotSet);
    };
    if (allFirst) {
        for (int index : views)
            giveUp(index);
        for (int index : views)
            view(index).connectToSystem(name);
        return;
    }
    for (int index : views) {
        giveUp(index);
        view(index).connectToSystem(name);
    }
}
