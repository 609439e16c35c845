#ifndef QUERYVALUEFILTERCHAIN_H
#define QUERYVALUEFILTERCHAIN_H

#include <QList>
#include <QSharedPointer>

// An ordered chain of value filter translators: the translators of the
// extension plug-ins (last configured first), then the built-in one. The chain
// owns its elements; an element refers to the chain only while it translates.
template <class Element>
class QueryValueFilterChain : public QList<QSharedPointer<Element>>
{
public:
    using QList<QSharedPointer<Element>>::QList;

    QueryValueFilterChain() = default;
    // The source configuration hands a chain over as a plain list.
    QueryValueFilterChain(const QList<QSharedPointer<Element>>& elements)
        : QList<QSharedPointer<Element>>(elements)
    {
    }
};

#endif // QUERYVALUEFILTERCHAIN_H
