/*
 * Drives a placed alarm screen through its panel's script methods and checks what an archive query
 * changes: source mode, rows, panel labels, events, log entries and the statements that reach the
 * simulated platform. A test first brings a screen to live rows, then starts a query, waits for
 * the source state and the rows, and compares. The simulator with its logs of queries and
 * statements outlives the single test, so the tests take a count before an action and look only at
 * what came after it. The screen is rebuilt for every test and must be gone before the simulator
 * is checked for leftover work.
 */
#include "ScreenFixture.h"

#include "ArchiveTimeLimits.h"

#include "Constants.h"
#include "FilterRuleContainer.h"
#include "OracleRdbSettings.h"
#include "OracleRows.h"
#include "Sim.h"
#include "SourceAndFiltersUi.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// Two systems with an alarm history each, archived in the relational archive too.
// The value-archive and the relational-archive screens show the source part of the
// panel; one screen has a panel without it and one no panel at all.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool", "b": "bool"},
              "_RDBArchive": {"schema": "dyn_string"}, "_TovuAdmin": {"ArchiveAccess": "string"}},
    "dps": [{"name": "ValarchCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["Sys1"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "SystemName", "title": "System"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true}}}},
            {"name": "OracleCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["Sys1"], "archiveSource": "ArchiveOracle"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "SystemName", "title": "System"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true}}}},
            {"name": "NoSourceCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["Sys1"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": false}}}},
            {"name": "NoPanelCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1, "FilterWidget": {"noSourceFiltersUi": true},
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["Sys1"]}},
                    "columns": [{"id": "Text", "title": "Text"}]}}}},
            {"name": "_RDBArchive", "type": "_RDBArchive", "values": {"schema": ["1:Sys1:ARCH", "2:Sys2:ARCH"]}},
            {"name": "_TovuAdmin", "type": "_TovuAdmin", "values": {"ArchiveAccess": {
                "connect": "archive-db", "user": "reader", "pass": "czNjcjN0",
                "maxAlarms": 100, "batchSize": 2, "maxBatches": 2}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant", "system": "Sys2"}],
    "alerts": [{"dpe": "p1.a", "came": -600, "went": -500, "attributes": {"_text": "own a", "_prior": 90}},
               {"dpe": "p1.b", "came": -450, "attributes": {"_text": "own b", "_prior": 80}},
               {"dpe": "Sys2:p2.a", "came": -400, "attributes": {"_text": "remote a", "_prior": 70}}]
})";

// A result row of the relational archive: a came alert of p1.a at the time with the text.
QVariantList archiveRow(const QDateTime& time, const QString& text)
{
    // The element is named twice, as text and as packed id, and both have to mean the same p1.a.
    // The id is looked up by name at run time, so the project must be set up before a row is
    // built.
    return OracleRows::archiveRow(time, 0, QStringLiteral("Sys1:p1.a"), QStringLiteral("Plant"),
                                  OracleRows::packedElementId(sim::id(QStringLiteral("p1.a"))), text);
}
} // namespace

// Archive queries of the screen started by the panel's methods: on the value archive
// and on the relational archive (the stand-in driver), the source state shown in the
// panel, the abort, and the queries that cannot run.
class ScreenArchiveTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, and init and cleanup around every test function and each of
    // its data rows. A slot ending in _data supplies the rows of the test with the same name.
    void initTestCase();
    void init();
    void cleanup();
    void valueArchiveQuery();
    void dataPointQueryIgnoresSelectedSystems();
    void statisticsViewIsLiveOnly();
    void refusedPreparationAppliesNothing_data();
    void refusedPreparationAppliesNothing();
    void invalidRangeAndMissingPanel();
    void timesOutsideArchives_data();
    void timesOutsideArchives();
    void oracleQueryAndAbort_data();
    void oracleQueryAndAbort();
    void archiveWarningBox();

