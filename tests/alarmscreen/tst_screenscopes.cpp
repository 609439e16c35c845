#include "ScreenFixture.h"

#include "TableWatch.h"

#include "AlarmSourceOnline.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "AlertPlayer.h"
#include "Constants.h"
#include "Sim.h"
#include "SourceAndFiltersUi.h"
#include "SysConnectMonitor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QToolButton>
#include <QLabel>
#include <QThreadPool>
#include <QEvent>
#include <QtTest>

#include <memory>

namespace {
// Three systems with 8 standing alarms: p1 and p2 in the own system, q1 and q2 in Sys2,
// r1 and r2 in Sys3. Two screen configurations that differ only in a setting of the
// alarm model: their screens have models of their own, on one live source.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"},
                {"number": 3, "name": "Sys3"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool", "b": "bool"}},
    "dps": [{"name": "ScopeCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["*"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "SystemName", "title": "System"},
                                {"id": "Priority", "title": "Prio"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true}}}},
            {"name": "PartnerCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"notifyPartner": true, "AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["*"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "SystemName", "title": "System"},
                                {"id": "Priority", "title": "Prio"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"},
            {"name": "q1", "type": "Plant", "system": "Sys2"}, {"name": "q2", "type": "Plant", "system": "Sys2"},
            {"name": "r1", "type": "Plant", "system": "Sys3"}, {"name": "r2", "type": "Plant", "system": "Sys3"}],
    "alerts": [{"dpe": "p1.a", "came": -800, "attributes": {"_text": "p1 a", "_prior": 90, "_value": true}},
               {"dpe": "p1.b", "came": -700, "attributes": {"_text": "p1 b", "_prior": 60, "_value": true}},
               {"dpe": "p2.a", "came": -600, "attributes": {"_text": "p2 a", "_prior": 50, "_value": true}},
               {"dpe": "Sys2:q1.a", "came": -500, "attributes": {"_text": "q1 a", "_prior": 80, "_value": true}},
               {"dpe": "Sys2:q1.b", "came": -400, "attributes": {"_text": "q1 b", "_prior": 70, "_value": true}},
               {"dpe": "Sys2:q2.a", "came": -300, "attributes": {"_text": "q2 a", "_prior": 40, "_value": true}},
               {"dpe": "Sys3:r1.a", "came": -200, "attributes": {"_text": "r1 a", "_prior": 75, "_value": true}},
               {"dpe": "Sys3:r2.a", "came": -100, "attributes": {"_text": "r2 a", "_prior": 65, "_value": true}}]
})";

const QStringList All{"p1 a", "p1 b", "p2 a", "q1 a", "q1 b", "q2 a", "r1 a", "r2 a"};
const QStringList AllSystems{"Sys1", "Sys2", "Sys3"};
// A list of all three systems and its alarms.
const QStringList ThreeSystemList{"p1", "Sys2:q1", "Sys3:r1"};
const QStringList OnThreeSystemList{"p1 a", "p1 b", "q1 a", "q1 b", "r1 a"};

// What a screen was asked for and should show.
struct Scope
{
    QStringList rows;
    // The data point list asked for; none for the automatic rules.
    QStringList list;
    // The systems counted as connected.
    QStringList systems;
    // The screen's label of the systems it is connected to.
    QString label;
    // The panel marks its selection as not applied: a part of the list is not served.
    bool marked = false;
};

Scope rules(const QStringList& rows = All, const QString& label = QStringLiteral("Connected to 3 systems"),
            const QStringList& systems = AllSystems)
{
    return Scope{rows, QStringList(), systems, label};
}

Scope onList(const QStringList& list, const QStringList& rows, bool marked = false)
{
    return Scope{rows, list, QStringList(), QStringLiteral("Not connected"), marked};
}

// Read access to the live source of a model.
struct ModelAccess : AlarmsModel
{
    static const AbstractAlarmSource* source(const AlarmsModel& model)
    {
        return (model.*(&ModelAccess::m_source)).data();
    }
};

// Runs a call when the event loop delivers the event posted to it, outside whatever
// posted it.
class PostedCall : public QObject
{
public:
    explicit PostedCall(std::function<void()> call) : m_call(std::move(call)) {}
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_call();
        return true;
    }

private:
    std::function<void()> m_call;
};

// New alarms (element, text) that come for one test and are closed when it ends,
// also when it fails.
class NewAlerts
{
public:
    explicit NewAlerts(const QList<QPair<QString, QString>>& alerts) : m_alerts(alerts) {}
    ~NewAlerts()
    {
        QString ignored;
        for (const auto& alert : qAsConst(m_alerts))
            ScreenFixture::closeAlert(alert.first, ignored);
    }
    NewAlerts(const NewAlerts&) = delete;
    NewAlerts& operator=(const NewAlerts&) = delete;

    // Lets every alarm come, with priority 66; false with the reason at the first that
    // cannot.
    bool come(QString& error) const
    {
        int index = 0;
        for (const auto& alert : m_alerts) {
            if (!AlertPlayer::came(alert.first, {{"_text", alert.second}, {"_prior", 66}, {"_value", true}},
                                   QDateTime::currentDateTime(), index, error))
                return false;
        }
        return true;
    }

private:
    const QList<QPair<QString, QString>> m_alerts;
};
} // namespace

