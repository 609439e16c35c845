/*
 * Drives one alarm screen per test against a simulated platform and checks which systems and data
 * points feed its live view. Each test starts from a freshly placed screen that has already loaded
 * its configuration and shows the two alarms of the own system. From there the tests act through
 * the panel's methods, the user settings or the systems menu. They compare the returned value and
 * error text with what the screen then shows: rows, label, events and log. Alarms arrive
 * asynchronously, so row checks mostly poll with a timeout instead of reading once. The simulated
 * project is set up once for the whole run, so a change made to it outlasts the test that made it.
 */
#include "ScreenFixture.h"

#include "Sim.h"
#include "SysConnectMonitor.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
// Three systems: the own one, which the configuration connects by itself, a second
// one with an alarm of its own, and a third that is not connected.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"},
                {"number": 3, "name": "Sys3", "connected": false}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool", "b": "bool"}},
    "dps": [{"name": "ConnCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["Sys1"]}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "SystemName", "title": "System"}]}}}},
            {"name": "NoProxyCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "ProxyModelConfiguration": {"columns": [{"id": "NoSuchProperty", "title": "X"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant", "system": "Sys2"}],
    "alerts": [{"dpe": "p1.a", "came": -50, "attributes": {"_text": "own a", "_prior": 90}},
               {"dpe": "p1.b", "came": -45, "attributes": {"_text": "own b", "_prior": 80}},
               {"dpe": "Sys2:p2.a", "came": -40, "attributes": {"_text": "remote a", "_prior": 70}}]
})";
} // namespace

// Systems and data points of the live view: connecting and disconnecting them
// through the panel's methods, the label and event that report them, the screen
// deactivated and activated again, and the checks of the connection methods.
class ScreenConnectionsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the private slots by name: initTestCase once, then init and cleanup around
    // every test function and around every row of a data-driven one. The test functions run in the
    // order they are declared here.
    void initTestCase();
    void init();
    void cleanup();
    void connectAndDisconnectSystems();
    void deactivatedScreenRemembersSystems();
    void connectAndDisconnectDps();
    // QtTest pairs this with methodChecks by the _data suffix, so the two names must change
    // together.
    void methodChecks_data();
    void methodChecks();
    void withoutProxyModel();
    // The user's own connection rules in place of the configured ones, and back.
    void userConnectionRules();
    // A system that comes back is taken again by the rules once its delay is over.
    void systemComesBack();
    // The systems menu as the operator uses it, with the action of connections.
    void systemsMenu();

private:
    // The texts of the rows, sorted.
    QStringList rowTexts() const;
    // Reads the text from the label itself, so a test sees what the operator sees. The three forms
    // expected below are "Not connected", "Connected to Sys1 system" for a single system and
    // "Connected to 2 systems" for more.
    QString systemsLabel() const { return m_screen->child<QLabel>("connectedSystemsLabel")->text(); }

    // Created in init and destroyed in cleanup, so it is null outside a running test.
    std::unique_ptr<ScreenFixture> m_screen;
};

void ScreenConnectionsTest::initTestCase()
{
    // Filled by the fixture with the reason of a failure, which the check then prints.
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
}

void ScreenConnectionsTest::init()
{
    // A new screen for each test and each data row keeps connections made by one from showing up
    // in the next.
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    // Naming the configuration data point makes the screen load ConnCfg, whose autoConnectIncludes
    // holds only Sys1.
    m_screen->setProperty("basicConfigDp", QStringLiteral("ConnCfg"));
    // Waits for "own a" and "own b". The alarm of Sys2 must not be among them, because the
    // configured rules do not take that system. Tests may therefore rely on exactly these two rows
    // at their start.
    QVERIFY(ScreenFixture::waitFor([this] { return rowTexts().size() == 2; }));
}

void ScreenConnectionsTest::cleanup()
{
    // Destroys the screen before the next init places another one.
    m_screen.reset();
}

QStringList ScreenConnectionsTest::rowTexts() const
{
    return m_screen->sortedColumnTexts();
}

