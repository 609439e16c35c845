#include "ScreenFixture.h"

#include "ListPlant.h"
#include "TableWatch.h"

#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "AlertPlayer.h"
#include "Constants.h"
#include "QuickFilterEditor.h"
#include "Sim.h"
#include "SourceAndFiltersUi.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
const QStringList List = ListPlant::dataPointList();
const QStringList OnList{"p1 a", "p1 b", "q2 a", "q2 b"};
const QStringList All{"p1 a", "p1 b", "p2 a", "q2 a", "q2 b", "r3 a"};
const QStringList AllSystems{"Sys1", "Sys2", "Sys3"};
} // namespace

// The screen on data point lists, as the panel's script and the operator use it: the
// filter the screen applies, the panel's mark of a selection not applied and what the
// source serves agree after every request (fixed names cleared, a History query before
// a list, a list left); a live filter without the list leaves it, and the automatic
// connection rules decide at once. A list asked for again (renewed after a lost system,
// taken by a second screen, refused) takes no row away that stays on it, and an
// embedded filter neither announces the rows shown again nor reports passing counts;
// one quick filter change reports its counts once.
class ScreenListsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fixedNamesCleared();
    void historyThenList();
    void leavingList_data();
    void leavingList();
    void renewalServesTheReturningPart_data();
    void renewalServesTheReturningPart();
    void sameListTakenBySecondScreen();
    void refusedListKeepsTheTable();
    void embeddedFilterKeepsRowsAndCounts_data();
    void embeddedFilterKeepsRowsAndCounts();
    void quickFilterReportsCountsOnce_data();
    void quickFilterReportsCountsOnce();

private:
    std::unique_ptr<ScreenFixture> place();
    static AlarmsProxyModel* proxy(const ScreenFixture& screen)
    {
        return qobject_cast<AlarmsProxyModel*>(screen.model());
    }
    static SourceAndFiltersUi* panel(const ScreenFixture& screen)
    {
        return screen.widget()->findChild<SourceAndFiltersUi*>();
    }
    static bool marked(const ScreenFixture& screen)
    {
        return !screen.child<QLabel>("labelFilterModified")->isHidden();
    }
    static QStringList texts(const ScreenFixture& screen) { return screen.alarmTexts(QStringLiteral("Text")); }
    // Waits until the screen shows these alarms; then the filter it applies, the panel's
    // mark and what the source serves it must agree. An empty text when all holds.
    static QString shows(ScreenFixture& screen, const QStringList& expected, bool onList,
                         const QStringList& list = List);
    // A system lost or back, as the panel passes it on; settled once the monitor shows
    // the system as it is now, its reconnection delay over, and the answers are in.
    QString change(const QString& system, unsigned int number, bool connected);
    // The queries sent for data point lists since the mark.
    static int listQueries(int mark) { return sim::queryTexts().mid(mark).filter(QStringLiteral("_DP IN")).size(); }

    std::unique_ptr<ScreenFixture> m_screen;
    std::unique_ptr<ScreenFixture> m_second;
};

void ScreenListsTest::initTestCase()
{
    qRegisterMetaType<Constants::SourceState>();
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(ListPlant::project(), error), qPrintable(error));
}

void ScreenListsTest::cleanup()
{
    // A test that stopped half-way leaves no system lost for the next one.
    if (m_screen)
        m_screen->reconnectLostSystems(3);
    m_second.reset();
    m_screen.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QVERIFY(sim::waitForIdle());
}

std::unique_ptr<ScreenFixture> ScreenListsTest::place()
{
    return ScreenFixture::placeShowing(QStringLiteral("LiveCfg"), All.size(), 100);
}

