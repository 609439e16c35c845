/*
 * Tests run the alarm screen as its host panel does: through properties, method calls given as
 * text, and menu clicks. The results are read from the real widgets, the collected JSON, the
 * recorded log and the recorded events. One simulated project serves the whole run, while each
 * test function and each data row gets its own screen with the configuration SetCfg already
 * applied. The recurring pattern is to apply settings, look at the table's colour and columns,
 * then call getUserSettings and compare JSON objects. Menu tests install a handler before the
 * click, because the click is what opens the menu.
 */
#include "ScreenFixture.h"

#include "Sim.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// A configuration with two columns, a user settings data point of its own and one
// whose text does not parse, and an empty one that the screen saves into.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Settings": {"SettingJSON": "string", "DefaultFilter": "int"}},
    "dps": [{"name": "SetCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {"columns": [{"id": "Priority", "title": "Prio"},
                                                        {"id": "Text", "title": "Text"}]},
                "UserSettings": {"visibleColumns": [{"columnTitle": "Prio", "width": 50, "visible": "always"},
                                                    {"columnTitle": "Text", "width": 150, "visible": "always"}],
                                 "backgroundColor": "#abcdef"}}}},
            {"name": "UserA", "type": "Settings", "values": {"DefaultFilter": 0, "SettingJSON": {
                "Version": 1,
                "visibleColumns": [{"columnTitle": "Text", "width": 120, "visible": "always"}],
                "showConnectMap": true, "useSystemConnectDialog": true, "backgroundColor": "#102030",
                "popupLogSeverity": "none"}}},
            {"name": "BadUser", "type": "Settings", "values": {"DefaultFilter": 0, "SettingJSON": "not JSON"}},
            {"name": "Saved", "type": "Settings", "values": {"DefaultFilter": 0, "SettingJSON": ""}}]
})";

// Settings that an operator changed, as the panel's script passes them.
const char* const ChangedSettings = R"({"visibleColumns": [{"columnTitle": "Prio", "width": 60, "visible": "always"}],
    "showConnectMap": true, "useSystemConnectDialog": true, "backgroundColor": "#203040",
    "popupLogSeverity": "warning", "showExportCsv": false,
    "pauseModeConfiguration": {"color": "yellow", "duration": 30}})";

// Comparing parsed objects instead of text makes key order and white space irrelevant. Text that
// does not parse gives an empty object, so a missing key reads as false or an empty string in the
// checks that follow.
QJsonObject jsonObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The background colour doubles as a marker for which settings are in force, since every source in
// the project has its own: "#abcdef" for the configuration's defaults, "#102030" for UserA,
// "#203040" for the changed settings.
QColor tableBase(ScreenFixture& screen)
{
    return screen.child<QTreeView>("treeView")->palette().color(QPalette::Base);
}

// QMenu::actions() also returns invisible actions, so an entry absent from this list was really
// left out of the menu and not just hidden in it. A disabled entry gets a suffix, which lets one
// list comparison check order, presence and state together.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    return texts;
}
} // namespace

// The user settings of the alarm screen: applied from data points and texts, collected
// back into JSON text, and the settings menu as the operator uses it.
class ScreenSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once, init and cleanup run around each
    // test function and each data row.
    void initTestCase();
    void init();
    void cleanup();
    void settingsFromDataPointAndBack();
    void settingsThatDoNotRead();
    void settingsSurviveAHiddenPanel();
    // The _data suffix ties this slot to the test of the same name, which then runs once for each
    // row added here.
    void settingsMethodsCheckTheirArguments_data();
    void settingsMethodsCheckTheirArguments();
    void areaVisibility();
    void settingsMenuPicksAnEntry();
    void settingsMenuFollowsActionStates();

private:
    std::unique_ptr<ScreenFixture> m_screen;
};

void ScreenSettingsTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
}

