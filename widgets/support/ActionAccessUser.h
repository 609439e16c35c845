#ifndef ACTIONACCESSUSER_H
#define ACTIONACCESSUSER_H

#include "ActionAccess.h"

#include <QSharedPointer>
#include <QStringList>

class QAction;
class QMenu;

// A holder of a shared action table. Objects that build controls or menus for a
// screen hold the screen's table through it; the state operations forward to the
// table and may be overridden by a derived holder. Menus built here take the state
// through the virtual getActionState.
class ActionAccessUser
{
public:
    // Takes ownership of the table.
    explicit ActionAccessUser(ActionAccess* access);
    // Shares the table of the other holder.
    explicit ActionAccessUser(const ActionAccessUser* other);
    virtual ~ActionAccessUser();

    virtual ActionAccess::ActionState getActionState(const QString& action) const;
    virtual void setActionState(const QString& action, ActionAccess::ActionState state) const;
    virtual void setFixedActionState(const QString& action, ActionAccess::ActionState state) const;
    virtual void resetFixedActionState(const QString& action) const;
    virtual void setActionPossibility(const QString& action, bool possible) const;
    virtual void registerActionControl(const QString& action, QObject* control) const;
    virtual void unregisterActionControl(const QString& action, QObject* control) const;

    // Switches to another table, which first takes over the current table's normal
    // states, possibility flags and controls. A null table is ignored.
    void setActionAccess(const QSharedPointer<ActionAccess>& access);

    // Adds an entry for the action to the menu unless the action is hidden: owned by
    // the menu, enabled only for an enabled action, with the action name as its data.
    // Returns the entry, null when nothing was added. The entry shows the state of
    // the moment; it is not registered as a control.
    QAction* addMenuAction(QMenu* menu, const QString& action, const QString& text,
                           const QString& iconPath) const;
    // Adds the sub-menu for the action unless the action is hidden; enabled only for
    // an enabled action.
    void addSubMenu(QMenu* menu, const QString& action, QMenu* subMenu) const;

    // The standard action names, then the other names that have registered controls
    // in ascending order.
    QStringList getAllActions() const;

protected:
    QSharedPointer<ActionAccess> m_actionAccess;
};

#endif // ACTIONACCESSUSER_H
