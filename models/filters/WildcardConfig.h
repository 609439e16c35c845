#ifndef WILDCARDCONFIG_H
#define WILDCARDCONFIG_H

#include "JsonParser.h"

#include <QChar>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

// The two characters that filter patterns use as wildcards (any run of
// characters, exactly one character) and the flag of the pattern editors.
// Read from the key "wildcards" of the basic configuration; copied into every
// filter, factory, rule set and quick filter.
class WildcardConfig : public JsonParser
{
public:
    explicit WildcardConfig(const MsgLoggingProducer* producer);

    void reset() override;

    bool parse(const QStringList& path, const QJsonValue& value);
    bool parseMatchZeroOrMoreChars(const QStringList& path, const QJsonValue& value);
    bool parseMatchSingleChar(const QStringList& path, const QJsonValue& value);
    bool parseSingleCharString(const QStringList& path, const QJsonValue& value, QChar& target);
    bool parseAlwaysShowNonEmpty(const QStringList& path, const QJsonValue& value);

    bool validateAfterParsing(const QStringList& path) override;

    bool operator==(const WildcardConfig& other) const;

    // The pattern rewritten from the configured characters into the standard
    // wildcard syntax ("*", "?", "[...]", "\" as escape character).
    QString processPattern(const QString& pattern) const;

    // The position of the first unescaped closing character after start, or a
    // value not greater than start when the bracket expression is not closed.
    int findClosingBracket(const QString& text, int start, const QChar& closing, const QChar& escape) const;

    // Whether the text holds a character of the standard wildcard syntax ("*", "?",
    // "[", "]" or the escape character "\"); a text without one matches only itself.
    static bool holdsStandardSyntax(const QString& text);

    // One piece of a pattern in the standard wildcard syntax.
    struct PatternPiece
    {
        enum Kind
        {
            // A character that stands for itself.
            Literal,
            // Any run of characters ("*").
            AnyChars,
            // Exactly one character ("?").
            OneChar,
            // One character of a set ("[...]").
            BracketExpression
        };
        Kind kind;
        // Of a literal its character; of a bracket expression its whole text,
        // brackets included.
        QString text;
    };

    // The pieces of a pattern in the standard wildcard syntax, read as the
    // filters' matching (QRegExp::WildcardUnix) reads it, so that whoever
    // translates a pattern for another matcher reads the same:
    // - "\" right before "*", "?", "[" or "]" makes that character a literal and
    //   stands for nothing itself; every other "\" stands for itself;
    // - "[" opens a bracket expression: a "^" right after it negates the set, a "]"
    //   right after the "[" or that "^" is one of the set, and the next "]" closes
    //   it; every character inside stands for itself, "\" included.
    // The filters' matching cannot read a pattern at all that holds a bracket
    // expression that is not closed, or a "]" outside one; such brackets are
    // literals here.
    static QVector<PatternPiece> readPattern(const QString& pattern);

    QChar getMatchZeroOrMoreChars() const { return m_matchZeroOrMoreChars; }
    QChar getMatchSingleChar() const { return m_matchSingleChar; }
    bool isAlwaysShowNonEmpty() const { return m_alwaysShowNonEmpty; }

    static const QChar m_normalMatchZeroOrMore;
    static const QChar m_normalMatchSingle;

private:
    void setDefaults();

    QChar m_matchZeroOrMoreChars;
    QChar m_matchSingleChar;
    bool m_alwaysShowNonEmpty;
};

#endif // WILDCARDCONFIG_H
