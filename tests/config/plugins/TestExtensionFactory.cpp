/*
 * Makes a new TestPropertySource on each request from the stored tag, properties and answer mode;
 * both criteria builders return null, so a plug-in built on it contributes properties but no
 * filter criteria.
 */
#include "TestExtensionFactory.h"

#include "TestPropertySource.h"

TestExtensionFactory::TestExtensionFactory(const QString& tag, const QVector<AlarmProp>& props, bool answersLater)
    : m_tag(tag)
    , m_props(props)
    , m_answersLater(answersLater)
{
}

AlarmExtendedPropertySource* TestExtensionFactory::createAlarmExtendedPropertySource(const MsgLoggingProducer* parent)
{
    return new TestPropertySource(parent, m_tag, m_props, m_answersLater);
}

OracleValueFilter* TestExtensionFactory::createOracleCriteriaBuilder(const OracleCriteriaData*)
{
    return nullptr;
}

ValarchValueFilter* TestExtensionFactory::createValarchCriteriaBuilder(const ValarchCriteriaData*)
{
    return nullptr;
}
