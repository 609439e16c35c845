/*
 * Holds a double as a platform value tagged FLOAT_VAR.
 */
#ifndef FLOATVAR_H
#define FLOATVAR_H

#include "SimpleVar.h"

class FloatVar : public SimpleVar<FloatVar, double, FLOAT_VAR>
{
public:
    FloatVar() = default;
    explicit FloatVar(double value) : SimpleVar(value) {}
};

#endif // FLOATVAR_H
