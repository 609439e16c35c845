#ifndef WSPINBOXFILTERRULENUMBERS_H
#define WSPINBOXFILTERRULENUMBERS_H

#include "ValueFilterNumbers.h"
#include "WFilter.h"

namespace Ui {
class WSpinboxFilterRuleNumbers;
}

// Editor of a numbers filter with one rule: a spin box and a comparison operator
// fixed at construction (">=", "<=", ">", "<" or "="). The embedded numbers filter
// holds the rule; getFilter hands out copies of it.
class WSpinboxFilterRuleNumbers : public WFilter, private ValueFilterNumbers
{
    Q_OBJECT

public:
    WSpinboxFilterRuleNumbers(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source,
                              QWidget* parent, const QString& comparisonOperator, int minimum, int maximum,
                              int value);
    ~WSpinboxFilterRuleNumbers() override;

    // Parses text into the embedded filter and emits filterChanged().
    void parseFilterString(const QString& text);

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    // Shows the filter's number in the spin box; refused (false, error left as it is)
    // when the filter's text is not one whole number, optionally after ">" or "<".
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    // The case setting does not concern numbers: nothing changes, the embedded filter's
    // own setting included.
    void setMatchCase(bool matchCase) override;

    using WFilter::getLogBuffer;
    using WFilter::getSource;
    using WFilter::isLogged;

public slots:
    // The spin box shows a new value: the operator and the value make the rule.
    void parseSpinboxInput(int value);

private:
    // The value that shows a rule text in the spin box; false when the text is not
    // one whole number, optionally after ">" or "<".
    static bool spinValueOf(const QString& ruleText, int& value);

    Ui::WSpinboxFilterRuleNumbers* m_ui;
    QString m_operator;
};

#endif // WSPINBOXFILTERRULENUMBERS_H
