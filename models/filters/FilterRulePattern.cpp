/*
 * Tests the text of a value against an expression, by plain text comparison where the constructor
 * finds that this gives the same answer. The constructor sorts the expression once, and match then
 * follows the stored kind on each call.
 */
#include "FilterRulePattern.h"

#include "WildcardConfig.h"

FilterRulePattern::FilterRulePattern(const MsgLoggingProducer* parent, const QRegExp& expression)
    : FilterRule(parent)
    , m_expression(expression)
{
    // A return before the end of the constructor leaves m_plainMatch at NotPlain, so match runs
    // the expression itself.
    const QRegExp::PatternSyntax syntax = expression.patternSyntax();
    if ((syntax != QRegExp::Wildcard && syntax != QRegExp::WildcardUnix) ||
        expression.caseSensitivity() != Qt::CaseSensitive || !expression.isValid())
        return;
    QString text = expression.pattern();
    const bool leadingStar = text.startsWith(QLatin1Char('*'));
    // The size test keeps a lone "*" from counting as two stars: it becomes EndsWith with an empty
    // text, which every value passes. "ab*" becomes BeginsWith "ab".
    const bool trailingStar = text.size() > 1 && text.endsWith(QLatin1Char('*'));
    text = text.mid(leadingStar ? 1 : 0, text.size() - (leadingStar ? 1 : 0) - (trailingStar ? 1 : 0));
    if (WildcardConfig::holdsStandardSyntax(text))
        return;
    m_plainText = text;
    m_plainMatch = leadingStar ? (trailingStar ? Contains : EndsWith) : (trailingStar ? BeginsWith : Equals);
}

QString FilterRulePattern::toString() const
{
    // One arg call fills all markers together, so a pattern holding "%2" is shown unchanged.
    return QStringLiteral("FilterRulePattern: pattern '%1' syntax %2 caseSensitivity %3")
        .arg(m_expression.pattern(), QString::number(static_cast<int>(m_expression.patternSyntax())),
             QString::number(static_cast<int>(m_expression.caseSensitivity())));
}

bool FilterRulePattern::match(const QVariant& value) const
{
    switch (m_plainMatch) {
    case Equals:
        return value.toString() == m_plainText;
    case BeginsWith:
        return value.toString().startsWith(m_plainText, Qt::CaseSensitive);
    case EndsWith:
        return value.toString().endsWith(m_plainText, Qt::CaseSensitive);
    case Contains:
        return value.toString().contains(m_plainText, Qt::CaseSensitive);
    case NotPlain:
        break;
    }
    return m_expression.exactMatch(value.toString());
}
