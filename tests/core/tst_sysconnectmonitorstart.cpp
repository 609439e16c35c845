#include "SysConnectMonitor.h"

#include "LogCapture.h"
#include "Sim.h"

#include <QSignalSpy>
#include <QtTest>

// Start-up of the connection monitor when the distribution manager's list cannot be
// subscribed: the monitor then follows connection events only.
class SysConnectMonitorStartTest : public QObject
{
    Q_OBJECT

private slots:
    void failedSubscription();
};

void SysConnectMonitorStartTest::failedSubscription()
{
    sim::reset();
    QVERIFY(sim::addSystem(4, QStringLiteral("Own"), true));
    QVERIFY(sim::addSystem(8, QStringLiteral("Far")));
    LogCapture log;
    SysConnectMonitor* monitor = SysConnectMonitor::getInstance(&log);
    // The debug messages of the log settings' calculation are not looked at.
    QCOMPARE(log.messages().filter(QRegularExpression(QStringLiteral("^[1-3]\\|"))),
             (QStringList{"1|buildInitialSystems: got 2 systems, initial system list contains 2",
                          "3|connectToSystemList: Failed to get DP identifier for "
                          "Own:_DistManager.State.SystemNums:_online.._value"}));
    QCOMPARE(monitor->m_systems.size(), 2);
    QVERIFY(monitor->m_systems.value(4).isThisSystem);
    QVERIFY(monitor->m_systems.value(4).connected);
    QVERIFY(!monitor->m_systems.value(8).connected);
    QCOMPARE(sim::requestCount(), 0);

    QSignalSpy changed(monitor, &SysConnectMonitor::systemListChanged);
    QVariantMap data;
    data.insert(QStringLiteral("reason"), QStringLiteral("connected"));
    data.insert(QStringLiteral("systemName"), QStringLiteral("New"));
    data.insert(QStringLiteral("system"), 9);
    monitor->processSysConnectDist(data);
    QCOMPARE(changed.count(), 1);
    QVERIFY(monitor->isSystemKnown(QStringLiteral("New")));

    // A consumer that goes unregisters; a second registration is ignored.
    LogCapture other;
    QCOMPARE(SysConnectMonitor::getInstance(&other), monitor);
    QCOMPARE(SysConnectMonitor::getInstance(&other), monitor);
    SysConnectMonitor::removeConsumer(&other);
}

QTEST_GUILESS_MAIN(SysConnectMonitorStartTest)
#include "tst_sysconnectmonitorstart.moc"
