/*
 * Plays the event manager of the platform: it keeps systems, data points, subscriptions and alerts
 * and answers requests about them. A request builds its answer at once under the single mutex and
 * queues it; deliverDue, driven by a timer of the application or by dispatch, later hands it to
 * its target with the mutex released. Changes of values and alerts put hot link groups into the
 * same queue, so deliveries are made in the order they were queued. Answer objects passed as owned
 * are listed in m_owned until they are deleted or forgotten. Methods ending in Locked expect the
 * mutex to be held.
 */
#include "SimState.h"

#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "HotLinkWaitForAnswer.h"
#include "Manager.h"
#include "SimFaults.h"
#include "SimValues.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {
// The configs and attributes that identifiers can name.
const QList<QPair<unsigned int, QString>> configNames = {
    {29, QStringLiteral("_online")}, {2, QStringLiteral("_original")}, {23, QStringLiteral("_alert_hdl")}};
const QList<QPair<unsigned int, QString>> attributeNames = {
    {0x20065, QStringLiteral("_value")}, {2, QStringLiteral("_stime")}, {3, QStringLiteral("_text")}};

// An unknown number gives an empty name, which nameOfLocked takes as a failure.
QString nameOfNumber(const QList<QPair<unsigned int, QString>>& table, unsigned int number)
{
    for (const auto& entry : table) {
        if (entry.first == number)
            return entry.second;
    }
    return QString();
}

bool numberOfName(const QList<QPair<unsigned int, QString>>& table, const QString& name, unsigned int& number)
{
    for (const auto& entry : table) {
        if (entry.second == name) {
            number = entry.first;
            return true;
        }
    }
    return false;
}

// Config, detail and attribute are left out, so a new value reaches subscriptions to the same
// element whatever config they name.
bool sameElement(const DpIdentifier& a, const DpIdentifier& b)
{
    return a.getSystem() == b.getSystem() && a.getDp() == b.getDp() && a.getElement() == b.getElement();
}

VariableType itemTypeOf(VariableType dynType)
{
    for (VariableType item : {CHAR_VAR, TIME_VAR, BIT_VAR, INTEGER_VAR, UINTEGER_VAR, FLOAT_VAR, TEXT_VAR,
                              LANGTEXT_VAR, ANYTYPE_VAR, DYNANYTYPE_VAR, LONG_VAR, ULONG_VAR}) {
        if (Variable::dynTypeOf(item) == dynType)
            return item;
    }
    return NOTYPE_VAR;
}
}

#include "AnyTypeVar.h"
#include "BitVar.h"
#include "CharVar.h"
#include "DynVar.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "LongVar.h"
#include "TextVar.h"
#include "TimeVar.h"
#include "UIntegerVar.h"
#include "ULongVar.h"

namespace {
// The caller owns the result; a type that is neither listed nor the dynamic form of a known item
// type gives null, and the element then holds no value.
Variable* defaultValue(VariableType type)
{
    switch (type) {
    case CHAR_VAR: return new CharVar;
    case TIME_VAR: return new TimeVar;
    case BIT_VAR: return new BitVar;
    case INTEGER_VAR: return new IntegerVar;
    case UINTEGER_VAR: return new UIntegerVar;
    case FLOAT_VAR: return new FloatVar;
    case TEXT_VAR: return new TextVar;
    case LANGTEXT_VAR: return new LangTextVar;
    case ANYTYPE_VAR: return new AnyTypeVar;
    case LONG_VAR: return new LongVar;
    case ULONG_VAR: return new ULongVar;
    default: break;
    }
    const VariableType item = itemTypeOf(type);
    return item != NOTYPE_VAR ? new DynVar(item) : nullptr;
}
}

SimState& SimState::instance()
{
    static SimState state;
    return state;
}

SimState::SimState()
{
    m_clock.start();
}

// ---- identification -------------------------------------------------------------

const SimState::System* SimState::findSystem(SystemNumType number) const
{
    // This and the other find methods return pointers into the maps, valid only while the mutex is
    // held and the entry is not removed.
    auto it = m_systems.constFind(number);
    return it == m_systems.constEnd() ? nullptr : &it.value();
}

// Callers use the result for a data point's type without a null check. That holds because addDp
// takes only known types and types vanish only in reset(), together with every data point.
const SimState::DpType* SimState::findType(DpTypeId number) const
{
    auto it = m_types.constFind(number);
    return it == m_types.constEnd() ? nullptr : &it.value();
}

const SimState::Dp* SimState::findDp(const DpIdentifier& dpId) const
{
    const System* system = findSystem(dpId.getSystem());
    if (!system)
        return nullptr;
    auto it = system->dps.constFind(dpId.getDp());
    return it == system->dps.constEnd() ? nullptr : &it.value();
}

SimState::Dp* SimState::findDp(const DpIdentifier& dpId)
{
    return const_cast<Dp*>(static_cast<const SimState*>(this)->findDp(dpId));
}

// Element 0 means the data point itself and has no entry. With dpRootForZero it is read as element
// 1, the root that addType creates first; without it the lookup finds nothing.
SimState::ElementState* SimState::findElement(const DpIdentifier& dpId, bool dpRootForZero)
{
    Dp* dp = findDp(dpId);
    if (!dp)
        return nullptr;
    const int element = (dpId.getElement() == 0 && dpRootForZero) ? 1 : static_cast<int>(dpId.getElement());
    auto it = dp->elements.find(element);
    return it == dp->elements.end() ? nullptr : &it.value();
}

bool SimState::isKnownElement(const DpIdentifier& dpId) const
{
    const Dp* dp = findDp(dpId);
    return dp && (dpId.getElement() == 0 || dp->elements.contains(static_cast<int>(dpId.getElement())));
}

bool SimState::parseName(const QString& name, DpIdentifier& dpId)
{
    QMutexLocker lock(&m_mutex);
    return parseNameLocked(name, dpId);
}

// Takes the name apart from the left: system, data point, element path, config, detail, attribute.
// For System1:pump.state:_online.._value that is system System1, data point pump, path state,
// config 29, detail 0 and attribute 0x20065. dpId is written only when every part is known.
bool SimState::parseNameLocked(const QString& name, DpIdentifier& dpId) const
{
    QString rest = name;
    SystemNumType systemNumber = m_ownSystem;
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString prefix = rest.left(colon);
        // A name that starts with a colon belongs to the own system.
        bool isSystem = prefix.isEmpty();
        // The part before the first colon is a system only if one has that name. In
        // pump:_online.._value it is the data point, so the text stays whole and the colon is
        // found again below as the start of the config.
        for (auto it = m_systems.constBegin(); !isSystem && it != m_systems.constEnd(); ++it) {
            if (!prefix.contains(QLatin1Char('.')) && it.value().name == prefix) {
                systemNumber = it.key();
                isSystem = true;
            }
        }
        if (isSystem)
            rest = rest.mid(colon + 1);
    }
    const System* system = findSystem(systemNumber);
    if (!system)
        return false;

    const int configColon = rest.indexOf(QLatin1Char(':'));
    const QString dpePart = configColon >= 0 ? rest.left(configColon) : rest;
    const int dot = dpePart.indexOf(QLatin1Char('.'));
    const QString dpName = dot >= 0 ? dpePart.left(dot) : dpePart;
    auto dpIt = system->dpNumbers.constFind(dpName);
    if (dpName.isEmpty() || dpIt == system->dpNumbers.constEnd())
        return false;
    const Dp& dp = system->dps[dpIt.value()];

    int element = 0;
    // Without a dot the element is 0, the data point itself; pump. with an empty path finds
    // element 1, whose path is empty.
    if (dot >= 0) {
        const QString path = dpePart.mid(dot + 1);
        element = -1;
        for (const ElementDef& def : findType(dp.type)->elements) {
            if (def.path == path)
                element = def.number;
        }
        if (element < 0)
            return false;
    }

    unsigned int config = 0;
    unsigned short detail = 0;
    unsigned int attribute = 0;
    if (configColon >= 0) {
        const QStringList parts = rest.mid(configColon + 1).split(QLatin1Char('.'));
        if (parts.size() > 3 || !numberOfName(configNames, parts.at(0), config))
            return false;
        // An empty detail counts as 0. Anything else has to be a number that fits 16 bits.
        if (parts.size() > 1 && !parts.at(1).isEmpty()) {
            bool ok = false;
            detail = parts.at(1).toUShort(&ok);
            if (!ok)
                return false;
        }
        if (parts.size() > 2 && !parts.at(2).isEmpty() && !numberOfName(attributeNames, parts.at(2), attribute))
            return false;
    }
    dpId = DpIdentifier(systemNumber, dpIt.value(), static_cast<unsigned int>(element),
                        static_cast<unsigned short>(config), detail, attribute,
                        dp.type);
    return true;
}