private:
    // Places a screen on the configuration; archive queries do not ask first.
    bool placeScreen(const QString& configDp);
    QStringList rowTexts() const;
    // The alert of p1.a came and went, so its text can stand in more than one row. The texts are
    // sorted already and removing duplicates keeps the first of each, so the result can be
    // compared with a sorted list.
    QStringList distinctTexts() const
    {
        QStringList texts = rowTexts();
        texts.removeDuplicates();
        return texts;
    }
    // Gives an empty string when the panel has no such label, so that a comparison fails with a
    // message and no null pointer is used.
    QString panelText(const char* name) const;
    // Two results come back: the return value is the method's own answer, empty when the query was
    // started and otherwise the reason, while error receives what the call itself reported.
    QVariant query(const QString& method, const QVariant& names, QString& error);

    std::unique_ptr<ScreenFixture> m_screen;
    // The one reference time of the whole run. Query ranges and archive rows are both offsets from
    // it, so they keep their distance however long the tests take.
    QDateTime m_start;
};

void ScreenArchiveTest::initTestCase()
{
    // Registers the enumeration with Qt's type system at run time, which a type needs before it
    // can travel as an argument of a queued signal.
    qRegisterMetaType<Constants::SourceState>();
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    // The user has to be the one that ArchiveAccess names in the project, because the relational
    // test checks that its statement ran as this user.
    sim::setOracleAccount(QStringLiteral("reader"), QStringLiteral("s3cr3t"));
    m_start = QDateTime::currentDateTime();
}

void ScreenArchiveTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
}

void ScreenArchiveTest::cleanup()
{
    // The order matters: the screen goes first, so that it can start nothing new, then the worker
    // threads get up to a minute to finish, and only then is the simulator expected to become
    // idle. Work left over here would be counted by the next test.
    m_screen.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QVERIFY(sim::waitForIdle());
}

// Sets the configuration before it tells the screen that its panel is ready, then waits for the
// first live rows. This works for configurations that connect Sys1, which has alerts in the
// project; without any row the wait ends in false and the calling test fails.
bool ScreenArchiveTest::placeScreen(const QString& configDp)
{
    QString error;
    if (!m_screen->place(error))
        return false;
    m_screen->setProperty("basicConfigDp", configDp);
    m_screen->call(QStringLiteral("ownerPanelReady"));
    // With the box enabled, a query that the archive warns of would open a modal question and wait
    // for an answer. Tests that want the box turn it on after this method.
    m_screen->call(QStringLiteral("enableWarningPopup"), {false});
    return ScreenFixture::waitFor([this] { return !rowTexts().isEmpty(); });
}

// Sorted texts make the comparisons independent of the order in which the table shows its rows.
QStringList ScreenArchiveTest::rowTexts() const
{
    return m_screen->sortedColumnTexts();
}

QString ScreenArchiveTest::panelText(const char* name) const
{
    const QLabel* label = m_screen->child<QLabel>(name);
    return label ? label->text() : QString();
}

QVariant ScreenArchiveTest::query(const QString& method, const QVariant& names, QString& error)
{
    // The range spans 70 minutes, from one hour before m_start to ten minutes after it. Archive
    // rows placed 100 to 300 seconds before m_start therefore lie well inside.
    return m_screen->call(method, {m_start.addSecs(-3600), m_start.addSecs(600), names}, error);
}

