#ifndef VALARCHVALUEFILTER_H
#define VALARCHVALUEFILTER_H

#include "ValarchCriteriaData.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVariant>

class ValueFilter;
class ValueFilterSingleValue;

// Translates one value filter into a condition of the value archive's alert
// query language. The built-in translator is the last element of every chain;
// the extension plug-ins derive their translators from it, translate their own
// properties and answer NotHandled for the rest.
//
// A filter that cannot be put into the query safely is not an error: the
// query then selects more alarms than the filter passes, and the source's
// filtering in memory removes the rest.
class ValarchValueFilter : public ValarchCriteriaData
{
public:
    explicit ValarchValueFilter(const ValarchCriteriaData* parent);
    ~ValarchValueFilter() override;

    // Translates the filter, and when this element does not handle it, offers
    // it to the elements behind this one in the chain.
    virtual QueryCriteriaData::ConversionResult processValueFilter(
        const QueryValueFilterChain<ValarchValueFilter>& chain, const QSharedPointer<ValueFilter>& filter,
        bool positive, QStringList& warnings);
    // This element's own translation of one filter.
    virtual QueryCriteriaData::ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter,
                                                                   bool positive, QStringList& warnings);

protected:
    // Besides the fixed names, asks the elements behind this one in the chain.
    const QString addNewFilterField(const QString& propertyId) override;

    QueryCriteriaData::ConversionResult processValueFilterDate(const QSharedPointer<ValueFilter>& filter,
                                                               bool positive, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterStringPattern(const QSharedPointer<ValueFilter>& filter,
                                                                        bool positive, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterNumbers(const QSharedPointer<ValueFilter>& filter,
                                                                  bool positive, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterFixedMulti(const QSharedPointer<ValueFilter>& filter,
                                                                     bool positive, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterSingleValue(const QSharedPointer<ValueFilter>& filter,
                                                                      bool positive, QStringList& warnings);
    QueryCriteriaData::ConversionResult processValueFilterSingleValueAckState(const ValueFilterSingleValue& filter,
                                                                              const QString& field,
                                                                              QStringList& warnings);
    QVariant getSingleValue(const ValueFilterSingleValue& filter) const;

    // The chain of the translation in progress; not owned.
    const QueryValueFilterChain<ValarchValueFilter>* m_chain;

private:
    // The condition for element names (the property "dpElement"), single names or
    // patterns; NoCondition when the query cannot hold it exactly.
    QueryCriteriaData::ConversionResult addElementNameCondition(const QStringList& texts, bool patterns);
    // The condition on _DP for the element part of a pattern (the name after the
    // system), or an empty text when no condition selects exactly what it matches.
    static QString elementPatternCondition(const QString& name);
    // A number as written in a condition: the shortest text that reads back as the same number.
    static QString numberText(double number);
};

#endif // VALARCHVALUEFILTER_H
