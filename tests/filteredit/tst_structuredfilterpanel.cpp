/*
 * Builds a filter panel through its factory from JSON and drives it as the screen and an operator
 * would: filters go in by displayFilter or setDefaultFilter, typing and clicks go to the child
 * widgets, and the signals and getFilter give the result. Two simulated CTRL functions record
 * their arguments and answer with values, so the completion tests see both what was asked and what
 * reached the editors. The tests wait for the simulation to be idle before they compare
 * completions. Each test builds one panel, which cleanup deletes together with its screen widget.
 */
#include "../core/LogCapture.h"
#include "CtrlTestValues.h"
#include "StructuredFilterTestSupport.h"
#include "TestAnimationDriver.h"

#include "AlarmScreenConfiguration.h"
#include "IntegerVar.h"
#include "MappingVar.h"
#include "RecVar.h"
#include "Sim.h"
#include "SingleFilterTab.h"
#include "SourceAndFiltersUi.h"
#include "SourceAndFiltersUiFactory.h"
#include "TabbedStructuredFilterUi.h"

#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace StructuredFilterTest;
using CtrlTestValues::mapping;
using CtrlTestValues::texts;

namespace
{
// A whole rule set without the surrounding list; the tests put it into "[%1]" to get a filter.
const QString above5 = QStringLiteral(R"({"include": true, "filters": [
    {"filter": {"valueId": "Priority", "numbers": ">5"}}]})");
const QString pumpsAbove7 = QStringLiteral(R"({"include": true, "filters": [
    {"filter": {"valueId": "Text", "pattern": "pump*"}}, {"filter": {"valueId": "Priority", "numbers": ">7"}}]})");

// The panel of the test panel plug-in for a filter widget configuration.
QString panelConfiguration(const QString& completions)
{
    // completions is pasted directly behind the builder's value, so it is either empty or starts
    // with a comma.
    return QStringLiteral(R"({"FilterWidget": {"widgetBuilder": "TestPanelPlugin"%1}})").arg(completions);
}

const char* const library = "filterValues.ctl";

// Gives an empty list both for a tab without a completer and for a completer whose model is not a
// string list. The unnamed findChild takes the first completer it finds in the tab.
QStringList completionsOf(const QWidget* tab)
{
    const QCompleter* completer = tab->findChild<QCompleter*>();
    const QStringListModel* model = completer ? qobject_cast<QStringListModel*>(completer->model()) : nullptr;
    return model ? model->stringList() : QStringList();
}
} // namespace

// The whole path of a structured filter page: the panel of a panel plug-in, its
// tabbed structured filter with the plug-in's pages, and what the panel asks the
// screen to do; completions come from the project's CTRL functions.
class StructuredFilterPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filterShownEditedAndApplied();
    void filterActionsAndDefaultFilter();
    void completionsOfTheConnectedSystems();
    void completionsThatDependOnAnotherFilter();

private:
    // The panel the factory builds for the configuration, shown.
    SourceAndFiltersUi* panel(const QString& json);
    TabbedStructuredFilterUi* part() const;
    SingleFilterTab* tab(int index) const;

    // Declared first and so destroyed last: the configuration and the factory are given its
    // address.
    LogCapture m_log;
    QScopedPointer<PanelPluginProject> m_project;
    QScopedPointer<AlarmScreenConfiguration> m_configuration;
    QScopedPointer<QWidget> m_screen;
    // Not owned here: the panel lies in the widget tree of m_screen and goes with it.
    SourceAndFiltersUi* m_panel = nullptr;
    QStringList m_masterCalls;
    QStringList m_slaveCalls;
    // Has to be set before a panel whose configuration names the master function is built, since
    // calling an empty std::function throws. init() does not clear it, so an answer stays until
    // the next test sets its own.
    std::function<Variable*(const RecVar&)> m_masterAnswer;
};

void StructuredFilterPanelTest::initTestCase()
{
    sim::reset();
    m_project.reset(new PanelPluginProject);
    // Registered once for the whole run; the answer is looked up in m_masterAnswer at each call,
    // so a test changes it without registering again.
    sim::addCtrlFunction(QString::fromLatin1(library), QStringLiteral("master"), [this](const RecVar& args) {
        m_masterCalls.append(sim::ctrlText(&args));
        return m_masterAnswer(args);
    });
    sim::addCtrlFunction(QString::fromLatin1(library), QStringLiteral("slave"), [this](const RecVar& args) {
        m_slaveCalls.append(sim::ctrlText(&args));
        return mapping({{"list", texts({"pump 1", "pump 2"})}});
    });
}

void StructuredFilterPanelTest::init()
{
    m_log.clear();
    m_masterCalls.clear();
    m_slaveCalls.clear();
}

