#include "InEwoFocusProcessor.h"

#include "../core/LogCapture.h"

#include "SingleLineTextEdit.h"
#include "WildcardConfig.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

namespace
{
template <class Widget = QPushButton>
Widget* place(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QString focusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<none>");
}

// Presses the key on the widget that has the focus, as an operator would, and
// answers the names of the widgets that had the focus after each press.
QStringList press(int times, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList visited;
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        visited << focusName();
    }
    return visited;
}

bool showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window, 30000);
}

// Counts the Tab and Backtab presses that reach the widget it watches.
class TabRecorder : public QObject
{
public:
    int m_tabs = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                ++m_tabs;
        }
        return false;
    }
};

// A panel window with a button outside the embedded widget and the embedded widget
// (offset in the window) with its processor.
struct Panel
{
    Panel()
    {
        window.resize(640, 480);
        outside = place(&window, "outside", QRect(5, 5, 60, 20));
        ewo = place<QWidget>(&window, "ewo", QRect(20, 30, 600, 440));
        processor = new InEwoFocusProcessor(&log, ewo);
    }

    QStringList focusableNames() const
    {
        const InEwoFocusProcessor::WidgetRectCollection all(&log, ewo);
        QStringList names;
        for (const InEwoFocusProcessor::WidgetRect* rect : all)
            names << rect->m_widget->objectName();
        return names;
    }

    LogCapture log;
    QWidget window;
    QPushButton* outside;
    QWidget* ewo;
    InEwoFocusProcessor* processor;
};

// Three buttons in a row, the middle one a pixel lower, and a line edit below them
// inside a plain sub-widget; created against the reading order, so that the
// standard focus chain would visit them differently.
void addRowAndLine(QWidget* ewo)
{
    auto* lower = place<QWidget>(ewo, "lower", QRect(0, 40, 300, 40));
    place<QLineEdit>(lower, "edit", QRect(10, 10, 200, 20));
    place(ewo, "c", QRect(130, 10, 50, 20));
    place(ewo, "b", QRect(70, 11, 50, 20));
    place(ewo, "a", QRect(10, 10, 50, 20));
}

// A column of three fields, the fields placed so that reading order alone would put
// the button to the right of the column between the first and second field.
QFrame* addColumnGroup(QWidget* ewo, const char* name, const QRect& geometry, const QStringList& fields)
{
    auto* group = place<QFrame>(ewo, name, geometry);
    for (int i = 0; i < fields.size(); ++i)
        place<QLineEdit>(group, qPrintable(fields.at(i)), QRect(5, 5 + 40 * i, 80, 25));
    return group;
}

// The embedded widget as the screen drives the processor from its focus-in handler.
class EwoHost : public QWidget
{
public:
    EwoHost(const MsgLoggingProducer* log, QWidget* parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        m_processor = new InEwoFocusProcessor(log, this);
    }
    InEwoFocusProcessor* m_processor;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        if (m_processor->processEwoFocusIn(event))
            event->accept();
        else
            QWidget::focusInEvent(event);
    }
};
} // namespace

// Keyboard focus navigation inside an embedded widget: reading order, tab groups,
// focus entry, and several embedded widgets side by side.
class tst_InEwoFocusProcessor : public QObject
{
    Q_OBJECT

private slots:
    void readingOrder_data();
    void readingOrder();
    void tabVisitsReadingOrder_data();
    void tabVisitsReadingOrder();
    void keyPassesThrough_data();
    void keyPassesThrough();
    void focusableWidgets();
    void sortStaysInList_data();
    void sortStaysInList();

    void tabGroupIsOneStop();
    void nestedGroupIsOwnStop();
    void tabGroupRegistration();
    void completionPopupClosedOnTab();

    void focusEntry_data();
    void focusEntry();
    void lastFocusWidgetUnusable_data();
    void lastFocusWidgetUnusable();
    void tabFromOutsideEntersAtFirst();

    void twoProcessorsKeepApart();
};

