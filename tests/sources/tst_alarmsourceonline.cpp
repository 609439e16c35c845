#include "TestPlant.h"
#include "QueryTestSupport.h"
#include "EmptyPluginProject.h"
#include "RegisteredSource.h"

#include "AlarmSourceOnline.h"
#include "AlarmsModel.h"
#include "Sim.h"

#include <QtTest>

using namespace QueryTestSupport;

Q_DECLARE_METATYPE(Constants::SourceState)

// The live source on the simulated platform: one alert query connection per system,
// shared by the models of the source, closed when no model needs it any more and
// opened again when the query filter parameters change.
class AlarmSourceOnlineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectsSeveralSystems();
    void secondModelGetsACopy();
    void connectionStaysWhileOthersNeedIt();
    void requestsThatFail();
    void dataPointConnections();
    void reconnectionRenewsEveryConnection();
    void refusedParameterSendsNothing();
    void lostSystemComesBack();
    void refusedCloseForgetsTheConnection();
    void destroyedSourceClosesItsConnections();
    void targetList();
    void openConnectionIsClosedBeforeItIsReplaced_data();
    void openConnectionIsClosedBeforeItIsReplaced();
    void emptyListLeavesOnlyTheModelsOwnList();
    void takenOverAlarmsAwaitTheirState();
    void modelsKeepTheirOwnScopes();

private:
    // With a condition template, whose parameter is "0" at first; a source of such a
    // configuration is never shared.
    AlarmModelConfiguration configuration(quint16 blockingTime = 0, bool withTemplate = false) const
    {
        AlarmModelConfiguration result(&m_log);
        result.m_blockingTime = blockingTime;
        if (withTemplate) {
            result.m_sourceConfig.m_queryFilter.insert(AlarmSourceConfiguration::onlineWhere(),
                                                       QStringLiteral("'_alert_hdl.._prior' > %1"));
        }
        return result;
    }
    // A model of a live source; models of other update periods share it.
    QSharedPointer<AlarmsModel> model(quint16 blockingTime = 0, bool withTemplate = false) const
    {
        QueryFilterParams params;
        params.insert(AlarmSourceConfiguration::onlineWhere(), QStringList{"0"});
        return AlarmsModel::getInstance(configuration(blockingTime, withTemplate), params, Constants::Online);
    }
    static QSharedPointer<AlarmSourceOnline> sourceOf(const QSharedPointer<AlarmsModel>& target)
    {
        return RegisteredSource::serving<AlarmSourceOnline>(target);
    }
    static QStringList rows(const AlarmsModel& alarms)
    {
        QStringList names;
        for (int row = 0; row < alarms.rowCount(); ++row) {
            const AlarmIdent& id = alarms.getAlarmAtRow(row)->getIdent();
            names << id.getDataPointName(Qt::DisplayRole).toString() + QLatin1Char('@') +
                         QString::number(id.getTime(Qt::EditRole).toDateTime().toSecsSinceEpoch());
        }
        names.sort();
        return names;
    }
    // The live query of a system, with the condition of the template's parameter and
    // of the data points when given.
    static QString liveQuery(const QString& system, const QString& prior = QString(), const QString& dps = QString())
    {
        QString text = selectPart(liveAttributes()) + QStringLiteral("FROM '*'  REMOTE '%1'").arg(system);
        if (!prior.isEmpty())
            text += QStringLiteral(" WHERE '_alert_hdl.._prior' > ") + prior;
        if (!dps.isEmpty())
            text += (prior.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
                    QStringLiteral(" (_DP IN (%1)) ").arg(dps);
        return text;
    }
    QStringList messages(const QString& part) const { return m_log.messages().filter(part); }
    static SimAlert waiting(const QString& dpe, int second)
    {
        return SimAlert{dpe, QDateTime::fromSecsSinceEpoch(second), 0,
                        QVariantMap{{"_direction", true}, {"_ackable", true}, {"_ack_type", 2}, {"_prior", 10}, {"_value", 1.5}}};
    }

    mutable LogCapture m_log;
    EmptyPluginProject m_project;
};

void AlarmSourceOnlineTest::initTestCase()
{
    qRegisterMetaType<Constants::SourceState>();
    quietFunctionNames(m_log);
}

