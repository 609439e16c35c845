/*
 * Manages the tab widget that holds one statistics tab per set data point. addConnections creates
 * and connects the tabs, and buildView then places the tab widget either directly in the view's
 * layout or inside the spoiler. Settings are stored here and passed on to the tabs, while the
 * applied filter goes to the current tab only and reaches the others when they are selected.
 * Changes of the mirrored record pass through countByMirror, which has the cells count anew only
 * if the record's wishes differ from those last used.
 */
#include "FilterStatisticsView.h"

#include "AlarmsModel.h"
#include "FilterStatisticsTab.h"
#include "FilterStatisticsWidget.h"
#include "Spoiler.h"
#include "WildcardConfig.h"

#include <QSet>
#include <QVBoxLayout>

FilterStatisticsView::FilterStatisticsView(const WildcardConfig& wildcards, QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
    , SystemConnectionsControl(&wildcards)
    , m_orientation(Qt::Vertical)
    , m_currentFilter(&wildcards, QString())
    , m_tabWidget(nullptr)
    , m_spoiler(nullptr)
    , m_singleRowPerPair(false)
    , m_useSpoiler(false)
    , m_inGedi(false)
{
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tab widget is a child of the view but in no layout yet; buildView places it.
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setTabBarAutoHide(true);
    m_tabWidget->setTabsClosable(false);
    m_tabWidget->setDocumentMode(true);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &FilterStatisticsView::processTabChange);
}

FilterStatisticsView::~FilterStatisticsView()
{
    // Comes first, so that the model no longer has this view as consumer while it is being taken
    // apart.
    registerWithModel(QSharedPointer<AlarmsModel>());
    // The tabs go while the view is whole: removing pages announces tab changes.
    QObject::disconnect(m_tabWidget, nullptr, this, nullptr);
    delete m_tabWidget;
}

QList<FilterStatisticsTab*> FilterStatisticsView::tabs() const
{
    QList<FilterStatisticsTab*> result;
    for (int index = 0; index < m_tabWidget->count(); ++index) {
        if (FilterStatisticsTab* tab = qobject_cast<FilterStatisticsTab*>(m_tabWidget->widget(index)))
            result.append(tab);
    }
    return result;
}

QList<FilterStatisticsTab*> FilterStatisticsView::allTabs() const
{
    // removeTab leaves a page as a descendant of the tab widget, so this search finds tabs that
    // tabs() no longer lists.
    return m_tabWidget->findChildren<FilterStatisticsTab*>();
}

QString FilterStatisticsView::instanceTypeName() const
{
    return QStringLiteral("FilterStatisticsView");
}

void FilterStatisticsView::registerWithModel(const QSharedPointer<AlarmsModel>& model)
{
    // The old model is left before the new one is joined, so passing the same model again does not
    // register the view twice. A null model only deregisters, as the destructor does.
    if (m_model)
        m_model->removeConsumer(this);
    m_model = model;
    if (m_model)
        m_model->addConsumer(this);
}

// Stops at the first set that fails; tabs already added for earlier names stay, and buildView is
// not reached.
bool FilterStatisticsView::addConnections(const QStringList& dpNames, const QSharedPointer<AlarmsModel>& model,
                                          QString& error)
{
    registerWithModel(model);
    clearTabs();
    for (const QString& dpName : dpNames) {
        const WildcardConfig wildcards(this);
        // The current count is the index this tab will get from addTab: 0 for the first, 1 for the
        // second. The tab sends it back with setNameChanged, so pages must not be reordered or
        // removed singly.
        FilterStatisticsTab* tab = new FilterStatisticsTab(wildcards, m_tabWidget, m_tabWidget->count());
        // Set before connecting, so that cells built from the first data already have the record.
        tab->setMirror(m_mirror);
        if (!tab->connectToDp(dpName, m_model, error)) {
            delete tab;
            return false;
        }
        connect(tab, &FilterStatisticsTab::statsChanged, this, &FilterStatisticsView::statsChanged);
        connect(tab, &FilterStatisticsTab::statsContentChanged, this, &FilterStatisticsView::statsContentChanged);
        connect(tab, &FilterStatisticsTab::filterMousePressed, this, &FilterStatisticsView::filterMousePressed);
        connect(tab, &FilterStatisticsTab::filterMouseClicked, this, &FilterStatisticsView::filterMouseClicked);
        connect(tab, &FilterStatisticsTab::setNameChanged, this, &FilterStatisticsView::updateTabText);
        // A set name that arrived during connectToDp, before setNameChanged was connected, is
        // taken over here; later ones come through updateTabText.
        m_tabWidget->addTab(tab, tab->getSetName());
    }
    buildView();
    return true;
}