void tst_InEwoFocusProcessor::readingOrder_data()
{
    QTest::addColumn<QRect>("a");
    QTest::addColumn<QRect>("b");
    QTest::addColumn<bool>("aBeforeB");
    QTest::addColumn<bool>("bBeforeA");

    QTest::newRow("row below") << QRect(60, 0, 50, 20) << QRect(0, 30, 50, 20) << true << false;
    QTest::newRow("same row, left of") << QRect(0, 0, 50, 20) << QRect(60, 0, 50, 20) << true << false;
    QTest::newRow("one pixel lower, same row") << QRect(60, 0, 50, 20) << QRect(0, 1, 50, 20) << false << true;
    QTest::newRow("starts on the last pixel row") << QRect(60, 0, 50, 20) << QRect(0, 19, 50, 20) << true << false;
    QTest::newRow("overlapping both ways") << QRect(0, 0, 50, 20) << QRect(10, 5, 50, 20) << false << false;
    // Not a strict weak order: each is before the other.
    QTest::newRow("zero width at one place") << QRect(10, 0, 0, 20) << QRect(10, 0, 0, 20) << true << true;
}

void tst_InEwoFocusProcessor::readingOrder()
{
    QFETCH(QRect, a);
    QFETCH(QRect, b);
    QFETCH(bool, aBeforeB);
    QFETCH(bool, bBeforeA);

    // The rects are taken in the top widget's coordinates, through a parent between.
    QWidget top;
    auto* middle = place<QWidget>(&top, "middle", QRect(7, 3, 400, 400));
    const QPoint offset(7, 3);
    auto* widgetA = place<QWidget>(middle, "a", a);
    auto* widgetB = place<QWidget>(middle, "b", b);
    const InEwoFocusProcessor::WidgetRect rectA(widgetA, &top, false);
    const InEwoFocusProcessor::WidgetRect rectB(widgetB, &top, false);
    QCOMPARE(rectA.m_rect, a.translated(offset));
    QCOMPARE(rectA < rectB, aBeforeB);
    QCOMPARE(rectB < rectA, bBeforeA);
}

void tst_InEwoFocusProcessor::tabVisitsReadingOrder_data()
{
    QTest::addColumn<int>("backKey");
    QTest::addColumn<int>("backModifiers");
    QTest::newRow("Shift+Tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier);
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << int(Qt::NoModifier);
    QTest::newRow("Backtab with Shift") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
}

void tst_InEwoFocusProcessor::tabVisitsReadingOrder()
{
    QFETCH(int, backKey);
    QFETCH(int, backModifiers);
    Panel panel;
    addRowAndLine(panel.ewo);
    QVERIFY(showActive(&panel.window));

    panel.ewo->findChild<QWidget*>("a")->setFocus();
    QCOMPARE(press(3, Qt::Key_Tab), (QStringList{"b", "c", "edit"}));
    QCOMPARE(press(3, Qt::Key(backKey), Qt::KeyboardModifiers(backModifiers)), (QStringList{"c", "b", "a"}));

    // The order follows the current layout.
    panel.ewo->findChild<QWidget*>("c")->move(10, 100);
    QCOMPARE(press(3, Qt::Key_Tab), (QStringList{"b", "edit", "c"}));
}

void tst_InEwoFocusProcessor::keyPassesThrough_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Tab at the last stop") << "edit" << int(Qt::Key_Tab) << int(Qt::NoModifier);
    QTest::newRow("Shift+Tab at the first stop") << "a" << int(Qt::Key_Tab) << int(Qt::ShiftModifier);
    QTest::newRow("Backtab at the first stop") << "a" << int(Qt::Key_Backtab) << int(Qt::NoModifier);
    QTest::newRow("focus outside the widget") << "outside" << int(Qt::Key_Tab) << int(Qt::NoModifier);
}

void tst_InEwoFocusProcessor::keyPassesThrough()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Panel panel;
    addRowAndLine(panel.ewo);
    QVERIFY(showActive(&panel.window));
    QWidget* focused = panel.window.findChild<QWidget*>(focus);
    focused->setFocus();
    QCOMPARE(focusName(), focus);

    // Application filters run before the widget's own: the recorder sees the key
    // only when the processor left it to the standard handling.
    TabRecorder recorder;
    focused->installEventFilter(&recorder);
    const bool next = key == Qt::Key_Tab && modifiers == Qt::NoModifier;
    QCOMPARE(panel.processor->focusNextPrevEwoWidget(next), false);
    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(recorder.m_tabs, 1);
}

