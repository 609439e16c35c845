/*
 * Tests a view's proxy model while user settings put a grouping chain behind it, change that chain
 * and remove it again. Test functions make a ChainProxy over the shared standard configuration,
 * connect it to the simulated system, feed it alarms and compare the rows or the group tree,
 * written as text, with what is expected. Grouped, alarms pass from the alarm model through an
 * inner proxy and a grouping model to the view; ungrouped, the view sits on the alarm model
 * directly. Filters, pause, pair mode and connection wishes are held by whichever proxy filters at
 * the time, so most checks read them on both sides of such a change. The last test replays seeded
 * random histories and compares the long-lived view with a freshly made one after every step.
 */
#include "EmptyPluginProject.h"
#include "GroupingTestSupport.h"
#include "ModelCheck.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "SourcedModel.h"
#include "TestPlant.h"
#include "TestProjectSource.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "AlarmsModel.h"
#include "FilterRuleContainer.h"
#include "PropertyId.h"
#include "Sim.h"
#include "WildcardConfig.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace ProxyTestSupport;
using namespace GroupingTestSupport;

// QSignalSpy keeps signal arguments as QVariant, which needs the enum declared as a metatype here
// and registered by initTestCase().
Q_DECLARE_METATYPE(Constants::SourceState)

// User settings applied to the view's proxy: the grouping chain is built behind it,
// regrouped, and taken apart again, and the view keeps its filtering state, its
// connections and its signals throughout.
class GroupingChainTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the tests, and init() and cleanup() around each
    // test function and each of its data rows. A slot ending in _data supplies the rows for the
    // slot of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void settingsBuildAndTakeDownTheChain();
    void invalidSettingsChangeNothing_data();
    void invalidSettingsChangeNothing();
    void sortingInsideGroups();
    void filteringStateComesBack();
    void aPausedViewStaysPausedWhenGrouped();
    void connectionStatesAreTakenOverAsTheyAre();
    void dataPointModeGoesThroughTheChain();
    void theViewFollowsOnlyItsCurrentModel();
    void statisticsSentAfterGroupingServeTheView_data();
    void statisticsSentAfterGroupingServeTheView();
    void pairModeAndGroupingFollowTheModel_data();
    void pairModeAndGroupingFollowTheModel();

private:
    // Makes a view under a model tester. Without a parent the caller owns the result, which is why
    // the tests put it into a unique_ptr; with a parent it goes when that parent does.
    ChainProxy* view(QObject* parent = nullptr)
    {
        ChainProxy* result = new ChainProxy(standardConfiguration(&m_log), parent);
        // The tester is a child of the proxy it watches, so both end together.
        new QAbstractItemModelTester(result, ModelCheck::reporting(), result);
        return result;
    }
    // Connects the view to the one simulated system the tests use and waits until the simulation
    // has settled, so that later feeds do not mix with a running query.
    static bool connectSys(AlarmsProxyModel& proxy)
    {
        const bool connected = proxy.connectToSystem(QStringLiteral("Sys"));
        // The wait stands first: with the operands swapped, a refused connection would skip it and
        // leave work pending for the next step.
        return sim::waitForIdle() && connected;
    }
    // Applies the settings; with a chain, the grouping model is checked from now on.
    bool apply(ChainProxy& proxy, const UserSettings& settings)
    {
        QString error;
        const bool applied = proxy.applyUserSettings(settings, error);
        // Callers see just the false result, so the reason is printed here, next to the failing
        // QVERIFY in the test output.
        if (!applied)
            qWarning() << error;
        GroupingAlarmsProxyModel* grouping = proxy.groupingModel();
        // Regrouping keeps the same grouping model, and without this test every call would stack
        // another tester on it. A chain built anew has a new model and gets its own tester.
        if (grouping && !grouping->findChild<QAbstractItemModelTester*>())
            new QAbstractItemModelTester(grouping, ModelCheck::reporting(), grouping);
        return applied;
    }
    bool group(ChainProxy& proxy, const QStringList& rules, bool singleRowPerPair = false)
    {
        return apply(proxy, groupedSettings(&m_log, rules, singleRowPerPair));
    }
    // An empty rule list is what removes the chain. The pair mode travels in the same settings, so
    // a caller that wants to keep it must pass true again.
    bool ungroup(ChainProxy& proxy, bool singleRowPerPair = false)
    {
        return apply(proxy, groupedSettings(&m_log, {}, singleRowPerPair));
    }
    // Builds an alarm whose AckState text agrees with the acknowledgement in the spec, so that
    // filters on the text and counts on the state see the same alarm.
    QSharedPointer<AlarmInstance> alarm(const AlarmSpec& spec, const QString& text = QStringLiteral("x"))
    {
        // The qualification is needed: inside the class the plain name finds this member and hides
        // the helper from the namespace.
        return ProxyTestSupport::alarm(&m_log, spec,
                                       {{PropertyId::Text, text}, {PropertyId::AckState, spec.ackState > 0 ? "Yes" : "No"}});
    }
    // The name given here becomes the name of the filter, which filteringStateComesBack() reads
    // back after the chain has gone.
    SourceAndFilter filter(const QString& json, const QString& name = QStringLiteral("f"))
    {
        QString error;
        return FilterRuleContainer::createFromJson(WildcardConfig(&m_log), json, name, error);
    }

    // Configurations, settings and alarms made here hold a pointer to this log. As a member it
    // outlives the views, which are local to the test functions.
    LogCapture m_log;
    EmptyPluginProject m_project;
};

