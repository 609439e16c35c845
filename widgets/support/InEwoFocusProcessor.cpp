/*
 * Moves the keyboard focus among the widgets inside one container by their position instead of
 * Qt's tab chain. An event filter on the application catches Tab and Backtab and passes them to
 * focusNextPrevEwoWidget(), which collects the focusable widgets anew, sorts them in reading order
 * and picks the next stop, staying in a tab group until its end. focusChanged() records the widget
 * that lost the focus, so that processEwoFocusIn() can return to it later. The groups in
 * m_tabGroups last from key to key, while the collections are built for one step and dropped.
 */
#include "InEwoFocusProcessor.h"

#include "MsgLoggingMessage.h"
#include "SingleLineTextEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSet>
#include <QVector>
#include <QWidget>

namespace
{
const QString NullName = QStringLiteral("NULL");

QString nameOf(const QObject* object, const QString& whenNull)
{
    return object ? object->objectName() : whenNull;
}

// The widget that takes the focus in place of this one: the end of its focus proxy chain.
QWidget* focusProxyEnd(QWidget* widget)
{
    for (QWidget* proxy = widget->focusProxy(); proxy; proxy = proxy->focusProxy())
        widget = proxy;
    return widget;
}

// The widget's top-left corner in top's coordinates. QWidget::mapTo needs top among
// the widget's parents; a widget moved elsewhere since it was recorded is mapped
// through the screen instead.
QPoint positionIn(const QWidget* widget, const QWidget* top)
{
    for (const QWidget* parent = widget; parent; parent = parent->parentWidget()) {
        if (parent == top)
            return widget->mapTo(top, QPoint(0, 0));
    }
    const QPoint global = widget->mapToGlobal(QPoint(0, 0));
    // Without a top widget the screen position itself is the result.
    return top ? top->mapFromGlobal(global) : global;
}

using RectVector = QVector<InEwoFocusProcessor::WidgetRect*>;

// Merges the runs [start, middle) and [middle, end) of from, each in reading order,
// into the same places of to. An element of the second run goes first only when it
// is before the element of the first run, so each run keeps its own order.
void mergeRuns(const RectVector& from, int start, int middle, int end, RectVector& to)
{
    int left = start;
    int right = middle;
    int out = start;
    while (left < middle && right < end)
        to[out++] = (*from.at(right) < *from.at(left)) ? from.at(right++) : from.at(left++);
    // One of the runs is used up here, so at most one of these two loops has anything to copy.
    while (left < middle)
        to[out++] = from.at(left++);
    while (right < end)
        to[out++] = from.at(right++);
}

// Sorts by reading order with a bottom-up merge sort. The reading order is not a
// strict weak order for rectangles that overlap in both directions, so the sort
// must not rely on the comparison's answers to stay inside the list: every index
// here is bounded by the loop limits alone. Elements the comparison does not
// separate keep their order.
RectVector sortByReadingOrder(RectVector rects)
{
    const int count = rects.size();
    RectVector merged(count);
    // With 5 elements, width 1 gives runs of 2, 2 and 1, width 2 gives 4 and 1, and width 4 gives
    // the sorted 5. qMin() cuts the last runs short, and a second run may be empty.
    for (int width = 1; width < count; width *= 2) {
        for (int start = 0; start < count; start += 2 * width)
            mergeRuns(rects, start, qMin(start + width, count), qMin(start + 2 * width, count), merged);
        // The merged runs become the input of the next pass, and the old list serves as its
        // scratch space.
        rects.swap(merged);
    }
    return rects;
}

void sortByReadingOrder(QList<InEwoFocusProcessor::WidgetRect*>& list)
{
    const RectVector sorted = sortByReadingOrder(RectVector(list.begin(), list.end()));
    for (int i = 0; i < sorted.size(); ++i)
        list[i] = sorted.at(i);
}
} // namespace

// ---------------------------------------------------------------------------------
// WidgetRect

InEwoFocusProcessor::WidgetRect::WidgetRect(QWidget* widget, const QWidget* top, bool isTabGroup)
    : m_widget(widget), m_rect(widget->rect()), m_group(nullptr), m_isTabGroup(isTabGroup)
{
    // Up to here the rectangle has its corner at (0, 0); the call moves it to its place in top and
    // keeps the size.
    calculateRect(top);
}