QString ScreenListsTest::shows(ScreenFixture& screen, const QStringList& expected, bool onList, const QStringList& list)
{
    const QStringList systems = onList ? QStringList() : AllSystems;
    if (!ScreenFixture::waitFor([&] {
            return texts(screen) == expected && screen.call(QStringLiteral("getConnectedSystems")) == QVariant(systems);
        }) ||
        !sim::waitForIdle())
        return QStringLiteral("shows %1, connected %2").arg(texts(screen).join(QLatin1Char(',')),
                                                          screen.call(QStringLiteral("getConnectedSystems")).toStringList().join(QLatin1Char(',')));
    const AlarmsProxyModel* view = proxy(screen);
    const SourceAndFilter applied = view->getStructuredFilter();
    QStringList faults;
    if (texts(screen) != expected)
        faults << QStringLiteral("shows %1 once settled").arg(texts(screen).join(QLatin1Char(',')));
    if (view->isConnectedToDps() != onList)
        faults << QStringLiteral("on a list: %1").arg(view->isConnectedToDps());
    if (applied.useDpList != view->isConnectedToDps() || applied.dpNames != view->getConnectedDpNames())
        faults << QStringLiteral("the filter applied claims the list [%1] (%2), the view is served [%3]")
                      .arg(applied.dpNames.join(QLatin1Char(','))).arg(applied.useDpList)
                      .arg(view->getConnectedDpNames().join(QLatin1Char(',')));
    if (onList && view->getConnectedDpNames() != list)
        faults << QStringLiteral("served [%1]").arg(view->getConnectedDpNames().join(QLatin1Char(',')));
    if (marked(screen) == panel(screen)->getFilter().isEqual(applied))
        faults << QStringLiteral("the panel marks its selection %1").arg(marked(screen) ? "not applied" : "applied");
    return faults.join(QLatin1String("; "));
}

QString ScreenListsTest::change(const QString& system, unsigned int number, bool connected)
{
    return ScreenFixture::changeSystem({m_screen.get()}, system, number, connected);
}

void ScreenListsTest::fixedNamesCleared()
{
    m_screen = place();
    QVERIFY(m_screen);
    QString error;
    m_screen->call(QStringLiteral("setFixedDpNames"), {List}, error);
    QCOMPARE(error, QString());
    QCOMPARE(shows(*m_screen, OnList, true), QString());

    // The names cleared: the panel's live filter has no list, the view leaves it, and the
    // rules connect every system at once.
    m_screen->call(QStringLiteral("setFixedDpNames"), {QStringList()}, error);
    QCOMPARE(shows(*m_screen, All, false), QString());

    // A system lost and back comes back whole, with an alarm that came meanwhile.
    QCOMPARE(change(QStringLiteral("Sys2"), 2, false), QString());
    QVERIFY(ScreenFixture::waitFor([this] { return texts(*m_screen) == QStringList({"p1 a", "p1 b", "p2 a", "r3 a"}); }));
    QCOMPARE(change(QStringLiteral("Sys2"), 2, true), QString());
    int index = 0;
    QVERIFY2(AlertPlayer::came(QStringLiteral("Sys2:q2.c"), {{"_text", "q2 new"}, {"_prior", 77}, {"_value", true}},
                               QDateTime::currentDateTime(), index, error),
             qPrintable(error));
    const auto closeNew = qScopeGuard([] {
        QString ignored;
        ScreenFixture::closeAlert(QStringLiteral("Sys2:q2.c"), ignored);
    });
    QCOMPARE(shows(*m_screen, {"p1 a", "p1 b", "p2 a", "q2 a", "q2 b", "q2 new", "r3 a"}, false), QString());

    // Then an embedded filter: the systems stay connected, under the new filter.
    QVERIFY(m_screen->embedPriorityFilter(QStringLiteral(">25")));
    QCOMPARE(shows(*m_screen, {"p1 a", "p2 a", "q2 a", "q2 b", "q2 new", "r3 a"}, false), QString());
    QVERIFY(ScreenFixture::waitFor(
        [this] { return m_screen->call(QStringLiteral("getFooterText")) == QVariant("Displaying 6 of 6 alarms"); }));
}