// Goes from live to the archive and back twice: first back through connectSystem, then, after a
// second archive query, back through connectDps. Each way back has to restore the live mode
// without another archive query.
void ScreenArchiveTest::valueArchiveQuery()
{
    QVERIFY(placeScreen(QStringLiteral("ValarchCfg")));
    // Only Sys1 is connected live, so the remote alarm showing up later proves that the archive
    // query read Sys2.
    QVERIFY(!rowTexts().contains(QStringLiteral("remote a")));
    // Acknowledging is for live alarms only.
    m_screen->call(QStringLiteral("enableAckBtn"), {true});
    QToolButton* ack = m_screen->child<QToolButton>("buttonAck");
    QVERIFY(ack->isEnabled());
    // Drops the events recorded so far. The last sourceStateChanged read further down then belongs
    // to this query.
    m_screen->takeEvents();
    QString error;
    QCOMPARE(query(QStringLiteral("queryArchived"), QStringList{"Sys1", "Sys2"}, error), QVariant(QString()));
    // Checked right after the call and before any waiting: the button is disabled when the mode
    // changes, not when the result arrives.
    QVERIFY(!ack->isEnabled());
    QCOMPARE(error, QString());
    // The modes as the script sees them in these tests: 1 is live, 2 the relational archive and 3
    // the value archive.
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(3));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->property("sourceState").toInt(), int(Constants::QueryFinished),
                              30000);
    // The history of both systems.
    QTRY_COMPARE_WITH_TIMEOUT(distinctTexts(), (QStringList{"own a", "own b", "remote a"}), 30000);
    // TIMERANGE tells an archive query from a live one in the simulator's log; the check after
    // connectDps below relies on its absence.
    QVERIFY(sim::queryTexts().last().contains(QStringLiteral("TIMERANGE")));

    // The panel shows the state and the counts; the panel's script hears of them.
    QCOMPARE(panelText("labelQueryState"), QStringLiteral("Query completed"));
    // The label counts rows, so it is compared with rowTexts and not with the distinct texts: four
    // rows, two of them with the same text, have to read "Matching: 4 / ". What follows the slash
    // is left open.
    QVERIFY2(panelText("labelQueryCounts").startsWith(QStringLiteral("Matching: %1 / ").arg(rowTexts().size())),
             qPrintable(panelText("labelQueryCounts")));
    // Takes only the events of this name out of the record, which leaves the sourceCountsChanged
    // events for the check below.
    const QList<ScreenFixture::Event> states = m_screen->takeEvents(QStringLiteral("sourceStateChanged"));
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last().args.value(QStringLiteral("iState")).toInt(), int(Constants::QueryFinished));
    QCOMPARE(states.last().args.value(QStringLiteral("sourceMode")).toInt(), 3);
    QVERIFY(!m_screen->takeEvents(QStringLiteral("sourceCountsChanged")).isEmpty());
    QVERIFY(!m_screen->call(QStringLiteral("getSourceStatistics")).toMap().isEmpty());
    // Systems are chosen by the filter in archive mode.
    QPushButton* systems = m_screen->child<QPushButton>("systemsButton");
    QVERIFY(!systems->isEnabled());
    QCOMPARE(systems->toolTip(), QStringLiteral("For live mode only; use filter for archive mode"));
    // The list of Critical messages is compared as a whole, so earlier ones have to go first.
    m_screen->clearLog();
    QCOMPARE(m_screen->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys1")}, error), QVariant(false));
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical),
             QStringList{"Request to disconnect from system Sys1 in source mode 3"});

    // Connecting a system goes back to live alarms.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(1));
    QTRY_VERIFY_WITH_TIMEOUT(rowTexts().contains(QStringLiteral("remote a")), 30000);
    QVERIFY(ack->isEnabled());
    // The panel's live selection is the one applied.
    QVERIFY(!m_screen->child<QLabel>("labelFilterModified")->isVisible());
    QVERIFY(systems->isEnabled());
    QCOMPARE(systems->toolTip(), QStringLiteral("Select system(s) to connect"));

    // Data points connected from an archive view: back to live alarms, no further
    // archive query.
    QCOMPARE(query(QStringLiteral("queryArchived"), QStringList{"Sys1", "Sys2"}, error), QVariant(QString()));
    // The second archive query has to be over before the queries are counted, otherwise one of its
    // own statements could land behind the mark and be mistaken for a repeated archive query.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->property("sourceState").toInt(), int(Constants::QueryFinished),
                              30000);
    const int queriesBefore = sim::queryTexts().size();
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {QStringList{"Sys2:p2.a"}}, error), QVariant(true));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(1));
    const QStringList queries = sim::queryTexts().mid(queriesBefore);
    QVERIFY(!queries.isEmpty());
    // The element name is dropped on the way to the platform: Sys2:p2.a is asked for as data point
    // p2 on Sys2.
    QVERIFY(queries.last().endsWith(QStringLiteral("REMOTE 'Sys2' WHERE  (_DP IN (\"p2\")) ")));
    for (const QString& text : queries)
        QVERIFY2(!text.contains(QStringLiteral("TIMERANGE")), qPrintable(text));
    // The full row list is compared here, without removing duplicates: the alert of p2.a only
    // came, so it gives a single row.
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), QStringList{"remote a"}, 30000);
}