bool InEwoFocusProcessor::WidgetRect::operator<(const WidgetRect& other) const
{
    // Rows count before columns, and widgets whose heights overlap are in the same row. Take A at
    // (0, 10) and B at (60, 0), both 50 x 20: neither starts below the other's bottom (29 and 19),
    // so the columns decide, and A comes first because its right edge 49 is left of 60, although B
    // is higher.
    if (m_rect.top() >= other.m_rect.bottom())
        return false;
    if (other.m_rect.top() >= m_rect.bottom())
        return true;
    return m_rect.right() <= other.m_rect.left();
}

void InEwoFocusProcessor::WidgetRect::calculateRect(const QWidget* top)
{
    m_rect.moveTopLeft(positionIn(m_widget, top));
}

bool InEwoFocusProcessor::WidgetRect::isWidgetInGroup(const QWidget* widget) const
{
    // The container is not a member of its own group, as isAncestorOf() is false for the widget
    // itself.
    if (!m_isTabGroup || !widget || !m_widget->isAncestorOf(widget))
        return false;
    // The innermost group wins: if group A contains group B and B contains an editor, A answers
    // false for the editor and B answers true.
    for (const WidgetRect* nested : m_nestedGroups) {
        if (nested->m_widget->isAncestorOf(widget))
            return false;
    }
    return true;
}

void InEwoFocusProcessor::WidgetRect::checkForOtherIsChild(const WidgetRect* other)
{
    if (!other || other == this || other->m_widget == m_widget || !m_widget->isAncestorOf(other->m_widget))
        return;
    // Every group is created and kept by the processor as a modifiable object.
    WidgetRect* nested = const_cast<WidgetRect*>(other);
    if (!m_nestedGroups.contains(nested))
        m_nestedGroups.append(nested);
}

QString InEwoFocusProcessor::WidgetRect::toString() const
{
    // One multi-argument call, so that a name holding "%n" is not substituted again.
    return QStringLiteral("%1 (%2) @ (%3 %4) %5 x %6 group %7")
        .arg(m_isTabGroup ? QStringLiteral("GROUP") : QStringLiteral("widget"), m_widget->objectName(),
             QString::number(m_rect.left()), QString::number(m_rect.top()), QString::number(m_rect.width()),
             QString::number(m_rect.height()), m_group ? m_group->m_widget->objectName() : NullName);
}

// ---------------------------------------------------------------------------------
// WidgetRectCollection

InEwoFocusProcessor::WidgetRectCollection::WidgetRectCollection(const MsgLoggingProducer* logger,
                                                                const QWidget* top)
    : MsgLoggingProducer(logger), m_topWidget(top), m_owns(true)
{
    buildAllFocusable();
}

