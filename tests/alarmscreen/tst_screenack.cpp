/*
 * Runs the alarm screen against a simulated project of four alerts and checks acknowledgement from
 * the operator's side and the script's side. initTestCase() loads the project and keeps a copy of
 * its alerts; init() then places a configured screen for the coming test row, and cleanup() writes
 * the alerts back, since acknowledging changes simulator state that outlives the screen. Tests
 * drive real widgets with mouse and keys or call script methods by name, then compare recorded
 * events, panel lines, returned rows and button states. Rows that expect a refused call hand one
 * screen on between them instead of building a new one.
 */
#include "ScreenFixture.h"

#include "Sim.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {
// Alerts in every state of acknowledgement: pending and unacknowledged, gone and
// unacknowledged, acknowledged, and one whose acknowledgement type forbids it.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool"}},
    "dps": [{"name": "AckCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio"}, {"id": "Text", "title": "Text"}]},
                "UserSettings": {"visibleColumns": [{"columnTitle": "Prio", "width": 50, "visible": "always"},
                                                    {"columnTitle": "Text", "width": 150, "visible": "always"}],
                                 "sortingOrder": [{"columnTitle": "Prio", "sortAscending": false}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"},
            {"name": "p3", "type": "Plant"}, {"name": "p4", "type": "Plant"}],
    "alerts": [{"dpe": "p1.a", "came": -50, "attributes": {"_text": "pending", "_prior": 90}},
               {"dpe": "p2.a", "came": -40, "went": -35, "attributes": {"_text": "gone", "_prior": 70}},
               {"dpe": "p3.a", "came": -30, "acknowledged": -25, "attributes": {"_text": "acknowledged", "_prior": 50}},
               {"dpe": "p4.a", "came": -20, "attributes": {"_text": "not ackable", "_prior": 10, "_ack_type": 1}}]
})";

// "<Text> <ThisToAck> <NoPartnerData>" of each row map.
QStringList ackRowsOf(const QVariant& rows)
{
    // A key missing from the map yields an empty text, so a row without its flags reads "pending"
    // followed by two blanks and fails the comparison with "pending true false". A value that is
    // no list gives an empty result, which is why callers check the call's error as well.
    QStringList texts;
    for (const QVariant& row : rows.toList()) {
        const QVariantMap map = row.toMap();
        texts << QStringLiteral("%1 %2 %3")
                     .arg(map.value(QStringLiteral("Text")).toString(),
                          map.value(QStringLiteral("ThisToAck")).toString(),
                          map.value(QStringLiteral("NoPartnerData")).toString());
    }
    return texts;
}
} // namespace

// Acknowledgement as operator and script see it: the acknowledge menu and the
// requests it raises, the rows the script then asks for, the acknowledge button and
// the action states, and the panel's own custom buttons.
class ScreenAckTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void menuRaisesRequest_data();
    void menuRaisesRequest();
    void menuFollowsActionStates();
    void rowsForAcknowledgement_data();
    void rowsForAcknowledgement();
    void ackButtonFollowsTheAction();
    void ackButtonKeepsADisabledAction_data();
    void ackButtonKeepsADisabledAction();
    void customButtons();
    void customButtonFailures_data();
    void customButtonFailures();
    void argumentChecks_data();
    void argumentChecks();

private:
    // Opens the acknowledge menu with a click on its button; the check runs on the
    // open menu, which it must close.
    void withAckMenu(const std::function<void(QMenu*)>& check);
    QToolButton* ackButton() const { return m_screen->child<QToolButton>("buttonAck"); }
    QToolButton* customButton(const QString& action) const;

    // The screen of the running test row: set by init() and given up in cleanup(), so pointers to
    // its widgets must not be kept beyond one row.
    std::unique_ptr<ScreenFixture> m_screen;
    // The screen that rows expecting a refused call share.
    std::unique_ptr<ScreenFixture> m_refusing;
    // The alerts as the project defined them, read once before the first test; cleanup() works on
    // a copy, so this list stays the reference for the whole run.
    QList<SimAlert> m_alerts;
};

void ScreenAckTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    // Has to follow the project's setup and precede the first test, as it is the state that
    // cleanup() restores.
    m_alerts = sim::alerts();
}