void FilterStatisticsView::clearTabs()
{
    while (m_tabWidget->count() > 0) {
        // Always page 0, because the remaining pages move down after each removal.
        QWidget* page = m_tabWidget->widget(0);
        m_tabWidget->removeTab(0);
        // Until it is deleted, a removed tab must not rename the page now at its index.
        QObject::disconnect(page, nullptr, this, nullptr);
        page->deleteLater();
    }
    m_tabWidget->clear();
}

void FilterStatisticsView::setModel(const QSharedPointer<AlarmsModel>& model)
{
    registerWithModel(model);
    for (FilterStatisticsTab* tab : tabs())
        tab->setModel(model, m_singleRowPerPair);
}

void FilterStatisticsView::setSingleRowPerPair(bool singleRowPerPair)
{
    m_singleRowPerPair = singleRowPerPair;
    for (FilterStatisticsTab* tab : tabs())
        tab->setSingleRowPerPair(singleRowPerPair);
}

void FilterStatisticsView::setMirror(SystemConnectionsControl* mirror)
{
    if (mirror != m_mirror) {
        // Otherwise the end of a record no longer in use would clear the current one.
        QObject::disconnect(m_mirrorGone);
        SystemConnectionsControl::setMirror(mirror);
        for (FilterStatisticsTab* tab : allTabs())
            tab->setMirror(mirror);
        // A record that goes is forgotten at once; the cells keep the counts of its
        // last wishes until the next record comes (the screen's next proxy model, which
        // mostly wants the same).
        if (QObject* record = dynamic_cast<QObject*>(mirror)) {
            // When destroyed is emitted the derived parts of the record are already gone, so the
            // lambda only clears pointers and must not call the record.
            m_mirrorGone = connect(record, &QObject::destroyed, this, [this] {
                SystemConnectionsControl::setMirror(nullptr);
                for (FilterStatisticsTab* tab : allTabs())
                    tab->setMirror(nullptr);
                // What the cells count from now on (a new model included) is not by the
                // record's wishes: the next record counts again, whatever it wants.
                m_countedStale = true;
            });
        }
    }
    // Also runs for an unchanged record, whose wishes may have changed since the last call.
    countByMirror();
}

// Compares the record's present wishes with the stored snapshot. If a new record shows the same
// systems and data points as the one it replaces directly, nothing is counted; if the old one was
// destroyed in between, m_countedStale forces a count. Without a record the lists are empty and
// both flags false.
void FilterStatisticsView::countByMirror()
{
    const bool byMirror = m_mirror != nullptr;
    const QStringList systems = byMirror ? m_mirror->getShownSystems() : QStringList();
    const bool list = byMirror && m_mirror->isConnectedToDps();
    const QStringList dpNames = list ? m_mirror->getConnectedDpNames() : QStringList();
    if (!m_countedStale && byMirror == m_countedByMirror && systems == m_countedSystems && list == m_countedList &&
        dpNames == m_countedDpNames)
        return;
    m_countedStale = false;
    m_countedByMirror = byMirror;
    m_countedSystems = systems;
    m_countedList = list;
    m_countedDpNames = dpNames;
    // allTabs is used because cells of removed tabs count until they are deleted.
    for (FilterStatisticsTab* tab : allTabs())
        tab->connectedSystemsChanged();
}

