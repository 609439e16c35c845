#include "FilterRulePattern.h"

FilterRulePattern::FilterRulePattern(const MsgLoggingProducer* parent, const QRegExp& expression)
    : FilterRule(parent)
    , m_expression(expression)
{
}

QString FilterRulePattern::toString() const
{
    return QStringLiteral("FilterRulePattern: pattern '%1' syntax %2 caseSensitivity %3")
        .arg(m_expression.pattern(), QString::number(static_cast<int>(m_expression.patternSyntax())),
             QString::number(static_cast<int>(m_expression.caseSensitivity())));
}

bool FilterRulePattern::match(const QVariant& value) const
{
    return m_expression.exactMatch(value.toString());
}
