/*
 * Makes an asynchronous read of data point values look synchronous. The dpGet overloads end in the
 * one taking identifiers, which sends the request with a callback object and then dispatches
 * messages until the answer is complete, an error arrives or the time is up. The answer comes back
 * through processCallbackData, which collects the values and sets the state the waiting loop
 * watches. Reader and callback object point to each other, and each clears the other's pointer
 * when it is destroyed first.
 */
#include "SynchDpAccess.h"

#include "DpMsgAnswer.h"
#include "ErrHdl.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"
#include "converter.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QVector>

namespace {
// In milliseconds and shared by all readers. A wait takes the value when it starts, so a later
// change affects only later requests.
QAtomicInt callbackTimeout(10000);

// The same element value: every part but the data point type, which an answer may
// fill in.
bool sameValueId(const DpIdentifier& a, const DpIdentifier& b)
{
    return a.getSystem() == b.getSystem() && a.getDp() == b.getDp() && a.getElement() == b.getElement() &&
           a.getConfig() == b.getConfig() && a.getDetail() == b.getDetail() && a.getAttribute() == b.getAttribute();
}
}

SynchDpAccess::ResponceWait::ResponceWait(SynchDpAccess* access)
    : m_access(access)
{
}

SynchDpAccess::ResponceWait::~ResponceWait()
{
    // The platform frees the answer object once it has delivered an answer, also
    // while the reader still waits for more: the reader must not reach it afterwards.
    if (m_access)
        m_access->m_wait = nullptr;
}

void SynchDpAccess::ResponceWait::callBack(DpMsgAnswer& answer)
{
    // The pointer is null once the reader has timed out or been destroyed; a late answer is then
    // dropped.
    if (m_access)
        m_access->processCallbackData(answer);
}

SynchDpAccess::SynchDpAccess(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer), m_wait(nullptr), m_callState(0), m_expectedCount(0), m_receivedCount(0)
{
}

SynchDpAccess::~SynchDpAccess()
{
    // The callback object belongs to the platform and may outlive the reader, so it is cut off
    // here, not deleted.
    if (m_wait)
        m_wait->m_access = nullptr;
}

int SynchDpAccess::getCallbackTimeout()
{
    return callbackTimeout.loadRelaxed();
}

void SynchDpAccess::setCallbackTimeout(int msec)
{
    callbackTimeout.storeRelaxed(msec);
}

bool SynchDpAccess::dpGet(const DpIdentList& ids, QVariant& result)
{
    m_wait = new ResponceWait(this);
    // With the delete flag the platform owns the answer object from here on, and
    // frees it also when it refuses the request.
    if (!Manager::dpGet(ids, Manager::eventId, m_wait, true)) {
        // The object is already freed at this point, and the destructor would otherwise write
        // through the pointer.
        m_wait = nullptr;
        result = QStringLiteral("dpGet() call failed for DPE(s): %1").arg(dpeIdListToString(ids));
        MSG_LOG(this, MsgLoggerEnums::Critical) << result.toString();
        return false;
    }
    m_expectedCount = static_cast<int>(ids.getNumberOfItems());
    m_receivedCount = 0;
    m_requestedIds = ids;
    const bool ok = waitForCallback(result, getCallbackTimeout());
    m_wait = nullptr;
    return ok;
}

bool SynchDpAccess::dpGet(const QStringList& names, QVariant& result)
{
    if (names.isEmpty()) {
        result = QStringLiteral("Empty list of DPE names passed to dpGet()");
        MSG_LOG(this, MsgLoggerEnums::Critical) << result.toString();
        return false;
    }
    DpIdentList ids;
    QString errorText;
    if (!converter::getDpIds(this, names, ids, errorText)) {
        result = errorText;
        MSG_LOG(this, MsgLoggerEnums::Critical) << errorText;
        return false;
    }
    return dpGet(ids, result);
}