bool SimState::nameOf(const DpIdentifier& dpId, QString& name)
{
    QMutexLocker lock(&m_mutex);
    return nameOfLocked(dpId, name);
}

// Builds the text that parseNameLocked takes apart, and leaves name untouched on failure. Element
// 1 comes out as pump. with its dot, so it reads back as element 1 and not as the data point.
bool SimState::nameOfLocked(const DpIdentifier& dpId, QString& name) const
{
    // An identifier without system names a data point of the own system; its text
    // carries no system part then.
    DpIdentifier inSystem = dpId;
    if (dpId.getSystem() == 0)
        inSystem.setSystem(m_ownSystem);
    const System* system = findSystem(inSystem.getSystem());
    const Dp* dp = findDp(inSystem);
    if (!system || !dp)
        return false;
    QString text = dpId.getSystem() == 0 ? dp->name : system->name + QLatin1Char(':') + dp->name;
    if (dpId.getElement() != 0) {
        const DpType* type = findType(dp->type);
        auto def = std::find_if(type->elements.cbegin(), type->elements.cend(),
                                [&](const ElementDef& d) { return d.number == static_cast<int>(dpId.getElement()); });
        if (def == type->elements.cend())
            return false;
        text += QLatin1Char('.') + def->path;
    }
    if (dpId.getConfig() != 0) {
        const QString config = nameOfNumber(configNames, dpId.getConfig());
        const QString attribute = nameOfNumber(attributeNames, dpId.getAttribute());
        // A config may stand without an attribute: config 29 alone gives :_online.. and reads back
        // with detail and attribute 0.
        if (config.isEmpty() || (dpId.getAttribute() != 0 && attribute.isEmpty()))
            return false;
        text += QLatin1Char(':') + config + QLatin1Char('.') +
                (dpId.getDetail() ? QString::number(dpId.getDetail()) : QString()) + QLatin1Char('.') + attribute;
    }
    name = text;
    return true;
}

QList<QPair<SystemNumType, QString>> SimState::allSystems()
{
    QMutexLocker lock(&m_mutex);
    QList<QPair<SystemNumType, QString>> result;
    for (auto it = m_systems.constBegin(); it != m_systems.constEnd(); ++it)
        result.append(qMakePair(it.key(), it.value().name));
    return result;
}

// Like the lookups that follow, it leaves the output argument as it was when nothing is found.
bool SimState::systemName(SystemNumType number, QString& name)
{
    QMutexLocker lock(&m_mutex);
    const System* system = findSystem(number);
    if (system)
        name = system->name;
    return system != nullptr;
}

// An empty name never matches, not even a system that was added without one.
bool SimState::systemNumber(const QString& name, SystemNumType& number)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_systems.constBegin(); it != m_systems.constEnd(); ++it) {
        if (!name.isEmpty() && it.value().name == name) {
            number = it.key();
            return true;
        }
    }
    return false;
}

bool SimState::dpName(SystemNumType system, unsigned int dp, QString& name)
{
    QMutexLocker lock(&m_mutex);
    const Dp* found = findDp(DpIdentifier(system, dp, 0));
    if (found)
        name = found->name;
    return found != nullptr;
}

bool SimState::dpTypeOf(const DpIdentifier& dpId, DpTypeId& type)
{
    QMutexLocker lock(&m_mutex);
    const Dp* dp = findDp(dpId);
    if (dp)
        type = dp->type;
    return dp != nullptr;
}

bool SimState::typeName(DpTypeId type, QString& name)
{
    QMutexLocker lock(&m_mutex);
    const DpType* found = findType(type);
    if (found)
        name = found->name;
    return found != nullptr;
}

bool SimState::typeNumber(const QString& name, DpTypeId& type)
{
    QMutexLocker lock(&m_mutex);
    for (const DpType& t : m_types) {
        if (t.name == name) {
            type = t.number;
            return true;
        }
    }
    return false;
}

// One leading dot is allowed, so .state.on and state.on are the same; an empty path or a single
// dot gives the root, element 1.
bool SimState::elementNumber(DpTypeId type, const QString& path, int& element)
{
    QMutexLocker lock(&m_mutex);
    const DpType* found = findType(type);
    if (!found)
        return false;
    const QString wanted = path.startsWith(QLatin1Char('.')) ? path.mid(1) : path;
    for (const ElementDef& def : found->elements) {
        if (def.path == wanted) {
            element = def.number;
            return true;
        }
    }
    return false;
}

// Looks through the own system only. The pattern has to cover the whole name, so pump finds just
// pump and pump* also pump1; the identifiers have element 0.
QList<DpIdentifier> SimState::dpsOfType(const QString& pattern, DpTypeId type)
{
    QMutexLocker lock(&m_mutex);
    QList<DpIdentifier> result;
    const System* system = findSystem(m_ownSystem);
    if (!system)
        return result;
    const QRegularExpression names(QRegularExpression::wildcardToRegularExpression(pattern));
    for (auto it = system->dps.constBegin(); it != system->dps.constEnd(); ++it) {
        if (it.value().type == type && names.match(it.value().name).hasMatch())
            result.append(DpIdentifier(m_ownSystem, it.key(), 0, 0, 0, 0, type));
    }
    return result;
}

// True for an existing element even when its alias is empty, unlike comment(). Format and unit
// behave the same way.
bool SimState::alias(const DpIdentifier& dpId, QString& text)
{
    return readElement(dpId, [&text](const ElementState& element) { text = element.alias; });
}

bool SimState::comment(const DpIdentifier& dpId, QString& text)
{
    // An element without comment has none to give.
    bool found = false;
    readElement(dpId, [&text, &found](const ElementState& element) {
        text = element.comment;
        found = !element.comment.isEmpty();
    });
    return found;
}

bool SimState::format(const DpIdentifier& dpId, QString& text)
{
    return readElement(dpId, [&text](const ElementState& element) { text = element.format; });
}

bool SimState::unit(const DpIdentifier& dpId, QString& text)
{
    return readElement(dpId, [&text](const ElementState& element) { text = element.unit; });
}

// The function runs under the mutex, so it must not call a public method of this class that takes
// it. Element 0 reads the texts of the root element.
bool SimState::readElement(const DpIdentifier& dpId, const std::function<void(const ElementState&)>& read)
{
    QMutexLocker lock(&m_mutex);
    const ElementState* element = findElement(dpId, true);
    if (element)
        read(*element);
    return element != nullptr;
}