void ScreenAckTest::cleanupTestCase()
{
    // After a passed row with a refused call, cleanup() parks the screen here, so one may still be
    // held when the tests end.
    m_refusing.reset();
}

void ScreenAckTest::init()
{
    // Moving the parked screen out leaves m_refusing empty. If the row then fails, cleanup() does
    // not park the screen again, and the next such row builds a fresh one below instead of
    // inheriting a doubtful state.
    if (ScreenFixture::rowExpectsRefusal() && m_refusing) {
        m_screen = std::move(m_refusing);
        return;
    }
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    // The columns and the sorting come from this configuration. Priority descending gives the row
    // order the tests index by: 0 pending (90), 1 and 2 gone (70), 3 acknowledged (50), 4 not
    // ackable (10).
    m_screen->setProperty("basicConfigDp", QStringLiteral("AckCfg"));
    // The gone alert shows its came and its went half.
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model() && m_screen->model()->rowCount() == 5; }));
    // Drops the events raised while the screen was set up, so that a test counts its own.
    m_screen->takeEvents();
}

void ScreenAckTest::cleanup()
{
    // The screen of a refused call serves the next one.
    if (ScreenFixture::rowExpectsRefusal() && !QTest::currentTestFailed())
        m_refusing = std::move(m_screen);
    // Does nothing if the screen was just moved to m_refusing. Otherwise the screen is destroyed
    // before the alerts are written back, so it does not see them change.
    m_screen.reset();
    // The alerts as they were, whatever a test acknowledged: attributes are merged,
    // so the unacknowledged ones get their state back explicitly.
    QList<SimAlert> alerts = m_alerts;
    for (SimAlert& alert : alerts) {
        // An alert whose saved attributes already hold an acknowledgement state keeps it. For the
        // others, leaving the attribute out would not undo an acknowledgement, because merging
        // keeps the value the test caused.
        if (!alert.attributes.contains(QStringLiteral("_ack_state"))) {
            alert.attributes.insert(QStringLiteral("_ack_state"), 0);
            alert.attributes.insert(QStringLiteral("_oldest_ack"), true);
        }
    }
    QVERIFY(sim::setAlerts(alerts));
}

void ScreenAckTest::withAckMenu(const std::function<void(QMenu*)>& check)
{
    // A failed QVERIFY inside the timer's lambda leaves just the lambda. This flag carries the
    // outcome out, so a menu that did not open also stops the function after the click.
    bool checked = false;
    // Started before the click, because the click does not return until the menu is closed: the
    // timer fires while the menu is open. The check therefore has to close the menu, by picking an
    // entry or with Escape, or the click would not come back.
    QTimer::singleShot(50, [&] {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        checked = true;
        check(menu);
    });
    QTest::mouseClick(ackButton(), Qt::LeftButton);
    QVERIFY(checked);
}

QToolButton* ScreenAckTest::customButton(const QString& action) const
{
    // Custom buttons are told apart by the action name they carry as a property, not by label or
    // object name. The search covers nested children too, and the result is null if no button has
    // the action.
    for (QToolButton* button : m_screen->widget()->findChildren<QToolButton*>()) {
        if (button->property("ctrlActionName").toString() == action)
            return button;
    }
    return nullptr;
}

void ScreenAckTest::menuRaisesRequest_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("panelLine");
    // The counts are rows, not alerts: the gone alert counts twice, with its came and its went
    // half. So "gone" gives 2, and "all" gives 1 pending + 2 gone = 3; the acknowledged alert and
    // the one that forbids acknowledgement are left out.
    QTest::newRow("selected") << 0 << "ackSelected" << "panel: ackSelected: 1 of 1 alarms acknowledged";
    QTest::newRow("gone") << 1 << "ackGone" << "panel: ackGone: 2 of 2 alarms acknowledged";
    QTest::newRow("all") << 2 << "ackAll" << "panel: ackAll: 3 of 3 alarms acknowledged";
}