// Walks the set of connected systems from Sys1 to both, to Sys2 alone and to none. After each step
// it checks that the rows and the label follow, and it checks the last event after the first and
// the last change.
void ScreenConnectionsTest::connectAndDisconnectSystems()
{
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys1"}));
    QCOMPARE(systemsLabel(), QStringLiteral("Connected to Sys1 system"));
    // The list of all systems includes Sys3 although the project marks it as not connected.
    QCOMPARE(m_screen->widget()->property("allSystems"), QVariant(QStringList{"Sys1", "Sys2", "Sys3"}));
    // Discards the events raised while the screen was starting, so that the ones examined below
    // come from connectSystem.
    m_screen->takeEvents();

    QString error;
    // The call answers before the alarms of the new system have arrived, which is why the rows are
    // polled afterwards.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QCOMPARE(error, QString());
    // The parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping, so the commas between the texts would otherwise split the macro's arguments.
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), (QStringList{"own a", "own b", "remote a"}), 30000);
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys1", "Sys2"}));
    QCOMPARE(m_screen->widget()->property("connectedSystems"), QVariant(QStringList{"Sys1", "Sys2"}));
    QCOMPARE(systemsLabel(), QStringLiteral("Connected to 2 systems"));
    const QList<ScreenFixture::Event> changes = m_screen->takeEvents(QStringLiteral("systemsConnectionChanged"));
    // Calling last() on an empty list is not allowed, so this check has to come before the two
    // that use it.
    QVERIFY(!changes.isEmpty());
    // Only the last event counts, since a single change may be reported more than once on the way
    // to the final state.
    QCOMPARE(changes.last().args.value(QStringLiteral("dsAllSystems")), QVariant(QStringList{"Sys1", "Sys2", "Sys3"}));
    QCOMPARE(changes.last().args.value(QStringLiteral("dsConnectedSystems")), QVariant(QStringList{"Sys1", "Sys2"}));

    // The own system can be let go like any other, and doing so leaves the rows of Sys2 in place.
    QCOMPARE(m_screen->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys1")}, error), QVariant(true));
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), QStringList{"remote a"}, 30000);
    QCOMPARE(systemsLabel(), QStringLiteral("Connected to Sys2 system"));
    QCOMPARE(m_screen->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), QStringList(), 30000);
    QCOMPARE(systemsLabel(), QStringLiteral("Not connected"));
    // Covers both disconnections, because the events were last taken before them. The final one
    // must carry an empty list.
    QCOMPARE(m_screen->takeEvents(QStringLiteral("systemsConnectionChanged"))
                 .last()
                 .args.value(QStringLiteral("dsConnectedSystems")),
             QVariant(QStringList()));

    // A system the monitor does not know: nothing reaches the screen.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Nowhere")}, error), QVariant());
    // An unknown name gives an invalid QVariant and a text, not false. False is the answer when
    // the name is known but the connection cannot be made, as withoutProxyModel shows.
    QCOMPARE(error, QStringLiteral("System name 'Nowhere' not found."));
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList()));
}

// Separates systems connected by the rules from those the operator asked for: deactivating
// releases the former, while requests made in the meantime are accepted and kept for later.
void ScreenConnectionsTest::deactivatedScreenRemembersSystems()
{
    QString error;
    // Sys2 is not covered by the configured rules, so this connection counts as the operator's
    // choice.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts().size(), 3, 30000);

    // Deactivated, the screen lets go of the systems its rules connect.
    QCOMPARE(m_screen->call(QStringLiteral("setActivated"), {false}, error), QVariant());
    // setActivated returns nothing, so the empty error text is what tells success from refusal.
    QCOMPARE(error, QString());
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_screen->call(QStringLiteral("getConnectedSystems")).toStringList().contains(QStringLiteral("Sys1")), 30000);
    // Requests while deactivated are remembered, not carried out.
    QCOMPARE(m_screen->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    // Connecting and then disconnecting Sys3 cancels out. Both calls still answer true, and after
    // activation Sys3 must not appear, which shows that the later request wins.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys3")}, error), QVariant(true));
    QCOMPARE(m_screen->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys3")}, error), QVariant(true));
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")).toStringList().contains(QStringLiteral("Sys3")),
             false);

    // Activated again: the rules' system comes back, the operator's choices stay.
    QCOMPARE(m_screen->call(QStringLiteral("setActivated"), {QStringLiteral("true")}, error), QVariant());
    // Activation takes effect with a delay, so the return of Sys1 is polled. The text "true" was
    // accepted as a bool here; methodChecks has the case of a value that is refused.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_screen->call(QStringLiteral("getConnectedSystems")).toStringList().contains(QStringLiteral("Sys1")), true,
        30000);
    QVERIFY(!m_screen->call(QStringLiteral("getConnectedSystems")).toStringList().contains(QStringLiteral("Sys3")));
    // Being listed as connected is not enough: the alarms of Sys1 must be shown again as well.
    QTRY_VERIFY_WITH_TIMEOUT(rowTexts().contains(QStringLiteral("own a")), 30000);
}

