/*
 * Builds the alert query's conditions by appending text to m_positiveParts, and tells the caller
 * through the result whether the filter was converted. The general entry point passes this object
 * to FilterRulesTOLVEX, which also receives it for scope filters. The device type and single-value
 * scope methods return Converted only after appending one condition; on NoCondition they have
 * appended nothing, so no half-built condition stays behind.
 */
#include "ValarchValueFilterTOLVEX.h"

#include "FilterRulesTOLVEX.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "QueryBuilder.h"

// Only a reference to deviceTypes is kept, so a temporary map must not be passed.
ValarchValueFilterTOLVEX::ValarchValueFilterTOLVEX(const ValarchCriteriaData* data,
                                                   const QMap<QString, QString>& deviceTypes)
    : ValarchValueFilter(data)
    , m_deviceTypes(deviceTypes)
{
}

ValarchValueFilterTOLVEX::~ValarchValueFilterTOLVEX() = default;

QueryCriteriaData::ConversionResult ValarchValueFilterTOLVEX::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    Q_UNUSED(include)
    return FilterRulesTOLVEX::processValueFilter(*this, filter, warnings);
}

QueryCriteriaData::ConversionResult ValarchValueFilterTOLVEX::processValueFilterDeviceType(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    Q_UNUSED(warnings)
    QStringList dpTypes;
    if (!FilterRulesTOLVEX::acceptedDpTypes(m_deviceTypes, *filter, dpTypes))
        return NoCondition;
    // Names are collected locally first, so an unquotable type found late in the loop leaves
    // m_positiveParts untouched.
    QStringList names;
    for (const QString& dpType : qAsConst(dpTypes)) {
        // Leaving out one type would lose its alarms: the filter is then applied in memory only.
        if (!QueryBuilder::isQuotableText(dpType, QLatin1Char('"'))) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "data point type not put into query, filtered in memory: "
                                                 << dpType;
            return NoCondition;
        }
        names << QStringLiteral("\"%1\"").arg(dpType);
    }
    // Handled before the IN condition, which would otherwise be built with an empty list.
    if (names.isEmpty()) {
        // No known device type passes: no alarm does.
        m_positiveParts << QStringLiteral("(0)");
        return Converted;
    }
    // The types A and B give (_DPT IN ("A","B")).
    m_positiveParts << QStringLiteral("(_DPT IN (%1))").arg(names.join(QLatin1Char(',')));
    return Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilterTOLVEX::processValueFilterScope(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    return FilterRulesTOLVEX::processValueFilterScope(*this, filter, warnings);
}

QueryCriteriaData::ConversionResult ValarchValueFilterTOLVEX::processValueFilterScopeSingleValue(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    Q_UNUSED(warnings)
    // The ranges of the scope property of the alarms.
    static const QMap<QString, QString> conditions{
        {QStringLiteral("Local"),
         QStringLiteral("(((%1 >= 40) AND (%1 <= 49)) OR ((%1 >= 60) AND (%1 <= 69)) OR ((%1 >= 80) AND (%1 <= 89)))")},
        {QStringLiteral("Global"),
         QStringLiteral("(((%1 >= 50) AND (%1 <= 59)) OR ((%1 >= 70) AND (%1 <= 79)) OR ((%1 >= 90) AND (%1 <= 255)))")},
        {QStringLiteral("Local-Global"), QStringLiteral("(%1 = 1)")}};
    // Priority 65 meets only the Local condition, 75 only Global and 1 only Local-Global; 0 and 2
    // to 39 meet none. The lambda puts off the field lookup until scopeCondition calls it.
    const QString condition = FilterRulesTOLVEX::scopeCondition(
        this, filter, conditions, [this]() { return findFilterField(PropertyId::Priority); });
    if (condition.isEmpty())
        return NoCondition;
    m_positiveParts << condition;
    return Converted;
}
