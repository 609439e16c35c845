/*
 * Formats an error: number 7 with text "x" gives "Error 7: x" in format 0.
 */
#include "ErrClass.h"

#include <string>

CharString ErrClass::getErrorText(int) const
{
    return m_text;
}

CharString ErrClass::toString(int format) const
{
    if (format != 0)
        return m_text;
    const std::string text = "Error " + std::to_string(m_errorId) + ": " + m_text.c_str();
    return CharString(text.c_str());
}
