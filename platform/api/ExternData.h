#ifndef EXTERNDATA_H
#define EXTERNDATA_H

#include "CharString.h"

class CtrlThread;
class Variable;

// What the CTRL interpreter asks about the origin of a script checked in with it.
class ExternData
{
public:
    ExternData() = default;
    virtual ~ExternData() = default;

    virtual int isA() const { return 0; }
    virtual CharString getLocation(CtrlThread* thread) const;
    virtual CharString getFilename(int index) const;
    virtual CharString getLocationXml(CtrlThread* thread) const;
    virtual int getScopeId() const { return 0; }
    virtual const Variable* getThisVariable(CtrlThread* thread) const { return nullptr; }
    virtual void appendProperty(const CharString& name, const CharString& value) {}
    virtual bool isScriptEncrypted() const { return false; }
};

#endif // EXTERNDATA_H
