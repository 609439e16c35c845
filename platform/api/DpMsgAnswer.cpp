/*
 * Owns an answer's groups through raw pointers and walks them with a single cursor, so
 * getFirstGroup has to start each walk.
 */
#include "DpMsgAnswer.h"

DpMsgAnswer::DpMsgAnswer(const DpMsgAnswer& other)
{
    *this = other;
}

DpMsgAnswer& DpMsgAnswer::operator=(const DpMsgAnswer& other)
{
    // Without this check, self-assignment would delete the groups it is about to copy.
    if (this != &other) {
        clear();
        for (const AnswerGroup* group : other.m_groups)
            m_groups.push_back(new AnswerGroup(*group));
    }
    return *this;
}

DpMsgAnswer::~DpMsgAnswer()
{
    clear();
}

void DpMsgAnswer::appendGroup(AnswerGroup* group)
{
    if (group)
        m_groups.push_back(group);
}

AnswerGroup* DpMsgAnswer::getFirstGroup()
{
    m_cursor = 0;
    return m_groups.empty() ? nullptr : m_groups[0];
}

AnswerGroup* DpMsgAnswer::getNextGroup()
{
    // With two groups, the second call sets the cursor to 2, and further calls keep returning
    // null.
    if (m_cursor + 1 >= m_groups.size()) {
        m_cursor = m_groups.size();
        return nullptr;
    }
    return m_groups[++m_cursor];
}

void DpMsgAnswer::clear()
{
    for (AnswerGroup* group : m_groups)
        delete group;
    m_groups.clear();
    m_cursor = 0;
}
