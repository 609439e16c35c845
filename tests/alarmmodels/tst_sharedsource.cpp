#include "ModelTestAlarms.h"
#include "SharedSourceRig.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "Sim.h"

#include <QtTest>

using Rig = SharedSourceRig;

// Every model and view agrees with the store, and every view's counts with its rows.
#define VERIFY_NO_FAULTS()                                                                                             \
    do {                                                                                                               \
        const QStringList found = faults();                                                                            \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));                                         \
    } while (false)

// Several views on alarm models of different update periods that share the live
// source, while systems are lost and come back, requests are refused and alarms come,
// go and are acknowledged: no view loses an alarm for good or keeps a closed one, and
// the counts of a view agree with its rows.
class SharedSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void refusedRequestAndLostSystemRecover_data();
    void refusedRequestAndLostSystemRecover();
    void givenUpSystemTakesNoAnswers();
    void copyReplacesWhatTheModelHeldOfTheSystem();
    void lateFirstAnswerComesBeforeTheChanges();
    void groupedDataPointViewCountsItsTotal();
    void wholeSystemBesideAListIsServedWhole();
    void listEndedByAnotherRequestIsToldToItsView_data();
    void listEndedByAnotherRequestIsToldToItsView();
    void wishBesideAListIsNotCountedUntilServedWhole();
    void returnFromArchiveRefusedClaimsNothing();
    void secondListRefusedInPartKeepsTheFirst();
    void listViewGivingASystemUpKeepsItsList();
    void renewedListRefusedInPartEnds();
    void noModelKeepsASystemNobodyWants_data();
    void noModelKeepsASystemNobodyWants();
    void sameListStaysWithEveryView_data();
    void sameListStaysWithEveryView();
    void emptyListLeavesOnlyTheAskingViewsList_data();
    void emptyListLeavesOnlyTheAskingViewsList();
    void requestFromAHandlerWhileAListEndsIsServed_data();
    void requestFromAHandlerWhileAListEndsIsServed();
    void requestFromAHandlerDuringARenewalIsServed();
    void requestFromAHandlerWhileASystemIsGivenUpIsServed_data();
    void requestFromAHandlerWhileASystemIsGivenUpIsServed();

private:
    // Views 0 and 1 on model 0 (no update period), view 2 on model 1 (25 ms).
    bool build(const QList<SharedSourceRig::ViewSetup>& views = {{0, false}, {0, false}, {1, false}})
    {
        QString error;
        const bool built = m_rig.build({0, 25}, views, error);
        if (!built)
            qWarning() << error;
        return built;
    }
    QStringList faults() { return m_rig.compareWithStore({}) + m_rig.checkCounts() + m_rig.takeUnexpectedCriticals(); }

    LogCapture m_log;
    SharedSourceRig m_rig{m_log};
};

void SharedSourceTest::initTestCase()
{
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Info);
}

void SharedSourceTest::cleanup()
{
    QCOMPARE(m_rig.takeCountEmissionFaults(), QStringList());
    m_rig.tearDown();
    // No source outlives its models, and no connection outlives its source.
    QVERIFY(AbstractAlarmSource::getAllInstances().isEmpty());
    QCOMPARE(sim::queryConnectionCount(), 0);
    m_log.clear();
}

void SharedSourceTest::refusedRequestAndLostSystemRecover_data()
{
    QTest::addColumn<bool>("allFirst");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("all give up first") << true << QList<int>{0, 2};
    QTest::newRow("view 0 at once") << false << QList<int>{0, 2};
    QTest::newRow("view 2 at once") << false << QList<int>{2, 0};
}

