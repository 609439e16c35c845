/*
 * Implements a filter built around one QVariant, which arrives through setFilterValue or,
 * converted from JSON, through parse. A valid variant becomes a single equality rule in the
 * include rules, while m_filterValue keeps the value itself for writing, comparing and printing.
 * The rule and the stored value must change together, so parse also goes through setFilterValue.
 */
#include "ValueFilterSingleValue.h"

#include "FilterRuleComparable.h"
#include "MsgLoggingMessage.h"

ValueFilterSingleValue::ValueFilterSingleValue(const WildcardConfig& config, const QString& valueId,
                                               Constants::ValueSource source, bool matchCase)
    : ValueFilter(config, valueId, source, matchCase)
{
}

QString ValueFilterSingleValue::jsonTypeName()
{
    static const QString name = QStringLiteral("singleValue");
    return name;
}

QString ValueFilterSingleValue::getJsonTypeName() const
{
    return jsonTypeName();
}

bool ValueFilterSingleValue::setFilterValue(const QVariant& value)
{
    // The reset has to come before the assignment, because it sets m_filterValue to an invalid
    // variant and would otherwise wipe the new value.
    reset();
    m_filterValue = value;
    // An invalid variant adds no rule, yet the call still returns true; filterToJson is where the
    // absent value is refused.
    if (m_filterValue.isValid()) {
        m_includeRules.append(QSharedPointer<FilterRule>(
            new FilterRuleComparable<QVariant>(this, m_filterValue, FilterRuleComparable<QVariant>::Equal)));
    }
    return true;
}

void ValueFilterSingleValue::reset()
{
    ValueFilter::reset();
    m_filterValue = QVariant();
}

bool ValueFilterSingleValue::parse(const QStringList& path, const QJsonValue& value)
{
    // The result is kept in the valid flag, as every configured object does.
    QVariant filterValue;
    // When the conversion fails, the && skips setFilterValue, so the earlier value stays in place.
    m_valid = jsonValueToNative(path, value, filterValue) && setFilterValue(filterValue);
    return m_valid;
}

QJsonValue ValueFilterSingleValue::filterToJson(const QStringList& path)
{
    if (m_filterValue.isValid()) {
        return nativeToJson(path, m_filterValue);
    }
    m_errorText = QStringLiteral("ValueFilterSingleValue: attempt to write invalid value to JSON for %1")
                      .arg(jsonHierarchyToString(path));
    return QJsonValue();
}

bool ValueFilterSingleValue::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterSingleValue* otherSvFilter = dynamic_cast<const ValueFilterSingleValue*>(other);
    // The cast gives null if the other filter is of another class although the base comparison
    // accepted it.
    if (otherSvFilter == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "ValueFilterSingleValue::isEqual(): otherSvFilter is null";
        return false;
    }
    return m_filterValue == otherSvFilter->m_filterValue;
}

QString ValueFilterSingleValue::toString() const
{
    return QStringLiteral("%1 for '%2' of source %3: value '%4'")
        .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source), m_filterValue.toString());
}

void ValueFilterSingleValue::setMatchCase(bool matchCase)
{
    // setFilterValue passes no case flag to its rule, so a new flag needs no rebuilt rule.
    m_matchCase = matchCase;
}
