/*
 * Edits a filter as a row of tabs, one rule set each, with the add tab kept last. getFilter
 * collects the sets from the tabs; displayFilter goes the other way, removing the old tabs,
 * building new ones through addFilterTab and emitting applyStructuredFilter with what getFilter
 * then returns. Filter tabs are found by position, so a new one has to go in before the add tab.
 * Edits in the tabs come out as structuredFilterChanged, while menu choices end in the base
 * class's reset and match-case methods or in filterActionRequested.
 */
#include "TabbedStructuredFilterUi.h"

#include "CompletionSource.h"
#include "EwoActions.h"
#include "FilterCompletions.h"
#include "IconCache.h"
#include "SingleFilterTab.h"
#include "ui_TabbedStructuredFilterUi.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScopedPointer>
#include <QStyle>
#include <QTabBar>

TabbedStructuredFilterUi::TabbedStructuredFilterUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : StructuredFilterUi(configuration, parent)
    , m_tabCounter(0)
    , m_ui(new Ui_TabbedStructuredFilterUi)
{
    m_ui->setupUi(this);
    m_ui->buttonApply->setIcon(IconCache::standardIcon(style(), QStyle::SP_DialogApplyButton));
    connect(m_ui->buttonApply, &QToolButton::clicked, this, &TabbedStructuredFilterUi::applyButtonClicked);
    connect(m_ui->buttonFilterMenu, &QToolButton::clicked, this, &TabbedStructuredFilterUi::filterButtonClicked);
    m_ui->labelFilterModified->hide();

    // The last tab adds filter tabs; it cannot be closed.
    const int addTab = m_ui->tabWidget->addTab(
        new QLabel, IconCache::fileIcon(QStringLiteral(":tovu/icons/addNewFilerTabulation.svg")), QString());
    m_ui->tabWidget->setTabToolTip(addTab, tr("Add filter set"));
    // The style decides which side carries the close button, so both are tried; tabButton gives
    // null for a side without one.
    for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
    {
        QWidget* closeButton = m_ui->tabWidget->tabBar()->tabButton(addTab, side);
        if (closeButton != nullptr)
            closeButton->resize(0, 0);
    }
    connect(m_ui->tabWidget, &QTabWidget::tabBarClicked, this, &TabbedStructuredFilterUi::tabButtonClicked);
    connect(m_ui->tabWidget, &QTabWidget::tabCloseRequested, this, &TabbedStructuredFilterUi::delFilterTab);
}

TabbedStructuredFilterUi::~TabbedStructuredFilterUi()
{
    delete m_ui;
}

QList<SingleFilterTab*> TabbedStructuredFilterUi::filterTabs() const
{
    QList<SingleFilterTab*> tabs;
    for (int index = 0; index < m_ui->tabWidget->count(); ++index)
    {
        SingleFilterTab* tab = qobject_cast<SingleFilterTab*>(m_ui->tabWidget->widget(index));
        // The add tab holds a plain QLabel, so the cast fails there and ends the list. Stopping
        // instead of skipping keeps positions in the list equal to tab indexes, which filterTabAt
        // relies on.
        if (tab == nullptr)
            break;
        tabs.append(tab);
    }
    return tabs;
}

SingleFilterTab* TabbedStructuredFilterUi::filterTabAt(int index) const
{
    return filterTabs().value(index, nullptr);
}

QList<QWidget*> TabbedStructuredFilterUi::getTabGroups() const
{
    return QList<QWidget*>{m_ui->tabWidget, m_ui->buttonContainer};
}

// Asks with this part as the consumer: processNewCompletions hands such an answer to every tab,
// whereas a request from addFilterTab concerns one tab. Tabs added later use the stored systems.
void TabbedStructuredFilterUi::connectedSystemsChanged(const QStringList& systems)
{
    m_connectedSystems = systems;
    if (!m_completionSource.isNull())
        m_completionSource->systemConnectionChanged(this, m_connectedSystems);
}

SourceAndFilter TabbedStructuredFilterUi::getFilter() const
{
    QList<FilterRuleSet> sets;
    const QList<SingleFilterTab*> tabs = filterTabs();
    for (const SingleFilterTab* tab : tabs)
    {
        // A set without value filters is left out, as reading a filter does: an empty
        // exclude set would reject every alarm.
        const FilterRuleSet set = tab->getFilterSet(m_matchCase);
        if (!set.isEmpty())
            sets.append(set);
    }
    return SourceAndFilter(new FilterRuleContainer(WildcardConfig(this), sets, m_matchCase), QString());
}

