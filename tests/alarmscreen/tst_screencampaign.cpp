// A seeded random campaign on one or two alarm screens whose views share one alarm
// model: the panel's Apply of live filters with and without a data point list, History
// queries and the way back to live alarms, connectDps, disconnectDps, setFixedDpNames,
// embedded filters, pause, resume and a pause that ends by itself, the Systems menu,
// grouping, the quick filter, deactivation and activation, systems lost and back, and
// alarms that come, go and are acknowledged. At every quiet point each screen is
// compared with a truth computed from the simulator's alert store (see Campaign::check).
// A failing seed is shrunk to a short step list, which is printed.
//
// The default run is short. The environment runs longer campaigns:
//   SCREEN_CAMPAIGN_SEED     the first seed to run (the fixed rows without it)
//   SCREEN_CAMPAIGN_SEEDS    how many seeds to run from SCREEN_CAMPAIGN_SEED on (1)
//   SCREEN_CAMPAIGN_STEPS    steps per seed (2000 with SCREEN_CAMPAIGN_SEED)
//   SCREEN_CAMPAIGN_SCREENS  1 or 2 screens (without it each seed runs with both)
//   SCREEN_CAMPAIGN_EXCLUDE  step kinds left out, by the names the step lists print,
//                            separated by commas (e.g. "quickFilter,history")
//   SCREEN_CAMPAIGN_SKIP     checks left out, by the names the faults begin with,
//                            separated by commas (e.g. "announce,burst"); "unwanted"
//                            leaves out the systems a screen counts as connected without
//                            wanting them. Without it "sharedArchive" is left out: two
//                            screens of one configuration in History share one archive
//                            model and show the last query either made
//   QTEST_FUNCTION_TIMEOUT   Qt Test's limit per test function: long seeds need more
//                            than its 300000 ms
//   SCREEN_CAMPAIGN_SHRINK   seconds spent shrinking a failing seed (120)
// For example, 32 seeds of 2000 steps with two screens (from the build folder):
//   SCREEN_CAMPAIGN_SEED=1000 SCREEN_CAMPAIGN_SEEDS=32 SCREEN_CAMPAIGN_SCREENS=2 tests/alarmscreen_tst_screencampaign campaign
#include "ScreenFixture.h"

#include "AbstractAlarmSource.h"
#include "AlarmSourceOnline.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "CampaignSupport.h"
#include "QuickFilterEditor.h"
#include "Sim.h"
#include "SourceAndFiltersUi.h"
#include "SysConnectMonitor.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

namespace {
// Three systems, each with the data points pump<n> and tank<n>; the screens connect
// every system by their rules, show a panel with the source selector (History) and
// a quick filter, and tiles of every alarm and of those above priority 50.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"},
                {"number": 3, "name": "Sys3"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool", "b": "bool"},
              "Set": [{"SetName": "string"}, {"ConfigDp": "string"}, {"SetJSON": "string"}],
              "Filter": [{"FilterName": "string"}, {"FilterJSON": "string"}]},
    "dps": [{"name": "CampaignCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["*"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "Priority", "title": "Prio"},
                                {"id": "SystemName", "title": "System"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true}}}},
            {"name": "CampaignSet", "type": "Set", "values": {"SetName": "Campaign", "ConfigDp": "CampaignCfg",
                "SetJSON": {"Version": 1, "grid": {"itemTextFormat": "%{name}: %{total}", "filters": [
                    {"filterDp": "AllFilter", "row": 0, "column": 0},
                    {"filterDp": "HighFilter", "row": 0, "column": 1}]}}}},
            {"name": "AllFilter", "type": "Filter", "values": {"FilterName": "all", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": []}}},
            {"name": "HighFilter", "type": "Filter", "values": {"FilterName": "high", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
                    {"filter": {"valueId": "Priority", "numbers": ">50"}}]}]}}},
            {"name": "pump1", "type": "Plant"}, {"name": "tank1", "type": "Plant"},
            {"name": "pump2", "type": "Plant", "system": "Sys2"}, {"name": "tank2", "type": "Plant", "system": "Sys2"},
            {"name": "pump3", "type": "Plant", "system": "Sys3"}, {"name": "tank3", "type": "Plant", "system": "Sys3"}]
})";

// The priority above which the "high" tile counts.
const int HighPriority = 50;
// The reconnection delay of the system monitor while the campaign runs.
const int ReconnectDelayMs = 250;
// The words the alarm texts end with, which only the text column shows: the quick
// filter looks for them.
const char* const Tags[] = {"red", "green", "blue"};

QString systemName(int system)
{
    return QStringLiteral("Sys%1").arg(system);
}

int systemNumber(const QString& name)
{
    return name.startsWith(QLatin1String("Sys")) ? name.mid(3).toInt() : 0;
}

// A data point as a list names it: "pump1" in the own system, "Sys2:tank2" in another.
QString listName(int system, int dataPoint)
{
    const QString dp = QStringLiteral("%1%2").arg(dataPoint == 0 ? "pump" : "tank").arg(system);
    return system == 1 ? dp : systemName(system) + QLatin1Char(':') + dp;
}

// A data point with its system, "Sys1:pump1", however it was named.
QString fullName(const QString& dp)
{
    QString name = dp.section(QLatin1Char('.'), 0, 0);
    return name.contains(QLatin1Char(':')) ? name : systemName(1) + QLatin1Char(':') + name;
}

QStringList fullNames(const QStringList& dps)
{
    QStringList names;
    for (const QString& dp : dps)
        names << fullName(dp);
    names.sort();
    names.removeDuplicates();
    return names;
}

// Read access to what the screen's models and the live source keep to themselves.
struct ProxyAccess : AlarmsProxyModel
{
    // The proxy that filters: the inner proxy of a grouping chain, else the proxy.
    static const AlarmsProxyModel* filtering(const AlarmsProxyModel* proxy)
    {
        const AlarmsProxyModel* inner = proxy ? (proxy->*(&ProxyAccess::m_innerProxy)).data() : nullptr;
        return inner ? inner : proxy;
    }
};

struct ModelAccess : AlarmsModel
{
    static const AbstractAlarmSource* source(const AlarmsModel& model) { return (model.*(&ModelAccess::m_source)).data(); }
};

struct SourceAccess : AlarmSourceOnline
{
    static const QMap<QString, Connection>& connections(const AlarmSourceOnline& source)
    {
        return source.*(&SourceAccess::m_connections);
    }
    static bool dpMode(const AlarmSourceOnline& source) { return source.*(&SourceAccess::m_dpMode); }
};

// One half of an alert as the store holds it.
struct Half
{
    QString text;
    int system = 0;
    QString dp;
    int priority = 0;
    QDateTime time;
    QDateTime cameTime;
    QString tag;
    bool active = true;
};

QList<Half> halvesOf(const QList<SimAlert>& alerts)
{
    QList<Half> halves;
    QMap<QPair<QString, QDateTime>, bool> acknowledged;
    for (const SimAlert& alert : alerts)
        acknowledged.insert(qMakePair(alert.dpe, alert.time), alert.attributes.value("_ack_state").toInt() > 0);
    for (const SimAlert& alert : alerts) {
        Half half;
        half.text = alert.attributes.value("_text").toString();
        half.dp = fullName(alert.dpe);
        half.system = systemNumber(half.dp.section(QLatin1Char(':'), 0, 0));
        half.priority = alert.attributes.value("_prior").toInt();
        half.time = alert.time;
        half.tag = half.text.section(QLatin1Char(' '), -1);
        const QDateTime partner = alert.attributes.value("_partner").toDateTime();
        const bool paired = partner.isValid() && partner.toSecsSinceEpoch() > 0;
        const bool came = alert.attributes.value("_direction").toBool();
        half.cameTime = came || !paired ? alert.time : partner;
        // Gone from the screens once both halves are acknowledged.
        half.active = !(paired && acknowledged.value(qMakePair(alert.dpe, alert.time)) &&
                        acknowledged.value(qMakePair(alert.dpe, partner)));
        halves << half;
    }
    return halves;
}

// One step of an operator's day. The alert a step works on is picked at run time among
// the fitting ones, so that every part of a step list can run alone.
struct Step
{
    enum Kind
    {
        Came,
        Went,
        Acknowledge,
        Lose,
        Back,
        Apply,
        ConnectDps,
        DisconnectDps,
        FixedNames,
        History,
        Embedded,
        Pause,
        Resume,
        TimedPause,
        Menu,
        Group,
        QuickFilter,
        Deactivate,
        Activate,
        Deliver,
        Quiet,
        KindCount
    };

    static const char* kindName(int kind)
    {
        static const char* const names[] = {"came",     "went",          "acknowledge", "lose",    "back",
                                            "apply",    "connectDps",    "disconnectDps", "fixedNames", "history",
                                            "embedded", "pause",         "resume",      "timedPause", "menu",
                                            "group",    "quickFilter",   "deactivate",  "activate", "deliver",
                                            "quiet"};
        return kind >= 0 && kind < KindCount ? names[kind] : "?";
    }

