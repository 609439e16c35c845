/*
 * Converts device type and scope filters into SQL text appended to m_positiveParts.
 * FilterRulesTOLVEX picks the conversion and calls back into this object, which supplies quoting,
 * field names and condition texts. Converted is returned only after a part was appended;
 * NoCondition leaves the filter to memory.
 */
#include "OracleValueFilterTOLVEX.h"

#include "FilterRulesTOLVEX.h"
#include "PropertyId.h"

namespace
{
QString sqlTextLiteral(QString text)
{
    // Doubling a quote keeps it inside the literal: O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
}

OracleValueFilterTOLVEX::OracleValueFilterTOLVEX(const OracleCriteriaData* data,
                                                 const QMap<QString, QString>& deviceTypes)
    : OracleValueFilter(data)
    , m_deviceTypes(deviceTypes)
{
}

OracleValueFilterTOLVEX::~OracleValueFilterTOLVEX() = default;

QueryCriteriaData::ConversionResult OracleValueFilterTOLVEX::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    // The count taken here shows afterwards whether the conversion added exactly one part, so that
    // last() is surely the scope's condition.
    const int partsBefore = m_positiveParts.size();
    const ConversionResult result = FilterRulesTOLVEX::processValueFilter(*this, filter, warnings);
    // The scope's condition is on the priority column, which can be NULL.
    if (result == Converted && filter->getValueId() == PropertyIdTOLVEX::Scope &&
        m_positiveParts.size() == partsBefore + 1) {
        const QString field = findFilterField(PropertyId::Priority);
        // In SQL a comparison with NULL is neither true nor false, and negating it changes
        // nothing, so the treatment of such rows has to be settled explicitly.
        m_positiveParts.last() =
            decideNullRows(field, m_positiveParts.last(), include, passesNullPriority(*filter, field));
    }
    return result;
}

QueryCriteriaData::ConversionResult OracleValueFilterTOLVEX::processValueFilterDeviceType(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    Q_UNUSED(warnings)
    QStringList dpTypes;
    if (!FilterRulesTOLVEX::acceptedDpTypes(m_deviceTypes, *filter, dpTypes))
        return NoCondition;
    QStringList names;
    for (const QString& dpType : qAsConst(dpTypes))
        names << sqlTextLiteral(dpType);
    // An IN with an empty list is not valid Oracle SQL, so a condition that is always false takes
    // its place.
    if (names.isEmpty()) {
        // No known device type passes: no alarm does.
        m_positiveParts << QStringLiteral("(1 = 2)");
        return Converted;
    }
    const QString field = findFilterField(QStringLiteral("dpTypeName"));
    if (field.isEmpty())
        return NoCondition;
    // Types A and B give (field IN ('A','B')). The two-argument arg() replaces both markers in one
    // pass, so a "%1" inside a type name stays as it is.
    m_positiveParts << QStringLiteral("(%1 IN (%2))").arg(field, names.join(QLatin1Char(',')));
    return Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilterTOLVEX::processValueFilterScope(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    return FilterRulesTOLVEX::processValueFilterScope(*this, filter, warnings);
}

// The ranges below restate FilterRulesTOLVEX::scopeOf and have to change together with it, or the
// query would drop alarms that show the wanted scope. BETWEEN includes both ends: 57 falls into 50
// to 59, "Global", just as scopeOf finds 57 / 10 = 5 to be odd.
QueryCriteriaData::ConversionResult OracleValueFilterTOLVEX::processValueFilterScopeSingleValue(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    Q_UNUSED(warnings)
    // The ranges of the scope property of the alarms.
    static const QMap<QString, QString> conditions{
        {QStringLiteral("Local"),
         QStringLiteral("((%1 BETWEEN 40 AND 49) OR (%1 BETWEEN 60 AND 69) OR (%1 BETWEEN 80 AND 89))")},
        {QStringLiteral("Global"),
         QStringLiteral("((%1 BETWEEN 50 AND 59) OR (%1 BETWEEN 70 AND 79) OR (%1 BETWEEN 90 AND 255))")},
        {QStringLiteral("Local-Global"), QStringLiteral("(%1 = 1)")}};
    const QString condition = FilterRulesTOLVEX::scopeCondition(
        this, filter, conditions, [this]() { return findFilterField(PropertyId::Priority); });
    if (condition.isEmpty())
        return NoCondition;
    m_positiveParts << condition;
    return Converted;
}

bool OracleValueFilterTOLVEX::passesNullPriority(const ValueFilter& filter, const QString& field) const
{
    // The priority that such a row shows, and the scope of that priority; a row
    // without scope has no such property.
    QVariant priority;
    shownValue(PropertyId::Priority, field, QVariant(), priority);
    // A priority left invalid becomes 0, which has no scope; the filter is then asked about an
    // invalid variant, not an empty text.
    const QString scope = FilterRulesTOLVEX::scopeOf(priority.toInt());
    return filter.isValueMatch(scope.isEmpty() ? QVariant() : QVariant(scope));
}