void ScreenAckTest::menuRaisesRequest()
{
    QFETCH(int, entry);
    QFETCH(QString, action);
    QFETCH(QString, panelLine);
    // The operator selects the first row, opens the menu and picks the entry with the
    // keyboard.
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    // Column 1 is the text column; the click selects the pending alert, the one row that
    // "ackSelected" then acknowledges.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(m_screen->model()->index(0, 1)).center());
    // Clears what the selecting click caused, so that the events and lines read later stem from
    // the menu.
    m_screen->takeEvents();
    m_screen->takeLines();
    withAckMenu([entry](QMenu* menu) {
        QStringList entries;
        for (QAction* item : menu->actions())
            entries << item->text();
        QCOMPARE(entries, QStringList({"Ack. Selected Alarms", "Ack. Gone Alarms", "Ack. All alarms"}));
        // The menu opens without a current entry, so the first Down reaches entry 0 and entry n
        // takes n + 1 presses: "ackAll", entry 2, needs three.
        for (int step = 0; step <= entry; ++step)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The request is raised by the time the menu has closed, so it is read without waiting; the
    // panel's answer further down arrives later and is waited for. The whole argument map is
    // compared, so an additional argument would fail too.
    const QList<ScreenFixture::Event> requests = m_screen->takeEvents(QStringLiteral("ctrlActionRequested"));
    QCOMPARE(requests.size(), 1);
    const QVariantMap args{{"sAction", action}, {"sCtrlLib", ""}, {"sCtrlFunc", ""}, {"sourceMode", 1}};
    QCOMPARE(requests.first().args, args);
    // The panel's script acknowledges what the screen hands it.
    QVERIFY(ScreenFixture::waitFor([&] { return m_screen->takeLines().contains(panelLine); }));
}

void ScreenAckTest::menuFollowsActionStates()
{
    // A hidden action is left out, a disabled one shown disabled; Escape picks nothing.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("ackGone"), 2});
    // As the tests show, state 0 is enabled, 1 disabled and 2 hidden. A fixed state lies over the
    // normal one and leaves it unchanged, which is what lets the reset below bring it back.
    m_screen->call(QStringLiteral("setFixedActionState"), {QStringLiteral("ackAll"), 1});
    withAckMenu([](QMenu* menu) {
        QStringList entries;
        for (QAction* item : menu->actions())
            entries << item->text() + (item->isEnabled() ? "" : " (disabled)");
        QCOMPARE(entries, QStringList({"Ack. Selected Alarms", "Ack. All alarms (disabled)"}));
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QVERIFY(m_screen->takeEvents(QStringLiteral("ctrlActionRequested")).isEmpty());
    // Without the fixed state the normal state holds again.
    QCOMPARE(m_screen->call(QStringLiteral("resetFixedActionState"), {QStringLiteral("ackAll")}), QVariant(QString()));
    withAckMenu([](QMenu* menu) {
        // Two entries remain because "ackGone" is still hidden by its normal state; the reset
        // concerned "ackAll", now the last entry.
        QCOMPARE(menu->actions().size(), 2);
        QVERIFY(menu->actions().last()->isEnabled());
        QTest::keyClick(menu, Qt::Key_Escape);
    });
}

void ScreenAckTest::rowsForAcknowledgement_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QList<int>>("selectedRows");
    QTest::addColumn<QStringList>("rows");
    // Row 3, the acknowledged alert, is selected to show that this method ignores the selection.
    // The alert that forbids acknowledgement is missing from the result although it is
    // unacknowledged.
    QTest::newRow("all") << "getForAcknowledgementAll" << QList<int>{3}
                         << QStringList({"pending true false", "gone true false", "gone true false"});
    // Of the selected rows 0 and 3 only the pending one comes back: an acknowledged row is dropped
    // even if the operator selected it.
    QTest::newRow("selected") << "getForAcknowledgementSelected" << QList<int>{0, 3}
                              << QStringList({"pending true false"});
    QTest::newRow("nothing selected") << "getForAcknowledgementSelected" << QList<int>() << QStringList();
    // The selected pending row has no influence here; both halves of the gone alert are returned.
    QTest::newRow("all gone") << "getForAcknowledgementAllGone" << QList<int>{0}
                              << QStringList({"gone true false", "gone true false"});
}

void ScreenAckTest::rowsForAcknowledgement()
{
    QFETCH(QString, method);
    QFETCH(QList<int>, selectedRows);
    QFETCH(QStringList, rows);
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    // Select without Clear adds to the selection, so {0, 3} ends with both rows selected.
    for (int row : selectedRows)
        view->selectionModel()->select(m_screen->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString error;
    const QVariant result = m_screen->call(method, {}, error);
    QCOMPARE(error, QString());
    QCOMPARE(ackRowsOf(result), rows);
    // Oldest first; each map carries the alarm's identity for the acknowledgement.
    for (const QVariant& row : result.toList())
        QVERIFY(row.toMap().value(QStringLiteral("dpElement")).toString().endsWith(QStringLiteral(".a")));
}

void ScreenAckTest::ackButtonFollowsTheAction()
{
    QToolButton* button = ackButton();
    QVERIFY(button->isEnabled());
    // Switched off, the button no longer follows the action.
    QVERIFY(!m_screen->call(QStringLiteral("enableAckBtn"), {false}).isValid());
    QVERIFY(!button->isEnabled());
    // Enabling the action must not bring the button back while it is switched off; the action's
    // state shows again with the next enableAckBtn call.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("ackMultiple"), 0});
    QVERIFY(!button->isEnabled());
    // Switched on again, it shows the action's state and follows it.
    m_screen->call(QStringLiteral("enableAckBtn"), {"true"});
    QVERIFY(button->isEnabled());
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("ackMultiple"), 2});
    // isHidden() reads the button's own hidden state, independent of whether its parents are
    // shown.
    QVERIFY(button->isHidden());
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("ackMultiple"), 0});
    QVERIFY(!button->isHidden());
    QVERIFY(button->isEnabled());
}

