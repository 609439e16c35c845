#ifndef DPHLGROUP_H
#define DPHLGROUP_H

#include "AnswerGroup.h"

// The group that a subscription receives for each change: the changed items, or
// an error.
class DpHLGroup : public AnswerGroup
{
public:
    DpHLGroup() = default;
};

#endif // DPHLGROUP_H
