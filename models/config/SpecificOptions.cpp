/*
 * Reads a JSON object whose keys are not known in advance into a map of variants. parse() walks
 * the top-level keys and hands each value to parseValue(), which calls parseObject() and
 * parseArray() for nested values, and these call it back for their elements. getOption() then
 * looks up top-level names only.
 */
#include "SpecificOptions.h"

SpecificOptions::SpecificOptions(MsgLoggingProducer const* producer)
    : JsonParser(producer)
{
}

void SpecificOptions::reset()
{
    JsonParser::reset();
    m_options.clear();
}

bool SpecificOptions::parse(const QStringList& path, const QJsonValue& value)
{
    QJsonObject object;
    if (!jsonValueToObject(path, value, object))
    {
        return false;
    }
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
    {
        const QJsonValue::Type type = it.value().type();
        // A null top-level value is refused here, which leaves an invalid variant from getOption()
        // as the sign of a missing option. Options read before the refused one stay in the map.
        if (type != QJsonValue::String && type != QJsonValue::Bool && type != QJsonValue::Double
            && type != QJsonValue::Array && type != QJsonValue::Object)
        {
            m_errorText = QString("%1: unexpected value type %2")
                              .arg(jsonHierarchyToString(path), QString::number(static_cast<int>(type)));
            break;
        }
        m_options.insert(it.key(), parseValue(QStringList(path) << it.key(), it.value()));
    }
    return m_errorText.isEmpty();
}

QVariant SpecificOptions::parseValue(const QStringList& path, const QJsonValue& value)
{
    // JSON numbers become doubles, so 5 is held as 5.0. A null inside an array or object reaches
    // the default branch and becomes an invalid variant instead of an error.
    switch (value.type())
    {
    case QJsonValue::Bool:
        return QVariant(value.toBool());
    case QJsonValue::Double:
        return QVariant(value.toDouble());
    case QJsonValue::String:
        return QVariant(value.toString());
    case QJsonValue::Array:
        return QVariant(parseArray(path, value.toArray()));
    case QJsonValue::Object:
        return QVariant(parseObject(path, value.toObject()));
    default:
        return QVariant();
    }
}

QMap<QString, QVariant> SpecificOptions::parseObject(const QStringList& path, const QJsonObject& object)
{
    QMap<QString, QVariant> result;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
    {
        result.insert(it.key(), parseValue(QStringList(path) << it.key(), it.value()));
    }
    return result;
}

QList<QVariant> SpecificOptions::parseArray(const QStringList& path, const QJsonArray& array)
{
    QList<QVariant> result;
    for (int i = 0; i < array.size(); ++i)
    {
        result.append(parseValue(QStringList(path) << QString("[%1]").arg(i), array.at(i)));
    }
    return result;
}

QVariant SpecificOptions::getOption(const QString& name) const
{
    return m_options.value(name);
}

bool SpecificOptions::operator==(const SpecificOptions& other) const
{
    return m_options == other.m_options;
}
