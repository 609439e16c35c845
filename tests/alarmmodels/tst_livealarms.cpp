#include "ModelCheck.h"
#include "TestPlant.h"
#include "EmptyPluginProject.h"
#include "GroupingTestSupport.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "TestConsumer.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "AlarmsModel.h"
#include "Manager.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace ModelTestAlarms;

Q_DECLARE_METATYPE(Constants::SourceState)

// Alerts of the simulated platform reaching the shared alarm model through the live
// source and the answer pipeline.
class LiveAlarmsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void alertsComeGoAndAreAcknowledged();
    void secondModelSharesTheConnection();
    void brokenConnectionDropsTheSystem();
    void closedConnectionLeavesNoGhost();
    void pairViewsShowTheCameHalfOnceItsWentHalfLeaves();

private:
    QSharedPointer<AlarmsModel> model(quint16 blockingTime = 0)
    {
        AlarmModelConfiguration configuration(&m_log);
        configuration.m_blockingTime = blockingTime;
        QSharedPointer<AlarmsModel> result =
            AlarmsModel::getInstance(configuration, QueryFilterParams(), Constants::Online);
        if (!result->findChild<QAbstractItemModelTester*>())
            new QAbstractItemModelTester(result.data(), ModelCheck::reporting(),
                                         result.data());
        return result;
    }
    static bool connect(AlarmsModel& alarms, TestConsumer& consumer, const QString& system)
    {
        consumer.setAutoConnection(system, SystemConnectionsControl::Connect);
        return alarms.connectToSystem(&consumer, system);
    }
    static QStringList rows(const AlarmsModel& alarms)
    {
        QStringList names;
        for (int row = 0; row < alarms.rowCount(); ++row)
            names << name(alarms.getAlarmAtRow(row));
        return names;
    }
    static QDateTime at(int second) { return QDateTime::fromSecsSinceEpoch(second); }
    static QVariantMap waiting(const QString& text)
    {
        return QVariantMap{{"_direction", true}, {"_ackable", true}, {"_ack_type", 2}, {"_text", text},
                           {"_alert_color", "red"}};
    }

    LogCapture m_log;
    EmptyPluginProject m_project;
};

void LiveAlarmsTest::initTestCase()
{
    qRegisterMetaType<Constants::SourceState>();
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void LiveAlarmsTest::init()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    QVERIFY(sim::setAlerts({{QStringLiteral("pump.a"), at(100), 0, waiting(QStringLiteral("high"))},
                            {QStringLiteral("Sys2:pump2.a"), at(100), 0, waiting(QStringLiteral("other"))}}));
    m_log.clear();
}

void LiveAlarmsTest::cleanup()
{
    // No connection outlives its source.
    QVERIFY(AbstractAlarmSource::getAllInstances().isEmpty());
    QCOMPARE(sim::queryConnectionCount(), 0);
}

void LiveAlarmsTest::alertsComeGoAndAreAcknowledged()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    TestConsumer consumer(&m_log);
    alarms->addConsumer(&consumer);
    QSignalSpy states(alarms.data(), &AlarmsModel::sourceStateChanged);
    QVERIFY(connect(*alarms, consumer, QStringLiteral("Sys")));
    QCOMPARE(alarms->getSourceState(), Constants::Connect);
    QVERIFY(sim::queryTexts().last().endsWith(QStringLiteral("FROM '*'  REMOTE 'Sys'")));
    QVERIFY(sim::queryTexts().last().startsWith(QStringLiteral("SELECT ALERT '_alert_hdl.._abbr', ")));

    // The first answer holds the system's pending alerts.
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), QStringList{"pump.a@100"}, 30000);
    QCOMPARE(alarms->getSourceState(), Constants::Connected);
    QCOMPARE(states.last().at(0).value<Constants::SourceState>(), Constants::Connected);
    const QSharedPointer<AlarmInstance> came = alarms->getAlarmAtRow(0);
    QCOMPARE(came->getProperty(PropertyId::Text, Qt::DisplayRole, false), QVariant(QStringLiteral("high")));
    QCOMPARE(came->getProperty(PropertyId::Direction, Qt::DisplayRole, false), QVariant(QStringLiteral("CAME")));
    QVERIFY(alarms->isSystemConnected(QStringLiteral("Sys")));

    // Another alert comes; the first one goes and waits for its acknowledgement.
    QVERIFY(sim::setAlert({QStringLiteral("pump.b"), at(110), 0, waiting(QStringLiteral("low"))}));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 2, 30000);
    QVERIFY(sim::alertWent(QStringLiteral("pump.a"), at(100), 0, at(120), 0,
                           QVariantMap{{"_ackable", true}, {"_ack_type", 2}}));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), (QStringList{"pump.a@100", "pump.b@110", "pump.a@120"}), 30000);
    QCOMPARE(alarms->getAlarmAtRow(0)->getPartnerIdent(), ident("pump.a", 120));

    // Both halves acknowledged: the pair leaves the table.
    QVERIFY(sim::acknowledgeAlert(QStringLiteral("pump.a"), at(100), 0));
    QVERIFY(sim::acknowledgeAlert(QStringLiteral("pump.a"), at(120), 0));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), QStringList{"pump.b@110"}, 30000);
    QVERIFY(sim::removeAlert(QStringLiteral("pump.a"), at(100), 0));
    QVERIFY(sim::removeAlert(QStringLiteral("pump.a"), at(120), 0));

    // The consumer lets the model go: the connection closes.
    alarms->removeConsumer(&consumer);
    QCOMPARE(alarms->rowCount(), 0);
    QCOMPARE(sim::queryConnectionCount(), 0);
}

