/*
 * Tests the tabs, cell counts, signals, settings and layout of a filter statistics view against a
 * simulated platform with live alarms. One plant and two base alarms are made for the whole run,
 * and the two filter set data points are written afresh before each test. Most tests build a view
 * through a helper that waits for the platform to go idle, then compare the tab titles and cell
 * texts as plain strings. Replaced objects go away by deferred deletion, so tests run those
 * deletions by hand before reading rebuilt pages. A test that raises an alarm also clears it,
 * because the next one relies on the same starting counts.
 */
#include "FilterSetPlant.h"

#include "EmptyPluginProject.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsTab.h"
#include "FilterStatisticsView.h"
#include "FilterStatisticsViewItem.h"
#include "FilterStatisticsWidget.h"
#include "Sim.h"
#include "Spoiler.h"
#include "WildcardConfig.h"

#include <QTabBar>
#include <QtTest>

#include <memory>

using FilterSetPlant::Cell;
using FilterSetPlant::grid;

// Lets a QVariant hold this pointer type. Queued connections and QSignalSpy can only carry
// argument types known to the meta-type system; the run-time registration follows in
// initTestCase().
Q_DECLARE_METATYPE(const FilterStatistics*)

namespace
{
void deleteRemovedObjects()
{
    // Objects given to deleteLater() live on until a deferred delete event reaches them. The null
    // receiver means the events of all objects are sent, so they are gone when this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "<title>: <cell text> | <cell text>" of each page, cells in creation order.
QStringList pagesOf(const FilterStatisticsView& view)
{
    QStringList pages;
    for (int index = 0; index < view.m_tabWidget->count(); ++index) {
        QStringList texts;
        // The search is recursive and follows the order of the children. An object waiting for its
        // deferred delete is still a child, so old cells could be listed beside new ones unless
        // deleteRemovedObjects() ran first.
        for (const FilterStatisticsWidget* cell : view.m_tabWidget->widget(index)->findChildren<FilterStatisticsWidget*>())
            texts << cell->text();
        // A page without cells still gives its title, as in "North: ". With two cells it reads
        // "North: High: 1 | All: 2", where the first colon ends the title and the second belongs
        // to the cell text.
        pages << view.m_tabWidget->tabText(index) + QStringLiteral(": ") + texts.join(QStringLiteral(" | "));
    }
    return pages;
}

// The proxy model of a screen's table as the cells see it: the systems it wants and
// whether it takes a data point list.
class ViewRecord : public QObject, public SystemConnectionsControl
{
public:
    explicit ViewRecord(const MsgLoggingProducer* producer) : SystemConnectionsControl(producer) {}
    QString instanceTypeName() const override { return QStringLiteral("ViewRecord"); }
    bool isConnectedToDps() const override { return m_onList; }
    // Off the list the names are empty even if m_list is filled, so both answers agree.
    QStringList getConnectedDpNames() const override { return m_onList ? m_list : QStringList(); }
    // On its list the view shows the alarms of the list's data points.
    bool isInScope(const AlarmIdent& ident) const override
    {
        // Without a list the base class decides by the systems set with setAutoConnection().
        if (!m_onList)
            return SystemConnectionsControl::isInScope(ident);
        // The whole name must match, case included. The list "pump" lets through alarms raised on
        // pump.a and pump.b, so the name compared here has no element part.
        return m_list.contains(ident.getDataPointName(Qt::DisplayRole).toString());
    }

    // Tests set both fields directly and nothing announces the change, so the view must be told
    // through setMirror() afterwards.
    bool m_onList = false;
    QStringList m_list;
};
} // namespace

// The filter statistics area of the alarm screen: one tab per filter statistics set
// data point of the simulated platform, on live alarms.
class FilterStatisticsViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these four by name: initTestCase() and cleanupTestCase() once around the run,
    // init() and cleanup() around each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void noSetsRegistersWithTheModel();
    void tabsOfTheSetsFollowTheAlarms();
    void cellSignalsAndQuestions();
    void replacedTabsLeaveTheTitlesAlone();
    // The slot with the _data suffix is not a test itself; it supplies the rows for the function
    // below.
    void setThatCannotBeWatched_data();
    void setThatCannotBeWatched();
    void deletedSetAndBrokenLayout();
    void appliedFilterReachesTheCurrentTab();
    void settingsReachTheTabs();
    void cellsCountByTheViewsSystems();
    void collapsibleArea();
    void itemType();

private:
    // Returns a view whose first values have arrived. QVERIFY cannot be used here since it returns
    // without a value, so a failed connection is only logged as a warning and shows up later as a
    // missing page in the caller's comparison.
    std::unique_ptr<FilterStatisticsView> view(const QStringList& sets)
    {
        std::unique_ptr<FilterStatisticsView> result(new FilterStatisticsView(m_wildcards));
        QString error;
        if (!result->addConnections(sets, m_alarms->m_model, error))
            qWarning("%s", qPrintable(error));
        sim::waitForIdle();
        return result;
    }