void ScreenAckTest::ackButtonKeepsADisabledAction_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("switchedOffFirst");
    QTest::newRow("disabled, button switched off and on") << "setActionEnabled" << true;
    QTest::newRow("disabled, button switched on twice") << "setActionEnabled" << false;
    QTest::newRow("fixed disabled, button switched off and on") << "setFixedActionState" << true;
}

void ScreenAckTest::ackButtonKeepsADisabledAction()
{
    QFETCH(QString, method);
    QFETCH(bool, switchedOffFirst);
    QToolButton* button = ackButton();
    // Both methods take the action and a state, and an empty text as result means success.
    QCOMPARE(m_screen->call(method, {QStringLiteral("ackMultiple"), 1}), QVariant(QString()));
    QVERIFY(!button->isEnabled());
    // Either path brings the button out of step with its action before it is switched on: here it
    // is switched off, in the other case it is enabled directly although the action is disabled.
    if (switchedOffFirst)
        m_screen->call(QStringLiteral("enableAckBtn"), {false});
    else
        button->setEnabled(true); // something else touched the registered button
    // Switching the button on never enables it against its action.
    m_screen->call(QStringLiteral("enableAckBtn"), {true});
    QVERIFY(!button->isEnabled());
    // Once the action is enabled, so is the button.
    if (method == QLatin1String("setFixedActionState"))
        m_screen->call(QStringLiteral("resetFixedActionState"), {QStringLiteral("ackMultiple")});
    else
        m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("ackMultiple"), 0});
    // In the fixed case the normal state was never touched, so removing the fixed one is enough to
    // enable the button.
    QVERIFY(button->isEnabled());
}

