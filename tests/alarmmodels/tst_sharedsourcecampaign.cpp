#include "SharedSourceRig.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "CampaignSupport.h"
#include "Sim.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {
// One step of an operator's day on several screens that share the live source. The
// alert a step works on is picked at run time among the fitting ones, so that every
// part of a step list can run alone.
struct Step
{
    enum Kind
    {
        Came,
        Went,
        Acknowledge,
        Remove,
        Lose,
        Back,
        Confirm,
        Connect,
        Disconnect,
        Hold,
        Deliver,
        Quiet,
        Group,
        Pair,
        TakeDps,
        LeaveDps,
        Archive,
        Renew,
        Arrive,
        Replace,
        ShareDps,
        EmptyDps,
        Listen,
        Return,
        AskAtLoss
    };

    // The view on data point lists (the fourth model's, alone on it); view 1, which
    // shares the first model with view 0, takes lists too.
    static constexpr int DpView = 4;

    Kind kind = Quiet;
    int system = 1;
    int view = 0;
    int pick = 0;
    bool refused = false;
    // Further data points of a list: bit 2(n-1) names the pump of system n, the bit
    // after it the valve.
    int more = 0;

    // Grouping is switched on view 1 (on the first model with view 0) or view 3 (alone
    // on the third), pair mode on view 2 or the grouped view 1, and view 1, 0, 3 or 4
    // goes to the value archive: view 3 or 4 releases its model on the way, and a
    // refused trip has a request on the way back refused.
    int groupingView() const { return pick % 2 == 0 ? 1 : 3; }
    int pairView() const { return pick % 2 == 0 ? 2 : 1; }
    int archiveView() const
    {
        static const int views[] = {1, 0, 3, DpView};
        return views[pick % 4];
    }
    int refusedAfter() const { return pick / 4 % 3; }
    // The connections of the first model's source (view 0's) or of the fourth model's
    // (view 4's) are renewed; a refused renewal has one of its new connections refused.
    int renewingView() const { return pick % 2 == 0 ? 0 : DpView; }
    // The view that takes a data point list.
    int listView() const { return view == 1 ? 1 : DpView; }
    // An alert comes on element a, b or c of the pump or the valve.
    int element() const { return pick % 3; }
    int dataPoint() const { return pick / 3 % 2; }
    // A data point list names a data point of the step's system, perhaps one of another
    // system, and the further ones; a refused list has the first, second or third
    // request it makes of the platform refused.
    QStringList dataPointList() const
    {
        QStringList dps{SharedSourceRig::dataPoint(system, pick % 2)};
        const int other = pick / 2 % 5;
        if (other != 0 && other != system)
            dps << SharedSourceRig::dataPoint(other, pick / 10 % 2);
        for (int bit = 0; bit < 2 * SharedSourceRig::systemCount(); ++bit) {
            const QString dp = SharedSourceRig::dataPoint(1 + bit / 2, bit % 2);
            if ((more & (1 << bit)) != 0 && !dps.contains(dp))
                dps << dp;
        }
        return dps;
    }
    int refusedListRequest() const { return pick / 20 % 3; }
    // A view built anew asks again for the systems the closed one wanted, or for none.
    bool asksAgain() const { return pick % 2 == 0; }
    // Mostly a view that takes data point lists leaves its list; sometimes another view
    // asks to leave a list it does not have.
    int leavingView() const { return pick % 4 == 3 ? view : listView(); }
    // View 0 or 1, which share the first model, takes the list the other one shows (the
    // other one takes the step's list first when it shows none).
    int sharingView() const { return pick % 2; }
    // A handler of the view's next connectedSystemsChanged asks again for what the view
    // asked for (its list, or its systems), or has another view ask for the step's system.
    bool asksAgainFromHandler() const { return pick % 2 == 0; }
    int handlerRequestingView() const { return pick / 2 % 5; }
    // At a loss, a view asks for the system, or takes a list that names it.
    bool lossAskForList() const { return pick % 3 == 2; }

    QString text() const
    {
        const QString system = SharedSourceRig::systemName(this->system);
        switch (kind) {
        case Came:
            return QStringLiteral("alert comes on %1 (element %2 of %3, priority %4)")
                .arg(system).arg(element()).arg(SharedSourceRig::dataPoint(this->system, dataPoint())).arg(10 * (1 + element()));
        case Went: return QStringLiteral("alert %1 of those pending goes").arg(pick);
        case Acknowledge: return QStringLiteral("half %1 of those waiting is acknowledged").arg(pick);
        case Remove: return QStringLiteral("closed alert %1 leaves the store").arg(pick);
        case Lose: return QStringLiteral("%1 is lost").arg(system);
        case Back:
            return pick % 2 == 0 ? QStringLiteral("%1 is back; the views that want it give it up").arg(system)
                                 : QStringLiteral("%1 is back; the views that want it give it up and ask again, one at a time").arg(system);
        case Confirm: return QStringLiteral("%1 confirmed; those views ask for it again").arg(system);
        case Connect:
            return QStringLiteral("view %1 asks for %2%3").arg(view).arg(system, refused ? QStringLiteral(", refused") : QString());
        case Disconnect:
            return QStringLiteral("view %1 gives %2 up%3").arg(view).arg(system, refused ? QStringLiteral(", a request refused") : QString());
        case Hold: return QStringLiteral("answers are held back");
        case Deliver: return QStringLiteral("one turn of the event loop");
        case Quiet: return QStringLiteral("quiet point");
        case Group: return QStringLiteral("grouping switched on view %1").arg(groupingView());
        case Pair: return QStringLiteral("pair mode switched on view %1").arg(pairView());
        case TakeDps:
            return QStringLiteral("view %1 takes the data point list [%2]%3")
                .arg(listView())
                .arg(dataPointList().join(QStringLiteral(", ")),
                     refused ? QStringLiteral(", its request %1 of the platform refused").arg(refusedListRequest()) : QString());
        case LeaveDps: return QStringLiteral("view %1 leaves its data point list").arg(leavingView());
        case Archive:
            return QStringLiteral("view %1 goes to the value archive and back%2")
                .arg(archiveView())
                .arg(refused ? QStringLiteral(", request %1 on the way back refused").arg(refusedAfter()) : QString());
        case Renew:
            return QStringLiteral("the connections of view %1's source are renewed with new query filter parameters%2")
                .arg(renewingView())
                .arg(refused ? QStringLiteral(", a new connection refused") : QString());
        case Arrive: return QStringLiteral("the answers due are decoded and handed on");
        case Replace:
            return QStringLiteral("view %1 is closed and built anew%2")
                .arg(view)
                .arg(asksAgain() ? QStringLiteral(", asking again for what it wanted") : QString());
        case ShareDps:
            return QStringLiteral("view %1 takes the data point list view %2 shows (or takes [%3] first)")
                .arg(sharingView()).arg(1 - sharingView()).arg(dataPointList().join(QStringLiteral(", ")));
        case EmptyDps: return QStringLiteral("view %1 takes an empty data point list").arg(view);
        case Return: return QStringLiteral("%1 is back; no view asks for it again").arg(system);
        case AskAtLoss:
            return lossAskForList() ? QStringLiteral("%1 is lost; before its errors arrive view %2 takes [%3]")
                                          .arg(system).arg(listView()).arg(dataPointList().join(QStringLiteral(", ")))
                                    : QStringLiteral("%1 is lost; before its errors arrive view %2 asks for it")
                                          .arg(system).arg(view);
        case Listen:
            if (asksAgainFromHandler())
                return QStringLiteral("view %1 asks again for what it asked for when its connections next change").arg(view);
            return QStringLiteral("view %1 asks for %2 when view %3's connections next change")
                .arg(handlerRequestingView()).arg(system).arg(view);
        }
        return QString();
    }

    // The step as a fixed row writes it.
    QString code() const
    {
        static const char* const names[] = {"Came",   "Went",  "Acknowledge", "Remove",  "Lose",     "Back",
                                            "Confirm", "Connect", "Disconnect", "Hold",   "Deliver",  "Quiet",
                                            "Group",  "Pair",  "TakeDps",     "LeaveDps", "Archive", "Renew",
                                            "Arrive", "Replace", "ShareDps",  "EmptyDps", "Listen",
                                            "Return", "AskAtLoss"};
        QString text = QStringLiteral("makeStep(S::%1, %2, %3, %4").arg(names[kind]).arg(system).arg(view).arg(pick);
        if (refused || more != 0)
            text += refused ? QStringLiteral(", true") : QStringLiteral(", false");
        if (more != 0)
            text += QStringLiteral(", %1").arg(more);
        return text + QLatin1Char(')');
    }
};

