/*
 * Ties a tree view to the alarm proxy model. Model changes and scroll bar movements end in
 * notifyCountPosChange, which queues one emitCountPos; that method finishes the pending layout,
 * finds the visible range and emits countPosChanged. Blink steps use the same visible range, so
 * only cells on screen are looked at. Mouse drags and the copy key share getSelectedRowsAsText.
 * The alarm-specific methods fetch the proxy through alarmsProxy and return early when it is null.
 * Row height and cell borders are kept in the item delegate.
 */
#include "ExtendedTreeView.h"

#include "AlarmsProxyModel.h"
#include "ColoredProxyModel.h"
#include "ExporterCSV.h"
#include "TreeViewItemDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextStream>

namespace {
// Whether the proxy shows a grouping tree: column 0 is then the tree column.
bool isGrouping(const AlarmsProxyModel* proxy)
{
    return !proxy->getGroupingConfiguration().getGroupingRules().isEmpty();
}
}

ExtendedTreeView::ExtendedTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_pauseAlpha(64)
    , m_pauseMode(false)
    , m_savedSelectionBehavior(QAbstractItemView::SelectRows)
    , m_savedSelectionMode(QAbstractItemView::MultiSelection)
    , m_singleRowMode(false)
    , m_sortingAllowed(true)
{
    // The delegate belongs to the view's parent; a view without one keeps it itself.
    setItemDelegate(new TreeViewItemDelegate(parent ? static_cast<QObject*>(parent) : this));
    // Header sections emit sectionClicked only while they are clickable, and those clicks are what
    // starts a sort here.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ExtendedTreeView::headerSectionClicked);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ExtendedTreeView::scrollRangeChanged);
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, &ExtendedTreeView::scrollSliderMoved);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ExtendedTreeView::scrollValueChanged);
}

void ExtendedTreeView::setModel(QAbstractItemModel* newModel)
{
    AlarmsProxyModel* proxy = qobject_cast<AlarmsProxyModel*>(newModel);
    // The test against the current model keeps a repeated call with the same proxy from connecting
    // its signals twice. Any other kind of model is set without these connections.
    if (newModel != model() && proxy) {
        // A coloured proxy announces the blink steps of its colours.
        if (ColoredProxyModel* colored = qobject_cast<ColoredProxyModel*>(proxy))
            connect(colored, &ColoredProxyModel::colorChanged, this, &ExtendedTreeView::blinkHandler);
        connect(proxy, &QAbstractItemModel::rowsInserted, this, &ExtendedTreeView::modelRowsInserted);
        connect(proxy, &QAbstractItemModel::rowsRemoved, this, &ExtendedTreeView::modelRowsRemoved);
        connect(proxy, &QAbstractItemModel::modelReset, this, &ExtendedTreeView::modelReset);
    }
    QTreeView::setModel(newModel);
}

