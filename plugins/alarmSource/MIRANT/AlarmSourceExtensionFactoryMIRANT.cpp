/*
 * Hands out the MIRANT variants of the property source and of both criteria builders; each call
 * creates a new object, passes it the given parent and keeps no pointer to it.
 */
#include "AlarmSourceExtensionFactoryMIRANT.h"

#include "AlarmExtendedPropertySourceMIRANT.h"
#include "OracleValueFilterMIRANT.h"
#include "ValarchValueFilterMIRANT.h"

AlarmExtendedPropertySource* AlarmSourceExtensionFactoryMIRANT::createAlarmExtendedPropertySource(
    const MsgLoggingProducer* parent)
{
    return new AlarmExtendedPropertySourceMIRANT(parent);
}

OracleValueFilter* AlarmSourceExtensionFactoryMIRANT::createOracleCriteriaBuilder(const OracleCriteriaData* parent)
{
    return new OracleValueFilterMIRANT(parent);
}

ValarchValueFilter* AlarmSourceExtensionFactoryMIRANT::createValarchCriteriaBuilder(const ValarchCriteriaData* parent)
{
    return new ValarchValueFilterMIRANT(parent);
}