// The basic configuration has to be set before a test touches user settings, because it supplies
// the columns and the defaults that they are applied over. A failed check here keeps the test
// function from running on a half-prepared screen.
void ScreenSettingsTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    // Shown at once, because the tests read splitter sizes and click buttons, and both need a
    // laid-out, visible window.
    m_screen->widget()->show();
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("SetCfg")));
    // Drops what the setup itself raised, so that a test counting events starts from none.
    m_screen->takeEvents();
}

// Releasing the screen here means that the old one is gone before init builds the next. Assigning
// over it in init would construct the new fixture first and only then destroy the old.
void ScreenSettingsTest::cleanup()
{
    m_screen.reset();
}

// A full round trip: read from UserA, change by call, collect as JSON, store in Saved, read into a
// second screen and collect again. The last comparison covers every collected key, so a setting
// that is written but not read back shows up there.
void ScreenSettingsTest::settingsFromDataPointAndBack()
{
    // Without a settings data point the configuration's defaults hold.
    QCOMPARE(tableBase(*m_screen), QColor(QStringLiteral("#abcdef")));
    QVERIFY(m_screen->child<QWidget>("connectionMap")->isHidden());

    QVERIFY(m_screen->setProperty("userSettingsDp", QStringLiteral("UserA")));
    QTreeView* table = m_screen->child<QTreeView>("treeView");
    // UserA lists only the column titled "Text". The configuration's first column, "Prio", is not
    // mentioned and must therefore be hidden, although the defaults show both.
    QVERIFY(table->isColumnHidden(0));
    QVERIFY(!table->isColumnHidden(1));
    QCOMPARE(tableBase(*m_screen), QColor(QStringLiteral("#102030")));
    QVERIFY(!m_screen->child<QWidget>("connectionMap")->isHidden());
    const QJsonObject fromA = jsonObject(m_screen->call(QStringLiteral("getUserSettings"), {true}).toString());
    QCOMPARE(fromA.value(QStringLiteral("showConnectMap")).toBool(), true);
    QCOMPARE(fromA.value(QStringLiteral("useSystemConnectDialog")).toBool(), true);
    QCOMPARE(fromA.value(QStringLiteral("backgroundColor")).toString(), QStringLiteral("#102030"));
    QCOMPARE(fromA.value(QStringLiteral("popupLogSeverity")).toString(), QStringLiteral("none"));

    // The operator changes settings; the panel's script saves what the screen collects.
    QString error;
    // On success the method returns an empty string, not an invalid QVariant; the same return
    // value carries the message when a call is refused. The second argument is the filter usage,
    // here its lowest accepted value.
    QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(ChangedSettings), 0}, error),
             QVariant(QString()));
    QCOMPARE(error, QString());
    // The argument chooses the layout only: true gives one line, false gives indented text. Both
    // must hold the same object.
    const QString compact = m_screen->call(QStringLiteral("getUserSettings"), {true}).toString();
    const QString indented = m_screen->call(QStringLiteral("getUserSettings"), {false}).toString();
    QVERIFY(!compact.contains(QLatin1Char('\n')));
    QVERIFY(indented.contains(QStringLiteral("\n    \"")));
    QCOMPARE(jsonObject(indented), jsonObject(compact));
    const QJsonObject changed = jsonObject(compact);
    QCOMPARE(changed.value(QStringLiteral("backgroundColor")).toString(), QStringLiteral("#203040"));
    QCOMPARE(changed.value(QStringLiteral("popupLogSeverity")).toString(), QStringLiteral("warning"));
    QCOMPARE(changed.value(QStringLiteral("showExportCsv")).toBool(), false);
    QCOMPARE(changed.value(QStringLiteral("pauseModeConfiguration")).toObject(),
             QJsonObject({{QStringLiteral("color"), QStringLiteral("yellow")}, {QStringLiteral("duration"), 30}}));
    const QJsonObject prio = changed.value(QStringLiteral("visibleColumns")).toArray().at(0).toObject();
    QCOMPARE(prio.value(QStringLiteral("columnTitle")).toString(), QStringLiteral("Prio"));
    // The changed settings name no font, yet the collected ones do: the value comes from the
    // table's current font and not from the text that was applied.
    QCOMPARE(changed.value(QStringLiteral("tableFont")).toString(),
             m_screen->child<QTreeView>("treeView")->font().toString());
    // The test plays the part of the panel's script here and stores the text itself.
    QVERIFY(sim::setValue(QStringLiteral("Saved.SettingJSON"), compact));

    // A new screen reads them back from the data point and collects the same settings.
    QString placeError;
    // From here on the widgets are looked up again, because the table pointer fetched above
    // belongs to the earlier screen.
    QVERIFY2(m_screen->place(placeError), qPrintable(placeError));
    m_screen->widget()->show();
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("SetCfg")));
    QVERIFY(m_screen->setProperty("userSettingsDp", QStringLiteral("Saved")));
    QCOMPARE(tableBase(*m_screen), QColor(QStringLiteral("#203040")));
    // The reverse of UserA: only "Prio" is listed, so column 0 is shown and column 1 hidden.
    QVERIFY(!m_screen->child<QTreeView>("treeView")->isColumnHidden(0));
    QVERIFY(m_screen->child<QTreeView>("treeView")->isColumnHidden(1));
    QVERIFY(!m_screen->child<QWidget>("pauseModeWidget")->isHidden());
    QCOMPARE(jsonObject(m_screen->call(QStringLiteral("getUserSettings"), {true}).toString()), changed);
}

