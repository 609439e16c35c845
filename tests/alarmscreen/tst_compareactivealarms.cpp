#include "ScreenFixture.h"

#include "MsgLoggerModel.h"
#include "MsgLoggingProducer.h"
#include "Sim.h"
#include "SysConnectMonitor.h"

#include <QtTest>

#include <memory>

namespace {
// Four pending alerts of two systems; one screen configuration shows them all, the
// other restricts its live query to priorities above 50 and so lacks one of them.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool", "b": "bool"}},
    "dps": [{"name": "AllCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Text", "title": "Text"}]}}}},
            {"name": "HighCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["*"],
                        "queryFilter": {"onlineWhere": "'_alert_hdl.._prior' > 50"}}},
                    "columns": [{"id": "Text", "title": "Text"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"},
            {"name": "p3", "type": "Plant", "system": "Sys2"}],
    "alerts": [
        {"dpe": "p1.a", "came": -50, "attributes": {"_text": "one", "_prior": 90}},
        {"dpe": "Sys2:p3.a", "came": -40, "attributes": {"_text": "two", "_prior": 70}},
        {"dpe": "p2.a", "came": -30, "attributes": {"_text": "three", "_prior": 60}},
        {"dpe": "p2.b", "came": -20, "attributes": {"_text": "four", "_prior": 10}}]
})";

const QString Event = QStringLiteral("testFinished_compareActiveAlarms");
const QString Method = QStringLiteral("test_compareActiveAlarms");
} // namespace

// The active-alarm self-test through the loaded plug-in: it asks the simulated
// platform for the pending alerts of every connected system and reports whether the
// screen holds exactly those, always with its event.
class CompareActiveAlarmsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void consistentScreen();
    void testsKeepTheirRequests();
    void platformHoldsMore();
    void screenHoldsMore();
    void identitiesDiffer();
    void valuesDiffer();
    void systemAnswersWithError();
    void refusedQuery();
    void noConnectedSystem_data();
    void noConnectedSystem();
    void screenGoneBeforeAnswer();
    void panelGoneBeforeAnswer();

private:
    // Places a screen on the configuration and waits until it shows rows alarms.
    bool show(const QString& config, int rows);
    // Starts a test and waits for its event; false when none came.
    bool runTest(const QString& request, QList<QVariant>& values);

    std::unique_ptr<ScreenFixture> m_screen;
    QList<SimAlert> m_alerts;
};

void CompareActiveAlarmsTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    m_alerts = sim::alerts();
    QCOMPARE(m_alerts.size(), 4);
}

void CompareActiveAlarmsTest::init()
{
    // A test may have taken alerts out of the store.
    QVERIFY(sim::setAlerts(m_alerts));
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
}

void CompareActiveAlarmsTest::cleanup()
{
    m_screen.reset();
    sim::setAnswerDelay(0);
    sim::holdAnswers(false);
    sim::releaseHeldAnswers();
}

bool CompareActiveAlarmsTest::show(const QString& config, int rows)
{
    m_screen->setProperty("basicConfigDp", config);
    const bool shown =
        ScreenFixture::waitFor([this, rows] { return m_screen->model() && m_screen->model()->rowCount() == rows; }) &&
        sim::waitForIdle();
    // What the answers set off on the GUI thread has run before the log is cleared.
    QTest::qWait(50);
    m_screen->takeEvents();
    m_screen->clearLog();
    return shown && m_screen->model()->rowCount() == rows;
}

bool CompareActiveAlarmsTest::runTest(const QString& request, QList<QVariant>& values)
{
    QString error;
    if (m_screen->call(Method, {request}, error) != QVariant(true) || !error.isEmpty())
        return false;
    // The outcome never comes from inside the call.
    if (!m_screen->takeEvents(Event).isEmpty())
        return false;
    QList<ScreenFixture::Event> events;
    if (!ScreenFixture::waitFor([&] { return !(events = m_screen->takeEvents(Event)).isEmpty(); }))
        return false;
    values = events.at(0).values;
    return events.size() == 1;
}

