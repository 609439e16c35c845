/*
 * Declares a numeric value filter that takes its rules from a text, handed over directly through
 * setFilterText or as JSON through parse. Beside that source text it keeps one list of rule
 * descriptions and one of errors, which callers read through const getters.
 */
#ifndef VALUEFILTERNUMBERS_H
#define VALUEFILTERNUMBERS_H

#include "ValueFilter.h"

#include <QRegularExpression>

// Value filter for numeric properties: a comma-separated list of comparisons
// (">5", "<2", "7"), ranges ("1-5") and exclusions ("!" in front of an item).
class ValueFilterNumbers : public ValueFilter
{
public:
    ValueFilterNumbers(const WildcardConfig& config, const QString& valueId, Constants::ValueSource source,
                       bool matchCase);

    static QString jsonTypeName();
    QString getJsonTypeName() const override;

    bool setFilterText(const QString& text);
    QSharedPointer<FilterRule> parseRuleText(const QString& item, bool& exclude);
    const QRegularExpression& getRuleRegExp() const;

    bool parse(const QStringList& path, const QJsonValue& value) override;
    QJsonValue filterToJson(const QStringList& path) override;
    bool isEqual(const ValueFilter* other) const override;
    QString toString() const override;
    void setMatchCase(bool matchCase) override;

    // These getters return references to the members, so a caller that needs the content after the
    // filter changes or is destroyed must take a copy.
    const QString& getFilterText() const { return m_filterText; }
    const QStringList& getRuleDescriptions() const { return m_ruleDescriptions; }
    const QStringList& getErrors() const { return m_errors; }

private:
    QString invalidRulesText(const QStringList& path) const;

    QString m_filterText;
    QStringList m_ruleDescriptions;
    QStringList m_errors;
};

#endif // VALUEFILTERNUMBERS_H