// Two screens in one panel, each asked for its own scope, as the panel's scripts ask:
// what one screen asks never changes what the other shows. A list beside the automatic
// rules, a system lost and back beside a list (either screen on the list), two
// different lists and one list left by one of two screens, two History queries. After
// every step the rows, the footer, the panel's mark, the list the view is on, the
// connected systems and the History claims (stored filter, panel texts) of both
// screens agree with what each asked. Each sequence runs with both screens on one alarm
// model and on two models of one live source (configurations that differ only in the
// model's notifyPartner).
class ScreenScopesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void listBesideRules_data();
    void listBesideRules();
    void lostSystemBesideList_data();
    void lostSystemBesideList();
    void twoLists_data();
    void twoLists();
    void twoHistoryQueries_data();
    void twoHistoryQueries();
    void countsOfOwnScopeOnly_data();
    void countsOfOwnScopeOnly();
    void refusedPartRenewal_data();
    void refusedPartRenewal();
    void refusedSystemPickKeepsTheList();
    void refusedReturn_data();
    void refusedReturn();
    void requestRightAfterTheReturnIsNew();
    void unknownNameInList();
    void noRenewalWhileDown();
    void unreadableConfigurationTellsNothing();
    void alarmsAnnouncedWhenTheScopeWidens();
    void alarmsAnnouncedBackFromHistory_data();
    void alarmsAnnouncedBackFromHistory();

private:
    // The rows of each function: one model for both screens, two models on one source.
    static void addModelRows();
    // Places the two screens, the second one on the row's configuration, both on the
    // rules with every alarm.
    void placeScreens();
    static AlarmsProxyModel* proxy(const ScreenFixture& screen)
    {
        return qobject_cast<AlarmsProxyModel*>(screen.model());
    }
    static bool marked(const ScreenFixture& screen)
    {
        return !screen.child<QLabel>("labelFilterModified")->isHidden();
    }
    static QString panelText(const ScreenFixture& screen, const char* name)
    {
        const QAbstractButton* button = screen.child<QAbstractButton>(name);
        return button ? button->text() : screen.child<QLabel>(name)->text();
    }
    static QStringList texts(const ScreenFixture& screen) { return screen.alarmTexts(QStringLiteral("Text")); }
    // Waits until the screen shows the scope's rows, counts them in its footer and its
    // connected systems; then the list it is on, the filter it stored, the panel's mark
    // and the screen's label of its systems must agree with the scope, and the platform
    // be idle. An empty text when all holds.
    static QString shows(ScreenFixture& screen, const Scope& scope);
    // Waits until the screen shows the rows of its History query; then the stored
    // filter, the panel's texts and the footer must be those of the query.
    static QString showsHistory(ScreenFixture& screen, const QDateTime& from, const QDateTime& to,
                                const QStringList& systems, const QStringList& rows);
    // A system lost or back, as both panels pass it on (ScreenFixture::changeSystem).
    QString change(const QString& system, unsigned int number, bool connected)
    {
        QList<ScreenFixture*> screens{m_first.get(), m_second.get()};
        screens.removeAll(nullptr);
        return ScreenFixture::changeSystem(screens, system, number, connected);
    }
    // Every total the screen reported since the last call (rowCountsChanged and the
    // statistics of its tiles) above the bound, as "<event> <total>".
    static QStringList totalsAbove(ScreenFixture& screen, int bound);
    // The operator picks Live or History on the panel's source selector and presses Apply.
    static void applyFromPanel(ScreenFixture& screen, bool history);
    // The screen's script queries the History of Sys3 over the hour before the project
    // was set up (alarms that other tests raised later are not read): an empty text once
    // the screen shows its two alarms, or the fault.
    QString queryHistoryOfSys3(ScreenFixture& screen);

    std::unique_ptr<ScreenFixture> m_first;
    std::unique_ptr<ScreenFixture> m_second;
    // The whole second when the project was set up, after its alarms came.
    QDateTime m_setUp;
};

void ScreenScopesTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    const QDateTime now = QDateTime::currentDateTime();
    m_setUp = now.addMSecs(-now.time().msec());
}

void ScreenScopesTest::cleanup()
{
    // A test that stopped half-way leaves no system lost for the next one.
    if (m_first)
        m_first->reconnectLostSystems(3);
    m_second.reset();
    m_first.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QVERIFY(sim::waitForIdle());
}

void ScreenScopesTest::addModelRows()
{
    QTest::addColumn<QString>("secondConfig");
    QTest::newRow("one model") << "ScopeCfg";
    QTest::newRow("two models on one source") << "PartnerCfg";
}

void ScreenScopesTest::placeScreens()
{
    QFETCH(QString, secondConfig);
    m_first = ScreenFixture::placeShowing(QStringLiteral("ScopeCfg"), All.size(), 100);
    m_second = ScreenFixture::placeShowing(secondConfig, All.size(), 100);
    QVERIFY(m_first && m_second);
    QCOMPARE(shows(*m_first, rules()), QString());
    QCOMPARE(shows(*m_second, rules()), QString());
    // One model for both screens, or a model each on one live source.
    const QSharedPointer<AlarmsModel> first = proxy(*m_first)->getAlarmsModel();
    const QSharedPointer<AlarmsModel> second = proxy(*m_second)->getAlarmsModel();
    QCOMPARE(first == second, secondConfig == QLatin1String("ScopeCfg"));
    QVERIFY(ModelAccess::source(*first));
    QCOMPARE(ModelAccess::source(*first), ModelAccess::source(*second));
}

