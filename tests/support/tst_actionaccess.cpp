/*
 * Checks how a table of named action states drives widgets, QActions and menu entries. A control
 * takes the state when it is registered and again when its action changes, so the checks read the
 * result from the control itself. The effective state is worked out from a fixed state, a normal
 * state and a possibility flag, each stored under the action's name. Holders can share one table,
 * and switching a holder to another table merges the old one into it. Menus read the state only
 * while they are built. Each test creates its own tables and controls, so no state passes between
 * tests.
 */
#include "ActionAccess.h"
#include "ActionAccessOwner.h"
#include "ActionAccessUser.h"
#include "EwoActions.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace
{
// A visible parent, so that a child's visibility follows only its own hidden flag.
struct Panel
{
    Panel()
    {
        window.resize(200, 100);
        window.show();
    }
    QWidget window;
};

// A holder that answers one action's state itself, to show that menus ask the holder.
class OverridingUser : public ActionAccessUser
{
public:
    OverridingUser() : ActionAccessUser(new ActionAccess()) {}
    ActionAccess::ActionState getActionState(const QString& action) const override
    {
        // Other names fall through to the table, so states set with setActionState still count for
        // them. The table holds nothing for this name and would answer Enabled, so a menu that
        // read the table directly would add the entry.
        return action == QLatin1String("overridden") ? ActionAccess::Hidden : ActionAccessUser::getActionState(action);
    }
};
} // namespace

// The table of action states and the controls and menus that follow it.
class tst_ActionAccess : public QObject
{
    Q_OBJECT

private slots:
    void effectiveState_data();
    void effectiveState();
    void emptyNameIsIgnored();
    void fixedStateUntilReset();
    void controlRegistration();
    void destroyedControls();
    void mergeAndSwitchTables();
    void menus();
    void standardActions();
};

// The rows spell out the precedence: a fixed state replaces the normal one, and after that a
// missing possibility lowers Enabled to Disabled but leaves Hidden alone. For example, no normal
// state, fixed Enabled and not possible end as Disabled.
void tst_ActionAccess::effectiveState_data()
{
    QTest::addColumn<int>("normal");   // -1: none set
    QTest::addColumn<int>("fixed");    // -1: none set
    QTest::addColumn<bool>("possible");
    QTest::addColumn<int>("expected");

    QTest::newRow("nothing set") << -1 << -1 << true << int(ActionAccess::Enabled);
    QTest::newRow("not possible") << -1 << -1 << false << int(ActionAccess::Disabled);
    QTest::newRow("disabled") << int(ActionAccess::Disabled) << -1 << true << int(ActionAccess::Disabled);
    QTest::newRow("hidden") << int(ActionAccess::Hidden) << -1 << true << int(ActionAccess::Hidden);
    QTest::newRow("hidden, not possible") << int(ActionAccess::Hidden) << -1 << false << int(ActionAccess::Hidden);
    QTest::newRow("enabled, not possible") << int(ActionAccess::Enabled) << -1 << false << int(ActionAccess::Disabled);
    QTest::newRow("fixed hidden over enabled") << int(ActionAccess::Enabled) << int(ActionAccess::Hidden) << true
                                               << int(ActionAccess::Hidden);
    QTest::newRow("fixed enabled over hidden") << int(ActionAccess::Hidden) << int(ActionAccess::Enabled) << true
                                               << int(ActionAccess::Enabled);
    QTest::newRow("fixed enabled, not possible") << -1 << int(ActionAccess::Enabled) << false
                                                 << int(ActionAccess::Disabled);
    QTest::newRow("fixed hidden, not possible") << -1 << int(ActionAccess::Hidden) << false
                                                << int(ActionAccess::Hidden);
    // The value passes through getActionState unchanged, without being clamped to a known state.
    QTest::newRow("value outside the three") << 7 << -1 << true << 7;
}

