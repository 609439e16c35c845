/*
 * Drives a placed alarm screen through its filter statistics view and checks the tiles, the events
 * of clicks and the filter that a tile switches on and off. The simulated project is set up once;
 * init then places a new screen over four pending alarms for a test, and cleanup destroys it and
 * undoes changes to the simulated data. Tests that need a tile go through showTiles, which waits
 * for the tile by its exact text and drops the events and log entries gathered so far. After a
 * click on the tile's label they look at the screen's events, its running single-shot timers, its
 * log and the row count of its table.
 */
#include "ScreenFixture.h"

#include "AlertPlayer.h"
#include "FilterStatisticsView.h"
#include "Sim.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// Filter statistics sets over four live alarms: one whose tile applies its filter a
// second after a left click, one without a click delay, one whose filter is the
// empty one the screen shows, and a set with its own filters that the tests change.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool"},
              "Set": [{"SetName": "string"}, {"ConfigDp": "string"}, {"SetJSON": "string"}],
              "Filter": [{"FilterName": "string"}, {"FilterJSON": "string"}]},
    "dps": [{"name": "StatsCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio"}, {"id": "Text", "title": "Text"}]},
                "UserSettings": {"visibleColumns": [{"columnTitle": "Prio", "width": 50, "visible": "always"},
                                                    {"columnTitle": "Text", "width": 150, "visible": "always"}]}}}},
            {"name": "PanelStatsCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1, "FilterWidget": {"widgetBuilder": "TestPanelPlugin"},
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio"}, {"id": "Text", "title": "Text"}]}}}},
            {"name": "DelaySet", "type": "Set", "values": {"SetName": "Delay", "ConfigDp": "StatsCfg",
                "SetJSON": {"Version": 1, "grid": {"itemTextFormat": "%{name}: %{total}", "itemFilterTimeout": 1,
                                                   "filters": [{"filterDp": "HighFilter", "row": 0, "column": 0}]}}}},
            {"name": "QuickSet", "type": "Set", "values": {"SetName": "Quick", "ConfigDp": "StatsCfg",
                "SetJSON": {"Version": 1, "grid": {"itemTextFormat": "%{name}: %{total}",
                                                   "filters": [{"filterDp": "HighFilter", "row": 0, "column": 0}]}}}},
            {"name": "EmptySet", "type": "Set", "values": {"SetName": "Empty", "ConfigDp": "StatsCfg",
                "SetJSON": {"Version": 1, "grid": {"itemTextFormat": "%{name}: %{total}",
                                                   "filters": [{"filterDp": "EmptyFilter", "row": 0, "column": 0}]}}}},
            {"name": "LiveSet", "type": "Set", "values": {"SetName": "Live", "ConfigDp": "StatsCfg",
                "SetJSON": {"Version": 1, "grid": {"itemTextFormat": "%{name}: %{total}", "itemFilterTimeout": 1,
                                                   "filters": [{"filterDp": "LiveHigh", "row": 0, "column": 0}]}}}},
            {"name": "HighFilter", "type": "Filter", "values": {"FilterName": "high", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
                    {"filter": {"valueId": "Priority", "numbers": ">60"}}]}]}}},
            {"name": "EmptyFilter", "type": "Filter", "values": {"FilterName": "everything", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": []}}},
            {"name": "LiveHigh", "type": "Filter", "values": {"FilterName": "high", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
                    {"filter": {"valueId": "Priority", "numbers": ">60"}}]}]}}},
            {"name": "LiveLow", "type": "Filter", "values": {"FilterName": "low", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
                    {"filter": {"valueId": "Priority", "numbers": "<60"}}]}]}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"},
            {"name": "p3", "type": "Plant"}, {"name": "p4", "type": "Plant"}, {"name": "p5", "type": "Plant"}],
    "alerts": [{"dpe": "p1.a", "came": -50, "attributes": {"_text": "first", "_prior": 90}},
               {"dpe": "p2.a", "came": -40, "attributes": {"_text": "second", "_prior": 70}},
               {"dpe": "p3.a", "came": -30, "attributes": {"_text": "third", "_prior": 50}},
               {"dpe": "p4.a", "came": -20, "attributes": {"_text": "fourth", "_prior": 10}}]
})";