void SharedSourceTest::refusedRequestAndLostSystemRecover()
{
    QFETCH(bool, allFirst);
    QFETCH(QList<int>, order);
    QVERIFY(build());
    QVERIFY(Rig::came(3, "a", 100));

    // The platform refuses view 0's request; then the system is lost, an alert comes,
    // and view 2's request is accepted but its connection ends at once.
    sim::refuseRequests(1);
    QVERIFY(!m_rig.view(0).connectToSystem(QStringLiteral("Sys3")));
    QVERIFY(sim::disconnectSystem(3));
    QVERIFY(Rig::came(3, "b", 110));
    QVERIFY(m_rig.view(2).connectToSystem(QStringLiteral("Sys3")));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.shown(2).isEmpty());
    QCOMPARE(m_rig.compareWithStore({3}), QStringList());

    // Back again: both views that want it show every active alarm of it.
    QVERIFY(sim::reconnectSystem(3));
    m_rig.reconnectViews(3, order, allFirst);
    QVERIFY(m_rig.waitQuiet());
    const QStringList all{"Sys3:pump3.a@100", "Sys3:pump3.b@110"};
    QCOMPARE(m_rig.shown(0), all);
    QCOMPARE(m_rig.shown(2), all);
    QVERIFY(m_rig.view(0).isSystemConnected(QStringLiteral("Sys3")));
    VERIFY_NO_FAULTS();
    QCOMPARE(sim::queryConnectionCount(), 1);

    // And what changes later.
    QVERIFY(Rig::came(3, "c", 120));
    QVERIFY(Rig::acknowledge(3, "a", 100));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(2).size(), 3);
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::givenUpSystemTakesNoAnswers()
{
    QVERIFY(build());
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys")));
    QVERIFY(m_rig.view(2).connectToSystem(QStringLiteral("Sys")));
    // C comes, D comes, C goes (its went half W), W is acknowledged.
    QVERIFY(Rig::came(1, "a", 100));
    QVERIFY(Rig::came(1, "b", 110));
    QVERIFY(Rig::went(1, "a", 100, 120));
    QVERIFY(Rig::acknowledge(1, "a", 120));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(2), (QStringList{"pump.a@100", "pump.a@120", "pump.b@110"}));

    // View 2 gives the system up; view 0 keeps it. Acknowledging C closes the pair.
    QVERIFY(m_rig.view(2).disconnectFromSystem(QStringLiteral("Sys")));
    QVERIFY(m_rig.held(1).isEmpty());
    QVERIFY(Rig::acknowledge(1, "a", 100));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.held(0), QStringList{"pump.b@110"});
    QVERIFY(m_rig.held(1).isEmpty());

    // Asked for again, the system comes back without the closed pair.
    QVERIFY(m_rig.view(2).connectToSystem(QStringLiteral("Sys")));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(2), QStringList{"pump.b@110"});
    QCOMPARE(m_rig.shown(0), QStringList{"pump.b@110"});
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::copyReplacesWhatTheModelHeldOfTheSystem()
{
    QVERIFY(build());
    QVERIFY(Rig::came(1, "a", 100));
    QVERIFY(Rig::came(2, "a", 100));
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys")));
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys2")));
    // Model 1 still holds an alarm of Sys that the platform no longer has.
    m_rig.model(1).updateAlarms(
        ModelTestAlarms::batch(&m_log, {AlarmSpec().of(QStringLiteral("pump.c")).at(50)}), false);
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.held(1), QStringList{"pump.c@50"});

    // The copy of model 0's alarms of Sys replaces it; Sys2, which model 1 does not
    // hold, stays out.
    QVERIFY(m_rig.view(2).connectToSystem(QStringLiteral("Sys")));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.held(1), QStringList{"pump.a@100"});
    QCOMPARE(m_rig.held(0), (QStringList{"Sys2:pump2.a@100", "pump.a@100"}));
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::lateFirstAnswerComesBeforeTheChanges()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100));
    QVERIFY(Rig::came(2, "b", 110));
    // The first answer holds the state of the moment of the request; the changes that
    // follow it arrive first.
    sim::holdAnswers(true);
    QVERIFY(m_rig.view(2).connectToSystem(QStringLiteral("Sys2")));
    QVERIFY(Rig::acknowledge(2, "a", 100));
    QVERIFY(Rig::went(2, "b", 110, 120));
    QVERIFY(Rig::acknowledge(2, "b", 110));
    QVERIFY(Rig::acknowledge(2, "b", 120));
    QVERIFY(sim::waitForIdle());
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(2), QStringList{"Sys2:pump2.a@100"});
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::groupedDataPointViewCountsItsTotal()
{
    QVERIFY(build());
    ChainProxy& view = m_rig.view(0);
    // A plain view on a data point list of Sys2, whose model holds the system for view 1.
    QVERIFY(m_rig.view(1).connectToSystem(QStringLiteral("Sys2")));
    view.setConnectedToDps({Rig::element(2, "a"), Rig::element(2, "b"), Rig::element(2, "c")}, true);
    QVERIFY(Rig::came(2, "a", 100, 10));
    QVERIFY(Rig::came(2, "b", 110, 20));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(view.getAlarmsCount(), 2);
    QCOMPARE(view.getTotalAlarmsCount(), 2);

    // Grouped, the chain counts them as the plain view did, and what comes later.
    QString error;
    QVERIFY(view.applyUserSettings(GroupingTestSupport::groupedSettings(&m_log, {QStringLiteral("Priority")}), error));
    QVERIFY(view.inner());
    QCOMPARE(view.getAlarmsCount(), 2);
    QCOMPARE(view.getTotalAlarmsCount(), 2);
    QVERIFY(Rig::came(2, "c", 120, 10));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(view.getAlarmsCount(), 3);
    QCOMPARE(view.getTotalAlarmsCount(), 3);
    QCOMPARE(view.getUnacknowledgedAlarmsCount(), 3);

    QVERIFY(view.applyUserSettings(GroupingTestSupport::groupedSettings(&m_log, {}), error));
    QCOMPARE(view.getAlarmsCount(), 3);
    QCOMPARE(view.getTotalAlarmsCount(), 3);
}