void tst_InEwoFocusProcessor::focusableWidgets()
{
    Panel panel;
    // One column, one widget per row.
    place(panel.ewo, "kept", QRect(10, 10, 50, 20));
    place(panel.ewo, "hidden", QRect(10, 40, 50, 20))->hide();
    place(panel.ewo, "disabled", QRect(10, 70, 50, 20))->setEnabled(false);
    place<QWidget>(panel.ewo, "noFocus", QRect(10, 100, 50, 20));
    auto* subWindow = place<QWidget>(panel.ewo, "subWindow", QRect(10, 130, 200, 60));
    subWindow->setWindowFlags(Qt::SubWindow);
    subWindow->setFocusPolicy(Qt::StrongFocus);
    place(subWindow, "inSubWindow", QRect(5, 5, 50, 20));
    auto* popup = place(panel.ewo, "popup", QRect(10, 200, 50, 20));
    popup->setWindowFlags(Qt::Popup);
    // Two widgets handing the focus on to one target: the target is one stop.
    auto* target = place<QLineEdit>(panel.ewo, "target", QRect(10, 230, 50, 20));
    auto* proxied = place(panel.ewo, "proxied", QRect(10, 260, 50, 20));
    auto* proxiedTwice = place(panel.ewo, "proxiedTwice", QRect(10, 290, 50, 20));
    proxied->setFocusProxy(target);
    proxiedTwice->setFocusProxy(proxied);
    // A proxy outside the widget does not count.
    place(panel.ewo, "toOutside", QRect(10, 320, 50, 20))->setFocusProxy(panel.outside);
    QVERIFY(showActive(&panel.window));
    popup->show();

    QCOMPARE(panel.focusableNames(), (QStringList{"kept", "inSubWindow", "target"}));
    QVERIFY(!InEwoFocusProcessor::widgetCanAcceptFocus(panel.ewo, panel.ewo));
    QVERIFY(InEwoFocusProcessor::widgetCanAcceptFocus(proxiedTwice, panel.ewo));
    QVERIFY(!InEwoFocusProcessor::widgetCanAcceptFocus(panel.outside, panel.ewo));
    popup->hide();
}

void tst_InEwoFocusProcessor::sortStaysInList_data()
{
    QTest::addColumn<QList<QRect> >("rects");

    // Each of these is before every other one, so a sort that trusts the comparison
    // to stop it runs off the list.
    QTest::newRow("zero width at one place") << QVector<QRect>(40, QRect(10, 10, 0, 20)).toList();
    QRandomGenerator random(180);
    QList<QRect> overlapping;
    for (int i = 0; i < 60; ++i)
        overlapping << QRect(random.bounded(100), random.bounded(100), random.bounded(60), random.bounded(60));
    QTest::newRow("overlapping, some empty") << overlapping;
}

void tst_InEwoFocusProcessor::sortStaysInList()
{
    QFETCH(QList<QRect>, rects);
    Panel panel;
    QSet<QWidget*> widgets;
    for (int i = 0; i < rects.size(); ++i) {
        auto* widget = place<QWidget>(panel.ewo, "", rects.at(i));
        widget->setObjectName(QString::number(i));
        widget->setFocusPolicy(Qt::StrongFocus);
        widgets << widget;
    }
    QVERIFY(showActive(&panel.window));

    const InEwoFocusProcessor::WidgetRectCollection all(&panel.log, panel.ewo);
    QCOMPARE(all.size(), rects.size());
    QSet<QWidget*> sorted;
    for (const InEwoFocusProcessor::WidgetRect* rect : all)
        sorted << rect->m_widget;
    QCOMPARE(sorted, widgets);

    // Tab walks the same order.
    QStringList order;
    for (const InEwoFocusProcessor::WidgetRect* rect : all)
        order << rect->m_widget->objectName();
    all.getFirstWidget(true)->setFocus();
    QCOMPARE(press(rects.size() - 1, Qt::Key_Tab), order.mid(1));
}

void tst_InEwoFocusProcessor::tabGroupIsOneStop()
{
    Panel panel;
    place(panel.ewo, "A", QRect(10, 10, 50, 20));
    QFrame* group = addColumnGroup(panel.ewo, "group", QRect(10, 40, 100, 130), {"f1", "f2", "f3"});
    place(panel.ewo, "B", QRect(150, 45, 50, 20));
    QVERIFY(showActive(&panel.window));

    // Without the group, reading order puts B between the fields.
    panel.ewo->findChild<QWidget*>("A")->setFocus();
    QCOMPARE(press(4, Qt::Key_Tab), (QStringList{"f1", "B", "f2", "f3"}));

    panel.processor->addTabGroup(group);
    panel.ewo->findChild<QWidget*>("A")->setFocus();
    QCOMPARE(press(4, Qt::Key_Tab), (QStringList{"f1", "f2", "f3", "B"}));
    QCOMPARE(press(4, Qt::Key_Tab, Qt::ShiftModifier), (QStringList{"f3", "f2", "f1", "A"}));

    // The group moves with its container.
    group->move(10, 300);
    panel.ewo->findChild<QWidget*>("A")->setFocus();
    QCOMPARE(press(4, Qt::Key_Tab), (QStringList{"B", "f1", "f2", "f3"}));
}

