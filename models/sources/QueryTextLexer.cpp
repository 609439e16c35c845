/*
 * Cuts a text into consecutive tokens that cover it without gaps, by the reading rules of SQL or
 * of the alert query language. The loop in run() decides at the current position between a marker,
 * blanks and the reader of the language, and goes on at the end that was set there. Plain tokens
 * stop at m_limit, the start of the next marker, while literals and comments search the whole text
 * and so swallow markers inside them. The functions at the end tokenize without markers and judge
 * or rewrite the text by the kinds of its tokens.
 */
#include "QueryTextLexer.h"

#include <algorithm>

namespace
{
bool isSqlNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

bool isAlertOperatorCharacter(QChar c)
{
    return c == QLatin1Char('=') || c == QLatin1Char('!') || c == QLatin1Char('<') || c == QLatin1Char('>');
}

// What ends a word of the alert query language.
bool isAlertDelimiter(QChar c)
{
    return c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('(') ||
           c == QLatin1Char(')') || c == QLatin1Char(',') || isAlertOperatorCharacter(c);
}

// The operators of two characters that Oracle reads as one token. Outside a
// comment "*/" is two ("*" and a "/" that may open a comment).
bool isSqlOperator(QChar first, QChar second)
{
    static const QString operators[] = {
        QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("^="), QStringLiteral("~="),
        QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("||"), QStringLiteral(":="),
        QStringLiteral("=>"), QStringLiteral("**"), QStringLiteral(".."), QStringLiteral("<<"),
        QStringLiteral(">>"), QString(QChar(0xAC)) + QLatin1Char('=')};
    for (const QString& op : operators) {
        // Both characters are read without a length check, so an entry of the list must have two.
        if (op.at(0) == first && op.at(1) == second)
            return true;
    }
    return false;
}

QChar closingOfQQuote(QChar opening)
{
    switch (opening.unicode()) {
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '(': return QLatin1Char(')');
    case '<': return QLatin1Char('>');
    default: return opening;
    }
}

// Whether c is the letter, in either case.
bool isOneOf(QChar c, char lower)
{
    return c == QLatin1Char(lower) || c == QChar(QLatin1Char(lower)).toUpper();
}

class Lexer
{
public:
    Lexer(const QString& text, bool sql, const QVector<QueryTextLexer::Span>& markers)
        : m_text(text)
        , m_sql(sql)
        , m_markers(markers)
    {
        // run() moves through the markers only forward, which needs ascending starts. Sorting the
        // member copy leaves the caller's list as it was.
        std::sort(m_markers.begin(), m_markers.end(),
                  [](const QueryTextLexer::Span& a, const QueryTextLexer::Span& b) { return a.start < b.start; });
    }

    QVector<QueryTextLexer::Token> run()
    {
        QVector<QueryTextLexer::Token> tokens;
        int at = 0;
        // Markers that start before at were swallowed by a literal or comment and are passed over
        // first. With a literal from 3 to 9 and a marker at 5, the next round starts at 9 and
        // skips that marker.
        while (at < m_text.size()) {
            while (m_nextMarker < m_markers.size() && m_markers.at(m_nextMarker).start < at)
                ++m_nextMarker;
            // A run of plain text ends where the next marker starts.
            m_limit = m_nextMarker < m_markers.size() ? m_markers.at(m_nextMarker).start : m_text.size();
            QueryTextLexer::Token token{QueryTextLexer::Blank, at, at + 1, at, at + 1, true, QChar()};
            if (m_limit == at) {
                token.kind = QueryTextLexer::PlaceMarker;
                token.end = at + m_markers.at(m_nextMarker).length;
            } else if (m_text.at(at).isSpace()) {
                token.end = runWhile(at, [](QChar c) { return c.isSpace(); });
            } else if (m_sql) {
                readSql(at, token);
            } else {
                readAlert(at, token);
            }
            // The body of the other kinds can be set only here, once their end is known. Literals
            // and comments have set theirs through setBody.
            if (token.kind != QueryTextLexer::SingleQuoted && token.kind != QueryTextLexer::DoubleQuoted &&
                token.kind != QueryTextLexer::QQuoted && token.kind != QueryTextLexer::LineComment &&
                token.kind != QueryTextLexer::BlockComment) {
                token.bodyStart = token.start;
                token.bodyEnd = token.end;
            }
            tokens.append(token);
            at = token.end;
        }
        return tokens;
    }

private:
    template<typename Predicate>
    int runWhile(int from, Predicate predicate) const
    {
        int at = from;
        while (at < m_limit && predicate(m_text.at(at)))
            ++at;
        return at;
    }

