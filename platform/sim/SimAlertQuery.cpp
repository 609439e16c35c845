/*
 * Reads an alert query text and applies it to simulated alerts. parse() splits the text into
 * tokens and reads them in one pass from left to right, moving a single token index that the
 * helper readers share; the WHERE condition becomes a tree of nodes that stays unchanged
 * afterwards. matches() then tests one alert against the pattern, time range and tree, arrange()
 * sorts and cuts the rows, and buildTable() turns them into platform variables. Conditions, sort
 * keys and table cells get attribute values through the same typed conversion, so they agree on an
 * attribute's value. Call parse() first and use the other methods only after it returned true.
 */
#include "SimAlertQuery.h"

#include "AnyTypeVar.h"
#include "DynVar.h"
#include "SimValues.h"
#include "TextVar.h"

#include <QHash>
#include <QRegExp>

#include <algorithm>

// One step of a condition. The kind decides which fields count: And and Or use both children, Not
// only the left one, Compare uses operand, op and literal, Like operand and literal, In operand
// and list, and Constant just the literal.
struct SimAlertQuery::Node
{
    enum Kind
    {
        And,
        Or,
        Not,
        Compare,
        Like,
        In,
        Constant
    };
    enum Operand
    {
        DpName,
        DpTypeName,
        SystemName,
        Comment,
        Alias,
        Attribute
    };

    Kind kind = Compare;
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;
    Operand operand = DpName;
    // Set only when the operand is Attribute, and already without its config part.
    QString attribute;
    // The operator as written, so "=" and "==" both occur here and must both be handled when
    // comparing.
    QString op;
    // A double, a boolean or a text as readLiteral() made it; for a Constant a boolean.
    QVariant literal;
    QVariantList list;
};

namespace {
typedef std::shared_ptr<const SimAlertQuery::Node> NodePtr;

// The two quote styles stay apart because they mean different things later: attributes and the
// FROM pattern need single quotes, the times of TIMERANGE double ones, and literals accept both.
struct Token
{
    enum Kind
    {
        Word,
        Single,
        Double,
        Symbol,
        End
    };
    // A token built without arguments is an End token. tokenize() adds none to the list;
    // ConditionReader::peek() supplies it past the last token.
    Kind kind = End;
    QString text;
};

// Splits a query into words, texts in single or double quotes and the symbols
// ( ) , = == != <> < <= > >=.
bool tokenize(const QString& text, QList<Token>& tokens, QString& error)
{
    // These characters also end a word, so _DP="a" splits correctly without blanks.
    static const QString symbolChars = QStringLiteral("(),=!<>");
    int at = 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c.isSpace()) {
            ++at;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // There is no escape sign: the text runs to the next quote of the same style, and the
            // other style may stand inside it.
            const int end = text.indexOf(c, at + 1);
            if (end < 0) {
                error = QStringLiteral("unterminated text at position %1").arg(at);
                return false;
            }
            // The quotes are dropped. For 'ab' at position 0 the end is 3, mid(1, 2) gives ab and
            // reading goes on at 4.
            tokens.append(Token{c == QLatin1Char('\'') ? Token::Single : Token::Double, text.mid(at + 1, end - at - 1)});
            at = end + 1;
        } else if (symbolChars.contains(c)) {
            QString symbol(c);
            // On the last character this is only one character long, so no pair matches and the
            // single symbol stays.
            const QString pair = text.mid(at, 2);
            if (pair == QLatin1String("==") || pair == QLatin1String("!=") || pair == QLatin1String("<>") ||
                pair == QLatin1String("<=") || pair == QLatin1String(">="))
                symbol = pair;
            // "!=" was already taken as a pair above, so a "!" left here stands alone and has no
            // meaning.
            if (symbol == QLatin1String("!")) {
                error = QStringLiteral("unexpected '!' at position %1").arg(at);
                return false;
            }
            tokens.append(Token{Token::Symbol, symbol});
            at += symbol.size();
        } else {
            const int start = at;
            // The branches above have ruled out blanks, quotes and symbols for the first
            // character, so a word has at least one character and the outer loop moves on. Signs
            // and dots are ordinary characters: -1.5 is one word.
            while (at < text.size() && !text.at(at).isSpace() && !symbolChars.contains(text.at(at)) &&
                   text.at(at) != QLatin1Char('\'') && text.at(at) != QLatin1Char('"'))
                ++at;
            tokens.append(Token{Token::Word, text.mid(start, at - start)});
        }
    }
    return true;
}

