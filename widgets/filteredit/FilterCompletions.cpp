/*
 * Keeps the completion values of one alarm property and interprets what the CTRL functions return
 * for it. The first result passes through parseType, which fixes the kind and thereby which parser
 * reads the rest and which container is filled. Once the kind is DependsOnFilters, further results
 * are read as plain lists. Every result enters through applyCtrlCallReturnValue, which ends the
 * running request, parses, and announces success with requestCompleted. Systems named while a call
 * runs can be parked as pending and fetched with getPendingSystems once the kind is known.
 */
#include "FilterCompletions.h"

#include "DynVar.h"
#include "IntegerVar.h"
#include "MappingVar.h"
#include "MsgLoggingMessage.h"
#include "TextVar.h"
#include "converter.h"

namespace {
const QString typeKey = QStringLiteral("type");
const QString listKey = QStringLiteral("list");
const QString mapKey = QStringLiteral("map");

QString textOf(const Variable* text)
{
    // The cast is unchecked: callers must have tested for TEXT_VAR first.
    return QString::fromUtf8(static_cast<const TextVar*>(text)->getValue());
}
}

FilterCompletions::FilterCompletions(const MsgLoggingProducer* producer, const QString& property,
                                     const QStringList& systems)
    : QObject(nullptr), MsgLoggingProducer(producer), m_property(property), m_type(NotYetKnown)
{
    for (const QString& system : systems)
        m_systemLists.insert(system, QStringList());
}

FilterCompletions::~FilterCompletions() = default;

void FilterCompletions::setFixedList(const QStringList& list)
{
    m_type = list.isEmpty() ? NoCompletions : AllSystems;
    m_list = list;
}

bool FilterCompletions::dependsOnFilter(const QString& filterName) const
{
    return m_type == DependsOnFilters && m_dependsOn.contains(filterName);
}

QStringList FilterCompletions::findMissingSystems(const QStringList& systems) const
{
    QStringList missing;
    for (const QString& system : systems) {
        // The presence of the key decides, not its content: with only A stored, even with an empty
        // list, the systems A and B give B.
        if (!m_systemLists.contains(system))
            missing.append(system);
    }
    return missing;
}

void FilterCompletions::addPendingSystems(const QStringList& systems)
{
    // The other kinds hold nothing per system. NotYetKnown is let through because the first result
    // may still turn out to be PerSystem.
    if (m_type != NotYetKnown && m_type != PerSystem)
        return;
    for (const QString& system : systems) {
        if (!m_systemLists.contains(system) && !m_pendingSystems.contains(system))
            m_pendingSystems.append(system);
    }
}

QStringList FilterCompletions::getPendingSystems() const
{
    // Pending names are not removed when their lists arrive, so they are filtered again here: with
    // B and C pending and B stored since, only C is returned.
    return m_type == PerSystem ? findMissingSystems(m_pendingSystems) : QStringList();
}

QStringList FilterCompletions::getCompletionsForSystems(const QStringList& systems) const
{
    QStringList values;
    for (const QString& system : systems) {
        // An unknown system yields an empty list and is not added to the map. With A holding x, y
        // and B holding y, z, the result is x, y, z.
        const QStringList list = m_systemLists.value(system);
        for (const QString& value : list) {
            if (!values.contains(value))
                values.append(value);
        }
    }
    return values;
}

void FilterCompletions::requestStarted()
{
    // A second start only logs a warning; the new time then replaces the old one.
    if (m_requestStart.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "call to fix request start for FilterCompletions with valid time, property " << m_property;
    }
    m_requestStart = QDateTime::currentDateTime();
}

void FilterCompletions::requestCompletedOrLost()
{
    m_requestStart = QDateTime();
}

void FilterCompletions::masterCallFailed(void*)
{
    m_type = NoCompletions;
    m_systemLists.clear();
    m_list.clear();
    m_dependsOn.clear();
    emit requestCompleted(nullptr, this);
}

void FilterCompletions::applyCtrlCallReturnValue(void* requester, const Variable* result)
{
    // Comes before parsing and the signal, so that receivers of requestCompleted already find no
    // call running.
    requestCompletedOrLost();
    // Taken before parsing, which may change the kind. A master result that switches NotYetKnown
    // to DependsOnFilters thus still goes to every user, and only the results after it go to their
    // requester.
    const qint32 before = m_type;
    if (parseCtrlCallResult(result)) {
        // Master results are for every user, slave results for the requester that caused them.
        emit requestCompleted(before == DependsOnFilters ? requester : nullptr, this);
    } else if (m_type == NotYetKnown) {
        // Reached only when the first result gave no valid type. A failure after the kind is known
        // leaves that kind in place.
        m_type = NoCompletions;
    }
}