    // Must stay above m_wildcards, which takes its address on construction. Members are destroyed
    // in reverse order, so the log also outlives the other users of that address.
    LogCapture m_log;
    WildcardConfig m_wildcards{&m_log};
    EmptyPluginProject m_project;
    // Created in initTestCase() once the plant stands, and released before sim::reset().
    std::unique_ptr<LiveAlarms> m_alarms;
    const QString m_north = grid({Cell{"fHigh", 0, 0}, Cell{"fAll", 1, 2}});
    // Shares fAll with the other layout but brings its own item format, so the same count reads
    // "All=2" here and "All: 2" there.
    const QString m_south = grid({Cell{"fLow", 0, 0}, Cell{"fAll", 0, 1}},
                                 QJsonObject{{"itemTextFormat", "%{name}=%{total}"}});
};

void FilterStatisticsViewTest::initTestCase()
{
    qRegisterMetaType<const FilterStatistics*>();
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    QVERIFY(FilterSetPlant::build());
    QVERIFY(m_project.install());
    QVERIFY(sim::addDp(QStringLiteral("fLow"), QStringLiteral("FilterConfig")));
    // Priority above 1 takes in both base alarms, while fHigh, kept at above 5, takes only one of
    // them.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fLow"), QStringLiteral("Low"), FilterSetPlant::priorityAbove(1)));
    m_alarms.reset(new LiveAlarms(&m_log));
    // These two alarms stay for the whole run. Priorities 3 and 7 give the starting counts High 1
    // (only 7 is above 5), Low 2 and All 2.
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 100, 3));
    QVERIFY(m_alarms->raise(QStringLiteral("pump.b"), 110, 7));
}

void FilterStatisticsViewTest::init()
{
    // Tests rename these sets or break their layout, so both are written again each time. Filters
    // are not restored here; a test that changes one must put it back.
    QVERIFY(FilterSetPlant::setSet(QStringLiteral("setA"), QStringLiteral("North"), QStringLiteral("cfg"), m_north));
    QVERIFY(FilterSetPlant::setSet(QStringLiteral("setB"), QStringLiteral("South"), QStringLiteral("cfg"), m_south));
    // Comes last so that messages caused by the writes above do not show up in a test's log
    // checks.
    m_log.clear();
}

void FilterStatisticsViewTest::cleanup()
{
    deleteRemovedObjects();
    QVERIFY(sim::waitForIdle());
}

void FilterStatisticsViewTest::cleanupTestCase()
{
    // The alarms go first, while the simulated platform they came from still exists.
    m_alarms.reset();
    sim::reset();
}

