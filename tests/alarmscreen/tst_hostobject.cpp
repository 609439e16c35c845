/*
 * Drives the alarm screen plug-in through its host object and checks what comes back: return
 * values, error texts, property values and raised events. The project is set up once for the run,
 * then init() puts a placed screen into m_screen before a test function or data row, and cleanup()
 * destroys it or parks it in m_refusing for the next row that expects a refusal. Tests reach the
 * screen by name, through call() and setProperty() or the host, and collect its events with
 * takeEvents(). What is taken is gone, so tests that count events first empty the queue. Effects
 * that arrive later are polled for with waitFor().
 */
#include "ScreenFixture.h"

#include "EwoLibrary.h"
#include "Sim.h"

#include <QAbstractButton>
#include <QDir>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Systems Sys1 (own) and Sys2; a basic configuration with one column and automatic
// connection of every system, a user settings data point and the archive access
// settings of the process.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"}],
    "types": {"Cfg": {"ConfigJSON": "string"},
              "Settings": {"SettingJSON": "string", "DefaultFilter": "int"},
              "Admin": {"ArchiveAccess": "string"},
              "Plant": {"alarm": "bool"}},
    "dps": [{"name": "ScreenCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Text", "title": "Text"}]},
                "UserSettings": {"visibleColumns": [{"columnTitle": "Text", "width": 100, "visible": "always"}]},
                "EwoEventsProcessing": {"rowCountsChanged": {"ctrlLib": "screen.ctl", "ctrlFunc": "counts"}},
                "SpecificOptions": {"answer": 42}}}},
            {"name": "UserCfg", "type": "Settings", "values": {"SettingJSON": {"Version": 1}, "DefaultFilter": 0}},
            {"name": "_TovuAdmin", "type": "Admin"},
            {"name": "pump", "type": "Plant"}]
})";

// These two texts are return values, kept apart from the error text that names the method and
// argument. A call of enableAckBtn without arguments returns "Missing argument" while its error
// reads "enableAckBtn: wrong number of arguments: 1 expected, 0 given".
const QString Missing = QStringLiteral("Missing argument");
const QString Invalid = QStringLiteral("Invalid argument");
} // namespace

// The host object of the alarm screen plug-in as the user-interface manager sees it:
// entry points, declarations, method dispatch with its argument checks, and events.
class HostObjectTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through the meta-object, so they must stay private slots. It runs
    // initTestCase() and cleanupTestCase() once, init() and cleanup() around a test function or
    // data row, and takes a slot ending in _data as the source of rows for the slot of the same
    // name without that ending.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void entryPoints();
    void declarations();
    void unknownNames_data();
    void unknownNames();
    void argumentChecks_data();
    void argumentChecks();
    void ownerPanelReady();
    void eventBaseKeys();
    void properties_data();
    void properties();
    void actionStates();
    void optionalArguments();
    void customButtonRaisesCustomAction();
    void uniqueIds();
    void passwordRequest();
    void connectionEventsReachTheMonitor();

private:
    // Holds the screen under test from init() to cleanup(). A screen has one owner at a time: it
    // is moved between this pointer and m_refusing, not shared.
    std::unique_ptr<ScreenFixture> m_screen;
    // The screen that rows expecting a refused call share.
    std::unique_ptr<ScreenFixture> m_refusing;
};

// The project has to exist before init() places the first screen. If this check fails, Qt Test
// runs none of the test functions.
void HostObjectTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
}

// cleanup() may leave a parked screen after the last refusing row. It is destroyed here, as no
// further init() will pick it up.
void HostObjectTest::cleanupTestCase()
{
    m_refusing.reset();
}

// Chooses between a parked screen and a new one. A row that does not expect a refusal gets a new
// screen even while one is parked, so it starts without settings left behind by other rows.
void HostObjectTest::init()
{
    // The first refusing row finds nothing parked and falls through to build a screen, which
    // cleanup() can then park.
    if (ScreenFixture::rowExpectsRefusal() && m_refusing) {
        // The move leaves m_refusing empty. If the row then fails, no pointer to the used screen
        // remains for later rows.
        m_screen = std::move(m_refusing);
        return;
    }
    // m_screen is set before place() is tried, so cleanup() also destroys a screen that could not
    // be placed.
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
}

// Parks the screen only if the row expected a refusal and passed. After a failure its state is
// unknown, so it is destroyed and the next refusing row builds a new one.
void HostObjectTest::cleanup()
{
    // The screen of a refused call serves the next one.
    if (ScreenFixture::rowExpectsRefusal() && !QTest::currentTestFailed())
        m_refusing = std::move(m_screen);
    // After the move above m_screen is already null and this does nothing; in the other cases it
    // destroys the screen.
    m_screen.reset();
}

