/*
 * Reads and writes one user column setting as a JSON object. parse() and toJson() both hand the
 * base class the table from getAllJsonMethods(), in which each key has a parser and a writer, so
 * the two directions use the same keys. The parsers store into the members and return false for
 * input they reject; the writers insert the member's value under the key they are given.
 */
#include "AlarmViewColumn.h"

AlarmViewColumn::AlarmViewColumn(const MsgLoggingProducer* producer)
    : JsonWriterParser(producer)
{
}

AlarmViewColumn::AlarmViewColumn(const MsgLoggingProducer* producer, const QString& title, int width,
                                 Constants::ColumnVisibility visibility)
    : JsonWriterParser(producer)
    , m_title(title)
    , m_width(width)
    , m_visibility(visibility)
{
}

void AlarmViewColumn::reset()
{
    JsonWriterParser::reset();
    m_title = QString();
    m_width = 0;
    m_visibility = Constants::VisibleAlways;
}

bool AlarmViewColumn::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonValue(this, path, value, getAllJsonMethods());
}

QJsonValue AlarmViewColumn::toJson(const QStringList& path)
{
    QJsonValue result;
    if (!writeToJsonValue(this, path, result, getAllJsonMethods()))
    {
        // Whatever was written before the failure is dropped, and the caller gets a JSON null.
        return QJsonValue();
    }
    return result;
}

QMap<QString, AlarmViewColumn::Methods> AlarmViewColumn::getAllJsonMethods()
{
    QMap<QString, Methods> methods;
    methods.insert("columnTitle", Methods(&AlarmViewColumn::parseTitle, &AlarmViewColumn::writeTitle));
    methods.insert("width", Methods(&AlarmViewColumn::parseWidth, &AlarmViewColumn::writeWidth));
    methods.insert("visible", Methods(&AlarmViewColumn::parseVisibility, &AlarmViewColumn::writeVisibility));
    return methods;
}

bool AlarmViewColumn::parseTitle(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_title);
}

bool AlarmViewColumn::writeTitle(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_title);
    return true;
}

bool AlarmViewColumn::parseWidth(const QStringList& path, const QJsonValue& value)
{
    // toInt() would turn text into its default 0 without notice, so the type is checked first.
    if (!value.isDouble())
    {
        m_errorText = QString("The value of %1 is not a number.").arg(jsonHierarchyToString(path));
        return false;
    }
    // A fraction is not a whole number for toInt(), so 2.5 becomes 0 while 80.0 becomes 80. A
    // width of 0 is accepted.
    m_width = value.toInt(0);
    if (m_width < 0)
    {
        m_errorText = QString("negative width for %1").arg(jsonHierarchyToString(path));
        return false;
    }
    return true;
}

bool AlarmViewColumn::writeWidth(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_width);
    return true;
}

bool AlarmViewColumn::parseVisibility(const QStringList& path, const QJsonValue& value)
{
    // A boolean is a short form: true gives VisibleAlways and false gives VisibleNever. The other
    // visibilities can be given by name only.
    if (value.isBool())
    {
        m_visibility = value.toBool() ? Constants::VisibleAlways : Constants::VisibleNever;
        return true;
    }
    QString name;
    if (!jsonValueToNative(path, value, name))
    {
        return false;
    }
    const QMap<QString, Constants::ColumnVisibility>& rules = Constants::getColumnVisibilityNameRules();
    auto it = rules.constFind(name);
    if (it == rules.constEnd())
    {
        m_errorText = QString("unexpected visibility value %1 for %2").arg(name, jsonHierarchyToString(path));
        return false;
    }
    m_visibility = it.value();
    return true;
}

bool AlarmViewColumn::writeVisibility(const QStringList&, const QString& key, QJsonObject& object)
{
    // The name is written even if a boolean was read, so a short form does not survive a round
    // trip.
    object.insert(key, Constants::getColumnVisibilityName(m_visibility));
    return true;
}
