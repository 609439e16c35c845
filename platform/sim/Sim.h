#ifndef SIM_H
#define SIM_H

#include "DpIdentifier.h"
#include "ErrClass.h"
#include "SimAlert.h"
#include "Variable.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class ExternData;
class RecVar;

// Control of the simulated platform, for tests and the host program. Names of
// elements are written as the platform writes them ("Sys:dp.el", or "dp.el" in the
// own system). Every function may be called from any thread.
namespace sim {

// Forgets all systems, types, data points, subscriptions, queued answers, faults,
// recorded errors and CTRL libraries, scripts and calls; deletes the answer objects
// and CTRL callbacks that belong to the platform.
void reset();

// Systems. The first system added (or one added with own true) is this process's own.
bool addSystem(SystemNumType number, const QString& name, bool own = false);
// The distribution manager's list of connected systems: the value of
// "_DistManager.State.SystemNums" in the own system (created on first use).
bool setConnectedSystems(const QList<unsigned int>& numbers);
// Adds the system to or removes it from that list.
bool setSystemConnected(SystemNumType number, bool connected);

// Data point types: element paths (nested with ".") and their value types; the root
// element is number 1, the others follow in order, intermediate nodes included.
// Returns the type number, 0 when the name is taken.
DpTypeId addType(const QString& name, const QList<QPair<QString, VariableType>>& elements);
// A data point of a type, in a system (0: the own system); returns its number, 0 on failure.
unsigned int addDp(const QString& name, const QString& typeName, SystemNumType system = 0);
// Deletes a data point ("Sys:dp" or "dp"): its name and identifiers are unknown from
// then on. Every subscription to one of its elements gets one change group carrying
// error 7, "Data point does not exist: <name>", and delivers nothing more; its owner
// still closes it with dpDisconnect. False when there is no such data point.
bool removeDp(const QString& name);

// Element values. A change is delivered to the element's subscriptions.
// The QVariant is converted to the element's value type.
bool setValue(const QString& dpeName, const QVariant& value);
// The value must be of the element's value type; it is copied.
bool setValue(const QString& dpeName, const Variable& value);
// An element whose comment is empty has none: Manager::dpGetComment fails for it.
bool setComment(const QString& dpeName, const QString& comment);
bool setAlias(const QString& dpeName, const QString& alias);
// The format (printf-like, e.g. "%6.2f") and the unit of an element's value.
bool setFormat(const QString& dpeName, const QString& format);
bool setUnit(const QString& dpeName, const QString& unit);
// The identifier that Manager::getId gives for the name; a null identifier if none.
DpIdentifier id(const QString& name);

// Alerts. The store holds the alerts of every system, each known by element, time and
// index. Setting alerts stores them (attributes merged into those already stored for
// the same alert) and sends the rows of the changed alerts to every alert query
// connection that selects any of them: one change group per connection for the list.
// False, with nothing changed, when an element is unknown or a time invalid.
bool setAlerts(const QList<SimAlert>& alerts);
bool setAlert(const SimAlert& alert);
// The went half of an alert that came: stores it with "_direction" false and the came
// half as its partner, makes it the partner of the came half, and sends both. The
// went half shows acknowledgedColor once acknowledged (SimAlert).
bool alertWent(const QString& dpe, const QDateTime& cameTime, int cameIndex, const QDateTime& wentTime,
               int wentIndex, const QVariantMap& attributes = QVariantMap(),
               const QString& acknowledgedColor = QString());
// Acknowledges an alert: "_ack_state" 2, "_ackable" false, "_oldest_ack" false and
// "_ack_time" now, and the alert's acknowledged colour when it has one; sends it.
bool acknowledgeAlert(const QString& dpe, const QDateTime& time, int index);
// Drops an alert from the store without sending anything: later connections do not
// see it.
bool removeAlert(const QString& dpe, const QDateTime& time, int index);
QList<SimAlert> alerts();
// The alert history that value-archive queries (Manager::dpQuery with a time range)
// read: every alert stored with setAlerts (removeAlert does not take it out of the
// history) and the alerts archived here only, which live queries never see.
bool archiveAlerts(const QList<SimAlert>& alerts);
QList<SimAlert> alertHistory();
// Value-archive answers in blocks: a query's rows come in answers of at most rows rows
// each, every one a result table with its header, in order; the answer object is
// deleted after the last, which also carries the error of failNextAnswer. An empty
// result is one block with the header alone. 0 (the default, and after reset): the
// whole result in one answer.
void setArchiveBlockRows(int rows);
// Sends a change group carrying the error to every alert query connection that covers
// the system; false when none does. The connections go on.
bool failQueryConnections(const QString& systemName, int code, const QString& text);
// The system's connection breaks: it leaves the distribution manager's list (made of
// every known system when there was none yet), every
// running alert query connection that covers it gets a change group with error 144,
// and those that name it in REMOTE end (they deliver nothing more, and are still
// closed by their owner with dpQueryDisconnect). Until it comes back its alerts reach
// no query (they are still stored), and a query that names it is answered with that
// error alone: a live one ends at once.
bool disconnectSystem(SystemNumType number);
// The system is back in the distribution manager's list and queries reach it again;
// connections that ended stay ended.
bool reconnectSystem(SystemNumType number);
// The code of the error that a lost system's queries get.
const int systemLostError = 144;
// Every alert query text received since the last reset (live and value-archive), in
// order, refused ones included.
QStringList queryTexts();
// Those of them that were refused (or could not be read), in order.
QStringList refusedQueryTexts();
int queryConnectionCount();
// The query texts of the alert query connections open now (not yet closed by their
// owner, those ended by a loss included), in the order they were made.
QStringList openQueryConnectionTexts();

// Delivery of answers. Answers and changes are queued and delivered in order, on the
// GUI thread, by the event loop and by Manager::dispatch, each no earlier than the
// delay after it was queued.
void setAnswerDelay(int msec);
int pendingCount();
// Every delivery is numbered as it is queued (a held answer once it is released), from 1
// on, never anew: the number of the last one queued, and the highest number delivered (its
// receiver has been called; a request made from inside it counts it delivered). A
// delivery whose number is at most the one delivered has been delivered, or was dropped.
quint64 lastQueuedDelivery();
quint64 lastDelivery();
// Runs the event loop until no answer is queued; false when the time-out passed first.
// The time-out is long: on a busy machine answers may take a while, and an empty queue
// ends the wait at once.
bool waitForIdle(int timeoutMsec = 30000);

// Faults.
// The next count requests (get, connect, disconnect) are refused, once the next after
// requests have passed.
void refuseRequests(int count = 1, int after = 0);
// The same for live alert query connections (dpQueryConnectSingle) alone: the next count
// of them are refused once the next after of them have passed; other requests pass.
void refuseQueryConnections(int count = 1, int after = 0);
// The refusals of both kinds still to come, and the requests that still pass before the
// first of them (0 when none is to come).
int refusalsLeft();
int requestsBeforeRefusals();
// While on, answers to requests are held back (changes of subscriptions are not).
void holdAnswers(bool hold);
// Queues the held answers; returns how many there were.
int releaseHeldAnswers();
// Queues one held answer alone (0: the one held first), so that answers can come in
// another order than their requests; false when there is no such answer.
bool releaseHeldAnswer(int index);
int heldCount();
// While on, answers to requests are dropped: never delivered. Answer objects that
// belong to the platform stay until reset.
void dropAnswers(bool drop);
// The next answer to a request gets a further group carrying this error; with
// errorOnly, that group is all the answer holds (a read that failed as a whole).
void failNextAnswer(int code, const QString& text, bool errorOnly = false);
// Items of this element are flagged with the marker in answers (0: not flagged).
bool setItemMarker(const QString& dpeName, int marker);
// The next count appends to dynamic arrays are refused.
void refuseAppends(int count = 1);

// Records.
QList<ErrClass> recordedErrors();
void clearRecordedErrors();
// Requests that reached the platform since the last reset, refused ones included.
int requestCount();
// The elements of every value read (dpGet) since the last reset, refused ones
// included, as the platform writes their names.
QList<QStringList> readRequests();
int subscriptionCount();
// Answer objects that belong to the platform now.
int ownedAnswerCount();

// The CTRL interpreter (Controller). A CTRL function is played by a C++ function
// that gets the call's argument record and returns the function's return value, a
// new object that the platform takes over (null: the function returned nothing).
// A started function runs later, on the GUI thread, in turn with the answers (held
// back and dropped like them); its callback gets the return value and is deleted.
using CtrlFunction = std::function<Variable*(const RecVar& arguments)>;
// Makes a CTRL library known, so that a script can load it with #uses "<library>".
void addCtrlLibrary(const QString& library);
// Makes the library known and adds a function to it (replacing one of that name).
void addCtrlFunction(const QString& library, const QString& function, const CtrlFunction& body);
// A check-in: the script text, its identity (file name and location of its
// ExternData), the libraries it loads and the identifier returned (negative: failed).
// identity is the ExternData object the check-in was given: the interpreter may refer
// to it while the script is loaded; the stand-in reads it only during the check-in.
struct CtrlScript
{
    int id = -1;
    QString text;
    QString fileName;
    QString location;
    QStringList libraries;
    const ExternData* identity = nullptr;
};
QList<CtrlScript> ctrlScripts();
// A call of Controller::startFunc: script, function name, a copy of the argument
// record (null when none was given) and whether the call was started.
struct CtrlCall
{
    int scriptId = -1;
    QString function;
    std::shared_ptr<const Variable> arguments;
    bool started = false;
};
QList<CtrlCall> ctrlCalls();
// The next count check-ins fail (a negative identifier).
void failCtrlCheckIns(int count = 1);
// The next count starts of known functions are refused (result 1).
void refuseCtrlStarts(int count = 1);
// A value in CTRL-like notation, for comparisons in tests: texts in double quotes,
// numbers and booleans as written, dynamic arrays [a, b], mappings {key: value},
// records (a, b), any-type and mixed values as their content; null as <null>.
QString ctrlText(const Variable* value);

// Project paths (Resources::pathes_): the project paths from the first to the last,
// then the further path of the platform installation. A separator is added to a path
// that does not end with one. reset() forgets them.
void setProjectPaths(const QStringList& projectPaths, const QString& installationPath);

// The relational archive behind the Qt SQL driver "QOCI", which the platform library
// registers when the application starts. Statements are recorded as text with their
// bind values and never executed: each execution serves the next scripted result.
// Two checks stand for the server's own: an execution whose statement puts COLLATE
// on an expression without character data (a number or time column of the archive's
// tables, a number, TO_NUMBER, TO_TIMESTAMP or TO_DATE) fails as the server refuses
// it, and a statement with "rownum <= :name" serves at most the bound number of rows.
// Every function may be called from any thread; reset() forgets the script, the
// faults, the account and the records.
struct OracleResult
{
    // The rows in order, each a list of column values; an invalid QVariant is NULL.
    QList<QVariantList> rows;
    // Each row from the index slowFromRow on is fetched only after this delay;
    // cmdBreak ends the wait at once.
    int rowDelayMsec = 0;
    int slowFromRow = 0;
    // Fetching the row of this index (from 0) fails with fetchError.
    int failFetchAtRow = -1;
    QString fetchError;
    // Not empty: the execution fails with this text.
    QString execError;
};
// One prepared statement and the connection it was prepared on.
struct OracleStatement
{
    QString databaseName;
    QString userName;
    QString connectOptions;
    QString text;
    // The values bound at the execution, by placeholder name (with its colon).
    QMap<QString, QVariant> binds;
    bool executed = false;
};
// Only this user with this password can open a connection; an empty user (the
// default) lets every login in.
void setOracleAccount(const QString& userName, const QString& password);
// Queues the result of a later execution: executions take the queued results in
// order; an execution with none queued gets no rows.
void addOracleResult(const OracleResult& result);
// While on, an execution with no result queued is answered from the alert history, as
// the archive holds it: every half whose element, named with its system
// ("Sys2:pump2.a"), is LIKE one of the statement's name patterns (the values bound to
// ":sysName..." and ":dpName...", "\\" escaping) and whose time lies from ":tStart" up to,
// not including, ":tEnd" (UTC, "yyyy.MM.dd HH:mm:ss.zzz"), oldest first; each row holds the
// basic columns of its time, index, element, type, direction, partner, acknowledgement
// state, priority and text, and the row limit applies. Off after reset.
void serveOracleFromHistory(bool on);
// The next opening of a connection, or the next preparation, fails with the text.
void failNextOracleOpen(const QString& text);
void failNextOraclePrepare(const QString& text);
QList<OracleStatement> oracleStatements();
// Connections open now.
int oracleOpenConnections();
// Executions and fetches in progress on all connections.
int oracleCallsInProgress();
// Calls of cmdBreak, and those that interrupted a call in progress.
int oracleBreakCount();
int oracleInterruptedCount();
// While held, closing a connection waits until the hold is released (from another
// thread, or by reset()), as a client that is slow to log off does; the number of
// closings that wait now.
void holdOracleCloses(bool hold);
int oracleClosesWaiting();

} // namespace sim

#endif // SIM_H