bool FilterCompletions::parseCtrlCallResult(const Variable* result)
{
    if (!result) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "No return value from CTRL function " << m_ctrlFunc << " for alarm property " << m_property;
        return false;
    }
    if (result->isA() != MAPPING_VAR) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "The value returned by CTRL function " << m_ctrlFunc << " for alarm property " << m_property << " is "
            << result->getTypeName().toQString() << ", expected type is "
            << Variable::getTypeName(MAPPING_VAR).toQString();
        return false;
    }
    const MappingVar& mapping = static_cast<const MappingVar&>(*result);
    // A slave result is read for its list alone; no type is expected, and the kind and m_dependsOn
    // stay unchanged.
    if (m_type == DependsOnFilters)
        return parseList(mapping, m_list);
    if (!parseType(mapping))
        return false;
    switch (m_type) {
    case NoCompletions:
        m_list.clear();
        m_dependsOn.clear();
        return true;
    case AllSystems: return parseList(mapping, m_list);
    case DependsOnFilters: return parseList(mapping, m_dependsOn);
    case PerSystem: return parseSysMap(mapping);
    default: return false;
    }
}

bool FilterCompletions::parseType(const MappingVar& mapping)
{
    QString error;
    const IntegerVar* type = converter::getMapValue<IntegerVar>(mapping, typeKey, INTEGER_VAR, error);
    if (!type)
        return printMapError(error);
    const int value = type->getValue();
    // Accepts 0 to 3. The internal value 100 is rejected like any other number, and m_type then
    // keeps its previous value.
    if (value < NoCompletions || value > PerSystem) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "unexpected type value " << value << "returned by " << m_ctrlFunc << " for alarm property " << m_property
            << ", expected one of: " << NoCompletions << ", " << AllSystems << ", " << DependsOnFilters << ", "
            << PerSystem;
        return false;
    }
    m_type = value;
    return true;
}

bool FilterCompletions::parseList(const MappingVar& mapping, QStringList& out)
{
    // Cleared before the lookup, so values of an earlier result do not survive a failed one.
    out.clear();
    QString error;
    const DynVar* list = converter::getMapValue<DynVar>(mapping, listKey, DYNTEXT_VAR, error);
    if (!list)
        return printMapError(error);
    for (unsigned int i = 0; i < list->getNumberOfItems(); ++i) {
        const Variable* item = list->getAt(i);
        // Items that are not text are skipped without failing the list, and so are empty texts:
        // "a", "", "b" gives a, b.
        if (!item || item->isA() != TEXT_VAR)
            continue;
        const QString text = textOf(item);
        if (!text.isEmpty())
            out.append(text);
    }
    return true;
}

bool FilterCompletions::parseSysMap(const MappingVar& mapping)
{
    QString error;
    const MappingVar* systems = converter::getMapValue<MappingVar>(mapping, mapKey, MAPPING_VAR, error);
    if (!systems)
        return printMapError(error);
    for (unsigned int i = 0; i < systems->getNumberOfItems(); ++i) {
        const Variable* key = systems->getKey(i);
        if (key->isA() != TEXT_VAR) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "Map key is not TextVar, but rather " << key->getTypeName().toQString();
            return false;
        }
        const QString system = textOf(key);
        // The values are looked up by the key's text, and a system without a text list ends the
        // parsing; systems stored before it remain.
        const DynVar* values = converter::getMapValue<DynVar>(*systems, system, DYNTEXT_VAR, error);
        if (!values)
            return printMapError(error);
        QStringList list;
        for (unsigned int v = 0; v < values->getNumberOfItems(); ++v) {
            const Variable* item = values->getAt(v);
            if (item && item->isA() == TEXT_VAR)
                list.append(textOf(item));
        }
        // Replaces the list of this system only. Lists from earlier calls for other systems stay,
        // so results for newly connected systems add up.
        m_systemLists.insert(system, list);
    }
    return true;
}

bool FilterCompletions::printMapError(const QString& error)
{
    MSG_LOG(this, MsgLoggerEnums::Critical)
        << "mapping returned by " << m_ctrlFunc << " for alarm property " << m_property << ": " << error;
    return false;
}