void AlarmSourceOnlineTest::init()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    QVERIFY(sim::addSystem(3, QStringLiteral("Sys3")));
    QVERIFY(sim::addDp(QStringLiteral("pump3"), QStringLiteral("T"), 3));
    QVERIFY(sim::setAlerts({waiting(QStringLiteral("pump.a"), 100), waiting(QStringLiteral("Sys2:pump2.a"), 100),
                            waiting(QStringLiteral("Sys3:pump3.b"), 100)}));
    m_log.clear();
}

void AlarmSourceOnlineTest::cleanup()
{
    // No source outlives its models, and no connection outlives its source.
    QVERIFY(AbstractAlarmSource::getAllInstances().isEmpty());
    QCOMPARE(sim::queryConnectionCount(), 0);
}

void AlarmSourceOnlineTest::connectsSeveralSystems()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(alarms);
    QVERIFY(source);
    QSignalSpy states(alarms.data(), &AlarmsModel::sourceStateChanged);
    QSignalSpy counts(alarms.data(), &AlarmsModel::sourceCountsChanged);

    QVERIFY(source->connectToSystems(alarms.data(), QStringList{"Sys2", "Sys"}));
    QCOMPARE(sim::queryTexts(), (QStringList{liveQuery("Sys2"), liveQuery("Sys")}));
    QCOMPARE(source->getConnectedSystems(), (QStringList{"Sys", "Sys2"}));
    QCOMPARE(sim::queryConnectionCount(), 2);
    // Every attempt passes Prepare, with the counts told again, and ends in Connect.
    QCOMPARE(states.size(), 4);
    QCOMPARE(states.at(0).at(0).value<Constants::SourceState>(), Constants::Prepare);
    QCOMPARE(states.at(1).at(0).value<Constants::SourceState>(), Constants::Connect);
    QCOMPARE(counts.size(), 2);
    QCOMPARE(messages("connected to ").size(), 2);
    QCOMPARE(messages("0|query to tun is: ").size(), 2);

    // The first answers make the source connected and the systems connected in the model.
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), (QStringList{"pump2@100", "pump@100"}), 30000);
    QCOMPARE(alarms->getSourceState(), Constants::Connected);
    QVERIFY(alarms->isSystemConnected(QStringLiteral("Sys")) && alarms->isSystemConnected(QStringLiteral("Sys2")));

    // The live source takes every filter and keeps none.
    SourceAndFilter filter(&m_log, QStringLiteral("any"));
    QVERIFY(source->validateFilter(filter).isEmpty());
    QVERIFY(source->tryFilter(filter).isEmpty());
    QVERIFY(!source->newFilterWillResetData(filter));
    source->applyFilter(filter);
    QVERIFY(source->getFilter().isNull());
    QVERIFY(source->getFilter().name.isEmpty());
}

void AlarmSourceOnlineTest::secondModelGetsACopy()
{
    sim::holdAnswers(true);
    const QSharedPointer<AlarmsModel> first = model();
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(first);
    QVERIFY(source->connectToSystem(first.data(), QStringLiteral("Sys")));

    // The model that holds the system is served by its connection when it asks again.
    QVERIFY(source->connectToSystem(first.data(), QStringLiteral("Sys")));

    // A second model asking before the first answer takes that answer with the first.
    const QSharedPointer<AlarmsModel> second = model(50);
    QVERIFY(second != first);
    QCOMPARE(sourceOf(second), source);
    QVERIFY(source->connectToSystem(second.data(), QStringLiteral("Sys")));
    QCOMPARE(messages("3|INTERNAL:"), QStringList());

    // Once the first answer is in, a third one gets a copy and no connection of its own.
    sim::holdAnswers(false);
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rows(*first), QStringList{"pump@100"}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rows(*second), QStringList{"pump@100"}, 30000);
    const QSharedPointer<AlarmsModel> third = model(70);
    QVERIFY(third != first && third != second);
    QVERIFY(source->connectToSystem(third.data(), QStringLiteral("Sys")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*third), QStringList{"pump@100"}, 30000);
    QVERIFY(second->getAlarmAtRow(0) != first->getAlarmAtRow(0));
    QVERIFY(third->getAlarmAtRow(0) != first->getAlarmAtRow(0));
    QCOMPARE(sim::queryConnectionCount(), 1);
    QCOMPARE(sim::queryTexts().size(), 1);
}

