/*
 * Provides the typed value readers and default hooks from which configured classes build their key
 * parsers. A parse runs through parseJsonValue(): it resets, visits the ordered keys, then the
 * others, and finally validates, while each key's parser calls the readers here with its key path.
 * A reader reports failure by returning false and writing m_errorText; it leaves m_valid and
 * m_error alone. The first false travels straight up, so the text still describes the original
 * failure.
 */
#include "JsonParser.h"

#include "localZone.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <climits>
#include <cmath>

// skippedWallTime() splits this format at its first blank, so the date part must stay before the
// blank and the time part after it.
const QString JsonParser::DateTimeFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");

namespace
{

// A text of the date-time format whose local time the clocks skipped, which Qt reads as
// no time: the moment the clocks were put forward past it. Invalid for any other text.
QDateTime skippedWallTime(const QString& text)
{
    // The blank is at index 10, so left(10) is "yyyy.MM.dd" and mid(11) is "HH:mm:ss.zzz". Date
    // and time are read separately because each is valid alone even when the clocks never showed
    // them together.
    const int formatSpace = JsonParser::DateTimeFormat.indexOf(QLatin1Char(' '));
    const int textSpace = text.indexOf(QLatin1Char(' '));
    if (textSpace < 0)
        return QDateTime();
    const QDate date = QDate::fromString(text.left(textSpace), JsonParser::DateTimeFormat.left(formatSpace));
    const QTime time = QTime::fromString(text.mid(textSpace + 1), JsonParser::DateTimeFormat.mid(formatSpace + 1));
    // Where clocks jump from 02:00 to 03:00, 02:30 on that day is such a time.
    if (!localZone::isSkipped(date, time))
        return QDateTime();
    return localZone::fromWallTime(date, time, true);
}

} // namespace

JsonParser::JsonParser(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
{
}

JsonParser::~JsonParser() = default;

// parseJsonValue() calls this first. An override that restores a subclass's own fields must also
// call this one, or the old error text and flags survive. m_orderedKeys is kept, as the parse that
// follows needs it.
void JsonParser::reset()
{
    m_valid = true;
    m_errorText = QString();
    m_error = false;
}

// Runs only if m_orderedKeys is not empty, but then even when the object held none of those keys.
// An override that returns false ends the parse and must set the error text itself.
bool JsonParser::orderedJsonKeysReady(const QStringList& path)
{
    return true;
}

bool JsonParser::jsonValueToArray(const QStringList& path, const QJsonValue& value, QJsonArray& out)
{
    if (!value.isArray())
    {
        m_errorText = QStringLiteral("the value of %1 is not array").arg(jsonHierarchyToString(path));
        return false;
    }
    out = value.toArray();
    return true;
}

// Its result becomes the result of parseJsonValue(), so an override returning false rejects an
// object whose keys all parsed.
bool JsonParser::validateAfterParsing(const QStringList& path)
{
    return true;
}

QString JsonParser::jsonHierarchyToString(const QStringList& path)
{
    return path.join(QLatin1Char('.'));
}

QString JsonParser::jsonPlaceToString(const QStringList& path)
{
    return path.isEmpty() ? QStringLiteral("<root>") : jsonHierarchyToString(path);
}

bool JsonParser::jsonValueToBool(const QStringList& path, const QJsonValue& value, bool& out)
{
    if (!value.isBool()) {
        m_errorText = QStringLiteral("The value of %1 is not a boolean.").arg(jsonHierarchyToString(path));
        return false;
    }
    out = value.toBool();
    return true;
}

bool JsonParser::jsonValueToObject(const QStringList& path, const QJsonValue& value, QJsonObject& out)
{
    if (!value.isObject())
    {
        m_errorText = QStringLiteral("the value of %1 is not object").arg(jsonHierarchyToString(path));
        return false;
    }
    out = value.toObject();
    return true;
}

bool JsonParser::jsonTextToObject(const QString& text, const QString& notObjectError, QJsonObject& out)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // A null document means the text was not valid JSON. A text such as "[1]" parses but has an
    // array as root, so it passes this test and fails the next one.
    if (document.isNull())
    {
        m_errorText = parseError.errorString();
        return false;
    }
    if (!document.isObject())
    {
        m_errorText = notObjectError;
        return false;
    }
    out = document.object();
    return true;
}

bool JsonParser::propagateChildErrors(const JsonParser& child)
{
    // Text and flag are overwritten even if the child has no error, so call this only after the
    // child has failed.
    m_errorText = child.m_errorText;
    m_error = child.m_error;
    return false;
}

bool JsonParser::parseVersion(const QStringList& path, const QJsonValue& value)
{
    if (!value.isDouble())
    {
        m_errorText = QStringLiteral("The value of %1 is not number").arg(jsonHierarchyToString(path));
        return false;
    }
    // toInt() gives the default 0 for a number that is not whole, so 2.5 is stored as 0. The cast
    // keeps the low 16 bits: 65537 is stored as 1.
    m_parsedFormatVersion = static_cast<quint16>(value.toInt(0));
    return true;
}

bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, QString& out)
{
    if (!value.isString())
    {
        m_errorText = QStringLiteral("the value of %1 is not string").arg(jsonHierarchyToString(path));
        return false;
    }
    out = value.toString();
    return true;
}

bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, QDateTime& out)
{
    QString text;
    if (!jsonValueToNative(path, value, text))
        return false;

    // Written to out before it is checked, so after a failure out holds an invalid time, not its
    // former value.
    out = QDateTime::fromString(text, DateTimeFormat);
    if (!out.isValid())
        out = skippedWallTime(text);
    if (!out.isValid())
    {
        m_errorText = QStringLiteral("failed to convert string '%1' to QDateTime for %2")
                          .arg(text, jsonHierarchyToString(path));
        return false;
    }
    return true;
}

bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, QVariant& out)
{
    QJsonObject object;
    if (!jsonValueToObject(path, value, object))
        return false;

    const QString pathText = jsonHierarchyToString(path);
    // The value must be written as an object with its type as the key, such as {"int": 5}. This
    // test also keeps constBegin() from being read on an empty object.
    if (object.size() != 1)
    {
        m_errorText = QStringLiteral("expecting JSON object with 1 entry for %1, but found %2 entries")
                          .arg(pathText, QString::number(object.size()));
        return false;
    }

    const QString typeName = object.constBegin().key();
    const QJsonValue entry = object.constBegin().value();
    // The key must be Qt's own type name: "bool", "int", "double" or "QString". Another name known
    // to Qt, such as "QDate", passes here and is refused by the default branch below.
    const QVariant::Type type = QVariant::nameToType(typeName.toLatin1().constData());
    if (type == QVariant::Invalid)
    {
        m_errorText = QStringLiteral("unknown data type %1 for %2").arg(typeName, pathText);
        return false;
    }

    switch (type)
    {
    case QVariant::Bool:
        if (!entry.isBool())
            return setWrongVariantTypeError(path, typeName);
        out = QVariant(entry.toBool());
        return true;

    case QVariant::Int:
    {
        if (!entry.isDouble())
            return setWrongVariantTypeError(path, typeName);
        // Nearest integer, halves going upwards (2.5 gives 3, -2.5 gives -2).
        const double number = entry.toDouble();
        // floor() goes downwards for negative numbers too, so the remainder is never negative and
        // one test serves both signs: -2.7 gives -3 with remainder 0.3 and stays -3.
        double rounded = std::floor(number);
        if (number - rounded >= 0.5)
            rounded += 1.0;
        // A number beyond int cannot be held: refuse it rather than convert it.
        if (rounded < static_cast<double>(INT_MIN) || rounded > static_cast<double>(INT_MAX))
        {
            // The shortest form that reads back as the same double, so the text shows the number
            // as exactly as needed.
            m_errorText = QStringLiteral("value %1 for %2 is out of range of int")
                              .arg(QString::number(number, 'g', QLocale::FloatingPointShortest), pathText);
            return false;
        }
        // The cast is defined only because of the range test, which looks at the rounded number:
        // 2147483647.4 is accepted, 2147483647.5 is refused.
        out = QVariant(static_cast<int>(rounded));
        return true;
    }

    case QVariant::Double:
        if (!entry.isDouble())
            return setWrongVariantTypeError(path, typeName);
        out = QVariant(entry.toDouble());
        return true;

    case QVariant::String:
        if (!entry.isString())
            return setWrongVariantTypeError(path, typeName);
        out = QVariant(entry.toString());
        return true;

    default:
        m_errorText = QStringLiteral("%1: reading JSON to variant of type %2 is not supported").arg(pathText, typeName);
        return false;
    }
}

bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, QList<QRegExp>& out)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;

    const QString pathText = jsonHierarchyToString(path);
    // New expressions are added behind those already in out, and the ones read before a failing
    // item stay there. With an empty out, the item numbers in the error texts start at 0.
    for (const QJsonValue& item : qAsConst(array))
    {
        // The item number is the count of expressions in out at that moment.
        const int itemNumber = out.size();
        if (!item.isString())
        {
            m_errorText = QStringLiteral("The value of item # %1 in %2 is not string")
                              .arg(QString::number(itemNumber), pathText);
            return false;
        }
        const QString pattern = item.toString();
        // Tested separately because QRegExp regards an empty pattern as valid.
        if (pattern.isEmpty())
        {
            m_errorText = QStringLiteral("The value of item # %1 in %2 is empty string")
                              .arg(QString::number(itemNumber), pathText);
            return false;
        }
        // WildcardUnix lets a backslash escape a wildcard character, so "a\*" stands for a literal
        // star. Letter case is ignored.
        const QRegExp expression(pattern, Qt::CaseInsensitive, QRegExp::WildcardUnix);
        if (!expression.isValid())
        {
            m_errorText = QStringLiteral("Invalid wildcard expression '%1', item # %2 in %3")
                              .arg(pattern, QString::number(itemNumber), pathText);
            return false;
        }
        out.append(expression);
    }
    return true;
}

bool JsonParser::setWrongVariantTypeError(const QStringList& path, const QString& typeName)
{
    // typeName is the key from the JSON text, so the message reads, for example, "value for
    // filter.limit is not int".
    m_errorText = QStringLiteral("value for %1 is not %2").arg(jsonHierarchyToString(path), typeName);
    return false;
}
