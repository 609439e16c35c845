/*
 * Steps Qt's animations from a timer that runs between start() and stop(), which the animation
 * system calls when animations begin and when none is left. runOut() relies on that running state
 * to wait for their end.
 */
#include "TestAnimationDriver.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimerEvent>

namespace {
// Qt's own step.
const int stepMs = 16;
}

TestAnimationDriver::TestAnimationDriver(QObject* parent) : QAnimationDriver(parent) {}

TestAnimationDriver* TestAnimationDriver::instance()
{
    // Becomes null when the application that owns the driver is destroyed, so a later application
    // gets a new one.
    static QPointer<TestAnimationDriver> driver;
    if (!driver && QCoreApplication::instance()) {
        driver = new TestAnimationDriver(QCoreApplication::instance());
        driver->install();
    }
    return driver;
}

bool TestAnimationDriver::runOut(int timeoutMs)
{
    TestAnimationDriver* driver = instance();
    if (!driver)
        return true;
    // Animations started just now reach the driver from the event loop, in two queued
    // steps: let those happen first.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents();
    const bool stopped = QTest::qWaitFor([driver] { return !driver->isRunning(); }, timeoutMs);
    // Deferred deletes can still be pending after the wait, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return stopped;
}

void TestAnimationDriver::start()
{
    QAnimationDriver::start();
    m_timer.start(stepMs, Qt::PreciseTimer, this);
}

void TestAnimationDriver::stop()
{
    m_timer.stop();
    QAnimationDriver::stop();
}

void TestAnimationDriver::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        advance();
    else
        QAnimationDriver::timerEvent(event);
}
