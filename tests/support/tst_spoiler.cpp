/*
 * Drives a Spoiler in two settings: as a plain section that folds its own content, and as the
 * holder of a pane borrowed from a splitter. The plain tests click the button or call
 * toggleClicked, then inspect the animation group and the heights. The splitter tests build a
 * Screen, whose constructor hands one pane to setMainWidget, and then follow that pane as
 * setInSpoiler, setWidgetVisibility and handle drags act on it. The helper functions reach the
 * Spoiler's inner widgets by type, so they depend on its child objects.
 */
#include "Spoiler.h"

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QtTest>

namespace
{
// A splitter whose handles the test can move as a dragging operator would.
class DragSplitter : public QSplitter
{
public:
    using QSplitter::QSplitter;
    using QSplitter::moveSplitter;
};

// A screen with three panes in a splitter (filter, table, status) and, above them,
// the spoiler and the alternative parent of the managed pane.
struct Screen
{
    // The panes are in the splitter and the window is shown before setMainWidget is called, so the
    // managed pane already has its place and is visible when handed over. The window owns all the
    // widgets through their parents and frees them with the Screen.
    explicit Screen(int managedPane = 0)
    {
        auto* layout = new QVBoxLayout(&window);
        spoiler = new Spoiler(&window);
        altParent = new QWidget(&window);
        splitter = new DragSplitter(Qt::Vertical, &window);
        layout->addWidget(spoiler);
        layout->addWidget(altParent);
        layout->addWidget(splitter);
        for (int i = 0; i < 3; ++i) {
            auto* pane = new QLabel(QStringLiteral("pane %1").arg(i));
            pane->setMinimumHeight(0);
            splitter->addWidget(pane);
            splitter->setCollapsible(i, true);
            panes << pane;
        }
        altParent->hide();
        window.resize(300, 400);
        window.show();
        spoiler->setMainWidget(panes.at(managedPane), splitter, altParent);
        spoiler->hide();
    }

    QWidget window;
    Spoiler* spoiler = nullptr;
    QWidget* altParent = nullptr;
    DragSplitter* splitter = nullptr;
    QList<QWidget*> panes;
};

QParallelAnimationGroup* animation(const Spoiler& spoiler)
{
    // findChild returns the first match and yields a non-const pointer even from a const Spoiler,
    // which lets the tests stop the group.
    return spoiler.findChild<QParallelAnimationGroup*>();
}

QToolButton* button(const Spoiler& spoiler)
{
    return spoiler.findChild<QToolButton*>();
}

QScrollArea* contentArea(const Spoiler& spoiler)
{
    return spoiler.findChild<QScrollArea*>();
}
} // namespace

// The collapsible section and the area it can take over from a splitter.
class tst_Spoiler : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void animationDuration_data();
    void animationDuration();
    void toggleWithoutContent();
    void opensAndCloses();
    void mainWidgetMovesInAndOut();
    void visibilityStoredInSplitter();
    void splitterHandles();
    void misuseWithoutMainWidget();
};

void tst_Spoiler::construction()
{
    Spoiler spoiler(nullptr);
    QToolButton* toggle = button(spoiler);
    QCOMPARE(toggle->text(), QStringLiteral("Show/hide"));
    QCOMPARE(toggle->arrowType(), Qt::RightArrow);
    QCOMPARE(toggle->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(toggle->isCheckable());
    QVERIFY(!toggle->isChecked());
    QCOMPARE(contentArea(spoiler)->maximumHeight(), 0);
    QCOMPARE(spoiler.getWidgetVisibility(), UserSettings::Hidden);
    QCOMPARE(spoiler.property("animationDuration").toInt(), 300);
    QCOMPARE(animation(spoiler)->animationCount(), 3);

    // setProperty returns true only for a property declared with Q_PROPERTY; an unknown name would
    // become a dynamic property and return false.
    QVERIFY(spoiler.setProperty("title", QStringLiteral("Filter")));
    QCOMPARE(toggle->text(), QStringLiteral("Filter"));
    QCOMPARE(spoiler.property("title").toString(), QStringLiteral("Filter"));
}

void tst_Spoiler::animationDuration_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    // Requests under 200 are raised to it, so 50 gives 200, while 1000 is kept.
    QTest::newRow("below the minimum") << 50 << 200;
    QTest::newRow("the minimum") << 200 << 200;
    QTest::newRow("longer") << 1000 << 1000;
}

void tst_Spoiler::animationDuration()
{
    QFETCH(int, requested);
    QFETCH(int, expected);

    Spoiler spoiler(nullptr);
    auto* content = new QVBoxLayout();
    content->addWidget(new QLabel(QStringLiteral("x")));
    // Content is needed here because a section without it does not start its animations when
    // toggled.
    spoiler.setContentLayout(content);
    spoiler.setAnimationDuration(requested);
    QCOMPARE(spoiler.property("animationDuration").toInt(), expected);
    // The new duration applies from the next toggle.
    QCOMPARE(animation(spoiler)->animationAt(0)->duration(), 300);
    spoiler.toggleClicked(true);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(animation(spoiler)->animationAt(i)->duration(), expected);
    animation(spoiler)->stop();
}