QString ScreenScopesTest::shows(ScreenFixture& screen, const Scope& scope)
{
    const QString footer = QStringLiteral("Displaying %1 of %1 alarms").arg(scope.rows.size());
    // The panel's mark follows the rows once the view hears what of its list is served,
    // which may come after the rows in the same burst of events.
    if (!ScreenFixture::waitFor([&] {
            return texts(screen) == scope.rows && screen.call(QStringLiteral("getFooterText")) == QVariant(footer) &&
                   screen.call(QStringLiteral("getConnectedSystems")) == QVariant(scope.systems) &&
                   marked(screen) == scope.marked;
        }) ||
        !sim::waitForIdle())
        return QStringLiteral("shows %1 (%2), connected [%3]")
            .arg(texts(screen).join(QLatin1Char(',')), screen.call(QStringLiteral("getFooterText")).toString(),
                 screen.call(QStringLiteral("getConnectedSystems")).toStringList().join(QLatin1Char(',')));
    const AlarmsProxyModel* view = proxy(screen);
    const SourceAndFilter stored = view->getStructuredFilter();
    QStringList faults;
    if (texts(screen) != scope.rows)
        faults << QStringLiteral("shows %1 once settled").arg(texts(screen).join(QLatin1Char(',')));
    if (view->getSourceMode() != Constants::Online)
        faults << QStringLiteral("not live");
    if (view->isConnectedToDps() != !scope.list.isEmpty() || view->getConnectedDpNames() != scope.list)
        faults << QStringLiteral("on the list [%1] (%2)")
                      .arg(view->getConnectedDpNames().join(QLatin1Char(',')))
                      .arg(view->isConnectedToDps());
    if (stored.useDpList != !scope.list.isEmpty() || (stored.useDpList && stored.dpNames != scope.list))
        faults << QStringLiteral("the stored filter claims the list [%1] (%2)")
                      .arg(stored.dpNames.join(QLatin1Char(',')))
                      .arg(stored.useDpList);
    if (marked(screen) != scope.marked)
        faults << QStringLiteral("the panel %1 its selection not applied").arg(scope.marked ? "does not mark" : "marks");
    const QString label = screen.child<QLabel>("connectedSystemsLabel")->text();
    if (label != scope.label)
        faults << QStringLiteral("the screen says \"%1\"").arg(label);
    return faults.join(QLatin1String("; "));
}

QString ScreenScopesTest::showsHistory(ScreenFixture& screen, const QDateTime& from, const QDateTime& to,
                                       const QStringList& systems, const QStringList& rows)
{
    const QString footer = QStringLiteral("Displaying %1 of %1 alarms").arg(rows.size());
    if (!ScreenFixture::waitFor([&] {
            return texts(screen) == rows && screen.call(QStringLiteral("getFooterText")) == QVariant(footer) &&
                   screen.widget()->property("sourceState").toInt() == int(Constants::QueryFinished);
        }) ||
        !sim::waitForIdle())
        return QStringLiteral("shows %1 (%2)").arg(texts(screen).join(QLatin1Char(',')),
                                                  screen.call(QStringLiteral("getFooterText")).toString());
    const SourceAndFilter stored = proxy(screen)->getStructuredFilter();
    QStringList faults;
    if (texts(screen) != rows)
        faults << QStringLiteral("shows %1 once settled").arg(texts(screen).join(QLatin1Char(',')));
    if (stored.sourceMode == Constants::Online || stored.systems != systems ||
        stored.timeRange.getStartTime() != from || stored.timeRange.getEndTime() != to)
        faults << QStringLiteral("the stored filter claims %1 from %2 to %3 of [%4]")
                      .arg(int(stored.sourceMode))
                      .arg(stored.timeRange.getStartTime().toString(Qt::ISODate),
                           stored.timeRange.getEndTime().toString(Qt::ISODate), stored.systems.join(QLatin1Char(',')));
    // The panel's text: "<time range> | Systems n / 3 | Matching: m / Total read: m".
    const QString panel = QStringLiteral("%1 | %2 | %3").arg(panelText(screen, "buttonTimeRange"),
                                                            panelText(screen, "buttonSystems"),
                                                            panelText(screen, "labelQueryCounts"));
    const QString asked = QStringLiteral("%1 | Systems %2 / 3 | Matching: %3 / Total read: %3")
                              .arg(stored.timeRange.getDescription())
                              .arg(systems.size())
                              .arg(rows.size());
    if (panel != asked)
        faults << QStringLiteral("the panel says \"%1\", not \"%2\"").arg(panel, asked);
    if (marked(screen))
        faults << QStringLiteral("the panel marks its selection not applied");
    return faults.join(QLatin1String("; "));
}

void ScreenScopesTest::listBesideRules_data()
{
    addModelRows();
}

void ScreenScopesTest::listBesideRules()
{
    placeScreens();
    TableWatch second(*m_second);

    // A takes a list; B stays on the rules with every row and system.
    const QStringList list{"p1", "Sys2:q1"};
    QString error;
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {list}, error), QVariant(true));
    QCOMPARE(shows(*m_first, onList(list, {"p1 a", "p1 b", "q1 a", "q1 b"})), QString());
    QCOMPARE(shows(*m_second, rules()), QString());
    QCOMPARE(second.removed(), QStringList());
    QCOMPARE(second.announced(), QStringList());

    // New alarms of B's systems off A's list show on B only.
    const NewAlerts newAlerts({{QStringLiteral("Sys3:r2.b"), QStringLiteral("r2 new")},
                               {QStringLiteral("p2.b"), QStringLiteral("p2 new")}});
    QVERIFY2(newAlerts.come(error), qPrintable(error));
    const QStringList withNew{"p1 a", "p1 b", "p2 a", "p2 new", "q1 a", "q1 b", "q2 a", "r1 a", "r2 a", "r2 new"};
    QCOMPARE(shows(*m_second, rules(withNew)), QString());
    QCOMPARE(shows(*m_first, onList(list, {"p1 a", "p1 b", "q1 a", "q1 b"})), QString());
    QCOMPARE(second.announced(), QStringList({"p2 new", "r2 new"}));
}