// Loads the library directly instead of using the fixture's screen, so that loading, version and
// creation are checked as separate steps. load() has to succeed before the other two are asked
// for.
void HostObjectTest::entryPoints()
{
    EwoLibrary library(ScreenFixture::libraryFile());
    QString error;
    QVERIFY2(library.load(error), qPrintable(error));
    QCOMPARE(library.version(), QStringLiteral("4"));
    // Declared after library, so it is destroyed first and takes the created object and its widget
    // with it. The order matters: their destructors are code of the plug-in and should run before
    // library goes.
    QWidget parent;
    BaseExternWidget* object = library.create(&parent, error);
    QVERIFY2(object, qPrintable(error));
    // Both are Qt children of the parent.
    QCOMPARE(object->parent(), &parent);
    // The host object and the widget it shows are two objects, so the widget's existence and its
    // parent are checked on their own.
    QVERIFY(object->widget());
    QCOMPARE(object->widget()->parentWidget(), &parent);
    // The class is compared by its name in the meta-object, which needs no header of the widget.
    // QCOMPARE compares the characters of two C strings, not their addresses.
    QCOMPARE(object->widget()->metaObject()->className(), "AlarmsScreenWidget");
}

// Pins the texts by which events and methods are announced. List comparison respects order and
// spelling, so an added, moved or reworded declaration needs the same change here.
void HostObjectTest::declarations()
{
    // Apart from the first, these events carry a single mapping. Its keys are what other tests
    // read through event.args.
    const QStringList events{QStringLiteral("testFinished_compareActiveAlarms(string request, bool result)"),
                             QStringLiteral("mouseEvent(mapping &mArgs)"),
                             QStringLiteral("filterViewMouseEvent(mapping &mArgs)"),
                             QStringLiteral("rowCountsChanged(mapping &mArgs)"),
                             QStringLiteral("systemsConnectionChanged(mapping &mArgs)"),
                             QStringLiteral("filterStatisticsChanged(mapping &mArgs)"),
                             QStringLiteral("ctrlActionRequested(mapping &mArgs)"),
                             QStringLiteral("customAction(mapping &mArgs)"),
                             QStringLiteral("sourceStateChanged(mapping &mArgs)"),
                             QStringLiteral("sourceCountsChanged(mapping &mArgs)"),
                             QStringLiteral("countPosChanged(mapping &mArgs)"),
                             QStringLiteral("newAlarmRaised(mapping &mArgs)")};
    QCOMPARE(m_screen->object()->signalList(), events);

    // Two entries, exportToCsv and addCustomButton, are written as two adjacent literals that the
    // compiler joins, so a comma between the halves would make two entries of one. The list is not
    // all that can be called: getSourceMode, getFooterText, enableWarningPopup and
    // toggleSelectedFilterViewFilter are used in other tests but are not declared.
    const QStringList methods{
        "bool connectSystem(string systemName)",
        "bool disconnectSystem(string systemName)",
        "dyn_string getConnectedSystems()",
        "bool connectDps(dyn_string dpNames)",
        "bool disconnectDps()",
        "string queryArchived(time startTime, time endTime, dyn_string &systemNames)",
        "string queryArchivedDps(time startTime, time endTime, dyn_string &dpNames)",
        "void setFixedDpNames(dyn_string &dpNames)",
        "bool test_compareActiveAlarms(string request)",
        "bool test_isPauseModeEnabled()",
        "void test_pauseAlarmScreen()",
        "void test_resumeAlarmScreen()",
        "dyn_mapping getAllProperties()",
        "dyn_mapping getTableColumns()",
        "dyn_string getColumnVisibilityNames()",
        "dyn_string getReducedColumnVisibilityNames()",
        "void toggleTableColumnVisibility(int column)",
        "void showAllTableColumns()",
        "string getTableRowAsString(dyn_int row)",
        "bool test_hasSystemAlarms(string systemName)",
        "dyn_mapping getAllRowsData(string format = \"\")",
        "dyn_mapping getSelectedRowsData(string format = \"\")",
        "dyn_mapping getVisibleRowsData(string format = \"\")",
        "dyn_mapping getForAcknowledgementAll()",
        "dyn_mapping getForAcknowledgementSelected()",
        "dyn_mapping getForAcknowledgementAllGone()",
        "string applyUserSettings(const string &jsonString, int filterUsage = 0)",
        "string getUserSettings(bool compact)",
        "string getFilter(bool compact)",
        "string applyFilter(const string &jsonString, const string filterName = \"\")",
        "string applyEmbeddedFilter(const string &jsonString, bool displayWarning = false)",
        "mapping getFilterStatistics(const string &filterId)",
        "string exportToCsv(const string &fileName = \"\", bool allRows = false, bool headers = true, "
        "bool withGrouping = false, const dyn_string &columns)",
        "dyn_string getAllActions()",
        "string setFixedActionState(const string &action, int state)",
        "string resetFixedActionState(const string &action)",
        "string setActionEnabled(const string &action, int state)",
        "string ownerPanelReady()",
        "string setQueryFilterParams(string filterKey, dyn_string arguments)",
        "string addCustomButton(const string &actionName, const string &label, const string &iconFile, "
        "const string &tooltipText)",
        "anytype getSpecificOption(const string &optionId)",
        "string getUniqueId()",
        "void setOracleRdbPass(const string &pass)",
        "void sysConnectDist(mapping callbackArg)",
        "mapping getSourceStatistics()",
        "void setActivated(bool activated)",
        "void debugPrintCounts()",
        "void enableAutoFooter(bool enable = true)",
        "void setFooterText(const string &text = \"\")",
        "bool isViewFiltered()",
        "void enableAckBtn(bool enable)",
        "void scrollTo(dyn_anytype row)",
        "void scrollToTop()"};
    QCOMPARE(m_screen->object()->methodList(), methods);
    // The platform reads every declaration.
    for (const QString& declaration : methods) {
        // Cuts at the first bracket, then takes the last word. "bool connectSystem(string
        // systemName)" becomes "bool connectSystem" and then "connectSystem". Cutting at the
        // bracket first keeps spaces among the arguments out of the search.
        const QString name = declaration.section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), -1);
        QVariant::Type result = QVariant::Invalid;
        QList<QVariant::Type> arguments;
        // The check is that a declaration can be read at all. On failure the message shows the
        // whole declaration, since the name alone would not show which part was not understood.
        QVERIFY2(m_screen->object()->methodInterface(name, result, arguments), qPrintable(declaration));
    }
}

