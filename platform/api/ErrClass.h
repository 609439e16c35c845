#ifndef ERRCLASS_H
#define ERRCLASS_H

#include "CharString.h"

// A platform error: a number and a text.
class ErrClass
{
public:
    ErrClass() = default;
    ErrClass(int errorId, const CharString& text) : m_errorId(errorId), m_text(text) {}

    int getErrorId() const { return m_errorId; }
    // The error text; the language argument is not used by the stand-in.
    CharString getErrorText(int language = -1) const;
    // "Error <number>: <text>" for output format 0, the text alone for any other.
    CharString toString(int format = 0) const;

private:
    int m_errorId = 0;
    CharString m_text;
};

#endif // ERRCLASS_H
