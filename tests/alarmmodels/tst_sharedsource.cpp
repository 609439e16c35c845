#include "ModelTestAlarms.h"
#include "SharedSourceRig.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "Sim.h"

#include <QtTest>

using Rig = SharedSourceRig;

// Every model and view agrees with what the ledger says it is to show and claim, and
// every view's counts with its rows.
#define VERIFY_NO_FAULTS()                                                                                             \
    do {                                                                                                               \
        const QStringList found = m_rig.faults();                                                                      \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));                                         \
    } while (false)

// Several views on alarm models of different update periods that share the live
// source, while systems are lost and come back, requests are refused and alarms come,
// go and are acknowledged: each view shows its own scope, whatever the others ask; no
// view loses an alarm for good or keeps a closed one, and the counts of a view agree
// with its rows.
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
    void listStaysWhenAnotherViewAsksForASystem_data();
    void listStaysWhenAnotherViewAsksForASystem();
    void wishBesideAListStaysServedWhole();
    void returnFromArchiveRefusedClaimsNothing_data();
    void returnFromArchiveRefusedClaimsNothing();
    void secondListRefusedInPartKeepsTheFirst();
    void listViewGivingASystemUpKeepsItsList();
    void renewedListRefusedInPartKeepsTheList();
    void noModelKeepsASystemNobodyWants_data();
    void noModelKeepsASystemNobodyWants();
    void sameListStaysWithEveryView_data();
    void sameListStaysWithEveryView();
    void emptyListLeavesOnlyTheAskingViewsList_data();
    void emptyListLeavesOnlyTheAskingViewsList();
    void requestFromAHandlerWhileAListChangesIsServed_data();
    void requestFromAHandlerWhileAListChangesIsServed();
    void requestFromAHandlerDuringARenewalIsServed();
    void requestFromAHandlerWhileASystemIsGivenUpIsServed_data();
    void requestFromAHandlerWhileASystemIsGivenUpIsServed();
    void returnRenewsWhatEndedWithoutAsking_data();
    void returnRenewsWhatEndedWithoutAsking();
    void endedConnectionIsRenewedByTheNextRequest_data();
    void endedConnectionIsRenewedByTheNextRequest();
    void refusalsOnAReturnLeaveRenewalsWholeOrNothing_data();
    void refusalsOnAReturnLeaveRenewalsWholeOrNothing();
    void listPartServedAgainIsTold_data();
    void listPartServedAgainIsTold();

