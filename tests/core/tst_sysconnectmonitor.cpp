#include "SysConnectMonitor.h"

#include "DynVar.h"
#include "IntegerVar.h"
#include "LogCapture.h"
#include "UIntegerVar.h"
#include "Sim.h"

#include <QSignalSpy>
#include <QtTest>
#include <QElapsedTimer>

// The record of connected systems. The monitor is a process-wide singleton, so the
// test functions run as one story, in order, on one system layout: systems 1 "A"
// (this one), 2 "B", 3 "C" and 5 without a name.
class SysConnectMonitorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startUp();
    void listValues();
    void knownNames();
    void eventAboutOneSystemLeavesTheOthers();
    void reconnectionIsConfirmedAfterTheDelay();
    void repeatedConnectedEventRestartsTheDelay();
    void delayOfSystemShownConnectedIsAnnounced();
    void disconnection();
    void connectedEventForUnknownSystem();
    void malformedEventsChangeNothing();
    void allDisconnected();
    void listValueForNumberWithoutName();
    void answerAndGroupErrors();

private:
    QString connectedState() const;
    void listValue(const QList<unsigned int>& numbers);
    void event(const QString& reason, const QString& name, unsigned int system);

    LogCapture m_log;
    SysConnectMonitor* m_monitor = nullptr;
    QSignalSpy* m_changed = nullptr;
};

// "name:connected" of every known system, by number, "*" after this system's entry.
QString SysConnectMonitorTest::connectedState() const
{
    QStringList parts;
    for (const SystemInfo& system : m_monitor->m_systems)
        parts << QStringLiteral("%1%2%3%4")
                     .arg(system.id)
                     .arg(system.name.isEmpty() ? QString() : QLatin1Char('=') + system.name)
                     .arg(system.connected ? QStringLiteral("+") : QStringLiteral("-"))
                     .arg(system.isThisSystem ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char(' '));
}

void SysConnectMonitorTest::listValue(const QList<unsigned int>& numbers)
{
    QVERIFY(sim::setConnectedSystems(numbers));
    QVERIFY(sim::waitForIdle());
}

void SysConnectMonitorTest::event(const QString& reason, const QString& name, unsigned int system)
{
    QVariantMap data;
    data.insert(QStringLiteral("reason"), reason);
    data.insert(QStringLiteral("systemName"), name);
    data.insert(QStringLiteral("system"), system);
    m_monitor->processSysConnectDist(data);
}

void SysConnectMonitorTest::initTestCase()
{
    sim::reset();
    QVERIFY(sim::addSystem(1, QStringLiteral("A"), true));
    QVERIFY(sim::addSystem(2, QStringLiteral("B")));
    QVERIFY(sim::addSystem(3, QStringLiteral("C")));
    QVERIFY(sim::addSystem(5, QString()));
    QVERIFY(sim::setConnectedSystems({1}));
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    QCOMPARE(SysConnectMonitor::getInstance(&m_log), m_monitor);
    m_monitor->setReconnectDelay(300);
    m_changed = new QSignalSpy(m_monitor, &SysConnectMonitor::systemListChanged);
}

void SysConnectMonitorTest::init()
{
    m_changed->clear();
    m_log.clear();
}

void SysConnectMonitorTest::startUp()
{
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C-"));
    // The first answer of the subscription holds the list [1]: nothing changes.
    QVERIFY(sim::waitForIdle());
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C-"));
    QCOMPARE(m_changed->count(), 0);
    QCOMPARE(sim::subscriptionCount(), 1);
}

void SysConnectMonitorTest::listValues()
{
    listValue({1, 2});
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C-"));
    QCOMPARE(m_changed->count(), 1);
    listValue({2, 1});
    QCOMPARE(m_changed->count(), 1);
    listValue({1, 2, 3});
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C+"));
    QCOMPARE(m_changed->count(), 2);
    // A value that is no list of unsigned numbers is ignored.
    DynVar wrong(INTEGER_VAR);
    wrong.append(new IntegerVar(1));
    m_monitor->processSystemListData(&wrong);
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C+"));
    QCOMPARE(m_log.messages(), QStringList());
}

void SysConnectMonitorTest::knownNames()
{
    QVERIFY(m_monitor->isSystemKnown(QStringLiteral("B")));
    QVERIFY(!m_monitor->isSystemKnown(QStringLiteral("b")));
    QVERIFY(!m_monitor->isSystemKnown(QString()));
    QCOMPARE(m_monitor->getThisSystemName().toQString(), QStringLiteral("A"));
}

