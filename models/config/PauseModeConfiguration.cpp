/*
 * Reads and writes the colour and duration of the pause mode through one table of JSON keys, each
 * with a parser and a writer. The parsers store a value first and judge it afterwards, so after a
 * failed read the fields may hold the refused value; callers must go by the result of parse.
 */
#include "PauseModeConfiguration.h"

PauseModeConfiguration::PauseModeConfiguration(const MsgLoggingProducer* producer)
    : JsonWriterParser(producer)
{
}

PauseModeConfiguration::PauseModeConfiguration(const MsgLoggingProducer* producer, const QString& color,
                                               const int& duration)
    : JsonWriterParser(producer)
    , m_color(color)
    , m_duration(duration)
{
}

void PauseModeConfiguration::reset()
{
    JsonWriterParser::reset();
    m_color = QString();
    m_duration = 0;
}

bool PauseModeConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonValue(this, path, value, getAllJsonMethods());
}

// Neither writer checks its value or fails, so an empty colour or a zero duration is written as it
// stands.
QJsonValue PauseModeConfiguration::toJson(const QStringList& path)
{
    QJsonValue result;
    if (!writeToJsonValue(this, path, result, getAllJsonMethods()))
    {
        return QJsonValue();
    }
    return result;
}

QMap<QString, PauseModeConfiguration::Methods> PauseModeConfiguration::getAllJsonMethods()
{
    QMap<QString, Methods> methods;
    methods.insert("color", Methods(&PauseModeConfiguration::parseColor, &PauseModeConfiguration::writeColor));
    methods.insert("duration",
                   Methods(&PauseModeConfiguration::parseDuration, &PauseModeConfiguration::writeDuration));
    return methods;
}

bool PauseModeConfiguration::parseColor(const QStringList& path, const QJsonValue& value)
{
    if (!jsonValueToNative(path, value, m_color))
    {
        return false;
    }
    // Returns false without setting an error text, unlike a value that cannot be converted.
    return !m_color.isEmpty();
}

bool PauseModeConfiguration::writeColor(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_color);
    return true;
}

bool PauseModeConfiguration::parseDuration(const QStringList& path, const QJsonValue& value)
{
    if (!value.isDouble())
    {
        m_errorText = QString("The value of %1 is not a number.").arg(jsonHierarchyToString(path));
        return false;
    }
    // A number that is not whole yields the default: 2.5 becomes 0 and fails the test below, while
    // -5 is stored as -5 and fails too. Only whole numbers from 1 up pass.
    m_duration = value.toInt(0);
    return m_duration > 0;
}

bool PauseModeConfiguration::writeDuration(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_duration);
    return true;
}