private:
    // The system comes back while the platform refuses the source's renewals of its
    // connections, each try.
    bool backRefusingRenewals(int system)
    {
        sim::refuseRequests(100);
        const bool back = m_rig.back(system);
        const bool quiet = m_rig.waitQuiet();
        sim::refuseRequests(0);
        return back && quiet;
    }

    // Views 0 and 1 on model 0 (no update period), view 2 on model 1 (25 ms).
    bool build(const QList<SharedSourceRig::ViewSetup>& views = {{0, false}, {0, false}, {1, false}})
    {
        QString error;
        const bool built = m_rig.build({0, 25}, views, error);
        if (!built)
            qWarning() << error;
        return built;
    }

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
    QVERIFY(!m_rig.askSystem(0, 3));
    QVERIFY(m_rig.lose(3));
    QVERIFY(Rig::came(3, "b", 110));
    QVERIFY(m_rig.askSystem(2, 3));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.shown(2).isEmpty());
    VERIFY_NO_FAULTS();

    // Back again: both views that want it show every active alarm of it, through one
    // connection.
    QVERIFY(m_rig.back(3));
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
    QVERIFY(m_rig.askSystem(0, 1));
    QVERIFY(m_rig.askSystem(2, 1));
    // C comes, D comes, C goes (its went half W), W is acknowledged.
    QVERIFY(Rig::came(1, "a", 100));
    QVERIFY(Rig::came(1, "b", 110));
    QVERIFY(Rig::went(1, "a", 100, 120));
    QVERIFY(Rig::acknowledge(1, "a", 120));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(2), (QStringList{"pump.a@100", "pump.a@120", "pump.b@110"}));

    // View 2 gives the system up; view 0 keeps it. Acknowledging C closes the pair.
    QVERIFY(m_rig.giveUpSystem(2, 1));
    QVERIFY(m_rig.held(1).isEmpty());
    QVERIFY(Rig::acknowledge(1, "a", 100));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.held(0), QStringList{"pump.b@110"});
    QVERIFY(m_rig.held(1).isEmpty());

    // Asked for again, the system comes back without the closed pair.
    QVERIFY(m_rig.askSystem(2, 1));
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
    QVERIFY(m_rig.askSystem(0, 1));
    QVERIFY(m_rig.askSystem(0, 2));
    // Model 1 still holds an alarm of Sys that the platform no longer has.
    m_rig.model(1).updateAlarms(
        ModelTestAlarms::batch(&m_log, {AlarmSpec().of(QStringLiteral("pump.c")).at(50)}), false);
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.held(1), QStringList{"pump.c@50"});

    // The copy of model 0's alarms of Sys replaces it; Sys2, which model 1 does not
    // hold, stays out.
    QVERIFY(m_rig.askSystem(2, 1));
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
    QVERIFY(m_rig.askSystem(2, 2));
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
    QVERIFY(m_rig.askSystem(1, 2));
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
    // View 1 shows the list [Sys2:pump2].
    QVERIFY(m_rig.askList(1, {Rig::dataPoint(2, 0)}));
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(2, "a", 110, 10, 1));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(1), QStringList{"Sys2:pump2.a@100"});
    VERIFY_NO_FAULTS();

    // View 0 of the same model asks for the whole of Sys2: it is served whole, and view
    // 1 keeps its list and its rows.
    QSignalSpy removed(&m_rig.filtering(1), &QAbstractItemModel::rowsRemoved);
    QVERIFY(m_rig.askSystem(0, 2));
    QVERIFY(m_rig.waitQuiet());
    const QStringList whole{"Sys2:pump2.a@100", "Sys2:valve2.a@110"};
    QCOMPARE(m_rig.held(0), whole);
    QCOMPARE(m_rig.shown(0), whole);
    QVERIFY(m_rig.view(1).isConnectedToDps());
    QCOMPARE(m_rig.shown(1), QStringList{"Sys2:pump2.a@100"});
    QVERIFY(removed.isEmpty());
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::listStaysWhenAnotherViewAsksForASystem_data()
{
    QTest::addColumn<int>("requester");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a view of the same model") << 0 << false;
    QTest::newRow("a view of another model") << 2 << false;
    QTest::newRow("a view of the same model, the platform refusing") << 0 << true;
    QTest::newRow("a view of another model, the platform refusing") << 2 << true;
}