Step makeStep(Step::Kind kind, int system = 1, int view = 0, int pick = 0, bool refused = false, int more = 0)
{
    Step step;
    step.kind = kind;
    step.system = system;
    step.view = view;
    step.pick = pick;
    step.refused = refused;
    step.more = more;
    return step;
}

// The fixed step lists by name.
QMap<QString, QList<Step>>& sequenceSteps()
{
    static QMap<QString, QList<Step>> steps;
    return steps;
}

QList<Step> generate(quint32 seed, int count, int views)
{
    QRandomGenerator random(seed);
    // Relative weights of the kinds, in the order of the enumeration: systems are lost
    // and come back, and lists are taken, often enough that lists meet lost systems.
    const QVector<int> weights{14, 9, 14, 4, 4, 4, 3, 12, 8, 3, 18, 3, 2, 2, 5, 2, 1, 1, 6, 1, 2, 1, 3, 3, 2};
    const int sum = std::accumulate(weights.begin(), weights.end(), 0);
    QList<Step> steps;
    for (int i = 0; i < count; ++i) {
        int draw = random.bounded(sum);
        int kind = 0;
        while (draw >= weights.at(kind))
            draw -= weights.at(kind++);
        Step step;
        step.kind = static_cast<Step::Kind>(kind);
        // The own system is never lost.
        step.system = step.kind == Step::Lose || step.kind == Step::Back || step.kind == Step::Confirm ||
                              step.kind == Step::Return || step.kind == Step::AskAtLoss
                          ? 2 + random.bounded(SharedSourceRig::systemCount() - 1)
                          : 1 + random.bounded(SharedSourceRig::systemCount());
        step.view = random.bounded(views);
        step.pick = random.bounded(1000);
        step.refused = random.bounded(4) == 0;
        // A third of the lists name data points of more systems.
        if ((step.kind == Step::TakeDps || step.kind == Step::ShareDps) && random.bounded(3) == 0)
            step.more = random.bounded(1 << (2 * SharedSourceRig::systemCount()));
        steps << step;
    }
    return steps;
}

// What the fault is: its first word and the view or model it names ("LOST view 4"), so
// that shrinking keeps the fault it began with.
QString kindOf(const QString& fault)
{
    static const QRegularExpression kind(QStringLiteral("^[A-Z]+( (view|model) \\d+)?"));
    return kind.match(fault).captured(0);
}

// Runs step lists on a new rig each time and reports the first faults met.
class Campaign
{
public:
    explicit Campaign(LogCapture& log) : m_log(log), m_rig(log) {}

    static int viewCount() { return 5; }
    // The fourth model, which view 4 shows, on a live source of its own rather than on
    // the one of the other models.
    void setDpViewOnOwnSource(bool own) { m_dpViewOnOwnSource = own; }

    // The faults of the first step after which anything was wrong, with that step's
    // position; empty when the whole list ran without fault.
    QStringList run(const QList<Step>& steps, int& failedAt)
    {
        failedAt = -1;
        m_pending.clear();
        m_grouped = {1, 3};
        m_pairs.clear();
        m_second = 1000;
        m_handlerRuns = 0;
        m_log.clear();
        QString error;
        CampaignSupport::takeModelTesterFailures();
        // The views are checked by model testers, which read the alarm models through
        // them; the alarm models themselves are compared with the store at every quiet
        // point (their own testers run in the sequences of the other program). Views 0
        // and 1 share the first model, view 4 on the fourth shows data point lists.
        if (!m_rig.build({0, 30, 60, 15}, {{0, false}, {0, true}, {1, false}, {2, true}, {3, false}}, error,
                         QAbstractItemModelTester::FailureReportingMode::Warning, false, m_dpViewOnOwnSource ? 3 : -1))
            return {QStringLiteral("RIG: ") + error};
        QStringList faults;
        for (int index = 0; index <= steps.size() && faults.isEmpty(); ++index) {
            // The list ends in a quiet point.
            execute(index < steps.size() ? steps.at(index) : Step(), faults);
            faults += m_rig.checkCounts();
            faults += m_rig.takeCountEmissionFaults();
            faults += m_rig.takeRequestFaults();
            faults += m_rig.takeUnexpectedCriticals();
            for (const QString& failure : CampaignSupport::takeModelTesterFailures())
                faults << QStringLiteral("MODELTESTER: ") + failure;
            if (!faults.isEmpty())
                failedAt = index;
        }
        QObject::disconnect(m_armed);
        m_rig.tearDown();
        sim::holdAnswers(false);
        sim::releaseHeldAnswers();
        sim::waitForIdle();
        if (faults.isEmpty() && (!AbstractAlarmSource::getAllInstances().isEmpty() || sim::queryConnectionCount() != 0))
            faults << QStringLiteral("LEAK: the source or a connection outlived the views");
        return faults;
    }

private:
    QString name(int system) const { return SharedSourceRig::systemName(system); }

    // The halves of the store that match, in a stable order.
    static QList<SimAlert> alerts(const std::function<bool(const SimAlert&)>& matches)
    {
        return CampaignSupport::storedAlerts(matches);
    }
    static bool acknowledged(const SimAlert& alert) { return alert.attributes.value("_ack_state").toInt() > 0; }
    static QDateTime partnerOf(const SimAlert& alert) { return alert.attributes.value("_partner").toDateTime(); }
    static bool hasPartner(const SimAlert& alert) { return CampaignSupport::hasPartner(alert); }

    // The list the ledger says the view is on, as a list names it; empty for none.
    QStringList listOf(int view) const
    {
        QStringList dps;
        for (const ScopeLedger::DataPoint& dp : m_rig.ledger().list(view))
            dps << (dp.first == 1 ? dp.second : name(dp.first) + QLatin1Char(':') + dp.second);
        return dps;
    }

