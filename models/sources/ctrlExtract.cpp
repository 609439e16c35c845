#include "ctrlExtract.h"

#include "DynVar.h"
#include "UIntegerVar.h"

namespace ctrlExtract {
namespace convert {

bool convertVariableToUnsignedIntList(const Variable* value, QList<unsigned int>& list)
{
    if (!value)
        return false;
    const DynVar* array = dynamic_cast<const DynVar*>(value);
    if (!array || array->getItemType() != UINTEGER_VAR)
        return false;
    for (unsigned int i = 0; i < array->getNumberOfItems(); ++i) {
        const UIntegerVar* item = dynamic_cast<const UIntegerVar*>(array->getAt(i));
        if (!item)
            return false;
        list.append(item->getValue());
    }
    return true;
}

} // namespace convert
} // namespace ctrlExtract