InEwoFocusProcessor::WidgetRectCollection::WidgetRectCollection(const MsgLoggingProducer* logger,
                                                                const QWidget* top, QList<WidgetRect*>& groups)
    : MsgLoggingProducer(logger), m_topWidget(top), m_owns(true)
{
    buildAllFocusable();
    for (WidgetRect* group : groups) {
        // The groups are older than this collection, and their containers may have moved since, so
        // their positions are calculated again before they are compared.
        group->calculateRect(m_topWidget);
        for (WidgetRect* rect : qAsConst(*this)) {
            if (!rect->m_group && group->isWidgetInGroup(rect->m_widget))
                rect->m_group = group;
        }
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "After group processing:\n" << toString();
}

InEwoFocusProcessor::WidgetRectCollection::WidgetRectCollection(const WidgetRectCollection* all,
                                                                const QList<WidgetRect*>& groups)
    : MsgLoggingProducer(all), m_topWidget(nullptr), m_owns(false)
{
    // The widgets are taken in the order of all, which is already sorted, and only
    // the groups are placed between them: sorting the widgets again could reorder
    // those that the reading order does not separate consistently, and the step
    // from one stop to the next would then disagree with the order of all.
    RectVector stops = sortByReadingOrder(RectVector(groups.begin(), groups.end()));
    // The list holds two sorted runs, first the groups and from groupCount on the widgets outside
    // any group, which is the form mergeRuns() needs.
    const int groupCount = stops.size();
    if (all) {
        for (WidgetRect* rect : *all) {
            if (!rect->m_group)
                stops.append(rect);
        }
    }
    RectVector merged(stops.size());
    // Where the reading order does not separate a group from a widget, the group goes first,
    // because it is in the first run.
    mergeRuns(stops, 0, groupCount, stops.size(), merged);
    reserve(merged.size());
    for (WidgetRect* rect : qAsConst(merged))
        append(rect);
}

InEwoFocusProcessor::WidgetRectCollection::~WidgetRectCollection()
{
    // A view leaves its elements alone: the groups belong to the processor and the widget entries
    // to the collection it was built from, so deleting them here would free them twice.
    if (m_owns)
        qDeleteAll(*this);
}

void InEwoFocusProcessor::WidgetRectCollection::buildAllFocusable()
{
    // A collection that does not own its elements is a view on another one.
    if (!m_owns)
        return;
    // The list holds bare pointers, so the entries are deleted before clear() drops them.
    qDeleteAll(*this);
    clear();
    if (!m_topWidget)
        return;

    const QList<QWidget*> children = m_topWidget->findChildren<QWidget*>();
    QList<QWidget*> focusable;
    QSet<QWidget*> kept;
    for (QWidget* child : children) {
        // Several children can lead to the same proxy end. The set lets that widget in once; a
        // second entry would make indexOfWidget() find the first place again and the focus would
        // not get past it.
        QWidget* widget = focusProxyEnd(child);
        if (!kept.contains(widget) && widgetCanAcceptFocus(widget, m_topWidget)) {
            kept.insert(widget);
            focusable.append(widget);
        }
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Total children " << children.size() << ", for focus "
                                         << focusable.size();
    for (QWidget* widget : qAsConst(focusable))
        append(new WidgetRect(widget, m_topWidget, false));
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Before rect sort:\n" << toString();
    // Widgets that the reading order does not separate stay in the order in which findChildren()
    // returned them.
    sortByReadingOrder(*this);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "After rect sort:\n" << toString();
}

QWidget* InEwoFocusProcessor::WidgetRectCollection::getFirstWidget(bool first) const
{
    if (isEmpty())
        return nullptr;
    return at(first ? 0 : size() - 1)->m_widget;
}

int InEwoFocusProcessor::WidgetRectCollection::indexOfWidget(const QWidget* widget) const
{
    for (int i = 0; i < size(); ++i) {
        if (at(i)->m_widget == widget)
            return i;
    }
    return -1;
}

InEwoFocusProcessor::WidgetRect* InEwoFocusProcessor::WidgetRectCollection::getNextRect(const QWidget* widget,
                                                                                        bool next) const
{
    const int index = indexOfWidget(widget);
    if (index < 0)
        return nullptr;
    const int target = next ? index + 1 : index - 1;
    // There is no wrap-around: beyond either end the result is null, which in the end lets the key
    // through to Qt.
    return (target >= 0 && target < size()) ? at(target) : nullptr;
}

QWidget* InEwoFocusProcessor::WidgetRectCollection::nextWidgetInGroup(int index, const WidgetRect* group) const
{
    // The members of a group need not be neighbours in the list; entries of other groups or of
    // none are passed over. The search includes index itself.
    for (int i = qMax(index, 0); i < size(); ++i) {
        if (at(i)->m_group == group)
            return at(i)->m_widget;
    }
    return nullptr;
}

QWidget* InEwoFocusProcessor::WidgetRectCollection::prevWidgetInGroup(int index, const WidgetRect* group) const
{
    // An index of -1, as it comes from stepping back from the first entry, skips the loop and
    // gives null.
    for (int i = qMin(index, size() - 1); i >= 0; --i) {
        if (at(i)->m_group == group)
            return at(i)->m_widget;
    }
    return nullptr;
}

QWidget* InEwoFocusProcessor::WidgetRectCollection::getNextFocus(const QWidget* current,
                                                                 const QList<WidgetRect*>& groups, bool next)
{
    const int index = indexOfWidget(current);
    // A widget that was not collected has no place in the order from which to step.
    if (index < 0)
        return nullptr;

    // Inside a group the group's own order comes first; past its end the group as a
    // whole is the place from which the next stop is searched.
    const QWidget* anchor = current;
    const WidgetRect* group = at(index)->m_group;
    // Take the order a, g1, b, g2, with g1 and g2 in group G. Next from g1 is g2, passing over b.
    // From g2 nothing is left in G, so the search goes on from G itself: with the stops a, G, b it
    // arrives at b.
    if (group) {
        QWidget* inGroup = next ? nextWidgetInGroup(index + 1, group) : prevWidgetInGroup(index - 1, group);
        if (inGroup)
            return inGroup;
        anchor = group->m_widget;
    }

    // A view on the entries of this collection, used only within this call, with each group
    // standing as a single stop.
    const WidgetRectCollection stops(this, groups);
    const WidgetRect* stop = stops.getNextRect(anchor, next);
    if (!stop)
        return nullptr;
    if (!stop->m_isTabGroup)
        return stop->m_widget;
    // A group is entered at its near end: forwards at its first widget, backwards at its last.
    return next ? nextWidgetInGroup(0, stop) : prevWidgetInGroup(size() - 1, stop);
}

QString InEwoFocusProcessor::WidgetRectCollection::toString() const
{
    QString text = QString::number(size()) + QStringLiteral(" item(s)");
    if (m_owns)
        text += QStringLiteral(", OWNER");
    for (int i = 0; i < size(); ++i)
        text += QLatin1Char('\n') + QString::number(i) + QStringLiteral(": ") + at(i)->toString();
    return text;
}

// ---------------------------------------------------------------------------------
// InEwoFocusProcessor

InEwoFocusProcessor::InEwoFocusProcessor(const MsgLoggingProducer* logger, QWidget* ewoWidget)
    : QObject(ewoWidget), MsgLoggingProducer(logger), m_ewoWidget(ewoWidget)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Key events go to whichever widget has the focus, so the filter sits on the application,
    // where it sees them before that widget does.
    if (application)
        application->installEventFilter(this);
    if (QApplication* widgetApplication = qobject_cast<QApplication*>(application))
        connect(widgetApplication, &QApplication::focusChanged, this, &InEwoFocusProcessor::focusChanged);
}

InEwoFocusProcessor::~InEwoFocusProcessor()
{
    qDeleteAll(m_tabGroups);
}

void InEwoFocusProcessor::addTabGroup(QWidget* container)
{
    // The container must lie below m_ewoWidget, because group positions are calculated in its
    // coordinates and compared with those of the widgets inside it.
    if (!m_ewoWidget || !container || !m_ewoWidget->isAncestorOf(container)) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "attempt to addTabGroup() where widget is not descendant of m_ewoWidget";
        return;
    }
    // Adding the same container again changes nothing, so there is one group per container.
    for (const WidgetRect* group : qAsConst(m_tabGroups)) {
        if (group->m_widget == container)
            return;
    }
    WidgetRect* added = new WidgetRect(container, m_ewoWidget, true);
    // Either of the two may be the outer one, so both directions are tested; the order in which
    // nested groups are added then makes no difference.
    for (WidgetRect* group : qAsConst(m_tabGroups)) {
        group->checkForOtherIsChild(added);
        added->checkForOtherIsChild(group);
    }
    m_tabGroups.append(added);
}

