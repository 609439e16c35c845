#ifndef ACTIONACCESS_H
#define ACTIONACCESS_H

#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QString>

// The table of user actions of one screen or panel: every action name has a state
// (enabled, disabled or hidden), optionally a fixed state that overrides it, a flag
// telling whether the action can be carried out at the moment, and the widgets and
// menu actions that show the action. Every change is applied at once to the
// action's controls, so each control always shows its action's effective state.
// The table does not own its controls; destroyed ones are dropped when their
// action's state is next applied.
class ActionAccess
{
public:
    enum ActionState : int
    {
        Enabled = 0,
        Disabled = 1,
        Hidden = 2
    };

    ActionAccess();

    // The fixed state if there is one, else the normal state, else enabled; an
    // enabled action that is not possible counts as disabled. An empty name is enabled.
    ActionState getActionState(const QString& action) const;
    // False when the action was marked as not possible; true for a name without a flag.
    bool getActionPossibility(const QString& action) const;

    void setActionState(const QString& action, ActionState state);
    void setFixedActionState(const QString& action, ActionState state);
    void resetFixedActionState(const QString& action);
    void setActionPossibility(const QString& action, bool possible);

    // Adds the control (a widget or a QAction) under the name and shows the action's
    // effective state on it; a control already registered under the name is kept once.
    void registerActionControl(const QString& action, QObject* control);
    // Removes the control from the name; the control keeps its current look.
    void unregisterActionControl(const QString& action, QObject* control);

    // Takes over the normal states, possibility flags and live controls of another
    // table (not its fixed states); this table's states are then applied to the controls.
    void copyFromOther(const ActionAccess* other);

    void setControlState(const QString& action, ActionState state) const;
    void setControlState(QObject* control, ActionState state) const;
    bool setQWidgetState(QObject* control, ActionState state) const;
    bool setQActionState(QObject* control, ActionState state) const;

private:
    friend class ActionAccessUser;

    void applyEffectiveState(const QString& action) const;

    QMap<QString, ActionState> m_actionStates;
    QMap<QString, ActionState> m_fixedStates;
    QMap<QString, bool> m_possibility;
    // Dead entries are dropped while a state is applied, which the const operations do.
    mutable QMultiMap<QString, QPointer<QObject> > m_controls;
};

#endif // ACTIONACCESS_H
