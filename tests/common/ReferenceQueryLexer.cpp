/*
 * Splits query texts into tokens with ordered pattern lists, one for SQL and one for the alert
 * query language. lex takes the first pattern that matches at the current position, so the order
 * within a list decides the result. balancedSql and sqlLiterals work on its SQL tokens, which
 * keeps parentheses and quotes inside literals and comments out of their way. isKeyword stands
 * apart and judges a single word.
 */
#include "ReferenceQueryLexer.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace ReferenceQueryLexer
{
namespace
{
// One entry of a pattern list; its place in the list is its priority.
struct Pattern
{
    Kind kind;
    QRegularExpression expression;
    // Tried only when place markers are read (1), only when they are not (2), or always (0).
    int markerMode = 0;
};

// \G ties the match to the offset given to match, so a pattern cannot skip ahead to a later hit.
// The group keeps every alternative of the pattern behind that anchor.
QRegularExpression anchored(const QString& pattern)
{
    return QRegularExpression(QStringLiteral("\\G(?:") + pattern + QLatin1Char(')'),
                              QRegularExpression::UseUnicodePropertiesOption);
}

// Closed forms stand before their Unclosed counterparts, which would otherwise swallow the rest of
// the text. Prefixed literals come before Name, or the n of n'x' would be read as a word. The
// possessive *+ in Text refuses to give back a doubled quote: 'a'' is therefore Unclosed, not the
// literal 'a' followed by a stray quote. Symbol comes last, since it also takes any single
// character.
const QList<Pattern>& sqlPatterns()
{
    static const QList<Pattern> patterns{
        {Space, anchored(QStringLiteral("\\s+"))},
        {LineComment, anchored(QStringLiteral("--[^\\n]*"))},
        {BlockComment, anchored(QStringLiteral("/\\*[\\s\\S]*?\\*/"))},
        {Unclosed, anchored(QStringLiteral("/\\*[\\s\\S]*"))},
        // q-quoted literals are read by hand: their closing depends on their opening.
        {QText, anchored(QStringLiteral("[nN]?[qQ]'"))},
        {Text, anchored(QStringLiteral("[nN]?'(?:[^']|'')*+'"))},
        {Unclosed, anchored(QStringLiteral("[nN]?'[\\s\\S]*"))},
        {Quoted, anchored(QStringLiteral("\"[^\"]*\""))},
        {Unclosed, anchored(QStringLiteral("\"[\\s\\S]*"))},
        {Marker, anchored(QStringLiteral("%L?[0-9]{1,2}")), 1},
        {Bind, anchored(QStringLiteral(":[\\p{L}\\p{N}_$#]+"))},
        {Number, anchored(QStringLiteral("(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?[fFdD]?"))},
        {Name, anchored(QStringLiteral("[\\p{L}_$#][\\p{L}\\p{N}_$#]*"))},
        {Symbol, anchored(QStringLiteral("<>|!=|\\^=|~=|<=|>=|\\|\\||:=|=>|\\*\\*|\\.\\.|<<|>>|[\\s\\S]"))}};
    return patterns;
}

// With markers, a%1b gives the word a, the marker %1 and the word b; without them it is one word.
// Exactly one of the two Name entries is active in a call.
const QList<Pattern>& alertPatterns()
{
    static const QList<Pattern> patterns{
        {Space, anchored(QStringLiteral("\\s+"))},
        {Text, anchored(QStringLiteral("'[^']*'"))},
        {Quoted, anchored(QStringLiteral("\"[^\"]*\""))},
        {Unclosed, anchored(QStringLiteral("['\"][\\s\\S]*"))},
        {Marker, anchored(QStringLiteral("%L?[0-9]{1,2}")), 1},
        {Symbol, anchored(QStringLiteral("==|!=|<>|<=|>=|[(),=!<>]"))},
        // A word runs up to a blank, a quote, a symbol or a place marker.
        {Name, anchored(QStringLiteral("(?:(?!%L?[0-9])[^\\s'\"(),=!<>])+")), 1},
        {Name, anchored(QStringLiteral("[^\\s'\"(),=!<>]+")), 2}};
    return patterns;
}

// The length of the q-quoted literal that starts at from with the prefix of
// prefixLength characters, or -1 when it is not closed.
int qLiteralLength(const QString& text, int from, int prefixLength)
{
    // In q'[it's]' the prefix length is 2, the opening is [ and the closing ]' is found at index
    // 7, so the length is 9. The quote inside does not end the literal.
    const int open = from + prefixLength;
    if (open >= text.size())
        return -1;
    static const QString openers = QStringLiteral("[{(<");
    static const QString closers = QStringLiteral("]})>");
    const QChar opening = text.at(open);
    const int pair = openers.indexOf(opening);
    const QChar closing = pair >= 0 ? closers.at(pair) : opening;
    // The search starts behind the opening character, so that character cannot serve as its own
    // closing: q'!' is not closed.
    const int end = text.indexOf(QString(closing) + QLatin1Char('\''), open + 1);
    return end < 0 ? -1 : end + 2 - from;
}
}

// The tokens follow each other without gaps, so their texts joined give the input again.
QList<Token> lex(const QString& text, bool sql, bool markers)
{
    QList<Token> tokens;
    const QList<Pattern>& patterns = sql ? sqlPatterns() : alertPatterns();
    int at = 0;
    while (at < text.size()) {
        // The position moves only when a pattern matches, so a list needs an entry for every
        // character that can occur; otherwise the outer loop would not end.
        for (const Pattern& pattern : patterns) {
            if ((pattern.markerMode == 1 && !markers) || (pattern.markerMode == 2 && markers))
                continue;
            const QRegularExpressionMatch match = pattern.expression.match(text, at);
            if (!match.hasMatch() || match.capturedLength() == 0)
                continue;
            int length = match.capturedLength();
            Kind kind = pattern.kind;
            // The pattern matched only the prefix, 2 characters for q' or 3 for nq'; the real
            // length is worked out here. An unclosed literal takes the rest of the text.
            if (kind == QText) {
                length = qLiteralLength(text, at, length);
                if (length < 0) {
                    kind = Unclosed;
                    length = text.size() - at;
                }
            }
            tokens.append(Token{kind, text.mid(at, length)});
            at += length;
            break;
        }
    }
    return tokens;
}

bool isKeyword(const QString& word, bool sql)
{
    static const QSet<QString> alert{"alert", "all",    "and",    "asc",       "between", "by",   "desc",
                                     "first", "from",   "in",     "is",        "like",    "not",  "null",
                                     "or",    "order",  "remote", "select",    "timerange", "where", "true",
                                     "false", "last",   "group",  "having",    "distinct"};
    static const QSet<QString> oracle{"union",  "minus", "intersect", "prior", "rownum", "rowid",  "level",
                                      "exists", "any",   "some",      "escape", "case",  "when",   "then",
                                      "else",   "end",   "as",        "on",    "join",   "with",   "connect",
                                      "start",  "sysdate", "user",    "date",  "timestamp", "interval"};
    // Folds the word to plain lower-case letters before the lookup. A full-width S, 0xFF33, lies
    // 18 above 0xFF21 and becomes 's'; the ligature 0xFB01 grows into two letters, so the result
    // can be longer than the word.
    QString plain;
    for (const QChar c : word) {
        switch (c.unicode()) {
        case 0x212A: plain += QLatin1Char('k'); break;
        case 0x017F: plain += QLatin1Char('s'); break;
        case 0x0131: plain += QLatin1Char('i'); break;
        case 0x0130: plain += QLatin1Char('i'); break;
        case 0xFB01: plain += QLatin1String("fi"); break;
        default:
            if (c.unicode() >= 0xFF21 && c.unicode() <= 0xFF3A)
                plain += QChar(c.unicode() - 0xFF21 + 'a');
            else if (c.unicode() >= 0xFF41 && c.unicode() <= 0xFF5A)
                plain += QChar(c.unicode() - 0xFF41 + 'a');
            else
                plain += c.toLower();
        }
    }
    // Oracle's extra words count only for SQL: union is a keyword there but an ordinary word in
    // the alert language.
    return alert.contains(plain) || (sql && oracle.contains(plain));
}

bool balancedSql(const QString& text)
{
    int depth = 0;
    for (const Token& token : lex(text, true, false)) {
        if (token.kind == Unclosed)
            return false;
        if (token.kind == Symbol && token.text == QLatin1String("("))
            ++depth;
        // The depth drops only for a closing parenthesis, and falling below zero fails at once.
        // This rejects )( although its counts are equal.
        if (token.kind == Symbol && token.text == QLatin1String(")") && --depth < 0)
            return false;
    }
    return depth == 0;
}

QStringList sqlLiterals(const QString& text)
{
    QStringList literals;
    for (const Token& token : lex(text, true, false)) {
        // Names in double quotes and unclosed literals are left out; a prefix such as n or q stays
        // part of the text.
        if (token.kind == Text || token.kind == QText)
            literals << token.text;
    }
    return literals;
}
}
