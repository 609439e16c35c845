/*
 * Forwards the static manager API to the one SimState instance, converting texts between
 * CharString and QString on the way. Convenience overloads first fill in a default target, the own
 * system or a one-element list, then call the general overload. Lookups report through their
 * return value and an output argument, while data requests pass the answer object and its delete
 * flag on unchanged.
 */
#include "Manager.h"

#include "DpIdentification.h"
#include "HotLinkWaitForAnswer.h"
#include "LangTextVar.h"
#include "SimState.h"

// The constexpr constructor with constant arguments makes this constant-initialised, so other
// static initialisers can already use it.
const ManagerIdentifier Manager::eventId(ManagerIdentifier::EventManager, 0);

namespace {
// Lets the single-element connect and disconnect overloads share the list path.
DpIdentList single(const DpIdentifier& dpId)
{
    DpIdentList ids;
    ids.append(dpId);
    return ids;
}
}

DpIdentification* Manager::dpIdentificationPtr()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static DpIdentification identification;
    return &identification;
}

bool Manager::getId(const CharString& name, DpIdentifier& dpId)
{
    return SimState::instance().parseName(name.toQString(), dpId);
}

bool Manager::getSystemName(CharString& name)
{
    return getSystemName(SimState::instance().ownSystem(), name);
}

bool Manager::getSystemName(SystemNumType system, CharString& name)
{
    QString text;
    // An empty name counts as failure, even when the lookup itself succeeds.
    const bool ok = SimState::instance().systemName(system, text) && !text.isEmpty();
    // On failure name is emptied, so it keeps no earlier text.
    name = CharString(ok ? text.toUtf8().constData() : "");
    return ok;
}

bool Manager::getSystemId(const CharString& name, SystemNumType& system)
{
    return SimState::instance().systemNumber(name.toQString(), system);
}

bool Manager::dpGet(const DpIdentList& ids, const ManagerIdentifier& target, WaitForAnswer* answer,
                    bool deleteAnswer)
{
    return SimState::instance().requestGet(ids, target, answer, deleteAnswer);
}

bool Manager::dpGet(const DpIdentList& ids, WaitForAnswer* answer, bool deleteAnswer)
{
    // Without an explicit target the request goes to the event manager.
    return dpGet(ids, eventId, answer, deleteAnswer);
}

bool Manager::dpConnect(const DpIdentifier& dpId, const ManagerIdentifier& target, HotLinkWaitForAnswer* answer,
                        bool deleteAnswer)
{
    return dpConnect(single(dpId), target, answer, deleteAnswer);
}

bool Manager::dpConnect(const DpIdentList& ids, const ManagerIdentifier& target, HotLinkWaitForAnswer* answer,
                        bool deleteAnswer)
{
    return SimState::instance().requestConnect(ids, target, answer, deleteAnswer);
}

bool Manager::dpDisconnect(const DpIdentifier& dpId, const ManagerIdentifier& target, HotLinkWaitForAnswer* answer)
{
    return dpDisconnect(single(dpId), target, answer);
}

bool Manager::dpDisconnect(const DpIdentList& ids, const ManagerIdentifier& target, HotLinkWaitForAnswer* answer)
{
    return SimState::instance().requestDisconnect(ids, target, answer);
}

bool Manager::dpQueryConnectSingle(const CharString& query, unsigned int& connectionId, bool wantAnswer,
                                   const ManagerIdentifier& target, WaitForAnswer* answer, bool deleteAnswer)
{
    return SimState::instance().requestQueryConnect(query.toQString(), connectionId, wantAnswer, target, answer,
                                                    deleteAnswer);
}

bool Manager::dpQuery(const CharString& query, const ManagerIdentifier& target, WaitForAnswer* answer,
                      bool deleteAnswer)
{
    return SimState::instance().requestQuery(query.toQString(), target, answer, deleteAnswer);
}

bool Manager::dpQueryDisconnect(unsigned int connectionId, const ManagerIdentifier& target, WaitForAnswer* answer)
{
    return SimState::instance().requestQueryDisconnect(connectionId, target, answer);
}

int Manager::dpGetFormat(const DpIdentifier& dpId, CharString& format)
{
    QString text;
    // A failed lookup returns before format is touched, so the caller's earlier text stays;
    // dpGetUnit works the same way.
    if (!SimState::instance().format(dpId, text))
        return -1;
    format = CharString(text.toUtf8().constData());
    return 0;
}

int Manager::dpGetUnit(const DpIdentifier& dpId, CharString& unit)
{
    QString text;
    if (!SimState::instance().unit(dpId, text))
        return -1;
    unit = CharString(text.toUtf8().constData());
    return 0;
}

// The last parameter is unnamed and has no effect on the result. On failure comment keeps its
// content.
int Manager::dpGetComment(const DpIdentifier& dpId, LangTextVar& comment, int)
{
    QString text;
    if (!SimState::instance().comment(dpId, text))
        return -1;
    comment.setValue(LangText(CharString(text.toUtf8().constData())));
    return 0;
}

bool Manager::getTypeId(const CharString& typeName, DpTypeId& type)
{
    return SimState::instance().typeNumber(typeName.toQString(), type);
}

bool Manager::getIdSet(const CharString& pattern, DpTypeId type, DpIdentifier*& ids, int& count)
{
    // Both outputs are reset before the first return, so the caller can apply delete[] to ids
    // whatever the result.
    ids = nullptr;
    count = 0;
    QString name;
    // Looking up the type name separates an unknown type (false) from a known type without matches
    // (true, null, 0).
    if (!SimState::instance().typeName(type, name))
        return false;
    const QList<DpIdentifier> found = SimState::instance().dpsOfType(pattern.toQString(), type);
    if (found.isEmpty())
        return true;
    ids = new DpIdentifier[found.size()];
    for (int i = 0; i < found.size(); ++i)
        ids[i] = found.at(i);
    // With three matches the array holds three identifiers and count becomes 3.
    count = found.size();
    return true;
}

bool Manager::getRoot(const DpIdentifier& element, DpIdentifier& dp)
{
    // Element number 0 stands for the data point itself. The local copy keeps dp unchanged on
    // failure and allows element and dp to be the same object.
    DpIdentifier root(element.getSystem(), element.getDp(), 0);
    // fillInTypeId adds the type and returns 0 on success; any other result is taken as a missing
    // data point.
    if (dpIdentificationPtr()->fillInTypeId(root) != 0)
        return false;
    dp = root;
    return true;
}

void Manager::dispatch(double maxSeconds)
{
    // Seconds become whole milliseconds with the rest cut off: 0.25 gives 250, and 0.0004 gives 0.
    SimState::instance().dispatch(static_cast<int>(maxSeconds * 1000.0));
}