void SharedSourceTest::listStaysWhenAnotherViewAsksForASystem()
{
    QFETCH(int, requester);
    QFETCH(bool, refused);
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(2, "a", 105, 10, 1));
    QVERIFY(Rig::came(3, "a", 110));
    ChainProxy& listing = m_rig.view(1);
    QVERIFY(m_rig.askList(1, {Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());
    const QStringList listed{"Sys2:pump2.a@100"};
    QCOMPARE(m_rig.shown(1), listed);
    VERIFY_NO_FAULTS();

    // Another view asks for a whole system, the list's own or another: the list's view
    // does not notice, whatever the platform answers.
    QSignalSpy told(&listing, &AlarmsProxyModel::connectedSystemsChanged);
    QSignalSpy removed(&m_rig.filtering(1), &QAbstractItemModel::rowsRemoved);
    const int system = requester == 0 ? 2 : 3;
    if (refused)
        sim::refuseRequests(100);
    const bool connected = m_rig.askSystem(requester, system);
    sim::refuseRequests(0);
    QCOMPARE(connected, !refused);
    QCOMPARE(m_rig.view(requester).isSystemConnected(Rig::systemName(system)), !refused);
    QVERIFY(listing.isConnectedToDps());
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(told.isEmpty());
    QVERIFY(removed.isEmpty());
    QCOMPARE(m_rig.shown(1), listed);
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::wishBesideAListStaysServedWhole()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(2, "a", 110, 10, 1));
    QVERIFY(m_rig.askSystem(0, 2));
    QVERIFY(m_rig.waitQuiet());
    const QStringList whole{"Sys2:pump2.a@100", "Sys2:valve2.a@110"};
    QCOMPARE(m_rig.shown(0), whole);

    // View 1 of the same model takes a list of Sys2's pump, and leaves it: view 0 keeps
    // the whole system, counted as connected, and its rows; nothing is asked of the
    // platform.
    QSignalSpy told(&m_rig.view(0), &AlarmsProxyModel::connectedSystemsChanged);
    QSignalSpy removed(&m_rig.filtering(0), &QAbstractItemModel::rowsRemoved);
    const int requests = sim::requestCount();
    QVERIFY(m_rig.askList(1, {Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.view(0).isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(m_rig.shown(0), whole);
    QCOMPARE(m_rig.shown(1), QStringList{"Sys2:pump2.a@100"});
    VERIFY_NO_FAULTS();

    QVERIFY(m_rig.leaveList(1));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.view(0).isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(m_rig.shown(0), whole);
    QCOMPARE(sim::requestCount(), requests);
    QVERIFY(told.isEmpty());
    QVERIFY(removed.isEmpty());
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::returnFromArchiveRefusedClaimsNothing_data()
{
    QTest::addColumn<int>("traveller");
    QTest::addColumn<bool>("served");
    // View 2, alone on model 1, releases it: back live, a new model asks for Sys2.
    QTest::newRow("a view alone on its model") << 2 << false;
    // Model 0 keeps Sys2 whole for view 1's list while view 0 is away: back live, view 0
    // is served without asking the platform.
    QTest::newRow("a view beside a list view of its model") << 0 << true;
}

void SharedSourceTest::returnFromArchiveRefusedClaimsNothing()
{
    QFETCH(int, traveller);
    QFETCH(bool, served);
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(2, "a", 110, 10, 1));
    QVERIFY(m_rig.askSystem(traveller, 2));
    QVERIFY(m_rig.askList(1, {Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());

    // The view comes back from the archive; the platform refuses every request.
    QString error;
    QVERIFY2(m_rig.tripToArchive(traveller, error, 100, 0), qPrintable(error));
    QCOMPARE(m_rig.view(traveller).isSystemConnected(QStringLiteral("Sys2")), served);
    QCOMPARE(m_rig.view(traveller).getWantedSystems(), QStringList{"Sys2"});
    QVERIFY(m_rig.view(1).isConnectedToDps());
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(traveller).size(), served ? 2 : 0);
    QCOMPARE(m_rig.shown(1), QStringList{"Sys2:pump2.a@100"});
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::secondListRefusedInPartKeepsTheFirst()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(3, "a", 110, 10, 0));
    ChainProxy& listing = m_rig.view(1);
    const QStringList first{Rig::dataPoint(2, 0)};
    QVERIFY(m_rig.askList(1, first));
    QVERIFY(m_rig.waitQuiet());
    const QStringList shown{"Sys2:pump2.a@100"};
    QCOMPARE(m_rig.shown(1), shown);

    // The second list asks for its Sys3 part, then for its Sys4 part, which the platform
    // refuses: nothing of it is served, and the first list stays as it was, rows and all.
    QSignalSpy told(&listing, &AlarmsProxyModel::connectedSystemsChanged);
    QSignalSpy removed(&m_rig.model(m_rig.modelOfView(1)), &QAbstractItemModel::rowsRemoved);
    const int requests = sim::requestCount();
    sim::refuseRequests(1, 1);
    QVERIFY(!m_rig.askList(1, {Rig::dataPoint(3, 0), Rig::dataPoint(4, 0)}));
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
    QVERIFY(m_rig.askList(1, {Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());
    const QStringList shown{"Sys2:pump2.a@100"};
    QCOMPARE(m_rig.shown(1), shown);

    // Giving up a system of its own list is no request to leave the list: the list and
    // its rows stay, and nothing is asked of the platform.
    const int requests = sim::requestCount();
    m_rig.giveUpSystem(1, 2);
    QVERIFY(listing.isConnectedToDps());
    QCOMPARE(sim::requestCount(), requests);
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(1), shown);
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::renewedListRefusedInPartKeepsTheList()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(3, "a", 110, 10, 0));
    QVERIFY(Rig::came(4, "a", 120, 10, 0));
    QVERIFY(m_rig.askSystem(2, 4));
    ChainProxy& listing = m_rig.view(1);
    const QStringList list{Rig::dataPoint(2, 0), Rig::dataPoint(3, 0)};
    QVERIFY(m_rig.askList(1, list));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(1), (QStringList{"Sys2:pump2.a@100", "Sys3:pump3.a@110"}));

    // New query filter parameters close the three connections and open them again; the
    // platform refuses the list's Sys2 part. The view stays on its list, which serves
    // its Sys3 part, and hears that its Sys2 part is not served; view 2's Sys4 comes back.
    const QStringList both{"Sys2:pump2.a@100", "Sys3:pump3.a@110"};
    QSignalSpy told(&listing, &AlarmsProxyModel::connectedSystemsChanged);
    sim::refuseRequests(1, 3);
    m_rig.renew(1);
    sim::refuseRequests(0);
    QVERIFY(listing.isConnectedToDps());
    QVERIFY(!told.isEmpty());
    QCOMPARE(listing.getServedDpNames(), QStringList{Rig::dataPoint(3, 0)});
    QVERIFY(!listing.isListServed());
    // The source tries the refused part again by itself, a moment later.
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(1), both);
    QCOMPARE(m_rig.shown(2), QStringList{"Sys4:pump4.a@120"});
    QVERIFY(listing.isListServed());
    VERIFY_NO_FAULTS();

    // Refused every time, the source gives up after a few tries: the part stays not
    // served until the list is asked for again.
    sim::refuseRequests(1, 3);
    m_rig.renew(1);
    sim::refuseRequests(100);
    QVERIFY(m_rig.waitQuiet());
    sim::refuseRequests(0);
    QCOMPARE(m_rig.shown(1), QStringList{"Sys3:pump3.a@110"});
    QVERIFY(!listing.isListServed());
    VERIFY_NO_FAULTS();
    QVERIFY(m_rig.askList(1, list));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(1), both);
    QVERIFY(listing.isListServed());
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
    QVERIFY(m_rig.askList(first, list));
    QVERIFY(m_rig.waitQuiet());

    // Views asking for the same list both show it; the first loses no row.
    QSignalSpy firstTold(&m_rig.view(first), &AlarmsProxyModel::connectedSystemsChanged);
    QSignalSpy firstRemoved(&m_rig.filtering(first), &QAbstractItemModel::rowsRemoved);
    const int requests = sim::requestCount();
    QVERIFY(m_rig.askList(second, list));
    QCOMPARE(sim::requestCount(), requests);
    QVERIFY(m_rig.view(first).isConnectedToDps());
    QVERIFY(m_rig.view(second).isConnectedToDps());
    QVERIFY(m_rig.waitQuiet());
    const QStringList shown{"Sys2:valve2.a@110", "pump.a@100"};
    QCOMPARE(m_rig.shown(first), shown);
    QCOMPARE(m_rig.shown(second), shown);
    VERIFY_NO_FAULTS();

    // The second leaves the list: the first keeps it.
    QVERIFY(m_rig.leaveList(second));
    QVERIFY(m_rig.view(first).isConnectedToDps());
    QVERIFY(!m_rig.view(second).isConnectedToDps());
    QVERIFY(m_rig.shown(second).isEmpty());
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(first), shown);
    VERIFY_NO_FAULTS();
    QVERIFY(m_rig.askList(second, list));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(second), shown);

    // Another list of the second leaves the first's as it is.
    QVERIFY(m_rig.askList(second, {Rig::dataPoint(3, 0)}));
    QVERIFY(m_rig.view(first).isConnectedToDps());
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(first), shown);
    QCOMPARE(m_rig.shown(second), QStringList{"Sys3:pump3.a@120"});
    QVERIFY(firstTold.isEmpty());
    QVERIFY(firstRemoved.isEmpty());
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
    QVERIFY(m_rig.askSystem(0, 2));
    QVERIFY(m_rig.askSystem(2, 3));
    if (listBefore)
        QVERIFY(m_rig.askList(1, {Rig::dataPoint(4, 0)}));
    QVERIFY(m_rig.waitQuiet());

    QVERIFY(m_rig.askList(asking, {}));
    QVERIFY(!m_rig.view(asking).isConnectedToDps());
    QVERIFY(m_rig.connectionsMatchThePlatform());
    QVERIFY(m_rig.waitQuiet());
    // Only the asking view's own list goes.
    const bool listStays = listBefore && asking != 1;
    QCOMPARE(m_rig.view(1).isConnectedToDps(), listStays);
    QCOMPARE(m_rig.shown(1), listStays ? QStringList{"Sys4:pump4.a@120"} : QStringList());
    QVERIFY(m_rig.view(0).isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(m_rig.shown(0), QStringList{"Sys2:pump2.a@100"});
    QCOMPARE(m_rig.shown(2), QStringList{"Sys3:pump3.a@110"});
    QCOMPARE(m_rig.view(0).getWantedSystems(), QStringList{"Sys2"});
    QCOMPARE(m_rig.view(2).getWantedSystems(), QStringList{"Sys3"});
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::requestFromAHandlerWhileAListChangesIsServed_data()
{
    QTest::addColumn<int>("requesting");
    QTest::addColumn<bool>("listGrouped");
    QTest::newRow("a view of the same model") << 0 << false;
    QTest::newRow("a view of another model") << 2 << false;
    QTest::newRow("a grouped view") << 3 << false;
    QTest::newRow("a view of another model, the list view grouped") << 2 << true;
}

void SharedSourceTest::requestFromAHandlerWhileAListChangesIsServed()
{
    QFETCH(int, requesting);
    QFETCH(bool, listGrouped);
    QVERIFY(build({{0, false}, {0, listGrouped}, {1, false}, {1, true}}));
    QVERIFY(Rig::came(2, "a", 100));
    QVERIFY(Rig::came(3, "a", 110));
    QVERIFY(Rig::came(3, "a", 115, 10, 1));
    ChainProxy& listing = m_rig.view(1);
    QVERIFY(m_rig.askList(1, {Rig::dataPoint(2, 0)}));
    QVERIFY(m_rig.waitQuiet());

    // View 1 takes another list, and a handler of its signal asks another view for the
    // system of the new list: the handler finds every party settled, and both are served.
    const auto request = m_rig.requestFromHandler(1, false, [this, requesting] { return m_rig.askSystem(requesting, 3); });
    QVERIFY(m_rig.askList(1, {Rig::dataPoint(3, 0)}));
    QVERIFY(request->made);
    QCOMPARE(request->claimsOnEntry, QStringList());
    QVERIFY(request->result);
    QVERIFY(m_rig.view(requesting).isSystemConnected(QStringLiteral("Sys3")));
    QVERIFY(listing.isConnectedToDps());
    QVERIFY(m_rig.connectionsMatchThePlatform());
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(requesting), (QStringList{"Sys3:pump3.a@110", "Sys3:valve3.a@115"}));
    QCOMPARE(m_rig.shown(1), QStringList{"Sys3:pump3.a@110"});
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::requestFromAHandlerDuringARenewalIsServed()
{
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100));
    QVERIFY(Rig::came(3, "a", 110));
    QVERIFY(m_rig.askSystem(0, 2));
    QVERIFY(m_rig.askSystem(0, 3));
    QVERIFY(m_rig.waitQuiet());

    // New query filter parameters close both connections and open them again; a
    // handler of the new source state asks view 2 (another model) for Sys3.
    const auto request = m_rig.requestFromHandler(0, true, [this] { return m_rig.askSystem(2, 3); });
    m_rig.renew(0);
    QVERIFY(request->made);
    QCOMPARE(request->claimsOnEntry.join('\n'), QString());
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
    QTest::newRow("a view of the same model, after the system's return") << 1 << true;
    QTest::newRow("a view of another model, after the system's return") << 2 << true;
}

