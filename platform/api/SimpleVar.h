#ifndef SIMPLEVAR_H
#define SIMPLEVAR_H

#include "Variable.h"

// A platform value holding one plain number; the typed values derive from it
// (Derived is the typed class, T the number type, TYPE its type code).
template <class Derived, typename T, VariableType TYPE>
class SimpleVar : public Variable
{
public:
    explicit SimpleVar(T value = T()) : m_value(value) {}

    T getValue() const { return m_value; }
    void setValue(T value) { m_value = value; }

    VariableType isA() const override { return TYPE; }
    Variable* clone() const override { return new Derived(m_value); }
    bool isEqual(const Variable& other) const override
    {
        return other.isA() == TYPE && static_cast<const SimpleVar&>(other).m_value == m_value;
    }

private:
    T m_value;
};

#endif // SIMPLEVAR_H