WFilter::FilterDisplayResult TabbedStructuredFilterUi::displayFilter(const SourceAndFilter& filter, FilterType type,
                                                                     QString& error)
{
    // Works back from the last filter tab, since the add tab stays at count - 1. With three filter
    // tabs count is 4, so index 2 goes first, then 1, then 0. Resetting the counter afterwards
    // gives the first new tab number 1 again.
    while (m_ui->tabWidget->count() >= 2 && filterTabAt(m_ui->tabWidget->count() - 2) != nullptr)
        delFilterTabConfirmed(m_ui->tabWidget->count() - 2);
    m_matchCase = false;
    m_tabCounter = 0;

    WFilter::FilterDisplayResult result = WFilter::Displayed;
    if (filter.isNull())
    {
        addFilterTab();
    }
    else
    {
        // Set directly, without the signal of setMatchCase: displayRuleSet passes the flag to the
        // editors, and getFilter reads it below.
        m_matchCase = filter->m_matchCase;
        const QList<FilterRuleSet> sets = filter->m_ruleSets;
        for (const FilterRuleSet& set : sets)
        {
            addFilterTab();
            const int index = m_ui->tabWidget->count() - 2;
            SingleFilterTab* tab = filterTabAt(index);
            if (tab == nullptr)
                continue;
            switch (tab->displayRuleSet(set, m_matchCase, error))
            {
            case WFilter::DisplayFailed:
                return WFilter::DisplayFailed;
            case WFilter::NotDisplayed:
                // The tab just added carries the number in m_tabCounter, so removing it also takes
                // the counter back and the next set reuses that number.
                delFilterTabConfirmed(index);
                result = WFilter::PartlyDisplayed;
                break;
            case WFilter::PartlyDisplayed:
                result = WFilter::PartlyDisplayed;
                break;
            case WFilter::Displayed:
                break;
            }
        }
        if (filterTabs().isEmpty())
        {
            addFilterTab();
            // Returning here skips applyStructuredFilter, so a filter whose rules could not be
            // shown at all is not applied as an empty one. A filter that is empty itself goes on
            // and is applied from the single blank tab.
            if (!filter->isEmpty())
                return WFilter::NotDisplayed;
        }
    }
    // What the tabs show is applied: rules that no editor could show are left out.
    SourceAndFilter shown = getFilter();
    shown.name = filter.name;
    emit applyStructuredFilter(shown, type);
    return result;
}

void TabbedStructuredFilterUi::compareWithFilter(const SourceAndFilter& filter, bool /*applied*/)
{
    displayFilterModified(getFilter().isEqual(filter));
}

void TabbedStructuredFilterUi::displayFilterModified(bool equal)
{
    // While settings may not be applied the marker keeps its last state, which is hidden from the
    // constructor on.
    if (mayApplySettings())
        m_ui->labelFilterModified->setVisible(!equal);
}

void TabbedStructuredFilterUi::processNewCompletions(void* consumer,
                                                     const QSharedPointer<FilterCompletions>& completions)
{
    const QList<SingleFilterTab*> tabs = filterTabs();
    for (SingleFilterTab* tab : tabs)
    {
        if (consumer == nullptr || consumer == this || consumer == tab)
            tab->completionsReady(completions, m_connectedSystems);
    }
}

void TabbedStructuredFilterUi::addFilterTab()
{
    ++m_tabCounter;
    SingleFilterTab* tab = new SingleFilterTab(this, static_cast<unsigned int>(m_tabCounter), this);
    QStringList properties;
    tab->configure(m_configuration, m_completionSource, properties);
    connect(tab, &SingleFilterTab::newName, this, &TabbedStructuredFilterUi::updateTabName);
    connect(tab, &SingleFilterTab::filterChanged, this, &StructuredFilterUi::structuredFilterChanged);

    // The tab has to be in the widget before completions are requested: an answer that comes at
    // once is handed out through filterTabs, which would not list the tab yet.
    m_ui->tabWidget->insertTab(m_ui->tabWidget->count() - 1, tab, tab->getName());
    m_ui->tabWidget->setCurrentWidget(tab);
    if (!m_completionSource.isNull())
    {
        // Completions known already come back at once, through processNewCompletions.
        for (const QString& property : qAsConst(properties))
            m_completionSource->requestCompletions(tab, property, m_connectedSystems);
    }
    emit structuredFilterChanged();
}

void TabbedStructuredFilterUi::tabButtonClicked(int currentIndex)
{
    // QTabWidget reports -1 for a click beside the tabs, so the index is checked before it is
    // compared with the add tab's.
    if (currentIndex >= 0 && currentIndex == m_ui->tabWidget->count() - 1)
        addFilterTab();
}

void TabbedStructuredFilterUi::delFilterTab(int index)
{
    if (filterTabAt(index) == nullptr)
        return;
    const QPointer<TabbedStructuredFilterUi> self(this);
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Delete Filter?"),
        tr("Are you sure you want to delete '%1'?\n\nThis action cannot be undone.")
            .arg(m_ui->tabWidget->tabText(index)),
        QMessageBox::Yes | QMessageBox::No);
    // The question runs an event loop of its own, in which the part may have gone.
    if (!self.isNull() && answer == QMessageBox::Yes)
        delFilterTabConfirmed(index);
}

