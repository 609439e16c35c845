/*
 * Drives a FilterStatisticsTab through its two inputs and compares what it shows with expected
 * text. Layout JSON is either handed straight to the tab with newDpData, or written to a data
 * point of the simulated platform, whose change reaches the tab through its connection. The slots
 * share one log, one wildcard configuration and one pair of standing alarms, so a slot that raises
 * a further alarm also clears it. Answers and removed cells are handled later than the call that
 * causes them, so the checks first wait for idle and flush pending deletions where it matters.
 */
#include "FilterSetPlant.h"

#include "EmptyPluginProject.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "FilterConfigHotLink.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsTab.h"
#include "FilterStatisticsWidget.h"
#include "Sim.h"
#include "TextVar.h"
#include "WildcardConfig.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QSpacerItem>
#include <QtTest>

#include <memory>

using FilterSetPlant::Cell;
using FilterSetPlant::grid;

namespace
{
// "<filterDp>@<row>,<column>=<text>" of each cell, in the layout's order; the
// spacers as "h@<row>,<column>" and "v@<row>,<column>".
QStringList layoutOf(const FilterStatisticsTab& tab)
{
    QStringList result;
    const QGridLayout* layout = qobject_cast<const QGridLayout*>(tab.layout());
    // A tab without a grid layout gives an empty list, so a comparison with expected cells fails
    // instead of crashing.
    if (!layout)
        return result;
    for (int index = 0; index < layout->count(); ++index) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        const QString place = QStringLiteral("@%1,%2").arg(row).arg(column);
        QLayoutItem* item = layout->itemAt(index);
        if (QSpacerItem* spacer = item->spacerItem()) {
            // The two fillers are told apart by their horizontal policy alone: expanding sideways
            // makes "h", anything else "v".
            const bool horizontal = spacer->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding;
            result << (horizontal ? QStringLiteral("h") : QStringLiteral("v")) + place;
        } else if (const FilterStatisticsWidget* cell = qobject_cast<FilterStatisticsWidget*>(item->widget())) {
            // The text is part of the entry, so one comparison covers filter, place and count, for
            // example "fHigh@0,0=High: 1". Widgets of another type add no entry.
            result << cell->filterDpName() + place + QLatin1Char('=') + cell->text();
        }
    }
    return result;
}

// Flushes the deletions requested with deleteLater. Cells replaced by a rebuild stay children of
// the tab until this has run, so counts of what is left are taken after it.
void deleteRemovedCells()
{
    // A null receiver means the pending deletions of all objects in this thread. The event type
    // has to be named, because a plain sendPostedEvents leaves deferred deletions for the event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts the tab's direct children, whether or not they are still in the layout. That is how old
// cells waiting for deletion show up here while layoutOf no longer lists them.
int cellCount(const FilterStatisticsTab& tab)
{
    return tab.findChildren<FilterStatisticsWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
}
} // namespace

// A filter statistics tab: its cells laid out from the layout JSON, handed over or
// read from a watched set data point of the simulated platform, on live alarms.
class FilterStatisticsTabTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void gridOfCells();
    void rebuildsReplaceFillers();
    void incompleteDataBuildsNothing_data();
    void incompleteDataBuildsNothing();
    void layoutsThatCannotBeRead_data();
    void layoutsThatCannotBeRead();
    void treeLayoutStaysEmpty();
    void frameStyling_data();
    void frameStyling();
    void cellsTakeTheLayoutKeys();
    void modelPairModeAndAppliedFilter();
    void watchesTheSetDataPoint();
    void deletedSetDataPoint();
    void connectionFailures();
    void hotLinkValueCounts();
    void deletedTabDropsLaterValues();