bool SimState::elementExists(const DpIdentifier& dpId)
{
    QMutexLocker lock(&m_mutex);
    return isKnownElement(dpId);
}

SystemNumType SimState::ownSystem()
{
    QMutexLocker lock(&m_mutex);
    return m_ownSystem;
}

// ---- requests and delivery ----------------------------------------------------------

DpMsgAnswer* SimState::buildAnswer(const DpIdentList& ids)
{
    // Values are copied here, at the time of the request: a delay or a hold changes when the
    // answer arrives, not what is in it.
    DpMsgAnswer* answer = new DpMsgAnswer;
    // The error alone replaces the whole answer, and is used up by it.
    if (m_nextAnswerError && m_nextAnswerErrorOnly) {
        AnswerGroup* errorGroup = new AnswerGroup;
        errorGroup->setError(*m_nextAnswerError);
        answer->appendGroup(errorGroup);
        m_nextAnswerError.reset();
        m_nextAnswerErrorOnly = false;
        return answer;
    }
    AnswerGroup* group = new AnswerGroup;
    for (unsigned int i = 0; i < ids.getNumberOfItems(); ++i) {
        const DpIdentifier dpId = ids.getAt(i);
        // An unknown element puts an error on the group and the loop goes on, so the known
        // elements are still answered with their values.
        ElementState* element = isKnownElement(dpId) ? findElement(dpId, true) : nullptr;
        if (!element) {
            group->setError(ErrClass(7, CharString(QStringLiteral("Data point element does not exist: %1")
                                                       .arg(QString::fromLatin1(dpId.toString().c_str()))
                                                       .toUtf8()
                                                       .constData())));
            continue;
        }
        group->appendItem(dpId, element->value ? element->value->clone() : nullptr, element->marker);
    }
    answer->appendGroup(group);
    appendNextAnswerError(*answer);
    return answer;
}

// Adds the error as a group of its own behind the values and uses it up, so only one answer
// carries it.
void SimState::appendNextAnswerError(DpMsgAnswer& answer)
{
    if (!m_nextAnswerError)
        return;
    AnswerGroup* errorGroup = new AnswerGroup;
    errorGroup->setError(*m_nextAnswerError);
    answer.appendGroup(errorGroup);
    m_nextAnswerError.reset();
}

// The delay counts from here, so a held answer starts its delay when it is released. The queue is
// strictly first in, first out: after the delay was lowered from 100 to 0, a new delivery still
// waits behind the older ones. The number keeps rising across resets.
void SimState::queue(Delivery delivery)
{
    delivery.due = now() + m_answerDelay;
    delivery.number = ++m_lastQueued;
    m_queue.push_back(std::move(delivery));
    m_queued.wakeAll();
}

// Dropping wins over holding. Hot link groups go to queue() directly, so neither switch touches
// them.
void SimState::queueAnswer(Delivery delivery)
{
    if (m_drop)
        return;
    if (m_hold)
        m_held.append(std::move(delivery));
    else
        queue(std::move(delivery));
}

void SimState::notifyQueued()
{
    // The timer belongs to the application's thread, so its scheduling is posted there and
    // requests may come from other threads. Without an application nothing is posted, and dispatch
    // has to make the deliveries.
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        QMetaObject::invokeMethod(app, [this] { scheduleTimer(); }, Qt::QueuedConnection);
}

void SimState::scheduleTimer()
{
    if (!m_timer) {
        m_timer = new QTimer(QCoreApplication::instance());
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.data(), &QTimer::timeout, [this] {
            deliverDue();
            scheduleTimer();
        });
    }
    qint64 wait = -1;
    {
        // The mutex covers only the look at the front; -1 means that the queue is empty and leaves
        // the timer alone.
        QMutexLocker lock(&m_mutex);
        if (!m_queue.empty())
            wait = std::max<qint64>(0, m_queue.front().due - now());
    }
    if (wait >= 0)
        m_timer->start(static_cast<int>(wait));
}

// Counts the request; true (and one refusal used up) when a refusal was asked for it.
bool SimState::takeAskedRefusal()
{
    ++m_requestCount;
    if (m_refusals == 0)
        return false;
    // With 2 refusals after 1 request, the first request passes, the second and third are refused
    // and the fourth passes.
    if (m_refusalsAfter > 0) {
        --m_refusalsAfter;
        return false;
    }
    --m_refusals;
    return true;
}

// A request is refused when a refusal was asked for, when it is not addressed to the
// event manager or when it has no answer object.
bool SimState::takeRefusal(const ManagerIdentifier& target, const WaitForAnswer* answer)
{
    // Comes first because it also counts the request, which has to happen even for one refused on
    // other grounds.
    if (takeAskedRefusal())
        return true;
    return !(target == Manager::eventId) || !answer;
}

bool SimState::requestGet(const DpIdentList& ids, const ManagerIdentifier& target, WaitForAnswer* answer, bool owned)
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (unsigned int i = 0; i < ids.getNumberOfItems(); ++i) {
        QString name;
        names << (nameOfLocked(ids.getAt(i), name) ? name : QString::fromLatin1(ids.getAt(i).toString().c_str()));
    }
    // Recorded before the refusal is decided, so refused reads are listed too.
    m_readRequests.append(names);
    if (takeRefusal(target, answer)) {
        // An owned object is deleted even when the request is refused, so the caller must not use
        // it after false. This happens with the mutex released, because its destructor is outside
        // code and forget() takes the mutex.
        lock.unlock();
        if (owned)
            delete answer;
        return false;
    }
    Delivery delivery;
    delivery.target = answer;
    delivery.answer.reset(buildAnswer(ids));
    // A read has exactly one answer, so an owned object goes after it. If answers are dropped, it
    // stays in m_owned until reset() deletes it or forget() removes it.
    delivery.deleteAfter = owned;
    if (owned)
        m_owned.insert(answer);
    queueAnswer(std::move(delivery));
    lock.unlock();
    notifyQueued();
    return true;
}

bool SimState::requestConnect(const DpIdentList& ids, const ManagerIdentifier& target, HotLinkWaitForAnswer* answer,
                              bool owned)
{
    QMutexLocker lock(&m_mutex);
    if (takeRefusal(target, answer)) {
        lock.unlock();
        if (owned)
            delete answer;
        return false;
    }
    // One number for the whole request tells two connections of the same object apart, so each
    // later gets its own groups.
    const unsigned int connection = m_nextSubscription++;
    for (unsigned int i = 0; i < ids.getNumberOfItems(); ++i) {
        // An unknown element is not subscribed, but the answer below still reports it as an error.
        if (isKnownElement(ids.getAt(i)))
            m_subscriptions.append(Subscription{answer, ids.getAt(i), connection});
    }
    if (owned)
        m_owned.insert(answer);
    Delivery delivery;
    // No deleteAfter here: the object is still needed for later groups and goes with its last
    // subscription.
    delivery.target = answer;
    delivery.answer.reset(buildAnswer(ids));
    queueAnswer(std::move(delivery));
    lock.unlock();
    notifyQueued();
    return true;
}

bool SimState::requestDisconnect(const DpIdentList& ids, const ManagerIdentifier& target,
                                 HotLinkWaitForAnswer* answer)
{
    QMutexLocker lock(&m_mutex);
    if (takeRefusal(target, answer))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < ids.getNumberOfItems(); ++i) {
        const DpIdentifier dpId = ids.getAt(i);
        // Runs backwards because removing an entry moves those behind it. Matching entries go
        // whichever connection they came from.
        for (int s = m_subscriptions.size() - 1; s >= 0; --s) {
            if (m_subscriptions.at(s).target == answer && m_subscriptions.at(s).dpId == dpId) {
                m_subscriptions.removeAt(s);
                found = true;
            }
        }
    }
    const bool stillSubscribed = std::any_of(m_subscriptions.cbegin(), m_subscriptions.cend(),
                                             [answer](const Subscription& s) { return s.target == answer; });
    // The platform's own answer object goes with its last subscription.
    if (stillSubscribed || !takeOwnedForDeletion(answer))
        return found;
    lock.unlock();
    delete answer;
    return found;
}