void tst_ActionAccess::effectiveState()
{
    QFETCH(int, normal);
    QFETCH(int, fixed);
    QFETCH(bool, possible);
    QFETCH(int, expected);

    Panel panel;
    // The button is declared after the panel, so it is destroyed first and its parent never
    // deletes an object on the stack. A child created under a window already shown stays invisible
    // until it is shown itself, so the visible rows also prove that applying a state shows the
    // control.
    QPushButton button(&panel.window);
    QAction action(nullptr);
    ActionAccess access;
    // Registration comes before the setters, so each setter has to reach controls that are already
    // in the table.
    access.registerActionControl("ack", &button);
    access.registerActionControl("ack", &action);
    access.setActionPossibility("ack", possible);
    // The -1 rows must skip the call: casting -1 and setting it would store a state, which differs
    // from having none.
    if (normal >= 0)
        access.setActionState("ack", ActionAccess::ActionState(normal));
    if (fixed >= 0)
        access.setFixedActionState("ack", ActionAccess::ActionState(fixed));

    QCOMPARE(int(access.getActionState("ack")), expected);
    QCOMPARE(access.getActionPossibility("ack"), possible);
    // Each control shows the effective state; a value outside the three leaves the
    // look of the last state applied (here: the possibility).
    const bool shown = expected != ActionAccess::Hidden;
    QCOMPARE(button.isVisible(), shown);
    QCOMPARE(action.isVisible(), shown);
    if (shown) {
        // The second half covers the row with 7: registration applied Enabled, the 7 then changes
        // nothing on the control, and possible is true, so both controls stay enabled.
        const bool enabled = expected == ActionAccess::Enabled || (expected > ActionAccess::Hidden && possible);
        QCOMPARE(button.isEnabled(), enabled);
        QCOMPARE(action.isEnabled(), enabled);
    }
}

void tst_ActionAccess::emptyNameIsIgnored()
{
    Panel panel;
    QPushButton button(&panel.window);
    // Nothing else shows this button, because its registration under the empty name is ignored.
    button.show();
    ActionAccess access;
    access.setActionState(QString(), ActionAccess::Hidden);
    access.setFixedActionState(QString(), ActionAccess::Hidden);
    access.setActionPossibility(QString(), false);
    // The setters ran first on purpose: if the empty name were accepted, this registration would
    // apply Hidden and the last check would fail.
    access.registerActionControl(QString(), &button);
    QCOMPARE(access.getActionState(QString()), ActionAccess::Enabled);
    QVERIFY(access.getActionPossibility(QString()));
    QVERIFY(button.isVisible());

    // A null control is ignored too.
    ActionAccessOwner owner;
    // getAllActions adds the names that have controls, so an accepted null control would make "x"
    // appear behind the standard names.
    owner.registerActionControl("x", nullptr);
    QCOMPARE(owner.getAllActions(), EwoActions::getAllActions());
}

void tst_ActionAccess::fixedStateUntilReset()
{
    Panel panel;
    QPushButton button(&panel.window);
    ActionAccess access;
    access.registerActionControl("settings", &button);

    access.setFixedActionState("settings", ActionAccess::Hidden);
    // The normal state is stored while the fixed one rules. It shows only after the reset below,
    // which finds Enabled and applies it to the button.
    access.setActionState("settings", ActionAccess::Enabled);
    QCOMPARE(access.getActionState("settings"), ActionAccess::Hidden);
    QVERIFY(!button.isVisible());

    access.resetFixedActionState("settings");
    QCOMPARE(access.getActionState("settings"), ActionAccess::Enabled);
    QVERIFY(button.isVisible());
    QVERIFY(button.isEnabled());

    // Without a fixed state a reset changes nothing, not even a control set by hand.
    button.setEnabled(false);
    access.resetFixedActionState("settings");
    QVERIFY(!button.isEnabled());

    // Hiding keeps the enabled flag as it was.
    access.setActionState("settings", ActionAccess::Disabled);
    access.setActionState("settings", ActionAccess::Hidden);
    QVERIFY(!button.isVisible());
    QVERIFY(!button.isEnabled());
}

void tst_ActionAccess::controlRegistration()
{
    Panel panel;
    QPushButton button(&panel.window);
    ActionAccess access;

    // Registered twice under one name: one entry, so one unregistration frees it.
    access.registerActionControl("a", &button);
    access.registerActionControl("a", &button);
    access.unregisterActionControl("a", &button);
    // The state is kept although no control is registered under "a" any more. It takes effect
    // further down, when the button is registered under that name again and is hidden at once.
    access.setActionState("a", ActionAccess::Hidden);
    QVERIFY(button.isVisible());

    // Registering applies the state to the new control alone.
    access.setActionState("b", ActionAccess::Disabled);
    access.registerActionControl("b", &button);
    QVERIFY(!button.isEnabled());

    // Under two names the control shows the state applied last.
    access.registerActionControl("a", &button);
    QVERIFY(!button.isVisible());
    // States of several names are not combined: "a" is still Hidden here, yet applying Enabled for
    // "b" shows the button.
    access.setActionState("b", ActionAccess::Enabled);
    QVERIFY(button.isVisible());
    QVERIFY(button.isEnabled());

    // Unregistering a hidden control leaves it hidden.
    access.setActionState("a", ActionAccess::Hidden);
    access.unregisterActionControl("a", &button);
    QVERIFY(!button.isVisible());
    access.setActionState("a", ActionAccess::Enabled);
    QVERIFY(!button.isVisible());

    // Objects that are neither widgets nor actions are left alone.
    QObject plain;
    access.registerActionControl("a", &plain);
    // Both functions return whether the object was of their kind. They work on the object passed
    // in without any registration, which is why the last call can show the button again after it
    // was unregistered.
    QVERIFY(!access.setQWidgetState(&plain, ActionAccess::Hidden));
    QVERIFY(!access.setQActionState(&plain, ActionAccess::Hidden));
    QVERIFY(!access.setQActionState(&button, ActionAccess::Hidden));
    QVERIFY(access.setQWidgetState(&button, ActionAccess::Enabled));
    QVERIFY(button.isVisible());
}