void ScreenAckTest::customButtons()
{
    QString error;
    // The arguments are action name, label, icon file and tooltip. A label without an icon
    // suffices, and an empty tooltip is accepted, as the second button shows.
    QCOMPARE(m_screen->call(QStringLiteral("addCustomButton"),
                            {QStringLiteral("openHelp"), QStringLiteral("Help"), QString(), QStringLiteral("Opens help")},
                            error),
             QVariant(QString()));
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->call(QStringLiteral("addCustomButton"),
                            {QStringLiteral("openTrend"), QStringLiteral("Trend"), QString(), QString()}),
             QVariant(QString()));
    QToolButton* help = customButton(QStringLiteral("openHelp"));
    QToolButton* trend = customButton(QStringLiteral("openTrend"));
    QVERIFY(help && trend);
    QCOMPARE(help->text(), QStringLiteral("Help"));
    QCOMPARE(help->toolTip(), QStringLiteral("Opens help"));
    // Both take the height of the first button of the tool bar.
    const int height = m_screen->child<QWidget>("buttonExportToCsv")->height();
    // Equal minimum and maximum pin the height, so the layout can neither stretch nor shrink the
    // button.
    QCOMPARE(trend->minimumHeight(), height);
    QCOMPARE(trend->maximumHeight(), height);
    QCOMPARE(help->maximumHeight(), height);

    // A click asks the panel for the action, at the button's centre on the screen.
    QVERIFY(ScreenFixture::waitFor([trend] { return trend->isVisible(); }));
    // Waiting for the button to be visible comes first, since a click needs its final place;
    // events up to here are then dropped so that the click's single event can be counted.
    m_screen->takeEvents();
    QTest::mouseClick(trend, Qt::LeftButton);
    const QList<ScreenFixture::Event> events = m_screen->takeEvents(QStringLiteral("customAction"));
    QCOMPARE(events.size(), 1);
    const QPoint centre = trend->mapToGlobal(trend->rect().center());
    const QVariantMap args{{"sAction", "openTrend"}, {"screenX", centre.x()}, {"screenY", centre.y()},
                           {"sCtrlLib", ""},         {"sCtrlFunc", ""},      {"sourceMode", 1}};
    QCOMPARE(events.first().args, args);

    // Each button is a control of its action.
    const QStringList actions = m_screen->call(QStringLiteral("getAllActions")).toStringList();
    QVERIFY(actions.contains(QStringLiteral("openHelp")) && actions.contains(QStringLiteral("openTrend")));
    QVERIFY(actions.contains(QStringLiteral("ackMultiple")));
    // Custom buttons obey the same states as the built-in actions: a disabled one swallows the
    // click and no event reaches the panel.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("openTrend"), 1});
    QVERIFY(!trend->isEnabled());
    QTest::mouseClick(trend, Qt::LeftButton);
    QVERIFY(m_screen->takeEvents(QStringLiteral("customAction")).isEmpty());
    m_screen->call(QStringLiteral("setFixedActionState"), {QStringLiteral("openHelp"), 2});
    QVERIFY(help->isHidden());
    m_screen->call(QStringLiteral("resetFixedActionState"), {QStringLiteral("openHelp")});
    QVERIFY(!help->isHidden());
}

void ScreenAckTest::customButtonFailures_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("result");
    // These calls have the right number and types of arguments but unusable values. In contrast to
    // argumentChecks(), the reason is then the method's return value and the call's error stays
    // empty.
    QTest::newRow("no action name") << QVariantList{QString(), QStringLiteral("L"), QString(), QString()}
                                    << "action name for custom button must be non-empty";
    QTest::newRow("neither label nor icon")
        << QVariantList{QStringLiteral("a"), QString(), QString(), QString()}
        << "Either label or icon file must be non-empty for custom button";
    QTest::newRow("missing icon") << QVariantList{QStringLiteral("a"), QString(), QStringLiteral("none.svg"), QString()}
                                  << "file 'none.svg' is not found in: ";
}

void ScreenAckTest::customButtonFailures()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QString, result);
    const int buttons = m_screen->widget()->findChildren<QToolButton*>().size();
    // Emptied so that the comparison below proves exactly one warning, from this call.
    m_screen->clearLog();
    QString error;
    const QString answer = m_screen->call(QStringLiteral("addCustomButton"), arguments, error).toString();
    // Just the beginning is compared, because the text for a missing icon goes on after "not found
    // in: " with places that depend on the installation.
    QVERIFY2(answer.startsWith(result), qPrintable(answer));
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning), QStringList{"failed to add custom button: " + answer});
    QCOMPARE(m_screen->widget()->findChildren<QToolButton*>().size(), buttons);
}