void ScreenScopesTest::lostSystemBesideList_data()
{
    QTest::addColumn<QString>("secondConfig");
    QTest::addColumn<bool>("firstOnList");
    QTest::newRow("A on a list, one model") << "ScopeCfg" << true;
    QTest::newRow("B on a list, one model") << "ScopeCfg" << false;
    QTest::newRow("A on a list, two models on one source") << "PartnerCfg" << true;
    QTest::newRow("B on a list, two models on one source") << "PartnerCfg" << false;
}

void ScreenScopesTest::lostSystemBesideList()
{
    QFETCH(bool, firstOnList);
    placeScreens();
    ScreenFixture& list = firstOnList ? *m_first : *m_second;
    ScreenFixture& other = firstOnList ? *m_second : *m_first;
    QString error;
    QCOMPARE(list.call(QStringLiteral("connectDps"), {ThreeSystemList}, error), QVariant(true));
    QCOMPARE(shows(list, onList(ThreeSystemList, OnThreeSystemList)), QString());
    TableWatch listTable(list);
    TableWatch otherTable(other);

    // Sys2 lost: each screen keeps what it shows of the other systems, the list's screen
    // nothing off its list, and its panel marks the list's Sys2 part as not served; the
    // screen on the rules still wants Sys2, which it cannot reach and does not count.
    QCOMPARE(change(QStringLiteral("Sys2"), 2, false), QString());
    QCOMPARE(shows(list, onList(ThreeSystemList, {"p1 a", "p1 b", "r1 a"}, true)), QString());
    QCOMPARE(shows(other, rules({"p1 a", "p1 b", "p2 a", "r1 a", "r2 a"}, QStringLiteral("Connected to 2 systems"),
                                {"Sys1", "Sys3"})),
             QString());

    // Sys2 back: the source renews the list's part of Sys2, the other screen takes Sys2
    // whole; only the alarms of Sys2 come again.
    QCOMPARE(change(QStringLiteral("Sys2"), 2, true), QString());
    QCOMPARE(shows(list, onList(ThreeSystemList, OnThreeSystemList)), QString());
    QCOMPARE(shows(other, rules()), QString());
    QCOMPARE(listTable.removed(), QStringList({"q1 a", "q1 b"}));
    QCOMPARE(listTable.announced(), QStringList({"q1 a", "q1 b"}));
    QCOMPARE(otherTable.removed(), QStringList({"q1 a", "q1 b", "q2 a"}));
    QCOMPARE(otherTable.announced(), QStringList({"q1 a", "q1 b", "q2 a"}));
}

void ScreenScopesTest::twoLists_data()
{
    addModelRows();
}

void ScreenScopesTest::twoLists()
{
    placeScreens();
    QString error;
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {ThreeSystemList}, error), QVariant(true));
    QCOMPARE(shows(*m_first, onList(ThreeSystemList, OnThreeSystemList)), QString());
    TableWatch first(*m_first);

    // B's other list leaves A's list, rows and panel as they were.
    const QStringList otherList{"p2", "Sys3:r2"};
    QCOMPARE(m_second->call(QStringLiteral("connectDps"), {otherList}, error), QVariant(true));
    QCOMPARE(shows(*m_second, onList(otherList, {"p2 a", "r2 a"})), QString());
    QCOMPARE(shows(*m_first, onList(ThreeSystemList, OnThreeSystemList)), QString());
    QCOMPARE(first.removed(), QStringList());
    QCOMPARE(first.announced(), QStringList());

    // B takes A's list too, then A leaves it: B keeps the list and its rows.
    QCOMPARE(m_second->call(QStringLiteral("connectDps"), {ThreeSystemList}, error), QVariant(true));
    QCOMPARE(shows(*m_second, onList(ThreeSystemList, OnThreeSystemList)), QString());
    TableWatch second(*m_second);
    QCOMPARE(m_first->call(QStringLiteral("disconnectDps"), {}, error), QVariant(true));
    QCOMPARE(shows(*m_first, rules()), QString());
    QCOMPARE(shows(*m_second, onList(ThreeSystemList, OnThreeSystemList)), QString());
    QCOMPARE(second.removed(), QStringList());
    QCOMPARE(second.announced(), QStringList());
}

void ScreenScopesTest::twoHistoryQueries_data()
{
    addModelRows();
}