void FilterStatisticsViewTest::noSetsRegistersWithTheModel()
{
    FilterStatisticsView statistics(m_wildcards);
    QCOMPARE(statistics.instanceTypeName(), QStringLiteral("FilterStatisticsView"));
    QString error;
    // An empty list of sets counts as success: no error and no tab, but the model is still taken
    // over.
    QVERIFY(statistics.addConnections(QStringList(), m_alarms->m_model, error));
    QCOMPARE(error, QString());
    QCOMPARE(statistics.m_tabWidget->count(), 0);
    QCOMPARE(statistics.m_model, m_alarms->m_model);
    // A registered consumer may ask the model for systems.
    statistics.setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Connect);
    QVERIFY(m_alarms->m_model->connectToSystem(&statistics, QStringLiteral("Sys")));
    QVERIFY(m_log.messages().filter(QStringLiteral("unknown consumer")).isEmpty());
}

void FilterStatisticsViewTest::tabsOfTheSetsFollowTheAlarms()
{
    const auto statistics = view({QStringLiteral("setA"), QStringLiteral("setB")});
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: High: 1 | All: 2", "South: Low=2 | All=2"}));
    // QTabWidget keeps its pages in an inner stacked widget, hence the two steps up to the tab
    // widget.
    QCOMPARE(statistics->m_tabWidget->widget(1)->parentWidget()->parentWidget(), statistics->m_tabWidget);

    // Priority 9 passes all three filters, so each count rises by one.
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 120, 9));
    // Alarms arrive through the event loop, so the comparison is repeated until it holds or 30
    // seconds pass.
    QTRY_COMPARE_WITH_TIMEOUT(pagesOf(*statistics), (QStringList{"North: High: 2 | All: 3", "South: Low=3 | All=3"}),
                              30000);
    // Time 120 picks the alarm raised just above. The base alarm on the same element, raised at
    // 100, stays, so the counts return to their starting values.
    QVERIFY(m_alarms->clear(QStringLiteral("pump.a"), 120, 125));
    QTRY_COMPARE_WITH_TIMEOUT(pagesOf(*statistics), (QStringList{"North: High: 1 | All: 2", "South: Low=2 | All=2"}),
                              30000);

    // The set data points change: titles and cells follow.
    QVERIFY(FilterSetPlant::setSet(QStringLiteral("setB"), QStringLiteral("West"), QStringLiteral("cfg"),
                                   grid({Cell{"fHigh", 0, 0}})));
    deleteRemovedObjects();
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: High: 1 | All: 2", "West: High: 1"}));
    // Priority 7 is still above 6, so the count stays 1 and only the name changes. Both pages show
    // fHigh and both must follow.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fHigh"), QStringLiteral("Top"), FilterSetPlant::priorityAbove(6)));
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: Top: 1 | All: 2", "West: Top: 1"}));
    // Put back by hand, as init() rewrites the sets but not the filters.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fHigh"), QStringLiteral("High"), FilterSetPlant::priorityAbove(5)));

    // The tab bar shows only while there are two tabs or more.
    statistics->show();
    QVERIFY(QTest::qWaitForWindowExposed(statistics.get(), 30000));
    QVERIFY(statistics->m_tabWidget->tabBar()->isVisible());
    QString error;
    // A second call replaces the earlier tabs instead of adding to them, so one page is left.
    QVERIFY(statistics->addConnections({QStringLiteral("setA")}, m_alarms->m_model, error));
    QVERIFY(sim::waitForIdle());
    deleteRemovedObjects();
    QCOMPARE(pagesOf(*statistics), QStringList{"North: High: 1 | All: 2"});
    QVERIFY(!statistics->m_tabWidget->tabBar()->isVisible());
    // Checks the tab objects too: a page taken out of the tab widget could live on as a child of
    // the view.
    QCOMPARE(statistics->findChildren<FilterStatisticsTab*>().size(), 1);
}