    void execute(const Step& step, QStringList& faults)
    {
        switch (step.kind) {
        case Step::Came: {
            static const char* const elements[] = {"a", "b", "c"};
            SharedSourceRig::came(step.system, elements[step.element()], ++m_second, 10 * (1 + step.element()),
                                  step.dataPoint());
            break;
        }
        case Step::Went: {
            const QList<SimAlert> pending = alerts([](const SimAlert& alert) {
                return alert.attributes.value("_direction").toBool() && !hasPartner(alert);
            });
            if (!pending.isEmpty()) {
                const SimAlert& alert = pending.at(step.pick % pending.size());
                sim::alertWent(alert.dpe, alert.time, alert.index, QDateTime::fromSecsSinceEpoch(++m_second), 0,
                               QVariantMap{{"_ackable", true}, {"_ack_type", 2}, {"_value", 0}});
            }
            break;
        }
        case Step::Acknowledge: {
            const QList<SimAlert> waiting = alerts([](const SimAlert& alert) { return !acknowledged(alert); });
            if (!waiting.isEmpty()) {
                const SimAlert& alert = waiting.at(step.pick % waiting.size());
                sim::acknowledgeAlert(alert.dpe, alert.time, alert.index);
            }
            break;
        }
        case Step::Remove: {
            // Only an alert that no model shows any more: both halves acknowledged.
            const QList<SimAlert> all = alerts([](const SimAlert&) { return true; });
            QList<SimAlert> closed;
            for (const SimAlert& alert : all) {
                if (!alert.attributes.value("_direction").toBool() || !hasPartner(alert) || !acknowledged(alert))
                    continue;
                const auto went = std::find_if(all.begin(), all.end(), [&alert](const SimAlert& other) {
                    return other.dpe == alert.dpe && other.time == partnerOf(alert);
                });
                if (went != all.end() && acknowledged(*went))
                    closed << alert;
            }
            if (!closed.isEmpty()) {
                const SimAlert& alert = closed.at(step.pick % closed.size());
                sim::removeAlert(alert.dpe, partnerOf(alert), alert.attributes.value("_partn_idx").toInt());
                sim::removeAlert(alert.dpe, alert.time, alert.index);
            }
            break;
        }
        case Step::Lose:
            if (!m_rig.ledger().isLost(step.system))
                m_rig.lose(step.system);
            break;
        case Step::Back:
            if (m_rig.ledger().isLost(step.system))
                back(step);
            break;
        case Step::Return:
            // Nobody asks again: the source alone serves what ended.
            if (m_rig.ledger().isLost(step.system)) {
                m_pending.remove(step.system);
                m_rig.back(step.system);
            }
            break;
        case Step::AskAtLoss:
            if (m_rig.ledger().isLost(step.system))
                break;
            // The loss's errors are on their way, not arrived, when the view asks.
            m_rig.lose(step.system);
            if (step.lossAskForList()) {
                m_rig.askList(step.listView(), step.dataPointList());
            } else {
                m_pending[step.system].remove(step.view);
                m_rig.askSystem(step.view, step.system);
            }
            break;
        case Step::Confirm: {
            const QSet<int> views = m_pending.take(step.system);
            for (int view : views) {
                if (!m_rig.ledger().wanted(view).contains(step.system))
                    m_rig.askSystem(view, step.system);
            }
            break;
        }
        case Step::Connect:
            m_pending[step.system].remove(step.view);
            if (step.refused)
                sim::refuseRequests(1);
            m_rig.askSystem(step.view, step.system);
            sim::refuseRequests(0);
            break;
        case Step::Disconnect:
            m_pending[step.system].remove(step.view);
            if (step.refused)
                sim::refuseRequests(1);
            m_rig.giveUpSystem(step.view, step.system);
            sim::refuseRequests(0);
            break;
        case Step::Hold:
            sim::holdAnswers(true);
            break;
        case Step::Deliver:
            m_rig.turnEventLoop();
            break;
        case Step::Quiet:
            if (!m_rig.waitQuiet()) {
                faults << QStringLiteral("QUIET: no quiet point within five minutes");
                break;
            }
            faults += m_rig.compareWithStore();
            faults += m_rig.checkCounts(true);
            break;
        case Step::Group:
        case Step::Pair: {
            const int view = step.kind == Step::Group ? step.groupingView() : step.pairView();
            QSet<int>& switched = step.kind == Step::Group ? m_grouped : m_pairs;
            if (!switched.remove(view))
                switched.insert(view);
            QString error;
            m_rebuilding = true;
            if (!m_rig.applySettings(view, m_grouped.contains(view), m_pairs.contains(view), error))
                faults << QStringLiteral("RIG view %1: its settings were refused: %2").arg(view).arg(error);
            m_rebuilding = false;
            break;
        }
        case Step::TakeDps:
            if (step.refused)
                sim::refuseRequests(1, step.refusedListRequest());
            m_rig.askList(step.listView(), step.dataPointList());
            sim::refuseRequests(0);
            break;
        case Step::ShareDps: {
            const int view = step.sharingView();
            if (!m_rig.ledger().isOnList(1 - view))
                m_rig.askList(1 - view, step.dataPointList());
            if (m_rig.ledger().isOnList(1 - view))
                m_rig.askList(view, listOf(1 - view));
            break;
        }
        case Step::EmptyDps:
            m_rig.askList(step.view, {});
            break;
        case Step::Listen:
            listen(step);
            break;
        case Step::LeaveDps:
            m_rig.leaveList(step.leavingView());
            break;
        case Step::Archive: {
            QString error;
            m_rebuilding = true;
            if (!m_rig.tripToArchive(step.archiveView(), error, step.refused ? 1 : 0, step.refusedAfter()))
                faults << QStringLiteral("RIG view %1: %2").arg(step.archiveView()).arg(error);
            m_rebuilding = false;
            break;
        }
        case Step::Renew: {
            if (step.refused) {
                // The source closes each of its connections, then opens them again.
                const int open = m_rig.sourceOf(m_rig.modelOfView(step.renewingView())).getConnectedSystems().size();
                sim::refuseRequests(1, open + step.pick / 2 % std::max(open, 1));
            }
            m_rig.renew(step.renewingView());
            sim::refuseRequests(0);
            break;
        }
        case Step::Arrive:
            if (!m_rig.waitDelivered())
                faults << QStringLiteral("QUIET: the answers were not delivered within five minutes");
            break;
        case Step::Replace: {
            // The closed view's wishes go with it; the new one wants nothing until it asks.
            const QList<int> wanted = m_rig.ledger().wanted(step.view);
            for (auto pending = m_pending.begin(); pending != m_pending.end(); ++pending)
                pending->remove(step.view);
            QString error;
            m_rebuilding = true;
            const bool replaced = m_rig.replaceView(step.view, error) &&
                                  m_rig.applySettings(step.view, m_grouped.contains(step.view), m_pairs.contains(step.view), error);
            m_rebuilding = false;
            if (!replaced) {
                faults << QStringLiteral("RIG view %1: not built anew: %2").arg(step.view).arg(error);
                break;
            }
            if (step.asksAgain()) {
                for (int system : wanted)
                    m_rig.askSystem(step.view, system);
            }
            break;
        }
        }
    }

    // As the screens do when a lost system is back: every view that wants it gives it up
    // and decides anew once the system is confirmed (at once, or at a Confirm step); a
    // view on a list that names the system takes its list again, as its panel does.
    void back(const Step& step)
    {
        const QString system = name(step.system);
        m_rig.back(step.system);
        for (int view = 0; view < m_rig.viewCount(); ++view) {
            if (!m_rig.ledger().wanted(view).contains(step.system))
                continue;
            const int runs = m_handlerRuns;
            m_rig.giveUpSystem(view, step.system);
            // A handler had the view ask again already.
            if (m_handlerRuns != runs && m_rig.ledger().wanted(view).contains(step.system))
                continue;
            m_rig.filtering(view).setAutoConnection(system, SystemConnectionsControl::NotSet);
            if (step.pick % 2 == 0)
                m_pending[step.system].insert(view);
            else
                m_rig.askSystem(view, step.system);
        }
        for (int view : {0, 1, int(Step::DpView)}) {
            const QList<ScopeLedger::DataPoint> list = m_rig.ledger().list(view);
            const bool names = std::any_of(list.begin(), list.end(),
                                           [&step](const ScopeLedger::DataPoint& dp) { return dp.first == step.system; });
            if (m_rig.ledger().isOnList(view) && names)
                m_rig.askList(view, listOf(view));
        }
    }

    // Arms a handler on the view's next connectedSystemsChanged (one at a time), as a
    // panel that answers the signal with a request: the view asks again for what it
    // asked for, or another view asks for the step's system. When it runs, every source,
    // model and view is settled, and its requests are served like any other.
    void listen(const Step& step)
    {
        QObject::disconnect(m_armed);
        const int view = step.view;
        ChainProxy* proxy = &m_rig.view(view);
        m_armed = QObject::connect(proxy, &AlarmsProxyModel::connectedSystemsChanged, proxy, [this, step, view] {
            // The rig is rebuilding a view or its chain, or a view is away from its model:
            // the handler waits for the next change.
            if (m_rebuilding)
                return;
            QObject::disconnect(m_armed);
            ++m_handlerRuns;
            // What the step had the platform refuse was meant for its own request.
            sim::refuseRequests(0);
            if (!step.asksAgainFromHandler()) {
                const int requesting = step.handlerRequestingView();
                m_pending[step.system].remove(requesting);
                m_rig.askSystem(requesting, step.system);
                return;
            }
            if (m_rig.ledger().isOnList(view)) {
                m_rig.askList(view, listOf(view));
                return;
            }
            for (int system : m_rig.ledger().wanted(view)) {
                if (!m_rig.ledger().isLost(system)) {
                    m_pending[system].remove(view);
                    m_rig.askSystem(view, system);
                }
            }
        });
    }

    LogCapture& m_log;
    SharedSourceRig m_rig;
    // The views that ask again for a system that is back once it is confirmed.
    QMap<int, QSet<int>> m_pending;
    QSet<int> m_grouped;
    QSet<int> m_pairs;
    int m_second = 1000;
    bool m_dpViewOnOwnSource = false;
    // The handler armed by the last Listen step, and the number of handlers that ran.
    QMetaObject::Connection m_armed;
    int m_handlerRuns = 0;
    bool m_rebuilding = false;
};

} // namespace

// A seeded random campaign on alarm models of different update periods that share
// the live source: alerts come, go, are acknowledged and leave the store, systems are
// lost and come back, requests are refused, answers are held back and come late, the
// connections are renewed with new query filter parameters, views ask for systems and
// give them up, switch grouping and pair mode, take data point lists and leave them
// (view 4 alone on its model, view 1 beside view 0 on the first), and go to the value
// archive and back (views 3 and 4 releasing their models on the way). What each view
// and model is to show and claim is kept by the rig's ledger from what the views were
// asked, what the platform refused and lost, and the refusals armed alone (what the
// sources renew by themselves included); at every quiet point (the platform idle, no
// result on its way, every update buffer processed) each model and view agrees with it
// and with the platform's alert store, every request's result agrees with the platform's
// answers, and after every step the counts of each view agree with its rows. The fourth
// model, on data point lists, shares the source or has one of its own. A failing seed is
// shrunk to the shortest step list that fails with the same fault.
class SharedSourceCampaignTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sequences_data();
    void sequences();
    void campaign_data();
    void campaign();

private:
    LogCapture m_log;
};

void SharedSourceCampaignTest::initTestCase()
{
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    // Only the Critical messages are looked at.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Critical);
    CampaignSupport::collectModelTesterFailures();
}

void SharedSourceCampaignTest::cleanupTestCase()
{
    CampaignSupport::stopCollectingModelTesterFailures();
}

