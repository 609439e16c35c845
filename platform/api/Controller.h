#ifndef CONTROLLER_H
#define CONTROLLER_H

#include "CharString.h"

class DoneCB;
class DynVar;
class ExternData;
class Variable;

// The identifier of a script checked in with the CTRL interpreter.
typedef int ScriptId;

// The CTRL interpreter of this process. Script texts and function names are
// Latin-1 texts.
class Controller
{
public:
    // The interpreter instance.
    static Controller* thisPtr;

    // Checks in a script: a text of "#uses \"<library>\"" lines loads those CTRL
    // libraries. Returns the script's identifier (0 or more) under which its
    // functions can be started, a negative number when the script cannot be
    // loaded. externData tells where the script comes from; the caller keeps it.
    ScriptId checkIn(const CharString& script, const DynVar& scriptArguments, ExternData* externData,
                     const Variable* variable, bool flag1, bool flag2, bool flag3);

    // Starts a function of a checked-in script with the argument record args (the
    // caller keeps it). Returns 1 when the call cannot be started: the caller keeps
    // callback. Otherwise the call runs, the interpreter takes over callback and
    // completes it later, on the GUI thread, with the function's return value.
    int startFunc(ScriptId scriptId, const CharString& funcName, const Variable* args, DoneCB* callback) const;
};

#endif // CONTROLLER_H
