#ifndef FILTERRULESTRING_H
#define FILTERRULESTRING_H

#include "FilterRule.h"

// Compares the text of a value with a fixed text, as a whole or as a substring.
class FilterRuleString : public FilterRule
{
public:
    FilterRuleString(const MsgLoggingProducer* parent, const QString& subString, bool isSubString,
                     Qt::CaseSensitivity caseSensitive);

    QString toString() const override;
    bool match(const QVariant& value) const override;

    const QString& getSubString() const { return m_subString; }
    bool isSubString() const { return m_isSubString; }
    Qt::CaseSensitivity getCaseSensitivity() const { return m_caseSensitive; }

private:
    QString m_subString;
    bool m_isSubString;
    Qt::CaseSensitivity m_caseSensitive;
};

#endif // FILTERRULESTRING_H
