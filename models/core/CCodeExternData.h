#ifndef CCODEEXTERNDATA_H
#define CCODEEXTERNDATA_H

#include "Controller.h"
#include "ExternData.h"

#include <QString>

// The origin of a CTRL script that the system generates itself: it has no file, so
// the interpreter is told two fixed texts chosen by the script's owner.
class CCodeExternData : public ExternData
{
public:
    CCodeExternData(const QString& fileName, const QString& location);
    ~CCodeExternData() override;

    int isA() const override;
    CharString getLocation(CtrlThread* thread) const override;
    CharString getFilename(int index) const override;

    // The one-line script with which an owner loads its CTRL library: #uses followed
    // by a blank and the library name in double quotes. False, leaving script empty,
    // for a name that could change what the script does: one holding a double quote,
    // a backslash or a control character.
    static bool buildUsesScript(const QString& library, QString& script);
    // Checks the script in with the CTRL interpreter under this identity, which must
    // live as long as the script stays loaded. The script's id, negative on failure.
    ScriptId checkIn(const QString& script);

    // A configured name as it can be logged: control characters written as \uXXXX.
    static QString printableName(const QString& name);

private:
    QString m_fileName;
    QString m_location;
};

#endif // CCODEEXTERNDATA_H