void FilterStatisticsView::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    for (FilterStatisticsTab* tab : tabs())
        tab->setOrientation(orientation);
}

void FilterStatisticsView::setUseSpoiler(bool useSpoiler)
{
    if (useSpoiler == m_useSpoiler)
        return;
    m_useSpoiler = useSpoiler;
    // In vertical orientation the spoiler is not used, so the new value has no effect on the
    // layout and only needs storing.
    if (m_orientation == Qt::Horizontal)
        buildView();
}

void FilterStatisticsView::setTabBarPosition(QTabWidget::TabPosition position)
{
    m_tabWidget->setTabPosition(position);
}

void FilterStatisticsView::clearView()
{
    if (!m_spoiler)
        return;
    // The tab widget leaves the collapsible area before that goes.
    layout()->addWidget(m_tabWidget);
    m_spoiler->deleteLater();
    m_spoiler = nullptr;
}

// Starts from the plain state that clearView restores, so it can be called again at any time after
// the constructor. The spoiler's geometry is updated last, once the tab widget is part of its
// content.
void FilterStatisticsView::buildView()
{
    clearView();
    QLayout* target = layout();
    if (m_useSpoiler && m_orientation == Qt::Horizontal) {
        m_spoiler = new Spoiler(this);
        layout()->addWidget(m_spoiler);
        target = new QVBoxLayout();
        m_spoiler->setContentLayout(target);
    }
    for (FilterStatisticsTab* tab : tabs())
        tab->buildView();
    target->addWidget(m_tabWidget);
    if (m_spoiler)
        m_spoiler->updateContentGeometry();
}

void FilterStatisticsView::compareWithCurrentFilter(const SourceAndFilter& filter)
{
    // Stored even when there are no tabs, so that processTabChange can apply it to the first one
    // that becomes current.
    m_currentFilter = filter;
    if (m_tabWidget->count() == 0)
        return;
    if (FilterStatisticsTab* tab = qobject_cast<FilterStatisticsTab*>(m_tabWidget->currentWidget()))
        tab->compareWithCurrentFilter(filter);
}

QStringList FilterStatisticsView::getAllIds() const
{
    // The set merges names that occur in several tabs; the order of the returned list is
    // unspecified.
    QSet<QString> ids;
    for (const FilterStatisticsTab* tab : tabs())
        ids.unite(tab->getAllIds());
    return ids.values();
}

QMap<QString, QVariant> FilterStatisticsView::getFilterStatistics(const QString& filterId) const
{
    for (int index = 0; index < m_tabWidget->count(); ++index) {
        const QWidget* page = m_tabWidget->widget(index);
        // Pages are searched in order, so if tabs 0 and 2 both show the filter, the cell of tab 0
        // answers.
        for (const FilterStatisticsWidget* cell : page->findChildren<FilterStatisticsWidget*>()) {
            if (cell->m_filterDpName == filterId)
                return cell->getStatisticsAsMap();
        }
    }
    QMap<QString, QVariant> result;
    result.insert(QStringLiteral("error"), QStringLiteral("filter with ID '%1' not found").arg(filterId));
    return result;
}

void FilterStatisticsView::processTabChange(int tabIdx)
{
    // When the last page is removed the index is -1, for which widget() returns null, and the
    // check below ends the call.
    FilterStatisticsTab* tab = qobject_cast<FilterStatisticsTab*>(m_tabWidget->widget(tabIdx));
    if (!tab)
        return;
    tab->compareWithCurrentFilter(m_currentFilter);
    if (m_spoiler)
        m_spoiler->setTitle(tab->getSetName());
}

void FilterStatisticsView::updateTabText(int tabIdx, QString setName)
{
    m_tabWidget->setTabText(tabIdx, setName);
}
