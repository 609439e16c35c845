#include "PropertyKey.h"

PropertyKey::PropertyKey(const QString& id, Qt::ItemDataRole role, bool isOld)
    : m_isOld(isOld), m_role(role), m_id(id)
{
}

bool PropertyKey::operator<(const PropertyKey& other) const
{
    const int idOrder = m_id.compare(other.m_id, Qt::CaseSensitive);
    if (idOrder != 0) {
        return idOrder < 0;
    }
    if (m_role != other.m_role) {
        return static_cast<int>(m_role) < static_cast<int>(other.m_role);
    }
    return !m_isOld && other.m_isOld;
}

QString PropertyKey::toString() const
{
    return QStringLiteral("%1 %2 %3").arg(m_id).arg(static_cast<int>(m_role)).arg(m_isOld ? 1 : 0);
}
