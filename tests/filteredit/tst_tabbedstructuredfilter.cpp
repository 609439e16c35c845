/*
 * Drives the tabbed filter widget through its tabs, buttons and menu and checks the filter that
 * comes back. JSON helpers compose rule sets, filter() turns them into a filter object, part()
 * shows it as tabs, and getFilter or the recorded applied filters are compared with the expected
 * object. Listeners are attached after part() has run, so the filter it displays is not counted.
 * Two configurations are parsed once and shared, while the widget that part() builds lives for one
 * test and is deleted in cleanup.
 */
#include "../core/LogCapture.h"
#include "StructuredFilterTestSupport.h"

#include "AlarmScreenConfiguration.h"
#include "CompletionSource.h"
#include "EwoActions.h"
#include "FilterCompletions.h"
#include "SingleFilterTab.h"
#include "TabbedStructuredFilterUi.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"

#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// Needed to keep the enum in a QVariant, which is how QFETCH reads it from the data table.
Q_DECLARE_METATYPE(StructuredFilterUi::FilterType)

using namespace StructuredFilterTest;

namespace
{
const QString builder = QStringLiteral(R"({"FilterWidget": {"widgetBuilder": "TestPanelPlugin"}})");
// With this option the pages hold the High toggle and the Came and Went buttons besides the
// editors.
const QString builderWithFixed = QStringLiteral(
    R"({"FilterWidget": {"widgetBuilder": "TestPanelPlugin", "builderOptions": {"fixedFilters": "yes"}}})");

// Single filters, not rule sets: ruleSet() puts them into a list with an include flag.
const QString pumps = QStringLiteral(R"({"filter": {"valueId": "Text", "pattern": "pump*"}})");
const QString above5 = QStringLiteral(R"({"filter": {"valueId": "Priority", "numbers": ">5"}})");
const QString seven = QStringLiteral(R"({"filter": {"valueId": "Priority", "numbers": "7"}})");
// No page of the plug-in has an editor for this value, so a set with it can be shown only in part
// or not at all.
const QString unknown = QStringLiteral(R"({"filter": {"valueId": "Unknown", "numbers": "1"}})");

// ruleSet(false, {seven}) gives an object with "include": false and a "filters" list holding that
// one filter. Both texts go into one arg() call, so a percent sign with a digit in a filter is not
// taken for a place marker.
QString ruleSet(bool include, const QStringList& filters)
{
    return QStringLiteral(R"({"include": %1, "filters": [%2]})")
        .arg(include ? QStringLiteral("true") : QStringLiteral("false"), filters.join(QLatin1Char(',')));
}

// inner is the bare filter object, without the "filter" key that pumps and above5 carry.
QString fixedFilter(const QString& kind, bool include, const QString& inner)
{
    return QStringLiteral(R"({"fixedFilter": {"kind": "%1", "include": %2, "filter": %3}})")
        .arg(kind, include ? QStringLiteral("true") : QStringLiteral("false"), inner);
}

// Both parts are written in any case, Came first; the flags only set their include value.
// stateFilter(true, false) has Came switched on and Went switched off, not missing.
QString stateFilter(bool came, bool went)
{
    return QStringLiteral(R"({"fixedMultiFilter": [%1, %2]})")
        .arg(fixedFilter("Came", came, R"({"valueId": "State", "singleValue": {"QString": "came"}})"),
             fixedFilter("Went", went, R"({"valueId": "State", "singleValue": {"QString": "went"}})"));
}

// The same rule twice, differing only in the include flag, as the toggle switches it.
const QString highOff = fixedFilter("High", false, R"({"valueId": "Priority", "numbers": ">50"})");
const QString highOn = fixedFilter("High", true, R"({"valueId": "Priority", "numbers": ">50"})");
} // namespace

// The tabbed structured filter with the pages of the test panel plug-in: tabs of rule
// sets shown and read back, added, removed and switched, fixed filters toggled, the
// filter menu, completions, and what the part leaves behind.
class TabbedStructuredFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filterWithoutSetsShowsOneEmptyTab_data();
    void filterWithoutSetsShowsOneEmptyTab();
    void filterShownAsTabsAndReadBack();
    void setsNoEditorCanShow();
    void tabsAddedAndRemoved();
    void tabNumbersGivenBack();
    void includeAndExclude();
    void emptyTabsAddNoRuleSet();
    void removedTabsAreDeleted();
    void fixedFiltersToggledIntoTheFilter();
    void filterMenuEntries_data();
    void filterMenuEntries();
    void filterMenuActions();
    void notAppliedMarker();
    void completionsReachTheirTabs();
    void partLeavesItsCompletionSource();

