/*
 * Turns single values into JSON for configured classes: a format version, a date, or a variant
 * tagged with its type name.
 */
#include "JsonWriterParser.h"

JsonWriterParser::JsonWriterParser(const MsgLoggingProducer* parent)
    : JsonParser(parent)
{
}

JsonWriterParser::~JsonWriterParser() = default;

// The bool result fits the writer signature used by writeToJsonValue, where false stops the whole
// object; this writer has no failing case.
bool JsonWriterParser::writeVersion(const QStringList& path, const QString& key, QJsonObject& target)
{
    target.insert(key, static_cast<int>(m_formatVersion));
    return true;
}

QJsonValue JsonWriterParser::nativeToJson(const QStringList& path, const QDateTime& value)
{
    // An invalid date and time is written as an empty text.
    return QJsonValue(value.isValid() ? value.toString(DateTimeFormat) : QString(QLatin1String("")));
}

// The result is an object with one member, keyed by Qt's type name so that the type is kept:
// QVariant(5) becomes {"int": 5}.
QJsonValue JsonWriterParser::nativeToJson(const QStringList& path, const QVariant& value)
{
    switch (value.type())
    {
    case QVariant::Bool:
        return QJsonObject{{QString::fromLatin1(value.typeName()), value.toBool()}};
    case QVariant::Int:
        return QJsonObject{{QString::fromLatin1(value.typeName()), value.toInt()}};
    case QVariant::Double:
        return QJsonObject{{QString::fromLatin1(value.typeName()), value.toDouble()}};
    case QVariant::String:
        return QJsonObject{{QString::fromLatin1(value.typeName()), value.toString()}};
    default:
        m_errorText = QStringLiteral("writing to json value of QVariant's type %1 is not supoported, error at %2")
                          .arg(QString::fromLatin1(value.typeName()), jsonHierarchyToString(path));
        return QJsonValue();
    }
}