void FilterStatisticsViewTest::cellSignalsAndQuestions()
{
    const auto statistics = view({QStringLiteral("setA"), QStringLiteral("setB")});
    QSignalSpy contents(statistics.get(), &FilterStatisticsView::statsContentChanged);
    QSignalSpy changes(statistics.get(), &FilterStatisticsView::statsChanged);
    QSignalSpy presses(statistics.get(), &FilterStatisticsView::filterMousePressed);
    QSignalSpy clicks(statistics.get(), &FilterStatisticsView::filterMouseClicked);

    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 130, 9));
    // Two pages with two cells each give at least four signals for one alarm that passes every
    // filter.
    QTRY_VERIFY_WITH_TIMEOUT(contents.count() >= 4, 30000);
    QStringList filters;
    for (const QList<QVariant>& content : qAsConst(contents))
        filters << content.at(0).toString();
    // fAll has a cell on both pages and so reports twice.
    filters.removeDuplicates();
    filters.sort();
    QCOMPARE(filters, (QStringList{"fAll", "fHigh", "fLow"}));
    QVERIFY(!changes.isEmpty());
    QVERIFY(m_alarms->clear(QStringLiteral("pump.a"), 130, 135));

    // A click on a cell of the shown tab, as the operator makes it.
    statistics->resize(400, 200);
    statistics->show();
    QVERIFY(QTest::qWaitForWindowExposed(statistics.get(), 30000));
    FilterStatisticsWidget* cell = statistics->m_tabWidget->widget(0)->findChildren<FilterStatisticsWidget*>().first();
    // mouseClick() sends a press and a release, so one call must yield one signal of each kind.
    QTest::mouseClick(cell, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(presses.count(), 1);
    QCOMPARE(presses.at(0).at(0).value<FilterStatisticsWidget*>(), cell);
    QCOMPARE(presses.at(0).at(1).toInt(), 3);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).value<FilterStatisticsWidget*>(), cell);
    QCOMPARE(clicks.at(0).at(1).toInt(), int(Qt::RightButton));

    // Each filter data point once, whatever the page; the first cell of a data point answers.
    QStringList ids = statistics->getAllIds();
    ids.sort();
    QCOMPARE(ids, (QStringList{"fAll", "fHigh", "fLow"}));
    // Only setB holds fLow, so the format comes from that layout.
    QCOMPARE(statistics->getFilterStatistics(QStringLiteral("fLow")),
             (QMap<QString, QVariant>{{"%{name}", "Low"},
                                      {"%{total}", 2u},
                                      {"itemTextFormat", "%{name}=%{total}"},
                                      {"itemToolTipTextFormat", ""}}));
    // fAll is on both pages. The answer comes from the cell of setA, which has the colon format,
    // not from South with its equals sign.
    QCOMPARE(statistics->getFilterStatistics(QStringLiteral("fAll")).value(QStringLiteral("itemTextFormat")),
             QVariant(QStringLiteral("%{name}: %{total}")));
    // The lookup is case-sensitive, and an unknown name gives a map with just an "error" entry.
    QCOMPARE(statistics->getFilterStatistics(QStringLiteral("fall")),
             (QMap<QString, QVariant>{{"error", "filter with ID 'fall' not found"}}));
}

void FilterStatisticsViewTest::replacedTabsLeaveTheTitlesAlone()
{
    const auto statistics = view({QStringLiteral("setA"), QStringLiteral("setB")});
    QString error;
    // setB moves from index 1 to index 0, the place setA had. deleteRemovedObjects() is held back
    // on purpose so that the old tab is still there for the write below.
    QVERIFY(statistics->addConnections({QStringLiteral("setB")}, m_alarms->m_model, error));
    QVERIFY(sim::waitForIdle());
    // The replaced tab of setA still watches until it is deleted; its new name must
    // not reach the page that now has its index.
    QVERIFY(sim::setValue(QStringLiteral("setA.SetName"), QStringLiteral("Stale")));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(statistics->m_tabWidget->tabText(0), QStringLiteral("South"));
    deleteRemovedObjects();
    QCOMPARE(pagesOf(*statistics), QStringList{"South: Low=2 | All=2"});
}

void FilterStatisticsViewTest::setThatCannotBeWatched_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("pages");
    // Sets are connected in order and the first failure ends the call: setA keeps its page, "nope"
    // fails and setB is not reached, which leaves 1 page.
    QTest::newRow("missing second set") << QStringList{"setA", "nope", "setB"} << 0
                                        << "Failed to find DpIdentifier for DPE 'nope.SetName:_online.._value'" << 1;
    QTest::newRow("refused connection") << QStringList{"setA"} << 1 << "Connection to DP setA failed" << 0;
}

