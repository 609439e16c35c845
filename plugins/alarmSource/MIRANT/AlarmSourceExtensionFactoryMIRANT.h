#ifndef ALARMSOURCEEXTENSIONFACTORYMIRANT_H
#define ALARMSOURCEEXTENSIONFACTORYMIRANT_H

#include "AlarmSourceExtensionFactory.h"

#include <QObject>

// The root object of the MIRANT plug-in: creates the property source and the
// criteria builders. Nothing is read at creation.
class AlarmSourceExtensionFactoryMIRANT : public QObject, public AlarmSourceExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)
    Q_INTERFACES(AlarmSourceExtensionFactory)

public:
    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* parent) override;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* parent) override;
};

#endif // ALARMSOURCEEXTENSIONFACTORYMIRANT_H
