// A seeded random campaign on one or two alarm screens of one configuration, or of two
// configurations whose models share one live source: the panel's Apply of live filters
// with and without a data point list, History queries and the way back to live alarms,
// connectDps, disconnectDps, setFixedDpNames, embedded filters, pause, resume and a pause
// that ends by itself, the Systems menu, grouping, the quick filter, deactivation and
// activation, systems lost and back, and alarms that come, go and are acknowledged; and
// live query connections that the platform refuses: of a whole system picked
// (connectSystem or the Systems menu), of a list (its first or its second request), the
// renewals and requests of a system's return. Each run sets the archives first
// (Archives, from the seed): the History of each configuration reads the value archive or
// the relational archive (whose stand-in answers from the alert history), and either
// archive may have a limit small enough that History answers are cut. At every quiet point (nothing on its way: no
// answer queued or being decoded, no delay running, no query running) each screen is
// compared with what it was asked and the simulator's alert store (see Campaign::check):
// a refused request of a screen's own changes nothing; at a system's return what the
// screens want of it is served once the source's tries are over unless every try of every
// connection that serves it was refused (then it is not served until the next occasion),
// and where the refusals may have fallen either way the screen shows and counts all of
// that system or nothing of it; a cut History answer shows a subset of the truth of the
// size the limit allows and says so in its footer; every alarm that became a row since the
// last quiet point was announced. Between quiet points every count a screen reports
// (rowCountsChanged, filterStatisticsChanged, its footer) holds no more alarms than its
// scopes since the last quiet point admit of the stores since then, and the rows it shows
// then are alarms of those scopes. A failing seed is shrunk to a short step list that fails
// the same check, which is printed with its archives.
//
// The default run is short. The environment runs longer campaigns:
//   SCREEN_CAMPAIGN_SEED     the first seed to run (the fixed rows without it)
//   SCREEN_CAMPAIGN_SEEDS    how many seeds to run from SCREEN_CAMPAIGN_SEED on (1)
//   SCREEN_CAMPAIGN_STEPS    steps per seed (2000 with SCREEN_CAMPAIGN_SEED)
//   SCREEN_CAMPAIGN_SCREENS  1 or 2 screens (without it each seed runs with both)
//   SCREEN_CAMPAIGN_MODELS   with two screens, 1: one configuration for both, 2: the
//                            second screen of another configuration whose model shares
//                            the live source (without it every seed of two screens runs
//                            both ways)
//   SCREEN_CAMPAIGN_EXCLUDE  step kinds left out, by the names the step lists print,
//                            separated by commas (e.g. "quickFilter,history" or
//                            "refusedPick,refusedList,refusedBack")
//   SCREEN_CAMPAIGN_SKIP     checks left out, by the names the faults begin with,
//                            separated by commas (e.g. "announce,burst,scope")
//   QTEST_FUNCTION_TIMEOUT   Qt Test's limit per test function: long seeds need more
//                            than its 300000 ms
//   SCREEN_CAMPAIGN_SHRINK   seconds spent shrinking a failing seed (120)
// For example, 32 seeds of 2000 steps with two screens (from the build folder):
//   export SCREEN_CAMPAIGN_SEED=1000 SCREEN_CAMPAIGN_SEEDS=32 SCREEN_CAMPAIGN_SCREENS=2
//   tests/alarmscreen_tst_screencampaign -maxwarnings 0 campaign
#include "ScreenFixture.h"

#include "AbstractAlarmSource.h"
#include "AlarmSourceOnline.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "BaseExternWidget.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingMessage.h"
#include "CampaignSupport.h"
#include "OracleRdbSettings.h"
#include "QuickFilterEditor.h"
#include "Sim.h"
#include "SourceAndFiltersUi.h"
#include "SysConnectMonitor.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMutexLocker>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>

namespace {
// Three systems, each with the data points pump<n> and tank<n>; the screens connect
// every system by their rules, show a panel with the source selector (History) and
// a quick filter, and tiles of every alarm and of those above priority 50. The second
// configuration differs in model settings only (partner notification, an update period).
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"},
                {"number": 3, "name": "Sys3"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool", "b": "bool"},
              "Set": [{"SetName": "string"}, {"ConfigDp": "string"}, {"SetJSON": "string"}],
              "Filter": [{"FilterName": "string"}, {"FilterJSON": "string"}],
              "_RDBArchive": {"schema": "dyn_string"}, "_TovuAdmin": {"ArchiveAccess": "string"}},
    "dps": [{"name": "CampaignCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["*"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "Priority", "title": "Prio"},
                                {"id": "SystemName", "title": "System"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true}}}},
            {"name": "CampaignCfg2", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"notifyPartner": true, "blockingTime": 40,
                        "AlarmSourceConfiguration": {"autoConnectIncludes": ["*"], "archiveSource": "ArchiveValarch"}},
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
            {"name": "_RDBArchive", "type": "_RDBArchive",
             "values": {"schema": ["1:Sys1:ARCH", "2:Sys2:ARCH", "3:Sys3:ARCH"]}},
            {"name": "_TovuAdmin", "type": "_TovuAdmin", "values": {"ArchiveAccess": {
                "connect": "archive-db", "user": "reader", "pass": "czNjcjN0",
                "maxAlarms": 50000, "batchSize": 2, "maxBatches": 2}}},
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
// The relational archive hands its rows over in batches of this many ("batchSize").
const int RdbBatchSize = 2;
// A renewal of a connection that the platform refuses is tried this many times more
// (ScreenFixture::setUpProject).
const int RenewalRetries = 2;
// The footer's mark of an answer that a query limit cut.
const char* const LimitMark = " (incomplete: query limit reached)";

// The configuration of the screens: the first, or the second, whose model settings
// differ; its History reads the relational archive or the value archive, which answers
// at most valarchLimit alarms per system.
QString configurationText(bool second, bool relational, int valarchLimit)
{
    return QStringLiteral(R"({"Version": 1,
        "ProxyModelConfiguration": {
            "AlarmModelConfiguration": {%1"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"],
                "archiveSource": "%2", "maxValarchValues": %3}},
            "columns": [{"id": "Text", "title": "Text"}, {"id": "Priority", "title": "Prio"},
                        {"id": "SystemName", "title": "System"}]},
        "UserSettings": {"Version": 1, "showSourceModeSelector": true}})")
        .arg(second ? QStringLiteral(R"("notifyPartner": true, "blockingTime": 40, )") : QString())
        .arg(relational ? QStringLiteral("ArchiveOracle") : QStringLiteral("ArchiveValarch"))
        .arg(valarchLimit);
}

// The archive settings of a run, set before its screens are placed: which archive the
// History of each configuration reads, and the limits of both archives.
struct Archives
{
    // Per configuration: the relational archive, else the value archive.
    bool relational[2] = {false, false};
    // Per configuration: the alarms per system a value-archive query reads at most.
    int valarchLimit[2] = {1000, 1000};
    // The alarms a relational-archive query reads at most.
    int rdbLimit = 50000;

    QString text() const
    {
        return QStringLiteral("History of the first configuration from the %1 archive, of the second from the %2; "
                              "%3 and %4 alarms per system from the value archive, %5 from the relational")
            .arg(relational[0] ? "relational" : "value", relational[1] ? "relational" : "value")
            .arg(valarchLimit[0]).arg(valarchLimit[1]).arg(rdbLimit);
    }
    QString code() const
    {
        return QStringLiteral("makeArchives(%1, %2, %3, %4, %5)")
            .arg(relational[0] ? "true" : "false", relational[1] ? "true" : "false")
            .arg(valarchLimit[0]).arg(valarchLimit[1]).arg(rdbLimit);
    }
    // Mostly the value archive with its default limit; sometimes the relational archive,
    // sometimes limits that History queries reach.
    static Archives ofSeed(quint32 seed)
    {
        QRandomGenerator random(seed ^ 0x5eed0a7cu);
        Archives archives;
        for (int configuration = 0; configuration < 2; ++configuration) {
            archives.relational[configuration] = random.bounded(3) == 0;
            archives.valarchLimit[configuration] = random.bounded(3) == 0 ? 2 + random.bounded(8) : 1000;
        }
        archives.rdbLimit = random.bounded(3) == 0 ? 2 + random.bounded(10) : 1000;
        return archives;
    }
};

Archives makeArchives(bool relational0, bool relational1, int valarchLimit0, int valarchLimit1, int rdbLimit)
{
    Archives archives;
    archives.relational[0] = relational0;
    archives.relational[1] = relational1;
    archives.valarchLimit[0] = valarchLimit0;
    archives.valarchLimit[1] = valarchLimit1;
    archives.rdbLimit = rdbLimit;
    return archives;
}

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
        RefusedPick,
        RefusedList,
        RefusedBack,
        Deliver,
        Quiet,
        KindCount
    };

    static const char* kindName(int kind)
    {
        static const char* const names[] = {"came",        "went",        "acknowledge", "lose",       "back",
                                            "apply",       "connectDps",  "disconnectDps", "fixedNames", "history",
                                            "embedded",    "pause",       "resume",      "timedPause", "menu",
                                            "group",       "quickFilter", "deactivate",  "activate",   "refusedPick",
                                            "refusedList", "refusedBack", "deliver",     "quiet"};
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
    // A refused system pick comes from the panel's script (connectSystem) or the Systems menu.
    bool pickFromScript() const { return pick % 2 == 0; }
    // A refused list: the platform refuses its first request, or its second.
    int listRequestsBefore() const { return pick / 4 % 2; }
    // A refused return: the platform refuses the renewals and requests of the system's
    // return this many times.
    int returnRefusals() const { return 1 + pick % 4; }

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
        case RefusedPick:
            return on + QStringLiteral("%1 picked (%2), the platform refusing its request")
                            .arg(system, pickFromScript() ? QStringLiteral("connectSystem") : QStringLiteral("Systems menu"));
        case RefusedList:
            return on + QStringLiteral("connectDps [%1], the platform refusing its request %2")
                            .arg(dataPointList().join(QLatin1Char(','))).arg(listRequestsBefore() + 1);
        case RefusedBack:
            return QStringLiteral("%1 is back, the platform refusing %2 of its renewals and requests")
                .arg(system).arg(returnRefusals());
        case Deliver: return QStringLiteral("one turn of the event loop");
        case Quiet:
        case KindCount: break;
        }
        return QStringLiteral("quiet point");
    }

    // The step as a row of the fixed sequences writes it.
    QString code() const
    {
        static const char* const enumNames[] = {"Came",        "Went",        "Acknowledge", "Lose",       "Back",
                                                "Apply",       "ConnectDps",  "DisconnectDps", "FixedNames", "History",
                                                "Embedded",    "Pause",       "Resume",      "TimedPause", "Menu",
                                                "Group",       "QuickFilter", "Deactivate",  "Activate",   "RefusedPick",
                                                "RefusedList", "RefusedBack", "Deliver",     "Quiet"};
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
    QVector<int> weights{14, 8, 8, 3, 3, 4, 4, 2, 3, 2, 2, 2, 2, 1, 5, 2, 3, 2, 3, 2, 2, 2, 3, 8};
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
        step.system = step.kind == Step::Lose || step.kind == Step::Back || step.kind == Step::RefusedBack
                          ? 2 + random.bounded(2)
                          : 1 + random.bounded(3);
        step.pick = random.bounded(1000);
        steps << step;
    }
    return steps;
}

// The fixed step lists by name, and the archives they run with.
QMap<QString, QList<Step>>& sequenceSteps()
{
    static QMap<QString, QList<Step>> steps;
    return steps;
}

QMap<QString, Archives>& sequenceArchives()
{
    static QMap<QString, Archives> archives;
    return archives;
}

// Read access to what the screen's models and sources keep to themselves, for the quiet
// point alone: whether anything is still on its way.
struct ProxyAccess : AlarmsProxyModel
{
    // The proxy that filters: the inner proxy of a grouping chain, else the proxy.
    static const AlarmsProxyModel* filtering(const AlarmsProxyModel* proxy)
    {
        const AlarmsProxyModel* inner = proxy ? (proxy->*(&ProxyAccess::m_innerProxy)).data() : nullptr;
        return inner ? inner : proxy;
    }
};

struct SourceAccess : AlarmSourceOnline
{
    static const QMap<QString, Connection>& connections(const AlarmSourceOnline& source)
    {
        return source.*(&SourceAccess::m_connections);
    }
};

struct ModelAccess : AlarmsModel
{
    static const AbstractAlarmSource* source(const AlarmsModel& model) { return (model.*(&ModelAccess::m_source)).data(); }
    // Alarms that wait for the model's update period.
    static bool buffers(const AlarmsModel& model)
    {
        QMutexLocker lock(const_cast<QMutex*>(&(model.*(&ModelAccess::m_bufferMutex))));
        return !(model.*(&ModelAccess::m_updateBuffer)).isEmpty();
    }
};

// Runs step lists on new screens each time and reports the first faults met. What each
// screen should show is worked out from what it was asked (its requests, the panel's
// selection, the Systems menu, activation) and the simulator's alert store, never from
// what the screen or its models say of themselves.
class Campaign
{
public:
    // With twoModels, screen 1 is of a second configuration that differs from the first
    // in model settings only: its model is another one on the same live source.
    Campaign(int screens, bool twoModels, const Archives& archives = Archives())
        : m_screenCount(screens), m_twoModels(twoModels), m_archives(archives)
    {
        const QString skipped = qEnvironmentVariable("SCREEN_CAMPAIGN_SKIP");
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
        return faults;
    }

private:
    // Whether a screen is served a system it wants.
    enum class Served
    {
        Yes,
        No,
        Either
    };

    // What a screen was asked to show.
    struct Asked
    {
        bool live = true;
        // Live: the data point list shown (full names, sorted); empty on the rules.
        QStringList list;
        // The systems the operator unticked in the Systems menu, which the rules leave out
        // until the system comes back or the screen takes a list.
        QSet<QString> unticked;
        bool active = true;
        // Systems to connect when the screen is activated (a system ticked while it was
        // deactivated, or the systems it gave up when it was deactivated on the rules).
        bool remembered = false;
        // The panel's fixed data point names, as given.
        QStringList panelNames;
        // History: the query's data point list (full names) or, without one, its systems,
        // and its range.
        QStringList historyList;
        QStringList historySystems;
        QDateTime historyFrom;
        QDateTime historyTo;
        // Live: systems the screen wants (on its rules or through its list) that are not
        // served: No, it shows and counts nothing of them (a list marks its part as not
        // served); Either, every try of the connection that serves them may have been
        // refused or not, so the screen shows and counts all of them or nothing, each part
        // of it agreeing. A system absent is served once it is reachable. The next request
        // that needs a system (or its next change) serves it.
        QMap<QString, Served> unserved;
        // Live on the rules: systems whose own new request the platform refused, so that
        // the screen's model holds nothing of them for the screen (it may for another
        // screen): asked for at the system's return, a refusal is not tried again.
        QSet<QString> refusedWish;
        // The panel holds a list that the platform refused: it marks it as not applied.
        bool panelListRefused = false;
    };

    // What a screen may have shown between two quiet points, for the bound of its counts:
    // live, the systems it wanted or its list; in History, the alarms of its query.
    struct Reach
    {
        bool live = true;
        // Live: the embedded filter passes the priorities above this.
        int embedded = 0;
        QStringList systems;
        QStringList list;
        QSet<QString> history;

        bool operator==(const Reach& other) const
        {
            return live == other.live && embedded == other.embedded && systems == other.systems &&
                   list == other.list && history == other.history;
        }
    };

    // What the campaign knows of a screen besides what it asked.
    struct Screen
    {
        std::unique_ptr<ScreenFixture> fixture;
        std::unique_ptr<QAbstractItemModelTester> tester;
        QPointer<QAbstractItemModel> testedModel;
        Asked asked;
        bool grouped = false;
        int embedded = 0;
        QString quick;
        // The last pause began between these two moments.
        QDateTime pauseFrom;
        QDateTime pauseTo;
        // The archive's history when the screen's last archive query ran.
        QList<Half> history;
        // Archive queries made so far: each brings its result as new alarms.
        int queries = 0;
        // The alarms shown at the last quiet point whose screen has not changed what it
        // shows since: none of them is announced as new again.
        QSet<QString> stable;
        QString signature;
        // The counts of the last rowCountsChanged event.
        int eventTotal = -1;
        int eventFiltered = -1;
        int criticals = 0;
        // The screen's History reads the relational archive; the value archive's limit.
        bool relational = false;
        int valarchLimit = 1000;
        // What the screen may have shown since the last quiet point.
        QList<Reach> reaches;
        // The alarms the table showed at the last quiet point, and those announced as new
        // since then: an alarm that the table shows now and did not show then was
        // announced, unless the screen paused, resumed, grouped its rows, changed its quick
        // filter or rebuilt its proxy model meanwhile (which show rows without announcing
        // them).
        QSet<QString> shownAtQuiet;
        QSet<QString> announced;
        bool announcesUnsure = false;
        // The rows the table showed whenever the screen reported its counts since the last
        // quiet point, each alarm of them to be in its scope then.
        QList<QStringList> countedRows;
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
        m_seenLive.clear();
        m_refusedAtQuiet = sim::refusedQueryTexts().size();
        m_runStart = QDateTime::currentDateTime();
        CampaignSupport::takeModelTesterFailures();
        // The archives of the run: the configurations' History and the archives' limits.
        for (int configuration = 0; configuration < 2; ++configuration) {
            const QString dpe = configuration == 0 ? QStringLiteral("CampaignCfg.ConfigJSON") : QStringLiteral("CampaignCfg2.ConfigJSON");
            if (!sim::setValue(dpe, configurationText(configuration == 1, m_archives.relational[configuration],
                                                      m_archives.valarchLimit[configuration])))
                faults << QStringLiteral("request: %1 not written").arg(dpe);
        }
        const QString access = QStringLiteral(R"({"connect": "archive-db", "user": "reader", "pass": "czNjcjN0",
            "maxAlarms": %1, "batchSize": %2, "maxBatches": 2})").arg(m_archives.rdbLimit).arg(RdbBatchSize);
        if (!sim::setValue(QStringLiteral("_TovuAdmin.ArchiveAccess"), access))
            faults << QStringLiteral("request: the relational archive's settings not written");
        for (int index = 0; index < m_screenCount; ++index) {
            Screen screen;
            screen.fixture = std::make_unique<ScreenFixture>();
            QString error;
            if (!screen.fixture->place(error)) {
                faults << QStringLiteral("screen %1 not placed: %2").arg(index).arg(error);
                return false;
            }
            const bool second = m_twoModels && index == 1;
            screen.relational = m_archives.relational[second ? 1 : 0];
            screen.valarchLimit = m_archives.valarchLimit[second ? 1 : 0];
            screen.fixture->setProperty("basicConfigDp", second ? QStringLiteral("CampaignCfg2") : QStringLiteral("CampaignCfg"));
            // The rows the table shows whenever the screen reports its counts.
            QObject::connect(screen.fixture->object(), &BaseExternWidget::eventRaised, screen.fixture.get(),
                             [this, index](const QString& name, const QList<QVariant>&) {
                                 if (name == QLatin1String("rowCountsChanged") && index < int(m_screens.size()))
                                     m_screens.at(index).countedRows << rowsOf(index);
                             });
            screen.fixture->call(QStringLiteral("ownerPanelReady"));
            // An archive query does not ask first.
            screen.fixture->call(QStringLiteral("enableWarningPopup"), {false});
            m_screens.push_back(std::move(screen));
            applySettings(index, 3600, faults);
        }
        monitor()->setReconnectDelay(ReconnectDelayMs);
        // The relational archive's settings are read, its password decoded by the panel.
        for (const Screen& screen : m_screens) {
            if (!screen.relational)
                continue;
            const OracleRdbSettings* settings =
                OracleRdbSettings::getInstance(dynamic_cast<const MsgLoggingProducer*>(screen.fixture->widget()));
            if (!ScreenFixture::waitFor([this, settings] {
                    return settings->isFilled() && int(settings->getMaxAlarms()) == m_archives.rdbLimit;
                }))
                faults << QStringLiteral("request: the relational archive's settings are not read");
            break;
        }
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