// The same rule that LiveHigh has in the project above, so the two must be changed together:
// cleanup writes this text back after a test. With the limit at 60, the alarms with priorities 90
// and 70 match and those with 50 and 10 do not, hence the "high: 2" in the tests.
const char* const HighFilterJson = R"({"Version": 1, "matchCase": false, "filterRulesSets": [{"include": true,
    "filters": [{"filter": {"valueId": "Priority", "numbers": ">60"}}]}]})";

// The set JSON of LiveSet with the given tiles, each "<filter dp>" in one row.
QString liveSet(const QStringList& filterDps, const QString& format = QStringLiteral("%{name}: %{total}"))
{
    QStringList filters;
    for (int row = 0; row < filterDps.size(); ++row)
        filters << QStringLiteral(R"({"filterDp": "%1", "row": %2, "column": 0})").arg(filterDps.at(row)).arg(row);
    // Format and filters go in with one arg call, so text that one of them brings in is not
    // searched for place markers again. Two data points, LiveHigh and LiveLow, give two entries in
    // column 0, at rows 0 and 1.
    return QStringLiteral(R"({"Version": 1, "grid": {"itemTextFormat": "%1", "itemFilterTimeout": 1, "filters": [%2]}})")
        .arg(format, filters.join(QLatin1Char(',')));
}
} // namespace

// The filter statistics area of the screen: where it is placed, how its tiles follow
// their set and filter data points, the events of clicks on them and the delayed
// toggle of a tile's filter, with a tile that goes while it is selected.
class ScreenStatsViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void locations();
    void tilesFollowTheirDataPoints();
    void unknownSetDataPoint();
    void clicksRaiseEvents_data();
    void clicksRaiseEvents();
    void clickTimerStopsWhenTheViewGoes();
    void delayedClickOnAFilterThePanelCannotShow();
    void toggleByMethod();
    void delayedClicksToggleTheFilter();
    void tileRebuiltWhileSelected();
    void argumentChecks_data();
    void argumentChecks();

private:
    // Shows the view above the table with the sets and waits for a tile with the text.
    QLabel* showTiles(const QStringList& sets, const QString& text);
    // Null when no tile has the text. The view owns the label, and a rebuild of the tiles deletes
    // it, so look it up again after a change of the set.
    QLabel* tile(const QString& text) const;
    // The screen's single-shot timers that run now.
    QList<QTimer*> runningClickTimers() const;

    // Lives for one test: init fills it and cleanup empties it before the simulated data is put
    // back.
    std::unique_ptr<ScreenFixture> m_screen;
};

// Runs once, before the first init. The project is set up first because the plugin is copied into
// its folder.
void ScreenStatsViewTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    // The test panel's structured filter part shows filters on "Priority".
    const QString target = ScreenFixture::projectFolder() + QStringLiteral("/bin/plugins/TestPanelPlugin.so");
    // QFile::copy does not overwrite, so a plugin left by an earlier run would make the copy fail.
    // The result is ignored, since there may be nothing to remove.
    QFile::remove(target);
    QVERIFY(QFile::copy(QStringLiteral(TEST_PANEL_PLUGIN), target));
}

// Gives the test a fresh screen with known content. A failed check here makes Qt Test skip the
// test function, so the tests can use m_screen and its model without checking them first.
void ScreenStatsViewTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    m_screen->setProperty("basicConfigDp", QStringLiteral("StatsCfg"));
    // The alarms arrive after the configuration is set, so the row count is polled. Four is the
    // number of alerts in the project, and the tests compare later counts with it.
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model() && m_screen->model()->rowCount() == 4; }));
}

void ScreenStatsViewTest::cleanup()
{
    // The screen goes before the data is restored, so it does not react to the changes made below.
    m_screen.reset();
    // The data points and alerts as they were, whatever a test changed.
    QVERIFY(sim::setValue(QStringLiteral("LiveHigh.FilterJSON"), QString::fromLatin1(HighFilterJson)));
    QDateTime came;
    int index = 0;
    QString error;
    // The project has no alert on p5.a, so a pending one was raised by tilesFollowTheirDataPoints.
    // It has to end here, or the next init would find five alarms where it waits for four. After
    // the other tests nothing is pending there and the block is skipped.
    if (AlertPlayer::newestPending(QStringLiteral("p5.a"), came, index, error)) {
        const QDateTime now = QDateTime::currentDateTime();
        // The alarm is first ended and then acknowledged as a pair, both times by the came time
        // and index that newestPending filled in.
        QVERIFY(AlertPlayer::went(QStringLiteral("p5.a"), came, index, {}, now, error));
        QVERIFY(AlertPlayer::acknowledgePair(QStringLiteral("p5.a"), came, index, error));
    }
}