// Step lists the campaign found, each run as it is.
void SharedSourceCampaignTest::sequences_data()
{
    using S = Step;
    QTest::addColumn<bool>("ownSource");
    const auto row = [](const char* name, const QList<Step>& steps, bool ownSource = false) {
        QTest::newRow(name) << ownSource;
        sequenceSteps().insert(QString::fromLatin1(name), steps);
    };
    // Losses of a list's parts that a loaded machine showed, each in the layout where
    // the list's view 4 is alone on its own source. The list [Sys2:valve2, valve] has its
    // Sys2 part renewed when the list is asked for again after Sys2's return.
    row("a list part comes back when the list is asked for again after its system's return",
        {makeStep(S::Came, 2, 0, 3), makeStep(S::TakeDps, 2, 0, 13), makeStep(S::Came, 4), makeStep(S::Lose, 2),
         makeStep(S::Back, 2)},
        true);
    // The list [Sys2:pump2, valve, Sys3:valve3, Sys4:valve4] is taken while two of its
    // systems are lost; both come back, then an alert of the Sys3 part.
    row("a list taken while two of its systems are lost serves both once they are back",
        {makeStep(S::Lose, 4), makeStep(S::Lose, 3), makeStep(S::TakeDps, 2, 0, 0, false, 162), makeStep(S::Back, 4),
         makeStep(S::Back, 3), makeStep(S::Came, 3, 0, 3)},
        true);
    // View 0, on the other source, has its request for Sys4 refused; the list
    // [Sys2:pump2, pump, Sys3:valve3, Sys4:valve4] keeps its Sys4 part through the loss.
    row("another source's refusal takes no part of a list",
        {makeStep(S::Came, 4, 0, 3), makeStep(S::TakeDps, 2, 0, 0, false, 161), makeStep(S::Connect, 4, 0, 0, true),
         makeStep(S::Lose, 4), makeStep(S::Back, 4)},
        true);
    // View 4 asks for Sys2 while it is lost; its list [Sys4:valve4] is refused, so it
    // keeps wanting Sys2, and has it once it is back.
    row("a view whose list was refused has the system it wanted once it is back",
        {makeStep(S::Lose, 2), makeStep(S::Connect, 2, 4), makeStep(S::TakeDps, 4, 0, 1, true), makeStep(S::Back, 2, 0, 1),
         makeStep(S::Came, 2, 0, 3), makeStep(S::Connect, 2, 4)},
        true);
    // The list [pump] stays when [Sys3:pump3] is refused.
    row("a refused list leaves the view on its previous list",
        {makeStep(S::Came, 1), makeStep(S::TakeDps, 1), makeStep(S::TakeDps, 3, 0, 0, true)}, true);
    // View 4, on the list [Sys3:pump3], asks for the whole of Sys3 and is refused: it stays
    // on its list, rows and all.
    row("a list view whose request for a system is refused keeps its list",
        {makeStep(S::Came, 3), makeStep(S::TakeDps, 3), makeStep(S::Connect, 3, 4, 0, true)}, true);
    // Model 0 keeps its whole connection of Sys2 for view 1's list [Sys2:pump2] once view
    // 0 gave Sys2 up; after Sys2's return the list asked again renews it as it was, whole.
    row("a list asked for again after its system's return renews the connection as it was",
        {makeStep(S::Connect, 2, 0), makeStep(S::Came, 2), makeStep(S::Came, 2, 0, 3), makeStep(S::TakeDps, 2, 1),
         makeStep(S::Disconnect, 2, 0), makeStep(S::Lose, 2), makeStep(S::Back, 2)});
    // Back from the archive, view 1 asks for Sys3, which its model kept whole for view 0's
    // list, and for Sys4, which the platform refuses: Sys3 is served, and counted.
    row("a system served on the way back from the archive is counted beside a refused one",
        {makeStep(S::ShareDps, 3, 3, 962, true), makeStep(S::Connect, 4, 1, 984), makeStep(S::Connect, 3, 1, 741),
         makeStep(S::Archive, 2, 3, 936, true)});
    // View 1's trip back to live alarms renews Sys2's ended connection, which view 3's
    // model holds as well; the platform refuses: view 3's model keeps it as it was.
    row("a refused renewal leaves the connection to the other models that hold it",
        {makeStep(S::Connect, 2, 1, 540), makeStep(S::Connect, 2, 3, 59, true), makeStep(S::Lose, 2, 4, 43),
         makeStep(S::Archive, 3, 2, 16, true)});
    // View 4's new list renews its ended Sys2 part; the platform refuses: the list and its
    // connections stay as they were.
    row("a list refused in its renewal keeps the list's connections",
        {makeStep(S::TakeDps, 2, 4, 193), makeStep(S::Lose, 2, 1, 299), makeStep(S::Arrive, 4, 0, 377),
         makeStep(S::TakeDps, 2, 2, 163, true)});
    // Element b of Sys comes for view 0 only; view 1, grouped again, never asked for it.
    row("grouping on takes over no other view's system",
        {makeStep(S::Group), makeStep(S::Connect, 1, 0), makeStep(S::Came, 1, 0, 1), makeStep(S::Group)});
    // View 1 wanting Sys4 after grouping kept the model's connection alive when view 0
    // gave Sys4 up after its return, and view 0's new request found it "connected".
    row("grouping on does not keep a lost system for a view that asks again",
        {makeStep(S::Lose, 4), makeStep(S::Connect, 4, 0), makeStep(S::Group), makeStep(S::Came, 4),
         makeStep(S::Group), makeStep(S::Back, 4), makeStep(S::Confirm, 4)});
    row("a refused wish survives grouping on",
        {makeStep(S::Group), makeStep(S::Connect, 2, 1, 0, true), makeStep(S::Group), makeStep(S::Connect, 2, 3),
         makeStep(S::Came, 2)});
    row("an answer during a trip to the archive counts after it",
        {makeStep(S::Group), makeStep(S::Came, 3), makeStep(S::Connect, 3, 1, 0, true), makeStep(S::Connect, 3, 3),
         makeStep(S::Archive)});
    row("a late error ends no connection that was kept or copied",
        {makeStep(S::Connect, 4, 4), makeStep(S::TakeDps, 2), makeStep(S::Connect, 4, 0), makeStep(S::Quiet), makeStep(S::Lose, 4),
         makeStep(S::Came, 4), makeStep(S::Hold), makeStep(S::Renew), makeStep(S::Back, 4), makeStep(S::Confirm, 4)});
    // View 3 keeps the renewed connection, view 0 is served a copy of it; then the late
    // error of the lost system ends it.
    row("a late error renews a connection that views gave up and took again",
        {makeStep(S::Connect, 4, 0), makeStep(S::Connect, 4, 3), makeStep(S::Quiet), makeStep(S::Lose, 4),
         makeStep(S::Hold), makeStep(S::Renew), makeStep(S::Came, 4), makeStep(S::Back, 4, 0, 1)});
    // The groups lose the came halves range by range while the statistics already
    // count the pairs once.
    row("a grouped view switching pair mode counts after all its rows",
        {makeStep(S::Connect, 2, 1), makeStep(S::Pair, 1, 0, 1), makeStep(S::Came, 4, 0, 2), makeStep(S::Came, 4, 0, 0),
         makeStep(S::Came, 2, 0, 1), makeStep(S::Went, 1, 0, 727), makeStep(S::Went, 1, 0, 500), makeStep(S::Came, 2, 0, 0),
         makeStep(S::Came, 2, 0, 0), makeStep(S::Pair, 1, 0, 1), makeStep(S::Came, 4, 0, 1), makeStep(S::Went, 1, 0, 737),
         makeStep(S::Quiet), makeStep(S::Pair, 1, 0, 1)});
    row("leaving a data point list drops no other model's system",
        {makeStep(S::TakeDps, 2), makeStep(S::Connect, 2, 3), makeStep(S::Came, 2), makeStep(S::Quiet),
         makeStep(S::LeaveDps)});
    // View 1 asks for Sys2 beside view 4's list [Sys2:pump2], then gives Sys3 up before
    // Sys3's first answer.
    row("a wish given up before its connection answered takes nothing",
        {makeStep(S::Connect, 3, 1), makeStep(S::Came, 3), makeStep(S::TakeDps, 2), makeStep(S::Connect, 2, 1),
         makeStep(S::Disconnect, 3, 1)});
    // View 3's request for Sys4 is refused; view 4 leaves no list; view 0's request is
    // served, and nothing asks for Sys4 for view 3.
    row("a request before a new connection's first answer is served by it",
        {makeStep(S::Connect, 4, 3, 0, true), makeStep(S::LeaveDps), makeStep(S::Connect, 4, 0)});
    // Views 0 and 1 share a model: neither giving Sys4 up reaches the source while the
    // other still wants it.
    row("views of one model asking again for a lost system one at a time renew it",
        {makeStep(S::Connect, 4, 0), makeStep(S::Came, 4, 0, 1), makeStep(S::Connect, 4, 1), makeStep(S::Lose, 4),
         makeStep(S::Back, 4, 0, 1)});
    row("grouping on with pair mode counts after all its rows",
        {makeStep(S::Came, 3), makeStep(S::Came, 2), makeStep(S::Came, 1, 0, 1), makeStep(S::Came, 4), makeStep(S::Came, 4),
         makeStep(S::Came, 1), makeStep(S::Pair, 1, 0, 1), makeStep(S::Came, 1), makeStep(S::Connect, 1, 1),
         makeStep(S::Came, 4, 0, 2), makeStep(S::Came, 1, 0, 2), makeStep(S::Came, 3), makeStep(S::Went, 1, 0, 526),
         makeStep(S::Came, 1), makeStep(S::Pair, 1, 0, 1), makeStep(S::Came, 2), makeStep(S::Went, 1, 0, 514),
         makeStep(S::Group), makeStep(S::Quiet), makeStep(S::Pair, 1, 0, 1), makeStep(S::Group)});
    // The model keeps Sys for view 0: the grouped view 1 loses its rows range by range.
    row("a grouped view giving a system up counts after all its rows",
        {makeStep(S::Connect, 1, 0), makeStep(S::Came, 1), makeStep(S::Deliver), makeStep(S::Came, 3, 0, 2),
         makeStep(S::Group), makeStep(S::Connect, 3, 1), makeStep(S::Connect, 3, 4, 0, true), makeStep(S::Came, 4, 0, 1),
         makeStep(S::Connect, 1, 1, 0, true), makeStep(S::Came, 1, 0, 2), makeStep(S::Group), makeStep(S::Deliver),
         makeStep(S::Group), makeStep(S::Group), makeStep(S::Deliver), makeStep(S::Disconnect, 1, 1)},
        true);
    row("a list of a system the view gave up counts the system as connected",
        {makeStep(S::Connect, 1, 4), makeStep(S::Disconnect, 1, 4), makeStep(S::Came, 1, 0, 2), makeStep(S::TakeDps, 1)});
    // The statistics of the live model are taken before the rows.
    row("a trip to the archive counts after the rows",
        {makeStep(S::Connect, 4, 0), makeStep(S::Connect, 4, 1, 0, true), makeStep(S::Came, 4, 0, 1), makeStep(S::Quiet),
         makeStep(S::Archive, 1, 0, 1)});
    // View 0 keeps Sys while view 4 takes a list, and view 3 asks for Sys3.
    row("a list beside whole systems takes nothing from the views that want them",
        {makeStep(S::Connect, 1, 0), makeStep(S::TakeDps, 2), makeStep(S::Came, 1), makeStep(S::Connect, 3, 3)});
    // View 0 asks for Sys4 beside view 4's list; view 3 wants Sys4 too and keeps it when
    // view 0 gives it up before the first answer.
    row("a request beside a list serves the others that want its system",
        {makeStep(S::Connect, 4, 3), makeStep(S::TakeDps, 3), makeStep(S::Connect, 4, 0), makeStep(S::Disconnect, 4, 0)});
    // View 0 holds nothing of view 4's list [Sys4:pump4]: giving Sys4 up leaves the list.
    row("another model giving up a system the list covers keeps the list",
        {makeStep(S::Connect, 4, 0), makeStep(S::Came, 4, 0, 1), makeStep(S::TakeDps, 4), makeStep(S::Disconnect, 4, 0)});
    row("another model giving up a system the list covers keeps the list, the platform refusing",
        {makeStep(S::Connect, 4, 0), makeStep(S::Came, 4, 0, 1), makeStep(S::TakeDps, 4),
         makeStep(S::Disconnect, 4, 0, 0, true)});
    // View 1's wish for Sys3 was never served since the list [Sys3:pump3, Sys4:pump4] took over.
    row("a wish given up while a list covers its system keeps the list",
        {makeStep(S::Connect, 3, 1), makeStep(S::TakeDps, 3, 0, 8), makeStep(S::Came, 3), makeStep(S::Came, 4),
         makeStep(S::Disconnect, 3, 1)});
    // View 4 takes the list [Sys4:pump4, Sys2:pump2] while Sys4 is lost: the answer of the
    // Sys4 part, an error, arrives before Sys4 is back, perhaps not yet decoded when the
    // view asks for its list again, which asks for that part again.
    row("a list taken while its system is lost is asked for again when it is back",
        {makeStep(S::Lose, 4), makeStep(S::Came, 4), makeStep(S::TakeDps, 4, 0, 4), makeStep(S::Back, 4)}, true);
    // View 0, on no list, asks to leave one.
    row("another view leaving no list keeps the list",
        {makeStep(S::Connect, 2, 0), makeStep(S::TakeDps, 4), makeStep(S::Came, 4), makeStep(S::LeaveDps, 1, 0, 3)});
    // The list [pump, Sys4:pump4] has its Sys part refused; an alert of Sys4's valve comes
    // before view 4 asks for the whole of Sys4.
    row("after a refused list a whole system is served whole",
        {makeStep(S::TakeDps, 1, 0, 8, true), makeStep(S::Arrive), makeStep(S::Came, 4, 0, 3), makeStep(S::Connect, 4, 4)},
        true);
    // Model 2 (view 3) asked for Sys3; view 3 goes to the archive before the first answer,
    // which comes during the trip, and model 2 with it. Back live, the new model asks for Sys3.
    row("a model released before its first answer leaves nothing open for the next",
        {makeStep(S::Came, 3), makeStep(S::Connect, 3, 3), makeStep(S::TakeDps, 2), makeStep(S::Connect, 4, 0),
         makeStep(S::Archive, 1, 0, 2)});
    // The same with view 3's request refused, then a list refused: back live, the new
    // model asks for Sys3.
    row("a model released before the first answer of a system brought back",
        {makeStep(S::Came, 3), makeStep(S::Connect, 3, 3, 0, true), makeStep(S::TakeDps, 2, 0, 0, true),
         makeStep(S::Archive, 1, 0, 2)});
    // View 4's model goes to the archive before its list [Sys2:pump2] answered: view 0
    // keeps Sys2 throughout, and view 4 comes back on no list.
    row("a list whose model goes before its answers leaves the others their systems",
        {makeStep(S::Came, 2), makeStep(S::Connect, 2, 0), makeStep(S::Quiet), makeStep(S::TakeDps, 2),
         makeStep(S::Archive, 1, 0, 3)});
    // View 1, grouped, shares model 0 with view 0: its fresh tree filters by the list too.
    row("a grouped view on a list of the model it shares groups the list",
        {makeStep(S::Came, 2), makeStep(S::Connect, 2, 0), makeStep(S::TakeDps, 2, 1)});
    row("a view sharing its model with a list view counts no system served in part",
        {makeStep(S::Came, 2), makeStep(S::Came, 2, 0, 3), makeStep(S::Connect, 2, 0), makeStep(S::Quiet),
         makeStep(S::TakeDps, 2, 1)});
    // View 0 gives Sys up while view 1's list [pump] keeps model 0's whole connection of
    // Sys: view 0 hides its rows of Sys.
    row("a view giving up a system its model keeps for a list hides its alarms",
        {makeStep(S::Came, 1), makeStep(S::Connect, 1, 0), makeStep(S::Quiet), makeStep(S::TakeDps, 1, 1),
         makeStep(S::Quiet), makeStep(S::Disconnect, 1, 0)});
    // New query filter parameters renew the list [Sys2:pump2, Sys3:pump3] of view 4; its
    // Sys3 part is refused: the view stays on its list, which serves the rest.
    row("a renewed list refused in part keeps the list",
        {makeStep(S::Came, 3), makeStep(S::TakeDps, 2, 0, 6), makeStep(S::Quiet), makeStep(S::Renew, 1, 0, 3, true)});
    // View 1's list [Sys3:valve3, pump] keeps model 0's connection of Sys whole when
    // view 0 gives Sys up; view 2 (model 1) asks for Sys, then view 1 leaves its list:
    // model 0, which nobody wants Sys of any more, gives it up.
    row("a system given up beside a list view does not come back for its model",
        {makeStep(S::Connect, 1, 0), makeStep(S::TakeDps, 3, 1, 663), makeStep(S::Came, 1, 0, 697),
         makeStep(S::Disconnect, 1, 0), makeStep(S::Connect, 1, 2), makeStep(S::Arrive), makeStep(S::Went, 2, 0, 797),
         makeStep(S::LeaveDps, 1, 1, 667)});
    // View 1 takes the list [Sys2:pump2] of the model it shares with view 0, then is
    // closed: its list goes with it, and view 0 keeps Sys2 whole throughout.
    row("a list view closed leaves the view beside it its system",
        {makeStep(S::Came, 2), makeStep(S::Connect, 2, 0), makeStep(S::Quiet), makeStep(S::TakeDps, 2, 1),
         makeStep(S::Came, 2, 0, 3), makeStep(S::Replace, 1, 1, 1)});
    // As the archive trip above, with view 3 closed before the first answer of Sys3
    // and its successor asking for Sys3 at once.
    row("a view closed before its first answer leaves nothing open for the next",
        {makeStep(S::Came, 3), makeStep(S::Connect, 3, 3), makeStep(S::TakeDps, 2), makeStep(S::Connect, 4, 0),
         makeStep(S::Replace, 1, 3, 0)});
    // View 4 is closed before its list answered; its successor asks for nothing.
    row("a list view closed before its answers ends the list",
        {makeStep(S::Came, 2), makeStep(S::Connect, 2, 0), makeStep(S::Quiet), makeStep(S::TakeDps, 2),
         makeStep(S::Replace, 1, 4, 1), makeStep(S::Came, 2, 0, 1)});
    // View 0 is closed while view 1 shows a list of their model; its successor asks
    // again for Sys, beside the list.
    row("a view closed beside a list view, its successor asking again",
        {makeStep(S::Connect, 1, 0), makeStep(S::Came, 1), makeStep(S::TakeDps, 1, 1), makeStep(S::Quiet),
         makeStep(S::Replace, 1, 0, 0), makeStep(S::Came, 1, 0, 1)});
    // View 0 takes the list [Sys2:pump2] that view 1 (grouped, on the same model) shows.
    row("two views of one model take the same list",
        {makeStep(S::TakeDps, 2, 1), makeStep(S::Came, 2), makeStep(S::ShareDps), makeStep(S::Quiet)});
    // View 1 (grouped) takes [Sys2:pump2], view 0 the same; then view 1 asks for the
    // whole of Sys2.
    row("a view leaving a list its model's other view shows for a whole system counts its total",
        {makeStep(S::Came, 2, 0, 1), makeStep(S::ShareDps, 2), makeStep(S::Quiet), makeStep(S::Connect, 2, 1)});
    // Views 0 and 1 take the list [Sys4:pump4]; view 0 wanted Sys2, which view 2 (another
    // model) keeps. View 3 asks for Sys3; then view 0 takes an empty list, and an alert
    // of Sys2 comes, which model 0 holds for nobody.
    row("views on the same list keep no wish for a system of their model",
        {makeStep(S::Connect, 2, 2), makeStep(S::Connect, 2, 0), makeStep(S::Quiet), makeStep(S::ShareDps, 4, 0, 840),
         makeStep(S::Connect, 3, 3), makeStep(S::Arrive), makeStep(S::EmptyDps, 1, 0), makeStep(S::Came, 2, 0, 4)});
    // View 0 takes [valve] first, then view 1 (grouped) the same.
    row("two views of one model take the same list, the plain view first",
        {makeStep(S::Came, 1, 0, 3), makeStep(S::ShareDps, 1, 0, 1), makeStep(S::Quiet)});
    row("an empty list keeps what the other views want",
        {makeStep(S::Connect, 2, 0), makeStep(S::Connect, 3, 2), makeStep(S::TakeDps, 4, 1), makeStep(S::Came, 2),
         makeStep(S::Came, 3), makeStep(S::Came, 4), makeStep(S::Quiet), makeStep(S::EmptyDps, 1, 1)});
    // View 4's handler waits for a change of its connections: view 0's request makes none.
    row("another view's request tells a list view nothing",
        {makeStep(S::TakeDps, 2), makeStep(S::Came, 2), makeStep(S::Quiet), makeStep(S::Listen, 1, 4),
         makeStep(S::Connect, 3, 0)});
    // View 1 takes another list; view 2 asks for Sys3 when view 1's list changes.
    row("a request from a handler while a list changes is served",
        {makeStep(S::TakeDps, 2, 1), makeStep(S::Quiet), makeStep(S::Listen, 3, 1, 5), makeStep(S::TakeDps, 3, 1)});
    // The renewal of view 0's connections has Sys2 refused; view 2 asks for Sys3 when
    // view 0 is told.
    row("a request from a handler during a renewal is served",
        {makeStep(S::Connect, 2, 0), makeStep(S::Connect, 3, 0), makeStep(S::Quiet), makeStep(S::Listen, 3, 0, 5),
         makeStep(S::Renew, 1, 0, 0, true)});
    // Back again, views 0 and 1 give Sys3 up; when view 1, the last on the model to want
    // it, has, view 0 asks for it at once.
    row("a request from a handler on a system's return is served",
        {makeStep(S::Connect, 3, 0), makeStep(S::Connect, 3, 1), makeStep(S::Came, 3), makeStep(S::Quiet),
         makeStep(S::Lose, 3), makeStep(S::Came, 3), makeStep(S::Listen, 3, 1, 1), makeStep(S::Back, 3)});
    // Sys3 is lost; view 2 asks for it before the loss's errors arrive. Renewing view 0's
    // source has the reopening of Sys3 refused; the source tries again by itself, the
    // platform accepts and the connection, to a lost system, ends with its first answer:
    // the platform holds it, ended, as after any loss.
    row("a renewal the source retries while its system is lost is held ended",
        {makeStep(S::AskAtLoss, 3, 2, 187), makeStep(S::Renew, 1, 1, 694, true)});
    // As above, with a list view on its own source asking while Sys2 is lost.
    row("a list part renewed while its system is lost is held ended",
        {makeStep(S::Connect, 1, 3, 895), makeStep(S::TakeDps, 4, 1, 104, true), makeStep(S::Connect, 2, 2, 687),
         makeStep(S::Renew, 4, 0, 772, true), makeStep(S::Confirm, 3, 0, 620), makeStep(S::AskAtLoss, 2, 3, 695)},
        true);
    // View 1's list [Sys4:valve4] keeps model 0's whole connection of Sys4 after view 0
    // gave Sys4 up while it was lost; view 0 asks for it again, refused. The source renews
    // the connection on Sys4's return for the list: nobody wants Sys4 whole, so neither
    // the model nor view 0 counts it connected.
    row("a connection renewed for a list alone connects no system",
        {makeStep(S::ShareDps, 4, 4, 769), makeStep(S::Connect, 4, 0, 803), makeStep(S::Lose, 4, 4, 978, true),
         makeStep(S::Disconnect, 4, 0, 268), makeStep(S::Quiet, 2, 2, 404), makeStep(S::Connect, 4, 0, 985, true),
         makeStep(S::Return, 4, 4, 611)});
    // As before, without the loss: an alert that comes on the whole connection kept for
    // the list connects nothing either.
    row("an alert on a connection kept for a list alone connects no system",
        {makeStep(S::ShareDps, 4, 4, 769), makeStep(S::Connect, 4, 0, 803), makeStep(S::Quiet),
         makeStep(S::Disconnect, 4, 0, 268), makeStep(S::Quiet), makeStep(S::Came, 4), makeStep(S::Quiet)});
    // View 1 takes view 0's list, then asks for Sys (model 0 widens its [valve] connection
    // to the whole of Sys) and gives it up again: the whole connection stays for the list.
    // View 0 asks for Sys2 and, told of its connections, for its list again: its list was
    // given up before it heard of it, so the list's [valve] is asked for anew and the model
    // holds nothing of Sys beyond it.
    row("a list left for a system is given up before a handler asks for it again",
        {makeStep(S::Deliver, 3, 4, 0), makeStep(S::ShareDps, 2, 1, 853, false, 76), makeStep(S::Lose, 2, 2, 820),
         makeStep(S::Deliver, 3, 0, 163), makeStep(S::TakeDps, 1, 3, 800), makeStep(S::Listen, 1, 4, 293),
         makeStep(S::LeaveDps, 2, 0, 625), makeStep(S::Came, 1, 1, 979, true), makeStep(S::Disconnect, 1, 1, 649, true),
         makeStep(S::Listen, 2, 0, 742), makeStep(S::Connect, 2, 0, 470)},
        true);
    // Given up at once, before anything was delivered, Sys4 closes: the monitor showed it
    // up from the start.
    row("a system given up at once after it was asked for closes",
        {makeStep(S::Connect, 4, 0, 565), makeStep(S::Disconnect, 4, 0, 728), makeStep(S::Acknowledge, 2, 0, 932, true),
         makeStep(S::Lose, 4, 1, 306)});
    // View 2 asks for Sys4 before the errors of its loss arrive; Sys4 comes back and
    // nobody asks again: the source renews model 1's ended connection by itself.
    row("a connection asked for while its system is lost is renewed by the source on the return",
        {makeStep(S::Came, 4, 1, 517), makeStep(S::AskAtLoss, 4, 2, 870, true), makeStep(S::Return, 4, 4, 296)});
    // View 4's list [Sys3:valve3, Sys2:valve2]: Sys3 comes back while Sys2 is still lost,
    // and the list asked for again fails on its Sys2 part, which nothing renews while Sys2
    // is down; the source renews the Sys3 part by itself.
    row("a list asked for again while another of its systems is down has its returned part renewed by the source",
        {makeStep(S::TakeDps, 3, 3, 255), makeStep(S::Lose, 2, 2, 692, true), makeStep(S::Came, 3, 4, 322),
         makeStep(S::Lose, 3, 1, 676), makeStep(S::Arrive, 1, 0, 332), makeStep(S::Back, 3, 1, 126)},
        true);
    // View 0 gives Sys2 up once its loss is heard: model 0 keeps the ended connection,
    // suspended. Asked for again while Sys2 is down, nothing is asked of the platform and the
    // request fails, but the wish is held: the source renews it on the return.
    row("a wish given up while its system is down and asked for again is served on the return",
        {makeStep(S::Connect, 2, 0), makeStep(S::Came, 2), makeStep(S::Quiet), makeStep(S::Lose, 2), makeStep(S::Deliver),
         makeStep(S::Disconnect, 2, 0), makeStep(S::Connect, 2, 0), makeStep(S::Quiet), makeStep(S::Return, 2),
         makeStep(S::Came, 2, 0, 1)});
    // Not asked for again by the return, the suspended wish goes for good: model 0 holds
    // nothing of Sys2, and no connection of it stays.
    row("a wish given up while its system is down goes for good on the return",
        {makeStep(S::Connect, 2, 0), makeStep(S::Came, 2), makeStep(S::Quiet), makeStep(S::Lose, 2), makeStep(S::Deliver),
         makeStep(S::Disconnect, 2, 0), makeStep(S::Quiet), makeStep(S::Return, 2), makeStep(S::Came, 2, 0, 1)});
    // Asked for again on the return, before the source hears of it: the request renews the
    // suspended wish's connection.
    row("a wish given up while its system is down and asked for again on the return is served",
        {makeStep(S::Connect, 2, 0), makeStep(S::Came, 2), makeStep(S::Quiet), makeStep(S::Lose, 2), makeStep(S::Quiet),
         makeStep(S::Disconnect, 2, 0), makeStep(S::Return, 2), makeStep(S::Connect, 2, 0), makeStep(S::Came, 2, 0, 1)});
    // Views 0 and 1 on a list with a Sys2 part; the renewal of the source's connections has
    // that part refused while Sys2 is lost. Sys2 comes back, the source renews the part on
    // the next turn of the event loop, and Sys2 is lost again: the platform holds the
    // renewed connection, ended.
    row("a part renewed on a return and lost again is held ended",
        {makeStep(S::ShareDps, 2, 3, 297, true, 91), makeStep(S::Deliver, 1, 3, 950), makeStep(S::AskAtLoss, 2, 0, 821),
         makeStep(S::Deliver, 1, 1, 559), makeStep(S::Renew, 1, 0, 280, true), makeStep(S::Return, 2, 0, 240, true),
         makeStep(S::Deliver, 3, 0, 620), makeStep(S::Lose, 2, 2, 262, true)});
    // As before without the turn of the event loop: the source handles the return after
    // Sys2 is lost again, and renews the part all the same.
    row("a part renewed on a return after its system was lost again is held ended",
        {makeStep(S::ShareDps, 2, 3, 297, true, 91), makeStep(S::Deliver, 1, 3, 950), makeStep(S::AskAtLoss, 2, 0, 821),
         makeStep(S::Deliver, 1, 1, 559), makeStep(S::Renew, 1, 0, 280, true), makeStep(S::Return, 2, 0, 240, true),
         makeStep(S::Lose, 2, 2, 262, true)});
    // View 0 takes a list while Sys2 is down (model 0 keeps the wish, suspended), then asks
    // for Sys2 from its list, which fails: the model holds the wish, and the source serves it
    // on the return. Switching view 1's grouping off (view 1 on the same list) asks nothing
    // and gives up nothing of model 0.
    row("a grouping switched off beside a held wish leaves the wish",
        {makeStep(S::AskAtLoss, 2, 0, 711), makeStep(S::Quiet, 3, 2, 869), makeStep(S::ShareDps, 4, 1, 313),
         makeStep(S::Connect, 2, 0, 579, true), makeStep(S::Came, 2, 1, 178), makeStep(S::Return, 2, 0, 329, true),
         makeStep(S::Arrive, 3, 1, 128), makeStep(S::Group, 4, 2, 506)});
    // View 1 asks for Sys2 while it is lost, then takes view 0's list; Sys2 comes back and
    // is lost again before anything else happens.
    const QList<Step> lostAgain = {makeStep(S::Lose, 2, 4, 63),     makeStep(S::Arrive, 4, 1, 131, true),
                                   makeStep(S::Connect, 2, 1, 787), makeStep(S::ShareDps, 2, 4, 717),
                                   makeStep(S::Return, 2, 0, 869),  makeStep(S::Lose, 2, 2, 445)};
    row("a system asked for while lost and given up for a list, back and lost again", lostAgain);
    row("a system asked for while lost and given up for a list, back and lost again, own source", lostAgain, true);
    // The errors of Sys2's loss end view 0's list part, and view 4 asks for Sys2 while
    // they arrive, when the platform has Sys2 back already: the platform serves it. Then
    // the loss and the return are heard, and view 4 asks for Sys2 again: the connection
    // answered after both, so nothing is asked (the platform would refuse it).
    const QList<Step> askedAsTheLossArrives = {makeStep(S::ShareDps, 3, 0, 465, true), makeStep(S::Lose, 2, 1, 194),
                                               makeStep(S::Listen, 2, 0, 329), makeStep(S::Return, 2, 3, 130, true),
                                               makeStep(S::Connect, 2, 4, 579, true)};
    row("a system asked for as the errors of its loss arrive after its return, and again", askedAsTheLossArrives);
    row("a system asked for as the errors of its loss arrive after its return, and again, own source",
        askedAsTheLossArrives, true);
    // Renewing view 0's source with new parameters is refused for Sys4; after one turn of
    // the event loop view 1 takes the same list, while the source's next try may still
    // wait for its pause; then Sys4 is lost. Whether that try ran before the loss was
    // heard decides whether the platform holds the connection: both are sound.
    const QList<Step> askedWhileATryWaits = {makeStep(S::ShareDps, 4, 1, 400), makeStep(S::Renew, 1, 2, 302, true),
                                             makeStep(S::Deliver, 4, 4, 428), makeStep(S::ShareDps, 4, 4, 441, false, 6),
                                             makeStep(S::Lose, 4, 1, 575)};
    row("a list asked for while a refused renewal waits for its next try, then its system lost", askedWhileATryWaits);
    row("a list asked for while a refused renewal waits for its next try, then its system lost, own source",
        askedWhileATryWaits, true);
    // Sys2 and Sys3 are lost and not yet heard when renewing the views' source with new
    // parameters is refused for Sys3 whole. In the turn of the event loop in which the
    // losses are heard the source's next try may run first: the platform then holds a
    // connection to the lost Sys3.
    const QList<Step> triedAsTheLossIsHeard = {
        makeStep(S::Went, 2, 3, 114, true), makeStep(S::Disconnect, 2, 4, 216), makeStep(S::Came, 4, 3, 601),
        makeStep(S::Came, 2, 4, 308), makeStep(S::EmptyDps, 3, 2, 529), makeStep(S::Came, 4, 3, 825),
        makeStep(S::Disconnect, 4, 1, 326), makeStep(S::Deliver, 4, 1, 924), makeStep(S::Came, 3, 4, 698),
        makeStep(S::Acknowledge, 2, 0, 99), makeStep(S::Back, 2, 1, 122, true), makeStep(S::Came, 4, 1, 626),
        makeStep(S::Hold, 2, 2, 905), makeStep(S::Deliver, 1, 3, 683, true), makeStep(S::Disconnect, 1, 2, 615),
        makeStep(S::Acknowledge, 1, 3, 523), makeStep(S::Disconnect, 2, 0, 274), makeStep(S::Deliver, 2, 2, 173, true),
        makeStep(S::Came, 1, 3, 639, true), makeStep(S::Came, 2, 1, 257), makeStep(S::Went, 2, 0, 582, true),
        makeStep(S::Disconnect, 1, 1, 488, true), makeStep(S::Came, 2, 0, 948), makeStep(S::Back, 4, 0, 716),
        makeStep(S::Went, 2, 2, 851, true), makeStep(S::Disconnect, 3, 3, 548), makeStep(S::Disconnect, 4, 2, 334),
        makeStep(S::Deliver, 2, 2, 658), makeStep(S::Came, 1, 2, 357), makeStep(S::Came, 3, 1, 844, true),
        makeStep(S::Connect, 2, 0, 657), makeStep(S::TakeDps, 2, 3, 671), makeStep(S::Went, 4, 3, 428),
        makeStep(S::Remove, 2, 3, 723), makeStep(S::Came, 1, 1, 472), makeStep(S::Disconnect, 2, 3, 637),
        makeStep(S::Listen, 1, 4, 651), makeStep(S::Deliver, 1, 0, 448), makeStep(S::ShareDps, 1, 4, 539),
        makeStep(S::Confirm, 4, 0, 720), makeStep(S::Arrive, 3, 1, 371), makeStep(S::Disconnect, 2, 2, 812),
        makeStep(S::Acknowledge, 1, 2, 814, true), makeStep(S::Deliver, 2, 1, 846), makeStep(S::Group, 4, 2, 199),
        makeStep(S::Went, 3, 0, 476, true), makeStep(S::Came, 3, 1, 830), makeStep(S::Remove, 2, 2, 305),
        makeStep(S::Came, 2, 4, 172), makeStep(S::Disconnect, 2, 4, 329), makeStep(S::Connect, 1, 4, 665, true),
        makeStep(S::Remove, 4, 0, 799), makeStep(S::Came, 2, 4, 325), makeStep(S::Connect, 2, 4, 724, true),
        makeStep(S::Came, 3, 1, 111), makeStep(S::Confirm, 2, 3, 316), makeStep(S::Came, 4, 4, 888),
        makeStep(S::Connect, 4, 4, 102), makeStep(S::Went, 3, 3, 659), makeStep(S::Came, 3, 4, 72, true),
        makeStep(S::Connect, 3, 2, 979), makeStep(S::TakeDps, 2, 0, 171), makeStep(S::Return, 2, 1, 368),
        makeStep(S::Connect, 1, 3, 843), makeStep(S::Back, 3, 2, 135), makeStep(S::Came, 4, 4, 23),
        makeStep(S::Deliver, 3, 2, 931), makeStep(S::Connect, 2, 1, 121), makeStep(S::Came, 3, 4, 760),
        makeStep(S::Deliver, 2, 3, 871, true), makeStep(S::Came, 4, 4, 61), makeStep(S::Return, 3, 0, 659),
        makeStep(S::Acknowledge, 1, 3, 966), makeStep(S::Came, 3, 4, 311), makeStep(S::ShareDps, 2, 1, 26),
        makeStep(S::Deliver, 4, 4, 435), makeStep(S::Connect, 2, 1, 425), makeStep(S::Back, 3, 0, 971),
        makeStep(S::Deliver, 1, 0, 785), makeStep(S::Came, 1, 2, 878), makeStep(S::Remove, 1, 1, 645),
        makeStep(S::Lose, 2, 0, 200), makeStep(S::Remove, 2, 3, 12), makeStep(S::Acknowledge, 2, 4, 625),
        makeStep(S::Disconnect, 4, 4, 970), makeStep(S::Back, 2, 4, 584), makeStep(S::Confirm, 4, 1, 857, true),
        makeStep(S::Went, 2, 0, 91, true), makeStep(S::Connect, 4, 3, 606), makeStep(S::Lose, 2, 1, 77),
        makeStep(S::TakeDps, 4, 0, 778, false, 53), makeStep(S::Lose, 3, 4, 110), makeStep(S::Renew, 2, 3, 142, true),
        makeStep(S::Disconnect, 4, 4, 734), makeStep(S::Came, 1, 4, 634), makeStep(S::Disconnect, 1, 4, 533),
        makeStep(S::Deliver, 4, 1, 398), makeStep(S::Quiet, 1, 0, 977)};
    row("a refused renewal tried again in the turn its system's loss is heard", triedAsTheLossIsHeard);
    row("a refused renewal tried again in the turn its system's loss is heard, own source", triedAsTheLossIsHeard, true);
    // View 4 takes a list whose Sys2 part waits for the next try of a refused renewal of
    // Sys2 whole, and the change of its connections makes a handler ask for Sys4 inside
    // that request: the list is taken, the Sys2 part served once the try runs.
    const QList<Step> listTakenWhileATryWaits = {makeStep(S::Connect, 2, 4, 944), makeStep(S::Renew, 1, 2, 517, true),
                                                 makeStep(S::Came, 1, 4, 540), makeStep(S::Deliver, 3, 2, 772),
                                                 makeStep(S::Listen, 4, 4, 953),
                                                 makeStep(S::TakeDps, 3, 2, 190, false, 91)};
    row("a list taken while a part waits for a refused try, a handler asking inside it", listTakenWhileATryWaits);
    row("a list taken while a part waits for a refused try, a handler asking inside it, own source",
        listTakenWhileATryWaits, true);
}

