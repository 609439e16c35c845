/*
 * Stands in for a script interpreter with functions written in C++. Libraries and their functions
 * are registered first; checkIn() accepts a script that consists only of #uses lines for known
 * libraries, and startFunc() looks the function up in those libraries and queues its body with
 * SimState. Scripts and calls are recorded even when they fail, so they can be read back later.
 * One mutex guards the shared state.
 */
#include "SimCtrl.h"

#include "DoneCB.h"
#include "ExternData.h"
#include "RecVar.h"
#include "SimState.h"

#include <QRegularExpression>

#include <memory>

SimCtrl& SimCtrl::instance()
{
    static SimCtrl ctrl;
    return ctrl;
}

// Reads m_libraries without locking, so the caller must hold the mutex. One line that is neither
// blank nor a known #uses line refuses the script, as does a script without libraries.
bool SimCtrl::parseScript(const QString& script, QStringList& libraries) const
{
    static const QRegularExpression usesLine(QStringLiteral("^\\s*#uses\\s+\"([^\"\\\\]+)\"\\s*$"));
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = usesLine.match(line);
        if (!match.hasMatch() || !m_libraries.contains(match.captured(1)))
            return false;
        libraries.append(match.captured(1));
    }
    return !libraries.isEmpty();
}

ScriptId SimCtrl::checkIn(const QString& script, const ExternData* externData)
{
    sim::CtrlScript record;
    record.text = script;
    record.identity = externData;
    if (externData) {
        record.fileName = QString::fromLatin1(externData->getFilename(0).c_str());
        record.location = QString::fromLatin1(externData->getLocation(nullptr).c_str());
    }
    QMutexLocker lock(&m_mutex);
    record.id = -1;
    if (m_checkInFailures > 0)
        --m_checkInFailures;
    else if (parseScript(script, record.libraries))
        record.id = m_scripts.size();
    // A failed script is stored too, with id -1. It still takes up a place, so a valid id equals
    // the script's index.
    m_scripts.append(record);
    return record.id;
}

int SimCtrl::startFunc(ScriptId scriptId, const QString& function, const Variable* args, DoneCB* callback)
{
    sim::CtrlCall call;
    call.scriptId = scriptId;
    call.function = function;
    // The body runs later, so the arguments are copied now.
    if (args)
        call.arguments.reset(args->clone());
    sim::CtrlFunction body;
    {
        QMutexLocker lock(&m_mutex);
        // Comparing the stored id refuses the index of a failed script.
        const bool knownScript = scriptId >= 0 && scriptId < m_scripts.size() && m_scripts.at(scriptId).id == scriptId;
        if (knownScript) {
            for (const QString& library : m_scripts.at(scriptId).libraries) {
                body = m_libraries.value(library).value(function);
                if (body)
                    break;
            }
        }
        // The body receives its arguments through an unchecked cast to RecVar, so other types must
        // be refused here.
        const bool record = !args || args->isA() == RECORD_VAR;
        call.started = body && record && m_startRefusals == 0;
        // Only a call that could otherwise start uses up a refusal.
        if (body && record && m_startRefusals > 0)
            --m_startRefusals;
        m_calls.append(call);
    }
    // On this path the callback is left untouched and stays with the caller.
    if (!call.started)
        return 1;

    // From here on the callback is the interpreter's: deleted once it was completed,
    // or with the queued call when that is dropped or forgotten.
    std::shared_ptr<DoneCB> done(callback);
    std::shared_ptr<const Variable> arguments(call.arguments ? call.arguments : std::make_shared<RecVar>());
    SimState::instance().queueCall([done, arguments, body] {
        const std::unique_ptr<Variable> result(body(static_cast<const RecVar&>(*arguments)));
        if (done)
            done->execute(result.get());
    });
    return 0;
}

void SimCtrl::addLibrary(const QString& library)
{
    QMutexLocker lock(&m_mutex);
    // Creates an empty entry if there is none; functions already registered stay.
    m_libraries[library];
}

void SimCtrl::addFunction(const QString& library, const QString& function, const sim::CtrlFunction& body)
{
    QMutexLocker lock(&m_mutex);
    m_libraries[library].insert(function, body);
}

void SimCtrl::failCheckIns(int count)
{
    QMutexLocker lock(&m_mutex);
    m_checkInFailures = std::max(0, count);
}

void SimCtrl::refuseStarts(int count)
{
    QMutexLocker lock(&m_mutex);
    m_startRefusals = std::max(0, count);
}

QList<sim::CtrlScript> SimCtrl::scripts()
{
    QMutexLocker lock(&m_mutex);
    return m_scripts;
}

QList<sim::CtrlCall> SimCtrl::calls()
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void SimCtrl::reset()
{
    // Functions may hold objects of their own; they go after the lock is released.
    QMap<QString, QMap<QString, sim::CtrlFunction>> libraries;
    QMutexLocker lock(&m_mutex);
    libraries.swap(m_libraries);
    m_scripts.clear();
    m_calls.clear();
    m_checkInFailures = 0;
    m_startRefusals = 0;
}