// Tells tiles from the screen's other labels by the dynamic property filterDpName. The whole text
// is compared, count included: once a third alarm matches, "high: 2" finds nothing and "high: 3"
// does.
QLabel* ScreenStatsViewTest::tile(const QString& text) const
{
    for (QLabel* label : m_screen->widget()->findChildren<QLabel*>()) {
        if (label->property("filterDpName").isValid() && label->text() == text)
            return label;
    }
    return nullptr;
}

// Returns null if the tile does not appear in time; the wait's own result is dropped because found
// says the same. Callers therefore check the pointer before they click on it.
QLabel* ScreenStatsViewTest::showTiles(const QStringList& sets, const QString& text)
{
    m_screen->setProperty("showFilterView", QStringLiteral("Top"));
    m_screen->setProperty("filterSetDps", sets);
    QLabel* found = nullptr;
    ScreenFixture::waitFor([&] { return (found = tile(text)) != nullptr; });
    // Events and log entries from building the view are dropped here. Tests that expect exactly
    // one event or an empty log depend on it.
    m_screen->takeEvents();
    m_screen->clearLog();
    return found;
}

// The click timer is recognised by its traits, not by a name: a direct child of the screen widget,
// single-shot and active. Repeating timers and those deeper in the object tree are left out. A
// caller that wants to link a timer to its click should first see that the list is empty.
QList<QTimer*> ScreenStatsViewTest::runningClickTimers() const
{
    QList<QTimer*> timers;
    for (QTimer* timer : m_screen->widget()->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->isActive() && timer->isSingleShot())
            timers << timer;
    }
    return timers;
}

// Moves one view through the locations and checks its layout, orientation and tab side. The screen
// is expected to create the view once and then move it, until "None" removes it.
void ScreenStatsViewTest::locations()
{
    QWidget* screen = m_screen->widget();
    // Names the placeholder layout that holds the view, found by a layout index of 0 or more. The
    // result is an empty string if none of the four holds it.
    const auto placeOf = [screen](QWidget* view) {
        for (const char* name : {"filterViewPlaceHolderLeft", "filterViewPlaceHolderRight", "filterViewPlaceHolderTop",
                                 "filterViewPlaceHolderBottom"}) {
            QBoxLayout* place = screen->findChild<QBoxLayout*>(QString::fromLatin1(name));
            if (place && place->indexOf(view) >= 0)
                return QString::fromLatin1(name);
        }
        return QString();
    };
    QVERIFY(!screen->findChild<FilterStatisticsView*>());
    QVERIFY(m_screen->setProperty("showFilterView", QStringLiteral("Left")));
    // The QPointer turns null when the view is deleted, which is how the removal is seen further
    // down.
    const QPointer<FilterStatisticsView> view = screen->findChild<FilterStatisticsView*>();
    QVERIFY(view);
    QTabWidget* tabs = view->findChild<QTabWidget*>();
    QCOMPARE(placeOf(view), QStringLiteral("filterViewPlaceHolderLeft"));
    QCOMPARE(view->getOrientation(), Qt::Vertical);
    QCOMPARE(tabs->tabPosition(), QTabWidget::West);
    // isHidden tells whether the view itself was hidden, so the check does not depend on the
    // screen window being visible.
    QVERIFY(!view->isHidden());

    // What a location must lead to. At the sides the tiles run vertically, at the top and bottom
    // horizontally, and the tabs sit on the side the location names.
    struct Step
    {
        const char* location;
        const char* place;
        Qt::Orientation orientation;
        QTabWidget::TabPosition tabs;
    };
    // "Left" is missing here because the view was created there above; these steps move that same
    // view on.
    for (const Step& step : {Step{"Top", "filterViewPlaceHolderTop", Qt::Horizontal, QTabWidget::North},
                             Step{"Right", "filterViewPlaceHolderRight", Qt::Vertical, QTabWidget::East},
                             Step{"Bottom", "filterViewPlaceHolderBottom", Qt::Horizontal, QTabWidget::South}}) {
        QVERIFY(m_screen->setProperty("showFilterView", QString::fromLatin1(step.location)));
        // One view in the screen, and the same object as before: it was moved, not replaced by a
        // new one.
        QCOMPARE(screen->findChildren<FilterStatisticsView*>().size(), 1);
        QCOMPARE(screen->findChild<FilterStatisticsView*>(), view.data());
        QCOMPARE(placeOf(view), QString::fromLatin1(step.place));
        QCOMPARE(view->getOrientation(), step.orientation);
        QCOMPARE(tabs->tabPosition(), step.tabs);
    }
    // An unknown location is stored; the view stays where it is, laid horizontally.
    QVERIFY(m_screen->setProperty("showFilterView", QStringLiteral("Right")));
    // Starting from "Right" makes the effect visible: the orientation turns from vertical to
    // horizontal while the place stays. From "Top" it would have been horizontal already.
    QVERIFY(m_screen->setProperty("showFilterView", 7));
    QCOMPARE(screen->property("showFilterView").toInt(), 7);
    QCOMPARE(placeOf(view), QStringLiteral("filterViewPlaceHolderRight"));
    QCOMPARE(view->getOrientation(), Qt::Horizontal);
    QVERIFY(m_screen->setProperty("showFilterView", QStringLiteral("None")));
    // Checked without running the event loop, so the view must be gone by the time setProperty
    // returns. A deletion put off to the event loop would fail here.
    QVERIFY(!view);
    // Without a view an unknown location creates none.
    QVERIFY(m_screen->setProperty("showFilterView", 7));
    QVERIFY(!screen->findChild<FilterStatisticsView*>());
}