private:
    // A new part of the configuration, shown, with the tabs of the filter.
    TabbedStructuredFilterUi* part(const AlarmScreenConfiguration& configuration, const QString& sets = QString());
    QTabWidget* tabs(const TabbedStructuredFilterUi* part) const;
    SingleFilterTab* tab(const TabbedStructuredFilterUi* part, int index) const;
    SourceAndFilter filter(const QString& sets, bool matchCase = false) const;

    // Has to stand before the configurations, whose initializers take its address; it is also
    // destroyed after them and the part.
    LogCapture m_log;
    QScopedPointer<PanelPluginProject> m_project;
    AlarmScreenConfiguration m_plain{&m_log};
    AlarmScreenConfiguration m_withFixed{&m_log};
    // At most one part at a time: the next call of part() deletes the former one and leaves
    // pointers to it dangling.
    QScopedPointer<TabbedStructuredFilterUi> m_part;
};

void TabbedStructuredFilterTest::initTestCase()
{
    // The configurations name the builder TestPanelPlugin, so the project that brings it is set up
    // before a part is built.
    m_project.reset(new PanelPluginProject);
    QVERIFY(parseConfiguration(m_plain, builder));
    QVERIFY(parseConfiguration(m_withFixed, builderWithFixed));
}

void TabbedStructuredFilterTest::init()
{
    m_log.clear();
}

void TabbedStructuredFilterTest::cleanup()
{
    m_part.reset();
}

TabbedStructuredFilterUi* TabbedStructuredFilterTest::part(const AlarmScreenConfiguration& configuration,
                                                           const QString& sets)
{
    m_part.reset(new TabbedStructuredFilterUi(configuration, nullptr));
    m_part->show();
    // Without sets the part stays as built, with the add tab alone. "[]" is different: it displays
    // a filter without rule sets, which gives "Filter #1: Include".
    if (!sets.isEmpty())
    {
        // The text and the result are dropped here; a test that cares calls displayFilter itself.
        QString error;
        m_part->displayFilter(filter(sets), StructuredFilterUi::Normal, error);
    }
    return m_part.data();
}

// The last page is the add tab, so count() is one more than the number of filter tabs: 1 means no
// filter.
QTabWidget* TabbedStructuredFilterTest::tabs(const TabbedStructuredFilterUi* part) const
{
    return part->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
}

SingleFilterTab* TabbedStructuredFilterTest::tab(const TabbedStructuredFilterUi* part, int index) const
{
    return qobject_cast<SingleFilterTab*>(tabs(part)->widget(index));
}

SourceAndFilter TabbedStructuredFilterTest::filter(const QString& sets, bool matchCase) const
{
    return filterOf(&m_log, sets, matchCase);
}

void TabbedStructuredFilterTest::filterWithoutSetsShowsOneEmptyTab_data()
{
    // False gives a SourceAndFilter made from a log and a name only, true one whose filter was
    // parsed from an empty list.
    QTest::addColumn<bool>("container");
    QTest::addColumn<StructuredFilterUi::FilterType>("type");

    QTest::newRow("no container") << false << StructuredFilterUi::Basic;
    QTest::newRow("no rule set") << true << StructuredFilterUi::Default;
    QTest::newRow("no rule set, normal") << true << StructuredFilterUi::Normal;
}

void TabbedStructuredFilterTest::filterWithoutSetsShowsOneEmptyTab()
{
    QFETCH(bool, container);
    QFETCH(StructuredFilterUi::FilterType, type);

    // Starts from an exclude tab, so that "Filter #1: Include" afterwards shows that nothing of
    // the old filter is left.
    TabbedStructuredFilterUi* filterUi = part(m_plain, QStringLiteral("[%1]").arg(ruleSet(false, {above5})));
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList{"Filter #1: Exclude"});
    AppliedFilters applied(filterUi);
    SourceAndFilter shown = container ? filter(QStringLiteral("[]")) : SourceAndFilter(&m_log, QStringLiteral("n"));
    // filter() names its result "f"; the same name for both kinds allows one check below.
    shown.name = QStringLiteral("n");

    QString error;
    QCOMPARE(filterUi->displayFilter(shown, type, error), WFilter::Displayed);
    QVERIFY(error.isEmpty());
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList{"Filter #1: Include"});
    QCOMPARE(tabs(filterUi)->currentIndex(), 0);
    QCOMPARE(applied.types, QList<int>{type});
    QCOMPARE(applied.filters.at(0).name, QStringLiteral("n"));
    // Even a filter that came without a container is applied with one that holds no sets, so a
    // receiver can look into it, as the next line does.
    QVERIFY(!applied.filters.at(0).isNull());
    QVERIFY(applied.filters.at(0)->m_ruleSets.isEmpty());
}

