/*
 * Tests a single FilterStatisticsWidget at a time against two live alarms on a simulated platform.
 * initTestCase() plants the filter data points and raises the alarms; cell() then configures a
 * widget, gives it the shared alarm model and lets the simulation go idle, after which a test
 * reads the text, colours, tooltip, figures and signals. init() rewrites the filter fHigh before
 * each test, because tests replace it. The alarms are shared by all tests: one that raises another
 * alarm must clear it again, as cleanup() insists on exactly two rows.
 */
#include "FilterSetPlant.h"

#include "EmptyPluginProject.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "ColorEngine.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "FilterStatisticsWidget.h"
#include "Sim.h"
#include "WildcardConfig.h"

#include <QTextDocument>
#include <QtTest>

#include <memory>

using FilterSetPlant::at;

// Lets the pointer travel inside a QVariant, which is how QSignalSpy stores the argument of
// statsChanged and how value<>() takes it out again.
Q_DECLARE_METATYPE(const FilterStatistics*)

namespace
{
// Colour strings in the form the alarms carry them. The widget shows them differently: {255,0,0}
// appears in a text as #ff0000.
const QString red = QStringLiteral("{255,0,0}");
const QString green = QStringLiteral("{0,128,0}");
// Two colours in one string; blinkingColourPlaceholder() reads them back as the entries of the
// engine's Color.
const QString blinking = QStringLiteral("<{255,0,0} 1 {0,0,255} 1>");
}

// One statistics cell on the live alarms of the simulated platform: its texts, colours,
// frame, figures and mouse signals.
class FilterStatisticsWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void textsFollowTheAlarms_data();
    void textsFollowTheAlarms();
    void followsAlarmsAndTheSavedFilter();
    void beforeAndWithoutFilterData();
    void coloursOfTheWorstAlarm();
    void blinkingColourPlaceholder();
    void mouseButtons_data();
    void mouseButtons();
    void frameOfTheAppliedFilter();
    void figuresAsMap();
    void filterNameNeverBecomesMarkup_data();
    void filterNameNeverBecomesMarkup();

private:
    // A cell configured in the order the tab uses.
    std::unique_ptr<FilterStatisticsWidget> cell(const QString& filterDp, const QString& text,
                                                 const QString& toolTip = QString(),
                                                 FilterViewItemConfiguration::StatsColorSource back =
                                                     FilterViewItemConfiguration::None,
                                                 FilterViewItemConfiguration::StatsColorSource fore =
                                                     FilterViewItemConfiguration::None)
    {
        // The widget has no parent, so the returned pointer is its sole owner and it dies at the
        // end of the test that asked for it.
        std::unique_ptr<FilterStatisticsWidget> result(new FilterStatisticsWidget(&m_log));
        result->setBackColorSource(back);
        result->setForeColorSource(fore);
        result->setTextTemplate(text);
        result->setTooTipTemplate(toolTip);
        result->setFilterDpName(filterDp);
        // The model comes last, when colour sources, templates and filter name are all known. The
        // wait after it lets the simulation deliver its answers, so callers can compare the text
        // as soon as they have the cell.
        result->setModel(m_alarms->m_model);
        sim::waitForIdle();
        return result;
    }
    SourceAndFilter filter(const QString& json)
    {
        // The error text is dropped here; the callers pass only definitions built by
        // priorityAbove().
        QString error;
        return FilterRuleContainer::createFromJson(m_wildcards, json, QStringLiteral("screen"), error);
    }

    // Must stay ahead of m_wildcards, whose initialiser takes its address: members are built in
    // the order of declaration and destroyed in reverse.
    LogCapture m_log;
    WildcardConfig m_wildcards{&m_log};
    EmptyPluginProject m_project;
    // Held by pointer because it can be created only after initTestCase() has built the platform,
    // and has to go before cleanupTestCase() resets it.
    std::unique_ptr<LiveAlarms> m_alarms;
};

void FilterStatisticsWidgetTest::initTestCase()
{
    // Registers the pointer type at run time, before any spy is attached to a signal that carries
    // it.
    qRegisterMetaType<const FilterStatistics*>();
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    QVERIFY(FilterSetPlant::build());
    QVERIFY(m_project.install());
    m_alarms.reset(new LiveAlarms(&m_log));
    // Time, priority and colour follow the name. Priorities 3 and 7 lie on either side of the
    // threshold 5 in fHigh, so that filter counts only pump.b while fAll counts both.
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 100, 3, green));
    QVERIFY(m_alarms->raise(QStringLiteral("pump.b"), 110, 7, red));
}

