/*
 * Collects condition texts in a positive and a negative list and joins them into one condition on
 * request. A child object is built on its parent, shares the parent's configuration and is later
 * emptied into another object through one of the borrowResultFrom() overloads. The remaining
 * methods classify conversion answers and translate single values.
 */
#include "QueryCriteriaData.h"

#include "AlarmSourceConfiguration.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "ValueFilterSingleValue.h"

QueryCriteriaData::QueryCriteriaData(const AlarmSourceConfiguration& configuration)
    : MsgLoggingProducer(&configuration)
    , m_parent(nullptr)
    , m_configuration(&configuration)
{
}

// The parent must not be null, because its configuration is read here, and it must outlive the
// child, which keeps the plain pointer.
QueryCriteriaData::QueryCriteriaData(const QueryCriteriaData* parent)
    : MsgLoggingProducer(parent)
    , m_parent(parent)
    , m_configuration(parent->m_configuration)
{
}

QueryCriteriaData::~QueryCriteriaData() = default;

bool QueryCriteriaData::showsOwnText(const QString& propertyId)
{
    return propertyId == PropertyId::AckState || propertyId == PropertyId::Direction ||
           propertyId == PropertyId::AckTime || propertyId == PropertyId::PartnerTime;
}

const QString QueryCriteriaData::getQueryCriteria() const
{
    const QString and_ = QStringLiteral(" AND ");
    if (m_positiveParts.isEmpty()) {
        if (m_negativeParts.isEmpty())
            return QString();
        return QStringLiteral("NOT (%1)").arg(m_negativeParts.join(and_));
    }
    if (m_negativeParts.isEmpty())
        return QStringLiteral("(%1)").arg(m_positiveParts.join(and_));
    // Positive parts a, b and negative parts c, d give ((a AND b) AND (NOT (c AND d))), which
    // excludes only what meets c and d together. The two-argument arg() fills both places in one
    // pass, so a %2 inside a positive part is left alone.
    return QStringLiteral("((%1) AND (NOT (%2)))").arg(m_positiveParts.join(and_), m_negativeParts.join(and_));
}

// The field map is emptied as well; the parent and the configuration stay, so the object can be
// used again.
void QueryCriteriaData::clearData()
{
    m_filterFields.clear();
    m_positiveParts.clear();
    m_negativeParts.clear();
    m_bindParameters.clear();
}

// Keeps the child's parts separate, each in the list of the same sign, whereas the other overload
// adds them as one combined text.
void QueryCriteriaData::borrowResultFrom(const QueryCriteriaData* child)
{
    borrowBasicData(child);
    m_positiveParts.append(child->m_positiveParts);
    m_negativeParts.append(child->m_negativeParts);
}

void QueryCriteriaData::borrowResultFrom(const QueryCriteriaData* child, bool positive)
{
    borrowBasicData(child);
    // A child with positive part a and negative part b becomes the single part ((a) AND (NOT
    // (b))), which then goes to the list chosen by the flag.
    const QString criteria = child->getQueryCriteria();
    // An empty part would leave a dangling AND in the joined text.
    if (criteria.isEmpty())
        return;
    if (positive)
        m_positiveParts.append(criteria);
    else
        m_negativeParts.append(criteria);
}

bool QueryCriteriaData::isConverted(ConversionResult result)
{
    return result == Converted || result == ConvertedDelayedPostFilter;
}

// NotHandled belongs neither here nor to isConverted(), which is why the walk of a chain goes on
// after it.
bool QueryCriteriaData::endsWithoutCondition(ConversionResult result)
{
    return result == NoCondition || result == DelayedPostFilter;
}

QueryCriteriaData::ConversionResult QueryCriteriaData::processValueFilterSingleValueAckState(
    const ValueFilterSingleValue& filter, const QString& field, QStringList& warnings)
{
    Q_UNUSED(warnings)
    const QVariant& value = filter.getFilterValue();
    if (filter.isValueMatch(QVariant(QStringLiteral("Yes")))) {
        // Any stored value other than 0 counts as Yes, so this condition and the one for No
        // exclude each other.
        m_positiveParts << QStringLiteral("(%1 != 0)").arg(field);
        return Converted;
    }
    if (filter.isValueMatch(QVariant(QStringLiteral("No")))) {
        m_positiveParts << QStringLiteral("(%1 = 0)").arg(field);
        return Converted;
    }
    MSG_LOG(this, MsgLoggerEnums::Critical)
        << "unexpected single filter value for " << filter.getValueId() << ": " << value.toString();
    // No part has been added at this point, so another element can still translate the filter.
    return NotHandled;
}

QVariant QueryCriteriaData::getSingleValue(const ValueFilterSingleValue& filter, const QVariant& came,
                                           const QVariant& went) const
{
    const QVariant& value = filter.getFilterValue();
    // Only the direction needs replacing; came and went are supplied by the caller, so each
    // archive can use its own stored values.
    if (filter.getValueId() != PropertyId::Direction)
        return value;
    if (filter.isValueMatch(QVariant(QStringLiteral("CAME"))))
        return came;
    if (filter.isValueMatch(QVariant(QStringLiteral("WENT"))))
        return went;
    MSG_LOG(this, MsgLoggerEnums::Critical)
        << "unexpected value for " << filter.getValueId() << ": " << value.toString();
    // Callers can recognise this case with isValid() and must not build a condition from it.
    return QVariant();
}