void InEwoFocusProcessor::removeTabGroup(QWidget* container)
{
    for (int i = m_tabGroups.size() - 1; i >= 0; --i) {
        if (m_tabGroups.at(i)->m_widget != container)
            continue;
        WidgetRect* removed = m_tabGroups.takeAt(i);
        // Other groups may hold a bare pointer to this one as nested, so it is taken out of their
        // lists before the delete. Its widgets then count for the group around it, if there is
        // one.
        for (WidgetRect* group : qAsConst(m_tabGroups))
            group->m_nestedGroups.removeAll(removed);
        delete removed;
        return;
    }
}

bool InEwoFocusProcessor::processEwoFocusIn(QFocusEvent* event)
{
    if (!event)
        return false;
    const Qt::FocusReason reason = event->reason();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "InEwoFocusProcessor::processEwoFocusIn(), reason "
                                         << static_cast<int>(reason);
    switch (reason) {
    // Tab from outside enters at the first widget and Backtab at the last, so that the focus
    // carries on in the direction it came from.
    case Qt::TabFocusReason:
        return setFocusToFirstLast(true);
    case Qt::BacktabFocusReason:
        return setFocusToFirstLast(false);
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::OtherFocusReason:
        if (m_lastFocusWidget) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "lastFocusWidget: " << m_lastFocusWidget->objectName();
            // The recorded widget may have been hidden, disabled or moved out of the container
            // since; the first widget is taken in that case.
            if (widgetCanAcceptFocus(m_lastFocusWidget, m_ewoWidget)) {
                m_lastFocusWidget->setFocus(reason);
                return true;
            }
        }
        return setFocusToFirstLast(true);
    // Other reasons, a mouse click among them, move nothing, and false tells the caller so.
    default:
        return false;
    }
}

