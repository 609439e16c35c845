#ifndef QUERYTEXTLEXER_H
#define QUERYTEXTLEXER_H

#include "QueryBuilder.h"

#include <QChar>
#include <QString>
#include <QVector>

// Splits a query text, or a query filter template, into the tokens that its
// language reads: literals and comments with their boundaries, names, numbers,
// operators (two characters where the language reads them as one) and, in a
// template, the place markers that stand in plain text. The query builders
// compare the tokens of a template with those of its filled text, so that no
// argument changes what the template's own characters are.
//
// The alert query language has literals in single or double quotes without any
// escape, and no comments; a word there is any run of characters that is no
// blank, quote or symbol ( ) , = ! < >, so "Sys1:pump_1.state" and "-5" are one
// word each. SQL knows '...' with doubled quotes (also n'...'), q-quoted literals
// (q'[...]', q'!...!'), quoted names "..." without escape, -- and /* */ comments,
// bind variables (:name, :1), names, numbers and the operators of Oracle SQL.
class QueryTextLexer
{
public:
    enum TokenKind
    {
        Blank,
        Word,
        Number,
        BindVariable,
        Symbol,
        // '...', in SQL also with the prefix n or N.
        SingleQuoted,
        // "...": a literal in the alert query language, a quoted name in SQL.
        DoubleQuoted,
        // q'<c>...<c>' in SQL, with or without the prefix n or N.
        QQuoted,
        LineComment,
        BlockComment,
        PlaceMarker
    };

    struct Token
    {
        TokenKind kind;
        int start;
        int end;
        // Of a literal or comment: what stands between its opening and its
        // closing marks; of any other token its whole text.
        int bodyStart;
        int bodyEnd;
        // False for a literal or block comment that the text does not close.
        bool closed;
        // Of a q-quoted literal: the character that closes it (with a quote).
        QChar closing;
    };

    // A place marker of a template: its position and length.
    struct Span
    {
        int start;
        int length;
    };

    // The tokens of the whole text, blanks included, in order. A marker of the
    // list that stands where a token of plain text would start is a PlaceMarker
    // token of its own; markers inside literals and comments are part of them.
    static QVector<Token> tokenize(const QString& text, QueryBuilder::TemplateLanguage language,
                                   const QVector<Span>& markers = QVector<Span>());
    // Whether the text holds nothing but blanks and comments.
    static bool holdsNoCode(const QString& text, QueryBuilder::TemplateLanguage language);
    // The text, with a line break added when it ends in a line comment, so that
    // what is appended behind it is not part of the comment.
    static QString terminateLineComment(const QString& text, QueryBuilder::TemplateLanguage language);
    // The text with every character of its literals, quoted names and comments
    // replaced by mask, so that a search for code finds nothing inside them.
    // Positions stay those of the text.
    static QString codeOnly(const QString& text, QueryBuilder::TemplateLanguage language, QChar mask);
};

#endif // QUERYTEXTLEXER_H