void ScreenListsTest::historyThenList()
{
    m_screen = place();
    QVERIFY(m_screen);
    QVERIFY(m_screen->queryLastHour({"Sys1", "Sys2"}));

    // The list asked for after History: live alarms of the list, which the panel's live
    // selection carries too, whatever archive systems it selected.
    QString error;
    const int mark = sim::queryTexts().size();
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(int(Constants::Online)));
    QCOMPARE(shows(*m_screen, OnList, true), QString());
    QCOMPARE(listQueries(mark), 2);

    // Apply changes nothing: the list is applied already.
    QTest::mouseClick(m_screen->child<QToolButton>("buttonApply"), Qt::LeftButton);
    QCOMPARE(shows(*m_screen, OnList, true), QString());
    QCOMPARE(listQueries(mark), 2);

    // The list's alarms of a system lost come back with it.
    QCOMPARE(change(QStringLiteral("Sys2"), 2, false), QString());
    QVERIFY(ScreenFixture::waitFor([this] { return texts(*m_screen) == QStringList({"p1 a", "p1 b"}); }));
    QCOMPARE(change(QStringLiteral("Sys2"), 2, true), QString());
    QCOMPARE(shows(*m_screen, OnList, true), QString());
}

void ScreenListsTest::leavingList_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("live") << QString();
    QTest::newRow("paused") << QStringLiteral("pause");
    // The screen went from its list to History, and leaves the list from there.
    QTest::newRow("from History") << QStringLiteral("history");
}

void ScreenListsTest::leavingList()
{
    QFETCH(QString, before);
    m_screen = place();
    QVERIFY(m_screen);
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
    QCOMPARE(shows(*m_screen, OnList, true), QString());
    if (before == QLatin1String("pause"))
        QTest::mouseClick(m_screen->child<QPushButton>("pauseButton"), Qt::LeftButton);
    if (before == QLatin1String("history"))
        QVERIFY(m_screen->queryLastHour({"Sys1", "Sys2"}));

    // Leaving the list: the rules connect every system at once, and the panel lets the
    // list go.
    QCOMPARE(m_screen->call(QStringLiteral("disconnectDps"), {}, error), QVariant(true));
    QCOMPARE(shows(*m_screen, All, false), QString());
    QVERIFY(!panel(*m_screen)->getFilter().useDpList);

    // Apply takes no list again.
    const int mark = sim::queryTexts().size();
    QTest::mouseClick(m_screen->child<QToolButton>("buttonApply"), Qt::LeftButton);
    QCOMPARE(shows(*m_screen, All, false), QString());
    QCOMPARE(listQueries(mark), 0);
}

void ScreenListsTest::renewalServesTheReturningPart_data()
{
    QTest::addColumn<bool>("twoScreens");
    QTest::newRow("one screen") << false;
    // Each screen renews the list when the system is back: one renewal serves both.
    QTest::newRow("two screens on one list") << true;
}