void TabbedStructuredFilterUi::delFilterTabConfirmed(int index)
{
    SingleFilterTab* tab = filterTabAt(index);
    if (tab == nullptr)
        return;
    // The page lives on until the event loop deletes it, and updateTabName emits
    // structuredFilterChanged even for a widget it no longer finds.
    disconnect(tab, &SingleFilterTab::newName, this, &TabbedStructuredFilterUi::updateTabName);
    // Only the newest number is given back. With the counter at 3, removing tab number 3 lets the
    // next tab be 3 again; removing number 2 leaves the counter alone and the next tab becomes 4,
    // so no number is in use twice.
    if (m_tabCounter == static_cast<int>(tab->getNumber()))
        --m_tabCounter;
    m_ui->tabWidget->removeTab(index);
    // Nothing refers to a removed page any more; it goes once control is back in the event loop.
    tab->deleteLater();
    // No filter tab at this index means that the add tab has moved into it, so the tab before it
    // becomes current. With filter tabs at 0 and 1, removing 1 puts the add tab at 1 and selects
    // 0. With count at 1 only the add tab is left and there is nothing to select.
    if (filterTabAt(index) == nullptr && m_ui->tabWidget->count() > 1)
        m_ui->tabWidget->setCurrentIndex(index - 1);
    emit structuredFilterChanged();
}

void TabbedStructuredFilterUi::updateTabName(SingleFilterTab* widget, QString tabName)
{
    const int index = m_ui->tabWidget->indexOf(widget);
    if (index >= 0)
        m_ui->tabWidget->setTabText(index, tabName);
    emit structuredFilterChanged();
}

void TabbedStructuredFilterUi::applyButtonClicked()
{
    emit applyStructuredFilter(getFilter(), StructuredFilterUi::Normal);
}

void TabbedStructuredFilterUi::filterButtonClicked()
{
    // Built anew at each click, so that it shows the states of the moment.
    QScopedPointer<QMenu> menu(new QMenu);
    QAction* matchCase = addMenuAction(menu.data(), QString(), QStringLiteral("Match case"), QString());
    if (matchCase != nullptr)
    {
        matchCase->setCheckable(true);
        matchCase->setChecked(m_matchCase);
    }
    menu->addSeparator();

    QAction* clear = nullptr;
    QAction* resetToEmpty = nullptr;
    QAction* resetToDefault = nullptr;
    // Without a default filter in use, or with one equal to the basic filter, both resets would
    // give the same, so a single Clear entry serves. Actions that are not created stay null.
    if (!m_useDefaultFilter || getDefaultFilter().isFilterEqual(m_basicFilter))
    {
        clear = addMenuAction(menu.data(), QString(), QStringLiteral("Clear"), QString());
        if (clear != nullptr)
            clear->setIcon(IconCache::standardIcon(style(), QStyle::SP_DialogCancelButton));
    }
    else
    {
        // A child of the menu: it goes with it.
        QMenu* resetMenu = new QMenu(tr("Reset to"), menu.data());
        resetToEmpty =
            resetMenu->addAction(IconCache::standardIcon(style(), QStyle::SP_DialogDiscardButton), tr("Empty"));
        resetToDefault =
            resetMenu->addAction(IconCache::standardIcon(style(), QStyle::SP_DialogResetButton), tr("Default"));
        menu->addMenu(resetMenu);
    }

    if (getActionState(EwoActions::SaveFilter) != ActionAccess::Hidden
        || getActionState(EwoActions::LoadFilter) != ActionAccess::Hidden)
        menu->addSeparator();
    QAction* save = addMenuAction(menu.data(), EwoActions::SaveFilter, tr("Save Filter..."), QString());
    if (save != nullptr)
        save->setIcon(IconCache::standardIcon(style(), QStyle::SP_DialogSaveButton));
    QAction* load = addMenuAction(menu.data(), EwoActions::LoadFilter, tr("Load Filter..."), QString());
    if (load != nullptr)
        load->setIcon(IconCache::standardIcon(style(), QStyle::SP_DialogOpenButton));

    const QPointer<TabbedStructuredFilterUi> self(this);
    // A dismissed menu gives null, which must be caught before the comparisons below: entries that
    // were not created are null too and would match it.
    QAction* chosen = menu->exec(m_ui->buttonFilterMenu->mapToGlobal(m_ui->buttonFilterMenu->rect().center()));
    // The menu runs an event loop of its own, in which the part may have gone.
    if (self.isNull() || chosen == nullptr)
        return;
    if (chosen == matchCase)
        setMatchCase(chosen->isChecked());
    else if (chosen == clear || chosen == resetToEmpty)
        clearFilterToBasic();
    else if (chosen == resetToDefault)
        clearFilterToDefault();
    else if (chosen == save)
        emit filterActionRequested(EwoActions::SaveFilter);
    else if (chosen == load)
        emit filterActionRequested(EwoActions::LoadFilter);
}
