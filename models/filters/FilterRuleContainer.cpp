/*
 * Combines include and exclude rule sets into one alarm filter, reads and writes them as JSON, and
 * decides whether an alarm passes. createFromJson makes an empty container and fills it through
 * parse, which works from the key table of getAllJsonMethods; toJson uses the same table for
 * writing. An alarm passes when an include set matches it, or none exists, and no exclude set
 * matches. Two flags record which kinds of set are held, and the constructor, parseRuleSet and
 * reset keep them in step with the list.
 */
#include "FilterRuleContainer.h"

#include "AlarmInstance.h"
#include "SourceAndFilter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

// The given sets are taken as they are: an empty include set counts as one here, whereas
// parseRuleSet drops it, and matchCase is not passed on to the sets until setMatchCase runs.
FilterRuleContainer::FilterRuleContainer(const WildcardConfig& wildcards, const QList<FilterRuleSet>& ruleSets,
                                         bool matchCase)
    : JsonWriterParser(&wildcards)
    , m_ruleSets(ruleSets)
    , m_matchCase(matchCase)
    , m_wildcardConfig(wildcards)
{
    m_formatVersion = 1;
    for (const FilterRuleSet& set : ruleSets) {
        if (set.isInclude())
            m_hasIncludeSets = true;
        else
            m_hasExcludeSets = true;
    }
}

SourceAndFilter FilterRuleContainer::createFromJson(const WildcardConfig& wildcards, const QString& jsonText,
                                                    const QString& name, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &parseError);
    // A null document means the text could not be parsed, so no container is made and the caller
    // learns the reason from error.
    if (document.isNull()) {
        error = parseError.errorString();
        return SourceAndFilter(&wildcards, name);
    }

    FilterRuleContainer* container = new FilterRuleContainer(wildcards, QList<FilterRuleSet>(), false);
    SourceAndFilter result(container, name);
    if (!container->parse(QStringList(QStringLiteral("<root>")), document.object())) {
        error = QStringLiteral("Error parsing filter JSON string: %1").arg(container->getErrorText());
        result.reset();
    }
    return result;
}

bool FilterRuleContainer::parse(const QStringList& path, const QJsonValue& value)
{
    // The keys are visited in sorted order, so the rule sets are read before
    // "matchCase"; filters that build their rules while they are read (text
    // rules) would not follow a later change. The flag is therefore taken
    // first, and the sets are created with it.
    const bool matchCaseBefore = m_matchCase;
    const QJsonValue matchCase = value.toObject().value(QStringLiteral("matchCase"));
    // A missing or non-boolean value leaves the flag alone here; parseMatchCase deals with the key
    // itself when it is visited.
    if (matchCase.isBool())
        m_matchCase = matchCase.toBool();

    if (!parseJsonValue(this, path, value, getAllJsonMethods())) {
        m_matchCase = matchCaseBefore;
        return false;
    }
    // Handed to every set in the list, so that none keeps a flag from before this read.
    setMatchCase(m_matchCase);
    return true;
}

FilterRuleContainer::JsonMethods FilterRuleContainer::getAllJsonMethods()
{
    using Methods = JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter>;
    JsonMethods methods;
    // The version handlers are inherited, so their member pointers are cast to the container's own
    // pointer types. The key texts are part of the saved format: changing one affects both reading
    // and writing.
    methods.insert(QStringLiteral("Version"),
                   Methods(static_cast<ValueParser>(&JsonParser::parseVersion),
                           static_cast<ValueWriter>(&JsonWriterParser::writeVersion)));
    methods.insert(QStringLiteral("matchCase"),
                   Methods(&FilterRuleContainer::parseMatchCase, &FilterRuleContainer::writeMatchCase));
    methods.insert(QStringLiteral("filterRulesSets"),
                   Methods(&FilterRuleContainer::parseRuleSet, &FilterRuleContainer::writeRuleSet));
    return methods;
}

QJsonValue FilterRuleContainer::toJson(const QStringList& path)
{
    QJsonValue result;
    if (!writeToJsonValue(this, path, result, getAllJsonMethods()))
        return QJsonValue();
    return result;
}

void FilterRuleContainer::reset()
{
    JsonWriterParser::reset();
    m_ruleSets.clear();
    // The notes describe the sets held; a container read again must not keep
    // an include note of sets it no longer holds (it would reject every alarm).
    m_hasIncludeSets = false;
    m_hasExcludeSets = false;
}

bool FilterRuleContainer::parseMatchCase(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_matchCase);
}

bool FilterRuleContainer::parseRuleSet(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;

    for (int i = 0; i < array.size(); ++i) {
        // The index joins the path, so an error in the third element is reported under "2".
        FilterRuleSet set(m_wildcardConfig, true, m_matchCase);
        if (!set.parse(QStringList(path) << QString::number(i), array.at(i)))
            return propagateChildErrors(set);
        // Empty sets are dropped before the flags are touched. A lone empty include set would
        // otherwise turn m_hasIncludeSets on, and checkIfAlarmMatches would start from false
        // instead of true.
        if (set.isEmpty())
            continue;
        if (set.isInclude())
            m_hasIncludeSets = true;
        else
            m_hasExcludeSets = true;
        m_ruleSets.append(set);
    }
    return true;
}