void ScreenArchiveTest::statisticsViewIsLiveOnly()
{
    QVERIFY(placeScreen(QStringLiteral("ValarchCfg")));
    QPushButton* systems = m_screen->child<QPushButton>("systemsButton");
    QToolButton* ack = m_screen->child<QToolButton>("buttonAck");
    QVERIFY(systems->isEnabled() && ack->isEnabled());
    QVERIFY(m_screen->setProperty("showFilterView", QStringLiteral("Top")));
    // Asks for a filter that does not exist, because the two error texts tell the states apart:
    // "filter with ID 'x' not found" means that the view is there and was searched, "no filter
    // statistics view in EWO" that there is none.
    const auto statistics = [this] { return m_screen->call(QStringLiteral("getFilterStatistics"), {"x"}); };
    QCOMPARE(statistics(), QVariant(QVariantMap{{"error", "filter with ID 'x' not found"}}));

    // An archive shows no statistics: the view is hidden and says so.
    QString error;
    QCOMPARE(query(QStringLiteral("queryArchived"), QStringList{"Sys1"}, error), QVariant(QString()));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(3));
    QVERIFY(!systems->isEnabled() && !ack->isEnabled());
    QCOMPARE(statistics(), QVariant(QVariantMap{{"error", "no filter statistics view in EWO"}}));
    QVERIFY(m_screen->widget()->property("filterStatisticsIds").toStringList().isEmpty());
    // Placed anew in archive mode it stays hidden.
    QVERIFY(m_screen->setProperty("showFilterView", QStringLiteral("Bottom")));
    QCOMPARE(statistics(), QVariant(QVariantMap{{"error", "no filter statistics view in EWO"}}));

    // Back to live alarms through a connection: the view is shown again, and the
    // systems and acknowledgement can be used again.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys1")}, error), QVariant(true));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(1));
    QVERIFY(systems->isEnabled() && ack->isEnabled());
    QCOMPARE(systems->toolTip(), QStringLiteral("Select system(s) to connect"));
    QCOMPARE(statistics(), QVariant(QVariantMap{{"error", "filter with ID 'x' not found"}}));
}

void ScreenArchiveTest::dataPointQueryIgnoresSelectedSystems()
{
    QVERIFY(placeScreen(QStringLiteral("ValarchCfg")));
    QString error;
    // The panel has both systems selected from an earlier query.
    QCOMPARE(query(QStringLiteral("queryArchived"), QStringList{"Sys1", "Sys2"}, error), QVariant(QString()));
    // Waiting for the rows of both systems shows that the first query has delivered. The mark
    // taken next then separates its statements from those of the data point query.
    QTRY_COMPARE_WITH_TIMEOUT(distinctTexts(), (QStringList{"own a", "own b", "remote a"}), 30000);
    const int queriesBefore = sim::queryTexts().size();

    // The data points decide what the query reads, not the selected systems.
    QCOMPARE(query(QStringLiteral("queryArchivedDps"), QStringList{"Sys2:p2.a"}, error), QVariant(QString()));
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(3));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->property("sourceState").toInt(), int(Constants::QueryFinished),
                              30000);
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), QStringList{"remote a"}, 30000);
    const QStringList queries = sim::queryTexts().mid(queriesBefore);
    // Without this check the loop below would pass when no query was sent at all.
    QVERIFY(!queries.isEmpty());
    for (const QString& text : queries)
        QVERIFY2(text.contains(QStringLiteral("REMOTE 'Sys2' WHERE  (_DP IN (\"p2\"))")) &&
                     !text.contains(QStringLiteral("Sys1")),
                 qPrintable(text));
}

