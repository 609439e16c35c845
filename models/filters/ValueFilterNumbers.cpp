/*
 * Turns a comma-separated text of numbers, comparisons and ranges into include and exclude rules.
 * setFilterText() splits the text, and parseRuleText() makes a rule from one item or adds a
 * message to m_errors. The text is kept beside the rules, and it is the text that is compared and
 * written to JSON. Messages are gathered over the whole text; if there are any, parse() fails and
 * filterToJson() refuses to write.
 */
#include "ValueFilterNumbers.h"

#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "MsgLoggingMessage.h"

ValueFilterNumbers::ValueFilterNumbers(const WildcardConfig& config, const QString& valueId,
                                       Constants::ValueSource source, bool matchCase)
    : ValueFilter(config, valueId, source, matchCase)
{
}

QString ValueFilterNumbers::jsonTypeName()
{
    static const QString name = QStringLiteral("numbers");
    return name;
}

QString ValueFilterNumbers::getJsonTypeName() const
{
    return jsonTypeName();
}

// Groups 1 to 4 are the "!", the operator, the first number and the second number. The number
// class has no hyphen, so the first number ends at the range hyphen: "-5--1" gives "-5" and "-1".
// The pattern allows no spaces, so the caller removes them first.
const QRegularExpression& ValueFilterNumbers::getRuleRegExp() const
{
    static const QRegularExpression ruleRegExp(QStringLiteral("^(!)?([><])?(-?[\\d\\.]+)(?:-(-?[\\d\\.]+))?$"));
    return ruleRegExp;
}

// Replaces the former rules, descriptions and errors. A bad item does not stop the loop, so one
// call reports the faults of all items.
bool ValueFilterNumbers::setFilterText(const QString& text)
{
    reset();
    m_ruleDescriptions.clear();
    m_errors.clear();
    m_filterText = text;

    const QStringList items = text.split(QLatin1Char(','));
    for (const QString& item : items) {
        // Empty items are skipped, so "5,,10" gives two rules and an empty text gives none,
        // without an error. As the comma separates items, "1,5" means the numbers 1 and 5.
        if (item.isEmpty()) {
            continue;
        }
        bool exclude = false;
        const QSharedPointer<FilterRule> rule = parseRuleText(item, exclude);
        if (rule.isNull()) {
            continue;
        }
        if (exclude) {
            m_excludeRules.append(rule);
        } else {
            m_includeRules.append(rule);
        }
    }
    return m_errors.isEmpty();
}

// Returns null after adding a message to m_errors. exclude is set once the pattern matches, so the
// caller has to initialise it.
QSharedPointer<FilterRule> ValueFilterNumbers::parseRuleText(const QString& item, bool& exclude)
{
    // simplified() first turns tabs and other white space into single spaces, which are then
    // removed: "! 5 - 10" becomes "!5-10".
    const QString normalised = item.simplified().remove(QLatin1Char(' '));
    const QRegularExpressionMatch match = getRuleRegExp().match(normalised);
    if (!match.hasMatch()) {
        m_errors.append(QStringLiteral("Expression does not match pattern '[!] [<|>] <number>' or "
                                       "'[!] <number> - <number>'. [%1]")
                            .arg(normalised));
        return QSharedPointer<FilterRule>();
    }

    // The "!" changes the description and the list the rule joins, not the rule itself: "!5"
    // yields the same rule as "5".
    exclude = match.captured(1) == QLatin1String("!");
    const QString negation = exclude ? QStringLiteral("not ") : QString();
    const QString op = match.captured(2);
    const QString firstText = match.captured(3);
    const QString secondText = match.captured(4);
    // An optional group that took no part in the match has the start -1, which tells a single
    // number from a range.
    const bool isRange = match.capturedStart(4) >= 0;

    // The pattern lets ">5-10" through, so this combination has to be turned away here.
    if (!op.isEmpty() && isRange) {
        m_errors.append(QStringLiteral("Cannot apply operator to range. [%1]").arg(normalised));
        return QSharedPointer<FilterRule>();
    }

    bool ok = false;
    double first = firstText.toDouble(&ok);
    // The pattern checks characters, not the form of the number: "1.2.3" matches but cannot be
    // converted.
    if (!ok) {
        m_errors.append(QStringLiteral("Could not parse '%1' as number. [%2]").arg(firstText, normalised));
        return QSharedPointer<FilterRule>();
    }

    if (isRange) {
        double second = secondText.toDouble(&ok);
        if (!ok) {
            m_errors.append(QStringLiteral("Could not parse '%1' as number. [%2]").arg(secondText, normalised));
            return QSharedPointer<FilterRule>();
        }
        // Bounds may be typed in either order: "10-5" becomes a range with 5 as first and 10 as
        // second bound.
        if (first > second) {
            std::swap(first, second);
        }
        m_ruleDescriptions.append(QStringLiteral("Values %1in range %2 to %3").arg(negation, firstText, secondText));
        return QSharedPointer<FilterRule>(new FilterRuleRange<double>(this, first, second));
    }

    int method = FilterRuleComparable<double>::Equal;
    QString word = QStringLiteral("equal to");
    if (op == QLatin1String(">")) {
        method = FilterRuleComparable<double>::Greater;
        word = QStringLiteral("more than");
    } else if (op == QLatin1String("<")) {
        method = FilterRuleComparable<double>::Less;
        word = QStringLiteral("less than");
    }
    m_ruleDescriptions.append(QStringLiteral("Values %1%2 %3").arg(negation, word, firstText));
    return QSharedPointer<FilterRule>(new FilterRuleComparable<double>(this, first, method));
}

QString ValueFilterNumbers::invalidRulesText(const QStringList& path) const
{
    return QStringLiteral("invalid rules for %1 [%2]: %3")
        .arg(jsonHierarchyToString(path), m_filterText, m_errors.join(QStringLiteral("\n ")));
}

bool ValueFilterNumbers::parse(const QStringList& path, const QJsonValue& value)
{
    // The result is kept in the valid flag, as every configured object does.
    QString text;
    m_valid = jsonValueToNative(path, value, text);
    // The text is examined only if the JSON value could be read; otherwise the error from reading
    // it stays in place.
    if (m_valid && !setFilterText(text)) {
        m_errorText = invalidRulesText(path);
        m_valid = false;
    }
    return m_valid;
}

// Writes the text as it was entered instead of rebuilding it from the rules, so spacing and order
// survive a save.
QJsonValue ValueFilterNumbers::filterToJson(const QStringList& path)
{
    if (m_filterText.isEmpty()) {
        m_errorText = QStringLiteral("internal: attempt to write empty ValueFilterNumbers for %1")
                          .arg(jsonHierarchyToString(path));
        return QJsonValue();
    }
    if (!m_errors.isEmpty()) {
        m_errorText = invalidRulesText(path);
        return QJsonValue();
    }
    return QJsonValue(m_filterText);
}

// Compares the texts literally, so "5,10" and "10,5" are unequal although they give the same rules
// in another order.
bool ValueFilterNumbers::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterNumbers* otherNumFilter = dynamic_cast<const ValueFilterNumbers*>(other);
    if (otherNumFilter == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "ValueFilterNumbers::isEqual(): otherNumFilter is null";
        return false;
    }
    return m_filterText == otherNumFilter->m_filterText;
}

QString ValueFilterNumbers::toString() const
{
    return QStringLiteral("%1 for '%2' of source %3: filter text '%4'")
        .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source), m_filterText);
}

// Just stores the flag; the rules already built are kept, as number parsing here does not depend
// on case.
void ValueFilterNumbers::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
}
