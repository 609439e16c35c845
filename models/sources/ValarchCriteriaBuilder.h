#ifndef VALARCHCRITERIABUILDER_H
#define VALARCHCRITERIABUILDER_H

#include "ValarchCriteriaData.h"

#include <QStringList>

class FilterRuleSet;
class SourceAndFilter;

// The root criteria object of one value-archive query: translates the filter
// rule set by rule set. Each include rule set that is taken into the query
// becomes one positive part; the parts are alternatives (joined with OR by the
// query builder). Exclude rule sets never reach the query: the source removes
// what they exclude in memory.
class ValarchCriteriaBuilder : public ValarchCriteriaData
{
public:
    ValarchCriteriaBuilder(const AlarmSourceConfiguration& configuration, const QList<AlarmProp>& props);
    ~ValarchCriteriaBuilder() override;

    void clearData() override;

    // Translates the filter of the selection; always true.
    bool buildFilterRules(const SourceAndFilter& filter, QStringList& warnings);
    // Translates one rule set; true when it had at least one translated filter.
    bool addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings);

    // Value filters expressed by the include rule sets taken into the query.
    int m_convertedCount;
    // True while every filter is expressed in the query.
    bool m_allFiltersInQuery;
    // Some filter can only be applied once the extended properties have arrived.
    bool m_requireDelayedPostFiltering;
};

#endif // VALARCHCRITERIABUILDER_H