void tst_ActionAccess::destroyedControls()
{
    Panel panel;
    ActionAccessOwner owner;
    QPushButton survivor(&panel.window);
    auto* doomed = new QPushButton(&panel.window);
    // An action without a parent belongs to nobody, so it is deleted by hand below.
    auto* action = new QAction(nullptr);
    owner.registerActionControl("custom", doomed);
    owner.registerActionControl("custom", action);
    owner.registerActionControl("custom", &survivor);
    delete doomed;
    delete action;

    // Applying a state drops the dead entries and reaches the live control.
    owner.setActionState("custom", ActionAccess::Disabled);
    QVERIFY(!survivor.isEnabled());
    // This is the last live entry, so its removal takes the name off the list. Had the two dead
    // entries stayed behind, "custom" would still be reported.
    owner.unregisterActionControl("custom", &survivor);
    QVERIFY(!owner.getAllActions().contains("custom"));

    // A dead control still names its action until the action's state is next applied.

    auto* last = new QPushButton(&panel.window);
    owner.registerActionControl("other", last);
    delete last;
    QVERIFY(owner.getAllActions().contains("other"));
    // Setting the possibility applies the state too, so it clears dead entries just as
    // setActionState does.
    owner.setActionPossibility("other", false);
    QVERIFY(!owner.getAllActions().contains("other"));
}

void tst_ActionAccess::mergeAndSwitchTables()
{
    Panel panel;
    QPushButton button(&panel.window);

    auto* first = new ActionAccess();
    first->setActionState("ackAll", ActionAccess::Disabled);
    first->setFixedActionState("ackAll", ActionAccess::Hidden);
    // Set before the registration, so that registering the button disables it straight away.
    first->setActionPossibility("ackGone", false);
    first->registerActionControl("ackGone", &button);
    QVERIFY(!button.isEnabled());

    ActionAccessUser holder(first);
    // A user built from another user shares its table instead of copying it: a state set through
    // sharer is read back through holder.
    ActionAccessUser sharer(&holder);
    sharer.setActionState("settings", ActionAccess::Hidden);
    QCOMPARE(holder.getActionState("settings"), ActionAccess::Hidden);

    // The new table takes over normal states, possibility and controls, but not the
    // fixed state; its own fixed state then rules the control taken over.
    QSharedPointer<ActionAccess> second(new ActionAccess());
    // This value loses: for a name known to both tables the merge takes the possibility of the old
    // one, so it reads false afterwards.
    second->setActionPossibility("ackGone", true);
    second->setFixedActionState("ackGone", ActionAccess::Hidden);
    holder.setActionAccess(second);
    QCOMPARE(second->getActionState("ackAll"), ActionAccess::Disabled);
    QVERIFY(!second->getActionPossibility("ackGone"));
    QCOMPARE(second->getActionState("settings"), ActionAccess::Hidden);
    QVERIFY(!button.isVisible());
    // Without the fixed Hidden there is no normal state for this name, and the possibility taken
    // over is false. The result is Disabled, so the button is visible but not enabled.
    holder.resetFixedActionState("ackGone");
    QVERIFY(button.isVisible());
    QVERIFY(!button.isEnabled());

    // The other holder keeps the old table; a null table is refused.
    QCOMPARE(sharer.getActionState("ackAll"), ActionAccess::Hidden);
    holder.setActionAccess(QSharedPointer<ActionAccess>());
    QCOMPARE(holder.getActionState("ackAll"), ActionAccess::Disabled);

    // Merging a null table or the table itself changes nothing.
    second->copyFromOther(nullptr);
    second->copyFromOther(second.data());
    QCOMPARE(second->getActionState("ackAll"), ActionAccess::Disabled);
}