void CompareActiveAlarmsTest::consistentScreen()
{
    QVERIFY(show(QStringLiteral("AllCfg"), 4));
    const int queriesBefore = sim::queryTexts().size();
    QList<QVariant> values;
    QVERIFY(runTest(QStringLiteral("all"), values));
    QCOMPARE(values, (QList<QVariant>{QStringLiteral("all"), true}));
    // One live query per connected system, sent once and without the screen's filters.
    const QStringList queries = sim::queryTexts().mid(queriesBefore);
    QCOMPARE(queries.size(), 2);
    QVERIFY2(queries.at(0).startsWith(QLatin1String("SELECT ALERT")) && queries.at(0).contains("REMOTE 'Sys1'"),
             qPrintable(queries.at(0)));
    QVERIFY2(queries.at(1).contains("REMOTE 'Sys2'") && !queries.at(1).contains("WHERE"), qPrintable(queries.at(1)));
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Info),
             QStringList{QStringLiteral("Compared 4 of 4 alarms, with 0 mismatched values")});
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Warning).isEmpty());
}

void CompareActiveAlarmsTest::testsKeepTheirRequests()
{
    QVERIFY(show(QStringLiteral("AllCfg"), 4));
    QCOMPARE(m_screen->call(Method, {QStringLiteral("first")}), QVariant(true));
    QCOMPARE(m_screen->call(Method, {QStringLiteral("second")}), QVariant(true));
    QList<ScreenFixture::Event> events;
    QVERIFY(ScreenFixture::waitFor([&] { return (events += m_screen->takeEvents(Event)).size() == 2; }));
    QCOMPARE(events.at(0).values, (QList<QVariant>{QStringLiteral("first"), true}));
    QCOMPARE(events.at(1).values, (QList<QVariant>{QStringLiteral("second"), true}));
}

void CompareActiveAlarmsTest::platformHoldsMore()
{
    // The screen's query filter hides the low-priority alert; the platform has it.
    QVERIFY(show(QStringLiteral("HighCfg"), 3));
    QList<QVariant> values;
    QVERIFY(runTest(QStringLiteral("restricted"), values));
    QCOMPARE(values, (QList<QVariant>{QStringLiteral("restricted"), false}));
    // Maps of different sizes are not walked: no line at all.
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Info).isEmpty());
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Warning).isEmpty());
}

void CompareActiveAlarmsTest::screenHoldsMore()
{
    QVERIFY(show(QStringLiteral("AllCfg"), 4));
    // The platform forgets an alert without telling the screen.
    QVERIFY(sim::removeAlert(m_alerts.at(0).dpe, m_alerts.at(0).time, m_alerts.at(0).index));
    QList<QVariant> values;
    QVERIFY(runTest(QStringLiteral("reverse"), values));
    QCOMPARE(values, (QList<QVariant>{QStringLiteral("reverse"), false}));
}

void CompareActiveAlarmsTest::identitiesDiffer()
{
    // The screen holds the three high alerts; the platform forgets one of them and
    // answers the hidden low one instead: as many alarms, not the same.
    QVERIFY(show(QStringLiteral("HighCfg"), 3));
    const SimAlert high = m_alerts.at(0);
    QCOMPARE(high.attributes.value(QStringLiteral("_prior")).toInt(), 90);
    QVERIFY(sim::removeAlert(high.dpe, high.time, high.index));
    QList<QVariant> values;
    QVERIFY(runTest(QStringLiteral("idents"), values));
    QCOMPARE(values, (QList<QVariant>{QStringLiteral("idents"), false}));
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning), QStringList{QStringLiteral("Idents do not match!")});
    const QStringList info = m_screen->logTexts(MsgLoggerEnums::Info);
    QCOMPARE(info.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^Compared [0-2] of 3 alarms, with 0 mismatched values$"))
                 .match(info.at(0))
                 .hasMatch(),
             qPrintable(info.at(0)));
}

void CompareActiveAlarmsTest::valuesDiffer()
{
    // The platform answers the state of the moment of the query; the screen then
    // receives a change of one alert before those answers arrive.
    QVERIFY(show(QStringLiteral("AllCfg"), 4));
    sim::holdAnswers(true);
    QCOMPARE(m_screen->call(Method, {QStringLiteral("values")}), QVariant(true));
    SimAlert changed = m_alerts.at(2);
    changed.attributes.insert(QStringLiteral("_text"), QStringLiteral("changed"));
    QVERIFY(sim::setAlert(changed));
    QVERIFY(ScreenFixture::waitFor([this] {
        return !m_screen->model()->match(m_screen->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("changed"))
                    .isEmpty();
    }));
    sim::holdAnswers(false);
    QCOMPARE(sim::releaseHeldAnswers(), 2);
    QList<ScreenFixture::Event> events;
    QVERIFY(ScreenFixture::waitFor([&] { return !(events = m_screen->takeEvents(Event)).isEmpty(); }));
    QCOMPARE(events.at(0).values, (QList<QVariant>{QStringLiteral("values"), false}));
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning),
             QStringList{QStringLiteral("AlarmInstance values do not match!")});
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Info),
             QStringList{QStringLiteral("Compared 4 of 4 alarms, with 1 mismatched values")});
}

