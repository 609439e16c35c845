/*
 * Joins a filter container with a choice of alarm source: mode, time range, systems and data point
 * names. The object is itself the shared pointer to the container, so isNull() and data() speak of
 * the filter and not of the source. Matching, counting and filter comparison treat a missing
 * container like an empty one. Equality is split into a filter part and a source part, which
 * isEqual joins.
 */
#include "SourceAndFilter.h"

#include "ValueFilterFixedMulti.h"
#include "ValueFilterSingleValue.h"

SourceAndFilter::SourceAndFilter(const MsgLoggingProducer* producer, const QString& name)
    : MsgLoggingProducer(producer)
    , timeRange(producer, Qt::LocalTime)
    , name(name)
{
}

// Takes ownership of the container, which must therefore not belong to another shared pointer
// already. The container also serves as the logging parent of the selection and its time range.
SourceAndFilter::SourceAndFilter(FilterRuleContainer* container, const QString& name)
    : QSharedPointer<FilterRuleContainer>(container)
    , MsgLoggingProducer(container)
    , timeRange(container, Qt::LocalTime)
    , name(name)
{
}

// A copy shares the container with its origin, so a change to the rule sets through one is seen
// through the other. The source settings are copied.
SourceAndFilter::SourceAndFilter(const SourceAndFilter& other) = default;

SourceAndFilter& SourceAndFilter::operator=(const SourceAndFilter& other) = default;

SourceAndFilter::~SourceAndFilter() = default;

bool SourceAndFilter::isEmpty() const
{
    return isNull() || data()->isEmpty();
}

int SourceAndFilter::getFilterCount() const
{
    return isNull() ? 0 : data()->getFilterCount();
}

// Without filters every alarm passes, and the container is not asked.
bool SourceAndFilter::alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    return isEmpty() || data()->alarmMatches(alarm);
}

// An empty filter passes the alarm whatever the pending values turn out to be, hence Matches and
// not MayMatch.
FilterRuleSet::Match SourceAndFilter::matchWithPending(const QSharedPointer<AlarmInstance>& alarm,
                                                       const FilterRuleSet::PendingProperty& pending) const
{
    return isEmpty() ? FilterRuleSet::Matches : data()->matchWithPending(alarm, pending);
}

bool SourceAndFilter::isFilterEqual(const SourceAndFilter& other) const
{
    // Covers a shared container and also two null ones. Past this point at most one side is null,
    // which the use of the other side's pointer below relies on.
    if (data() == other.data())
        return true;
    if (isNull())
        return other.data()->isEmpty();
    if (other.isNull())
        return data()->isEmpty();
    return data()->isFilterEqual(*other.data());
}

// Compares only the settings that count for the mode in use. Two Online selections without a name
// list are equal even if their systems or time ranges differ.
bool SourceAndFilter::isSourceEqual(const SourceAndFilter& other) const
{
    if (sourceMode != other.sourceMode)
        return false;
    if (sourceMode == Constants::ArchiveOracle) {
        if (timeRange.getType() != other.timeRange.getType())
            return false;
        // An arbitrary range is defined by its two ends; the other types are compared by their
        // count and by whether the range is frozen.
        if (timeRange.getType() == TimeRange::Arbitrary) {
            if (timeRange.getStartTime() != other.timeRange.getStartTime()
                || timeRange.getEndTime() != other.timeRange.getEndTime())
                return false;
        } else if (timeRange.getValueCount() != other.timeRange.getValueCount()
                   || timeRange.isRangeFrozen() != other.timeRange.isRangeFrozen()) {
            return false;
        }
    }
    if (useDpList != other.useDpList)
        return false;
    // With the name list in use the systems are not compared, in any mode.
    if (useDpList)
        return areTwoNameListsEqual(dpNames, other.dpNames);
    if (sourceMode == Constants::ArchiveOracle)
        return areTwoNameListsEqual(systems, other.systems);
    return true;
}

bool SourceAndFilter::isEqual(const SourceAndFilter& other) const
{
    return isFilterEqual(other) && isSourceEqual(other);
}

bool SourceAndFilter::areTwoNameListsEqual(const QStringList& first, QStringList second) const
{
    if (first.size() != second.size())
        return false;
    for (const QString& entry : first) {
        if (!second.contains(entry, Qt::CaseSensitive))
            return false;
    }
    return true;
}

// True when each rule set consists of one ValueFilterFixedMulti whose isAllIncluded() agrees with
// the set's include mark. A container without rule sets also gives true. The container must not be
// null, so check isNull() first.
bool SourceAndFilter::isWildcardFilter() const
{
    for (const FilterRuleSet& set : data()->m_ruleSets) {
        const QList<QSharedPointer<ValueFilter>>& filters = set.getFilters();
        if (filters.size() != 1)
            return false;
        const ValueFilterFixedMulti* multi = dynamic_cast<const ValueFilterFixedMulti*>(filters.first().data());
        if (!multi || multi->isAllIncluded() != set.isInclude())
            return false;
    }
    return true;
}

// Recognises a first rule set made of two single-value filters on "ForceFiltered" and "Filtered";
// a filter on another property gives false. As above, a container is required.
bool SourceAndFilter::isWildcardEmbeddedFilter() const
{
    const QList<FilterRuleSet>& sets = data()->m_ruleSets;
    if (sets.isEmpty())
        return false;
    const FilterRuleSet& first = sets.first();
    if (first.getFilters().size() != 2)
        return false;

    // Stays true while ForceFiltered is false and Filtered is true; either opposite value clears
    // it.
    bool mark = true;
    for (const QSharedPointer<ValueFilter>& filter : first.getFilters()) {
        const ValueFilterSingleValue* single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
        if (!single)
            return false;
        const QString valueId = single->getValueId();
        if (valueId == QLatin1String("ForceFiltered")) {
            if (single->getFilterValue().toBool())
                mark = false;
        } else if (valueId == QLatin1String("Filtered")) {
            if (!single->getFilterValue().toBool())
                mark = false;
        } else {
            return false;
        }
    }
    // The mark and the include flag must be opposite. ForceFiltered false with Filtered true needs
    // an exclude set, while ForceFiltered false with Filtered false clears the mark and needs an
    // include set.
    return mark != first.isInclude();
}

QString SourceAndFilter::toString() const
{
    const int setCount = isNull() ? 0 : data()->m_ruleSets.size();
    QString text = QStringLiteral("SourceAndFilter: contains %1 filters in %2 rules sets")
                       .arg(QString::number(getFilterCount()), QString::number(setCount));
    if (!isNull()) {
        for (const FilterRuleSet& set : data()->m_ruleSets)
            text += QStringLiteral("###############################################\n%1").arg(set.toString());
    }
    // All texts go into one arg call, so a name that holds something like "%7" is not taken for a
    // marker.
    text += QStringLiteral("\nthe mode is: %1, time range %2, useDpList %3 system(s) %4 (%5) DP(s) %6 (%7)")
                .arg(QString::number(sourceMode), timeRange.getDescription(), QString::number(useDpList ? 1 : 0),
                     QString::number(systems.size()), systems.join(QLatin1Char('|')),
                     QString::number(dpNames.size()), dpNames.join(QLatin1Char('|')));
    return text;
}