void SharedSourceTest::wholeSystemBesideAListIsServedWhole()
{
    QVERIFY(build());
    // View 1 shows the list [Sys2:pump2]; its model counts Sys2 as connected for view 0 too.
    QVERIFY(m_rig.view(1).connectToDps({Rig::dataPoint(2, 0)}));
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(2, "a", 110, 10, 1));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(1), QStringList{"Sys2:pump2.a@100"});
    VERIFY_NO_FAULTS();

    // View 0's request for the whole of Sys2 ends the list: Sys2 comes whole. (View 1,
    // still on its list, shows what the model holds.)
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys2")));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(!m_rig.servesDps());
    const QStringList whole{"Sys2:pump2.a@100", "Sys2:valve2.a@110"};
    QCOMPARE(m_rig.held(0), whole);
    QCOMPARE(m_rig.shown(0), whole);
    QCOMPARE(m_rig.checkCounts(), QStringList());
    QCOMPARE(m_rig.takeUnexpectedCriticals(), QStringList());
}

void SharedSourceTest::listEndedByAnotherRequestIsToldToItsView_data()
{
    QTest::addColumn<int>("requester");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a view of the same model") << 0 << false;
    QTest::newRow("a view of another model") << 2 << false;
    // The list's connection closes, then every connect is refused.
    QTest::newRow("a view of the same model, the platform refusing") << 0 << true;
}