void AlarmSourceOnlineTest::connectionStaysWhileOthersNeedIt()
{
    const QSharedPointer<AlarmsModel> a = model();
    const QSharedPointer<AlarmsModel> b = model(50);
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(a);
    QVERIFY(source->connectToSystem(a.data(), QStringLiteral("Sys")));
    QVERIFY(source->connectToSystem(b.data(), QStringLiteral("Sys")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*a), QStringList{"pump@100"}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rows(*b), QStringList{"pump@100"}, 30000);
    QCOMPARE(sim::queryConnectionCount(), 1);

    // A gives the system up while B still holds it: the connection stays, and only the
    // model that left it drops the system's alarms.
    QVERIFY(source->disconnectFromSystem(a.data(), QStringLiteral("Sys")));
    QCOMPARE(messages("0|disconnectFromSystem(): system Sys is still needed for others").size(), 1);
    QCOMPARE(sim::queryConnectionCount(), 1);
    QCOMPARE(a->rowCount(), 0);
    QCOMPARE(rows(*b), QStringList{"pump@100"});

    // B gives it up as well: the connection closes and B drops the system for good.
    QVERIFY(source->disconnectFromSystem(b.data(), QStringLiteral("Sys")));
    QCOMPARE(sim::queryConnectionCount(), 0);
    QVERIFY(source->getConnectedSystems().isEmpty());
    QCOMPARE(a->rowCount(), 0);
    QCOMPARE(b->rowCount(), 0);
    QVERIFY(!a->isSystemConnected(QStringLiteral("Sys")) && !b->isSystemConnected(QStringLiteral("Sys")));
    QCOMPARE(messages("AlarmSource::disconnectFromSystem(): disconnected from Sys").size(), 1);
    QCOMPARE(messages("1|final disconnect from system Sys").size(), 1);

    // A system without connection, and a model that is no target.
    QVERIFY(source->disconnectFromSystem(b.data(), QStringLiteral("Sys3")));
    QCOMPARE(messages("0|disconnectFromSystem(Sys3): no connection to Sys3").size(), 1);
    const QSharedPointer<AlarmsModel> stranger(new AlarmsModel(configuration(), nullptr));
    QVERIFY(!source->disconnectFromSystem(stranger.data(), QStringLiteral("Sys")));
    QVERIFY(!source->connectToSystem(stranger.data(), QStringLiteral("Sys")));
    QCOMPARE(messages("3|Request to disconnect system Sys from unknown AlarmsModel").size(), 1);
    QCOMPARE(messages("3|Request to connect system Sys from unknown AlarmsModel").size(), 1);
}

void AlarmSourceOnlineTest::requestsThatFail()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(alarms);

    // One refused system does not stop the others.
    sim::refuseRequests(1);
    QVERIFY(!source->connectToSystems(alarms.data(), QStringList{"Sys", "Sys2"}));
    QCOMPARE(messages("3|AlarmSource::addConnectionToSystem(): connection failed for ").size(), 1);
    QCOMPARE(messages("3|AlarmSource::addConnectionToSystem(): connection failed for Sys").size(), 1);
    QCOMPARE(source->getConnectedSystems(), QStringList{"Sys2"});
    QCOMPARE(sim::queryTexts().size(), 2);

    // A data point name that cannot stand in the query: nothing is sent.
    QVERIFY(sim::addDp(QStringLiteral("odd\"name"), QStringLiteral("T"), 3));
    QVERIFY(!source->connectToDps(alarms.data(), QStringList{"Sys3:odd\"name.a"}));
    QCOMPARE(sim::queryTexts().size(), 2);
    QCOMPARE(messages("3|AlarmSource::addConnectionToSystem(): query not prepared for Sys3: data point name").size(),
             1);
    // The attempt was prepared, and made no connection.
    QCOMPARE(source->getState(), Constants::Prepare);
    // A list refused changes nothing: the connection open before stays.
    QCOMPARE(source->getConnectedSystems(), QStringList{"Sys2"});

    // A source that is not registered cannot hand itself to the platform.
    const QSharedPointer<AbstractAlarmSource> unregistered =
        AbstractAlarmSource::getTestInstance(Constants::Online, configuration());
    unregistered->addTarget(alarms);
    QVERIFY(!unregistered->connectToSystem(alarms.data(), QStringLiteral("Sys")));
    QCOMPARE(messages("3|Request to connect system Sys for unknown AlarmSourceOnline instance").size(), 1);
    QCOMPARE(sim::queryTexts().size(), 2);
}

