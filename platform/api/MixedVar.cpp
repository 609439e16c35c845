#include "MixedVar.h"

MixedVar::MixedVar(Variable* value)
{
    // Set after construction, so that the wrapper is already of this kind.
    setVar(value);
}