void SharedSourceTest::requestFromAHandlerWhileASystemIsGivenUpIsServed()
{
    QFETCH(int, requesting);
    QFETCH(bool, lost);
    QVERIFY(build());
    QVERIFY(Rig::came(3, "a", 100));
    QVERIFY(m_rig.askSystem(0, 3));
    QVERIFY(m_rig.waitQuiet());
    if (lost) {
        QVERIFY(m_rig.lose(3));
        QVERIFY(Rig::came(3, "b", 110));
        QVERIFY(m_rig.waitQuiet());
        // The source renews the connection once it hears of the return, after the
        // screens: until then view 0 counts nothing of Sys3 that giving it up could change.
        QVERIFY(m_rig.back(3));
        QVERIFY(m_rig.waitQuiet());
        QVERIFY(m_rig.view(0).isSystemConnected(QStringLiteral("Sys3")));
    }

    // View 0 gives the system up (after its return, the connection renewed by the
    // source); a handler of its signal asks another view for the system.
    const auto request = m_rig.requestFromHandler(0, false, [this, requesting] { return m_rig.askSystem(requesting, 3); });
    QVERIFY(m_rig.giveUpSystem(0, 3));
    QVERIFY(request->made);
    QCOMPARE(request->claimsOnEntry, QStringList());
    QVERIFY(request->result);
    QVERIFY(m_rig.view(requesting).isSystemConnected(QStringLiteral("Sys3")));
    QVERIFY(m_rig.connectionsMatchThePlatform());
    if (lost)
        QVERIFY(m_rig.askSystem(0, 3));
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
    // Views 0 and 1 take one list while view 0 wanted Sys2.
    QTest::newRow("after a list that two views took") << true;
    // View 0, which wanted Sys2, is closed; view 1 stays on the model.
    QTest::newRow("after its view was closed") << false;
}