void SharedSourceCampaignTest::sequences()
{
    QFETCH(bool, ownSource);
    const QList<Step> steps = sequenceSteps().value(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(!steps.isEmpty());
    Campaign campaign(m_log);
    campaign.setDpViewOnOwnSource(ownSource);
    int failedAt = -1;
    const QStringList faults = campaign.run(steps, failedAt);
    QStringList report;
    for (int index = 0; index < steps.size(); ++index)
        report << QStringLiteral("  %1. %2").arg(index).arg(steps.at(index).text());
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("fails after step %1 of\n%2\nfaults:\n  %3")
                                              .arg(failedAt)
                                              .arg(report.join(QLatin1Char('\n')), faults.join(QStringLiteral("\n  ")))));
}

void SharedSourceCampaignTest::campaign_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("ownSource");
    // Another seed or length from the environment: SHARED_SOURCE_SEED, SHARED_SOURCE_STEPS;
    // such a seed runs in both layouts.
    const int steps = qEnvironmentVariableIsSet("SHARED_SOURCE_STEPS") ? qEnvironmentVariableIntValue("SHARED_SOURCE_STEPS")
                                                                        : 1200;
    const auto row = [steps](quint32 seed, bool ownSource) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(ownSource ? "data points on their own source" : "one source")))
            << seed << steps << ownSource;
    };
    if (qEnvironmentVariableIsSet("SHARED_SOURCE_SEED")) {
        const quint32 seed = qEnvironmentVariable("SHARED_SOURCE_SEED").toUInt();
        row(seed, false);
        row(seed, true);
        return;
    }
    row(20260101u, false);
    row(4711u, true);
    row(97u, false);
}