void ScreenArchiveTest::refusedPreparationAppliesNothing_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    // Sys1 exists and SysX does not: one unknown name is enough to refuse the whole request, the
    // valid system included.
    QTest::newRow("unknown archive system") << "ValarchCfg" << "queryArchived" << QStringList{"Sys1", "SysX"}
                                            << "Unknwon system name: SysX";
    QTest::newRow("no source part") << "NoSourceCfg" << "queryArchived" << QStringList{"Sys1"}
                                    << "The widget has no source control, archive mode cannot be set";
    QTest::newRow("no source part, data points") << "NoSourceCfg" << "queryArchivedDps" << QStringList{"p1.a"}
                                                 << "The widget has no source control, archive mode cannot be set";
}

// The refusal is expected in two places: as the answer of the method and, with a prefix, as the
// only Warning in the log. The call itself reports no error.
void ScreenArchiveTest::refusedPreparationAppliesNothing()
{
    QFETCH(QString, config);
    QFETCH(QString, method);
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    QVERIFY(placeScreen(config));
    const QStringList live = rowTexts();
    const int queriesBefore = sim::queryTexts().size();
    m_screen->clearLog();
    QString error;
    QCOMPARE(query(method, names, error), QVariant(expected));
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning), QStringList{"archive query not started: " + expected});
    // The live view goes on; no query was sent.
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(1));
    // Runs the event loop for a moment, so that a query started with a delay would show up in the
    // count that follows.
    QTest::qWait(100);
    QCOMPARE(sim::queryTexts().size(), queriesBefore);
    QCOMPARE(rowTexts(), live);
}

void ScreenArchiveTest::invalidRangeAndMissingPanel()
{
    QVERIFY(placeScreen(QStringLiteral("ValarchCfg")));
    m_screen->clearLog();
    QString error;
    // The start lies one minute after the end. Unlike the refusals above, this one is told by the
    // answer alone and leaves neither a Warning nor a Critical message.
    const QVariant answer = m_screen->call(QStringLiteral("queryArchived"),
                                           {m_start, m_start.addSecs(-60), QStringList{"Sys1"}}, error);
    QVERIFY2(answer.toString().startsWith(QLatin1String("Start of time interval ")), qPrintable(answer.toString()));
    QVERIFY(answer.toString().contains(QLatin1String(" shall not be after end of interval ")));
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Warning).isEmpty());
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Critical).isEmpty());
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(1));

    // The new fixture is constructed before the assignment destroys the old one, so for a moment
    // two exist. Everything after this line concerns the screen without a panel.
    m_screen = std::make_unique<ScreenFixture>();
    QVERIFY(placeScreen(QStringLiteral("NoPanelCfg")));
    m_screen->clearLog();
    for (const QString& method : {QStringLiteral("queryArchived"), QStringLiteral("queryArchivedDps")}) {
        QCOMPARE(query(method, QStringList{"Sys1"}, error),
                 QVariant(QStringLiteral("can't query archived data without source control in EWO")));
    }
    // Two identical entries, one for each of the two methods called in the loop.
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical),
             (QStringList{"can't query archived data without source control in EWO",
                          "can't query archived data without source control in EWO"}));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(1));
}