// Replaces the connection by system with a list of data point elements, then drops that list.
void ScreenConnectionsTest::connectAndDisconnectDps()
{
    QString error;
    // Choosing elements takes the place of the systems connected so far: "own a" and "own b" leave
    // the view although nothing disconnected Sys1 explicitly.
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {QStringList{"Sys2:p2.a"}}, error), QVariant(true));
    QCOMPARE(error, QString());
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), QStringList{"remote a"}, 30000);
    // Shows how the name is split for the query. From "Sys2:p2.a" the system goes into the REMOTE
    // part and the data point p2 into the condition, while the element "a" does not appear in it.
    QVERIFY(sim::queryTexts().last().endsWith(QStringLiteral("REMOTE 'Sys2' WHERE  (_DP IN (\"p2\")) ")));

    // Leaving the data points does not bring the earlier systems back; the view ends up empty.
    QCOMPARE(m_screen->call(QStringLiteral("disconnectDps"), {}, error), QVariant(true));
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), QStringList(), 30000);

    // Names that belong to no system cannot be connected.
    m_screen->clearLog();
    // When no name can be connected the answer is false, and the error lists the refused names
    // joined by a comma without a space.
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {QStringList{"Nowhere:x.y", "Other:z"}}, error),
             QVariant(false));
    QCOMPARE(error, QStringLiteral("Could not connect to 'Nowhere:x.y,Other:z'"));
}

