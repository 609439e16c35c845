#ifndef EXTALPHA_H
#define EXTALPHA_H

#include "AlarmSourceExtensionFactory.h"

#include <QObject>

// Test plug-in "ExtAlpha": overrides the built-in "AddValue1" with a descriptor
// without alert attribute and adds "AlphaProp"; delivers everything at once.
class ExtAlpha : public QObject, public AlarmSourceExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)
    Q_INTERFACES(AlarmSourceExtensionFactory)

public:
    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* parent) override;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* parent) override;
};

#endif // EXTALPHA_H
