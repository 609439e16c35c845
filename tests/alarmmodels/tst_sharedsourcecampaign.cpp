#include "SharedSourceRig.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "Sim.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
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
        Quiet
    };

    Kind kind = Quiet;
    int system = 1;
    int view = 0;
    int pick = 0;
    bool refused = false;

    QString text() const
    {
        const QString system = SharedSourceRig::systemName(this->system);
        switch (kind) {
        case Came: return QStringLiteral("alert comes on %1 (element %2, priority %3)").arg(system).arg(pick % 3).arg(10 * (1 + pick % 3));
        case Went: return QStringLiteral("alert %1 of those pending goes").arg(pick);
        case Acknowledge: return QStringLiteral("half %1 of those waiting is acknowledged").arg(pick);
        case Remove: return QStringLiteral("closed alert %1 leaves the store").arg(pick);
        case Lose: return QStringLiteral("%1 is lost").arg(system);
        case Back: return QStringLiteral("%1 is back; the views that want it give it up").arg(system);
        case Confirm: return QStringLiteral("%1 confirmed; those views ask for it again").arg(system);
        case Connect:
            return QStringLiteral("view %1 asks for %2%3").arg(view).arg(system, refused ? QStringLiteral(", refused") : QString());
        case Disconnect: return QStringLiteral("view %1 gives %2 up").arg(view).arg(system);
        case Hold: return QStringLiteral("answers are held back");
        case Deliver: return QStringLiteral("what is due is delivered");
        case Quiet: return QStringLiteral("quiet point");
        }
        return QString();
    }
};

// The failures the model testers report as warnings (they would format every value they
// compare when reporting through Qt Test); other messages go on as before.
QStringList modelTesterFailures;
QtMessageHandler previousHandler = nullptr;

void collectModelTesterFailures(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "qt.modeltest") {
        modelTesterFailures << message;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

QList<Step> generate(quint32 seed, int count, int views)
{
    QRandomGenerator random(seed);
    // Relative weights of the kinds, in the order of the enumeration.
    const QVector<int> weights{14, 9, 14, 4, 2, 2, 3, 12, 7, 3, 18, 3};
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
        step.system = step.kind == Step::Lose || step.kind == Step::Back || step.kind == Step::Confirm
                          ? 2 + random.bounded(SharedSourceRig::systemCount() - 1)
                          : 1 + random.bounded(SharedSourceRig::systemCount());
        step.view = random.bounded(views);
        step.pick = random.bounded(1000);
        step.refused = random.bounded(4) == 0;
        steps << step;
    }
    return steps;
}

// Runs step lists on a new rig each time and reports the first faults met.
class Campaign
{
public:
    explicit Campaign(LogCapture& log) : m_log(log), m_rig(log) {}

    // The faults of the first step after which anything was wrong, with that step's
    // position; empty when the whole list ran without fault.
    QStringList run(const QList<Step>& steps, int& failedAt)
    {
        failedAt = -1;
        m_lost.clear();
        m_pending.clear();
        m_confirmed.clear();
        m_second = 1000;
        m_log.clear();
        QString error;
        modelTesterFailures.clear();
        // The views are checked by model testers, which read the alarm models through
        // them; the alarm models themselves are compared with the store at every quiet
        // point (their own testers run in the sequences of the other program).
        if (!m_rig.build({0, 25, 60}, {{0, false}, {0, false}, {1, false}, {2, true}}, error,
                         QAbstractItemModelTester::FailureReportingMode::Warning, false))
            return {QStringLiteral("rig: ") + error};
        QStringList faults;
        for (int index = 0; index <= steps.size() && faults.isEmpty(); ++index) {
            // The list ends in a quiet point.
            execute(index < steps.size() ? steps.at(index) : Step(), faults);
            faults += m_rig.checkCounts();
            faults += m_rig.takeCountEmissionFaults();
            faults += m_rig.takeUnexpectedCriticals();
            faults += modelTesterFailures;
            modelTesterFailures.clear();
            if (!faults.isEmpty())
                failedAt = index;
        }
        m_rig.tearDown();
        sim::holdAnswers(false);
        sim::releaseHeldAnswers();
        sim::waitForIdle();
        if (faults.isEmpty() && (!AbstractAlarmSource::getAllInstances().isEmpty() || sim::queryConnectionCount() != 0))
            faults << QStringLiteral("the source or a connection outlived the views");
        return faults;
    }

private:
    QString name(int system) const { return SharedSourceRig::systemName(system); }