// Each row names a method, its arguments, the expected answer and the expected error. An invalid
// QVariant stands both for a refused call and for a method that returns nothing, so the error
// column is what tells them apart.
void ScreenConnectionsTest::methodChecks_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");

    // Templates whose %1 is replaced by the method name: noSystem.arg("connectSystem") gives
    // "connectSystem: wrong number of arguments: 1 expected, 0 given".
    const QString noSystem = QStringLiteral("%1: wrong number of arguments: 1 expected, 0 given");
    const QString twoGiven = QStringLiteral("%1: wrong number of arguments: 1 expected, 2 given");
    const QString threeExpected = QStringLiteral("%1: wrong number of arguments: 3 expected, 2 given");
    // Two valid times, an hour apart, let the archive rows get past the first arguments so that
    // the one under test is the one refused.
    const QDateTime ten(QDate(2024, 5, 1), QTime(10, 0));
    const QDateTime eleven(QDate(2024, 5, 1), QTime(11, 0));

    QTest::newRow("connectSystem count") << "connectSystem" << QVariantList() << QVariant()
                                         << noSystem.arg("connectSystem");
    // The number is not refused for its type. It is turned into the text "5" and then looked up as
    // a system name.
    QTest::newRow("connectSystem unknown") << "connectSystem" << QVariantList{5} << QVariant()
                                           << QStringLiteral("System name '5' not found.");
    QTest::newRow("disconnectSystem count") << "disconnectSystem" << QVariantList{"Sys1", "Sys2"} << QVariant()
                                            << twoGiven.arg("disconnectSystem");
    // System names are case-sensitive: "sys1" does not match Sys1.
    QTest::newRow("disconnectSystem unknown") << "disconnectSystem" << QVariantList{"sys1"} << QVariant()
                                              << QStringLiteral("System name 'sys1' not found.");
    QTest::newRow("getConnectedSystems") << "getConnectedSystems" << QVariantList() << QVariant(QStringList{"Sys1"})
                                         << QString();
    QTest::newRow("connectDps count") << "connectDps" << QVariantList() << QVariant() << noSystem.arg("connectDps");
    // Succeeds even though no data points were connected before.
    QTest::newRow("disconnectDps") << "disconnectDps" << QVariantList() << QVariant(true) << QString();
    QTest::newRow("sysConnectDist count") << "sysConnectDist" << QVariantList() << QVariant()
                                          << noSystem.arg("sysConnectDist");
    QTest::newRow("sysConnectDist type") << "sysConnectDist" << QVariantList{QStringLiteral("connected")} << QVariant()
                                         << QStringLiteral("sysConnectDist: the 1st argument (pass) is not mapping");
    // Only a QVariantMap counts as a mapping. A QVariantHash is refused with the same message,
    // even with text keys.
    QTest::newRow("sysConnectDist hash") << "sysConnectDist" << QVariantList{QVariantHash{{"reason", "connected"}}}
                                         << QVariant()
                                         << QStringLiteral("sysConnectDist: the 1st argument (pass) is not mapping");
    QTest::newRow("setActivated count") << "setActivated" << QVariantList() << QVariant()
                                        << noSystem.arg("setActivated");
    // A map cannot be read as a bool, whereas the number 1 in the next row can.
    QTest::newRow("setActivated type") << "setActivated" << QVariantList{QVariantMap()} << QVariant()
                                       << QStringLiteral("setActivated: the 1st argument (activated) is not bool");
    QTest::newRow("setActivated") << "setActivated" << QVariantList{1} << QVariant() << QString();
    QTest::newRow("setOracleRdbPass count") << "setOracleRdbPass" << QVariantList() << QVariant()
                                            << noSystem.arg("setOracleRdbPass");
    // Unlike the system name above, a number is not converted to text here.
    QTest::newRow("setOracleRdbPass type") << "setOracleRdbPass" << QVariantList{42} << QVariant()
                                           << QStringLiteral("setOracleRdbPass: the 1st argument (pass) is not string");
    // The archive queries return their error text as the result too, so both columns hold the same
    // message in these rows.
    QTest::newRow("queryArchived count") << "queryArchived" << QVariantList{ten, eleven}
                                         << QVariant(threeExpected.arg("queryArchived"))
                                         << threeExpected.arg("queryArchived");
    // A plain number is not read as a time.
    QTest::newRow("queryArchived start number")
        << "queryArchived" << QVariantList{7, eleven, QStringList()}
        << QVariant(QStringLiteral("The first argument (startTime) is not a time: 7"))
        << QStringLiteral("The first argument (startTime) is not a time: 7");
    QTest::newRow("queryArchived start text")
        << "queryArchived" << QVariantList{QStringLiteral("no time"), eleven, QStringList()}
        << QVariant(QStringLiteral("The first argument (startTime) is not a time: no time"))
        << QStringLiteral("The first argument (startTime) is not a time: no time");
    // A map has no text form, so the message ends right after the colon and its space.
    QTest::newRow("queryArchived end")
        << "queryArchived" << QVariantList{ten, QVariantMap(), QStringList()}
        << QVariant(QStringLiteral("The second argument (endTime) is not a time: "))
        << QStringLiteral("The second argument (endTime) is not a time: ");
    QTest::newRow("queryArchived systems")
        << "queryArchived" << QVariantList{ten, eleven, 12}
        << QVariant(QStringLiteral("The 3rd argument (systemNames) is not dyn_string: 12"))
        << QStringLiteral("The 3rd argument (systemNames) is not dyn_string: 12");
    QTest::newRow("queryArchivedDps count") << "queryArchivedDps" << QVariantList()
                                            << QVariant(QStringLiteral("queryArchivedDps: wrong number of arguments: 3 "
                                                                       "expected, 0 given"))
                                            << QStringLiteral("queryArchivedDps: wrong number of arguments: 3 "
                                                              "expected, 0 given");
    QTest::newRow("queryArchivedDps names")
        << "queryArchivedDps" << QVariantList{ten, eleven, 12.5}
        << QVariant(QStringLiteral("The 3rd argument (dpNames) is not dyn_string: 12.5"))
        << QStringLiteral("The 3rd argument (dpNames) is not dyn_string: 12.5");
    // The mode is 1 while the live view is connected; withoutProxyModel expects 0 when there is no
    // model.
    QTest::newRow("getSourceMode") << "getSourceMode" << QVariantList() << QVariant(1) << QString();
    QTest::newRow("isViewFiltered") << "isViewFiltered" << QVariantList() << QVariant(false) << QString();
    QTest::newRow("enableAutoFooter") << "enableAutoFooter" << QVariantList{false} << QVariant() << QString();
    QTest::newRow("setFooterText") << "setFooterText" << QVariantList{QStringLiteral("x")} << QVariant() << QString();
    QTest::newRow("updateFooterText") << "updateFooterText" << QVariantList() << QVariant() << QString();
    QTest::newRow("debugPrintCounts") << "debugPrintCounts" << QVariantList() << QVariant() << QString();
    // ConnCfg contains no pauseModeConfiguration, and pause mode is reported as not enabled. The
    // two rows after it check that pausing and resuming are still accepted without an error.
    QTest::newRow("test_isPauseModeEnabled") << "test_isPauseModeEnabled" << QVariantList() << QVariant(false)
                                             << QString();
    QTest::newRow("test_pauseAlarmScreen") << "test_pauseAlarmScreen" << QVariantList() << QVariant() << QString();
    QTest::newRow("test_resumeAlarmScreen") << "test_resumeAlarmScreen" << QVariantList() << QVariant() << QString();
}