void GroupingChainTest::initTestCase()
{
    qRegisterMetaType<Constants::SourceState>();
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    // The model checks read every cell after every change: no Debug texts for them.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Info);
}

void GroupingChainTest::init()
{
    // Starts each test function or data row with an empty log, so a check of the messages sees
    // those of its own run.
    m_log.clear();
}

void GroupingChainTest::cleanup()
{
    // Runs after the test function has returned, when its local owners have already destroyed
    // their views; one kept alive by mistake would be noticed here and not in a later test.
    QVERIFY(allSourcesGone());
}

void GroupingChainTest::settingsBuildAndTakeDownTheChain()
{
    // Parent of the view and of the chain parts. Being on the stack, it also clears them away when
    // a failing check returns early.
    QObject owner;
    ChainProxy* proxy = view(&owner);
    QVERIFY(connectSys(*proxy));
    const QSharedPointer<AlarmsModel> alarms = proxy->getAlarmsModel();
    // A spec without of() belongs to pump.a. Priorities 1, 2, 1 and texts x, y, y make the two
    // properties split the alarms differently, so that a change of rules shows in the tree.
    feed(*proxy, {alarm(AlarmSpec().at(100).prio(1), "x"), alarm(AlarmSpec().at(101).prio(2), "y"),
                  alarm(AlarmSpec().at(102).prio(1), "y")});

    // Alarm model, inner proxy, grouping model, the view's proxy: all Qt children of
    // the view's parent, the view unchanged.
    QVERIFY(group(*proxy, {"Priority"}));
    // QPointer turns null when its object is deleted, which is how the end of the chain is proved
    // further down.
    const QPointer<GroupingAlarmsProxyModel> grouping = proxy->groupingModel();
    const QPointer<AlarmsProxyModel> inner = proxy->inner();
    QVERIFY(grouping && inner);
    QCOMPARE(proxy->sourceModel(), grouping.data());
    QCOMPARE(inner->sourceModel(), alarms.data());
    QCOMPARE(inner->getAlarmsModel(), alarms);
    QCOMPARE(grouping->QObject::parent(), &owner);
    QCOMPARE(inner->QObject::parent(), &owner);
    // A group reads as value, colon, number of alarms, then its members in brackets: 100 and 102
    // share priority 1, 101 alone has priority 2.
    QCOMPARE(tree(*proxy), QStringLiteral("1: 2[pump.a@100, pump.a@102], 2: 1[pump.a@101]"));
    // Alarms are counted, not rows: the top level has two group rows, yet both counts stay at 3.
    QCOMPARE(proxy->getAlarmsCount(), 3);
    QCOMPARE(proxy->getTotalAlarmsCount(), 3);
    // A group row carries no alarm and yields null. The first child of the second group is
    // pump.a@101, which is row 1 of the alarm model.
    QVERIFY(!proxy->getAlarmAtRow(proxy->index(0, 0)));
    QCOMPARE(proxy->getAlarmAtRow(proxy->index(0, 0, proxy->index(1, 0))), alarms->getAlarmAtRow(1));

    // The tree column comes first.
    QCOMPARE(proxy->columnCount(), 5);
    QCOMPARE(proxy->headerData(0, Qt::Horizontal), QVariant("Group"));
    QCOMPARE(proxy->headerData(1, Qt::Horizontal), QVariant("Prio"));
    QCOMPARE(proxy->index(0, 1, proxy->index(0, 0)).data(), QVariant(1));
    QVector<QSharedPointer<AlarmsModelColumn>> columns = proxy->getColumnsDefinition(true);
    QCOMPARE(columns.size(), 5);
    QCOMPARE(columns.at(0)->m_title, QStringLiteral("Group"));
    QCOMPARE(columns.at(0)->m_width, 50);
    QCOMPARE(columns.at(1)->m_title, QStringLiteral("Prio"));
    // With false the tree column is left out, giving 4 instead of 5. Without a chain there is
    // nothing to leave out, and true gives 4 as well.
    QCOMPARE(proxy->getColumnsDefinition(false).size(), 4);
    QCOMPARE(proxy->getGroupingConfiguration().getGroupingRules().size(), 1);

    // Widths: section 0 is the tree column; its visibility cannot change.
    proxy->modifyColumnWidth(0, 77);
    proxy->modifyColumnWidth(1, 90);
    proxy->modifyColumnVisibility(0, false);
    columns = proxy->getColumnsDefinition(true);
    QCOMPARE(columns.at(0)->m_width, 77);
    QCOMPARE(columns.at(1)->m_width, 90);
    // Hiding section 0 must not land on the neighbour either: the first alarm column would be hit
    // if the section were mapped with a wrong offset.
    QCOMPARE(int(columns.at(1)->m_visibility), int(Constants::VisibleAlways));
    UserSettings collected(&m_log);
    proxy->collectUserSettings(collected);
    // The width of the tree column is saved with the grouping configuration, and so the list of
    // visible columns has 4 entries, not 5.
    QCOMPARE(collected.m_groupingConfig.getColumnWidth(), 77);
    QCOMPARE(collected.m_visibleColumns.size(), 4);

    // Grouping again keeps the chain and regroups (unsorted until the caller sorts).
    QVERIFY(group(*proxy, {"Text", "Priority"}));
    QCOMPARE(proxy->groupingModel(), grouping.data());
    QCOMPARE(proxy->inner(), inner.data());
    // Text is the outer level and Priority the inner one. Under y, group 2 stands before group 1
    // because pump.a@101 came before pump.a@102 and nothing has been sorted yet.
    QCOMPARE(tree(*proxy), QStringLiteral("x: 1[1: 1[pump.a@100]], y: 2[2: 1[pump.a@101], 1: 1[pump.a@102]]"));
    QCOMPARE(proxy->getGroupingConfiguration().getGroupingRules().size(), 2);

    // No rules: the chain goes, the view shows the alarm model again.
    QVERIFY(ungroup(*proxy));
    // Both parts are gone as soon as the settings are applied, without a round of the event loop.
    QVERIFY(!grouping && !inner);
    QVERIFY(!proxy->groupingModel());
    QCOMPARE(proxy->sourceModel(), alarms.data());
    QCOMPARE(proxy->columnCount(), 4);
    QCOMPARE(proxy->headerData(0, Qt::Horizontal), QVariant("Prio"));
    QCOMPARE(rows(*proxy), (QStringList{"pump.a@100", "pump.a@101", "pump.a@102"}));
    QCOMPARE(proxy->getGroupingConfiguration().getGroupingRules().size(), 0);
    QCOMPARE(proxy->getColumnsDefinition(true).size(), 4);

    // Grouped once more, then gone with its parent.
    QVERIFY(group(*proxy, {"Priority"}));
    // No message collected since init() may begin with "3|". The chain is still in place here, so
    // its destruction through the owner is exercised when the function returns.
    QVERIFY(m_log.messages().filter(QRegularExpression(QStringLiteral("^3\\|"))).isEmpty());
}