void ScreenScopesTest::twoHistoryQueries()
{
    placeScreens();
    for (ScreenFixture* screen : {m_first.get(), m_second.get()})
        screen->call(QStringLiteral("enableWarningPopup"), {false});
    const auto query = [](ScreenFixture& screen, const QDateTime& from, const QDateTime& to,
                          const QStringList& systems) {
        QString error;
        return screen.call(QStringLiteral("queryArchived"), {from, to, systems}, error) == QVariant(QString()) &&
               error.isEmpty();
    };
    // The ranges end when the project was set up: alarms that other tests raised later
    // are not read.
    const QDateTime wideFrom(QDate(2000, 1, 1), QTime(0, 0));
    const QDateTime wideTo = m_setUp;
    const QDateTime lastFrom = m_setUp.addSecs(-3600);
    const QDateTime lastTo = m_setUp;
    const QStringList ofSys1{"p1 a", "p1 b", "p2 a"};
    const QStringList ofSys2And3{"q1 a", "q1 b", "q2 a", "r1 a", "r2 a"};

    // A reads Sys1 over decades, B Sys2 and Sys3 over the last hour: each shows its
    // own query's rows under its own panel texts.
    QVERIFY(query(*m_first, wideFrom, wideTo, {"Sys1"}));
    QCOMPARE(showsHistory(*m_first, wideFrom, wideTo, {"Sys1"}, ofSys1), QString());
    QVERIFY(query(*m_second, lastFrom, lastTo, {"Sys2", "Sys3"}));
    QCOMPARE(showsHistory(*m_second, lastFrom, lastTo, {"Sys2", "Sys3"}, ofSys2And3), QString());
    QCOMPARE(showsHistory(*m_first, wideFrom, wideTo, {"Sys1"}, ofSys1), QString());

    // A's next query leaves B as it was.
    TableWatch second(*m_second);
    QVERIFY(query(*m_first, wideFrom, wideTo, {"Sys1", "Sys3"}));
    QCOMPARE(showsHistory(*m_first, wideFrom, wideTo, {"Sys1", "Sys3"}, {"p1 a", "p1 b", "p2 a", "r1 a", "r2 a"}),
             QString());
    QCOMPARE(showsHistory(*m_second, lastFrom, lastTo, {"Sys2", "Sys3"}, ofSys2And3), QString());
    QCOMPARE(second.removed(), QStringList());
}

QStringList ScreenScopesTest::totalsAbove(ScreenFixture& screen, int bound)
{
    QStringList above;
    for (const ScreenFixture::Event& event : screen.takeEvents()) {
        int total = -1;
        if (event.name == QLatin1String("rowCountsChanged"))
            total = event.args.value(QStringLiteral("iTotal")).toInt();
        else if (event.name == QLatin1String("filterStatisticsChanged"))
            total = event.args.value(QStringLiteral("mContent")).toMap().value(QStringLiteral("%{total}"), -1).toInt();
        if (total > bound)
            above << QStringLiteral("%1 %2").arg(event.name).arg(total);
    }
    return above;
}

QString ScreenScopesTest::queryHistoryOfSys3(ScreenFixture& screen)
{
    screen.call(QStringLiteral("enableWarningPopup"), {false});
    const QDateTime from = m_setUp.addSecs(-3600);
    QString error;
    const QVariant result = screen.call(QStringLiteral("queryArchived"), {from, m_setUp, QStringList{"Sys3"}}, error);
    if (result != QVariant(QString()) || !error.isEmpty())
        return QStringLiteral("the query was refused: %1 %2").arg(result.toString(), error);
    return showsHistory(screen, from, m_setUp, {"Sys3"}, {"r1 a", "r2 a"});
}

void ScreenScopesTest::applyFromPanel(ScreenFixture& screen, bool history)
{
    QComboBox* mode = screen.child<QComboBox>("comboBoxSourceMode");
    QToolButton* apply = screen.child<QToolButton>("buttonApply");
    QVERIFY(mode && apply);
    if (mode->currentIndex() != (history ? 1 : 0))
        QTest::keyClick(mode, history ? Qt::Key_Down : Qt::Key_Up);
    QTest::mouseClick(apply, Qt::LeftButton);
}

void ScreenScopesTest::countsOfOwnScopeOnly_data()
{
    addModelRows();
}

void ScreenScopesTest::countsOfOwnScopeOnly()
{
    placeScreens();
    QString error;

    // A in History of Sys3 (2 rows), B on the rules (8 rows). A's script takes a list: A
    // goes live for the list alone, and reports no count of B's alarms on the way.
    QCOMPARE(queryHistoryOfSys3(*m_first), QString());
    m_first->takeEvents();
    const QStringList list{"p1"};
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {list}, error), QVariant(true));
    QCOMPARE(shows(*m_first, onList(list, {"p1 a", "p1 b"})), QString());
    QCOMPARE(totalsAbove(*m_first, 2), QStringList());
    QCOMPARE(shows(*m_second, rules()), QString());

    // Through the panel: A on a list of 4 rows goes to History and back to live alarms
    // with Apply; no count above its scope on either way.
    const QStringList four{"p1", "Sys2:q1"};
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {four}, error), QVariant(true));
    QCOMPARE(shows(*m_first, onList(four, {"p1 a", "p1 b", "q1 a", "q1 b"})), QString());
    m_first->takeEvents();
    applyFromPanel(*m_first, true);
    QVERIFY(ScreenFixture::waitFor(
        [this] { return m_first->widget()->property("sourceState").toInt() == int(Constants::QueryFinished); }));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(totalsAbove(*m_first, 4), QStringList());
    applyFromPanel(*m_first, false);
    QCOMPARE(shows(*m_first, onList(four, {"p1 a", "p1 b", "q1 a", "q1 b"})), QString());
    QCOMPARE(totalsAbove(*m_first, 4), QStringList());
    QCOMPARE(shows(*m_second, rules()), QString());
}

void ScreenScopesTest::refusedPartRenewal_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QString>("askAgain");
    QTest::newRow("refused once: the source's next try serves it") << 1 << QString();
    QTest::newRow("refused every time: connectDps asks again") << 3 << "connectDps";
    QTest::newRow("refused every time: Apply asks again") << 3 << "apply";
}