void tst_InEwoFocusProcessor::nestedGroupIsOwnStop()
{
    Panel panel;
    place(panel.ewo, "A", QRect(10, 10, 80, 25));
    auto* outer = place<QFrame>(panel.ewo, "outer", QRect(10, 40, 300, 150));
    place<QLineEdit>(outer, "o1", QRect(5, 5, 80, 25));
    auto* inner = place<QFrame>(outer, "inner", QRect(5, 40, 290, 40));
    place<QLineEdit>(inner, "i1", QRect(5, 5, 80, 25));
    place<QLineEdit>(inner, "i2", QRect(100, 5, 80, 25));
    place<QLineEdit>(outer, "o2", QRect(5, 100, 80, 25));
    place(panel.ewo, "B", QRect(10, 200, 80, 25));
    panel.processor->addTabGroup(outer);
    panel.processor->addTabGroup(inner);
    QVERIFY(showActive(&panel.window));

    panel.ewo->findChild<QWidget*>("A")->setFocus();
    QCOMPARE(press(5, Qt::Key_Tab), (QStringList{"o1", "o2", "i1", "i2", "B"}));
    QCOMPARE(press(5, Qt::Key_Backtab), (QStringList{"i2", "i1", "o2", "o1", "A"}));

    // Without the inner group its fields belong to the outer one.
    panel.processor->removeTabGroup(inner);
    panel.ewo->findChild<QWidget*>("A")->setFocus();
    QCOMPARE(press(5, Qt::Key_Tab), (QStringList{"o1", "i1", "i2", "o2", "B"}));
}

void tst_InEwoFocusProcessor::tabGroupRegistration()
{
    Panel panel;
    place(panel.ewo, "A", QRect(10, 10, 50, 20));
    QFrame* group = addColumnGroup(panel.ewo, "group", QRect(10, 40, 100, 130), {"f1", "f2", "f3"});
    place(panel.ewo, "B", QRect(150, 45, 50, 20));
    QFrame* stranger = addColumnGroup(&panel.window, "stranger", QRect(0, 0, 10, 10), {});
    QVERIFY(showActive(&panel.window));
    const QStringList readingOrder{"f1", "B", "f2", "f3"};

    // A container outside the widget is refused with a warning and changes nothing.
    panel.processor->addTabGroup(stranger);
    panel.processor->addTabGroup(nullptr);
    const QString refused =
        QStringLiteral("2|addTabGroup: attempt to addTabGroup() where widget is not descendant of m_ewoWidget");
    QCOMPARE(panel.log.messages().count(refused), 2);
    panel.ewo->findChild<QWidget*>("A")->setFocus();
    QCOMPARE(press(4, Qt::Key_Tab), readingOrder);

    // Registered twice, the group is held once: one removal undoes it.
    panel.processor->addTabGroup(group);
    panel.processor->addTabGroup(group);
    panel.processor->removeTabGroup(stranger);
    panel.processor->removeTabGroup(group);
    panel.ewo->findChild<QWidget*>("A")->setFocus();
    QCOMPARE(press(4, Qt::Key_Tab), readingOrder);
}

void tst_InEwoFocusProcessor::completionPopupClosedOnTab()
{
    Panel panel;
    const WildcardConfig wildcards(&panel.log);
    auto* edit = new SingleLineTextEdit(wildcards, panel.ewo);
    edit->setObjectName(QStringLiteral("pattern"));
    edit->setGeometry(10, 10, 200, 25);
    edit->setCompletionStrings({QStringLiteral("alpha"), QStringLiteral("beta")});
    place(panel.ewo, "next", QRect(10, 50, 50, 20));
    QVERIFY(showActive(&panel.window));

    // Getting the focus opens the completion popup, which then receives the keys.
    edit->setFocus();
    QAbstractItemView* popup = edit->findChild<QCompleter*>()->popup();
    QVERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Tab);
    QVERIFY(!popup->isVisible());
    QCOMPARE(focusName(), QStringLiteral("next"));
}

