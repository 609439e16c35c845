#ifndef VALARCHVALUEFILTERMIRANT_H
#define VALARCHVALUEFILTERMIRANT_H

#include "ValarchValueFilter.h"

// The MIRANT link of the value-archive criteria chain. Case-sensitive pattern
// filters on the name fields become LIKE conditions on the data point name, those
// on the comment fields LIKE conditions on the comment (and, for the description
// and the alias, on the whole comment and on the alias); filters on "alarmType"
// and "master" become conditions on the data point type. Each condition keeps
// every alarm that could match, and memory filters the alarms it selects.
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
