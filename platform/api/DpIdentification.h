#ifndef DPIDENTIFICATION_H
#define DPIDENTIFICATION_H

#include "DpIdentifier.h"

// The platform's identification service: names and numbers of systems, data points,
// types and elements. Every call answers 0 for success, getElementId true. It may be
// called from any thread.
class DpIdentification
{
public:
    // All configured systems: two new arrays of numbers and names (the caller deletes
    // them with delete[]) and their count.
    int getAllSystems(SystemNumType*& numbers, CharString*& names, int& count) const;
    int getSystemName(SystemNumType system, CharString& name) const;
    int getDpName(unsigned int dp, CharString& name, SystemNumType system) const;
    // Fills the data point type number of the identifier's data point into it.
    int fillInTypeId(DpIdentifier& dpId) const;
    int getTypeName(short type, CharString& name, SystemNumType system) const;
    // The number of an element of a type of the own system, the path written from the
    // root (".el.sub" or "el.sub"); false when the type has no such element.
    bool getElementId(DpTypeId type, const CharString& path, DpElementId& element) const;
    // The alias of the identified element; empty when it has none.
    int getDpAlias(const DpIdentifier& dpId, CharString& alias) const;
    // 0 when the identifier's element exists; its config and attribute parts are not looked at.
    int dpeExists(const DpIdentifier& dpId) const;
    // The number of this process's own system.
    SystemNumType defaultSystem() const;
};

#endif // DPIDENTIFICATION_H
