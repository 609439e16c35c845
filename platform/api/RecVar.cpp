/*
 * Appends non-null items and compares records item by item, in order; a refused append takes over
 * nothing.
 */
#include "RecVar.h"

bool RecVar::append(Variable* item)
{
    if (!item)
        return false;
    m_items.append(item);
    return true;
}

bool RecVar::isEqual(const Variable& other) const
{
    return other.isA() == RECORD_VAR && m_items.isEqual(static_cast<const RecVar&>(other).m_items);
}