// The first row differs from connectSystem in one capital letter, which shows that method names
// are matched with case.
void HostObjectTest::unknownNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("case differs") << "connectsystem";
    QTest::newRow("no such method") << "frobnicate";
    QTest::newRow("empty") << "";
}

// The argument is one that connectSystem accepts, so the refusal comes from the name. The result
// is a valid false, unlike the empty variant that connectSystem gives for bad arguments. For the
// empty name the expected text has two spaces in a row, as %1 is replaced by nothing.
void HostObjectTest::unknownNames()
{
    QFETCH(QString, name);
    QString error;
    const QVariant result = m_screen->call(name, {QStringLiteral("Sys1")}, error);
    QCOMPARE(result, QVariant(false));
    QCOMPARE(error, QStringLiteral("Unknown method %1 for this EWO").arg(name));
}

// A row gives a method, its arguments, the expected result and the expected error. Methods differ
// in what they return on a refusal: connectSystem an invalid variant, getSpecificOption false,
// enableAckBtn a text. An empty error does not by itself mean success, since some methods refuse a
// value through their result alone.
void HostObjectTest::argumentChecks_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");

    // An invalid variant stands for "no value". It is the result of refused calls such as
    // connectSystem without arguments, but also of the accepted lookup of an absent option, so
    // there the empty error column tells the two apart.
    const QVariant none;
    // A mapping cannot pass for a bool, a string or an int, which makes it usable as the wrong
    // type for several methods.
    const QVariantMap mapping{{QStringLiteral("a"), 1}};
    QTest::newRow("connectSystem count") << "connectSystem" << QVariantList() << none
                                         << "connectSystem: wrong number of arguments: 1 expected, 0 given";
    // The count and type are right here and the value is refused: the project knows Sys1 and Sys2
    // only. The message therefore names the system instead of the method.
    QTest::newRow("connectSystem unknown system")
        << "connectSystem" << QVariantList{"Mars"} << none << "System name 'Mars' not found.";
    QTest::newRow("connectSystem known") << "connectSystem" << QVariantList{"Sys2"} << QVariant(true) << "";
    QTest::newRow("disconnectSystem unknown system")
        << "disconnectSystem" << QVariantList{"Mars"} << none << "System name 'Mars' not found.";
    QTest::newRow("disconnectSystem known") << "disconnectSystem" << QVariantList{"Sys2"} << QVariant(true) << "";
    QTest::newRow("sysConnectDist not a mapping")
        << "sysConnectDist" << QVariantList{"connected"} << none
        << "sysConnectDist: the 1st argument (pass) is not mapping";
    QTest::newRow("setActivated not bool") << "setActivated" << QVariantList{mapping} << none
                                           << "setActivated: the 1st argument (activated) is not bool";
    // A number is not turned into text for a string argument; the type itself is checked.
    QTest::newRow("setOracleRdbPass number") << "setOracleRdbPass" << QVariantList{7} << none
                                             << "setOracleRdbPass: the 1st argument (pass) is not string";
    // From this method on, many refusals return one of the two shared texts, so a script can see
    // the kind of failure in the result and find the detail in the error.
    QTest::newRow("enableAckBtn count") << "enableAckBtn" << QVariantList() << QVariant(Missing)
                                        << "enableAckBtn: wrong number of arguments: 1 expected, 0 given";
    QTest::newRow("enableAckBtn mapping") << "enableAckBtn" << QVariantList{mapping} << QVariant(Invalid)
                                          << "enableAckBtn: the argument is not boolean";
    QTest::newRow("enableWarningPopup mapping") << "enableWarningPopup" << QVariantList{mapping}
                                                << QVariant(Invalid) << "enableWarningPopup: the argument is not boolean";
    QTest::newRow("getSpecificOption count") << "getSpecificOption" << QVariantList() << QVariant(false)
                                             << "getSpecificOption: wrong number of arguments: 1 expected, 0 given";
    QTest::newRow("getSpecificOption number") << "getSpecificOption" << QVariantList{1} << QVariant(false)
                                              << "getSpecificOption: the argument is not string";
    // Reads "answer" from SpecificOptions of ScreenCfg, which argumentChecks() has applied before
    // the call. The expected value is written as a double because JSON has one number type without
    // a separate integer.
    QTest::newRow("getSpecificOption") << "getSpecificOption" << QVariantList{"answer"} << QVariant(42.0) << "";
    QTest::newRow("getSpecificOption absent") << "getSpecificOption" << QVariantList{"none"} << none << "";
    QTest::newRow("setFixedActionState count") << "setFixedActionState" << QVariantList{"ackAll"}
                                               << QVariant(Missing)
                                               << "setFixedActionState: wrong number of arguments: 2 expected, 1 given";
    QTest::newRow("setFixedActionState action") << "setFixedActionState" << QVariantList{mapping, 1}
                                                << QVariant(Invalid)
                                                << "setFixedActionState: the first argument (action) argument is not string";
    QTest::newRow("setFixedActionState state type") << "setFixedActionState" << QVariantList{"ackAll", mapping}
                                                    << QVariant(Invalid)
                                                    << "setFixedActionState: the first argument (state) argument is not int";
    // With the next row this tests both sides of the range: 3 and -1 are refused, while 2 is
    // accepted below and 1 is used in actionStates().
    QTest::newRow("setFixedActionState 3") << "setFixedActionState" << QVariantList{"ackAll", 3} << QVariant(Invalid)
                                           << "setFixedActionState: unexpected state value 3 for action 'ackAll'";
    QTest::newRow("setFixedActionState -1") << "setFixedActionState" << QVariantList{"ackAll", -1}
                                            << QVariant(Invalid)
                                            << "setFixedActionState: unexpected state value -1 for action 'ackAll'";
    QTest::newRow("setFixedActionState 2") << "setFixedActionState" << QVariantList{"ackAll", 2}
                                           << QVariant(QString()) << "";
    // setActionEnabled checks its state in the same way but reports under its own name.
    QTest::newRow("setActionEnabled 5") << "setActionEnabled" << QVariantList{"settings", 5} << QVariant(Invalid)
                                        << "setActionEnabled: unexpected state value 5 for action 'settings'";
    QTest::newRow("resetFixedActionState count") << "resetFixedActionState" << QVariantList() << QVariant(Missing)
                                                 << "resetFixedActionState: wrong number of arguments: 1 expected, 0 given";
    QTest::newRow("resetFixedActionState mapping")
        << "resetFixedActionState" << QVariantList{mapping} << QVariant(Invalid)
        << "resetFixedActionState: the argument (action) argument is not string";
    QTest::newRow("addCustomButton count") << "addCustomButton" << QVariantList{"a", "b"} << QVariant(Missing)
                                           << "addCustomButton: wrong number of arguments: 4 expected, 2 given";
    // Positions in these messages count from 1, so the label at index 1 of the list is the 2nd
    // argument.
    QTest::newRow("addCustomButton number as label")
        << "addCustomButton" << QVariantList{"act", 5, "", ""} << QVariant(Invalid)
        << "addCustomButton: 2nd argument (label) is not string";
    QTest::newRow("addCustomButton number as tooltip")
        << "addCustomButton" << QVariantList{"act", "Go", "", 1} << QVariant(Invalid)
        << "addCustomButton: 4th argument (tooltipText) is not string";
    // Here the types are right and the content is refused. The reason comes back as the result and
    // the error stays empty, unlike the type refusals above.
    QTest::newRow("addCustomButton without action")
        << "addCustomButton" << QVariantList{"", "Go", "", ""}
        << QVariant(QStringLiteral("action name for custom button must be non-empty")) << "";
    QTest::newRow("addCustomButton without label and icon")
        << "addCustomButton" << QVariantList{"act", "", "", ""}
        << QVariant(QStringLiteral("Either label or icon file must be non-empty for custom button")) << "";
    // A label without an icon is enough. The empty text as result means success.
    QTest::newRow("addCustomButton") << "addCustomButton" << QVariantList{"act", "Go", "", "tip"}
                                     << QVariant(QString()) << "";
    // This method puts the same message into both result and error, so the row repeats it.
    QTest::newRow("applyUserSettings without arguments")
        << "applyUserSettings" << QVariantList() << QVariant("argument # 1 (jsonString) is missing in call of applyUserSettings() method")
        << "argument # 1 (jsonString) is missing in call of applyUserSettings() method";
    // An argument is given but holds no value, which is reported differently from a missing one:
    // the list has one entry here and none in the row before.
    QTest::newRow("applyUserSettings invalid text")
        << "applyUserSettings" << QVariantList{QVariant()}
        << QVariant("the value for argument # 1 (jsonString) is required for call of applyUserSettings() method")
        << "the value for argument # 1 (jsonString) is required for call of applyUserSettings() method";
    // The second argument is filterUsage. The next row leaves it out, so its declared default of 0
    // applies and the call is accepted.
    QTest::newRow("applyUserSettings usage 4")
        << "applyUserSettings" << QVariantList{"{}", 4} << QVariant("unexpected value 4 for DefaultFilterAction")
        << "unexpected value 4 for DefaultFilterAction";
    QTest::newRow("applyUserSettings") << "applyUserSettings" << QVariantList{"{\"Version\": 1}"}
                                       << QVariant(QString()) << "";
    QTest::newRow("applyEmbeddedFilter without text")
        << "applyEmbeddedFilter" << QVariantList() << QVariant(Missing)
        << "applyEmbeddedFilter: the jsonText argument cannot be empty";
    QTest::newRow("applyEmbeddedFilter")
        << "applyEmbeddedFilter" << QVariantList{"{\"Version\": 1, \"matchCase\": false, \"filterRulesSets\": []}"}
        << QVariant(QString()) << "";
    QTest::newRow("test_hasSystemAlarms count") << "test_hasSystemAlarms" << QVariantList() << none
                                                << "test_hasSystemAlarms: wrong number of arguments: 1 expected, 0 given";
    QTest::newRow("test_hasSystemAlarms empty screen") << "test_hasSystemAlarms" << QVariantList{"Sys1"}
                                                       << QVariant(false) << "";
    QTest::newRow("getColumnVisibilityNames")
        << "getColumnVisibilityNames" << QVariantList()
        << QVariant(QStringList{"always", "never", "online", "history", "oldmeta"}) << "";
    // A subset of the names in the row before: of the five, "never" and "online" remain.
    QTest::newRow("getReducedColumnVisibilityNames") << "getReducedColumnVisibilityNames" << QVariantList()
                                                     << QVariant(QStringList{"never", "online"}) << "";
    // The method answers although methodList() does not declare it. The value 1 is the same
    // sourceMode that events carry in ownerPanelReady().
    QTest::newRow("getSourceMode, not declared") << "getSourceMode" << QVariantList() << QVariant(1) << "";
    QTest::newRow("isViewFiltered") << "isViewFiltered" << QVariantList() << QVariant(false) << "";
    // With no rows the result is a valid empty list, not the invalid variant.
    QTest::newRow("getForAcknowledgementAll, no rows")
        << "getForAcknowledgementAll" << QVariantList() << QVariant(QVariantList()) << "";
    QTest::newRow("toggleSelectedFilterViewFilter, nothing selected")
        << "toggleSelectedFilterViewFilter" << QVariantList()
        << QVariant(QStringLiteral("No filter view is currently selected.")) << "";
}

