#ifndef METHODCALLSTEST_H
#define METHODCALLSTEST_H

#include "ScreenFixture.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The calls of some groups of the method catalogue, made through invokeMethod of the
// loaded plug-in as a panel script makes them, each on a screen of its own: results
// and error texts for valid arguments, wrong counts and wrong types. A test program
// derives from it and names its groups; its own test functions find a new screen in
// m_screen.
class MethodCallsTest : public QObject
{
    Q_OBJECT

public:
    explicit MethodCallsTest(const QStringList& groups);
    ~MethodCallsTest() override;

    // Sets the basic configuration (none when empty) and waits for its alarms.
    static bool configure(ScreenFixture& screen, const QString& config);

protected:
    std::unique_ptr<ScreenFixture> m_screen;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void calls_data();
    void calls();

private:
    QStringList m_groups;
};

#endif // METHODCALLSTEST_H
