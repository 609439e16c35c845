/*
 * Puts alarm views, their models and one or two shared sources on a simulated platform and
 * compares what they show, hold and claim with the simulated alert store and with ScopeLedger. A
 * request to a view goes through run(), which makes the real call and enters the same request in
 * m_ledger with the refusals the platform gave meanwhile. The wait methods then run the event loop
 * until deliveries, decoding and renewals have come to rest, and tell the ledger so. The
 * comparison methods read both sides afterwards and return differences as text, an empty list
 * meaning none. build() has to succeed before any of this, and a further build() starts from an
 * empty rig with a reset platform.
 */
#include "SharedSourceRig.h"

#include "EmptyPluginProject.h"
#include "ProxyTestSupport.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "PropertyId.h"
#include "Sim.h"
#include "SysConnectMonitor.h"

#include <Manager.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>

// An alarm model of the source, with a look at its update buffer.
class SharedSourceRig::Model : public AlarmsModel
{
public:
    // The constructor is private, so models are made here. The source is set in the model before
    // the model is added to it as a target; whatever the source does with a new target finds the
    // model bound already.
    static QSharedPointer<Model> create(const AlarmModelConfiguration& configuration,
                                        const QSharedPointer<AbstractAlarmSource>& source)
    {
        QSharedPointer<Model> model(new Model(configuration));
        model->m_source = source;
        source->addTarget(model);
        return model;
    }

    // The cast is unchecked. It holds because createModel() hands over nothing but
    // AlarmSourceOnline objects; a model on another kind of source must not be asked for it. The
    // reference is good as long as the model keeps m_source.
    AlarmSourceOnline& source() const { return *qSharedPointerCast<AlarmSourceOnline>(m_source); }

    // The lock makes the look at the buffer consistent, but the answer holds for that moment
    // alone. waitQuiet() therefore asks after deliveries and decoding are done, when nothing is on
    // its way that would fill the buffer again.
    bool bufferEmpty() const
    {
        QMutexLocker lock(&m_bufferMutex);
        return m_updateBuffer.isEmpty();
    }

private:
    explicit Model(const AlarmModelConfiguration& configuration) : AlarmsModel(configuration, nullptr) {}
};

namespace {
// The connection an alert query text asks for, as the ledger keys it; false for a text
// that is no live query of a system.
bool keyOfQuery(const QString& text, ScopeLedger::Key& key)
{
    // The patterns are compiled once and shared by later calls. From a text with REMOTE 'Sys2' and
    // _DP IN ('valve2', 'pump2') the first captures Sys2 and the second the quoted names between
    // the parentheses.
    static const QRegularExpression remote(QStringLiteral("REMOTE '([^']*)'"));
    static const QRegularExpression dps(QStringLiteral("_DP IN \\(([^)]*)\\)"));
    const QRegularExpressionMatch system = remote.match(text);
    // Time range queries are not live ones and must not count as connections of a model. A text
    // without a REMOTE part names no system that could be keyed. In both cases the key is left as
    // it was.
    if (text.contains(QLatin1String("TIMERANGE")) || !system.hasMatch())
        return false;
    key.system = SharedSourceRig::systemNumber(system.captured(1));
    key.dps.clear();
    const QRegularExpressionMatch listed = dps.match(text);
    if (listed.hasMatch()) {
        for (QString name : listed.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Blanks around the comma go first, so that the first and last characters are the
            // quotes that the next line cuts off: " 'pump2'" becomes 'pump2' and then pump2.
            name = name.trimmed();
            key.dps << name.mid(1, name.size() - 2);
        }
        // Keys are equal when their lists are equal element by element, and the ledger keeps its
        // lists sorted. Unsorted, the same two data points in another order would be taken for
        // another connection.
        key.dps.sort();
    }
    // An unknown system name gives number 0 and thereby false. The key has been written by then,
    // so a caller may use it after true alone.
    return key.system > 0;
}

// Gives "Sys2" for a whole system and "Sys2[pump2,valve2]" for a list, as fault reports print it.
QString textOf(const ScopeLedger::Key& key)
{
    return SharedSourceRig::systemName(key.system) + (key.dps.isEmpty() ? QString() : QLatin1Char('[') + key.dps.join(',') + QLatin1Char(']'));
}
} // namespace

// A request of the rig to a view, entered in the ledger with what the platform refused
// while it was served: when the request returns, with its result, or when a handler makes
// a request of its own meanwhile, before that one (handlers run once the request under
// way is served whole), without it.
class SharedSourceRig::Request
{
public:
    using Entry = std::function<ScopeLedger::Claim(const ScopeLedger::Answers&, ScopeLedger::Claim)>;

    // Notes how long the platform's logs of queries and refusals are, and its last delivery
    // number, before the call is made. What is logged beyond these marks belongs to this request,
    // so the object has to be constructed before the call and after any other request of the rig.
    Request(const QString& what, const Entry& entry)
        : m_what(what), m_entry(entry), m_textsFrom(sim::queryTexts().size()),
          m_refusedFrom(sim::refusedQueryTexts().size()), m_queuedBefore(sim::lastQueuedDelivery())
    {
    }

    const QString& what() const { return m_what; }

    // Enters the request once, with the result it gave (Either: not known yet); the
    // result it is to give.
    ScopeLedger::Claim enter(ScopeLedger::Claim given)
    {
        // A request is entered at most once. If a handler makes request B during request A, run()
        // enters A first with Either; when A returns, its own enter() call ends here with the
        // expectation found then. Without this the queries of B would be charged to A as well, and
        // A would change the ledger twice.
        if (m_entered)
            return m_expected;
        m_entered = true;
        const QStringList texts = sim::queryTexts().mid(m_textsFrom);
        QStringList refused = sim::refusedQueryTexts().mid(m_refusedFrom);
        ScopeLedger::Answers answers;
        // The two numbers bracket the deliveries queued during the request. Read at a later
        // moment, the upper one would take in answers to a handler's request too.
        answers.queuedBefore = m_queuedBefore;
        answers.lastQueued = sim::lastQueuedDelivery();
        answers.held = sim::heldCount() > 0;
        for (const QString& text : texts) {
            ScopeLedger::Key key;
            // One occurrence is taken per match, because the same text can be asked more than
            // once. With the query asked twice and refused once, the first counts as refused and
            // the second as served; contains() in its place would report two refusals.
            const bool wasRefused = refused.removeOne(text);
            if (!keyOfQuery(text, key))
                continue;
            if (wasRefused)
                answers.refused << key;
            // Served and refused queries are both noted here, whereas the ledger gets the refused
            // keys alone: it works out from its own rules what was to be asked.
            m_answers << textOf(key) + (wasRefused ? QStringLiteral(" refused") : QString());
        }
        m_expected = m_entry(answers, given);
        return m_expected;
    }
    // What the platform was asked, for fault reports.
    QString answers() const { return m_answers.isEmpty() ? QStringLiteral("nothing") : m_answers.join(QStringLiteral(", ")); }

private:
    QString m_what;
    Entry m_entry;
    int m_textsFrom;
    int m_refusedFrom;
    quint64 m_queuedBefore;
    bool m_entered = false;
    ScopeLedger::Claim m_expected = ScopeLedger::Claim::No;
    QStringList m_answers;
};

