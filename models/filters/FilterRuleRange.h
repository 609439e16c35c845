/*
 * Tests whether a value lies between two fixed bounds after turning it into the compared type.
 * With bounds 10 and 20, both 10 and 20 pass and 20.5 fails; a minimum above the maximum lets
 * nothing pass.
 */
#ifndef FILTERRULERANGE_H
#define FILTERRULERANGE_H

#include "FilterRule.h"
#include "FilterRuleComparable.h"
#include "MsgLoggingMessage.h"

#include <QDateTime>

#include <type_traits>

// Matches a value between two bounds, both included. Instances exist for
// double (numbers filter) and QDateTime (date filter).
template <typename T>
class FilterRuleRange : public FilterRule
{
public:
    FilterRuleRange(const MsgLoggingProducer* parent, const T& min, const T& max)
        : FilterRule(parent)
        , m_min(min)
        , m_max(max)
    {
    }

    QString toString() const override
    {
        return QStringLiteral("FilterRuleRange: min %1 max %2")
            .arg(FilterRuleComparable<T>::limitToString(m_min))
            .arg(FilterRuleComparable<T>::limitToString(m_max));
    }

    bool match(const QVariant& value) const override
    {
        // A missing value fails quietly, before the type test that would log it as critical.
        if (!value.isValid()) {
            return false;
        }
        // canConvert judges the type and not the content, so a text without a number also gets
        // past this test.
        if (!value.canConvert<T>()) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "Could not cast comparable type for FilterRuleRange";
            return false;
        }
        const T converted = FilterRuleComparable<T>::toComparable(value);
        if constexpr (std::is_same<T, double>::value) {
            // A NaN fails both comparisons.
            return m_min <= converted && converted <= m_max;
        } else {
            // Needs only operator<: a time equal to a bound is not beyond it and passes.
            return !(converted < m_min) && !(m_max < converted);
        }
    }

    const T& getMin() const { return m_min; }
    const T& getMax() const { return m_max; }

private:
    T m_min;
    T m_max;
};

#endif // FILTERRULERANGE_H
