/*
 * Reads, checks, compares and writes one grouping rule. parse() and toJson() pass the same key
 * table to the base class, and validateAfterParsing() adds the demand for a property id. That id
 * is brought to its canonical form while it is read, so comparison and output work with that form.
 * The role is stored as a number but appears in JSON as a word, which parseGroupingRole() and
 * writeGroupingRole() translate in opposite directions.
 */
#include "AlarmsGroupRule.h"

#include "PropertyId.h"

namespace
{
// Reader and writer share these two words, so a role that was written can be read again.
const char* const displayRoleName = "display";
const char* const editRoleName = "edit";
}

AlarmsGroupRule::AlarmsGroupRule(const MsgLoggingProducer* producer)
    : JsonWriterParser(producer)
{
}

void AlarmsGroupRule::reset()
{
    // Clears the error text and flag too, so that a parsed-again rule never
    // reports an earlier failure.
    JsonWriterParser::reset();
    m_alarmPropId = QStringLiteral("");
    m_groupingRole = Qt::DisplayRole;
    m_textFormat = QStringLiteral("");
    m_sortAscending = true;
}

bool AlarmsGroupRule::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonValue(this, path, value, getAllJsonMethods());
}

// The id is empty by default, so an absent key fails here just as an empty value does. The result
// is taken from the error text, so a message set earlier also gives false.
bool AlarmsGroupRule::validateAfterParsing(const QStringList& path)
{
    if (m_alarmPropId.isEmpty())
    {
        m_errorText = QString("missing/empty alarmPropId for %1").arg(jsonHierarchyToString(path));
        m_error = true;
    }
    return m_errorText.isEmpty();
}

QJsonValue AlarmsGroupRule::toJson(const QStringList& path)
{
    QJsonValue result;
    if (!writeToJsonValue(this, path, result, getAllJsonMethods()))
    {
        return QJsonValue();
    }
    return result;
}

QMap<QString, AlarmsGroupRule::Methods> AlarmsGroupRule::getAllJsonMethods()
{
    QMap<QString, Methods> methods;
    methods.insert("alarmPropId", Methods(&AlarmsGroupRule::parseAlarmPropId, &AlarmsGroupRule::writeAlarmPropId));
    methods.insert("groupingRole",
                   Methods(&AlarmsGroupRule::parseGroupingRole, &AlarmsGroupRule::writeGroupingRole));
    methods.insert("sortAscending",
                   Methods(&AlarmsGroupRule::parseSortAscending, &AlarmsGroupRule::writeSortAscending));
    methods.insert("textFormat", Methods(&AlarmsGroupRule::parseTextFormat, &AlarmsGroupRule::writeTextFormat));
    return methods;
}

// Only the settings count; the error state kept in the base class does not make two rules differ.
bool AlarmsGroupRule::operator==(const AlarmsGroupRule& other) const
{
    return m_alarmPropId == other.m_alarmPropId && m_groupingRole == other.m_groupingRole
        && m_textFormat == other.m_textFormat && m_sortAscending == other.m_sortAscending;
}

bool AlarmsGroupRule::parseAlarmPropId(const QStringList& path, const QJsonValue& value)
{
    const bool parsed = jsonValueToNative(path, value, m_alarmPropId);
    // Converting at this point lets operator== compare ids as plain strings: two spellings with
    // the same canonical form give equal rules.
    m_alarmPropId = PropertyId::canonical(m_alarmPropId);
    return parsed;
}

bool AlarmsGroupRule::writeAlarmPropId(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_alarmPropId);
    return true;
}

bool AlarmsGroupRule::parseGroupingRole(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name))
    {
        return false;
    }
    // The comparison is case-sensitive: "edit" selects Qt::EditRole, while "Edit" ends in the
    // error branch.
    if (name == QLatin1String(displayRoleName))
    {
        m_groupingRole = Qt::DisplayRole;
    }
    else if (name == QLatin1String(editRoleName))
    {
        m_groupingRole = Qt::EditRole;
    }
    else
    {
        // Passing both strings in one arg() call replaces them in a single pass, so a name that
        // itself contains %2 is shown unchanged.
        m_errorText = QString("unexpected value '%1' for %2").arg(name, jsonHierarchyToString(path));
        return false;
    }
    return true;
}

bool AlarmsGroupRule::writeGroupingRole(const QStringList& path, const QString& key, QJsonObject& object)
{
    switch (m_groupingRole)
    {
    case Qt::DisplayRole:
        object.insert(key, QLatin1String(displayRoleName));
        return true;
    case Qt::EditRole:
        object.insert(key, QLatin1String(editRoleName));
        return true;
    // The parser and reset() store just the two roles above. This branch catches a role that was
    // added there without a word to write for it.
    default:
        m_errorText = QString("unexpected role for grouping %1 when writing %2")
                          .arg(QString::number(m_groupingRole), jsonHierarchyToString(path));
        return false;
    }
}

bool AlarmsGroupRule::parseSortAscending(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_sortAscending);
}

bool AlarmsGroupRule::writeSortAscending(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_sortAscending);
    return true;
}

bool AlarmsGroupRule::parseTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_textFormat);
}

bool AlarmsGroupRule::writeTextFormat(const QStringList&, const QString& key, QJsonObject& object)
{
    object.insert(key, m_textFormat);
    return true;
}