private:
    // The index comes back as the first argument of setNameChanged, so a test that checks the
    // signal passes its own. The tab has no parent and belongs to the caller, who decides when it
    // is destroyed.
    std::unique_ptr<FilterStatisticsTab> tab(int index = 0)
    {
        std::unique_ptr<FilterStatisticsTab> result(new FilterStatisticsTab(m_wildcards, nullptr, index));
        result->setModel(m_alarms->m_model, false);
        return result;
    }
    // Hands the data over and waits until the cells have read their filters.
    static QString build(FilterStatisticsTab& statistics, const QString& setName, const QString& json)
    {
        // The returned text is the tab's error message. Empty means no error, which includes
        // incomplete data and a tree layout, where no cells are built; callers check the cells as
        // well.
        const QString result = statistics.newDpData(setName, QStringLiteral("cfg"), json);
        sim::waitForIdle();
        return result;
    }
    // The messages of a severity, as "<severity>|<text>".
    QStringList logged(MsgLoggerEnums::LogSeverity severity) const
    {
        // The anchor ties the number to the start of the message, so a "3|" inside the text is not
        // taken for a severity. The bar is escaped because it would otherwise mean an alternative.
        return m_log.messages().filter(QRegularExpression(QStringLiteral("^%1\\|").arg(int(severity))));
    }

    // Declared before the members that are given its address, so it is constructed before them and
    // destroyed after them.
    LogCapture m_log;
    WildcardConfig m_wildcards{&m_log};
    EmptyPluginProject m_project;
    // Created in initTestCase once the platform data is in place, and released by hand in
    // cleanupTestCase, not left to the destructor.
    std::unique_ptr<LiveAlarms> m_alarms;
    // The used area is rows 0 to 1 and columns 0 to 2. The fillers therefore belong one step
    // outside it, at column 3 and row 2, which gives the "h@0,3" and "v@2,0" expected throughout.
    const QString m_twoCells =
        grid({Cell{"fHigh", 0, 0}, Cell{"fAll", 1, 2}}, QJsonObject{{"itemToolTipTextFormat", "%{total}"}});
};

void FilterStatisticsTabTest::initTestCase()
{
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    QVERIFY(FilterSetPlant::build());
    QVERIFY(m_project.install());
    // The colour database defines the cells' default frame colour, as a project's does.
    QVERIFY(QDir(m_project.path()).mkpath(QStringLiteral("colorDB")));
    QFile colors(m_project.path() + QStringLiteral("/colorDB/colors"));
    // The && keeps the order: nothing is written unless the file opened. A failed write returns -1
    // and fails the check too.
    QVERIFY(colors.open(QIODevice::WriteOnly) && colors.write("\"yellow\" N {255,255,0}\n") > 0);
    // Closing flushes the buffered text to disk, so the colour is there for whoever reads the file
    // from here on.
    colors.close();
    m_alarms.reset(new LiveAlarms(&m_log));
    // These two alarms are the base of the counts in the tests. The 7 passes the fHigh filter and
    // the 3 does not, which gives "High: 1" and "All: 2".
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 100, 3));
    QVERIFY(m_alarms->raise(QStringLiteral("pump.b"), 110, 7));
}

void FilterStatisticsTabTest::init()
{
    // Runs before each test and each data row, so the exact lists of logged messages hold only
    // what the current row caused.
    m_log.clear();
}

void FilterStatisticsTabTest::cleanup()
{
    // The tabs of the finished test are gone by now, but deletions may still be queued. They are
    // flushed first, then the platform is left idle for the next test.
    deleteRemovedCells();
    QVERIFY(sim::waitForIdle());
}

void FilterStatisticsTabTest::cleanupTestCase()
{
    // The alarms go before the platform is reset, since they live on it.
    m_alarms.reset();
    sim::reset();
}