// Four kinds of bad or absent settings. Those from a data point are reported as Critical in the
// log and leave the defaults in force, while a bad font in an applyUserSettings call is only a
// Warning and spoils nothing else.
void ScreenSettingsTest::settingsThatDoNotRead()
{
    m_screen->clearLog();
    QVERIFY(m_screen->setProperty("userSettingsDp", QStringLiteral("BadUser")));
    // The property keeps the name it was given even though its settings could not be read.
    QCOMPARE(m_screen->widget()->property("userSettingsDp").toString(), QStringLiteral("BadUser"));
    QVERIFY(!m_screen->logTexts(MsgLoggerEnums::Critical).isEmpty());
    // Nothing of the bad settings is applied: the defaults stay.
    QCOMPARE(tableBase(*m_screen), QColor(QStringLiteral("#abcdef")));

    // Settings that the proxy model refuses: the defaults are applied instead.
    QVERIFY(sim::setValue(QStringLiteral("Saved.SettingJSON"),
                          QStringLiteral(R"({"visibleColumns": [{"columnTitle": "NoSuchTitle", "width": 10,
                                            "visible": "always"}], "backgroundColor": "#000001"})")));
    // Cleared so that the count of one below refers to this change only and not to the messages
    // from BadUser.
    m_screen->clearLog();
    QVERIFY(m_screen->setProperty("userSettingsDp", QStringLiteral("Saved")));
    const QStringList critical = m_screen->logTexts(MsgLoggerEnums::Critical);
    QVERIFY2(critical.filter(QStringLiteral("applying user settings from DP Saved failed: ")).size() == 1,
             qPrintable(critical.join(QLatin1Char('\n'))));
    // The refused text also carries a valid colour, "#000001". Seeing the default instead shows
    // that settings are not applied in part when their columns are refused.
    QCOMPARE(tableBase(*m_screen), QColor(QStringLiteral("#abcdef")));

    // An empty name applies the defaults directly.
    m_screen->clearLog();
    QVERIFY(m_screen->setProperty("userSettingsDp", QString()));
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Critical).isEmpty());
    QCOMPARE(tableBase(*m_screen), QColor(QStringLiteral("#abcdef")));

    // A bad table font keeps the font and applies the rest.
    const QFont font = m_screen->child<QTreeView>("treeView")->font();
    m_screen->clearLog();
    QString error;
    // The filter usage is left out here, and the call still succeeds: only the text is required.
    m_screen->call(QStringLiteral("applyUserSettings"),
                   {QStringLiteral(R"({"tableFont": "no,font,at,all,x,y", "backgroundColor": "#000002"})")}, error);
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->child<QTreeView>("treeView")->font(), font);
    QCOMPARE(tableBase(*m_screen), QColor(QStringLiteral("#000002")));
    // The problem is visible in the log alone, since the call's error stays empty.
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Warning)
                .contains(QStringLiteral("bad string for table font 'no,font,at,all,x,y'")));
}