void ExtendedTreeView::setSingleRowMode(bool on)
{
    // Without this return a second switch-on would save the single-row selection settings over the
    // original ones, and switching off could not bring those back.
    if (on == m_singleRowMode)
        return;
    m_singleRowMode = on;
    // The delegate class has no Q_OBJECT macro, so qobject_cast is not available for it.
    TreeViewItemDelegate* delegate = dynamic_cast<TreeViewItemDelegate*>(itemDelegate());
    if (on) {
        m_savedSelectionBehavior = selectionBehavior();
        m_savedSelectionMode = selectionMode();
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setHeaderHidden(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (delegate)
            delegate->setFixedHeight(height());
    } else {
        setSelectionBehavior(m_savedSelectionBehavior);
        setSelectionMode(m_savedSelectionMode);
        setHeaderHidden(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (delegate)
            delegate->setFixedHeight(0);
    }
}

void ExtendedTreeView::setStrongCellBorder(bool on)
{
    if (TreeViewItemDelegate* delegate = dynamic_cast<TreeViewItemDelegate*>(itemDelegate()))
        delegate->m_strongCellBorder = on;
}

bool ExtendedTreeView::isStrongCellBorder() const
{
    const TreeViewItemDelegate* delegate = dynamic_cast<const TreeViewItemDelegate*>(itemDelegate());
    return delegate && delegate->m_strongCellBorder;
}

void ExtendedTreeView::setPauseMode(bool on)
{
    m_pauseMode = on;
}

void ExtendedTreeView::setSortingAllowed(bool allowed)
{
    m_sortingAllowed = allowed;
}

AlarmsProxyModel* ExtendedTreeView::alarmsProxy() const
{
    return qobject_cast<AlarmsProxyModel*>(model());
}

// Gives either no entry or exactly two. The second is invalid when the rows end above the bottom
// edge of the viewport.
QList<QModelIndex> ExtendedTreeView::findVisibleIndexRange(AlarmsProxyModel* proxy) const
{
    QList<QModelIndex> range;
    if (!proxy || proxy->getAlarmsCount() == 0)
        return range;
    range.append(indexAt(QPoint(0, 0)));
    range.append(indexAt(QPoint(0, viewport()->height() - 1)));
    return range;
}

// Walks down from the top entry with indexBelow, which follows the rows as displayed. An invalid
// bottom never equals a valid index, so the walk then runs to the last row: with 3 rows in a
// viewport for 10, all 3 are visited. An invalid top gives an empty list.
QList<QModelIndex> ExtendedTreeView::rowsOfRange(const QList<QModelIndex>& range, bool withGroups) const
{
    QList<QModelIndex> rows;
    if (range.size() < 2)
        return rows;
    const QModelIndex& bottom = range.at(1);
    for (QModelIndex index = range.at(0); index.isValid(); index = indexBelow(index)) {
        if (withGroups || !model()->hasChildren(index))
            rows.append(index);
        if (index == bottom)
            break;
    }
    return rows;
}

QList<QModelIndex> ExtendedTreeView::getIndicesOfVisibleRows() const
{
    AlarmsProxyModel* proxy = alarmsProxy();
    if (!proxy)
        return QList<QModelIndex>();
    return rowsOfRange(findVisibleIndexRange(proxy), false);
}

void ExtendedTreeView::notifyCountPosChange()
{
    // Say three row ranges arrive and the scroll bar changes once: the first request sets the flag
    // and queues the call, the other three return here.
    if (m_countPosQueued)
        return;
    m_countPosQueued = true;
    QMetaObject::invokeMethod(this, &ExtendedTreeView::emitCountPos, Qt::QueuedConnection);
}

void ExtendedTreeView::emitCountPos()
{
    AlarmsProxyModel* proxy = alarmsProxy();
    // Row numbers count within the parent, so in a grouping tree they would not be positions in
    // the whole table; nothing is reported then. The flag is cleared all the same, or no later
    // request would be queued.
    if (!proxy || isGrouping(proxy)) {
        m_countPosQueued = false;
        return;
    }
    // The layout the rows wait for is done first: it moves the scroll bar, whose
    // requests to report are answered by this report.
    executeDelayedItemsLayout();
    const int itemCount = proxy->rowCount();
    const QList<QModelIndex> range = findVisibleIndexRange(proxy);
    int top = 0;
    int bottom = 0;
    if (!range.isEmpty()) {
        top = range.at(0).row();
        // An invalid index has row -1, so a table that ends above the lower edge is reported with
        // bottom -1; without alarms both positions stay 0.
        bottom = range.at(1).row();
    }
    // Cleared before the signal, so that a change made by a receiver can queue a fresh report.
    m_countPosQueued = false;
    emit countPosChanged(itemCount, top, bottom);
}

void ExtendedTreeView::blinkHandler(const QString& colorName, const QColor&)
{
    AlarmsProxyModel* proxy = alarmsProxy();
    if (!proxy)
        return;
    const QList<QModelIndex> range = findVisibleIndexRange(proxy);
    const QMap<int, QSharedPointer<AlarmsModelColumn>>& coloredColumns = proxy->getColoredColumns();
    if (range.isEmpty() || coloredColumns.isEmpty())
        return;
    const bool grouping = isGrouping(proxy);
    // The tree column pushes the alarm columns one place to the right: column key 2 is view column
    // 3 while grouping and view column 2 otherwise.
    const int shift = grouping ? 1 : 0;
    const QList<QModelIndex> rows = rowsOfRange(range, true);
    for (const QModelIndex& row : rows) {
        if (grouping)
            update(row.sibling(row.row(), 0));
        for (auto column = coloredColumns.constBegin(); column != coloredColumns.constEnd(); ++column) {
            if (column.value() && proxy->colorUsedByCell(row, *column.value(), colorName))
                update(proxy->index(row.row(), column.key() + shift, row.parent()));
        }
    }
}

void ExtendedTreeView::headerSectionClicked(int section)
{
    AlarmsProxyModel* proxy = alarmsProxy();
    if (!proxy || !m_sortingAllowed)
        return;
    proxy->modifySort(section, QApplication::keyboardModifiers() & Qt::ControlModifier);
}

void ExtendedTreeView::modelRowsInserted(const QModelIndex&, int, int)
{
    notifyCountPosChange();
}

void ExtendedTreeView::modelRowsRemoved(const QModelIndex&, int, int)
{
    notifyCountPosChange();
}

void ExtendedTreeView::modelReset()
{
    notifyCountPosChange();
}

void ExtendedTreeView::scrollRangeChanged(int, int)
{
    notifyCountPosChange();
}

void ExtendedTreeView::scrollSliderMoved(int)
{
    notifyCountPosChange();
}

void ExtendedTreeView::scrollValueChanged(int)
{
    notifyCountPosChange();
}

QString ExtendedTreeView::getSelectedRowsAsText()
{
    AlarmsProxyModel* proxy = alarmsProxy();
    // selectedRows lists only rows selected in every column, so a single selected cell of a wider
    // table gives no text.
    if (!proxy || !selectionModel() || selectionModel()->selectedRows(0).isEmpty())
        return QString();
    const GroupingConfiguration grouping = proxy->getGroupingConfiguration();
    const int levels = grouping.getGroupingRules().size();
    ExporterCSV exporter(proxy);
    exporter.setSeparatorCSV(QStringLiteral("\t"));
    QString text;
    QTextStream out(&text);
    if (!exporter.exportToCsv(out, this, levels, false, true, levels > 0, QStringList()))
        return QString();
    out.flush();
    return text;
}

void ExtendedTreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragStartPosition = event->pos();
    QTreeView::mousePressEvent(event);
}

void ExtendedTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Movement is the sum of both axes: with a start distance of 10, 6 pixels across and 4 down
    // begin a drag, 5 and 4 do not. Without row text the move stays ordinary mouse handling.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->pos() - m_dragStartPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const QString text = getSelectedRowsAsText();
        if (!text.isEmpty()) {
            QDrag* drag = new QDrag(this);
            QMimeData* data = new QMimeData;
            data->setText(text);
            drag->setMimeData(data);
            event->accept();
            drag->exec(Qt::CopyAction);
        }
    }
    QTreeView::mouseMoveEvent(event);
}

void ExtendedTreeView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        const QString text = getSelectedRowsAsText();
        if (!text.isEmpty()) {
            QApplication::clipboard()->setText(text);
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void ExtendedTreeView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first and the overlay goes on top. Painting is clipped to the area
    // under repaint, whose cells were just redrawn, so the overlay does not build up with each
    // repaint. An invalid colour means no overlay.
    QTreeView::paintEvent(event);
    if (m_pauseMode && m_pauseColor.isValid()) {
        QPainter painter(viewport());
        painter.fillRect(QRect(0, 0, width(), height()), m_pauseColor);
    }
}

void ExtendedTreeView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // The fixed row height was taken from the earlier view size, so it has to follow here.
    if (m_singleRowMode) {
        if (TreeViewItemDelegate* delegate = dynamic_cast<TreeViewItemDelegate*>(itemDelegate()))
            delegate->setFixedHeight(height());
    }
}
