/*
 * Supplies empty default answers about a script's origin for derived classes to override.
 */
#include "ExternData.h"

CharString ExternData::getLocation(CtrlThread*) const
{
    return CharString();
}

CharString ExternData::getFilename(int) const
{
    return CharString();
}

CharString ExternData::getLocationXml(CtrlThread*) const
{
    return CharString();
}