    // Gives a null character past the end, which equals none of the characters it is compared
    // with, so readSql can look ahead without checking the length.
    QChar at(int position) const { return position < m_text.size() ? m_text.at(position) : QChar(); }

    void readSql(int start, QueryTextLexer::Token& token) const
    {
        const QChar c = m_text.at(start);
        const QChar next = at(start + 1);
        // The order of the tests matters: n and q are name characters too, so the prefixed
        // literals must be tried before words, and the comment openers before operators and
        // symbols.
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            token.kind = QueryTextLexer::LineComment;
            const int lineEnd = m_text.indexOf(QLatin1Char('\n'), start + 2);
            // The line break stays out of the comment and begins the next blank token;
            // terminateLineComment relies on this. A comment that ends with the text counts as
            // closed.
            setBody(token, start + 2, lineEnd < 0 ? m_text.size() : lineEnd, 0, true);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            readClosedBy(QStringLiteral("*/"), start + 2, QueryTextLexer::BlockComment, token);
        } else if (c == QLatin1Char('\'')) {
            readSingleQuoted(start + 1, token);
        } else if (isOneOf(c, 'n') && next == QLatin1Char('\'')) {
            readSingleQuoted(start + 2, token);
        } else if (isOneOf(c, 'q') && next == QLatin1Char('\'')) {
            readQQuoted(start + 2, token);
        } else if (isOneOf(c, 'n') && isOneOf(next, 'q') && at(start + 2) == QLatin1Char('\'')) {
            readQQuoted(start + 3, token);
        } else if (c == QLatin1Char('"')) {
            readClosedBy(QStringLiteral("\""), start + 1, QueryTextLexer::DoubleQuoted, token);
        } else if (c == QLatin1Char(':') && start + 1 < m_limit && isSqlNameCharacter(next)) {
            token.kind = QueryTextLexer::BindVariable;
            token.end = runWhile(start + 1, isSqlNameCharacter);
        } else if (c.isDigit() || (c == QLatin1Char('.') && start + 1 < m_limit && next.isDigit())) {
            // As Oracle reads numbers: 12, 1.5, .5, 1., 2e-3, 2.5f; what follows
            // (a letter, a quote) starts the next token, as in 1q'[...]'.
            token.kind = QueryTextLexer::Number;
            const auto isDigit = [](QChar d) { return d.isDigit(); };
            // For ".5" this first run is empty and the step after the dot takes the digit. For
            // "1..2" it stops behind the 1, and the next token is the symbol "..".
            int end = runWhile(start, isDigit);
            // "1..2" is a number, a range and a number.
            if (end < m_limit && m_text.at(end) == QLatin1Char('.') && at(end + 1) != QLatin1Char('.'))
                end = runWhile(end + 1, isDigit);
            // An exponent counts only with a digit behind it. In "2e-3" exponent moves from 2 to 3
            // and the number ends at 4; in "2em" the number ends at 1 and "em" is the next word.
            if (end < m_limit && isOneOf(m_text.at(end), 'e')) {
                int exponent = end + 1;
                if (at(exponent) == QLatin1Char('+') || at(exponent) == QLatin1Char('-'))
                    ++exponent;
                if (exponent < m_limit && m_text.at(exponent).isDigit())
                    end = runWhile(exponent, isDigit);
            }
            if (end < m_limit && (isOneOf(m_text.at(end), 'f') || isOneOf(m_text.at(end), 'd')))
                ++end;
            token.end = end;
        } else if (isSqlNameCharacter(c)) {
            token.kind = QueryTextLexer::Word;
            token.end = runWhile(start, isSqlNameCharacter);
        } else {
            token.kind = QueryTextLexer::Symbol;
            // The second character must stand before m_limit, so that an operator is not formed
            // with the first character of a marker. A character that fits nothing else becomes a
            // symbol of length one, which keeps run() moving.
            token.end = start + (start + 1 < m_limit && isSqlOperator(c, next) ? 2 : 1);
        }
    }

