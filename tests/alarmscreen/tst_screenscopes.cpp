#include "ScreenFixture.h"

#include "TableWatch.h"

#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "AlertPlayer.h"
#include "Constants.h"
#include "Sim.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QThreadPool>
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
        return ScreenFixture::changeSystem({m_first.get(), m_second.get()}, system, number, connected);
    }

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
    if (!ScreenFixture::waitFor([&] {
            return texts(screen) == scope.rows && screen.call(QStringLiteral("getFooterText")) == QVariant(footer) &&
                   screen.call(QStringLiteral("getConnectedSystems")) == QVariant(scope.systems);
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
    int index = 0;
    for (const auto& alert : {qMakePair(QStringLiteral("Sys3:r2.b"), QStringLiteral("r2 new")),
                              qMakePair(QStringLiteral("p2.b"), QStringLiteral("p2 new"))}) {
        QVERIFY2(AlertPlayer::came(alert.first, {{"_text", alert.second}, {"_prior", 66}, {"_value", true}},
                                   QDateTime::currentDateTime(), index, error),
                 qPrintable(error));
    }
    const auto closeNew = qScopeGuard([] {
        QString ignored;
        ScreenFixture::closeAlert(QStringLiteral("Sys3:r2.b"), ignored);
        ScreenFixture::closeAlert(QStringLiteral("p2.b"), ignored);
    });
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

QTEST_MAIN(ScreenScopesTest)
#include "tst_screenscopes.moc"
