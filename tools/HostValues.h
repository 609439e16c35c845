#ifndef HOSTVALUES_H
#define HOSTVALUES_H

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

// Values of the host's command scripts and project descriptions, written as JSON,
// and the text form in which the host prints values.
class HostValues
{
public:
    // The key whose value is never printed.
    static const QString maskedKey;

    // Reads one JSON value of any kind, a plain number, text, true, false or null
    // included; false with an error text when the text is not exactly one value.
    static bool parse(const QString& text, QVariant& value, QString& error);
    // A JSON value as Qt value: objects become mappings, arrays lists, null an invalid
    // value, and numbers without a fraction integers (int where it fits).
    static QVariant fromJson(const QJsonValue& value);

    // The compact JSON text of a value: mappings as objects, lists as arrays, times in
    // ISO form with milliseconds, no value as null; the value of maskedKey, at any
    // depth, as "***".
    static QString toText(const QVariant& value);
    static QString toText(const QList<QVariant>& values);
    // The compact JSON text of a value as it is, for storing it as text.
    static QString jsonText(const QVariant& value);

private:
    static QString compactText(const QJsonValue& value);
    static QJsonValue toJson(const QVariant& value, bool masked);
};

#endif // HOSTVALUES_H