void FilterStatisticsWidgetTest::init()
{
    // Several tests rename fHigh or break its definition, so each one starts from "High" with
    // priorities above 5. The log is cleared afterwards, so that messages from this step are not
    // counted by the test.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fHigh"), QStringLiteral("High"), FilterSetPlant::priorityAbove(5)));
    m_log.clear();
}

void FilterStatisticsWidgetTest::cleanup()
{
    // Waits until pending alarm changes are through before the rows are counted. An alarm left
    // behind is then reported at the test that raised it, not at a later one that finds wrong
    // totals.
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_alarms->m_model->rowCount(), 2);
}

void FilterStatisticsWidgetTest::cleanupTestCase()
{
    // The live alarms are released first, while the simulation they were raised on still stands.
    m_alarms.reset();
    sim::reset();
}

void FilterStatisticsWidgetTest::textsFollowTheAlarms_data()
{
    QTest::addColumn<QString>("filterDp");
    QTest::addColumn<QString>("textTemplate");
    QTest::addColumn<QString>("text");
    // Only pump.b, with priority 7, is above 5, hence a total of 1.
    QTest::newRow("name and count") << "fHigh" << "%{name}: %{total}" << "High: 1";
    QTest::newRow("all alarms") << "fAll" << "%{name}: %{total}" << "All: 2";
    // A placeholder that nothing fills in stays in the text as typed, while the known one beside
    // it is still replaced.
    QTest::newRow("placeholder without processor") << "fAll" << "%{forceFiltered} %{total}"
                                                   << "%{forceFiltered} 2";
    // Both alarms match, and pump.b with priority 7 wins over pump.a with 3, so its red is shown
    // and not the green.
    QTest::newRow("colour of the worst alarm") << "fAll" << "%{totalBg}" << "#ff0000";
    QTest::newRow("no placeholder") << "fHigh" << "plain" << "plain";
}

void FilterStatisticsWidgetTest::textsFollowTheAlarms()
{
    QFETCH(QString, filterDp);
    QFETCH(QString, textTemplate);
    QFETCH(QString, text);
    const auto display = cell(filterDp, textTemplate, QStringLiteral("%{total} of %{name}"));
    QCOMPARE(display->text(), text);
    QCOMPARE(display->textFormat(), Qt::PlainText);
    // Read by property name, so that the meta-object's property is checked along with the getter.
    QCOMPARE(display->property("filterName").toString(), display->filterName());
    QCOMPARE(display->property("filterDpName").toString(), filterDp);
    // Only the end is compared, since the count in front differs by row: "1 of High", but "2 of
    // All".
    QVERIFY(display->toolTip().endsWith(QStringLiteral(" of ") + display->filterName()));
    QCOMPARE(display->alignment(), Qt::AlignCenter);
    QCOMPARE(display->margin(), 4);
}

void FilterStatisticsWidgetTest::followsAlarmsAndTheSavedFilter()
{
    const auto display = cell(QStringLiteral("fHigh"), QStringLiteral("%{name}: %{total}"));
    // The spies are attached after the first rendering, so they hold only what the later changes
    // emit.
    QSignalSpy stats(display.get(), &FilterStatisticsWidget::statsChanged);
    QSignalSpy content(display.get(), &FilterStatisticsWidget::statsContentChanged);
    QCOMPARE(display->text(), QStringLiteral("High: 1"));

    // Priority 9 passes the threshold of 5, so the count goes from 1 to 2. The update arrives
    // through the event loop, which is why the text is polled and not compared at once.
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 120, 9));
    QTRY_COMPARE_WITH_TIMEOUT(display->text(), QStringLiteral("High: 2"), 30000);
    QVERIFY(!stats.isEmpty());
    // The spy holds a bare pointer, so this compares identity: the signal must hand out the very
    // object the widget keeps.
    QCOMPARE(stats.last().at(0).value<const FilterStatistics*>(), display->m_statistics);
    QCOMPARE(content.last().at(0).toString(), QStringLiteral("fHigh"));
    QCOMPARE(content.last().at(1).toMap().value(QStringLiteral("%{total}")), QVariant(2u));

    // The first number repeats the time given to raise(), which picks the alarm of priority 9 and
    // leaves the older one of pump.a standing.
    QVERIFY(m_alarms->clear(QStringLiteral("pump.a"), 120, 125));
    QTRY_COMPARE_WITH_TIMEOUT(display->text(), QStringLiteral("High: 1"), 30000);

    // A new filter in the data point: new statistics, rendered at once.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fHigh"), QStringLiteral("Low"), FilterSetPlant::priorityAbove(0)));
    QCOMPARE(display->text(), QStringLiteral("Low: 2"));
    QCOMPARE(display->filterName(), QStringLiteral("Low"));

    // A filter that cannot be read leaves the last statistics on display.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fHigh"), QStringLiteral("Broken"), QStringLiteral("{nope")));
    QCOMPARE(display->text(), QStringLiteral("Low: 2"));
    QVERIFY(m_log.messages().filter(QStringLiteral("3|error parsing filter definition for filter Broken")).size() == 1);
}