bool FilterRuleContainer::writeMatchCase(const QStringList& path, const QString& key, QJsonObject& object)
{
    object.insert(key, m_matchCase);
    return true;
}

bool FilterRuleContainer::writeRuleSet(const QStringList& path, const QString& key, QJsonObject& object)
{
    QJsonArray array;
    for (FilterRuleSet& set : m_ruleSets) {
        const QJsonValue written = set.toJson(path);
        // A set left out would change what the saved filter lets through
        // (a dropped exclude set shows more alarms): the write fails instead.
        if (written.isNull())
            return propagateChildErrors(set);
        array.append(written);
    }
    object.insert(key, array);
    return true;
}

bool FilterRuleContainer::alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    // checkIfAlarmMatches returns from several places; wrapping it here gives one spot that
    // switches the flag off again. The flag ends as false whatever it was before the call.
    alarm->setKeepPartnerData(true);
    const bool matches = checkIfAlarmMatches(alarm);
    alarm->setKeepPartnerData(false);
    return matches;
}

bool FilterRuleContainer::checkIfAlarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    bool result = !m_hasIncludeSets;
    for (const FilterRuleSet& set : m_ruleSets) {
        if (set.isInclude()) {
            // One matching include set is enough, so later ones are not evaluated, but the loop
            // goes on for the exclude sets.
            if (result)
                continue;
            result = set.alarmMatches(alarm);
            if (result && !m_hasExcludeSets)
                return true;
        } else if (set.alarmMatches(alarm)) {
            // An exclude match is final wherever the set stands in the list: if include A and
            // exclude B both match, the answer is false in either order.
            return false;
        }
    }
    return result;
}

FilterRuleSet::Match FilterRuleContainer::matchWithPending(const QSharedPointer<AlarmInstance>& alarm,
                                                           const FilterRuleSet::PendingProperty& pending) const
{
    // Follows the rule of checkIfAlarmMatches with three outcomes. qMax and qMin below rely on the
    // enum order NoMatch, MayMatch, Matches.
    alarm->setKeepPartnerData(true);
    // The best match of an include set; then an exclude set that matches rejects the
    // alarm, and one that may match leaves it open.
    FilterRuleSet::Match match = m_hasIncludeSets ? FilterRuleSet::NoMatch : FilterRuleSet::Matches;
    for (const FilterRuleSet& set : m_ruleSets) {
        if (set.isInclude() && match != FilterRuleSet::Matches)
            match = qMax(match, set.matchWithPending(alarm, pending));
    }
    for (const FilterRuleSet& set : m_ruleSets) {
        // No exclude set can raise a NoMatch, so the rest are skipped. Leaving by break keeps the
        // flag reset below on the path.
        if (match == FilterRuleSet::NoMatch)
            break;
        if (set.isInclude())
            continue;
        // With an include result of Matches, an exclude set at MayMatch lowers it to MayMatch, and
        // a later one at Matches lowers that to NoMatch.
        const FilterRuleSet::Match excluded = set.matchWithPending(alarm, pending);
        if (excluded == FilterRuleSet::Matches)
            match = FilterRuleSet::NoMatch;
        else if (excluded == FilterRuleSet::MayMatch)
            match = qMin(match, FilterRuleSet::MayMatch);
    }
    alarm->setKeepPartnerData(false);
    return match;
}

bool FilterRuleContainer::isEmpty() const
{
    for (const FilterRuleSet& set : m_ruleSets) {
        // An exclude set counts as content even when it has no filters.
        if (!set.isEmpty() || !set.isInclude())
            return false;
    }
    return true;
}

int FilterRuleContainer::getFilterCount() const
{
    int count = 0;
    for (const FilterRuleSet& set : m_ruleSets)
        count += set.getFilters().size();
    return count;
}

bool FilterRuleContainer::isFilterEqual(const FilterRuleContainer& other) const
{
    // Without sets the flag has nothing to act on, so matchCase is not compared.
    if (m_ruleSets.isEmpty())
        return other.isEmpty();
    if (m_matchCase != other.m_matchCase)
        return false;
    // Each direction only checks that every set has an equal in the other list, so both are
    // needed: A against A, B passes one way and fails the other. Order and repeats do not count:
    // A, A, B equals B, A.
    return secondSetIdenticalToFirst(m_ruleSets, other.m_ruleSets)
        && secondSetIdenticalToFirst(other.m_ruleSets, m_ruleSets);
}

bool FilterRuleContainer::secondSetIdenticalToFirst(const QList<FilterRuleSet>& first,
                                                    const QList<FilterRuleSet>& second) const
{
    for (const FilterRuleSet& set : first) {
        bool found = false;
        for (const FilterRuleSet& candidate : second) {
            if (set == candidate) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

void FilterRuleContainer::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
    for (FilterRuleSet& set : m_ruleSets)
        set.setMatchCase(matchCase);
}
