/*
 * Reads a library name and a function name from JSON and accepts them only if both are given or
 * both are empty. parse() lets the handlers store the two names first and checks the pair
 * afterwards, because a single handler cannot tell whether the other name is still to come.
 */
#include "CtrlFunctionSpec.h"

#include <QMap>

CtrlFunctionSpec::CtrlFunctionSpec(MsgLoggingProducer const* producer)
    : JsonParser(producer)
{
}

void CtrlFunctionSpec::reset()
{
    JsonParser::reset();
    m_ctrlLib.clear();
    m_ctrlFunc.clear();
}

bool CtrlFunctionSpec::parse(QStringList const& path, QJsonValue const& value)
{
    typedef bool (CtrlFunctionSpec::*Parser)(QStringList const&, QJsonValue const&);
    static const QMap<QString, Parser> valueParsers {
        { "ctrlLib", &CtrlFunctionSpec::parseCtrlLib },
        { "ctrlFunc", &CtrlFunctionSpec::parseCtrlFunc },
    };
    if (!parseJsonValue(this, path, value, valueParsers))
    {
        m_valid = false;
        return false;
    }
    m_valid = true;
    // Example: a ctrlLib without a ctrlFunc fails here. With both names empty neither branch
    // applies, and the specification stays valid.
    if (m_ctrlFunc.isEmpty() && !m_ctrlLib.isEmpty())
    {
        m_valid = false;
        m_errorText = QString("empty ctrlFunc for non-empty ctrlLib at %1").arg(jsonHierarchyToString(path));
    }
    else if (m_ctrlLib.isEmpty() && !m_ctrlFunc.isEmpty())
    {
        m_valid = false;
        m_errorText = QString("empty ctrlLib for non-empty ctrlFunc at %1").arg(jsonHierarchyToString(path));
    }
    return m_valid;
}

bool CtrlFunctionSpec::parseCtrlLib(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToNative(path, value, m_ctrlLib);
}

bool CtrlFunctionSpec::parseCtrlFunc(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToNative(path, value, m_ctrlFunc);
}
