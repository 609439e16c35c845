#ifndef ANSWERGROUP_H
#define ANSWERGROUP_H

#include "AnswerItem.h"
#include "ErrClass.h"

#include <memory>
#include <vector>

// A group of items of one answer; it may carry an error. The platform sorts a
// group's items by identifier when they are first accessed.
class AnswerGroup
{
public:
    AnswerGroup() = default;
    AnswerGroup(const AnswerGroup& other);
    AnswerGroup& operator=(const AnswerGroup& other);
    virtual ~AnswerGroup() = default;

    // Takes over value, which may be null.
    void appendItem(const DpIdentifier& dpId, Variable* value, int marker = 0);
    void setError(const ErrClass& error);

    // The error the group carries, null when none; owned by the group.
    ErrClass* getError() const { return m_error.get(); }
    unsigned int getNumberOfItems() const { return static_cast<unsigned int>(m_items.size()); }
    // Item iteration; null after the last item.
    AnswerItem* getFirstItem();
    AnswerItem* getNextItem();

private:
    std::vector<AnswerItem> m_items;
    std::unique_ptr<ErrClass> m_error;
    size_t m_cursor = 0;
    bool m_sorted = false;
};

#endif // ANSWERGROUP_H