void ScreenConnectionsTest::methodChecks()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    // Read before the call so that the comparison below works for any starting mode.
    const QVariant modeBefore = m_screen->call(QStringLiteral("getSourceMode"));
    QString text;
    const QVariant answer = m_screen->call(method, arguments, text);
    QCOMPARE(answer, result);
    QCOMPARE(text, error);
    // A refused call changes nothing; leaving the data points leaves every system.
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), modeBefore);
    // Runs for accepted calls as well: none of the other methods in the table may alter the
    // connected systems.
    if (method != QLatin1String("disconnectDps"))
        QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys1"}));
}

// Checks the answers of a screen that has no model: requests fail with false and a message, and
// queries return empty values.
void ScreenConnectionsTest::withoutProxyModel()
{
    // The only column of NoProxyCfg names a property that does not exist, which leaves the screen
    // without a model.
    m_screen->setProperty("basicConfigDp", QStringLiteral("NoProxyCfg"));
    QVERIFY(!m_screen->model());
    // Drops what was logged while the configurations were loaded, so that the exact list compared
    // at the end holds only messages of the calls below.
    m_screen->clearLog();
    QString error;
    // Sys2 is a known name, so the request gets past the name check and fails only for want of a
    // model.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys2")}, error), QVariant(false));
    QCOMPARE(error, QStringLiteral("Could not connect to 'Sys2'"));
    QCOMPARE(m_screen->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(false));
    QCOMPARE(error, QStringLiteral("Could not disconnect from 'Sys2'"));
    QCOMPARE(m_screen->call(QStringLiteral("connectDps"), {QStringList{"p1.a", "p1.b"}}, error), QVariant(false));
    QCOMPARE(error, QStringLiteral("Could not connect to 'p1.a,p1.b'"));
    QCOMPARE(m_screen->call(QStringLiteral("disconnectDps"), {}, error), QVariant(false));
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList()));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceStatistics")), QVariant(QVariantMap()));
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(0));
    // The times and the list are valid, so the answer concerns the missing model and not an
    // argument.
    QCOMPARE(m_screen->call(QStringLiteral("queryArchived"),
                            {QDateTime::currentDateTime().addSecs(-60), QDateTime::currentDateTime(), QStringList()},
                            error),
             QVariant(QStringLiteral("Query can't be performed without proxy model")));
    // The comparison is exact and in the order of the calls. The getters and queryArchived must
    // therefore add no message of this level.
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical),
             (QStringList{"Request to connect to system Sys2 without proxyModel",
                          "Request to disconnect from system Sys2 without proxyModel",
                          "Request to connect to DP list without proxyModel: p1.a,p1.b",
                          "Request to disconnect from DPst without proxyModel"}));
}