void ScreenArchiveTest::timesOutsideArchives_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("expected");
    using namespace ArchiveTimeLimits;
    // Only one end of the range is out of bounds in each row and the other is m_start, so the
    // expected text names the end that caused the refusal.
    QTest::newRow("start at the lower end of the milliseconds")
        << "queryArchived" << lowest() << m_start << outside("Start", lowestText);
    QTest::newRow("end at the upper end of the milliseconds, data points")
        << "queryArchivedDps" << m_start << highest() << outside("End", highestText);
}

void ScreenArchiveTest::timesOutsideArchives()
{
    QFETCH(QString, method);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, expected);
    QVERIFY(placeScreen(QStringLiteral("ValarchCfg")));
    const QStringList live = rowTexts();
    const int queriesBefore = sim::queryTexts().size();
    m_screen->clearLog();
    QString error;
    QCOMPARE(m_screen->call(method, {start, end, QStringList{"Sys1"}}, error), QVariant(expected));
    QCOMPARE(error, QString());
    // The live view goes on; no query was sent, nor left to be sent.
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(1));
    // Delivers what is queued and lets the simulator finish before the queries are counted; a
    // request that was merely postponed would be found here.
    QCoreApplication::processEvents();
    QVERIFY(sim::waitForIdle());
    QCOMPARE(sim::queryTexts().size(), queriesBefore);
    QCOMPARE(rowTexts(), live);
}

void ScreenArchiveTest::oracleQueryAndAbort_data()
{
    QTest::addColumn<bool>("warningPopup");
    QTest::newRow("warning box on") << true;
    QTest::newRow("warning box off") << false;
}

void ScreenArchiveTest::oracleQueryAndAbort()
{
    // With the warning box on or off, a query without warnings is handed to the proxy
    // model once: one statement, which takes one queued result.
    QFETCH(bool, warningPopup);
    QVERIFY(placeScreen(QStringLiteral("OracleCfg")));
    // Has to follow placeScreen, which turns the box off for every screen.
    m_screen->call(QStringLiteral("enableWarningPopup"), {warningPopup});
    // The panel's script has answered the password request.
    const OracleRdbSettings* access =
        OracleRdbSettings::getInstance(dynamic_cast<const MsgLoggingProducer*>(m_screen->widget()));
    // The access settings become complete only after the panel's script has answered, so the query
    // waits for them.
    QTRY_VERIFY_WITH_TIMEOUT(access->isFilled(), 30000);

    sim::OracleResult result;
    // Three rows with a batchSize of 2 in the project need more than one batch: two rows, then
    // one. The result is queued before the query starts, because the statement takes it when it
    // runs.
    result.rows << archiveRow(m_start.addSecs(-300), QStringLiteral("archived 1"))
                << archiveRow(m_start.addSecs(-200), QStringLiteral("archived 2"))
                << archiveRow(m_start.addSecs(-100), QStringLiteral("archived 3"));
    sim::addOracleResult(result);
    const int statementsBefore = sim::oracleStatements().size();
    QString error;
    QCOMPARE(query(QStringLiteral("queryArchived"), QStringList{"Sys1"}, error), QVariant(QString()));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(2));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->property("sourceState").toInt(), int(Constants::QueryFinished),
                              30000);
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), (QStringList{"archived 1", "archived 2", "archived 3"}), 30000);
    QCOMPARE(panelText("labelQueryState"), QStringLiteral("Query completed"));
    const QList<sim::OracleStatement> statements = sim::oracleStatements().mid(statementsBefore);
    QCOMPARE(statements.size(), 1);
    QCOMPARE(statements.first().userName, QStringLiteral("reader"));
    QVERIFY(statements.first().executed);

    // A query whose rows come slowly, aborted from the panel.
    sim::OracleResult slow;
    slow.rows << archiveRow(m_start.addSecs(-250), QStringLiteral("slow 1"))
              << archiveRow(m_start.addSecs(-150), QStringLiteral("slow 2"));
    // From row 1 on, a row is held back for 30 seconds, so "slow 2" is still outstanding when the
    // abort is clicked and must not appear in the table at the end.
    slow.rowDelayMsec = 30000;
    slow.slowFromRow = 1;
    sim::addOracleResult(slow);
    const int breaksBefore = sim::oracleBreakCount();
    const int slowStatementsBefore = sim::oracleStatements().size();
    QCOMPARE(m_screen->call(QStringLiteral("queryArchived"), {m_start.addSecs(-3000), m_start, QStringList{"Sys1"}},
                            error),
             QVariant(QString()));
    QToolButton* abort = m_screen->child<QToolButton>("buttonAbortQuery");
    QVERIFY(abort);
    QTRY_VERIFY_WITH_TIMEOUT(abort->isVisible(), 30000);
    // Aborted while the server delivers the rows, so that the call in progress is broken.
    QTRY_VERIFY_WITH_TIMEOUT(
        sim::oracleStatements().size() > slowStatementsBefore && sim::oracleStatements().last().executed, 30000);
    // Clears the states of the running query, so that the last event read below comes from the
    // abort.
    m_screen->takeEvents();
    QTest::mouseClick(abort, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->property("sourceState").toInt(), int(Constants::QueryAborted), 30000);
    // The break in the driver is waited for separately, since it need not have happened yet when
    // the screen reports the aborted state.
    QTRY_VERIFY_WITH_TIMEOUT(sim::oracleBreakCount() > breaksBefore, 30000);
    QCOMPARE(panelText("labelQueryState"), QStringLiteral("Query aborted"));
    QVERIFY(!abort->isVisible());
    const QList<ScreenFixture::Event> states = m_screen->takeEvents(QStringLiteral("sourceStateChanged"));
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last().args.value(QStringLiteral("iState")).toInt(), int(Constants::QueryAborted));
    QVERIFY(!rowTexts().contains(QStringLiteral("slow 2")));
}