// Wraps the name in a list of one and unwraps the single value again. On failure the result holds
// the error text.
bool SynchDpAccess::dpGet(const QString& name, QVariant& result)
{
    QVariant values;
    if (!dpGet(QStringList{name}, values)) {
        result = values;
        return false;
    }
    if (!values.canConvert<QVariantList>()) {
        result = QStringLiteral("Internal error: the result can't be converted to QList");
        return false;
    }
    const QVariantList list = values.toList();
    if (list.isEmpty()) {
        result = QStringLiteral("Internal error: the result is empty list");
        return false;
    }
    result = list.first();
    return true;
}

void SynchDpAccess::processCallbackData(DpMsgAnswer& answer)
{
    for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup()) {
        if (const ErrClass* error = group->getError()) {
            ErrHdl::error(*error);
            m_errorText = error->getErrorText(-1).toQString();
            // An error ends the whole read: values collected before it are not returned.
            m_callState = 3;
            return;
        }
        for (AnswerItem* item = group->getFirstItem(); item; item = group->getNextItem()) {
            if (item->getMarker() != 0)
                continue;
            const Variable* value = item->getValue();
            if (!value) {
                m_errorText = QStringLiteral("NULL value pointer in callback data");
                m_callState = 3;
                return;
            }
            // Values and identifiers are appended in step, because valuesInRequestOrder takes the
            // same index in both lists as the same item.
            m_values.append(converter::anyVariableToVariant(this, value));
            m_valueIds.append(item->getDpIdentifier());
            ++m_receivedCount;
        }
    }
    // Too few values leave the state unchanged and the wait goes on: with 3 expected, an answer
    // bringing 2 is not enough, and a further one bringing 1 completes the read.
    if (m_receivedCount >= m_expectedCount)
        m_callState = 2;
}

bool SynchDpAccess::waitForCallback(QVariant& result, int timeout)
{
    // The states are 1 for waiting, 2 for complete, 3 for an error and 4 for a timeout.
    m_callState = 1;
    // A monotonic clock: a change of the wall clock neither ends the wait early nor
    // makes it endless.
    QElapsedTimer clock;
    clock.start();
    while (m_callState == 1) {
        // The answer is delivered from within dispatch, so merely sleeping here would never let it
        // arrive.
        Manager::dispatch(0.1);
        // The state is tested again because the dispatch may just have finished the read; such an
        // answer counts even when the time is already up.
        if (m_callState == 1 && clock.elapsed() > timeout)
            m_callState = 4;
    }
    switch (m_callState) {
    case 2:
        result = valuesInRequestOrder();
        return true;
    case 3:
        result = m_errorText;
        return false;
    case 4:
        // The request is still pending, so the callback object must lose its way back before the
        // reader gives up.
        if (m_wait)
            m_wait->m_access = nullptr;
        result = QStringLiteral("Callback from EV did not arrive after %1 msec, timeout").arg(timeout);
        return false;
    default:
        result = QStringLiteral("Internal: unexpected m_callState %1").arg(m_callState);
        return false;
    }
}

QString SynchDpAccess::dpeIdListToString(const DpIdentList& ids)
{
    QStringList texts;
    for (unsigned int i = 0; i < ids.getNumberOfItems(); ++i) {
        CharString text;
        ids.getAt(i).convertToString(text);
        texts << text.toQString();
    }
    return texts.join(QStringLiteral(" | "));
}

QVariantList SynchDpAccess::valuesInRequestOrder() const
{
    QVariantList ordered;
    // Marks values already handed out, so that an identifier requested twice gets two entries. A
    // request for A, B, A answered as B = 2, A = 1, A = 1 yields 1, 2, 1.
    QVector<bool> used(m_values.size(), false);
    for (unsigned int i = 0; i < m_requestedIds.getNumberOfItems(); ++i) {
        const DpIdentifier requested = m_requestedIds.getAt(i);
        for (int j = 0; j < m_values.size(); ++j) {
            if (!used.at(j) && sameValueId(m_valueIds.at(j), requested)) {
                ordered << m_values.at(j);
                used[j] = true;
                break;
            }
        }
    }
    // Values whose identifier matches no request go to the end in order of arrival, so none is
    // lost.
    for (int j = 0; j < m_values.size(); ++j) {
        if (!used.at(j))
            ordered << m_values.at(j);
    }
    return ordered;
}