// Makes the call on a screen with the basic configuration applied and compares both outputs.
// Applying it only when needed lets refusing rows share one configured screen.
void HostObjectTest::argumentChecks()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    // A screen that served a refused call shows the configuration already.
    if (m_screen->widget()->property("basicConfigDp") != QStringLiteral("ScreenCfg"))
        QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("ScreenCfg")));
    // Starts empty, which is what rows without an expected error compare against.
    QString actualError;
    const QVariant actual = m_screen->call(method, arguments, actualError);
    QCOMPARE(actual, result);
    QCOMPARE(actualError, error);
}

// Shows that the event basicConfigApplied comes once when the configuration is set and once more
// on the first ownerPanelReady call. The later call still returns the data point but raises
// nothing.
void HostObjectTest::ownerPanelReady()
{
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("ScreenCfg")));
    // Taking the event here also removes it, so the count after ownerPanelReady covers that call
    // alone.
    QList<ScreenFixture::Event> applied = m_screen->takeEvents(QStringLiteral("ctrlActionRequested"));
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.at(0).args.value(QStringLiteral("sAction")).toString(), QStringLiteral("basicConfigApplied"));

    QCOMPARE(m_screen->call(QStringLiteral("ownerPanelReady")), QVariant(QStringLiteral("ScreenCfg")));
    applied = m_screen->takeEvents(QStringLiteral("ctrlActionRequested"));
    QCOMPARE(applied.size(), 1);
    // The whole mapping is compared, so an additional key would fail too. Library and function are
    // empty because ScreenCfg configures a CTRL function for rowCountsChanged and not for this
    // event.
    const QVariantMap expected{{"sAction", "basicConfigApplied"}, {"sCtrlLib", ""}, {"sCtrlFunc", ""}, {"sourceMode", 1}};
    QCOMPARE(applied.at(0).args, expected);

    // A second call raises nothing more and still answers the data point.
    QCOMPARE(m_screen->call(QStringLiteral("ownerPanelReady")), QVariant(QStringLiteral("ScreenCfg")));
    QVERIFY(m_screen->takeEvents(QStringLiteral("ctrlActionRequested")).isEmpty());
}