void tst_ActionAccess::menus()
{
    OverridingUser user;
    user.setActionState("hidden", ActionAccess::Hidden);
    user.setActionState("disabled", ActionAccess::Disabled);
    QMenu menu;

    // A hidden action gives a null pointer and leaves the menu untouched, so callers must check
    // the result before using it.
    QVERIFY(!user.addMenuAction(&menu, "hidden", "Hidden", QString()));
    QVERIFY(!user.addMenuAction(&menu, "overridden", "Overridden", QString()));
    QVERIFY(menu.actions().isEmpty());

    QAction* disabled = user.addMenuAction(&menu, "disabled", "Disabled", QString());
    QVERIFY(disabled);
    QVERIFY(!disabled->isEnabled());
    QCOMPARE(disabled->data(), QVariant(QStringLiteral("disabled")));
    QCOMPARE(disabled->text(), QStringLiteral("Disabled"));
    QCOMPARE(disabled->parent(), &menu);

    // The icon is loaded from a file path, so the test needs a real image on disk. The entry built
    // with an empty path keeps a null icon.
    QTemporaryDir dir;
    const QString iconFile = dir.filePath("clear.png");
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    QVERIFY(pixmap.save(iconFile));
    // An empty action name always reads as Enabled, so it suits entries that no state should
    // control. The name is still stored as the entry's data, here as an empty string.
    QAction* plain = user.addMenuAction(&menu, QString(), "Clear", iconFile);
    QVERIFY(!plain->icon().isNull());
    QVERIFY(disabled->icon().isNull());
    QVERIFY(plain->isEnabled());
    QCOMPARE(plain->data(), QVariant(QString()));
    QCOMPARE(menu.actions(), (QList<QAction*>{disabled, plain}));

    // The entries show the state of the moment they were built.
    user.setActionState("disabled", ActionAccess::Enabled);
    QVERIFY(!disabled->isEnabled());

    QMenu hiddenSub;
    QMenu disabledSub;
    QMenu enabledSub;
    user.addSubMenu(&menu, "hidden", &hiddenSub);
    user.setActionPossibility("sub", false);
    user.addSubMenu(&menu, "sub", &disabledSub);
    user.addSubMenu(&menu, "other", &enabledSub);
    // Two entries and two submenus: the hidden submenu is left out, while the one that is not
    // possible is added but disabled.
    QCOMPARE(menu.actions().size(), 4);
    QCOMPARE(menu.actions().at(2)->menu(), &disabledSub);
    QVERIFY(!disabledSub.isEnabled());
    QCOMPARE(menu.actions().at(3)->menu(), &enabledSub);
    QVERIFY(enabledSub.isEnabled());
}

void tst_ActionAccess::standardActions()
{
    // The comparison covers the order as well as the names, so adding, removing or moving a
    // standard action means changing this list too.
    const QStringList expected{
        "basicConfigApplied", "mouseEvent", "filterViewMouseEvent", "switchSourceMode", "oraclePassRequest",
        "settings", "adminSettings", "adminAccessControl", "adminDravikActions", "adminPopupMenu",
        "adminOracleRdbSettings", "adminHelpFileTypes", "sourceControl", "saveFilter", "loadFilter",
        "editFilterSet", "userSettings", "editUserSettings", "loadUserSettings", "saveUserSettings",
        "defaultUserSettings", "ackMultiple", "ackSelected", "ackGone", "ackAll", "expandAllNodes",
        "collapseAllNodes", "interactSplitter", "interactHeader", "interactSorting", "interactSystems",
        "interactConnections"};
    QCOMPARE(EwoActions::getAllActions(), expected);
    // This name has a constant but is not part of the list above.
    QCOMPARE(EwoActions::NewAlarmRaised, QStringLiteral("newAlarmRaised"));
    QCOMPARE(EwoActions::AdminOracleRdbSettings, QStringLiteral("adminOracleRdbSettings"));

    // Names with controls follow the standard ones, sorted and once each.
    Panel panel;
    QPushButton button(&panel.window);
    ActionAccessOwner owner;
    QCOMPARE(owner.getAllActions(), expected);
    // Registered out of order to show the sorting. "settings" is already a standard name and isn't
    // repeated, and "stateOnly" has a state but no control, so it doesn't appear.
    owner.registerActionControl("zeta", &button);
    owner.registerActionControl("alpha", &button);
    owner.registerActionControl("settings", &button);
    owner.setActionState("stateOnly", ActionAccess::Hidden);
    QCOMPARE(owner.getAllActions(), expected + QStringList({"alpha", "zeta"}));
}

// The macro creates the application object that widgets need. The moc file is included because the
// class with Q_OBJECT is declared in this source file.
QTEST_MAIN(tst_ActionAccess)
#include "tst_actionaccess.moc"
