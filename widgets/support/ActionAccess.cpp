/*
 * Works out one effective state per action from the fixed states, the normal states and the
 * possibility flags, and pushes it to the action's controls. A setter first stores its value and
 * then calls applyEffectiveState, which takes the result of getActionState to the setControlState
 * for names; that one visits the live controls and treats each as a widget or as a QAction.
 * Registering a control pushes the state to that control alone.
 */
#include "ActionAccess.h"

#include <QAction>
#include <QWidget>

ActionAccess::ActionAccess() = default;

ActionAccess::ActionState ActionAccess::getActionState(const QString& action) const
{
    if (action.isEmpty())
        return Enabled;
    const bool possible = getActionPossibility(action);
    ActionState state = possible ? Enabled : Disabled;
    const auto fixed = m_fixedStates.constFind(action);
    if (fixed != m_fixedStates.constEnd()) {
        state = fixed.value();
    } else {
        const auto normal = m_actionStates.constFind(action);
        if (normal != m_actionStates.constEnd())
            state = normal.value();
    }
    // Possibility outranks even a fixed state: fixed Enabled with the flag false gives Disabled,
    // while Hidden stays Hidden.
    if (state == Enabled && !possible)
        state = Disabled;
    return state;
}

bool ActionAccess::getActionPossibility(const QString& action) const
{
    return m_possibility.value(action, true);
}

void ActionAccess::setActionState(const QString& action, ActionState state)
{
    if (action.isEmpty())
        return;
    m_actionStates.insert(action, state);
    applyEffectiveState(action);
}

void ActionAccess::setFixedActionState(const QString& action, ActionState state)
{
    if (action.isEmpty())
        return;
    m_fixedStates.insert(action, state);
    applyEffectiveState(action);
}

void ActionAccess::resetFixedActionState(const QString& action)
{
    // Without a fixed state under the name the effective state cannot have changed, so the
    // controls are left alone.
    if (m_fixedStates.remove(action) > 0)
        applyEffectiveState(action);
}

void ActionAccess::setActionPossibility(const QString& action, bool possible)
{
    if (action.isEmpty())
        return;
    m_possibility.insert(action, possible);
    applyEffectiveState(action);
}

void ActionAccess::registerActionControl(const QString& action, QObject* control)
{
    if (action.isEmpty() || !control)
        return;
    // A multi-map would accept the same pair twice, so the duplicate is stopped here; the
    // control's state is not applied again either.
    if (m_controls.contains(action, QPointer<QObject>(control)))
        return;
    m_controls.insert(action, QPointer<QObject>(control));
    setControlState(control, getActionState(action));
}

void ActionAccess::unregisterActionControl(const QString& action, QObject* control)
{
    if (action.isEmpty() || !control)
        return;
    m_controls.remove(action, QPointer<QObject>(control));
}

void ActionAccess::copyFromOther(const ActionAccess* other)
{
    if (!other || other == this)
        return;
    // States and flags are copied before the controls, because registerActionControl applies the
    // effective state at once and would otherwise show one computed without them. For a name in
    // both tables the other table's value wins.
    for (auto it = other->m_actionStates.constBegin(); it != other->m_actionStates.constEnd(); ++it)
        m_actionStates.insert(it.key(), it.value());
    for (auto it = other->m_possibility.constBegin(); it != other->m_possibility.constEnd(); ++it)
        m_possibility.insert(it.key(), it.value());
    for (auto it = other->m_controls.constBegin(); it != other->m_controls.constEnd(); ++it) {
        if (!it.value().isNull())
            registerActionControl(it.key(), it.value().data());
    }
}

void ActionAccess::setControlState(const QString& action, ActionState state) const
{
    if (!m_controls.contains(action))
        return;
    // Equal keys lie next to each other, so the loop ends at the first different one. erase
    // returns the following entry, which is why the iterator advances only for a live control.
    for (auto it = m_controls.find(action); it != m_controls.end() && it.key() == action;) {
        if (it.value().isNull())
            it = m_controls.erase(it);
        else
            ++it;
    }
    if (!m_controls.contains(action))
        return;
    // A caller may pass a state that did not come from getActionState, so the possibility is
    // checked here as well.
    if (state == Enabled && !getActionPossibility(action))
        state = Disabled;
    // The loop runs over a copy, since showing or enabling a widget can run handlers that register
    // or unregister controls. A control destroyed meanwhile turns null in its QPointer and is
    // skipped.
    const QList<QPointer<QObject> > controls = m_controls.values(action);
    for (const QPointer<QObject>& control : controls)
        setControlState(control.data(), state);
}

void ActionAccess::setControlState(QObject* control, ActionState state) const
{
    if (!control)
        return;
    // An object that is neither a widget nor a QAction is left unchanged.
    if (!setQWidgetState(control, state))
        setQActionState(control, state);
}

bool ActionAccess::setQWidgetState(QObject* control, ActionState state) const
{
    QWidget* widget = qobject_cast<QWidget*>(control);
    if (!widget)
        return false;
    switch (state) {
    case Enabled:
        widget->setEnabled(true);
        widget->show();
        break;
    case Disabled:
        widget->setEnabled(false);
        widget->show();
        break;
    case Hidden:
        // Hiding leaves the enabled flag as it was; the two visible states set it before showing
        // the widget, so no outdated look appears.
        widget->hide();
        break;
    }
    return true;
}

bool ActionAccess::setQActionState(QObject* control, ActionState state) const
{
    QAction* action = qobject_cast<QAction*>(control);
    if (!action)
        return false;
    switch (state) {
    case Enabled:
        action->setEnabled(true);
        action->setVisible(true);
        break;
    case Disabled:
        action->setEnabled(false);
        action->setVisible(true);
        break;
    case Hidden:
        action->setVisible(false);
        break;
    }
    return true;
}

void ActionAccess::applyEffectiveState(const QString& action) const
{
    setControlState(action, getActionState(action));
}