// The words of the query language, which a plain word in a condition cannot be.
bool isKeyword(const QString& word)
{
    // A keyword can still be used as a value when it is quoted, since readLiteral() asks this only
    // for plain words.
    static const QStringList keywords{
        QStringLiteral("ALERT"), QStringLiteral("ALL"),    QStringLiteral("AND"),       QStringLiteral("ASC"),
        QStringLiteral("BY"),    QStringLiteral("DESC"),   QStringLiteral("FIRST"),     QStringLiteral("FROM"),
        QStringLiteral("IN"),    QStringLiteral("LIKE"),   QStringLiteral("NOT"),       QStringLiteral("OR"),
        QStringLiteral("ORDER"), QStringLiteral("REMOTE"), QStringLiteral("SELECT"),    QStringLiteral("TIMERANGE"),
        QStringLiteral("WHERE")};
    return keywords.contains(word, Qt::CaseInsensitive);
}

// Recursive descent over the shared token list: readOr() calls readAnd(), which calls readUnary(),
// which reads a comparison or goes back to readOr() inside parentheses. That nesting gives the
// precedence NOT, AND, OR. A null node means failure and is handed up through each level.
class ConditionReader
{
public:
    // Keeps references only, so the tokens, the index and the error text must outlive the reader.
    ConditionReader(const QList<Token>& tokens, int& position, QString& error)
        : m_tokens(tokens), m_pos(position), m_error(error)
    {
    }

    // Chains group from the left, and AND binds tighter: a OR b AND c becomes a OR (b AND c).
    // Reading stops at the first token that does not continue the condition, and the caller has to
    // check whether that token is acceptable.
    NodePtr readOr()
    {
        NodePtr node = readAnd();
        while (node && isWord(QStringLiteral("OR"))) {
            ++m_pos;
            node = combine(SimAlertQuery::Node::Or, node, readAnd());
        }
        return node;
    }

    // Words that end a condition.
    static bool endsCondition(const Token& token)
    {
        // Inside a condition these words begin the next part of the query. parse() uses the same
        // test to tell a finished condition from leftover tokens.
        static const QStringList keywords{QStringLiteral("REMOTE"), QStringLiteral("WHERE"),
                                          QStringLiteral("TIMERANGE"), QStringLiteral("ORDER"),
                                          QStringLiteral("FIRST")};
        return token.kind == Token::End ||
               (token.kind == Token::Word && keywords.contains(token.text, Qt::CaseInsensitive));
    }

private:
    // Past the last token it returns the End token, so callers can look at kind and text without
    // checking the index first.
    const Token& peek() const
    {
        static const Token end;
        return m_pos < m_tokens.size() ? m_tokens.at(m_pos) : end;
    }
    bool isWord(const QString& word) const
    {
        return peek().kind == Token::Word && peek().text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const QString& symbol) const { return peek().kind == Token::Symbol && peek().text == symbol; }
    // Returns the null node so that callers can report and leave in one statement. An error text
    // already set is kept, so the innermost and most exact message survives while the failure
    // travels up.
    NodePtr fail(const QString& what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 expected at token %2 ('%3')").arg(what).arg(m_pos).arg(peek().text);
        return NodePtr();
    }
    static NodePtr combine(SimAlertQuery::Node::Kind kind, const NodePtr& left, const NodePtr& right)
    {
        // A missing child makes the whole node null, which is what lets evaluate() follow the
        // children without checks. Only Not may come without a right child.
        if (!left || (kind != SimAlertQuery::Node::Not && !right))
            return NodePtr();
        auto node = std::make_shared<SimAlertQuery::Node>();
        node->kind = kind;
        node->left = left;
        node->right = right;
        return node;
    }

    // Same pattern as readOr() one level down; the loop also ends when a part failed and the node
    // became null.
    NodePtr readAnd()
    {
        NodePtr node = readUnary();
        while (node && isWord(QStringLiteral("AND"))) {
            ++m_pos;
            node = combine(SimAlertQuery::Node::And, node, readUnary());
        }
        return node;
    }

    // NOT takes only the next unary part: NOT a AND b reads as (NOT a) AND b. To negate more, the
    // query needs parentheses. The recursion also permits NOT NOT a.
    NodePtr readUnary()
    {
        if (isWord(QStringLiteral("NOT"))) {
            ++m_pos;
            return combine(SimAlertQuery::Node::Not, readUnary(), NodePtr());
        }
        // Parentheses start again at the lowest precedence, so a whole OR chain may stand inside.
        if (isSymbol(QStringLiteral("("))) {
            ++m_pos;
            NodePtr inner = readOr();
            if (!inner)
                return inner;
            if (!isSymbol(QStringLiteral(")")))
                return fail(QStringLiteral("')'"));
            ++m_pos;
            return inner;
        }
        return readComparison();
    }