void FilterStatisticsWidgetTest::beforeAndWithoutFilterData()
{
    // Built directly and not through cell(), so no setter has run and the widget shows its initial
    // state.
    FilterStatisticsWidget fresh(&m_log);
    QCOMPARE(fresh.text(), QStringLiteral("???"));
    QCOMPARE(fresh.toolTip(), QStringLiteral("Filter statistics consumer is not configured"));
    QCOMPARE(fresh.filterName(), QString());
    QCOMPARE(fresh.getItemFilterTimeout(), 0);

    // A data point that does not exist: its error in the tooltip, the text untouched.
    const auto missing = cell(QStringLiteral("nope"), QStringLiteral("%{total}"));
    QCOMPARE(missing->text(), QString());
    QCOMPARE(missing->toolTip(), QStringLiteral("Failed to find DpIdentifier for DPE 'nope.FilterName:_online.._value'"));
    // Without statistics the map holds a single "error" entry. Its wording tells a missing data
    // point from a definition that cannot be read, as the second half of this test shows.
    QCOMPARE(missing->getStatisticsAsMap(),
             (QMap<QString, QVariant>{{"error", "filter is not connected to configuration DP 'nope' (missing DP?)"}}));

    // Connected, but the filter never could be read.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fHigh"), QStringLiteral("Broken"), QStringLiteral("{nope")));
    const auto broken = cell(QStringLiteral("fHigh"), QStringLiteral("%{total}"));
    QVERIFY(broken->m_connected);
    QCOMPARE(broken->getStatisticsAsMap(),
             (QMap<QString, QVariant>{
                 {"error", "filter statistics is not initialized for 'fHigh' (wrong JSON format?)"}}));
}

void FilterStatisticsWidgetTest::coloursOfTheWorstAlarm()
{
    // The fore colour taken from the back colour statistics, so that both follow one alarm.
    const auto display = cell(QStringLiteral("fHigh"), QStringLiteral("%{total}"), QString(),
                              FilterViewItemConfiguration::TotalBg, FilterViewItemConfiguration::TotalBg);
    QVERIFY(display->autoFillBackground());
    QCOMPARE(display->palette().color(display->backgroundRole()), QColor(255, 0, 0));
    // A palette keeps its colours per group; asking for the disabled one shows that the text
    // colour is set there too.
    QCOMPARE(display->palette().color(QPalette::Disabled, display->foregroundRole()), QColor(255, 0, 0));

    // No alarm matches: no fill, the text keeps its colour.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fHigh"), QStringLiteral("None"), FilterSetPlant::priorityAbove(100)));
    QCOMPARE(display->text(), QStringLiteral("0"));
    QVERIFY(!display->autoFillBackground());
    QCOMPARE(display->palette().color(display->foregroundRole()), QColor(255, 0, 0));

    // A new colour source alone forgets the colours until the next rendering.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fHigh"), QStringLiteral("High"), FilterSetPlant::priorityAbove(5)));
    QVERIFY(display->autoFillBackground());
    // The setter drops the fill without rendering anew. No alarm changes here, so the test calls
    // statsSourceChanged() itself with the current statistics to bring the colour back.
    display->setBackColorSource(FilterViewItemConfiguration::CameBg);
    QVERIFY(!display->autoFillBackground());
    display->statsSourceChanged(display->m_statistics);
    QVERIFY(display->autoFillBackground());
}

