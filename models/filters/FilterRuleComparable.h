#ifndef FILTERRULECOMPARABLE_H
#define FILTERRULECOMPARABLE_H

#include "FilterRule.h"
#include "JsonParser.h"
#include "Utility.h"

#include <QDateTime>

#include <type_traits>

// Compares a value with a limit: less than, greater than or equal to it.
// Instances exist for double (numbers filter), QDateTime (date filter) and
// QVariant (single-value filter).
template <typename T>
class FilterRuleComparable : public FilterRule
{
public:
    enum ComparisonMethod { Less = 0, Greater = 1, Equal = 2 };

    FilterRuleComparable(const MsgLoggingProducer* parent, const T& valueLimit, int comparisonMethod)
        : FilterRule(parent)
        , m_valueLimit(valueLimit)
        , m_comparisonMethod(comparisonMethod)
    {
    }

    QString toString() const override
    {
        return QStringLiteral("FilterRuleComparable: comparisonMethod %1 valueLimit %2")
            .arg(m_comparisonMethod)
            .arg(limitToString(m_valueLimit));
    }

    bool match(const QVariant& value) const override
    {
        const T converted = toComparable(value);
        const bool less = Utility::isQVariantLessThan(QVariant(converted), QVariant(m_valueLimit));
        switch (m_comparisonMethod) {
        case Less:
            return less;
        case Greater:
            return !less && !(converted == m_valueLimit);
        case Equal:
            return converted == m_valueLimit;
        default:
            return false;
        }
    }

    const T& getValueLimit() const { return m_valueLimit; }
    int getComparisonMethod() const { return m_comparisonMethod; }

    // The value as the rule compares it: a double or a date-time by Qt's
    // conversion (0 or an invalid date-time when that fails), a variant
    // unwrapped by one level when it holds a nested variant.
    static T toComparable(const QVariant& value)
    {
        if constexpr (std::is_same<T, double>::value) {
            return value.toDouble();
        } else if constexpr (std::is_same<T, QDateTime>::value) {
            return value.toDateTime();
        } else {
            if (value.userType() == qMetaTypeId<QVariant>()) {
                return value.value<QVariant>();
            }
            return value;
        }
    }

    // A limit or bound as the rules' descriptions show it.
    static QString limitToString(const T& limit)
    {
        if constexpr (std::is_same<T, double>::value) {
            return QString::number(limit, 'g', 6);
        } else if constexpr (std::is_same<T, QDateTime>::value) {
            return limit.toString(JsonParser::DateTimeFormat);
        } else {
            return limit.toString();
        }
    }

private:
    T m_valueLimit;
    int m_comparisonMethod;
};

#endif // FILTERRULECOMPARABLE_H