void FilterStatisticsTabTest::gridOfCells()
{
    const auto statistics = tab(3);
    // The spy has to exist before the build, otherwise the first announcement is missed.
    QSignalSpy names(statistics.get(), &FilterStatisticsTab::setNameChanged);
    QCOMPARE(build(*statistics, QStringLiteral("A"), m_twoCells), QString());
    // Cells come first in the order of the JSON, then the horizontal and the vertical filler.
    // Their places follow from the largest column 2 and row 1, plus one each.
    QCOMPARE(layoutOf(*statistics),
             (QStringList{"fHigh@0,0=High: 1", "fAll@1,2=All: 2", "h@0,3", "v@2,0"}));
    const QGridLayout* layout = qobject_cast<const QGridLayout*>(statistics->layout());
    // The stretch sits on the filler's column and row, so spare room goes there and the cells stay
    // together at the top left.
    QCOMPARE(layout->columnStretch(3), 10);
    QCOMPARE(layout->rowStretch(2), 10);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.at(0), (QVariantList{3, "A"}));
    QCOMPARE(statistics->instanceTypeName(), QStringLiteral("FilterStatisticsTab[A]"));
    QCOMPARE(statistics->getAllIds(), (QSet<QString>{"fHigh", "fAll"}));

    // The same data again: new cells, the name is not announced again.
    QCOMPARE(build(*statistics, QStringLiteral("A"), m_twoCells), QString());
    // Two new cells plus the two old ones, which are out of the layout but not yet deleted.
    QCOMPARE(cellCount(*statistics), 4);
    deleteRemovedCells();
    QCOMPARE(layoutOf(*statistics),
             (QStringList{"fHigh@0,0=High: 1", "fAll@1,2=All: 2", "h@0,3", "v@2,0"}));
    QCOMPARE(names.count(), 1);

    // The cells follow the alarms.
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 120, 9));
    // Alarm changes arrive in their own time, so the check is repeated until it holds. The new
    // alarm has 9 and passes both filters: High goes from 1 to 2, All from 2 to 3.
    QTRY_COMPARE_WITH_TIMEOUT(layoutOf(*statistics),
                              (QStringList{"fHigh@0,0=High: 2", "fAll@1,2=All: 3", "h@0,3", "v@2,0"}), 30000);
    // The alarm is identified by its element and its raise time 120. Clearing it restores the
    // counts 1 and 2 that later tests start from.
    QVERIFY(m_alarms->clear(QStringLiteral("pump.a"), 120, 125));
    QTRY_COMPARE_WITH_TIMEOUT(layoutOf(*statistics),
                              (QStringList{"fHigh@0,0=High: 1", "fAll@1,2=All: 2", "h@0,3", "v@2,0"}), 30000);
}

void FilterStatisticsTabTest::rebuildsReplaceFillers()
{
    const auto statistics = tab();
    QCOMPARE(build(*statistics, QStringLiteral("A"), m_twoCells), QString());
    QCOMPARE(build(*statistics, QStringLiteral("A"), m_twoCells), QString());
    QCOMPARE(build(*statistics, QStringLiteral("A"), grid({Cell{"fAll", 0, 0}})),
             QString());
    // Three builds in a row have left two generations of old cells to delete.
    deleteRemovedCells();
    // One pair of fillers, after the smaller grid; the stretches of the larger one are gone.
    QCOMPARE(layoutOf(*statistics), (QStringList{"fAll@0,0=All: 2", "h@0,1", "v@1,0"}));
    const QGridLayout* layout = qobject_cast<const QGridLayout*>(statistics->layout());
    QCOMPARE(layout->columnStretch(1), 10);
    QCOMPARE(layout->rowStretch(1), 10);
    // QGridLayout keeps the stretch of a column or row after its items are taken out. Column 3 and
    // row 2 of the larger grid must be set back to 0, or they would go on claiming space beside
    // the single cell.
    QCOMPARE(layout->columnStretch(3), 0);
    QCOMPARE(layout->rowStretch(2), 0);
}

// Each row leaves out one of the three values while the other two are present, so a missing value
// is enough to stop the build on its own.
void FilterStatisticsTabTest::incompleteDataBuildsNothing_data()
{
    QTest::addColumn<QString>("setName");
    QTest::addColumn<QString>("configDp");
    QTest::addColumn<bool>("withLayout");
    QTest::newRow("no set name") << "" << "cfg" << true;
    QTest::newRow("no configuration data point") << "B" << "" << true;
    QTest::newRow("no layout") << "B" << "cfg" << false;
}

void FilterStatisticsTabTest::incompleteDataBuildsNothing()
{
    QFETCH(QString, setName);
    QFETCH(QString, configDp);
    QFETCH(bool, withLayout);
    const auto statistics = tab();
    QSignalSpy names(statistics.get(), &FilterStatisticsTab::setNameChanged);
    QCOMPARE(build(*statistics, QStringLiteral("A"), m_twoCells), QString());
    // Called directly and not through build, as no new cells are expected that would have to read
    // their filters. Missing data is not an error, so the returned text is empty.
    QCOMPARE(statistics->newDpData(setName, configDp, withLayout ? m_twoCells : QString()), QString());
    deleteRemovedCells();
    QCOMPARE(cellCount(*statistics), 0);
    // The old cells are gone but the tab still goes by the last name it accepted. The single
    // announcement is the one for A.
    QCOMPARE(statistics->instanceTypeName(), QStringLiteral("FilterStatisticsTab[A]"));
    QCOMPARE(names.count(), 1);
}