void SharedSourceTest::listEndedByAnotherRequestIsToldToItsView()
{
    QFETCH(int, requester);
    QFETCH(bool, refused);
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(3, "a", 110));
    ChainProxy& listing = m_rig.view(1);
    QVERIFY(listing.connectToDps({Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(1), QStringList{"Sys2:pump2.a@100"});
    VERIFY_NO_FAULTS();

    // Another view's request for a whole system ends the list; the list's view is told.
    QSignalSpy told(&listing, &AlarmsProxyModel::connectedSystemsChanged);
    const QString system = requester == 0 ? QStringLiteral("Sys2") : QStringLiteral("Sys3");
    if (refused)
        sim::refuseRequests(100, 1);
    const bool connected = m_rig.view(requester).connectToSystem(system);
    sim::refuseRequests(0);
    QCOMPARE(connected, !refused);
    QCOMPARE(m_rig.view(requester).isSystemConnected(system), !refused);
    QVERIFY(!listing.isConnectedToDps());
    QVERIFY(!told.isEmpty());
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.shown(1).isEmpty());
    QCOMPARE(m_rig.shown(requester).size(), refused ? 0 : 1);
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::wishBesideAListIsNotCountedUntilServedWhole()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(2, "a", 110, 10, 1));
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys2")));
    QVERIFY(m_rig.waitQuiet());
    const QStringList whole{"Sys2:pump2.a@100", "Sys2:valve2.a@110"};
    QCOMPARE(m_rig.shown(0), whole);

    // View 1 of the same model takes a list of Sys2's pump: view 0 keeps its wish, but
    // no longer counts the system as connected.
    QVERIFY(m_rig.view(1).connectToDps({Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(!m_rig.view(0).isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(m_rig.view(0).getWantedSystems(), QStringList{"Sys2"});
    VERIFY_NO_FAULTS();

    // When the list ends, Sys2 comes back whole.
    QVERIFY(m_rig.view(1).disconnectFromDps());
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.view(0).isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(m_rig.shown(0), whole);
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::returnFromArchiveRefusedClaimsNothing()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys2")));
    QVERIFY(m_rig.view(1).connectToDps({Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());

    // View 0 comes back from the archive: the list closes, every connect is refused.
    QString error;
    QVERIFY2(m_rig.tripToArchive(0, error, 100, 1), qPrintable(error));
    QVERIFY(!m_rig.view(0).isSystemConnected(QStringLiteral("Sys2")));
    QVERIFY(!m_rig.model(0).isSystemConnected(QStringLiteral("Sys2")));
    QVERIFY(!m_rig.view(1).isConnectedToDps());
    QCOMPARE(sim::queryConnectionCount(), 0);
    QVERIFY(m_rig.waitQuiet());
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::secondListRefusedInPartKeepsTheFirst()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(3, "a", 110, 10, 0));
    ChainProxy& listing = m_rig.view(1);
    const QStringList first{Rig::dataPoint(2, 0)};
    QVERIFY(listing.connectToDps(first));
    QVERIFY(m_rig.waitQuiet());
    const QStringList shown{"Sys2:pump2.a@100"};
    QCOMPARE(m_rig.shown(1), shown);

    // The second list asks for its Sys3 part, then for its Sys4 part, which the platform
    // refuses: nothing of it is served, and the first list stays as it was, rows and all.
    QSignalSpy told(&listing, &AlarmsProxyModel::connectedSystemsChanged);
    QSignalSpy removed(&m_rig.model(m_rig.modelOfView(1)), &QAbstractItemModel::rowsRemoved);
    const int requests = sim::requestCount();
    sim::refuseRequests(1, 1);
    QVERIFY(!listing.connectToDps({Rig::dataPoint(3, 0), Rig::dataPoint(4, 0)}));
    sim::refuseRequests(0);
    // Two connections asked for, and the first of them closed again.
    QCOMPARE(sim::requestCount() - requests, 3);
    QVERIFY(listing.isConnectedToDps());
    QCOMPARE(listing.getConnectedDpNames(), first);
    QCOMPARE(sim::queryConnectionCount(), 1);
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(told.isEmpty());
    QVERIFY(removed.isEmpty());
    QCOMPARE(m_rig.shown(1), shown);
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::listViewGivingASystemUpKeepsItsList()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    ChainProxy& listing = m_rig.view(1);
    QVERIFY(listing.connectToDps({Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());
    const QStringList shown{"Sys2:pump2.a@100"};
    QCOMPARE(m_rig.shown(1), shown);

    // Giving up a system of its own list is no request to leave the list: the list and
    // its rows stay, and nothing is asked of the platform.
    const int requests = sim::requestCount();
    listing.disconnectFromSystem(QStringLiteral("Sys2"));
    QVERIFY(listing.isConnectedToDps());
    QCOMPARE(sim::requestCount(), requests);
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(1), shown);
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::renewedListRefusedInPartEnds()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(3, "a", 110, 10, 0));
    QVERIFY(m_rig.view(2).connectToSystem(QStringLiteral("Sys4")));
    ChainProxy& listing = m_rig.view(1);
    QVERIFY(listing.connectToDps({Rig::dataPoint(2, 0), Rig::dataPoint(3, 0)}));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(1), (QStringList{"Sys2:pump2.a@100", "Sys3:pump3.a@110"}));

    // New query filter parameters close both connections and open them again; the
    // platform refuses the Sys3 part. The list ends, and view 2's Sys4 comes back.
    QSignalSpy told(&listing, &AlarmsProxyModel::connectedSystemsChanged);
    sim::refuseRequests(1, 3);
    listing.setQueryFilterParams(QStringLiteral("renewal"), {QStringLiteral("1")});
    sim::refuseRequests(0);
    QVERIFY(!listing.isConnectedToDps());
    QVERIFY(!told.isEmpty());
    QVERIFY(!m_rig.model(0).isSystemConnected(QStringLiteral("Sys3")));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.shown(1).isEmpty());
    QVERIFY(m_rig.view(2).isSystemConnected(QStringLiteral("Sys4")));
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::sameListStaysWithEveryView_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("grouped");
    QTest::newRow("view 0 first") << 0 << 1 << false;
    QTest::newRow("view 1 first") << 1 << 0 << false;
    QTest::newRow("view 0 first, view 1 grouped") << 0 << 1 << true;
    QTest::newRow("view 1 first, grouped") << 1 << 0 << true;
    // A view of another model takes the list as well: its model takes a copy of what
    // the list's model holds, and nothing is asked of the platform.
    QTest::newRow("view 0 first, then a view of another model") << 0 << 2 << false;
    QTest::newRow("a view of another model first, then grouped view 1") << 2 << 1 << true;
}

void SharedSourceTest::sameListStaysWithEveryView()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, grouped);
    QVERIFY(build({{0, false}, {0, grouped}, {1, false}}));
    QVERIFY(Rig::came(1, "a", 100));
    QVERIFY(Rig::came(2, "a", 110, 10, 1));
    QVERIFY(Rig::came(3, "a", 120));
    const QStringList list{Rig::dataPoint(1, 0), Rig::dataPoint(2, 1)};
    QVERIFY(m_rig.view(first).connectToDps(list));
    QVERIFY(m_rig.waitQuiet());

    // Views asking for the same list both show it; the first loses no row.
    QSignalSpy firstTold(&m_rig.view(first), &AlarmsProxyModel::connectedSystemsChanged);
    QSignalSpy firstRemoved(&m_rig.filtering(first), &QAbstractItemModel::rowsRemoved);
    const int requests = sim::requestCount();
    QVERIFY(m_rig.view(second).connectToDps(list));
    QCOMPARE(sim::requestCount(), requests);
    QVERIFY(m_rig.view(first).isConnectedToDps());
    QVERIFY(m_rig.view(second).isConnectedToDps());
    QVERIFY(firstTold.isEmpty());
    QVERIFY(m_rig.waitQuiet());
    const QStringList shown{"Sys2:valve2.a@110", "pump.a@100"};
    QCOMPARE(m_rig.shown(first), shown);
    QCOMPARE(m_rig.shown(second), shown);
    QVERIFY(firstRemoved.isEmpty());
    VERIFY_NO_FAULTS();

    // The second leaves the list: the first keeps it.
    QVERIFY(m_rig.view(second).disconnectFromDps());
    QVERIFY(m_rig.view(first).isConnectedToDps());
    QVERIFY(!m_rig.view(second).isConnectedToDps());
    QVERIFY(firstTold.isEmpty());
    QVERIFY(m_rig.shown(second).isEmpty());
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(first), shown);
    VERIFY_NO_FAULTS();
    QVERIFY(m_rig.view(second).connectToDps(list));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(second), shown);

    // Another list ends it for the first, which is told.
    QVERIFY(m_rig.view(second).connectToDps({Rig::dataPoint(3, 0)}));
    QVERIFY(!m_rig.view(first).isConnectedToDps());
    QVERIFY(!firstTold.isEmpty());
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.shown(first).isEmpty());
    QCOMPARE(m_rig.shown(second), QStringList{"Sys3:pump3.a@120"});
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::emptyListLeavesOnlyTheAskingViewsList_data()
{
    QTest::addColumn<int>("asking");
    // The list view 1 shows before the empty one is asked for; none without.
    QTest::addColumn<bool>("listBefore");
    QTest::newRow("a view on no list") << 1 << false;
    QTest::newRow("a view on a list") << 1 << true;
    QTest::newRow("a view beside a list view of its model") << 0 << true;
    QTest::newRow("a view of another model than the list view") << 2 << true;
}