    Kind kind = Quiet;
    int screen = 0;
    int system = 1;
    int pick = 0;

    // An alert comes on element a or b of the pump or the tank of the step's system,
    // with a priority from 10 to 90 and one of the tags.
    int dataPoint() const { return pick % 2; }
    QString element() const { return pick / 2 % 2 == 0 ? QStringLiteral("a") : QStringLiteral("b"); }
    int priority() const { return 10 * (1 + pick / 4 % 9); }
    QString tag() const { return QString::fromLatin1(Tags[pick / 36 % 3]); }
    // A few lists, so that screens often meet on the same one; setFixedDpNames
    // sometimes clears the list.
    QStringList dataPointList() const
    {
        if (kind == FixedNames && pick % 5 == 4)
            return QStringList();
        static const QList<QList<QPair<int, int>>> lists{{{1, 0}, {2, 1}}, {{2, 0}}, {{1, 1}, {3, 0}}, {{2, 1}, {3, 1}}};
        QStringList dps;
        for (const QPair<int, int>& dp : lists.at(pick % 4))
            dps << listName(dp.first, dp.second);
        return dps;
    }
    // A History query from the panel (History picked, then Apply) or from the panel's
    // script (queryArchived with systems).
    bool historyFromPanel() const { return pick % 2 == 0; }
    QStringList historySystems() const
    {
        static const QList<QStringList> systems{{"Sys1", "Sys2", "Sys3"}, {"Sys1"}, {"Sys2", "Sys3"}};
        return systems.at(pick / 2 % 3);
    }
    // An embedded filter lets every alarm pass, or those above 30 or 60.
    int embeddedThreshold() const
    {
        static const int thresholds[] = {0, 30, 60};
        return thresholds[pick % 3];
    }
    QString quickText() const { return pick % 3 == 2 ? QString() : QString::fromLatin1(Tags[pick % 3 == 0 ? 0 : 2]); }

    QString text() const
    {
        const QString on = QStringLiteral("screen %1: ").arg(screen);
        const QString system = systemName(this->system);
        switch (kind) {
        case Came:
            return QStringLiteral("an alert comes on %1.%2 (priority %3, %4)")
                .arg(listName(this->system, dataPoint()), element()).arg(priority()).arg(tag());
        case Went: return QStringLiteral("pending alert %1 goes").arg(pick);
        case Acknowledge: return QStringLiteral("waiting half %1 is acknowledged").arg(pick);
        case Lose: return QStringLiteral("%1 is lost").arg(system);
        case Back: return QStringLiteral("%1 is back").arg(system);
        case Apply: return on + QStringLiteral("Live and Apply on the panel");
        case ConnectDps: return on + QStringLiteral("connectDps [%1]").arg(dataPointList().join(QLatin1Char(',')));
        case DisconnectDps: return on + QStringLiteral("disconnectDps");
        case FixedNames: return on + QStringLiteral("setFixedDpNames [%1]").arg(dataPointList().join(QLatin1Char(',')));
        case History:
            return on + (historyFromPanel() ? QStringLiteral("History and Apply on the panel")
                                            : QStringLiteral("queryArchived [%1]").arg(historySystems().join(QLatin1Char(','))));
        case Embedded:
            return on + (embeddedThreshold() == 0 ? QStringLiteral("applyEmbeddedFilter without rules")
                                                  : QStringLiteral("applyEmbeddedFilter Priority > %1").arg(embeddedThreshold()));
        case Pause: return on + QStringLiteral("pause");
        case Resume: return on + QStringLiteral("resume");
        case TimedPause: return on + QStringLiteral("a pause of one second");
        case Menu: return on + QStringLiteral("Systems menu: %1 picked").arg(system);
        case Group: return on + QStringLiteral("grouping switched");
        case QuickFilter:
            return on + (quickText().isEmpty() ? QStringLiteral("quick filter cleared")
                                                : QStringLiteral("quick filter \"%1\"").arg(quickText()));
        case Deactivate: return on + QStringLiteral("deactivated");
        case Activate: return on + QStringLiteral("activated");
        case Deliver: return QStringLiteral("one turn of the event loop");
        case Quiet:
        case KindCount: break;
        }
        return QStringLiteral("quiet point");
    }

    // The step as a row of the fixed sequences writes it.
    QString code() const
    {
        static const char* const enumNames[] = {"Came",     "Went",       "Acknowledge", "Lose",       "Back",
                                                "Apply",    "ConnectDps", "DisconnectDps", "FixedNames", "History",
                                                "Embedded", "Pause",      "Resume",      "TimedPause", "Menu",
                                                "Group",    "QuickFilter", "Deactivate", "Activate",   "Deliver",
                                                "Quiet"};
        return QStringLiteral("makeStep(S::%1, %2, %3, %4)").arg(enumNames[kind]).arg(screen).arg(system).arg(pick);
    }
};

Step makeStep(Step::Kind kind, int screen = 0, int system = 1, int pick = 0)
{
    Step step;
    step.kind = kind;
    step.screen = screen;
    step.system = system;
    step.pick = pick;
    return step;
}

QSet<int> kindsNamed(const QString& names)
{
    QSet<int> kinds;
    for (const QString& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (int kind = 0; kind < Step::KindCount; ++kind) {
            if (name.trimmed() == QLatin1String(Step::kindName(kind)))
                kinds.insert(kind);
        }
    }
    return kinds;
}

QList<Step> generate(quint32 seed, int count, int screens, const QSet<int>& excluded)
{
    QRandomGenerator random(seed);
    // Relative weights of the kinds, in the order of the enumeration.
    QVector<int> weights{14, 8, 8, 3, 3, 4, 4, 2, 3, 2, 2, 2, 2, 1, 5, 2, 3, 2, 3, 3, 8};
    for (int kind : excluded)
        weights[kind] = 0;
    const int sum = std::accumulate(weights.begin(), weights.end(), 0);
    QList<Step> steps;
    for (int i = 0; i < count && sum > 0; ++i) {
        int draw = random.bounded(sum);
        int kind = 0;
        while (draw >= weights.at(kind))
            draw -= weights.at(kind++);
        Step step;
        step.kind = static_cast<Step::Kind>(kind);
        step.screen = random.bounded(screens);
        // The own system is never lost.
        step.system = step.kind == Step::Lose || step.kind == Step::Back ? 2 + random.bounded(2) : 1 + random.bounded(3);
        step.pick = random.bounded(1000);
        steps << step;
    }
    return steps;
}

// The fixed step lists by name.
QMap<QString, QList<Step>>& sequenceSteps()
{
    static QMap<QString, QList<Step>> steps;
    return steps;
}

