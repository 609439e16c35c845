#include "valueFilterCopy.h"

#include "ValueFilterDate.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"
#include "ValueFilterText.h"

namespace
{
// A copy of the filter when it is of kind Kind; null otherwise. The filters of these
// kinds hold values only (their rules are never changed, only replaced).
template <class Kind> QSharedPointer<ValueFilter> copyOfKind(const ValueFilter& filter)
{
    const Kind* typed = dynamic_cast<const Kind*>(&filter);
    return typed ? QSharedPointer<ValueFilter>(new Kind(*typed)) : QSharedPointer<ValueFilter>();
}
} // namespace

QSharedPointer<ValueFilter> valueFilterCopy::independentCopy(const QSharedPointer<ValueFilter>& filter)
{
    if (filter.isNull())
        return filter;
    if (const ValueFilterFixed* fixed = dynamic_cast<const ValueFilterFixed*>(filter.data()))
        return independentCopy(*fixed);
    if (const ValueFilterFixedMulti* multi = dynamic_cast<const ValueFilterFixedMulti*>(filter.data()))
        return independentCopy(*multi);
    using Copier = QSharedPointer<ValueFilter> (*)(const ValueFilter&);
    static const Copier copiers[] = {copyOfKind<ValueFilterNumbers>, copyOfKind<ValueFilterStringPattern>,
                                     copyOfKind<ValueFilterDate>, copyOfKind<ValueFilterSingleValue>,
                                     copyOfKind<ValueFilterText>};
    for (const Copier copier : copiers)
    {
        const QSharedPointer<ValueFilter> copy = copier(*filter);
        if (!copy.isNull())
            return copy;
    }
    return filter;
}

QSharedPointer<ValueFilterFixed> valueFilterCopy::independentCopy(const ValueFilterFixed& filter)
{
    QSharedPointer<ValueFilterFixed> copy(new ValueFilterFixed(filter));
    copy->setFilter(independentCopy(filter.getFilter()));
    return copy;
}

QSharedPointer<ValueFilterFixedMulti> valueFilterCopy::independentCopy(const ValueFilterFixedMulti& filter)
{
    // The copy constructor gives the copy members of its own; only what they wrap is shared.
    QSharedPointer<ValueFilterFixedMulti> copy(new ValueFilterFixedMulti(filter));
    const QList<QSharedPointer<ValueFilterFixed>> members = copy->getFilters();
    for (const QSharedPointer<ValueFilterFixed>& member : members)
        member->setFilter(independentCopy(member->getFilter()));
    return copy;
}