void SharedSourceTest::emptyListLeavesOnlyTheAskingViewsList()
{
    QFETCH(int, asking);
    QFETCH(bool, listBefore);
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100));
    QVERIFY(Rig::came(3, "a", 110));
    QVERIFY(Rig::came(4, "a", 120));
    // View 0 shows Sys2 and view 2 (another model) Sys3; view 1 perhaps a list.
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys2")));
    QVERIFY(m_rig.view(2).connectToSystem(QStringLiteral("Sys3")));
    if (listBefore)
        QVERIFY(m_rig.view(1).connectToDps({Rig::dataPoint(4, 0)}));
    QVERIFY(m_rig.waitQuiet());

    QVERIFY(m_rig.view(asking).connectToDps({}));
    QVERIFY(!m_rig.view(asking).isConnectedToDps());
    QVERIFY(m_rig.connectionsMatchThePlatform());
    QVERIFY(m_rig.waitQuiet());
    // A list that another view shows stays; without it the others have what they want.
    const bool listStays = listBefore && asking != 1;
    QCOMPARE(m_rig.view(1).isConnectedToDps(), listStays);
    QCOMPARE(m_rig.shown(1), listStays ? QStringList{"Sys4:pump4.a@120"} : QStringList());
    QCOMPARE(m_rig.view(0).isSystemConnected(QStringLiteral("Sys2")), !listStays);
    QCOMPARE(m_rig.shown(0), listStays ? QStringList() : QStringList{"Sys2:pump2.a@100"});
    QCOMPARE(m_rig.shown(2), listStays ? QStringList() : QStringList{"Sys3:pump3.a@110"});
    QCOMPARE(m_rig.view(0).getWantedSystems(), QStringList{"Sys2"});
    QCOMPARE(m_rig.view(2).getWantedSystems(), QStringList{"Sys3"});
    VERIFY_NO_FAULTS();
    QVERIFY(m_rig.connectionsMatchThePlatform());
}