// With nothing to animate, a click must still switch the arrow and the stored visibility at once.
// The second click leaves Collapsed, not the Hidden a new Spoiler starts with.
void tst_Spoiler::toggleWithoutContent()
{
    Spoiler spoiler(nullptr);
    spoiler.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spoiler, 30000));
    QTest::mouseClick(button(spoiler), Qt::LeftButton);
    QCOMPARE(button(spoiler)->arrowType(), Qt::DownArrow);
    QCOMPARE(spoiler.getWidgetVisibility(), UserSettings::Expanded);
    QCOMPARE(animation(spoiler)->state(), QAbstractAnimation::Stopped);
    QTest::mouseClick(button(spoiler), Qt::LeftButton);
    QCOMPARE(button(spoiler)->arrowType(), Qt::RightArrow);
    QCOMPARE(spoiler.getWidgetVisibility(), UserSettings::Collapsed);
}

void tst_Spoiler::opensAndCloses()
{
    Spoiler spoiler(nullptr);
    spoiler.setAnimationDuration(200);
    auto* label = new QLabel(QStringLiteral("content"));
    label->setFixedHeight(50);
    auto* content = new QVBoxLayout();
    // Zero margins make the content exactly as high as the label, so the open area can be compared
    // with 50.
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(label);
    spoiler.setContentLayout(content);
    spoiler.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spoiler, 30000));
    // Read only after exposure, when the layout has settled; the later heights are measured
    // against it.
    const int collapsed = spoiler.height();
    QCOMPARE(contentArea(spoiler)->height(), 0);

    QTest::mouseClick(button(spoiler), Qt::LeftButton);
    QCOMPARE(animation(spoiler)->direction(), QAbstractAnimation::Forward);
    QTRY_COMPARE_WITH_TIMEOUT(animation(spoiler)->state(), QAbstractAnimation::Stopped, 30000);
    // Polled separately, since the layout may apply the final height only after the group has
    // stopped.
    QTRY_COMPARE_WITH_TIMEOUT(contentArea(spoiler)->height(), 50, 30000);
    QCOMPARE(spoiler.height(), collapsed + 50);

    QTest::mouseClick(button(spoiler), Qt::LeftButton);
    // Closing plays the same group backwards, so its start values still describe the collapsed
    // state and its end values the open one.
    QCOMPARE(animation(spoiler)->direction(), QAbstractAnimation::Backward);
    QTRY_COMPARE_WITH_TIMEOUT(animation(spoiler)->state(), QAbstractAnimation::Stopped, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(spoiler.height(), collapsed, 30000);

    // Content that grows is animated to its new height; the collapsed height stays.
    label->setFixedHeight(80);
    spoiler.toggleClicked(true);
    // The casts and indexes rely on the order in the group: 1 animates the height of the spoiler,
    // 2 that of the content area.
    auto* areaAnimation = static_cast<QPropertyAnimation*>(animation(spoiler)->animationAt(2));
    auto* spoilerAnimation = static_cast<QPropertyAnimation*>(animation(spoiler)->animationAt(1));
    QCOMPARE(areaAnimation->endValue().toInt(), 80);
    QCOMPARE(spoilerAnimation->startValue().toInt(), collapsed);
    QCOMPARE(spoilerAnimation->endValue().toInt(), collapsed + 80);
    animation(spoiler)->stop();
}

void tst_Spoiler::mainWidgetMovesInAndOut()
{
    Screen screen;
    QWidget* filter = screen.panes.at(0);
    QCOMPARE(screen.spoiler->getWidgetVisibility(), UserSettings::Expanded);
    QVERIFY(!screen.spoiler->isInSpoiler());

    // Out of the spoiler already: nothing changes.
    screen.spoiler->setInSpoiler(false);
    QCOMPARE(screen.splitter->widget(0), filter);

    screen.spoiler->setInSpoiler(true);
    QVERIFY(screen.spoiler->isInSpoiler());
    // A hidden placeholder takes the pane's index, so the count stays 3 and the pane can return to
    // position 0.
    QWidget* placeholder = screen.splitter->widget(0);
    QVERIFY(placeholder != filter);
    QVERIFY(placeholder->isHidden());
    QCOMPARE(screen.splitter->count(), 3);
    QVERIFY(contentArea(*screen.spoiler)->isAncestorOf(filter));
    QVERIFY(screen.spoiler->isVisible());
    QVERIFY(filter->isVisible());
    QVERIFY(button(*screen.spoiler)->isChecked());

    // Moving in twice moves once.
    screen.spoiler->setInSpoiler(true);
    QCOMPARE(screen.splitter->widget(0), placeholder);

    screen.spoiler->setWidgetVisibility(UserSettings::Hidden, false);
    QVERIFY(!screen.spoiler->isVisible());
    QVERIFY(filter->isHidden());
    screen.spoiler->setWidgetVisibility(UserSettings::Expanded, false);
    QVERIFY(screen.spoiler->isVisible());
    QVERIFY(filter->isVisible());
    QCOMPARE(animation(*screen.spoiler)->direction(), QAbstractAnimation::Forward);
    // Checked straight after the call, before the event loop could let the animation finish.
    QCOMPARE(animation(*screen.spoiler)->state(), QAbstractAnimation::Running);

    QPointer<QWidget> guard(placeholder);
    // Moving out happens while the opening animation is still running, so this also covers an
    // interrupted one.
    screen.spoiler->setInSpoiler(false);
    QVERIFY(!screen.spoiler->isInSpoiler());
    QCOMPARE(screen.splitter->widget(0), filter);
    QCOMPARE(screen.splitter->count(), 3);
    // The QPointer is read without any waiting, so the placeholder must already be destroyed when
    // setInSpoiler returns.
    QVERIFY(guard.isNull());
    QVERIFY(!screen.spoiler->isVisible());
    QVERIFY(filter->isVisible());
    QCOMPARE(filter->parentWidget(), screen.splitter);
}