void LiveAlarmsTest::secondModelSharesTheConnection()
{
    const QSharedPointer<AlarmsModel> first = model();
    TestConsumer firstConsumer(&m_log);
    first->addConsumer(&firstConsumer);
    QVERIFY(connect(*first, firstConsumer, QStringLiteral("Sys")));
    QVERIFY(connect(*first, firstConsumer, QStringLiteral("Sys2")));
    QTRY_COMPARE_WITH_TIMEOUT(first->rowCount(), 2, 30000);

    // A model of another update period shares the source and gets copies of the
    // first model's alarms of the system instead of a connection of its own; the
    // other system, which it did not ask for, stays out.
    const QSharedPointer<AlarmsModel> second = model(50);
    QVERIFY(second != first);
    TestConsumer secondConsumer(&m_log);
    second->addConsumer(&secondConsumer);
    QVERIFY(connect(*second, secondConsumer, QStringLiteral("Sys")));
    QCOMPARE(sim::queryConnectionCount(), 2);
    QCOMPARE(rows(*second), QStringList{"pump.a@100"});
    QVERIFY(second->getAlarmAtRow(0) != first->getAlarmAtRow(0));

    // Later changes of the system reach both, those of the other system only the first.
    QVERIFY(sim::setAlert({QStringLiteral("pump.b"), at(110), 0, waiting(QStringLiteral("low"))}));
    QVERIFY(sim::setAlert({QStringLiteral("Sys2:pump2.b"), at(110), 0, waiting(QStringLiteral("far"))}));
    QTRY_COMPARE_WITH_TIMEOUT(first->rowCount(), 4, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(second->rowCount(), 2, 30000);
    QVERIFY(!second->isSystemConnected(QStringLiteral("Sys2")));

    // The first model gives the system up while the second still wants it: it stays.
    firstConsumer.setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Disconnect);
    QVERIFY(first->disconnectFromSystem(&firstConsumer, QStringLiteral("Sys")));
    QCOMPARE(sim::queryConnectionCount(), 2);
    QCOMPARE(rows(*first), (QStringList{"pump2.a@100", "pump2.b@110"}));
    first->removeConsumer(&firstConsumer);
    second->removeConsumer(&secondConsumer);
}

void LiveAlarmsTest::brokenConnectionDropsTheSystem()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    TestConsumer consumer(&m_log);
    alarms->addConsumer(&consumer);
    QVERIFY(connect(*alarms, consumer, QStringLiteral("Sys")));
    QVERIFY(connect(*alarms, consumer, QStringLiteral("Sys2")));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 2, 30000);

    // A broken connection: the system's alarms go and nobody counts the system as
    // connected while nothing serves it; the wish and the connection's record stay.
    QVERIFY(sim::failQueryConnections(QStringLiteral("Sys2"), 144, QStringLiteral("connection lost")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), QStringList{"pump.a@100"}, 30000);
    QVERIFY(!alarms->isSystemConnected(QStringLiteral("Sys2")));
    QVERIFY(!consumer.isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(alarms->getAutoConnection(QStringLiteral("Sys2")), SystemConnectionsControl::Connect);
    QCOMPARE(sim::queryConnectionCount(), 2);
    QVERIFY(m_log.messages().filter(QStringLiteral("Error reported in an update")).isEmpty());
    alarms->removeConsumer(&consumer);
}