namespace {
// Answers the next message box with the button and keeps its title and text; gives up
// after about two seconds.
void answerBox(QObject* context, QMessageBox::StandardButton button, QString& shown, int tries = 200)
{
    // Has to be called before the action that opens the box: the box blocks its caller in an event
    // loop of its own, and only a timer armed earlier runs inside it. With 200 tries it looks 201
    // times, 10 ms apart. The timer is dropped with the context, but shown is held by reference
    // and must live until the last try.
    QTimer::singleShot(10, context, [context, button, &shown, tries]() {
        if (QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Title and text are read before the click, because the click closes the box. The box
            // has to offer the button that the caller passes.
            shown = box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(button)->click();
        } else if (tries > 0) {
            answerBox(context, button, shown, tries - 1);
        }
    });
}
} // namespace

// Runs the same long range with the box off, declined, accepted, repeated unchanged and finally
// off again with a new pattern. No result rows are queued; the number of statements tells whether
// a query ran.
void ScreenArchiveTest::archiveWarningBox()
{
    QVERIFY(placeScreen(QStringLiteral("OracleCfg")));
    const OracleRdbSettings* access =
        OracleRdbSettings::getInstance(dynamic_cast<const MsgLoggingProducer*>(m_screen->widget()));
    QTRY_VERIFY_WITH_TIMEOUT(access->isFilled(), 30000);
    QString error;
    // Ten days of the archive: a range that the archive warns of.
    QCOMPARE(m_screen->call(QStringLiteral("queryArchived"), {m_start.addDays(-10), m_start, QStringList{"Sys1"}},
                            error),
             QVariant(QString()));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->property("sourceState").toInt(), int(Constants::QueryFinished),
                              30000);
    // Turned on only after the first long query has finished, as that one was meant to run without
    // a question.
    m_screen->call(QStringLiteral("enableWarningPopup"), {true});

    // The panel asks for a new query over that range, with a text pattern.
    SourceAndFiltersUi* panel = m_screen->widget()->findChild<SourceAndFiltersUi*>();
    QVERIFY(panel);
    const SourceAndFilter shown = panel->getFilter();
    // Only the rules come from the JSON text. Mode, time range and systems are copied from what
    // the panel shows, so that the filter differs from the applied one in its text pattern alone.
    // It refers to shown, which has to stay in scope as long as this is used.
    const auto patternFilter = [&shown](const QString& pattern) {
        MsgLoggingProducer log;
        QString parseError;
        SourceAndFilter filter = FilterRuleContainer::createFromJson(
            WildcardConfig(&log),
            QStringLiteral(R"({"filterRulesSets": [{"include": true, "filters": [
                {"filter": {"valueId": "Text", "pattern": "%1"}}]}]})")
                .arg(pattern),
            QString(), parseError);
        filter.sourceMode = shown.sourceMode;
        filter.timeRange = shown.timeRange;
        filter.systems = shown.systems;
        return filter;
    };
    const SourceAndFilter wildcardA = patternFilter(QStringLiteral("*a"));
    QVERIFY2(!wildcardA.isEmpty(), "no filter");
    // In the form that answerBox records: window title, a bar, then the text. The 10 days are the
    // distance from m_start minus ten days to m_start.
    const QString question = QStringLiteral("Archive query|Querying data from archive may take long because:\n"
                                            "    time range for query is very long: 10 days\n"
                                            "Do You want to run this query ?");

    // Declined: nothing is queried.
    const int statementsBefore = sim::oracleStatements().size();
    QString asked;
    answerBox(m_screen->widget(), QMessageBox::No, asked);
    // The emit returns only after the box has been answered, which is why the recorded text can be
    // compared on the next line without waiting.
    emit panel->applyStructuredFilter(wildcardA, 0);
    QCOMPARE(asked, question);
    QTest::qWait(50);
    QCOMPARE(sim::oracleStatements().size(), statementsBefore);

    // Accepted: the query runs.
    asked.clear();
    answerBox(m_screen->widget(), QMessageBox::Yes, asked);
    // The declined filter was not applied, so the same one still counts as new and brings up the
    // question again.
    emit panel->applyStructuredFilter(wildcardA, 0);
    QCOMPARE(asked, question);
    // The new statement is awaited before the state, because the state may still read
    // QueryFinished from the query before.
    QTRY_COMPARE_WITH_TIMEOUT(sim::oracleStatements().size(), statementsBefore + 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->property("sourceState").toInt(), int(Constants::QueryFinished),
                              30000);

    // The same filter again: nothing to warn of.
    asked.clear();
    // With 20 tries the watcher gives up after about 0.2 seconds, within the 300 ms waited below,
    // so it cannot answer a later box. Should a box appear against expectation, it is declined and
    // its text makes the comparison fail instead of leaving the test blocked.
    answerBox(m_screen->widget(), QMessageBox::No, asked, 20);
    emit panel->applyStructuredFilter(wildcardA, 0);
    QTest::qWait(300);
    QCOMPARE(asked, QString());

    // Without the box a new filter runs at once, queried once.
    m_screen->call(QStringLiteral("enableWarningPopup"), {false});
    const int statementsNow = sim::oracleStatements().size();
    answerBox(m_screen->widget(), QMessageBox::No, asked, 20);
    // Another pattern is needed here: the filter with "*a" is the applied one by now and would not
    // count as a change.
    emit panel->applyStructuredFilter(patternFilter(QStringLiteral("*b")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->property("sourceState").toInt(), int(Constants::QueryFinished),
                              30000);
    QTest::qWait(300);
    QCOMPARE(asked, QString());
    // Compared for equality after a further wait, so that a second statement for the same request
    // would be noticed as well.
    QCOMPARE(sim::oracleStatements().size(), statementsNow + 1);
}

// Creates the application object and runs the slots. The moc file has to be included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ScreenArchiveTest)
#include "tst_screenarchive.moc"