void ScreenSettingsTest::settingsSurviveAHiddenPanel()
{
    QString error;
    m_screen->call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(ChangedSettings)}, error);
    QCOMPARE(error, QString());
    // The panel that holds the screen goes out of sight: the screen's own settings stay.
    QWidget* panel = m_screen->widget()->window();
    panel->hide();
    // isVisible() turns false as soon as an ancestor is hidden, although the map itself was never
    // switched off. Settings collected from it would come back with showConnectMap false and be
    // saved that way, which is what the next checks guard against.
    QVERIFY(!m_screen->child<QWidget>("connectionMap")->isVisible());
    const QJsonObject collected = jsonObject(m_screen->call(QStringLiteral("getUserSettings"), {true}).toString());
    QCOMPARE(collected.value(QStringLiteral("showConnectMap")).toBool(), true);
    QCOMPARE(collected.value(QStringLiteral("pauseModeConfiguration")).toObject(),
             QJsonObject({{QStringLiteral("color"), QStringLiteral("yellow")}, {QStringLiteral("duration"), 30}}));
}

// Each row gives a method, its arguments, the expected return value and the expected error, where
// an empty error means that the call is accepted. The methods differ in how they refuse:
// applyUserSettings returns the message itself, getUserSettings and enableWarningPopup return a
// fixed text, getSpecificOption returns false.
void ScreenSettingsTest::settingsMethodsCheckTheirArguments_data()
{
    ScreenFixture::addCallColumns();

    // QVariant cannot convert a map to bool, so it serves as the wrong type; a number would
    // convert.
    const QVariant map(QVariantMap{{QStringLiteral("a"), 1}});
    const QString missing = QStringLiteral("Missing argument");
    const QString invalid = QStringLiteral("Invalid argument");
    // Expected error in the rows whose number of arguments is wrong, except for applyUserSettings,
    // which words its own message.
    const QString count = QStringLiteral("<count>");

    QString message = QStringLiteral("argument # 1 (jsonString) is missing in call of applyUserSettings() method");
    QTest::newRow("applyUserSettings without arguments")
        << "applyUserSettings" << QVariantList() << QVariant(message) << message;
    message = QStringLiteral("the value for argument # 1 (jsonString) is required for call of applyUserSettings() method");
    // One invalid QVariant still counts as an argument, hence "is required" here and "is missing"
    // in the row above.
    QTest::newRow("applyUserSettings with an empty text")
        << "applyUserSettings" << QVariantList{QVariant()} << QVariant(message) << message;
    message = QStringLiteral("unexpected value 4 for DefaultFilterAction");
    QTest::newRow("applyUserSettings with filter usage 4")
        << "applyUserSettings" << QVariantList{QStringLiteral("{}"), 4} << QVariant(message) << message;
    message = QStringLiteral("unexpected value -1 for DefaultFilterAction");
    QTest::newRow("applyUserSettings with filter usage -1")
        << "applyUserSettings" << QVariantList{QStringLiteral("{}"), -1} << QVariant(message) << message;
    // 3 is the highest accepted filter usage: the rows above refuse 4 and -1, and the round trip
    // test passes 0.
    QTest::newRow("applyUserSettings accepted")
        << "applyUserSettings" << QVariantList{QStringLiteral("{}"), 3} << QVariant(QString()) << QString();

    QTest::newRow("getUserSettings without arguments")
        << "getUserSettings" << QVariantList() << QVariant(missing) << count;
    QTest::newRow("getUserSettings with two arguments")
        << "getUserSettings" << QVariantList{true, true} << QVariant(missing) << count;
    QTest::newRow("getUserSettings with a mapping")
        << "getUserSettings" << QVariantList{map} << QVariant(invalid)
        << QStringLiteral("getUserSettings: the argument is not bool");

    QTest::newRow("enableWarningPopup without arguments")
        << "enableWarningPopup" << QVariantList() << QVariant(missing) << count;
    QTest::newRow("enableWarningPopup with a mapping")
        << "enableWarningPopup" << QVariantList{map} << QVariant(invalid)
        << QStringLiteral("enableWarningPopup: the argument is not boolean");
    // An accepted call returns an invalid QVariant, as there is nothing to report.
    QTest::newRow("enableWarningPopup accepted")
        << "enableWarningPopup" << QVariantList{false} << QVariant() << QString();

    QTest::newRow("getSpecificOption without arguments")
        << "getSpecificOption" << QVariantList() << QVariant(false) << count;
    // QVariant could turn 5 into the string "5", but the method refuses it, so the argument's own
    // type decides. The result false is the same as for a missing argument; only the error tells
    // them apart.
    QTest::newRow("getSpecificOption with a number")
        << "getSpecificOption" << QVariantList{5} << QVariant(false)
        << QStringLiteral("getSpecificOption: the argument is not string");
}

