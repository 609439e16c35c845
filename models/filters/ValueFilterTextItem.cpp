/*
 * Reads, writes and compiles a single text item. One table from getAllJsonMethods pairs each JSON
 * key with its parser and its writer, and both parse and toJson work from it, so the two
 * directions share the same keys. buildRule turns the text and method into a rule for the owning
 * filter and also serves as the validity check: validateAfterParsing and toJson call it and look
 * only at whether the rule is null. Its failure message is left in m_errorText, where the callers
 * pick it up.
 */
#include "ValueFilterTextItem.h"

#include "FilterRulePattern.h"
#include "FilterRuleString.h"
#include "MsgLoggingMessage.h"

#include <QRegExp>

namespace {
// These names are used by both parseMethod and writeMethod, so changing one also changes which
// existing JSON can be read.
const QString exactName = QStringLiteral("exact");
const QString wildcardName = QStringLiteral("wildcard");
const QString regexName = QStringLiteral("regex");
} // namespace

ValueFilterTextItem::ValueFilterTextItem(const MsgLoggingProducer* producer)
    : JsonWriterParser(producer)
{
}

ValueFilterTextItem::ValueFilterTextItem(const MsgLoggingProducer* producer, const QString& text,
                                         ValueFilterTextItem::MatchMethods method, bool negate)
    : JsonWriterParser(producer)
    , m_text(text)
    , m_matchMethod(method)
    , m_negate(negate)
{
}

// A new key needs both a parser and a writer here. Each must have the signature of ValueParser or
// ValueWriter.
ValueFilterTextItem::JsonMethods ValueFilterTextItem::getAllJsonMethods()
{
    JsonMethods methods;
    methods.insert(QStringLiteral("text"), {&ValueFilterTextItem::parseText, &ValueFilterTextItem::writeText});
    methods.insert(QStringLiteral("method"), {&ValueFilterTextItem::parseMethod, &ValueFilterTextItem::writeMethod});
    methods.insert(QStringLiteral("negate"), {&ValueFilterTextItem::parseNegate, &ValueFilterTextItem::writeNegate});
    return methods;
}

bool ValueFilterTextItem::parse(const QStringList& path, const QJsonValue& value)
{
    return JsonWriterParser::parseJsonValue(this, path, value, getAllJsonMethods());
}

bool ValueFilterTextItem::parseText(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_text);
}

bool ValueFilterTextItem::parseMethod(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    // Names are matched without regard to case, but writeMethod writes the lower-case form:
    // "Regex" is read as Regex and written as "regex".
    if (name.compare(exactName, Qt::CaseInsensitive) == 0) {
        m_matchMethod = Exact;
    } else if (name.compare(wildcardName, Qt::CaseInsensitive) == 0) {
        m_matchMethod = Wildcard;
    } else if (name.compare(regexName, Qt::CaseInsensitive) == 0) {
        m_matchMethod = Regex;
    } else {
        // An unknown name leaves m_matchMethod as it was and is reported only through the error
        // text, which the return below tests.
        m_errorText = QStringLiteral("unexpected string '%1' for %2").arg(name, jsonHierarchyToString(path));
    }
    return m_errorText.isEmpty();
}

bool ValueFilterTextItem::parseNegate(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_negate);
}

bool ValueFilterTextItem::writeText(const QStringList& path, const QString& key, QJsonObject& target)
{
    Q_UNUSED(path)
    target.insert(key, m_text);
    return true;
}

bool ValueFilterTextItem::writeMethod(const QStringList& path, const QString& key, QJsonObject& target)
{
    Q_UNUSED(path)
    QString name;
    // There is no default branch, so an enumerator without a case here would be written as an
    // empty name, which parseMethod rejects.
    switch (m_matchMethod) {
    case Exact:
        name = exactName;
        break;
    case Wildcard:
        name = wildcardName;
        break;
    case Regex:
        name = regexName;
        break;
    }
    target.insert(key, name);
    return true;
}

bool ValueFilterTextItem::writeNegate(const QStringList& path, const QString& key, QJsonObject& target)
{
    Q_UNUSED(path)
    target.insert(key, m_negate);
    return true;
}

QSharedPointer<FilterRule> ValueFilterTextItem::buildRule(bool caseSensitive)
{
    if (m_matchMethod == Exact) {
        // Exact items ignore case whatever the filter's match-case flag says.
        return QSharedPointer<FilterRule>(new FilterRuleString(this, m_text, false, Qt::CaseInsensitive));
    }
    // Plain Wildcard syntax is used, in which a backslash is an ordinary character, unlike the
    // WildcardUnix syntax of the string pattern filter. An exact item never gets here, so its text
    // may hold characters such as an unclosed "[" that would not compile.
    const QRegExp expression(m_text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive,
                             m_matchMethod == Wildcard ? QRegExp::Wildcard : QRegExp::RegExp);
    if (!expression.isValid()) {
        m_errorText = QStringLiteral("Regexp pattern invalid '%1'").arg(m_text);
        MSG_LOG(this, MsgLoggerEnums::Info) << m_errorText;
        // Callers must test for this null pointer; the reason is in m_errorText.
        return QSharedPointer<FilterRule>();
    }
    return QSharedPointer<FilterRule>(new FilterRulePattern(this, expression));
}

bool ValueFilterTextItem::validateAfterParsing(const QStringList& path)
{
    // Case sensitivity has no bearing on whether a pattern compiles, so a fixed false is enough
    // for this check. The rule itself is discarded, and the message that buildRule left is wrapped
    // together with the JSON path.
    if (buildRule(false).isNull()) {
        m_errorText = QStringLiteral("error %1 for %2").arg(m_errorText, jsonHierarchyToString(path));
        m_error = true;
    }
    return m_errorText.isEmpty();
}

QJsonValue ValueFilterTextItem::toJson(const QStringList& path)
{
    // Compiling first keeps a pattern that could not be read back out of the JSON; the null result
    // makes the owning filter's filterToJson stop.
    if (buildRule(false).isNull()) {
        return QJsonValue();
    }
    QJsonValue out;
    if (!writeToJsonValue(this, path, out, getAllJsonMethods())) {
        return QJsonValue();
    }
    return out;
}

bool ValueFilterTextItem::operator==(const ValueFilterTextItem& other) const
{
    // The texts are compared with regard to case, so the exact items "Abc" and "abc" are unequal
    // although their rules ignore case.
    return m_matchMethod == other.m_matchMethod && m_negate == other.m_negate && m_text == other.m_text;
}

QString ValueFilterTextItem::toString() const
{
    return QStringLiteral("text '%1' matchMethod %2 negate %3")
        .arg(m_text, QString::number(static_cast<int>(m_matchMethod)), QString::number(m_negate ? 1 : 0));
}
