#ifndef ORACLEEXTGAMMA_H
#define ORACLEEXTGAMMA_H

#include "OracleTestExtension.h"

// Test plug-in "OracleExtGamma": notes under the tag "Gamma", whose property
// source answers later (an OracleLateNoteSource).
class OracleExtGamma : public OracleTestExtension
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)

public:
    OracleExtGamma();

    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
};

#endif // ORACLEEXTGAMMA_H