void tst_Spoiler::visibilityStoredInSplitter()
{
    Screen screen;
    QWidget* filter = screen.panes.at(0);
    // While the pane is in the splitter, Collapsed is only recorded: the pane stays visible and
    // the spoiler hidden. The value takes effect once the pane moves in.
    screen.spoiler->setWidgetVisibility(UserSettings::Collapsed, false);
    QCOMPARE(screen.spoiler->getWidgetVisibility(), UserSettings::Collapsed);
    QVERIFY(filter->isVisible());
    QVERIFY(!screen.spoiler->isVisible());

    // Moved in afterwards, the area shows collapsed.
    screen.spoiler->setInSpoiler(true);
    QVERIFY(screen.spoiler->isVisible());
    QVERIFY(!button(*screen.spoiler)->isChecked());
    QCOMPARE(button(*screen.spoiler)->arrowType(), Qt::RightArrow);
    QCOMPARE(screen.spoiler->getWidgetVisibility(), UserSettings::Collapsed);

    // Hidden, then moved back: the pane stays hidden.
    screen.spoiler->setWidgetVisibility(UserSettings::Hidden, false);
    screen.spoiler->setInSpoiler(false);
    QCOMPARE(screen.splitter->widget(0), filter);
    QVERIFY(filter->isHidden());
}

void tst_Spoiler::splitterHandles()
{
    for (int pane : {0, 2}) {
        Screen screen(pane);
        QWidget* managed = screen.panes.at(pane);
        // QSplitter's handle i lies just before widget i, and handle 0 is never shown. Pane 0
        // therefore borders handle 1 and pane 2 borders handle 2, which leaves the other one as
        // the unrelated handle.
        const int handle = pane == 0 ? 1 : 2;
        const int otherHandle = pane == 0 ? 2 : 1;
        QVERIFY(QTest::qWaitForWindowExposed(&screen.window, 30000));
        QCOMPARE(screen.spoiler->getWidgetVisibility(), UserSettings::Expanded);

        // Dragging until the managed pane is 0 high records it as collapsed.
        screen.splitter->moveSplitter(pane == 0 ? 0 : screen.splitter->height(), handle);
        QCOMPARE(managed->height(), 0);
        QCOMPARE(screen.spoiler->getWidgetVisibility(), UserSettings::Collapsed);

        // For pane 0 the handle at 60 leaves 60 pixels above it; for pane 2 it stands 60 above the
        // bottom, so the pane gets that less the handle's own thickness.
        screen.splitter->moveSplitter(pane == 0 ? 60 : screen.splitter->height() - 60, handle);
        QVERIFY(managed->height() > 0);
        QCOMPARE(screen.spoiler->getWidgetVisibility(), UserSettings::Expanded);

        // The handle that does not border the managed pane changes nothing.
        screen.spoiler->setWidgetVisibility(UserSettings::Collapsed, false);
        // The managed pane still has a height above 0 here, so a recalculation triggered by this
        // handle would wrongly turn Collapsed back into Expanded.
        screen.splitter->moveSplitter(screen.splitter->height() / 2, otherHandle);
        QCOMPARE(screen.spoiler->getWidgetVisibility(), UserSettings::Collapsed);
    }
}

void tst_Spoiler::misuseWithoutMainWidget()
{
    Spoiler spoiler(nullptr);
    // The expected warning must be registered before the call that emits it. Its text has to match
    // exactly, and the test fails if the message never comes.
    QTest::ignoreMessage(QtWarningMsg, "Spoiler::setInSpoiler() is called while main widget is NULL");
    spoiler.setInSpoiler(true);
    QTest::ignoreMessage(QtWarningMsg, "Spoiler::isInSpoiler() is called while main widget is NULL");
    QVERIFY(!spoiler.isInSpoiler());
    // A plain section only stores its visibility.
    spoiler.setWidgetVisibility(UserSettings::Collapsed, true);
    QCOMPARE(spoiler.getWidgetVisibility(), UserSettings::Collapsed);
}

// The generated moc file is included below because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(tst_Spoiler)
#include "tst_spoiler.moc"
