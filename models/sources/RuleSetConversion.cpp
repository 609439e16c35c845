/*
 * Tallies the chain's answers over one rule set; whole and delayed each change in one direction,
 * so the order of the answers does not matter.
 */
#include "RuleSetConversion.h"

void RuleSetConversion::add(QueryCriteriaData::ConversionResult answer)
{
    switch (answer) {
    case QueryCriteriaData::Converted:
        ++converted;
        break;
    case QueryCriteriaData::ConvertedDelayedPostFilter:
        ++converted;
        delayed = true;
        break;
    case QueryCriteriaData::DelayedPostFilter:
        delayed = true;
        whole = false;
        break;
    default:
        whole = false;
        break;
    }
}
