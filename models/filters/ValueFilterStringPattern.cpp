/*
 * Turns one filter text into wildcard rules, one for each usable pattern. The text is split at
 * unescaped separators by getStringPatterns, each piece is trimmed and translated to the standard
 * wildcard characters by addToken, and getReadPatterns keeps those that QRegExp accepts.
 * setFilterText drives this chain and stores the rules, while m_filterText keeps the text as
 * entered, which is what is written to JSON and compared. Since the rules depend on both the text
 * and the match-case flag, a change of either runs the chain again.
 */
#include "ValueFilterStringPattern.h"

#include "FilterRulePattern.h"
#include "MsgLoggingMessage.h"

ValueFilterStringPattern::ValueFilterStringPattern(const WildcardConfig& config, const QString& valueId,
                                                   Constants::ValueSource source, bool matchCase)
    : ValueFilter(config, valueId, source, matchCase)
{
}

QString ValueFilterStringPattern::jsonTypeName()
{
    static const QString name = QStringLiteral("pattern");
    return name;
}

QString ValueFilterStringPattern::getJsonTypeName() const
{
    return jsonTypeName();
}

const QVector<QChar>& ValueFilterStringPattern::getSeparatorChars() const
{
    static const QVector<QChar> separators = {QLatin1Char(';'), QLatin1Char(',')};
    return separators;
}

// Splits the text in one pass. For "a\,b;c" the piece is "a\" when the comma comes, so the comma
// replaces the backslash and the piece grows to "a,b"; the semicolon then ends it, and the result
// is "a,b" and "c".
QVector<QString> ValueFilterStringPattern::getStringPatterns() const
{
    const QVector<QChar>& separators = getSeparatorChars();
    const QChar escape = QLatin1Char('\\');
    QVector<QString> patterns;
    QString piece;
    for (const QChar c : m_filterText) {
        if (separators.contains(c)) {
            if (piece.endsWith(escape)) {
                // An escaped separator is an ordinary character of the pattern.
                piece[piece.size() - 1] = c;
            } else {
                addToken(piece, patterns);
                piece.clear();
            }
        } else {
            // A backslash in front of anything but a separator stays in the piece, where
            // processPattern interprets it.
            piece.append(c);
        }
    }
    // The last piece has no separator behind it, so it must be added after the loop.
    addToken(piece, patterns);
    return patterns;
}

// The result tells whether the token held any text, not whether a pattern was added: a token that
// processPattern turns into an empty pattern returns true and leaves the list as it was. Blank
// tokens, as between the separators in "a; ;b", are skipped.
bool ValueFilterStringPattern::addToken(const QString& token, QVector<QString>& patterns) const
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    const QString pattern = m_wildcardConfig.processPattern(trimmed);
    if (!pattern.isEmpty()) {
        patterns.append(pattern);
    }
    return true;
}

QVector<QString> ValueFilterStringPattern::getReadPatterns() const
{
    const Qt::CaseSensitivity cs = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QVector<QString> patterns;
    for (const QString& pattern : getStringPatterns()) {
        // WildcardUnix lets a backslash escape a wildcard character, which the output of
        // processPattern relies on; setFilterText must compile with the same syntax for this check
        // to hold.
        if (QRegExp(pattern, cs, QRegExp::WildcardUnix).isValid())
            patterns.append(pattern);
    }
    return patterns;
}

bool ValueFilterStringPattern::setFilterText(const QString& text)
{
    reset();
    m_filterText = text;
    const Qt::CaseSensitivity cs = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& pattern : getReadPatterns()) {
        const QRegExp expression(pattern, cs, QRegExp::WildcardUnix);
        m_includeRules.append(QSharedPointer<FilterRule>(new FilterRulePattern(this, expression)));
    }
    // False means that no piece of the text gave a rule; one usable pattern is enough for true,
    // even if others were dropped.
    return !m_includeRules.isEmpty();
}

bool ValueFilterStringPattern::parse(const QStringList& path, const QJsonValue& value)
{
    // The result is kept in the valid flag, as every configured object does.
    QString text;
    m_valid = jsonValueToNative(path, value, text);
    if (m_valid && !setFilterText(text)) {
        m_errorText = QStringLiteral("empty/invalid filter pattern for %1").arg(jsonHierarchyToString(path));
        m_valid = false;
    }
    return m_valid;
}

QJsonValue ValueFilterStringPattern::filterToJson(const QStringList& path)
{
    // Only a text that gave at least one rule is written: a text whose
    // patterns all fail to compile could not be read back.
    if (m_includeRules.isEmpty()) {
        m_errorText = QStringLiteral("ValueFilterStringPattern: attempt of writing to JSON empty/invalid pattern at %1")
                          .arg(jsonHierarchyToString(path));
        return QJsonValue();
    }
    return QJsonValue(m_filterText);
}

void ValueFilterStringPattern::setMatchCase(bool matchCase)
{
    if (matchCase == m_matchCase) {
        return;
    }
    m_matchCase = matchCase;
    // A QRegExp gets its case sensitivity when it is built, so the rules are made anew. The
    // argument is the member itself, which works because the reset in setFilterText leaves
    // m_filterText alone; an override that cleared it would lose the text here.
    setFilterText(m_filterText);
}

bool ValueFilterStringPattern::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterStringPattern* otherSpFilter = dynamic_cast<const ValueFilterStringPattern*>(other);
    if (otherSpFilter == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "ValueFilterStringPattern::isEqual(): otherSpFilter is null";
        return false;
    }
    return m_matchCase == otherSpFilter->m_matchCase && m_filterText == otherSpFilter->m_filterText;
}

QString ValueFilterStringPattern::toString() const
{
    return QStringLiteral("%1 for '%2' of source %3: filter text '%4'")
        .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source), m_filterText);
}