void TabbedStructuredFilterTest::filterShownAsTabsAndReadBack()
{
    TabbedStructuredFilterUi* filterUi = part(m_plain);
    QCOMPARE(tabs(filterUi)->count(), 1);
    QCOMPARE(tabs(filterUi)->tabToolTip(0), QStringLiteral("Add filter set"));
    QVERIFY(tabs(filterUi)->tabText(0).isEmpty());
    // An icon whose image is missing gives a null pixmap, which a look at the text would not
    // reveal.
    QVERIFY(!tabs(filterUi)->tabIcon(0).pixmap(16).isNull());
    QVERIFY(!filterUi->findChild<QToolButton*>(QStringLiteral("buttonFilterMenu"))->icon().pixmap(16).isNull());
    AppliedFilters applied(filterUi);
    // Match case is not set in a tab but in the menu; it is true here to see that it survives the
    // way through the part.
    const SourceAndFilter shown
        = filter(QStringLiteral("[%1, %2]").arg(ruleSet(true, {pumps, above5}), ruleSet(false, {seven})), true);

    QString error;
    QCOMPARE(filterUi->displayFilter(shown, StructuredFilterUi::Normal, error), WFilter::Displayed);
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList({"Filter #1: Include", "Filter #2: Exclude"}));
    QCOMPARE(tab(filterUi, 0)->findChild<QTextEdit*>()->toPlainText(), QStringLiteral("pump*"));
    QCOMPARE(tab(filterUi, 1)->findChild<QLineEdit*>()->text(), QStringLiteral("7"));

    const SourceAndFilter readBack = filterUi->getFilter();
    QVERIFY(readBack.isEqual(shown));
    QVERIFY(readBack->m_matchCase);
    QCOMPARE(readBack->m_ruleSets.size(), 2);
    QCOMPARE(applied.filters.size(), 1);
    QVERIFY(applied.filters.at(0).isEqual(shown));
    QCOMPARE(applied.filters.at(0).name, QStringLiteral("f"));
    QCOMPARE(applied.types, QList<int>{StructuredFilterUi::Normal});

    // Apply hands the screen what the tabs hold.
    QTest::mouseClick(filterUi->findChild<QToolButton*>(QStringLiteral("buttonApply")), Qt::LeftButton);
    QCOMPARE(applied.types, QList<int>({StructuredFilterUi::Normal, StructuredFilterUi::Normal}));
    QVERIFY(applied.filters.at(1).isEqual(shown));
    QCOMPARE(filterUi->getTabGroups(),
             QList<QWidget*>({tabs(filterUi), filterUi->findChild<QWidget*>(QStringLiteral("buttonContainer"))}));
}

