/*
 * Creates a new action table and hands its ownership to the base class.
 */
#include "ActionAccessOwner.h"

ActionAccessOwner::ActionAccessOwner() : ActionAccessUser(new ActionAccess())
{
}
