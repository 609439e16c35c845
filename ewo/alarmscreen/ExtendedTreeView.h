#ifndef EXTENDEDTREEVIEW_H
#define EXTENDEDTREEVIEW_H

#include <QColor>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QTreeView>

class AlarmsProxyModel;

// The table of alarms of the alarm screen. Beside what a tree view does, it reports
// its row count and the rows at the top and bottom of the viewport
// (countPosChanged), repaints only the visible cells whose blinking colour changed,
// paints a translucent overlay while the screen is paused, can show one alarm at a
// time (single-row mode), sorts by header clicks through the proxy model's
// multi-column sort (Control adds a column), and copies or drags the selected rows
// as tab-separated text. The alarm-specific parts work only while its model is an
// AlarmsProxyModel.
class ExtendedTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit ExtendedTreeView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    void setSingleRowMode(bool on);
    bool isSingleRowMode() const { return m_singleRowMode; }
    // Stored in the item delegate; the view is not repainted.
    void setStrongCellBorder(bool on);
    bool isStrongCellBorder() const;
    // The owner repaints the viewport after switching.
    void setPauseMode(bool on);
    // Whether header clicks sort the proxy model; true at first. The view's own
    // sorting stays off: the proxy model keeps its multi-column order.
    void setSortingAllowed(bool allowed);
    bool isSortingAllowed() const { return m_sortingAllowed; }

    // The alarm rows now visible, group rows left out.
    QList<QModelIndex> getIndicesOfVisibleRows() const;
    // The selected rows as text: a header line, then one tab-separated line per row.
    QString getSelectedRowsAsText();
    // The indexes at the top and bottom edge of the viewport, or none when the proxy
    // holds no alarm row.
    QList<QModelIndex> findVisibleIndexRange(AlarmsProxyModel* model) const;
    // Reports the row count and the visible rows once the change under way is whole: the
    // rows of one change come range by range, and the scroll bar follows them, so the
    // report waits for the event loop, and one report covers every request before it.
    void notifyCountPosChange();

    // Written by the owning widget: the overlay colour while paused, and the alpha it
    // gives that colour.
    int m_pauseAlpha;
    QColor m_pauseColor;

signals:
    void countPosChanged(int itemCount, int topVisiblePos, int bottomVisiblePos);

private slots:
    void blinkHandler(const QString& colorName, const QColor& color);
    void headerSectionClicked(int section);
    void modelRowsInserted(const QModelIndex& parent, int first, int last);
    void modelRowsRemoved(const QModelIndex& parent, int first, int last);
    void modelReset();
    void scrollRangeChanged(int min, int max);
    void scrollSliderMoved(int value);
    void scrollValueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AlarmsProxyModel* alarmsProxy() const;
    // Computes and emits countPosChanged.
    void emitCountPos();
    // The rows from the top to the bottom entry of the range in display order.
    QList<QModelIndex> rowsOfRange(const QList<QModelIndex>& range, bool withGroups) const;

    QPoint m_dragStartPosition;
    bool m_pauseMode;
    QAbstractItemView::SelectionBehavior m_savedSelectionBehavior;
    QAbstractItemView::SelectionMode m_savedSelectionMode;
    bool m_singleRowMode;
    bool m_sortingAllowed;
    // A report of the count and positions waits for the event loop.
    bool m_countPosQueued = false;
};

#endif // EXTENDEDTREEVIEW_H
