/*
 * Gives an unsigned long long the type code ULONG_VAR, starting at 0.
 */
#ifndef ULONGVAR_H
#define ULONGVAR_H

#include "SimpleVar.h"

class ULongVar : public SimpleVar<ULongVar, unsigned long long, ULONG_VAR>
{
public:
    ULongVar() = default;
    explicit ULongVar(unsigned long long value) : SimpleVar(value) {}
};

#endif // ULONGVAR_H