void AlarmSourceOnlineTest::dataPointConnections()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(alarms);
    QVERIFY(source->connectToSystem(alarms.data(), QStringLiteral("Sys3")));

    // Data points of two systems: one connection per system, beside the whole system the
    // model still wants.
    QVERIFY(source->connectToDps(alarms.data(), QStringList{"pump.a", "Sys2:pump2.b", "Sys2:pump2", "nope"}));
    QCOMPARE(sim::queryTexts().mid(1),
             (QStringList{liveQuery("Sys", QString(), "\"pump\""), liveQuery("Sys2", QString(), "\"pump2\"")}));
    QCOMPARE(source->getConnectedSystems(), (QStringList{"Sys", "Sys2", "Sys3"}));
    QCOMPARE(sim::queryConnectionCount(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), (QStringList{"pump2@100", "pump3@100", "pump@100"}), 30000);

    // The whole system given up goes; the list stays.
    QVERIFY(source->disconnectFromSystem(alarms.data(), QStringLiteral("Sys3")));
    QCOMPARE(source->getConnectedSystems(), (QStringList{"Sys", "Sys2"}));
    QCOMPARE(rows(*alarms), (QStringList{"pump2@100", "pump@100"}));

    // A whole system asked for replaces that system's part only: the alarms of the part
    // stay in their rows until the whole system's state comes.
    QSignalSpy removed(alarms.data(), &QAbstractItemModel::rowsRemoved);
    QVERIFY(source->connectToSystem(alarms.data(), QStringLiteral("Sys2")));
    QCOMPARE(sim::queryTexts().last(), liveQuery("Sys2"));
    QCOMPARE(source->getConnectedSystems(), (QStringList{"Sys", "Sys2"}));
    QCOMPARE(sim::queryConnectionCount(), 2);
    QVERIFY(sim::waitForIdle());
    QTRY_VERIFY_WITH_TIMEOUT(alarms->isSystemConnected(QStringLiteral("Sys2")), 30000);
    QCOMPARE(rows(*alarms), (QStringList{"pump2@100", "pump@100"}));
    QVERIFY(removed.isEmpty());

    // Another model's requests leave this model's list alone.
    const QSharedPointer<AlarmsModel> other = model(25);
    QCOMPARE(sourceOf(other), source);
    QVERIFY(source->disconnectFromSystem(other.data(), QStringLiteral("Sys2")));
    QVERIFY(source->disconnectFromDps(other.data()));
    QCOMPARE(sim::queryConnectionCount(), 2);

    // The list asked again is served by what is open: nothing is asked of the platform.
    const int asked = sim::queryTexts().size();
    QVERIFY(source->connectToDps(alarms.data(), QStringList{"pump.a", "Sys2:pump2.b"}));
    QCOMPARE(sim::queryTexts().size(), asked);

    // Leaving the list gives its part up, but not the whole system the model wants.
    QVERIFY(source->disconnectFromDps(alarms.data()));
    QCOMPARE(source->getConnectedSystems(), QStringList{"Sys2"});
    QCOMPARE(rows(*alarms), QStringList{"pump2@100"});
    QVERIFY(source->disconnectFromSystem(alarms.data(), QStringLiteral("Sys2")));
    QCOMPARE(sim::queryConnectionCount(), 0);

    // A list refused in part (Sys2) is not served at all: every part is asked for before
    // anything changes, the part the platform accepted closes again, and the connection
    // the model had stays with its rows.
    QVERIFY(source->connectToSystem(alarms.data(), QStringLiteral("Sys3")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), QStringList{"pump3@100"}, 30000);
    removed.clear();
    const int sent = sim::queryTexts().size();
    sim::refuseRequests(1, 1);
    QVERIFY(!source->connectToDps(alarms.data(), QStringList{"pump.a", "Sys2:pump2.b"}));
    QCOMPARE(sim::queryTexts().mid(sent), (QStringList{liveQuery("Sys", QString(), "\"pump\""),
                                                       liveQuery("Sys2", QString(), "\"pump2\"")}));
    QCOMPARE(source->getConnectedSystems(), QStringList{"Sys3"});
    QCOMPARE(sim::queryConnectionCount(), 1);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(rows(*alarms), QStringList{"pump3@100"});
    QVERIFY(removed.isEmpty());

    // Names that no system knows: nothing is asked for, and nothing closes.
    QVERIFY(!source->connectToDps(alarms.data(), QStringList{"nope.a"}));
    QCOMPARE(sim::queryConnectionCount(), 1);
    QVERIFY(source->connectToDps(alarms.data(), QStringList()));
    QVERIFY(source->disconnectFromDps(nullptr));
    QCOMPARE(sim::queryConnectionCount(), 1);
}

