#ifndef CCODEEXTERNDATA_H
#define CCODEEXTERNDATA_H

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

private:
    QString m_fileName;
    QString m_location;
};

#endif // CCODEEXTERNDATA_H
