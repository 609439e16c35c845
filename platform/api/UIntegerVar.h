/*
 * Gives an unsigned int the type code UINTEGER_VAR; default-constructed it holds 0.
 */
#ifndef UINTEGERVAR_H
#define UINTEGERVAR_H

#include "SimpleVar.h"

class UIntegerVar : public SimpleVar<UIntegerVar, unsigned int, UINTEGER_VAR>
{
public:
    UIntegerVar() = default;
    explicit UIntegerVar(unsigned int value) : SimpleVar(value) {}
};

#endif // UINTEGERVAR_H
