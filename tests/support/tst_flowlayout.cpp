/*
 * Checks where FlowLayout places its items, first through setGeometry() without showing a window
 * and then in a visible widget that shrinks. Further tests cover where the spacing comes from when
 * none is given, and the sizes and item handling that QLayout demands. The expected positions are
 * plain sums of margins, item sizes and spacings.
 */
#include "FlowLayout.h"

#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QtTest>

// The layout that places its items in rows and wraps at the width.
class tst_FlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void wrapsAtWidth_data();
    void wrapsAtWidth();
    void wrapsWhenResized();
    void spacingFromSurroundings();
    void sizesAndItems();
};

void tst_FlowLayout::wrapsAtWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QSize> >("sizes");
    QTest::addColumn<QList<QPoint> >("positions");
    QTest::addColumn<int>("height");

    // All three fit from a width of 5 + 50 + 10 + 50 + 10 + 50 + 5 = 180. At 179 the third wraps
    // to y = 5 + 20 + 4 = 29, and the height grows to 29 + 20 + 5 = 54.
    const QList<QSize> three{{50, 20}, {50, 20}, {50, 20}};
    // Margin 5, horizontal spacing 10, vertical spacing 4.
    QTest::newRow("one row") << 200 << three << QList<QPoint>{{5, 5}, {65, 5}, {125, 5}} << 30;
    QTest::newRow("last item ends on the right edge") << 180 << three << QList<QPoint>{{5, 5}, {65, 5}, {125, 5}}
                                                      << 30;
    QTest::newRow("one pixel short") << 179 << three << QList<QPoint>{{5, 5}, {65, 5}, {5, 29}} << 54;
    // Narrower than even one item with its margins, yet each row still takes one: 3 * 20 + 2 * 4 +
    // 2 * 5 = 78.
    QTest::newRow("too narrow for any two") << 40 << three << QList<QPoint>{{5, 5}, {5, 29}, {5, 53}} << 78;
    // The second item makes the first row 30 high, so the third starts at 5 + 30 + 4 = 39 and the
    // total is 39 + 20 + 5 = 64.
    QTest::newRow("rows as high as their highest item")
        << 130 << QList<QSize>{{50, 10}, {50, 30}, {50, 20}} << QList<QPoint>{{5, 5}, {65, 5}, {5, 39}} << 64;
}

void tst_FlowLayout::wrapsAtWidth()
{
    QFETCH(int, width);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<QPoint>, positions);
    QFETCH(int, height);

    QWidget container;
    // Without a parent the layout is not installed on the container and moves items only when
    // setGeometry() is called.
    auto* layout = new FlowLayout(nullptr, 5, 10, 4);
    QList<QWidget*> widgets;
    for (const QSize& size : sizes) {
        auto* widget = new QWidget(&container);
        widget->setFixedSize(size);
        layout->addWidget(widget);
        widgets << widget;
    }
    // The height is asked before anything is placed, so the calculation must agree with the
    // placement that follows.
    QCOMPARE(layout->heightForWidth(width), height);
    layout->setGeometry(QRect(0, 0, width, height));
    for (int i = 0; i < widgets.size(); ++i) {
        // Items keep their preferred size even where they do not fit.
        QCOMPARE(widgets.at(i)->geometry(), QRect(positions.at(i), sizes.at(i)));
    }
    // No widget owns this layout, so it is deleted by hand; the widgets belong to the container.
    delete layout;
}

void tst_FlowLayout::wrapsWhenResized()
{
    QWidget container;
    auto* layout = new FlowLayout(&container, 0, 0, 0);
    QList<QPushButton*> buttons;
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QStringLiteral("B%1").arg(i), &container);
        button->setFixedSize(60, 25);
        layout->addWidget(button);
        buttons << button;
    }
    // Four buttons of 60 fill 240 exactly, which still counts as one row.
    container.resize(240, 100);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container, 30000));
    // Carries out the pending layout now instead of waiting for the event loop.
    layout->activate();
    QCOMPARE(buttons.at(3)->pos(), QPoint(180, 0));

    // Two buttons take 120 of the 130 pixels and a third would need 180, so the rows split two and
    // two, 25 high each.
    container.resize(130, 100);
    layout->activate();
    QCOMPARE(buttons.at(1)->pos(), QPoint(60, 0));
    QCOMPARE(buttons.at(2)->pos(), QPoint(0, 25));
    QCOMPARE(buttons.at(3)->pos(), QPoint(60, 25));
    QCOMPARE(layout->heightForWidth(130), 50);
}

