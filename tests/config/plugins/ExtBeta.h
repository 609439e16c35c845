#ifndef EXTBETA_H
#define EXTBETA_H

#include "AlarmSourceExtensionFactory.h"

#include <QObject>

// Test plug-in "ExtBeta": overrides "AlphaProp" of ExtAlpha and adds "BetaProp";
// its properties follow later, through extendedPropertiesReady.
class ExtBeta : public QObject, public AlarmSourceExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)
    Q_INTERFACES(AlarmSourceExtensionFactory)

public:
    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* parent) override;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* parent) override;
};

#endif // EXTBETA_H
