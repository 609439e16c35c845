#ifndef WEDITFILTERRULENUMBERS_H
#define WEDITFILTERRULENUMBERS_H

#include "ValueFilterNumbers.h"
#include "WFilter.h"

#include <QRegularExpression>

namespace Ui {
class WEditFilterRuleNumbers;
}

// Editor of a numbers filter: a line edit in which the user types number rules in
// the syntax of the numbers filter; its tooltip tells which rules were understood
// and which were not. The embedded numbers filter holds the rules of the current
// text; getFilter hands out copies of it.
class WEditFilterRuleNumbers : public WFilter, private ValueFilterNumbers
{
    Q_OBJECT

public:
    // The tooltip while no rule and no error is known.
    static const QString toolTipBlank;
    // The syntax of one number rule.
    static const QRegularExpression re;

    WEditFilterRuleNumbers(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source,
                           QWidget* parent);
    ~WEditFilterRuleNumbers() override;

    // Parses text into the embedded filter, refreshes the tooltip and emits filterChanged().
    void parseFilterString(const QString& text, bool showToolTip);
    // The tooltip that lists the understood rules and the parts that failed; shown at
    // once when showToolTip is true.
    void setFeedback(bool showToolTip);

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    // The case setting does not concern numbers: nothing changes, the embedded filter's
    // own setting included.
    void setMatchCase(bool matchCase) override;

    using WFilter::getLogBuffer;
    using WFilter::getSource;
    using WFilter::isLogged;

public slots:
    // The user edited the text.
    void parseInput(const QString& text);

private:
    Ui::WEditFilterRuleNumbers* m_ui;
};

#endif // WEDITFILTERRULENUMBERS_H