void ScreenListsTest::renewalServesTheReturningPart()
{
    QFETCH(bool, twoScreens);
    m_screen = place();
    QVERIFY(m_screen);
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
    QCOMPARE(shows(*m_screen, OnList, true), QString());
    if (twoScreens) {
        // The second screen's systems end the first one's list, which it takes again.
        m_second = place();
        QVERIFY(m_second);
        QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
        QCOMPARE(m_second->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
        QCOMPARE(shows(*m_second, OnList, true), QString());
        QCOMPARE(shows(*m_screen, OnList, true), QString());
    }
    TableWatch first(*m_screen);
    std::unique_ptr<TableWatch> second(twoScreens ? new TableWatch(*m_second) : nullptr);

    QCOMPARE(change(QStringLiteral("Sys2"), 2, false), QString());
    QVERIFY(ScreenFixture::waitFor([this] { return texts(*m_screen) == QStringList({"p1 a", "p1 b"}); }));
    const int mark = sim::queryTexts().size();
    QCOMPARE(change(QStringLiteral("Sys2"), 2, true), QString());
    QCOMPARE(shows(*m_screen, OnList, true), QString());
    if (twoScreens)
        QCOMPARE(shows(*m_second, OnList, true), QString());
    // Only the returning system is asked for, once (its connection renewed as it was: the
    // whole system the screen's model kept for the list); the rows of the system that
    // stayed never left, and only the returning alarms are announced.
    const QStringList queries = sim::queryTexts().mid(mark);
    QCOMPARE(queries.size(), 1);
    QVERIFY2(queries.first().contains(QStringLiteral("REMOTE 'Sys2'")), qPrintable(queries.first()));
    QCOMPARE(first.removed(), QStringList({"q2 a", "q2 b"}));
    QCOMPARE(first.announced(), QStringList({"q2 a", "q2 b"}));
    if (second)
        QCOMPARE(second->removed(), QStringList({"q2 a", "q2 b"}));
}

void ScreenListsTest::sameListTakenBySecondScreen()
{
    m_screen = place();
    QVERIFY(m_screen);
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
    QCOMPARE(shows(*m_screen, OnList, true), QString());
    // The second screen's systems leave the first one's list as it is.
    TableWatch first(*m_screen);
    m_second = place();
    QVERIFY(m_second);
    QCOMPARE(shows(*m_second, All, false), QString());
    QVERIFY(proxy(*m_screen)->isConnectedToDps());
    QVERIFY(!marked(*m_screen));
    QCOMPARE(shows(*m_screen, OnList, true), QString());

    // The second screen takes the list the first one shows: nothing is asked of the
    // platform, and the first screen's rows stay.
    const int mark = sim::queryTexts().size();
    QCOMPARE(m_second->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
    QCOMPARE(shows(*m_second, OnList, true), QString());
    QCOMPARE(shows(*m_screen, OnList, true), QString());
    QCOMPARE(listQueries(mark), 0);
    QCOMPARE(first.removed(), QStringList());
    QCOMPARE(first.announced(), QStringList());
}

void ScreenListsTest::refusedListKeepsTheTable()
{
    m_screen = place();
    QVERIFY(m_screen);
    // On a list of Sys3 the screen holds no other system.
    QString error;
    const QStringList before{"Sys3:r3"};
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {before}, error), QVariant(true));
    QCOMPARE(shows(*m_screen, {"r3 a"}, true, before), QString());
    TableWatch table(*m_screen);
    // The new list's first system is asked for, its second refused: nothing of it is
    // served, and the table keeps what it showed.
    const int mark = sim::queryTexts().size();
    sim::refuseRequests(1, 1);
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(false));
    QVERIFY(marked(*m_screen));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(texts(*m_screen), QStringList{"r3 a"});
    QCOMPARE(proxy(*m_screen)->getConnectedDpNames(), before);

    // Each Apply asks for it once more; refused again, nothing leaves the table.
    sim::refuseRequests(1, 1);
    QTest::mouseClick(m_screen->child<QToolButton>("buttonApply"), Qt::LeftButton);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(texts(*m_screen), QStringList{"r3 a"});
    QCOMPARE(proxy(*m_screen)->getConnectedDpNames(), before);
    QVERIFY(marked(*m_screen));
    QCOMPARE(listQueries(mark), 4);
    QCOMPARE(table.removed(), QStringList());
    QCOMPARE(table.announced(), QStringList());
}

void ScreenListsTest::embeddedFilterKeepsRowsAndCounts_data()
{
    QTest::addColumn<bool>("onList");
    QTest::newRow("whole systems") << false;
    QTest::newRow("a data point list") << true;
}

void ScreenListsTest::embeddedFilterKeepsRowsAndCounts()
{
    QFETCH(bool, onList);
    m_screen = place();
    QVERIFY(m_screen);
    QString error;
    if (onList)
        QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {List}, error), QVariant(true));
    const QStringList before = onList ? OnList : All;
    QCOMPARE(shows(*m_screen, before, onList), QString());
    TableWatch table(*m_screen);
    m_screen->takeEvents();

    // The new filter passes every alarm with a priority above 25.
    QVERIFY(m_screen->embedPriorityFilter(QStringLiteral(">25")));
    QStringList after = before;
    after.removeAll(QStringLiteral("p1 b"));
    QCOMPARE(shows(*m_screen, after, onList), QString());
    const QString footer = QStringLiteral("Displaying %1 of %1 alarms").arg(after.size());
    QVERIFY(ScreenFixture::waitFor([&] { return m_screen->call(QStringLiteral("getFooterText")) == QVariant(footer); }));
    // No alarm shown all along is announced, and the counts go from those before to
    // those after, with no empty table on the way.
    QCOMPARE(table.announced(), QStringList());
    const QList<ScreenFixture::Event> counts = m_screen->takeEvents(QStringLiteral("rowCountsChanged"));
    QVERIFY(!counts.isEmpty());
    for (const ScreenFixture::Event& event : counts) {
        QCOMPARE(event.args.value(QStringLiteral("iTotal")).toInt(), after.size());
        QCOMPARE(event.args.value(QStringLiteral("iFiltered")).toInt(), after.size());
    }
    for (const ScreenFixture::Event& event : m_screen->takeEvents(QStringLiteral("countPosChanged")))
        QCOMPARE(event.args.value(QStringLiteral("iTotal")).toInt(), after.size());
}