void LiveAlarmsTest::closedConnectionLeavesNoGhost()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    TestConsumer consumer(&m_log);
    alarms->addConsumer(&consumer);
    QVERIFY(connect(*alarms, consumer, QStringLiteral("Sys")));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 1, 30000);

    // A change is being decoded while the system is disconnected: its alarm must
    // not appear afterwards, since no later change would ever remove it.
    QVERIFY(sim::setAlert({QStringLiteral("pump.b"), at(110), 0, waiting(QStringLiteral("late"))}));
    Manager::dispatch(1.0);
    consumer.setAutoConnection(QStringLiteral("Sys"), SystemConnectionsControl::Disconnect);
    QVERIFY(alarms->disconnectFromSystem(&consumer, QStringLiteral("Sys")));
    QCOMPARE(alarms->rowCount(), 0);
    // The decoded change arrives for a connection that is no longer open.
    QTRY_COMPARE_WITH_TIMEOUT(m_log.messages().filter(QStringLiteral("is not open")).size(), 1, 30000);
    QCOMPARE(alarms->rowCount(), 0);
    alarms->removeConsumer(&consumer);
}

void LiveAlarmsTest::pairViewsShowTheCameHalfOnceItsWentHalfLeaves()
{
    // Views of a model that holds only what waits for acknowledgement, one row per
    // pair, one of them grouped.
    ProxyModelConfiguration config = ProxyTestSupport::standardConfiguration(&m_log);
    QVERIFY(config.m_modelConfig.parse(
        QStringList(), QJsonDocument::fromJson(R"({"embeddedFilters": {"filterRulesSets": [{"include": true, )"
                                               R"("filters": [{"filter": {"valueId": "AckState", "pattern": "No"}}]}]}})")
                           .object()));
    QObject owner;
    QList<ChainProxy*> views;
    QList<const SentCounts*> sent;
    for (const bool grouped : {false, true}) {
        ChainProxy* view = new ChainProxy(config, &owner);
        new QAbstractItemModelTester(view, ModelCheck::reporting(), view);
        QString error;
        QVERIFY(view->applyUserSettings(
            GroupingTestSupport::groupedSettings(&m_log, grouped ? QStringList{"Priority"} : QStringList(), true),
            error));
        QVERIFY(view->connectToSystem(QStringLiteral("Sys")));
        sent << new SentCounts(view);
        views << view;
    }
    const auto shown = [&views](int view) { return GroupingTestSupport::tree(*views.at(view), true); };
    QTRY_COMPARE_WITH_TIMEOUT(shown(0), QStringLiteral("pump.a@100"), 30000);

    // The alert goes and waits for its acknowledgement: its went half stands for it.
    QVERIFY(sim::alertWent(QStringLiteral("pump.a"), at(100), 0, at(120), 0,
                           QVariantMap{{"_ackable", true}, {"_ack_type", 2}}));
    QTRY_COMPARE_WITH_TIMEOUT(shown(0), QStringLiteral("pump.a@120"), 30000);
    // The went half is acknowledged and leaves the model: the came half still waits,
    // and every view shows and counts it as a view made now does.
    QVERIFY(sim::acknowledgeAlert(QStringLiteral("pump.a"), at(120), 0));
    QTRY_COMPARE_WITH_TIMEOUT(views.at(0)->getAlarmsModel()->rowCount(), 1, 30000);
    QVERIFY(sim::waitForIdle());
    QCoreApplication::processEvents();
    QCOMPARE(shown(0), QStringLiteral("pump.a@100"));
    QVERIFY2(shown(1).endsWith(QStringLiteral(": 1[pump.a@100]")), qPrintable(shown(1)));
    for (int view = 0; view < views.size(); ++view) {
        QCOMPARE(views.at(view)->getTotalAlarmsCount(), 1);
        QCOMPARE(views.at(view)->getUnacknowledgedAlarmsCount(), 1);
        QCOMPARE(GroupingTestSupport::differencesFromFreshView(*views.at(view), sent.at(view)).join(QStringLiteral("; ")),
                 QString());
    }
    for (ChainProxy* view : qAsConst(views))
        QVERIFY(view->disconnectFromSystem(QStringLiteral("Sys")));
}

QTEST_GUILESS_MAIN(LiveAlarmsTest)
#include "tst_livealarms.moc"
