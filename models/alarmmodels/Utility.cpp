#include "Utility.h"

#include <QDateTime>

bool Utility::isQVariantLessThan(QVariant a, QVariant b)
{
    if (a.type() == QVariant::String && b.type() == QVariant::String)
        return a.toString() < b.toString();
    if (a.type() == QVariant::DateTime && b.type() == QVariant::DateTime)
        return a.toDateTime() < b.toDateTime();
    // toDouble gives 0 for anything that is not a number; a NaN is never less.
    return a.toDouble() < b.toDouble();
}
