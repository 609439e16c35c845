#ifndef ORACLEEXTALPHA_H
#define ORACLEEXTALPHA_H

#include "OracleTestExtension.h"

// Test plug-in "OracleExtAlpha": notes under the tag "Alpha".
class OracleExtAlpha : public OracleTestExtension
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)

public:
    OracleExtAlpha();
};

#endif // ORACLEEXTALPHA_H