// Settings that must be refused as a whole, tried on a plain and on a grouped view, with the exact
// error text expected.
void GroupingChainTest::invalidSettingsChangeNothing_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("error");
    QTest::newRow("plain, unknown property")
        << false << "Prio" << "unknown alarm property ID 'Bogus' in grouping rules";
    QTest::newRow("grouped, unknown property")
        << true << "Prio" << "unknown alarm property ID 'Bogus' in grouping rules";
    // This row has two mistakes, the title and the Bogus rule that the test adds to every row. The
    // title is the one reported, so columns are checked before grouping rules.
    QTest::newRow("grouped, unknown title")
        << true << "Nope" << "title in visible column # 0 is not valid: title 'Nope' is not known to proxy model";
}

void GroupingChainTest::invalidSettingsChangeNothing()
{
    QFETCH(bool, grouped);
    QFETCH(QString, title);
    QFETCH(QString, error);
    std::unique_ptr<ChainProxy> proxy(view());
    if (grouped)
        QVERIFY(group(*proxy, {"Priority"}));
    // Null for a plain view. One comparison thus covers both cases: no chain was built, or the old
    // chain is still the same object.
    GroupingAlarmsProxyModel* before = proxy->groupingModel();
    // The valid rule comes first, so settings applied halfway would already leave a chain behind.
    UserSettings settings = groupedSettings(&m_log, {"Priority", "Bogus"});
    settings.m_visibleColumns << QSharedPointer<AlarmViewColumn>::create(&m_log, title, 40, Constants::VisibleAlways);
    QString reason;
    QVERIFY(!proxy->applyUserSettings(settings, reason));
    QCOMPARE(reason, error);
    QCOMPARE(proxy->groupingModel(), before);
    // The view keeps its four columns, plus the tree column if grouped; the single column listed
    // in the refused settings must not replace them.
    QCOMPARE(proxy->columnCount(), grouped ? 5 : 4);
}