void HostObjectTest::eventBaseKeys()
{
    // An event with a configured CTRL function carries it; the others empty texts.
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("ScreenCfg")));
    m_screen->call(QStringLiteral("setFooterText"), {QStringLiteral("{{total_alarms_count}}")});
    QVERIFY(ScreenFixture::waitFor([this] {
        // A poll takes the waiting events and looks for the first one that carries the configured
        // library; events without it are passed over. That event must hold the function, the
        // source mode and both counts, otherwise the wait goes on with later events.
        for (const ScreenFixture::Event& event : m_screen->takeEvents(QStringLiteral("rowCountsChanged"))) {
            if (event.args.value(QStringLiteral("sCtrlLib")) == QStringLiteral("screen.ctl"))
                return event.args.value(QStringLiteral("sCtrlFunc")) == QStringLiteral("counts") &&
                       event.args.value(QStringLiteral("sourceMode")) == 1 && event.args.contains("iTotal") &&
                       event.args.contains("iFiltered");
        }
        return false;
    }));
    // Every system is connected automatically.
    QVERIFY(ScreenFixture::waitFor([this] {
        // Systems may connect one after the other, giving several events, so only the last one of
        // a poll is judged. A poll that finds [Sys1] connected fails, and a later one with [Sys1,
        // Sys2] ends the wait. The order of the names matters in this comparison.
        const QList<ScreenFixture::Event> events = m_screen->takeEvents(QStringLiteral("systemsConnectionChanged"));
        const QStringList all{QStringLiteral("Sys1"), QStringLiteral("Sys2")};
        return !events.isEmpty() && events.last().args.value(QStringLiteral("sCtrlLib")) == QString() &&
               events.last().args.value(QStringLiteral("dsAllSystems")).toStringList() == all &&
               events.last().args.value(QStringLiteral("dsConnectedSystems")).toStringList() == all;
    }));
}

