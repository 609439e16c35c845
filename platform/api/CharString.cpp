/*
 * Builds byte texts from C strings and decodes them for Qt.
 */
#include "CharString.h"

// Null becomes the empty text, as std::string must not be given a null pointer.
CharString::CharString(const char* text)
    : m_text(text ? text : "")
{
}

CharString::CharString(const char* text, size_t length)
    : m_text(text ? std::string(text, length) : std::string())
{
}

QString CharString::toQString() const
{
    return QString::fromUtf8(m_text.data(), static_cast<int>(m_text.size()));
}