void AlarmSourceOnlineTest::reconnectionRenewsEveryConnection()
{
    QSharedPointer<AlarmsModel> alarms = model(0, true);
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(alarms);
    QVERIFY(source->connectToSystems(alarms.data(), QStringList{"Sys3", "Sys", "Sys2"}));
    QCOMPARE(sim::queryTexts().first(), liveQuery("Sys3", "0"));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 3, 30000);
    const QStringList before = rows(*alarms);

    // A new parameter: the three close, their alarms go (the systems stay connected) and
    // they open again, in name order, with the new text.
    sim::holdAnswers(true);
    source->setQueryFilterParams(AlarmSourceConfiguration::onlineWhere(), QStringList{"5"});
    QCOMPARE(sim::queryTexts().mid(3), (QStringList{liveQuery("Sys", "5"), liveQuery("Sys2", "5"),
                                                    liveQuery("Sys3", "5")}));
    QCOMPARE(sim::queryConnectionCount(), 3);
    QCOMPARE(alarms->rowCount(), 0);
    QVERIFY(alarms->isSystemConnected(QStringLiteral("Sys3")));
    sim::holdAnswers(false);
    QCOMPARE(sim::releaseHeldAnswers(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), before, 30000);

    // Connections made for data points come back for the same data points.
    for (const QString& system : QStringList{"Sys", "Sys2", "Sys3"})
        QVERIFY(source->disconnectFromSystem(alarms.data(), system));
    QVERIFY(source->connectToDps(alarms.data(), QStringList{"pump.a", "Sys2:pump2.a"}));
    source->setQueryFilterParams(AlarmSourceConfiguration::onlineWhere(), QStringList{"7"});
    QCOMPARE(sim::queryTexts().mid(8), (QStringList{liveQuery("Sys", "7", "\"pump\""),
                                                    liveQuery("Sys2", "7", "\"pump2\"")}));
    QCOMPARE(source->getConnectedSystems(), (QStringList{"Sys", "Sys2"}));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), (QStringList{"pump2@100", "pump@100"}), 30000);

    // Without a live target no connection opens again.
    const QStringList systems = source->disconnectForReconnect();
    QCOMPARE(systems, (QStringList{"Sys", "Sys2"}));
    QCOMPARE(sim::queryConnectionCount(), 0);
    alarms.reset();
    source->reconnect(systems);
    QCOMPARE(messages("3|attempt to reconnect to 2 system(s) without not-NULL target models").size(), 1);
    source->reconnect(systems);
    QCOMPARE(messages("3|attempt to reconnect to 2 system(s) without target models").size(), 1);
    QCOMPARE(sim::queryConnectionCount(), 0);
}

void AlarmSourceOnlineTest::refusedParameterSendsNothing()
{
    QSharedPointer<AlarmsModel> alarms = model(0, true);
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(alarms);
    QVERIFY(source->connectToSystems(alarms.data(), QStringList{"Sys"}));
    QCOMPARE(sim::queryTexts(), QStringList{liveQuery("Sys", "0")});

    // The connection closes for the new parameter, which cannot be put into the
    // query: it stays closed and nothing is sent.
    m_log.clear();
    source->setQueryFilterParams(AlarmSourceConfiguration::onlineWhere(), QStringList{"0) OR (1=1"});
    QCOMPARE(sim::queryTexts().size(), 1);
    QCOMPARE(sim::queryConnectionCount(), 0);
    QCOMPARE(messages("query filter parameter '0) OR (1=1' refused for template onlineWhere").size(), 2);

    // With a number the system connects again.
    source->setQueryFilterParams(AlarmSourceConfiguration::onlineWhere(), QStringList{"5"});
    QVERIFY(source->connectToSystems(alarms.data(), QStringList{"Sys"}));
    QCOMPARE(sim::queryTexts().mid(1), QStringList{liveQuery("Sys", "5")});
    QCOMPARE(sim::queryConnectionCount(), 1);
}

