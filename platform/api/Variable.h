#ifndef VARIABLE_H
#define VARIABLE_H

#include "CharString.h"

// Type codes of the platform's values. The codes the system reads (times, bits,
// integers, unsigned integers, floats, texts, longs, unsigned longs and the dynamic
// any-type arrays) have their fixed values; the others are the stand-in's own.
enum VariableType : unsigned int
{
    NOTYPE_VAR = 0,
    CHAR_VAR = 0x1010000,
    TIME_VAR = 0x30000,
    BIT_VAR = 0x40000,
    INTEGER_VAR = 0x50000,
    UINTEGER_VAR = 0x60000,
    FLOAT_VAR = 0x70000,
    TEXT_VAR = 0x80000,
    LANGTEXT_VAR = 0x1020000,
    EXTTIME_VAR = 0x1030000,
    ANYTYPE_VAR = 0x1040000,
    MAPPING_VAR = 0x1050000,
    RECORD_VAR = 0x1060000,
    MIXED_VAR = 0x1070000,
    LONG_VAR = 0x460000,
    ULONG_VAR = 0x490000,

    DYNCHAR_VAR = 0x2010000,
    DYNTIME_VAR = 0x2020000,
    DYNBIT_VAR = 0x2030000,
    DYNINTEGER_VAR = 0x2040000,
    DYNUINTEGER_VAR = 0x2050000,
    DYNFLOAT_VAR = 0x2060000,
    DYNTEXT_VAR = 0x2070000,
    DYNLANGTEXT_VAR = 0x2080000,
    DYNANYTYPE_VAR = 0x230000,
    DYNDYNANYTYPE_VAR = 0x240000,
    DYNLONG_VAR = 0x2090000,
    DYNULONG_VAR = 0x20A0000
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

    // The value as text, written with a format of one printf-like conversion and
    // text around it ("%6.2f", "%d", "%s", "%x"); the plain text of the value when the
    // format is empty, holds another conversion, or does not suit the value.
    CharString formatValue(const CharString& format) const;

protected:
    Variable() = default;
    Variable(const Variable&) = default;
    Variable& operator=(const Variable&) = default;
};

// How the platform's interfaces pass values around.
typedef Variable* VariablePtr;

#endif // VARIABLE_H