void ScreenScopesTest::refusedPartRenewal()
{
    QFETCH(int, refusals);
    QFETCH(QString, askAgain);
    m_first = ScreenFixture::placeShowing(QStringLiteral("ScopeCfg"), All.size(), 100);
    QVERIFY(m_first);
    const QStringList list{"p1", "Sys2:q1"};
    const QStringList onIt{"p1 a", "p1 b", "q1 a", "q1 b"};
    QString error;
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {list}, error), QVariant(true));
    QCOMPARE(shows(*m_first, onList(list, onIt)), QString());

    // Sys2 lost: its part of the list ends, and the panel marks the list as not served.
    QCOMPARE(change(QStringLiteral("Sys2"), 2, false), QString());
    QCOMPARE(shows(*m_first, onList(list, {"p1 a", "p1 b"}, true)), QString());

    // Sys2 back: the platform refuses the renewal of the part, and the source's further
    // tries as many times as the row says.
    const int queries = sim::queryTexts().size();
    sim::refuseRequests(refusals);
    QCOMPARE(change(QStringLiteral("Sys2"), 2, true), QString());
    sim::refuseRequests(0);
    QCOMPARE(sim::refusedQueryTexts().size() >= refusals, true);
    if (askAgain.isEmpty()) {
        QCOMPARE(shows(*m_first, onList(list, onIt)), QString());
        return;
    }
    // Every try refused: the part is not served, and the screen says so.
    QCOMPARE(shows(*m_first, onList(list, {"p1 a", "p1 b"}, true)), QString());
    QVERIFY(!proxy(*m_first)->isListServed());
    QCOMPARE(proxy(*m_first)->getServedDpNames(), QStringList{"p1"});

    // Asked again, the part is renewed: a query is sent and its alarms come back.
    const int before = sim::queryTexts().size();
    if (askAgain == QLatin1String("connectDps"))
        QCOMPARE(m_first->call(QStringLiteral("connectDps"), {list}, error), QVariant(true));
    else
        applyFromPanel(*m_first, false);
    QVERIFY(sim::queryTexts().size() > before);
    QVERIFY(sim::queryTexts().size() > queries + refusals);
    QCOMPARE(shows(*m_first, onList(list, onIt)), QString());
}

void ScreenScopesTest::refusedSystemPickKeepsTheList()
{
    m_first = ScreenFixture::placeShowing(QStringLiteral("ScopeCfg"), All.size(), 100);
    QVERIFY(m_first);
    const QStringList list{"p1", "Sys2:q1"};
    const QStringList onIt{"p1 a", "p1 b", "q1 a", "q1 b"};
    QString error;
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {list}, error), QVariant(true));
    QCOMPARE(shows(*m_first, onList(list, onIt)), QString());

    // The platform refuses the whole system picked: the screen stays on its list, its
    // panel with it, and the view wants no system.
    sim::refuseRequests(1);
    QCOMPARE(m_first->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys3")}, error), QVariant(false));
    sim::refuseRequests(0);
    QCOMPARE(shows(*m_first, onList(list, onIt)), QString());
    QCOMPARE(proxy(*m_first)->getWantedSystems(), QStringList());
    SourceAndFiltersUi* panel = m_first->widget()->findChild<SourceAndFiltersUi*>();
    QVERIFY(panel);
    QCOMPARE(panel->getFixedDpNames(), list);

    // The next Apply keeps the list.
    applyFromPanel(*m_first, false);
    QCOMPARE(shows(*m_first, onList(list, onIt)), QString());
}

void ScreenScopesTest::refusedReturn_data()
{
    QTest::addColumn<QString>("secondConfig");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QString>("askAgain");
    // The fixture's source tries a refused renewal twice more: three tries in all.
    QTest::newRow("one screen, refused once: tried again") << QString() << 1 << QString();
    QTest::newRow("one screen, refused twice: tried again") << QString() << 2 << QString();
    QTest::newRow("one screen, every try refused: Apply asks again") << QString() << 3 << "apply";
    QTest::newRow("one screen, every try refused: connectSystem asks again") << QString() << 3 << "connectSystem";
    QTest::newRow("list beside rules, one model, refused twice") << "ScopeCfg" << 2 << QString();
    QTest::newRow("list beside rules, two models, refused twice") << "PartnerCfg" << 2 << QString();
    // Both models hold the one whole connection of Sys2 (the list's model keeps it for the
    // list): three refusals are every try of it.
    QTest::newRow("list beside rules, two models, every try refused: Apply asks again")
        << "PartnerCfg" << 3 << "apply";
}

