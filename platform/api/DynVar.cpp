/*
 * Keeps an array to one item type and compares arrays by item type and content.
 */
#include "DynVar.h"

#include "SimFaults.h"

bool DynVar::append(Variable* item)
{
    // The refusal is asked for last, so an item that is null or of the wrong type does not use it
    // up.
    if (!item || item->isA() != m_itemType || SimFaults::takeAppendRefusal())
        return false;
    m_items.append(item);
    return true;
}

bool DynVar::isEqual(const Variable& other) const
{
    if (other.isA() != isA())
        return false;
    const DynVar& o = static_cast<const DynVar&>(other);
    return o.m_itemType == m_itemType && m_items.isEqual(o.m_items);
}
