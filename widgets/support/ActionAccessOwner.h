#ifndef ACTIONACCESSOWNER_H
#define ACTIONACCESSOWNER_H

#include "ActionAccessUser.h"

// A holder that creates its own empty action table; others share it through
// ActionAccessUser(const ActionAccessUser*).
class ActionAccessOwner : public ActionAccessUser
{
public:
    ActionAccessOwner();
};

#endif // ACTIONACCESSOWNER_H