    // ---- what each request asks ----

    // The screen shows live alarms of its list (none: of the systems its rules want).
    void askLive(Asked& asked, const QStringList& list)
    {
        // Deactivated, a list replaces the systems remembered for the activation.
        if (!list.isEmpty() && !asked.active)
            asked.remembered = false;
        // A list leaves no wish behind: the rules decide every system anew after it.
        if (!list.isEmpty() || !asked.list.isEmpty())
            asked.unticked.clear();
        asked.live = true;
        asked.list = fullNames(list);
        // Live on the rules or on a list, the request asks for every system the screen
        // wants that is not served (an Apply of the rules as well); the panel holds what
        // it applied.
        serveAll(asked);
        asked.panelListRefused = false;
    }

    // A request that sets the screen's scope anew, or asks for all of it again, serves
    // everything the screen wants.
    static void serveAll(Asked& asked)
    {
        asked.unserved.clear();
        asked.refusedWish.clear();
    }

    static Served servedOf(const Asked& asked, const QString& system)
    {
        return asked.unserved.value(system, Served::Yes);
    }

    // ---- the layout of models and sources ----

    // Each configuration has a model of its own for every embedded filter; models whose
    // embedded filters are the same share one live source (the configurations differ in
    // model settings only), and a source serves its models one connection per system and
    // data points asked for.
    int configurationOf(int index) const { return m_twoModels && index == 1 ? 1 : 0; }
    int sourceOf(int index) const { return m_screens.at(index).embedded; }
    bool sameModel(int first, int second) const
    {
        return configurationOf(first) == configurationOf(second) && sourceOf(first) == sourceOf(second);
    }

    // The systems of a live screen's scope: those its rules want, or those of its list.
    QSet<QString> scopeSystems(int index) const
    {
        const Asked& asked = m_screens.at(index).asked;
        QSet<QString> systems;
        if (!asked.live)
            return systems;
        for (const QString& system : wantedSystems(asked))
            systems.insert(system);
        for (const QString& dp : asked.list)
            systems.insert(dp.section(QLatin1Char(':'), 0, 0));
        return systems;
    }

    // What a request of one screen asked of the source: it may have renewed, or asked for
    // anew, a connection that another screen's model shares (the same model, or another
    // of the same source asking for the same): what that screen was not served of those
    // systems may be served now, and is served at its own next occasion. A model asks its
    // source for what all its screens need, so another screen of the same model may be
    // served any system it was not.
    void mayServeOthers(int index, const QSet<QString>& systems, const QSet<int>& sources)
    {
        for (int other = 0; other < int(m_screens.size()); ++other) {
            if (other == index || !sources.contains(sourceOf(other)))
                continue;
            const bool sameModel = modelOf(other) == modelOf(index);
            Asked& asked = m_screens.at(other).asked;
            for (auto it = asked.unserved.begin(); it != asked.unserved.end(); ++it) {
                if (sameModel || systems.contains(it.key()))
                    it.value() = Served::Either;
            }
        }
    }

    // The panel applies its selection, of live alarms or of the archive.
    void askSelection(int index, const SourceAndFilter& selection)
    {
        Asked& asked = m_screens.at(index).asked;
        const bool withList = selection.useDpList && !selection.dpNames.isEmpty();
        if (selection.sourceMode == Constants::Online) {
            askLive(asked, withList ? selection.dpNames : QStringList());
            return;
        }
        // A History selection of no system and no data point is refused: nothing changes.
        if (!withList && selection.systems.isEmpty())
            return;
        askHistory(index, withList ? selection.dpNames : QStringList(), selection.systems,
                   selection.timeRange.getStartTime(), selection.timeRange.getEndTime());
    }

    void askHistory(int index, const QStringList& list, const QStringList& systems, const QDateTime& from,
                    const QDateTime& to)
    {
        Asked& asked = m_screens.at(index).asked;
        asked.live = false;
        asked.historyList = fullNames(list);
        asked.historySystems = list.isEmpty() ? systems : QStringList();
        asked.historySystems.sort();
        asked.historyFrom = from;
        asked.historyTo = to;
        serveAll(asked);
        asked.panelListRefused = false;
    }

    // connectDps answers whether the list taken is served: true, unless a part of it is on
    // a system that is lost or in its reconnection delay, which is served once the system
    // is up (a new connection's end may not have come yet: either answer); false comes
    // with the host's error text.
    bool answersListServed(const QStringList& dps, const QVariant& answer, const QString& error) const
    {
        const QStringList names = fullNames(dps);
        // The systems of whose connections the platform refused one since the last quiet
        // point: the source tries a refused connection it held again after a pause, and
        // a request that needs it meanwhile is taken without asking, not served yet.
        const QSet<QString> retried = refusedSince(liveQueries(), m_refusedAtQuiet).systems();
        const bool partWaiting = std::any_of(names.begin(), names.end(), [this, &retried](const QString& dp) {
            const QString system = dp.section(QLatin1Char(':'), 0, 0);
            const int number = systemNumber(system);
            return !reachable(number) || monitor()->isReconnectPending(number) || retried.contains(system);
        });
        if (answer == QVariant(true))
            return error.isEmpty();
        return partWaiting && answer == QVariant(false) && !error.isEmpty();
    }

    // The systems the screen's rules and Systems menu want, whatever their state.
    static QStringList wantedSystems(const Asked& asked)
    {
        QStringList systems;
        if (!asked.live || !asked.list.isEmpty() || !asked.active)
            return systems;
        for (int system = 1; system <= 3; ++system) {
            if (!asked.unticked.contains(systemName(system)))
                systems << systemName(system);
        }
        return systems;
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

    // ---- steps ----

    void execute(const Step& step, QStringList& faults)
    {
        if (step.kind != Step::Quiet && step.kind != Step::Deliver && step.kind >= Step::Apply &&
            step.screen >= int(m_screens.size()))
            return;
        const int queries = sim::queryTexts().size();
        const int executions = executedStatements();
        m_refusalStep = false;
        m_countsBefore.clear();
        for (int screen = 0; screen < int(m_screens.size()); ++screen)
            m_countsBefore << qMakePair(totalCount(screen), filteredCount(screen));
        m_burstChecked = sim::pendingCount() == 0 && sim::heldCount() == 0;
        m_refusedSelection = false;
        // What the step's screen wanted before the step, for what its request may serve
        // other screens.
        QSet<QString> involved;
        QSet<int> sources;
        if (step.screen < int(m_screens.size())) {
            involved = scopeSystems(step.screen);
            sources.insert(sourceOf(step.screen));
        }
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
            systemChanged(step.system, !lose);
            break;
        }
        case Step::RefusedBack:
            refusedBack(step, faults);
            break;
        case Step::RefusedPick:
            refusedPick(step, faults);
            break;
        case Step::RefusedList:
            refusedList(step, faults);
            break;
        case Step::Apply:
            applyFromPanel(step.screen, false, faults);
            break;
        case Step::ConnectDps: {
            const QStringList dps = step.dataPointList();
            QString error;
            const QVariant result = fixture(step.screen).call(QStringLiteral("connectDps"), {dps}, error);
            Asked& asked = m_screens.at(step.screen).asked;
            askLive(asked, dps);
            asked.panelNames = dps;
            if (!answersListServed(dps, result, error))
                faults << QStringLiteral("request: screen %1's connectDps [%2] answered %3 (%4)")
                              .arg(step.screen).arg(dps.join(QLatin1Char(',')), result.toString(), error);
            break;
        }
        case Step::DisconnectDps: {
            QString error;
            const QVariant result = fixture(step.screen).call(QStringLiteral("disconnectDps"), {}, error);
            Asked& asked = m_screens.at(step.screen).asked;
            asked.panelNames.clear();
            // Leaving a list is a request of its own, also on the rules: they decide, and ask
            // for every system they want and the screen does not count.
            askLive(asked, QStringList());
            if (!error.isEmpty() || result != QVariant(true))
                faults << QStringLiteral("request: screen %1's disconnectDps answered %2 (%3)")
                              .arg(step.screen).arg(result.toString(), error);
            break;
        }
        case Step::FixedNames: {
            // The names come with an Apply of the panel's selection (of live alarms or of
            // the archive, as the panel shows it); one of History with no system and no data
            // point is refused, and said so.
            SourceAndFilter selection(static_cast<const MsgLoggingProducer*>(nullptr), QString());
            if (SourceAndFiltersUi* panel = panelOf(step.screen))
                selection = panel->getFilter();
            // The panel's names say where the alarms come from, live, or in History when no
            // system is selected.
            selection.dpNames = step.dataPointList();
            selection.useDpList = !selection.dpNames.isEmpty() &&
                                  (selection.sourceMode == Constants::Online || selection.systems.isEmpty());
            m_refusedSelection = selection.sourceMode != Constants::Online && selection.systems.isEmpty() &&
                                 step.dataPointList().isEmpty();
            QString error;
            fixture(step.screen).call(QStringLiteral("setFixedDpNames"), {step.dataPointList()}, error);
            m_screens.at(step.screen).asked.panelNames = step.dataPointList();
            askSelection(step.screen, selection);
            if (!error.isEmpty())
                faults << QStringLiteral("request: screen %1's setFixedDpNames: %2").arg(step.screen).arg(error);
            break;
        }
        case Step::History:
            if (step.historyFromPanel()) {
                applyFromPanel(step.screen, true, faults);
            } else {
                const QDateTime from = m_runStart.addSecs(-60);
                const QDateTime to = QDateTime::currentDateTime().addSecs(3600);
                QString error;
                const QVariant result = fixture(step.screen).call(QStringLiteral("queryArchived"),
                                                                  {from, to, step.historySystems()}, error);
                if (result != QVariant(QString()) || !error.isEmpty())
                    faults << QStringLiteral("request: screen %1's queryArchived answered \"%2\" (%3)")
                                  .arg(step.screen).arg(result.toString(), error);
                // The systems say where the archived alarms come from.
                askHistory(step.screen, QStringList(), step.historySystems(), from, to);
            }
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
            Asked& asked = m_screens.at(step.screen).asked;
            QString error;
            fixture(step.screen).call(QStringLiteral("setActivated"), {active}, error);
            if (!error.isEmpty())
                faults << QStringLiteral("request: screen %1's setActivated: %2").arg(step.screen).arg(error);
            if (!active && asked.active && asked.live && asked.list.isEmpty())
                asked.remembered = true;
            // Activated with systems to connect, a screen on a list leaves it for them, and
            // its panel lets the list go.
            if (active && !asked.active && asked.live && !asked.list.isEmpty() && asked.remembered) {
                askLive(asked, QStringList());
                asked.panelNames.clear();
            }
            if (active)
                asked.remembered = false;
            // Deactivated, a screen on the rules gives up every system it wants, and asks
            // for them again when it is activated.
            if (active != asked.active && asked.live && asked.list.isEmpty())
                serveAll(asked);
            asked.active = active;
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
        if (step.screen >= int(m_screens.size()))
            return;
        // A request may serve what another screen's model shares and was not served; the
        // screen's own new proxy model (an embedded filter, grouping) may ask again for
        // what it was not served.
        switch (step.kind) {
        case Step::Embedded:
        case Step::Group:
            for (Served& served : m_screens.at(step.screen).asked.unserved)
                served = Served::Either;
            Q_FALLTHROUGH();
        case Step::Apply:
        case Step::ConnectDps:
        case Step::DisconnectDps:
        case Step::FixedNames:
        case Step::Menu:
        case Step::Activate:
        case Step::RefusedPick:
        case Step::RefusedList:
            involved.unite(scopeSystems(step.screen));
            if (step.kind == Step::Menu || step.kind == Step::RefusedPick)
                involved.insert(systemName(step.system));
            sources.insert(sourceOf(step.screen));
            mayServeOthers(step.screen, involved, sources);
            break;
        default:
            break;
        }
        // Rows that the screen shows without announcing them.
        switch (step.kind) {
        case Step::Pause:
        case Step::TimedPause:
        case Step::Resume:
        case Step::QuickFilter:
        case Step::Group:
        case Step::Embedded:
            m_screens.at(step.screen).announcesUnsure = true;
            break;
        default:
            break;
        }
        // A screen whose archive query was made anew shows the history of that moment: a
        // relational query once it has been executed, which happens on a thread of its own.
        Screen& screen = m_screens.at(step.screen);
        if (screen.relational) {
            // A large answer takes a while with the model tester and grouping, in batches of
            // two rows on a busy machine: the query hangs when it makes no progress (no row
            // taken in) for two minutes.
            if (!waitForQueryEnd(step.screen))
                faults << QStringLiteral("quiet: screen %1's relational query does not end").arg(step.screen);
            if (executedStatements() > executions && !screen.asked.live)
                takeHistory(step.screen);
            return;
        }
        const QStringList texts = sim::queryTexts();
        for (int index = queries; index < texts.size(); ++index) {
            if (texts.at(index).contains(QLatin1String("TIMERANGE")) && !screen.asked.live) {
                takeHistory(step.screen);
                break;
            }
        }
    }

    static int executedStatements()
    {
        const QList<sim::OracleStatement> statements = sim::oracleStatements();
        return int(std::count_if(statements.begin(), statements.end(),
                                 [](const sim::OracleStatement& statement) { return statement.executed; }));
    }

    // Waits for the screen's archive query to end while it takes rows in; false when it
    // took none in for two minutes, or ran for an hour.
    bool waitForQueryEnd(int index) const
    {
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        int taken = -1;
        return ScreenFixture::waitFor(
            [this, index, &sinceProgress, &taken] {
                if (!querying(index))
                    return true;
                const int now = ProxyAccess::filtering(proxyOf(index))->getTotalAlarmsCount();
                if (now != taken) {
                    taken = now;
                    sinceProgress.restart();
                }
                return sinceProgress.hasExpired(120000);
            },
            3600000) &&
               !querying(index);
    }

    // Whether the screen's archive query is under way.
    bool querying(int index) const
    {
        const AlarmsProxyModel* filtering = ProxyAccess::filtering(proxyOf(index));
        const int state = fixture(index).widget()->property("sourceState").toInt();
        return filtering && filtering->getSourceMode() != Constants::Online &&
               (state == Constants::Prepare || state == Constants::Connect || state == Constants::Query ||
                state == Constants::QueryResult);
    }

    // A system lost or back (the platform's change made): the rules of every screen decide
    // again, asking for every system they want and do not count (so that what was not
    // served of another system is served now), and the source renews the system's
    // connections that ended once it is back.
    void systemChanged(int number, bool back)
    {
        const QString system = systemName(number);
        if (back)
            m_lost.remove(number);
        else
            m_lost.insert(number);
        for (Screen& screen : m_screens) {
            Asked& asked = screen.asked;
            // A system that comes back is decided anew by the rules of every screen that
            // follows them (live, on no list): a system unticked before is wanted again.
            if (back && asked.live && asked.list.isEmpty())
                asked.unticked.remove(system);
            if (back) {
                asked.unserved.remove(system);
                asked.refusedWish.remove(system);
            }
            for (const QString& wanted : wantedSystems(asked)) {
                if (wanted != system && reachable(systemNumber(wanted))) {
                    asked.unserved.remove(wanted);
                    asked.refusedWish.remove(wanted);
                }
            }
        }
    }

    // ---- refusals ----

    // What the platform refused while refusals of live query connections were armed: how
    // many it was asked for, and those it refused, each as its system and the full names
    // of a list's part (none for a whole system).
    struct Refused
    {
        int requests = 0;
        QList<QPair<QString, QStringList>> queries;

        // How often each query of the system was refused, by the full names of its data
        // points (none: the whole system).
        QMap<QStringList, int> of(const QString& system) const
        {
            QMap<QStringList, int> counts;
            for (const QPair<QString, QStringList>& query : queries) {
                if (query.first == system)
                    ++counts[query.second];
            }
            return counts;
        }
        QSet<QString> systems() const
        {
            QSet<QString> names;
            for (const QPair<QString, QStringList>& query : queries)
                names.insert(query.first);
            return names;
        }
    };

    // The live query connections asked for so far.
    static int liveQueries()
    {
        const QStringList texts = sim::queryTexts();
        return int(std::count_if(texts.begin(), texts.end(),
                                 [](const QString& text) { return !text.contains(QLatin1String("TIMERANGE")); }));
    }

    static QPair<QString, QStringList> readQuery(const QString& text)
    {
        static const QRegularExpression remote(QStringLiteral("REMOTE '([^']*)'"));
        static const QRegularExpression list(QStringLiteral("_DP IN \\(([^)]*)\\)"));
        const QString system = remote.match(text).captured(1);
        QStringList names;
        for (QString name : list.match(text).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            name = name.trimmed().remove(QLatin1Char('"'));
            names << system + QLatin1Char(':') + name;
        }
        names.sort();
        return qMakePair(system, names);
    }

