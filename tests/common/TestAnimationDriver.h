#ifndef TESTANIMATIONDRIVER_H
#define TESTANIMATIONDRIVER_H

#include <QAbstractAnimation>
#include <QBasicTimer>

// Drives Qt's animations in a test program as Qt's own driver does, a step every 16 ms,
// and tells whether any animation runs. An animation can outlive its widget: the fade
// of a line edit's clear button has no parent, and when the field goes during the fade
// it stops at its next step and deletes itself from the event loop. A program that
// ends right after such a field went would end with it alive; tests let animations
// run out after widgets went.
class TestAnimationDriver : public QAnimationDriver
{
public:
    // The driver of the program, installed on first use (it needs the application).
    static TestAnimationDriver* instance();
    // Runs the event loop until no animation runs any more and the stopped ones have
    // deleted themselves; false after the time-out.
    static bool runOut(int timeoutMs = 30000);

protected:
    void start() override;
    void stop() override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit TestAnimationDriver(QObject* parent);

    QBasicTimer m_timer;
};

#endif // TESTANIMATIONDRIVER_H
