#ifndef KAVSPLITTERHANDLE_H
#define KAVSPLITTERHANDLE_H

#include <QIcon>
#include <QPoint>
#include <QSplitterHandle>

// A handle of KavSplitter. It is drawn as a double chevron pointing the way a click
// moves it; a click without moving the mouse collapses the area it controls, or
// restores the size that area had before the handle last collapsed it. Dragging
// moves it as any splitter handle.
class KavSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    KavSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

    // The pane this handle controls: the first handle (index 1) the pane before it,
    // every later handle the pane after it.
    int getWidgetIdx() const;
    // The current size of that pane.
    int getWidgetSize() const;
    // Collapse when a click shrinks the pane, expand when it opens it.
    QIcon getHandleIcon() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_collapseIcon;
    QIcon m_expandIcon;
    int m_savedSize;
    QPoint m_pressPosition;
};

#endif // KAVSPLITTERHANDLE_H
