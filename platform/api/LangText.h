#ifndef LANGTEXT_H
#define LANGTEXT_H

#include "CharString.h"

// A text of the platform's multi-language kind; the stand-in keeps the text of the
// active language only.
class LangText
{
public:
    LangText() = default;
    explicit LangText(const CharString& text) : m_text(text) {}

    // The text of the active language.
    const CharString& getText() const { return m_text; }
    void setText(const CharString& text) { m_text = text; }

    bool operator==(const LangText& other) const { return m_text == other.m_text; }

private:
    CharString m_text;
};

#endif // LANGTEXT_H