    // The halves of the store that match, in a stable order.
    static QList<SimAlert> alerts(const std::function<bool(const SimAlert&)>& matches)
    {
        QList<SimAlert> result;
        for (const SimAlert& alert : sim::alerts()) {
            if (matches(alert))
                result << alert;
        }
        std::sort(result.begin(), result.end(), [](const SimAlert& a, const SimAlert& b) {
            return a.dpe != b.dpe ? a.dpe < b.dpe : a.time < b.time;
        });
        return result;
    }
    static bool acknowledged(const SimAlert& alert) { return alert.attributes.value("_ack_state").toInt() > 0; }
    static QDateTime partnerOf(const SimAlert& alert) { return alert.attributes.value("_partner").toDateTime(); }
    static bool hasPartner(const SimAlert& alert)
    {
        return partnerOf(alert).isValid() && partnerOf(alert).toSecsSinceEpoch() > 0;
    }

    void execute(const Step& step, QStringList& faults)
    {
        const QString system = name(step.system);
        switch (step.kind) {
        case Step::Came: {
            static const char* const elements[] = {"a", "b", "c"};
            SharedSourceRig::came(step.system, elements[step.pick % 3], ++m_second, 10 * (1 + step.pick % 3));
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
            if (!m_lost.contains(step.system)) {
                sim::disconnectSystem(static_cast<SystemNumType>(step.system));
                m_lost.insert(step.system);
            }
            break;
        case Step::Back:
            if (m_lost.contains(step.system)) {
                sim::reconnectSystem(static_cast<SystemNumType>(step.system));
                m_lost.remove(step.system);
                // As the screens do: every view that wants the system gives it up and
                // decides anew once the system is confirmed.
                for (int view = 0; view < m_rig.viewCount(); ++view) {
                    if (m_rig.filtering(view).getAutoConnection(system) != SystemConnectionsControl::Connect)
                        continue;
                    m_rig.view(view).disconnectFromSystem(system);
                    m_rig.filtering(view).setAutoConnection(system, SystemConnectionsControl::NotSet);
                    m_pending[step.system].insert(view);
                }
            }
            break;
        case Step::Confirm: {
            const QSet<int> views = m_pending.take(step.system);
            for (int view : views) {
                if (m_rig.filtering(view).getAutoConnection(system) == SystemConnectionsControl::NotSet)
                    connect(view, step.system, false, faults);
            }
            break;
        }
        case Step::Connect:
            m_pending[step.system].remove(step.view);
            connect(step.view, step.system, step.refused, faults);
            break;
        case Step::Disconnect:
            m_pending[step.system].remove(step.view);
            m_confirmed[step.view].remove(step.system);
            m_rig.view(step.view).disconnectFromSystem(system);
            break;
        case Step::Hold:
            sim::holdAnswers(true);
            break;
        case Step::Deliver:
            QCoreApplication::processEvents();
            break;
        case Step::Quiet:
            if (!m_rig.waitQuiet()) {
                faults << QStringLiteral("no quiet point within 30 s");
                break;
            }
            faults += m_rig.compareWithStore(m_lost);
            faults += liveness();
            break;
        }
    }

    void connect(int view, int system, bool refused, QStringList& faults)
    {
        if (refused)
            sim::refuseRequests(1);
        const int requests = sim::requestCount();
        const bool connected = m_rig.view(view).connectToSystem(name(system));
        const bool reached = sim::requestCount() != requests;
        sim::refuseRequests(0);
        if (connected)
            m_confirmed[view].insert(system);
        else if (refused && reached)
            m_confirmed[view].remove(system);
        else
            faults << QStringLiteral("view %1 could not connect %2, and the platform refused nothing").arg(view).arg(name(system));
    }

    // A view that asked for a system with success, while the system is up and no
    // reconnection waits, holds it connected.
    QStringList liveness()
    {
        QStringList faults;
        for (auto it = m_confirmed.constBegin(); it != m_confirmed.constEnd(); ++it) {
            for (int system : it.value()) {
                if (m_lost.contains(system) || m_pending.value(system).contains(it.key()))
                    continue;
                const AlarmsProxyModel& proxy = m_rig.filtering(it.key());
                if (proxy.getAutoConnection(name(system)) == SystemConnectionsControl::Connect &&
                    !proxy.isSystemConnected(name(system)))
                    faults << QStringLiteral("view %1 wants %2 but is not connected").arg(it.key()).arg(name(system));
            }
        }
        return faults;
    }

    LogCapture& m_log;
    SharedSourceRig m_rig;
    QSet<int> m_lost;
    QMap<int, QSet<int>> m_pending;
    QMap<int, QSet<int>> m_confirmed;
    int m_second = 1000;
};

// The shortest part of the list found that still fails, by dropping ever smaller
// chunks of steps while the failure stays; gives up when the time is over.
QList<Step> shrink(Campaign& campaign, QList<Step> steps, QStringList& faults, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    int failedAt = -1;
    for (int chunk = steps.size() / 2; chunk >= 1 && !clock.hasExpired(seconds * 1000); chunk /= 2) {
        for (int start = steps.size() - chunk; start >= 0 && !clock.hasExpired(seconds * 1000); start -= chunk) {
            QList<Step> candidate = steps;
            candidate.erase(candidate.begin() + start, candidate.begin() + start + chunk);
            const QStringList candidateFaults = campaign.run(candidate, failedAt);
            if (candidateFaults.isEmpty())
                continue;
            steps = candidate.mid(0, std::min(candidate.size(), failedAt + 1));
            faults = candidateFaults;
            start = std::min(start, steps.size());
        }
    }
    return steps;
}
} // namespace