// Runs step lists on new screens each time and reports the first faults met.
class Campaign
{
public:
    explicit Campaign(int screens) : m_screenCount(screens)
    {
        // Two screens of one configuration in History share its archive model, and with it
        // the rows of the last query either made: a known limit, left out unless asked for.
        const QString skipped = qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_SKIP") ? qEnvironmentVariable("SCREEN_CAMPAIGN_SKIP")
                                                                                 : QStringLiteral("sharedArchive");
        for (const QString& check : skipped.split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_skipped << check.trimmed();
    }
    ~Campaign() { tearDown(); }

    // The faults of the first step after which anything was wrong, with that step's
    // position; empty when the whole list ran without fault.
    QStringList run(const QList<Step>& steps, int& failedAt)
    {
        failedAt = -1;
        QStringList faults;
        m_faults = &faults;
        if (!setUp(faults))
            return faults;
        for (int index = 0; index <= steps.size() && faults.isEmpty(); ++index) {
            // The list ends in a quiet point.
            const Step step = index < steps.size() ? steps.at(index) : Step();
            execute(step, faults);
            afterStep(step, faults);
            if (!faults.isEmpty())
                failedAt = index;
        }
        tearDown();
        m_faults = nullptr;
        return faults;
    }

private:
    // What the campaign knows of a screen besides what the screen says.
    struct Screen
    {
        std::unique_ptr<ScreenFixture> fixture;
        std::unique_ptr<QAbstractItemModelTester> tester;
        QPointer<QAbstractItemModel> testedModel;
        bool grouped = false;
        bool active = true;
        int embedded = 0;
        QString quick;
        // The last pause began between these two moments.
        QDateTime pauseFrom;
        QDateTime pauseTo;
        // The systems the operator unticked and did not tick again since.
        QSet<QString> unticked;
        // The history when the screen's last archive query was made, and the range of
        // the query at that moment.
        QList<Half> history;
        QDateTime historyFrom;
        QDateTime historyTo;
        // Archive queries made so far: each brings its result as new alarms.
        int queries = 0;
        // Another screen made an archive query on the archive model they share since this
        // screen's own query: its rows are that query's.
        bool historyShared = false;
        // The alarms shown at the last quiet point whose screen has not changed what it
        // shows since: none of them is announced as new again.
        QSet<QString> stable;
        QString signature;
        QStringList connected;
        // The counts of the last rowCountsChanged event.
        int eventTotal = -1;
        int eventFiltered = -1;
        int criticals = 0;
    };

    // What a screen claims to show and what its source serves its model.
    struct Claim
    {
        const AlarmsProxyModel* proxy = nullptr;
        const AlarmsProxyModel* filtering = nullptr;
        Constants::SourceMode mode = Constants::None;
        bool onList = false;
        SourceAndFilter stored = SourceAndFilter(static_cast<const MsgLoggingProducer*>(nullptr), QString());
        QStringList connected;
        QStringList wanted;
        // Whole systems and list parts ("Sys2:tank2") that the live source serves the
        // screen's model, and whether it serves a list to anyone.
        QStringList servedSystems;
        QStringList servedList;
        bool sourceOnList = false;
        bool sourceMixes = false;
    };

    bool checked(const char* name) const { return !m_skipped.contains(QLatin1String(name)); }

    bool setUp(QStringList& faults)
    {
        tearDown();
        // Nothing of an earlier run is left: every alert goes from the store (the
        // history keeps them, with texts of their own).
        for (const SimAlert& alert : sim::alerts())
            sim::removeAlert(alert.dpe, alert.time, alert.index);
        m_lost.clear();
        m_runStart = QDateTime::currentDateTime();
        CampaignSupport::takeModelTesterFailures();
        for (int index = 0; index < m_screenCount; ++index) {
            Screen screen;
            screen.fixture = std::make_unique<ScreenFixture>();
            QString error;
            if (!screen.fixture->place(error)) {
                faults << QStringLiteral("screen %1 not placed: %2").arg(index).arg(error);
                return false;
            }
            screen.fixture->setProperty("basicConfigDp", QStringLiteral("CampaignCfg"));
            screen.fixture->call(QStringLiteral("ownerPanelReady"));
            // An archive query does not ask first.
            screen.fixture->call(QStringLiteral("enableWarningPopup"), {false});
            m_screens.push_back(std::move(screen));
            applySettings(index, 3600, faults);
        }
        monitor()->setReconnectDelay(ReconnectDelayMs);
        quiet(Step(), faults);
        return faults.isEmpty();
    }

    void tearDown()
    {
        if (m_screens.empty())
            return;
        // The lost systems come back, and the monitor takes them back, before the
        // screens go.
        for (int system : QSet<int>(m_lost)) {
            QString error;
            m_screens.front().fixture->host().setSystemConnected(systemName(system), true, error);
        }
        m_lost.clear();
        ScreenFixture::waitFor([this] { return !reconnectPending(); });
        m_screens.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sim::waitForIdle();
    }

    SysConnectMonitor* monitor() const
    {
        return SysConnectMonitor::getInstance(dynamic_cast<const MsgLoggingProducer*>(m_screens.front().fixture->widget()));
    }

    bool reconnectPending() const
    {
        const SysConnectMonitor* systems = monitor();
        for (int system = 1; system <= 3; ++system) {
            if (systems->isReconnectPending(system))
                return true;
        }
        return false;
    }

    bool reachable(int system) const { return !m_lost.contains(system); }

    ScreenFixture& fixture(int screen) const { return *m_screens.at(screen).fixture; }

    const AlarmsProxyModel* proxyOf(int screen) const
    {
        return qobject_cast<const AlarmsProxyModel*>(fixture(screen).model());
    }

    SourceAndFiltersUi* panelOf(int screen) const { return fixture(screen).widget()->findChild<SourceAndFiltersUi*>(); }

    template <typename T> T* panelChild(int screen, const char* name) const
    {
        SourceAndFiltersUi* panel = panelOf(screen);
        return panel ? panel->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    QDateTime clock()
    {
        // Every alert has a time of its own, later than any before.
        QDateTime now = QDateTime::currentDateTime();
        if (m_lastTime.isValid() && now <= m_lastTime)
            now = m_lastTime.addMSecs(1);
        m_lastTime = now;
        return now;
    }

    // Texts are unique in the program: the history keeps the alarms of every run.
    static QString newText(const QString& tag)
    {
        static int texts = 0;
        return QStringLiteral("A%1 %2").arg(++texts).arg(tag);
    }

    void applySettings(int screen, int pauseSeconds, QStringList& faults)
    {
        QString settings = QStringLiteral(
            R"({"Version": 1, "showSourceModeSelector": true, "showFilterView": "top", "filterSetDps": ["CampaignSet"],
                "visibleColumns": [{"columnTitle": "Text", "width": 120, "visible": "always"},
                                   {"columnTitle": "Prio", "width": 50, "visible": "always"},
                                   {"columnTitle": "System", "width": 60, "visible": "always"}],
                "pauseModeConfiguration": {"color": "", "duration": %1})").arg(pauseSeconds);
        if (m_screens.at(screen).grouped)
            settings += QStringLiteral(R"(, "GroupingConfiguration": {"groupHeader": "Groups", "columnWidth": 60,
                "groupingRules": [{"alarmPropId": "SystemName"}]})");
        settings += QLatin1Char('}');
        QString error;
        const QVariant result = fixture(screen).call(QStringLiteral("applyUserSettings"), {settings}, error);
        if (result != QVariant(QString()) || !error.isEmpty())
            faults << QStringLiteral("request: screen %1 refused its settings: %2 %3").arg(screen).arg(result.toString(), error);
    }

    // ---- steps ----

    void execute(const Step& step, QStringList& faults)
    {
        if (step.kind != Step::Quiet && step.kind != Step::Deliver && step.kind >= Step::Apply &&
            step.screen >= int(m_screens.size()))
            return;
        const int queries = sim::queryTexts().size();
        m_countsBefore.clear();
        for (int screen = 0; screen < int(m_screens.size()); ++screen)
            m_countsBefore << qMakePair(totalCount(screen), filteredCount(screen));
        m_burstChecked = sim::pendingCount() == 0 && sim::heldCount() == 0;
        m_refusedSelection = false;
        switch (step.kind) {
        case Step::Came: {
            QString dpe = listName(step.system, step.dataPoint()) + QLatin1Char('.') + step.element();
            const QVariantMap attributes{{"_direction", true}, {"_ackable", true}, {"_ack_type", 2},
                                         {"_prior", step.priority()}, {"_value", 1}, {"_text", newText(step.tag())}};
            if (!sim::setAlert({dpe, clock(), 0, attributes}))
                faults << QStringLiteral("request: the alert of %1 was not stored").arg(dpe);
            break;
        }
        case Step::Went: {
            const QList<SimAlert> pending = CampaignSupport::storedAlerts([](const SimAlert& alert) {
                return alert.attributes.value("_direction").toBool() && !CampaignSupport::hasPartner(alert);
            });
            if (pending.isEmpty())
                break;
            const SimAlert& alert = pending.at(step.pick % pending.size());
            const QString tag = alert.attributes.value("_text").toString().section(QLatin1Char(' '), -1);
            sim::alertWent(alert.dpe, alert.time, alert.index, clock(), 0,
                           QVariantMap{{"_ackable", true}, {"_ack_type", 2}, {"_value", 0},
                                       {"_prior", alert.attributes.value("_prior")}, {"_text", newText(tag)}});
            break;
        }
        case Step::Acknowledge: {
            const QList<SimAlert> waiting =
                CampaignSupport::storedAlerts([](const SimAlert& alert) { return alert.attributes.value("_ack_state").toInt() == 0; });
            if (!waiting.isEmpty()) {
                const SimAlert& alert = waiting.at(step.pick % waiting.size());
                sim::acknowledgeAlert(alert.dpe, alert.time, alert.index);
            }
            break;
        }
        case Step::Lose:
        case Step::Back: {
            const bool lose = step.kind == Step::Lose;
            if (lose == m_lost.contains(step.system))
                break;
            QString error;
            if (!fixture(0).host().setSystemConnected(systemName(step.system), !lose, error))
                faults << QStringLiteral("request: ") + error;
            if (lose)
                m_lost.insert(step.system);
            else
                m_lost.remove(step.system);
            break;
        }
        case Step::Apply:
            applyFromPanel(step.screen, false, faults);
            break;
        case Step::ConnectDps: {
            const QStringList dps = step.dataPointList();
            QString error;
            const QVariant result = fixture(step.screen).call(QStringLiteral("connectDps"), {dps}, error);
            const Claim claim = claimOf(step.screen);
            const bool listed = claim.onList && fullNames(claim.stored.dpNames) == fullNames(dps);
            if (!error.isEmpty() || result.toBool() != listed || !result.toBool())
                faults << QStringLiteral("request: screen %1's connectDps [%2] answered %3 (%4); it shows the list: %5 (%6)")
                              .arg(step.screen).arg(dps.join(QLatin1Char(',')), result.toString(), error).arg(listed)
                              .arg(describe(step.screen, claim));
            break;
        }
        case Step::DisconnectDps: {
            QString error;
            const QVariant result = fixture(step.screen).call(QStringLiteral("disconnectDps"), {}, error);
            if (!error.isEmpty() || !result.toBool() || claimOf(step.screen).onList)
                faults << QStringLiteral("request: screen %1's disconnectDps answered %2 (%3); it is on a list: %4")
                              .arg(step.screen).arg(result.toString(), error).arg(claimOf(step.screen).onList);
            break;
        }
        case Step::FixedNames: {
            // The names come with an Apply of the panel's selection: one of History with no
            // system and no data point is refused, and said so.
            if (SourceAndFiltersUi* panel = panelOf(step.screen)) {
                const SourceAndFilter selection = panel->getFilter();
                m_refusedSelection = selection.sourceMode != Constants::Online && selection.systems.isEmpty() &&
                                     step.dataPointList().isEmpty();
            }
            QString error;
            fixture(step.screen).call(QStringLiteral("setFixedDpNames"), {step.dataPointList()}, error);
            if (!error.isEmpty())
                faults << QStringLiteral("request: screen %1's setFixedDpNames: %2").arg(step.screen).arg(error);
            expectPanelApplied(step.screen, faults);
            break;
        }
        case Step::History:
            if (step.historyFromPanel()) {
                applyFromPanel(step.screen, true, faults);
            } else {
                QString error;
                const QVariant result = fixture(step.screen).call(
                    QStringLiteral("queryArchived"),
                    {m_runStart.addSecs(-60), QDateTime::currentDateTime().addSecs(3600), step.historySystems()}, error);
                if (result != QVariant(QString()) || !error.isEmpty())
                    faults << QStringLiteral("request: screen %1's queryArchived answered \"%2\" (%3)")
                                  .arg(step.screen).arg(result.toString(), error);
            }
            // A selection of no system and no data point is refused, and said so.
            if (claimOf(step.screen).mode != Constants::ArchiveValarch && !m_refusedSelection)
                faults << QStringLiteral("request: screen %1 is not in History after a History query").arg(step.screen);
            break;
        case Step::Embedded: {
            const int threshold = step.embeddedThreshold();
            const QString rules = threshold == 0
                                      ? QString()
                                      : QStringLiteral(R"({"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": ">%1"}}]})")
                                            .arg(threshold);
            const QString filter =
                QStringLiteral(R"({"Version": 1, "matchCase": false, "filterRulesSets": [%1]})").arg(rules);
            QString error;
            const QVariant result = fixture(step.screen).call(QStringLiteral("applyEmbeddedFilter"), {filter}, error);
            if (result != QVariant(QString()) || !error.isEmpty())
                faults << QStringLiteral("request: screen %1's applyEmbeddedFilter answered \"%2\" (%3)")
                              .arg(step.screen).arg(result.toString(), error);
            m_screens.at(step.screen).embedded = threshold;
            break;
        }
        case Step::Pause:
        case Step::TimedPause: {
            Screen& screen = m_screens.at(step.screen);
            if (step.kind == Step::TimedPause)
                applySettings(step.screen, 1, faults);
            screen.pauseFrom = QDateTime::currentDateTime();
            QTest::mouseClick(fixture(step.screen).child<QPushButton>("pauseButton"), Qt::LeftButton);
            screen.pauseTo = QDateTime::currentDateTime();
            // The running pause keeps its length.
            if (step.kind == Step::TimedPause)
                applySettings(step.screen, 3600, faults);
            break;
        }
        case Step::Resume:
            QTest::mouseClick(fixture(step.screen).child<QPushButton>("resumeButton"), Qt::LeftButton);
            break;
        case Step::Menu:
            pickFromSystemsMenu(step.screen, systemName(step.system), faults);
            break;
        case Step::Group:
            m_screens.at(step.screen).grouped = !m_screens.at(step.screen).grouped;
            applySettings(step.screen, 3600, faults);
            break;
        case Step::QuickFilter: {
            QuickFilterEditor* editor = panelOf(step.screen) ? panelOf(step.screen)->findChild<QuickFilterEditor*>() : nullptr;
            if (!editor) {
                faults << QStringLiteral("request: screen %1 has no quick filter field").arg(step.screen);
                break;
            }
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClicks(editor, step.quickText());
            QTest::keyClick(editor, Qt::Key_Return);
            m_screens.at(step.screen).quick = step.quickText();
            break;
        }
        case Step::Deactivate:
        case Step::Activate: {
            const bool active = step.kind == Step::Activate;
            QString error;
            fixture(step.screen).call(QStringLiteral("setActivated"), {active}, error);
            if (!error.isEmpty())
                faults << QStringLiteral("request: screen %1's setActivated: %2").arg(step.screen).arg(error);
            m_screens.at(step.screen).active = active;
            break;
        }
        case Step::Deliver:
            QCoreApplication::processEvents();
            break;
        case Step::Quiet:
        case Step::KindCount:
            quiet(step, faults);
            break;
        }
        // A screen whose archive query was made anew shows the history of that moment.
        const QStringList texts = sim::queryTexts();
        for (int index = queries; index < texts.size() && step.screen < int(m_screens.size()); ++index) {
            if (texts.at(index).contains(QLatin1String("TIMERANGE")) &&
                claimOf(step.screen).mode == Constants::ArchiveValarch) {
                takeHistory(step.screen);
                break;
            }
        }
    }

    void takeHistory(int index)
    {
        Screen& screen = m_screens.at(index);
        ++screen.queries;
        // A query made while another screen is in History runs on the archive model both
        // share: what either shows from then on is the other's as well.
        screen.historyShared = false;
        for (int other = 0; other < int(m_screens.size()); ++other) {
            if (other != index && claimOf(other).mode == Constants::ArchiveValarch)
                m_screens.at(other).historyShared = screen.historyShared = true;
        }
        // The archive of a lost system is not reached.
        screen.history.clear();
        for (const Half& half : halvesOf(sim::alertHistory())) {
            if (reachable(half.system))
                screen.history << half;
        }
        const SourceAndFilter stored = claimOf(index).stored;
        screen.historyFrom = stored.timeRange.getStartTime();
        screen.historyTo = stored.timeRange.getEndTime();
    }

    // The operator picks Live (or History) on the panel's source selector, when it
    // shows the other, and presses Apply.
    void applyFromPanel(int screen, bool history, QStringList& faults)
    {
        QComboBox* mode = panelChild<QComboBox>(screen, "comboBoxSourceMode");
        QToolButton* apply = panelChild<QToolButton>(screen, "buttonApply");
        if (!mode || !apply) {
            faults << QStringLiteral("request: screen %1's panel has no source selector").arg(screen);
            return;
        }
        if (mode->currentIndex() != (history ? 1 : 0))
            QTest::keyClick(mode, history ? Qt::Key_Down : Qt::Key_Up);
        const SourceAndFilter selection = panelOf(screen)->getFilter();
        m_refusedSelection = selection.systems.isEmpty() && (!selection.useDpList || selection.dpNames.isEmpty());
        QTest::mouseClick(apply, Qt::LeftButton);
        if (!history)
            expectPanelApplied(screen, faults);
    }

    // After the panel applied its live selection, the screen shows what it selects: its
    // data point list, or whole systems without one.
    void expectPanelApplied(int screen, QStringList& faults)
    {
        SourceAndFiltersUi* panel = panelOf(screen);
        if (!panel)
            return;
        const SourceAndFilter selection = panel->getFilter();
        if (selection.sourceMode != Constants::Online)
            return;
        const bool withList = selection.useDpList && !selection.dpNames.isEmpty();
        const Claim claim = claimOf(screen);
        if (claim.onList != withList || (withList && fullNames(claim.stored.dpNames) != fullNames(selection.dpNames)))
            faults << QStringLiteral("request: screen %1 applied the live selection [%2] of its panel and shows the list [%3]")
                          .arg(screen)
                          .arg(withList ? selection.dpNames.join(QLatin1Char(',')) : QString(),
                               claim.onList ? claim.stored.dpNames.join(QLatin1Char(',')) : QString());
    }

    void pickFromSystemsMenu(int screen, const QString& system, QStringList& faults)
    {
        QPushButton* button = fixture(screen).child<QPushButton>("systemsButton");
        if (!button || !button->isEnabled())
            return;
        int picked = -1;
        ScreenFixture::whenMenu(fixture(screen).widget(), [system, &picked](QMenu* menu) {
            QAction* entry = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == system)
                    entry = action;
            }
            if (entry && entry->isEnabled() && menu->isEnabled()) {
                picked = entry->isChecked() ? 0 : 1;
                menu->setActiveAction(entry);
                QTest::keyClick(menu, Qt::Key_Return);
            }
            if (menu->isVisible())
                menu->close();
            return true;
        });
        QTest::mouseClick(button, Qt::LeftButton);
        if (picked < 0)
            return;
        if (picked == 0)
            m_screens.at(screen).unticked.insert(system);
        else
            m_screens.at(screen).unticked.remove(system);
        const Claim claim = claimOf(screen);
        // Ticked, the system is connected at once (as soon as it is reachable and the
        // screen is active); unticked, it is not.
        const bool connected = claim.connected.contains(system);
        if ((picked == 0 && connected && reachable(systemNumber(system))) ||
            (picked == 1 && m_screens.at(screen).active && reachable(systemNumber(system)) && !connected))
            faults << QStringLiteral("request: screen %1 %2 %3 in the Systems menu and counts it as connected: %4")
                          .arg(screen).arg(picked == 0 ? "unticked" : "ticked", system).arg(connected);
    }

    // ---- what the screens show ----

    Claim claimOf(int screen) const
    {
        Claim claim;
        claim.proxy = proxyOf(screen);
        claim.filtering = ProxyAccess::filtering(claim.proxy);
        if (!claim.proxy)
            return claim;
        claim.mode = claim.proxy->getSourceMode();
        claim.onList = claim.proxy->isConnectedToDps();
        claim.stored = claim.proxy->getStructuredFilter();
        claim.connected = fixture(screen).call(QStringLiteral("getConnectedSystems")).toStringList();
        claim.wanted = claim.filtering->getWantedSystems();
        const AlarmsModel* model = claim.filtering->getAlarmsModel().data();
        const AlarmSourceOnline* online = model ? dynamic_cast<const AlarmSourceOnline*>(ModelAccess::source(*model)) : nullptr;
        if (online) {
            bool whole = false;
            bool parts = false;
            for (const AlarmSourceOnline::Connection& connection : SourceAccess::connections(*online)) {
                if (connection.m_ended)
                    continue;
                (connection.m_dpNames.isEmpty() ? whole : parts) = true;
                const bool holds = std::any_of(connection.m_holders.begin(), connection.m_holders.end(),
                                               [model](const QWeakPointer<AlarmsModel>& holder) {
                                                   return holder.toStrongRef().data() == model;
                                               });
                if (!holds)
                    continue;
                if (connection.m_dpNames.isEmpty())
                    claim.servedSystems << connection.m_sysName;
                for (const QString& dp : connection.m_dpNames)
                    claim.servedList << connection.m_sysName + QLatin1Char(':') + dp;
            }
            claim.sourceOnList = SourceAccess::dpMode(*online);
            claim.sourceMixes = whole && parts;
        }
        claim.servedSystems.sort();
        claim.servedList = fullNames(claim.servedList);
        return claim;
    }

    int totalCount(int screen) const { return fixture(screen).widget()->property("totalRowCount").toInt(); }
    int filteredCount(int screen) const { return fixture(screen).widget()->property("filteredRowCount").toInt(); }

    bool paused(int screen) const
    {
        const QLabel* state = fixture(screen).child<QLabel>("lblRunningState");
        return state && state->text().startsWith(QLatin1String("PAUSED"));
    }

    // The alarms the screen should show, by its claims and the store, before the quick
    // filter and the pause (the scope, which the total counts), and the texts whose
    // place in it cannot be told (archive alarms at the very ends of the range).
    QList<Half> scopeOf(int index, const Claim& claim, QSet<QString>& unsure) const
    {
        const Screen& screen = m_screens.at(index);
        QList<Half> scope;
        if (claim.mode == Constants::Online) {
            const QStringList list = fullNames(claim.stored.dpNames);
            for (const Half& half : halvesOf(sim::alerts())) {
                if (!half.active || !reachable(half.system))
                    continue;
                const QString system = systemName(half.system);
                bool shown = false;
                if (claim.onList)
                    shown = list.contains(half.dp);
                else if (!claim.servedList.isEmpty())
                    shown = claim.servedList.contains(half.dp) && claim.wanted.contains(system);
                else
                    shown = claim.connected.contains(system) &&
                            (checked("unwanted") || claim.filtering->getAutoConnection(system) == SystemConnectionsControl::Connect);
                if (shown && half.priority > screen.embedded)
                    scope << half;
            }
        } else if (claim.mode == Constants::ArchiveValarch) {
            const bool byList = claim.stored.useDpList && !claim.stored.dpNames.isEmpty();
            const QStringList list = fullNames(claim.stored.dpNames);
            for (const Half& half : screen.history) {
                const bool selected = byList ? list.contains(half.dp) : claim.stored.systems.contains(systemName(half.system));
                if (!selected || half.priority <= screen.embedded)
                    continue;
                const qint64 fromEnd = std::min(qAbs(half.time.msecsTo(screen.historyFrom)), qAbs(half.time.msecsTo(screen.historyTo)));
                if (fromEnd < 2000)
                    unsure << half.text;
                else if (half.time < screen.historyFrom || half.time > screen.historyTo)
                    continue;
                scope << half;
            }
        }
        return scope;
    }

    QStringList rowsOf(int screen) const { return fixture(screen).alarmTexts(QStringLiteral("Text")); }

    static QStringList without(QStringList texts, const QSet<QString>& unsure)
    {
        texts.erase(std::remove_if(texts.begin(), texts.end(), [&unsure](const QString& text) { return unsure.contains(text); }),
                    texts.end());
        return texts;
    }

    // Every difference between what the screen shows and claims and the truth, each
    // fault beginning with the name of its check.
    QStringList check(int index) const
    {
        QStringList faults;
        const Screen& screen = m_screens.at(index);
        const QString on = QStringLiteral("screen %1: ").arg(index);
        const Claim claim = claimOf(index);
        if (!claim.proxy)
            return {QStringLiteral("rows: ") + on + QStringLiteral("no proxy model")};
        QSet<QString> unsure;
        const QList<Half> scope = scopeOf(index, claim, unsure);
        const bool isPaused = paused(index);
        QStringList truth;
        for (const Half& half : scope) {
            if (!screen.quick.isEmpty() && half.tag != screen.quick)
                continue;
            if (isPaused && half.cameTime >= screen.pauseFrom)
                continue;
            truth << half.text;
        }
        truth.sort();
        const QStringList rows = rowsOf(index);
        // Two screens in History share the archive model of their configuration: a fault
        // of its own, which a campaign may leave out to look further.
        const char* rowsCheck =
            claim.mode != Constants::Online && (otherInHistory(index) || screen.historyShared) ? "sharedArchive" : "rows";
        if (checked(rowsCheck) && without(rows, unsure) != without(truth, unsure)) {
            QStringList missing = truth;
            QStringList extra = rows;
            for (const QString& text : rows)
                missing.removeOne(text);
            for (const QString& text : truth)
                extra.removeOne(text);
            faults << QStringLiteral("%1: %2shows %3 rows, missing [%4], not expected [%5] (%6)")
                          .arg(QLatin1String(rowsCheck), on).arg(rows.size())
                          .arg(missing.join(QLatin1Char(',')), extra.join(QLatin1Char(',')), describe(index, claim));
        }

        // The footer and the tiles count what the table shows.
        if (checked("counts")) {
            const int total = totalCount(index);
            const int filtered = filteredCount(index);
            const QString footer = fixture(index).child<QLabel>("lblStatus")->text();
            const QString expectedFooter = QStringLiteral("Displaying %1 of %2 alarms").arg(filtered).arg(total);
            const bool eventDiffers = screen.eventTotal >= 0 && (screen.eventTotal != total || screen.eventFiltered != filtered);
            const bool totalDiffers = unsure.isEmpty() && checked(rowsCheck) && total != scope.size();
            if (filtered != rows.size() || totalDiffers || footer != expectedFooter ||
                eventDiffers)
                faults << QStringLiteral("counts: %1counts %2 of %3 for %4 rows of %5 alarms; footer \"%6\"; last event %7 of %8")
                              .arg(on).arg(filtered).arg(total).arg(rows.size()).arg(scope.size())
                              .arg(footer).arg(screen.eventFiltered).arg(screen.eventTotal);
        }
        if (checked("tiles") && claim.mode == Constants::Online) {
            const auto tile = [this, index](const char* id) {
                return fixture(index).call(QStringLiteral("getFilterStatistics"), {QString::fromLatin1(id)}).toMap()
                    .value(QStringLiteral("%{total}"), -1).toInt();
            };
            const int high = int(std::count_if(scope.begin(), scope.end(), [](const Half& half) { return half.priority > HighPriority; }));
            if (tile("AllFilter") != scope.size() || tile("HighFilter") != high)
                faults << QStringLiteral("tiles: %1the tiles count %2 and %3 high, its alarms are %4 and %5 high")
                              .arg(on).arg(tile("AllFilter")).arg(tile("HighFilter")).arg(scope.size()).arg(high);
        }

        // The panel marks its selection as applied exactly when it is the stored filter,
        // and shows no mark but for a list that the screen cannot show.
        SourceAndFiltersUi* panel = panelOf(index);
        const QLabel* mark = panelChild<QLabel>(index, "labelFilterModified");
        if (checked("mark") && panel && mark) {
            const SourceAndFilter selection = panel->getFilter();
            const bool marked = !mark->isHidden();
            const bool equal = selection.isEqual(claim.stored);
            const bool unshownList = selection.sourceMode == Constants::Online && selection.useDpList &&
                                     !selection.dpNames.isEmpty() &&
                                     (!claim.onList || fullNames(selection.dpNames) != fullNames(claim.stored.dpNames));
            // A History selection of no system and no data point is refused, and the
            // panel goes on marking it.
            const bool refused = selection.sourceMode != Constants::Online && selection.systems.isEmpty() &&
                                 (!selection.useDpList || selection.dpNames.isEmpty());
            if (marked == equal || (marked && !unshownList && !refused))
                faults << QStringLiteral("mark: %1the panel %2 its selection as not applied; selection %3, stored %4")
                              .arg(on).arg(marked ? "marks" : "does not mark", selection.toString(), claim.stored.toString());
        }

        // The stored filter is what the source serves.
        if (checked("stored")) {
            const QStringList stored = claim.stored.useDpList ? fullNames(claim.stored.dpNames) : QStringList();
            QStringList reachableList;
            for (const QString& dp : stored) {
                if (reachable(systemNumber(dp.section(QLatin1Char(':'), 0, 0))))
                    reachableList << dp;
            }
            QString fault;
            if (claim.sourceMixes)
                fault = QStringLiteral("the source serves whole systems and a list at once");
            else if (claim.mode == Constants::Online && claim.onList != !stored.isEmpty())
                fault = QStringLiteral("the stored filter %1 a list, the screen is on one: %2")
                            .arg(stored.isEmpty() ? "holds no" : "holds").arg(claim.onList);
            else if (claim.mode == Constants::Online && claim.onList && claim.servedList != reachableList)
                fault = QStringLiteral("the source serves its model [%1] for its list [%2]")
                            .arg(claim.servedList.join(QLatin1Char(',')), stored.join(QLatin1Char(',')));
            else if (claim.mode == Constants::Online && !claim.onList && !claim.servedList.isEmpty() &&
                     !listSharedByOther(index, claim))
                fault = QStringLiteral("the source serves its model the list [%1], which no screen of the model shows")
                            .arg(claim.servedList.join(QLatin1Char(',')));
            else if (claim.mode == Constants::Online && !claim.onList && claim.sourceOnList && !reachableOf(claim.connected).isEmpty())
                fault = QStringLiteral("it counts %1 as connected while the source serves a list")
                            .arg(claim.connected.join(QLatin1Char(',')));
            else if (claim.mode == Constants::Online) {
                // Nothing is expected of a lost system.
                for (const QString& system : claim.connected) {
                    if (reachable(systemNumber(system)) && !claim.servedSystems.contains(system))
                        fault = QStringLiteral("it counts %1 as connected, which the source does not serve its model")
                                    .arg(system);
                }
            }
            if (claim.mode != Constants::Online && claim.stored.sourceMode != claim.mode)
                fault = QStringLiteral("it shows source mode %1 under a stored filter of mode %2")
                            .arg(int(claim.mode)).arg(int(claim.stored.sourceMode));
            if (!fault.isEmpty())
                faults << QStringLiteral("stored: ") + on + fault;
        }

        // Live, on no list, the rules have decided every system that is up: connected
        // are the systems the screen wants, and it wants every system but those the
        // operator unticked. A deactivated screen connects none.
        if (claim.mode == Constants::Online && !claim.onList && !claim.sourceOnList) {
            QStringList expected;
            QStringList undecided;
            for (int system = 1; system <= 3; ++system) {
                const QString name = systemName(system);
                if (!reachable(system))
                    continue;
                // The screen decides by its proxy's wishes; a grouping chain's inner proxy,
                // which filters, follows them.
                const SystemConnectionsControl::AutoConnection state = claim.proxy->getAutoConnection(name);
                if (claim.filtering->getAutoConnection(name) != state)
                    undecided << name + QStringLiteral(" (the rows follow another wish)");
                if (screen.active && state == SystemConnectionsControl::NotSet)
                    undecided << name;
                if (screen.active && state == SystemConnectionsControl::Connect)
                    expected << name;
                if (screen.active && state == SystemConnectionsControl::Disconnect && !screen.unticked.contains(name))
                    undecided << name + QStringLiteral(" (given up)");
            }
            const QStringList connected = reachableOf(claim.connected);
            // A deactivated screen that counts systems is a fault of its own, which a
            // campaign may leave out to look further.
            const char* name = screen.active ? "systems" : "deactivated";
            if (checked(name) && (!undecided.isEmpty() || connected != expected))
                faults << QStringLiteral("%1: %2connected [%3], expected [%4]; undecided [%5] (%6)")
                              .arg(QLatin1String(name), on)
                              .arg(claim.connected.join(QLatin1Char(',')), expected.join(QLatin1Char(',')),
                                   undecided.join(QLatin1Char(',')), describe(index, claim));
        }
        return faults;
    }

    bool otherInHistory(int index) const
    {
        for (int other = 0; other < int(m_screens.size()); ++other) {
            const AlarmsProxyModel* proxy = proxyOf(other);
            if (other != index && proxy && proxy->getSourceMode() != Constants::Online)
                return true;
        }
        return false;
    }

    // Whether another screen of the same alarm model shows the list the source serves it.
    bool listSharedByOther(int index, const Claim& claim) const
    {
        for (int other = 0; other < int(m_screens.size()); ++other) {
            if (other == index)
                continue;
            const Claim theirs = claimOf(other);
            if (theirs.onList && theirs.filtering &&
                theirs.filtering->getAlarmsModel() == claim.filtering->getAlarmsModel())
                return true;
        }
        return false;
    }

    QString describe(int index, const Claim& claim) const
    {
        return QStringLiteral("mode %1, %2, connected [%3], wanted [%4], served [%5%6], lost [%7]%8%9")
            .arg(int(claim.mode))
            .arg(claim.onList ? QStringLiteral("on the list [%1]").arg(claim.stored.dpNames.join(QLatin1Char(',')))
                              : QStringLiteral("on no list"))
            .arg(claim.connected.join(QLatin1Char(',')), claim.wanted.join(QLatin1Char(',')),
                 claim.servedSystems.join(QLatin1Char(',')),
                 claim.servedList.isEmpty() ? QString() : QLatin1Char(';') + claim.servedList.join(QLatin1Char(',')),
                 lostNames().join(QLatin1Char(',')))
            .arg(m_screens.at(index).active ? QString() : QStringLiteral(", deactivated"))
            .arg(paused(index) ? QStringLiteral(", paused") : QString());
    }

    QStringList reachableOf(const QStringList& systems) const
    {
        QStringList names;
        for (const QString& system : systems) {
            if (reachable(systemNumber(system)))
                names << system;
        }
        return names;
    }

    QStringList lostNames() const
    {
        QStringList names;
        for (int system : m_lost)
            names << systemName(system);
        names.sort();
        return names;
    }

    // What a screen's table may show, as far as the announcements care: a change of it
    // lets an alarm come again.
    QString signatureOf(int screen, const Claim& claim) const
    {
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(claim.mode == Constants::Online ? QStringLiteral("live")
                                                  : QStringLiteral("query %1").arg(m_screens.at(screen).queries))
            .arg(m_screens.at(screen).active)
            .arg(claim.onList ? fullNames(claim.stored.dpNames).join(QLatin1Char(',')) : QStringLiteral("-"))
            .arg(claim.servedList.join(QLatin1Char(',')))
            .arg(claim.sourceOnList)
            .arg(m_screens.at(screen).embedded);
    }

    // ---- after each step ----

    void afterStep(const Step& step, QStringList& faults)
    {
        for (int index = 0; index < int(m_screens.size()); ++index) {
            Screen& screen = m_screens.at(index);
            // An alarm whose place on the screen changed since the last quiet point may
            // come again.
            const Claim claim = claimOf(index);
            if (signatureOf(index, claim) != screen.signature)
                screen.stable.clear();
            const QSet<QString> now(claim.connected.begin(), claim.connected.end());
            const QSet<QString> before(screen.connected.begin(), screen.connected.end());
            const QSet<QString> changedSystems = (now - before) + (before - now);
            const bool systemStep = step.kind == Step::Lose || step.kind == Step::Back;
            const QList<Half> halves = halvesOf(sim::alerts());
            for (const Half& half : halves) {
                if (changedSystems.contains(systemName(half.system)) || (systemStep && half.system == step.system))
                    screen.stable.remove(half.text);
            }
            takeEvents(index, step, faults);
        }
        const QStringList failures = CampaignSupport::takeModelTesterFailures();
        if (checked("modeltest"))
            faults += failures;
        watchModels();
    }

    void takeEvents(int index, const Step& step, QStringList& faults)
    {
        Screen& screen = m_screens.at(index);
        const QString on = QStringLiteral("screen %1: ").arg(index);
        QList<QPair<int, int>> counts;
        // Two screens in History share the archive model of their configuration.
        const AlarmsProxyModel* proxy = proxyOf(index);
        const bool sharedHistory =
            proxy && proxy->getSourceMode() != Constants::Online && (otherInHistory(index) || screen.historyShared);
        for (const ScreenFixture::Event& event : screen.fixture->takeEvents()) {
            if (event.name == QLatin1String("newAlarmRaised")) {
                const QString text = event.args.value(QStringLiteral("mAlarm")).toMap().value(QStringLiteral("Text")).toString();
                const char* name = sharedHistory ? "sharedArchive" : "announce";
                if (checked(name) && screen.stable.contains(text))
                    faults << QStringLiteral("%1: %2%3 is announced as new, shown since the last quiet point")
                                  .arg(QLatin1String(name), on, text);
            } else if (event.name == QLatin1String("rowCountsChanged")) {
                screen.eventTotal = event.args.value(QStringLiteral("iTotal")).toInt();
                screen.eventFiltered = event.args.value(QStringLiteral("iFiltered")).toInt();
                counts << qMakePair(screen.eventTotal, screen.eventFiltered);
            }
        }
        // A change that the screen makes at once goes to the panel as one count: the
        // counts before or after it, none in between.
        const bool atOnce = step.kind == Step::QuickFilter || step.kind == Step::Pause || step.kind == Step::Resume;
        if (checked("burst") && atOnce && step.screen == index && m_burstChecked && index < m_countsBefore.size()) {
            const QPair<int, int> before = m_countsBefore.at(index);
            const QPair<int, int> after(totalCount(index), filteredCount(index));
            QStringList passing;
            for (const QPair<int, int>& count : counts) {
                if (count != before && count != after)
                    passing << QStringLiteral("%1 of %2").arg(count.second).arg(count.first);
            }
            if (!passing.isEmpty())
                faults << QStringLiteral("burst: %1%2 count events from %3 of %4 to %5 of %6 pass through [%7]")
                              .arg(on).arg(counts.size()).arg(before.second).arg(before.first).arg(after.second)
                              .arg(after.first).arg(passing.join(QLatin1Char(',')));
        }
        // New critical messages are faults, but for the news of a lost system.
        const QStringList criticals = screen.fixture->logTexts(MsgLoggerEnums::Critical);
        if (checked("critical")) {
            for (int message = screen.criticals; message < criticals.size(); ++message) {
                const QString& text = criticals.at(message);
                const bool refusal = m_refusedSelection && index == step.screen &&
                                     text == QLatin1String("Error applying filter: neither system(s) nor DP(s) are selected");
                if (!refusal && !text.endsWith(QLatin1String(" disconnected unexpectedly.")) &&
                    !text.contains(QLatin1String("Error 144: connection to system ")))
                    faults << QStringLiteral("critical: ") + on + text;
            }
        }
        screen.criticals = criticals.size();
    }

    // Each model the tables show is checked by a model tester while it is shown.
    void watchModels()
    {
        for (Screen& screen : m_screens) {
            QAbstractItemModel* model = screen.fixture->model();
            if (model == screen.testedModel)
                continue;
            screen.tester.reset();
            screen.testedModel = model;
            if (model)
                screen.tester = std::make_unique<QAbstractItemModelTester>(
                    model, QAbstractItemModelTester::FailureReportingMode::Warning);
        }
    }

    // ---- quiet points ----

    void quiet(const Step& step, QStringList& faults)
    {
        const bool settled = ScreenFixture::waitFor([this] {
            if (sim::pendingCount() > 0 || sim::heldCount() > 0 || reconnectPending())
                return false;
            for (int index = 0; index < int(m_screens.size()); ++index) {
                const int state = fixture(index).widget()->property("sourceState").toInt();
                if (claimOf(index).mode != Constants::Online &&
                    (state == Constants::Prepare || state == Constants::Connect || state == Constants::Query ||
                     state == Constants::QueryResult))
                    return false;
            }
            return true;
        });
        if (!settled) {
            faults << QStringLiteral("quiet: no quiet point within 30 s");
            return;
        }
        QStringList found;
        QElapsedTimer patience;
        patience.start();
        for (;;) {
            found.clear();
            for (int index = 0; index < int(m_screens.size()); ++index) {
                // The counts sent meanwhile are the ones the footer must show.
                takeCountEvents(index);
                found += check(index);
            }
            if (found.isEmpty() || patience.hasExpired(3000))
                break;
            QTest::qWait(20);
        }
        faults += found;
        for (int index = 0; index < int(m_screens.size()); ++index) {
            Screen& screen = m_screens.at(index);
            const Claim claim = claimOf(index);
            if (signatureOf(index, claim) != screen.signature)
                screen.stable.clear();
            // The announcements made while the screen settled, against what it showed before.
            takeEvents(index, step, faults);
            const QStringList rows = rowsOf(index);
            screen.stable = QSet<QString>(rows.begin(), rows.end());
            screen.signature = signatureOf(index, claim);
            screen.connected = claim.connected;
        }
    }

    // Takes the count events of the screen, leaving the announcements for the step's
    // check.
    void takeCountEvents(int index)
    {
        Screen& screen = m_screens.at(index);
        for (const ScreenFixture::Event& event : screen.fixture->takeEvents(QStringLiteral("rowCountsChanged"))) {
            screen.eventTotal = event.args.value(QStringLiteral("iTotal")).toInt();
            screen.eventFiltered = event.args.value(QStringLiteral("iFiltered")).toInt();
        }
    }

    const int m_screenCount;
    std::vector<Screen> m_screens;
    QSet<int> m_lost;
    QDateTime m_runStart;
    QDateTime m_lastTime;
    QSet<QString> m_skipped;
    QList<QPair<int, int>> m_countsBefore;
    bool m_burstChecked = false;
    // The selection the panel applied last holds no system and no data point.
    bool m_refusedSelection = false;
    QStringList* m_faults = nullptr;
};

