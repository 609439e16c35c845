/*
 * Turns one or two dates and a comparison method into a single include rule on the alarm's time.
 * Each setter stores its value and calls buildRules(), which discards the old rule and makes a new
 * one, so the rules follow the stored fields whatever order the setters run in. Parsing goes
 * through the same setters, while writing uses the dates as they were entered and not the instants
 * derived from them. With the method None there is no rule, and such a filter cannot be written.
 */
#include "ValueFilterDate.h"

#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "MsgLoggingMessage.h"
#include "localZone.h"

namespace {
// These keys and names serve both the parse and the write methods, so changing one also changes
// which stored filters can be read.
const QString firstDateKey = QStringLiteral("date1");
const QString secondDateKey = QStringLiteral("date2");
const QString methodKey = QStringLiteral("method");
const QString beforeName = QStringLiteral("before");
const QString afterName = QStringLiteral("after");
const QString betweenName = QStringLiteral("between");
} // namespace

ValueFilterDate::ValueFilterDate(const WildcardConfig& config, const QString& valueId,
                                 Constants::ValueSource source, bool matchCase)
    : ValueFilter(config, valueId, source, matchCase)
{
}

QString ValueFilterDate::jsonTypeName()
{
    static const QString name = QStringLiteral("date");
    return name;
}

QString ValueFilterDate::getJsonTypeName() const
{
    return jsonTypeName();
}

// Pairs each JSON key with the member that reads it and the member that writes it, so parse() and
// filterToJson() work from one table. A new field needs an entry here to take part in both.
ValueFilterDate::JsonMethods ValueFilterDate::getAllJsonMethods()
{
    JsonMethods methods;
    methods.insert(firstDateKey, {&ValueFilterDate::parseFirstDate, &ValueFilterDate::writeFirstDate});
    methods.insert(secondDateKey, {&ValueFilterDate::parseSecondDate, &ValueFilterDate::writeSecondDate});
    methods.insert(methodKey, {&ValueFilterDate::parseMethod, &ValueFilterDate::writeMethod});
    return methods;
}

void ValueFilterDate::setFirstDate(const QDateTime& date)
{
    m_firstDate = date;
    buildRules();
}

void ValueFilterDate::setSecondDate(const QDateTime& date)
{
    m_secondDate = date;
    buildRules();
}

void ValueFilterDate::setComparisonMethod(int method)
{
    // None is accepted and clears the rules. A number outside 0 to 3 is logged, and the previous
    // method and rules stay in force.
    if (method < None || method > Between) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "ValueFilterDate::setComparisonMethod(): unexpected method "
                                                << method;
        return;
    }
    m_comparisonMethod = method;
    buildRules();
}

// Both dates are read the same way here, so a repeated clock hour cannot upset their order. Equal
// dates count as the first one beginning the range.
bool ValueFilterDate::firstDateBegins() const
{
    // The first occurrences keep the order of the clock times.
    return !(localZone::toInstant(m_secondDate, true) < localZone::toInstant(m_firstDate, true));
}

QDateTime ValueFilterDate::getFirstInstant() const
{
    // The first date ends what passes for Before, and for Between when it is the later of the two;
    // otherwise it is read as a beginning.
    const bool begins = m_comparisonMethod == Between ? firstDateBegins() : m_comparisonMethod != Before;
    return localZone::toInstant(m_firstDate, begins);
}

QDateTime ValueFilterDate::getSecondInstant() const
{
    // This is the mirror of getFirstInstant() for Between: exactly one of the two dates is read as
    // the beginning. If both are the same time in a repeated hour, the range therefore runs from
    // its first occurrence to its last.
    return localZone::toInstant(m_secondDate, m_comparisonMethod == Between && !firstDateBegins());
}

bool ValueFilterDate::comparesInstants() const
{
    return true;
}

void ValueFilterDate::buildRules()
{
    // Without this, each setter call would add another include rule, and since include rules are
    // alternatives, the outdated ones would still let values through. The dates and the method are
    // not touched by it.
    reset();
    switch (m_comparisonMethod) {
    case Between: {
        QDateTime earlier = getFirstInstant();
        QDateTime later = getSecondInstant();
        // The dates may be entered in either order: 10 June and 1 June give the range from 1 June
        // to 10 June.
        if (later < earlier) {
            std::swap(earlier, later);
        }
        m_includeRules.append(QSharedPointer<FilterRule>(new FilterRuleRange<QDateTime>(this, earlier, later)));
        break;
    }
    case Before:
        m_includeRules.append(QSharedPointer<FilterRule>(
            new FilterRuleComparable<QDateTime>(this, getFirstInstant(), FilterRuleComparable<QDateTime>::Less)));
        break;
    case After:
        m_includeRules.append(QSharedPointer<FilterRule>(
            new FilterRuleComparable<QDateTime>(this, getFirstInstant(), FilterRuleComparable<QDateTime>::Greater)));
        break;
    // None adds no rule, so isEmpty() is true and isValueMatch() accepts every value.
    default:
        break;
    }
}