void TabbedStructuredFilterTest::setsNoEditorCanShow()
{
    TabbedStructuredFilterUi* filterUi = part(m_plain);
    AppliedFilters applied(filterUi);
    QString error;

    // The second set cannot be shown: its tab goes and gives its number to the third.
    const SourceAndFilter three = filter(QStringLiteral("[%1, %2, %3]")
                                             .arg(ruleSet(true, {pumps}), ruleSet(true, {unknown}),
                                                  ruleSet(false, {seven, unknown})));
    // The third set loses one of its two filters and keeps "7", the second loses all it had, hence
    // PartlyDisplayed. What is applied is the reduced filter, not the one passed in.
    QCOMPARE(filterUi->displayFilter(three, StructuredFilterUi::Default, error), WFilter::PartlyDisplayed);
    QVERIFY(error.isEmpty());
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList({"Filter #1: Include", "Filter #2: Exclude"}));
    QCOMPARE(applied.types, QList<int>{StructuredFilterUi::Default});
    QVERIFY(applied.filters.at(0).isEqual(
        filter(QStringLiteral("[%1, %2]").arg(ruleSet(true, {pumps}), ruleSet(false, {seven})))));
    const QString dropped = QStringLiteral(
        "2|displayRuleSet: No widget found to display filter [numbers for 'Unknown' of source this: filter text '1']");
    // Once for the second set and once for the third, since both hold the unknown filter.
    QCOMPARE(m_log.messages().filter(QStringLiteral("2|")), QStringList({dropped, dropped}));

    // Nothing of the filter could be shown: one empty tab, nothing applied.
    QCOMPARE(filterUi->displayFilter(filter(QStringLiteral("[%1]").arg(ruleSet(false, {unknown}))),
                                     StructuredFilterUi::Normal, error),
             WFilter::NotDisplayed);
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList{"Filter #1: Include"});
    // The one entry is still that of the first display: a filter that cannot be shown at all is
    // not applied.
    QCOMPARE(applied.filters.size(), 1);
}

void TabbedStructuredFilterTest::tabsAddedAndRemoved()
{
    TabbedStructuredFilterUi* filterUi = part(m_plain, QStringLiteral("[%1]").arg(ruleSet(true, {above5})));
    QTabWidget* tabWidget = tabs(filterUi);
    QSignalSpy changed(filterUi, &StructuredFilterUi::structuredFilterChanged);

    clickAddTab(tabWidget);
    QCOMPARE(tabTitles(tabWidget), QStringList({"Filter #1: Include", "Filter #2: Include"}));
    QCOMPARE(tabWidget->currentIndex(), 1);
    QCOMPARE(changed.count(), 1);

    // "No" keeps the tab.
    QCOMPARE(closeTab(tabWidget, 0, QMessageBox::No),
             QStringLiteral("Delete Filter?|Are you sure you want to delete 'Filter #1: Include'?\n\n"
                            "This action cannot be undone."));
    QCOMPARE(tabTitles(tabWidget).size(), 2);
    QCOMPARE(changed.count(), 1);

    // Deleting the last filter tab makes the one before it current.
    clickAddTab(tabWidget);
    tabWidget->setCurrentIndex(2);
    // closeTab answers the question with the given button and returns its title and text, so a
    // result that is not empty shows that the question came up.
    QVERIFY(!closeTab(tabWidget, 2, QMessageBox::Yes).isEmpty());
    QCOMPARE(tabTitles(tabWidget), QStringList({"Filter #1: Include", "Filter #2: Include"}));
    // After the removal index 2 is the add tab, which must not become current; the selection moves
    // to index 1 instead.
    QCOMPARE(tabWidget->currentIndex(), 1);

    QVERIFY(!closeTab(tabWidget, 0, QMessageBox::Yes).isEmpty());
    // The same index twice: after the first removal the second tab has moved up to 0.
    QVERIFY(!closeTab(tabWidget, 0, QMessageBox::Yes).isEmpty());
    QCOMPARE(tabWidget->count(), 1);
    QVERIFY(filterUi->getFilter()->m_ruleSets.isEmpty());

    // The add tab has no close button to use and no filter to delete.
    for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
    {
        // Which side holds the close button depends on the style, so both are looked at; a button
        // without a size cannot be clicked.
        const QWidget* button = tabWidget->tabBar()->tabButton(0, side);
        QVERIFY(button == nullptr || button->size().isEmpty());
    }
    // Skips the question and asks directly for the removal of the add tab, which has to be
    // ignored.
    filterUi->delFilterTabConfirmed(0);
    QCOMPARE(tabWidget->count(), 1);
}

void TabbedStructuredFilterTest::tabNumbersGivenBack()
{
    TabbedStructuredFilterUi* filterUi = part(m_plain, QStringLiteral("[]"));
    filterUi->addFilterTab();
    filterUi->addFilterTab();
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList({"Filter #1: Include", "Filter #2: Include", "Filter #3: Include"}));

    // Index 2 holds the highest number, 3, so the number becomes free and the next tab is #3
    // again.
    filterUi->delFilterTabConfirmed(2);
    filterUi->addFilterTab();
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList({"Filter #1: Include", "Filter #2: Include", "Filter #3: Include"}));

    // Index 1 holds number 2, below the highest. It is not given out again: the remaining tabs
    // keep 1 and 3 and the new one gets 4.
    filterUi->delFilterTabConfirmed(1);
    filterUi->addFilterTab();
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList({"Filter #1: Include", "Filter #3: Include", "Filter #4: Include"}));
}

