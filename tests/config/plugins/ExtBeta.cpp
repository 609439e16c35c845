#include "ExtBeta.h"

#include "TestPropertySource.h"

AlarmExtendedPropertySource* ExtBeta::createAlarmExtendedPropertySource(const MsgLoggingProducer* parent)
{
    const QVector<AlarmProp> props{AlarmProp(QStringLiteral("AlphaProp"), false),
                                   AlarmProp(QStringLiteral("BetaProp"), false)};
    return new TestPropertySource(parent, QStringLiteral("Beta"), props, true);
}

OracleValueFilter* ExtBeta::createOracleCriteriaBuilder(const OracleCriteriaData*)
{
    return nullptr;
}

ValarchValueFilter* ExtBeta::createValarchCriteriaBuilder(const ValarchCriteriaData*)
{
    return nullptr;
}