void SharedSourceTest::noModelKeepsASystemNobodyWants()
{
    QFETCH(bool, sameList);
    QVERIFY(build());
    QVERIFY(m_rig.askSystem(0, 2));
    QVERIFY(m_rig.waitQuiet());
    if (sameList) {
        QVERIFY(m_rig.askList(1, {Rig::dataPoint(4, 0)}));
        QVERIFY(m_rig.askList(0, {Rig::dataPoint(4, 0)}));
        // Neither view wants a whole system any more: nor does their model.
        QCOMPARE(m_rig.model(0).getWantedSystems(), QStringList());
        QVERIFY(m_rig.askSystem(2, 3));
    } else {
        QString error;
        QVERIFY2(m_rig.replaceView(0, error), qPrintable(error));
    }
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(!m_rig.model(0).isSystemConnected(QStringLiteral("Sys2")));
    QVERIFY(Rig::came(2, "b", 110));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.held(0).isEmpty());
    VERIFY_NO_FAULTS();
    QVERIFY(m_rig.connectionsMatchThePlatform());
}

void SharedSourceTest::returnRenewsWhatEndedWithoutAsking_data()
{
    QTest::addColumn<bool>("lists");
    QTest::newRow("whole systems") << false;
    QTest::newRow("whole systems beside a list") << true;
}