void ScreenAckTest::argumentChecks_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");
    const QVariant none;
    const QVariant missing(QStringLiteral("Missing argument"));
    const QVariant invalid(QStringLiteral("Invalid argument"));
    const QVariant done{QString()};
    // Filled in as method, expected and given count: "enableAckBtn", 1 and 0 give "enableAckBtn:
    // wrong number of arguments: 1 expected, 0 given".
    const QString count = QStringLiteral("%1: wrong number of arguments: %2 expected, %3 given");
    // A list converts to neither boolean, text nor int, so it serves as the wrong type for methods
    // that convert what they can.
    const QVariant list(QVariantList{1});
    QTest::newRow("enableAckBtn: none") << "enableAckBtn" << QVariantList() << missing
                                        << count.arg("enableAckBtn").arg(1).arg(0);
    QTest::newRow("enableAckBtn: a list") << "enableAckBtn" << QVariantList{list} << invalid
                                          << "enableAckBtn: the argument is not boolean";
    QTest::newRow("setFixedActionState: one") << "setFixedActionState" << QVariantList{"ackAll"} << missing
                                              << count.arg("setFixedActionState").arg(2).arg(1);
    QTest::newRow("setFixedActionState: action a list")
        << "setFixedActionState" << QVariantList{list, 1} << invalid
        << "setFixedActionState: the first argument (action) argument is not string";
    QTest::newRow("setFixedActionState: state a list")
        << "setFixedActionState" << QVariantList{"ackAll", list} << invalid
        << "setFixedActionState: the first argument (state) argument is not int";
    // With -1 in the next row, the values just outside the valid range 0 to 2.
    QTest::newRow("setFixedActionState: state 3")
        << "setFixedActionState" << QVariantList{"ackAll", 3} << invalid
        << "setFixedActionState: unexpected state value 3 for action 'ackAll'";
    QTest::newRow("setFixedActionState: state -1")
        << "setFixedActionState" << QVariantList{"ackAll", -1} << invalid
        << "setFixedActionState: unexpected state value -1 for action 'ackAll'";
    // Convertible values pass: 7 becomes the action "7" and "2" the state 2. An action without a
    // control is no error either.
    QTest::newRow("setFixedActionState: a number as action")
        << "setFixedActionState" << QVariantList{7, "2"} << done << QString();
    QTest::newRow("setActionEnabled: three") << "setActionEnabled" << QVariantList{"a", 1, 2} << missing
                                             << count.arg("setActionEnabled").arg(2).arg(3);
    QTest::newRow("setActionEnabled: state 5") << "setActionEnabled" << QVariantList{"ackAll", 5} << invalid
                                               << "setActionEnabled: unexpected state value 5 for action 'ackAll'";
    QTest::newRow("setActionEnabled: hidden") << "setActionEnabled" << QVariantList{"ackAll", 2} << done << QString();
    QTest::newRow("resetFixedActionState: none") << "resetFixedActionState" << QVariantList() << missing
                                                 << count.arg("resetFixedActionState").arg(1).arg(0);
    QTest::newRow("resetFixedActionState: a list")
        << "resetFixedActionState" << QVariantList{list} << invalid
        << "resetFixedActionState: the argument (action) argument is not string";
    QTest::newRow("addCustomButton: three") << "addCustomButton" << QVariantList{"a", "b", "c"} << missing
                                            << count.arg("addCustomButton").arg(4).arg(3);
    // Stricter than the state methods: here a number is refused as text, although it could be
    // converted.
    QTest::newRow("addCustomButton: number as action")
        << "addCustomButton" << QVariantList{1, "b", "", ""} << invalid
        << "addCustomButton: 1st argument (actionName) is not string";
    QTest::newRow("addCustomButton: number as label")
        << "addCustomButton" << QVariantList{"a", 2, "", ""} << invalid
        << "addCustomButton: 2nd argument (label) is not string";
    // A value that is not set differs from an empty text: the latter means no icon, the former is
    // refused.
    QTest::newRow("addCustomButton: invalid icon")
        << "addCustomButton" << QVariantList{"a", "b", QVariant(), ""} << invalid
        << "addCustomButton: 3rd argument (iconFile) is not string";
    QTest::newRow("addCustomButton: list as tooltip")
        << "addCustomButton" << QVariantList{"a", "b", "", QStringList{"t"}} << invalid
        << "addCustomButton: 4th argument (tooltipText) is not string";
}

void ScreenAckTest::argumentChecks()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    // Counted before the call, because a screen shared between refused rows is judged by what this
    // call changes.
    const int buttons = m_screen->widget()->findChildren<QToolButton*>().size();
    QString actualError;
    QCOMPARE(m_screen->call(method, arguments, actualError), result);
    QCOMPARE(actualError, error);
    // A refused call changes nothing on the screen.
    if (result != QVariant(QString())) {
        // Also protects the rows that follow, which may be given this same screen.
        QVERIFY(ackButton()->isEnabled());
        QCOMPARE(m_screen->widget()->findChildren<QToolButton*>().size(), buttons);
    }
}

QTEST_MAIN(ScreenAckTest)
#include "tst_screenack.moc"
