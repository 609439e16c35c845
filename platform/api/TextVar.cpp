/*
 * Compares the texts only after the type code confirms the cast.
 */
#include "TextVar.h"

bool TextVar::isEqual(const Variable& other) const
{
    return other.isA() == TEXT_VAR && static_cast<const TextVar&>(other).m_text == m_text;
}