void FilterStatisticsTabTest::layoutsThatCannotBeRead_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("critical");
    // Here "%1" stands for the JSON reader's own words, which the test fills in later from the
    // actual result. Only this failure is logged with the set name in front.
    QTest::newRow("no JSON") << "{grid" << "error parsing string: %1"
                             << "Error parsing JSON for filter set B: error parsing string: %1";
    // Valid JSON that has neither a grid nor a tree, so it gets past the parser and is turned down
    // by the check that follows.
    QTest::newRow("check after parsing") << R"({"Version": 1})"
                                         << "empty filter view configuration"
                                         << "empty filter view configuration";
    QTest::newRow("grid without cells") << R"({"Version": 1, "grid": {"filters": []}})"
                                        << "invalid grid filter view configuration: empty list of filters"
                                        << "invalid grid filter view configuration: empty list of filters";
}

void FilterStatisticsTabTest::layoutsThatCannotBeRead()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    QFETCH(QString, critical);
    const auto statistics = tab();
    QCOMPARE(build(*statistics, QStringLiteral("A"), m_twoCells), QString());
    // Drops whatever the good layout logged, leaving just the messages about B.
    m_log.clear();
    const QString result = build(*statistics, QStringLiteral("B"), json);
    // The JSON reader's own message is not fixed here.
    const QString detail = result.mid(error.indexOf(QStringLiteral("%1")));
    QVERIFY(!result.isEmpty());
    // For the parser error, "%1" is at position 22, so the detail is everything from there on. The
    // other errors have no "%1": the position is -1, the detail is the whole result, and arg has
    // nothing to replace, so the fixed text is compared as it is.
    QCOMPARE(result, error.arg(detail));
    QCOMPARE(logged(MsgLoggerEnums::Critical), QStringList{QStringLiteral("3|") + critical.arg(detail)});
    QCOMPARE(logged(MsgLoggerEnums::Warning), QStringList{QStringLiteral("2|input JSON text is: ") + json});
    deleteRemovedCells();
    QCOMPARE(cellCount(*statistics), 0);
    QCOMPARE(statistics->instanceTypeName(), QStringLiteral("FilterStatisticsTab[A]"));
    // The rejected configuration is not kept either: the tab is back to an undefined organization
    // with no error text, although the caller did receive the error.
    QCOMPARE(statistics->m_viewConfig.getOrganizationType(), FilterViewItemConfiguration::Undefined);
    QCOMPARE(statistics->m_viewConfig.getErrorText(), QString());
}

void FilterStatisticsTabTest::treeLayoutStaysEmpty()
{
    const auto statistics = tab();
    const QString tree = QStringLiteral(R"({"Version": 1, "tree": {"filters": [{"filterDp": "fAll"}]}})");
    // A tree is a valid layout, so no error is returned. The warning in the log is the only sign
    // that nothing was built.
    QCOMPARE(build(*statistics, QStringLiteral("T"), tree), QString());
    QCOMPARE(cellCount(*statistics), 0);
    QCOMPARE(logged(MsgLoggerEnums::Warning), QStringList{"2|Filter view organized as tree is not implemented yet"});
}

void FilterStatisticsTabTest::frameStyling_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("shadow");
    QTest::addColumn<int>("style");
    // QFrame keeps shape and shadow in one number, so the expected style is the two combined with
    // a bitwise or.
    QTest::newRow("styled panel") << "StyledPanel" << "Plain" << int(QFrame::StyledPanel | QFrame::Plain);
    QTest::newRow("win panel") << "WinPanel" << "Sunken" << int(QFrame::WinPanel | QFrame::Sunken);
    QTest::newRow("box") << "Box" << "Raised" << int(QFrame::Box | QFrame::Raised);
    QTest::newRow("no frame") << "NoFrame" << "Plain" << int(QFrame::NoFrame | QFrame::Plain);
}