// Follows one set through a new alarm, a second tile and a changed filter. LiveSet is written at
// the start because tileRebuiltWhileSelected leaves it with another text format, and cleanup
// restores the LiveHigh filter but not the set.
void ScreenStatsViewTest::tilesFollowTheirDataPoints()
{
    QVERIFY(sim::setValue(QStringLiteral("LiveSet.SetJSON"), liveSet({"LiveHigh"})));
    QVERIFY(showTiles({QStringLiteral("LiveSet")}, QStringLiteral("high: 2")));
    QCOMPARE(m_screen->widget()->property("filterStatisticsIds").toStringList(), QStringList{"LiveHigh"});
    QVariantMap statistics = m_screen->call(QStringLiteral("getFilterStatistics"), {"LiveHigh"}).toMap();
    QCOMPARE(statistics.value(QStringLiteral("itemTextFormat")).toString(), QStringLiteral("%{name}: %{total}"));
    QCOMPARE(statistics.value(QStringLiteral("%{total}")).toInt(), 2);

    // A new alarm of the filter is counted and reported.
    int index = 0;
    QString error;
    const QDateTime now = QDateTime::currentDateTime();
    // Priority 80 is above LiveHigh's limit of 60, so 90, 70 and 80 match and the count goes from
    // 2 to 3.
    QVERIFY2(AlertPlayer::came(QStringLiteral("p5.a"), {{"_text", "fifth"}, {"_prior", 80}}, now, index, error),
             qPrintable(error));
    QVERIFY(ScreenFixture::waitFor([this] { return tile(QStringLiteral("high: 3")); }));
    // Events with another filter or an older count may come first. They are passed over until one
    // reports 3 for LiveHigh.
    QVERIFY(ScreenFixture::waitFor([this] {
        for (const ScreenFixture::Event& event : m_screen->takeEvents(QStringLiteral("filterStatisticsChanged"))) {
            if (event.args.value(QStringLiteral("sFilterId")) == QStringLiteral("LiveHigh") &&
                event.args.value(QStringLiteral("mContent")).toMap().value(QStringLiteral("%{total}")) == 3)
                return true;
        }
        return false;
    }));
    QCOMPARE(m_screen->call(QStringLiteral("getFilterStatistics"), {"LiveHigh"}).toMap().value("%{total}").toInt(), 3);

    // The set gets a second tile: the tiles are rebuilt.
    QVERIFY(sim::setValue(QStringLiteral("LiveSet.SetJSON"), liveSet({"LiveHigh", "LiveLow"})));
    // LiveLow takes priorities below 60, which are 50 and 10, so its tile shows 2. The new alarm
    // with 80 stays with the high tile.
    QVERIFY(ScreenFixture::waitFor([this] { return tile(QStringLiteral("high: 3")) && tile(QStringLiteral("low: 2")); }));
    QStringList ids = m_screen->widget()->property("filterStatisticsIds").toStringList();
    // Sorted because the order of the ids is not part of what is tested.
    ids.sort();
    QCOMPARE(ids, QStringList({"LiveHigh", "LiveLow"}));
    // A changed filter counts again.
    QVERIFY(sim::setValue(QStringLiteral("LiveHigh.FilterJSON"),
                          QStringLiteral(R"({"Version": 1, "matchCase": false, "filterRulesSets": [{"include": true,
                              "filters": [{"filter": {"valueId": "Priority", "numbers": ">85"}}]}]})")));
    // Of 90, 80 and 70 just 90 is above the new limit of 85. Cleanup puts the limit of 60 back.
    QVERIFY(ScreenFixture::waitFor([this] { return tile(QStringLiteral("high: 1")); }));

    // Without sets the view is empty; without the view the screen says so.
    m_screen->setProperty("filterSetDps", QStringList());
    QVERIFY(m_screen->widget()->property("filterStatisticsIds").toStringList().isEmpty());
    QCOMPARE(m_screen->call(QStringLiteral("getFilterStatistics"), {"LiveHigh"}),
             QVariant(QVariantMap{{"error", "filter with ID 'LiveHigh' not found"}}));
    m_screen->setProperty("showFilterView", QStringLiteral("None"));
    QCOMPARE(m_screen->call(QStringLiteral("getFilterStatistics"), {"LiveHigh"}),
             QVariant(QVariantMap{{"error", "no filter statistics view in EWO"}}));

}

