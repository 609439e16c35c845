/*
 * Holds a bool as a platform value tagged BIT_VAR.
 */
#ifndef BITVAR_H
#define BITVAR_H

#include "SimpleVar.h"

class BitVar : public SimpleVar<BitVar, bool, BIT_VAR>
{
public:
    BitVar() = default;
    explicit BitVar(bool value) : SimpleVar(value) {}
};

#endif // BITVAR_H
