/*
 * Turns the rule sets of a filter into alternative query conditions and records how much of the
 * filter the query covers. buildFilterRules resets the state, then addRuleSetToQuery offers each
 * set to a chain fetched for it and takes over the result of the chain's first element. The
 * counters and flags describe the last filter built, so they are to be read after
 * buildFilterRules.
 */
#include "ValarchCriteriaBuilder.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "FilterRuleSet.h"
#include "MsgLoggingMessage.h"
#include "RuleSetConversion.h"
#include "SourceAndFilter.h"
#include "ValarchValueFilter.h"

ValarchCriteriaBuilder::ValarchCriteriaBuilder(const AlarmSourceConfiguration& configuration,
                                               const QList<AlarmProp>& props)
    : ValarchCriteriaData(configuration, props)
    , m_convertedCount(0)
    , m_allFiltersInQuery(false)
    , m_requireDelayedPostFiltering(false)
{
}

ValarchCriteriaBuilder::~ValarchCriteriaBuilder() = default;

void ValarchCriteriaBuilder::clearData()
{
    ValarchCriteriaData::clearData();
    m_convertedCount = 0;
    m_allFiltersInQuery = true;
    m_requireDelayedPostFiltering = false;
}

bool ValarchCriteriaBuilder::buildFilterRules(const SourceAndFilter& filter, QStringList& warnings)
{
    clearData();
    if (filter.isEmpty())
        return true;
    // Remembered so that a fallback to memory removes just the warnings added by this call, not
    // those the caller already had.
    const int warningsBefore = warnings.size();
    bool includeSetMissing = false;
    for (const FilterRuleSet& ruleSet : filter->m_ruleSets) {
        const int partsBefore = m_positiveParts.size();
        addRuleSetToQuery(ruleSet, warnings);
        // Judged by the number of parts, not by the returned value, because what counts is whether
        // the set left a condition in the query.
        if (ruleSet.isInclude() && m_positiveParts.size() == partsBefore)
            includeSetMissing = true;
    }
    // The include rule sets are alternatives: with one of them missing from the
    // query, the others would keep the query from reading the alarms that only
    // the missing one accepts. The whole filter is then applied in memory.
    if (includeSetMissing && !m_positiveParts.isEmpty()) {
        m_positiveParts.clear();
        m_convertedCount = 0;
        m_allFiltersInQuery = false;
        while (warnings.size() > warningsBefore)
            warnings.removeLast();
    }
    return true;
}

bool ValarchCriteriaBuilder::addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings)
{
    const QueryValueFilterChain<ValarchValueFilter> chain = m_configuration->getValarchCriteriaPlugins(this);
    if (chain.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "INTERNAL: ValarchCriteriaBuilder::addRuleSetToQuery(): empty list of ValarchValueFilter(s)";
        return false;
    }
    // The same element that offer() hands the filters to, so the conditions of the set gather
    // there. It is owned by chain, which must live until the result is borrowed.
    ValarchValueFilter* first = chain.first().data();
    // Kept apart from warnings, so that a set which does not enter the query leaves no warnings
    // behind.
    QStringList ruleSetWarnings;
    const RuleSetConversion conversion = RuleSetConversion::offer(chain, ruleSet, ruleSetWarnings);
    m_requireDelayedPostFiltering = m_requireDelayedPostFiltering || conversion.delayed;
    m_allFiltersInQuery = m_allFiltersInQuery && conversion.whole;
    if (conversion.converted == 0)
        return false;
    // An exclude set is still offered to the chain, since its answers can require delayed
    // filtering, but its conditions are not borrowed.
    if (!ruleSet.isInclude()) {
        m_allFiltersInQuery = false;
        return true;
    }
    borrowResultFrom(first, true);
    m_convertedCount += conversion.converted;
    warnings.append(ruleSetWarnings);
    return true;
}