void GroupingChainTest::sortingInsideGroups()
{
    std::unique_ptr<ChainProxy> proxy(view());
    QVERIFY(connectSys(*proxy));
    QVERIFY(group(*proxy, {"Text"}));
    proxy->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Prio"), false)});
    feed(*proxy, {alarm(AlarmSpec().at(100).prio(3), "b"), alarm(AlarmSpec().at(101).prio(1), "a"),
                  alarm(AlarmSpec().at(102).prio(2), "b"), alarm(AlarmSpec().at(103).prio(5), "a")});
    // The sort is descending, so group a holds priorities 5 and 1 and group b holds 3 and 2. The
    // groups themselves stand a before b although b was fed first.
    QCOMPARE(tree(*proxy), QStringLiteral("a: 2[pump.a@103, pump.a@101], b: 2[pump.a@100, pump.a@102]"));
    QCOMPARE(proxy->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("\u2193 Prio"));

    // New and changed rows take their places.
    feed(*proxy, {alarm(AlarmSpec().at(104).prio(4), "b"), alarm(AlarmSpec().at(101).prio(9), "a")});
    QCOMPARE(tree(*proxy),
             QStringLiteral("a: 2[pump.a@101, pump.a@103], b: 3[pump.a@104, pump.a@100, pump.a@102]"));

    // The tree column is not sorted by; the first proxy column is section 1.
    proxy->modifySort(0, false);
    QCOMPARE(proxy->getSort().size(), 1);
    QVERIFY(!proxy->getSort().first()->m_ascending);
    // Section 1 is Prio, which is sorted by already, so its direction turns: group b now runs 2,
    // 3, 4 and group a 5, 9.
    proxy->modifySort(1, false);
    QCOMPARE(tree(*proxy),
             QStringLiteral("a: 2[pump.a@103, pump.a@101], b: 3[pump.a@102, pump.a@100, pump.a@104]"));

    // Sibling groups follow their rule.
    QVERIFY(group(*proxy, {"Text:desc"}));
    // Set again after regrouping, which leaves the rows unsorted. The ascending order works inside
    // the groups and does not touch the descending order of the groups.
    proxy->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Prio"), true)});
    QCOMPARE(tree(*proxy),
             QStringLiteral("b: 3[pump.a@102, pump.a@100, pump.a@104], a: 2[pump.a@103, pump.a@101]"));
}

void GroupingChainTest::filteringStateComesBack()
{
    std::unique_ptr<ChainProxy> proxy(view());
    QVERIFY(connectSys(*proxy));
    // Times are taken around the real clock: the first four alarms lie before the moment the view
    // pauses, and the one at now + 50 lies well after it.
    const int now = static_cast<int>(QDateTime::currentSecsSinceEpoch());
    feed(*proxy, {alarm(AlarmSpec().at(now - 100).prio(7).partner(now - 50), "keep"),
                  alarm(AlarmSpec().at(now - 50).prio(7).went().partner(now - 100), "keep"),
                  alarm(AlarmSpec().of("pump.b").at(now - 90).prio(3), "keep"),
                  alarm(AlarmSpec().of("pump.b").at(now - 80).prio(8), "drop")});
    QCOMPARE(proxy->getTotalAlarmsCount(), 4);

    // Grouped, then one row per pair, filters and pause, all while grouped.
    QVERIFY(group(*proxy, {"Priority"}));
    proxy->setSingleRowPerPair(true);
    // The two halves of the pump.a pair now count as one, so 4 becomes 3.
    QCOMPARE(proxy->getTotalAlarmsCount(), 3);
    QVERIFY(proxy->applyFilters(filter(QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": )"
                                                      R"({"valueId": "Priority", "numbers": ">5"}}]}]})"),
                                       QStringLiteral("high")),
                                false)
                .isEmpty());
    QuickCellFilter quick(&m_log);
    quick.setString(QStringLiteral("keep"));
    proxy->setQuickFilter(quick);
    proxy->setPauseMode(true);
    // The inner proxy pauses; the view's proxy keeps its own time until the chain goes.
    QVERIFY(!proxy->pauseTime().isValid());
    feed(*proxy, {alarm(AlarmSpec().of("pump.b").at(now + 50).prio(9), "keep")});
    // The filter drops priority 3, the quick filter drops the text "drop", and the pause holds
    // back the new alarm. What remains is the pair, shown by its later half at now - 50.
    QCOMPARE(tree(*proxy), QStringLiteral("7: 1[pump.a@%1]").arg(now - 50));

    // Ungrouped, with the pair mode kept: the same rows, the same counts.
    QVERIFY(ungroup(*proxy, true));
    QCOMPARE(rows(*proxy), QStringList{QStringLiteral("pump.a@%1").arg(now - 50)});
    QCOMPARE(proxy->getStructuredFilter().name, QStringLiteral("high"));
    QVERIFY(proxy->pauseTime().isValid());
    // The 3 from before the pause plus the alarm that came during it. The total includes what
    // filters and pause hide, while the other count covers the one visible row.
    QCOMPARE(proxy->getTotalAlarmsCount(), 4);
    QCOMPARE(proxy->getAlarmsCount(), 1);

    // Resumed: the alarm that came while paused is shown.
    proxy->setPauseMode(false);
    // The late alarm has priority 9 and the text "keep", so it passes both filters and the pause
    // alone was hiding it.
    QCOMPARE(rows(*proxy), (QStringList{QStringLiteral("pump.a@%1").arg(now - 50),
                                        QStringLiteral("pump.b@%1").arg(now + 50)}));
}