void ScreenScopesTest::refusedReturn()
{
    QFETCH(QString, secondConfig);
    QFETCH(int, refusals);
    QFETCH(QString, askAgain);
    m_first = ScreenFixture::placeShowing(QStringLiteral("ScopeCfg"), All.size(), 100);
    QVERIFY(m_first);
    // A on a list with a part on Sys2 beside B on the rules, or B alone.
    const QStringList list{"p1", "Sys2:q1"};
    const QStringList onIt{"p1 a", "p1 b", "q1 a", "q1 b"};
    ScreenFixture* rulesScreen = m_first.get();
    QString error;
    if (!secondConfig.isEmpty()) {
        m_second = ScreenFixture::placeShowing(secondConfig, All.size(), 100);
        QVERIFY(m_second);
        QCOMPARE(m_first->call(QStringLiteral("connectDps"), {list}, error), QVariant(true));
        QCOMPARE(shows(*m_first, onList(list, onIt)), QString());
        rulesScreen = m_second.get();
    }
    QCOMPARE(shows(*rulesScreen, rules()), QString());
    const QStringList withoutSys2{"p1 a", "p1 b", "p2 a", "r1 a", "r2 a"};
    const Scope lost = rules(withoutSys2, QStringLiteral("Connected to 2 systems"), {"Sys1", "Sys3"});
    QCOMPARE(change(QStringLiteral("Sys2"), 2, false), QString());
    QCOMPARE(shows(*rulesScreen, lost), QString());

    // Sys2 back: the platform refuses the next live query connections. What the screens
    // want of Sys2 is asked for once at the return and tried again by the source, each
    // connection three times in all.
    const int before = sim::refusedQueryTexts().size();
    sim::refuseQueryConnections(refusals);
    QCOMPARE(change(QStringLiteral("Sys2"), 2, true), QString());
    sim::refuseQueryConnections(0);
    QCOMPARE(sim::refusedQueryTexts().size() - before, refusals);
    if (askAgain.isEmpty()) {
        QCOMPARE(shows(*rulesScreen, rules()), QString());
        if (m_second)
            QCOMPARE(shows(*m_first, onList(list, onIt)), QString());
        // A new alarm of Sys2 comes to the screen at once.
        const NewAlerts alerts({{QStringLiteral("Sys2:q2.b"), QStringLiteral("q2 b new")}});
        QVERIFY(alerts.come(error));
        QStringList withNew = All;
        withNew.insert(6, QStringLiteral("q2 b new"));
        QCOMPARE(shows(*rulesScreen, rules(withNew)), QString());
        return;
    }
    // Every try refused: the screen counts Sys2 not connected and shows nothing of it; the
    // list's part on Sys2 is not served either.
    QCOMPARE(shows(*rulesScreen, lost), QString());
    QCOMPARE(proxy(*rulesScreen)->getWantedSystems().contains(QStringLiteral("Sys2")), true);
    if (m_second)
        QCOMPARE(shows(*m_first, onList(list, {"p1 a", "p1 b"}, true)), QString());
    // Asked for again, it is served.
    const int queries = sim::queryTexts().size();
    if (askAgain == QLatin1String("apply"))
        applyFromPanel(*rulesScreen, false);
    else
        QCOMPARE(rulesScreen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QVERIFY(sim::queryTexts().size() > queries);
    QCOMPARE(shows(*rulesScreen, rules()), QString());
    if (m_second)
        QCOMPARE(shows(*m_first, onList(list, onIt)), QString());
}

void ScreenScopesTest::requestRightAfterTheReturnIsNew()
{
    m_first = ScreenFixture::placeShowing(QStringLiteral("ScopeCfg"), All.size(), 100);
    QVERIFY(m_first);
    const QStringList withoutSys2{"p1 a", "p1 b", "p2 a", "r1 a", "r2 a"};
    const Scope lost = rules(withoutSys2, QStringLiteral("Connected to 2 systems"), {"Sys1", "Sys3"});
    // Sys2 is lost, and the screen takes a list of Sys1 meanwhile: it gives Sys2 up.
    QCOMPARE(change(QStringLiteral("Sys2"), 2, false), QString());
    const QStringList list{"p1"};
    QString error;
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {list}, error), QVariant(true));
    QCOMPARE(shows(*m_first, onList(list, {"p1 a", "p1 b"})), QString());

    // Sys2 comes back. Once its reconnection delay is over, before anything else that
    // waits for the event loop, the script leaves the list: the rules ask for every
    // system, and the platform refuses the request of Sys2. That is a new wish of the
    // screen, refused: nobody tries it again.
    const SysConnectMonitor* monitor = SysConnectMonitor::getRunningInstance();
    QVERIFY(monitor);
    QStringList refused;
    QVariant left;
    PostedCall leave([&] {
        const int before = sim::refusedQueryTexts().size();
        sim::refuseQueryConnections(1);
        left = m_first->call(QStringLiteral("disconnectDps"), {}, error);
        sim::refuseQueryConnections(0);
        refused = sim::refusedQueryTexts().mid(before);
    });
    bool posted = false;
    const QMetaObject::Connection delayOver = connect(monitor, &SysConnectMonitor::systemListChanged, this, [&] {
        if (posted || !monitor->isSystemAvailable(QStringLiteral("Sys2")))
            return;
        posted = true;
        QCoreApplication::postEvent(&leave, new QEvent(QEvent::User), Qt::HighEventPriority);
    });
    const QString back = change(QStringLiteral("Sys2"), 2, true);
    disconnect(delayOver);
    QCOMPARE(back, QString());
    QVERIFY(ScreenFixture::waitFor([&] { return !left.isNull() && !ScreenFixture::renewalsWaiting(); }));
    QCOMPARE(left, QVariant(true));
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused.first().contains(QLatin1String("REMOTE 'Sys2'")) && !refused.first().contains(QLatin1String("_DP IN")),
             qPrintable(refused.first()));
    QCOMPARE(shows(*m_first, lost), QString());
    QVERIFY(proxy(*m_first)->getWantedSystems().contains(QStringLiteral("Sys2")));

    // Asked for again, it is served.
    applyFromPanel(*m_first, false);
    QCOMPARE(shows(*m_first, rules()), QString());
}

void ScreenScopesTest::unknownNameInList()
{
    m_first = ScreenFixture::placeShowing(QStringLiteral("ScopeCfg"), All.size(), 100);
    QVERIFY(m_first);
    // A name that does not resolve has nothing to serve: the list is applied and served.
    const QStringList list{"p1", "NoSuchDp"};
    QString error;
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {list}, error), QVariant(true));
    QCOMPARE(error, QString());
    QCOMPARE(shows(*m_first, onList(list, {"p1 a", "p1 b"})), QString());
    QVERIFY(proxy(*m_first)->isListServed());
    QVERIFY(!m_first->logTexts(MsgLoggerEnums::Warning).join(QLatin1Char('\n')).contains(QStringLiteral("refused")));
    // Apply asks nothing again.
    const int queries = sim::queryTexts().size();
    applyFromPanel(*m_first, false);
    QCOMPARE(shows(*m_first, onList(list, {"p1 a", "p1 b"})), QString());
    QCOMPARE(sim::queryTexts().size(), queries);
}