void FilterStatisticsTabTest::frameStyling()
{
    QFETCH(QString, shape);
    QFETCH(QString, shadow);
    QFETCH(int, style);
    const auto statistics = tab();
    const QJsonObject keys{{"frameShape", shape}, {"frameShadow", shadow}, {"frameLineWidth", 3},
                           {"frameMidLineWidth", 2}, {"frameSpacing", 5}, {"frameBackColor", "{0,0,255}"}};
    QCOMPARE(build(*statistics, QStringLiteral("A"), grid({Cell{"fAll", 0, 0}}, keys)),
             QString());
    QCOMPARE(statistics->frameStyle(), style);
    QCOMPARE(statistics->lineWidth(), 3);
    QCOMPARE(statistics->midLineWidth(), 2);
    QCOMPARE(statistics->layout()->spacing(), 5);
    QVERIFY(statistics->autoFillBackground());
    // The inactive group is asked for by name, so a colour set for the active group alone would
    // fail here.
    QCOMPARE(statistics->palette().color(QPalette::Inactive, QPalette::Window), QColor(0, 0, 255));

    // A later layout without a background keeps the one there is.
    QJsonObject without = keys;
    // Replaces the value of the existing key and leaves the others, so the background is the only
    // difference between the two layouts.
    without.insert(QStringLiteral("frameBackColor"), QStringLiteral("none"));
    QCOMPARE(build(*statistics, QStringLiteral("A"), grid({Cell{"fAll", 0, 0}}, without)),
             QString());
    QVERIFY(statistics->autoFillBackground());
    QCOMPARE(statistics->palette().color(QPalette::Window), QColor(0, 0, 255));
}

void FilterStatisticsTabTest::cellsTakeTheLayoutKeys()
{
    const auto statistics = tab();
    const QJsonObject keys{{"itemShape", "Panel"},
                           {"itemShadow", "Sunken"},
                           {"itemLineWidth", 2},
                           {"itemMidLineWidth", 1},
                           {"itemBackColorSource", "totalBg"},
                           {"itemForeColorSource", "newFg"},
                           {"itemTextFormat", "%{name}"},
                           {"itemToolTipTextFormat", "%{total} alarms"},
                           {"itemFilterTimeout", 3},
                           {"selectedLineWidth", 6},
                           {"selectedLineColor", "{0,255,0}"}};
    QCOMPARE(build(*statistics, QStringLiteral("A"), grid({Cell{"fHigh", 0, 0}}, keys)),
             QString());
    const auto cells = statistics->findChildren<FilterStatisticsWidget*>();
    QCOMPARE(cells.size(), 1);
    const FilterStatisticsWidget* cell = cells.first();
    QCOMPARE(cell->frameStyle(), int(QFrame::Panel | QFrame::Sunken));
    QCOMPARE(cell->lineWidth(), 2);
    QCOMPARE(cell->midLineWidth(), 1);
    // The strings of the layout have to arrive as the matching enum values, "totalBg" for the
    // background and "newFg" for the text.
    QCOMPARE(cell->m_backColorSource, FilterViewItemConfiguration::TotalBg);
    QCOMPARE(cell->m_foreColorSource, FilterViewItemConfiguration::NewFg);
    // The formats are filled in per cell: "%{name}" gives the filter's name, and "%{total}" the
    // one alarm that passes fHigh.
    QCOMPARE(cell->text(), QStringLiteral("High"));
    QCOMPARE(cell->toolTip(), QStringLiteral("1 alarms"));
    QCOMPARE(cell->getItemFilterTimeout(), 3);
    QCOMPARE(cell->m_selectedLineWidth, 6);
    QCOMPARE(cell->m_selectedLineColor, QColor(0, 255, 0));
    // The tab is the parent, so it owns the cell and takes it along when destroyed.
    QCOMPARE(cell->parentWidget(), statistics.get());
}