    // What the platform refused since the counts were taken.
    static Refused refusedSince(int requests, int refusedQueries)
    {
        Refused refused;
        refused.requests = liveQueries() - requests;
        for (const QString& text : sim::refusedQueryTexts().mid(refusedQueries))
            refused.queries << readQuery(text);
        return refused;
    }

    // Runs the action while the platform refuses count live query connections after the
    // first after of them (other requests pass).
    static Refused whileRefusing(int count, int after, const std::function<void()>& action)
    {
        const int requests = liveQueries();
        const int refusedQueries = sim::refusedQueryTexts().size();
        sim::refuseQueryConnections(count, after);
        action();
        sim::refuseQueryConnections(0);
        return refusedSince(requests, refusedQueries);
    }

    // What the screens' models need of a system, by what the screens asked: a model (a
    // configuration's, with an embedded filter) wants it whole when a screen of it on its
    // rules wants it, and needs the data points its screens' lists name there otherwise.
    // A model's list part on a system it wants whole is served by its whole connection.
    // Models of one source share a connection of the same: one whole connection per
    // source, at most one of its own for each model that needs a part alone.
    struct Needs
    {
        using Model = QPair<int, int>;
        QMap<Model, bool> whole;
        // Whether the model holds its wish: a screen of it wants the system whose own
        // request of it was not refused (else the request at the return is a new one).
        QMap<Model, bool> held;
        QMap<Model, QStringList> parts;

