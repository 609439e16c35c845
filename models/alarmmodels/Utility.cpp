#include "Utility.h"

#include <QDateTime>

bool Utility::isQVariantLessThan(QVariant a, QVariant b)
{
    const bool aIsText = a.type() == QVariant::String;
    const bool bIsText = b.type() == QVariant::String;
    if (aIsText && bIsText)
        return a.toString() < b.toString();
    // Comparing a text with a number as numbers would not be transitive ("10" < "9"
    // as texts, but 9 < "10" as numbers): texts come after every other value.
    if (aIsText != bIsText)
        return bIsText;
    if (a.type() == QVariant::DateTime && b.type() == QVariant::DateTime)
        return a.toDateTime() < b.toDateTime();
    // toDouble gives 0 for anything that is not a number; a NaN is never less.
    return a.toDouble() < b.toDouble();
}