void ScreenListsTest::quickFilterReportsCountsOnce_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("plain table") << false;
    // The rows change in the inner proxy of the grouping chain and in the view's proxy
    // above the groups; a grouping table reports no positions.
    QTest::newRow("grouped by system") << true;
}

void ScreenListsTest::quickFilterReportsCountsOnce()
{
    QFETCH(bool, grouped);
    m_screen = place();
    QVERIFY(m_screen);
    if (grouped) {
        QString error;
        QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"),
                                {QStringLiteral(R"({"Version": 1,
                                    "visibleColumns": [{"columnTitle": "Text", "width": 80, "visible": "always"},
                                                       {"columnTitle": "System", "width": 60, "visible": "always"}],
                                    "GroupingConfiguration": {"groupHeader": "Groups", "columnWidth": 60,
                                                              "groupingRules": [{"alarmPropId": "SystemName"}]}})")},
                                error),
                 QVariant(QString()));
    }
    QCOMPARE(shows(*m_screen, All, false), QString());
    QuickFilterEditor* editor = m_screen->widget()->findChild<QuickFilterEditor*>();
    QVERIFY(editor);
    QApplication::setActiveWindow(editor->window());
    editor->setFocus();
    QVERIFY(ScreenFixture::waitFor([editor] { return QApplication::focusWidget() == editor; }));

    // Each change: one report of the counts and, on a plain table, one of the rows and
    // positions, once the rows are whole.
    const int positionReports = grouped ? 0 : 1;
    const auto reports = [this, positionReports](const QStringList& expected, int& counts, int& positions) {
        QList<ScreenFixture::Event> countEvents;
        QList<ScreenFixture::Event> positionEvents;
        const bool settled = ScreenFixture::waitFor([&] {
            countEvents += m_screen->takeEvents(QStringLiteral("rowCountsChanged"));
            positionEvents += m_screen->takeEvents(QStringLiteral("countPosChanged"));
            return texts(*m_screen) == expected && !countEvents.isEmpty() &&
                   positionEvents.size() >= positionReports;
        });
        // Whatever would still follow comes from the event loop.
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        countEvents += m_screen->takeEvents(QStringLiteral("rowCountsChanged"));
        positionEvents += m_screen->takeEvents(QStringLiteral("countPosChanged"));
        counts = countEvents.size();
        positions = positionEvents.size();
        return settled && countEvents.last().args.value(QStringLiteral("iFiltered")).toInt() == expected.size() &&
               countEvents.last().args.value(QStringLiteral("iTotal")).toInt() == All.size() &&
               (positionEvents.isEmpty() ||
                positionEvents.last().args.value(QStringLiteral("iTotal")).toInt() == expected.size());
    };
    m_screen->takeEvents();
    int counts = 0;
    int positions = 0;
    // "*b" leaves two rows of six, every other one goes.
    QTest::keyClicks(editor, QStringLiteral("*b"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(reports({"p1 b", "q2 b"}, counts, positions));
    QCOMPARE(counts, 1);
    QCOMPARE(positions, positionReports);

    // "*" passes every row again.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(reports(All, counts, positions));
    QCOMPARE(counts, 1);
    QCOMPARE(positions, positionReports);
}

QTEST_MAIN(ScreenListsTest)
#include "tst_screenlists.moc"
