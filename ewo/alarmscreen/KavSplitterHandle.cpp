/*
 * Turns a splitter handle into a toggle for one pane. Press and release positions tell a click
 * from a drag, and getWidgetIdx picks the pane whose size decides both the icon and what a click
 * does.
 */
#include "KavSplitterHandle.h"

#include "IconCache.h"

#include <QMouseEvent>
#include <QPainter>

KavSplitterHandle::KavSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
    , m_collapseIcon(IconCache::fileIcon(QStringLiteral(":tovu/icons/collapse.svg")))
    , m_expandIcon(IconCache::fileIcon(QStringLiteral(":tovu/icons/expand.svg")))
    , m_savedSize(0)
{
}

int KavSplitterHandle::getWidgetIdx() const
{
    // A handle has the index of the pane after it; the first one that is shown
    // (index 1) belongs to the pane before it.
    const int index = splitter()->indexOf(const_cast<KavSplitterHandle*>(this));
    return index == 1 ? 0 : index;
}

int KavSplitterHandle::getWidgetSize() const
{
    // value() answers 0 for an index outside the list, so such a handle counts as collapsed.
    return splitter()->sizes().value(getWidgetIdx());
}

QIcon KavSplitterHandle::getHandleIcon() const
{
    const bool open = getWidgetSize() != 0;
    if (getWidgetIdx() == 0)
        return open ? m_collapseIcon : m_expandIcon;
    // For a later pane the icons swap, since closing it moves the handle the other way.
    return open ? m_expandIcon : m_collapseIcon;
}

void KavSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->pos();
    QSplitterHandle::mousePressEvent(event);
}

void KavSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    QSplitterHandle::mouseReleaseEvent(event);
    if (event->pos() != m_pressPosition)
        return;
    QList<int> sizes = splitter()->sizes();
    const int index = getWidgetIdx();
    if (index < 0 || index >= sizes.size())
        return;
    const int current = sizes.at(index);
    // Size and saved size trade places: an open pane of 200 becomes 0 with 200 saved, and the next
    // click asks for 200 again.
    sizes[index] = current != 0 ? 0 : m_savedSize;
    m_savedSize = current;
    splitter()->setSizes(sizes);
}

void KavSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    getHandleIcon().paint(&painter, rect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}