void FilterStatisticsTabTest::modelPairModeAndAppliedFilter()
{
    auto statistics = tab();
    QString error;
    const SourceAndFilter applied =
        FilterRuleContainer::createFromJson(m_wildcards, FilterSetPlant::priorityAbove(5), QStringLiteral("s"), error);
    // Both settings are made while the tab has no cells, so the tab has to remember them and pass
    // them on in the build below.
    statistics->compareWithCurrentFilter(applied);
    statistics->setSingleRowPerPair(true);
    // Cells built later learn the applied filter and the pair mode.
    QCOMPARE(build(*statistics, QStringLiteral("A"), m_twoCells), QString());
    QStringList matched;
    for (const FilterStatisticsWidget* cell : statistics->findChildren<FilterStatisticsWidget*>()) {
        QVERIFY(cell->m_singleRowPerPair);
        if (cell->m_matchCurrentFilter)
            matched << cell->filterDpName();
    }
    // The applied rule, priority above 5, equals that of fHigh, so this cell is marked and fAll is
    // not.
    QCOMPARE(matched, QStringList{"fHigh"});

    // Without a model the cells count nothing; the pair mode given with a model is the cells' only.
    statistics->setModel(QSharedPointer<AlarmsModel>(), false);
    // The counts are read right after setModel without waiting, so the existing cells have to
    // recount within the call, both here and when the model returns.
    QCOMPARE(layoutOf(*statistics), (QStringList{"fHigh@0,0=High: 0", "fAll@1,2=All: 0", "h@0,3", "v@2,0"}));
    QVERIFY(statistics->m_singleRowPerPair);
    statistics->setModel(m_alarms->m_model, false);
    QCOMPARE(layoutOf(*statistics), (QStringList{"fHigh@0,0=High: 1", "fAll@1,2=All: 2", "h@0,3", "v@2,0"}));

    // A new orientation rebuilds the same grid.
    QSignalSpy names(statistics.get(), &FilterStatisticsTab::setNameChanged);
    // The spy was made after the first build. The rebuild keeps the name A, so it must stay empty.
    statistics->setOrientation(Qt::Horizontal);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(statistics->property("orientation").value<Qt::Orientation>(), Qt::Horizontal);
    deleteRemovedCells();
    QCOMPARE(layoutOf(*statistics), (QStringList{"fHigh@0,0=High: 1", "fAll@1,2=All: 2", "h@0,3", "v@2,0"}));
    QCOMPARE(names.count(), 0);
}

void FilterStatisticsTabTest::watchesTheSetDataPoint()
{
    QVERIFY(FilterSetPlant::setSet(QStringLiteral("setA"), QStringLiteral("North"), QStringLiteral("cfg"), m_twoCells));
    // Taken before the tab exists, so the last check of this test can show that each connection
    // opened here was closed again.
    const int subscriptions = sim::subscriptionCount();
    auto statistics = tab(1);
    QSignalSpy names(statistics.get(), &FilterStatisticsTab::setNameChanged);
    QSignalSpy content(statistics.get(), &FilterStatisticsTab::statsContentChanged);
    QString error;
    QVERIFY(statistics->connectToDp(QStringLiteral("setA"), m_alarms->m_model, error));
    QCOMPARE(error, QString());
    QVERIFY(statistics->m_connected);
    // A successful connectToDp only sets up the connection. Name, configuration and layout come
    // with the first answer, which is handled during this wait.
    QVERIFY(sim::waitForIdle());
    QCOMPARE(layoutOf(*statistics), (QStringList{"fHigh@0,0=High: 1", "fAll@1,2=All: 2", "h@0,3", "v@2,0"}));
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.at(0), (QVariantList{1, "North"}));
    QCOMPARE(statistics->instanceTypeName(), QStringLiteral("FilterStatisticsTab[North]"));
    QVERIFY(!content.isEmpty());

    // A new layout and a new name arrive as changes of the data point.
    QVERIFY(sim::setValue(QStringLiteral("setA.SetJSON"), grid({Cell{"fHigh", 0, 1}})));
    QVERIFY(sim::waitForIdle());
    deleteRemovedCells();
    // The grid now reaches column 1 and row 0, so the fillers move to column 2 and row 1.
    QCOMPARE(layoutOf(*statistics), (QStringList{"fHigh@0,1=High: 1", "h@0,2", "v@1,0"}));
    QVERIFY(sim::setValue(QStringLiteral("setA.SetName"), QStringLiteral("South")));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(names.last(), (QVariantList{1, "South"}));

    // Layout text that cannot be read empties the tab until the next good one.
    QVERIFY(sim::setValue(QStringLiteral("setA.SetJSON"), QStringLiteral("{broken")));
    QVERIFY(sim::waitForIdle());
    deleteRemovedCells();
    QCOMPARE(cellCount(*statistics), 0);
    QCOMPARE(logged(MsgLoggerEnums::Warning), QStringList{"2|input JSON text is: {broken"});
    QVERIFY(sim::setValue(QStringLiteral("setA.SetJSON"), m_twoCells));
    QVERIFY(sim::waitForIdle());
    // No flush is needed before counting, since the unreadable layout had already emptied the tab.
    QCOMPARE(cellCount(*statistics), 2);

    // Watching another data point ends the first connection.
    statistics->setConfigDp(QStringLiteral("setB"), error);
    QCOMPARE(error, QString());
    QVERIFY(statistics->m_connected);
    QVERIFY(sim::setValue(QStringLiteral("setA.SetName"), QStringLiteral("Gone")));
    QVERIFY(sim::waitForIdle());
    // The name is still South: neither the change of setA nor the first answer of setB has
    // replaced it.
    QCOMPARE(statistics->instanceTypeName(), QStringLiteral("FilterStatisticsTab[South]"));
    // An empty name ends watching and empties the tab.
    statistics->setConfigDp(QString(), error);
    QVERIFY(!statistics->m_connected);
    deleteRemovedCells();
    QCOMPARE(cellCount(*statistics), 0);
    QCOMPARE(sim::subscriptionCount(), subscriptions);
}

