#ifndef FILTERRULESTOLVEX_H
#define FILTERRULESTOLVEX_H

#include "PropertyIdTOLVEX.h"
#include "QueryCriteriaData.h"
#include "ValueFilter.h"
#include "ValueFilterSingleValue.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

// What the two TOLVEX criteria builders decide alike, whatever the archive:
// which filters they take, the data point types of the accepted device types and
// the condition that stands for a scope. The builders supply what differs: the
// quoting of names and the texts of the conditions.
class FilterRulesTOLVEX
{
public:
    FilterRulesTOLVEX() = delete;

    // Device type and scope go to the builder's conversions; the plug-in's other
    // properties are left to memory; any other property is not the plug-in's.
    template <class Builder>
    static QueryCriteriaData::ConversionResult processValueFilter(Builder& builder,
                                                                  const QSharedPointer<ValueFilter>& filter,
                                                                  QStringList& warnings)
    {
        const QString id = filter->getValueId();
        if (id == PropertyIdTOLVEX::DeviceType)
            return builder.processValueFilterDeviceType(filter, warnings);
        if (id == PropertyIdTOLVEX::Scope)
            return builder.processValueFilterScope(filter, warnings);
        if (id == PropertyIdTOLVEX::Alias || id == PropertyIdTOLVEX::DeviceDescription ||
            id == PropertyIdTOLVEX::OnlineValue || id == PropertyIdTOLVEX::CameTime)
            return QueryCriteriaData::NoCondition;
        return QueryCriteriaData::NotHandled;
    }

    // Only a single value filter on the scope goes into the query.
    template <class Builder>
    static QueryCriteriaData::ConversionResult processValueFilterScope(Builder& builder,
                                                                       const QSharedPointer<ValueFilter>& filter,
                                                                       QStringList& warnings)
    {
        if (filter->getJsonTypeName() != ValueFilterSingleValue::jsonTypeName())
            return QueryCriteriaData::NoCondition;
        return builder.processValueFilterScopeSingleValue(filter, warnings);
    }

    // The data point types, in name order, whose non-empty device type the filter
    // accepts. False when no list of types selects what the filter passes: an
    // alarm whose data point type the table does not hold shows no device type,
    // one whose type the table maps to an empty text shows that, and the filter
    // passes such an alarm.
    static bool acceptedDpTypes(const QMap<QString, QString>& deviceTypes, const ValueFilter& filter,
                                QStringList& dpTypes);

    // The scope that the alarms show for a priority: "Local", "Global",
    // "Local-Global" or, outside the ranges, an empty text (no scope).
    static QString scopeOf(int priority);

    // The condition of the table (scope value to condition, %1 standing for the
    // priority field) for a single value scope filter, with the field that
    // priorityField gives; empty when the filter is no single value filter object
    // or its value is none of the table's (each logged as Warning), or when the
    // query has no priority field.
    static QString scopeCondition(const MsgLoggingProducer* logger, const QSharedPointer<ValueFilter>& filter,
                                  const QMap<QString, QString>& conditions,
                                  const std::function<QString()>& priorityField);
};

#endif // FILTERRULESTOLVEX_H
