/*
 * Turns short rule texts into selections for the query tests. ruleSet writes one set, the caller
 * joins sets into a JSON array, and filterFromSets wraps that array in a full document for the
 * production parser. hourRequest adds the archive mode, systems and a fixed time range on top.
 */
#include "QueryFilterJson.h"

#include "FilterRuleContainer.h"
#include "TimeRange.h"
#include "WildcardConfig.h"

#include <QtTest>

namespace QueryFilterJson
{
SourceAndFilter filterFromSets(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase)
{
    const WildcardConfig wildcards(log);
    // Without rule sets no JSON is parsed, and matchCase has no effect.
    if (setsJson.isEmpty())
        return SourceAndFilter(log, QStringLiteral("test"));
    // Both values go into one arg call, so a %1 or %2 inside the rule sets stays as written
    // instead of being replaced.
    const QString json = QStringLiteral(R"({"Version": 1, "matchCase": %1, "filterRulesSets": %2})")
                             .arg(matchCase ? QStringLiteral("true") : QStringLiteral("false"), setsJson);
    QString error;
    SourceAndFilter filter = FilterRuleContainer::createFromJson(wildcards, json, QStringLiteral("test"), error);
    // Only a warning is issued; the filter is returned even so, and the caller receives it.
    if (!error.isEmpty() || filter.isNull())
        qWarning("filter JSON not read: %s (%s)", qPrintable(error), qPrintable(json));
    return filter;
}

QString ruleSet(const QStringList& filters, bool include)
{
    return QStringLiteral(R"({"include": %1, "filters": [%2]})")
        .arg(include ? QStringLiteral("true") : QStringLiteral("false"), filters.join(QStringLiteral(", ")));
}

SourceAndFilter hourRequest(const MsgLoggingProducer* log, const QStringList& systems, const QString& sets,
                            bool matchCase)
{
    SourceAndFilter filter = sets.isEmpty() ? SourceAndFilter(log, "request") : filterFromSets(log, sets, matchCase);
    // Set after parsing, so these values replace whatever the JSON form gave.
    filter.sourceMode = Constants::ArchiveOracle;
    filter.systems = systems;
    TimeRange range(log, Qt::UTC);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    range.setEndTime(QDateTime(QDate(2024, 5, 1), QTime(11, 0), Qt::UTC));
    filter.timeRange = range;
    return filter;
}
}