QString report(const QList<Step>& steps)
{
    QStringList lines;
    for (int index = 0; index < steps.size(); ++index)
        lines << QStringLiteral("  %1. %2").arg(index).arg(steps.at(index).text());
    QStringList code;
    for (const Step& step : steps)
        code << step.code();
    lines << QStringLiteral("  then: quiet point") << QStringLiteral("as a row: {%1}").arg(code.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}
} // namespace

class ScreenCampaignTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sequences_data();
    void sequences();
    void campaign_data();
    void campaign();
};

void ScreenCampaignTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    CampaignSupport::collectModelTesterFailures();
}

void ScreenCampaignTest::cleanupTestCase()
{
    CampaignSupport::stopCollectingModelTesterFailures();
}

// Step lists the campaign found, each run as it is.
void ScreenCampaignTest::sequences_data()
{
    QTest::addColumn<int>("screens");
    const auto row = [](const char* name, int screens, const QList<Step>& steps) {
        QTest::newRow(name) << screens;
        sequenceSteps().insert(QString::fromLatin1(name), steps);
    };
    using S = Step;
    // A system whose return is delayed is undecided again for the screen, also for the
    // grouping chain's inner proxy: when grouping goes, the screen decides it anew.
    row("a system back while the screen groups is connected again when grouping goes", 1,
        {makeStep(S::Group, 0, 1, 499), makeStep(S::Lose, 0, 3, 974), makeStep(S::Back, 0, 3, 478),
         makeStep(S::Group, 0, 1, 526)});
    // The automatic connection rules wait while the screen shows History: the archived
    // alarms of a system stay when the screen is deactivated or the system comes back,
    // and the rules decide once the screen is live again.
    row("a History query keeps its alarms when the screen is deactivated", 1,
        {makeStep(S::Came, 0, 1, 5), makeStep(S::Came, 0, 2, 5), makeStep(S::Quiet), makeStep(S::History, 0, 1, 1),
         makeStep(S::Quiet), makeStep(S::Deactivate)});
    row("a History query keeps the alarms of a system that comes back", 1,
        {makeStep(S::Came, 0, 1, 5), makeStep(S::Came, 0, 2, 5), makeStep(S::Quiet), makeStep(S::History, 0, 1, 1),
         makeStep(S::Quiet), makeStep(S::Lose, 0, 2), makeStep(S::Quiet), makeStep(S::Back, 0, 2)});
    row("a screen deactivated in History connects no system when it goes live", 1,
        {makeStep(S::Came, 0, 1, 5), makeStep(S::History, 0, 1, 1), makeStep(S::Quiet), makeStep(S::Deactivate),
         makeStep(S::Apply)});
    // A list taken from History is served and answered as served.
    row("connectDps from History shows the list and says so", 1,
        {makeStep(S::History, 0, 1, 216), makeStep(S::ConnectDps, 0, 2, 114)});
    // An embedded filter on one screen while another shows a list of their model: the
    // rules connect the screen's systems, which ends the other screen's list.
    row("an embedded filter beside another screen's list connects the screen's systems", 2,
        {makeStep(S::ConnectDps, 1, 2, 638), makeStep(S::Embedded, 0, 3, 928)});
    // A list that ends when another screen or the Systems menu takes whole systems
    // leaves the screen on no list: the rules decide its systems at once.
    row("the Systems menu ends a list and the rules decide the other systems", 1,
        {makeStep(S::FixedNames, 0, 2, 378), makeStep(S::Menu, 0, 1, 260)});
    row("another screen's Systems menu ends a list and the rules decide the other systems", 2,
        {makeStep(S::FixedNames, 0, 2, 593), makeStep(S::Menu, 1, 1, 745)});
    row("a screen activated beside a list ends it and the rules decide the other systems", 2,
        {makeStep(S::Deactivate, 0, 3, 505), makeStep(S::FixedNames, 1, 3, 647), makeStep(S::Activate, 0, 1, 130)});
    // A History Apply of no system is refused and the panel goes on marking it; the names
    // then set come with an Apply of that selection, refused as well.
    row("a refused History selection stays marked beside another screen's list", 2,
        {makeStep(S::ConnectDps, 1, 2, 638), makeStep(S::History, 0, 3, 90)});
    row("fixed names with a refused History selection are refused", 2,
        {makeStep(S::History, 0, 1, 2), makeStep(S::FixedNames, 0, 1, 4)});
    // The same list asked again after the view was rebuilt (an embedded filter, grouping
    // on and off) is served and answered as served.
    row("a list asked again after an embedded filter and grouping is answered as served", 1,
        {makeStep(S::ConnectDps, 0, 3, 679), makeStep(S::Group, 0, 1, 255), makeStep(S::Embedded, 0, 1, 412),
         makeStep(S::Group, 0, 2, 71), makeStep(S::ConnectDps, 0, 2, 427)});
    row("a list asked again after grouping on and off is answered as served", 1,
        {makeStep(S::Group, 0, 1, 604), makeStep(S::Group, 0, 1, 731), makeStep(S::Group, 0, 2, 91),
         makeStep(S::ConnectDps, 0, 1, 147), makeStep(S::Group, 0, 1, 3), makeStep(S::ConnectDps, 0, 3, 139)});
    // A deactivated screen connects no system, also one picked in the Systems menu while
    // its reconnection delay ran.
    row("a system picked during its reconnection delay goes when the screen is deactivated", 1,
        {makeStep(S::Lose, 0, 3, 895), makeStep(S::Back, 0, 3, 323), makeStep(S::Menu, 0, 3, 495),
         makeStep(S::Deactivate, 0, 3, 793), makeStep(S::Menu, 0, 3, 22)});
    // Two screens of one configuration share its archive model: a screen in History shows
    // the last query either screen made (a known limit, left out by default).
    row("a History query of one screen is shown by the other screen in History", 2,
        {makeStep(S::History, 1, 1, 963), makeStep(S::Came, 1, 1, 559), makeStep(S::History, 0, 3, 777),
         makeStep(S::DisconnectDps, 0, 3, 232)});
    row("a deactivated screen gets no system back when another screen's list ends", 2,
        {makeStep(S::FixedNames, 1, 3, 353), makeStep(S::Deactivate, 0, 2, 594), makeStep(S::Embedded, 1, 3, 191)});
    // Screens of two models on one live source: a list that ends for another model's list
    // leaves the screen waiting, so that the two lists do not end each other in turn.
    row("a list of another model ends a screen's list and the screen waits", 2,
        {makeStep(S::Came, 1, 1, 163), makeStep(S::Embedded, 1, 1, 827), makeStep(S::Came, 0, 2, 747),
         makeStep(S::ConnectDps, 1, 3, 937), makeStep(S::FixedNames, 0, 2, 675), makeStep(S::Embedded, 1, 2, 840),
         makeStep(S::Embedded, 1, 1, 956)});
    row("a list taken from History, grouped and refiltered leaves the source once", 1,
        {makeStep(S::Embedded, 0, 3, 56), makeStep(S::History, 0, 2, 578), makeStep(S::TimedPause, 0, 2, 327),
         makeStep(S::ConnectDps, 0, 3, 717), makeStep(S::Group, 0, 3, 599), makeStep(S::Embedded, 0, 3, 918)});
    row("tiles of a screen whose embedded filter gives it a model of its own count its rows", 2,
        {makeStep(S::Menu, 1, 2, 904), makeStep(S::Came, 0, 2, 525), makeStep(S::Embedded, 0, 2, 370),
         makeStep(S::Quiet, 0, 1, 869), makeStep(S::Embedded, 1, 2, 199)});
    row("a History query of one screen announces again what the other screen in History shows", 2,
        {makeStep(S::Embedded, 1, 3, 74), makeStep(S::Embedded, 0, 3, 875), makeStep(S::History, 0, 2, 168),
         makeStep(S::History, 1, 2, 599), makeStep(S::Quiet, 0, 2, 56), makeStep(S::FixedNames, 1, 3, 313),
         makeStep(S::ConnectDps, 1, 2, 855)});
    row("an alarm comes, goes and leaves once both halves are acknowledged", 1,
        {makeStep(S::Came, 0, 2, 5), makeStep(S::Quiet), makeStep(S::Went, 0, 1, 0), makeStep(S::Quiet),
         makeStep(S::Acknowledge, 0, 1, 0), makeStep(S::Acknowledge, 0, 1, 0)});
}

