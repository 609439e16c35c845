/*
 * Decides a SQL condition while reading it: tokenize() cuts the text into tokens, and a recursive
 * descent from parseOr() down to parseOperand() returns truth values instead of building a tree.
 * The parse methods share m_next, the place in the tokens, and m_error, which keeps the first
 * failure and ends their loops. Reading the text and deciding a row are separate steps, so
 * selectedRows() can tokenize once and replace m_row between calls of decide(). Both sides of AND
 * and OR are parsed even when the left one settles the result, because parsing is also what moves
 * m_next on.
 */
#include "SqlConditionReference.h"

#include <QDateTime>
#include <QVector>

namespace
{
using Truth = SqlConditionReference::Truth;

// AND of two truths. False is tested before Unknown, since one false side settles the result
// whatever the other one is.
Truth both(Truth a, Truth b)
{
    if (a == SqlConditionReference::False || b == SqlConditionReference::False)
        return SqlConditionReference::False;
    if (a == SqlConditionReference::Unknown || b == SqlConditionReference::Unknown)
        return SqlConditionReference::Unknown;
    return SqlConditionReference::True;
}

// OR of two truths, the mirror of both(): here True is tested before Unknown.
Truth either(Truth a, Truth b)
{
    if (a == SqlConditionReference::True || b == SqlConditionReference::True)
        return SqlConditionReference::True;
    if (a == SqlConditionReference::Unknown || b == SqlConditionReference::Unknown)
        return SqlConditionReference::Unknown;
    return SqlConditionReference::False;
}

Truth negated(Truth a)
{
    if (a == SqlConditionReference::Unknown)
        return a;
    return a == SqlConditionReference::True ? SqlConditionReference::False : SqlConditionReference::True;
}

Truth truth(bool value)
{
    return value ? SqlConditionReference::True : SqlConditionReference::False;
}

// The rows and binds hold numbers as int or double.
bool isNumeric(const QVariant& value)
{
    return value.type() == QVariant::Int || value.type() == QVariant::Double;
}

// The dot counts as part of a word, so "ah.element_id" is one token and can serve as a key of the
// row. Bind names exclude it again in tokenize().
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#') ||
           c == QLatin1Char('.');
}
}

SqlConditionReference::SqlConditionReference(const QMap<QString, QVariant>& binds, const QMap<QString, QVariant>& row,
                                             const QSet<QString>& nonCharacterColumns)
    : m_binds(binds)
    , m_row(row)
    , m_nonCharacterColumns(nonCharacterColumns)
{
}

SqlConditionReference::Truth SqlConditionReference::evaluate(const QString& condition, QString& error)
{
    // Cleared before tokenize(), whose loop does not run while an error is set.
    m_error.clear();
    tokenize(condition);
    return decide(error);
}

SqlConditionReference::Truth SqlConditionReference::decide(QString& error)
{
    m_next = 0;
    m_operandColumn.clear();
    Truth result = Unknown;
    if (m_error.isEmpty())
        result = parseOr();
    // Tokens left over after a complete condition are an error, as the "b" in "a = 1 b" is;
    // otherwise the rest would be ignored silently.
    if (m_error.isEmpty() && peek().kind != Token::End)
        fail(QStringLiteral("unexpected '%1'").arg(peek().text));
    error = m_error;
    return m_error.isEmpty() ? result : Unknown;
}

QString SqlConditionReference::alertConditions(const QString& statement)
{
    const QString head = QStringLiteral("\n  WHERE 1 = 1\n");
    const int from = statement.indexOf(head);
    const int to = statement.indexOf(QStringLiteral("\n)\n)\nORDER BY ts_full"), from);
    if (from < 0 || to < 0)
        return QString();
    // The "1 = 1" is put back in front because the cut takes it away with the head: a remainder
    // that begins with AND needs a left side to be readable.
    return QStringLiteral("1 = 1 ") + statement.mid(from + head.size(), to - from - head.size());
}

