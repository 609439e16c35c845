/*
 * Stores a point in time as two separate numbers, so that nanoseconds survive without rounding.
 */
#ifndef TIMEVAR_H
#define TIMEVAR_H

#include "Variable.h"

#include <QtGlobal>

// A platform time: seconds since 1970-01-01T00:00:00 UTC (64-bit, negative before
// 1970) and nanoseconds within that second (0 to 999,999,999).
class TimeVar : public Variable
{
public:
    TimeVar() = default;
    // The parts are stored as given, without carrying excess nanoseconds into the seconds. Half a
    // second before 1970 is -1 and 500,000,000.
    TimeVar(qint64 seconds, unsigned int nanoseconds) : m_seconds(seconds), m_nanoseconds(nanoseconds) {}

    qint64 getSeconds() const { return m_seconds; }
    unsigned int getNanoSeconds() const { return m_nanoseconds; }
    void setValue(qint64 seconds, unsigned int nanoseconds)
    {
        m_seconds = seconds;
        m_nanoseconds = nanoseconds;
    }

    VariableType isA() const override { return TIME_VAR; }
    Variable* clone() const override { return new TimeVar(m_seconds, m_nanoseconds); }
    bool isEqual(const Variable& other) const override;

protected:
    // Ignores the type code, so a derived class can combine it with its own type check.
    bool sameTime(const TimeVar& other) const
    {
        return m_seconds == other.m_seconds && m_nanoseconds == other.m_nanoseconds;
    }

private:
    qint64 m_seconds = 0;
    unsigned int m_nanoseconds = 0;
};

#endif // TIMEVAR_H
