#ifndef JSONWRITERPARSER_H
#define JSONWRITERPARSER_H

#include "JsonParser.h"
#include "MsgLoggingMessage.h"

#include <QPair>

// Base of the configured classes that can also write themselves back to JSON.
// Their key table maps each key to a parser and a writer.
class JsonWriterParser : public JsonParser
{
public:
    // The parser (first) and the writer (second) of one key; either may be null.
    template <typename ValueParser, typename ValueWriter>
    struct ProcessingMethods : public QPair<ValueParser, ValueWriter>
    {
        ProcessingMethods()
            : QPair<ValueParser, ValueWriter>(nullptr, nullptr)
        {
        }
        ProcessingMethods(ValueParser valueParser, ValueWriter valueWriter)
            : QPair<ValueParser, ValueWriter>(valueParser, valueWriter)
        {
        }
        ProcessingMethods(const QPair<ValueParser, ValueWriter>& methods)
            : QPair<ValueParser, ValueWriter>(methods)
        {
        }
    };

    explicit JsonWriterParser(const MsgLoggingProducer* parent);
    JsonWriterParser(const JsonWriterParser& other) = default;
    JsonWriterParser& operator=(const JsonWriterParser& other) = default;
    ~JsonWriterParser() override;

    // Writes the object as a JSON value; JSON null when writing failed, with
    // the reason in the error text.
    virtual QJsonValue toJson(const QStringList& path) = 0;

    // The writer of a "Version" key: the class's own format version.
    bool writeVersion(const QStringList& path, const QString& key, QJsonObject& target);

    // Typed value writers.
    QJsonValue nativeToJson(const QStringList& path, const QDateTime& value);
    QJsonValue nativeToJson(const QStringList& path, const QVariant& value);

    // Parses a JSON object into object (which is this parser itself) with the
    // parsers of its key table, in ascending key order.
    template <class WriterClass, typename ValueParser, typename ValueWriter>
    bool parseJsonValue(WriterClass* object, const QStringList& path, const QJsonValue& value,
                        const QMap<QString, ProcessingMethods<ValueParser, ValueWriter>>& methods);

    // Writes every key of the table that has a writer into one JSON object;
    // out changes only on success.
    template <class WriterClass, typename ValueParser, typename ValueWriter>
    bool writeToJsonValue(WriterClass* object, const QStringList& path, QJsonValue& out,
                          const QMap<QString, ProcessingMethods<ValueParser, ValueWriter>>& methods);
};

template <class WriterClass, typename ValueParser, typename ValueWriter>
bool JsonWriterParser::parseJsonValue(WriterClass* object, const QStringList& path, const QJsonValue& value,
                                      const QMap<QString, ProcessingMethods<ValueParser, ValueWriter>>& methods)
{
    // Start from the defaults, so that a failed parse leaves no remains of an earlier one.
    reset();

    QJsonObject jsonObject;
    if (!jsonValueToObject(path, value, jsonObject))
        return false;

    for (auto it = jsonObject.constBegin(); it != jsonObject.constEnd(); ++it)
    {
        const auto entry = methods.constFind(it.key());
        if (entry == methods.constEnd())
        {
            m_errorText = QStringLiteral("Unexpected key %1 in %2, no writer/parser for such value found")
                              .arg(it.key(), jsonPlaceToString(path));
            return false;
        }
        const ValueParser parser = entry.value().first;
        if (parser == nullptr)
        {
            m_errorText = QStringLiteral("NULL parser for key %1 in %2").arg(it.key(), jsonPlaceToString(path));
            return false;
        }
        if (!(object->*parser)(QStringList(path) << it.key(), it.value()))
            return false;
    }
    return validateAfterParsing(path);
}

template <class WriterClass, typename ValueParser, typename ValueWriter>
bool JsonWriterParser::writeToJsonValue(WriterClass* object, const QStringList& path, QJsonValue& out,
                                        const QMap<QString, ProcessingMethods<ValueParser, ValueWriter>>& methods)
{
    QJsonObject jsonObject;
    for (auto it = methods.constBegin(); it != methods.constEnd(); ++it)
    {
        const ValueWriter writer = it.value().second;
        if (writer == nullptr)
        {
            MSG_LOG(this, MsgLoggerEnums::Warning)
                << "no JSON writer for key " << it.key() << " in " << jsonHierarchyToString(path);
            continue;
        }
        if (!(object->*writer)(QStringList(path) << it.key(), it.key(), jsonObject))
            return false;
    }
    out = jsonObject;
    return true;
}

#endif // JSONWRITERPARSER_H
