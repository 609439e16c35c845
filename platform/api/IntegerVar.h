/*
 * Holds an int as a platform value tagged INTEGER_VAR.
 */
#ifndef INTEGERVAR_H
#define INTEGERVAR_H

#include "SimpleVar.h"

class IntegerVar : public SimpleVar<IntegerVar, int, INTEGER_VAR>
{
public:
    IntegerVar() = default;
    explicit IntegerVar(int value) : SimpleVar(value) {}
};

#endif // INTEGERVAR_H
