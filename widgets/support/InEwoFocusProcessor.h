#ifndef INEWOFOCUSPROCESSOR_H
#define INEWOFOCUSPROCESSOR_H

#include "MsgLoggingProducer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QFocusEvent;
class QWidget;

// Keyboard focus navigation inside one embedded widget. Tab moves the focus to the
// next and Backtab (or Shift+Tab) to the previous focusable descendant in reading
// order (rows from top to bottom, left to right within a row), computed from the
// widgets' current positions at every step. Registered containers (tab groups) are
// one stop of that order and have their own inner order. When the focus enters the
// widget from outside, it lands on the first or last widget, or on the one that had
// the focus last, by the reason of the focus change.
//
// The processor filters the key presses of the whole application, but acts only
// while the focus widget lies inside its own widget, so that several embedded
// widgets of one panel each keep their own navigation.
class InEwoFocusProcessor : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // One focus stop candidate: a focusable widget or the container of a tab group,
    // with its rectangle in the coordinates of the embedded widget.
    class WidgetRect
    {
    public:
        WidgetRect(QWidget* widget, const QWidget* top, bool isTabGroup);

        // Reading order: a rectangle that lies above the other (ends before or on
        // the other's first pixel row) comes first; rectangles whose rows overlap
        // are ordered by their horizontal positions only. This is not a strict weak
        // order when rectangles overlap in both directions.
        bool operator<(const WidgetRect& other) const;

        // Moves the rectangle to the widget's current position in top's coordinates;
        // the size stays as recorded at construction.
        void calculateRect(const QWidget* top);
        // For a tab group: whether the widget belongs to this group and not to one
        // of the groups nested inside it. False for a widget rect.
        bool isWidgetInGroup(const QWidget* widget) const;
        // Records the other group as nested in this one when this group's container
        // holds the other's.
        void checkForOtherIsChild(const WidgetRect* other);
        QString toString() const;

        // Not owned.
        QWidget* m_widget;
        QRect m_rect;
        // For a widget: the innermost tab group holding it, null when none. Null for a group.
        const WidgetRect* m_group;
        // For a group: the other registered groups whose containers lie inside its container.
        QList<WidgetRect*> m_nestedGroups;
        bool m_isTabGroup;
    };

    // The focus stops of one navigation step, in reading order; built anew for every
    // step and discarded afterwards.
    class WidgetRectCollection : public QList<WidgetRect*>, public MsgLoggingProducer
    {
    public:
        // All focusable descendants of top; owns its elements.
        WidgetRectCollection(const MsgLoggingProducer* logger, const QWidget* top);
        // All focusable descendants of top, each assigned to the innermost tab group
        // around it; owns its elements (not the groups).
        WidgetRectCollection(const MsgLoggingProducer* logger, const QWidget* top, QList<WidgetRect*>& groups);
        // The top-level stops: every group plus every widget of all that is in no
        // group, in reading order; owns nothing.
        WidgetRectCollection(const WidgetRectCollection* all, const QList<WidgetRect*>& groups);
        ~WidgetRectCollection() override;

        WidgetRectCollection(const WidgetRectCollection&) = delete;
        WidgetRectCollection& operator=(const WidgetRectCollection&) = delete;

        // Lists the focusable descendants of the top widget (a focus proxy chain
        // once, by its end) and sorts them by reading order.
        void buildAllFocusable();
        // The first (first true) or last widget; null when the collection is empty.
        QWidget* getFirstWidget(bool first) const;
        // -1 when absent.
        int indexOfWidget(const QWidget* widget) const;
        // The element after (next true) or before the widget's; null at either end
        // and when the widget is absent. The order does not wrap around.
        WidgetRect* getNextRect(const QWidget* widget, bool next) const;
        // The first widget of the group from index onwards, or the first from index
        // backwards; null when there is none.
        QWidget* nextWidgetInGroup(int index, const WidgetRect* group) const;
        QWidget* prevWidgetInGroup(int index, const WidgetRect* group) const;
        // The widget that gets the focus one stop forward (next true) or backward
        // from current; null when there is none.
        QWidget* getNextFocus(const QWidget* current, const QList<WidgetRect*>& groups, bool next);
        QString toString() const;

    private:
        // Null in a collection of top-level stops.
        const QWidget* m_topWidget;
        bool m_owns;
    };

    InEwoFocusProcessor(const MsgLoggingProducer* logger, QWidget* ewoWidget);
    ~InEwoFocusProcessor() override;

    // Registers a descendant container as a tab group.
    void addTabGroup(QWidget* container);
    // Unregisters it; a container must be unregistered before it is destroyed.
    void removeTabGroup(QWidget* container);
    // Places the focus when it enters the embedded widget; true when it placed it.
    bool processEwoFocusIn(QFocusEvent* event);
    // Moves the focus one stop forward (next true) or backward; true when it moved it.
    bool focusNextPrevEwoWidget(bool next);
    // Gives the focus to the first (first true) or last focusable widget in reading
    // order, tab groups ignored; true when there was one.
    bool setFocusToFirstLast(bool first);

    // Whether the widget, represented by the end of its focus proxy chain, can take
    // the focus as a descendant of top in top's window.
    static bool widgetCanAcceptFocus(const QWidget* widget, const QWidget* top);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void focusChanged(QWidget* old, QWidget* now);

private:
    // Not owned; the processor is its Qt child.
    QWidget* m_ewoWidget;
    QPointer<QWidget> m_lastFocusWidget;
    // In registration order; owned.
    QList<WidgetRect*> m_tabGroups;
};

#endif // INEWOFOCUSPROCESSOR_H
