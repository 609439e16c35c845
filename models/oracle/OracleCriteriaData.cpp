/*
 * Collects the pieces that filter translation adds to one relational-archive query and answers
 * which column expression stands for a property. Translators fill a child object, and
 * borrowBasicData appends the child's lists to the parent and merges its maps. Lookups start at
 * the object asked and climb through m_parent, so a child sees the root's column table without
 * holding a copy. The element conditions leave as one text through getElementsWhere.
 */
#include "OracleCriteriaData.h"

#include "MsgLoggingMessage.h"

OracleCriteriaData::OracleCriteriaData(const AlarmSourceConfiguration& configuration,
                                       const QVector<converterOracle::QueryItem>& basicItems)
    : QueryCriteriaData(configuration)
    , m_basicItems(basicItems)
{
}

OracleCriteriaData::OracleCriteriaData(const OracleCriteriaData* parent)
    : QueryCriteriaData(parent)
{
}

OracleCriteriaData::~OracleCriteriaData() = default;

void OracleCriteriaData::clearData()
{
    QueryCriteriaData::clearData();
    m_elementSources.clear();
    m_alertSources.clear();
    m_extraElementItems.clear();
    m_extraQueryItems.clear();
    m_elementWhere.clear();
}

void OracleCriteriaData::borrowBasicData(const QueryCriteriaData* child)
{
    const OracleCriteriaData* data = dynamic_cast<const OracleCriteriaData*>(child);
    // A child of another criteria type has none of these lists, so nothing is taken over from it,
    // not even its filter fields or bind parameters.
    if (data == nullptr)
        return;
    m_extraElementItems += data->m_extraElementItems;
    m_extraQueryItems += data->m_extraQueryItems;
    m_elementSources += data->m_elementSources;
    m_alertSources += data->m_alertSources;
    m_elementWhere += data->m_elementWhere;
    for (auto it = data->m_filterFields.constBegin(); it != data->m_filterFields.constEnd(); ++it) {
        const auto held = m_filterFields.constFind(it.key());
        if (held != m_filterFields.constEnd()) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "duplicating filter field definition " << it.key() << ": this "
                                                   << held.value() << ", borrowing " << it.value();
        }
        // The insert replaces the held value after the warning: with A -> x here and A -> y in the
        // child, A -> y remains.
        m_filterFields.insert(it.key(), it.value());
    }
    for (auto it = data->m_bindParameters.constBegin(); it != data->m_bindParameters.constEnd(); ++it) {
        const auto held = m_bindParameters.constFind(it.key());
        if (held != m_bindParameters.constEnd()) {
            MSG_LOG(this, MsgLoggerEnums::Warning)
                << "duplicating query parameter definition " << it.key() << ": this " << held.value().toString()
                << ", borrowing " << it.value().toString();
        }
        m_bindParameters.insert(it.key(), it.value());
    }
}

// The nearest definition wins: collected filter fields first, then the added result columns, then
// the column table, then the same search in the parent.
QString OracleCriteriaData::findExistingFilterField(const QString& propertyId) const
{
    const auto known = m_filterFields.constFind(propertyId);
    if (known != m_filterFields.constEnd())
        return known.value();
    for (const converterOracle::QueryItem& item : m_extraQueryItems) {
        if (item.propertyId == propertyId)
            return item.criteriaExpression;
    }
    for (const converterOracle::QueryItem& item : m_basicItems) {
        if (item.propertyId == propertyId)
            return item.criteriaExpression;
    }
    const OracleCriteriaData* parent = dynamic_cast<const OracleCriteriaData*>(m_parent);
    if (parent != nullptr)
        return parent->findExistingFilterField(propertyId);
    return QString();
}

// Both the property and the expression must match, and m_filterFields is not consulted. The
// pointer leads into a vector of this object or an ancestor, so it must not be kept across a
// change of that vector.
const converterOracle::QueryItem* OracleCriteriaData::findQueryItem(const QString& propertyId,
                                                                  const QString& column) const
{
    for (const QVector<converterOracle::QueryItem>* items : {&m_extraQueryItems, &m_basicItems}) {
        for (const converterOracle::QueryItem& item : *items) {
            if (item.propertyId == propertyId && item.criteriaExpression == column)
                return &item;
        }
    }
    const OracleCriteriaData* parent = dynamic_cast<const OracleCriteriaData*>(m_parent);
    return parent != nullptr ? parent->findQueryItem(propertyId, column) : nullptr;
}

QString OracleCriteriaData::getElementsWhere() const
{
    if (m_elementWhere.isEmpty())
        return QString();
    // The conditions "a = 1" and "b = 2" give "AND (a = 1 AND b = 2)" on a new line. The text must
    // follow an existing condition, and an entry containing OR needs its own parentheses.
    return QStringLiteral("\n    AND (%1)").arg(m_elementWhere.join(QStringLiteral(" AND ")));
}