QList<int> SqlConditionReference::selectedRows(const QString& condition, const QMap<QString, QVariant>& binds,
                                               const QVector<QMap<QString, QVariant>>& rows, QString& error)
{
    // The type of a column shows in the rows where it holds a value.
    QSet<QString> nonCharacterColumns;
    for (const QMap<QString, QVariant>& row : rows) {
        for (auto column = row.constBegin(); column != row.constEnd(); ++column) {
            // One value is enough to type the column for all rows: with NULL in the first row and
            // 5 in the second, COLLATE on it is refused in the first row too.
            if (isNumeric(column.value()) || column.value().type() == QVariant::DateTime)
                nonCharacterColumns.insert(column.key());
        }
    }
    QList<int> selected;
    if (rows.isEmpty())
        return selected;
    // The text is read once; each row is decided on its own.
    SqlConditionReference reference(binds, QMap<QString, QVariant>(), nonCharacterColumns);
    reference.tokenize(condition);
    const QString unread = reference.m_error;
    for (int index = 0; index < rows.size(); ++index) {
        reference.m_row = rows.at(index);
        // Each row starts from the error of the reading alone. If the text could not be tokenized,
        // the first row reports that and the loop ends.
        reference.m_error = unread;
        const Truth truth = reference.decide(error);
        if (!error.isEmpty())
            break;
        if (truth == True)
            selected << index;
    }
    return selected;
}