void FilterStatisticsViewTest::setThatCannotBeWatched()
{
    QFETCH(QStringList, sets);
    QFETCH(int, refusals);
    QFETCH(QString, error);
    QFETCH(int, pages);
    FilterStatisticsView statistics(m_wildcards);
    QString result;
    // Set right before the call, so that the refusal hits the connection of setA.
    sim::refuseRequests(refusals);
    QVERIFY(!statistics.addConnections(sets, m_alarms->m_model, result));
    QCOMPARE(result, error);
    QCOMPARE(statistics.m_tabWidget->count(), pages);
    // The tab of the set that failed is gone at once.
    QCOMPARE(statistics.findChildren<FilterStatisticsTab*>().size(), pages);
    QVERIFY(sim::waitForIdle());
    // The page made before the failure must go on working, with the usual counts.
    if (pages > 0)
        QCOMPARE(pagesOf(statistics), QStringList{"North: High: 1 | All: 2"});
}

void FilterStatisticsViewTest::deletedSetAndBrokenLayout()
{
    // Uses a data point of its own, because setA and setB are needed by the other tests and init()
    // does not create data points.
    QVERIFY(sim::addDp(QStringLiteral("setGone"), QStringLiteral("FilterSet")));
    QVERIFY(FilterSetPlant::setSet(QStringLiteral("setGone"), QStringLiteral("Gone"), QStringLiteral("cfg"), m_south));
    const auto statistics = view({QStringLiteral("setA"), QStringLiteral("setGone")});
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: High: 1 | All: 2", "Gone: Low=2 | All=2"}));

    // The set data point goes: its tab stays as it was and the view goes on.
    QVERIFY(sim::removeDp(QStringLiteral("setGone")));
    QVERIFY(sim::waitForIdle());
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 140, 9));
    QTRY_COMPARE_WITH_TIMEOUT(pagesOf(*statistics), (QStringList{"North: High: 2 | All: 3", "Gone: Low=3 | All=3"}),
                              30000);
    QVERIFY(m_alarms->clear(QStringLiteral("pump.a"), 140, 145));

    // A layout that cannot be read empties its tab only.
    QVERIFY(sim::setValue(QStringLiteral("setA.SetJSON"), QStringLiteral("{\"Version\": 1}")));
    QVERIFY(sim::waitForIdle());
    deleteRemovedObjects();
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: ", "Gone: Low=2 | All=2"}));
    QVERIFY(m_log.messages().contains(QStringLiteral("3|empty filter view configuration")));

    // Asked for again, the deleted set is reported with a clear message.
    QString error;
    // The two old tabs are replaced: setA connects again, then setGone fails, which leaves the
    // count of 1 below.
    QVERIFY(!statistics->addConnections({QStringLiteral("setA"), QStringLiteral("setGone")}, m_alarms->m_model, error));
    QCOMPARE(error, QStringLiteral("Failed to find DpIdentifier for DPE 'setGone.SetName:_online.._value'"));
    QCOMPARE(statistics->m_tabWidget->count(), 1);
}

void FilterStatisticsViewTest::appliedFilterReachesTheCurrentTab()
{
    const auto statistics = view({QStringLiteral("setA"), QStringLiteral("setB")});
    QString error;
    const SourceAndFilter all =
        FilterRuleContainer::createFromJson(m_wildcards, FilterSetPlant::priorityAbove(-1), QStringLiteral("s"), error);
    statistics->compareWithCurrentFilter(all);
    // Lists the filter data points of the cells on one page that are marked as matching the
    // current filter.
    auto matched = [&statistics](int page) {
        QStringList names;
        for (const FilterStatisticsWidget* cell :
             statistics->m_tabWidget->widget(page)->findChildren<FilterStatisticsWidget*>()) {
            if (cell->m_matchCurrentFilter)
                names << cell->filterDpName();
        }
        return names;
    };
    QCOMPARE(matched(0), QStringList{"fAll"});
    // This page also has an fAll cell, but it is not the current one and so is not marked yet.
    QCOMPARE(matched(1), QStringList());
    // The other tab learns the filter when it becomes current.
    statistics->m_tabWidget->setCurrentIndex(1);
    // No wait is needed: the tab widget signals the new index within setCurrentIndex().
    QCOMPARE(matched(1), QStringList{"fAll"});
}

