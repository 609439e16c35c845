#include "ConnectionMapWidget.h"

#include "../core/LogCapture.h"
#include "EmptyPluginProject.h"

#include "AlarmsProxyModel.h"
#include "ProxyModelConfiguration.h"
#include "Sim.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {
QString systemName(int number)
{
    return QStringLiteral("S%1").arg(number, 2, 10, QLatin1Char('0'));
}
}

// The layout of the status strip's squares, hits, tooltips and keys. The system
// monitor only grows, so the functions run in order on 5 systems growing to 46,
// named S01, S02, … in number order.
class tst_ConnectionMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rowsOfSquares_data();
    void rowsOfSquares();
    void clicksHitSquaresWithTheirBorder();
    void tooltipsShowTheNameInsideTheBorder();
    void keypadEnterActivates();
    void focusDarkensTheFrames();
    void squaresWithoutArea();

private:
    void growTo(int count)
    {
        QList<unsigned int> numbers;
        for (int number = 1; number <= count; ++number) {
            QVERIFY(sim::addSystem(number, systemName(number)));
            numbers << number;
        }
        QVERIFY(sim::setConnectedSystems(numbers));
        QVERIFY(sim::waitForIdle());
    }
    // The name activated by a left press at the point; "<none>" when nothing was emitted.
    QString pressAt(const QPoint& point, Qt::MouseButton button = Qt::LeftButton)
    {
        QSignalSpy activated(m_strip, &ConnectionMapWidget::activated);
        QTest::mousePress(m_strip, button, Qt::NoModifier, point);
        QTest::mouseRelease(m_strip, button, Qt::NoModifier, point);
        return activated.isEmpty() ? QStringLiteral("<none>") : activated.first().first().toString();
    }
    // The tooltip shown for the point, "<hidden>" when none is shown.
    QString tooltipAt(const QPoint& point)
    {
        // Hiding through QToolTip takes a while: hide the last tip at once.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("QTipLabel"))
                window->hide();
        }
        QHelpEvent help(QEvent::ToolTip, point, m_strip->mapToGlobal(point));
        QApplication::sendEvent(m_strip, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QStringLiteral("<hidden>");
    }

    LogCapture m_log;
    EmptyPluginProject m_project;
    std::unique_ptr<AlarmsProxyModel> m_proxy;
    QWidget m_window;
    ConnectionMapWidget* m_strip = nullptr;
};

void tst_ConnectionMap::initTestCase()
{
    sim::reset();
    QVERIFY(m_project.install());
    growTo(5);
    m_proxy.reset(new AlarmsProxyModel(ProxyModelConfiguration(&m_log), nullptr));
    m_window.resize(400, 120);
    m_strip = new ConnectionMapWidget(&m_window);
    m_strip->setGeometry(0, 0, 300, 21);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window, 30000));
    m_strip->setProxyModel(m_proxy.get());
}

void tst_ConnectionMap::cleanupTestCase()
{
    delete m_strip;
    m_proxy.reset();
    QVERIFY(sim::waitForIdle());
}

void tst_ConnectionMap::rowsOfSquares_data()
{
    QTest::addColumn<int>("systems");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perRow");

    // In growing order.
    QTest::newRow("5") << 5 << 1 << 5;
    QTest::newRow("6") << 6 << 2 << 3;
    QTest::newRow("20") << 20 << 2 << 10;
    QTest::newRow("21") << 21 << 3 << 7;
    QTest::newRow("45") << 45 << 3 << 15;
    QTest::newRow("46") << 46 << 4 << 12;
}

