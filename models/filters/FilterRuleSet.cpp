/*
 * Holds value filters that must all pass, and reads, writes, compares and applies them as one
 * unit. Parsing and writing share one table that pairs the two handlers of each JSON key. Filters
 * come in through the factory while parsing or through addValueFilter, and both are kept in the
 * same list. Both ways of matching an alarm go through filterPasses, so they judge a settled
 * property alike. The include mark plays no part in matching here; it counts for JSON, equality
 * and the log text.
 */
#include "FilterRuleSet.h"

#include "AlarmInstance.h"
#include "ValueFilterFactory.h"

#include <QJsonArray>

FilterRuleSet::FilterRuleSet(const WildcardConfig& wildcards, bool include, bool matchCase)
    : JsonWriterParser(&wildcards)
    , m_include(include)
    , m_matchCase(matchCase)
    , m_wildcardConfig(wildcards)
{
}

bool FilterRuleSet::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonValue(this, path, value, getAllJsonMethods());
}

// A key added here is known to parse and toJson at once, since both take their handlers from this
// table. The names are part of the stored form, so renaming one changes what existing JSON text
// means to the set.
FilterRuleSet::JsonMethods FilterRuleSet::getAllJsonMethods()
{
    using Methods = JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter>;
    JsonMethods methods;
    methods.insert(QStringLiteral("include"), Methods(&FilterRuleSet::parseInclude, &FilterRuleSet::writeInclude));
    methods.insert(QStringLiteral("filters"), Methods(&FilterRuleSet::parseFilters, &FilterRuleSet::writeFilters));
    return methods;
}

// A null value signals failure. A set without filters is no failure: it gives an empty "filters"
// array.
QJsonValue FilterRuleSet::toJson(const QStringList& path)
{
    QJsonValue result;
    if (!writeToJsonValue(this, path, result, getAllJsonMethods()))
        return QJsonValue();
    return result;
}

// Match case and wildcard characters stay as they were, so filters parsed afterwards are still
// built with the settings given to this set.
void FilterRuleSet::reset()
{
    JsonWriterParser::reset();
    m_include = true;
    m_filters.clear();
}

bool FilterRuleSet::parseInclude(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_include);
}

// Filters are appended in array order to those the set already holds. The first bad element ends
// the reading, and the filters before it stay in the list: if element 2 fails, elements 0 and 1
// have been added.
bool FilterRuleSet::parseFilters(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;

    // Every filter of the set carries the set's wildcard characters and match case.
    ValueFilterFactory factory(m_wildcardConfig, m_matchCase);
    for (int n = 0; n < array.size(); ++n) {
        const QSharedPointer<ValueFilter> filter = factory.parse(path, array.at(n));
        if (filter.isNull()) {
            // An error flagged by the factory is passed on through m_error as well as the text.
            // Otherwise only the text is set, together with the place in the JSON where parsing
            // stopped. Element numbers in both messages count from 0.
            if (factory.isError()) {
                m_errorText = QStringLiteral("invalid filter # %1: %2").arg(QString::number(n), factory.getErrorText());
                m_error = true;
            } else {
                m_errorText = QStringLiteral("error parsing filter #%1 at %2: %3")
                                  .arg(QString::number(n), jsonHierarchyToString(path), factory.getErrorText());
            }
            return false;
        }
        m_filters.append(filter);
    }
    return true;
}

bool FilterRuleSet::writeInclude(const QStringList& path, const QString& key, QJsonObject& object)
{
    object.insert(key, m_include);
    return true;
}

// The object gets its key only after all filters have been written, so a failure leaves no partial
// array behind.
bool FilterRuleSet::writeFilters(const QStringList& path, const QString& key, QJsonObject& object)
{
    QJsonArray array;
    for (const QSharedPointer<ValueFilter>& filter : qAsConst(m_filters)) {
        const QJsonValue written = filter->toJson(path);
        if (written.isNull()) {
            m_errorText = QStringLiteral("error writing filter for %1: %2")
                              .arg(jsonHierarchyToString(path), filter->getErrorText());
            return false;
        }
        array.append(written);
    }
    object.insert(key, array);
    return true;
}

