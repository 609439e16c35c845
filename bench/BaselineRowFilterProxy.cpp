/*
 * Hands each top-level source row to the predicate given at construction; rows under a valid
 * parent are rejected.
 */
#include "BaselineRowFilterProxy.h"

BaselineRowFilterProxy::BaselineRowFilterProxy(const Predicate& accepts, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_accepts(accepts)
{
    setDynamicSortFilter(true);
}

bool BaselineRowFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    return !sourceParent.isValid() && m_accepts(*sourceModel(), sourceRow);
}
