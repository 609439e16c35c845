/*
 * Holds an unsigned char as a platform value tagged CHAR_VAR.
 */
#ifndef CHARVAR_H
#define CHARVAR_H

#include "SimpleVar.h"

class CharVar : public SimpleVar<CharVar, unsigned char, CHAR_VAR>
{
public:
    CharVar() = default;
    explicit CharVar(unsigned char value) : SimpleVar(value) {}
};

#endif // CHARVAR_H
