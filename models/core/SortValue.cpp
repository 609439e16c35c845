#include "SortValue.h"

SortValue::SortValue() : m_number(0.0), m_kind(Number)
{
}

SortValue::SortValue(const QVariant& value) : m_number(0.0), m_kind(Number)
{
    switch (value.type()) {
    case QVariant::String:
        m_kind = Text;
        m_text = value.toString();
        return;
    case QVariant::DateTime:
        m_kind = DateTime;
        m_time = value.toDateTime();
        break;
    default:
        break;
    }
    // toDouble gives 0 for anything that is not a number (a date-time included).
    m_number = value.toDouble();
}

bool SortValue::isLessThan(const SortValue& other) const
{
    if (m_kind == Text || other.m_kind == Text) {
        // Comparing a text with a number as numbers would not be transitive ("10" < "9"
        // as texts, but 9 < "10" as numbers): texts come after every other value.
        if (m_kind != other.m_kind)
            return other.m_kind == Text;
        return m_text < other.m_text;
    }
    if (m_kind == DateTime && other.m_kind == DateTime)
        return m_time < other.m_time;
    // A NaN is never less.
    return m_number < other.m_number;
}
