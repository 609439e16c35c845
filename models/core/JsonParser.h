#ifndef JSONPARSER_H
#define JSONPARSER_H

#include "MsgLoggingProducer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QVariant>

// Base of every class that is configured from JSON text.
//
// A configured class keeps a table from each allowed key to a member parser
// and lets parseJsonValue() visit the keys of a JSON object: keys listed in
// m_orderedKeys first, then all others in ascending key order. The first
// failing key ends the parse; validateAfterParsing() checks the whole at the
// end. Every failure leaves one error text naming the failing place by its
// key path.
class JsonParser : public MsgLoggingProducer
{
public:
    // The text form of dates and times in JSON: local time, millisecond precision.
    static const QString DateTimeFormat;

    explicit JsonParser(const MsgLoggingProducer* parent);
    JsonParser(const JsonParser& other) = default;
    JsonParser& operator=(const JsonParser& other) = default;
    ~JsonParser() override;

    // Back to the state before parsing: valid, no error text, no error flag.
    virtual void reset();
    // Called after the ordered keys were parsed.
    virtual bool orderedJsonKeysReady(const QStringList& path);
    virtual bool jsonValueToArray(const QStringList& path, const QJsonValue& value, QJsonArray& out);
    // The check of the whole object after all keys were parsed.
    virtual bool validateAfterParsing(const QStringList& path);

    // The key path joined with "."; an empty path gives an empty text.
    static QString jsonHierarchyToString(const QStringList& path);

    bool jsonValueToObject(const QStringList& path, const QJsonValue& value, QJsonObject& out);
    // A JSON text (read as UTF-8) whose root must be an object. On failure the error
    // text is the JSON parser's message, or notObjectError for another root.
    bool jsonTextToObject(const QString& text, const QString& notObjectError, QJsonObject& out);

    // Takes over the child's error text and error flag; always returns false,
    // so that a member parser can return its result directly.
    bool propagateChildErrors(const JsonParser& child);

    // The parser of a "Version" key: any number is accepted and stored.
    bool parseVersion(const QStringList& path, const QJsonValue& value);

    // Typed value readers; each returns false with the error text set when the
    // value does not have the expected form.
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, QString& out);
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, QDateTime& out);
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, QVariant& out);
    bool jsonValueToNative(const QStringList& path, const QJsonValue& value, QList<QRegExp>& out);

    bool setWrongVariantTypeError(const QStringList& path, const QString& typeName);

    // Parses a JSON object into object (which is this parser itself) with the
    // parsers of its key table.
    template <class T, class P>
    bool parseJsonValue(T* object, const QStringList& path, const QJsonValue& value,
                        const QMap<QString, P>& valueParsers);

    // Parses those keys of m_orderedKeys that jsonObject holds, in list order.
    template <class T, class P>
    bool parseValuesOfOrderedKeys(T* object, const QStringList& path, const QJsonObject& jsonObject,
                                  const QMap<QString, P>& valueParsers);

    const QString& getErrorText() const { return m_errorText; }
    bool isValid() const { return m_valid; }
    bool isError() const { return m_error; }

protected:
    // The place named in the texts of unknown keys: the joined path, or "<root>" when it is empty.
    static QString jsonPlaceToString(const QStringList& path);
    // Reads a JSON boolean into out; any other value sets the error text
    // "The value of <path> is not a boolean." and leaves out unchanged.
    bool jsonValueToBool(const QStringList& path, const QJsonValue& value, bool& out);

    // Format version written under a "Version" key by the classes that have one.
    quint16 m_formatVersion = 0;
    // Format version read from a "Version" key; stored, never compared.
    quint16 m_parsedFormatVersion = 0;
    // Keys parsed before all others, in list order.
    QStringList m_orderedKeys;
    // The description of the last failure.
    QString m_errorText;
    // The overall result of the class's last parse.
    bool m_valid = true;
    // Set when a value had the right form but unacceptable content.
    bool m_error = false;

private:
    template <class T, class P>
    bool parseKeyValue(T* object, const QStringList& path, const QString& key, const QJsonValue& value,
                       const QMap<QString, P>& valueParsers);
};

template <class T, class P>
bool JsonParser::parseJsonValue(T* object, const QStringList& path, const QJsonValue& value,
                                const QMap<QString, P>& valueParsers)
{
    // Start from the defaults, so that a failed parse leaves no remains of an earlier one.
    reset();

    QJsonObject jsonObject;
    if (!jsonValueToObject(path, value, jsonObject))
        return false;

    if (!parseValuesOfOrderedKeys(object, path, jsonObject, valueParsers))
        return false;

    for (auto it = jsonObject.constBegin(); it != jsonObject.constEnd(); ++it)
    {
        if (m_orderedKeys.contains(it.key()))
            continue;
        if (!parseKeyValue(object, path, it.key(), it.value(), valueParsers))
            return false;
    }
    return validateAfterParsing(path);
}

template <class T, class P>
bool JsonParser::parseValuesOfOrderedKeys(T* object, const QStringList& path, const QJsonObject& jsonObject,
                                          const QMap<QString, P>& valueParsers)
{
    if (m_orderedKeys.isEmpty())
        return true;

    for (const QString& key : qAsConst(m_orderedKeys))
    {
        const auto found = jsonObject.constFind(key);
        if (found == jsonObject.constEnd())
            continue;
        if (!parseKeyValue(object, path, key, found.value(), valueParsers))
            return false;
    }
    return orderedJsonKeysReady(path);
}

template <class T, class P>
bool JsonParser::parseKeyValue(T* object, const QStringList& path, const QString& key, const QJsonValue& value,
                               const QMap<QString, P>& valueParsers)
{
    const auto entry = valueParsers.constFind(key);
    if (entry == valueParsers.constEnd())
    {
        m_errorText = QStringLiteral("Unexpected key %1 in %2. No parser found for such value.")
                          .arg(key, jsonPlaceToString(path));
        return false;
    }
    const P parser = entry.value();
    if (parser == nullptr)
        return false;
    return (object->*parser)(QStringList(path) << key, value);
}

#endif // JSONPARSER_H