namespace {
// One half of an alert of the store, as the models should show it.
struct StoredHalf
{
    AlarmIdent ident;
    ScopeLedger::DataPoint dp;
    QString name;
    bool came = true;
    bool acknowledged = false;
    bool active = true;
    // A came half whose alert went: a view with one row per pair hides it.
    bool went = false;
};

// The store names elements with their system, the own one included.
int systemOf(const QString& dpe)
{
    // A name without a colon is taken as one of system 1, so "Sys:pump.a" and "pump.a" both give
    // 1, and "Sys3:valve3.b" gives 3.
    const int colon = dpe.indexOf(QLatin1Char(':'));
    return colon < 0 ? 1 : SharedSourceRig::systemNumber(dpe.left(colon));
}

// "Sys3:valve3.b" becomes (3, "valve3"), the form in which the ledger names data points. Without a
// dot, indexOf() gives -1 and left(-1) returns the whole string, so a bare data point name passes
// unchanged.
ScopeLedger::DataPoint dataPointOf(const QString& dpe)
{
    const int colon = dpe.indexOf(QLatin1Char(':'));
    const QString element = colon < 0 ? dpe : dpe.mid(colon + 1);
    return qMakePair(systemOf(dpe), element.left(element.indexOf(QLatin1Char('.'))));
}

// Elements of the own system without the system's name.
QString nameOf(const QString& dpe, const QDateTime& time)
{
    // "Sys:pump.a" at second 5 becomes "pump.a@5", while "Sys2:pump2.a" keeps its system. The
    // overload for alarm instances ends here too, so names from the store and from the models can
    // be compared as strings.
    const QString element = dpe.startsWith(QLatin1String("Sys:")) ? dpe.mid(4) : dpe;
    return element + QLatin1Char('@') + QString::number(time.toSecsSinceEpoch());
}

// Has to build an identity equal to the one the models give the same alert, since the comparisons
// look halves up by it. A difference in the attribute path, the time or the index would show as a
// lost and a ghost alarm at once.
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
    // Works in two passes. The first collects the halves and notes the partner each one names; the
    // second settles the pairs, because a partner may stand later in the list than the half that
    // names it.
    const QList<SimAlert> alerts = sim::alerts();
    QMap<AlarmIdent, StoredHalf> store;
    QMap<AlarmIdent, AlarmIdent> partners;
    for (const SimAlert& alert : alerts) {
        StoredHalf half;
        half.ident = identOf(alert.dpe, alert.time, alert.index);
        half.dp = dataPointOf(alert.dpe);
        half.name = nameOf(alert.dpe, alert.time);
        half.came = alert.attributes.value(QStringLiteral("_direction")).toBool();
        half.acknowledged = alert.attributes.value(QStringLiteral("_ack_state")).toInt() > 0;
        const AlarmIdent ident = half.ident;
        store.insert(ident, half);
        // A half without a partner has no valid time here, or one at the epoch; it is not entered
        // in partners and so stays active whether acknowledged or not.
        const QDateTime partner = alert.attributes.value(QStringLiteral("_partner")).toDateTime();
        if (partner.isValid() && partner.toSecsSinceEpoch() > 0)
            partners.insert(ident, identOf(alert.dpe, partner, alert.attributes.value(QStringLiteral("_partn_idx")).toInt()));
    }
    for (auto it = partners.constBegin(); it != partners.constEnd(); ++it) {
        const auto partner = store.constFind(it.value());
        // A partner that is named but not in the store settles nothing: the half is then neither
        // taken out nor marked as went.
        if (partner == store.constEnd())
            continue;
        // Each half is switched off in its own turn, by its own entry in partners. With the came
        // half of second 5 acknowledged and the went half of second 9 not, both stay active; once
        // both are, both entries clear their half.
        if (partner->acknowledged && store[it.key()].acknowledged)
            store[it.key()].active = false;
        // The mark goes to the came half alone. The went half is the one that remains visible in a
        // view with one row per pair.
        if (store[it.key()].came)
            store[it.key()].went = true;
    }
    return store;
}

// The differences of the alarms shown (or held) and the halves expected, "<what> <where>: <alarm>".
// Of the halves of a system left open (Either), all are shown or none.
void compare(const QString& where, const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& shown,
             const QMap<AlarmIdent, StoredHalf>& store,
             const std::function<ScopeLedger::Claim(const StoredHalf&)>& expected, QStringList& faults)
{
    // Per system left open: the halves shown and all of them.
    QMap<int, QPair<QStringList, QStringList>> open;
    // The first pass goes from the store to the rows and finds what is missing; the last one goes
    // from the rows to the store and finds what is too much or outdated. Neither direction would
    // notice the faults of the other.
    for (auto it = store.constBegin(); it != store.constEnd(); ++it) {
        const ScopeLedger::Claim claim = expected(it.value());
        if (claim == ScopeLedger::Claim::Yes && !shown.contains(it.key()))
            faults << QStringLiteral("LOST %1: %2").arg(where, it->name);
        if (claim != ScopeLedger::Claim::Either)
            continue;
        QPair<QStringList, QStringList>& halves = open[it->dp.first];
        halves.second << it->name;
        if (shown.contains(it.key()))
            halves.first << it->name;
    }
    for (auto it = open.constBegin(); it != open.constEnd(); ++it) {
        // Where a system is left open, no row and all rows are both right. Two halves shown of
        // three are a fault, since one connection serves them together.
        if (!it->first.isEmpty() && it->first.size() != it->second.size())
            faults << QStringLiteral("PART %1: of %2, served or not as a whole, it shows %3 of %4")
                          .arg(where, SharedSourceRig::systemName(it.key()), it->first.join(' '), it->second.join(' '));
    }
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it) {
        const auto half = store.constFind(it.key());
        // The check for the end has to stand first, as the iterator may not be read then. An
        // Either half passes: being shown is allowed, and its state is still compared below.
        if (half == store.constEnd() || expected(half.value()) == ScopeLedger::Claim::No) {
            faults << QStringLiteral("GHOST %1: %2").arg(where, nameOf(it.value()));
            continue;
        }
        const bool acknowledged = it.value()->getProperty(PropertyId::AckState, Qt::EditRole, false).toInt() > 0;
        // Being shown is not enough: direction and acknowledgement must match the store as well,
        // which catches an alarm whose later change never reached the row.
        if (it.value()->getDirection() != half->came || acknowledged != half->acknowledged) {
            faults << QStringLiteral("STALE %1: %2 shows %3%4, the store holds %5%6")
                          .arg(where, half->name, it.value()->getDirection() ? "came" : "went",
                               acknowledged ? " acknowledged" : "", half->came ? "came" : "went",
                               half->acknowledged ? " acknowledged" : "");
        }
    }
}

