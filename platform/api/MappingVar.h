#ifndef MAPPINGVAR_H
#define MAPPINGVAR_H

#include "VariableList.h"

// A platform mapping: pairs of key and value in insertion order, both owned.
class MappingVar : public Variable
{
public:
    MappingVar() = default;

    unsigned int getNumberOfItems() const { return m_keys.size(); }
    // Stores the pair and takes over both; a key equal to an existing one replaces
    // that pair's value. Null arguments are refused.
    bool setAt(Variable* key, Variable* value);
    // The value stored under key, null when there is none.
    Variable* getAt(const Variable& key) const;
    Variable* getKey(unsigned int index) const { return m_keys.at(index); }
    Variable* getValue(unsigned int index) const { return m_values.at(index); }

    VariableType isA() const override { return MAPPING_VAR; }
    Variable* clone() const override { return new MappingVar(*this); }
    bool isEqual(const Variable& other) const override;

private:
    int indexOf(const Variable& key) const;

    VariableList m_keys;
    VariableList m_values;
};

#endif // MAPPINGVAR_H