// The value is what the host sets, readBack what the widget then reports. Enumerations are set by
// the name of a value and read as its number, for example "Critical" as 3 for logSeverity.
void HostObjectTest::properties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("readBack");
    QTest::newRow("basicConfigDp") << "basicConfigDp" << QVariant("ScreenCfg") << QVariant("ScreenCfg");
    QTest::newRow("userSettingsDp") << "userSettingsDp" << QVariant("UserCfg") << QVariant("UserCfg");
    QTest::newRow("filterSetDps") << "filterSetDps" << QVariant(QStringList{"SetA"}) << QVariant(QStringList{"SetA"});
    QTest::newRow("logSeverity") << "logSeverity" << QVariant("Critical") << QVariant(3);
    QTest::newRow("userLogSeverity") << "userLogSeverity" << QVariant("Info") << QVariant(1);
    QTest::newRow("logFunction") << "logFunction" << QVariant("LongFuncName") << QVariant(2);
    QTest::newRow("displayCriticalMsg") << "displayCriticalMsg" << QVariant("InPlaceOfTable") << QVariant(2);
    QTest::newRow("logTimestamp") << "logTimestamp" << QVariant(true) << QVariant(true);
    // The spelling of the name is part of the interface and must match the widget's property. An
    // invalid readBack, here and in the next row, makes properties() stop after the value has been
    // set.
    QTest::newRow("filterWidgetVisilibility") << "filterWidgetVisilibility" << QVariant("Collapsed") << QVariant();
    QTest::newRow("footerWidgetVisibility") << "footerWidgetVisibility" << QVariant("Hidden") << QVariant();
    QTest::newRow("showFilterView") << "showFilterView" << QVariant("Top") << QVariant(3);
    QTest::newRow("alarmDataRole") << "alarmDataRole" << QVariant("DisplayRole") << QVariant(1);
    // The host reports no error for a value outside the enumeration: setting 5 succeeds and the
    // property reads 0.
    QTest::newRow("alarmDataRole out of range") << "alarmDataRole" << QVariant(5) << QVariant(0);
    QTest::newRow("timeSpec") << "timeSpec" << QVariant("UTC") << QVariant(1);
    QTest::newRow("separatorCSV") << "separatorCSV" << QVariant(";") << QVariant(";");
    // A separator of two characters is likewise accepted by the call, but the property then reads
    // a comma.
    QTest::newRow("separatorCSV too long") << "separatorCSV" << QVariant(";;") << QVariant(",");
    QTest::newRow("singleRowMode") << "singleRowMode" << QVariant(true) << QVariant(true);
    QTest::newRow("strongCellBorder") << "strongCellBorder" << QVariant(true) << QVariant(true);
    QTest::newRow("inGedi") << "inGedi" << QVariant(true) << QVariant(true);
}

// Sets a property through the host, as a panel would, and reads it from the widget directly, so
// that both ends of the path are covered.
void HostObjectTest::properties()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QVariant, readBack);
    QWidget* widget = m_screen->widget();
    const QByteArray property = name.toLatin1();
    // indexOfProperty() gives -1 for a name the class does not declare. Without this check a
    // dynamic property of the same name could answer the later read.
    const int index = widget->metaObject()->indexOfProperty(property);
    QVERIFY(index >= 0);
    QVERIFY(widget->metaObject()->property(index).isWritable());
    QString error;
    QVERIFY2(m_screen->host().setWidgetProperty(name, value, error), qPrintable(error));
    // Rows without an expected value check only that the property can be set.
    if (!readBack.isValid())
        return;
    QVariant actual = widget->property(property);
    // property() returns an enumeration as a variant of its own type, so it is turned into a
    // number before it is compared with the plain int of the row.
    if (widget->metaObject()->property(index).isEnumType())
        actual = actual.toInt();
    QCOMPARE(actual, readBack);
}

