#ifndef FILTERRULEPATTERN_H
#define FILTERRULEPATTERN_H

#include "FilterRule.h"

#include <QRegExp>

// Matches when a prepared expression matches the whole text of a value.
class FilterRulePattern : public FilterRule
{
public:
    FilterRulePattern(const MsgLoggingProducer* parent, const QRegExp& expression);

    QString toString() const override;
    bool match(const QVariant& value) const override;

    const QRegExp& getExpression() const { return m_expression; }

private:
    QRegExp m_expression;
};

#endif // FILTERRULEPATTERN_H