void GroupingChainTest::aPausedViewStaysPausedWhenGrouped()
{
    std::unique_ptr<ChainProxy> proxy(view());
    QVERIFY(connectSys(*proxy));
    const int now = static_cast<int>(QDateTime::currentSecsSinceEpoch());
    feed(*proxy, {alarm(AlarmSpec().at(now - 100).prio(1))});
    proxy->setPauseMode(true);
    // This alarm is in the model before the chain is built. The inner proxy must take over the
    // pause when it is created, or the first tree would already show two alarms.
    feed(*proxy, {alarm(AlarmSpec().at(now + 100).prio(1))});
    QVERIFY(group(*proxy, {"Priority"}));
    QCOMPARE(tree(*proxy), QStringLiteral("1: 1[pump.a@%1]").arg(now - 100));
    proxy->setPauseMode(false);
    QCOMPARE(tree(*proxy), QStringLiteral("1: 2[pump.a@%1, pump.a@%2]").arg(now - 100).arg(now + 100));
}

// Keeps two things apart: whether a system is connected, which another view can bring about, and
// whether this view wants it, which may be NotSet, Connect or Disconnect. Grouping and ungrouping
// must carry the wish over unchanged.
void GroupingChainTest::connectionStatesAreTakenOverAsTheyAre()
{
    std::unique_ptr<ChainProxy> other(view());
    std::unique_ptr<ChainProxy> proxy(view());

    // Only another view wants the system, connected while this one groups: ungrouped,
    // this view still does not want it.
    QVERIFY(group(*proxy, {"Priority"}));
    QVERIFY(connectSys(*other));
    feed(*other, {alarm(AlarmSpec().at(100))});
    // The other view's connection counts as connected here too, since this view has not decided
    // against it. Its alarms stay out, since this view has not asked for them.
    QVERIFY(proxy->isSystemConnected(QStringLiteral("Sys")));
    QCOMPARE(proxy->groupingModel()->rowCount(), 0);
    QVERIFY(ungroup(*proxy));
    QCOMPARE(proxy->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::NotSet);
    QVERIFY(proxy->isSystemConnected(QStringLiteral("Sys")));
    QVERIFY(rows(*proxy).isEmpty());

    // Wanted when grouped, given up while grouped: it does not come back.
    QVERIFY(connectSys(*proxy));
    QVERIFY(group(*proxy, {"Priority"}));
    QCOMPARE(proxy->groupingModel()->rowCount(), 1);
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
    // The view reads its wishes from the proxy it holds, also while that one groups.
    QCOMPARE(proxy->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::Disconnect);
    QVERIFY(ungroup(*proxy));
    QCOMPARE(proxy->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::Disconnect);
    QVERIFY(!proxy->isSystemConnected(QStringLiteral("Sys")));
    QVERIFY(rows(*proxy).isEmpty());
    // Giving the system up concerned one view; the other still has its alarm.
    QCOMPARE(rows(*other), QStringList{"pump.a@100"});

    // Given up before grouping, connected by another view while this one groups: the
    // view neither counts the system nor shows its alarms.
    QVERIFY(connectSys(*other));
    QVERIFY(group(*proxy, {"Priority"}));
    QCOMPARE(proxy->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::Disconnect);
    // The system goes and comes back through the other view while the chain is in place, so the
    // chain meets a new connection and must not take it for a wish of its own.
    QVERIFY(other->disconnectFromSystem(QStringLiteral("Sys")));
    QVERIFY(connectSys(*other));
    feed(*other, {alarm(AlarmSpec().at(100))});
    // Unlike the undecided case above, an explicit Disconnect makes the view report the system as
    // not connected although the other view has it.
    QVERIFY(!proxy->isSystemConnected(QStringLiteral("Sys")));
    QCOMPARE(proxy->groupingModel()->rowCount(), 0);
    QVERIFY(ungroup(*proxy));
    QCOMPARE(proxy->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::Disconnect);
    QVERIFY(!proxy->isSystemConnected(QStringLiteral("Sys")));

    // Wanted throughout: the model keeps the system while the chain goes, no new query.
    QVERIFY(connectSys(*proxy));
    QVERIFY(group(*proxy, {"Priority"}));
    QSignalSpy changed(proxy.get(), &AlarmsProxyModel::connectedSystemsChanged);
    // With the other view gone, this one alone keeps the system. If the wish lapsed even briefly
    // while the chain is taken down, the system would be dropped and queried again, and the number
    // of queries would rise.
    other.reset();
    const int queries = sim::queryTexts().size();
    QVERIFY(ungroup(*proxy));
    QCOMPARE(sim::queryTexts().size(), queries);
    QCOMPARE(proxy->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::Connect);
    QCOMPARE(rows(*proxy), QStringList{"pump.a@100"});
    QCOMPARE(changed.count(), 0);
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
    // The real disconnect is signalled once, which also shows that the spy was listening when it
    // counted 0 across the ungrouping.
    QCOMPARE(changed.count(), 1);

    // A wish that the view sets itself while it groups (undecided again, as for a system
    // whose return is delayed) is the wish of the proxy that filters, and stays the
    // view's wish when the chain goes.
    QVERIFY(group(*proxy, {"Priority"}));
    QVERIFY(proxy->setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::NotSet));
    QCOMPARE(proxy->inner()->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::NotSet);
    QVERIFY(ungroup(*proxy));
    QCOMPARE(proxy->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::NotSet);
}