void AlarmSourceOnlineTest::lostSystemComesBack()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(alarms);
    alarms->setAutoConnection(QStringLiteral("Sys2"), SystemConnectionsControl::Connect);
    QVERIFY(source->connectToSystems(alarms.data(), QStringList{"Sys", "Sys2"}));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), (QStringList{"pump2@100", "pump@100"}), 30000);

    // The system's connection breaks: its alarms go quietly, the other system's stay, and
    // nothing counts the system as connected while nothing serves it.
    QVERIFY(sim::disconnectSystem(2));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), QStringList{"pump@100"}, 30000);
    QCOMPARE(messages("3|"), QStringList());
    QVERIFY(!alarms->isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(alarms->getAutoConnection(QStringLiteral("Sys2")), SystemConnectionsControl::Connect);
    QCOMPARE(source->getConnectedSystems(), QStringList{"Sys"});

    // What happens meanwhile is not lost: while the system is away its user takes it
    // out, and connects it once it is back.
    QVERIFY(sim::setAlerts({waiting(QStringLiteral("Sys2:pump2.b"), 200), waiting(QStringLiteral("pump.b"), 200)}));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), (QStringList{"pump@100", "pump@200"}), 30000);
    alarms->setAutoConnection(QStringLiteral("Sys2"), SystemConnectionsControl::Disconnect);
    QVERIFY(source->disconnectFromSystem(alarms.data(), QStringLiteral("Sys2")));
    QVERIFY(sim::reconnectSystem(2));
    alarms->setAutoConnection(QStringLiteral("Sys2"), SystemConnectionsControl::Connect);
    QVERIFY(source->connectToSystem(alarms.data(), QStringLiteral("Sys2")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), (QStringList{"pump2@100", "pump2@200", "pump@100", "pump@200"}), 30000);
    QCOMPARE(messages("3|"), QStringList());
    QCOMPARE(sim::queryConnectionCount(), 2);
}

void AlarmSourceOnlineTest::refusedCloseForgetsTheConnection()
{
    const QSharedPointer<AlarmsModel> alarms = model();
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(alarms);
    QVERIFY(source->connectToSystem(alarms.data(), QStringLiteral("Sys")));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 1, 30000);

    sim::refuseRequests(1);
    QVERIFY(source->disconnectFromSystem(alarms.data(), QStringLiteral("Sys")));
    QCOMPARE(messages("3|dpQueryDisconnect() failed for system Sys").size(), 1);
    QVERIFY(source->getConnectedSystems().isEmpty());
    QCOMPARE(alarms->rowCount(), 0);
    // The source deleted the connection's answer object: the platform forgot it, and
    // nothing of that connection reaches the model any more.
    QCOMPARE(sim::queryConnectionCount(), 0);
    QVERIFY(sim::setAlert(waiting(QStringLiteral("pump.b"), 200)));
    QVERIFY(sim::waitForIdle());
    QTest::qWait(50);
    QCOMPARE(alarms->rowCount(), 0);
}

void AlarmSourceOnlineTest::destroyedSourceClosesItsConnections()
{
    QSharedPointer<AlarmsModel> alarms = model();
    QVERIFY(sourceOf(alarms)->connectToSystems(alarms.data(), QStringList{"Sys", "Sys2"}));
    sim::holdAnswers(true);
    QVERIFY(sim::setAlert(waiting(QStringLiteral("pump.b"), 200)));
    const int requests = sim::requestCount();
    alarms.reset();
    // Both connections were closed at the platform, not just forgotten.
    QCOMPARE(sim::requestCount(), requests + 2);
    QCOMPARE(sim::queryConnectionCount(), 0);
    QVERIFY(messages("3|").isEmpty());
    sim::holdAnswers(false);
    sim::releaseHeldAnswers();
    QVERIFY(sim::waitForIdle());
}

void AlarmSourceOnlineTest::targetList()
{
    const QSharedPointer<AlarmsModel> a = model();
    QSharedPointer<AlarmsModel> b = model(50);
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(a);
    b.reset();
    // A gone model is shown once and dropped by the walk.
    QCOMPARE(source->targetsToString(), QStringLiteral("Total 2 targets:\n    NULL model\n    ") + a->toString());
    QCOMPARE(source->targetsToString(), QStringLiteral("Total 1 targets:\n    ") + a->toString());
}

void AlarmSourceOnlineTest::openConnectionIsClosedBeforeItIsReplaced_data()
{
    QTest::addColumn<bool>("byReconnection");
    QTest::newRow("a connection made again") << false;
    QTest::newRow("a reconnection without its first half") << true;
}

