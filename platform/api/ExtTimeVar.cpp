/*
 * Compares extended times, which must match in time, identifier and count.
 */
#include "ExtTimeVar.h"

bool ExtTimeVar::isEqual(const Variable& other) const
{
    if (other.isA() != EXTTIME_VAR)
        return false;
    const ExtTimeVar& o = static_cast<const ExtTimeVar&>(other);
    return sameTime(o) && o.m_dpId == m_dpId && o.m_count == m_count;
}
