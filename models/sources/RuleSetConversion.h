#ifndef RULESETCONVERSION_H
#define RULESETCONVERSION_H

#include "FilterRuleSet.h"
#include "QueryCriteriaData.h"
#include "ValueFilter.h"

#include <QStringList>

// What a chain answered for the value filters of one rule set, counted alike by
// the criteria builders of both archives.
struct RuleSetConversion
{
    // Offers every value filter of the rule set, in order, to the first element
    // of the chain through the chain protocol; that element collects the
    // conditions of the set. The chain must not be empty.
    template <class Element>
    static RuleSetConversion offer(const QueryValueFilterChain<Element>& chain, const FilterRuleSet& ruleSet,
                                   QStringList& warnings);
    // Counts one answer of the chain.
    void add(QueryCriteriaData::ConversionResult answer);

    // The filters that went into the query, with or without delayed filtering.
    int converted = 0;
    // True while every filter went into the query.
    bool whole = true;
    // Some filter is applied only once the extended properties have arrived.
    bool delayed = false;
};

template <class Element>
RuleSetConversion RuleSetConversion::offer(const QueryValueFilterChain<Element>& chain, const FilterRuleSet& ruleSet,
                                           QStringList& warnings)
{
    RuleSetConversion conversion;
    Element* first = chain.first().data();
    for (const QSharedPointer<ValueFilter>& filter : ruleSet.getFilters())
        conversion.add(first->processValueFilter(chain, filter, ruleSet.isInclude(), warnings));
    return conversion;
}

#endif // RULESETCONVERSION_H