// Checks the property list first and then how the normal and the fixed state of an action combine
// on its button. No basic configuration is set, so neither part depends on one.
void HostObjectTest::actionStates()
{
    // Read-only properties follow the screen; the property list is the screen's.
    QWidget* widget = m_screen->widget();
    const QMetaObject* meta = widget->metaObject();
    QStringList names;
    // Starting at propertyOffset() leaves out what the widget inherits, such as the properties of
    // QWidget. The names come in the order of declaration, so moving a property changes the list.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    QCOMPARE(names, QStringList({"basicConfigDp", "userSettingsDp", "filterSetDps", "logSeverity", "userLogSeverity",
                                 "logFunction", "displayCriticalMsg", "logTimestamp", "filterWidgetVisilibility",
                                 "footerWidgetVisibility", "showFilterView", "totalRowCount", "filteredRowCount",
                                 "allSystems", "connectedSystems", "filterStatisticsIds", "alarmDataRole", "timeSpec",
                                 "separatorCSV", "sourceMode", "sourceState", "singleRowMode", "strongCellBorder",
                                 "inGedi"}));
    for (const char* readOnly :
         {"totalRowCount", "filteredRowCount", "allSystems", "connectedSystems", "filterStatisticsIds", "sourceMode",
          "sourceState"})
        QVERIFY(!meta->property(meta->indexOfProperty(readOnly)).isWritable());
    // inGedi stays writable, as a row of properties_data() sets it, but is marked as neither
    // designable nor scriptable.
    const QMetaProperty inGedi = meta->property(meta->indexOfProperty("inGedi"));
    QVERIFY(!inGedi.isDesignable() && !inGedi.isScriptable());
    QCOMPARE(widget->property("allSystems").toStringList(), QStringList({"Sys1", "Sys2"}));

    // A fixed state overrides the normal one on the controls of the action.
    QAbstractButton* settings = m_screen->child<QAbstractButton>("buttonSettings");
    // The button must start enabled, or the check after the next call would prove nothing.
    QVERIFY(settings->isEnabled());
    QCOMPARE(m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("settings"), 1}), QVariant(QString()));
    QVERIFY(!settings->isEnabled());
    // State 1 disables and state 2 hides. isHidden() is used because it reflects the button's own
    // flag, whereas isVisible() is also false when a parent is not shown.
    QCOMPARE(m_screen->call(QStringLiteral("setFixedActionState"), {QStringLiteral("settings"), 2}), QVariant(QString()));
    QVERIFY(settings->isHidden());
    // Removing the fixed state brings back the normal one. The 1 from setActionEnabled is still in
    // force, so the button is shown again but remains disabled.
    QCOMPARE(m_screen->call(QStringLiteral("resetFixedActionState"), {QStringLiteral("settings")}), QVariant(QString()));
    QVERIFY(!settings->isHidden());
    QVERIFY(!settings->isEnabled());
    QVERIFY(m_screen->call(QStringLiteral("getAllActions")).toStringList().contains(QStringLiteral("interactSorting")));
}

void HostObjectTest::optionalArguments()
{
    // Defaults fill what a call leaves out or passes as no value.
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("ScreenCfg")));
    // Removes the folder with the exported file when the test ends. The QFile is declared later
    // and so is closed before that.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("rows.csv"));
    // Of five parameters only the file name is passed. By the declared defaults headers are on,
    // and the screen has no rows, so the file holds the title of the one configured column and a
    // line end.
    QCOMPARE(m_screen->call(QStringLiteral("exportToCsv"), {file}), QVariant(QString()));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()), QStringLiteral("Text\n"));

    m_screen->call(QStringLiteral("setFooterText"), {QStringLiteral("fixed footer")});
    QCOMPARE(m_screen->call(QStringLiteral("getFooterText")), QVariant(QStringLiteral("fixed footer")));
    // An argument without a value counts as left out: the default empty text applies and replaces
    // "fixed footer".
    m_screen->call(QStringLiteral("setFooterText"), {QVariant()});
    QCOMPARE(m_screen->call(QStringLiteral("getFooterText")), QVariant(QString()));
}

