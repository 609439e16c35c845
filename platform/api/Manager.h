#ifndef MANAGER_H
#define MANAGER_H

#include "DpIdentList.h"
#include "ManagerIdentifier.h"

class DpIdentification;
class HotLinkWaitForAnswer;
class LangTextVar;
class WaitForAnswer;

// The manager API of this process. Requests are accepted or refused at once; their
// answers come later on the GUI thread, from the event loop or from dispatch. An
// answer object handed over with the delete flag belongs to the platform from the
// call on (also when the request is refused); otherwise the caller owns it.
class Manager
{
public:
    // The event manager, to which data point requests go.
    static const ManagerIdentifier eventId;

    static DpIdentification* dpIdentificationPtr();

    // The identifier of a name such as "Sys:dp.el:_online.._value"; false when the
    // platform does not know it.
    static bool getId(const CharString& name, DpIdentifier& dpId);
    // This process's own system.
    static bool getSystemName(CharString& name);
    // The name of a system; false when the platform has no name for the number.
    static bool getSystemName(SystemNumType system, CharString& name);
    static bool getSystemId(const CharString& name, SystemNumType& system);

    // One answer with the current values of the listed elements.
    static bool dpGet(const DpIdentList& ids, const ManagerIdentifier& target, WaitForAnswer* answer,
                      bool deleteAnswer);
    static bool dpGet(const DpIdentList& ids, WaitForAnswer* answer, bool deleteAnswer);
    // A first answer with the current values, then one group per change.
    static bool dpConnect(const DpIdentifier& dpId, const ManagerIdentifier& target,
                          HotLinkWaitForAnswer* answer, bool deleteAnswer);
    static bool dpConnect(const DpIdentList& ids, const ManagerIdentifier& target,
                          HotLinkWaitForAnswer* answer, bool deleteAnswer);
    static bool dpDisconnect(const DpIdentifier& dpId, const ManagerIdentifier& target,
                             HotLinkWaitForAnswer* answer);
    static bool dpDisconnect(const DpIdentList& ids, const ManagerIdentifier& target,
                             HotLinkWaitForAnswer* answer);

    // An alert query connection: a first answer with the query's current result when
    // wantAnswer is set, then, for a hot-link answer object, one group per change of an
    // alert the query selects. connectionId identifies the connection for
    // dpQueryDisconnect. The answers are tables: row 0 the header, then one row per alert
    // with the alert's config name, its time (an extended time carrying the element and
    // the alert index) and one value per selected attribute.
    static bool dpQueryConnectSingle(const CharString& query, unsigned int& connectionId, bool wantAnswer,
                                     const ManagerIdentifier& target, WaitForAnswer* answer, bool deleteAnswer);
    // A one-shot alert query: one answer, a table as above. A value-archive query (a
    // text with TIMERANGE, ORDER BY and FIRST parts) reads the alerts of the archive's
    // history; a query without TIMERANGE reads the alerts pending now.
    static bool dpQuery(const CharString& query, const ManagerIdentifier& target, WaitForAnswer* answer,
                        bool deleteAnswer);
    // Closes an alert query connection: nothing more is delivered for it; the platform's
    // own answer object goes with it. answer, when given, gets an empty answer.
    static bool dpQueryDisconnect(unsigned int connectionId, const ManagerIdentifier& target, WaitForAnswer* answer);

    // The comment of an element (or of a data point, for its root element); 0 on success.
    static int dpGetComment(const DpIdentifier& dpId, LangTextVar& comment, int mode);
    // The format and the unit of an element's value; 0 on success.
    static int dpGetFormat(const DpIdentifier& dpId, CharString& format);
    static int dpGetUnit(const DpIdentifier& dpId, CharString& unit);

    // The number of a data point type of the own system; false when there is none.
    static bool getTypeId(const CharString& typeName, DpTypeId& type);
    // The data points of the own system of a type whose names match the pattern ("*"
    // and "?" as wildcards): a new array (the caller deletes it with delete[]; null
    // when none matches) and its length. False when the type is unknown.
    static bool getIdSet(const CharString& pattern, DpTypeId type, DpIdentifier*& ids, int& count);
    // The data point of an element: system, data point and type, no element part;
    // false when the data point does not exist.
    static bool getRoot(const DpIdentifier& element, DpIdentifier& dp);

    // Delivers the answers that are due; when none is, waits up to maxSeconds for one.
    static void dispatch(double maxSeconds);
};

#endif // MANAGER_H