void AlarmSourceOnlineTest::openConnectionIsClosedBeforeItIsReplaced()
{
    QFETCH(bool, byReconnection);
    const QSharedPointer<AlarmsModel> alarms = model();
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(alarms);
    QVERIFY(source->connectToSystem(alarms.data(), QStringLiteral("Sys3")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), QStringList{"pump3@100"}, 30000);

    // One connection per system: the open one is closed before the new one replaces it,
    // and the model keeps the system through the new one.
    const int requests = sim::requestCount();
    if (byReconnection)
        source->reconnect({QStringLiteral("Sys3")});
    else
        QVERIFY(source->addConnectionToSystem(alarms.data(), QStringLiteral("Sys3"), QStringList()));
    QCOMPARE(sim::requestCount(), requests + 2);
    QCOMPARE(sim::queryConnectionCount(), 1);
    QCOMPARE(source->getConnectedSystems(), QStringList{"Sys3"});
    QVERIFY(sim::setAlert(waiting(QStringLiteral("Sys3:pump3.a"), 200)));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), (QStringList{"pump3@100", "pump3@200"}), 30000);
    QVERIFY(alarms->isSystemConnected(QStringLiteral("Sys3")));
    QCOMPARE(messages("3|"), QStringList());
}

void AlarmSourceOnlineTest::emptyListLeavesOnlyTheModelsOwnList()
{
    const QSharedPointer<AlarmsModel> listing = model();
    const QSharedPointer<AlarmsModel> other = model(25);
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(listing);
    QCOMPARE(sourceOf(other), source);
    other->setAutoConnection(QStringLiteral("Sys3"), SystemConnectionsControl::Connect);
    QVERIFY(source->connectToSystem(other.data(), QStringLiteral("Sys3")));
    QVERIFY(source->connectToDps(listing.data(), QStringList{"pump.a", "Sys2:pump2.a"}));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*listing), (QStringList{"pump2@100", "pump@100"}), 30000);

    // Another model's empty list leaves the list as it is.
    QVERIFY(source->connectToDps(other.data(), QStringList()));
    QCOMPARE(source->getConnectedSystems(), (QStringList{"Sys", "Sys2", "Sys3"}));
    QCOMPARE(sim::queryConnectionCount(), 3);
    QCOMPARE(rows(*listing), (QStringList{"pump2@100", "pump@100"}));

    // The list's own model leaves it: the other model keeps its system.
    QVERIFY(source->connectToDps(listing.data(), QStringList()));
    QCOMPARE(source->getConnectedSystems(), QStringList{"Sys3"});
    QCOMPARE(sim::queryConnectionCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rows(*other), QStringList{"pump3@100"}, 30000);
    QCOMPARE(listing->rowCount(), 0);
}