    // Moves the index only on success, so the message of a following fail() names the token that
    // did not fit.
    bool readLiteral(QVariant& value)
    {
        const Token& token = peek();
        if (token.kind == Token::Double || token.kind == Token::Single) {
            value = token.text;
        } else if (token.kind == Token::Word) {
            // The number test comes first, then TRUE and FALSE, then plain words. Quoted tokens
            // skip these tests and stay text, so "5" is stored as text and 5 as a double. Words
            // beginning with an underscore are refused, which keeps operand names such as _DP from
            // being taken as values.
            bool isNumber = false;
            const double number = token.text.toDouble(&isNumber);
            if (isNumber)
                value = number;
            else if (token.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                value = true;
            else if (token.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                value = false;
            else if (!isKeyword(token.text) && !token.text.startsWith(QLatin1Char('_')))
                value = token.text;
            else
                return false;
        } else {
            return false;
        }
        ++m_pos;
        return true;
    }

    // A number standing alone: 0 holds for no alert, any other for every one.
    NodePtr readConstant()
    {
        // Reached for each token that does not begin a comparison, which is why the error lists
        // the operands as well as a number.
        const Token& token = peek();
        bool isNumber = false;
        const double number = token.kind == Token::Word ? token.text.toDouble(&isNumber) : 0.0;
        if (!isNumber)
            return fail(QStringLiteral("_DP, _DPT, _SYS, _COMMENT, _ALIAS, an attribute or a number"));
        ++m_pos;
        // Without this check, 1 = 1 would be read as the constant 1 followed by leftover tokens;
        // here it fails at the "=" with a message that fits.
        if (!endsOperand(peek()))
            return fail(QStringLiteral("AND, OR or ')' after a constant"));
        auto node = std::make_shared<SimAlertQuery::Node>();
        node->kind = SimAlertQuery::Node::Constant;
        // Reduced to a boolean at once: 0 gives false, 2 or -1 gives true.
        node->literal = number != 0.0;
        return node;
    }

    // What may follow a whole comparison or constant.
    static bool endsOperand(const Token& token)
    {
        return endsCondition(token) || (token.kind == Token::Symbol && token.text == QLatin1String(")")) ||
               (token.kind == Token::Word && (token.text.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0 ||
                                              token.text.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0));
    }

    // The operand names are compared with their exact case, unlike the keywords: _dp is not an
    // operand and ends in the error of readConstant(). The operand is chosen first, then the token
    // after it decides the kind.
    NodePtr readComparison()
    {
        auto node = std::make_shared<SimAlertQuery::Node>();
        const Token& operand = peek();
        if (operand.kind == Token::Single) {
            node->operand = SimAlertQuery::Node::Attribute;
            // '_alert_hdl.._prior' is stored as _prior, the key under which an alert's attribute
            // map is searched.
            node->attribute = SimAlertQuery::attributeName(operand.text);
        } else if (operand.kind == Token::Word && operand.text == QLatin1String("_DP")) {
            node->operand = SimAlertQuery::Node::DpName;
        } else if (operand.kind == Token::Word && operand.text == QLatin1String("_DPT")) {
            node->operand = SimAlertQuery::Node::DpTypeName;
        } else if (operand.kind == Token::Word && operand.text == QLatin1String("_SYS")) {
            node->operand = SimAlertQuery::Node::SystemName;
        } else if (operand.kind == Token::Word && operand.text == QLatin1String("_COMMENT")) {
            node->operand = SimAlertQuery::Node::Comment;
        } else if (operand.kind == Token::Word && operand.text == QLatin1String("_ALIAS")) {
            node->operand = SimAlertQuery::Node::Alias;
        } else {
            return readConstant();
        }
        ++m_pos;
        if (isWord(QStringLiteral("LIKE"))) {
            ++m_pos;
            node->kind = SimAlertQuery::Node::Like;
            if (!readLiteral(node->literal))
                return fail(QStringLiteral("a pattern"));
        } else if (isWord(QStringLiteral("IN"))) {
            ++m_pos;
            node->kind = SimAlertQuery::Node::In;
            if (!isSymbol(QStringLiteral("(")))
                return fail(QStringLiteral("'('"));
            ++m_pos;
            // At least one value is needed: IN () fails because ")" is not a literal, and so does
            // a comma directly before the closing parenthesis.
            forever {
                QVariant item;
                if (!readLiteral(item))
                    return fail(QStringLiteral("a value"));
                node->list.append(item);
                if (!isSymbol(QStringLiteral(",")))
                    break;
                ++m_pos;
            }
            if (!isSymbol(QStringLiteral(")")))
                return fail(QStringLiteral("')'"));
            ++m_pos;
        } else if (peek().kind == Token::Symbol && peek().text != QLatin1String("(") &&
                   peek().text != QLatin1String(")") && peek().text != QLatin1String(",")) {
            // With parentheses and commas excluded, the symbols tokenize() can deliver here are
            // exactly the comparison operators, so the text needs no further check.
            node->kind = SimAlertQuery::Node::Compare;
            node->op = peek().text;
            ++m_pos;
            if (!readLiteral(node->literal))
                return fail(QStringLiteral("a value"));
        } else {
            return fail(QStringLiteral("LIKE, IN or a comparison"));
        }
        return node;
    }

    const QList<Token>& m_tokens;
    // The index of parse() itself; after a condition was read it stands on the first token that
    // does not belong to it.
    int& m_pos;
    QString& m_error;
};

// The values a comparison reads of an alert; it holds when it holds for one of them.
QVariantList operandValues(const SimAlertQuery::Node& node, const SimAlertQuery::Subject& subject)
{
    switch (node.operand) {
    case SimAlertQuery::Node::DpName:
        // The root element has only the data point name. For data point pump1 with element state
        // the values are pump1 and pump1.state, so both _DP = "pump1" and _DP LIKE "*.state" hold.
        if (subject.elementPath.isEmpty())
            return {subject.dpName};
        return {subject.dpName, subject.dpName + QLatin1Char('.') + subject.elementPath};
    case SimAlertQuery::Node::DpTypeName: return {subject.dpTypeName};
    case SimAlertQuery::Node::SystemName: return {subject.systemName};
    case SimAlertQuery::Node::Comment: return {subject.comment};
    case SimAlertQuery::Node::Alias: return {subject.alias};
    case SimAlertQuery::Node::Attribute: return {SimAlertQuery::attributeValue(node.attribute, subject.attributes)};
    }
    return QVariantList();
}

// A value read as a boolean: true, false, their texts in any case, or a number.
bool toBool(const QVariant& value, bool& result)
{
    if (value.type() == QVariant::Bool) {
        result = value.toBool();
        return true;
    }
    const QString text = value.toString();
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        result = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        return true;
    }
    // Any number other than 0 counts as true. A text that is neither a truth word nor a number
    // returns false, and the result then says nothing.
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    result = number != 0.0;
    return isNumber;
}

// Compares as booleans when one side is a boolean, as numbers when both sides can be read as
// numbers, and otherwise as texts with exact case. So the text "5.0" equals the number 5.
bool equalValues(const QVariant& a, const QVariant& b)
{
    // Must come before the text comparison: the boolean true becomes the text "true", which would
    // differ from a quoted "TRUE". A side that cannot be read as a boolean makes the values
    // unequal.
    if (a.type() == QVariant::Bool || b.type() == QVariant::Bool) {
        bool x = false;
        bool y = false;
        return toBool(a, x) && toBool(b, y) && x == y;
    }
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    return (aNumber && bNumber) ? x == y : a.toString() == b.toString();
}

// -1, 0 or 1 as a is less than, equal to or greater than b: as numbers when both are.
int compareValues(const QVariant& a, const QVariant& b)
{
    // Two times are ordered as times. When only one side is a time, the number and text rules
    // below apply.
    if (a.type() == QVariant::DateTime && b.type() == QVariant::DateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    bool aNumber = false;
    bool bNumber = false;
    // Texts that hold numbers count as numbers here too: "10" is greater than "9", while as texts
    // "10" would come first.
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x < y ? -1 : (x > y ? 1 : 0);
    // Text order follows the character codes and not a language's sorting rules, so "Z" comes
    // before "a".
    const int order = QString::compare(a.toString(), b.toString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Tests a single operand value; evaluate() calls it for each value in turn until one passes.
bool compareHolds(const SimAlertQuery::Node& node, const QVariant& value)
{
    switch (node.kind) {
    case SimAlertQuery::Node::Like:
        // The wildcard pattern must cover the whole text: pump* fits pump1 but not oldpump1. A
        // numeric literal is turned into text first.
        return QRegExp(node.literal.toString(), Qt::CaseSensitive, QRegExp::Wildcard).exactMatch(value.toString());
    case SimAlertQuery::Node::In:
        for (const QVariant& item : node.list) {
            if (equalValues(value, item))
                return true;
        }
        return false;
    default: break;
    }
    if (node.op == QLatin1String("=") || node.op == QLatin1String("=="))
        return equalValues(value, node.literal);
    if (node.op == QLatin1String("!=") || node.op == QLatin1String("<>"))
        return !equalValues(value, node.literal);
    const int order = compareValues(value, node.literal);
    if (node.op == QLatin1String("<"))
        return order < 0;
    if (node.op == QLatin1String("<="))
        return order <= 0;
    if (node.op == QLatin1String(">"))
        return order > 0;
    // The parser stores no operators besides those tested above and ">=", so this is the ">="
    // case.
    return order >= 0;
}

// Walks the tree from the top. And and Or skip the right side when the left one already decides.
bool evaluate(const SimAlertQuery::Node& node, const SimAlertQuery::Subject& subject)
{
    switch (node.kind) {
    case SimAlertQuery::Node::And: return evaluate(*node.left, subject) && evaluate(*node.right, subject);
    case SimAlertQuery::Node::Or: return evaluate(*node.left, subject) || evaluate(*node.right, subject);
    case SimAlertQuery::Node::Not: return !evaluate(*node.left, subject);
    case SimAlertQuery::Node::Constant: return node.literal.toBool();
    case SimAlertQuery::Node::Like:
    case SimAlertQuery::Node::In:
    case SimAlertQuery::Node::Compare: {
        // "Differs" holds when no value equals; every other comparison when one value passes.
        const bool differs =
            node.kind == SimAlertQuery::Node::Compare && (node.op == QLatin1String("!=") || node.op == QLatin1String("<>"));
        // With _DP != "pump1" and the values pump1 and pump1.state, the first value equals the
        // literal and the result is false at once. Testing each value for "not equal" instead
        // would let pump1.state pass. With "=" the first value that fits returns true, and after
        // the loop the result is false.
        for (const QVariant& value : operandValues(node, subject)) {
            if (differs ? equalValues(value, node.literal) : compareHolds(node, value))
                return !differs;
        }
        return differs;
    }
    }
    return false;
}

// Expects the index on the opening parenthesis and leaves it behind the closing one. Mode and
// bonus must be whole numbers but are not kept. The two times are handed out only when the entire
// group was read.
bool readTimeRange(const QList<Token>& tokens, int& pos, QDateTime& startTime, QDateTime& endTime, QString& error)
{
    // ("<start>", "<end>", <mode>, <bonus>)
    static const QString format = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
    // A null text accepts a token of the right kind whatever it contains.
    const auto tokenIs = [&tokens, &pos](Token::Kind kind, const QString& text) {
        return pos < tokens.size() && tokens.at(pos).kind == kind && (text.isNull() || tokens.at(pos).text == text);
    };
    const int start = pos;
    QDateTime times[2];
    bool ok = tokenIs(Token::Symbol, QStringLiteral("("));
    // Each round steps onto a value, checks it, then steps onto the separator after it. With the
    // "(" at token n the values stand at n+1, n+3, n+5 and n+7, and the loop ends on the ")" at
    // n+8.
    for (int part = 0; ok && part < 4; ++part) {
        ++pos;
        if (part < 2) {
            ok = tokenIs(Token::Double, QString());
            if (ok) {
                // The text must fit the format down to the milliseconds, or the time is invalid
                // and the group is refused.
                times[part] = QDateTime::fromString(tokens.at(pos).text, format);
                ok = times[part].isValid();
            }
        } else {
            bool isNumber = false;
            // toInt() is called only to set the flag; the comma expression drops the number and
            // yields the flag.
            ok = tokenIs(Token::Word, QString()) && (tokens.at(pos).text.toInt(&isNumber), isNumber);
        }
        ++pos;
        ok = ok && tokenIs(Token::Symbol, part < 3 ? QStringLiteral(",") : QStringLiteral(")"));
    }
    // The index may have moved on by now, so the message uses the remembered start of the group.
    if (!ok) {
        error = QStringLiteral("TIMERANGE(\"<start>\", \"<end>\", <mode>, <bonus>) expected at token %1").arg(start);
        return false;
    }
    ++pos;
    startTime = times[0];
    endTime = times[1];
    return true;
}

// Expects the index on BY and leaves it on the first token after the last key. The selected
// attributes are needed to resolve keys given as column numbers.
bool readOrder(const QList<Token>& tokens, int& pos, const QStringList& attributes,
               QList<SimAlertQuery::OrderKey>& keys, QString& error)
{
    const auto isWord = [&tokens, &pos](const QString& word) {
        return pos < tokens.size() && tokens.at(pos).kind == Token::Word &&
               tokens.at(pos).text.compare(word, Qt::CaseInsensitive) == 0;
    };
    if (!isWord(QStringLiteral("BY"))) {
        error = QStringLiteral("BY expected after ORDER at token %1").arg(pos);
        return false;
    }
    // The step at the top of the loop passes BY in the first round and the comma in later ones.
    forever {
        ++pos;
        SimAlertQuery::OrderKey key;
        bool isNumber = false;
        const int column = pos < tokens.size() && tokens.at(pos).kind == Token::Word ? tokens.at(pos).text.toInt(&isNumber)
                                                                                      : -1;
        if (isNumber && column >= 0 && column <= attributes.size()) {
            // Column numbers count from 1 because 0 stands for the alert time, which is stored as
            // an empty attribute name. With two selected attributes, 2 takes the entry at index 1
            // and 3 is refused.
            key.attribute = column == 0 ? QString() : SimAlertQuery::attributeName(attributes.at(column - 1));
        } else if (pos < tokens.size() && tokens.at(pos).kind == Token::Single) {
            key.attribute = SimAlertQuery::attributeName(tokens.at(pos).text);
        } else {
            error = QStringLiteral("sort key expected at token %1").arg(pos);
            return false;
        }
        ++pos;
        if (isWord(QStringLiteral("DESC")) || isWord(QStringLiteral("ASC"))) {
            // ASC needs no action beyond being skipped, since keys are ascending by default.
            key.descending = isWord(QStringLiteral("DESC"));
            ++pos;
        }
        keys.append(key);
        if (pos >= tokens.size() || tokens.at(pos).kind != Token::Symbol || tokens.at(pos).text != QLatin1String(","))
            return true;
    }
}

// The platform types of the alert attributes.
VariableType attributeType(const QString& name)
{
    // A change here reaches conditions, sorting and table cells alike, as all of them convert
    // through attributeVariable().
    static const QHash<QString, VariableType> types{
        {QStringLiteral("_abbr"), LANGTEXT_VAR},        {QStringLiteral("_ack_type"), INTEGER_VAR},
        {QStringLiteral("_ack_state"), INTEGER_VAR},    {QStringLiteral("_ack_time"), TIME_VAR},
        {QStringLiteral("_ackable"), BIT_VAR},          {QStringLiteral("_add_value_1"), ANYTYPE_VAR},
        {QStringLiteral("_add_value_2"), ANYTYPE_VAR},  {QStringLiteral("_add_value_3"), ANYTYPE_VAR},
        {QStringLiteral("_add_value_4"), ANYTYPE_VAR},  {QStringLiteral("_alert_color"), TEXT_VAR},
        {QStringLiteral("_alert_font_style"), TEXT_VAR}, {QStringLiteral("_alert_fore_color"), TEXT_VAR},
        {QStringLiteral("_alert_id"), TEXT_VAR},        {QStringLiteral("_comment"), TEXT_VAR},
        {QStringLiteral("_dest"), INTEGER_VAR},         {QStringLiteral("_direction"), BIT_VAR},
        {QStringLiteral("_filtered"), BIT_VAR},         {QStringLiteral("_force_filtered"), BIT_VAR},
        {QStringLiteral("_multi_instance"), BIT_VAR},   {QStringLiteral("_obsolete"), BIT_VAR},
        {QStringLiteral("_partner"), TIME_VAR},         {QStringLiteral("_partn_idx"), INTEGER_VAR},
        {QStringLiteral("_prior"), CHAR_VAR},           {QStringLiteral("_sum"), BIT_VAR},
        {QStringLiteral("_text"), LANGTEXT_VAR},        {QStringLiteral("_value"), ANYTYPE_VAR},
        {QStringLiteral("_visible"), BIT_VAR},          {QStringLiteral("_oldest_ack"), BIT_VAR},
        {QStringLiteral("_ack_oblig"), BIT_VAR},        {QStringLiteral("_panel"), TEXT_VAR},
        {QStringLiteral("_panel_param"), DYNTEXT_VAR},
    };
    // An unlisted attribute is not an error: it is treated as any-type.
    return types.value(name, ANYTYPE_VAR);
}

// Appends and hands the item over; an item the list refuses is deleted.
void appendTo(DynVar& list, Variable* item)
{
    if (!list.append(item))
        delete item;
}
}

// Starts by resetting the object, so one query object can read several texts. After a failure it
// keeps the parts read up to then and must not be used for matching.
bool SimAlertQuery::parse(const QString& text, QString& error)
{
    *this = SimAlertQuery();
    m_text = text;
    QList<Token> tokens;
    if (!tokenize(text, tokens, error))
        return false;
    int pos = 0;
    auto isWord = [&tokens, &pos](const QString& word) {
        return pos < tokens.size() && tokens.at(pos).kind == Token::Word &&
               tokens.at(pos).text.compare(word, Qt::CaseInsensitive) == 0;
    };
    auto isKind = [&tokens, &pos](Token::Kind kind) { return pos < tokens.size() && tokens.at(pos).kind == kind; };

    // The comma expression moves the index onto the word after SELECT, and only once SELECT itself
    // was found.
    if (!isWord(QStringLiteral("SELECT")) || (++pos, !isWord(QStringLiteral("ALERT")))) {
        error = QStringLiteral("the query does not begin with SELECT ALERT");
        return false;
    }
    ++pos;
    forever {
        if (!isKind(Token::Single)) {
            error = QStringLiteral("attribute expected at token %1").arg(pos);
            return false;
        }
        m_attributes.append(tokens.at(pos++).text);
        if (!isKind(Token::Symbol) || tokens.at(pos).text != QLatin1String(","))
            break;
        ++pos;
    }
    if (!isWord(QStringLiteral("FROM")) || (++pos, !isKind(Token::Single))) {
        error = QStringLiteral("FROM '<pattern>' expected at token %1").arg(pos);
        return false;
    }
    m_fromPattern = tokens.at(pos++).text;
    // These flags make a second WHERE or ORDER miss its branch in the loop and end as an
    // unexpected token.
    bool whereRead = false;
    bool orderRead = false;
    // Each branch also asks whether its part was read before, by a flag or by a field that still
    // has its initial value. A repeated part therefore falls through to the last branch and is
    // reported there.
    while (pos < tokens.size()) {
        if (isWord(QStringLiteral("REMOTE")) && m_scope == OwnSystem) {
            ++pos;
            if (isWord(QStringLiteral("ALL"))) {
                m_scope = AllSystems;
            } else if (isKind(Token::Single)) {
                m_scope = NamedSystem;
                m_remoteSystem = tokens.at(pos).text;
            } else {
                error = QStringLiteral("system expected after REMOTE at token %1").arg(pos);
                return false;
            }
            ++pos;
        } else if (isWord(QStringLiteral("WHERE")) && !whereRead) {
            ++pos;
            whereRead = true;
            // The reader moves pos directly, so the loop continues right behind the condition.
            ConditionReader reader(tokens, pos, error);
            m_where = reader.readOr();
            if (!m_where)
                return false;
            // The reader simply stops at what it cannot use. This catches a surplus ")" or two
            // comparisons without AND or OR between them.
            if (pos < tokens.size() && !ConditionReader::endsCondition(tokens.at(pos))) {
                error = QStringLiteral("unexpected '%1' in the condition at token %2").arg(tokens.at(pos).text).arg(pos);
                return false;
            }
        } else if (isWord(QStringLiteral("TIMERANGE")) && !m_timeStart.isValid()) {
            // The prefix increment yields pos itself, so the function starts behind the keyword
            // and moves this same index.
            if (!readTimeRange(tokens, ++pos, m_timeStart, m_timeEnd, error))
                return false;
        } else if (isWord(QStringLiteral("ORDER")) && !orderRead) {
            orderRead = true;
            // The attribute list is complete at this point because the SELECT part is read before
            // the loop, so column numbers can be checked against it.
            if (!readOrder(tokens, ++pos, m_attributes, m_order, error))
                return false;
        } else if (isWord(QStringLiteral("FIRST")) && m_first < 0) {
            ++pos;
            bool isNumber = false;
            // The flag stays false when the token is missing or not a word. FIRST 0 is accepted
            // and gives an empty result; negative counts are refused.
            m_first = isKind(Token::Word) ? tokens.at(pos).text.toInt(&isNumber) : -1;
            if (!isNumber || m_first < 0) {
                error = QStringLiteral("count expected after FIRST at token %1").arg(pos);
                return false;
            }
            ++pos;
        } else {
            error = QStringLiteral("unexpected '%1' at token %2").arg(tokens.at(pos).text).arg(pos);
            return false;
        }
    }
    return true;
}

// REMOTE is not looked at here: the caller has to choose the systems with scope() and
// remoteSystem().
bool SimAlertQuery::matches(const Subject& subject) const
{
    QString element = subject.dpName;
    if (!subject.elementPath.isEmpty())
        element += QLatin1Char('.') + subject.elementPath;
    // The system name joins the comparison only when the pattern has a colon. For System1, pump1
    // and state, the pattern pump* is tested against pump1.state, and System1:pump* against
    // System1:pump1.state.
    if (m_fromPattern.contains(QLatin1Char(':')))
        element = subject.systemName + QLatin1Char(':') + element;
    if (!QRegExp(m_fromPattern, Qt::CaseSensitive, QRegExp::Wildcard).exactMatch(element))
        return false;
    // An alert exactly at the start or the end passes. If the start lies after the end, no alert
    // does.
    if (m_timeStart.isValid() && (subject.time < m_timeStart || m_timeEnd < subject.time))
        return false;
    return !m_where || evaluate(*m_where, subject);
}

// Works on a copy and sorts before it cuts, so FIRST counts in the requested order. Without ORDER
// BY the incoming order stays.
QList<SimAlertQuery::Row> SimAlertQuery::arrange(const QList<Row>& rows) const
{
    QList<Row> result = rows;
    if (!m_order.isEmpty()) {
        // A stable sort is required: rows equal in each key must keep their incoming order of
        // time, element and index, also under DESC.
        std::stable_sort(result.begin(), result.end(), [this](const Row& a, const Row& b) {
            for (const OrderKey& key : m_order) {
                int order = 0;
                if (key.attribute.isEmpty()) {
                    // Seconds and nanoseconds become one 64-bit number of nanoseconds: 5 s and 20
                    // ns give 5000000020.
                    const qint64 x = a.time.getSeconds() * 1000000000LL + a.time.getNanoSeconds();
                    const qint64 y = b.time.getSeconds() * 1000000000LL + b.time.getNanoSeconds();
                    order = x < y ? -1 : (x > y ? 1 : 0);
                } else {
                    order = compareValues(attributeValue(key.attribute, a.attributes),
                                          attributeValue(key.attribute, b.attributes));
                }
                // The first key that tells the rows apart decides. DESC tests for greater instead
                // of negating the result, so equal rows are never "before" each other, which the
                // sort relies on.
                if (order != 0)
                    return key.descending ? order > 0 : order < 0;
            }
            return false;
        });
    }
    if (m_first >= 0 && result.size() > m_first)
        result = result.mid(0, m_first);
    return result;
}

DynVar* SimAlertQuery::buildTable(const QList<Row>& rows) const
{
    // A list of lists: the header and each row become one entry. A query with two attributes gives
    // four columns.
    DynVar* table = new DynVar(DYNANYTYPE_VAR);
    // The first column has an empty title, the second is _time. The attributes follow as the query
    // wrote them, with their config part.
    DynVar* header = new DynVar(ANYTYPE_VAR);
    for (const QString& name : QStringList{QString(), QStringLiteral("_time")} + m_attributes)
        appendTo(*header, new AnyTypeVar(new TextVar(CharString(name.toUtf8().constData()))));
    // The inner list is filled before it is handed over, because appendTo() may delete it and it
    // must not be touched afterwards.
    appendTo(*table, header);
    for (const Row& row : rows) {
        DynVar* line = new DynVar(ANYTYPE_VAR);
        appendTo(*line, new AnyTypeVar(new TextVar(CharString(row.configName.toUtf8().constData()))));
        // The row is only borrowed, so the table gets a copy of its own, made by clone() to keep
        // the concrete time type.
        appendTo(*line, new AnyTypeVar(row.time.clone()));
        for (const QString& attribute : m_attributes)
            appendTo(*line, new AnyTypeVar(attributeVariable(attributeName(attribute), row.attributes)));
        appendTo(*table, line);
    }
    return table;
}

// Cuts behind the last dot: in "_alert_hdl.._prior" that is position 11, so mid(12) gives
// "_prior". A name without a dot comes back unchanged, so applying this twice does no harm.
QString SimAlertQuery::attributeName(const QString& queryAttribute)
{
    const int dot = queryAttribute.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? queryAttribute : queryAttribute.mid(dot + 1);
}

Variable* SimAlertQuery::attributeVariable(const QString& name, const QVariantMap& values)
{
    const VariableType type = attributeType(name);
    // Any-type attributes have no fixed type to convert to, so the value is passed on without one.
    if (type == ANYTYPE_VAR)
        return SimValues::anyFromVariant(values.value(name));
    return SimValues::fromVariant(values.value(name), type);
}

// Takes the detour through a platform variable so that conditions and sorting see the value in the
// attribute's type, as the table shows it. The temporary variable belongs to this method and is
// freed on return.
QVariant SimAlertQuery::attributeValue(const QString& name, const QVariantMap& values)
{
    const std::unique_ptr<Variable> value(attributeVariable(name, values));
    return SimValues::toVariant(value.get());
}