void ScreenSettingsTest::settingsMethodsCheckTheirArguments()
{
    // Taken before the call, to compare with afterwards.
    const QString before = m_screen->call(QStringLiteral("getUserSettings"), {true}).toString();
    const QString error = m_screen->verifyCallRow();
    // A failed check inside verifyCallRow leaves only that helper, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;
    // A refused call changes nothing.
    if (!error.isEmpty())
        QCOMPARE(m_screen->call(QStringLiteral("getUserSettings"), {true}).toString(), before);
}

// Separates the two ways an area can disappear: a collapsed filter pane stays a shown widget with
// no height, whereas a hidden footer is really hidden.
void ScreenSettingsTest::areaVisibility()
{
    QSplitter* splitter = m_screen->child<QSplitter>("splitter");
    QWidget* filterPane = m_screen->child<QWidget>("filterContainer");
    QString error;
    m_screen->call(QStringLiteral("applyUserSettings"), {QStringLiteral(R"({"showFilterWidget": "Collapsed"})")}, error);
    QCOMPARE(error, QString());
    QVERIFY(!filterPane->isHidden());
    // Collapsing acts through the splitter, so the size is the only sign of it: isHidden() is
    // false in both states.
    QCOMPARE(splitter->sizes().at(0), 0);
    m_screen->call(QStringLiteral("applyUserSettings"), {QStringLiteral(R"({"showFilterWidget": "Expanded"})")}, error);
    // The pane comes back; the splitter keeps at least its minimum height.
    QVERIFY(splitter->sizes().at(0) > 0);
    m_screen->call(QStringLiteral("applyUserSettings"), {QStringLiteral(R"({"showFooterWidget": "Hidden"})")}, error);
    QCOMPARE(error, QString());
    QVERIFY(m_screen->child<QWidget>("statusBar")->isHidden());
    // The property reports the state as a number, the settings as a word: 2 and "Hidden" stand for
    // the same state.
    QCOMPARE(m_screen->widget()->property("footerWidgetVisibility").toInt(), 2);
    const QJsonObject collected = jsonObject(m_screen->call(QStringLiteral("getUserSettings"), {true}).toString());
    QCOMPARE(collected.value(QStringLiteral("showFooterWidget")).toString(), QStringLiteral("Hidden"));
}

