#ifndef SIMVALUES_H
#define SIMVALUES_H

#include "ExtTimeVar.h"
#include "Variable.h"

#include <QDateTime>
#include <QVariant>

// Conversions between Qt values and platform values inside the simulated platform.
class SimValues
{
public:
    // A new value of the type holding the QVariant converted to it; null for a type
    // that has no conversion. The caller owns the result.
    static Variable* fromVariant(const QVariant& value, VariableType type);
    // A new any-type value wrapping the QVariant as the platform type that suits it
    // (bool, integer, float, text, time or text list); empty for an invalid QVariant.
    static Variable* anyFromVariant(const QVariant& value);
    // The platform time of a date and time: seconds and nanoseconds since the epoch
    // (the epoch itself for an invalid one).
    static TimeVar toTime(const QDateTime& time);
    // The plain value of a platform value as a QVariant (any-type values unwrapped);
    // an invalid QVariant for values without one.
    static QVariant toVariant(const Variable* value);
};

#endif // SIMVALUES_H
