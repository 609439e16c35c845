/*
 * Resets the simulation and fills it in an order where systems, types and data points exist before
 * something names them; the && chain stops at the first step that fails, and build() then returns
 * false.
 */
#include "TestPlant.h"

#include "Sim.h"

namespace TestPlant
{
bool build()
{
    sim::reset();
    return sim::addSystem(1, QStringLiteral("Sys"), true) && sim::addSystem(2, QStringLiteral("Sys2")) &&
           sim::addType(QStringLiteral("T"), {{QStringLiteral("a"), FLOAT_VAR}, {QStringLiteral("b"), INTEGER_VAR}}) &&
           sim::addDp(QStringLiteral("pump"), QStringLiteral("T"), 1) &&
           sim::addDp(QStringLiteral("pump2"), QStringLiteral("T"), 2) &&
           sim::setValue(QStringLiteral("pump.a"), 12.5) && sim::setValue(QStringLiteral("pump.b"), 7) &&
           sim::setFormat(QStringLiteral("pump.a"), QStringLiteral("%5.2f")) &&
           sim::setUnit(QStringLiteral("pump.a"), QStringLiteral("bar"));
}
}
