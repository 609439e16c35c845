#ifndef EXTTIMEVAR_H
#define EXTTIMEVAR_H

#include "DpIdentifier.h"
#include "TimeVar.h"

// A platform time extended by the element identifier it belongs to and a count that
// tells apart events of one element with the same time (the alert index of alerts).
class ExtTimeVar : public TimeVar
{
public:
    ExtTimeVar() = default;
    ExtTimeVar(qint64 seconds, unsigned int nanoseconds, const DpIdentifier& dpId, unsigned short count)
        : TimeVar(seconds, nanoseconds), m_dpId(dpId), m_count(count)
    {
    }

    const DpIdentifier& getDpIdentifier() const { return m_dpId; }
    void setDpIdentifier(const DpIdentifier& dpId) { m_dpId = dpId; }
    unsigned short getCount() const { return m_count; }
    void setCount(unsigned short count) { m_count = count; }

    VariableType isA() const override { return EXTTIME_VAR; }
    Variable* clone() const override { return new ExtTimeVar(*this); }
    bool isEqual(const Variable& other) const override;

private:
    DpIdentifier m_dpId;
    unsigned short m_count = 0;
};

#endif // EXTTIMEVAR_H
