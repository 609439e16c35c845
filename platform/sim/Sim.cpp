/*
 * Gives one set of free functions to control the simulated platform. Most calls pass straight
 * through to one of three singletons: SimState for systems, elements, alerts and answers, SimCtrl
 * for scripts, and SimOracle for the relational archive; project paths go into the static
 * Resources::pathes_. The functions with logic of their own build on the plain ones: the system
 * connection calls edit a list kept as an ordinary element value, and the alert calls put together
 * SimAlert entries that end in setAlerts. ctrlText works alone, turning a value into text by
 * recursion.
 */
#include "Sim.h"

#include "AnyTypeVar.h"
#include "BitVar.h"
#include "CharVar.h"
#include "DynVar.h"
#include "FileSys.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "LongVar.h"
#include "MappingVar.h"
#include "RecVar.h"
#include "Resources.h"
#include "SimCtrl.h"
#include "SimFaults.h"
#include "SimOracle.h"
#include "SimState.h"
#include "SimValues.h"
#include "TextVar.h"
#include "TimeVar.h"
#include "UIntegerVar.h"
#include "ULongVar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

#include <memory>

namespace {
// Written without a system prefix, so it names the element in the own system.
const QString distManagerList = QStringLiteral("_DistManager.State.SystemNums");

CharString utf8(const QString& text)
{
    // The temporary byte array lives until the end of this statement, so its pointer is valid
    // while the CharString is built.
    return CharString(text.toUtf8().constData());
}
}