namespace {

// The value of the alarm that a filter reads: the text the alarm shows, or for a
// filter that compares times, the time itself wherever the alarm shows one. The text
// carries no offset and names two instants where the clocks repeat an hour.
QVariant filteredValue(const AlarmInstance& alarm, const ValueFilter& filter, int source, const QString& valueId,
                       bool isOld)
{
    const QVariant shown = alarm.getProperty(source, valueId, Qt::DisplayRole, isOld);
    // An empty shown text is returned as it is, even for a filter on times, so a time the alarm
    // does not show is not matched behind the operator's back.
    if (!filter.comparesInstants() || shown.toString().isEmpty())
        return shown;
    const QVariant time = alarm.getProperty(source, valueId, Qt::EditRole, isOld);
    // Without a valid time the filter still gets the shown text instead of an empty value.
    return time.userType() == QMetaType::QDateTime && time.toDateTime().isValid() ? time : shown;
}

// Whether the filter passes the alarm's value of its property. An archive alarm
// also passes with the value its property had before; without such a value there
// is nothing to try again, since a filter of exclude rules alone would pass the
// missing value.
bool filterPasses(const AlarmInstance& alarm, const ValueFilter& filter)
{
    const QString valueId = filter.getValueId();
    const int source = filter.getSource();
    // The current value comes first; the earlier one is fetched only when this fails.
    if (filter.isValueMatch(filteredValue(alarm, filter, source, valueId, false)))
        return true;
    if (alarm.getSourceMode() == Constants::Online)
        return false;
    const QVariant previous = filteredValue(alarm, filter, source, valueId, true);
    return previous.isValid() && filter.isValueMatch(previous);
}

} // namespace

// A set without filters matches every alarm, as no filter can fail.
bool FilterRuleSet::alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    for (const QSharedPointer<ValueFilter>& filter : m_filters) {
        if (!filterPasses(*alarm, *filter))
            return false;
    }
    return true;
}

FilterRuleSet::Match FilterRuleSet::matchWithPending(const QSharedPointer<AlarmInstance>& alarm,
                                                     const PendingProperty& pending) const
{
    Match match = Matches;
    for (const QSharedPointer<ValueFilter>& filter : m_filters) {
        // A pending filter is not evaluated, and the loop goes on because a later filter may still
        // rule the alarm out. With the first filter pending and the second failing, the result is
        // NoMatch; if the second passes, it is MayMatch.
        if (pending(filter->getValueId()))
            match = MayMatch;
        else if (!filterPasses(*alarm, *filter))
            return NoMatch;
    }
    return match;
}

// The order of the filters does not count. The search runs both ways because one way alone would
// find {A} equal to {A, B}: A has a partner, but B is seen to lack one only from the other side.
// Match case and wildcard characters of the sets are not compared here.
bool FilterRuleSet::operator==(const FilterRuleSet& other) const
{
    if (m_include != other.m_include)
        return false;
    if (isEmpty())
        return other.isEmpty();
    return secondFiltersAreCompatible(m_filters, other.m_filters)
        && secondFiltersAreCompatible(other.m_filters, m_filters);
}

// Tells whether each filter of first has an equal in second. Null entries of first are passed
// over, and one entry of second may serve several of first.
bool FilterRuleSet::secondFiltersAreCompatible(const QList<QSharedPointer<ValueFilter>>& first,
                                               const QList<QSharedPointer<ValueFilter>>& second) const
{
    for (const QSharedPointer<ValueFilter>& filter : first) {
        if (filter.isNull())
            continue;
        bool found = false;
        for (const QSharedPointer<ValueFilter>& candidate : second) {
            if (filter->isEqual(candidate.data())) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

void FilterRuleSet::addValueFilter(const QSharedPointer<ValueFilter>& filter)
{
    m_filters.append(filter);
}

// The setting is kept for filters parsed later and pushed into those present. Copies of a set
// share the filter objects, so their filters change too. A filter added afterwards through
// addValueFilter keeps its own setting.
void FilterRuleSet::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
    for (const QSharedPointer<ValueFilter>& filter : qAsConst(m_filters))
        filter->setMatchCase(matchCase);
}

QString FilterRuleSet::toString() const
{
    QString text = QStringLiteral("===================== Rule set of type %1:\n")
                       .arg(m_include ? QStringLiteral("include") : QStringLiteral("exclude"));
    for (const QSharedPointer<ValueFilter>& filter : m_filters)
        text += QStringLiteral("rule for '%1': %2").arg(filter->getValueId(), filter->toString());
    return text;
}
