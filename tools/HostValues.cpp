/*
 * Converts between JSON text and Qt values and keeps no state between calls. Reading goes from
 * parse to fromJson; writing goes from toText or jsonText through toJson, which builds a JSON
 * value, to compactText, which turns it into text. Both writers share that path and differ in one
 * flag, masked, which is handed down through nested mappings and lists.
 */
#include "HostValues.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <limits>

const QString HostValues::maskedKey = QStringLiteral("sPassEncoded");

// The value is set only on success and the error only on failure. Empty text becomes "[]" and is
// reported as a missing value, while "1, 2" becomes an array of two and is refused.
bool HostValues::parse(const QString& text, QVariant& value, QString& error)
{
    // Wrapped in an array, so that plain values read like any other.
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("not a JSON value: %1").arg(text.trimmed());
        return false;
    }
    const QJsonArray values = document.array();
    if (values.size() != 1) {
        error = values.isEmpty() ? QStringLiteral("a value is missing")
                                 : QStringLiteral("one value expected: %1").arg(text.trimmed());
        return false;
    }
    value = fromJson(values.at(0));
    return true;
}

QVariant HostValues::fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // A double holds whole numbers exactly up to 2 to the power of 53, the limit used here;
        // fractions and larger numbers stay double. So 2.5 stays a double, 3.0 becomes the int 3
        // and 3000000000 a qlonglong.
        if (std::floor(number) != number || std::fabs(number) > 9007199254740992.0)
            return number;
        if (std::fabs(number) <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
        return static_cast<qlonglong>(number);
    }
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : value.toArray())
            list.append(fromJson(item));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default: return QVariant();
    }
}

QString HostValues::toText(const QVariant& value)
{
    return compactText(toJson(value, true));
}

QString HostValues::jsonText(const QVariant& value)
{
    return compactText(toJson(value, false));
}

QString HostValues::compactText(const QJsonValue& value)
{
    // A document holds arrays and objects only: the value is written as an array of
    // one, without the brackets.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the brackets: of "[5]", three characters long, the one character from position 1 is
    // left.
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QString HostValues::toText(const QList<QVariant>& values)
{
    return toText(QVariant(values));
}

QJsonValue HostValues::toJson(const QVariant& value, bool masked)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::UnknownType: return QJsonValue();
    case QMetaType::Bool: return value.toBool();
    // All these number types go through double, so an int 5 and a double 5.0 both give the text 5.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        // The key is checked before the recursion, so a masked value is replaced whole, whatever
        // its type.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object.insert(it.key(), masked && it.key() == maskedKey ? QJsonValue(QStringLiteral("***"))
                                                                    : toJson(it.value(), masked));
        return object;
    }
    default: break;
    }
    // Other list types, such as QStringList, are written item by item. A string is kept out, so
    // that it reaches the text case below.
    if (value.canConvert<QVariantList>() && value.type() != QVariant::String) {
        QJsonArray array;
        for (const QVariant& item : value.toList())
            array.append(toJson(item, masked));
        return array;
    }
    if (value.canConvert<QString>())
        return value.toString();
    // A value with neither a list nor a text form shows its type name, which keeps it apart from
    // null.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
}