        QSet<int> wholeSources() const
        {
            QSet<int> sources;
            for (auto it = whole.constBegin(); it != whole.constEnd(); ++it) {
                if (it.value())
                    sources.insert(it.key().second);
            }
            return sources;
        }
        // The connections of the system its sources hold at most: a model whose wish of
        // the whole system is a new request keeps its own connection of its list's part.
        int connections() const
        {
            int count = wholeSources().size();
            for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
                if (!held.value(it.key()) && !it.value().isEmpty())
                    ++count;
            }
            return count;
        }
    };

    QPair<int, int> modelOf(int index) const { return qMakePair(configurationOf(index), sourceOf(index)); }

    Needs needsOf(const QString& system) const
    {
        Needs needs;
        for (int index = 0; index < int(m_screens.size()); ++index) {
            const Asked& asked = m_screens.at(index).asked;
            if (!asked.live)
                continue;
            const QPair<int, int> model = modelOf(index);
            if (wantedSystems(asked).contains(system)) {
                needs.whole[model] = true;
                if (!asked.refusedWish.contains(system))
                    needs.held[model] = true;
            }
            for (const QString& dp : partOf(asked.list, system)) {
                if (!needs.parts[model].contains(dp))
                    needs.parts[model] << dp;
            }
        }
        return needs;
    }

    // Whether the screen's scope of the system goes through its model's whole connection
    // of it: on its rules, or on a list while its model holds a wish of the whole system.
    bool throughWhole(int index, const QString& system, const Needs& needs) const
    {
        const Asked& asked = m_screens.at(index).asked;
        return asked.live && (wantedSystems(asked).contains(system) ||
                              (!partOf(asked.list, system).isEmpty() && needs.held.value(modelOf(index))));
    }

    void setServed(Asked& asked, const QString& system, Served served)
    {
        if (served == Served::Yes) {
            asked.unserved.remove(system);
            asked.refusedWish.remove(system);
        } else {
            asked.unserved.insert(system, served);
        }
    }

    // The refusals met by a request of one screen that was its own (a pick, a list): the
    // screen's request changes nothing. What the request asked of the source before the
    // refusal may have renewed a connection that was not served, which stands, and the
    // refusal may have fallen on one that another screen needs: of the systems the
    // request asked for, what a screen of the same source was not served may be served
    // now (checked as one or the other), and is served at its own next occasion.
    void refusedOwnRequest(int index, const QSet<QString>& asked, const Refused& refused)
    {
        QSet<QString> systems = asked;
        systems.unite(refused.systems());
        for (int other = 0; other < int(m_screens.size()); ++other) {
            if (sourceOf(other) != sourceOf(index))
                continue;
            Asked& state = m_screens.at(other).asked;
            for (auto it = state.unserved.begin(); it != state.unserved.end(); ++it) {
                if (systems.contains(it.key()))
                    it.value() = Served::Either;
            }
        }
    }

    // The screen picks a whole system it does not count (from its script or its Systems
    // menu) and the platform refuses the request: a live screen on the rules wants the
    // system from then on but does not count it; one on a list stays on its list, its
    // panel with it. Only a request the platform answers is made: a live, active screen
    // picks a reachable system, no return delayed.
    void refusedPick(const Step& step, QStringList& faults)
    {
        Asked& asked = m_screens.at(step.screen).asked;
        const QString system = systemName(step.system);
        if (!asked.live || !asked.active || !reachable(step.system) || reconnectPending() ||
            (asked.list.isEmpty() && !asked.unticked.contains(system) && servedOf(asked, system) == Served::Yes))
            return;
        m_refusalStep = true;
        const QSet<QString> before = scopeSystems(step.screen);
        Refused refused;
        QVariant answer;
        if (step.pickFromScript()) {
            QString error;
            // A false answer comes with the host's error text.
            refused = whileRefusing(1, 0, [&] {
                answer = fixture(step.screen).call(QStringLiteral("connectSystem"), {system}, error);
            });
            if (!error.isEmpty() && answer != QVariant(false))
                faults << QStringLiteral("request: screen %1's connectSystem: %2").arg(step.screen).arg(error);
        } else {
            int requests = 0;
            int refusedQueries = 0;
            const int picked = pickFromSystemsMenu(step.screen, system, faults, [&] {
                requests = liveQueries();
                refusedQueries = sim::refusedQueryTexts().size();
                sim::refuseQueryConnections(1);
            });
            sim::refuseQueryConnections(0);
            if (picked != 1)
                return;
            refused = refusedSince(requests, refusedQueries);
            // The menu answers nothing: the pick is served unless its own request was refused.
            answer = QVariant(!refused.queries.contains(qMakePair(system, QStringList())));
        }
        const bool own = refused.queries.contains(qMakePair(system, QStringList()));
        if (own) {
            // Refused, the request changes nothing; on the rules the screen wants the system
            // and does not count it.
            if (asked.list.isEmpty()) {
                asked.unticked.remove(system);
                setServed(asked, system, Served::No);
                asked.refusedWish.insert(system);
            }
            if (answer != QVariant(false))
                faults << QStringLiteral("request: screen %1's refused pick of %2 answered %3")
                              .arg(step.screen).arg(system, answer.toString());
        } else {
            // Served (nothing to ask the platform, or asked with success): the pick leaves a
            // list for the rules, which ask for the systems they want; a request of them
            // that the platform refused leaves that system wanted and not served.
            tick(asked, system);
            for (const QPair<QString, QStringList>& query : refused.queries) {
                if (query.second.isEmpty() && wantedSystems(asked).contains(query.first)) {
                    setServed(asked, query.first, Served::No);
                    asked.refusedWish.insert(query.first);
                }
            }
            if (answer != QVariant(true))
                faults << QStringLiteral("request: screen %1's pick of %2 answered %3 without its own refusal")
                              .arg(step.screen).arg(system, answer.toString());
        }
        if (!refused.queries.isEmpty()) {
            QSet<QString> systems = before;
            systems.unite(scopeSystems(step.screen));
            systems.insert(system);
            // The screen itself knows what it was refused.
            const QMap<QString, Served> refusedOwn = asked.unserved;
            refusedOwnRequest(step.screen, systems, refused);
            for (auto it = refusedOwn.constBegin(); it != refusedOwn.constEnd(); ++it) {
                if (refused.systems().contains(it.key()) && it.value() == Served::No)
                    asked.unserved.insert(it.key(), Served::No);
            }
        }
    }

    // The screen's script asks for a list and the platform refuses one of its requests:
    // the screen keeps what it showed, its previous list included, and answers false; its
    // panel holds the list, marked as not applied. Live screens only: from History the
    // list is also the way back to live alarms.
    void refusedList(const Step& step, QStringList& faults)
    {
        Asked& asked = m_screens.at(step.screen).asked;
        if (!asked.live)
            return;
        m_refusalStep = true;
        const QStringList dps = step.dataPointList();
        QVariant answer;
        QString error;
        const Refused refused = whileRefusing(1, step.listRequestsBefore(), [&] {
            answer = fixture(step.screen).call(QStringLiteral("connectDps"), {dps}, error);
        });
        if (!error.isEmpty() && answer != QVariant(false))
            faults << QStringLiteral("request: screen %1's connectDps: %2").arg(step.screen).arg(error);
        asked.panelNames = dps;
        if (refused.queries.isEmpty()) {
            askLive(asked, dps);
            if (!answersListServed(dps, answer, error))
                faults << QStringLiteral("request: screen %1's connectDps [%2] answered %3 without a refusal")
                              .arg(step.screen).arg(dps.join(QLatin1Char(',')), answer.toString());
            return;
        }
        asked.panelListRefused = true;
        if (answer != QVariant(false))
            faults << QStringLiteral("request: screen %1's refused connectDps [%2] answered %3")
                          .arg(step.screen).arg(dps.join(QLatin1Char(',')), answer.toString());
        // The request asked for the parts of every list of the screen's model.
        QSet<QString> systems = scopeSystems(step.screen);
        for (const QString& dp : fullNames(dps))
            systems.insert(dp.section(QLatin1Char(':'), 0, 0));
        for (int other = 0; other < int(m_screens.size()); ++other) {
            if (sameModel(other, step.screen) && m_screens.at(other).asked.live) {
                for (const QString& dp : m_screens.at(other).asked.list)
                    systems.insert(dp.section(QLatin1Char(':'), 0, 0));
            }
        }
        refusedOwnRequest(step.screen, systems, refused);
    }

    // A lost system comes back and the platform refuses the first requests made once its
    // reconnection delay is over: every connection the screens' models need of the
    // system is asked for once (a screen's request of a whole system first, else the
    // source's renewal), and a renewal of what a model held is tried again by the source
    // (RenewalRetries more times); a screen's new request of a system the platform refused
    // it before (its model holds nothing of it) is not tried again. A part the screen
    // wants is served once the tries are over, unless every try of the connection that
    // serves it was refused: by how often each query of the system was refused and how
    // many connections the screens' models need (models of one source share one of the
    // same), a part is served, or not, or (where the refusals fall on the tries of several
    // connections in an order that the screens did not ask for) one or the other, which
    // the screen shows and says alike.
    void refusedBack(const Step& step, QStringList& faults)
    {
        const int number = step.system;
        if (!m_lost.contains(number))
            return;
        m_refusalStep = true;
        const QString system = systemName(number);
        // Only this return meets the refusals: the loss has come through, earlier returns
        // are over.
        if (!ScreenFixture::waitFor([this, number] {
                return !reconnectPending() && !ScreenFixture::renewalsWaiting() &&
                       !monitor()->m_systems.value(number).connected;
            }) ||
            !sim::waitForIdle()) {
            faults << QStringLiteral("quiet: the loss of %1 does not settle").arg(system);
            return;
        }
        // What each screen was not served of the other systems, and which of its wishes of
        // this system its model holds, before the return decides them.
        QList<QMap<QString, Served>> unservedBefore;
        QList<QSet<QString>> refusedWishes;
        for (const Screen& screen : m_screens) {
            unservedBefore << screen.asked.unserved;
            refusedWishes << screen.asked.refusedWish;
        }
        QString error;
        if (!fixture(0).host().setSystemConnected(system, true, error))
            faults << QStringLiteral("request: ") + error;
        systemChanged(number, true);
        // The screens give the system up when its reconnection delay begins, and ask again
        // once it is over: the refusals meet what comes then.
        ScreenFixture::waitFor([this, number] { return monitor()->isReconnectPending(number); }, 10000);
        const int requests = liveQueries();
        const int refusedQueries = sim::refusedQueryTexts().size();
        sim::refuseQueryConnections(step.returnRefusals());
        const bool settled = ScreenFixture::waitFor([this] {
            return !reconnectPending() && !ScreenFixture::renewalsWaiting() && sim::pendingCount() == 0;
        });
        sim::refuseQueryConnections(0);
        if (!settled)
            faults << QStringLiteral("quiet: the return of %1 does not settle").arg(system);
        const Refused refused = refusedSince(requests, refusedQueries);

        // The system back: what the models need of it, each connection tried this often.
        const int tries = RenewalRetries + 1;
        Needs needs = needsOf(system);
        needs.held.clear();
        for (int index = 0; index < int(m_screens.size()); ++index) {
            const Asked& asked = m_screens.at(index).asked;
            if (wantedSystems(asked).contains(system) && !refusedWishes.at(index).contains(system))
                needs.held[modelOf(index)] = true;
        }
        const QMap<QStringList, int> counts = refused.of(system);
        const int all = std::accumulate(counts.begin(), counts.end(), 0);
        const bool noneServed = all >= tries * needs.connections();
        const int wholeRefused = counts.value(QStringList());
        const int wholeSources = needs.wholeSources().size();
        for (int index = 0; index < int(m_screens.size()); ++index) {
            Asked& asked = m_screens.at(index).asked;
            const QPair<int, int> model = modelOf(index);
            Served served = Served::Yes;
            if (throughWhole(index, system, needs)) {
                // A held wish is renewed, tried as often as every renewal; a new request of a
                // refused wish is not tried again. Another source's connection of a list's
                // part may be a whole one as well (a connection is never narrowed): refusals
                // of the whole system may fall on its tries too.
                const bool sure = needs.held.value(model) ? wholeRefused < tries : wholeRefused == 0;
                const bool wholeTriesShared = needs.connections() > wholeSources;
                if (noneServed || (wholeRefused >= tries * wholeSources && !wholeTriesShared))
                    served = Served::No;
                else if (!sure || wholeRefused >= tries * wholeSources)
                    served = Served::Either;
            } else if (!partOf(asked.list, system).isEmpty()) {
                // The model's own connection of its list's parts (whatever parts it holds: a
                // connection is never narrowed) is one of the refused queries that serve them.
                const QStringList part = partOf(asked.list, system);
                bool sure = true;
                for (auto count = counts.constBegin(); count != counts.constEnd(); ++count) {
                    const bool serves = count.key().isEmpty() || std::all_of(part.begin(), part.end(), [&count](const QString& dp) {
                        return count.key().contains(dp);
                    });
                    if (serves && count.value() >= tries)
                        sure = false;
                }
                if (noneServed)
                    served = Served::No;
                else if (!sure)
                    served = Served::Either;
            } else {
                continue;
            }
            setServed(asked, system, served);
            if (served != Served::Yes && refusedWishes.at(index).contains(system))
                asked.refusedWish.insert(system);
        }

        // The rules of every screen asked at the change for the other systems they want and
        // did not count: a whole system whose request was refused stays not served (one of
        // several refused: either).
        for (const QString& other : refused.systems()) {
            if (other == system)
                continue;
            const QMap<QStringList, int> otherCounts = refused.of(other);
            QSet<int> sources;
            QList<int> unservedScreens;
            for (int index = 0; index < int(m_screens.size()); ++index) {
                const Served before = unservedBefore.at(index).value(other, Served::Yes);
                if (before == Served::Yes || !m_screens.at(index).asked.live)
                    continue;
                unservedScreens << index;
                if (wantedSystems(m_screens.at(index).asked).contains(other))
                    sources.insert(sourceOf(index));
            }
            const bool wholeOnly = otherCounts.size() == 1 && otherCounts.contains(QStringList());
            for (int index : unservedScreens) {
                Asked& asked = m_screens.at(index).asked;
                const bool rules = wantedSystems(asked).contains(other);
                const Served served = rules && wholeOnly && otherCounts.value(QStringList()) >= sources.size()
                                          ? Served::No
                                          : Served::Either;
                asked.unserved.insert(other, served);
                if (refusedWishes.at(index).contains(other))
                    asked.refusedWish.insert(other);
            }
        }
    }

    // The data points of the list on the system.
    static QStringList partOf(const QStringList& list, const QString& system)
    {
        QStringList part;
        for (const QString& dp : list) {
            if (dp.section(QLatin1Char(':'), 0, 0) == system)
                part << dp;
        }
        return part;
    }

    // A system ticked in the Systems menu, or picked by the script: wanted from now on; a
    // screen on a list leaves it for the rules, and its panel lets the list go.
    void tick(Asked& asked, const QString& system)
    {
        if (!asked.list.isEmpty()) {
            askLive(asked, QStringList());
            asked.panelNames.clear();
        }
        asked.unticked.remove(system);
        setServed(asked, system, Served::Yes);
    }

    void takeHistory(int index)
    {
        Screen& screen = m_screens.at(index);
        ++screen.queries;
        // The value archive of a lost system is not reached; the relational archive holds
        // the history of every system.
        screen.history.clear();
        for (const Half& half : halvesOf(sim::alertHistory())) {
            if (screen.relational || reachable(half.system))
                screen.history << half;
        }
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
        // The panel's selection carries the names it was given: live, or in History when
        // no system is selected.
        const QStringList& names = m_screens.at(screen).asked.panelNames;
        const bool withNames = !names.isEmpty() && (selection.sourceMode == Constants::Online || selection.systems.isEmpty());
        if (selection.useDpList != withNames || (withNames && selection.dpNames != names))
            faults << QStringLiteral("request: screen %1's panel selects the list [%2], it was given [%3]")
                          .arg(screen)
                          .arg(selection.useDpList ? selection.dpNames.join(QLatin1Char(',')) : QString(),
                               m_screens.at(screen).asked.panelNames.join(QLatin1Char(',')));
        QTest::mouseClick(apply, Qt::LeftButton);
        askSelection(screen, selection);
    }

    // The operator picks the system in the screen's Systems menu: 0 when it was ticked
    // (and is not now), 1 when it was not (and is now), -1 when nothing was picked. With
    // arm, which runs right before an entry that is not ticked is picked, the caller
    // tells what the pick asked.
    int pickFromSystemsMenu(int screen, const QString& system, QStringList& faults,
                            const std::function<void()>& arm = nullptr)
    {
        QPushButton* button = fixture(screen).child<QPushButton>("systemsButton");
        // The operator waits for a system whose reconnection delay runs: the rules decide it
        // when the delay ends.
        if (!button || !button->isEnabled() || monitor()->isReconnectPending(systemNumber(system)))
            return -1;
        int picked = -1;
        ScreenFixture::whenMenu(fixture(screen).widget(), [system, &picked, &arm](QMenu* menu) {
            QAction* entry = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == system)
                    entry = action;
            }
            if (entry && entry->isEnabled() && menu->isEnabled() && (!arm || !entry->isChecked())) {
                picked = entry->isChecked() ? 0 : 1;
                menu->setActiveAction(entry);
                if (arm)
                    arm();
                QTest::keyClick(menu, Qt::Key_Return);
            }
            if (menu->isVisible())
                menu->close();
            return true;
        });
        QTest::mouseClick(button, Qt::LeftButton);
        if (picked < 0)
            return picked;
        Asked& asked = m_screens.at(screen).asked;
        // The entry is ticked when the screen counts the system as connected (a lost
        // system, or one whose reconnection delay runs, is not looked at); of a system
        // that may be served or not, either is right.
        const Served served = servedOf(asked, system);
        const bool counted = asked.live && asked.list.isEmpty() && asked.active && !asked.unticked.contains(system) &&
                             served == Served::Yes;
        if (asked.live && (picked == 0) != counted && reachable(systemNumber(system)) && served != Served::Either)
            faults << QStringLiteral("request: screen %1's Systems menu showed %2 %3")
                          .arg(screen).arg(system, picked == 0 ? "ticked" : "not ticked");
        if (arm)
            return picked;
        if (picked == 0) {
            asked.unticked.insert(system);
            setServed(asked, system, Served::Yes);
        } else if (!asked.active) {
            // Remembered for the activation.
            asked.unticked.remove(system);
            asked.remembered = true;
        } else {
            tick(asked, system);
        }
        return picked;
    }

    // ---- what the screens show ----

    int totalCount(int screen) const { return fixture(screen).widget()->property("totalRowCount").toInt(); }
    int filteredCount(int screen) const { return fixture(screen).widget()->property("filteredRowCount").toInt(); }

    bool paused(int screen) const
    {
        const QLabel* state = fixture(screen).child<QLabel>("lblRunningState");
        return state && state->text().startsWith(QLatin1String("PAUSED"));
    }

    // What a screen should show, by what it was asked and the store, before the quick
    // filter and the pause.
    struct Truth
    {
        // Every alarm it may show (the scope, which the total counts).
        QList<Half> scope;
        // The texts of those it may also leave out: archive alarms at the very ends of the
        // range, of an answer that a limit may have cut, of a system whose state cannot be
        // told.
        QSet<QString> unsure;
        // The total it may count.
        int low = 0;
        int high = 0;
        // Whether a query limit may have cut the answer, and whether it must have.
        bool mayBeCut = false;
        bool mustBeCut = false;
    };

    // Whether the screen is served the system now: of a system that may be served or not,
    // as the screen's own state of it was read (either).
    static bool servesNow(const Asked& asked, const QString& system, const QMap<QString, bool>& either)
    {
        const Served served = servedOf(asked, system);
        return served == Served::Yes || (served == Served::Either && either.value(system, true));
    }

    Truth scopeOf(int index, const QMap<QString, bool>& either = QMap<QString, bool>()) const
    {
        const Screen& screen = m_screens.at(index);
        const Asked& asked = screen.asked;
        Truth truth;
        if (asked.live) {
            const QStringList wanted = wantedSystems(asked);
            for (const Half& half : halvesOf(sim::alerts())) {
                if (!half.active || !reachable(half.system) || half.priority <= screen.embedded)
                    continue;
                const QString system = systemName(half.system);
                // A system not served shows nothing, whatever its model holds for another
                // screen's list.
                const bool inScope = asked.list.isEmpty() ? wanted.contains(system) : asked.list.contains(half.dp);
                if (inScope && servesNow(asked, system, either))
                    truth.scope << half;
            }
            truth.high = truth.scope.size();
            truth.low = truth.high;
            return truth;
        }
        // History: the alarms of the query, per system of the value archive or of the whole
        // relational query; a group that reaches the archive's limit may be cut to it.
        const int limit = screen.relational ? m_archives.rdbLimit : screen.valarchLimit;
        // The relational archive's source may deliver a batch more than the limit.
        const int beyond = screen.relational ? RdbBatchSize : 0;
        QMap<int, QList<QPair<Half, bool>>> groups;
        for (const Half& half : screen.history) {
            const bool selected = asked.historyList.isEmpty() ? asked.historySystems.contains(systemName(half.system))
                                                              : asked.historyList.contains(half.dp);
            if (!selected)
                continue;
            const qint64 fromEnd = std::min(qAbs(half.time.msecsTo(asked.historyFrom)), qAbs(half.time.msecsTo(asked.historyTo)));
            const bool edge = fromEnd < 2000;
            if (!edge && (half.time < asked.historyFrom || half.time > asked.historyTo))
                continue;
            groups[screen.relational ? 0 : half.system] << qMakePair(half, edge);
        }
        for (const QList<QPair<Half, bool>>& group : groups) {
            int sure = 0;
            int passing = 0;
            int surePassing = 0;
            int failing = 0;
            for (const QPair<Half, bool>& entry : group) {
                const bool passes = entry.first.priority > screen.embedded;
                sure += entry.second ? 0 : 1;
                passing += passes ? 1 : 0;
                surePassing += passes && !entry.second ? 1 : 0;
                failing += passes ? 0 : 1;
            }
            const bool complete = group.size() < limit;
            for (const QPair<Half, bool>& entry : group) {
                if (entry.first.priority <= screen.embedded)
                    continue;
                truth.scope << entry.first;
                if (entry.second || !complete)
                    truth.unsure << entry.first.text;
            }
            if (complete) {
                truth.low += surePassing;
                truth.high += passing;
                continue;
            }
            // The archive answers the limit's worth of the group (up to a batch more),
            // of which the embedded filter keeps those that pass.
            truth.mayBeCut = true;
            truth.mustBeCut = truth.mustBeCut || sure > limit;
            truth.low += qMax(0, std::min(limit, sure) - failing);
            truth.high += std::min(limit + beyond, passing);
        }
        return truth;
    }

    QStringList rowsOf(int screen) const { return fixture(screen).alarmTexts(QStringLiteral("Text")); }

    static QStringList without(QStringList texts, const QSet<QString>& unsure)
    {
        texts.erase(std::remove_if(texts.begin(), texts.end(), [&unsure](const QString& text) { return unsure.contains(text); }),
                    texts.end());
        return texts;
    }

    QString describe(int index) const
    {
        const Asked& asked = m_screens.at(index).asked;
        QStringList unticked = asked.unticked.values();
        unticked.sort();
        QString text = asked.live ? (asked.list.isEmpty() ? QStringLiteral("live on the rules, unticked [%1]").arg(unticked.join(QLatin1Char(',')))
                                                          : QStringLiteral("live on the list [%1]").arg(asked.list.join(QLatin1Char(','))))
                                  : QStringLiteral("History of [%1]").arg((asked.historyList.isEmpty() ? asked.historySystems : asked.historyList)
                                                                              .join(QLatin1Char(',')));
        text += QStringLiteral(", lost [%1]").arg(lostNames().join(QLatin1Char(',')));
        const auto names = [](const QSet<QString>& systems) {
            QStringList sorted = systems.values();
            sorted.sort();
            return sorted.join(QLatin1Char(','));
        };
        QSet<QString> notServed;
        QSet<QString> either;
        for (auto it = asked.unserved.constBegin(); it != asked.unserved.constEnd(); ++it)
            (it.value() == Served::No ? notServed : either).insert(it.key());
        if (!notServed.isEmpty())
            text += QStringLiteral(", not served [%1]").arg(names(notServed));
        if (!either.isEmpty())
            text += QStringLiteral(", served or not [%1]").arg(names(either));
        if (!asked.refusedWish.isEmpty())
            text += QStringLiteral(", own request refused [%1]").arg(names(asked.refusedWish));
        if (asked.panelListRefused)
            text += QStringLiteral(", panel list refused");
        if (!asked.active)
            text += QStringLiteral(", deactivated");
        if (paused(index))
            text += QStringLiteral(", paused");
        return text;
    }

    QStringList lostNames() const
    {
        QStringList names;
        for (int system : m_lost)
            names << systemName(system);
        names.sort();
        return names;
    }

    // What the screen's model and source hold, to tell where a fault comes from (not
    // compared with anything).
    QString diagnosis(int index) const
    {
        const AlarmsProxyModel* filtering = ProxyAccess::filtering(proxyOf(index));
        if (!filtering)
            return QString();
        const AlarmsModel* model = filtering->getAlarmsModel().data();
        QStringList wishes;
        for (int system = 1; system <= 3; ++system)
            wishes << QStringLiteral("%1=%2").arg(systemName(system)).arg(int(filtering->getAutoConnection(systemName(system))));
        QString text = QStringLiteral("[model %1: %2 rows, connected (%3); view wishes (%4)")
                           .arg(quintptr(model), 0, 16).arg(model->rowCount())
                           .arg(model->getConnectedSystems().join(QLatin1Char(',')), wishes.join(QLatin1Char(',')));
        const AlarmSourceOnline* source = dynamic_cast<const AlarmSourceOnline*>(ModelAccess::source(*model));
        if (source) {
            for (const AlarmSourceOnline::Connection& connection : SourceAccess::connections(*source)) {
                QStringList holders;
                for (const QWeakPointer<AlarmsModel>& holder : connection.m_holders) {
                    const QSharedPointer<AlarmsModel> held = holder.toStrongRef();
                    holders << (held ? QString::number(quintptr(held.data()), 16) : QStringLiteral("gone"));
                }
                text += QStringLiteral("; %1%2%3%4 held by %5")
                            .arg(connection.m_sysName)
                            .arg(connection.m_dpNames.isEmpty() ? QString() : QLatin1Char('[') + connection.m_dpNames.join(QLatin1Char(',')) + QLatin1Char(']'))
                            .arg(connection.m_answered ? QString() : QStringLiteral(" (unanswered)"))
                            .arg(connection.m_ended ? QStringLiteral(" (ended)") : QString())
                            .arg(holders.join(QLatin1Char(',')));
            }
        }
        return text + QLatin1Char(']');
    }

    // The alarms of the scope that the table shows, by the quick filter and the pause.
    QStringList visibleOf(int index, const QList<Half>& scope) const
    {
        const Screen& screen = m_screens.at(index);
        const bool isPaused = paused(index);
        QStringList texts;
        for (const Half& half : scope) {
            if (!screen.quick.isEmpty() && half.tag != screen.quick)
                continue;
            if (isPaused && half.cameTime >= screen.pauseFrom)
                continue;
            texts << half.text;
        }
        texts.sort();
        return texts;
    }

    // How the screen is served each system that may be served or not, read from one thing
    // it says: on its rules whether it counts the system, on a list whether it says the
    // list's data points on the system are served. Everything else it shows and says is
    // compared with that.
    QMap<QString, bool> readEither(int index) const
    {
        QMap<QString, bool> either;
        const Asked& asked = m_screens.at(index).asked;
        if (!asked.live)
            return either;
        for (auto it = asked.unserved.constBegin(); it != asked.unserved.constEnd(); ++it) {
            if (it.value() == Served::Either)
                either.insert(it.key(), true);
        }
        if (either.isEmpty())
            return either;
        const QStringList connected = fixture(index).call(QStringLiteral("getConnectedSystems")).toStringList();
        const AlarmsProxyModel* proxy = proxyOf(index);
        const QStringList served = proxy ? fullNames(proxy->getServedDpNames()) : QStringList();
        for (auto it = either.begin(); it != either.end(); ++it) {
            const QStringList part = partOf(asked.list, it.key());
            if (asked.list.isEmpty())
                it.value() = connected.contains(it.key());
            else
                it.value() = std::all_of(part.begin(), part.end(), [&served](const QString& dp) { return served.contains(dp); });
        }
        return either;
    }

    // Every difference between what the screen shows and says and what it was asked, each
    // fault beginning with the name of its check.
    QStringList check(int index, const QMap<QString, bool>& either) const
    {
        QStringList faults;
        const Screen& screen = m_screens.at(index);
        const Asked& asked = screen.asked;
        const QString on = QStringLiteral("screen %1: ").arg(index);
        const AlarmsProxyModel* proxy = proxyOf(index);
        if (!proxy)
            return {QStringLiteral("rows: ") + on + QStringLiteral("no proxy model")};
        const Truth expected = scopeOf(index, either);
        const QList<Half>& scope = expected.scope;
        const QSet<QString>& unsure = expected.unsure;
        const QStringList truth = visibleOf(index, scope);
        const QStringList rows = rowsOf(index);
        if (checked("rows") && without(rows, unsure) != without(truth, unsure)) {
            QStringList missing = truth;
            QStringList extra = rows;
            for (const QString& text : rows)
                missing.removeOne(text);
            for (const QString& text : truth)
                extra.removeOne(text);
            // Each missing alarm with its data point.
            QMap<QString, QString> places;
            for (const Half& half : scope)
                places.insert(half.text, half.dp);
            for (QString& text : missing)
                text += QLatin1Char('@') + places.value(text);
            faults << QStringLiteral("rows: %1shows %2 rows, missing [%3], not expected [%4] (%5) %6")
                          .arg(on).arg(rows.size()).arg(missing.join(QLatin1Char(',')), extra.join(QLatin1Char(',')), describe(index),
                               diagnosis(index));
        }

        // The footer and the tiles count what the table shows.
        if (checked("counts")) {
            const int total = totalCount(index);
            const int filtered = filteredCount(index);
            const QString footer = fixture(index).child<QLabel>("lblStatus")->text();
            // An answer that a limit cut says so.
            const QString counted = QStringLiteral("Displaying %1 of %2 alarms").arg(filtered).arg(total);
            const bool cut = footer == counted + QLatin1String(LimitMark);
            const bool footerDiffers = footer != counted && !cut;
            const bool cutDiffers = cut ? !expected.mayBeCut : expected.mustBeCut;
            const bool eventDiffers = screen.eventTotal >= 0 && (screen.eventTotal != total || screen.eventFiltered != filtered);
            const bool totalDiffers = total < expected.low || total > expected.high;
            if (filtered != rows.size() || totalDiffers || footerDiffers || cutDiffers || eventDiffers)
                faults << QStringLiteral("counts: %1counts %2 of %3 for %4 rows of %5 to %6 alarms%7; footer \"%8\"; last event %9 of %10 (%11)")
                              .arg(on).arg(filtered).arg(total).arg(rows.size()).arg(expected.low).arg(expected.high)
                              .arg(expected.mustBeCut ? QStringLiteral(" (cut by a limit)")
                                                      : expected.mayBeCut ? QStringLiteral(" (perhaps cut by a limit)") : QString())
                              .arg(footer).arg(screen.eventFiltered).arg(screen.eventTotal).arg(describe(index));
        }
        if (checked("tiles") && asked.live) {
            const auto tile = [this, index](const char* id) {
                return fixture(index).call(QStringLiteral("getFilterStatistics"), {QString::fromLatin1(id)}).toMap()
                    .value(QStringLiteral("%{total}"), -1).toInt();
            };
            const int high = int(std::count_if(scope.begin(), scope.end(), [](const Half& half) { return half.priority > HighPriority; }));
            if (tile("AllFilter") != scope.size() || tile("HighFilter") != high)
                faults << QStringLiteral("tiles: %1the tiles count %2 and %3 high, its alarms are %4 and %5 high (%6)")
                              .arg(on).arg(tile("AllFilter")).arg(tile("HighFilter")).arg(scope.size()).arg(high).arg(describe(index));
        }

        // The screen says what it shows: its mode, its list, its systems and the filter it
        // applied.
        const SourceAndFilter stored = proxy->getStructuredFilter();
        const Constants::SourceMode mode = proxy->getSourceMode();
        const Constants::SourceMode archive = screen.relational ? Constants::ArchiveOracle : Constants::ArchiveValarch;
        // A part of the list that is not served: its system is lost, or the platform refused it.
        const bool partLost = asked.live && std::any_of(asked.list.begin(), asked.list.end(), [this, &asked, &either](const QString& dp) {
            const QString system = dp.section(QLatin1Char(':'), 0, 0);
            return !reachable(systemNumber(system)) || !servesNow(asked, system, either);
        });
        if (checked("claims")) {
            QString fault;
            const QStringList storedList = stored.useDpList ? fullNames(stored.dpNames) : QStringList();
            if (mode != (asked.live ? Constants::Online : archive)) {
                fault = QStringLiteral("it shows source mode %1").arg(int(mode));
            } else if (asked.live) {
                const bool onList = proxy->isConnectedToDps();
                if (onList != !asked.list.isEmpty())
                    fault = QStringLiteral("it says it is on a list: %1").arg(onList);
                else if (storedList != asked.list)
                    fault = QStringLiteral("its filter claims the list [%1]").arg(storedList.join(QLatin1Char(',')));
                else if (onList && proxy->isListServed() == partLost)
                    fault = QStringLiteral("it says its list is %1").arg(partLost ? "served" : "not served");
            } else {
                QStringList systems = stored.systems;
                systems.sort();
                if (stored.sourceMode != archive || storedList != asked.historyList ||
                    (asked.historyList.isEmpty() && systems != asked.historySystems))
                    fault = QStringLiteral("its filter claims History of [%1] and [%2]")
                                .arg(storedList.join(QLatin1Char(',')), systems.join(QLatin1Char(',')));
            }
            if (!fault.isEmpty())
                faults << QStringLiteral("claims: %1%2 (%3) %4").arg(on, fault, describe(index), diagnosis(index));
        }

        // Live, the screen counts as connected the systems it wants and is served (a
        // reachable one), none on a list or deactivated.
        if (checked("systems") && asked.live) {
            const QStringList connected = fixture(index).call(QStringLiteral("getConnectedSystems")).toStringList();
            QStringList wanted;
            for (const QString& system : reachableOf(wantedSystems(asked))) {
                if (servesNow(asked, system, either))
                    wanted << system;
            }
            if (reachableOf(connected) != wanted)
                faults << QStringLiteral("systems: %1connected [%2], expected [%3] (%4) %5")
                              .arg(on).arg(connected.join(QLatin1Char(',')), wanted.join(QLatin1Char(',')), describe(index),
                                   diagnosis(index));
        }

        // The panel marks its selection as applied exactly when it is the stored filter,
        // and shows no mark but for a list that the screen cannot show (a History selection
        // of nothing, a list the platform refused), or one of which a part is not served
        // (its system is lost, its renewal refused).
        SourceAndFiltersUi* panel = panelOf(index);
        const QLabel* mark = panelChild<QLabel>(index, "labelFilterModified");
        if (checked("mark") && panel && mark) {
            const SourceAndFilter selection = panel->getFilter();
            const bool marked = !mark->isHidden();
            const bool equal = selection.isEqual(stored);
            // A History selection of no system and no data point is refused, and the
            // panel goes on marking it; so is a list that the platform refused.
            const bool refused = (selection.sourceMode != Constants::Online && selection.systems.isEmpty() &&
                                  (!selection.useDpList || selection.dpNames.isEmpty())) ||
                                 asked.panelListRefused;
            if (partLost ? !marked : (marked == equal || (marked && !refused)))
                faults << QStringLiteral("mark: %1the panel %2 its selection as not applied; selection %3, stored %4 (%5)")
                              .arg(on).arg(marked ? "marks" : "does not mark", selection.toString(), stored.toString(),
                                   describe(index));
        }
        return faults;
    }

    // Screens of one model on their rules that want a system are served it alike: the
    // model's whole connection serves both, whichever of them asked for it.
    QStringList checkShared(const QList<QMap<QString, bool>>& eithers) const
    {
        QStringList faults;
        if (!checked("systems"))
            return faults;
        for (int first = 0; first < int(m_screens.size()); ++first) {
            for (int second = first + 1; second < int(m_screens.size()); ++second) {
                const Asked& one = m_screens.at(first).asked;
                const Asked& other = m_screens.at(second).asked;
                if (!sameModel(first, second) || !one.list.isEmpty() || !other.list.isEmpty())
                    continue;
                for (const QString& system : reachableOf(wantedSystems(one))) {
                    if (!wantedSystems(other).contains(system))
                        continue;
                    const bool served = servesNow(one, system, eithers.at(first));
                    if (served != servesNow(other, system, eithers.at(second)))
                        faults << QStringLiteral("systems: screens %1 and %2 of one model, both wanting %3, are %4 and %5 it "
                                                 "(%6; %7)")
                                      .arg(first).arg(second).arg(system, served ? "served" : "not served",
                                                                  served ? "not served" : "served", describe(first),
                                                                  describe(second));
                }
            }
        }
        return faults;
    }

    // No connection stays open that no screen needs: the platform's open live query
    // connections of each system, each counted once however many models share it, are at
    // most those the screens' models need of it (one whole connection per source, one of
    // its own for each model that needs a list's part alone); of a lost system a source
    // may also keep a wish that a model gave up while the system was down, until it is
    // back.
    QStringList checkConnections() const
    {
        if (!checked("connections"))
            return QStringList();
        QMap<QString, int> open;
        for (const QString& text : sim::openQueryConnectionTexts()) {
            if (!text.contains(QLatin1String("TIMERANGE")))
                ++open[readQuery(text).first];
        }
        QSet<int> sources;
        for (int index = 0; index < int(m_screens.size()); ++index) {
            if (m_screens.at(index).asked.live)
                sources.insert(sourceOf(index));
        }
        QStringList faults;
        for (auto it = open.constBegin(); it != open.constEnd(); ++it) {
            const int number = systemNumber(it.key());
            const Needs needs = needsOf(it.key());
            int bound = number >= 1 && number <= 3 ? needs.connections() : 0;
            if (!reachable(number))
                bound += (sources - needs.wholeSources()).size();
            if (it.value() > bound) {
                QStringList screens;
                for (int index = 0; index < int(m_screens.size()); ++index)
                    screens << QStringLiteral("screen %1: %2 %3").arg(index).arg(describe(index), diagnosis(index));
                faults << QStringLiteral("connections: the platform holds %1 alert query connections of %2, the screens need at most %3 (%4)")
                              .arg(it.value()).arg(it.key()).arg(bound).arg(screens.join(QStringLiteral("; ")));
            }
        }
        return faults;
    }

    // What a screen's table may show, as far as the announcements care: a change of it
    // lets an alarm come again.
    QString signatureOf(int screen) const
    {
        const Screen& state = m_screens.at(screen);
        const Asked& asked = state.asked;
        QStringList refused = asked.unserved.keys();
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(asked.live ? QStringLiteral("live") : QStringLiteral("query %1").arg(state.queries))
            .arg(asked.active)
            .arg(asked.list.join(QLatin1Char(',')))
            .arg(wantedSystems(asked).join(QLatin1Char(',')))
            .arg(state.embedded)
            .arg(refused.join(QLatin1Char(',')));
    }

    // ---- after each step ----

    // A model holds one connection of a system, which serves every screen of the model
    // that wants the system, on its rules or in its list: what one of them is served (by
    // its own request, its rules asking again at a change, or the source), a list of
    // another screen of the model has as well.
    void shareModelServed()
    {
        for (int index = 0; index < int(m_screens.size()); ++index) {
            Asked& asked = m_screens[index].asked;
            if (!asked.live || asked.list.isEmpty())
                continue;
            for (int other = 0; other < int(m_screens.size()); ++other) {
                if (other == index || modelOf(other) != modelOf(index))
                    continue;
                const Asked& served = m_screens.at(other).asked;
                if (!served.live)
                    continue;
                for (int number = 1; number <= 3; ++number) {
                    const QString system = systemName(number);
                    const bool wanted =
                        wantedSystems(served).contains(system) || !partOf(served.list, system).isEmpty();
                    if (wanted && reachable(number) && !served.unserved.contains(system) &&
                        !partOf(asked.list, system).isEmpty())
                        asked.unserved.remove(system);
                }
            }
        }
    }

    void afterStep(const Step& step, QStringList& faults)
    {
        shareModelServed();
        // The rules give up a system whose reconnection delay runs and decide it anew: a
        // screen that follows them (live, on no list) while the delay runs wants the system
        // again, also one that the operator unticked before.
        for (int system = 1; system <= 3; ++system) {
            if (!monitor()->isReconnectPending(system))
                continue;
            for (Screen& screen : m_screens) {
                if (screen.asked.live && screen.asked.list.isEmpty())
                    screen.asked.unticked.remove(systemName(system));
            }
        }
        const QList<Half> stored = halvesOf(sim::alerts());
        for (const Half& half : stored) {
            if (half.active)
                m_seenLive.insert(half.text, half);
        }
        for (int index = 0; index < int(m_screens.size()); ++index) {
            Screen& screen = m_screens.at(index);
            const Asked& asked = screen.asked;
            const Reach reach = reachOf(index);
            if (screen.reaches.isEmpty() || !(screen.reaches.last() == reach))
                screen.reaches << reach;
            // An alarm whose place on the screen changed since the last quiet point may
            // come again, also one of a system whose state cannot be told.
            if (signatureOf(index) != screen.signature)
                screen.stable.clear();
            const bool systemStep = step.kind == Step::Lose || step.kind == Step::Back || step.kind == Step::RefusedBack;
            for (const Half& half : stored) {
                const QString system = systemName(half.system);
                if ((systemStep && half.system == step.system) || asked.unserved.contains(system))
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
        std::optional<QSet<QString>> bound;
        for (const ScreenFixture::Event& event : screen.fixture->takeEvents()) {
            if (event.name == QLatin1String("newAlarmRaised")) {
                const QString text = event.args.value(QStringLiteral("mAlarm")).toMap().value(QStringLiteral("Text")).toString();
                screen.announced.insert(text);
                if (checked("announce") && screen.stable.contains(text))
                    faults << QStringLiteral("announce: %1%2 is announced as new, shown since the last quiet point").arg(on, text);
            } else if (event.name == QLatin1String("rowCountsChanged")) {
                takeCounts(index, event, faults, bound);
                counts << qMakePair(screen.eventTotal, screen.eventFiltered);
            } else if (event.name == QLatin1String("filterStatisticsChanged")) {
                const QVariantMap content = event.args.value(QStringLiteral("mContent")).toMap();
                checkBound(index, QStringLiteral("statistics %1 count").arg(event.args.value(QStringLiteral("sFilterId")).toString()),
                           content.value(QStringLiteral("%{total}"), 0).toInt(), faults, bound);
            }
        }
        // The footer counts the screen's own scope too.
        static const QRegularExpression footerTotal(QStringLiteral("of (\\d+) alarms"));
        const QRegularExpressionMatch footer = footerTotal.match(fixture(index).child<QLabel>("lblStatus")->text());
        if (footer.hasMatch())
            checkBound(index, QStringLiteral("footer counts"), footer.captured(1).toInt(), faults, bound);
        checkCountedRows(index, faults, bound);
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
        const QStringList criticals = screen.fixture->criticalTexts();
        if (checked("critical")) {
            for (int message = screen.criticals; message < criticals.size(); ++message) {
                const QString& text = criticals.at(message);
                // The platform's refusals of a refusal step are logged as they are made.
                const bool refusal = (m_refusedSelection && index == step.screen &&
                                      text == QLatin1String("Error applying filter: neither system(s) nor DP(s) are selected")) ||
                                     (m_refusalStep && text.contains(QLatin1String("connection failed for ")));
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

    // Whether nothing is on its way: no answer queued or held by the platform, no
    // system's reconnection delay running, no archive query running, no answer being
    // decoded or waiting for the GUI thread, no alarm waiting for its model's update
    // period.
    bool idle() const
    {
        if (sim::pendingCount() > 0 || sim::heldCount() > 0 || reconnectPending())
            return false;
        for (const QWeakPointer<AbstractAlarmSource>& entry : AbstractAlarmSource::getAllInstances()) {
            const QSharedPointer<AbstractAlarmSource> source = entry.toStrongRef();
            const AlarmSourceProject* project = dynamic_cast<const AlarmSourceProject*>(source.data());
            if (project && project->resultsOnTheirWay() > 0)
                return false;
        }
        for (int index = 0; index < int(m_screens.size()); ++index) {
            const AlarmsProxyModel* filtering = ProxyAccess::filtering(proxyOf(index));
            if (filtering && ModelAccess::buffers(*filtering->getAlarmsModel()))
                return false;
            const int state = fixture(index).widget()->property("sourceState").toInt();
            if (filtering && filtering->getSourceMode() != Constants::Online &&
                (state == Constants::Prepare || state == Constants::Connect || state == Constants::Query ||
                 state == Constants::QueryResult))
                return false;
        }
        return true;
    }

    void quiet(const Step& step, QStringList& faults)
    {
        // Idle after a whole turn of the event loop: whatever was posted meanwhile ran.
        const bool settled = ScreenFixture::waitFor([this] {
            if (!idle())
                return false;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return idle();
        }, 120000);
        if (!settled) {
            faults << QStringLiteral("quiet: nothing settled within two minutes");
            return;
        }
        m_refusedAtQuiet = sim::refusedQueryTexts().size();
        QStringList found;
        QList<QMap<QString, bool>> eithers;
        for (int index = 0; index < int(m_screens.size()); ++index) {
            // The counts sent meanwhile are the ones the footer must show.
            takeCountEvents(index, found);
            // A pause that ends by itself while the screen is read is read again.
            const bool wasPaused = paused(index);
            QMap<QString, bool> either = readEither(index);
            QStringList screenFaults = check(index, either);
            if (paused(index) != wasPaused) {
                either = readEither(index);
                screenFaults = check(index, either);
            }
            found += screenFaults;
            eithers << either;
        }
        found += checkShared(eithers);
        found += checkConnections();
        faults += found;
        for (int index = 0; index < int(m_screens.size()); ++index) {
            Screen& screen = m_screens.at(index);
            if (signatureOf(index) != screen.signature)
                screen.stable.clear();
            // The announcements made while the screen settled, against what it showed before.
            takeEvents(index, step, faults);
            const QStringList rows = rowsOf(index);
            // Every alarm that became a row since the last quiet point was announced.
            const bool exempt = screen.announcesUnsure || screen.grouped || paused(index);
            if (checked("announce") && !exempt) {
                QStringList unannounced;
                for (const QString& text : rows) {
                    if (!screen.shownAtQuiet.contains(text) && !screen.announced.contains(text))
                        unannounced << text;
                }
                if (!unannounced.isEmpty())
                    faults << QStringLiteral("announce: screen %1 shows [%2], which it did not show at the last quiet point, "
                                             "and never announced them (%3)")
                                  .arg(index).arg(unannounced.join(QLatin1Char(',')), describe(index));
            }
            screen.shownAtQuiet = QSet<QString>(rows.begin(), rows.end());
            screen.announced.clear();
            screen.announcesUnsure = screen.grouped || paused(index);
            screen.stable = QSet<QString>(rows.begin(), rows.end());
            screen.signature = signatureOf(index);
            screen.reaches = {reachOf(index)};
        }
        m_seenLive.clear();
        for (const Half& half : halvesOf(sim::alerts())) {
            if (half.active)
                m_seenLive.insert(half.text, half);
        }
    }

    // Takes the count events of the screen, leaving the announcements for the step's
    // check.
    void takeCountEvents(int index, QStringList& faults)
    {
        std::optional<QSet<QString>> bound;
        for (const ScreenFixture::Event& event : m_screens.at(index).fixture->takeEvents(QStringLiteral("rowCountsChanged")))
            takeCounts(index, event, faults, bound);
    }

    void takeCounts(int index, const ScreenFixture::Event& event, QStringList& faults, std::optional<QSet<QString>>& bound)
    {
        Screen& screen = m_screens.at(index);
        screen.eventTotal = event.args.value(QStringLiteral("iTotal")).toInt();
        screen.eventFiltered = event.args.value(QStringLiteral("iFiltered")).toInt();
        checkBound(index, QStringLiteral("rowCountsChanged reports"), std::max(screen.eventTotal, screen.eventFiltered), faults,
                   bound);
    }

    // ---- counts of the own scope ----

    // What the screen may show now, as far as the bound of its counts cares.
    Reach reachOf(int index) const
    {
        const Screen& screen = m_screens.at(index);
        const Asked& asked = screen.asked;
        Reach reach;
        reach.live = asked.live;
        if (asked.live) {
            reach.embedded = screen.embedded;
            reach.list = asked.list;
            reach.systems = wantedSystems(asked);
            return reach;
        }
        for (const Half& half : screen.history) {
            const bool selected = asked.historyList.isEmpty() ? asked.historySystems.contains(systemName(half.system))
                                                              : asked.historyList.contains(half.dp);
            if (selected && half.time >= asked.historyFrom.addSecs(-2) && half.time <= asked.historyTo.addSecs(2))
                reach.history.insert(half.text);
        }
        return reach;
    }

    // The alarms the screen's scope may have held since the last quiet point: of each
    // store since then, the alarms that a scope of the screen since then admits (an
    // answer, a change may still be on its way).
    QSet<QString> admittedOf(int index) const
    {
        QList<Reach> reaches = m_screens.at(index).reaches;
        reaches << reachOf(index);
        QMap<QString, Half> seen = m_seenLive;
        for (const Half& half : halvesOf(sim::alerts())) {
            if (half.active)
                seen.insert(half.text, half);
        }
        QSet<QString> admitted;
        for (const Reach& reach : qAsConst(reaches)) {
            if (!reach.live) {
                admitted.unite(reach.history);
                continue;
            }
            for (const Half& half : qAsConst(seen)) {
                if (half.priority > reach.embedded &&
                    (reach.list.isEmpty() ? reach.systems.contains(systemName(half.system)) : reach.list.contains(half.dp)))
                    admitted.insert(half.text);
            }
        }
        return admitted;
    }

    // A count the screen reports, at any moment, holds no alarm of another scope. What
    // the scope admitted is worked out once for the counts taken together.
    void checkBound(int index, const QString& what, int count, QStringList& faults, std::optional<QSet<QString>>& admitted)
    {
        if (!checked("scope") || count <= 0)
            return;
        if (!admitted)
            admitted = admittedOf(index);
        if (count > admitted->size())
            faults << QStringLiteral("scope: screen %1's %2 %3 alarms, its scope held at most %4 since the last quiet point (%5)")
                          .arg(index).arg(what).arg(count).arg(admitted->size()).arg(describe(index));
    }

    // The rows the table showed whenever the screen reported its counts are alarms of its
    // scope, each of them.
    void checkCountedRows(int index, QStringList& faults, std::optional<QSet<QString>>& admitted)
    {
        Screen& screen = m_screens.at(index);
        const QList<QStringList> shown = screen.countedRows;
        screen.countedRows.clear();
        if (!checked("scope"))
            return;
        for (const QStringList& rows : shown) {
            if (rows.isEmpty())
                continue;
            if (!admitted)
                admitted = admittedOf(index);
            QStringList outside;
            for (const QString& text : rows) {
                if (!admitted->contains(text))
                    outside << text;
            }
            if (!outside.isEmpty()) {
                faults << QStringLiteral("scope: screen %1 showed [%2] when it reported its counts, none of them of its scope "
                                         "since the last quiet point (%3)")
                              .arg(index).arg(outside.join(QLatin1Char(',')), describe(index));
                return;
            }
        }
    }

    const int m_screenCount;
    const bool m_twoModels;
    const Archives m_archives;
    // The step arms refusals: the platform's refusals are logged.
    bool m_refusalStep = false;
    // The platform's refusals up to the last quiet point.
    int m_refusedAtQuiet = 0;
    // Every alarm of the store active at some moment since the last quiet point.
    QMap<QString, Half> m_seenLive;
    std::vector<Screen> m_screens;
    QSet<int> m_lost;
    QDateTime m_runStart;
    QDateTime m_lastTime;
    QSet<QString> m_skipped;
    QList<QPair<int, int>> m_countsBefore;
    bool m_burstChecked = false;
    // The selection the panel applied last holds no system and no data point.
    bool m_refusedSelection = false;
};

QString report(const QList<Step>& steps, const Archives& archives)
{
    QStringList lines{QStringLiteral("  archives: %1").arg(archives.text())};
    for (int index = 0; index < steps.size(); ++index)
        lines << QStringLiteral("  %1. %2").arg(index).arg(steps.at(index).text());
    QStringList code;
    for (const Step& step : steps)
        code << step.code();
    lines << QStringLiteral("  then: quiet point")
          << QStringLiteral("as a row: {%1}, %2").arg(code.join(QStringLiteral(", ")), archives.code());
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
    void criticalsOutliveTheLogBuffer();
};

void ScreenCampaignTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    // The relational archive answers from the alert history; its reader logs in with the
    // password of the archive settings.
    sim::setOracleAccount(QStringLiteral("reader"), QStringLiteral("s3cr3t"));
    sim::serveOracleFromHistory(true);
    CampaignSupport::collectModelTesterFailures();
}

void ScreenCampaignTest::cleanupTestCase()
{
    CampaignSupport::stopCollectingModelTesterFailures();
}

// The campaign reads a screen's new Critical messages after each step: a step may log
// more than the log buffer keeps, and the buffer then drops the oldest messages.
void ScreenCampaignTest::criticalsOutliveTheLogBuffer()
{
    ScreenFixture screen;
    QString error;
    QVERIFY2(screen.place(error), qPrintable(error));
    screen.setProperty("userLogSeverity", int(MsgLoggerEnums::Debug));
    const auto* logger = dynamic_cast<const MsgLoggingProducer*>(screen.widget());
    QVERIFY(logger);
    const QStringList before = screen.criticalTexts();
    MSG_LOG(logger, MsgLoggerEnums::Critical) << "a fault";
    for (int message = 0; message <= MsgLoggerModel::MaxItems; ++message)
        MSG_LOG(logger, MsgLoggerEnums::Debug) << "news " << message;
    QVERIFY(!screen.logTexts(MsgLoggerEnums::Critical).contains(QStringLiteral("a fault")));
    QCOMPARE(screen.criticalTexts(), before + QStringList{QStringLiteral("a fault")});
}

// Step lists the campaign found, and the issue's cases, each run as it is.
void ScreenCampaignTest::sequences_data()
{
    QTest::addColumn<int>("screens");
    QTest::addColumn<bool>("twoModels");
    const auto row = [](const char* name, int screens, const QList<Step>& steps, const Archives& archives = Archives()) {
        QTest::newRow(name) << screens << false;
        sequenceSteps().insert(QString::fromLatin1(name), steps);
        sequenceArchives().insert(QString::fromLatin1(name), archives);
    };
    // The same steps on two screens of one configuration and of two configurations whose
    // models share the live source.
    const auto bothWays = [](const char* name, const QList<Step>& steps, const Archives& archives = Archives()) {
        for (const bool twoModels : {false, true}) {
            const QString tag = QString::fromLatin1(name) + (twoModels ? QStringLiteral(", two models") : QString());
            QTest::newRow(qPrintable(tag)) << 2 << twoModels;
            sequenceSteps().insert(tag, steps);
            sequenceArchives().insert(tag, archives);
        }
    };
    using S = Step;
    // Screen 0's embedded filter gives its model a live source of its own: both sources
    // renew their connection of a list's part on Sys2 when it comes back, and the
    // refusals fall on the tries of both: fewer than both sources try in all, so each
    // screen shows all of its part or none of it, and says so alike.
    bothWays("refusals of a return spread over two live sources' renewals of one part",
        {makeStep(S::Embedded, 0, 2, 113), makeStep(S::Deactivate, 1, 2, 186), makeStep(S::ConnectDps, 1, 1, 740),
         makeStep(S::ConnectDps, 0, 3, 394), makeStep(S::Lose, 0, 2, 590), makeStep(S::ConnectDps, 0, 1, 531),
         makeStep(S::Came, 1, 2, 139), makeStep(S::RefusedBack, 0, 2, 255)},
        makeArchives(false, false, 1000, 8, 1000));
    // The platform refuses the request of a list the screen held (step 130): the source
    // tries the refused part again after a pause, and the same list asked for before that
    // try (step 132) is taken waiting for it, not served yet (found on two cores).
    row("a list asked for again while its refused part waits for the source's next try", 1,
        {makeStep(S::Came, 0, 2, 883), makeStep(S::Came, 0, 2, 977), makeStep(S::Came, 0, 1, 637),
         makeStep(S::Embedded, 0, 3, 362), makeStep(S::ConnectDps, 0, 1, 390), makeStep(S::Menu, 0, 1, 792),
         makeStep(S::Activate, 0, 1, 532), makeStep(S::Pause, 0, 1, 838), makeStep(S::Went, 0, 2, 900),
         makeStep(S::RefusedList, 0, 3, 294), makeStep(S::Went, 0, 1, 952), makeStep(S::DisconnectDps, 0, 3, 51),
         makeStep(S::Apply, 0, 1, 324), makeStep(S::DisconnectDps, 0, 1, 777), makeStep(S::Group, 0, 1, 712),
         makeStep(S::Came, 0, 2, 336), makeStep(S::Back, 0, 3, 613), makeStep(S::Quiet, 0, 2, 363),
         makeStep(S::Came, 0, 2, 475), makeStep(S::Quiet, 0, 1, 102), makeStep(S::Back, 0, 3, 307),
         makeStep(S::Came, 0, 2, 303), makeStep(S::ConnectDps, 0, 1, 699), makeStep(S::RefusedBack, 0, 3, 625),
         makeStep(S::Quiet, 0, 2, 284), makeStep(S::Embedded, 0, 3, 433), makeStep(S::Acknowledge, 0, 3, 323),
         makeStep(S::Came, 0, 3, 533), makeStep(S::QuickFilter, 0, 1, 627), makeStep(S::Acknowledge, 0, 2, 740),
         makeStep(S::Back, 0, 2, 961), makeStep(S::QuickFilter, 0, 3, 938), makeStep(S::RefusedPick, 0, 2, 381),
         makeStep(S::Came, 0, 1, 369), makeStep(S::Menu, 0, 3, 389), makeStep(S::Acknowledge, 0, 1, 604),
         makeStep(S::Came, 0, 3, 568), makeStep(S::Apply, 0, 2, 698), makeStep(S::Quiet, 0, 2, 227),
         makeStep(S::DisconnectDps, 0, 2, 324), makeStep(S::Deactivate, 0, 2, 917), makeStep(S::Went, 0, 3, 318),
         makeStep(S::Quiet, 0, 3, 640), makeStep(S::Menu, 0, 2, 276), makeStep(S::DisconnectDps, 0, 2, 144),
         makeStep(S::Came, 0, 1, 67), makeStep(S::Acknowledge, 0, 3, 803), makeStep(S::Menu, 0, 1, 294),
         makeStep(S::Went, 0, 2, 863), makeStep(S::FixedNames, 0, 2, 878), makeStep(S::History, 0, 3, 794),
         makeStep(S::Came, 0, 3, 988), makeStep(S::Acknowledge, 0, 1, 288), makeStep(S::Quiet, 0, 2, 672),
         makeStep(S::Deliver, 0, 2, 706), makeStep(S::History, 0, 1, 330), makeStep(S::Went, 0, 3, 871),
         makeStep(S::History, 0, 2, 815), makeStep(S::Group, 0, 3, 12), makeStep(S::Lose, 0, 3, 547),
         makeStep(S::RefusedPick, 0, 2, 807), makeStep(S::Came, 0, 1, 254), makeStep(S::Acknowledge, 0, 2, 328),
         makeStep(S::Acknowledge, 0, 3, 926), makeStep(S::Deliver, 0, 1, 908), makeStep(S::FixedNames, 0, 3, 366),
         makeStep(S::Quiet, 0, 3, 303), makeStep(S::Activate, 0, 1, 298), makeStep(S::Acknowledge, 0, 3, 870),
         makeStep(S::Went, 0, 3, 786), makeStep(S::Activate, 0, 1, 746), makeStep(S::Went, 0, 1, 303),
         makeStep(S::Acknowledge, 0, 1, 703), makeStep(S::Back, 0, 3, 122), makeStep(S::Went, 0, 1, 463),
         makeStep(S::Pause, 0, 1, 325), makeStep(S::Deliver, 0, 1, 566), makeStep(S::RefusedPick, 0, 3, 918),
         makeStep(S::Activate, 0, 2, 854), makeStep(S::ConnectDps, 0, 3, 175), makeStep(S::Deactivate, 0, 1, 288),
         makeStep(S::Lose, 0, 2, 843), makeStep(S::Back, 0, 2, 216), makeStep(S::Went, 0, 2, 839),
         makeStep(S::Came, 0, 1, 791), makeStep(S::QuickFilter, 0, 2, 999), makeStep(S::ConnectDps, 0, 1, 600),
         makeStep(S::DisconnectDps, 0, 3, 160), makeStep(S::Came, 0, 1, 190), makeStep(S::Came, 0, 3, 211),
         makeStep(S::Back, 0, 3, 367), makeStep(S::Came, 0, 3, 594), makeStep(S::Resume, 0, 2, 866),
         makeStep(S::Group, 0, 3, 567), makeStep(S::Resume, 0, 1, 685), makeStep(S::Lose, 0, 3, 37),
         makeStep(S::Came, 0, 3, 519), makeStep(S::QuickFilter, 0, 2, 681), makeStep(S::ConnectDps, 0, 2, 698),
         makeStep(S::Deliver, 0, 3, 317), makeStep(S::Acknowledge, 0, 3, 618), makeStep(S::Came, 0, 1, 68),
         makeStep(S::Activate, 0, 2, 969), makeStep(S::Apply, 0, 1, 511), makeStep(S::RefusedPick, 0, 2, 148),
         makeStep(S::Menu, 0, 1, 894), makeStep(S::Quiet, 0, 1, 792), makeStep(S::Pause, 0, 3, 117),
         makeStep(S::Embedded, 0, 3, 312), makeStep(S::Back, 0, 3, 898), makeStep(S::Back, 0, 3, 440),
         makeStep(S::Apply, 0, 2, 238), makeStep(S::Came, 0, 1, 868), makeStep(S::Acknowledge, 0, 1, 823),
         makeStep(S::Went, 0, 1, 581), makeStep(S::Activate, 0, 1, 122), makeStep(S::Acknowledge, 0, 2, 181),
         makeStep(S::Came, 0, 1, 238), makeStep(S::Went, 0, 1, 721), makeStep(S::Came, 0, 1, 391),
         makeStep(S::TimedPause, 0, 1, 208), makeStep(S::Group, 0, 2, 666), makeStep(S::DisconnectDps, 0, 1, 339),
         makeStep(S::Embedded, 0, 2, 129), makeStep(S::Resume, 0, 1, 954), makeStep(S::ConnectDps, 0, 1, 826),
         makeStep(S::Back, 0, 2, 493), makeStep(S::Activate, 0, 3, 825), makeStep(S::Deliver, 0, 2, 785),
         makeStep(S::Activate, 0, 3, 217), makeStep(S::RefusedList, 0, 2, 930), makeStep(S::QuickFilter, 0, 1, 160),
         makeStep(S::ConnectDps, 0, 2, 970)},
        makeArchives(false, true, 2, 1000, 10));
    // A list refused while the screen is deactivated stays in its panel, marked, also once
    // the screen is activated.
    row("a list refused while deactivated stays marked in the panel after the activation", 2,
        {makeStep(S::Embedded, 1, 3, 38), makeStep(S::FixedNames, 1, 2, 479), makeStep(S::Deactivate, 1, 1, 610),
         makeStep(S::RefusedList, 1, 2, 192), makeStep(S::Activate, 1, 1, 520)},
        makeArchives(true, true, 8, 1000, 3));
    // Screen 0 leaves its list for the rules, whose request of Sys1 is refused: its model
    // keeps Sys1's connection for screen 1's list (still with screen 0's pump1), which
    // serves the model a part of Sys1 only: the screen shows and counts nothing of Sys1.
    row("a refused system shows nothing its model holds of it for a list", 2,
        {makeStep(S::FixedNames, 1, 1, 99), makeStep(S::Came, 1, 1, 340), makeStep(S::Menu, 1, 1, 802),
         makeStep(S::Embedded, 1, 3, 643), makeStep(S::RefusedList, 1, 2, 50), makeStep(S::ConnectDps, 0, 2, 652),
         makeStep(S::Apply, 1, 2, 335), makeStep(S::Embedded, 0, 2, 664), makeStep(S::RefusedPick, 0, 3, 255)},
        makeArchives(false, false, 2, 1000, 11));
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
    // A list that ends with the screen's own Systems menu leaves the screen on no list:
    // the rules decide its systems at once.
    row("the Systems menu ends a list and the rules decide the other systems", 1,
        {makeStep(S::FixedNames, 0, 2, 378), makeStep(S::Menu, 0, 1, 260)});
    // A History Apply of no system is refused and the panel goes on marking it; the names
    // then set come with an Apply of that selection, refused as well.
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
    row("a list taken from History, grouped and refiltered leaves the source once", 1,
        {makeStep(S::Embedded, 0, 3, 56), makeStep(S::History, 0, 2, 578), makeStep(S::TimedPause, 0, 2, 327),
         makeStep(S::ConnectDps, 0, 3, 717), makeStep(S::Group, 0, 3, 599), makeStep(S::Embedded, 0, 3, 918)});
    // A system unticked and lost while the screen shows History comes back: the screen that
    // goes live while the system's reconnection delay runs decides it anew.
    row("a system that comes back while the screen goes live is decided anew", 1,
        {makeStep(S::Menu, 0, 2, 380), makeStep(S::Lose, 0, 2, 150), makeStep(S::History, 0, 3, 316),
         makeStep(S::Came, 0, 2, 689), makeStep(S::Back, 0, 2, 877), makeStep(S::DisconnectDps, 0, 1, 109)});
    // A deactivated screen that goes live from History keeps no system, also a lost one.
    row("a deactivated screen back from History keeps no lost system", 2,
        {makeStep(S::Lose, 1, 2, 63), makeStep(S::History, 0, 3, 233), makeStep(S::Deactivate, 0, 1, 90),
         makeStep(S::Deactivate, 1, 1, 395), makeStep(S::DisconnectDps, 0, 3, 780)});
    // A list taken while a system of it is lost is served once the system is back.
    row("a list taken while a system of it is lost is served once it is back", 1,
        {makeStep(S::Came, 0, 3, 1), makeStep(S::Came, 0, 2, 1), makeStep(S::Quiet), makeStep(S::Lose, 0, 3),
         makeStep(S::ConnectDps, 0, 2, 3), makeStep(S::Quiet), makeStep(S::Back, 0, 3)});
    // A list taken while a system of it is lost, and the system back at once: the list's
    // part asked for while the system was away is asked for again, whenever its error comes.
    row("a list taken while its system is lost and asked again when the system is back", 2,
        {makeStep(S::Came, 0, 2, 907), makeStep(S::Quiet, 0, 1, 743), makeStep(S::Apply, 0, 3, 801),
         makeStep(S::ConnectDps, 0, 2, 818), makeStep(S::Menu, 1, 3, 712), makeStep(S::FixedNames, 1, 1, 195),
         makeStep(S::Lose, 0, 2, 140), makeStep(S::ConnectDps, 1, 3, 321), makeStep(S::Back, 1, 2, 639),
         makeStep(S::Acknowledge, 0, 2, 221), makeStep(S::DisconnectDps, 0, 2, 359)});
    // A system back whose record the list of connected systems shows lost during its
    // reconnection delay (the platform's list came after the system's own event): a screen
    // that follows its rules during the delay decides it anew all the same.
    row("a system shown lost during its reconnection delay is decided anew", 2, {makeStep(S::Went, 0, 2, 445), makeStep(S::Acknowledge, 0, 1, 838), makeStep(S::Deactivate, 1, 3, 63), makeStep(S::Went, 1, 3, 950), makeStep(S::DisconnectDps, 0, 3, 645), makeStep(S::Menu, 0, 2, 236), makeStep(S::Deliver, 1, 1, 801), makeStep(S::Back, 0, 3, 316), makeStep(S::Menu, 0, 2, 234), makeStep(S::Back, 0, 2, 288), makeStep(S::Menu, 1, 3, 119), makeStep(S::Activate, 0, 1, 223), makeStep(S::Menu, 0, 3, 773), makeStep(S::Came, 1, 2, 853), makeStep(S::Back, 1, 2, 776), makeStep(S::Came, 0, 2, 630), makeStep(S::Quiet, 1, 1, 775), makeStep(S::Menu, 1, 2, 176), makeStep(S::Quiet, 0, 3, 899), makeStep(S::Came, 0, 2, 362), makeStep(S::Acknowledge, 0, 3, 405), makeStep(S::Lose, 0, 3, 438), makeStep(S::Back, 0, 3, 136), makeStep(S::Came, 0, 1, 202), makeStep(S::Group, 0, 1, 728), makeStep(S::Acknowledge, 1, 2, 287), makeStep(S::Quiet, 1, 1, 924), makeStep(S::ConnectDps, 0, 3, 345), makeStep(S::Came, 0, 3, 727), makeStep(S::Came, 0, 3, 662), makeStep(S::Acknowledge, 0, 2, 132), makeStep(S::Came, 0, 3, 801), makeStep(S::Quiet, 1, 3, 244), makeStep(S::Came, 0, 1, 690), makeStep(S::Group, 0, 2, 356), makeStep(S::Came, 0, 1, 831), makeStep(S::Embedded, 1, 3, 705), makeStep(S::FixedNames, 1, 1, 433), makeStep(S::Pause, 1, 3, 607), makeStep(S::Quiet, 1, 2, 704), makeStep(S::Came, 1, 2, 601), makeStep(S::Came, 1, 2, 720), makeStep(S::Activate, 0, 1, 190), makeStep(S::Went, 0, 2, 930), makeStep(S::Pause, 0, 3, 904), makeStep(S::Went, 0, 3, 664), makeStep(S::Pause, 0, 1, 933), makeStep(S::Deliver, 1, 3, 531), makeStep(S::Activate, 1, 2, 69), makeStep(S::Quiet, 1, 1, 829), makeStep(S::Back, 1, 3, 140), makeStep(S::Came, 0, 2, 518), makeStep(S::FixedNames, 1, 2, 339), makeStep(S::QuickFilter, 1, 2, 662), makeStep(S::Came, 1, 3, 446), makeStep(S::Went, 0, 3, 389), makeStep(S::Acknowledge, 0, 1, 81), makeStep(S::DisconnectDps, 1, 1, 456), makeStep(S::Group, 0, 2, 811), makeStep(S::Quiet, 0, 3, 795), makeStep(S::Acknowledge, 1, 3, 388), makeStep(S::Acknowledge, 1, 3, 549), makeStep(S::Pause, 1, 3, 102), makeStep(S::ConnectDps, 1, 2, 833), makeStep(S::History, 1, 1, 247), makeStep(S::Went, 0, 1, 612), makeStep(S::Deactivate, 0, 3, 368), makeStep(S::Quiet, 1, 2, 821), makeStep(S::Deactivate, 0, 3, 487), makeStep(S::Quiet, 0, 2, 158), makeStep(S::Acknowledge, 1, 3, 570), makeStep(S::Came, 1, 3, 176), makeStep(S::Acknowledge, 1, 3, 473), makeStep(S::Menu, 0, 2, 673), makeStep(S::Quiet, 0, 1, 901), makeStep(S::FixedNames, 0, 2, 468), makeStep(S::FixedNames, 1, 3, 441), makeStep(S::Quiet, 0, 1, 590), makeStep(S::Embedded, 1, 3, 69), makeStep(S::ConnectDps, 1, 3, 41), makeStep(S::Came, 1, 3, 487), makeStep(S::Went, 1, 3, 156), makeStep(S::DisconnectDps, 1, 2, 893), makeStep(S::Came, 1, 3, 923), makeStep(S::Went, 1, 3, 902), makeStep(S::QuickFilter, 1, 2, 333), makeStep(S::Menu, 1, 3, 61), makeStep(S::Menu, 0, 1, 258), makeStep(S::Lose, 1, 3, 127), makeStep(S::Back, 0, 2, 427), makeStep(S::Came, 0, 1, 425), makeStep(S::Lose, 1, 2, 376), makeStep(S::Menu, 0, 3, 114), makeStep(S::History, 1, 2, 510), makeStep(S::Came, 1, 2, 958), makeStep(S::Apply, 0, 1, 99), makeStep(S::DisconnectDps, 1, 2, 828), makeStep(S::Quiet, 0, 1, 590), makeStep(S::Went, 1, 3, 800), makeStep(S::Came, 0, 2, 927), makeStep(S::History, 1, 1, 933), makeStep(S::Acknowledge, 0, 3, 647), makeStep(S::Pause, 1, 1, 193), makeStep(S::DisconnectDps, 0, 2, 244), makeStep(S::Pause, 1, 3, 48), makeStep(S::Quiet, 1, 3, 866), makeStep(S::Came, 1, 3, 631), makeStep(S::Went, 1, 2, 989), makeStep(S::Acknowledge, 1, 3, 559), makeStep(S::ConnectDps, 0, 2, 277), makeStep(S::Back, 0, 3, 340), makeStep(S::Came, 0, 1, 690), makeStep(S::Came, 0, 2, 601), makeStep(S::Deliver, 0, 2, 976), makeStep(S::FixedNames, 0, 2, 136), makeStep(S::Apply, 0, 3, 386), makeStep(S::Acknowledge, 0, 2, 783), makeStep(S::Apply, 1, 2, 759), makeStep(S::FixedNames, 0, 2, 510), makeStep(S::Quiet, 0, 2, 248)});
    // The platform refuses a request: a system picked on a list leaves the screen on its
    // list; one picked on the rules is wanted but not counted until the rules ask again
    // (another system's change); a list refused (its first or its second request) leaves
    // the screen as it was, and its panel marks the list until an Apply asks for it again.
    const QList<Step> alarms{makeStep(S::Came, 0, 1, 0), makeStep(S::Came, 0, 2, 1), makeStep(S::Came, 0, 2, 2),
                             makeStep(S::Came, 0, 3, 1), makeStep(S::Came, 0, 3, 3), makeStep(S::Quiet)};
    row("a system picked on a list and refused leaves the screen on its list", 1,
        alarms + QList<Step>{makeStep(S::ConnectDps, 0, 1, 0), makeStep(S::Quiet), makeStep(S::RefusedPick, 0, 3, 0),
                             makeStep(S::Quiet), makeStep(S::RefusedPick, 0, 3, 1), makeStep(S::Quiet),
                             makeStep(S::Apply)});
    row("a system picked on the rules and refused is wanted and not counted until the rules ask again", 1,
        alarms + QList<Step>{makeStep(S::Menu, 0, 3, 0), makeStep(S::Quiet), makeStep(S::RefusedPick, 0, 3, 1),
                             makeStep(S::Quiet), makeStep(S::Came, 0, 3, 5), makeStep(S::Quiet),
                             makeStep(S::Lose, 0, 2), makeStep(S::Quiet), makeStep(S::Back, 0, 2)});
    row("a list refused in its first request leaves the screen as it was", 1,
        alarms + QList<Step>{makeStep(S::ConnectDps, 0, 1, 0), makeStep(S::Quiet), makeStep(S::RefusedList, 0, 1, 2),
                             makeStep(S::Quiet), makeStep(S::Apply)});
    row("a list refused in its second request leaves the screen on its list", 1,
        alarms + QList<Step>{makeStep(S::ConnectDps, 0, 1, 1), makeStep(S::Quiet), makeStep(S::RefusedList, 0, 1, 6),
                             makeStep(S::Quiet), makeStep(S::Came, 0, 3, 7), makeStep(S::Quiet), makeStep(S::Apply)});
    // The platform refuses the renewals of a list's part when its system is back: refused
    // as often as the source tries again, the part is served in the end; more often, it is
    // not served (its rows absent, the list marked) until the list is asked for again.
    // (Sys2 unticked first: the list's part on it has a connection of its own.)
    const QList<Step> lostPart = alarms + QList<Step>{makeStep(S::Menu, 0, 2, 0), makeStep(S::ConnectDps, 0, 1, 0),
                                                      makeStep(S::Quiet), makeStep(S::Lose, 0, 2), makeStep(S::Quiet)};
    row("a part's renewal refused twice is served in the end", 1,
        lostPart + QList<Step>{makeStep(S::RefusedBack, 0, 2, 1), makeStep(S::Quiet), makeStep(S::Came, 0, 2, 9)});
    row("a part's renewal refused every time is served once the list is asked for again", 1,
        lostPart + QList<Step>{makeStep(S::RefusedBack, 0, 2, 3), makeStep(S::Quiet), makeStep(S::Came, 0, 2, 9),
                               makeStep(S::Quiet), makeStep(S::Apply)});
    row("a part's renewal refused every time is served at the system's next return", 1,
        lostPart + QList<Step>{makeStep(S::RefusedBack, 0, 2, 3), makeStep(S::Quiet), makeStep(S::Lose, 0, 2),
                               makeStep(S::Quiet), makeStep(S::Back, 0, 2)});
    bothWays("a part refused every time beside the rules",
             alarms + QList<Step>{makeStep(S::ConnectDps, 1, 1, 0), makeStep(S::Quiet), makeStep(S::Lose, 0, 2),
                                  makeStep(S::Quiet), makeStep(S::RefusedBack, 0, 2, 3), makeStep(S::Quiet),
                                  makeStep(S::Came, 0, 2, 9), makeStep(S::Quiet), makeStep(S::ConnectDps, 1, 1, 0)});
    // A system's return with refusals: every connection the screens need of it is asked
    // for once and tried again by the source, three tries in all. Refused fewer times, the
    // system is served and counted in the end; refused every time, it is counted not
    // connected and shows no rows until the next occasion (an Apply) serves it.
    const QList<Step> lostSys2 = alarms + QList<Step>{makeStep(S::Lose, 0, 2), makeStep(S::Quiet)};
    row("a whole system's renewal refused once is served and counted in the end", 1,
        lostSys2 + QList<Step>{makeStep(S::RefusedBack, 0, 2, 0), makeStep(S::Quiet), makeStep(S::Came, 0, 2, 9)});
    row("a whole system's renewal refused twice is served and counted in the end", 1,
        lostSys2 + QList<Step>{makeStep(S::RefusedBack, 0, 2, 1), makeStep(S::Quiet), makeStep(S::Came, 0, 2, 9)});
    row("a whole system's renewal refused every time is served at the next Apply", 1,
        lostSys2 + QList<Step>{makeStep(S::RefusedBack, 0, 2, 2), makeStep(S::Quiet), makeStep(S::Came, 0, 2, 9),
                               makeStep(S::Quiet), makeStep(S::Apply)});
    // Screen 0 on the list [pump1,Sys2:tank2], screen 1 on the rules: twice refused at the
    // return, both are served; screen 1 counts Sys2 exactly when it shows its rows.
    bothWays("a list's part and the rules beside it refused twice at the return are served",
             alarms + QList<Step>{makeStep(S::ConnectDps, 0, 1, 0), makeStep(S::Quiet), makeStep(S::Lose, 0, 2),
                                  makeStep(S::Quiet), makeStep(S::RefusedBack, 0, 2, 1), makeStep(S::Quiet),
                                  makeStep(S::Came, 0, 2, 9)});
    bothWays("a list's part and the rules beside it refused every time are served at the next Apply",
             alarms + QList<Step>{makeStep(S::ConnectDps, 0, 1, 0), makeStep(S::Quiet), makeStep(S::Lose, 0, 2),
                                  makeStep(S::Quiet), makeStep(S::RefusedBack, 0, 2, 3), makeStep(S::Quiet),
                                  makeStep(S::Came, 0, 2, 9), makeStep(S::Quiet), makeStep(S::Apply, 1),
                                  makeStep(S::Quiet), makeStep(S::Apply, 0)});

    // A list with a part on a system that is down is taken, and that part is served once
    // the system is up: in its reconnection delay, lost, and while the screen is
    // deactivated (the list replaces the systems remembered for the activation); a lost
    // system picked on a list is wanted from then on and the list is left.
    row("a list taken during its system's reconnection delay is served once the delay is over", 1,
        {makeStep(S::Lose, 0, 3, 808), makeStep(S::Back, 0, 3, 86), makeStep(S::ConnectDps, 0, 3, 447)},
        makeArchives(false, false, 1000, 9, 8));
    row("a list with a lost part taken while deactivated replaces the systems remembered", 2,
        {makeStep(S::Came, 1, 1, 839), makeStep(S::Deactivate, 1, 2, 316), makeStep(S::Lose, 0, 3, 640),
         makeStep(S::ConnectDps, 1, 1, 867), makeStep(S::Activate, 1, 2, 914)},
        makeArchives(false, false, 2, 1000, 1000));
    row("a lost system picked on a list is wanted and the list left", 1,
        {makeStep(S::FixedNames, 0, 3, 228), makeStep(S::Lose, 0, 2, 627), makeStep(S::Menu, 0, 2, 884),
         makeStep(S::Menu, 0, 1, 60)},
        makeArchives(false, false, 1000, 3, 2));
    // A pick that leaves a list is served; the rules' request of another system is
    // refused once, and that system is not asked for again by the same pick.
    row("a pick that leaves a list asks once for what the rules decide", 1,
        {makeStep(S::ConnectDps, 0, 2, 266), makeStep(S::RefusedPick, 0, 1, 791), makeStep(S::Came, 0, 2, 783)});
    // The screen leaves its list while Sys2 is lost: its rules want Sys2 at the return, and
    // a request of it refused once is tried again.
    bothWays("a system the rules decide while it is lost and refused once at its return is served",
             {makeStep(S::ConnectDps, 0, 3, 554), makeStep(S::ConnectDps, 1, 3, 554), makeStep(S::Lose, 0, 2, 30),
              makeStep(S::Came, 0, 2, 757), makeStep(S::DisconnectDps, 0, 2, 423), makeStep(S::DisconnectDps, 1, 2, 423),
              makeStep(S::RefusedBack, 0, 2, 852)},
             makeArchives(false, false, 2, 1000, 1000));
    row("a system the rules decide while it is lost (a pick left the list) and refused at its return is served", 1,
        {makeStep(S::ConnectDps, 0, 3, 832), makeStep(S::Came, 0, 3, 735), makeStep(S::Lose, 0, 3, 378),
         makeStep(S::Menu, 0, 1, 630), makeStep(S::RefusedBack, 0, 3, 301)},
        makeArchives(false, true, 1000, 4, 1000));
    // The rules decide a system at its return that they did not want while it was lost:
    // the screen came back from History while it was lost, or had unticked it, beside a
    // list of another screen on the same system. The request at the return is tried again.
    row("a system the rules decide at its return after History left the list is served after a refusal", 1,
        {makeStep(S::Came, 0, 3, 351), makeStep(S::ConnectDps, 0, 3, 694), makeStep(S::History, 0, 2, 128),
         makeStep(S::Lose, 0, 3, 321), makeStep(S::DisconnectDps, 0, 3, 926), makeStep(S::RefusedBack, 0, 3, 952)},
        makeArchives(false, false, 1000, 1000, 1000));
    bothWays("a system unticked and decided at its return beside a list is served after two refusals",
             {makeStep(S::ConnectDps, 1, 2, 216), makeStep(S::Menu, 0, 2, 393), makeStep(S::Lose, 1, 2, 340),
              makeStep(S::RefusedBack, 0, 2, 5), makeStep(S::Came, 1, 2, 509)},
             makeArchives(true, false, 1000, 1000, 7));
    // A list whose new part is on a lost system takes a connection that waits for the
    // return: what the model held of that system for the list before goes at once.
    row("a list's new part on a lost system shows nothing held of it before", 1,
        {makeStep(S::ConnectDps, 0, 3, 604), makeStep(S::Came, 0, 2, 448), makeStep(S::Quiet, 0, 3, 928),
         makeStep(S::Embedded, 0, 2, 316), makeStep(S::Lose, 0, 2, 578), makeStep(S::FixedNames, 0, 2, 703),
         makeStep(S::RefusedList, 0, 2, 637)},
        makeArchives(false, false, 7, 1000, 1000));
    bothWays("a list's new part on a lost system shows nothing held of it before, beside another list",
             {makeStep(S::Came, 0, 2, 251), makeStep(S::FixedNames, 1, 2, 967), makeStep(S::Embedded, 1, 2, 188),
              makeStep(S::Menu, 0, 2, 8), makeStep(S::Embedded, 0, 2, 950), makeStep(S::Lose, 1, 2, 935),
              makeStep(S::ConnectDps, 0, 3, 321)},
             makeArchives(false, true, 3, 1000, 2));
    // Screen 1's list on another source keeps its whole connection of Sys2: the whole
    // system's refusals at the return fall on the tries of both sources.
    row("a list on another source keeps a whole connection whose tries meet refusals too", 2,
        {makeStep(S::Embedded, 1, 2, 500), makeStep(S::Lose, 0, 2, 841), makeStep(S::Came, 1, 2, 954),
         makeStep(S::ConnectDps, 1, 1, 957), makeStep(S::Apply, 0, 2, 603), makeStep(S::RefusedBack, 1, 2, 847)},
        makeArchives(false, false, 1000, 2, 2));
    row("a refused list on another source beside a refused pick meets the return's refusals", 2,
        {makeStep(S::Lose, 1, 2, 288), makeStep(S::Came, 0, 2, 251), makeStep(S::RefusedList, 1, 3, 753),
         makeStep(S::RefusedPick, 0, 3, 397), makeStep(S::Embedded, 0, 3, 332), makeStep(S::RefusedBack, 1, 2, 714)},
        makeArchives(false, false, 1000, 1000, 1000));
    row("a system the rules decide while it is lost and refused once at its return is served on one screen", 1,
        {makeStep(S::ConnectDps, 0, 3, 554), makeStep(S::Lose, 0, 2, 30), makeStep(S::Came, 0, 2, 757),
         makeStep(S::DisconnectDps, 0, 2, 423), makeStep(S::RefusedBack, 0, 2, 852)},
        makeArchives(false, false, 2, 1000, 1000));

    // History from the relational archive, and History answers cut by a limit: the value
    // archive's per system, the relational archive's per query.
    const QList<Step> history{makeStep(S::History, 0, 1, 1), makeStep(S::Quiet), makeStep(S::History, 1, 1, 5),
                              makeStep(S::Quiet), makeStep(S::Came, 0, 2, 5), makeStep(S::Embedded, 0, 1, 1),
                              makeStep(S::Quiet), makeStep(S::History, 0, 1, 0), makeStep(S::Quiet),
                              makeStep(S::FixedNames, 1, 1, 0), makeStep(S::Quiet), makeStep(S::Apply, 0)};
    bothWays("History from the relational archive", alarms + history, makeArchives(true, true, 1000, 1000, 50000));
    bothWays("History from both archives", alarms + history, makeArchives(false, true, 1000, 1000, 50000));
    bothWays("History cut by the value archive's limit", alarms + history, makeArchives(false, false, 1, 2, 50000));
    bothWays("History cut by the relational archive's limit", alarms + history, makeArchives(true, true, 1000, 1000, 3));

    // A system picked on a list is served while the platform refuses the request of
    // another system that the rules decide as the screen leaves the list: that one is
    // wanted and not counted until a request asks for it again.
    bothWays("a pick that leaves a list is served while the rules' request of another system is refused",
             {makeStep(S::Embedded, 0, 2, 109), makeStep(S::ConnectDps, 1, 3, 153), makeStep(S::RefusedPick, 1, 2, 210)},
             makeArchives(false, true, 2, 1000, 50000));
    // An Apply of the rules asks again for what the screen wants and is not served.
    bothWays("an Apply of the rules serves a system the platform refused before",
             {makeStep(S::FixedNames, 1, 3, 443), makeStep(S::Menu, 0, 1, 162), makeStep(S::RefusedPick, 1, 3, 618),
              makeStep(S::Apply, 1, 3, 21)},
             makeArchives(false, true, 1000, 7, 50000));
    // A deactivated screen on a list remembers Sys3, picked from its Systems menu; the
    // list asked for again has its lost part's renewal refused: the refused request
    // leaves Sys3 remembered, and the activation leaves the list for it.
    row("a list refused while deactivated leaves the systems remembered for the activation", 1,
        {makeStep(S::RefusedList, 0, 2, 568), makeStep(S::Came, 0, 3, 146), makeStep(S::Lose, 0, 2, 68),
         makeStep(S::Deactivate, 0, 1, 861), makeStep(S::Menu, 0, 3, 99), makeStep(S::RefusedList, 0, 1, 48),
         makeStep(S::Activate, 0, 2, 803)},
        makeArchives(false, true, 1000, 7, 1000));
    // The same with another list refused while the screen is deactivated on a list: the
    // activation leaves its list for Sys3, and Sys1 is then ticked in the Systems menu.
    row("another list refused while deactivated leaves the systems remembered for the activation", 2,
        {makeStep(S::Lose, 0, 2, 473), makeStep(S::Activate, 0, 1, 721), makeStep(S::ConnectDps, 0, 2, 2),
         makeStep(S::Deactivate, 0, 3, 461), makeStep(S::Menu, 0, 3, 987), makeStep(S::RefusedList, 0, 2, 721),
         makeStep(S::Activate, 0, 3, 786), makeStep(S::Menu, 0, 1, 48)},
        makeArchives(true, true, 1000, 1000, 1000));
    // Screen 1, in History after a list and menu picks, is deactivated; an Apply of live
    // alarms on its panel asks for what its rules want, which the deactivated screen gives
    // up at once: its counts and tiles go out once, for its own (empty) scope.
    row("a deactivated screen back from History reports the counts of its own scope only", 2,
        {makeStep(S::Came, 0, 1, 5), makeStep(S::Came, 0, 2, 5), makeStep(S::Came, 0, 3, 5), makeStep(S::Quiet),
         makeStep(S::History, 1, 3, 488), makeStep(S::FixedNames, 1, 1, 757), makeStep(S::Menu, 1, 1, 351),
         makeStep(S::Menu, 1, 2, 897), makeStep(S::Activate, 1, 2, 249), makeStep(S::FixedNames, 1, 2, 409),
         makeStep(S::Deactivate, 1, 1, 500), makeStep(S::Quiet), makeStep(S::Apply, 1, 1, 708)},
        makeArchives(false, false, 1000, 1000, 1000));
    // Screen 0's list [tank1,Sys3:pump3] waits for lost Sys3; on Sys3's return the model
    // it shares with screen 1 serves Sys3 through a new whole connection: the list is
    // served again and its panel no longer marks it.
    row("a list part served again by a new whole connection of its model is marked applied", 2,
        {makeStep(S::Lose, 1, 3, 833), makeStep(S::Acknowledge, 1, 3, 471), makeStep(S::Acknowledge, 0, 2, 33),
         makeStep(S::Back, 1, 3, 854), makeStep(S::FixedNames, 0, 3, 636), makeStep(S::Came, 0, 1, 66),
         makeStep(S::Quiet, 0, 2, 327), makeStep(S::Menu, 0, 3, 581), makeStep(S::RefusedPick, 1, 3, 222),
         makeStep(S::Back, 1, 3, 944), makeStep(S::Deliver, 1, 1, 639), makeStep(S::Apply, 0, 3, 766),
         makeStep(S::Quiet, 0, 2, 3), makeStep(S::DisconnectDps, 1, 3, 688), makeStep(S::Activate, 1, 2, 125),
         makeStep(S::Apply, 1, 2, 289), makeStep(S::Came, 0, 3, 647), makeStep(S::Quiet, 1, 1, 474),
         makeStep(S::Menu, 1, 3, 90), makeStep(S::Quiet, 0, 1, 742), makeStep(S::Activate, 1, 2, 58),
         makeStep(S::Acknowledge, 0, 1, 840), makeStep(S::Deliver, 1, 3, 551), makeStep(S::Acknowledge, 0, 1, 868),
         makeStep(S::History, 0, 1, 70), makeStep(S::Acknowledge, 0, 3, 681), makeStep(S::FixedNames, 0, 1, 968),
         makeStep(S::Lose, 1, 3, 587), makeStep(S::Deliver, 1, 1, 932), makeStep(S::Came, 1, 1, 931),
         makeStep(S::Came, 0, 2, 607), makeStep(S::RefusedPick, 0, 2, 44), makeStep(S::RefusedList, 0, 3, 683),
         makeStep(S::Came, 1, 1, 629), makeStep(S::Deactivate, 0, 2, 96), makeStep(S::QuickFilter, 1, 3, 68),
         makeStep(S::ConnectDps, 0, 2, 313), makeStep(S::ConnectDps, 0, 3, 780), makeStep(S::Quiet, 1, 1, 581),
         makeStep(S::Acknowledge, 1, 1, 80), makeStep(S::History, 1, 1, 58), makeStep(S::Went, 1, 2, 483),
         makeStep(S::QuickFilter, 0, 3, 86), makeStep(S::FixedNames, 0, 1, 518), makeStep(S::Embedded, 0, 3, 703),
         makeStep(S::Embedded, 1, 1, 621), makeStep(S::Menu, 0, 3, 286), makeStep(S::Activate, 0, 3, 604),
         makeStep(S::Came, 1, 2, 457), makeStep(S::Apply, 0, 2, 699), makeStep(S::Went, 0, 1, 943),
         makeStep(S::Went, 0, 1, 933), makeStep(S::Activate, 1, 1, 539), makeStep(S::Quiet, 1, 1, 267),
         makeStep(S::TimedPause, 1, 3, 316), makeStep(S::Came, 1, 3, 291), makeStep(S::Came, 0, 2, 319),
         makeStep(S::Menu, 0, 3, 281), makeStep(S::Apply, 1, 1, 969), makeStep(S::Went, 1, 2, 670),
         makeStep(S::RefusedPick, 1, 2, 903), makeStep(S::QuickFilter, 0, 2, 353), makeStep(S::Deliver, 1, 2, 606),
         makeStep(S::Came, 0, 2, 571), makeStep(S::ConnectDps, 0, 2, 990), makeStep(S::Came, 0, 3, 678),
         makeStep(S::Menu, 1, 1, 917), makeStep(S::Apply, 0, 2, 366), makeStep(S::Lose, 0, 2, 450),
         makeStep(S::Pause, 0, 3, 446), makeStep(S::Back, 1, 2, 694), makeStep(S::Came, 1, 1, 850),
         makeStep(S::Embedded, 0, 1, 591), makeStep(S::RefusedPick, 0, 2, 263), makeStep(S::Deliver, 0, 2, 695),
         makeStep(S::Back, 0, 2, 128), makeStep(S::Came, 0, 3, 641), makeStep(S::Back, 0, 3, 898),
         makeStep(S::Acknowledge, 1, 3, 188), makeStep(S::Quiet, 0, 2, 604)},
        makeArchives(false, true, 1000, 1000, 1000));
    row("an alarm comes, goes and leaves once both halves are acknowledged", 1,
        {makeStep(S::Came, 0, 2, 5), makeStep(S::Quiet), makeStep(S::Went, 0, 1, 0), makeStep(S::Quiet),
         makeStep(S::Acknowledge, 0, 1, 0), makeStep(S::Acknowledge, 0, 1, 0)});

    // What one screen asks leaves what the other shows as it is: a list beside the rules,
    // a list beside the rules while a system of the list is lost and back (both ways), two
    // lists, two History queries.
    const QList<Step> standing{makeStep(S::Came, 0, 1, 0), makeStep(S::Came, 0, 1, 3), makeStep(S::Came, 0, 2, 1),
                               makeStep(S::Came, 0, 2, 2), makeStep(S::Came, 0, 3, 0), makeStep(S::Came, 0, 3, 1),
                               makeStep(S::Quiet)};
    bothWays("a list beside the rules", standing + QList<Step>{makeStep(S::ConnectDps, 0, 1, 0), makeStep(S::Quiet),
                                                               makeStep(S::Came, 0, 3, 6), makeStep(S::Came, 0, 2, 4)});
    bothWays("a list beside the rules while a system of the list is lost and back",
             standing + QList<Step>{makeStep(S::ConnectDps, 0, 1, 0), makeStep(S::Quiet), makeStep(S::Lose, 0, 2),
                                    makeStep(S::Quiet), makeStep(S::Came, 0, 2, 5), makeStep(S::Back, 0, 2)});
    bothWays("the rules beside a list while a system of the list is lost and back",
             standing + QList<Step>{makeStep(S::ConnectDps, 1, 1, 3), makeStep(S::Quiet), makeStep(S::Lose, 0, 3),
                                    makeStep(S::Quiet), makeStep(S::Back, 0, 3)});
    bothWays("two lists", standing + QList<Step>{makeStep(S::ConnectDps, 0, 1, 0), makeStep(S::Quiet),
                                                 makeStep(S::ConnectDps, 1, 1, 3), makeStep(S::Quiet),
                                                 makeStep(S::DisconnectDps, 1, 1)});
    bothWays("two screens in History", standing + QList<Step>{makeStep(S::History, 0, 1, 3), makeStep(S::Quiet),
                                                              makeStep(S::History, 1, 1, 5), makeStep(S::Quiet),
                                                              makeStep(S::History, 0, 1, 1)});
    bothWays("a screen leaving the list both screens show keeps the other on it",
             standing + QList<Step>{makeStep(S::ConnectDps, 0, 1, 0), makeStep(S::ConnectDps, 1, 1, 0),
                                    makeStep(S::Quiet), makeStep(S::DisconnectDps, 0, 1)});
    bothWays("a deactivated screen's list leaves another screen's list alone",
             standing + QList<Step>{makeStep(S::ConnectDps, 0, 1, 0), makeStep(S::ConnectDps, 1, 1, 1),
                                    makeStep(S::Deactivate, 1, 1), makeStep(S::Quiet)});
    // Found by earlier campaigns.
    bothWays("an embedded filter beside another screen's list keeps both",
             {makeStep(S::ConnectDps, 1, 2, 638), makeStep(S::Embedded, 0, 3, 928)});
    bothWays("another screen's Systems menu leaves a screen's list as it is",
             {makeStep(S::FixedNames, 0, 2, 593), makeStep(S::Menu, 1, 1, 745)});
    bothWays("a screen activated beside another screen's list leaves it as it is",
             {makeStep(S::Deactivate, 0, 3, 505), makeStep(S::FixedNames, 1, 3, 647), makeStep(S::Activate, 0, 1, 130)});
    bothWays("a refused History selection stays marked beside another screen's list",
             {makeStep(S::ConnectDps, 1, 2, 638), makeStep(S::History, 0, 3, 90)});
    bothWays("two screens in History show their own queries",
             {makeStep(S::History, 1, 1, 963), makeStep(S::Came, 1, 1, 559), makeStep(S::History, 0, 3, 777),
              makeStep(S::DisconnectDps, 0, 3, 232)});
    bothWays("a deactivated screen gets no system back when another screen's list ends",
             {makeStep(S::FixedNames, 1, 3, 353), makeStep(S::Deactivate, 0, 2, 594), makeStep(S::Embedded, 1, 3, 191)});
    bothWays("lists of screens of two models stay with their screens",
             {makeStep(S::Came, 1, 1, 163), makeStep(S::Embedded, 1, 1, 827), makeStep(S::Came, 0, 2, 747),
              makeStep(S::ConnectDps, 1, 3, 937), makeStep(S::FixedNames, 0, 2, 675), makeStep(S::Embedded, 1, 2, 840),
              makeStep(S::Embedded, 1, 1, 956)});
    bothWays("tiles of a screen whose embedded filter gives it a model of its own count its rows",
             {makeStep(S::Menu, 1, 2, 904), makeStep(S::Came, 0, 2, 525), makeStep(S::Embedded, 0, 2, 370),
              makeStep(S::Quiet, 0, 1, 869), makeStep(S::Embedded, 1, 2, 199)});
    bothWays("a History query of one screen leaves the other screen in History as it is",
             {makeStep(S::Embedded, 1, 3, 74), makeStep(S::Embedded, 0, 3, 875), makeStep(S::History, 0, 2, 168),
              makeStep(S::History, 1, 2, 599), makeStep(S::Quiet, 0, 2, 56), makeStep(S::FixedNames, 1, 3, 313),
              makeStep(S::ConnectDps, 1, 2, 855)});
    // A screen on a list whose source served its model nothing of it, on a busy machine.
    bothWays("a list after History, deactivation, embedded filters and a lost system is served",
             {makeStep(S::History, 1, 2, 439), makeStep(S::Embedded, 0, 1, 624), makeStep(S::Deactivate, 1, 1, 277),
              makeStep(S::Deliver, 0, 3, 885), makeStep(S::FixedNames, 0, 2, 930), makeStep(S::Went, 0, 1, 937),
              makeStep(S::Went, 1, 3, 236), makeStep(S::FixedNames, 0, 1, 557), makeStep(S::Deactivate, 0, 1, 970),
              makeStep(S::Acknowledge, 1, 1, 65), makeStep(S::Came, 0, 1, 525), makeStep(S::Embedded, 1, 1, 205),
              makeStep(S::Apply, 0, 2, 72), makeStep(S::TimedPause, 1, 2, 488), makeStep(S::Acknowledge, 0, 1, 900),
              makeStep(S::Pause, 1, 3, 178), makeStep(S::QuickFilter, 1, 2, 639), makeStep(S::Quiet, 1, 2, 905),
              makeStep(S::Apply, 1, 3, 9), makeStep(S::Quiet, 0, 2, 611), makeStep(S::Resume, 1, 2, 170),
              makeStep(S::Went, 1, 1, 698), makeStep(S::Deliver, 1, 1, 91), makeStep(S::History, 1, 3, 702),
              makeStep(S::Acknowledge, 1, 3, 22), makeStep(S::Quiet, 0, 1, 736), makeStep(S::Pause, 1, 3, 332),
              makeStep(S::Group, 1, 2, 671), makeStep(S::Activate, 0, 3, 549), makeStep(S::Quiet, 1, 2, 490),
              makeStep(S::Lose, 0, 2, 249), makeStep(S::ConnectDps, 0, 3, 865), makeStep(S::Apply, 0, 2, 773),
              makeStep(S::Back, 0, 3, 88), makeStep(S::Pause, 1, 2, 992), makeStep(S::Back, 0, 2, 282),
              makeStep(S::ConnectDps, 1, 2, 183), makeStep(S::Came, 0, 2, 154), makeStep(S::FixedNames, 1, 2, 84),
              makeStep(S::History, 1, 2, 182), makeStep(S::Came, 1, 3, 50), makeStep(S::Group, 0, 3, 125),
              makeStep(S::Went, 0, 3, 985), makeStep(S::Went, 1, 1, 879), makeStep(S::Came, 1, 2, 773),
              makeStep(S::Activate, 1, 3, 795)});
    // Screen 1 takes [Sys2:pump2] while Sys2 is lost, and every try is refused at the
    // return; then screen 0's Apply asks the source for its own list, [tank1, Sys3:pump3],
    // and their model's request renews the list part of screen 1 as well.
    row("a list part renewed by another screen's request of the model", 2,
        {makeStep(S::Came, 0, 2, 560), makeStep(S::Lose, 1, 3, 349), makeStep(S::ConnectDps, 1, 1, 777),
         makeStep(S::Lose, 1, 2, 444), makeStep(S::RefusedList, 0, 1, 662), makeStep(S::RefusedBack, 1, 2, 678),
         makeStep(S::Apply, 0, 1, 757)},
        makeArchives(false, false, 6, 1000, 1000));
    // Screen 0 takes [Sys2:pump2] while Sys2 and Sys3 are lost (nothing is asked of the
    // platform); Sys2's return has every try refused, and Sys3 comes back after it.
    row("a list taken while its system is lost, every try refused at the return, another system back after", 2,
        {makeStep(S::Came, 1, 2, 970), makeStep(S::Lose, 0, 3, 630), makeStep(S::Lose, 1, 2, 177),
         makeStep(S::RefusedList, 0, 1, 273), makeStep(S::RefusedBack, 0, 2, 314), makeStep(S::Back, 1, 3, 751)},
        makeArchives(false, false, 2, 1000, 1000));
}

void ScreenCampaignTest::sequences()
{
    QFETCH(int, screens);
    QFETCH(bool, twoModels);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QList<Step> steps = sequenceSteps().value(tag);
    QVERIFY(!steps.isEmpty());
    const Archives archives = sequenceArchives().value(tag);
    Campaign campaign(screens, twoModels, archives);
    int failedAt = -1;
    const QStringList faults = campaign.run(steps, failedAt);
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("fails after step %1 of %2:\n  %3\nsteps:\n%4")
                                              .arg(failedAt).arg(steps.size())
                                              .arg(faults.join(QStringLiteral("\n  ")), report(steps, archives))));
}

void ScreenCampaignTest::campaign_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("screens");
    QTest::addColumn<bool>("twoModels");
    QTest::addColumn<QString>("excluded");
    const auto row = [](quint32 seed, int steps, int screens, bool twoModels, const QString& excluded) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1, %2 screen%3%4")
                                     .arg(seed).arg(screens).arg(screens > 1 ? "s" : "")
                                     .arg(twoModels ? QStringLiteral(", two models") : QString())))
            << seed << steps << screens << twoModels << excluded;
    };
    if (qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_SEED")) {
        const quint32 first = qEnvironmentVariable("SCREEN_CAMPAIGN_SEED").toUInt();
        const int seeds = qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_SEEDS") ? qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_SEEDS") : 1;
        const int steps = qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_STEPS") ? qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_STEPS") : 2000;
        const int screens = qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_SCREENS");
        const int models = qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_MODELS");
        const QString excluded = qEnvironmentVariable("SCREEN_CAMPAIGN_EXCLUDE");
        for (int seed = 0; seed < seeds; ++seed) {
            if (screens == 0 || screens == 1)
                row(first + quint32(seed), steps, 1, false, excluded);
            if (screens == 0 || screens == 2) {
                for (int count : {1, 2}) {
                    if (models == 0 || models == count)
                        row(first + quint32(seed), steps, 2, count == 2, excluded);
                }
            }
        }
        return;
    }
    const int steps = qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_STEPS") ? qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_STEPS") : 250;
    row(20260301u, steps, 1, false, QString());
    row(4242u, steps, 2, false, QString());
    row(4243u, steps, 2, true, QString());
}