// Connects to a list of data points instead of a system. The list is part of the structured
// filter, so it has to move to the inner proxy and back like other filtering state.
void GroupingChainTest::dataPointModeGoesThroughTheChain()
{
    std::unique_ptr<ChainProxy> proxy(view());
    QVERIFY(proxy->connectToDps({QStringLiteral("pump.a")}));
    QVERIFY(sim::waitForIdle());
    // The list is not the whole system: nobody counts the system as connected.
    QVERIFY(!proxy->getAlarmsModel()->isSystemConnected(QStringLiteral("Sys")));
    feed(*proxy, {alarm(AlarmSpec().at(100).prio(2))});
    QCOMPARE(proxy->rowCount(), 1);

    QVERIFY(group(*proxy, {"Priority"}));
    QVERIFY(proxy->inner()->getStructuredFilter().useDpList);
    QCOMPARE(tree(*proxy), QStringLiteral("2: 1[pump.a@100]"));
    QVERIFY(ungroup(*proxy));
    QVERIFY(proxy->connectedToDps());
    QVERIFY(proxy->getStructuredFilter().useDpList);
    QCOMPARE(proxy->getStructuredFilter().dpNames, QStringList{"pump.a"});
    QCOMPARE(rows(*proxy), QStringList{"pump.a@100"});

    QVERIFY(proxy->disconnectFromDps());
    QVERIFY(!proxy->connectedToDps());
    QCOMPARE(proxy->rowCount(), 0);
}

void GroupingChainTest::theViewFollowsOnlyItsCurrentModel()
{
    std::unique_ptr<ChainProxy> proxy(view());
    QVERIFY(connectSys(*proxy));
    const QSharedPointer<AlarmsModel> live = proxy->getAlarmsModel();
    QVERIFY(group(*proxy, {"Priority"}));
    // The spies sit on the view, because clients connect to it and not to the models behind it.
    QSignalSpy states(proxy.get(), &AlarmsProxyModel::sourceStateChanged);
    QSignalSpy counts(proxy.get(), &AlarmsProxyModel::sourceCountsChanged);
    QSignalSpy announced(proxy.get(), &AlarmsProxyModel::newAlarmAppended);

    // Grouped: each signal of the model reaches the view once.
    live->newSourceState(Constants::Query);
    live->newSourceCounts(3, 2);
    feed(*proxy, {alarm(AlarmSpec().at(100).prio(7))});
    // A count of 2 would mean that the view hears the model directly and once more through the
    // inner proxy.
    QCOMPARE(states.count(), 1);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(announced.count(), 1);

    // A filter of another source mode rebinds the chain to an archive model of its own.
    SourceAndFilter history = filter(
        QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}]})"));
    history.sourceMode = Constants::ArchiveValarch;
    history.systems = QStringList{"Sys"};
    QVERIFY(proxy->applyFilters(history, true).isEmpty());
    const QSharedPointer<AlarmsModel> archived = proxy->getAlarmsModel();
    QVERIFY(archived != live);
    QCOMPARE(archived->getSourceMode(), Constants::ArchiveValarch);
    QCOMPARE(proxy->inner()->getAlarmsModel(), archived);
    QVERIFY(proxy->groupingModel());
    // The archive query runs asynchronously. It has to finish, and its pending events have to be
    // delivered, before the spies are cleared; otherwise late signals would be counted below.
    QTRY_COMPARE_WITH_TIMEOUT(archived->getSourceState(), Constants::QueryFinished, 30000);
    QVERIFY(sim::waitForIdle());
    QCoreApplication::processEvents();

    states.clear();
    announced.clear();
    // The old model is still alive through the local shared pointer and can still send, but the
    // view must no longer react.
    live->newSourceState(Constants::Connected);
    QCOMPARE(states.count(), 0);
    archived->newSourceState(Constants::Query);
    QCOMPARE(states.count(), 1);
    archived->updateAlarmsBypassAnalyze(batch({alarm(AlarmSpec().at(200).prio(8))}));
    QCOMPARE(announced.count(), 1);
    // pump.a@100 has priority 7 and would pass the filter, so its absence shows that the rows come
    // from the archive model.
    QCOMPARE(tree(*proxy), QStringLiteral("8: 1[pump.a@200]"));

    // Ungrouped after the switch: the view follows the archive model alone.
    QVERIFY(ungroup(*proxy));
    QCOMPARE(proxy->sourceModel(), archived.data());
    states.clear();
    announced.clear();
    live->newSourceState(Constants::Query);
    archived->newSourceState(Constants::Connected);
    // Both models sent a state; the one that arrived is the archive model's.
    QCOMPARE(states.count(), 1);
    archived->updateAlarmsBypassAnalyze(batch({alarm(AlarmSpec().at(210).prio(9))}));
    QCOMPARE(announced.count(), 1);
    // 200 came while grouped and 210 afterwards: rows received through the chain are still there
    // without it.
    QCOMPARE(rows(*proxy), (QStringList{"pump.a@200", "pump.a@210"}));
}