void FilterStatisticsWidgetTest::blinkingColourPlaceholder()
{
    // Priority 50 beats the 7 of pump.b, so the worst alarm of fHigh now has the blinking colour.
    QVERIFY(m_alarms->raise(QStringLiteral("pump.a"), 130, 50, blinking));
    const auto display = cell(QStringLiteral("fHigh"), QStringLiteral("%{totalBg}"), QStringLiteral("%{totalBg}"),
                              FilterViewItemConfiguration::TotalBg);
    const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(&m_log);
    const QSharedPointer<Color> color = engine->getColor(blinking);
    // The engine's own blink timer runs: the cell shows the blink step of its rendering,
    // which may lie a step behind the colour's current one.
    const QString shown = display->text();
    // The names of all steps of the colour; the text has to be one of them, whichever step was
    // current when the cell was rendered.
    QStringList steps;
    for (const auto& entry : color->getEntries())
        steps << entry->getColor().name();
    QVERIFY2(steps.contains(shown), qPrintable(shown));
    QCOMPARE(display->toolTip(), shown);

    // Each blink step of the colour reaches the text and the background, not the tooltip.
    engine->incrementColorUsage(blinking);
    engine->blinkingTimeout();
    // The first tick may land on the very step already shown, so further ticks follow until the
    // colour differs. The limit of four ends the loop even if it never does, and the check after
    // it then fails.
    for (int tick = 0; tick < 4 && color->getCurrentColor().name() == shown; ++tick)
        engine->blinkingTimeout();
    const QColor next = color->getCurrentColor();
    QVERIFY(next.name() != shown);
    QCOMPARE(display->text(), next.name());
    QCOMPARE(display->palette().color(display->backgroundRole()), next);
    QCOMPARE(display->toolTip(), shown);
    engine->decrementColorUsage(blinking);

    // With the blinking alarm gone pump.b is the worst again, and its red returns.
    QVERIFY(m_alarms->clear(QStringLiteral("pump.a"), 130, 135));
    QCOMPARE(display->text(), QStringLiteral("#ff0000"));
}

void FilterStatisticsWidgetTest::mouseButtons_data()
{
    // The two signals number the buttons differently. mousePressed counts left, middle, right as
    // 1, 2, 3, while mouseClicked carries the Qt::MouseButton values 1, 4, 2; only the left button
    // has the same number in both.
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<int>("pressNumber");
    QTest::addColumn<int>("clickValue");
    QTest::newRow("left") << int(Qt::LeftButton) << 1 << 1;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 2 << 4;
    QTest::newRow("right") << int(Qt::RightButton) << 3 << 2;
}

void FilterStatisticsWidgetTest::mouseButtons()
{
    QFETCH(int, buttonValue);
    const Qt::MouseButton button = static_cast<Qt::MouseButton>(buttonValue);
    QFETCH(int, pressNumber);
    QFETCH(int, clickValue);
    const auto display = cell(QStringLiteral("fHigh"), QStringLiteral("%{total}"));
    display->resize(80, 30);
    display->show();
    // The window must be on screen before mapToGlobal() is asked, or the global position could
    // differ from the one in the signal.
    QVERIFY(QTest::qWaitForWindowExposed(display.get(), 30000));
    QSignalSpy pressed(display.get(), &FilterStatisticsWidget::mousePressed);
    QSignalSpy clicked(display.get(), &FilterStatisticsWidget::mouseClicked);
    const QPoint position(10, 12);
    const QPoint global = display->mapToGlobal(position);

    QTest::mousePress(display.get(), button, Qt::NoModifier, position);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).value<FilterStatisticsWidget*>(), display.get());
    // mid(1) skips the widget, already checked, and compares the rest in one go: button number,
    // then the position in screen coordinates.
    QCOMPARE(pressed.at(0).mid(1), (QVariantList{pressNumber, global.x(), global.y()}));
    // A press alone is no click; mouseClicked has to wait for the release.
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(display.get(), button, Qt::NoModifier, position);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<FilterStatisticsWidget*>(), display.get());
    QCOMPARE(clicked.at(0).at(1).toInt(), clickValue);
}

