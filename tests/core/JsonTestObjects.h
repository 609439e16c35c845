/*
 * Provides two small configuration classes with which tests can drive the JSON reader and writer
 * base classes. Each class hands parseJsonValue() a table from key to member function; the
 * functions record their path in m_calls, convert the value and store it. TwoWayConfig adds
 * writers to its table and passes the "child" key on to a nested OneWayConfig, so errors can also
 * be followed across two objects. Public members and switches let a test look inside or force a
 * failure.
 */
#ifndef JSONTESTOBJECTS_H
#define JSONTESTOBJECTS_H

#include "JsonWriterParser.h"

// Small configured classes that exercise the JSON framework in the tests.

// A one-way class. Every parser call is recorded by its joined key path, the
// two hooks as "ready" and "validate", so the tests can check the order.
class OneWayConfig : public JsonParser
{
public:
    explicit OneWayConfig(const MsgLoggingProducer* parent, const QStringList& orderedKeys = QStringList())
        : JsonParser(parent)
    {
        m_orderedKeys = orderedKeys;
    }

    bool parse(const QStringList& path, const QJsonValue& value)
    {
        using Parser = bool (OneWayConfig::*)(const QStringList&, const QJsonValue&);
        // Built once and shared by all objects. QMap sorts capitals before small letters, so Beta
        // and Version come before alpha, which makes sorted and requested key order easy to tell
        // apart. The nullptr entry is a key that is listed but has no parser.
        static const QMap<QString, Parser> valueParsers = {
            {QStringLiteral("Beta"), &OneWayConfig::parseText},
            {QStringLiteral("alpha"), &OneWayConfig::parseText},
            {QStringLiteral("zeta"), &OneWayConfig::parseText},
            {QStringLiteral("failA"), &OneWayConfig::parseFailing},
            {QStringLiteral("failB"), &OneWayConfig::parseFailing},
            {QStringLiteral("nullEntry"), nullptr},
            {QStringLiteral("Version"), &OneWayConfig::parseVersion},
        };
        m_valid = parseJsonValue(this, path, value, valueParsers);
        return m_valid;
    }

    // The recorded calls and m_failReady are not touched, so a test's record and switch survive a
    // reset.
    void reset() override
    {
        JsonParser::reset();
        m_texts.clear();
    }

    // Recorded before the result is decided, so the call is visible even when a test makes the
    // hook fail through m_failReady.
    bool orderedJsonKeysReady(const QStringList& path) override
    {
        m_calls << QStringLiteral("ready");
        return !m_failReady;
    }

    bool validateAfterParsing(const QStringList& path) override
    {
        m_calls << QStringLiteral("validate");
        // Relies on parseText() having stored "alpha" already. If the key was absent, value()
        // gives an empty string and the check passes.
        if (m_texts.value(QStringLiteral("alpha")) == QLatin1String("bad"))
        {
            m_errorText = QStringLiteral("alpha must not be bad in ") + jsonHierarchyToString(path);
            m_error = true;
            return false;
        }
        return true;
    }

    // Records the call before converting, so a value of the wrong type appears in m_calls but not
    // in m_texts.
    bool parseText(const QStringList& path, const QJsonValue& value)
    {
        m_calls << jsonHierarchyToString(path);
        QString text;
        if (!jsonValueToNative(path, value, text))
            return false;
        m_texts.insert(path.last(), text);
        return true;
    }

    // Serves both failing keys; the path in the text tells which of them was reached. Unlike
    // validateAfterParsing() it leaves m_error alone.
    bool parseFailing(const QStringList& path, const QJsonValue& value)
    {
        m_calls << jsonHierarchyToString(path);
        m_errorText = QStringLiteral("failed at ") + jsonHierarchyToString(path);
        return false;
    }

    quint16 parsedVersion() const { return m_parsedFormatVersion; }
    // Sets text and flag independently, so a test can also build a state with a text but no flag,
    // or the reverse.
    void setErrorState(const QString& text, bool error)
    {
        m_errorText = text;
        m_error = error;
    }
    using JsonParser::propagateChildErrors;

    QMap<QString, QString> m_texts;
    QStringList m_calls;
    bool m_failReady = false;
};

// A two-way class with a text, a date, a variant, a nested one-way child, a
// key without writer, a key without parser and a writer that can fail.
class TwoWayConfig : public JsonWriterParser
{
public:
    using Parser = bool (TwoWayConfig::*)(const QStringList&, const QJsonValue&);
    using Writer = bool (TwoWayConfig::*)(const QStringList&, const QString&, QJsonObject&);
    using Methods = JsonWriterParser::ProcessingMethods<Parser, Writer>;