void GroupingChainTest::statisticsSentAfterGroupingServeTheView_data()
{
    QTest::addColumn<bool>("pairGrouped");
    QTest::addColumn<bool>("pairFlat");
    QTest::addColumn<bool>("pairGroupedAgain");
    for (int combination = 0; combination < 8; ++combination) {
        // The three bits of the counter give the three pair modes: 6, binary 110, is grouped with
        // pairs, flat with pairs, grouped again without.
        const bool grouped = combination & 4;
        const bool flat = combination & 2;
        const bool again = combination & 1;
        QTest::addRow("pair mode grouped %d, flat %d, grouped again %d", int(grouped), int(flat), int(again))
            << grouped << flat << again;
    }
}

void GroupingChainTest::statisticsSentAfterGroupingServeTheView()
{
    QFETCH(bool, pairGrouped);
    QFETCH(bool, pairFlat);
    QFETCH(bool, pairGroupedAgain);
    std::unique_ptr<ChainProxy> proxy(view());
    QVERIFY(connectSys(*proxy));
    // Attached before the alarms are fed, so that it has seen the statistics belonging to them
    // when the first comparison is made.
    const SentCounts sent(proxy.get());
    // A waiting pair whose went half is acknowledged, and a lone alarm: one row per
    // pair counts 2 in all, 1 unacknowledged, 1 new; else 3, 2 and 2.
    feed(*proxy, {alarm(AlarmSpec().at(100).prio(1).partner(120)),
                  alarm(AlarmSpec().at(120).prio(1).went().partner(100).acknowledged()),
                  alarm(AlarmSpec().of("pump.b").at(130).prio(2))});
    // The differences are joined and compared with an empty text, so a failure prints them instead
    // of a bare false.
    QCOMPARE(differencesFromFreshView(*proxy, &sent).join(QStringLiteral("; ")), QString());

    // After each change of the settings the view's last counts are those of a view made
    // now, whatever the pair mode was before.
    QVERIFY(group(*proxy, {"Priority"}, pairGrouped));
    QCOMPARE(differencesFromFreshView(*proxy, &sent).join(QStringLiteral("; ")), QString());
    QVERIFY(ungroup(*proxy, pairFlat));
    QCOMPARE(differencesFromFreshView(*proxy, &sent).join(QStringLiteral("; ")), QString());
    QCOMPARE(sent.m_statistics.value(QStringLiteral("%{total}")), QVariant(pairFlat ? 2 : 3));
    // The number of announcements is noted because the values alone prove little: if the pair mode
    // stays the same, so do the counts, and a missing announcement would go unnoticed.
    const int sentBefore = sent.m_statisticsSent;
    QVERIFY(group(*proxy, {"Priority"}, pairGroupedAgain));
    QCOMPARE(differencesFromFreshView(*proxy, &sent).join(QStringLiteral("; ")), QString());
    // The statistics that count for the view from now on are announced.
    QVERIFY(sent.m_statisticsSent > sentBefore);
    QCOMPARE(sent.m_statistics.value(QStringLiteral("%{total}")), QVariant(pairGroupedAgain ? 2 : 3));
    // As one row, the pair goes by its acknowledged went half, leaving pump.b as the single
    // unacknowledged alarm. Row by row, the came half at 100 counts as well.
    QCOMPARE(sent.m_statistics.value(QStringLiteral("%{notAck}")), QVariant(pairGroupedAgain ? 1 : 2));
}

void GroupingChainTest::pairModeAndGroupingFollowTheModel_data()
{
    QTest::addColumn<QString>("modelJson");
    QTest::addColumn<quint32>("seed");
    // A bare member without enclosing braces, so that it can be put into an object alone or beside
    // keepUnmatched.
    const QString waitingOnly = QStringLiteral(
        R"("embeddedFilters": {"filterRulesSets": [{"include": true, "filters": [)"
        R"({"filter": {"valueId": "AckState", "pattern": "No"}}]}]})");
    const QList<QPair<const char*, QString>> models{
        {"every alarm", QStringLiteral("{}")},
        {"waiting alarms", QStringLiteral("{%1}").arg(waitingOnly)},
        {"waiting alarms, others kept", QStringLiteral(R"({"keepUnmatched": true, %1})").arg(waitingOnly)}};
    for (const auto& model : models) {
        // Fixed seeds make a run repeatable. Three models with three seeds give nine rows.
        for (const quint32 seed : {11u, 23u, 37u})
            QTest::addRow("%s, seed %u", model.first, seed) << model.second << seed;
    }
}

