/*
 * Keeps a frame of statistics cells in step with a watched set data point. connectToDp installs a
 * hot link whose callbacks end in newDpData, which parses the layout JSON into m_viewConfig, and
 * buildView creates the cells from it. The cells are not kept in a list but found as direct
 * children, so every setter that passes something on walks cells(). Model, pair mode, mirror and
 * filter are also held in members, because cells are replaced with each build and new ones must be
 * given the current values.
 */
#include "FilterStatisticsTab.h"

#include "ColorEngine.h"
#include "FilterConfigHotLink.h"
#include "FilterStatisticsWidget.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"
#include "WildcardConfig.h"
#include "converter.h"

#include <QGridLayout>
#include <QPalette>
#include <QSpacerItem>

namespace
{
// The extra row and column that take the free space.
const int FillerStretch = 10;

// Joins both parts into the single int that setFrameStyle takes: shape 1 with shadow 32 gives 33.
int styleOf(FrameConfigEnum::Shape shape, FrameConfigEnum::Shadow shadow)
{
    return static_cast<int>(shape) | static_cast<int>(shadow);
}
} // namespace

FilterStatisticsTab::FilterStatisticsTab(const WildcardConfig& wildcards, QWidget* parent, int tabIndex)
    : QFrame(parent)
    , SystemConnectionsControl(&wildcards)
    , m_viewConfig(&wildcards)
    , m_tabIndex(tabIndex)
    , m_currentFilter(&wildcards, QString())
    , m_hotLink(nullptr)
    , m_singleRowPerPair(false)
    , m_orientation(Qt::Vertical)
    , m_connected(false)
{
}

FilterStatisticsTab::~FilterStatisticsTab()
{
    // Clears the hot link's pointer to this tab and ends the connection while the members it needs
    // still exist.
    disconnectFromDp();
}

QString FilterStatisticsTab::instanceTypeName() const
{
    return QStringLiteral("FilterStatisticsTab[") + m_setName + QLatin1Char(']');
}

// The old connection must end before getDpIds refills m_dpIdList, since dpDisconnect needs the
// identifiers that were connected. If the names cannot be resolved, no hot link has been created
// yet and the tab simply stays unconnected.
bool FilterStatisticsTab::connectToDp(const QString& dpName, const QSharedPointer<AlarmsModel>& model, QString& error)
{
    m_model = model;
    disconnectFromDp();
    const QStringList elements{dpName + QStringLiteral(".SetName"), dpName + QStringLiteral(".ConfigDp"),
                               dpName + QStringLiteral(".SetJSON")};
    if (!converter::getDpIds(this, elements, m_dpIdList, error))
        return false;
    m_hotLink = new FilterConfigHotLink(this);
    // The platform owns the answer object from here on, also when it refuses.
    m_connected = Manager::dpConnect(m_dpIdList, Manager::eventId, m_hotLink, true);
    if (!m_connected) {
        // Only the pointer is dropped; deleting the object here would free it twice.
        m_hotLink = nullptr;
        error = QStringLiteral("Connection to DP %1 failed").arg(dpName);
    }
    return m_connected;
}

void FilterStatisticsTab::setConfigDp(const QString& dpName, QString& error)
{
    // An unchanged name keeps the running connection and leaves error as the caller passed it.
    if (dpName == m_configDp)
        return;
    if (!m_configDp.isEmpty())
        disconnectFromDp();
    m_configDp = dpName;
    error.clear();
    if (!dpName.isEmpty()) {
        connectToDp(dpName, m_model, error);
    } else {
        // The parsed layout goes along with the cells, so that a later buildView, such as the one
        // in setOrientation, does not start from the old set.
        m_viewConfig.reset();
        clearView();
    }
}

void FilterStatisticsTab::disconnectFromDp()
{
    // Makes repeated calls harmless: connectToDp, setConfigDp and the destructor may each call
    // this without knowing whether a connection exists.
    if (m_connected) {
        // Whatever the platform answers, nothing of this connection reaches the tab
        // any more; the platform deletes the object with its connection.
        if (m_hotLink)
            m_hotLink->m_tab = nullptr;
        if (!Manager::dpDisconnect(m_dpIdList, Manager::eventId, m_hotLink)) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "Failed to disconnect in FilterStatisticsTab destructor";
        }
    }
    // The state is reset even if the platform refused, so the tab counts as unconnected and a
    // second call does not try again.
    m_hotLink = nullptr;
    m_connected = false;
    m_dpIdList.clear();
}