namespace sim {

void reset()
{
    SimState::instance().reset();
    SimCtrl::instance().reset();
    SimOracle::instance().reset();
    // The paths are a static member outside the three singletons, so they are cleared separately.
    Resources::pathes_.clear();
}

bool addSystem(SystemNumType number, const QString& name, bool own)
{
    return SimState::instance().addSystem(number, name, own);
}

// Replaces the whole list. The type and the data point are tested separately and made only when
// absent, the type first because addDp refers to it by name; later calls just write the value.
bool setConnectedSystems(const QList<unsigned int>& numbers)
{
    SimState& state = SimState::instance();
    DpTypeId type = 0;
    if (!state.typeNumber(QStringLiteral("_DistManager"), type))
        state.addType(QStringLiteral("_DistManager"), {{QStringLiteral("State.SystemNums"), DYNUINTEGER_VAR}});
    if (id(distManagerList).isNull())
        state.addDp(QStringLiteral("_DistManager"), QStringLiteral("_DistManager"), 0);
    QVariantList list;
    for (unsigned int number : numbers)
        list.append(number);
    return setValue(distManagerList, list);
}

// Reads the list, edits it and writes it back whole. With 1, 2, 3 stored, connecting 2 gives 1, 3,
// 2 and disconnecting it gives 1, 3.
bool setSystemConnected(SystemNumType number, bool connected)
{
    QList<unsigned int> numbers;
    const std::unique_ptr<Variable> current(SimState::instance().valueCopy(distManagerList));
    // No value, or one of another type, counts as an empty list; the type test is also what
    // permits the casts below.
    if (current && current->isA() == DYNUINTEGER_VAR) {
        const DynVar* list = static_cast<const DynVar*>(current.get());
        for (unsigned int i = 0; i < list->getNumberOfItems(); ++i)
            numbers.append(static_cast<const UIntegerVar*>(list->getAt(i))->getValue());
    }
    // Removing first keeps a number that is already listed from appearing twice.
    numbers.removeAll(number);
    if (connected)
        numbers.append(number);
    return setConnectedSystems(numbers);
}

DpTypeId addType(const QString& name, const QList<QPair<QString, VariableType>>& elements)
{
    return SimState::instance().addType(name, elements);
}

unsigned int addDp(const QString& name, const QString& typeName, SystemNumType system)
{
    return SimState::instance().addDp(name, typeName, system);
}

bool removeDp(const QString& name)
{
    return SimState::instance().removeDp(name);
}

// The element's type is looked up first because the conversion depends on it; an unknown element
// ends the call before anything is converted.
bool setValue(const QString& dpeName, const QVariant& value)
{
    VariableType type = NOTYPE_VAR;
    if (!SimState::instance().elementType(dpeName, type))
        return false;
    return SimState::instance().setValue(dpeName, SimValues::fromVariant(value, type));
}

bool setValue(const QString& dpeName, const Variable& value)
{
    // The clone is handed over to SimState, so the caller keeps its own object.
    return SimState::instance().setValue(dpeName, value.clone());
}

bool setComment(const QString& dpeName, const QString& comment)
{
    return SimState::instance().setComment(dpeName, comment);
}

bool setAlias(const QString& dpeName, const QString& alias)
{
    return SimState::instance().setAlias(dpeName, alias);
}

bool setFormat(const QString& dpeName, const QString& format)
{
    return SimState::instance().setFormat(dpeName, format);
}

bool setUnit(const QString& dpeName, const QString& unit)
{
    return SimState::instance().setUnit(dpeName, unit);
}

bool setAlerts(const QList<SimAlert>& alerts)
{
    return SimState::instance().setAlerts(alerts);
}

bool setAlert(const SimAlert& alert)
{
    return setAlerts({alert});
}

// Links the two halves to each other. With came at 10:00 index 0 and went at 10:05 index 1, the
// came half gets partner 10:05 and 1, the went half 10:00 and 0.
bool alertWent(const QString& dpe, const QDateTime& cameTime, int cameIndex, const QDateTime& wentTime,
               int wentIndex, const QVariantMap& attributes, const QString& acknowledgedColor)
{
    QVariantMap went = attributes;
    // Inserted after the copy, so these three keys override whatever the caller's attributes hold
    // for them.
    went.insert(QStringLiteral("_direction"), false);
    went.insert(QStringLiteral("_partner"), cameTime);
    went.insert(QStringLiteral("_partn_idx"), cameIndex);
    // Holds the partner keys alone: storing merges, so the other attributes of the came half stay
    // as they are.
    const QVariantMap came{{QStringLiteral("_partner"), wentTime}, {QStringLiteral("_partn_idx"), wentIndex}};
    // Both halves go in one list, so a connection that selects them gets them in a single change
    // group.
    return setAlerts(
        {SimAlert{dpe, cameTime, cameIndex, came}, SimAlert{dpe, wentTime, wentIndex, went, acknowledgedColor}});
}

bool acknowledgeAlert(const QString& dpe, const QDateTime& time, int index)
{
    // The state is above 0, which brings out the stored acknowledged colour; no colour is passed
    // below, so the stored one remains.
    const QVariantMap acknowledged{{QStringLiteral("_ack_state"), 2},
                                   {QStringLiteral("_ackable"), false},
                                   {QStringLiteral("_oldest_ack"), false},
                                   {QStringLiteral("_ack_time"), QDateTime::currentDateTime()}};
    return setAlert(SimAlert{dpe, time, index, acknowledged});
}

bool removeAlert(const QString& dpe, const QDateTime& time, int index)
{
    return SimState::instance().removeAlert(dpe, time, index);
}

QList<SimAlert> alerts()
{
    return SimState::instance().alerts();
}

bool archiveAlerts(const QList<SimAlert>& alerts)
{
    return SimState::instance().archiveAlerts(alerts);
}

QList<SimAlert> alertHistory()
{
    return SimState::instance().alertHistory();
}

bool disconnectSystem(SystemNumType number)
{
    QString name;
    if (!SimState::instance().systemName(number, name))
        return false;
    // Without a list yet, every known system was connected until now.
    if (id(distManagerList).isNull()) {
        // Seeds the list before the removal. With systems 1, 2, 3 known, losing 2 must leave 1, 3;
        // starting from no list, it would leave an empty one and all would look disconnected.
        QList<unsigned int> all;
        for (const auto& system : SimState::instance().allSystems())
            all << system.first;
        setConnectedSystems(all);
    }
    const ErrClass lost(systemLostError, utf8(QStringLiteral("connection to system %1 lost").arg(name)));
    // The list is edited only if the state accepted the change, so a failure there does not take
    // the system off the list.
    return SimState::instance().setSystemReachable(number, false, lost) && setSystemConnected(number, false);
}

bool reconnectSystem(SystemNumType number)
{
    return SimState::instance().setSystemReachable(number, true, ErrClass()) && setSystemConnected(number, true);
}

bool failQueryConnections(const QString& systemName, int code, const QString& text)
{
    return SimState::instance().failQueryConnections(systemName, ErrClass(code, utf8(text)));
}

QStringList queryTexts()
{
    return SimState::instance().queryTexts();
}

QStringList refusedQueryTexts()
{
    return SimState::instance().refusedQueryTexts();
}

int queryConnectionCount()
{
    return SimState::instance().queryConnectionCount();
}

QStringList openQueryConnectionTexts()
{
    return SimState::instance().openQueryConnectionTexts();
}

DpIdentifier id(const QString& name)
{
    DpIdentifier dpId;
    // A fresh identifier is returned on failure, whatever parseName left in dpId; callers here
    // rely on isNull to detect an unknown name.
    if (!SimState::instance().parseName(name, dpId))
        return DpIdentifier();
    return dpId;
}

void setAnswerDelay(int msec)
{
    SimState::instance().setAnswerDelay(msec);
}

void setArchiveBlockRows(int rows)
{
    SimState::instance().setArchiveBlockRows(rows);
}

int pendingCount()
{
    return SimState::instance().pendingCount();
}

// Alternates between the event loop and direct delivery. The count is read anew on each turn
// because a receiver may queue further answers while it runs.
bool waitForIdle(int timeoutMsec)
{
    QDeadlineTimer deadline(timeoutMsec);
    while (SimState::instance().pendingCount() > 0) {
        // Tested only while something is pending, so an empty queue gives true even with a
        // time-out of 0.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Nothing was due yet, for instance because of the answer delay: a short sleep keeps the
        // loop from spinning.
        if (SimState::instance().deliverDue() == 0)
            QThread::msleep(1);
    }
    return true;
}

// With count 2 and after 1, the first request passes, the second and third are refused and the
// fourth passes again.
void refuseRequests(int count, int after)
{
    SimState::instance().refuseRequests(count, after);
}

void refuseQueryConnections(int count, int after)
{
    SimState::instance().refuseQueryConnections(count, after);
}

int refusalsLeft()
{
    return SimState::instance().refusalsLeft();
}

// 0 can mean that the next request is refused or that no refusal is set; refusalsLeft tells the
// two apart.
int requestsBeforeRefusals()
{
    return SimState::instance().requestsBeforeRefusals();
}

// To wait for one certain delivery, note this number once it is queued and wait until lastDelivery
// has reached it.
quint64 lastQueuedDelivery()
{
    return SimState::instance().lastQueuedDelivery();
}

quint64 lastDelivery()
{
    return SimState::instance().lastDelivery();
}

void holdAnswers(bool hold)
{
    SimState::instance().holdAnswers(hold);
}

int releaseHeldAnswers()
{
    return SimState::instance().releaseHeldAnswers();
}

// The index counts the answers still held: with A, B, C held, releasing 1 queues B, and 1 then
// means C.
bool releaseHeldAnswer(int index)
{
    return SimState::instance().releaseHeldAnswer(index);
}

int heldCount()
{
    return SimState::instance().heldCount();
}

void dropAnswers(bool drop)
{
    SimState::instance().dropAnswers(drop);
}

void failNextAnswer(int code, const QString& text, bool errorOnly)
{
    SimState::instance().failNextAnswer(ErrClass(code, utf8(text)), errorOnly);
}

bool setItemMarker(const QString& dpeName, int marker)
{
    return SimState::instance().setMarker(dpeName, marker);
}

void refuseAppends(int count)
{
    SimFaults::refuseAppends(count);
}

QList<ErrClass> recordedErrors()
{
    return SimState::instance().recordedErrors();
}

QList<QStringList> readRequests()
{
    return SimState::instance().readRequests();
}

void clearRecordedErrors()
{
    SimState::instance().clearRecordedErrors();
}

int requestCount()
{
    return SimState::instance().requestCount();
}

int subscriptionCount()
{
    return SimState::instance().subscriptionCount();
}

int ownedAnswerCount()
{
    return SimState::instance().ownedCount();
}

// Replaces the earlier paths. The order is kept, with the installation path last.
void setProjectPaths(const QStringList& projectPaths, const QString& installationPath)
{
    Resources::pathes_.clear();
    for (QString path : projectPaths + QStringList{installationPath}) {
        // With '/' as separator, "/proj/a" becomes "/proj/a/" and "/proj/b/" stays; an empty path
        // becomes a lone separator.
        if (!path.endsWith(QLatin1Char(FileSys::PATH_CHAR)))
            path.append(QLatin1Char(FileSys::PATH_CHAR));
        Resources::pathes_.push_back(utf8(path));
    }
}

void addCtrlLibrary(const QString& library)
{
    SimCtrl::instance().addLibrary(library);
}

// The body runs later, when a script calls it, so anything it captures by reference must still
// exist then.
void addCtrlFunction(const QString& library, const QString& function, const CtrlFunction& body)
{
    SimCtrl::instance().addFunction(library, function, body);
}

QList<CtrlScript> ctrlScripts()
{
    return SimCtrl::instance().scripts();
}

// Each call shares ownership of its argument record, so a list fetched earlier stays readable
// after a reset.
QList<CtrlCall> ctrlCalls()
{
    return SimCtrl::instance().calls();
}

void failCtrlCheckIns(int count)
{
    SimCtrl::instance().failCheckIns(count);
}

void refuseCtrlStarts(int count)
{
    SimCtrl::instance().refuseStarts(count);
}

// Containers call this function again for their items, so nesting can go to any depth: a mapping
// may give {"a": 1, "b": [2, 3]}. Quotes inside a text are not escaped.
QString ctrlText(const Variable* value)
{
    // Also reached from the recursion, so a null item or null content prints this way inside its
    // container.
    if (!value)
        return QStringLiteral("<null>");
    // Shared by mappings, records and arrays, which differ only in how item i is fetched; a count
    // of 0 gives an empty text, hence {}, () or [].
    auto join = [](unsigned int count, const std::function<QString(unsigned int)>& item) {
        QStringList items;
        for (unsigned int i = 0; i < count; ++i)
            items.append(item(i));
        return items.join(QStringLiteral(", "));
    };
    switch (value->isA()) {
    case TEXT_VAR:
        return QLatin1Char('"') + QString::fromUtf8(static_cast<const TextVar*>(value)->getValue()) + QLatin1Char('"');
    case BIT_VAR: return static_cast<const BitVar*>(value)->getValue() ? QStringLiteral("true") : QStringLiteral("false");
    // Prints the character's code, not the character: 'A' gives 65.
    case CHAR_VAR: return QString::number(static_cast<const CharVar*>(value)->getValue());
    case INTEGER_VAR: return QString::number(static_cast<const IntegerVar*>(value)->getValue());
    case UINTEGER_VAR: return QString::number(static_cast<const UIntegerVar*>(value)->getValue());
    case LONG_VAR: return QString::number(static_cast<const LongVar*>(value)->getValue());
    case ULONG_VAR: return QString::number(static_cast<const ULongVar*>(value)->getValue());
    // QString::number keeps six significant digits by default, so 1234567.8 gives 1.23457e+06 and
    // values that differ only beyond that give equal texts.
    case FLOAT_VAR: return QString::number(static_cast<const FloatVar*>(value)->getValue());
    case ANYTYPE_VAR:
    case MIXED_VAR: return ctrlText(static_cast<const AnyTypeVar*>(value)->getVar());
    case MAPPING_VAR: {
        const MappingVar* mapping = static_cast<const MappingVar*>(value);
        return QLatin1Char('{') + join(mapping->getNumberOfItems(), [mapping](unsigned int i) {
                   return ctrlText(mapping->getKey(i)) + QStringLiteral(": ") + ctrlText(mapping->getValue(i));
               }) + QLatin1Char('}');
    }
    case RECORD_VAR: {
        const RecVar* record = static_cast<const RecVar*>(value);
        return QLatin1Char('(') + join(record->getNumberOfItems(), [record](unsigned int i) {
                   return ctrlText(record->getAt(i));
               }) + QLatin1Char(')');
    }
    default: break;
    }
    // The item types whose dynamic arrays are recognised; DYNANYTYPE_VAR as an item type covers
    // arrays of arrays.
    const VariableType itemTypes[] = {CHAR_VAR,      TIME_VAR, BIT_VAR,        INTEGER_VAR, UINTEGER_VAR, FLOAT_VAR,
                                      TEXT_VAR,      LANGTEXT_VAR, ANYTYPE_VAR, DYNANYTYPE_VAR, LONG_VAR, ULONG_VAR};
    // The cast to DynVar is valid only after this match, since other types without a case above
    // also get here.
    if (std::any_of(std::begin(itemTypes), std::end(itemTypes),
                    [value](VariableType item) { return Variable::dynTypeOf(item) == value->isA(); })) {
        const DynVar* list = static_cast<const DynVar*>(value);
        return QLatin1Char('[') + join(list->getNumberOfItems(), [list](unsigned int i) {
                   return ctrlText(list->getAt(i));
               }) + QLatin1Char(']');
    }
    // Types without a notation, such as a single time, show just their type name, so two different
    // times give the same text.
    return QString::fromLatin1(value->getTypeName().c_str());
}

// ---- relational archive ----------------------------------------------------------------

void setOracleAccount(const QString& userName, const QString& password)
{
    SimOracle::instance().setAccount(userName, password);
}

void addOracleResult(const OracleResult& result)
{
    SimOracle::instance().addResult(result);
}

void serveOracleFromHistory(bool on)
{
    SimOracle::instance().serveHistory(on);
}

void failNextOracleOpen(const QString& text)
{
    SimOracle::instance().failNextOpen(text);
}

void failNextOraclePrepare(const QString& text)
{
    SimOracle::instance().failNextPrepare(text);
}

// Returned by value: statements prepared later do not show up in a list already fetched.
QList<OracleStatement> oracleStatements()
{
    return SimOracle::instance().statements();
}

int oracleOpenConnections()
{
    return SimOracle::instance().openConnections();
}

int oracleCallsInProgress()
{
    return SimOracle::instance().callsInProgress();
}

int oracleBreakCount()
{
    return SimOracle::instance().breakCount();
}

// Subtracted from oracleBreakCount, this gives the breaks that found no call to interrupt: 3
// breaks with 2 interrupted leave 1.
int oracleInterruptedCount()
{
    return SimOracle::instance().interruptedCount();
}

void holdOracleCloses(bool hold)
{
    SimOracle::instance().holdCloses(hold);
}

// Lets a test see that a closing on another thread has reached the hold before it releases it with
// holdOracleCloses(false).
int oracleClosesWaiting()
{
    return SimOracle::instance().closesWaiting();
}

} // namespace sim