void ScreenConnectionsTest::userConnectionRules()
{
    // An accepted set of user settings answers with an empty text, not with true. A failing
    // QCOMPARE returns from the lambda only: the test is marked as failed, but the lines after the
    // call still run.
    const auto apply = [this](const char* json) {
        QString error;
        QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(json)}, error),
                 QVariant(QString()));
    };
    // The user's list replaces the configured one instead of adding to it, so Sys1 is let go while
    // Sys2 is connected.
    apply(R"({"overrideDefaultAutoConnectRules": true, "autoConnectIncludes": ["Sys2"]})");
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys2"}),
                              30000);
    QCOMPARE(systemsLabel(), QStringLiteral("Connected to Sys2 system"));
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), QStringList{"remote a"}, 30000);
    // Reads the settings back as JSON text to check that the rules just applied are also the ones
    // the screen would hand out for saving.
    const QJsonObject collected =
        QJsonDocument::fromJson(m_screen->call(QStringLiteral("getUserSettings"), {true}).toString().toUtf8()).object();
    QCOMPARE(collected.value(QStringLiteral("overrideDefaultAutoConnectRules")).toBool(), true);
    QCOMPARE(collected.value(QStringLiteral("autoConnectIncludes")).toArray().toVariantList(), QVariantList{"Sys2"});

    // The same rules again change nothing: a system the operator connected stays.
    QString error;
    // Sys1 is outside the user's rules, so it can only be connected here by the operator's
    // request.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys1")}, error), QVariant(true));
    apply(R"({"overrideDefaultAutoConnectRules": true, "autoConnectIncludes": ["Sys2"]})");
    // If applying equal rules made them decide again, Sys1 would be dropped here.
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys1", "Sys2"}));

    // Back to the configured rules, which decide anew.
    apply(R"({"overrideDefaultAutoConnectRules": false})");
    // The rules have now changed, so the operator's choices are given up too: from Sys1 and Sys2
    // only Sys1 remains, the one the configuration includes.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys1"}),
                              30000);
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), (QStringList{"own a", "own b"}), 30000);
}

// Takes Sys2 away on the platform and brings it back, then checks that the reconnect delay is kept
// before the rules connect it again.
void ScreenConnectionsTest::systemComesBack()
{
    QString error;
    // Both systems must be connected by rules, because it is the rules that are expected to take
    // Sys2 again.
    m_screen->call(QStringLiteral("applyUserSettings"),
                   {QStringLiteral(R"({"overrideDefaultAutoConnectRules": true, "autoConnectIncludes": ["Sys1", "Sys2"]})")},
                   error);
    QCOMPARE(error, QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->call(QStringLiteral("getConnectedSystems")),
                              QVariant(QStringList{"Sys1", "Sys2"}), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), (QStringList{"own a", "own b", "remote a"}), 30000);

    SysConnectMonitor* monitor =
        SysConnectMonitor::getInstance(dynamic_cast<const MsgLoggingProducer*>(m_screen->widget()));
    // In milliseconds, as the comparison with elapsed() below shows. It is short enough to wait
    // for and long enough to catch a reconnection that comes too early.
    const int delay = 1000;
    monitor->setReconnectDelay(delay);
    QVERIFY2(m_screen->host().setSystemConnected(QStringLiteral("Sys2"), false, error), qPrintable(error));
    // The loss must have reached the screen before the system returns, otherwise there would be no
    // reconnection to observe.
    QTRY_COMPARE_WITH_TIMEOUT(systemsLabel(), QStringLiteral("Connected to Sys1 system"), 30000);
    // Started before the system is brought back, so the measured time is never shorter than the
    // time the system has been back.
    QElapsedTimer sinceBack;
    sinceBack.start();
    QVERIFY2(m_screen->host().setSystemConnected(QStringLiteral("Sys2"), true, error), qPrintable(error));
    // Lets the return of the system be processed first; otherwise the early answer could lack Sys2
    // merely because the news had not arrived.
    QVERIFY(sim::waitForIdle());
    // Not connected before the delay has passed (a busy machine may have let it pass).
    const QVariant early = m_screen->call(QStringLiteral("getConnectedSystems"));
    // The answer was fetched before the clock is read. If the clock still shows less than the
    // delay, the answer surely dates from before its end. In the reverse order, a clock read at
    // 990 ms and an answer at 1010 ms could fail the test wrongly.
    if (sinceBack.elapsed() < delay)
        QCOMPARE(early, QVariant(QStringList{"Sys1"}));
    // Back after the delay, the rules connect it again.
    QTRY_COMPARE_WITH_TIMEOUT(systemsLabel(), QStringLiteral("Connected to 2 systems"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->call(QStringLiteral("getConnectedSystems")),
                              QVariant(QStringList{"Sys1", "Sys2"}), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(), (QStringList{"own a", "own b", "remote a"}), 30000);
    // The delay belongs to the monitor and not to the screen that cleanup destroys, so it is
    // raised again before the next test runs.
    monitor->setReconnectDelay(20000);
}