void SharedSourceTest::returnRenewsWhatEndedWithoutAsking()
{
    QFETCH(bool, lists);
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(2, "a", 110, 10, 1));
    QVERIFY(m_rig.askSystem(0, 2));
    QVERIFY(m_rig.askSystem(2, 2));
    if (lists)
        QVERIFY(m_rig.askList(1, {Rig::dataPoint(2, 1)}));
    QVERIFY(m_rig.waitQuiet());

    // Sys2 is lost: nothing serves it, and nobody counts it as connected.
    QVERIFY(m_rig.lose(2));
    QVERIFY(m_rig.waitQuiet());
    for (int view : {0, 2})
        QVERIFY(!m_rig.view(view).isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(m_rig.source().getConnectedSystems(), QStringList());
    VERIFY_NO_FAULTS();

    // An alarm comes meanwhile; Sys2 comes back and no view asks again: the source
    // renews every connection that ended, and each view shows and counts its scope.
    QVERIFY(Rig::came(2, "b", 120, 10, 0));
    QVERIFY(m_rig.back(2));
    QVERIFY(m_rig.waitQuiet());
    for (int view : {0, 2}) {
        QCOMPARE(m_rig.shown(view), (QStringList{"Sys2:pump2.a@100", "Sys2:pump2.b@120", "Sys2:valve2.a@110"}));
        QVERIFY(m_rig.view(view).isSystemConnected(QStringLiteral("Sys2")));
    }
    if (lists)
        QCOMPARE(m_rig.shown(1), QStringList{"Sys2:valve2.a@110"});
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::endedConnectionIsRenewedByTheNextRequest_data()
{
    QTest::addColumn<bool>("askedWhileLost");
    // Views 0 and 1 of one model want Sys2; it is lost and back; view 1 goes to the value
    // archive and comes back.
    QTest::newRow("a view back from the archive") << false;
    // View 0 asks for Sys2 while it is lost (the connection ends with its first answer),
    // its list of a Sys4 data point is refused, Sys2 is back, an alarm comes, view 0
    // asks for Sys2 again.
    QTest::newRow("a view asking again") << true;
}

void SharedSourceTest::endedConnectionIsRenewedByTheNextRequest()
{
    QFETCH(bool, askedWhileLost);
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100));
    QVERIFY(Rig::came(2, "b", 110));
    if (askedWhileLost) {
        QVERIFY(m_rig.lose(2));
        QVERIFY(m_rig.askSystem(0, 2));
        QVERIFY(m_rig.waitQuiet());
        sim::refuseRequests(1);
        QVERIFY(!m_rig.askList(0, {Rig::dataPoint(4, 1)}));
        sim::refuseRequests(0);
    } else {
        QVERIFY(m_rig.askSystem(0, 2));
        QVERIFY(m_rig.askSystem(1, 2));
        QVERIFY(m_rig.waitQuiet());
        QVERIFY(m_rig.lose(2));
        QVERIFY(m_rig.waitQuiet());
    }

    // Sys2 comes back, and the platform refuses the source's every try to renew what
    // ended: nothing is served, and nothing claims it is.
    QVERIFY(backRefusingRenewals(2));
    QVERIFY(!m_rig.view(0).isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(m_rig.shown(0), QStringList());
    VERIFY_NO_FAULTS();
    QVERIFY(Rig::came(2, "c", 120));

    // The next request that needs the connection renews it.
    const int queries = sim::queryTexts().size();
    if (askedWhileLost) {
        QVERIFY(m_rig.askSystem(0, 2));
    } else {
        QString error;
        QVERIFY2(m_rig.tripToArchive(1, error), qPrintable(error));
    }
    QVERIFY(sim::queryTexts().size() > queries);
    QVERIFY(m_rig.waitQuiet());
    const QStringList all{"Sys2:pump2.a@100", "Sys2:pump2.b@110", "Sys2:pump2.c@120"};
    QCOMPARE(m_rig.shown(0), all);
    QVERIFY(m_rig.view(0).isSystemConnected(QStringLiteral("Sys2")));
    if (!askedWhileLost)
        QCOMPARE(m_rig.shown(1), all);
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::refusalsOnAReturnLeaveRenewalsWholeOrNothing_data()
{
    // The refusals armed while Sys2 and Sys3 come back; each connection is tried at most
    // four times (one try and three more).
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("sure");
    QTest::newRow("fewer than the tries of one connection") << 3 << true;
    QTest::newRow("as many as the tries of one connection") << 4 << false;
    QTest::newRow("more than all tries") << 100 << true;
}

void SharedSourceTest::refusalsOnAReturnLeaveRenewalsWholeOrNothing()
{
    QFETCH(int, refusals);
    QFETCH(bool, sure);
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100));
    QVERIFY(Rig::came(3, "a", 110));
    QVERIFY(m_rig.askSystem(0, 2));
    QVERIFY(m_rig.askSystem(2, 3));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(m_rig.lose(2));
    QVERIFY(m_rig.lose(3));
    QVERIFY(m_rig.waitQuiet());

    // Both come back while the platform refuses the sources' tries: a connection that a
    // refusal may have missed each time is served, one that every try of it may have met
    // a refusal is left open (each view shows all of its system or nothing), and one whose
    // every try was refused is not served.
    sim::refuseRequests(refusals);
    QVERIFY(m_rig.back(2));
    QVERIFY(m_rig.back(3));
    QVERIFY(m_rig.waitQuiet());
    sim::refuseRequests(0);
    const QStringList sys2{"Sys2:pump2.a@100"};
    const QStringList sys3{"Sys3:pump3.a@110"};
    if (sure) {
        QCOMPARE(m_rig.shown(0), refusals < 4 ? sys2 : QStringList());
        QCOMPARE(m_rig.shown(2), refusals < 4 ? sys3 : QStringList());
    }
    VERIFY_NO_FAULTS();

    // The next request of each serves its system.
    QVERIFY(m_rig.askSystem(0, 2));
    QVERIFY(m_rig.askSystem(2, 3));
    QVERIFY(m_rig.waitQuiet());
    QCOMPARE(m_rig.shown(0), sys2);
    QCOMPARE(m_rig.shown(2), sys3);
    VERIFY_NO_FAULTS();
}