void FilterStatisticsTabTest::deletedSetDataPoint()
{
    // A data point of its own, because the test removes it and setA and setB are still needed by
    // others.
    QVERIFY(sim::addDp(QStringLiteral("setGone"), QStringLiteral("FilterSet")));
    QVERIFY(FilterSetPlant::setSet(QStringLiteral("setGone"), QStringLiteral("G"), QStringLiteral("cfg"), m_twoCells));
    const int owned = sim::ownedAnswerCount();
    auto statistics = tab();
    QString error;
    QVERIFY(statistics->connectToDp(QStringLiteral("setGone"), m_alarms->m_model, error));
    QVERIFY(sim::waitForIdle());
    // The tab must have received its first answer before the data point is removed, otherwise
    // there would be nothing for it to keep.
    QCOMPARE(cellCount(*statistics), 2);

    // The data point goes: the tab keeps what it shows and still follows the alarms.
    QVERIFY(sim::removeDp(QStringLiteral("setGone")));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(cellCount(*statistics), 2);
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 140, 9));
    QTRY_COMPARE_WITH_TIMEOUT(layoutOf(*statistics),
                              (QStringList{"fHigh@0,0=High: 2", "fAll@1,2=All: 3", "h@0,3", "v@2,0"}), 30000);
    // Brings the counts back to the base. There is no check after it, and the wait in cleanup lets
    // the change through before the next test.
    QVERIFY(m_alarms->clear(QStringLiteral("pump.a"), 140, 145));

    // Watching it again fails with a clear message; closing the old connection works.
    QVERIFY(!statistics->connectToDp(QStringLiteral("setGone"), m_alarms->m_model, error));
    // The name element is the one reported, so the lookup stops there. It fails before a new
    // connection is requested, and the old one is closed by then.
    QCOMPARE(error, QStringLiteral("Failed to find DpIdentifier for DPE 'setGone.SetName:_online.._value'"));
    QVERIFY(!statistics->m_connected);
    QVERIFY(logged(MsgLoggerEnums::Critical).filter(QStringLiteral("Failed to disconnect")).isEmpty());
    statistics.reset();
    // Compared after the tab is destroyed, so an answer object left over from the removed data
    // point would show up as one too many.
    QCOMPARE(sim::ownedAnswerCount(), owned);
}