bool ValueFilterDate::parse(const QStringList& path, const QJsonValue& value)
{
    // The result is kept in the valid flag, as every configured object does.
    m_valid = JsonWriterParser::parseJsonValue(this, path, value, getAllJsonMethods());
    return m_valid;
}

QJsonValue ValueFilterDate::filterToJson(const QStringList& path)
{
    // Returning null here makes ValueFilter::toJson() return null as well; the reason is left in
    // m_errorText.
    if (m_comparisonMethod == None) {
        m_errorText = QStringLiteral("ValueFilterDate: attempt to write empty filter for %1")
                          .arg(jsonHierarchyToString(path));
        return QJsonValue();
    }
    QJsonValue out;
    if (!writeToJsonValue(this, path, out, getAllJsonMethods())) {
        return QJsonValue();
    }
    return out;
}

bool ValueFilterDate::parseFirstDate(const QStringList& path, const QJsonValue& value)
{
    QDateTime date;
    // On failure the setter is not reached, so the earlier date and its rule remain.
    if (!jsonValueToNative(path, value, date)) {
        return false;
    }
    setFirstDate(date);
    return true;
}

bool ValueFilterDate::parseSecondDate(const QStringList& path, const QJsonValue& value)
{
    QDateTime date;
    if (!jsonValueToNative(path, value, date)) {
        return false;
    }
    setSecondDate(date);
    return true;
}

bool ValueFilterDate::parseMethod(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    // Names are matched without regard to letter case, so "Before" and "before" both work. None
    // has no name in the JSON, and an unknown name sets the error text and leaves the method
    // unchanged.
    if (name.compare(beforeName, Qt::CaseInsensitive) == 0) {
        setComparisonMethod(Before);
    } else if (name.compare(afterName, Qt::CaseInsensitive) == 0) {
        setComparisonMethod(After);
    } else if (name.compare(betweenName, Qt::CaseInsensitive) == 0) {
        setComparisonMethod(Between);
    } else {
        m_errorText = QStringLiteral("unexpected comparison method '%1' for %2").arg(name, jsonHierarchyToString(path));
        return false;
    }
    return true;
}

bool ValueFilterDate::writeFirstDate(const QStringList& path, const QString& key, QJsonObject& target)
{
    // Leaving out an unset date is not an error, hence the fixed true. The stored date is written
    // even if the current method does not use it.
    writeDateIfSet(path, key, target, m_firstDate);
    return true;
}

bool ValueFilterDate::writeSecondDate(const QStringList& path, const QString& key, QJsonObject& target)
{
    writeDateIfSet(path, key, target, m_secondDate);
    return true;
}

void ValueFilterDate::writeDateIfSet(const QStringList& path, const QString& key, QJsonObject& target,
                                     const QDateTime& date)
{
    // A date that was never set (absent from the JSON that was read, or not
    // given by an editor) is left out: an empty date text could not be read
    // back, while the absent key reads back into the same unset date.
    if (date.isValid()) {
        target.insert(key, nativeToJson(path, date));
    }
}

bool ValueFilterDate::writeMethod(const QStringList& path, const QString& key, QJsonObject& target)
{
    Q_UNUSED(path)
    QString name;
    switch (m_comparisonMethod) {
    case Before:
        name = beforeName;
        break;
    case After:
        name = afterName;
        break;
    case Between:
        name = betweenName;
        break;
    // filterToJson() returns before this point when the method is None, so the writing it starts
    // reaches one of the named cases.
    default:
        break;
    }
    target.insert(key, name);
    return true;
}

bool ValueFilterDate::isEqual(const ValueFilter* other) const
{
    // The base check also rejects a null pointer, so the cast below starts from a real object.
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterDate* otherDateFilter = dynamic_cast<const ValueFilterDate*>(other);
    if (otherDateFilter == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "ValueFilterDate::isEqual(): otherDateFilter is null";
        return false;
    }
    if (m_comparisonMethod != otherDateFilter->m_comparisonMethod) {
        return false;
    }
    // The second date counts only for Between: two Before filters with the same first date are
    // equal even if their second dates differ. The dates are compared as entered, by position.
    if (m_comparisonMethod == Between) {
        return m_firstDate == otherDateFilter->m_firstDate && m_secondDate == otherDateFilter->m_secondDate;
    }
    return m_firstDate == otherDateFilter->m_firstDate;
}

QString ValueFilterDate::toString() const
{
    // The method appears as its number, for example 3 for Between, and an unset date as empty
    // text. Passing all arguments in one arg() call keeps a percent sign in the value id from
    // being taken as a place marker.
    return QStringLiteral("%1 for '%2' of source %3: method %4, firstDate %5, secondDate %6")
        .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source),
             QString::number(m_comparisonMethod), m_firstDate.toString(JsonParser::DateTimeFormat),
             m_secondDate.toString(JsonParser::DateTimeFormat));
}

// Stores the flag without rebuilding the rules, since comparing times does not depend on letter
// case.
void ValueFilterDate::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
}