void CompareActiveAlarmsTest::systemAnswersWithError()
{
    // The first system's answer carries only an error: an answer without alarms.
    QVERIFY(show(QStringLiteral("AllCfg"), 4));
    sim::failNextAnswer(144, QStringLiteral("system lost"), true);
    QList<QVariant> values;
    QVERIFY(runTest(QStringLiteral("error"), values));
    QCOMPARE(values, (QList<QVariant>{QStringLiteral("error"), false}));
}

void CompareActiveAlarmsTest::refusedQuery()
{
    // A refused query counts as an answer without alarms; the test still finishes.
    QVERIFY(show(QStringLiteral("AllCfg"), 4));
    sim::refuseRequests(1);
    QList<QVariant> values;
    QVERIFY(runTest(QStringLiteral("refused"), values));
    QCOMPARE(values, (QList<QVariant>{QStringLiteral("refused"), false}));
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning).size(), 1);
}

void CompareActiveAlarmsTest::noConnectedSystem_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("result");
    QTest::newRow("empty screen") << QString() << 0 << true;
    QTest::newRow("screen with alarms") << QStringLiteral("AllCfg") << 4 << false;
}

void CompareActiveAlarmsTest::noConnectedSystem()
{
    QFETCH(QString, config);
    QFETCH(int, rows);
    QFETCH(bool, result);
    if (!config.isEmpty())
        QVERIFY(show(config, rows));
    // The monitor of the process holds no system as connected for a moment.
    SysConnectMonitor* monitor = SysConnectMonitor::getInstance(nullptr);
    const QMap<unsigned int, SystemInfo> systems = monitor->m_systems;
    for (SystemInfo& system : monitor->m_systems)
        system.connected = false;
    const int queriesBefore = sim::queryTexts().size();
    QList<QVariant> values;
    const bool finished = runTest(QStringLiteral("nothing"), values);
    monitor->m_systems = systems;
    QVERIFY(finished);
    QCOMPARE(values, (QList<QVariant>{QStringLiteral("nothing"), result}));
    QCOMPARE(sim::queryTexts().size(), queriesBefore);
}

void CompareActiveAlarmsTest::screenGoneBeforeAnswer()
{
    QVERIFY(show(QStringLiteral("AllCfg"), 4));
    sim::setAnswerDelay(200);
    QCOMPARE(m_screen->call(Method, {QStringLiteral("gone")}), QVariant(true));
    delete m_screen->widget();
    QList<ScreenFixture::Event> events;
    QVERIFY(ScreenFixture::waitFor([&] { return !(events = m_screen->takeEvents(Event)).isEmpty(); }));
    QCOMPARE(events.at(0).values, (QList<QVariant>{QStringLiteral("gone"), false}));
    QVERIFY(sim::waitForIdle());
}

void CompareActiveAlarmsTest::panelGoneBeforeAnswer()
{
    // The host object goes with the screen: the test disposes of itself when its
    // answers come, and takes its logging out of the system monitor. Then the
    // monitor serves no producer of the screen's log buffer any more.
    QVERIFY(show(QStringLiteral("AllCfg"), 4));
    const MsgLoggingProducer* logger = dynamic_cast<const MsgLoggingProducer*>(m_screen->widget());
    QVERIFY(logger);
    const QSharedPointer<MsgLoggerModel> buffer = logger->getLogBuffer();
    const SysConnectMonitor* monitor = SysConnectMonitor::getInstance(nullptr);
    sim::setAnswerDelay(100);
    QCOMPARE(m_screen->call(Method, {QStringLiteral("panel")}), QVariant(true));
    QVERIFY(monitor->getUniqueLogBuffers().contains(buffer));
    m_screen->remove();
    QVERIFY(sim::waitForIdle());
    QVERIFY(ScreenFixture::waitFor([monitor, &buffer] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !monitor->getUniqueLogBuffers().contains(buffer);
    }));
}

QTEST_MAIN(CompareActiveAlarmsTest)
#include "tst_compareactivealarms.moc"