void FilterStatisticsTabTest::connectionFailures()
{
    auto statistics = tab();
    QString error;
    QVERIFY(!statistics->connectToDp(QStringLiteral("nope"), m_alarms->m_model, error));
    QCOMPARE(error, QStringLiteral("Failed to find DpIdentifier for DPE 'nope.SetName:_online.._value'"));
    // A failed lookup leaves no identifiers behind that the next attempt would connect to as well.
    QVERIFY(statistics->m_dpIdList.getNumberOfItems() == 0);

    // Refuses just the next request. The lookup of setA succeeds, so the refusal hits the
    // connection itself and the error is a different one from that for an unknown data point.
    sim::refuseRequests(1);
    QVERIFY(!statistics->connectToDp(QStringLiteral("setA"), m_alarms->m_model, error));
    QCOMPARE(error, QStringLiteral("Connection to DP setA failed"));
    QVERIFY(!statistics->m_connected);
    // The hot link made for the refused connection must not stay with the tab, or it would look
    // connected to later code.
    QVERIFY(!statistics->m_hotLink);

    // A refused disconnection is logged; the tab forgets the connection all the same.
    QVERIFY(statistics->connectToDp(QStringLiteral("setA"), m_alarms->m_model, error));
    QVERIFY(sim::waitForIdle());
    // Set only after the connection is up, so that the disconnection is the request refused.
    sim::refuseRequests(1);
    statistics->disconnectFromDp();
    QVERIFY(!statistics->m_connected);
    QCOMPARE(logged(MsgLoggerEnums::Critical), QStringList{"3|Failed to disconnect in FilterStatisticsTab destructor"});
    // Values of the connection that could not be closed no longer reach the tab.
    const QString shown = statistics->instanceTypeName();
    QVERIFY(sim::setValue(QStringLiteral("setA.SetName"), QStringLiteral("Late")));
    QVERIFY(sim::waitForIdle());
    // The platform still holds the open connection and delivers "Late". The unchanged name shows
    // that the hot link no longer passes it on.
    QCOMPARE(statistics->instanceTypeName(), shown);
}

void FilterStatisticsTabTest::hotLinkValueCounts()
{
    auto statistics = tab();
    // The link is used without a connection, so the number of values in an answer can be chosen
    // freely.
    FilterConfigHotLink link(statistics.get());
    TextVar name(CharString("N"));
    TextVar configDp(CharString("cfg"));
    TextVar layout(CharString(m_twoCells.toUtf8().constData()));
    // An answer needs all three values, name, configuration and layout. With two the link leaves
    // the tab alone.
    link.parseVarList({&name, &configDp});
    QCOMPARE(cellCount(*statistics), 0);
    link.parseVarList({&name, &configDp, &layout});
    // The cells exist as soon as the call returns. Waiting is only needed for their filters, which
    // this test does not look at.
    QCOMPARE(cellCount(*statistics), 2);
    QCOMPARE(statistics->instanceTypeName(), QStringLiteral("FilterStatisticsTab[N]"));

    // The tab goes: the link drops what comes.
    statistics.reset();
    // The link does not own the tab. Its pointer turns null when the tab is destroyed, and that is
    // what it can test before passing values on.
    QVERIFY(link.m_tab.isNull());
    // There is nothing left to compare: the test passes if the call returns without touching the
    // destroyed tab.
    link.parseVarList({&name, &configDp, &layout});
}

void FilterStatisticsTabTest::deletedTabDropsLaterValues()
{
    QVERIFY(FilterSetPlant::setSet(QStringLiteral("setB"), QStringLiteral("B"), QStringLiteral("cfg"), m_twoCells));
    const int owned = sim::ownedAnswerCount();
    auto statistics = tab();
    QString error;
    QVERIFY(statistics->connectToDp(QStringLiteral("setB"), m_alarms->m_model, error));
    // Deleted before the first answer, with its disconnection refused: the platform
    // keeps the answer object, which must not reach the tab.
    sim::refuseRequests(1);
    statistics.reset();
    QVERIFY(sim::setValue(QStringLiteral("setB.SetName"), QStringLiteral("Later")));
    QVERIFY(sim::waitForIdle());
    // One more than before: the answer object of the refused disconnection stays with the
    // platform, so the late value did have a receiver and was dropped there.
    QCOMPARE(sim::ownedAnswerCount(), owned + 1);
}

QTEST_MAIN(FilterStatisticsTabTest)
#include "tst_filterstatisticstab.moc"
