#ifndef ANYTYPEVAR_H
#define ANYTYPEVAR_H

#include "Variable.h"

// A platform value of any type: it wraps and owns one other value, or none.
// The CTRL interpreter's mixed values (MixedVar) are wrappers of the same form.
class AnyTypeVar : public Variable
{
public:
    AnyTypeVar() = default;
    // Takes over value; when value is itself a wrapper of this kind, takes over its content.
    explicit AnyTypeVar(Variable* value);
    AnyTypeVar(const AnyTypeVar& other);
    AnyTypeVar& operator=(const AnyTypeVar& other);
    ~AnyTypeVar() override;

    // The wrapped value, null when empty; owned by this object.
    Variable* getVar() const { return m_value; }
    // Replaces the wrapped value (deleting the old one) and takes over value as the constructor does.
    void setVar(Variable* value);

    VariableType isA() const override { return ANYTYPE_VAR; }
    Variable* clone() const override { return new AnyTypeVar(*this); }
    bool isEqual(const Variable& other) const override;

private:
    Variable* m_value = nullptr;
};

#endif // ANYTYPEVAR_H