void tst_FlowLayout::spacingFromSurroundings()
{
    // No parent: -1, and each item's widget style gives the spacing.
    QWidget holder;
    FlowLayout loose(0, -1, -1);
    QCOMPARE(loose.horizontalSpacing(), -1);
    QCOMPARE(loose.verticalSpacing(), -1);
    auto* first = new QWidget(&holder);
    auto* second = new QWidget(&holder);
    first->setFixedSize(30, 10);
    second->setFixedSize(30, 10);
    loose.addWidget(first);
    loose.addWidget(second);
    // A spacer has no widget whose style could be asked, so this item shows that the layout copes
    // with that.
    loose.addItem(new QSpacerItem(5, 5));
    const int styleSpacing =
        second->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    loose.setGeometry(QRect(0, 0, 500, 50));
    QCOMPARE(second->x(), 30 + styleSpacing);

    // A parent widget gives its style's metric, a parent layout its spacing.
    QWidget parent;
    FlowLayout* inWidget = new FlowLayout(&parent, 0, -1, -1);
    QCOMPARE(inWidget->horizontalSpacing(), parent.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &parent));
    QCOMPARE(inWidget->verticalSpacing(), parent.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &parent));

    QWidget outerHolder;
    auto* outer = new QVBoxLayout(&outerHolder);
    outer->setSpacing(7);
    // Only the horizontal spacing is left open and taken from the outer layout; the given 3 stays.
    auto* nested = new FlowLayout(0, -1, 3);
    outer->addLayout(nested);
    QCOMPARE(nested->horizontalSpacing(), 7);
    QCOMPARE(nested->verticalSpacing(), 3);
}

void tst_FlowLayout::sizesAndItems()
{
    FlowLayout empty(6, 2, 2);
    QCOMPARE(empty.heightForWidth(100), 12);
    // This is what both margins, 12 in all, give when added to the -1 of a default QSize.
    QCOMPARE(empty.minimumSize(), QSize(11, 11));
    QCOMPARE(empty.count(), 0);
    QVERIFY(!empty.itemAt(0));
    QVERIFY(!empty.takeAt(0));
    QVERIFY(!empty.takeAt(-1));
    QVERIFY(empty.hasHeightForWidth());
    QCOMPARE(empty.expandingDirections(), Qt::Orientations());

    // The largest minimum width and height, each on its own, plus the margins.
    FlowLayout layout(2, 0, 0);
    // The width of 40 comes from the first item and the height of 30 from the second; margins of 2
    // on each side make 44 by 34.
    layout.addItem(new QSpacerItem(40, 5, QSizePolicy::Minimum, QSizePolicy::Minimum));
    layout.addItem(new QSpacerItem(10, 30, QSizePolicy::Minimum, QSizePolicy::Minimum));
    layout.addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Minimum));
    QCOMPARE(layout.minimumSize(), QSize(44, 34));
    QCOMPARE(layout.sizeHint(), layout.minimumSize());

    QCOMPARE(layout.count(), 3);
    // takeAt() hands the item over to the caller, who must delete it. The item behind it moves up
    // to index 1.
    QLayoutItem* taken = layout.takeAt(1);
    QCOMPARE(taken->sizeHint(), QSize(10, 30));
    delete taken;
    QCOMPARE(layout.count(), 2);
    QCOMPARE(layout.itemAt(1)->sizeHint(), QSize(20, 20));
}

QTEST_MAIN(tst_FlowLayout)
#include "tst_flowlayout.moc"
