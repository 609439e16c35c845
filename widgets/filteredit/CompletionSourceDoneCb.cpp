/*
 * Carries the return value of one CTRL call back to the completions that wait for it, setting the
 * function's name there before the value is parsed.
 */
#include "CompletionSourceDoneCb.h"

CompletionSourceDoneCb::CompletionSourceDoneCb(FilterCompletions* target, const QString& funcName, void* requester)
    : DoneCB(), MsgLoggingProducer(target), m_target(target), m_requester(requester), m_funcName(funcName)
{
}

CompletionSourceDoneCb::~CompletionSourceDoneCb() = default;

DoneCB* CompletionSourceDoneCb::clone() const
{
    CompletionSourceDoneCb* copy = new CompletionSourceDoneCb(*this);
    copy->m_target.clear();
    return copy;
}

void CompletionSourceDoneCb::execute(const Variable* result)
{
    // The QPointer reads null once the target is destroyed, and also in a clone.
    if (!m_target)
        return;
    // The messages about this result name the function that produced it.
    m_target->m_ctrlFunc = m_funcName;
    m_target->applyCtrlCallReturnValue(m_requester, result);
}