// Follows a custom button from its creation to the event of a click. The action name given to
// addCustomButton is kept on the button as ctrlActionName and returns in the event as sAction.
void HostObjectTest::customButtonRaisesCustomAction()
{
    QCOMPARE(m_screen->call(QStringLiteral("addCustomButton"),
                            {QStringLiteral("openDetails"), QStringLiteral("Details"), QString(), QStringLiteral("tip")}),
             QVariant(QString()));
    QAbstractButton* button = nullptr;
    // addCustomButton returns no handle to the button, so it is searched for by its label among
    // all buttons below the widget.
    for (QAbstractButton* candidate : m_screen->widget()->findChildren<QAbstractButton*>()) {
        if (candidate->text() == QStringLiteral("Details"))
            button = candidate;
    }
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("tip"));
    QCOMPARE(button->property("ctrlActionName").toString(), QStringLiteral("openDetails"));
    // Drops what was raised before, so the single customAction counted below belongs to the click.
    m_screen->takeEvents();
    // Without a position mouseClick() hits the centre of the button.
    QTest::mouseClick(button, Qt::LeftButton);
    const QList<ScreenFixture::Event> events = m_screen->takeEvents(QStringLiteral("customAction"));
    QCOMPARE(events.size(), 1);
    // The event reports the click in screen coordinates, so the centre is mapped before comparing.
    // For a button of 80 by 20 pixels the centre is (39, 9), to which mapToGlobal() adds the
    // button's place on the screen.
    const QPoint center = button->mapToGlobal(button->rect().center());
    QCOMPARE(events.at(0).args.value(QStringLiteral("sAction")).toString(), QStringLiteral("openDetails"));
    QCOMPARE(events.at(0).args.value(QStringLiteral("screenX")).toInt(), center.x());
    QCOMPARE(events.at(0).args.value(QStringLiteral("screenY")).toInt(), center.y());
    // A disabled action disables its button.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("openDetails"), 1});
    QVERIFY(!button->isEnabled());
}

// An id must stay the same for repeated calls on one screen and differ between two screens.
void HostObjectTest::uniqueIds()
{
    const QString id = m_screen->call(QStringLiteral("getUniqueId")).toString();
    QCOMPARE(m_screen->call(QStringLiteral("getUniqueId")).toString(), id);
    // After the prefix come lower-case hexadecimal digits without a leading zero: 1a matches,
    // while 0, 01 and 1A do not.
    QVERIFY(QRegularExpression(QStringLiteral("^DRAVIK_EWO_[1-9a-f][0-9a-f]*$")).match(id).hasMatch());
    // The second screen exists together with the one in m_screen, so the ids are compared while
    // both are in use.
    ScreenFixture other;
    QString error;
    QVERIFY2(other.place(error), qPrintable(error));
    QVERIFY(other.call(QStringLiteral("getUniqueId")).toString() != id);
}

void HostObjectTest::passwordRequest()
{
    // The archive settings start with the first ownerPanelReady; an encoded password
    // raises the request, which the panel's script answers.
    m_screen->call(QStringLiteral("ownerPanelReady"));
    // Events and output lines are emptied after ownerPanelReady, so that nothing it caused can be
    // mistaken for the password request.
    m_screen->takeEvents();
    m_screen->takeLines();
    // The settings are written after ownerPanelReady, so the request is the answer to a change of
    // the data point while the screen is running.
    QVERIFY(sim::setValue(QStringLiteral("_TovuAdmin.ArchiveAccess"),
                          QStringLiteral("{\"connect\": \"db\", \"user\": \"u\", \"pass\": \"c2VjcmV0\"}")));
    QVERIFY(ScreenFixture::waitFor([this] { return !m_screen->takeEvents(QStringLiteral("ctrlActionRequested")).isEmpty(); }));
    QVERIFY(ScreenFixture::waitFor([this] {
        // filter() keeps the lines that contain a text. One poll has to find exactly one line with
        // the password masked by asterisks and none with the encoded password itself, so logging
        // it in clear form beside the masked line fails the wait.
        const QStringList lines = m_screen->takeLines();
        return lines.filter(QStringLiteral("sPassEncoded\":\"***\"")).size() == 1 &&
               lines.filter(QStringLiteral("c2VjcmV0")).isEmpty();
    }));
}

// Breaks the connection of a system from the host's side, not through disconnectSystem, and waits
// until the screen's own event reports the loss.
void HostObjectTest::connectionEventsReachTheMonitor()
{
    // The script hands the platform's connection events to the monitor.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys2")}), QVariant(true));
    // Confirms the starting state. Without it, a list lacking Sys2 could not be put down to the
    // lost connection.
    QVERIFY(m_screen->call(QStringLiteral("getConnectedSystems")).toStringList().contains(QStringLiteral("Sys2")));
    m_screen->takeEvents();
    QString error;
    QVERIFY2(m_screen->host().setSystemConnected(QStringLiteral("Sys2"), false, error), qPrintable(error));
    // The last event of a poll counts, as it holds the newest list; with no event yet the wait
    // goes on.
    QVERIFY(ScreenFixture::waitFor([this] {
        const QList<ScreenFixture::Event> events = m_screen->takeEvents(QStringLiteral("systemsConnectionChanged"));
        return !events.isEmpty() &&
               !events.last().args.value(QStringLiteral("dsConnectedSystems")).toStringList().contains("Sys2");
    }));
    // The project is shared by the whole run, so the connection is restored once the loss has been
    // seen.
    QVERIFY2(m_screen->host().setSystemConnected(QStringLiteral("Sys2"), true, error), qPrintable(error));
}

// Creates the main function with the application object that the widgets need. The moc file is
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(HostObjectTest)
#include "tst_hostobject.moc"