void StructuredFilterPanelTest::cleanup()
{
    m_screen.reset();
    // The fades of clear buttons that ran while their fields went run out.
    QVERIFY(TestAnimationDriver::runOut());
    m_panel = nullptr;
    // Calls still under way end here, before init() clears the recorded ones; otherwise they could
    // turn up in the next test.
    QVERIFY(sim::waitForIdle());
}

SourceAndFiltersUi* StructuredFilterPanelTest::panel(const QString& json)
{
    m_configuration.reset(new AlarmScreenConfiguration(&m_log));
    // QVERIFY cannot be used in a function that returns a value, so a failed parse gives null and
    // the caller checks it.
    if (!parseConfiguration(*m_configuration, json))
        return nullptr;
    m_screen.reset(new QWidget);
    SourceAndFiltersUiFactory factory(&m_log);
    m_panel = factory.create(*m_configuration, m_screen.data());
    m_screen->show();
    return m_panel;
}

TabbedStructuredFilterUi* StructuredFilterPanelTest::part() const
{
    return m_panel->findChild<TabbedStructuredFilterUi*>(QStringLiteral("structuredFilter"));
}

SingleFilterTab* StructuredFilterPanelTest::tab(int index) const
{
    // Index 0 is "Filter #1". A missing page or one of another type gives null.
    return qobject_cast<SingleFilterTab*>(part()->findChild<QTabWidget*>()->widget(index));
}

void StructuredFilterPanelTest::filterShownEditedAndApplied()
{
    SourceAndFiltersUi* filterPanel = panel(panelConfiguration(QString()));
    QVERIFY(filterPanel != nullptr);
    QVERIFY(part() != nullptr);
    AppliedFilters applied(filterPanel);
    QSignalSpy changed(filterPanel, &SourceAndFiltersUi::structuredFilterChanged);

    // A filter applied from outside is shown and applied as the tabs show it.
    const SourceAndFilter fromScreen = filterOf(&m_log, QStringLiteral("[%1]").arg(above5), false, "screen");
    QString error;
    QCOMPARE(filterPanel->displayFilter(fromScreen, StructuredFilterUi::Normal, error), WFilter::Displayed);
    QCOMPARE(applied.types, QList<int>{StructuredFilterUi::Normal});
    QVERIFY(applied.filters.at(0).isEqual(fromScreen));
    QCOMPARE(applied.filters.at(0).name, QStringLiteral("screen"));
    QVERIFY(filterPanel->getFilter().isEqual(fromScreen));

    // The operator edits the tab and applies it.
    changed.clear();
    QTextEdit* text = tab(0)->findChild<QTextEdit*>();
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTest::keyClicks(text, QStringLiteral("pump*"));
    QLineEdit* priority = tab(0)->findChild<QLineEdit*>();
    // Selected text is replaced by the first key; without this ">7" would be added to the ">5"
    // already there.
    priority->selectAll();
    QTest::keyClicks(priority, QStringLiteral(">7"));
    // At least one change for each of the two edited fields. Signals from showing the filter do
    // not count, as the spy was cleared before the typing.
    QVERIFY(changed.count() >= 2);
    const SourceAndFilter edited = filterOf(&m_log, QStringLiteral("[%1]").arg(pumpsAbove7));
    QVERIFY(filterPanel->getFilter().isEqual(edited));

    // The marker stays hidden as long as the panel may not apply settings, so this comes before
    // the comparison.
    part()->setMayApplySettings(true);
    filterPanel->compareWithFilter(fromScreen, true);
    const QLabel* marker = part()->findChild<QLabel*>(QStringLiteral("labelFilterModified"));
    QVERIFY(marker->isVisible());

    QTest::mouseClick(part()->findChild<QToolButton*>(QStringLiteral("buttonApply")), Qt::LeftButton);
    QCOMPARE(applied.types, QList<int>({StructuredFilterUi::Normal, StructuredFilterUi::Normal}));
    QVERIFY(applied.filters.at(1).isEqual(edited));
    filterPanel->compareWithFilter(applied.filters.at(1), true);
    QVERIFY(!marker->isVisible());
}

void StructuredFilterPanelTest::filterActionsAndDefaultFilter()
{
    SourceAndFiltersUi* filterPanel = panel(panelConfiguration(QString()));
    QVERIFY(filterPanel != nullptr);
    AppliedFilters applied(filterPanel);
    QSignalSpy requests(filterPanel, &SourceAndFiltersUi::filterActionRequested);
    QToolButton* menuButton = part()->findChild<QToolButton*>(QStringLiteral("buttonFilterMenu"));

    // The list is the path of entries to click; the last argument receives the entries of the menu
    // when it is not null.
    chooseFromMenu(menuButton, {"Save Filter..."}, nullptr);
    chooseFromMenu(menuButton, {"Load Filter..."}, nullptr);
    QCOMPARE(requests.count(), 2);
    QCOMPARE(requests.at(0).at(0).toString(), QStringLiteral("saveFilter"));
    QCOMPARE(requests.at(1).at(0).toString(), QStringLiteral("loadFilter"));

    // The user's default filter is shown and applied as such.
    const SourceAndFilter defaultFilter = filterOf(&m_log, QStringLiteral("[%1]").arg(above5));
    filterPanel->setDefaultFilter(defaultFilter, UserSettings::Apply);
    QVERIFY(filterPanel->isUseDefaultFilter());
    QCOMPARE(applied.types, QList<int>{StructuredFilterUi::Default});
    QVERIFY(applied.filters.at(0).isEqual(defaultFilter));
    QVERIFY(filterPanel->getDefaultFilter().isFilterEqual(defaultFilter));

    QStringList entries;
    chooseFromMenu(menuButton, {"Reset to", "Empty"}, &entries);
    QVERIFY(entries.contains(QStringLiteral("Reset to")));
    QCOMPARE(applied.types.last(), int(StructuredFilterUi::Basic));
    QVERIFY(applied.filters.last().isEmpty());
    QVERIFY(filterPanel->getFilter().isEmpty());
}

