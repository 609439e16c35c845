/*
 * Gives a generated CTRL script an origin and hands it to the interpreter. An owner first gets the
 * text from buildUsesScript() and, if that succeeds, passes it to checkIn(), which registers it
 * under this object.
 */
#include "CCodeExternData.h"

#include "CharString.h"
#include "DynVar.h"

CCodeExternData::CCodeExternData(const QString& fileName, const QString& location)
    : m_fileName(fileName), m_location(location)
{
}

CCodeExternData::~CCodeExternData() = default;

int CCodeExternData::isA() const
{
    return 1001;
}

CharString CCodeExternData::getLocation(CtrlThread*) const
{
    return CharString(m_location.toLatin1().constData());
}

CharString CCodeExternData::getFilename(int) const
{
    return CharString(m_fileName.toLatin1().constData());
}

bool CCodeExternData::buildUsesScript(const QString& library, QString& script)
{
    // Cleared before the test, so a refused name cannot leave an earlier script behind.
    script.clear();
    for (const QChar c : library) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    script = QStringLiteral("#uses \"%1\"").arg(library);
    return true;
}

ScriptId CCodeExternData::checkIn(const QString& script)
{
    Controller* ctrl = Controller::thisPtr;
    if (!ctrl)
        return -1;
    const DynVar noArguments;
    // The interpreter receives this object's own pointer, hence the lifetime rule for the owner.
    return ctrl->checkIn(CharString(script.toLatin1().constData()), noArguments, this, nullptr, false, false, false);
}

QString CCodeExternData::printableName(const QString& name)
{
    QString result;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}