void FilterStatisticsViewTest::settingsReachTheTabs()
{
    const auto statistics = view({QStringLiteral("setA"), QStringLiteral("setB")});
    const auto tabs = statistics->findChildren<FilterStatisticsTab*>();
    QCOMPARE(tabs.size(), 2);

    statistics->setSingleRowPerPair(true);
    for (const FilterStatisticsTab* tab : tabs)
        QVERIFY(tab->m_singleRowPerPair);

    statistics->setOrientation(Qt::Horizontal);
    QCOMPARE(statistics->property("orientation").value<Qt::Orientation>(), Qt::Horizontal);
    for (const FilterStatisticsTab* tab : tabs)
        QCOMPARE(tab->getOrientation(), Qt::Horizontal);
    QVERIFY(sim::waitForIdle());
    deleteRemovedObjects();
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: High: 1 | All: 2", "South: Low=2 | All=2"}));

    // Without a model the tabs and cells stay and show 0. Giving the model back restores the
    // counts at once, with no wait in between.
    statistics->setModel(QSharedPointer<AlarmsModel>());
    QVERIFY(!statistics->m_model);
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: High: 0 | All: 0", "South: Low=0 | All=0"}));
    statistics->setModel(m_alarms->m_model);
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: High: 1 | All: 2", "South: Low=2 | All=2"}));

    statistics->setTabBarPosition(QTabWidget::South);
    QCOMPARE(statistics->m_tabWidget->tabPosition(), QTabWidget::South);
    // Setting it by name checks the declared property. An undeclared name would only create a
    // dynamic property and leave the member untouched.
    statistics->setProperty("inGedi", true);
    QVERIFY(statistics->m_inGedi);
}

void FilterStatisticsViewTest::cellsCountByTheViewsSystems()
{
    const auto statistics = view({QStringLiteral("setA")});
    QCOMPARE(pagesOf(*statistics), QStringList{"North: High: 1 | All: 2"});
    auto record = std::make_unique<ViewRecord>(&m_log);
    // A view that wants no system shows no alarm of the model.
    statistics->setMirror(record.get());
    QCOMPARE(pagesOf(*statistics), QStringList{"North: High: 0 | All: 0"});
    // Its wishes change: the cells count again once told.
    record->setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Connect);
    // The same pointer is passed again on purpose. This call is what makes the cells count anew,
    // so it must not return early when the pointer is unchanged.
    statistics->setMirror(record.get());
    QCOMPARE(pagesOf(*statistics), QStringList{"North: High: 1 | All: 2"});
    record->setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Disconnect);
    statistics->setMirror(record.get());
    QCOMPARE(pagesOf(*statistics), QStringList{"North: High: 0 | All: 0"});
    // On a list the view shows the alarms of the list's data points, whatever its
    // systems; another list is counted again.
    record->m_onList = true;
    record->m_list = QStringList{"pump"};
    // The system was disconnected above, so these counts can only come from the list.
    statistics->setMirror(record.get());
    QCOMPARE(pagesOf(*statistics), QStringList{"North: High: 1 | All: 2"});
    record->m_list = QStringList{"valve"};
    statistics->setMirror(record.get());
    QCOMPARE(pagesOf(*statistics), QStringList{"North: High: 0 | All: 0"});
    // Off the list the disconnected system decides again, which is why the new tab below starts at
    // 0.
    record->m_onList = false;
    statistics->setMirror(record.get());
    // Tabs and cells made later count the same way.
    QString error;
    QVERIFY(statistics->addConnections({QStringLiteral("setB")}, m_alarms->m_model, error));
    QVERIFY(sim::waitForIdle());
    deleteRemovedObjects();
    QCOMPARE(pagesOf(*statistics), QStringList{"South: Low=0 | All=0"});

    // The record goes: no cell reads it when the next alarm comes.
    record.reset();
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 150, 9));
    QVERIFY(m_alarms->clear(QStringLiteral("pump.a"), 150, 155));
    // With no mirror the cells count all alarms of the model that pass their filter, so both base
    // alarms are back.
    statistics->setMirror(nullptr);
    QCOMPARE(pagesOf(*statistics), QStringList{"South: Low=2 | All=2"});
}

