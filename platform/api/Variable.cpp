#include "Variable.h"

CharString Variable::getTypeName(VariableType type)
{
    switch (type) {
    case NOTYPE_VAR: return "NOTYPE_VAR";
    case CHAR_VAR: return "CHAR_VAR";
    case TIME_VAR: return "TIME_VAR";
    case BIT_VAR: return "BIT_VAR";
    case INTEGER_VAR: return "INTEGER_VAR";
    case UINTEGER_VAR: return "UINTEGER_VAR";
    case FLOAT_VAR: return "FLOAT_VAR";
    case TEXT_VAR: return "TEXT_VAR";
    case LANGTEXT_VAR: return "LANGTEXT_VAR";
    case EXTTIME_VAR: return "EXTTIME_VAR";
    case ANYTYPE_VAR: return "ANYTYPE_VAR";
    case MAPPING_VAR: return "MAPPING_VAR";
    case RECORD_VAR: return "RECORD_VAR";
    case MIXED_VAR: return "MIXED_VAR";
    case LONG_VAR: return "LONG_VAR";
    case ULONG_VAR: return "ULONG_VAR";
    case DYNCHAR_VAR: return "DYNCHAR_VAR";
    case DYNTIME_VAR: return "DYNTIME_VAR";
    case DYNBIT_VAR: return "DYNBIT_VAR";
    case DYNINTEGER_VAR: return "DYNINTEGER_VAR";
    case DYNUINTEGER_VAR: return "DYNUINTEGER_VAR";
    case DYNFLOAT_VAR: return "DYNFLOAT_VAR";
    case DYNTEXT_VAR: return "DYNTEXT_VAR";
    case DYNLANGTEXT_VAR: return "DYNLANGTEXT_VAR";
    case DYNANYTYPE_VAR: return "DYNANYTYPE_VAR";
    case DYNDYNANYTYPE_VAR: return "DYNDYNANYTYPE_VAR";
    case DYNLONG_VAR: return "DYNLONG_VAR";
    case DYNULONG_VAR: return "DYNULONG_VAR";
    }
    return "UNKNOWN_VAR";
}

VariableType Variable::dynTypeOf(VariableType itemType)
{
    switch (itemType) {
    case CHAR_VAR: return DYNCHAR_VAR;
    case TIME_VAR: return DYNTIME_VAR;
    case BIT_VAR: return DYNBIT_VAR;
    case INTEGER_VAR: return DYNINTEGER_VAR;
    case UINTEGER_VAR: return DYNUINTEGER_VAR;
    case FLOAT_VAR: return DYNFLOAT_VAR;
    case TEXT_VAR: return DYNTEXT_VAR;
    case LANGTEXT_VAR: return DYNLANGTEXT_VAR;
    case ANYTYPE_VAR: return DYNANYTYPE_VAR;
    case DYNANYTYPE_VAR: return DYNDYNANYTYPE_VAR;
    case LONG_VAR: return DYNLONG_VAR;
    case ULONG_VAR: return DYNULONG_VAR;
    default: return NOTYPE_VAR;
    }
}
