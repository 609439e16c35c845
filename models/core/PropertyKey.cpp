#include "PropertyKey.h"

PropertyKey::PropertyKey(const QString& id, Qt::ItemDataRole role, bool isOld)
    : m_isOld(isOld), m_role(role), m_id(id)
{
}

bool PropertyKey::operator<(const PropertyKey& other) const
{
    // Every lookup of a property compares keys several times: the identifiers are
    // compared here, code unit by code unit as QString::compare does, without its call.
    if (!m_id.isSharedWith(other.m_id)) {
        const QChar* left = m_id.constData();
        const QChar* right = other.m_id.constData();
        const int leftSize = m_id.size();
        const int rightSize = other.m_id.size();
        const int common = qMin(leftSize, rightSize);
        for (int position = 0; position < common; ++position) {
            if (left[position] != right[position])
                return left[position].unicode() < right[position].unicode();
        }
        if (leftSize != rightSize)
            return leftSize < rightSize;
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
