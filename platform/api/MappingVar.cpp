/*
 * Keeps keys and values in two parallel lists, where equal indexes form a pair, and finds keys by
 * a linear isEqual search.
 */
#include "MappingVar.h"

bool MappingVar::setAt(Variable* key, Variable* value)
{
    // On refusal nothing is taken over; the caller still owns both arguments.
    if (!key || !value)
        return false;
    const int index = indexOf(*key);
    if (index >= 0) {
        // The stored key stays, so the equal new one is freed here.
        delete key;
        m_values.replace(static_cast<unsigned int>(index), value);
    } else {
        m_keys.append(key);
        m_values.append(value);
    }
    return true;
}

Variable* MappingVar::getAt(const Variable& key) const
{
    const int index = indexOf(key);
    return index >= 0 ? m_values.at(static_cast<unsigned int>(index)) : nullptr;
}

bool MappingVar::isEqual(const Variable& other) const
{
    if (other.isA() != MAPPING_VAR)
        return false;
    const MappingVar& o = static_cast<const MappingVar&>(other);
    // Order matters: the same pairs inserted in another order compare unequal.
    return m_keys.isEqual(o.m_keys) && m_values.isEqual(o.m_values);
}

int MappingVar::indexOf(const Variable& key) const
{
    for (unsigned int i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i)->isEqual(key))
            return static_cast<int>(i);
    }
    return -1;
}
