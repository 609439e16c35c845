#ifndef UTILITY_H
#define UTILITY_H

#include <QVariant>

// Static helpers shared by the sorting, grouping and filtering code.
class Utility
{
public:
    // The system's order of two values of possibly different types: texts by
    // UTF-16 code units, date-times by time, other values as numbers. A text
    // orders after any value that is not a text, so that a column mixing texts
    // and numbers sorts consistently.
    static bool isQVariantLessThan(QVariant a, QVariant b);
};

#endif // UTILITY_H
