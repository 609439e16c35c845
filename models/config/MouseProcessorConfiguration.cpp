/*
 * Reads where mouse events of the alarm table go: a flag and the library and function names of a
 * CTRL handler. parse looks up each key in a table of member functions, and each of these converts
 * one value straight into its field.
 */
#include "MouseProcessorConfiguration.h"

#include <QMap>

MouseProcessorConfiguration::MouseProcessorConfiguration(MsgLoggingProducer const* producer)
    : JsonParser(producer)
{
}

void MouseProcessorConfiguration::reset()
{
    m_errorText.clear();
    // An object that has been reset counts as valid although nothing has been read; parse then
    // overwrites the flag with its result.
    m_valid = true;
    m_processByEwo = false;
    m_ctrlLib.clear();
    m_ctrlFunc.clear();
}

bool MouseProcessorConfiguration::parse(QStringList const& path, QJsonValue const& value)
{
    typedef bool (MouseProcessorConfiguration::*Parser)(QStringList const&, QJsonValue const&);
    // Built once, on the first call, and shared by all objects; the entries are member pointers
    // and are called on the object being parsed.
    static const QMap<QString, Parser> valueParsers {
        { "processByEwo", &MouseProcessorConfiguration::parseProcessByEwo },
        { "ctrlLib", &MouseProcessorConfiguration::parseCtrlLib },
        { "ctrlFunc", &MouseProcessorConfiguration::parseCtrlFunc },
    };
    m_valid = parseJsonValue(this, path, value, valueParsers);
    return m_valid;
}

bool MouseProcessorConfiguration::parseProcessByEwo(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToBool(path, value, m_processByEwo);
}

bool MouseProcessorConfiguration::parseCtrlLib(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToNative(path, value, m_ctrlLib);
}

bool MouseProcessorConfiguration::parseCtrlFunc(QStringList const& path, QJsonValue const& value)
{
    return jsonValueToNative(path, value, m_ctrlFunc);
}
