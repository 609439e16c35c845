#ifndef EXTALPHA_H
#define EXTALPHA_H

#include "TestExtensionFactory.h"

// Test plug-in "ExtAlpha": overrides the built-in "AddValue1" with a descriptor
// without alert attribute and adds "AlphaProp"; delivers everything at once.
class ExtAlpha : public TestExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)

public:
    ExtAlpha();
};

#endif // EXTALPHA_H
