#ifndef EXTBETA_H
#define EXTBETA_H

#include "TestExtensionFactory.h"

// Test plug-in "ExtBeta": overrides "AlphaProp" of ExtAlpha and adds "BetaProp";
// its properties follow later, through extendedPropertiesReady.
class ExtBeta : public TestExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)

public:
    ExtBeta();
};

#endif // EXTBETA_H