void TabbedStructuredFilterTest::includeAndExclude()
{
    TabbedStructuredFilterUi* filterUi = part(m_plain, QStringLiteral("[%1]").arg(ruleSet(true, {above5})));
    SingleFilterTab* first = tab(filterUi, 0);
    QSignalSpy renamed(first, &SingleFilterTab::newName);
    QSignalSpy changed(filterUi, &StructuredFilterUi::structuredFilterChanged);

    QTest::mouseClick(first->findChild<QRadioButton*>(QStringLiteral("radioButtonExclude")), Qt::LeftButton);
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.at(0).at(1).toString(), QStringLiteral("Filter #1: Exclude"));
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList{"Filter #1: Exclude"});
    // One click switches two radio buttons, one off and one on, yet counts as one change.
    QCOMPARE(changed.count(), 1);
    QVERIFY(filterUi->getFilter().isEqual(filter(QStringLiteral("[%1]").arg(ruleSet(false, {above5})))));

    // Typing in an editor changes the filter too.
    QLineEdit* priority = first->findChild<QLineEdit*>();
    priority->selectAll();
    QTest::keyClicks(priority, QStringLiteral("7"));
    // The click on Exclude has already given one signal, so more than 1 shows that typing signals
    // too.
    QVERIFY(changed.count() > 1);
    QTest::mouseClick(first->findChild<QRadioButton*>(QStringLiteral("radioButtonInclude")), Qt::LeftButton);
    QVERIFY(filterUi->getFilter().isEqual(filter(QStringLiteral("[%1]").arg(ruleSet(true, {seven})))));
}

void TabbedStructuredFilterTest::emptyTabsAddNoRuleSet()
{
    // An empty exclude set would reject every alarm: empty tabs give no set at all.
    TabbedStructuredFilterUi* filterUi = part(m_plain, QStringLiteral("[%1]").arg(ruleSet(true, {above5})));
    clickAddTab(tabs(filterUi));
    QTest::mouseClick(tab(filterUi, 1)->findChild<QRadioButton*>(QStringLiteral("radioButtonExclude")),
                      Qt::LeftButton);
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList({"Filter #1: Include", "Filter #2: Exclude"}));

    const SourceAndFilter withRules = filterUi->getFilter();
    // Two tabs but one set: the tab without rules is left out together with its Exclude, so
    // m_hasExcludeSets stays false.
    QCOMPARE(withRules->m_ruleSets.size(), 1);
    QVERIFY(!withRules->m_hasExcludeSets);
    QVERIFY(withRules.isEqual(filter(QStringLiteral("[%1]").arg(ruleSet(true, {above5})))));

    // Now only the empty exclude tab is left, and both getFilter and Apply have to give a filter
    // without sets.
    QVERIFY(!closeTab(tabs(filterUi), 0, QMessageBox::Yes).isEmpty());
    QVERIFY(filterUi->getFilter().isEmpty());
    AppliedFilters applied(filterUi);
    QTest::mouseClick(filterUi->findChild<QToolButton*>(QStringLiteral("buttonApply")), Qt::LeftButton);
    QVERIFY(applied.filters.at(0).isEmpty());
    QVERIFY(!applied.filters.at(0)->m_hasExcludeSets);
}

void TabbedStructuredFilterTest::removedTabsAreDeleted()
{
    TabbedStructuredFilterUi* filterUi = part(m_plain);
    const SourceAndFilter two = filter(QStringLiteral("[%1, %2]").arg(ruleSet(true, {pumps}), ruleSet(false, {seven})));
    QString error;
    // Repeated rounds would pile up pages if the old ones were only taken out of the tab widget,
    // because QTabWidget::removeTab does not delete the page.
    for (int round = 0; round < 3; ++round)
        filterUi->displayFilter(two, StructuredFilterUi::Normal, error);
    clickAddTab(tabs(filterUi));
    QVERIFY(!closeTab(tabs(filterUi), 2, QMessageBox::Yes).isEmpty());

    // Objects given to deleteLater go when their event is handled; sending these events by hand
    // makes the count below final.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Three rounds of two tabs and one added tab leave just the two that are shown.
    QCOMPARE(filterUi->findChildren<SingleFilterTab*>().size(), 2);
}