// True means that the object is out of m_owned and the caller must delete it once the mutex is
// released. False tells the caller to leave it alone: it is not owned, or deliverDue will delete
// it.
bool SimState::takeOwnedForDeletion(WaitForAnswer* answer)
{
    if (!m_owned.contains(answer))
        return false;
    // While it is being called back, it goes when its call-back returns.
    for (Delivering& entry : m_delivering) {
        if (entry.target == answer) {
            entry.deleteRequested = true;
            return false;
        }
    }
    m_owned.remove(answer);
    return true;
}

void SimState::queueCall(std::function<void()> call)
{
    // Declared before the lock: a dropped call is destroyed after the lock is released.
    Delivery delivery;
    delivery.call = std::move(call);
    {
        QMutexLocker lock(&m_mutex);
        // queueAnswer would drop the call as well, but would destroy it while the mutex is still
        // held.
        if (m_drop)
            return;
        queueAnswer(std::move(delivery));
    }
    notifyQueued();
}

void SimState::dropQueued(WaitForAnswer* answer)
{
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [answer](const Delivery& d) { return d.target == answer; }),
                  m_queue.end());
    for (int i = m_held.size() - 1; i >= 0; --i) {
        if (m_held.at(i).target == answer)
            m_held.removeAt(i);
    }
}

// Removes the object from every list that could lead to it, so that it can be destroyed. Since
// m_owned lets go of it too, nothing here deletes it afterwards.
void SimState::forget(WaitForAnswer* answer)
{
    QMutexLocker lock(&m_mutex);
    dropQueued(answer);
    for (int i = m_subscriptions.size() - 1; i >= 0; --i) {
        if (m_subscriptions.at(i).target == answer)
            m_subscriptions.removeAt(i);
    }
    for (int i = m_queryConnections.size() - 1; i >= 0; --i) {
        if (m_queryConnections.at(i).target == answer)
            m_queryConnections.removeAt(i);
    }
    m_owned.remove(answer);
    // The entry of a call-back in progress has to stay for deliverDue; the mark keeps it from
    // deleting the object a second time.
    for (Delivering& entry : m_delivering) {
        if (entry.target == answer)
            entry.destroyed = true;
    }
}

// Takes one due delivery after the other from the front. Before each call the target is noted in
// m_delivering and the mutex is released, so the call-back may make requests, disconnect or
// destroy its own object. Afterwards the entry tells what happened: an owned target is deleted if
// this was its last answer or a deletion was asked for, but not if it is already destroyed. A
// nested run inside a call-back adds and takes back its own entry at the end of the list.
int SimState::deliverDue()
{
    int delivered = 0;
    forever {
        QMutexLocker lock(&m_mutex);
        if (m_queue.empty() || m_queue.front().due > now())
            break;
        Delivery delivery = std::move(m_queue.front());
        m_queue.pop_front();
        m_lastDelivered = std::max(m_lastDelivered, delivery.number);
        m_delivering.append(Delivering{delivery.target, false, false});
        lock.unlock();

        if (delivery.call)
            delivery.call();
        else if (delivery.answer)
            delivery.target->callBack(*delivery.answer);
        else
            static_cast<HotLinkWaitForAnswer*>(delivery.target)->hotLinkCallBack(*delivery.group);

        lock.relock();
        const Delivering entry = m_delivering.takeLast();
        const bool remove = !entry.destroyed && (delivery.deleteAfter || entry.deleteRequested) &&
                            m_owned.remove(delivery.target);
        lock.unlock();
        if (remove)
            delete delivery.target;
        ++delivered;
    }
    return delivered;
}

// Returns after the first run that delivered something, or when the time is up. It sleeps until
// the front is due: with 100 ms allowed and a delivery due in 30 ms it wakes after about 30, and a
// newly queued delivery wakes it earlier. With 0 it makes only what is due now.
void SimState::dispatch(int maxMsec)
{
    QDeadlineTimer deadline(std::max(0, maxMsec));
    forever {
        if (deliverDue() > 0)
            return;
        QMutexLocker lock(&m_mutex);
        qint64 wait = deadline.remainingTime();
        if (wait <= 0)
            return;
        if (!m_queue.empty())
            wait = std::min<qint64>(wait, std::max<qint64>(0, m_queue.front().due - now()));
        if (wait > 0)
            m_queued.wait(&m_mutex, static_cast<unsigned long>(wait));
    }
}

void SimState::recordError(const ErrClass& error)
{
    QMutexLocker lock(&m_mutex);
    m_errors.append(error);
}

// ---- control ------------------------------------------------------------------------

void SimState::reset()
{
    // Collected under the mutex and deleted at the end, when the lists no longer refer to them.
    QList<WaitForAnswer*> owned;
    // Queued calls own objects of their callers; they are destroyed after the lock is released.
    std::deque<Delivery> queued;
    QList<Delivery> held;
    {
        QMutexLocker lock(&m_mutex);
        owned = m_owned.values();
        m_owned.clear();
        m_systems.clear();
        m_ownSystem = 0;
        m_types.clear();
        m_nextType = 1;
        m_subscriptions.clear();
        m_alerts.clear();
        m_history.clear();
        m_unreachable.clear();
        m_queryConnections.clear();
        m_nextQueryConnection = 1;
        m_nextSubscription = 1;
        m_queryTexts.clear();
        m_refusedQueryTexts.clear();
        queued.swap(m_queue);
        held.swap(m_held);
        m_answerDelay = 0;
        m_archiveBlockRows = 0;
        m_refusals = 0;
        m_refusalsAfter = 0;
        m_queryRefusals = 0;
        m_queryRefusalsAfter = 0;
        m_hold = false;
        m_drop = false;
        m_nextAnswerError.reset();
        m_nextAnswerErrorOnly = false;
        m_errors.clear();
        // The delivery numbers are not set back, so one noted before a reset never stands for a
        // later delivery.
        m_requestCount = 0;
        m_readRequests.clear();
    }
    SimFaults::refuseAppends(0);
    for (WaitForAnswer* answer : owned)
        delete answer;
}

bool SimState::addSystem(SystemNumType number, const QString& name, bool own)
{
    QMutexLocker lock(&m_mutex);
    // 0 is kept for no system: nameOfLocked and addDp read it as the own system.
    if (number == 0)
        return false;
    m_systems[number].name = name;
    // The first system becomes the own one without being asked; a later one takes over only with
    // own set. Adding a known number again renames the system.
    if (own || m_ownSystem == 0)
        m_ownSystem = number;
    return true;
}