// A seeded random campaign on alarm models of different update periods that share
// the live source: alerts come, go, are acknowledged and leave the store, systems are
// lost and come back, requests are refused, answers are held back and come late, and
// views ask for systems and give them up. At every quiet point each model and view
// agrees with the platform's alert store, and after every step the counts of each
// view agree with its rows.
class SharedSourceCampaignTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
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
    previousHandler = qInstallMessageHandler(collectModelTesterFailures);
}

void SharedSourceCampaignTest::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void SharedSourceCampaignTest::campaign_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    // Another seed or length from the environment: SHARED_SOURCE_SEED, SHARED_SOURCE_STEPS.
    const int steps = qEnvironmentVariableIsSet("SHARED_SOURCE_STEPS") ? qEnvironmentVariableIntValue("SHARED_SOURCE_STEPS")
                                                                        : 1500;
    if (qEnvironmentVariableIsSet("SHARED_SOURCE_SEED")) {
        const quint32 seed = qEnvironmentVariable("SHARED_SOURCE_SEED").toUInt();
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << steps;
        return;
    }
    for (quint32 seed : {20260101u, 4711u, 97u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << steps;
}

void SharedSourceCampaignTest::campaign()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    const QList<Step> list = generate(seed, steps, 4);
    Campaign campaign(m_log);
    int failedAt = -1;
    QStringList faults = campaign.run(list, failedAt);
    if (faults.isEmpty())
        return;
    const QList<Step> shortest = shrink(campaign, list.mid(0, failedAt + 1), faults, 120);
    QStringList report{QStringLiteral("seed %1 fails after step %2 of %3; shortest failing list (%4 steps):")
                           .arg(seed).arg(failedAt).arg(steps).arg(shortest.size())};
    for (int index = 0; index < shortest.size(); ++index)
        report << QStringLiteral("  %1. %2").arg(index).arg(shortest.at(index).text());
    report << QStringLiteral("  then: quiet point") << QStringLiteral("faults:");
    for (const QString& fault : faults)
        report << QStringLiteral("  ") + fault;
    qWarning().noquote() << report.join(QLatin1Char('\n'));
    QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(faults.first())));
}

QTEST_GUILESS_MAIN(SharedSourceCampaignTest)
#include "tst_sharedsourcecampaign.moc"