    void readAlert(int start, QueryTextLexer::Token& token) const
    {
        const QChar c = m_text.at(start);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            readClosedBy(QString(c), start + 1,
                         c == QLatin1Char('\'') ? QueryTextLexer::SingleQuoted : QueryTextLexer::DoubleQuoted, token);
        } else if (isAlertOperatorCharacter(c)) {
            // Any run of operator characters is read as one: "=<" and ">" of a
            // template joined by an empty argument are not "<>".
            token.kind = QueryTextLexer::Symbol;
            token.end = runWhile(start, isAlertOperatorCharacter);
        } else if (isAlertDelimiter(c)) {
            token.kind = QueryTextLexer::Symbol;
            token.end = start + 1;
        } else {
            token.kind = QueryTextLexer::Word;
            token.end = runWhile(start, [](QChar d) { return !isAlertDelimiter(d); });
        }
    }

    // A literal or comment whose body starts at from and runs to the first closing text.
    void readClosedBy(const QString& closing, int from, QueryTextLexer::TokenKind kind,
                      QueryTextLexer::Token& token) const
    {
        token.kind = kind;
        const int close = m_text.indexOf(closing, from);
        if (close < 0)
            setBody(token, from, m_text.size(), 0, false);
        else
            setBody(token, from, close, closing.size(), true);
    }

    // '...' whose opening quote ends before from; a doubled quote stands for one.
    void readSingleQuoted(int from, QueryTextLexer::Token& token) const
    {
        token.kind = QueryTextLexer::SingleQuoted;
        int at = from;
        for (;;) {
            // In N'it''s' from is 2: the quote at 4 has another at 5, so the search resumes at 6
            // and the quote at 7 closes. The body runs from 2 to 7 with the doubled quote left as
            // it stands, and the token ends at 8.
            const int quote = m_text.indexOf(QLatin1Char('\''), at);
            if (quote < 0) {
                setBody(token, from, m_text.size(), 0, false);
                return;
            }
            if (quote + 1 < m_text.size() && m_text.at(quote + 1) == QLatin1Char('\'')) {
                at = quote + 2;
                continue;
            }
            setBody(token, from, quote, 1, true);
            return;
        }
    }

    // q'<c>...<c>' whose quote ends before from: the character at from opens it,
    // its closing character followed by a quote closes it.
    void readQQuoted(int from, QueryTextLexer::Token& token) const
    {
        token.kind = QueryTextLexer::QQuoted;
        if (from >= m_text.size()) {
            setBody(token, m_text.size(), m_text.size(), 0, false);
            return;
        }
        const QChar closing = closingOfQQuote(m_text.at(from));
        token.closing = closing;
        // In q'[it's]' from is 2 and closing is ]. The quote at 5 is passed over because no ]
        // precedes it; the ] at 7 with the quote at 8 ends the body at 7 and the token at 9.
        for (int at = from + 1; at + 1 < m_text.size(); ++at) {
            if (m_text.at(at) == closing && m_text.at(at + 1) == QLatin1Char('\'')) {
                setBody(token, from + 1, at, 2, true);
                return;
            }
        }
        setBody(token, from + 1, m_text.size(), 0, false);
    }

    static void setBody(QueryTextLexer::Token& token, int bodyStart, int bodyEnd, int closingLength, bool closed)
    {
        token.bodyStart = bodyStart;
        token.bodyEnd = bodyEnd;
        token.end = bodyEnd + closingLength;
        token.closed = closed;
    }

    const QString& m_text;
    const bool m_sql;
    QVector<QueryTextLexer::Span> m_markers;
    int m_nextMarker = 0;
    int m_limit = 0;
};
}

QVector<QueryTextLexer::Token> QueryTextLexer::tokenize(const QString& text, QueryBuilder::TemplateLanguage language,
                                                        const QVector<Span>& markers)
{
    return Lexer(text, language == QueryBuilder::SqlTemplate, markers).run();
}

bool QueryTextLexer::holdsNoCode(const QString& text, QueryBuilder::TemplateLanguage language)
{
    for (const Token& token : tokenize(text, language)) {
        // An empty text has no tokens and so gives true; an unclosed block comment still counts as
        // a comment.
        if (token.kind != Blank && token.kind != LineComment && token.kind != BlockComment)
            return false;
    }
    return true;
}

QString QueryTextLexer::terminateLineComment(const QString& text, QueryBuilder::TemplateLanguage language)
{
    const QVector<Token> tokens = tokenize(text, language);
    // Only the last token matters: "a --b" gets the line break, while the same text with a break
    // already at its end closes with a blank token and stays as it is. Alert query texts have no
    // comment tokens and pass unchanged.
    if (!tokens.isEmpty() && tokens.last().kind == LineComment)
        return text + QLatin1Char('\n');
    return text;
}

QString QueryTextLexer::codeOnly(const QString& text, QueryBuilder::TemplateLanguage language, QChar mask)
{
    QString code = text;
    for (const Token& token : tokenize(text, language)) {
        switch (token.kind) {
        case SingleQuoted:
        case DoubleQuoted:
        case QQuoted:
        case LineComment:
        case BlockComment:
            // Covers the quotes or comment marks and a prefix such as n or q as well. One
            // character replaces one, which keeps the positions.
            for (int at = token.start; at < token.end; ++at)
                code[at] = mask;
            break;
        default:
            break;
        }
    }
    return code;
}
