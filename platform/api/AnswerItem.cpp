/*
 * Implements an item that is the sole owner of its value: copies clone it, and the destructor
 * deletes it.
 */
#include "AnswerItem.h"

AnswerItem::AnswerItem(const DpIdentifier& dpId, Variable* value, int marker)
    : m_dpId(dpId), m_value(value), m_marker(marker)
{
}

AnswerItem::AnswerItem(const AnswerItem& other)
    : m_dpId(other.m_dpId), m_value(other.m_value ? other.m_value->clone() : nullptr), m_marker(other.m_marker)
{
}

AnswerItem& AnswerItem::operator=(const AnswerItem& other)
{
    if (this != &other) {
        // Cloning comes before the delete, so an exception from clone leaves this item with its
        // old value.
        Variable* value = other.m_value ? other.m_value->clone() : nullptr;
        delete m_value;
        m_value = value;
        m_dpId = other.m_dpId;
        m_marker = other.m_marker;
    }
    return *this;
}

AnswerItem::~AnswerItem()
{
    delete m_value;
}