void SharedSourceTest::requestFromAHandlerWhileAListEndsIsServed_data()
{
    QTest::addColumn<int>("requesting");
    QTest::addColumn<bool>("listGrouped");
    QTest::newRow("a view of the same model") << 0 << false;
    QTest::newRow("a view of another model") << 2 << false;
    QTest::newRow("a grouped view") << 3 << false;
    QTest::newRow("a view of another model, the list view grouped") << 2 << true;
}

void SharedSourceTest::requestFromAHandlerWhileAListEndsIsServed()
{
    QFETCH(int, requesting);
    QFETCH(bool, listGrouped);
    QVERIFY(build({{0, false}, {0, listGrouped}, {1, false}, {1, true}}));
    QVERIFY(Rig::came(2, "a", 100));
    QVERIFY(Rig::came(3, "a", 110));
    ChainProxy& listing = m_rig.view(1);
    QVERIFY(listing.connectToDps({Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());

    // View 1 takes another list: its first one ends, and a handler of its signal asks
    // another view for the system of the new list.
    const auto request = m_rig.requestFromHandler(1, false, [this, requesting] {
        return m_rig.view(requesting).connectToSystem(QStringLiteral("Sys3"));
    });
    QVERIFY(listing.connectToDps({Rig::dataPoint(3, 0)}));
    QVERIFY(request->made);
    QCOMPARE(request->claimsOnEntry, QStringList());
    QVERIFY(request->result);
    QVERIFY(m_rig.view(requesting).isSystemConnected(QStringLiteral("Sys3")));
    // The request for the whole system came last: it ended the new list, and the view
    // on it was told.
    QVERIFY(!listing.isConnectedToDps());
    QVERIFY(m_rig.connectionsMatchThePlatform());
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(requesting), QStringList{"Sys3:pump3.a@110"});
    QVERIFY(m_rig.shown(1).isEmpty());
    VERIFY_NO_FAULTS();
    QVERIFY(m_rig.connectionsMatchThePlatform());
}

void SharedSourceTest::requestFromAHandlerDuringARenewalIsServed()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100));
    QVERIFY(Rig::came(3, "a", 110));
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys2")));
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys3")));
    QVERIFY(m_rig.waitQuiet());

    // New query filter parameters close both connections and open them again; a
    // handler of the new source state asks view 2 (another model) for Sys3.
    const auto request = m_rig.requestFromHandler(0, true, [this] {
        return m_rig.view(2).connectToSystem(QStringLiteral("Sys3"));
    });
    m_rig.view(0).setQueryFilterParams(QStringLiteral("renewal"), {QStringLiteral("1")});
    QVERIFY(request->made);
    QCOMPARE(request->claimsOnEntry, QStringList());
    QVERIFY(request->result);
    QVERIFY(m_rig.connectionsMatchThePlatform());
    QCOMPARE(sim::queryConnectionCount(), 2);
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(0), (QStringList{"Sys2:pump2.a@100", "Sys3:pump3.a@110"}));
    QCOMPARE(m_rig.shown(2), QStringList{"Sys3:pump3.a@110"});
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::requestFromAHandlerWhileASystemIsGivenUpIsServed_data()
{
    QTest::addColumn<int>("requesting");
    QTest::addColumn<bool>("lost");
    QTest::newRow("a view of the same model") << 1 << false;
    QTest::newRow("a view of the same model, on the system's return") << 1 << true;
    QTest::newRow("a view of another model, on the system's return") << 2 << true;
}