void SqlConditionReference::tokenize(const QString& condition)
{
    m_condition = condition;
    m_tokens.clear();
    int at = 0;
    while (at < condition.size() && m_error.isEmpty()) {
        const QChar c = condition.at(at);
        const int start = at;
        // The count before this pass shows below whether the pass added a token; blanks add none
        // and must not change the position of the token before them.
        const int tokens = m_tokens.size();
        if (c.isSpace()) {
            ++at;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
            m_tokens.append({Token::Symbol, QString(c)});
            ++at;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++at;
            bool closed = false;
            while (at < condition.size()) {
                if (condition.at(at) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the literal, so 'it''s' gives
                    // the text it's; a single quote closes it.
                    if (at + 1 < condition.size() && condition.at(at + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        at += 2;
                        continue;
                    }
                    closed = true;
                    ++at;
                    break;
                }
                text += condition.at(at++);
            }
            if (!closed)
                fail(QStringLiteral("unclosed text literal"));
            m_tokens.append({Token::Text, text});
        } else if (c == QLatin1Char(':')) {
            int end = at + 1;
            while (end < condition.size() && isWordCharacter(condition.at(end)) && condition.at(end) != QLatin1Char('.'))
                ++end;
            // The colon stays in the token, so the keys of m_binds must carry it as well.
            m_tokens.append({Token::Bind, condition.mid(at, end - at)});
            at = end;
        } else if (c.isDigit()) {
            int end = at;
            while (end < condition.size() && (condition.at(end).isDigit() || condition.at(end) == QLatin1Char('.')))
                ++end;
            m_tokens.append({Token::Number, condition.mid(at, end - at)});
            at = end;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int end = at;
            while (end < condition.size() && isWordCharacter(condition.at(end)))
                ++end;
            m_tokens.append({Token::Word, condition.mid(at, end - at)});
            at = end;
        } else {
            const QString two = condition.mid(at, 2);
            if (two == QLatin1String("!=") || two == QLatin1String("<>") || two == QLatin1String("<=") ||
                two == QLatin1String(">=")) {
                m_tokens.append({Token::Symbol, two});
                at += 2;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
                m_tokens.append({Token::Symbol, QString(c)});
                ++at;
            } else {
                fail(QStringLiteral("unexpected character '%1'").arg(c));
            }
        }
        if (m_tokens.size() > tokens) {
            m_tokens.last().start = start;
            m_tokens.last().end = at;
        }
    }
    // The End token is appended after a failure too, so the list is never empty once a text was
    // read and peek() has a token to return.
    m_tokens.append({Token::End, QString(), int(condition.size()), int(condition.size())});
}

const SqlConditionReference::Token& SqlConditionReference::peek() const
{
    return m_tokens.at(qMin(m_next, m_tokens.size() - 1));
}

SqlConditionReference::Token SqlConditionReference::take()
{
    const Token token = peek();
    // End is not passed, so taking at the end of the text gives End again and again; loops over
    // take() must stop on it themselves.
    if (token.kind != Token::End)
        ++m_next;
    return token;
}

bool SqlConditionReference::takeWord(const char* word)
{
    // Only Word tokens count as keywords, in either case of letters: the text literal 'AND' is
    // never taken for the operator. Nothing is consumed when the word differs.
    if (peek().kind != Token::Word || peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
        return false;
    ++m_next;
    return true;
}

bool SqlConditionReference::takeSymbol(const char* symbol)
{
    if (peek().kind != Token::Symbol || peek().text != QLatin1String(symbol))
        return false;
    ++m_next;
    return true;
}

void SqlConditionReference::fail(const QString& reason)
{
    // Parsing can go on for a while after a failure, and what it then reports is mostly a
    // consequence, so the first reason is kept.
    if (m_error.isEmpty())
        m_error = reason;
}

// OR binds weakest: each side is a whole chain of ANDs, so "a = 1 OR b = 2 AND c = 3" is read as
// "a = 1 OR (b = 2 AND c = 3)".
SqlConditionReference::Truth SqlConditionReference::parseOr()
{
    Truth result = parseAnd();
    while (m_error.isEmpty() && takeWord("OR"))
        result = either(result, parseAnd());
    return result;
}

SqlConditionReference::Truth SqlConditionReference::parseAnd()
{
    Truth result = parseNot();
    while (m_error.isEmpty() && takeWord("AND"))
        result = both(result, parseNot());
    return result;
}

SqlConditionReference::Truth SqlConditionReference::parseNot()
{
    // NOT covers just the next predicate or parenthesis: "NOT a = 1 AND b = 2" negates the first
    // comparison only. The recursion reads repeated NOTs.
    if (takeWord("NOT"))
        return negated(parseNot());
    // A parenthesis here opens a condition, not an operand; those of calls and IN lists are taken
    // in parseOperand() and parsePredicate().
    if (takeSymbol("(")) {
        const Truth inner = parseOr();
        if (!takeSymbol(")"))
            fail(QStringLiteral("missing ')' before '%1'").arg(peek().text));
        return inner;
    }
    return parsePredicate();
}

SqlConditionReference::Truth SqlConditionReference::parsePredicate()
{
    // parseOperand() sets the column only when it reads one, so a name left by the predicate
    // before would otherwise be attached to a literal.
    m_operandColumn.clear();
    const QVariant left = parseOperand();
    // Kept aside because reading further operands can overwrite m_operandColumn.
    const QString leftColumn = m_operandColumn;
    if (takeWord("IS")) {
        const bool negate = takeWord("NOT");
        if (!takeWord("NULL"))
            fail(QStringLiteral("IS without NULL"));
        // The one predicate that gives True or False for NULL and never Unknown.
        return truth(isNull(left) != negate);
    }
    const bool caseInsensitive = takeWord("COLLATE");
    if (caseInsensitive && !takeWord("BINARY_CI"))
        fail(QStringLiteral("unknown collation"));
    if (caseInsensitive && !holdsCharacters(left, leftColumn))
        fail(QStringLiteral("COLLATE on %1, which holds no character data")
                 .arg(leftColumn.isEmpty() ? left.toString() : leftColumn));
    // "x NOT LIKE p" is "NOT (x LIKE p)", and so for IN and BETWEEN.
    const bool inverted = takeWord("NOT");
    // An unknown result stays unknown under NOT. For x = 2, "x NOT IN (1, NULL)" combines False
    // and Unknown to Unknown, and negating leaves it so: the row is not selected.
    const auto result = [inverted](Truth value) { return inverted ? negated(value) : value; };
    if (takeWord("LIKE")) {
        const QVariant pattern = parseOperand();
        QString escape;
        if (takeWord("ESCAPE")) {
            const Token character = take();
            if (character.kind != Token::Text || character.text.size() != 1)
                fail(QStringLiteral("ESCAPE needs one character"));
            escape = character.text;
        }
        return result(like(left, pattern, escape, caseInsensitive));
    }
    if (caseInsensitive)
        fail(QStringLiteral("COLLATE without LIKE"));
    if (takeWord("IN")) {
        if (!takeSymbol("("))
            fail(QStringLiteral("IN without list"));
        // False is the neutral start for OR: the list is decided as "x = a OR x = b ...", so a
        // match wins over a NULL in the list.
        Truth any = False;
        do
            any = either(any, compare(left, QStringLiteral("="), parseOperand()));
        while (m_error.isEmpty() && takeSymbol(","));
        if (!takeSymbol(")"))
            fail(QStringLiteral("unclosed IN list"));
        return result(any);
    }
    if (takeWord("BETWEEN")) {
        const QVariant low = parseOperand();
        // This AND belongs to BETWEEN. It is consumed here, before parseAnd() could take it for
        // the operator between two conditions.
        if (!takeWord("AND"))
            fail(QStringLiteral("BETWEEN without AND"));
        const QVariant high = parseOperand();
        // Both bounds are included. With x = 2, "x BETWEEN 3 AND NULL" is False and not Unknown,
        // because the lower bound already fails.
        return result(both(compare(left, QStringLiteral(">="), low), compare(left, QStringLiteral("<="), high)));
    }
    if (inverted)
        fail(QStringLiteral("NOT without LIKE, IN or BETWEEN"));
    const Token op = take();
    static const QStringList operators{"=", "!=", "<>", "<", ">", "<=", ">="};
    // The operator is checked here because compare() treats whatever it does not recognize as
    // ">=".
    if (op.kind != Token::Symbol || !operators.contains(op.text)) {
        fail(QStringLiteral("no predicate at '%1'").arg(op.text));
        return Unknown;
    }
    return compare(left, op.text, parseOperand());
}

// Consumes one operand and returns its value for the current row. An invalid QVariant stands for
// NULL, also after a failure, so callers can go on without checking.
QVariant SqlConditionReference::parseOperand()
{
    const Token token = take();
    switch (token.kind) {
    case Token::Bind:
        if (!m_binds.contains(token.text))
            fail(QStringLiteral("no value bound to %1").arg(token.text));
        return m_binds.value(token.text);
    case Token::Text:
        return token.text;
    case Token::Number:
        return token.text.toDouble();
    case Token::Word:
        break;
    default:
        fail(QStringLiteral("no operand at '%1'").arg(token.text));
        return QVariant();
    }
    if (!takeSymbol("(")) {
        m_operandColumn = token.text;
        // A name absent from the row gives an invalid QVariant and thus NULL, not an error; a
        // misspelt column shows up as unknown comparisons.
        return m_row.value(token.text);
    }
    // A function call: TO_TIMESTAMP of a text, or a column read through a function.
    if (token.text.compare(QLatin1String("TO_TIMESTAMP"), Qt::CaseInsensitive) == 0) {
        const QVariant text = parseOperand();
        QVariant format;
        if (takeSymbol(","))
            format = parseOperand();
        // This one format is accepted, since the parsing below is fixed to it; a call without a
        // format fails too.
        if (!takeSymbol(")") || format.toString() != QLatin1String("YYYY.MM.DD HH24:MI:SS.FF3"))
            fail(QStringLiteral("TO_TIMESTAMP not read"));
        // Read as UTC from the start: as local time, a text whose clock time the local
        // clocks skip would name no time.
        const QString written = text.toString();
        const QDateTime time(QDate::fromString(written.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy.MM.dd")),
                             QTime::fromString(written.section(QLatin1Char(' '), 1), QStringLiteral("HH:mm:ss.zzz")),
                             Qt::UTC);
        if (!time.isValid())
            fail(QStringLiteral("invalid time %1").arg(text.toString()));
        return time;
    }
    // LTRIM and RTRIM of a text, by the characters of a set (a blank without one).
    const bool left = token.text.compare(QLatin1String("LTRIM"), Qt::CaseInsensitive) == 0;
    // The second argument is a set of characters, not a prefix: LTRIM('0120', '01') drops 0, then
    // 1, stops at 2 and gives '20'. If nothing remains, the empty text counts as NULL afterwards.
    if (left || token.text.compare(QLatin1String("RTRIM"), Qt::CaseInsensitive) == 0) {
        const QVariant text = parseOperand();
        QString set = QStringLiteral(" ");
        if (takeSymbol(","))
            set = parseOperand().toString();
        if (!takeSymbol(")"))
            fail(QStringLiteral("%1 not read").arg(token.text));
        // What the function gives is a text of its own.
        m_operandColumn.clear();
        if (isNull(text))
            return QVariant();
        QString trimmed = text.toString();
        if (left) {
            while (!trimmed.isEmpty() && set.contains(trimmed.at(0)))
                trimmed.remove(0, 1);
        } else {
            while (!trimmed.isEmpty() && set.contains(trimmed.at(trimmed.size() - 1)))
                trimmed.chop(1);
        }
        return trimmed;
    }
    // A call of columns alone is named by its columns joined with ","; any other
    // call (literals or calls among its arguments) by its text as it stands.
    QStringList arguments;
    bool onlyColumns = true;
    int depth = 1;
    while (depth > 0 && m_error.isEmpty()) {
        const Token argument = take();
        // take() does not move past End, so only the error set here ends the loop for an unclosed
        // call.
        if (argument.kind == Token::End) {
            fail(QStringLiteral("unclosed call of %1").arg(token.text));
        } else if (argument.kind == Token::Symbol && argument.text == QLatin1String("(")) {
            ++depth;
            onlyColumns = false;
        } else if (argument.kind == Token::Symbol && argument.text == QLatin1String(")")) {
            if (depth > 1) {
                --depth;
                continue;
            }
            // With columns alone, blanks do not matter: "f(a , b)" is looked up as "f(a,b)". For
            // other calls the key must match the statement's text exactly, blanks included, as in
            // "to_char(ah.element_id, 'TM9')".
            m_operandColumn = onlyColumns
                                  ? QStringLiteral("%1(%2)").arg(token.text, arguments.join(QLatin1Char(',')))
                                  : m_condition.mid(token.start, argument.end - token.start);
            return m_row.value(m_operandColumn);
        } else if (argument.kind == Token::Word && depth == 1) {
            arguments << argument.text;
        } else if (!(argument.kind == Token::Symbol && argument.text == QLatin1String(","))) {
            onlyColumns = false;
        }
    }
    return QVariant();
}

SqlConditionReference::Truth SqlConditionReference::compare(const QVariant& left, const QString& op,
                                                            const QVariant& right)
{
    // NULL is handled before the types, so NULL against a time or a number is Unknown and not an
    // error.
    if (isNull(left) || isNull(right))
        return Unknown;
    int order = 0;
    if (left.type() == QVariant::DateTime || right.type() == QVariant::DateTime) {
        if (left.type() != right.type()) {
            fail(QStringLiteral("a time compared with something else"));
            return Unknown;
        }
        // Compared as instants, so two times given in different time zones are equal when they
        // name the same moment.
        const qint64 a = left.toDateTime().toMSecsSinceEpoch();
        const qint64 b = right.toDateTime().toMSecsSinceEpoch();
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else if (isNumeric(left) || isNumeric(right)) {
        // A text compared with a number is read as a number: ORA-01722 when it holds none.
        bool leftOk = false;
        bool rightOk = false;
        // Both sides go through text, so '007' equals 7, and surrounding blanks are ignored.
        const double a = left.toString().trimmed().toDouble(&leftOk);
        const double b = right.toString().trimmed().toDouble(&rightOk);
        if (!leftOk || !rightOk) {
            fail(QStringLiteral("ORA-01722: invalid number"));
            return Unknown;
        }
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        // Two texts compare by character codes, without regard to any locale or number in them:
        // '10' is less than '9' here, while '10' against the number 9 is greater.
        order = left.toString().compare(right.toString());
        order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    if (op == QLatin1String("="))
        return truth(order == 0);
    if (op == QLatin1String("!=") || op == QLatin1String("<>"))
        return truth(order != 0);
    if (op == QLatin1String("<"))
        return truth(order < 0);
    if (op == QLatin1String(">"))
        return truth(order > 0);
    if (op == QLatin1String("<="))
        return truth(order <= 0);
    return truth(order >= 0);
}

// Matches the whole value against the pattern, piece by piece, keeping every prefix length
// reachable so far instead of backtracking. For 'abc' LIKE 'a%_', lengths 0 to 3 start as {0}; 'a'
// leaves {1}, '%' extends that to {1, 2, 3}, and '_' moves each on by one to {2, 3}. Length 3 is
// the whole text, so the result is True.
SqlConditionReference::Truth SqlConditionReference::like(const QVariant& value, const QVariant& pattern,
                                                         const QString& escape, bool caseInsensitive)
{
    if (isNull(value) || isNull(pattern))
        return Unknown;
    if (value.type() == QVariant::DateTime) {
        fail(QStringLiteral("LIKE on a time matches the session's own text of the time"));
        return Unknown;
    }
    // The pattern as pieces: any characters, one character, or a character.
    enum Kind
    {
        Any,
        One,
        Character
    };
    QVector<QPair<Kind, QChar>> pieces;
    const QString text = pattern.toString();
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Tested before the wildcards, so an escaped one becomes a plain character: '50!%' with
        // escape '!' matches only the text 50%. An escape character at the end of the pattern has
        // no successor and fails.
        if (!escape.isEmpty() && c == escape.at(0)) {
            const QChar escaped = i + 1 < text.size() ? text.at(i + 1) : QChar();
            if (escaped != QLatin1Char('%') && escaped != QLatin1Char('_') && escaped != escape.at(0)) {
                fail(QStringLiteral("ORA-01424: missing or illegal character following the escape character"));
                return Unknown;
            }
            pieces.append({Character, escaped});
            ++i;
        } else if (c == QLatin1Char('%')) {
            pieces.append({Any, QChar()});
        } else if (c == QLatin1Char('_')) {
            pieces.append({One, QChar()});
        } else {
            pieces.append({Character, c});
        }
    }
    const QString subject = value.toString();
    const auto same = [caseInsensitive](QChar a, QChar b) {
        return caseInsensitive ? a.toCaseFolded() == b.toCaseFolded() : a == b;
    };
    // matches[j]: the pieces so far match the first j characters of the subject.
    QVector<bool> matches(subject.size() + 1, false);
    matches[0] = true;
    for (const QPair<Kind, QChar>& piece : pieces) {
        QVector<bool> next(subject.size() + 1, false);
        for (int j = 0; j <= subject.size(); ++j) {
            if (piece.first == Any) {
                // '%' keeps a length that already matched and, through next[j - 1], spreads it to
                // all longer ones; this needs j to run upwards.
                next[j] = matches[j] || (j > 0 && next[j - 1]);
            } else if (j > 0 && matches[j - 1]) {
                next[j] = piece.first == One || same(piece.second, subject.at(j - 1));
            }
        }
        matches = next;
    }
    return truth(matches.last());
}

// A NULL from a column of no known type passes as characters, because nothing shows otherwise.
bool SqlConditionReference::holdsCharacters(const QVariant& value, const QString& column) const
{
    return !isNumeric(value) && value.type() != QVariant::DateTime && !m_nonCharacterColumns.contains(column);
}

bool SqlConditionReference::isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull() || (value.type() == QVariant::String && value.toString().isEmpty());
}