bool InEwoFocusProcessor::focusNextPrevEwoWidget(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "InEwoFocusProcessor::focusNextPrevEwoWidget(): No widget with focus";
        return false;
    }
    // The filter sees the keys of the whole application, so the focus may well be in some other
    // part of it; such keys are left alone.
    if (!m_ewoWidget || !m_ewoWidget->isAncestorOf(focus)) {
        MSG_LOG(this, MsgLoggerEnums::Debug)
            << "InEwoFocusProcessor::focusNextPrevEwoWidget(): Focus widget is not descendant of EWO";
        return false;
    }

    // Collected again for each key, so widgets that were shown, hidden, enabled or moved in the
    // meantime are taken as they are now.
    WidgetRectCollection all(this, m_ewoWidget, m_tabGroups);
    QWidget* target = all.getNextFocus(focus, m_tabGroups, next);
    const int direction = next ? 1 : 0;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "focusNextPrevEwoWidget(" << direction << "): next is "
                                         << nameOf(target, NullName);
    if (!target) {
        MSG_LOG(this, MsgLoggerEnums::Debug)
            << "InEwoFocusProcessor::focusNextPrevEwoWidget(): No next widget for direction " << direction;
        return false;
    }

    // The completion popup of a pattern editor would stay open over the next widget.
    if (SingleLineTextEdit* edit = qobject_cast<SingleLineTextEdit*>(focus)) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "InEwoFocusProcessor::focusChanged(), hiding popup for "
                                             << edit->objectName();
        edit->hidePopup();
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "InEwoFocusProcessor::focusNextPrevEwoWidget(): Setting focus to "
                                         << target->objectName();
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

bool InEwoFocusProcessor::setFocusToFirstLast(bool first)
{
    // Built without the groups, so this is the plain first or last widget in reading order,
    // whether or not it is in a group.
    const WidgetRectCollection all(this, m_ewoWidget);
    QWidget* widget = all.getFirstWidget(first);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "InEwoFocusProcessor::setFocusToFirstLast(), focusChild "
                                         << nameOf(widget, QString());
    if (!widget)
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

bool InEwoFocusProcessor::widgetCanAcceptFocus(const QWidget* widget, const QWidget* top)
{
    if (!widget || !top || widget == top)
        return false;
    // The tests below apply to the widget that would really receive the focus, not to the one that
    // passes it on.
    if (QWidget* proxy = widget->focusProxy())
        widget = focusProxyEnd(proxy);
    const Qt::WindowType type = widget->windowType();
    // isVisibleTo() asks whether the widget would show if top did, so widgets also qualify while
    // the container itself is hidden.
    return top->isAncestorOf(widget) && widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(top) &&
           widget->isEnabled() && type != Qt::Popup && type != Qt::SubWindow;
}

bool InEwoFocusProcessor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "InEwoFocusProcessor::eventFilter(): KeyPress of "
                                         << nameOf(watched, QString());

    const QKeyEvent* key = static_cast<const QKeyEvent*>(event);
    bool moved = false;
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the shift modifier; both go
    // backwards.
    if (key->key() == Qt::Key_Backtab)
        moved = focusNextPrevEwoWidget(false);
    else if (key->key() == Qt::Key_Tab)
        moved = focusNextPrevEwoWidget(!key->modifiers().testFlag(Qt::ShiftModifier));
    else
        return QObject::eventFilter(watched, event);
    // With no target inside the container the key goes on to its receiver, so Qt's own tab
    // handling can carry the focus out.
    if (!moved)
        return QObject::eventFilter(watched, event);
    event->accept();
    // Returning true ends the delivery: the focused widget does not get the key, and Qt does not
    // move the focus a second time.
    return true;
}

void InEwoFocusProcessor::focusChanged(QWidget* old, QWidget* now)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "focusChanged(): old " << nameOf(old, NullName) << ", new "
                                         << nameOf(now, NullName);
    // Widgets outside the container fail this test, so focus changes elsewhere in the application
    // leave the recorded widget as it is.
    if (!old || !widgetCanAcceptFocus(old, m_ewoWidget))
        return;
    m_lastFocusWidget = old;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "last focus widget set to " << old->objectName();
}