void TabbedStructuredFilterTest::fixedFiltersToggledIntoTheFilter()
{
    TabbedStructuredFilterUi* filterUi = part(m_withFixed, QStringLiteral("[]"));
    const SingleFilterTab* first = tab(filterUi, 0);
    QSignalSpy changed(filterUi, &StructuredFilterUi::structuredFilterChanged);

    // A new tab holds the fixed filters as the page made them.
    QVERIFY(filterUi->getFilter().isEqual(
        filter(QStringLiteral("[%1]").arg(ruleSet(true, {highOff, stateFilter(true, true)})))));

    QTest::mouseClick(first->findChild<QWidget*>(QStringLiteral("highToggle"))->findChild<QToolButton*>(),
                      Qt::LeftButton);
    QTest::mouseClick(first->findChild<QToolButton*>(QStringLiteral("wentButton")), Qt::LeftButton);
    QCOMPARE(changed.count(), 2);
    // From the start values High goes from off to on and Went from on to off; Came was not clicked
    // and stays on.
    const SourceAndFilter toggled = filter(QStringLiteral("[%1]").arg(ruleSet(true, {highOn, stateFilter(true, false)})));
    QVERIFY(filterUi->getFilter().isEqual(toggled));

    // Shown again, the fixed filters set the buttons; the numbers editor of the same
    // property lets the toggle take the fixed filter.
    QString error;
    const SourceAndFilter shown
        = filter(QStringLiteral("[%1]").arg(ruleSet(false, {highOff, above5, stateFilter(false, true)})));
    QCOMPARE(filterUi->displayFilter(shown, StructuredFilterUi::Normal, error), WFilter::Displayed);
    // Fetched again, as displaying a filter may replace the tab pages and first belongs to the
    // filter before.
    const SingleFilterTab* again = tab(filterUi, 0);
    QVERIFY(!again->findChild<QWidget*>(QStringLiteral("highToggle"))->findChild<QToolButton*>()->isChecked());
    QVERIFY(!again->findChild<QToolButton*>(QStringLiteral("cameButton"))->isChecked());
    QVERIFY(again->findChild<QToolButton*>(QStringLiteral("wentButton"))->isChecked());
    QCOMPARE(again->findChild<QLineEdit*>()->text(), QStringLiteral(">5"));
    QVERIFY(filterUi->getFilter().isEqual(shown));
}

void TabbedStructuredFilterTest::filterMenuEntries_data()
{
    // An empty text means that no default filter is set, "[]" that one is set but has no rules.
    QTest::addColumn<QString>("defaultSets");
    QTest::addColumn<int>("saveState");
    QTest::addColumn<int>("loadState");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("subEntries");

    // A dash stands for a separator.
    const QStringList top{"Match case", "-"};
    const QStringList clearEntry{"Clear"};
    const QStringList reset{"Reset to"};
    const QStringList both{"-", "Save Filter...", "Load Filter..."};
    const QString rules = QStringLiteral("[%1]").arg(ruleSet(true, {above5}));
    // The column is an int, so the states go in as int and are cast back in the test.
    const int enabled = ActionAccess::Enabled;
    const int hidden = ActionAccess::Hidden;

    QTest::newRow("no default filter") << QString() << enabled << enabled << top + clearEntry + both << QStringList();
    QTest::newRow("default without rules") << "[]" << enabled << enabled << top + clearEntry + both << QStringList();
    // With rules in the default filter there are two ways to reset, so the submenu takes the place
    // of "Clear".
    QTest::newRow("default with rules") << rules << enabled << enabled << top + reset + both
                                        << QStringList({"Empty", "Default"});
    QTest::newRow("save hidden") << QString() << hidden << enabled
                                 << top + clearEntry + QStringList({"-", "Load Filter..."}) << QStringList();
    // The separator belongs to Save and Load: it stays with one of them and goes when both are
    // hidden.
    QTest::newRow("both hidden") << QString() << hidden << hidden << top + clearEntry << QStringList();
}