void ScreenCampaignTest::sequences()
{
    QFETCH(int, screens);
    const QList<Step> steps = sequenceSteps().value(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(!steps.isEmpty());
    Campaign campaign(screens);
    int failedAt = -1;
    const QStringList faults = campaign.run(steps, failedAt);
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("fails after step %1 of\n%2\nfaults:\n  %3")
                                              .arg(failedAt).arg(report(steps), faults.join(QStringLiteral("\n  ")))));
}

void ScreenCampaignTest::campaign_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("screens");
    QTest::addColumn<QString>("excluded");
    const auto row = [](quint32 seed, int steps, int screens, const QString& excluded) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1, %2 screen%3").arg(seed).arg(screens).arg(screens > 1 ? "s" : "")))
            << seed << steps << screens << excluded;
    };
    if (qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_SEED")) {
        const quint32 first = qEnvironmentVariable("SCREEN_CAMPAIGN_SEED").toUInt();
        const int seeds = qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_SEEDS") ? qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_SEEDS") : 1;
        const int steps = qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_STEPS") ? qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_STEPS") : 2000;
        const int screens = qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_SCREENS");
        const QString excluded = qEnvironmentVariable("SCREEN_CAMPAIGN_EXCLUDE");
        for (int seed = 0; seed < seeds; ++seed) {
            for (int count : {1, 2}) {
                if (screens == 0 || screens == count)
                    row(first + quint32(seed), steps, count, excluded);
            }
        }
        return;
    }
    const int steps = qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_STEPS") ? qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_STEPS") : 250;
    row(20260301u, steps, 1, QString());
    row(4242u, steps, 2, QString());
}

void ScreenCampaignTest::campaign()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(int, screens);
    QFETCH(QString, excluded);
    const QList<Step> list = generate(seed, steps, screens, kindsNamed(excluded));
    Campaign campaign(screens);
    int failedAt = -1;
    QStringList faults = campaign.run(list, failedAt);
    if (faults.isEmpty())
        return;
    const int seconds = qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_SHRINK") ? qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_SHRINK") : 120;
    const QList<Step> shortest = CampaignSupport::shrink(campaign, list.mid(0, failedAt + 1), faults, seconds);
    qWarning().noquote() << QStringLiteral("seed %1 (%2 screens) fails after step %3 of %4; shortest failing list (%5 steps):\n%6\nfaults:\n  %7")
                                .arg(seed).arg(screens).arg(failedAt).arg(steps).arg(shortest.size())
                                .arg(report(shortest), faults.join(QStringLiteral("\n  ")));
    QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(faults.first())));
}

QTEST_MAIN(ScreenCampaignTest)
#include "tst_screencampaign.moc"
