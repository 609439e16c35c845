/*
 * Holds the configurable wildcard characters and translates patterns written with them into the
 * standard "*" and "?" syntax. The two characters are read from JSON, each checked to be a single
 * character and then compared with each other, since one character can't serve both purposes.
 * processPattern does the translation, escaping standard characters that have lost their special
 * meaning, and uses findClosingBracket to copy bracket expressions whole. readPattern works on the
 * standard syntax only and splits such a pattern into typed pieces, so text in configured
 * characters has to be translated first.
 */
#include "WildcardConfig.h"

#include "MsgLoggingMessage.h"

#include <QMap>

const QChar WildcardConfig::m_normalMatchZeroOrMore = QLatin1Char('*');
const QChar WildcardConfig::m_normalMatchSingle = QLatin1Char('?');

namespace {
// Unlike the two wildcard characters, the brackets and the backslash can't be configured.
const QChar openingBracket = QLatin1Char('[');
const QChar closingBracket = QLatin1Char(']');
const QChar escapeChar = QLatin1Char('\\');
} // namespace

bool WildcardConfig::holdsStandardSyntax(const QString& text)
{
    for (const QChar character : text) {
        if (character == m_normalMatchZeroOrMore || character == m_normalMatchSingle ||
            character == openingBracket || character == closingBracket || character == escapeChar)
            return true;
    }
    return false;
}

// Cuts a standard pattern into pieces from left to right; each ordinary character becomes a
// literal piece of its own. For "a\*?" the result is the literals "a" and "*", then a OneChar
// piece.
QVector<WildcardConfig::PatternPiece> WildcardConfig::readPattern(const QString& pattern)
{
    QVector<PatternPiece> pieces;
    const auto literal = [&pieces](QChar c) { pieces.append(PatternPiece{PatternPiece::Literal, QString(c)}); };
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // At the end of the pattern this is a null character, which equals none of the special
        // ones, so a trailing backslash is taken as a literal.
        const QChar next = i + 1 < pattern.size() ? pattern.at(i + 1) : QChar();
        if (c == escapeChar) {
            if (next == m_normalMatchZeroOrMore || next == m_normalMatchSingle || next == openingBracket ||
                next == closingBracket)
                literal(pattern.at(++i));
            else
                literal(c);
        } else if (c == m_normalMatchZeroOrMore) {
            pieces.append(PatternPiece{PatternPiece::AnyChars, QString()});
        } else if (c == m_normalMatchSingle) {
            pieces.append(PatternPiece{PatternPiece::OneChar, QString()});
        } else if (c == openingBracket) {
            // A "^" right after the bracket and a "]" in first place belong to the set, so the
            // search for the end starts behind them. In "[^]a]x" the search begins at index 3 and
            // finds the end at 4; the piece is "[^]a]" and "x" follows as a literal.
            int member = i + 1;
            if (member < pattern.size() && pattern.at(member) == QLatin1Char('^'))
                ++member;
            if (member < pattern.size() && pattern.at(member) == closingBracket)
                ++member;
            const int close = pattern.indexOf(closingBracket, member);
            // Without a closing bracket the "[" is a literal, and the characters after it are read
            // as usual.
            if (close < 0) {
                literal(c);
            } else {
                pieces.append(PatternPiece{PatternPiece::BracketExpression, pattern.mid(i, close - i + 1)});
                i = close;
            }
        } else {
            literal(c);
        }
    }
    return pieces;
}

WildcardConfig::WildcardConfig(const MsgLoggingProducer* producer)
    : JsonParser(producer)
{
    setDefaults();
}

// Shared by the constructor and reset, so a new option needs its default only here.
void WildcardConfig::setDefaults()
{
    m_matchZeroOrMoreChars = m_normalMatchZeroOrMore;
    m_matchSingleChar = m_normalMatchSingle;
    m_alwaysShowNonEmpty = false;
}

void WildcardConfig::reset()
{
    JsonParser::reset();
    setDefaults();
}

bool WildcardConfig::parse(const QStringList& path, const QJsonValue& value)
{
    using Parser = bool (WildcardConfig::*)(const QStringList&, const QJsonValue&);
    static const QMap<QString, Parser> valueParsers = {
        {QStringLiteral("alwaysShowNonEmpty"), &WildcardConfig::parseAlwaysShowNonEmpty},
        {QStringLiteral("matchSingleChar"), &WildcardConfig::parseMatchSingleChar},
        {QStringLiteral("matchZeroOrMoreChars"), &WildcardConfig::parseMatchZeroOrMoreChars},
    };
    m_valid = parseJsonValue(this, path, value, valueParsers);
    return m_valid;
}

bool WildcardConfig::parseMatchZeroOrMoreChars(const QStringList& path, const QJsonValue& value)
{
    return parseSingleCharString(path, value, m_matchZeroOrMoreChars);
}

bool WildcardConfig::parseMatchSingleChar(const QStringList& path, const QJsonValue& value)
{
    return parseSingleCharString(path, value, m_matchSingleChar);
}