namespace {
// The texts of the open menu's entries with their state: "+" checked, "-" struck out,
// "(disabled)".
QStringList menuEntries(const QMenu* menu)
{
    QStringList entries;
    // The marks are appended in a fixed order, so a ticked entry that cannot be picked reads
    // "Sys1+ (disabled)". An entry counts as disabled when either it or the whole menu is.
    for (const QAction* action : menu->actions())
        entries << action->text() + (action->isChecked() ? "+" : "") + (action->font().strikeOut() ? "-" : "") +
                       (action->isEnabled() && menu->isEnabled() ? "" : " (disabled)");
    return entries;
}
} // namespace

void ScreenConnectionsTest::systemsMenu()
{
    // The button whose click opens the menu; the same one is used for the picks and for the hidden
    // case.
    QPushButton* button = m_screen->child<QPushButton>("systemsButton");
    // The entries of the menu that the button opens, after the keys have been pressed
    // in it; a menu that stays open after them is an error.
    const auto pick = [this, button](QList<Qt::Key> keys) {
        QStringList entries;
        bool leftOpen = false;
        // Has to be arranged before the click, because the click does not return while the menu is
        // open.
        ScreenFixture::whenMenu(m_screen->widget(), [&entries, &leftOpen, keys](QMenu* menu) {
            // Read before any key is pressed, so the result shows the state before the pick: the
            // call that ticks Sys2 still returns it without "+".
            entries = menuEntries(menu);
            // No entry is highlighted when the menu opens, so the first Down reaches Sys1 and the
            // second one Sys2.
            for (Qt::Key key : keys)
                QTest::keyClick(menu, key);
            // Gives the menu 200 ms to close by itself after the keys, then closes it so that the
            // click can return. With the menu as context, the timer is dropped if the menu is
            // destroyed first.
            QTimer::singleShot(200, menu, [menu, &leftOpen]() {
                leftOpen = menu->isVisible();
                menu->close();
            });
            return true;
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // The extra entry makes the caller's comparison fail, so no separate check is needed
        // there.
        if (leftOpen)
            entries << QStringLiteral("left open");
        return entries;
    };
    // At the start Sys1 is connected by the configuration, Sys2 is available, and Sys3 is struck
    // out because the project has it not connected.
    const QStringList allEntries{"Sys1+", "Sys2", "Sys3-"};
    // The operator ticks the second system.
    QCOMPARE(pick({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}), allEntries);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->call(QStringLiteral("getConnectedSystems")),
                              QVariant(QStringList{"Sys1", "Sys2"}), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(systemsLabel(), QStringLiteral("Connected to 2 systems"), 30000);

    // Without the right to change connections the entries show but take no pick;
    // the menu still closes.
    QString error;
    // The values as this test uses them: 0 makes the action available, 1 shows it disabled and 2
    // hides it.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("interactConnections"), 1}, error);
    // Return must not pick the disabled entry, and Escape then closes the menu. Were it still
    // open, "left open" would be added and the comparison would fail.
    QCOMPARE(pick({Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape}),
             (QStringList{"Sys1+ (disabled)", "Sys2+ (disabled)", "Sys3- (disabled)"}));
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys1", "Sys2"}));

    // Hidden: nothing opens.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("interactConnections"), 2}, error);
    bool opened = false;
    {
        // A menu that opened would hold the click until this closes it; the check goes
        // with the scope, so that it cannot close the menu of a later click.
        QObject check;
        // Set before the click for the same reason as above: if a menu does open, only a timer
        // running inside it can note that and close it. If none opens, the click returns at once
        // and leaving the scope cancels the timer.
        QTimer::singleShot(100, &check, [&opened]() {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(!opened);

    // Enabled again, the operator unticks the first system.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("interactConnections"), 0}, error);
    // Both systems are ticked by now; one Down and Return reach Sys1 and untick it.
    QCOMPARE(pick({Qt::Key_Down, Qt::Key_Return}), (QStringList{"Sys1+", "Sys2+", "Sys3-"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->call(QStringLiteral("getConnectedSystems")), QVariant(QStringList{"Sys2"}),
                              30000);
    QCOMPARE(systemsLabel(), QStringLiteral("Connected to Sys2 system"));
}

// Supplies main with the application object that widgets need. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ScreenConnectionsTest)
#include "tst_screenconnections.moc"
