/*
 * Checks where a PopupFrame is placed and when it shows, using real top-level windows on the
 * primary screen. The placement tests build an AnchorWindow, wait until it is exposed, call
 * toggleVisibilityBelowWidget with its button and read back the popup's position and visibility.
 * Expected positions at the screen edges are derived from the live screen geometry.
 */
#include "PopupFrame.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

namespace
{
// A window holding the anchor button, placed at a global position.
struct AnchorWindow
{
    AnchorWindow(int x, int anchorWidth)
    {
        // Without a frame the geometry is the window's own place on screen, so the button's left
        // edge lies at global x + 10.
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(x, 100, anchorWidth + 20, 60);
        button.setParent(&window);
        button.setGeometry(10, 15, anchorWidth, 30);
        window.show();
    }
    QWidget window;
    // Declared after window so that it is destroyed first and leaves the window's child list;
    // otherwise the window's destructor would delete a member.
    QPushButton button;
};
} // namespace

// The popup panels that open below a button.
class tst_PopupFrame : public QObject
{
    Q_OBJECT

private slots:
    void frame();
    void opensBelowAndToggles_data();
    void opensBelowAndToggles();
    void hiddenOrMissingAnchor();
    void preferredWidthOfNewPopup();
};

void tst_PopupFrame::frame()
{
    PopupFrame popup(nullptr);
    QVERIFY(popup.windowFlags().testFlag(Qt::Popup));
    QVERIFY(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(popup.frameShape(), QFrame::Box);
    QCOMPARE(popup.frameShadow(), QFrame::Raised);
}

void tst_PopupFrame::opensBelowAndToggles_data()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTest::addColumn<int>("windowX");
    QTest::addColumn<int>("expectedX");  // -1: the anchor's own left edge

    QTest::newRow("inside the screen") << screen.left() + 100 << -1;
    QTest::newRow("left of the screen") << screen.left() - 60 << screen.left();
    // The button starts at right - 90, so a popup 150 wide would cross the edge. Moved to right -
    // 150 it covers the columns up to right - 1, because QRect::right() is itself the last column.
    QTest::newRow("near the right edge") << screen.right() - 100 << screen.right() - 150;
}

void tst_PopupFrame::opensBelowAndToggles()
{
    QFETCH(int, windowX);
    QFETCH(int, expectedX);

    AnchorWindow anchor(windowX, 80);
    QVERIFY(QTest::qWaitForWindowExposed(&anchor.window, 30000));
    PopupFrame popup(&anchor.window);
    popup.resize(150, 40);

    popup.toggleVisibilityBelowWidget(&anchor.button);
    QVERIFY(popup.isVisible());
    // The popup's top-left corner lies on the anchor's last pixel row.
    const QPoint anchorCorner = anchor.button.mapToGlobal(QPoint(0, anchor.button.height() - 1));
    QCOMPARE(popup.pos(), QPoint(expectedX < 0 ? anchorCorner.x() : expectedX, anchorCorner.y()));

    popup.toggleVisibilityBelowWidget(&anchor.button);
    QVERIFY(!popup.isVisible());
    popup.toggleVisibilityBelowWidget(&anchor.button);
    QVERIFY(popup.isVisible());
}

void tst_PopupFrame::hiddenOrMissingAnchor()
{
    AnchorWindow anchor(100, 80);
    QVERIFY(QTest::qWaitForWindowExposed(&anchor.window, 30000));
    PopupFrame popup(&anchor.window);
    popup.resize(150, 40);

    popup.toggleVisibilityBelowWidget(nullptr);
    QVERIFY(!popup.isVisible());

    popup.toggleVisibilityBelowWidget(&anchor.button);
    QVERIFY(popup.isVisible());
    anchor.button.hide();
    // A hidden anchor closes an open popup and never opens one.
    popup.toggleVisibilityBelowWidget(&anchor.button);
    QVERIFY(!popup.isVisible());
    // The repeated call shows that a hidden anchor keeps the popup closed, where a plain toggle
    // would reopen it.
    popup.toggleVisibilityBelowWidget(&anchor.button);
    QVERIFY(!popup.isVisible());
    popup.toggleVisibilityBelowWidget(nullptr);
    QVERIFY(!popup.isVisible());
}

void tst_PopupFrame::preferredWidthOfNewPopup()
{
    // A popup that was never resized is placed with the width it gets when shown.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    AnchorWindow anchor(screen.right() - 100, 80);
    QVERIFY(QTest::qWaitForWindowExposed(&anchor.window, 30000));
    PopupFrame popup(&anchor.window);
    auto* layout = new QVBoxLayout(&popup);
    auto* content = new QWidget(&popup);
    // From a button at right - 90, content 150 wide makes the popup cross the right edge, so its x
    // depends on its width. Placing it with any width other than the final one would fail the last
    // check.
    content->setFixedSize(150, 20);
    layout->addWidget(content);

    popup.toggleVisibilityBelowWidget(&anchor.button);
    QVERIFY(popup.isVisible());
    QCOMPARE(popup.width(), popup.sizeHint().width());
    QCOMPARE(popup.x(), screen.right() - popup.width());
}

QTEST_MAIN(tst_PopupFrame)
#include "tst_popupframe.moc"
