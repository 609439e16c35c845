#include "ModelCheck.h"
#include "TestPlant.h"
#include "ModelSignalLog.h"
#include "ModelTestAlarms.h"
#include "SourcedModel.h"
#include "EmptyPluginProject.h"
#include "TestConsumer.h"
#include "TestProjectSource.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace ModelTestAlarms;

// The connection bookkeeping of every party, and how the consumers of one alarm
// model share its systems without cutting off a system another consumer still wants.
class ModelConsumersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void connectionStates();
    void description();
    void consumersShareASystem();
    void severalSystemsAndFailures();
    void unknownConsumers();
    void lastConsumerDetachesTheModel();

private:
    QSharedPointer<AlarmsModel> model()
    {
        m_source.reset(new TestProjectSource(AlarmSourceConfiguration(&m_log), Constants::Online));
        QSharedPointer<AlarmsModel> result = SourcedModel::create(AlarmModelConfiguration(&m_log), m_source);
        new QAbstractItemModelTester(result.data(), ModelCheck::reporting(),
                                     result.data());
        return result;
    }
    AlarmMap batch(const QList<AlarmSpec>& specs) const { return ModelTestAlarms::batch(&m_log, specs); }

    mutable LogCapture m_log;
    QSharedPointer<TestProjectSource> m_source;
    EmptyPluginProject m_project;
};

void ModelConsumersTest::initTestCase()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void ModelConsumersTest::init()
{
    m_log.clear();
}

void ModelConsumersTest::connectionStates()
{
    TestConsumer control(&m_log);
    QCOMPARE(control.getAutoConnection(QStringLiteral("new")), SystemConnectionsControl::NotSet);
    QVERIFY(!control.setAutoConnection(QStringLiteral("other"), SystemConnectionsControl::NotSet));
    QVERIFY(control.setAutoConnection(QStringLiteral("A"), SystemConnectionsControl::Connect));
    QVERIFY(!control.setAutoConnection(QStringLiteral("A"), SystemConnectionsControl::Connect));

    // A system the owner gave up is refused.
    QVERIFY(control.setAutoConnection(QStringLiteral("off"), SystemConnectionsControl::Disconnect));
    QVERIFY(!control.addConnectedSystem(QStringLiteral("off")));
    QVERIFY(!control.isSystemConnected(QStringLiteral("off")));

    // A system nobody decided about is accepted, once.
    QVERIFY(control.addConnectedSystem(QStringLiteral("b")));
    QVERIFY(!control.addConnectedSystem(QStringLiteral("b")));
    QVERIFY(control.addConnectedSystem(QStringLiteral("a")));
    QVERIFY(control.addConnectedSystem(QStringLiteral("B")));
    QCOMPARE(control.getConnectedSystems(), (QStringList{"B", "a", "b"}));
    QVERIFY(control.removeConnectedSystem(QStringLiteral("a")));
    QVERIFY(!control.removeConnectedSystem(QStringLiteral("a")));
}

void ModelConsumersTest::description()
{
    TestConsumer control(&m_log);
    const QString address = QString::number(reinterpret_cast<quintptr>(static_cast<SystemConnectionsControl*>(&control)), 16);
    QCOMPARE(control.toString(), QStringLiteral("TestConsumer @%1: requested () connected ()").arg(address));
    control.getAutoConnection(QStringLiteral("seen"));
    control.setAutoConnection(QStringLiteral("A"), SystemConnectionsControl::Disconnect);
    control.addConnectedSystem(QStringLiteral("Z"));
    control.addConnectedSystem(QStringLiteral("Y"));
    QCOMPARE(control.toString(), QStringLiteral("TestConsumer @%1: requested (A|Y|Z|seen) connected (Y|Z)").arg(address));
}

