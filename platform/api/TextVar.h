#ifndef TEXTVAR_H
#define TEXTVAR_H

#include "Variable.h"

// A platform text value (UTF-8 bytes).
class TextVar : public Variable
{
public:
    TextVar() = default;
    explicit TextVar(const CharString& text) : m_text(text) {}

    const char* getValue() const { return m_text.c_str(); }
    const CharString& getString() const { return m_text; }
    void setValue(const CharString& text) { m_text = text; }
    // The platform's yes/no test of a text: true when it holds any text.
    bool isTrue() const { return !m_text.isEmpty(); }

    VariableType isA() const override { return TEXT_VAR; }
    Variable* clone() const override { return new TextVar(m_text); }
    bool isEqual(const Variable& other) const override;

private:
    CharString m_text;
};

#endif // TEXTVAR_H