// Numbers the elements in order of appearance. From state.on and state.off come the root with 1,
// state with 2, state.on with 3 and state.off with 4. Answers 0 when the name is taken, which no
// type has as its number.
DpTypeId SimState::addType(const QString& name, const QList<QPair<QString, VariableType>>& elements)
{
    QMutexLocker lock(&m_mutex);
    for (const DpType& type : m_types) {
        if (type.name == name)
            return 0;
    }
    DpType type;
    type.number = m_nextType++;
    type.name = name;
    type.elements.append(ElementDef{1, QString(), NOTYPE_VAR});
    // A path given twice keeps its number and takes the later type, which keeps paths unique.
    auto add = [&type](const QString& path, VariableType valueType) {
        for (ElementDef& def : type.elements) {
            if (def.path == path) {
                def.type = valueType;
                return;
            }
        }
        type.elements.append(ElementDef{type.elements.size() + 1, path, valueType});
    };
    for (const auto& element : elements) {
        // Intermediate nodes of a path are structure elements without a value.
        const QStringList parts = element.first.split(QLatin1Char('.'));
        for (int i = 1; i < parts.size(); ++i) {
            const QString node = QStringList(parts.mid(0, i)).join(QLatin1Char('.'));
            // Asked first, because add() would overwrite the type of a node that was itself
            // declared with a value.
            if (std::none_of(type.elements.cbegin(), type.elements.cend(),
                             [&node](const ElementDef& d) { return d.path == node; }))
                add(node, NOTYPE_VAR);
        }
        add(element.first, element.second);
    }
    m_types.insert(type.number, type);
    return type.number;
}

unsigned int SimState::addDp(const QString& name, const QString& typeName, SystemNumType systemNumber)
{
    QMutexLocker lock(&m_mutex);
    if (systemNumber == 0)
        systemNumber = m_ownSystem;
    auto systemIt = m_systems.find(systemNumber);
    auto type = std::find_if(m_types.cbegin(), m_types.cend(), [&](const DpType& t) { return t.name == typeName; });
    // Dots and colons are refused because parseNameLocked splits at them, and such a name could
    // never be found again.
    if (systemIt == m_systems.end() || type == m_types.cend() || name.isEmpty() ||
        name.contains(QLatin1Char('.')) || name.contains(QLatin1Char(':')) || systemIt->dpNumbers.contains(name))
        return 0;
    Dp dp;
    dp.name = name;
    dp.type = type->number;
    for (const ElementDef& def : type->elements)
        dp.elements[def.number].value.reset(defaultValue(def.type));
    const unsigned int number = systemIt->nextDp++;
    systemIt->dps.insert(number, dp);
    systemIt->dpNumbers.insert(name, number);
    return number;
}

bool SimState::removeDp(const QString& name)
{
    bool queued = false;
    {
        QMutexLocker lock(&m_mutex);
        DpIdentifier dpId;
        if (!parseNameLocked(name, dpId) || dpId.getElement() != 0)
            return false;
        System& system = m_systems[dpId.getSystem()];
        // The name passed in may carry a system, but dpNumbers is keyed by the plain name.
        const QString plainName = system.dps.value(dpId.getDp()).name;
        system.dps.remove(dpId.getDp());
        system.dpNumbers.remove(plainName);
        const ErrClass error(7, CharString(QStringLiteral("Data point does not exist: %1").arg(name).toUtf8().constData()));
        // The subscriptions stay registered, silent, until their owners close them.
        queued = queueConnectionGroups(
            [&dpId](const DpIdentifier& element) {
                return element.getSystem() == dpId.getSystem() && element.getDp() == dpId.getDp();
            },
            [&error](DpHLGroup& group, const Subscription&) { group.setError(error); });
    }
    if (queued)
        notifyQueued();
    return true;
}

// Queues one group per connection, not per subscription: if a connection holds two elements of a
// removed data point, it gets a single error. The mutex must be held; a true result tells the
// caller to call notifyQueued once it is released.
bool SimState::queueConnectionGroups(const std::function<bool(const DpIdentifier&)>& touches,
                                     const std::function<void(DpHLGroup&, const Subscription&)>& fill)
{
    bool queued = false;
    QList<QPair<HotLinkWaitForAnswer*, unsigned int>> served;
    for (const Subscription& subscription : m_subscriptions) {
        if (!touches(subscription.dpId))
            continue;
        const QPair<HotLinkWaitForAnswer*, unsigned int> connection(subscription.target, subscription.connection);
        if (served.contains(connection))
            continue;
        served.append(connection);
        Delivery delivery;
        delivery.target = subscription.target;
        delivery.group = std::make_shared<DpHLGroup>();
        fill(*delivery.group, subscription);
        queue(std::move(delivery));
        queued = true;
    }
    return queued;
}

bool SimState::elementType(const QString& dpeName, VariableType& type)
{
    QMutexLocker lock(&m_mutex);
    DpIdentifier dpId;
    if (!parseNameLocked(dpeName, dpId) || dpId.getElement() == 0)
        return false;
    const Dp* dp = findDp(dpId);
    for (const ElementDef& def : findType(dp->type)->elements) {
        if (def.number == static_cast<int>(dpId.getElement()))
            type = def.type;
    }
    return true;
}

// Takes over the value in every case, also on failure. The type must be exactly that of the
// element; nothing is converted.
bool SimState::setValue(const QString& dpeName, Variable* value)
{
    std::unique_ptr<Variable> owner(value);
    VariableType type = NOTYPE_VAR;
    if (!value || !elementType(dpeName, type) || type != value->isA())
        return false;
    bool queued = false;
    {
        QMutexLocker lock(&m_mutex);
        DpIdentifier dpId;
        // Parsed again because the mutex was free since elementType, and the data point may have
        // been removed meanwhile.
        if (!parseNameLocked(dpeName, dpId))
            return false;
        // elementType has ruled out element 0, so the entry exists and no fallback to the root is
        // wanted.
        findElement(dpId, false)->value.reset(owner.release());
        // As the platform does, the group of a connection to several elements carries
        // the current values of all of them, not only the changed one.
        queued = queueConnectionGroups(
            [&dpId](const DpIdentifier& element) { return sameElement(element, dpId); },
            [this](DpHLGroup& group, const Subscription& subscription) {
                for (const Subscription& member : qAsConst(m_subscriptions)) {
                    if (member.target != subscription.target || member.connection != subscription.connection)
                        continue;
                    const ElementState* element = findElement(member.dpId, true);
                    group.appendItem(member.dpId, element && element->value ? element->value->clone() : nullptr,
                                     element ? element->marker : 0);
                }
            });
    }
    if (queued)
        notifyQueued();
    return true;
}

// The caller owns the copy. Null stands for an unknown name, for a data point without an element
// and for an element that holds no value.
Variable* SimState::valueCopy(const QString& dpeName)
{
    QMutexLocker lock(&m_mutex);
    DpIdentifier dpId;
    const ElementState* element = parseNameLocked(dpeName, dpId) ? findElement(dpId, false) : nullptr;
    return element && element->value ? element->value->clone() : nullptr;
}

// Like the other texts, it can be set on the data point itself and is then kept at the root
// element, where comment() looks for element 0.
bool SimState::setComment(const QString& dpeName, const QString& text)
{
    return changeElement(dpeName, [&text](ElementState& element) { element.comment = text; });
}

bool SimState::setAlias(const QString& dpeName, const QString& text)
{
    return changeElement(dpeName, [&text](ElementState& element) { element.alias = text; });
}

bool SimState::setMarker(const QString& dpeName, int marker)
{
    return changeElement(dpeName, [marker](ElementState& element) { element.marker = marker; });
}

bool SimState::setFormat(const QString& dpeName, const QString& format)
{
    return changeElement(dpeName, [&format](ElementState& element) { element.format = format; });
}

bool SimState::setUnit(const QString& dpeName, const QString& unit)
{
    return changeElement(dpeName, [&unit](ElementState& element) { element.unit = unit; });
}

// Subscribers are not told; a new marker, for instance, shows up with the next answer or value
// change.
bool SimState::changeElement(const QString& dpeName, const std::function<void(ElementState&)>& change)
{
    QMutexLocker lock(&m_mutex);
    DpIdentifier dpId;
    ElementState* element = parseNameLocked(dpeName, dpId) ? findElement(dpId, true) : nullptr;
    if (element)
        change(*element);
    return element != nullptr;
}