void ModelConsumersTest::consumersShareASystem()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    TestConsumer first(&m_log);
    TestConsumer second(&m_log);
    alarms->addConsumer(&first);
    alarms->addConsumer(&second);
    alarms->addConsumer(&first);
    QCOMPARE(m_log.messages().filter(QStringLiteral("3|")), QStringList{"3|Adding already registered consumer for AlarmsModel"});

    // The first request reaches the source and every consumer hears of the system.
    first.setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Connect);
    QVERIFY(alarms->connectToSystem(&first, QStringLiteral("Sys")));
    QCOMPARE(m_source->m_calls, QStringList{"connectToSystem:Sys"});
    QCOMPARE(alarms->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::Connect);
    QCOMPARE(first.m_told, QStringList{"+Sys"});
    QCOMPARE(second.m_told, QStringList{"+Sys"});

    // A later request is told to the asking consumer alone; the live source hears of it
    // too, so that it can renew a connection that ended.
    second.setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Connect);
    QVERIFY(alarms->connectToSystem(&second, QStringLiteral("Sys")));
    QCOMPARE(m_source->m_calls, (QStringList{"connectToSystem:Sys", "connectToSystem:Sys"}));
    QCOMPARE(second.m_told, (QStringList{"+Sys", "+Sys"}));
    QCOMPARE(first.m_told.size(), 1);

    m_source->updateAlarms(QStringLiteral("Sys"), batch({AlarmSpec().at(100)}));
    QCOMPARE(alarms->rowCount(), 1);

    // While another consumer still wants the system, it stays.
    first.setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Disconnect);
    QVERIFY(!alarms->disconnectFromSystem(&first, QStringLiteral("Sys")));
    QVERIFY(alarms->isSystemConnected(QStringLiteral("Sys")));
    QCOMPARE(alarms->rowCount(), 1);

    // When none does, its rows go, every consumer hears it and the source lets it go.
    second.setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Disconnect);
    ModelSignalLog signalLog(alarms.data());
    QVERIFY(alarms->disconnectFromSystem(&second, QStringLiteral("Sys")));
    QCOMPARE(signalLog.take(), QStringList{"remove 0..0"});
    QCOMPARE(first.m_told.last(), QStringLiteral("-Sys"));
    QCOMPARE(second.m_told.last(), QStringLiteral("-Sys"));
    QCOMPARE(m_source->m_calls.last(), QStringLiteral("disconnectFromSystem:Sys"));
    QCOMPARE(alarms->getAutoConnection(QStringLiteral("Sys")), SystemConnectionsControl::Disconnect);
    QVERIFY(!alarms->disconnectFromSystem(&second, QStringLiteral("Sys")));

    // Batches the shared source still delivers do not connect it again.
    m_source->updateAlarms(QStringLiteral("Sys"), batch({AlarmSpec().at(101)}));
    QVERIFY(!alarms->isSystemConnected(QStringLiteral("Sys")));
}

