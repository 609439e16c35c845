/*
 * Forwards interpreter calls to the shared SimCtrl instance, decoding script texts and function
 * names from Latin-1. Of its arguments, checkIn uses only the script and externData.
 */
#include "Controller.h"

#include "SimCtrl.h"

namespace {
Controller interpreter;
}

// Points to a static object, so it must not be deleted.
Controller* Controller::thisPtr = &interpreter;

ScriptId Controller::checkIn(const CharString& script, const DynVar&, ExternData* externData, const Variable*, bool,
                             bool, bool)
{
    return SimCtrl::instance().checkIn(QString::fromLatin1(script.c_str()), externData);
}

int Controller::startFunc(ScriptId scriptId, const CharString& funcName, const Variable* args,
                          DoneCB* callback) const
{
    return SimCtrl::instance().startFunc(scriptId, QString::fromLatin1(funcName.c_str()), args, callback);
}