void SharedSourceCampaignTest::campaign()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(bool, ownSource);
    const QList<Step> list = generate(seed, steps, Campaign::viewCount());
    Campaign campaign(m_log);
    campaign.setDpViewOnOwnSource(ownSource);
    int failedAt = -1;
    QStringList faults = campaign.run(list, failedAt);
    if (faults.isEmpty())
        return;
    // The shortest list that fails with the same fault: the same check on the same view
    // or model.
    const QString kind = kindOf(faults.first());
    const int seconds = qEnvironmentVariableIsSet("SHARED_SOURCE_SHRINK") ? qEnvironmentVariableIntValue("SHARED_SOURCE_SHRINK") : 120;
    const QList<Step> shortest = CampaignSupport::shrink(
        campaign, list.mid(0, failedAt + 1), faults, seconds,
        [&kind](const QStringList& candidate) { return kindOf(candidate.first()) == kind; });
    QStringList report{QStringLiteral("seed %1 (%2) fails after step %3 of %4 with %5; shortest failing list (%6 steps):")
                           .arg(seed)
                           .arg(ownSource ? "data points on their own source" : "one source")
                           .arg(failedAt)
                           .arg(steps)
                           .arg(kind)
                           .arg(shortest.size())};
    QStringList code;
    for (int index = 0; index < shortest.size(); ++index) {
        report << QStringLiteral("  %1. %2").arg(index).arg(shortest.at(index).text());
        code << shortest.at(index).code();
    }
    report << QStringLiteral("  then: quiet point") << QStringLiteral("as a fixed row:") << QStringLiteral("  {%1}").arg(code.join(QStringLiteral(", ")))
           << QStringLiteral("faults:");
    for (const QString& fault : faults)
        report << QStringLiteral("  ") + fault;
    // In the failure itself: no limit of warnings swallows it.
    QFAIL(qPrintable(report.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(SharedSourceCampaignTest)
#include "tst_sharedsourcecampaign.moc"
