#include "QueryCriteriaData.h"

#include "AlarmSourceConfiguration.h"

QueryCriteriaData::QueryCriteriaData(const AlarmSourceConfiguration& configuration)
    : MsgLoggingProducer(&configuration)
    , m_parent(nullptr)
    , m_configuration(&configuration)
{
}

QueryCriteriaData::QueryCriteriaData(const QueryCriteriaData* parent)
    : MsgLoggingProducer(parent)
    , m_parent(parent)
    , m_configuration(parent->m_configuration)
{
}

QueryCriteriaData::~QueryCriteriaData() = default;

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
    return QStringLiteral("((%1) AND (NOT (%2)))").arg(m_positiveParts.join(and_), m_negativeParts.join(and_));
}

void QueryCriteriaData::clearData()
{
    m_filterFields.clear();
    m_positiveParts.clear();
    m_negativeParts.clear();
    m_bindParameters.clear();
}

void QueryCriteriaData::borrowResultFrom(const QueryCriteriaData* child)
{
    borrowBasicData(child);
    m_positiveParts.append(child->m_positiveParts);
    m_negativeParts.append(child->m_negativeParts);
}

void QueryCriteriaData::borrowResultFrom(const QueryCriteriaData* child, bool positive)
{
    borrowBasicData(child);
    const QString criteria = child->getQueryCriteria();
    if (criteria.isEmpty())
        return;
    if (positive)
        m_positiveParts.append(criteria);
    else
        m_negativeParts.append(criteria);
}