// Reads top level rows, so it suits a flat proxy; grouped views are read through filtering(). The
// map holds one entry per identity, so an alarm standing in two rows appears once, and
// checkCounts() finds such a double through rowCount().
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

// The names of the alarms under the groups of a grouped view, one for each row (an
// alarm shown twice is named twice).
QStringList leafNamesOf(const AlarmsProxyModel& view, const QModelIndex& parent)
{
    // A row with an alarm is a leaf, a row without one is a group and is searched in turn. A list
    // is used because a map would hide an alarm standing in two groups.
    QStringList leaves;
    for (int row = 0; row < view.rowCount(parent); ++row) {
        const QModelIndex index = view.index(row, 0, parent);
        const QSharedPointer<AlarmInstance> alarm = view.getAlarmAtRow(index);
        if (alarm)
            leaves << nameOf(alarm);
        else
            leaves << leafNamesOf(view, index);
    }
    return leaves;
}

QStringList names(const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms)
{
    QStringList result;
    for (const QSharedPointer<AlarmInstance>& alarm : alarms)
        result << nameOf(alarm);
    // The map is ordered by identity, not by name; sorting makes lists from different origins
    // comparable.
    result.sort();
    return result;
}

// The data points of a ledger's list as a list names them.
QStringList listNames(const QList<ScopeLedger::DataPoint>& dps)
{
    QStringList listed;
    for (const ScopeLedger::DataPoint& dp : dps)
        listed << (dp.first == 1 ? dp.second : SharedSourceRig::systemName(dp.first) + QLatin1Char(':') + dp.second);
    // The ledger sorts by system number first, a view's names are sorted as text. (1, pump) comes
    // before (2, valve2) in the ledger, but "Sys2:valve2" comes before "pump" as text, so the
    // names are sorted again.
    listed.sort();
    return listed;
}

QList<ScopeLedger::DataPoint> ledgerList(const QStringList& dps)
{
    QList<ScopeLedger::DataPoint> list;
    for (const QString& dp : dps)
        list << SharedSourceRig::ledgerDataPoint(dp);
    return list;
}

// The order matters: watchCounts() reads the total at index 0 and the filtered count at index 1.
const QStringList FooterNames{QStringLiteral("total_alarms_count"), QStringLiteral("filtered_alarms_count")};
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

int SharedSourceRig::systemNumber(const QString& name)
{
    if (name == QLatin1String("Sys"))
        return 1;
    // "Sys3" gives 3. Text that does not start with Sys, or has no number after it, gives 0, which
    // stands for no system.
    return name.startsWith(QLatin1String("Sys")) ? name.mid(3).toInt() : 0;
}

QString SharedSourceRig::dataPoint(int system, int dataPoint)
{
    // Index 0 is the pump and any other index the valve. Outside system 1 the number appears
    // twice, in the system and in the name: (2, 1) gives "Sys2:valve2". build() names the
    // simulated data points by the same scheme.
    const QString name = dataPoint == 0 ? QStringLiteral("pump") : QStringLiteral("valve");
    if (system == 1)
        return name;
    return QStringLiteral("Sys%1:%2%1").arg(QString::number(system), name);
}

QString SharedSourceRig::element(int system, const QString& name, int dataPoint)
{
    return SharedSourceRig::dataPoint(system, dataPoint) + QLatin1Char('.') + name;
}

ScopeLedger::DataPoint SharedSourceRig::ledgerDataPoint(const QString& name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return qMakePair(1, name);
    return qMakePair(systemNumber(name.left(colon)), name.mid(colon + 1));
}

