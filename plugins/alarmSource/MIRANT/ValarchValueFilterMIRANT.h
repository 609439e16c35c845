#ifndef VALARCHVALUEFILTERMIRANT_H
#define VALARCHVALUEFILTERMIRANT_H

#include "ValarchValueFilter.h"

// The MIRANT link of the value-archive criteria chain. Case-sensitive pattern
// filters on the name fields become LIKE conditions on the data point name that
// keep every alarm that could match; those on the comment fields become
// conditions on the data point name, the comment and the alias that select
// exactly the alarms that the filter passes. Filters on "alarmType" and "master"
// become conditions on the data point type that keep every alarm that could match.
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
    // The patterns of a pattern filter that it reads, to go into the query; false
    // when the filter is none (with a Warning), does not match case, reads no
    // pattern or reads one that cannot stand between double quotes.
    bool quotablePatterns(const QSharedPointer<ValueFilter>& filter, QStringList& patterns);
};

#endif // VALARCHVALUEFILTERMIRANT_H
