/*
 * Manages the lifetime of the listed values: copying clones them, while replacing, clearing and
 * destroying delete them. Null entries are allowed throughout.
 */
#include "VariableList.h"

VariableList::VariableList(const VariableList& other)
{
    m_items.reserve(other.m_items.size());
    for (const Variable* item : other.m_items)
        m_items.push_back(item ? item->clone() : nullptr);
}

VariableList& VariableList::operator=(const VariableList& other)
{
    if (this != &other) {
        // Cloning comes first, so this list is still intact if a clone throws.
        VariableList copy(other);
        clear();
        // After clear the swap hands copy an empty vector, so its destructor deletes nothing.
        m_items.swap(copy.m_items);
    }
    return *this;
}

VariableList::~VariableList()
{
    clear();
}

void VariableList::replace(unsigned int index, Variable* item)
{
    // Putting the same pointer back must not delete it.
    if (m_items[index] != item)
        delete m_items[index];
    m_items[index] = item;
}

void VariableList::clear()
{
    for (Variable* item : m_items)
        delete item;
    m_items.clear();
}

bool VariableList::isEqual(const VariableList& other) const
{
    if (m_items.size() != other.m_items.size())
        return false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Variable* a = m_items[i];
        const Variable* b = other.m_items[i];
        if (!a || !b) {
            // Two null entries are equal; null and a value are not.
            if (a != b)
                return false;
        } else if (!a->isEqual(*b)) {
            return false;
        }
    }
    return true;
}