bool SharedSourceRig::build(const QList<int>& blockingTimes, const QList<ViewSetup>& views, QString& error,
                            QAbstractItemModelTester::FailureReportingMode reporting, bool testModels,
                            int secondSourceFrom)
{
    // The views, models and sources of an earlier build go before the platform under them is
    // reset. blockingTimes has one entry per model and must not be empty, because the first source
    // takes its configuration from the first entry; secondSourceFrom is negative for a single
    // source, else a valid model index.
    tearDown();
    static EmptyPluginProject project;
    sim::reset();
    bool built = project.install() &&
                 sim::addType(QStringLiteral("T"), {{QStringLiteral("a"), INTEGER_VAR},
                                                    {QStringLiteral("b"), INTEGER_VAR},
                                                    {QStringLiteral("c"), INTEGER_VAR}}) != 0;
    for (int system = 1; built && system <= systemCount(); ++system) {
        // The loop condition lets a round begin only while built is true, so this assignment
        // cannot cover an earlier failure.
        built = sim::addSystem(static_cast<SystemNumType>(system), systemName(system), system == 1);
        for (const char* dp : {"pump", "valve"}) {
            const QString name = system == 1 ? QString::fromLatin1(dp) : QString::fromLatin1(dp) + QString::number(system);
            built = built && sim::addDp(name, QStringLiteral("T"), static_cast<SystemNumType>(system)) != 0;
        }
    }
    // Every system is connected, as the platform's list of connected systems says.
    built = built && sim::setConnectedSystems({1, 2, 3, 4});
    if (!built) {
        error = QStringLiteral("the simulated plant could not be built");
        return false;
    }
    // The system monitor follows that list, as on a screen: the sources hear of a system's
    // return from it. It is made once for the program and follows the list of every reset
    // platform anew. A failed renewal is tried again soon.
    const bool monitorRuns = SysConnectMonitor::getRunningInstance() != nullptr;
    SysConnectMonitor* monitor = SysConnectMonitor::getInstance(&m_log);
    // Whether a monitor ran already has to be asked before getInstance(), which would make one. A
    // monitor from an earlier build is still tied to the platform before its reset and has to be
    // connected to the list again.
    if (monitorRuns)
        monitor->connectToSystemList();
    // The ledger gets the same number of retries in reset() below. If the two differed, it would
    // expect renewals to end too early or too late and report faults that are none.
    AlarmSourceOnline::setRenewalRetries(renewalRetries(), 20);

    // The sources, registered as the registry would, so that every view binds its model.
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
    m_source.reset(new AlarmSourceOnline(configurations.first().m_modelConfig.m_sourceConfig, QueryFilterParams()));
    // The registry takes weak references, so it does not keep a source alive. The rig's pointers
    // and the models do, and the entry expires when they are gone.
    AbstractAlarmSource::getAllInstances().append(qSharedPointerCast<AbstractAlarmSource>(m_source).toWeakRef());
    if (secondSourceFrom >= 0) {
        m_secondSource.reset(
            new AlarmSourceOnline(configurations.at(secondSourceFrom).m_modelConfig.m_sourceConfig, QueryFilterParams()));
        AbstractAlarmSource::getAllInstances().append(qSharedPointerCast<AbstractAlarmSource>(m_secondSource).toWeakRef());
    }
    // These members are set before the models are made, because createModel() reads the
    // configurations, the second source's first model, the test flag and the reporting mode from
    // them.
    m_configurations = configurations;
    m_secondSourceFrom = secondSourceFrom;
    m_testModels = testModels;
    m_reporting = reporting;
    QList<int> sources;
    for (int index = 0; index < configurations.size(); ++index) {
        m_models << createModel(index);
        sources << sourceIndexOf(index);
    }
    m_viewSetups = views;
    QList<int> modelOfViews;
    for (int index = 0; index < views.size(); ++index) {
        modelOfViews << views.at(index).model;
        ChainProxy* view = new ChainProxy(configurations.at(views.at(index).model), nullptr);
        m_views << view;
        // The tester is a child of the view and goes with it. The view itself has no parent;
        // m_views owns it until tearDown() or replaceView() deletes it.
        new QAbstractItemModelTester(view, reporting, view);
        // The view looked its model up by configuration. If that search ended at another model,
        // later requests would be entered for the wrong one in the ledger, so the build fails
        // here.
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
    // The monitor hears the list of connected systems before anything is asked: until
    // then it shows every other system down.
    if (!sim::waitForIdle()) {
        error = QStringLiteral("the list of connected systems was not delivered");
        return false;
    }
    // The ledger starts only now, after the first delivery of connected systems, and with nothing
    // asked yet, which is the state reset() assumes.
    m_ledger.reset(sources, modelOfViews, renewalRetries());
    m_countFaults.clear();
    m_requestFaults.clear();
    // Messages and count faults from the time of building are left out of later reports: the
    // faults are cleared and the reading position is set to the end of the log.
    m_checkedMessages = m_log.messages().size();
    return true;
}

int SharedSourceRig::sourceIndexOf(int model) const
{
    // With secondSourceFrom 2 and four models, models 0 and 1 are on source 0 and models 2 and 3
    // on source 1. The ledger uses the same indices, so connections are counted as shared within
    // one source only.
    return m_secondSourceFrom >= 0 && model >= m_secondSourceFrom ? 1 : 0;
}

QSharedPointer<AlarmSourceOnline> SharedSourceRig::sourceOfModel(int index) const
{
    return sourceIndexOf(index) == 1 ? m_secondSource : m_source;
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
    // The view is also the context object of both connections, so they end with it and a replaced
    // view reports nothing under its old index. A count is judged at the moment it is announced,
    // when a passing mismatch would be visible on a screen; a check after things have settled
    // would miss it.
    ChainProxy* view = m_views.at(index);
    // What a screen reports to the panel at each of these moments.
    QObject::connect(view, &AlarmsProxyModel::footerDataChanged, view, [this, index](const QVariantMap& footer) {
        // A footer may come without these entries; read regardless, the missing values would count
        // as 0.
        if (!footer.contains(FooterNames.at(0)))
            return;
        const int total = footer.value(FooterNames.at(0)).toInt();
        const int filtered = footer.value(FooterNames.at(1)).toInt();
        if (filtered > total)
            m_countFaults << QStringLiteral("COUNT view %1: the footer says %2 filtered of %3").arg(index).arg(filtered).arg(total);
    });
    QObject::connect(view, &AlarmsProxyModel::statsChanged, view, [this, index, view] {
        const int total = view->getTotalAlarmsCount();
        const int filtered = view->getAlarmsCount();
        if (filtered > total)
            m_countFaults << QStringLiteral("COUNT view %1: the statistics say %2 filtered of %3").arg(index).arg(filtered).arg(total);
    });
    // Asked for after the handlers are connected, so that a footer sent in answer to this call is
    // checked too.
    view->viewFooterUpdated(FooterNames);
}

void SharedSourceRig::tearDown()
{
    // Users go before what they use: views, then models, then sources. A second call finds empty
    // lists and null pointers and does nothing, so build() and the destructor can both call it.
    // The ledger and the collected faults stay until the next build.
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
    // A grouped view presents groups, and the flat alarm rows are in its inner proxy. Comparisons
    // and scope checks need those rows, so they come through here; without an inner proxy the view
    // is flat itself.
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
    // This is the first source even when a second one exists; sourceOf() gives the source a
    // certain model is on.
    return *m_source;
}

AlarmSourceOnline& SharedSourceRig::sourceOf(int model) const
{
    return m_models.at(model)->source();
}

// ---- requests ---------------------------------------------------------------------------------

template <typename Call>
bool SharedSourceRig::run(Request& request, bool hasResult, const Call& call)
{
    // A request made by a handler: the one under way was served whole before. Before the
    // outermost one, the ledger hears what the platform has delivered so far.
    if (!m_requests.isEmpty())
        m_requests.last()->enter(ScopeLedger::Claim::Either);
    else
        m_ledger.delivered(sim::lastDelivery(), false);
    // The requests form a stack: the call below may emit signals whose handlers come back into
    // run(), and these find the outer request as the last entry. The list holds pointers to
    // objects of the callers, so the entry has to go as soon as the call returns.
    m_requests << &request;
    const bool result = call();
    m_requests.removeOne(&request);
    // If a handler entered the request already, the result given here is not used and the earlier
    // expectation comes back. Otherwise the ledger applies the request now, after the real call,
    // with the complete list of refusals.
    const ScopeLedger::Claim expected = request.enter(result ? ScopeLedger::Claim::Yes : ScopeLedger::Claim::No);
    if (hasResult && expected != ScopeLedger::Claim::Either && result != (expected == ScopeLedger::Claim::Yes))
        m_requestFaults << QStringLiteral("RESULT %1 answered %2; the platform's answers (%3) make it %4")
                               .arg(request.what())
                               .arg(result)
                               .arg(request.answers())
                               .arg(expected == ScopeLedger::Claim::Yes);
    return result;
}

bool SharedSourceRig::askSystem(int index, int system)
{
    Request request(QStringLiteral("view %1's request for %2").arg(index).arg(systemName(system)),
                    [this, index, system](const ScopeLedger::Answers& answers, ScopeLedger::Claim given) {
                        return m_ledger.askSystem(index, system, answers, given);
                    });
    // The result is held against the ledger: if the platform refused a new wish and the view still
    // answers true, run() notes a RESULT fault.
    return run(request, true,
               [this, index, system] { return view(index).connectToSystem(systemName(system)); });
}

bool SharedSourceRig::giveUpSystem(int index, int system)
{
    Request request(QStringLiteral("view %1 giving %2 up").arg(index).arg(systemName(system)),
                    [this, index, system](const ScopeLedger::Answers&, ScopeLedger::Claim) {
                        m_ledger.giveUpSystem(index, system);
                        return ScopeLedger::Claim::Yes;
                    });
    // The ledger makes no statement about this result, hence false for hasResult. What is checked
    // is the effect, namely whether the view still counts the system afterwards.
    const bool result = run(request, false,
                            [this, index, system] { return view(index).disconnectFromSystem(systemName(system)); });
    // Unless a handler asked for it again meanwhile, a system given up is not counted.
    if (!m_ledger.wanted(index).contains(system) && view(index).isSystemConnected(systemName(system)))
        m_requestFaults << QStringLiteral("RESULT view %1 gave %2 up and counts it as connected").arg(index).arg(systemName(system));
    return result;
}

bool SharedSourceRig::askList(int index, const QStringList& dps)
{
    Request request(QStringLiteral("view %1's request for the list [%2]").arg(index).arg(dps.join(QLatin1Char(','))),
                    [this, index, dps](const ScopeLedger::Answers& answers, ScopeLedger::Claim given) {
                        return m_ledger.askList(index, ledgerList(dps), answers, given);
                    });
    return run(request, true, [this, index, dps] { return view(index).connectToDps(dps); });
}

bool SharedSourceRig::leaveList(int index)
{
    Request request(QStringLiteral("view %1 leaving its list").arg(index), [this, index](const ScopeLedger::Answers&, ScopeLedger::Claim) {
        m_ledger.leaveList(index);
        return ScopeLedger::Claim::Yes;
    });
    // The entry answers Yes whatever the state, so leaving a list must succeed, and a false from
    // the view becomes a RESULT fault.
    return run(request, true, [this, index] { return view(index).disconnectFromDps(); });
}

void SharedSourceRig::renew(int index)
{
    // The counter runs through the whole program, so the parameters differ from those of any
    // earlier call. They belong to the source, which is why the ledger renews by source and not by
    // view.
    static int renewals = 0;
    const int source = sourceIndexOf(modelOfView(index));
    Request request(QStringLiteral("the renewal of view %1's source").arg(index),
                    [this, source](const ScopeLedger::Answers& answers, ScopeLedger::Claim) {
                        m_ledger.renew(source, answers);
                        return ScopeLedger::Claim::Yes;
                    });
    run(request, false, [this, index] {
        view(index).setQueryFilterParams(QStringLiteral("renewal"), {QString::number(++renewals)});
        return true;
    });
}

bool SharedSourceRig::lose(int system)
{
    // Read before the loss, so that the errors the loss queues are numbered after it and up to the
    // notice. No view asks for this, so the ledger is told directly and not through a Request.
    const quint64 from = sim::lastQueuedDelivery();
    const bool lost = sim::disconnectSystem(static_cast<SystemNumType>(system));
    // The platform's notice of the loss is the last delivery it queued, after the errors
    // of the system's connections: the monitor hears of the loss once it is delivered.
    m_ledger.lose(system, from, sim::lastQueuedDelivery());
    return lost;
}

bool SharedSourceRig::back(int system)
{
    // The platform tells of the return after everything it sent before, answers held
    // back included (the loss's errors, the errors of what was asked meanwhile): those
    // arrive before anybody hears of it, and are decoded when they are decoded.
    releaseHeldAnswers();
    const bool back = sim::reconnectSystem(static_cast<SystemNumType>(system));
    m_ledger.back(system, sim::lastQueuedDelivery());
    Manager::dispatch(0);
    // One dispatch need not empty the queue. The ledger hears that everything arrived only if
    // nothing is pending or held back; else it learns the number reached.
    m_ledger.delivered(sim::lastDelivery(), sim::pendingCount() == 0 && sim::heldCount() == 0);
    return back;
}

void SharedSourceRig::reconnectViews(int system, const QList<int>& views, bool allFirst)
{
    const QString name = systemName(system);
    // The screen gives the system up, forgets its wish and then decides it anew.
    const auto giveUp = [this, &name, system](int index) {
        giveUpSystem(index, system);
        filtering(index).setAutoConnection(name, SystemConnectionsControl::NotSet);
    };
    // The two orders put different strain on a shared connection. For views 0 and 1, allFirst runs
    // give up 0, give up 1, ask 0, ask 1, so for a moment neither wants the system; otherwise it
    // is give up 0, ask 0, give up 1, ask 1, and the other view wants it throughout.
    if (allFirst) {
        for (int index : views)
            giveUp(index);
        for (int index : views)
            askSystem(index, system);
        return;
    }
    for (int index : views) {
        giveUp(index);
        askSystem(index, system);
    }
}

bool SharedSourceRig::applySettings(int index, bool grouped, bool singleRowPerPair, QString& error)
{
    ChainProxy& proxy = view(index);
    const GroupingAlarmsProxyModel* before = proxy.groupingModel();
    const QStringList rules = grouped ? QStringList{QStringLiteral("Priority")} : QStringList();
    if (!proxy.applyUserSettings(GroupingTestSupport::groupedSettings(&m_log, rules, singleRowPerPair), error))
        return false;
    // Told to the ledger only after the view accepted the settings; after a failure both keep the
    // former way of showing pairs.
    m_ledger.setPairs(index, singleRowPerPair);
    GroupingAlarmsProxyModel* after = proxy.groupingModel();
    // A grouping model that stayed in place has its tester already. The former pointer is only
    // compared and not followed, since applying settings may have deleted its object.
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
    // Found out before the view is deleted. A model with other views has to survive the change;
    // one without them is made anew, as the ledger expects.
    const bool alone = aloneOnModel(index);
    Request request(QStringLiteral("view %1 closing").arg(index), [this, index](const ScopeLedger::Answers&, ScopeLedger::Claim) {
        m_ledger.replaceView(index);
        return ScopeLedger::Claim::Yes;
    });
    run(request, false, [this, index, alone, modelIndex] {
        delete m_views.at(index);
        // Set to null because the deletion can lead to further calls while the slot is still
        // empty, and so that tearDown() would not delete the view a second time.
        m_views[index] = nullptr;
        if (alone) {
            // The rig's reference is dropped first, so the old model can go before its successor
            // is added to the source. A plain assignment would create the new one while the old
            // one still lives.
            m_models[modelIndex].reset();
            m_models[modelIndex] = createModel(modelIndex);
        }
        return true;
    });
    // The successor gets the plain model configuration, without the grouping or pair settings of
    // the view it replaces, and asks for nothing by being made here.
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
    Request away(QStringLiteral("view %1 going to the value archive").arg(index), [this, index](const ScopeLedger::Answers&, ScopeLedger::Claim) {
        m_ledger.leaveModel(index);
        return ScopeLedger::Claim::Yes;
    });
    run(away, false, [&proxy, alone, modelIndex, this] {
        proxy.setSourceMode(Constants::ArchiveValarch);
        // Only after the view has turned to the archive is the rig's reference released, so the
        // model goes as part of the request that the ledger enters as leaving it.
        if (alone)
            m_models[modelIndex].reset();
        return true;
    });
    if (proxy.getSourceMode() != Constants::ArchiveValarch) {
        error = QStringLiteral("view %1 did not go to the value archive").arg(index);
        return false;
    }
    // Answers come for the live models while the view is away.
    const bool delivered = waitDelivered();
    // Made before the error is returned: other methods follow the pointers in m_models without a
    // check, so no null entry may stay behind.
    if (alone)
        m_models[modelIndex] = createModel(modelIndex);
    if (!delivered) {
        error = QStringLiteral("the answers were not delivered");
        return false;
    }
    Request back(QStringLiteral("view %1 coming back to live alarms").arg(index),
                 [this, index](const ScopeLedger::Answers& answers, ScopeLedger::Claim) {
                     m_ledger.returnToModel(index, answers);
                     return ScopeLedger::Claim::Yes;
                 });
    run(back, false, [&proxy, refused, refusedAfter] {
        // Refusals are armed inside the call, so they meet the requests of the coming back and
        // none made before it. The call with 0 afterwards clears what was not used up, also
        // refusals that a caller had armed earlier.
        if (refused > 0)
            sim::refuseRequests(refused, refusedAfter);
        proxy.setSourceMode(Constants::Online);
        sim::refuseRequests(0);
        return true;
    });
    const QSharedPointer<AlarmsModel> live = m_models.at(modelIndex);
    // The view and its inner proxy each keep a model; both have to have come back to the one in
    // the rig's list.
    if (proxy.getAlarmsModel() != live || filtering(index).getAlarmsModel() != live) {
        error = QStringLiteral("view %1 came back to another model").arg(index);
        return false;
    }
    return true;
}

QSharedPointer<SharedSourceRig::HandlerRequest> SharedSourceRig::requestFromHandler(int index, bool onSourceState,
                                                                                   const std::function<bool()>& request)
{
    const QSharedPointer<HandlerRequest> made(new HandlerRequest);
    // The handler needs the connection in order to end it, but the connection exists only once
    // connect() has returned. The shared object is captured empty and filled below.
    const QSharedPointer<QMetaObject::Connection> connection(new QMetaObject::Connection);
    const auto handler = [this, made, connection, request] {
        // Disconnected before anything else, so the handler runs once even if its own request
        // emits the same signal again.
        QObject::disconnect(*connection);
        made->made = true;
        // The request under way was served whole: it is entered before the claims are read.
        if (!m_requests.isEmpty())
            m_requests.last()->enter(ScopeLedger::Claim::Either);
        // The claims are read before the handler's own request changes them. They show whether a
        // listener sees a consistent state at the moment of the signal. The caller reads them from
        // the returned object after made has become true.
        made->claimsOnEntry = checkClaims();
        made->result = request();
    };
    ChainProxy* proxy = m_views.at(index);
    *connection = onSourceState ? QObject::connect(proxy, &AlarmsProxyModel::sourceStateChanged, proxy, handler)
                                : QObject::connect(proxy, &AlarmsProxyModel::connectedSystemsChanged, proxy, handler);
    return made;
}

bool SharedSourceRig::connectionsMatchThePlatform() const
{
    const QPair<int, int> needed = m_ledger.connectionCount();
    const int held = sim::queryConnectionCount();
    // The bounds are equal unless the ledger leaves a renewal open; then any number between them
    // is accepted.
    return held >= needed.first && held <= needed.second;
}

// ---- quiet points -----------------------------------------------------------------------------

bool SharedSourceRig::decodingDone()
{
    for (const QWeakPointer<AbstractAlarmSource>& instance : AbstractAlarmSource::getAllInstances()) {
        const QSharedPointer<AbstractAlarmSource> source = instance.toStrongRef();
        // The registry can hold expired entries and sources of another kind. Both give a null
        // pointer here and are passed over.
        const auto* project = dynamic_cast<const AlarmSourceProject*>(source.data());
        if (project && project->resultsOnTheirWay() > 0)
            return false;
    }
    return true;
}

void SharedSourceRig::beforeEvents()
{
    // Deliveries come first: the ledger must know which changes of systems were heard before it is
    // told that the sources handle them.
    m_ledger.delivered(sim::lastDelivery(), false);
    m_ledger.eventsProcessed(sim::refusalsLeft());
}

void SharedSourceRig::releaseHeldAnswers()
{
    // The numbers before and after the release bracket the answers it queued. If it queued
    // nothing, the range is empty.
    const quint64 from = sim::lastQueuedDelivery();
    sim::releaseHeldAnswers();
    m_ledger.released(from, sim::lastQueuedDelivery());
}

bool SharedSourceRig::renewalsWaiting() const
{
    // Without a second source its pointer is null and is skipped.
    for (const QSharedPointer<AlarmSourceOnline>& source : {m_source, m_secondSource}) {
        if (source && source->isRenewalScheduled())
            return true;
    }
    return false;
}

bool SharedSourceRig::waitQuiet(int timeoutMs)
{
    beforeEvents();
    // The refusals armed when the sources begin to try their renewals.
    const int refusals = sim::refusalsLeft();
    // Read before the loop runs, like the refusals above, because the renewals tried while waiting
    // use both numbers up and settle() needs those from the beginning.
    const int before = sim::requestsBeforeRefusals();
    // Holding is switched off for the whole wait. Otherwise answers to renewals made meanwhile
    // would be held back again, and the condition that nothing is held would not come true before
    // the deadline.
    sim::holdAnswers(false);
    releaseHeldAnswers();
    const auto idle = [this] {
        return sim::pendingCount() == 0 && sim::heldCount() == 0 && decodingDone() && !renewalsWaiting();
    };
    const auto quiet = [this, &idle] {
        if (!idle())
            return false;
        // What the views follow up later.
        QCoreApplication::sendPostedEvents();
        // The posted events may have led to new requests or decoding, so an idle state seen before
        // them is not enough.
        if (!idle())
            return false;
        // Arrived alarms can still wait in a model's update buffer; rows compared now would lack
        // them.
        for (const QSharedPointer<Model>& model : qAsConst(m_models)) {
            if (!model->bufferEmpty())
                return false;
        }
        return true;
    };
    const QDeadlineTimer deadline(timeoutMs);
    while (!quiet()) {
        // On a timeout the ledger is not told that things settled, so its expectations are those
        // of an unfinished run and comparisons after a false result prove nothing.
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
    // Everything arrived, and the sources tried what they meant to renew.
    m_ledger.delivered(sim::lastDelivery(), true);
    m_ledger.settle(refusals, before, true);
    return true;
}

bool SharedSourceRig::waitDelivered(int timeoutMs)
{
    beforeEvents();
    const int refusals = sim::refusalsLeft();
    const int before = sim::requestsBeforeRefusals();
    // Unlike waitQuiet(), this leaves held answers held and does not wait for the models' buffers.
    // It is for moments in the middle of a scenario, such as a view being away.
    const auto done = [this] { return sim::pendingCount() == 0 && decodingDone() && !renewalsWaiting(); };
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QCoreApplication::sendPostedEvents();
        if (done()) {
            QCoreApplication::sendPostedEvents();
            if (done())
                break;
        }
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
    // What is held back has not arrived; the sources tried what they meant to renew.
    const bool all = sim::heldCount() == 0;
    // With answers still held, the ledger may take neither the deliveries as complete nor the
    // first answers as arrived, so both calls get the same flag.
    m_ledger.delivered(sim::lastDelivery(), all);
    m_ledger.settle(refusals, before, all);
    return true;
}

void SharedSourceRig::turnEventLoop()
{
    beforeEvents();
    QCoreApplication::processEvents();
    // The deliveries of this pass are told after it. In this order a loss or return heard during
    // the pass does not yet count as handled by the sources.
    m_ledger.eventsProcessed();
    m_ledger.delivered(sim::lastDelivery(), false);
}

// ---- comparisons ------------------------------------------------------------------------------

QStringList SharedSourceRig::compareWithStore() const
{
    const QMap<AlarmIdent, StoredHalf> store = readStore();
    QStringList faults;
    for (int index = 0; index < m_models.size(); ++index) {
        const Model& model = *m_models.at(index);
        const auto expected = [this, index](const StoredHalf& half) {
            // A half that is no longer active must be in no model, whatever its connection serves;
            // for the others the ledger decides.
            return half.active ? m_ledger.holds(index, half.dp) : ScopeLedger::Claim::No;
        };
        const QMap<AlarmIdent, QSharedPointer<AlarmInstance>> rows = rowsOf(model);
        for (int row = 0; row < model.rowCount(); ++row) {
            // An alarm carries its own row number, which has to follow insertions and removals.
            // Here it is held against the position the alarm is found at.
            if (model.getAlarmAtRow(row)->getRow() != row)
                faults << QStringLiteral("ROWS model %1: the alarm of row %2 has row number %3")
                              .arg(index).arg(row).arg(model.getAlarmAtRow(row)->getRow());
        }
        const int before = faults.size();
        compare(QStringLiteral("model %1").arg(index), rows, store, expected, faults);
        // The ledger's view of the model is added only if the comparison above found something, to
        // tell which connection the expectation came from.
        if (faults.size() != before)
            faults << QStringLiteral("LEDGER model %1: %2").arg(index).arg(m_ledger.describe(index));
        // Rows are gathered by identity, so an alarm held without a row, or one standing twice,
        // makes the two sizes differ.
        if (model.getAlarmMap().size() != rows.size())
            faults << QStringLiteral("ROWS model %1: %2 alarms held in %3 rows")
                          .arg(index).arg(model.getAlarmMap().size()).arg(rows.size());
    }
    for (int index = 0; index < m_views.size(); ++index) {
        const AlarmsProxyModel& proxy = filtering(index);
        compare(QStringLiteral("view %1").arg(index), rowsOf(proxy), store,
                [this, index](const StoredHalf& half) { return shows(index, half.dp, half.active, half.went); }, faults);
        const ChainProxy& view = *m_views.at(index);
        if (view.groupingModel()) {
            // The groups hold the alarms the inner proxy shows.
            QStringList grouped = leafNamesOf(view, QModelIndex());
            grouped.sort();
            // Both lists are sorted and doubles are kept, so an alarm missing from the groups and
            // one placed in two groups are both found.
            if (grouped != names(rowsOf(proxy)))
                faults << QStringLiteral("GROUPS view %1: groups %2 and shows %3")
                              .arg(index).arg(grouped.join(' '), names(rowsOf(proxy)).join(' '));
            // A grouping built afresh makes the same groups.
            const QString tree = GroupingTestSupport::tree(view, true);
            const QString fresh = GroupingTestSupport::freshTree(view);
            if (tree != fresh)
                faults << QStringLiteral("GROUPS view %1: groups %2, its alarms group %3").arg(index).arg(tree, fresh);
        }
    }
    faults += checkClaims();
    return faults;
}

ScopeLedger::Claim SharedSourceRig::shows(int view, const ScopeLedger::DataPoint& dp, bool active, bool went) const
{
    // Take a pair whose came half alone is acknowledged: both halves are active and the came half
    // is marked went. A view with one row per pair shows the went half only, another view shows
    // both.
    if (!active || (m_ledger.pairs(view) && went))
        return ScopeLedger::Claim::No;
    return m_ledger.shows(view, dp);
}

QStringList SharedSourceRig::checkClaims() const
{
    // Compares what views and models say of themselves, without looking at alarm rows, so it can
    // also run inside a signal handler while answers are still under way.
    QStringList faults;
    // Either differs from neither answer, so what the rules leave open is not reported.
    const auto differs = [](ScopeLedger::Claim claim, bool claimed) {
        return (claim == ScopeLedger::Claim::Yes && !claimed) || (claim == ScopeLedger::Claim::No && claimed);
    };
    for (int index = 0; index < m_views.size(); ++index) {
        const AlarmsProxyModel& proxy = filtering(index);
        if (view(index).isConnectedToDps() != proxy.isConnectedToDps())
            faults << QStringLiteral("CLAIM view %1: the view and its inner proxy disagree about the data point list").arg(index);
        const QStringList list = listNames(m_ledger.list(index));
        QStringList claimed = proxy.getConnectedDpNames();
        claimed.sort();
        if (proxy.isConnectedToDps() != m_ledger.isOnList(index) || claimed != list)
            faults << QStringLiteral("CLAIM view %1: it is on the list [%2], it asked for [%3]")
                          .arg(index)
                          .arg(proxy.isConnectedToDps() ? claimed.join(QLatin1Char(',')) : QStringLiteral("none"),
                               m_ledger.isOnList(index) ? list.join(QLatin1Char(',')) : QStringLiteral("none"));
        QStringList wanted;
        for (int system : m_ledger.wanted(index))
            wanted << systemName(system);
        // The ledger gives numbers in ascending order and the comparison below is element by
        // element, so the names are brought into text order, which the view's own list has to have
        // as well.
        wanted.sort();
        if (proxy.getWantedSystems() != wanted)
            faults << QStringLiteral("CLAIM view %1: it wants [%2], it asked for [%3]")
                          .arg(index).arg(proxy.getWantedSystems().join(' '), wanted.join(' '));
        for (int system = 1; system <= systemCount(); ++system) {
            const bool counted = proxy.isSystemConnected(systemName(system));
            if (differs(m_ledger.viewCountsConnected(index, system), counted))
                faults << QStringLiteral("CLAIM view %1: it %2 %3 as connected")
                              .arg(index).arg(counted ? "counts" : "does not count", systemName(system));
        }
    }
    for (int index = 0; index < m_models.size(); ++index) {
        for (int system = 1; system <= systemCount(); ++system) {
            const bool counted = m_models.at(index)->isSystemConnected(systemName(system));
            if (differs(m_ledger.modelCountsConnected(index, system), counted))
                faults << QStringLiteral("CLAIM model %1: it %2 %3 as connected (%4)")
                              .arg(index)
                              .arg(counted ? "counts" : "does not count", systemName(system), m_ledger.describe(index));
        }
    }
    // The platform's count covers the connections of both sources, so a surplus cannot be laid to
    // one model; the report describes them all.
    if (!connectionsMatchThePlatform()) {
        const QPair<int, int> needed = m_ledger.connectionCount();
        QStringList models;
        for (int index = 0; index < m_models.size(); ++index)
            models << QStringLiteral("model %1: %2").arg(index).arg(m_ledger.describe(index));
        faults << QStringLiteral("CONNECTIONS: the platform holds %1 alert query connections, the models need %2 (%3)")
                      .arg(sim::queryConnectionCount())
                      .arg(needed.first == needed.second ? QString::number(needed.first)
                                                         : QStringLiteral("%1 to %2").arg(needed.first).arg(needed.second),
                           models.join(QStringLiteral("; ")));
    }
    return faults;
}

QStringList SharedSourceRig::checkCounts(bool quiet) const
{
    // Before things are quiet the store may be ahead of the views. Then the counts are only held
    // against the view's own rows; with quiet set they are held against the store.
    const QMap<AlarmIdent, StoredHalf> store = quiet ? readStore() : QMap<AlarmIdent, StoredHalf>();
    QStringList faults;
    for (int index = 0; index < m_views.size(); ++index) {
        const ChainProxy& view = *m_views.at(index);
        const int total = view.getTotalAlarmsCount();
        const int filtered = view.getAlarmsCount();
        const int rows = filtering(index).rowCount();
        // Without any filter the view shows every alarm of its scope.
        int expected = rows;
        if (quiet) {
            // What is left open counts as it is shown (its showing is checked with the rows).
            const QMap<AlarmIdent, QSharedPointer<AlarmInstance>> shown = rowsOf(filtering(index));
            expected = 0;
            for (auto half = store.constBegin(); half != store.constEnd(); ++half) {
                const ScopeLedger::Claim claim = shows(index, half->dp, half->active, half->went);
                // If two halves are left open and the view shows both, both count; if it shows
                // neither, neither does. Total, filtered count and rows must then agree on one
                // number.
                if (claim == ScopeLedger::Claim::Yes || (claim == ScopeLedger::Claim::Either && shown.contains(half.key())))
                    ++expected;
            }
        }
        if (total != expected || filtered != expected || rows != filtered)
            faults << QStringLiteral("COUNT view %1: %2 filtered of %3 in %4 rows; it is to show %5")
                          .arg(index).arg(filtered).arg(total).arg(rows).arg(expected);
    }
    return faults;
}

QStringList SharedSourceRig::takeRequestFaults()
{
    // Taking empties the collection, so a fault is reported by one call and does not return in the
    // next.
    const QStringList faults = m_requestFaults;
    m_requestFaults.clear();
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
    // Starts where the last call ended, so a message is judged once. This relies on the log
    // growing only: were it shortened in between, new messages below the old position would be
    // passed over.
    for (int index = m_checkedMessages; index < messages.size(); ++index) {
        const QString& message = messages.at(index);
        if (!message.startsWith(QLatin1String("3|")))
            continue;
        // The platform refused a request, or answered for a lost system.
        if (message.contains(QLatin1String("connection failed for ")) ||
            message.contains(QLatin1String("dpQueryDisconnect() failed for system ")) ||
            message.contains(QLatin1String("Errors reported in an answer received from the Event Manager")))
            continue;
        unexpected << QStringLiteral("CRITICAL: ") + message.mid(2);
    }
    m_checkedMessages = messages.size();
    return unexpected;
}

QStringList SharedSourceRig::faults()
{
    // Meant for a quiet point, as the counts are held against the store. Faults of counts
    // announced along the way are not included; they have to be fetched with
    // takeCountEmissionFaults().
    return compareWithStore() + checkCounts(true) + takeRequestFaults() + takeUnexpectedCriticals();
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
        // The names have the same form and order as those of shown() and held(), so the lists can
        // be compared directly. A came half whose alert went is included, although a view with one
        // row per pair hides it.
        if (half.active && half.dp.first == system)
            result << half.name;
    }
    result.sort();
    return result;
}

bool SharedSourceRig::came(int system, const QString& name, int second, int priority, int dataPoint)
{
    // The second gives the alert its time, value and text: second 10 makes value 3 and the text
    // "alert 10". Element, time and index 0 together identify the alert, so another alert of the
    // same element needs another second.
    const QVariantMap attributes{{"_direction", true}, {"_ackable", true}, {"_ack_type", 2}, {"_prior", priority},
                                 {"_value", second % 7}, {"_text", QStringLiteral("alert %1").arg(second)}};
    return sim::setAlert({element(system, name, dataPoint), QDateTime::fromSecsSinceEpoch(second), 0, attributes});
}

bool SharedSourceRig::went(int system, const QString& name, int cameSecond, int wentSecond)
{
    // The pair is found by the second given to came() and its index 0; the went half gets a time
    // of its own.
    return sim::alertWent(element(system, name), QDateTime::fromSecsSinceEpoch(cameSecond), 0,
                          QDateTime::fromSecsSinceEpoch(wentSecond), 0,
                          QVariantMap{{"_ackable", true}, {"_ack_type", 2}, {"_value", 0}});
}

bool SharedSourceRig::acknowledge(int system, const QString& name, int second)
{
    // One half is named by its own second. For the pair to leave the models, readStore() wants
    // both halves acknowledged.
    return sim::acknowledgeAlert(element(system, name), QDateTime::fromSecsSinceEpoch(second), 0);
}
