/*
 * Answers lookups of names and numbers from the shared SimState and turns its bool results into
 * the platform's codes, 0 or -1. The lookups that return a text end in answer, which sets both the
 * code and the target text. getElementId keeps the bool, and defaultSystem returns the number
 * itself.
 */
#include "DpIdentification.h"

#include "SimState.h"

namespace {
int answer(bool ok, const QString& text, CharString& target)
{
    // A failed lookup empties the target, so the caller does not go on with an old name.
    target = CharString(ok ? text.toUtf8().constData() : "");
    return ok ? 0 : -1;
}
}

int DpIdentification::getAllSystems(SystemNumType*& numbers, CharString*& names, int& count) const
{
    // One copy of the list serves the count and both arrays, so they agree with each other.
    const QList<QPair<SystemNumType, QString>> systems = SimState::instance().allSystems();
    count = systems.size();
    // With no systems, both arrays are still allocated with length zero and still have to be
    // deleted.
    numbers = new SystemNumType[systems.size()];
    names = new CharString[systems.size()];
    for (int i = 0; i < systems.size(); ++i) {
        numbers[i] = systems.at(i).first;
        names[i] = CharString(systems.at(i).second.toUtf8().constData());
    }
    return 0;
}

int DpIdentification::getSystemName(SystemNumType system, CharString& name) const
{
    QString text;
    const bool ok = SimState::instance().systemName(system, text);
    return answer(ok, text, name);
}

int DpIdentification::getDpName(unsigned int dp, CharString& name, SystemNumType system) const
{
    QString text;
    const bool ok = SimState::instance().dpName(system, dp, text);
    return answer(ok, text, name);
}

int DpIdentification::fillInTypeId(DpIdentifier& dpId) const
{
    DpTypeId type = 0;
    // The type is read into a local variable first, so dpId keeps its old type when the lookup
    // fails.
    if (!SimState::instance().dpTypeOf(dpId, type))
        return -1;
    dpId.setDpType(type);
    return 0;
}

// The system plays no part in the lookup; the type number alone selects the name.
int DpIdentification::getTypeName(short type, CharString& name, SystemNumType) const
{
    QString text;
    const bool ok = SimState::instance().typeName(type, text);
    return answer(ok, text, name);
}

bool DpIdentification::getElementId(DpTypeId type, const CharString& path, DpElementId& element) const
{
    int number = 0;
    // On failure element is left unchanged.
    if (!SimState::instance().elementNumber(type, path.toQString(), number))
        return false;
    element = static_cast<DpElementId>(number);
    return true;
}

int DpIdentification::getDpAlias(const DpIdentifier& dpId, CharString& alias) const
{
    QString text;
    const bool ok = SimState::instance().alias(dpId, text);
    return answer(ok, text, alias);
}

int DpIdentification::dpeExists(const DpIdentifier& dpId) const
{
    return SimState::instance().elementExists(dpId) ? 0 : -1;
}

SystemNumType DpIdentification::defaultSystem() const
{
    return SimState::instance().ownSystem();
}