// A set that does not exist must give exactly one critical message and leave the view usable.
void ScreenStatsViewTest::unknownSetDataPoint()
{
    m_screen->setProperty("showFilterView", QStringLiteral("Top"));
    // The log is emptied after the view is created, so the count below covers just the setting of
    // the sets.
    m_screen->clearLog();
    m_screen->setProperty("filterSetDps", QStringList{QStringLiteral("NoSuchSet")});
    const QStringList critical = m_screen->logTexts(MsgLoggerEnums::Critical);
    QCOMPARE(critical.size(), 1);
    // The prefix is fixed, the reason after it is not: the size check merely asks that there is
    // one.
    QVERIFY2(critical.first().startsWith(QStringLiteral("error connecting for FilterStatisticsView: ")) &&
                 critical.first().size() > QStringLiteral("error connecting for FilterStatisticsView: ").size(),
             qPrintable(critical.first()));
    // The view stays, without tiles.
    QCOMPARE(m_screen->call(QStringLiteral("getFilterStatistics"), {"x"}),
             QVariant(QVariantMap{{"error", "filter with ID 'x' not found"}}));
}

// The three rows show that a delay needs both a left click and a set with itemFilterTimeout; a
// right click or QuickSet starts no timer.
void ScreenStatsViewTest::clicksRaiseEvents_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("delayed");
    QTest::newRow("left, with delay") << "DelaySet" << int(Qt::LeftButton) << true;
    QTest::newRow("right, with delay") << "DelaySet" << int(Qt::RightButton) << false;
    QTest::newRow("left, without delay") << "QuickSet" << int(Qt::LeftButton) << false;
}

