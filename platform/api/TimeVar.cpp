/*
 * Requires exactly TIME_VAR, then compares seconds and nanoseconds through sameTime.
 */
#include "TimeVar.h"

bool TimeVar::isEqual(const Variable& other) const
{
    return other.isA() == TIME_VAR && sameTime(static_cast<const TimeVar&>(other));
}
