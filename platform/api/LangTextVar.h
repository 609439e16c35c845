/*
 * Wraps a LangText as a polymorphic platform value, so that code holding only a Variable can
 * identify, copy and compare it.
 */
#ifndef LANGTEXTVAR_H
#define LANGTEXTVAR_H

#include "LangText.h"
#include "Variable.h"

// A platform multi-language text value.
class LangTextVar : public Variable
{
public:
    LangTextVar() = default;
    explicit LangTextVar(const LangText& text) : m_text(text) {}

    // The reference points into this object and follows later setValue calls.
    const LangText& getValue() const { return m_text; }
    void setValue(const LangText& text) { m_text = text; }

    VariableType isA() const override { return LANGTEXT_VAR; }
    Variable* clone() const override { return new LangTextVar(m_text); }
    bool isEqual(const Variable& other) const override;

private:
    LangText m_text;
};

#endif // LANGTEXTVAR_H