void SysConnectMonitorTest::eventAboutOneSystemLeavesTheOthers()
{
    event(QStringLiteral("disconnected"), QStringLiteral("C"), 3);
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C-"));
    event(QStringLiteral("connected"), QStringLiteral("C"), 3);
    // C is shown connected at once and B stays connected.
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C+"));
    QCOMPARE(m_changed->count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_log.messages().contains(QStringLiteral("1|reconnectSystem: System 'C' reconnection successful.")), 30000);
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C+"));
    // No list value came within the delay: the record stays, but its end is told, so
    // that a listener waiting for it connects the system.
    QCOMPARE(m_changed->count(), 3);
}

void SysConnectMonitorTest::reconnectionIsConfirmedAfterTheDelay()
{
    // A delay that a busy machine does not pass while the list values below arrive.
    const int delay = 2000;
    m_monitor->setReconnectDelay(delay);
    QElapsedTimer sinceEvent;
    sinceEvent.start();
    event(QStringLiteral("connected"), QStringLiteral("B"), 2);
    QCOMPARE(m_log.messages(), QStringList{"1|setupReconnection: System 'B' setup for reconnection."});
    // A list value within the delay shows B not connected, even when it holds B.
    listValue({1, 3});
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C+"));
    listValue({1, 2, 3});
    const QString withinDelay = connectedState();
    if (sinceEvent.elapsed() < delay)
        QCOMPARE(withinDelay, QStringLiteral("1=A+* 2=B- 3=C+"));
    QTRY_COMPARE_WITH_TIMEOUT(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C+"), 30000);
    QCOMPARE(m_log.messages().last(), QStringLiteral("1|reconnectSystem: System 'B' reconnection successful."));
    // The timer was released from inside its own time-out; the next list value counts again.
    listValue({1, 3});
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C+"));
    listValue({1, 2, 3});
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C+"));
    m_monitor->setReconnectDelay(300);
}

void SysConnectMonitorTest::repeatedConnectedEventRestartsTheDelay()
{
    // A longer delay than the other tests use, so that a busy machine cannot blur the
    // gap between the two reports' deadlines.
    m_monitor->setReconnectDelay(4000);
    event(QStringLiteral("connected"), QStringLiteral("B"), 2);
    QTest::qWait(1000);
    event(QStringLiteral("connected"), QStringLiteral("B"), 2);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    listValue({1, 3});
    QTest::qWait(3300);
    // The first report's delay has passed, the second's has not.
    if (sinceSecond.elapsed() < 3900)
        QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C+"));
    QTRY_COMPARE_WITH_TIMEOUT(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C+"), 30000);
    QCOMPARE(m_log.messages().count(QStringLiteral("1|reconnectSystem: System 'B' reconnection successful.")), 1);
    m_monitor->setReconnectDelay(300);
}

void SysConnectMonitorTest::delayOfSystemShownConnectedIsAnnounced()
{
    // The list of connected systems says B is back before B's own event does: the delay
    // that the event begins is announced all the same, and counts as a change of B.
    listValue({1, 2});
    const int changed = m_changed->count();
    const quint32 changes = m_monitor->getChangeCount(QStringLiteral("B"));
    event(QStringLiteral("connected"), QStringLiteral("B"), 2);
    QVERIFY(m_monitor->isReconnectPending(2));
    QCOMPARE(m_changed->count(), changed + 1);
    QCOMPARE(m_monitor->getChangeCount(QStringLiteral("B")), changes);
    // Lost and back: two changes.
    event(QStringLiteral("disconnected"), QStringLiteral("B"), 2);
    event(QStringLiteral("connected"), QStringLiteral("B"), 2);
    QCOMPARE(m_monitor->getChangeCount(QStringLiteral("B")), changes + 2);
    QTRY_VERIFY_WITH_TIMEOUT(!m_monitor->isReconnectPending(2), 30000);
    // The systems as the tests after this one find them.
    listValue({1, 2, 3});
}

void SysConnectMonitorTest::disconnection()
{
    event(QStringLiteral("connected"), QStringLiteral("B"), 2);
    event(QStringLiteral("disconnected"), QStringLiteral("B"), 2);
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C+"));
    QTest::qWait(450);
    // The confirmation was cancelled quietly.
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C+"));
    QCOMPARE(m_log.messages(), QStringList{"1|setupReconnection: System 'B' setup for reconnection."});

    event(QStringLiteral("disconnected"), QStringLiteral("C"), 3);
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C-"));
    QCOMPARE(m_log.messages().last(),
             QStringLiteral("3|processConnectedDisconnected: System 'C' disconnected unexpectedly."));
    listValue({1, 2, 3});
}

void SysConnectMonitorTest::connectedEventForUnknownSystem()
{
    event(QStringLiteral("connected"), QStringLiteral("G"), 7);
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C+ 7=G+"));
    QCOMPARE(m_changed->count(), 1);
    QCOMPARE(m_log.messages(), QStringList());
    QVERIFY(m_monitor->isSystemKnown(QStringLiteral("G")));
}

void SysConnectMonitorTest::malformedEventsChangeNothing()
{
    const QString before = connectedState();
    QVariantMap noSystem;
    noSystem.insert(QStringLiteral("reason"), QStringLiteral("connected"));
    noSystem.insert(QStringLiteral("systemName"), QStringLiteral("B"));
    m_monitor->processSysConnectDist(noSystem);
    QVariantMap noName;
    noName.insert(QStringLiteral("reason"), QStringLiteral("disconnected"));
    noName.insert(QStringLiteral("system"), 2);
    m_monitor->processSysConnectDist(noName);
    m_monitor->processSysConnectDist(QVariantMap());
    event(QStringLiteral("bogus"), QStringLiteral("B"), 2);
    QCOMPARE(connectedState(), before);
    QCOMPARE(m_changed->count(), 0);
    QCOMPARE(m_log.messages(),
             (QStringList{"2|processConnectedDisconnected: callback data for sysConnect does not contain system",
                          "2|processConnectedDisconnected: callback data for sysConnect does not contain systemName",
                          "2|processSysConnectDist: callback data for sysConnect does not contain reason",
                          "3|processSysConnectDist: unexpected reason 'bogus' in callback data for sysConnect()"}));
    QVERIFY(!m_monitor->processConnectedDisconnected(QStringLiteral("bogus"), {{"systemName", "B"}, {"system", 2}}));
    QCOMPARE(m_log.messages().last(),
             QStringLiteral("3|processConnectedDisconnected: error in SysConnectMonitor::processConnectedDisconnected(): "
                            "unexpected reason 'bogus'"));
}

void SysConnectMonitorTest::allDisconnected()
{
    QSignalSpy all(m_monitor, &SysConnectMonitor::allDisconnected);
    QVariantMap data;
    data.insert(QStringLiteral("reason"), QStringLiteral("allDisconnected"));
    m_monitor->processSysConnectDist(data);
    QCOMPARE(all.count(), 1);
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C- 7=G-"));
    QCOMPARE(m_changed->count(), 1);
}

void SysConnectMonitorTest::listValueForNumberWithoutName()
{
    listValue({1, 5, 9});
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B- 3=C- 5- 7=G- 9-"));
    QCOMPARE(m_log.messages(),
             (QStringList{"3|processSystemListData: Failed to get system name for ID 5",
                          "3|processSystemListData: Failed to get system name for ID 9"}));
    QVERIFY(!m_monitor->isSystemKnown(QString()));
}

void SysConnectMonitorTest::answerAndGroupErrors()
{
    DpHLGroup failed;
    failed.setError(ErrClass(5, "broken"));
    m_monitor->hotLinkCallBack(failed);
    QCOMPARE(m_changed->count(), 0);

    DpMsgAnswer answer;
    AnswerGroup* errorGroup = new AnswerGroup;
    errorGroup->setError(ErrClass(6, "lost"));
    answer.appendGroup(errorGroup);
    AnswerGroup* values = new AnswerGroup;
    DynVar* list = new DynVar(UINTEGER_VAR);
    list->append(new UIntegerVar(2));
    values->appendItem(DpIdentifier(), list);
    values->appendItem(DpIdentifier(), nullptr);
    answer.appendGroup(values);
    m_monitor->hotLinkCallBack(answer);
    QCOMPARE(connectedState(), QStringLiteral("1=A+* 2=B+ 3=C- 5- 7=G- 9-"));
    QCOMPARE(m_log.messages(),
             (QStringList{"2|hotLinkCallBack: error in hotLinkCallBack (group) for system list: broken",
                          "2|hotLinkCallBack: error in hotLinkCallBack (answer) for system list: Error 6: lost",
                          "2|processSystemListData: NULL value arrived in callback for system list"}));
}

QTEST_GUILESS_MAIN(SysConnectMonitorTest)
#include "tst_sysconnectmonitor.moc"
