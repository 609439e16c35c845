/*
 * Hands the shared factory its tag, two properties and the later answer mode.
 */
#include "ExtBeta.h"

ExtBeta::ExtBeta()
    : TestExtensionFactory(QStringLiteral("Beta"),
                           {AlarmProp(QStringLiteral("AlphaProp"), false), AlarmProp(QStringLiteral("BetaProp"), false)},
                           true)
{
}
