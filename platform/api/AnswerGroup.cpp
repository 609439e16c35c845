/*
 * Keeps the items of one answer group and hands them out in identifier order through a single
 * cursor stored in the group. Sorting is put off until getFirstItem, which must therefore come
 * before getNextItem. Copies are deep and start with the cursor at the beginning.
 */
#include "AnswerGroup.h"

#include <algorithm>

AnswerGroup::AnswerGroup(const AnswerGroup& other)
    : m_items(other.m_items), m_error(other.m_error ? new ErrClass(*other.m_error) : nullptr),
      m_sorted(other.m_sorted)
{
}

AnswerGroup& AnswerGroup::operator=(const AnswerGroup& other)
{
    if (this != &other) {
        m_items = other.m_items;
        m_error.reset(other.m_error ? new ErrClass(*other.m_error) : nullptr);
        m_cursor = 0;
        m_sorted = other.m_sorted;
    }
    return *this;
}

void AnswerGroup::appendItem(const DpIdentifier& dpId, Variable* value, int marker)
{
    m_items.emplace_back(dpId, value, marker);
    // Appending may also move the stored items, so item pointers handed out earlier must not be
    // used afterwards.
    m_sorted = false;
}

void AnswerGroup::setError(const ErrClass& error)
{
    m_error.reset(new ErrClass(error));
}

AnswerItem* AnswerGroup::getFirstItem()
{
    if (!m_sorted) {
        // The stable sort keeps items with equal identifiers in the order they were appended.
        std::stable_sort(m_items.begin(), m_items.end(), [](const AnswerItem& a, const AnswerItem& b) {
            return a.getDpIdentifier() < b.getDpIdentifier();
        });
        m_sorted = true;
    }
    m_cursor = 0;
    return m_items.empty() ? nullptr : &m_items[0];
}

AnswerItem* AnswerGroup::getNextItem()
{
    if (m_cursor + 1 >= m_items.size()) {
        // Parking the cursor at the end keeps further calls returning null until getFirstItem
        // restarts.
        m_cursor = m_items.size();
        return nullptr;
    }
    return &m_items[++m_cursor];
}