void tst_InEwoFocusProcessor::focusEntry_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("hadFocus");  // "middle" had the focus before it left the widget
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QString>("focus");

    QTest::newRow("Tab") << int(Qt::TabFocusReason) << true << true << "first";
    QTest::newRow("Backtab") << int(Qt::BacktabFocusReason) << true << true << "last";
    QTest::newRow("window reactivated") << int(Qt::ActiveWindowFocusReason) << true << true << "middle";
    QTest::newRow("popup closed") << int(Qt::PopupFocusReason) << true << true << "middle";
    QTest::newRow("other, focus never inside") << int(Qt::OtherFocusReason) << false << true << "first";
    QTest::newRow("mouse") << int(Qt::MouseFocusReason) << true << false << "outside";
    QTest::newRow("shortcut") << int(Qt::ShortcutFocusReason) << true << false << "outside";
    QTest::newRow("menu bar") << int(Qt::MenuBarFocusReason) << true << false << "outside";
}

void tst_InEwoFocusProcessor::focusEntry()
{
    QFETCH(int, reason);
    QFETCH(bool, hadFocus);
    QFETCH(bool, placed);
    QFETCH(QString, focus);
    Panel panel;
    place(panel.ewo, "last", QRect(10, 90, 50, 20));
    place(panel.ewo, "middle", QRect(10, 50, 50, 20));
    place(panel.ewo, "first", QRect(10, 10, 50, 20));
    QVERIFY(showActive(&panel.window));
    if (hadFocus)
        panel.ewo->findChild<QWidget*>("middle")->setFocus();
    panel.outside->setFocus();

    QFocusEvent event(QEvent::FocusIn, Qt::FocusReason(reason));
    QCOMPARE(panel.processor->processEwoFocusIn(&event), placed);
    QCOMPARE(focusName(), focus);
}

void tst_InEwoFocusProcessor::lastFocusWidgetUnusable_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("destroyed") << "destroyed";
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("disabled") << "disabled";
}

void tst_InEwoFocusProcessor::lastFocusWidgetUnusable()
{
    QFETCH(QString, change);
    Panel panel;
    place(panel.ewo, "first", QRect(10, 10, 50, 20));
    QPushButton* middle = place(panel.ewo, "middle", QRect(10, 50, 50, 20));
    QVERIFY(showActive(&panel.window));
    middle->setFocus();
    panel.outside->setFocus();
    if (change == QLatin1String("destroyed"))
        delete middle;
    else if (change == QLatin1String("hidden"))
        middle->hide();
    else
        middle->setEnabled(false);

    QFocusEvent event(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QVERIFY(panel.processor->processEwoFocusIn(&event));
    QCOMPARE(focusName(), QStringLiteral("first"));
}

void tst_InEwoFocusProcessor::tabFromOutsideEntersAtFirst()
{
    LogCapture log;
    QWidget window;
    QPushButton* outside = place(&window, "outside", QRect(5, 5, 60, 20));
    auto* host = new EwoHost(&log, &window);
    host->setGeometry(20, 30, 500, 300);
    addRowAndLine(host);
    QVERIFY(showActive(&window));

    outside->setFocus();
    QCOMPARE(press(2, Qt::Key_Tab), (QStringList{"a", "b"}));
}

void tst_InEwoFocusProcessor::twoProcessorsKeepApart()
{
    LogCapture log;
    QWidget window;
    window.resize(640, 200);
    auto* left = place<QWidget>(&window, "left", QRect(0, 0, 300, 200));
    auto* right = place<QWidget>(&window, "right", QRect(320, 0, 300, 200));
    // The right one's filter is installed last, so it sees every key first.
    new InEwoFocusProcessor(&log, left);
    new InEwoFocusProcessor(&log, right);
    for (QWidget* ewo : {left, right}) {
        for (int i = 2; i >= 0; --i)
            place(ewo, qPrintable(ewo->objectName() + QString::number(i)), QRect(10 + 60 * i, 10, 50, 20));
    }
    QVERIFY(showActive(&window));

    // Each press moves one stop inside the widget that has the focus.
    left->findChild<QWidget*>("left0")->setFocus();
    QCOMPARE(press(2, Qt::Key_Tab), (QStringList{"left1", "left2"}));
    right->findChild<QWidget*>("right0")->setFocus();
    QCOMPARE(press(2, Qt::Key_Tab), (QStringList{"right1", "right2"}));
    QCOMPARE(press(1, Qt::Key_Backtab), QStringList{"right1"});

    // A widget destroyed with its processor leaves the other one working.
    delete left;
    right->findChild<QWidget*>("right0")->setFocus();
    QCOMPARE(press(2, Qt::Key_Tab), (QStringList{"right1", "right2"}));
}

QTEST_MAIN(tst_InEwoFocusProcessor)
#include "tst_inewofocusprocessor.moc"
