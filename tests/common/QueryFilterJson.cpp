#include "QueryFilterJson.h"

#include "FilterRuleContainer.h"
#include "WildcardConfig.h"

#include <QtTest>

namespace QueryFilterJson
{
SourceAndFilter filterFromSets(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase)
{
    const WildcardConfig wildcards(log);
    if (setsJson.isEmpty())
        return SourceAndFilter(log, QStringLiteral("test"));
    const QString json = QStringLiteral(R"({"Version": 1, "matchCase": %1, "filterRulesSets": %2})")
                             .arg(matchCase ? QStringLiteral("true") : QStringLiteral("false"), setsJson);
    QString error;
    SourceAndFilter filter = FilterRuleContainer::createFromJson(wildcards, json, QStringLiteral("test"), error);
    if (!error.isEmpty() || filter.isNull())
        qWarning("filter JSON not read: %s (%s)", qPrintable(error), qPrintable(json));
    return filter;
}
}