void tst_ConnectionMap::rowsOfSquares()
{
    QFETCH(int, systems);
    QFETCH(int, rows);
    QFETCH(int, perRow);

    growTo(systems);
    QCOMPARE(m_strip->findNumberOfRows(QSize()), rows);
    // Squares of 20 pixels: the height less one pixel is shared by the rows.
    m_strip->resize(300, rows * 20 + 1);
    QCOMPARE(m_strip->sizeHint(), QSize(perRow * 20 + 1, rows * 20 + 1));
    QCOMPARE(m_strip->minimumSizeHint(), m_strip->sizeHint());

    // The squares follow each other row by row in name order.
    for (int index : {0, perRow - 1, perRow, systems - 1}) {
        if (index >= systems)
            continue;
        const QPoint center(10 + 20 * (index % perRow), 10 + 20 * (index / perRow));
        QCOMPARE(pressAt(center), systemName(index + 1));
    }
    // Right of the last column nothing is hit.
    QCOMPARE(pressAt(QPoint(perRow * 20 + 5, 5)), QString());
    if (systems % perRow) {
        const int last = systems - 1;
        QCOMPARE(pressAt(QPoint(10 + 20 * (last % perRow + 1), 10 + 20 * (last / perRow))), QString());
    }
    // A strip taller than its squares asks for its own height.
    m_strip->resize(300, rows * 20 + 11);
    QCOMPARE(m_strip->sizeHint().height(), rows * 20 + 11);
}

void tst_ConnectionMap::clicksHitSquaresWithTheirBorder()
{
    m_strip->resize(300, 81);
    // The first square spans 0..19 in both directions, the second 20..39.
    QCOMPARE(pressAt(QPoint(19, 5)), systemName(1));
    QCOMPARE(pressAt(QPoint(20, 5)), systemName(2));
    // (0, 0) would be the centre for QTest: take the pixel below it.
    QCOMPARE(pressAt(QPoint(0, 1)), systemName(1));
    QCOMPARE(pressAt(QPoint(10, 10), Qt::RightButton), QStringLiteral("<none>"));
    QCOMPARE(pressAt(QPoint(10, 10), Qt::MiddleButton), QStringLiteral("<none>"));
}

void tst_ConnectionMap::tooltipsShowTheNameInsideTheBorder()
{
    m_strip->resize(300, 81);
    QCOMPARE(tooltipAt(QPoint(25, 10)), systemName(2));
    QCOMPARE(tooltipAt(QPoint(19, 10)), QStringLiteral("<hidden>"));
    QCOMPARE(tooltipAt(QPoint(10, 30)), systemName(13));
    QCOMPARE(tooltipAt(QPoint(290, 10)), QStringLiteral("<hidden>"));
}

void tst_ConnectionMap::keypadEnterActivates()
{
    QSignalSpy activated(m_strip, &ConnectionMapWidget::activated);
    // Without the focus no key acts.
    m_strip->clearFocus();
    QVERIFY(!m_strip->hasFocus());
    QTest::keyClick(m_strip, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(activated.count(), 0);

    m_window.activateWindow();
    m_strip->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&m_window, 30000));
    QTRY_VERIFY_WITH_TIMEOUT(m_strip->hasFocus(), 30000);
    QTest::keyClick(m_strip, Qt::Key_Return);
    QTest::keyClick(m_strip, Qt::Key_Space);
    QCOMPARE(activated.count(), 0);
    QTest::keyClick(m_strip, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toString(), QString());
}

void tst_ConnectionMap::focusDarkensTheFrames()
{
    m_strip->resize(300, 81);
    m_window.activateWindow();
    m_strip->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(m_strip->hasFocus(), 30000);
    QCOMPARE(m_strip->grab().toImage().pixelColor(0, 0), QColor(0, 0, 0));
    // Every system is connected and unused: yellow.
    QCOMPARE(m_strip->grab().toImage().pixelColor(10, 10), QColor(255, 255, 0));
    m_strip->clearFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!m_strip->hasFocus(), 30000);
    QCOMPARE(m_strip->grab().toImage().pixelColor(0, 0), QColor(128, 128, 128));
}

void tst_ConnectionMap::squaresWithoutArea()
{
    for (int height : {1, 0}) {
        m_strip->resize(300, height);
        QCOMPARE(pressAt(QPoint(0, 0)), QString());
        QCOMPARE(m_strip->sizeHint(), QSize(16, 16));
    }
}

QTEST_MAIN(tst_ConnectionMap)
#include "tst_connectionmap.moc"