void StructuredFilterPanelTest::completionsOfTheConnectedSystems()
{
    // Values per system: each system is asked once, the editors get those of the connected ones.
    m_masterAnswer = [](const RecVar& args) -> Variable* {
        // The text of the arguments tells which system is asked for: ("Text", ["South"]) gets the
        // South list, anything else the North list.
        const bool south = sim::ctrlText(&args).contains(QStringLiteral("South"));
        MappingVar* perSystem = south ? mapping({{"South", texts({"south pump"})}})
                                      : mapping({{"North", texts({"north pump", "valve"})}});
        return mapping({{"type", new IntegerVar(3)}, {"map", perSystem}});
    };
    const QString completions = QStringLiteral(R"(, "completerLib": "%1", "masterCompleterFunc": "master")")
                                    .arg(QString::fromLatin1(library));
    SourceAndFiltersUi* filterPanel = panel(panelConfiguration(completions));
    QVERIFY(filterPanel != nullptr);
    filterPanel->connectedSystemsChanged({"North"});
    QString error;
    filterPanel->displayFilter(filterOf(&m_log, QStringLiteral("[]")), StructuredFilterUi::Normal, error);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_masterCalls, QStringList{R"(("Text", ["North"]))"});
    QCOMPARE(completionsOf(tab(0)), QStringList({"north pump", "valve"}));

    filterPanel->connectedSystemsChanged({"North", "South"});
    QVERIFY(sim::waitForIdle());
    // North was answered before, so the second call asks for South alone.
    QCOMPARE(m_masterCalls, QStringList({R"(("Text", ["North"]))", R"(("Text", ["South"]))"}));
    // The lists are merged in sorted order, not appended: "south pump" comes before North's
    // "valve".
    QCOMPARE(completionsOf(tab(0)), QStringList({"north pump", "south pump", "valve"}));
}

void StructuredFilterPanelTest::completionsThatDependOnAnotherFilter()
{
    // The values of "Text" depend on the text typed for "Text": the slave function gives
    // them for the tab in which the operator typed.
    m_masterAnswer = [](const RecVar&) -> Variable* {
        // The master gives no values here but the name of the filter they depend on, which leaves
        // the values to the slave function.
        return mapping({{"type", new IntegerVar(2)}, {"list", texts({"Text"})}});
    };
    const QString completions
        = QStringLiteral(R"(, "completerLib": "%1", "masterCompleterFunc": "master", "slaveCompleterFunc": "slave")")
              .arg(QString::fromLatin1(library));
    SourceAndFiltersUi* filterPanel = panel(panelConfiguration(completions));
    QVERIFY(filterPanel != nullptr);
    QString error;
    filterPanel->displayFilter(filterOf(&m_log, QStringLiteral("[]")), StructuredFilterUi::Normal, error);
    // A second tab is needed to see that the values reach the tab typed in and not the other.
    part()->addFilterTab();
    QVERIFY(sim::waitForIdle());
    // One master call serves both tabs, and with no text typed there is nothing to ask the slave
    // for.
    QCOMPARE(m_masterCalls.size(), 1);
    QVERIFY(m_slaveCalls.isEmpty());

    // The text counts when the operator leaves the field.
    QVERIFY(QTest::qWaitForWindowActive(m_screen.data(), 30000));
    QTextEdit* text = tab(1)->findChild<QTextEdit*>();
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(text->hasFocus(), 30000);
    QTest::keyClicks(text, QStringLiteral("pu"));
    // Takes the focus from the text edit, which passes the typed text on. Focus moves only in an
    // active window, hence the waits above.
    tab(1)->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_slaveCalls, QStringList{R"(("Text", {"Text": "pu"}))"});
    QCOMPARE(completionsOf(tab(1)), QStringList({"pump 1", "pump 2"}));
    QCOMPARE(completionsOf(tab(0)), QStringList());
}

QTEST_MAIN(StructuredFilterPanelTest)
#include "tst_structuredfilterpanel.moc"
