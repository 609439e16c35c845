/*
 * Reads and writes one sort key, a column title with a direction, through a table that pairs each
 * JSON key with a parser and a writer. The title is taken as text and is not checked against
 * existing columns here.
 */
#include "SortingColumn.h"

#include "AlarmsModelColumn.h"

SortingColumn::SortingColumn(const MsgLoggingProducer* producer)
    : JsonWriterParser(producer)
{
}

SortingColumn::SortingColumn(const MsgLoggingProducer* producer, const QString& title, bool ascending)
    : JsonWriterParser(producer)
    , m_title(title)
    , m_ascending(ascending)
{
}

void SortingColumn::reset()
{
    JsonWriterParser::reset();
    m_title = QString();
    // Ascending is the default in a new object as well, so the direction changes only when a value
    // is read or passed in.
    m_ascending = true;
}

bool SortingColumn::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonValue(this, path, value, getAllJsonMethods());
}

QJsonValue SortingColumn::toJson(const QStringList& path)
{
    QJsonValue result;
    if (!writeToJsonValue(this, path, result, getAllJsonMethods()))
    {
        return QJsonValue();
    }
    return result;
}

// Returns a fresh map on each call. Renaming a key here changes reading and writing together, and
// settings stored under the old key no longer match.
QMap<QString, SortingColumn::Methods> SortingColumn::getAllJsonMethods()
{
    QMap<QString, Methods> methods;
    methods.insert("columnTitle", Methods(&SortingColumn::parseTitle, &SortingColumn::writeTitle));
    methods.insert("sortAscending", Methods(&SortingColumn::parseAscending, &SortingColumn::writeAscending));
    return methods;
}

bool SortingColumn::parseTitle(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_title);
}

bool SortingColumn::writeTitle(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_title);
    return true;
}

// Converts into the field directly; the path serves to name the place in the JSON.
bool SortingColumn::parseAscending(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_ascending);
}

bool SortingColumn::writeAscending(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_ascending);
    return true;
}
