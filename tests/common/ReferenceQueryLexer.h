#ifndef REFERENCEQUERYLEXER_H
#define REFERENCEQUERYLEXER_H

#include <QList>
#include <QString>

// A reader of query texts written for the tests apart from the production code:
// token patterns tried in order at each position, as the languages define them.
// SQL as Oracle reads it ('...' with doubled quotes and the n prefix, q-quoted
// literals, "..." names without escape, -- and /* */ comments, bind variables,
// numbers, names and Oracle's operators); the alert query language as the
// simulated platform reads it (literals in either quote without escape, the
// symbols ( ) , = == != <> < <= > >=, everything else runs together into words).
namespace ReferenceQueryLexer
{
enum Kind
{
    Space,
    Name,
    Number,
    Bind,
    Symbol,
    // '...' (and n'...')
    Text,
    // "..."
    Quoted,
    // q'...'
    QText,
    LineComment,
    BlockComment,
    // %n or %Ln in plain text, when markers are read
    Marker,
    // a literal or comment that the text does not close
    Unclosed
};

struct Token
{
    Kind kind;
    QString text;
    bool operator==(const Token& other) const { return kind == other.kind && text == other.text; }
};

// The tokens of the text, spaces included.
QList<Token> lex(const QString& text, bool sql, bool markers);
// Whether the word reads as one of the keywords that the tests use, in any case
// and in the Unicode variants that the tests write (Kelvin sign, long s, dotless
// i, the ligature fi, full-width letters).
bool isKeyword(const QString& word, bool sql);
// Whether every literal and comment of the SQL text is closed and the
// parentheses outside them pair.
bool balancedSql(const QString& text);
// The texts of the literals ('...', n'...', q'...') of the SQL text, as written.
QStringList sqlLiterals(const QString& text);
}

#endif // REFERENCEQUERYLEXER_H
