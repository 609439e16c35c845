#ifndef VARIABLELIST_H
#define VARIABLELIST_H

#include "Variable.h"

#include <vector>

// An ordered list of owned platform values, the storage of the container values.
class VariableList
{
public:
    VariableList() = default;
    VariableList(const VariableList& other);
    VariableList& operator=(const VariableList& other);
    ~VariableList();

    unsigned int size() const { return static_cast<unsigned int>(m_items.size()); }
    // The item at index (counted from 0), null when out of range; owned by the list.
    Variable* at(unsigned int index) const { return index < m_items.size() ? m_items[index] : nullptr; }
    // Takes over item.
    void append(Variable* item) { m_items.push_back(item); }
    // Replaces the item at index (an existing index) and takes over item.
    void replace(unsigned int index, Variable* item);
    void clear();
    bool isEqual(const VariableList& other) const;

private:
    std::vector<Variable*> m_items;
};

#endif // VARIABLELIST_H
