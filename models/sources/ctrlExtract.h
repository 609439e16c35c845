#ifndef CTRLEXTRACT_H
#define CTRLEXTRACT_H

#include <QList>

class Variable;

// Decoding of the platform's answer values.
namespace ctrlExtract {
namespace convert {

// Appends the numbers of a dynamic array of unsigned integers to list, in array
// order. False for a null value, a value that is no such array, or an item that is
// null or no unsigned integer; the numbers appended before that item stay in list.
// The list is not cleared first.
bool convertVariableToUnsignedIntList(const Variable* value, QList<unsigned int>& list);

} // namespace convert
} // namespace ctrlExtract

#endif // CTRLEXTRACT_H
