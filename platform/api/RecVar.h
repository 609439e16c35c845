#ifndef RECVAR_H
#define RECVAR_H

#include "VariableList.h"

// A platform record: an ordered list of values of any type, owned by the record.
class RecVar : public Variable
{
public:
    RecVar() = default;

    unsigned int getNumberOfItems() const { return m_items.size(); }
    Variable* getAt(unsigned int index) const { return m_items.at(index); }
    // Appends and takes over item; a null item is refused.
    bool append(Variable* item);

    VariableType isA() const override { return RECORD_VAR; }
    Variable* clone() const override { return new RecVar(*this); }
    bool isEqual(const Variable& other) const override;

private:
    VariableList m_items;
};

#endif // RECVAR_H
