/*
 * Forwards the state operations to a shared ActionAccess table and builds menu entries from the
 * states. Holders created from one another point to the same table, so a change made through one
 * counts for the others, and the table lives until its last holder lets go. The forwarding methods
 * are const because they change the table, not the holder.
 */
#include "ActionAccessUser.h"

#include "EwoActions.h"
#include "IconCache.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

// The raw pointer starts a new reference count, so one table must not be passed here twice: each
// holder would delete it. Further holders are made from an existing holder instead.
ActionAccessUser::ActionAccessUser(ActionAccess* access) : m_actionAccess(access)
{
}

ActionAccessUser::ActionAccessUser(const ActionAccessUser* other)
    : m_actionAccess(other ? other->m_actionAccess : QSharedPointer<ActionAccess>())
{
}

ActionAccessUser::~ActionAccessUser() = default;

// A holder is always given a table; one without (a null argument to a constructor)
// answers enabled and ignores changes rather than crash.

ActionAccess::ActionState ActionAccessUser::getActionState(const QString& action) const
{
    return m_actionAccess ? m_actionAccess->getActionState(action) : ActionAccess::Enabled;
}

void ActionAccessUser::setActionState(const QString& action, ActionAccess::ActionState state) const
{
    if (m_actionAccess)
        m_actionAccess->setActionState(action, state);
}

void ActionAccessUser::setFixedActionState(const QString& action, ActionAccess::ActionState state) const
{
    if (m_actionAccess)
        m_actionAccess->setFixedActionState(action, state);
}

void ActionAccessUser::resetFixedActionState(const QString& action) const
{
    if (m_actionAccess)
        m_actionAccess->resetFixedActionState(action);
}

void ActionAccessUser::setActionPossibility(const QString& action, bool possible) const
{
    if (m_actionAccess)
        m_actionAccess->setActionPossibility(action, possible);
}

void ActionAccessUser::registerActionControl(const QString& action, QObject* control) const
{
    if (m_actionAccess)
        m_actionAccess->registerActionControl(action, control);
}

void ActionAccessUser::unregisterActionControl(const QString& action, QObject* control) const
{
    if (m_actionAccess)
        m_actionAccess->unregisterActionControl(action, control);
}

void ActionAccessUser::setActionAccess(const QSharedPointer<ActionAccess>& access)
{
    if (!access)
        return;
    // The copy comes before the switch, because the assignment below deletes the old table if this
    // was its last holder. Only this holder moves; others that share the old table stay with it.
    // Passing the current table again changes nothing, as copyFromOther ignores itself.
    if (m_actionAccess)
        access->copyFromOther(m_actionAccess.data());
    m_actionAccess = access;
}

QAction* ActionAccessUser::addMenuAction(QMenu* menu, const QString& action, const QString& text,
                                         const QString& iconPath) const
{
    if (!menu)
        return nullptr;
    const ActionAccess::ActionState state = getActionState(action);
    // A hidden action is left out before the entry is created, so callers must expect null and not
    // use the result unchecked.
    if (state == ActionAccess::Hidden)
        return nullptr;
    QAction* entry = new QAction(text, menu);
    if (!iconPath.isEmpty())
        entry->setIcon(IconCache::fileIcon(iconPath));
    entry->setEnabled(state == ActionAccess::Enabled);
    entry->setData(QVariant(action));
    menu->addAction(entry);
    return entry;
}

void ActionAccessUser::addSubMenu(QMenu* menu, const QString& action, QMenu* subMenu) const
{
    if (!menu || !subMenu)
        return;
    const ActionAccess::ActionState state = getActionState(action);
    if (state == ActionAccess::Hidden)
        return;
    subMenu->setEnabled(state == ActionAccess::Enabled);
    // addMenu does not take ownership, so the sub-menu still belongs to its parent or the caller,
    // as it does when it is hidden and not added.
    menu->addMenu(subMenu);
}

QStringList ActionAccessUser::getAllActions() const
{
    QStringList result = EwoActions::getAllActions();
    if (!m_actionAccess)
        return result;
    // A name whose controls were all destroyed is still listed until a state is next applied to
    // it, since only then are dead entries dropped.
    const QStringList controlled = m_actionAccess->m_controls.uniqueKeys();
    for (const QString& name : controlled) {
        if (!result.contains(name))
            result.append(name);
    }
    return result;
}