void FilterStatisticsViewTest::collapsibleArea()
{
    const auto statistics = view({QStringLiteral("setA"), QStringLiteral("setB")});
    // Used only when laid horizontally, and only from the next build on.
    statistics->setUseSpoiler(true);
    QVERIFY(statistics->property("useSpoiler").toBool());
    QVERIFY(!statistics->m_spoiler);
    statistics->setOrientation(Qt::Horizontal);
    QVERIFY(!statistics->m_spoiler);
    QString error;
    // Connecting the sets again builds the view anew, and this is where the two settings above
    // take effect.
    QVERIFY(statistics->addConnections({QStringLiteral("setA"), QStringLiteral("setB")}, m_alarms->m_model, error));
    QVERIFY(sim::waitForIdle());
    deleteRemovedObjects();
    QVERIFY(statistics->m_spoiler);
    QVERIFY(statistics->m_spoiler->isAncestorOf(statistics->m_tabWidget));
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: High: 1 | All: 2", "South: Low=2 | All=2"}));
    // The title of the collapsible area follows the current tab.
    statistics->m_tabWidget->setCurrentIndex(1);
    QCOMPARE(statistics->m_spoiler->title(), QStringLiteral("South"));

    // Clearing the view alone keeps the tabs.
    statistics->clearView();
    deleteRemovedObjects();
    // The tab widget must be back under the view before the area is deleted, since a widget
    // deletes its children along with itself.
    QCOMPARE(statistics->m_tabWidget->parentWidget(), statistics.get());
    QCOMPARE(statistics->m_tabWidget->count(), 2);

    // Switched off while horizontal: rebuilt without it.
    statistics->buildView();
    QVERIFY(statistics->m_spoiler);
    // Takes effect without a further call, once the event loop has run.
    statistics->setUseSpoiler(false);
    QVERIFY(sim::waitForIdle());
    deleteRemovedObjects();
    QVERIFY(!statistics->m_spoiler);
    // The member being null is not enough; no old area may remain among the children either.
    QVERIFY(!statistics->findChild<Spoiler*>());
    QCOMPARE(statistics->m_tabWidget->parentWidget(), statistics.get());
    QCOMPARE(pagesOf(*statistics), (QStringList{"North: High: 1 | All: 2", "South: Low=2 | All=2"}));
}

void FilterStatisticsViewTest::itemType()
{
    FilterStatisticsViewItem item;
    // UserType is 1000, which makes this the 1001 checked on the copy below.
    QCOMPARE(item.type(), QStandardItem::UserType + 1);
    QVERIFY(!item.data(Qt::DisplayRole).isValid());
    // The item keeps no display data of its own: what is set here cannot be read back.
    item.setData(QStringLiteral("x"), Qt::DisplayRole);
    QVERIFY(!item.data(Qt::DisplayRole).isValid());
    std::unique_ptr<QStandardItem> copy(item.clone());
    QCOMPARE(copy->type(), 1001);
    // QStandardItem::clone() makes a plain item unless overridden, so the class of the copy is
    // checked as well as its number.
    QVERIFY(dynamic_cast<FilterStatisticsViewItem*>(copy.get()));
}

// Creates the application object and runs the slots. The test class with Q_OBJECT is defined in a
// .cpp, so its moc output has to be included after it.
QTEST_MAIN(FilterStatisticsViewTest)
#include "tst_filterstatisticsview.moc"
