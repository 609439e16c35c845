#ifndef ANSWERITEM_H
#define ANSWERITEM_H

#include "DpIdentifier.h"
#include "Variable.h"

// One item of an answer or hot-link group: an element identifier with its value.
class AnswerItem
{
public:
    // Takes over value, which may be null.
    AnswerItem(const DpIdentifier& dpId, Variable* value, int marker = 0);
    AnswerItem(const AnswerItem& other);
    AnswerItem& operator=(const AnswerItem& other);
    ~AnswerItem();

    const DpIdentifier& getDpIdentifier() const { return m_dpId; }
    // The value, owned by the item; null when the item carries none.
    Variable* getValue() const { return m_value; }
    // Non-zero when the platform flags the item as carrying no result.
    int getMarker() const { return m_marker; }

private:
    DpIdentifier m_dpId;
    Variable* m_value = nullptr;
    int m_marker = 0;
};

#endif // ANSWERITEM_H
