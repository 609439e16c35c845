#ifndef DYNVAR_H
#define DYNVAR_H

#include "VariableList.h"

// A platform dynamic array: items of one type, owned by the array.
class DynVar : public Variable
{
public:
    explicit DynVar(VariableType itemType = ANYTYPE_VAR) : m_itemType(itemType) {}

    VariableType getItemType() const { return m_itemType; }
    unsigned int getNumberOfItems() const { return m_items.size(); }
    // The item at index (counted from 0), null when out of range.
    Variable* getAt(unsigned int index) const { return m_items.at(index); }
    // Appends and takes over item when it is of the array's item type; otherwise
    // refuses it (false), and the caller keeps it.
    bool append(Variable* item);

    VariableType isA() const override { return dynTypeOf(m_itemType); }
    Variable* clone() const override { return new DynVar(*this); }
    bool isEqual(const Variable& other) const override;

private:
    VariableType m_itemType;
    VariableList m_items;
};

#endif // DYNVAR_H