void TabbedStructuredFilterTest::filterMenuEntries()
{
    QFETCH(QString, defaultSets);
    QFETCH(int, saveState);
    QFETCH(int, loadState);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, subEntries);

    TabbedStructuredFilterUi* filterUi = part(m_plain, QStringLiteral("[]"));
    if (!defaultSets.isEmpty())
        filterUi->setDefaultFilter(filter(defaultSets), UserSettings::Apply);
    filterUi->setActionState(EwoActions::SaveFilter, static_cast<ActionAccess::ActionState>(saveState));
    filterUi->setActionState(EwoActions::LoadFilter, static_cast<ActionAccess::ActionState>(loadState));

    QStringList shown;
    QStringList shownSub;
    // The entries of the submenu can be read only by going into it; an empty path just reads the
    // top menu.
    const QStringList path = subEntries.isEmpty() ? QStringList() : QStringList{"Reset to"};
    chooseFromMenu(filterUi->findChild<QToolButton*>(QStringLiteral("buttonFilterMenu")), path, &shown, &shownSub);
    QCOMPARE(shown, entries);
    QCOMPARE(shownSub, subEntries);
}

void TabbedStructuredFilterTest::filterMenuActions()
{
    TabbedStructuredFilterUi* filterUi = part(m_plain, QStringLiteral("[%1]").arg(ruleSet(true, {pumps})));
    QToolButton* menuButton = filterUi->findChild<QToolButton*>(QStringLiteral("buttonFilterMenu"));
    QSignalSpy requests(filterUi, &StructuredFilterUi::filterActionRequested);
    QSignalSpy changed(filterUi, &StructuredFilterUi::structuredFilterChanged);
    AppliedFilters applied(filterUi);

    chooseFromMenu(menuButton, {"Save Filter..."}, nullptr);
    chooseFromMenu(menuButton, {"Load Filter..."}, nullptr);
    QCOMPARE(requests.count(), 2);
    QCOMPARE(requests.at(0).at(0).toString(), QStringLiteral("saveFilter"));
    QCOMPARE(requests.at(1).at(0).toString(), QStringLiteral("loadFilter"));

    // A disabled action cannot be chosen.
    filterUi->setActionState(EwoActions::SaveFilter, ActionAccess::Disabled);
    chooseFromMenu(menuButton, {"Save Filter..."}, nullptr);
    QCOMPARE(requests.count(), 2);

    // Match case reaches the filter and is checked in the next menu.
    chooseFromMenu(menuButton, {"Match case"}, nullptr);
    QCOMPARE(changed.count(), 1);
    QVERIFY(filterUi->getFilter()->m_matchCase);
    chooseFromMenu(menuButton, {"Match case"}, nullptr);
    QVERIFY(!filterUi->getFilter()->m_matchCase);

    // Resetting to the default or to no filter shows it and asks to apply it.
    const SourceAndFilter defaultFilter = filter(QStringLiteral("[%1]").arg(ruleSet(false, {seven})));
    // Apply shows and applies the filter at once, so a Default entry is recorded before the menu
    // is used.
    filterUi->setDefaultFilter(defaultFilter, UserSettings::Apply);
    QCOMPARE(applied.types, QList<int>{StructuredFilterUi::Default});
    chooseFromMenu(menuButton, {"Reset to", "Empty"}, nullptr);
    QCOMPARE(applied.types, QList<int>({StructuredFilterUi::Default, StructuredFilterUi::Basic}));
    QVERIFY(applied.filters.last().isEmpty());
    chooseFromMenu(menuButton, {"Reset to", "Default"}, nullptr);
    QCOMPARE(applied.types.last(), int(StructuredFilterUi::Default));
    QVERIFY(applied.filters.last().isEqual(defaultFilter));
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList{"Filter #1: Exclude"});

    // Reset takes the default filter out of use although one is passed, so "Clear" is back in
    // place of "Reset to".
    filterUi->setDefaultFilter(defaultFilter, UserSettings::Reset);
    chooseFromMenu(menuButton, {"Clear"}, nullptr);
    QCOMPARE(applied.types.last(), int(StructuredFilterUi::Basic));
    QCOMPARE(tabTitles(tabs(filterUi)), QStringList{"Filter #1: Include"});
}