void AlarmSourceOnlineTest::takenOverAlarmsAwaitTheirState()
{
    SimAlert low = waiting(QStringLiteral("Sys2:pump2.b"), 150);
    low.attributes.insert(QStringLiteral("_prior"), 3);
    QVERIFY(sim::setAlerts({waiting(QStringLiteral("Sys2:pump2.a"), 100), low, waiting(QStringLiteral("pump.a"), 100)}));
    const QSharedPointer<AlarmsModel> shown = model();
    QVERIFY(sourceOf(shown)->connectToSystems(shown.data(), {"Sys", "Sys2"}));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*shown), (QStringList{"pump2@100", "pump2@150", "pump@100"}), 30000);

    // A model of another source, whose query passes priorities above 5, asks for Sys2:
    // until its first answer it shows what the other model holds of Sys2, and nothing of
    // the system it did not ask for.
    QueryFilterParams params;
    params.insert(AlarmSourceConfiguration::onlineWhere(), QStringList{"5"});
    const QSharedPointer<AlarmsModel> taking =
        AlarmsModel::getInstance(configuration(0, true), params, Constants::Online);
    QVERIFY(sourceOf(taking) != sourceOf(shown));
    QVERIFY(sourceOf(taking)->connectToSystem(taking.data(), QStringLiteral("Sys2")));
    taking->takeOverAlarmsOf(*shown);
    QCOMPARE(rows(*taking), (QStringList{"pump2@100", "pump2@150"}));
    // Only once: what it holds of a system is not taken over again.
    taking->takeOverAlarmsOf(*shown);
    QCOMPARE(taking->rowCount(), 2);

    // The first answer is the state: the alarm it does not hold goes, the other stays in
    // its row.
    QSignalSpy inserted(taking.data(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(taking.data(), &QAbstractItemModel::rowsRemoved);
    QTRY_COMPARE_WITH_TIMEOUT(rows(*taking), QStringList{"pump2@100"}, 30000);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(rows(*taking), QStringList{"pump2@100"});
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(removed.size(), 1);
}

void AlarmSourceOnlineTest::modelsKeepTheirOwnScopes()
{
    const QSharedPointer<AlarmsModel> whole = model();
    const QSharedPointer<AlarmsModel> listing = model(50);
    const QSharedPointer<AlarmSourceOnline> source = sourceOf(whole);
    QCOMPARE(sourceOf(listing), source);
    QVERIFY(source->connectToSystem(whole.data(), QStringLiteral("Sys")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*whole), QStringList{"pump@100"}, 30000);
    QSignalSpy wholeRemoved(whole.data(), &QAbstractItemModel::rowsRemoved);

    // A list of one model beside another model's whole system: a connection of its own,
    // and the other model keeps what it holds.
    QVERIFY(source->connectToDps(listing.data(), QStringList{"pump.a"}));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*listing), QStringList{"pump@100"}, 30000);
    QCOMPARE(sim::queryConnectionCount(), 2);
    QVERIFY(!listing->isSystemConnected(QStringLiteral("Sys")));

    // A wider list asks only for the part it does not have.
    int sent = sim::queryTexts().size();
    QVERIFY(source->connectToDps(listing.data(), QStringList{"pump.a", "Sys2:pump2.a"}));
    QCOMPARE(sim::queryTexts().mid(sent), QStringList{liveQuery("Sys2", QString(), "\"pump2\"")});
    QTRY_COMPARE_WITH_TIMEOUT(rows(*listing), (QStringList{"pump2@100", "pump@100"}), 30000);

    // The whole system given up leaves the list alone.
    QVERIFY(source->disconnectFromSystem(whole.data(), QStringLiteral("Sys")));
    QCOMPARE(whole->rowCount(), 0);
    QCOMPARE(rows(*listing), (QStringList{"pump2@100", "pump@100"}));
    QCOMPARE(sim::queryConnectionCount(), 2);

    // A part of the list on a lost system ends; once the system is back, the list asked
    // again asks only for that part, and its alarms come back.
    QVERIFY(sim::disconnectSystem(2));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*listing), QStringList{"pump@100"}, 30000);
    QVERIFY(sim::reconnectSystem(2));
    sent = sim::queryTexts().size();
    QVERIFY(source->connectToDps(listing.data(), QStringList{"pump.a", "Sys2:pump2.a"}));
    QCOMPARE(sim::queryTexts().mid(sent), QStringList{liveQuery("Sys2", QString(), "\"pump2\"")});
    QTRY_COMPARE_WITH_TIMEOUT(rows(*listing), (QStringList{"pump2@100", "pump@100"}), 30000);

    // A third model takes the same list: it shares the connections and takes a copy of
    // what the list's model holds; nothing is asked of the platform.
    const QSharedPointer<AlarmsModel> sharing = model(70);
    sent = sim::queryTexts().size();
    QVERIFY(source->connectToDps(sharing.data(), QStringList{"pump.a", "Sys2:pump2.a"}));
    QCOMPARE(sim::queryTexts().size(), sent);
    QCOMPARE(rows(*sharing), (QStringList{"pump2@100", "pump@100"}));
    QVERIFY(sim::setAlert(waiting(QStringLiteral("Sys2:pump2.b"), 200)));
    QTRY_COMPARE_WITH_TIMEOUT(rows(*sharing), (QStringList{"pump2@100", "pump2@200", "pump@100"}), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rows(*listing), (QStringList{"pump2@100", "pump2@200", "pump@100"}), 30000);

    // The first model leaves its list: the other keeps it, and nothing closes.
    QVERIFY(source->disconnectFromDps(listing.data()));
    QCOMPARE(listing->rowCount(), 0);
    QCOMPARE(rows(*sharing), (QStringList{"pump2@100", "pump2@200", "pump@100"}));
    QCOMPARE(sim::queryConnectionCount(), 2);
    QVERIFY(wholeRemoved.size() == 1);
    QCOMPARE(messages("3|"), QStringList());
}

QTEST_GUILESS_MAIN(AlarmSourceOnlineTest)
#include "tst_alarmsourceonline.moc"
