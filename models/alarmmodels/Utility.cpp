/*
 * Orders two variants by comparing the sort values built from them.
 */
#include "Utility.h"

#include "SortValue.h"

bool Utility::isQVariantLessThan(QVariant a, QVariant b)
{
    return SortValue(a).isLessThan(SortValue(b));
}
