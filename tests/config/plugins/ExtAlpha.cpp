#include "ExtAlpha.h"

#include "TestPropertySource.h"

AlarmExtendedPropertySource* ExtAlpha::createAlarmExtendedPropertySource(const MsgLoggingProducer* parent)
{
    const QVector<AlarmProp> props{AlarmProp(QStringLiteral("AddValue1"), false),
                                   AlarmProp(QStringLiteral("AlphaProp"), false)};
    return new TestPropertySource(parent, QStringLiteral("Alpha"), props, false);
}

OracleValueFilter* ExtAlpha::createOracleCriteriaBuilder(const OracleCriteriaData*)
{
    return nullptr;
}

ValarchValueFilter* ExtAlpha::createValarchCriteriaBuilder(const ValarchCriteriaData*)
{
    return nullptr;
}