void ScreenCampaignTest::campaign()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(int, screens);
    QFETCH(bool, twoModels);
    QFETCH(QString, excluded);
    const QList<Step> list = generate(seed, steps, screens, kindsNamed(excluded));
    const Archives archives = Archives::ofSeed(seed);
    Campaign campaign(screens, twoModels, archives);
    int failedAt = -1;
    QStringList faults = campaign.run(list, failedAt);
    if (faults.isEmpty())
        return;
    const int seconds = qEnvironmentVariableIsSet("SCREEN_CAMPAIGN_SHRINK") ? qEnvironmentVariableIntValue("SCREEN_CAMPAIGN_SHRINK") : 120;
    const QList<Step> shortest = CampaignSupport::shrink(campaign, list.mid(0, failedAt + 1), faults, seconds);
    qWarning().noquote() << QStringLiteral("seed %1 (%2 screens%3) fails after step %4 of %5; shortest failing list (%6 steps):\n%7\nfaults:\n  %8")
                                .arg(seed).arg(screens).arg(twoModels ? QStringLiteral(", two models") : QString())
                                .arg(failedAt).arg(steps).arg(shortest.size())
                                .arg(report(shortest, archives), faults.join(QStringLiteral("\n  ")));
    QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(faults.first())));
}

QTEST_MAIN(ScreenCampaignTest)
#include "tst_screencampaign.moc"