void ScreenScopesTest::noRenewalWhileDown()
{
    // Two screens of one model: B goes to History and back while Sys2 is lost. Its way
    // back asks for nothing of Sys2, which is renewed only once it is up again.
    m_first = ScreenFixture::placeShowing(QStringLiteral("ScopeCfg"), All.size(), 100);
    m_second = ScreenFixture::placeShowing(QStringLiteral("ScopeCfg"), All.size(), 100);
    QVERIFY(m_first && m_second);
    const QStringList withoutSys2{"p1 a", "p1 b", "p2 a", "r1 a", "r2 a"};
    const Scope lost = rules(withoutSys2, QStringLiteral("Connected to 2 systems"), {"Sys1", "Sys3"});
    QCOMPARE(change(QStringLiteral("Sys2"), 2, false), QString());
    QCOMPARE(shows(*m_second, lost), QString());
    QCOMPARE(queryHistoryOfSys3(*m_second), QString());
    const QStringList queries = sim::queryTexts();
    applyFromPanel(*m_second, false);
    QCOMPARE(shows(*m_second, lost), QString());
    QCOMPARE(shows(*m_first, lost), QString());
    QCOMPARE(sim::queryTexts().mid(queries.size()), QStringList());
    // Back, Sys2 is served to both.
    QCOMPARE(change(QStringLiteral("Sys2"), 2, true), QString());
    QCOMPARE(shows(*m_second, rules()), QString());
    QCOMPARE(shows(*m_first, rules()), QString());
}

void ScreenScopesTest::unreadableConfigurationTellsNothing()
{
    m_first = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_first->place(error), qPrintable(error));
    m_first->setProperty("basicConfigDp", QStringLiteral("NoSuchCfg"));
    const QString reason = m_first->child<QLabel>("labelErrorText")->text();
    QVERIFY(!reason.isEmpty());
    QVERIFY(sim::waitForIdle());
    m_first->takeEvents();

    // Calls that need the configuration fetch nothing: a request for alarms is refused, a
    // query answers the reason; the panel's script hears of no system connected and no
    // alarm counted.
    const int queries = sim::queryTexts().size();
    QCOMPARE(m_first->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys1")}, error), QVariant(false));
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {QStringList{"p1"}}, error), QVariant(false));
    QCOMPARE(m_first->call(QStringLiteral("queryArchived"), {m_setUp.addSecs(-3600), m_setUp, QStringList{"Sys1"}}, error),
             QVariant(reason));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(sim::queryTexts().size(), queries);
    for (const ScreenFixture::Event& event : m_first->takeEvents()) {
        if (event.name == QLatin1String("systemsConnectionChanged"))
            QCOMPARE(event.args.value(QStringLiteral("dsConnectedSystems")).toStringList(), QStringList());
        QVERIFY2(event.name != QLatin1String("sourceCountsChanged"), qPrintable(event.name));
    }
    QCOMPARE(m_first->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList()));
}

void ScreenScopesTest::alarmsAnnouncedWhenTheScopeWidens()
{
    m_first = ScreenFixture::placeShowing(QStringLiteral("ScopeCfg"), All.size(), 100);
    QVERIFY(m_first);
    const QStringList list{"Sys2:q1"};
    QString error;
    QCOMPARE(m_first->call(QStringLiteral("connectDps"), {list}, error), QVariant(true));
    QCOMPARE(shows(*m_first, onList(list, {"q1 a", "q1 b"})), QString());
    TableWatch table(*m_first);

    // Two alarms come while the screen shows the list: one of Sys2, whose whole
    // connection the model keeps, one of Sys3, which it gave up.
    const NewAlerts newAlerts({{QStringLiteral("Sys2:q2.b"), QStringLiteral("q2 new")},
                               {QStringLiteral("Sys3:r2.b"), QStringLiteral("r2 new")}});
    QVERIFY2(newAlerts.come(error), qPrintable(error));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(shows(*m_first, onList(list, {"q1 a", "q1 b"})), QString());
    QCOMPARE(table.announced(), QStringList());

    // Back on the rules, every alarm the screen did not show before is announced, whatever
    // its model held of it meanwhile; those it showed are not announced again.
    QCOMPARE(m_first->call(QStringLiteral("disconnectDps"), {}, error), QVariant(true));
    QStringList withNew = All + QStringList{"q2 new", "r2 new"};
    withNew.sort();
    QCOMPARE(shows(*m_first, rules(withNew)), QString());
    QStringList announced = withNew;
    announced.removeAll(QStringLiteral("q1 a"));
    announced.removeAll(QStringLiteral("q1 b"));
    QCOMPARE(table.announced(), announced);
}

void ScreenScopesTest::alarmsAnnouncedBackFromHistory_data()
{
    addModelRows();
}

void ScreenScopesTest::alarmsAnnouncedBackFromHistory()
{
    placeScreens();
    QCOMPARE(queryHistoryOfSys3(*m_first), QString());
    TableWatch table(*m_first);

    // Back to live alarms, A announces each of them, whether its model held them for B
    // or receives them anew.
    applyFromPanel(*m_first, false);
    QCOMPARE(shows(*m_first, rules()), QString());
    QCOMPARE(table.announced(), All);
}

QTEST_MAIN(ScreenScopesTest)
#include "tst_screenscopes.moc"
