#ifndef VARIABLE_H
#define VARIABLE_H

#include "CharString.h"

// Type codes of the platform's values.
enum VariableType : unsigned int
{
    NOTYPE_VAR = 0,
    CHAR_VAR = 0x20000,
    TIME_VAR = 0x30000,
    BIT_VAR = 0x40000,
    INTEGER_VAR = 0x50000,
    UINTEGER_VAR = 0x60000,
    FLOAT_VAR = 0x70000,
    TEXT_VAR = 0x80000,
    LANGTEXT_VAR = 0x90000,
    EXTTIME_VAR = 0xA0000,
    ANYTYPE_VAR = 0xB0000,
    MAPPING_VAR = 0xD0000,
    RECORD_VAR = 0xE0000,
    LONG_VAR = 0x460000,
    ULONG_VAR = 0x490000,

    DYNCHAR_VAR = 0x120000,
    DYNTIME_VAR = 0x130000,
    DYNBIT_VAR = 0x140000,
    DYNINTEGER_VAR = 0x150000,
    DYNUINTEGER_VAR = 0x160000,
    DYNFLOAT_VAR = 0x170000,
    DYNTEXT_VAR = 0x180000,
    DYNLANGTEXT_VAR = 0x190000,
    DYNANYTYPE_VAR = 0x230000,
    DYNDYNANYTYPE_VAR = 0x240000,
    DYNLONG_VAR = 0x470000,
    DYNULONG_VAR = 0x4A0000
};

// Base of every platform value.
class Variable
{
public:
    virtual ~Variable() = default;

    virtual VariableType isA() const = 0;
    // A deep copy; the caller owns it.
    virtual Variable* clone() const = 0;
    // Same type and same content.
    virtual bool isEqual(const Variable& other) const = 0;

    // The platform's name of this value's type.
    CharString getTypeName() const { return getTypeName(isA()); }
    static CharString getTypeName(VariableType type);

    // The type of a dynamic array whose items are of the given type; NOTYPE_VAR when
    // the platform has no such array.
    static VariableType dynTypeOf(VariableType itemType);

protected:
    Variable() = default;
    Variable(const Variable&) = default;
    Variable& operator=(const Variable&) = default;
};

#endif // VARIABLE_H
