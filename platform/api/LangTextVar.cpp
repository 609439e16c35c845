/*
 * The type code is checked first, so the downcast is valid.
 */
#include "LangTextVar.h"

bool LangTextVar::isEqual(const Variable& other) const
{
    return other.isA() == LANGTEXT_VAR && static_cast<const LangTextVar&>(other).m_text == m_text;
}
