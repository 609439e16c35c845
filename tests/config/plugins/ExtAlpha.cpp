/*
 * Hands the shared factory its tag, two properties and the immediate answer mode.
 */
#include "ExtAlpha.h"

ExtAlpha::ExtAlpha()
    : TestExtensionFactory(QStringLiteral("Alpha"),
                           {AlarmProp(QStringLiteral("AddValue1"), false), AlarmProp(QStringLiteral("AlphaProp"), false)},
                           false)
{
}