// The old cells go first, whatever the new texts hold. If one of the three is empty the tab stays
// without cells and an empty string is returned, as on success; m_setName and m_viewConfig then
// keep their values. configDp is only tested for being empty.
QString FilterStatisticsTab::newDpData(const QString& setName, const QString& configDp, const QString& setJson)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "newDataData(" << setName << "," << configDp << "," << setJson << ")";
    clearView();
    if (setName.isEmpty() || configDp.isEmpty() || setJson.isEmpty())
        return QString();
    if (!m_viewConfig.parse(setJson)) {
        const QString error = m_viewConfig.getErrorText();
        // When isError is set the text is logged as it stands; otherwise the set name is put in
        // front, so that the log tells which set was affected.
        if (m_viewConfig.isError()) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << error;
        } else {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "Error parsing JSON for filter set " << setName << ": "
                                                    << error;
        }
        MSG_LOG(this, MsgLoggerEnums::Warning) << "input JSON text is: " << setJson;
        // Drops whatever the failed parse left, so no later build uses it.
        m_viewConfig.reset();
        return error;
    }
    // The signal goes out before m_setName changes, so a directly connected slot that calls
    // getSetName still gets the old name and must use the argument.
    if (setName != m_setName)
        emit setNameChanged(m_tabIndex, setName);
    m_setName = setName;
    buildView();
    // createWidgetForGrid does not give cells the applied filter, so this has to follow buildView.
    compareWithCurrentFilter(m_currentFilter);
    return QString();
}

void FilterStatisticsTab::setModel(const QSharedPointer<AlarmsModel>& model, bool singleRowPerPair)
{
    m_model = model;
    for (FilterStatisticsWidget* cell : cells()) {
        // Each cell gets the pair mode before the model, the same order as in createWidgetForGrid.
        cell->setSingleRowPerPair(singleRowPerPair);
        cell->setModel(model);
    }
}

void FilterStatisticsTab::setSingleRowPerPair(bool singleRowPerPair)
{
    m_singleRowPerPair = singleRowPerPair;
    for (FilterStatisticsWidget* cell : cells())
        cell->setSingleRowPerPair(singleRowPerPair);
}

void FilterStatisticsTab::setMirror(SystemConnectionsControl* mirror)
{
    // The base class keeps the record in m_mirror, from which cells built later are supplied.
    SystemConnectionsControl::setMirror(mirror);
    for (FilterStatisticsWidget* cell : cells())
        cell->setMirror(mirror);
}

void FilterStatisticsTab::connectedSystemsChanged()
{
    for (FilterStatisticsWidget* cell : cells())
        cell->connectedSystemsChanged();
}

void FilterStatisticsTab::compareWithCurrentFilter(const SourceAndFilter& filter)
{
    m_currentFilter = filter;
    for (FilterStatisticsWidget* cell : cells())
        cell->compareWithCurrentFilter(filter);
}

// Cells without a data point name are skipped, and two cells with the same name yield one entry.
QSet<QString> FilterStatisticsTab::getAllIds() const
{
    QSet<QString> ids;
    for (const FilterStatisticsWidget* cell : cells()) {
        if (!cell->m_filterDpName.isEmpty())
            ids.insert(cell->m_filterDpName);
    }
    return ids;
}

// Rebuilds from the layout kept in m_viewConfig, so no new data from the platform is needed.
void FilterStatisticsTab::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    clearView();
    buildView();
}

QList<FilterStatisticsWidget*> FilterStatisticsTab::cells() const
{
    // Cells waiting for deleteLater are still children and are returned too, until the event loop
    // has deleted them.
    return findChildren<FilterStatisticsWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// Deletion is deferred, so a cell may be in the middle of emitting a signal when this runs.
// Calling it twice before the event loop runs is harmless, which happens when newDpData clears and
// buildViewGrid clears again.
void FilterStatisticsTab::clearView()
{
    for (FilterStatisticsWidget* cell : cells())
        cell->deleteLater();
}

void FilterStatisticsTab::buildView()
{
    switch (m_viewConfig.getOrganizationType()) {
    case FilterViewItemConfiguration::Grid:
        buildViewGrid();
        break;
    case FilterViewItemConfiguration::Tree:
        buildViewTree();
        break;
    default:
        break;
    }
}

void FilterStatisticsTab::buildViewTree()
{
    MSG_LOG(this, MsgLoggerEnums::Warning) << "Filter view organized as tree is not implemented yet";
}

void FilterStatisticsTab::buildViewGrid()
{
    // Must come before the first new cell is created: cells() cannot tell old from new, and a
    // later call would delete the new ones as well.
    clearView();
    QGridLayout* layout = getLayoutAfterStyling();
    removeFillers(layout);
    const FilterGridViewConfiguration& grid = m_viewConfig.getGridConfiguration();
    // The highest used row and column decide where the fillers go. Cells at (0,0), (0,1) and (1,0)
    // give 1 and 1, so the fillers take column 2 and row 2; without items they take column 1 and
    // row 1. The span of -1 stretches each filler to the grid's edge.
    int maxRow = 0;
    int maxColumn = 0;
    for (const FilterViewItemConfiguration& item : grid.getFilters()) {
        FilterStatisticsWidget* cell = createWidgetForGrid(grid, item);
        layout->addWidget(cell, item.getRow(), item.getColumn(), 1, 1);
        maxRow = qMax(maxRow, item.getRow());
        maxColumn = qMax(maxColumn, item.getColumn());
    }
    // The cells keep their size hints in the top left corner; the extra column and
    // row take the free space.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, maxColumn + 1, -1, 1);
    layout->setColumnStretch(maxColumn + 1, FillerStretch);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), maxRow + 1, 0, 1, -1);
    layout->setRowStretch(maxRow + 1, FillerStretch);
}