void ModelConsumersTest::severalSystemsAndFailures()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    TestConsumer consumer(&m_log);
    alarms->addConsumer(&consumer);
    QVERIFY(alarms->connectToSystems(&consumer, QStringList{"A", "B"}));
    QVERIFY(alarms->connectToSystems(&consumer, QStringList{"A", "C"}));
    QVERIFY(alarms->connectToSystems(&consumer, QStringList{"C"}));
    // One request per system, so that each is counted as the source answers for it; the
    // source decides whether a system it serves needs anything (a connection that ended
    // is renewed).
    QCOMPARE(m_source->m_calls, (QStringList{"connectToSystem:A", "connectToSystem:B", "connectToSystem:A",
                                             "connectToSystem:C", "connectToSystem:C"}));
    QCOMPARE(consumer.m_told, (QStringList{"+A", "+B", "+A", "+C", "+C"}));
    QCOMPARE(alarms->getAutoConnection(QStringLiteral("C")), SystemConnectionsControl::Connect);

    // A source that cannot connect: the model's wish stays, nobody hears of the system.
    m_source->m_connectResult = false;
    QVERIFY(!alarms->connectToSystem(&consumer, QStringLiteral("D")));
    QVERIFY(!alarms->connectToSystems(&consumer, QStringList{"E"}));
    QCOMPARE(alarms->getAutoConnection(QStringLiteral("D")), SystemConnectionsControl::Connect);
    QVERIFY(!alarms->isSystemConnected(QStringLiteral("D")));
    QVERIFY(!consumer.m_told.contains(QStringLiteral("+D")));
    QVERIFY(!alarms->connectToDps(&consumer, QStringList{"pump"}));
    QCOMPARE(m_source->m_calls.last(), QStringLiteral("connectToDps:pump"));

    // A list refused changes nothing: the consumer has no list to leave, and leaving
    // none gives no system up.
    consumer.m_told.clear();
    const QStringList calls = m_source->m_calls;
    QVERIFY(alarms->disconnectFromDps(&consumer));
    QVERIFY(consumer.m_told.isEmpty());
    QCOMPARE(alarms->getAutoConnection(QStringLiteral("B")), SystemConnectionsControl::Connect);
    QCOMPARE(m_source->m_calls, calls);

    // A list taken gives up the systems the consumer wanted; leaving it asks the source to
    // let the list go once the request under way is served, before any notice held goes
    // out (a handler asking for the list again finds it given up), and keeps every system.
    m_source->m_connectResult = true;
    QVERIFY(alarms->connectToDps(&consumer, QStringList{"pump"}));
    QCOMPARE(consumer.m_told, (QStringList{"-A", "-B", "-C"}));
    QCOMPARE(alarms->getAutoConnection(QStringLiteral("B")), SystemConnectionsControl::Disconnect);
    consumer.m_told.clear();
    QStringList callsAtNotice;
    {
        SystemConnectionsControl::NoticeHold hold;
        consumer.notify([this, &callsAtNotice] { callsAtNotice = m_source->m_calls; });
        QVERIFY(alarms->disconnectFromDps(&consumer));
        QVERIFY(!m_source->m_calls.contains(QStringLiteral("disconnectFromDps")));
    }
    QCOMPARE(m_source->m_calls.last(), QStringLiteral("disconnectFromDps"));
    QCOMPARE(callsAtNotice, m_source->m_calls);
    QVERIFY(consumer.m_told.isEmpty());
}

void ModelConsumersTest::unknownConsumers()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    TestConsumer stranger(&m_log);
    QVERIFY(!alarms->connectToSystem(&stranger, QStringLiteral("Sys")));
    QVERIFY(!alarms->connectToSystems(&stranger, QStringList{"A", "B"}));
    QVERIFY(!alarms->connectToDps(&stranger, QStringList{"a", "b"}));
    QVERIFY(!alarms->disconnectFromDps(&stranger));
    alarms->removeConsumer(&stranger);
    QCOMPARE(m_log.messages().filter(QStringLiteral("3|")),
             (QStringList{"3|Request for connection to system Sys from unknown consumer of AlarmsModel",
                          "3|Request for connection to systems A B from unknown consumer of AlarmsModel",
                          "3|Request for connection to DPs from unknown consumer of AlarmsModel: a,b",
                          "3|Request for disconnection DPs from unknown consumer of AlarmsModel",
                          "3|Request to remove unregistered consumer for AlarmsModel"}));
    QVERIFY(m_source->m_calls.isEmpty());
}

void ModelConsumersTest::lastConsumerDetachesTheModel()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    TestConsumer consumer(&m_log);
    alarms->addConsumer(&consumer);
    consumer.setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Connect);
    QVERIFY(alarms->connectToSystem(&consumer, QStringLiteral("Sys")));
    m_source->updateAlarms(QStringLiteral("Sys"), batch({AlarmSpec().at(100)}));
    QCOMPARE(m_source->targetCount(), 1);

    // Its systems are given up first, then the source stops feeding the model.
    alarms->removeConsumer(&consumer);
    QCOMPARE(alarms->rowCount(), 0);
    QCOMPARE(m_source->m_calls, (QStringList{"connectToSystem:Sys", "disconnectFromSystem:Sys"}));
    QCOMPARE(m_source->targetCount(), 0);
}

QTEST_GUILESS_MAIN(ModelConsumersTest)
#include "tst_modelconsumers.moc"
