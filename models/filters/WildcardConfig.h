#ifndef WILDCARDCONFIG_H
#define WILDCARDCONFIG_H

#include "JsonParser.h"

#include <QChar>
#include <QJsonValue>
#include <QString>
#include <QStringList>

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
