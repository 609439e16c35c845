#ifndef MIXEDVAR_H
#define MIXEDVAR_H

#include "AnyTypeVar.h"

// The CTRL interpreter's "mixed" value: a variable that may hold a value of any
// type, as a CTRL function hands it back in a mapping or a return value. It wraps
// and owns one other value, or none.
class MixedVar : public AnyTypeVar
{
public:
    MixedVar() = default;
    // Takes over value; when value is itself a mixed value, takes over its content.
    explicit MixedVar(Variable* value);
    MixedVar(const MixedVar& other) = default;
    MixedVar& operator=(const MixedVar& other) = default;

    VariableType isA() const override { return MIXED_VAR; }
    Variable* clone() const override { return new MixedVar(*this); }
};

#endif // MIXEDVAR_H
