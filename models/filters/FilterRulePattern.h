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
    // A case-sensitive wildcard pattern whose only special characters are stars at its
    // ends matches as a plain comparison of texts: the text between the stars equals the
    // value, begins it, ends it or stands in it.
    enum PlainMatch : quint8
    {
        NotPlain,
        Equals,
        BeginsWith,
        EndsWith,
        Contains
    };

    QRegExp m_expression;
    QString m_plainText;
    PlainMatch m_plainMatch = NotPlain;
};

#endif // FILTERRULEPATTERN_H
