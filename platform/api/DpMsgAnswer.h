#ifndef DPMSGANSWER_H
#define DPMSGANSWER_H

#include "AnswerGroup.h"

#include <vector>

// The answer to one request: a list of groups. Copies are deep.
class DpMsgAnswer
{
public:
    DpMsgAnswer() = default;
    DpMsgAnswer(const DpMsgAnswer& other);
    DpMsgAnswer& operator=(const DpMsgAnswer& other);
    ~DpMsgAnswer();

    // Takes over group.
    void appendGroup(AnswerGroup* group);
    unsigned int getNumberOfGroups() const { return static_cast<unsigned int>(m_groups.size()); }
    // Group iteration; null after the last group.
    AnswerGroup* getFirstGroup();
    AnswerGroup* getNextGroup();

private:
    void clear();

    std::vector<AnswerGroup*> m_groups;
    size_t m_cursor = 0;
};

#endif // DPMSGANSWER_H