bool WildcardConfig::parseSingleCharString(const QStringList& path, const QJsonValue& value, QChar& target)
{
    QString text;
    if (!jsonValueToNative(path, value, text)) {
        return false;
    }
    // The size counts UTF-16 units, so a character outside the Basic Multilingual Plane, such as
    // most emoji, has size 2 and is refused. The target is written only after this check and keeps
    // its value on failure.
    if (text.size() != 1) {
        m_errorText = QStringLiteral("the value '%1' must be exactly one character for %2")
                          .arg(text, jsonHierarchyToString(path));
        return false;
    }
    target = text.at(0);
    return true;
}

bool WildcardConfig::parseAlwaysShowNonEmpty(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_alwaysShowNonEmpty);
}

// The comparison needs both characters, so it can't be made in the parser of either key. Setting
// only matchSingleChar to "*" is an error too, as the other character is "*" by default.
bool WildcardConfig::validateAfterParsing(const QStringList& path)
{
    Q_UNUSED(path)
    if (m_matchZeroOrMoreChars == m_matchSingleChar) {
        m_errorText = QStringLiteral("wildcard chars matching 'zero or more chars' and 'single char' must be "
                                     "different, but they are the same '%1'")
                          .arg(m_matchZeroOrMoreChars);
        m_error = true;
    }
    return m_errorText.isEmpty();
}

bool WildcardConfig::operator==(const WildcardConfig& other) const
{
    return m_matchZeroOrMoreChars == other.m_matchZeroOrMoreChars && m_matchSingleChar == other.m_matchSingleChar
        && m_alwaysShowNonEmpty == other.m_alwaysShowNonEmpty;
}

QString WildcardConfig::processPattern(const QString& pattern) const
{
    // A standard character needs escaping only if its role has moved to another character. If
    // neither has moved, the pattern is taken over as it is, without the scan for escapes and
    // brackets.
    const bool zeroOrMoreMoved = m_matchZeroOrMoreChars != m_normalMatchZeroOrMore;
    const bool singleMoved = m_matchSingleChar != m_normalMatchSingle;

    QString result;
    if (!zeroOrMoreMoved && !singleMoved) {
        result = pattern;
    } else {
        bool escaped = false;
        for (int i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern.at(i);
            if (escaped) {
                // An escaped configured character stands for itself: the
                // backslash appended before is replaced by the character.
                if ((zeroOrMoreMoved && c == m_matchZeroOrMoreChars) || (singleMoved && c == m_matchSingleChar)) {
                    result[result.size() - 1] = c;
                } else {
                    // Other escaped characters keep their backslash, so "\*" stays a literal star
                    // in the result, and the bracket in "\[" doesn't start a bracket expression.
                    result.append(c);
                }
                escaped = false;
            } else if (c == escapeChar) {
                result.append(c);
                escaped = true;
            } else if (c == openingBracket) {
                // A bracket expression is copied unchanged; an opening bracket
                // that is never closed is dropped.
                const int k = findClosingBracket(pattern, i, closingBracket, escapeChar);
                if (k > i) {
                    result.append(pattern.midRef(i, k - i + 1));
                    i = k;
                }
            } else if (zeroOrMoreMoved && c == m_normalMatchZeroOrMore) {
                // The standard star has no special meaning once another character has taken its
                // role, so it is escaped to keep QRegExp from reading it as a wildcard. With "%"
                // and "_" configured, "a%_*" becomes "a*?\*".
                result.append(escapeChar).append(c);
            } else if (singleMoved && c == m_normalMatchSingle) {
                result.append(escapeChar).append(c);
            } else if (zeroOrMoreMoved && c == m_matchZeroOrMoreChars) {
                result.append(m_normalMatchZeroOrMore);
            } else if (singleMoved && c == m_matchSingleChar) {
                result.append(m_normalMatchSingle);
            } else {
                result.append(c);
            }
        }
    }

    // A pattern that is just the match-all star is returned as an empty string, for which addToken
    // adds no pattern. With "%" configured, "%" becomes "*" and then empty; a longer pattern such
    // as "**" is kept.
    if (result.size() == 1 && result.at(0) == m_normalMatchZeroOrMore) {
        result.clear();
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "token '" << pattern << "' is converted to pattern '" << result << "'";
    return result;
}

int WildcardConfig::findClosingBracket(const QString& text, int start, const QChar& closing,
                                       const QChar& escape) const
{
    // The bracket expression ends at the first closing character after the
    // opening one that is not preceded by the escape character, so that the
    // text after it is translated as usual.
    int k = text.indexOf(closing, start + 1);
    // In "[a\]b]" the bracket at index 3 follows a backslash and is passed over, so 5 is returned.
    // If no bracket is left, indexOf gives -1, which ends the loop and tells the caller that the
    // expression is not closed.
    while (k > start) {
        if (text.at(k - 1) != escape) {
            return k;
        }
        k = text.indexOf(closing, k + 1);
    }
    return k;
}