void FilterStatisticsTab::removeFillers(QGridLayout* layout)
{
    // Runs backwards because takeAt moves the following items down by one. takeAt also gives up
    // ownership, hence the delete.
    for (int index = layout->count() - 1; index >= 0; --index) {
        if (layout->itemAt(index)->spacerItem())
            delete layout->takeAt(index);
    }
    // Without this a stretch would outlive its build: three columns put the filler in column 3,
    // and in a following layout with five columns that would be a cell's column growing with the
    // free space.
    for (int row = 0; row < layout->rowCount(); ++row)
        layout->setRowStretch(row, 0);
    for (int column = 0; column < layout->columnCount(); ++column)
        layout->setColumnStretch(column, 0);
}

QGridLayout* FilterStatisticsTab::getLayoutAfterStyling()
{
    const FilterGridViewConfiguration& grid = m_viewConfig.getGridConfiguration();
    setFrameStyle(styleOf(grid.getFrameShape(), grid.getFrameShadow()));
    setLineWidth(grid.getFrameLineWidth());
    setMidLineWidth(grid.getFrameMidLineWidth());

    // A widget can have only one layout, so the one from the first build is reused and merely
    // restyled.
    QGridLayout* layout = qobject_cast<QGridLayout*>(this->layout());
    if (!layout)
        layout = new QGridLayout(this);
    layout->setSpacing(grid.getFrameSpacing());
    layout->setContentsMargins(0, 0, 0, 0);

    const QString& backColorName = grid.getFrameBackColor();
    // An empty name or "none" leaves the palette untouched.
    if (!backColorName.isEmpty() && backColorName != QLatin1String("none")) {
        const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(this);
        const QColor color = engine->getColor(backColorName)->getResolvedColor();
        if (color.isValid()) {
            QPalette palette = this->palette();
            palette.setBrush(QPalette::Window, QBrush(color, Qt::SolidPattern));
            setPalette(palette);
            // A child widget does not paint its Window brush unless this is set.
            setAutoFillBackground(true);
        } else if (engine->shouldReportUnresolved(this, backColorName)) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "Invalid color name '" << backColorName
                                                   << "' for grid container of filter statistics";
        }
    }
    return layout;
}

FilterStatisticsWidget* FilterStatisticsTab::createWidgetForGrid(const FilterGridViewConfiguration& grid,
                                                                 const FilterViewItemConfiguration& item)
{
    // The tab has to be the cell's parent, since cells() finds it only as a direct child.
    FilterStatisticsWidget* cell = new FilterStatisticsWidget(this, this);
    cell->setFrameStyle(styleOf(grid.getItemShape(), grid.getItemShadow()));
    cell->setLineWidth(grid.getItemLineWidth());
    cell->setMidLineWidth(grid.getItemMidLineWidth());
    cell->setBackColorSource(grid.getItemBackColorSource());
    cell->setForeColorSource(grid.getItemForeColorSource());
    cell->setTextTemplate(grid.getItemTextFormat());
    cell->setTooTipTemplate(grid.getItemToolTipTextFormat());
    cell->m_itemFilterTimeout = grid.getItemFilterTimeout();
    cell->m_selectedLineWidth = grid.getSelectedLineWidth();
    cell->setSelectedLineColor(grid.getSelectedLineColor());
    cell->setFilterDpName(item.getFilterDp());
    cell->setSingleRowPerPair(m_singleRowPerPair);
    cell->setMirror(m_mirror);
    // The model comes after the filter name, pair mode and mirror, so the cell already has these
    // when it receives it.
    cell->setModel(m_model);
    // Connected last: signals a cell emits during the setup above are not forwarded.
    connect(cell, &FilterStatisticsWidget::statsChanged, this, &FilterStatisticsTab::statsChanged);
    connect(cell, &FilterStatisticsWidget::statsContentChanged, this, &FilterStatisticsTab::statsContentChanged);
    connect(cell, &FilterStatisticsWidget::mousePressed, this, &FilterStatisticsTab::filterMousePressed);
    connect(cell, &FilterStatisticsWidget::mouseClicked, this, &FilterStatisticsTab::filterMouseClicked);
    return cell;
}