void GroupingChainTest::pairModeAndGroupingFollowTheModel()
{
    QFETCH(QString, modelJson);
    QFETCH(quint32, seed);
    ProxyModelConfiguration config = standardConfiguration(&m_log);
    QVERIFY(config.m_modelConfig.parse(QStringList(), QJsonDocument::fromJson(modelJson.toUtf8()).object()));
    QObject owner;
    ChainProxy* proxy = new ChainProxy(config, &owner);
    // view() builds on the standard configuration, so a proxy with its own model configuration
    // gets its tester here.
    new QAbstractItemModelTester(proxy, ModelCheck::reporting(), proxy);
    QVERIFY(connectSys(*proxy));
    const SentCounts sent(proxy);

    // The alerts as the platform plays them: each comes, may go, and each half may be
    // acknowledged; a went half may turn obsolete.
    struct Alert
    {
        QString dpe;
        int came = 0;
        // -1 means that the alert has not gone yet; real times start above 100.
        int went = -1;
        bool cameAcknowledged = false;
        bool wentAcknowledged = false;
        bool wentObsolete = false;
    };
    QList<Alert> alerts;
    // Builds the came half from the alert's present state. Feeding the result again updates the
    // same alarm, since data point and time do not change. The partner is named once the alert has
    // gone.
    const auto cameHalf = [](const Alert& alert) {
        AlarmSpec spec = AlarmSpec().of(alert.dpe).at(alert.came).prio(alert.came % 3);
        if (alert.went >= 0)
            spec.partner(alert.went);
        if (alert.cameAcknowledged)
            spec.acknowledged();
        return spec;
    };
    // Needs an alert that has gone. The priority is derived from the came time so that both halves
    // agree: came at 101, each has 101 % 3 = 2.
    const auto wentHalf = [](const Alert& alert) {
        AlarmSpec spec = AlarmSpec().of(alert.dpe).at(alert.went).prio(alert.came % 3).went().partner(alert.came);
        if (alert.wentAcknowledged)
            spec.acknowledged();
        spec.obsolete = alert.wentObsolete;
        return spec;
    };
    QRandomGenerator random(seed);
    // Raised before every use, so no two halves in a run share a time.
    int clock = 100;
    bool grouped = false;
    bool pairMode = false;
    for (int step = 0; step < 60; ++step) {
        // Of the values 0 to 11, 0 to 2 raise a new alert, 3 to 9 move an existing one on, 10
        // switches the pair mode and 11 the grouping. With no alert at hand, a new one is raised
        // whatever the value.
        const int action = random.bounded(12);
        QString done;
        if (action < 3 || alerts.isEmpty()) {
            Alert alert;
            alert.dpe = random.bounded(2) ? QStringLiteral("pump.a") : QStringLiteral("pump.b");
            alert.came = ++clock;
            alerts << alert;
            feed(*proxy, {alarm(cameHalf(alert))});
            done = QStringLiteral("came %1@%2").arg(alert.dpe).arg(alert.came);
        } else if (action < 10) {
            const int picked = random.bounded(alerts.size());
            // The reference ends with removeAt() below, which therefore has to stay last in this
            // branch, after the description has been written.
            Alert& alert = alerts[picked];
            if (alert.went < 0) {
                alert.went = ++clock;
                // Both halves are sent, because the came half changes too: it now names its
                // partner.
                feed(*proxy, {alarm(cameHalf(alert)), alarm(wentHalf(alert))});
                done = QStringLiteral("went %1@%2").arg(alert.dpe).arg(alert.came);
            } else if (action == 9 && !alert.wentObsolete) {
                alert.wentObsolete = true;
                feed(*proxy, {alarm(wentHalf(alert))});
                done = QStringLiteral("obsolete went half %1@%2").arg(alert.dpe).arg(alert.came);
            } else if (!alert.cameAcknowledged && (action % 2 || alert.wentAcknowledged || alert.wentObsolete)) {
                // Reached by odd actions, or by even ones once the went half is settled. Action 4
                // on a fresh pair acknowledges the went half first, and a second 4 then the came
                // half. Alerts left in the list thus have something to do at every turn.
                alert.cameAcknowledged = true;
                feed(*proxy, {alarm(cameHalf(alert))});
                done = QStringLiteral("acknowledged came half %1@%2").arg(alert.dpe).arg(alert.came);
            } else if (!alert.wentAcknowledged && !alert.wentObsolete) {
                alert.wentAcknowledged = true;
                feed(*proxy, {alarm(wentHalf(alert))});
                done = QStringLiteral("acknowledged went half %1@%2").arg(alert.dpe).arg(alert.came);
            }
            // A pair both of whose halves are done is gone from the platform.
            if (alert.cameAcknowledged && (alert.wentAcknowledged || alert.wentObsolete))
                alerts.removeAt(picked);
        } else if (action == 10) {
            pairMode = !pairMode;
            // Settings state grouping and pair mode together, so switching one has to repeat the
            // current value of the other.
            QVERIFY(apply(*proxy, groupedSettings(&m_log, grouped ? QStringList{"Direction"} : QStringList(), pairMode)));
            done = QStringLiteral("pair mode %1").arg(pairMode);
        } else {
            grouped = !grouped;
            QVERIFY(apply(*proxy, groupedSettings(&m_log, grouped ? QStringList{"Direction"} : QStringList(), pairMode)));
            done = QStringLiteral("grouping %1").arg(grouped);
        }
        // Delivers queued signals first, so that the recorded counts are up to date when compared.
        QCoreApplication::processEvents();
        const QStringList differences = differencesFromFreshView(*proxy, &sent);
        // The message names the step and the last action; with the seed in the row's name, the
        // failing history can be replayed.
        QVERIFY2(differences.isEmpty(),
                 qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(done, differences.join(QStringLiteral("; ")))));
    }
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

// The class is declared in a source file, so the moc output has to be included after it for its
// slots and meta-object to be built.
QTEST_MAIN(GroupingChainTest)
#include "tst_groupingchain.moc"