    explicit TwoWayConfig(const MsgLoggingProducer* parent)
        : JsonWriterParser(parent)
        , m_child(parent)
    {
        // Set after the base constructor has run, since the member belongs to the base class.
        m_formatVersion = 1;
    }

    // One table for both directions. "child" is only read and "noParser" is only written. The
    // latter shares writeName(), so with the name "a" both "name" and "noParser" are written as
    // "a".
    static QMap<QString, Methods> getAllJsonMethods()
    {
        return {
            {QStringLiteral("Version"), Methods(&TwoWayConfig::parseVersion, &TwoWayConfig::writeVersion)},
            {QStringLiteral("name"), Methods(&TwoWayConfig::parseName, &TwoWayConfig::writeName)},
            {QStringLiteral("when"), Methods(&TwoWayConfig::parseWhen, &TwoWayConfig::writeWhen)},
            {QStringLiteral("value"), Methods(&TwoWayConfig::parseValue, &TwoWayConfig::writeValue)},
            {QStringLiteral("child"), Methods(&TwoWayConfig::parseChild, nullptr)},
            {QStringLiteral("noParser"), Methods(nullptr, &TwoWayConfig::writeName)},
        };
    }

    bool parse(const QStringList& path, const QJsonValue& value)
    {
        m_valid = parseJsonValue(this, path, value, getAllJsonMethods());
        return m_valid;
    }

    // On failure the partly filled result is dropped and a null value returned, so callers never
    // get half an object.
    QJsonValue toJson(const QStringList& path) override
    {
        QJsonValue result;
        if (!writeToJsonValue(this, path, result, getAllJsonMethods()))
            return QJsonValue();
        return result;
    }

    // Leaves the child, the recorded calls and m_failWriteName as they are.
    void reset() override
    {
        JsonWriterParser::reset();
        m_name.clear();
        m_when = QDateTime();
        m_value = QVariant();
    }

    bool validateAfterParsing(const QStringList& path) override
    {
        if (m_name == QLatin1String("bad"))
        {
            m_errorText = QStringLiteral("name must not be bad in ") + jsonHierarchyToString(path);
            m_error = true;
            return false;
        }
        return true;
    }

    bool parseName(const QStringList& path, const QJsonValue& value)
    {
        m_calls << jsonHierarchyToString(path);
        return jsonValueToNative(path, value, m_name);
    }
    // The key comes as an argument because two table entries use this writer. With m_failWriteName
    // set, nothing is inserted and the error text names the path.
    bool writeName(const QStringList& path, const QString& key, QJsonObject& target)
    {
        if (m_failWriteName)
        {
            m_errorText = QStringLiteral("cannot write ") + jsonHierarchyToString(path);
            return false;
        }
        target.insert(key, m_name);
        return true;
    }
    bool parseWhen(const QStringList& path, const QJsonValue& value)
    {
        m_calls << jsonHierarchyToString(path);
        return jsonValueToNative(path, value, m_when);
    }
    bool writeWhen(const QStringList& path, const QString& key, QJsonObject& target)
    {
        target.insert(key, nativeToJson(path, m_when));
        return true;
    }
    bool parseValue(const QStringList& path, const QJsonValue& value)
    {
        m_calls << jsonHierarchyToString(path);
        return jsonValueToNative(path, value, m_value);
    }
    // A null result is treated as a value that cannot be written, and the key is not inserted.
    // writeWhen() has no such check and inserts what it gets.
    bool writeValue(const QStringList& path, const QString& key, QJsonObject& target)
    {
        const QJsonValue json = nativeToJson(path, m_value);
        if (json.isNull())
            return false;
        target.insert(key, json);
        return true;
    }
    // The child gets the full path, so its messages name the place as seen from the top. If it
    // fails, the result of propagateChildErrors() becomes the result of this parser.
    bool parseChild(const QStringList& path, const QJsonValue& value)
    {
        m_calls << jsonHierarchyToString(path);
        if (!m_child.parse(path, value))
            return propagateChildErrors(m_child);
        return true;
    }

    quint16 parsedVersion() const { return m_parsedFormatVersion; }
    // Changes the text only; m_error keeps its value.
    void setErrorText(const QString& text) { m_errorText = text; }

    QString m_name;
    QDateTime m_when;
    QVariant m_value;
    OneWayConfig m_child;
    QStringList m_calls;
    bool m_failWriteName = false;
};

#endif // JSONTESTOBJECTS_H