void ScreenStatsViewTest::clicksRaiseEvents()
{
    QFETCH(QString, set);
    QFETCH(int, button);
    QFETCH(bool, delayed);
    QLabel* cell = showTiles({set}, QStringLiteral("high: 2"));
    QVERIFY(cell);
    // With no such timer running before the click, one found afterwards must come from it.
    QVERIFY(runningClickTimers().isEmpty());
    QTest::mouseClick(cell, Qt::MouseButton(button));
    // mouseClick delivers the click before it returns, so the event is expected at once, whether
    // or not the filter itself is delayed.
    const QList<ScreenFixture::Event> events = m_screen->takeEvents(QStringLiteral("filterViewMouseEvent"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().args.value(QStringLiteral("mSource")).toMap().value(QStringLiteral("button")).toInt(),
             button);
    const QVariantMap filter = events.first().args.value(QStringLiteral("mFilter")).toMap();
    QCOMPARE(filter.value(QStringLiteral("filterDpName")).toString(), QStringLiteral("HighFilter"));
    QCOMPARE(events.first().args.value(QStringLiteral("sourceMode")).toInt(), 1);
    const QList<QTimer*> timers = runningClickTimers();
    QCOMPARE(timers.size(), delayed ? 1 : 0);
    // The set gives its timeout in seconds and QTimer counts in milliseconds: itemFilterTimeout 1
    // becomes an interval of 1000.
    if (delayed)
        QCOMPARE(timers.first()->interval(), 1000);
}

// Removes the view while a click is still waiting for its delay, and checks that the delay ends
// with it.
void ScreenStatsViewTest::clickTimerStopsWhenTheViewGoes()
{
    QLabel* cell = showTiles({QStringLiteral("DelaySet")}, QStringLiteral("high: 2"));
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton);
    QCOMPARE(runningClickTimers().size(), 1);
    m_screen->setProperty("showFilterView", QStringLiteral("None"));
    QVERIFY(runningClickTimers().isEmpty());
    // Longer than the delay of 1000 ms, so a toggle that was still due would have run by now and
    // left its message in the log.
    QTest::qWait(1200);
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning), QStringList());
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical), QStringList());
    // The tile went with the view.
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("toggleSelectedFilterViewFilter"), {}, error),
             QVariant(QStringLiteral("No filter view is currently selected.")));
    QCOMPARE(error, QString());
}

void ScreenStatsViewTest::delayedClickOnAFilterThePanelCannotShow()
{
    // The built-in panel has no structured filter part: the tile's filter cannot be
    // shown, and the table keeps its rows.
    QLabel* cell = showTiles({QStringLiteral("DelaySet")}, QStringLiteral("high: 2"));
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton);
    QVERIFY(ScreenFixture::waitFor([this] { return !m_screen->logTexts(MsgLoggerEnums::Critical).isEmpty(); }));
    const QStringList warnings = m_screen->logTexts(MsgLoggerEnums::Warning);
    QVERIFY2(warnings.size() >= 1 && warnings.last().startsWith(QStringLiteral("Error applying filter of widget high: 2: ")),
             qPrintable(warnings.join('\n')));
    // The part after the prefix is the panel's own reason. It is not compared with a fixed text,
    // but the critical entry and the method's result must both repeat it.
    const QString panelError = warnings.last().mid(QStringLiteral("Error applying filter of widget high: 2: ").size());
    QVERIFY(!panelError.isEmpty());
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical), QStringList{panelError});
    // Had the filter been applied, two rows would be left.
    QCOMPARE(m_screen->model()->rowCount(), 4);
    // The tile stays selected: the method tries again.
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("toggleSelectedFilterViewFilter"), {}, error), QVariant(panelError));
    QCOMPARE(error, QString());
}

// Uses EmptySet because its filter has no rules, as in the screen's default state: the built-in
// panel can take it, and the tile counts the four alarms.
void ScreenStatsViewTest::toggleByMethod()
{
    // Nothing selected yet.
    QLabel* cell = showTiles({QStringLiteral("EmptySet")}, QStringLiteral("everything: 4"));
    QVERIFY(cell);
    QString error;
    // A missing selection is told by the returned text and a warning in the log, while the call's
    // error stays empty.
    QCOMPARE(m_screen->call(QStringLiteral("toggleSelectedFilterViewFilter"), {}, error),
             QVariant(QStringLiteral("No filter view is currently selected.")));
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning), QStringList{"No filter view is currently selected."});
    // A right click selects the tile without applying anything; the method toggles it.
    QTest::mouseClick(cell, Qt::RightButton);
    // Success is an invalid QVariant; a text would be the reason for a failure.
    QVERIFY(!m_screen->call(QStringLiteral("toggleSelectedFilterViewFilter"), {}, error).isValid());
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->model()->rowCount(), 4);
}

