#ifndef SIMCTRL_H
#define SIMCTRL_H

#include "Controller.h"
#include "Sim.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

class DoneCB;
class ExternData;
class Variable;

// The simulated CTRL interpreter behind Controller: the libraries with the C++
// functions that stand for their CTRL functions, the checked-in scripts, a record
// of every call and the faults asked for by tests. Its state is guarded by its own
// mutex, which is never held while a function or a callback runs.
class SimCtrl
{
public:
    static SimCtrl& instance();

    ScriptId checkIn(const QString& script, const ExternData* externData);
    int startFunc(ScriptId scriptId, const QString& function, const Variable* args, DoneCB* callback);

    void addLibrary(const QString& library);
    void addFunction(const QString& library, const QString& function, const sim::CtrlFunction& body);
    void failCheckIns(int count);
    void refuseStarts(int count);
    QList<sim::CtrlScript> scripts();
    QList<sim::CtrlCall> calls();
    void reset();

private:
    SimCtrl() = default;

    // The libraries a script text loads; false when a line is not of the form
    // #uses "<library>" with a known library, or the text loads nothing.
    bool parseScript(const QString& script, QStringList& libraries) const;

    QMutex m_mutex;
    // Functions by library name, then by function name.
    QMap<QString, QMap<QString, sim::CtrlFunction>> m_libraries;
    QList<sim::CtrlScript> m_scripts;
    QList<sim::CtrlCall> m_calls;
    int m_checkInFailures = 0;
    int m_startRefusals = 0;
};

#endif // SIMCTRL_H
