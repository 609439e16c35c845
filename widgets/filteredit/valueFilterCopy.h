#ifndef VALUEFILTERCOPY_H
#define VALUEFILTERCOPY_H

#include "ValueFilter.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"

#include <QSharedPointer>

// Copies of value filters that share nothing changeable with the original. The copy
// constructors of the fixed filters share the wrapped filter; an editor that keeps a
// fixed filter and hands out filters to apply must not let a later change of its own
// filter (match case) reach a filter that is already applied.
namespace valueFilterCopy
{
// A copy of the filter by its kind; fixed filters are copied with copies of what they
// wrap. A filter of a kind unknown here is returned as it is; null stays null.
QSharedPointer<ValueFilter> independentCopy(const QSharedPointer<ValueFilter>& filter);
// A copy of the fixed filter that wraps a copy of the original's wrapped filter.
QSharedPointer<ValueFilterFixed> independentCopy(const ValueFilterFixed& filter);
// A copy of the multi fixed filter whose members wrap copies of the originals' filters.
QSharedPointer<ValueFilterFixedMulti> independentCopy(const ValueFilterFixedMulti& filter);
} // namespace valueFilterCopy

#endif // VALUEFILTERCOPY_H