void SharedSourceTest::listPartServedAgainIsTold_data()
{
    QTest::addColumn<bool>("otherList");
    // View 1 of the same model asks for a list on Sys3: the model's new Sys3 connection
    // serves view 0's part as well.
    QTest::newRow("through another view's list") << true;
    // New query filter parameters renew every connection of the source, the ended one too.
    QTest::newRow("through new query filter parameters") << false;
}

void SharedSourceTest::listPartServedAgainIsTold()
{
    QFETCH(bool, otherList);
    QVERIFY(build());
    QVERIFY(Rig::came(2, "a", 100, 10, 0));
    QVERIFY(Rig::came(3, "a", 110, 10, 0));
    QVERIFY(Rig::came(3, "a", 120, 10, 1));

    // View 0 asks for its list while Sys3 is lost; Sys3 comes back and every renewal of
    // the list's Sys3 part is refused: the part is not served.
    QVERIFY(m_rig.lose(3));
    ChainProxy& listing = m_rig.view(0);
    QVERIFY(m_rig.askList(0, {Rig::dataPoint(2, 0), Rig::dataPoint(3, 0)}));
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(backRefusingRenewals(3));
    QVERIFY(!listing.isListServed());
    VERIFY_NO_FAULTS();

    // Served again by another request than its own, the list hears of it.
    QSignalSpy told(&listing, &AlarmsProxyModel::connectedSystemsChanged);
    if (otherList)
        QVERIFY(m_rig.askList(1, {Rig::dataPoint(3, 1)}));
    else
        m_rig.renew(0);
    QVERIFY(m_rig.waitQuiet());
    QVERIFY(listing.isListServed());
    QVERIFY(!told.isEmpty());
    QCOMPARE(m_rig.shown(0), (QStringList{"Sys2:pump2.a@100", "Sys3:pump3.a@110"}));
    if (otherList)
        QCOMPARE(m_rig.shown(1), QStringList{"Sys3:valve3.a@120"});
    VERIFY_NO_FAULTS();
}

QTEST_GUILESS_MAIN(SharedSourceTest)
#include "tst_sharedsource.moc"