void SharedSourceTest::requestFromAHandlerWhileASystemIsGivenUpIsServed()
{
    QFETCH(int, requesting);
    QFETCH(bool, lost);
    QVERIFY(build());
    QVERIFY(Rig::came(3, "a", 100));
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys3")));
    QVERIFY(m_rig.waitQuiet());
    if (lost) {
        QVERIFY(sim::disconnectSystem(3));
        QVERIFY(Rig::came(3, "b", 110));
        QVERIFY(m_rig.waitQuiet());
        QVERIFY(sim::reconnectSystem(3));
    }

    // View 0 gives the system up (on its return, as the screen does before it asks
    // again); a handler of its signal asks another view for the system.
    const auto request = m_rig.requestFromHandler(0, false, [this, requesting] {
        return m_rig.view(requesting).connectToSystem(QStringLiteral("Sys3"));
    });
    QVERIFY(m_rig.view(0).disconnectFromSystem(QStringLiteral("Sys3")));
    QVERIFY(request->made);
    QCOMPARE(request->claimsOnEntry, QStringList());
    QVERIFY(request->result);
    QVERIFY(m_rig.view(requesting).isSystemConnected(QStringLiteral("Sys3")));
    QVERIFY(m_rig.connectionsMatchThePlatform());
    if (lost)
        QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys3")));
    QVERIFY(m_rig.waitQuiet());
    const QStringList all = lost ? QStringList{"Sys3:pump3.a@100", "Sys3:pump3.b@110"} : QStringList{"Sys3:pump3.a@100"};
    QCOMPARE(m_rig.shown(requesting), all);
    QCOMPARE(m_rig.shown(0), lost ? all : QStringList());
    VERIFY_NO_FAULTS();
    QVERIFY(m_rig.connectionsMatchThePlatform());
}

void SharedSourceTest::noModelKeepsASystemNobodyWants_data()
{
    QTest::addColumn<bool>("sameList");
    // Views 0 and 1 take one list while view 0 wanted Sys2; another request ends it.
    QTest::newRow("after a list that two views took") << true;
    // View 0 forgets its wish for Sys2, as a screen does before it decides anew.
    QTest::newRow("after a wish forgotten") << false;
}

void SharedSourceTest::noModelKeepsASystemNobodyWants()
{
    QFETCH(bool, sameList);
    QVERIFY(build());
    QVERIFY(m_rig.view(0).connectToSystem(QStringLiteral("Sys2")));
    QVERIFY(m_rig.waitQuiet());
    if (sameList) {
        QVERIFY(m_rig.view(1).connectToDps({Rig::dataPoint(4, 0)}));
        QVERIFY(m_rig.view(0).connectToDps({Rig::dataPoint(4, 0)}));
        // Neither view wants a whole system any more: nor does their model.
        QCOMPARE(m_rig.model(0).getWantedSystems(), QStringList());
        QVERIFY(m_rig.view(2).connectToSystem(QStringLiteral("Sys3")));
        QVERIFY(m_rig.waitQuiet());
        QVERIFY(!m_rig.model(0).isSystemConnected(QStringLiteral("Sys2")));
    } else {
        m_rig.view(0).setAutoConnection(QStringLiteral("Sys2"), SystemConnectionsControl::NotSet);
        // An empty list gives up what nobody wants, at the source too.
        QVERIFY(m_rig.view(1).connectToDps({}));
        QVERIFY(!m_rig.model(0).isSystemConnected(QStringLiteral("Sys2")));
        QCOMPARE(m_rig.source().getConnectedSystems(), QStringList());
    }
    QVERIFY(Rig::came(2, "b", 110));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.held(0).isEmpty());
    VERIFY_NO_FAULTS();
    QVERIFY(m_rig.connectionsMatchThePlatform());
}

QTEST_GUILESS_MAIN(SharedSourceTest)
#include "tst_sharedsource.moc"
