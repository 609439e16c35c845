#ifndef VALARCHVALUEFILTERMIRANT_H
#define VALARCHVALUEFILTERMIRANT_H

#include "ValarchValueFilter.h"

class ValueFilterStringPattern;

// The MIRANT link of the value-archive criteria chain: case-sensitive pattern
// filters on the name and comment fields become LIKE conditions on the data
// point name and the comment; filters on "alarmType" and "master" become
// conditions on the data point type that keep every alarm that could match.
class ValarchValueFilterMIRANT : public ValarchValueFilter
{
public:
    explicit ValarchValueFilterMIRANT(const ValarchCriteriaData* data);
    ~ValarchValueFilterMIRANT() override;

    using ValarchValueFilter::processValueFilter;
    QueryCriteriaData::ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter, bool include,
                                                           QStringList& warnings) override;

    QueryCriteriaData::ConversionResult processValueFilterDpNameStringPattern(const QSharedPointer<ValueFilter>& filter,
                                                                              bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterDpeCommentStringPattern(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterAlarmType(const QSharedPointer<ValueFilter>& filter,
                                                                    bool include, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterMaster(const QSharedPointer<ValueFilter>& filter,
                                                                 bool include, QStringList& warnings);

private:
    // The filter as a pattern filter whose patterns can go into the query; null when it
    // is none (with a Warning), does not match case or holds a pattern that cannot
    // stand between double quotes.
    const ValueFilterStringPattern* quotablePatterns(const QSharedPointer<ValueFilter>& filter);
    // Appends the conditions, joined with OR, as one condition; nothing when there are none.
    QueryCriteriaData::ConversionResult appendAlternatives(const QStringList& conditions);
};

#endif // VALARCHVALUEFILTERMIRANT_H