void TabbedStructuredFilterTest::notAppliedMarker()
{
    TabbedStructuredFilterUi* filterUi = part(m_plain, QStringLiteral("[%1]").arg(ruleSet(true, {above5})));
    const QLabel* marker = filterUi->findChild<QLabel*>(QStringLiteral("labelFilterModified"));
    const SourceAndFilter other = filter(QStringLiteral("[%1]").arg(ruleSet(true, {seven})));

    // The filters differ, but the part may not apply settings yet, so there is no marker.
    filterUi->compareWithFilter(other, true);
    QVERIFY(!marker->isVisible());
    filterUi->setMayApplySettings(true);
    filterUi->compareWithFilter(other, true);
    QVERIFY(marker->isVisible());
    filterUi->compareWithFilter(filterUi->getFilter(), true);
    QVERIFY(!marker->isVisible());
}

void TabbedStructuredFilterTest::completionsReachTheirTabs()
{
    TabbedStructuredFilterUi* filterUi = part(m_plain, QStringLiteral("[]"));
    filterUi->addFilterTab();
    const auto completionsOf = [](const SingleFilterTab* tab) {
        const QCompleter* completer = tab->findChild<QCompleter*>();
        const QStringListModel* model = completer ? qobject_cast<QStringListModel*>(completer->model()) : nullptr;
        return model ? model->stringList() : QStringList();
    };
    QSharedPointer<FilterCompletions> texts(new FilterCompletions(&m_log, QStringLiteral("Text"), QStringList()));
    // Given unsorted; the editors offer it sorted, as "pump", "valve".
    texts->setFixedList({"valve", "pump"});

    // The first argument says whom the values are for: a tab means that tab only, null or the part
    // itself both tabs, and an object such as texts none.
    filterUi->processNewCompletions(tab(filterUi, 1), texts);
    QCOMPARE(completionsOf(tab(filterUi, 0)), QStringList());
    QCOMPARE(completionsOf(tab(filterUi, 1)), QStringList({"pump", "valve"}));
    filterUi->processNewCompletions(texts.data(), texts);
    QCOMPARE(completionsOf(tab(filterUi, 0)), QStringList());
    filterUi->processNewCompletions(nullptr, texts);
    QCOMPARE(completionsOf(tab(filterUi, 0)), QStringList({"pump", "valve"}));

    // Values per system: those of the connected systems.
    filterUi->connectedSystemsChanged({"North"});
    QSharedPointer<FilterCompletions> perSystem(
        new FilterCompletions(&m_log, QStringLiteral("Text"), {QStringLiteral("North"), QStringLiteral("South")}));
    perSystem->m_type = FilterCompletions::PerSystem;
    perSystem->m_systemLists.insert(QStringLiteral("North"), {"north pump"});
    // South has values but is not connected, so "south pump" must not turn up in an editor.
    perSystem->m_systemLists.insert(QStringLiteral("South"), {"south pump"});
    filterUi->processNewCompletions(filterUi, perSystem);
    QCOMPARE(completionsOf(tab(filterUi, 0)), QStringList{"north pump"});
    QCOMPARE(completionsOf(tab(filterUi, 1)), QStringList{"north pump"});
}

void TabbedStructuredFilterTest::partLeavesItsCompletionSource()
{
    // A part that logs into a buffer of its own, sharing the completion source of the others.
    LogCapture partLog;
    // partLog stands before the configuration and the part, so the buffer is still there when the
    // part signs off from the source.
    AlarmScreenConfiguration configuration(&partLog);
    QVERIFY(parseConfiguration(configuration, builder));
    // The test keeps its own reference, so the source outlives the part and can be asked
    // afterwards.
    const QSharedPointer<CompletionSource> source
        = CompletionSource::getInstance(&m_log, configuration.getFilterWidgetConfig());
    QVERIFY(!source->getUniqueLogBuffers().contains(partLog.getLogBuffer()));

    QScopedPointer<TabbedStructuredFilterUi> filterUi(new TabbedStructuredFilterUi(configuration, nullptr));
    QVERIFY(source->getUniqueLogBuffers().contains(partLog.getLogBuffer()));
    // Deleting the part is what has to take its buffer off the list.
    filterUi.reset();
    QVERIFY(!source->getUniqueLogBuffers().contains(partLog.getLogBuffer()));

    // The source acts on its producers without reaching the part that went.
    source->temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 1000);
    // Nothing is compared after these calls: they have to come back without using a producer left
    // over from the deleted part.
    source->calculateLogSettings();
}

QTEST_MAIN(TabbedStructuredFilterTest)
#include "tst_tabbedstructuredfilter.moc"
