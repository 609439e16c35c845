#ifndef ORACLEEXTBETA_H
#define ORACLEEXTBETA_H

#include "OracleTestExtension.h"

// Test plug-in "OracleExtBeta": notes under the tag "Beta".
class OracleExtBeta : public OracleTestExtension
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)

public:
    OracleExtBeta();
};

#endif // ORACLEEXTBETA_H
