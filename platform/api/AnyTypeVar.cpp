/*
 * Implements a wrapper that owns one value of any type, or none. Construction from a value and
 * assignment go through setVar, which keeps wrappers from nesting; copies clone the content.
 */
#include "AnyTypeVar.h"

AnyTypeVar::AnyTypeVar(Variable* value)
{
    setVar(value);
}

AnyTypeVar::AnyTypeVar(const AnyTypeVar& other)
    : Variable(other), m_value(other.m_value ? other.m_value->clone() : nullptr)
{
}

AnyTypeVar& AnyTypeVar::operator=(const AnyTypeVar& other)
{
    if (this != &other)
        setVar(other.m_value ? other.m_value->clone() : nullptr);
    return *this;
}

AnyTypeVar::~AnyTypeVar()
{
    delete m_value;
}

void AnyTypeVar::setVar(Variable* value)
{
    // A wrapper of the same kind gives up its content instead of being nested.
    if (value && value->isA() == isA()) {
        AnyTypeVar* wrapper = static_cast<AnyTypeVar*>(value);
        Variable* content = wrapper->m_value;
        // Detached first, because the wrapper's destructor would otherwise delete the content
        // taken over here.
        wrapper->m_value = nullptr;
        delete wrapper;
        value = content;
    }
    // Setting the pointer already held must not delete it.
    if (value != m_value)
        delete m_value;
    m_value = value;
}

bool AnyTypeVar::isEqual(const Variable& other) const
{
    if (other.isA() != isA())
        return false;
    const Variable* o = static_cast<const AnyTypeVar&>(other).m_value;
    // Two empty wrappers are equal; an empty and a filled one are not.
    if (!m_value || !o)
        return !m_value && !o;
    return m_value->isEqual(*o);
}
