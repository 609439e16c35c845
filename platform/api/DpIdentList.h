#ifndef DPIDENTLIST_H
#define DPIDENTLIST_H

#include "DpIdentifier.h"

#include <vector>

// An ordered list of identifiers, as requests take them.
class DpIdentList
{
public:
    DpIdentList() = default;

    unsigned int getNumberOfItems() const { return static_cast<unsigned int>(m_ids.size()); }
    // The identifier at index (counted from 0); a null identifier when out of range.
    DpIdentifier getAt(unsigned int index) const { return index < m_ids.size() ? m_ids[index] : DpIdentifier(); }
    void append(const DpIdentifier& id) { m_ids.push_back(id); }
    void clear() { m_ids.clear(); }

private:
    std::vector<DpIdentifier> m_ids;
};

#endif // DPIDENTLIST_H