// Applies to deliveries queued from now on; those already queued keep their due time. Negative
// values count as 0.
void SimState::setAnswerDelay(int msec)
{
    QMutexLocker lock(&m_mutex);
    m_answerDelay = std::max(0, msec);
}

void SimState::setArchiveBlockRows(int rows)
{
    QMutexLocker lock(&m_mutex);
    m_archiveBlockRows = std::max(0, rows);
}

void SimState::refuseRequests(int count, int after)
{
    QMutexLocker lock(&m_mutex);
    m_refusals = std::max(0, count);
    m_refusalsAfter = std::max(0, after);
}

// These are used up only by query connections that pass the general refusals, since
// requestQueryConnect looks at those first.
void SimState::refuseQueryConnections(int count, int after)
{
    QMutexLocker lock(&m_mutex);
    m_queryRefusals = std::max(0, count);
    m_queryRefusalsAfter = std::max(0, after);
}

int SimState::refusalsLeft()
{
    QMutexLocker lock(&m_mutex);
    return m_refusals + m_queryRefusals;
}

// The smaller of the two waits counts: 3 requests before general refusals and 1 before query
// refusals give 1. Without refusals asked for the answer is 0, the same as when the next request
// is refused, so refusalsLeft has to be read with it.
int SimState::requestsBeforeRefusals()
{
    QMutexLocker lock(&m_mutex);
    int before = -1;
    if (m_refusals > 0)
        before = m_refusalsAfter;
    if (m_queryRefusals > 0)
        before = before < 0 ? m_queryRefusalsAfter : std::min(before, m_queryRefusalsAfter);
    return std::max(before, 0);
}

quint64 SimState::lastQueuedDelivery()
{
    QMutexLocker lock(&m_mutex);
    return m_lastQueued;
}

// The number is set before the call-back runs, so reaching it says that the delivery was begun,
// not that it has finished.
quint64 SimState::lastDelivery()
{
    QMutexLocker lock(&m_mutex);
    return m_lastDelivered;
}

// Ending the hold releases nothing by itself; answers already held wait for one of the release
// methods.
void SimState::holdAnswers(bool hold)
{
    QMutexLocker lock(&m_mutex);
    m_hold = hold;
}

int SimState::releaseHeldAnswers()
{
    int released = 0;
    {
        QMutexLocker lock(&m_mutex);
        released = m_held.size();
        for (Delivery& delivery : m_held)
            queue(std::move(delivery));
        m_held.clear();
    }
    if (released > 0)
        notifyQueued();
    return released;
}

// The index counts in the present list, so after each release the later answers move down by one.
// Releasing them out of order lets answers overtake each other.
bool SimState::releaseHeldAnswer(int index)
{
    {
        QMutexLocker lock(&m_mutex);
        if (index < 0 || index >= m_held.size())
            return false;
        queue(m_held.takeAt(index));
    }
    notifyQueued();
    return true;
}

// Affects only answers that come up while it is set; what is queued or held remains.
void SimState::dropAnswers(bool drop)
{
    QMutexLocker lock(&m_mutex);
    m_drop = drop;
}

// Replaces an error not yet used. With errorOnly the next answer consists of the error alone,
// otherwise the error follows the regular group.
void SimState::failNextAnswer(const ErrClass& error, bool errorOnly)
{
    QMutexLocker lock(&m_mutex);
    m_nextAnswerError.reset(new ErrClass(error));
    m_nextAnswerErrorOnly = errorOnly;
}

QList<ErrClass> SimState::recordedErrors()
{
    QMutexLocker lock(&m_mutex);
    return m_errors;
}

void SimState::clearRecordedErrors()
{
    QMutexLocker lock(&m_mutex);
    m_errors.clear();
}

int SimState::requestCount()
{
    QMutexLocker lock(&m_mutex);
    return m_requestCount;
}

QList<QStringList> SimState::readRequests()
{
    QMutexLocker lock(&m_mutex);
    return m_readRequests;
}

int SimState::pendingCount()
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_queue.size());
}

int SimState::heldCount()
{
    QMutexLocker lock(&m_mutex);
    return m_held.size();
}

int SimState::subscriptionCount()
{
    QMutexLocker lock(&m_mutex);
    return m_subscriptions.size();
}

int SimState::ownedCount()
{
    QMutexLocker lock(&m_mutex);
    return m_owned.size();
}

// ---- alert store and alert queries ---------------------------------------------------

namespace {
// The config number of the alert handling.
const unsigned short alertHandlingConfig = 23;
}

// Brings the name to one form, the element with the alert config and no detail or attribute, so
// the same alert always gets the same key. Attributes and colour are left to the caller.
bool SimState::resolveAlert(const SimAlert& alert, StoredAlert& stored) const
{
    DpIdentifier element;
    if (!alert.time.isValid() || !parseNameLocked(alert.dpe, element) || !isKnownElement(element))
        return false;
    stored.config = DpIdentifier(element.getSystem(), element.getDp(), element.getElement(), alertHandlingConfig,
                                 0, 0, element.getDpType());
    stored.time = alert.time;
    stored.index = alert.index;
    return true;
}

// All or nothing: callers store only after true, so one bad alert in a list leaves the stores
// unchanged. On false the output may hold the alerts before it.
bool SimState::resolveAlerts(const QList<SimAlert>& alerts, QList<StoredAlert>& resolved) const
{
    for (const SimAlert& alert : alerts) {
        StoredAlert stored;
        if (!resolveAlert(alert, stored))
            return false;
        stored.attributes = alert.attributes;
        stored.acknowledgedColor = alert.acknowledgedColor;
        resolved.append(stored);
    }
    return true;
}

// The time is the first part of the key; system, data point, element and index tell apart alerts
// of the same millisecond.
SimState::AlertKey SimState::keyOf(const StoredAlert& alert)
{
    return AlertKey(alert.time.toMSecsSinceEpoch(), alert.config.getSystem(), alert.config.getDp(),
                    alert.config.getElement(), alert.index);
}

