/*
 * Gives a long long the type code LONG_VAR; default-constructed it holds 0.
 */
#ifndef LONGVAR_H
#define LONGVAR_H

#include "SimpleVar.h"

class LongVar : public SimpleVar<LongVar, long long, LONG_VAR>
{
public:
    LongVar() = default;
    explicit LongVar(long long value) : SimpleVar(value) {}
};

#endif // LONGVAR_H
