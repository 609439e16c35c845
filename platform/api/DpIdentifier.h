#ifndef DPIDENTIFIER_H
#define DPIDENTIFIER_H

#include "CharString.h"

typedef unsigned int SystemNumType;
typedef short DpTypeId;
typedef short DpElementId;

// The platform's identifier of a data point, an element, one of its configs, a
// detail and an attribute, with the number of the data point's type. Every part
// zero is the null identifier.
class DpIdentifier
{
public:
    DpIdentifier() = default;
    DpIdentifier(SystemNumType system, unsigned int dp, unsigned int element, unsigned short config = 0,
                 unsigned short detail = 0, unsigned int attribute = 0, DpTypeId dpType = 0)
        : m_system(system), m_dp(dp), m_element(element), m_config(config), m_detail(detail),
          m_attribute(attribute), m_dpType(dpType)
    {
    }

    SystemNumType getSystem() const { return m_system; }
    unsigned int getDp() const { return m_dp; }
    unsigned int getElement() const { return m_element; }
    unsigned short getConfig() const { return m_config; }
    unsigned short getDetail() const { return m_detail; }
    unsigned int getAttribute() const { return m_attribute; }
    DpTypeId getDpType() const { return m_dpType; }

    void setSystem(SystemNumType system) { m_system = system; }
    void setDp(unsigned int dp) { m_dp = dp; }
    void setElement(unsigned int element) { m_element = element; }
    void setConfig(unsigned short config) { m_config = config; }
    void setDetail(unsigned short detail) { m_detail = detail; }
    void setAttribute(unsigned int attribute) { m_attribute = attribute; }
    void setDpType(DpTypeId dpType) { m_dpType = dpType; }

    bool isNull() const;

    // The full name, such as "Sys:dp.el", "Sys:dp.el:_online.._value" or
    // "Sys:dp.el:_alert_hdl.2."; false (and an empty text) when the platform cannot
    // name the identifier.
    bool convertToString(CharString& text) const;
    // The parts as numbers, for messages.
    CharString toString() const;

    // Part by part in the order system, data point, element, config, detail,
    // attribute, type.
    bool operator<(const DpIdentifier& other) const;
    bool operator==(const DpIdentifier& other) const;
    bool operator!=(const DpIdentifier& other) const { return !(*this == other); }

private:
    SystemNumType m_system = 0;
    unsigned int m_dp = 0;
    unsigned int m_element = 0;
    unsigned short m_config = 0;
    unsigned short m_detail = 0;
    unsigned int m_attribute = 0;
    DpTypeId m_dpType = 0;
};

#endif // DPIDENTIFIER_H