// Adds new alerts and merges known ones. If text high and state 0 are stored and only state 1 is
// given, the text stays and the state changes. The result lists each touched key once, sorted.
QList<SimState::AlertKey> SimState::storeAlerts(QMap<AlertKey, StoredAlert>& store, const QList<StoredAlert>& alerts)
{
    QList<AlertKey> keys;
    for (const StoredAlert& alert : alerts) {
        const AlertKey key = keyOf(alert);
        auto it = store.find(key);
        if (it == store.end()) {
            it = store.insert(key, alert);
        } else {
            for (auto attribute = alert.attributes.cbegin(); attribute != alert.attributes.cend(); ++attribute)
                it->attributes.insert(attribute.key(), attribute.value());
            if (!alert.acknowledgedColor.isEmpty())
                it->acknowledgedColor = alert.acknowledgedColor;
        }
        // The colour follows the acknowledgement state, as the alert class gives it.
        static const QString ackState = QStringLiteral("_ack_state");
        // Done after the merge, so an acknowledgement that comes alone still finds the colour
        // stored with the alert earlier.
        if (!it->acknowledgedColor.isEmpty() && it->attributes.value(ackState).toInt() > 0)
            it->attributes.insert(QStringLiteral("_alert_color"), it->acknowledgedColor);
        if (!keys.contains(key))
            keys.append(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool SimState::queryCovers(const QueryConnection& connection, SystemNumType system) const
{
    switch (connection.query.scope()) {
    case SimAlertQuery::AllSystems: return true;
    case SimAlertQuery::NamedSystem: return connection.system == system;
    case SimAlertQuery::OwnSystem: break;
    }
    return system == m_ownSystem;
}

// False for a text that cannot be parsed and for a named system that does not exist. Only a named
// system sets connection.system; otherwise it is left as it was.
bool SimState::readQuery(const QString& text, QueryConnection& connection) const
{
    QString error;
    if (!connection.query.parse(text, error))
        return false;
    if (connection.query.scope() != SimAlertQuery::NamedSystem)
        return true;
    for (auto it = m_systems.constBegin(); it != m_systems.constEnd(); ++it) {
        if (it.value().name == connection.query.remoteSystem()) {
            connection.system = it.key();
            return true;
        }
    }
    return false;
}

// The caller owns the table. rowCount is given apart so that setAlerts can tell a table without
// rows and drop it.
DynVar* SimState::alertTable(const QueryConnection& connection, const QMap<AlertKey, StoredAlert>& store,
                             const QList<AlertKey>& keys, int& rowCount) const
{
    const QList<SimAlertQuery::Row> rows = alertRows(connection, store, keys);
    rowCount = rows.size();
    return connection.query.buildTable(rows);
}

QList<SimAlertQuery::Row> SimState::alertRows(const QueryConnection& connection,
                                              const QMap<AlertKey, StoredAlert>& store,
                                              const QList<AlertKey>& keys) const
{
    QList<SimAlertQuery::Row> rows;
    for (const AlertKey& key : keys) {
        const auto stored = store.constFind(key);
        if (stored == store.constEnd())
            continue;
        const StoredAlert& alert = stored.value();
        const DpIdentifier& id = alert.config;
        const System* system = findSystem(id.getSystem());
        const Dp* dp = findDp(id);
        // Alerts of a removed data point or an unreachable system stay stored but are left out of
        // results; those of a system show up again once it is reachable.
        if (!system || !dp || !queryCovers(connection, id.getSystem()) || m_unreachable.contains(id.getSystem()))
            continue;
        SimAlertQuery::Subject subject;
        subject.systemName = system->name;
        subject.dpName = dp->name;
        subject.dpTypeName = findType(dp->type)->name;
        for (const ElementDef& def : findType(dp->type)->elements) {
            if (def.number == static_cast<int>(id.getElement()))
                subject.elementPath = def.path;
        }
        const auto element = dp->elements.constFind(static_cast<int>(id.getElement()));
        if (element != dp->elements.constEnd()) {
            subject.comment = element->comment;
            subject.alias = element->alias;
        }
        subject.time = alert.time;
        subject.attributes = alert.attributes;
        if (!connection.query.matches(subject))
            continue;
        SimAlertQuery::Row row;
        // The name includes the alert config, as in System1:pump.state:_alert_hdl.. with empty
        // detail and attribute.
        nameOfLocked(id, row.configName);
        const TimeVar time = SimValues::toTime(alert.time);
        row.time = ExtTimeVar(time.getSeconds(), time.getNanoSeconds(), id, static_cast<unsigned short>(alert.index));
        row.attributes = alert.attributes;
        rows.append(row);
    }
    return connection.query.arrange(rows);
}

DpMsgAnswer* SimState::queryAnswer(const QueryConnection& connection, const QMap<AlertKey, StoredAlert>& store)
{
    DpMsgAnswer* answer = new DpMsgAnswer;
    AnswerGroup* group = new AnswerGroup;
    // A query that failed as a whole answers with the error alone.
    if (m_nextAnswerError && m_nextAnswerErrorOnly) {
        group->setError(*m_nextAnswerError);
        answer->appendGroup(group);
        m_nextAnswerError.reset();
        m_nextAnswerErrorOnly = false;
        return answer;
    }
    const auto lost = m_unreachable.constFind(connection.system);
    // A query across all systems just lacks the rows of an unreachable one; only a query that
    // names it gets the error.
    if (connection.query.scope() == SimAlertQuery::NamedSystem && lost != m_unreachable.constEnd()) {
        group->setError(lost.value());
    } else {
        int rowCount = 0;
        group->appendItem(DpIdentifier(), alertTable(connection, store, store.keys(), rowCount));
    }
    answer->appendGroup(group);
    appendNextAnswerError(*answer);
    return answer;
}

// On success the connection is registered and its number given out; the first answer shows the
// matching alerts pending now, later changes come from setAlerts as hot link groups. On refusal
// connectionId is not set and an owned object is deleted.
bool SimState::requestQueryConnect(const QString& query, unsigned int& connectionId, bool wantAnswer,
                                   const ManagerIdentifier& target, WaitForAnswer* answer, bool owned)
{
    QMutexLocker lock(&m_mutex);
    m_queryTexts.append(query);
    // An object that is no HotLinkWaitForAnswer gets null here; it receives the first answer but
    // is passed over by setAlerts and sendConnectionError.
    QueryConnection connection{0, answer, dynamic_cast<HotLinkWaitForAnswer*>(answer), SimAlertQuery(), 0, false};
    bool refused = takeRefusal(target, answer);
    if (!refused && m_queryRefusals > 0) {
        if (m_queryRefusalsAfter > 0) {
            --m_queryRefusalsAfter;
        } else {
            --m_queryRefusals;
            refused = true;
        }
    }
    // A live query has no time range: that belongs to the archive.
    if (refused || !readQuery(query, connection) || connection.query.hasTimeRange()) {
        m_refusedQueryTexts.append(query);
        lock.unlock();
        if (owned)
            delete answer;
        return false;
    }
    connection.id = m_nextQueryConnection++;
    connectionId = connection.id;
    // A connection to a system that is not reachable ends with its first answer.
    connection.ended =
        connection.query.scope() == SimAlertQuery::NamedSystem && m_unreachable.contains(connection.system);
    m_queryConnections.append(connection);
    if (owned)
        m_owned.insert(answer);
    if (wantAnswer) {
        Delivery delivery;
        delivery.target = answer;
        delivery.answer.reset(queryAnswer(connection, m_alerts));
        queueAnswer(std::move(delivery));
    }
    lock.unlock();
    notifyQueued();
    return true;
}

bool SimState::requestQuery(const QString& query, const ManagerIdentifier& target, WaitForAnswer* answer, bool owned)
{
    QMutexLocker lock(&m_mutex);
    m_queryTexts.append(query);
    QueryConnection connection{0, answer, nullptr, SimAlertQuery(), 0, false};
    if (takeRefusal(target, answer) || !readQuery(query, connection)) {
        m_refusedQueryTexts.append(query);
        lock.unlock();
        if (owned)
            delete answer;
        return false;
    }
    if (owned)
        m_owned.insert(answer);
    // An archive query reads the history; one without a time range asks the event
    // manager for the alerts pending now.
    const bool archive = connection.query.hasTimeRange();
    const bool lost = connection.query.scope() == SimAlertQuery::NamedSystem &&
                      m_unreachable.contains(connection.system);
    QList<std::shared_ptr<DpMsgAnswer>> answers;
    // Blocks are used only for a regular archive answer; an error in place of the answer goes
    // through queryAnswer as a single piece.
    if (archive && m_archiveBlockRows > 0 && !lost && !(m_nextAnswerError && m_nextAnswerErrorOnly)) {
        // The result in blocks of at most the set number of rows, each a table with
        // its header; the error asked for comes with the last block.
        const QList<SimAlertQuery::Row> rows = alertRows(connection, m_history, m_history.keys());
        // 5 rows in blocks of 2 give answers with 2, 2 and 1 rows. The loop body runs at least
        // once, so a result without rows still gives one answer.
        int from = 0;
        do {
            AnswerGroup* group = new AnswerGroup;
            group->appendItem(DpIdentifier(), connection.query.buildTable(rows.mid(from, m_archiveBlockRows)));
            answers.append(std::make_shared<DpMsgAnswer>());
            answers.last()->appendGroup(group);
            from += m_archiveBlockRows;
        } while (from < rows.size());
        appendNextAnswerError(*answers.last());
    } else {
        answers.append(std::shared_ptr<DpMsgAnswer>(queryAnswer(connection, archive ? m_history : m_alerts)));
    }
    for (int block = 0; block < answers.size(); ++block) {
        Delivery delivery;
        delivery.target = answer;
        delivery.answer = answers.at(block);
        // The platform's answer object goes after the last block.
        delivery.deleteAfter = owned && block == answers.size() - 1;
        queueAnswer(std::move(delivery));
    }
    lock.unlock();
    notifyQueued();
    return true;
}

bool SimState::requestQueryDisconnect(unsigned int connectionId, const ManagerIdentifier& target,
                                      WaitForAnswer* answer)
{
    QMutexLocker lock(&m_mutex);
    if (takeAskedRefusal())
        return false;
    const auto found = std::find_if(m_queryConnections.begin(), m_queryConnections.end(),
                                    [connectionId](const QueryConnection& c) { return c.id == connectionId; });
    if (!(target == Manager::eventId) || found == m_queryConnections.end())
        return false;
    WaitForAnswer* closed = found->target;
    m_queryConnections.erase(found);
    if (answer) {
        Delivery delivery;
        delivery.target = answer;
        delivery.answer = std::make_shared<DpMsgAnswer>();
        queueAnswer(std::move(delivery));
    }
    // One object may serve several connections; its queued deliveries and the object itself stay
    // until the last one is closed.
    const bool stillUsed = std::any_of(m_queryConnections.cbegin(), m_queryConnections.cend(),
                                       [closed](const QueryConnection& c) { return c.target == closed; });
    // A closed connection delivers nothing more, not even what was already queued; the
    // platform's own answer object goes with it.
    if (!stillUsed)
        dropQueued(closed);
    const bool deleteClosed = !stillUsed && takeOwnedForDeletion(closed);
    lock.unlock();
    if (deleteClosed)
        delete closed;
    if (answer)
        notifyQueued();
    return true;
}

// Writes to the history and to the pending alerts, then sends each hot link a table of the touched
// alerts that its query selects. Untouched alerts are not repeated, but a touched one comes with
// all its merged attributes.
bool SimState::setAlerts(const QList<SimAlert>& alerts)
{
    bool queued = false;
    {
        QMutexLocker lock(&m_mutex);
        QList<StoredAlert> resolved;
        if (!resolveAlerts(alerts, resolved))
            return false;
        storeAlerts(m_history, resolved);
        const QList<AlertKey> changed = storeAlerts(m_alerts, resolved);
        for (const QueryConnection& connection : qAsConst(m_queryConnections)) {
            if (!connection.hotLink || connection.ended)
                continue;
            int rowCount = 0;
            std::unique_ptr<DynVar> table(alertTable(connection, m_alerts, changed, rowCount));
            if (rowCount == 0)
                continue;
            Delivery delivery;
            delivery.target = connection.target;
            delivery.group = std::make_shared<DpHLGroup>();
            delivery.group->appendItem(DpIdentifier(), table.release());
            queue(std::move(delivery));
            queued = true;
        }
    }
    if (queued)
        notifyQueued();
    return true;
}

bool SimState::archiveAlerts(const QList<SimAlert>& alerts)
{
    QMutexLocker lock(&m_mutex);
    QList<StoredAlert> resolved;
    if (!resolveAlerts(alerts, resolved))
        return false;
    storeAlerts(m_history, resolved);
    return true;
}

// Takes the alert out of the pending ones only: the history keeps it and connections are not told.
// Element, index and time to the millisecond must match.
bool SimState::removeAlert(const QString& dpe, const QDateTime& time, int index)
{
    QMutexLocker lock(&m_mutex);
    StoredAlert stored;
    if (!resolveAlert(SimAlert{dpe, time, index, QVariantMap()}, stored))
        return false;
    return m_alerts.remove(keyOf(stored)) > 0;
}

QList<SimAlert> SimState::alerts()
{
    QMutexLocker lock(&m_mutex);
    return listAlerts(m_alerts);
}

QList<SimAlert> SimState::alertHistory()
{
    QMutexLocker lock(&m_mutex);
    return listAlerts(m_history);
}

QList<SimAlert> SimState::listAlerts(const QMap<AlertKey, StoredAlert>& store) const
{
    QList<SimAlert> result;
    for (const StoredAlert& alert : store) {
        SimAlert entry;
        const DpIdentifier& id = alert.config;
        // The name is built anew each time and without a config; it stays empty if the data point
        // has been removed.
        nameOfLocked(DpIdentifier(id.getSystem(), id.getDp(), id.getElement()), entry.dpe);
        entry.time = alert.time;
        entry.index = alert.index;
        entry.attributes = alert.attributes;
        entry.acknowledgedColor = alert.acknowledgedColor;
        result.append(entry);
    }
    return result;
}

// The connections stay open, unlike with setSystemReachable. False means an unknown system or no
// open hot link that covers it.
bool SimState::failQueryConnections(const QString& systemName, const ErrClass& error)
{
    bool queued = false;
    {
        QMutexLocker lock(&m_mutex);
        SystemNumType system = 0;
        for (auto it = m_systems.constBegin(); it != m_systems.constEnd(); ++it) {
            if (it.value().name == systemName)
                system = it.key();
        }
        queued = system != 0 && sendConnectionError(system, error, false);
    }
    if (queued)
        notifyQueued();
    return queued;
}

// The error goes to every hot link that covers the system and has not ended, but only one that
// names the system can end by it; queries over the own or all systems go on.
bool SimState::sendConnectionError(SystemNumType system, const ErrClass& error, bool end)
{
    bool queued = false;
    for (QueryConnection& connection : m_queryConnections) {
        if (!connection.hotLink || connection.ended || !queryCovers(connection, system))
            continue;
        Delivery delivery;
        delivery.target = connection.target;
        delivery.group = std::make_shared<DpHLGroup>();
        delivery.group->setError(error);
        queue(std::move(delivery));
        queued = true;
        if (end && connection.query.scope() == SimAlertQuery::NamedSystem)
            connection.ended = true;
    }
    return queued;
}

// The error is sent only on the change to unreachable; repeating the call sends nothing. Becoming
// reachable again lets the system's alerts back into results, but connections that have ended stay
// so and must be opened anew.
bool SimState::setSystemReachable(SystemNumType system, bool reachable, const ErrClass& error)
{
    bool queued = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_systems.contains(system))
            return false;
        if (reachable) {
            m_unreachable.remove(system);
        } else if (!m_unreachable.contains(system)) {
            m_unreachable.insert(system, error);
            queued = sendConnectionError(system, error, true);
        }
    }
    if (queued)
        notifyQueued();
    return true;
}

QStringList SimState::queryTexts()
{
    QMutexLocker lock(&m_mutex);
    return m_queryTexts;
}

QStringList SimState::refusedQueryTexts()
{
    QMutexLocker lock(&m_mutex);
    return m_refusedQueryTexts;
}

// Includes connections that have ended but were not yet closed by a disconnection.
int SimState::queryConnectionCount()
{
    QMutexLocker lock(&m_mutex);
    return m_queryConnections.size();
}

QStringList SimState::openQueryConnectionTexts()
{
    QMutexLocker lock(&m_mutex);
    QStringList texts;
    for (const QueryConnection& connection : qAsConst(m_queryConnections))
        texts << connection.query.text();
    return texts;
}
