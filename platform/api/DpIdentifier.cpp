/*
 * Compares, names and prints identifiers. Equality, order and the null test all rest on parts, so
 * a field added to the class must be added there to count in any of them.
 */
#include "DpIdentifier.h"

#include "SimState.h"

#include <tuple>

namespace {
auto parts(const DpIdentifier& id)
{
    return std::make_tuple(id.getSystem(), id.getDp(), id.getElement(), id.getConfig(), id.getDetail(),
                           id.getAttribute(), id.getDpType());
}
}

bool DpIdentifier::isNull() const
{
    return *this == DpIdentifier();
}

bool DpIdentifier::convertToString(CharString& text) const
{
    QString name;
    const bool ok = SimState::instance().nameOf(*this, name);
    text = CharString(ok ? name.toUtf8().constData() : "");
    return ok;
}

CharString DpIdentifier::toString() const
{
    // System 1, data point 5, element 2 and zeros elsewhere give "{1,5,2,0,0,0,0}"; no name lookup
    // is needed.
    const QString text = QString::fromLatin1("{%1,%2,%3,%4,%5,%6,%7}")
                             .arg(m_system)
                             .arg(m_dp)
                             .arg(m_element)
                             .arg(m_config)
                             .arg(m_detail)
                             .arg(m_attribute)
                             .arg(m_dpType);
    return CharString(text.toLatin1().constData());
}

bool DpIdentifier::operator<(const DpIdentifier& other) const
{
    // The first differing part decides: system 1 with data point 9 sorts before system 2 with data
    // point 1.
    return parts(*this) < parts(other);
}

bool DpIdentifier::operator==(const DpIdentifier& other) const
{
    return parts(*this) == parts(other);
}