// Switches to the configuration with the test panel, which can show filters on "Priority". With
// the panel from init, DelaySet's filter could not be applied and the row count would stay at
// four.
void ScreenStatsViewTest::delayedClicksToggleTheFilter()
{
    m_screen->setProperty("basicConfigDp", QStringLiteral("PanelStatsCfg"));
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model() && m_screen->model()->rowCount() == 4; }));
    QLabel* cell = showTiles({QStringLiteral("DelaySet")}, QStringLiteral("high: 2"));
    QVERIFY(cell);
    // The first left click applies the tile's filter once the delay is over.
    QTest::mouseClick(cell, Qt::LeftButton);
    // Read right after the click, before the delay can end, so the filter must not have taken
    // effect yet.
    QCOMPARE(m_screen->model()->rowCount(), 4);
    // HighFilter keeps the alarms with priorities 90 and 70, so four rows become two.
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model()->rowCount() == 2; }));
    QVERIFY(m_screen->call(QStringLiteral("isViewFiltered")).toBool());
    // The tile stays selected: the second click goes back to the default filter.
    cell = tile(QStringLiteral("high: 2"));
    // The label is looked up again, so the second click does not rely on a pointer taken before
    // the filter was applied.
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton);
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model()->rowCount() == 4; }));
    QVERIFY(!m_screen->call(QStringLiteral("isViewFiltered")).toBool());
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning), QStringList());
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical), QStringList());
    // No tile is selected any more.
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("toggleSelectedFilterViewFilter"), {}, error),
             QVariant(QStringLiteral("No filter view is currently selected.")));
}

void ScreenStatsViewTest::tileRebuiltWhileSelected()
{
    // A left click selects the tile and starts the delay; then the set changes and
    // the view rebuilds its tiles, the selected one included.
    QVERIFY(sim::setValue(QStringLiteral("LiveSet.SetJSON"), liveSet({"LiveHigh"})));
    // A QPointer, because the rebuild below deletes this label and the test checks that it is
    // gone.
    const QPointer<QLabel> cell = showTiles({QStringLiteral("LiveSet")}, QStringLiteral("high: 2"));
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton);
    QCOMPARE(runningClickTimers().size(), 1);
    // The new format changes the text from "high: 2" to "H 2", so the wait that follows cannot be
    // satisfied by the old tile.
    QVERIFY(sim::setValue(QStringLiteral("LiveSet.SetJSON"), liveSet({"LiveHigh"}, QStringLiteral("H %{total}"))));
    QVERIFY(ScreenFixture::waitFor([this] { return tile(QStringLiteral("H 2")); }));
    QVERIFY(!cell);
    // The selection went with the tile: the method and the running delay find none.
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("toggleSelectedFilterViewFilter"), {}, error),
             QVariant(QStringLiteral("No filter view is currently selected.")));
    // Waits until the delay has run out, so the log and row checks below also cover its end. Just
    // critical entries are compared, since the method call above logs a warning of its own.
    QVERIFY(ScreenFixture::waitFor([this] { return runningClickTimers().isEmpty(); }));
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical), QStringList());
    QCOMPARE(m_screen->model()->rowCount(), 4);
}

// Two kinds of failure are kept apart. A wrong number or type of arguments fills the error text,
// while an unknown filter or a missing selection shows in the result alone. The number 5 is
// accepted and looked up as the ID "5".
void ScreenStatsViewTest::argumentChecks_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("statistics: none") << "getFilterStatistics" << QVariantList() << QVariant("Missing argument")
                                      << "getFilterStatistics: wrong number of arguments: 1 expected, 0 given";
    QTest::newRow("statistics: two") << "getFilterStatistics" << QVariantList{"a", "b"}
                                     << QVariant("Missing argument")
                                     << "getFilterStatistics: wrong number of arguments: 1 expected, 2 given";
    QTest::newRow("statistics: a list") << "getFilterStatistics" << QVariantList{QVariant(QVariantList{1})}
                                        << QVariant("Invalid argument")
                                        << "getFilterStatistics: the argument is not string";
    QTest::newRow("statistics: a number") << "getFilterStatistics" << QVariantList{5}
                                          << QVariant(QVariantMap{{"error", "filter with ID '5' not found"}})
                                          << QString();
    QTest::newRow("toggle: arguments ignored") << "toggleSelectedFilterViewFilter" << QVariantList{1}
                                               << QVariant("No filter view is currently selected.") << QString();
}

void ScreenStatsViewTest::argumentChecks()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    // The view exists but has no sets, so an ID is reported as not found rather than the view as
    // missing, and no tile can be selected.
    m_screen->setProperty("showFilterView", QStringLiteral("Top"));
    QString actualError;
    QCOMPARE(m_screen->call(method, arguments, actualError), result);
    QCOMPARE(actualError, error);
}

QTEST_MAIN(ScreenStatsViewTest)
#include "tst_screenstatsview.moc"