void ScreenSettingsTest::settingsMenuPicksAnEntry()
{
    QStringList topEntries;
    QStringList userEntries;
    // Down to "User Settings", into it, down twice to "Save User Settings...".
    QMenu* top = nullptr;
    // The outer handler opens the submenu by keyboard and leaves the rest to a second one, which
    // handles the submenu once it is up. The collected lists and top are locals of the test, so
    // both handlers can reach them and they outlive either handler.
    ScreenFixture::whenMenu(m_screen->widget(), [&](QMenu* menu) {
        top = menu;
        topEntries = actionTexts(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Right);
        // The top menu is still open at this point and may be offered again, so the inner handler
        // answers false for it and goes on waiting for a different menu.
        ScreenFixture::whenMenu(m_screen->widget(), [&](QMenu* subMenu) {
            if (subMenu == top)
                return false;
            userEntries = actionTexts(subMenu);
            // Opening the submenu with the Right key selects its first entry, so two steps down
            // lead from "Edit User Settings..." past "Load User Settings..." to the third entry.
            QTest::keyClick(subMenu, Qt::Key_Down);
            QTest::keyClick(subMenu, Qt::Key_Down);
            QTest::keyClick(subMenu, Qt::Key_Return);
            return true;
        });
        return true;
    });
    QToolButton* button = m_screen->child<QToolButton>("buttonSettings");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(topEntries, QStringList({QStringLiteral("User Settings"), QStringLiteral("Administration"),
                                      QStringLiteral("Edit Filter Views...")}));
    QCOMPARE(userEntries, QStringList({QStringLiteral("Edit User Settings..."), QStringLiteral("Load User Settings..."),
                                       QStringLiteral("Save User Settings..."),
                                       QStringLiteral("Set Default User Settings...")}));
    // Exactly one request is expected: walking through the menus must raise none, and the chosen
    // entry one, with the action's name as its argument.
    const QList<ScreenFixture::Event> events = m_screen->takeEvents(QStringLiteral("ctrlActionRequested"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).args.value(QStringLiteral("sAction")).toString(), QStringLiteral("saveUserSettings"));
    QVERIFY(!QApplication::activePopupWidget());
}

void ScreenSettingsTest::settingsMenuFollowsActionStates()
{
    QString error;
    // State 2 takes an entry out of the menu, while state 1 keeps it there but disabled. "User
    // Settings" therefore vanishes and "Edit Filter Views..." stays greyed out.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("userSettings"), 2}, error);
    m_screen->call(QStringLiteral("setFixedActionState"), {QStringLiteral("editFilterSet"), 1}, error);
    QStringList entries;
    QString disabledData;
    ScreenFixture::whenMenu(m_screen->widget(), [&](QMenu* menu) {
        entries = actionTexts(menu);
        // Only one entry is disabled at this point, so the loop ends with that entry's data, which
        // holds the action's name and not its visible text.
        for (const QAction* action : menu->actions())
            if (!action->isEnabled())
                disabledData = action->data().toString();
        // Escape closes the menu without choosing anything, which the final check for events
        // relies on.
        QTest::keyClick(menu, Qt::Key_Escape);
        return true;
    });
    QTest::mouseClick(m_screen->child<QToolButton>("buttonSettings"), Qt::LeftButton);
    QCOMPARE(entries, QStringList({QStringLiteral("Administration"), QStringLiteral("Edit Filter Views... (disabled)")}));
    QCOMPARE(disabledData, QStringLiteral("editFilterSet"));

    // Every entry hidden: the menu opens empty and nothing is asked for.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("adminSettings"), 2}, error);
    // "User Settings" is still in state 2 from the first half, so with these two calls all three
    // entries are gone.
    m_screen->call(QStringLiteral("setFixedActionState"), {QStringLiteral("editFilterSet"), 2}, error);
    // An empty list is the expected result, so the variable starts with something else; otherwise
    // a menu that never opened would pass as well.
    entries = QStringList(QStringLiteral("not opened"));
    ScreenFixture::whenMenu(m_screen->widget(), [&](QMenu* menu) {
        entries = actionTexts(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        return true;
    });
    QTest::mouseClick(m_screen->child<QToolButton>("buttonSettings"), Qt::LeftButton);
    QCOMPARE(entries, QStringList());
    // Covers both openings, since no events were taken between them.
    QVERIFY(m_screen->takeEvents(QStringLiteral("ctrlActionRequested")).isEmpty());
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(ScreenSettingsTest)
#include "tst_screensettings.moc"