void FilterStatisticsWidgetTest::frameOfTheAppliedFilter()
{
    const auto display = cell(QStringLiteral("fHigh"), QStringLiteral("%{total}"));
    display->resize(60, 30);
    QCOMPARE(display->m_selectedLineColor, QColor(255, 255, 0, 255));
    QCOMPARE(display->m_selectedLineWidth, 4);
    // Neither "none" nor an empty string is taken as a colour: the default yellow stays.
    display->setSelectedLineColor(QStringLiteral("none"));
    display->setSelectedLineColor(QString());
    QCOMPARE(display->m_selectedLineColor, QColor(255, 255, 0, 255));
    display->setSelectedLineColor(QStringLiteral("{0,0,255}"));
    QCOMPARE(display->m_selectedLineColor, QColor(0, 0, 255));
    // A name that no colour stands for leaves the frame as it is.
    display->setSelectedLineColor(QStringLiteral("NoSuchColour"));
    QCOMPARE(display->m_selectedLineColor, QColor(0, 0, 255));

    // Pixel (1,1) lies within the frame, which is 4 pixels wide. Its colour without a match is the
    // reference for the end of the test, and it must not be blue already, or the comparison below
    // would prove nothing.
    const QColor background = display->grab().toImage().pixelColor(1, 1);
    QVERIFY(background != QColor(0, 0, 255));
    display->compareWithCurrentFilter(filter(FilterSetPlant::priorityAbove(5)));
    QVERIFY(display->m_matchCurrentFilter);
    QCOMPARE(display->grab().toImage().pixelColor(1, 1), QColor(0, 0, 255));
    // A threshold of 6 would still select just pump.b, yet it does not match: what is compared is
    // the definition of the filter, not the alarms it lets through.
    display->compareWithCurrentFilter(filter(FilterSetPlant::priorityAbove(6)));
    QVERIFY(!display->m_matchCurrentFilter);
    QCOMPARE(display->grab().toImage().pixelColor(1, 1), background);
}

void FilterStatisticsWidgetTest::figuresAsMap()
{
    const auto display = cell(QStringLiteral("fHigh"), QStringLiteral("%{name} %{total} %{totalBg}"),
                              QStringLiteral("%{totalTime}"));
    const QMap<QString, QVariant> figures = display->getStatisticsAsMap();
    // Colours as their names, not as shown.
    QCOMPARE(figures, (QMap<QString, QVariant>{{"%{name}", "High"},
                                               {"%{total}", 1u},
                                               {"%{totalBg}", red},
                                               {"%{totalTime}", at(110)},
                                               {"itemTextFormat", "%{name} %{total} %{totalBg}"},
                                               {"itemToolTipTextFormat", "%{totalTime}"}}));
    QCOMPARE(display->text(), QStringLiteral("High 1 #ff0000"));
}

void FilterStatisticsWidgetTest::filterNameNeverBecomesMarkup_data()
{
    QTest::addColumn<QString>("textTemplate");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    // A filter name that is itself an image tag: taken as markup it would vanish from the text,
    // and the label would try to load the file.
    const QString name = QStringLiteral("<img src=\"file:///etc/hostname\">");
    QTest::newRow("plain template") << "%{name}: %{total}" << int(Qt::PlainText) << name + QStringLiteral(": 1");
    // Only the name is escaped, so its "<" becomes "&lt;", while the <b> written in the template
    // still works as markup.
    QTest::newRow("rich template") << "<b>%{name}</b>: %{total}" << int(Qt::RichText)
                                   << QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b>: 1");
}

void FilterStatisticsWidgetTest::filterNameNeverBecomesMarkup()
{
    QFETCH(QString, textTemplate);
    QFETCH(int, format);
    QFETCH(QString, text);
    const QString name = QStringLiteral("<img src=\"file:///etc/hostname\">");
    // Set before the cell is created, so that its first rendering already has this name.
    QVERIFY(FilterSetPlant::setFilter(QStringLiteral("fHigh"), name, FilterSetPlant::priorityAbove(5)));
    const auto display = cell(QStringLiteral("fHigh"), textTemplate, textTemplate);
    QCOMPARE(display->text(), text);
    QCOMPARE(int(display->textFormat()), format);
    // A tooltip cannot be told its format: a plain one is handed over escaped.
    if (format == Qt::PlainText)
        QCOMPARE(display->toolTip(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
    else
        QCOMPARE(display->toolTip(), text);
    // The map hands out the name as saved, without escaping, whichever format the text has.
    QCOMPARE(display->getStatisticsAsMap().value(QStringLiteral("%{name}")).toString(), name);
}

QTEST_MAIN(FilterStatisticsWidgetTest)
#include "tst_filterstatisticswidget.moc"
