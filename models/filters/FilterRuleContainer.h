#ifndef FILTERRULECONTAINER_H
#define FILTERRULECONTAINER_H

#include "FilterRuleSet.h"
#include "JsonWriterParser.h"
#include "WildcardConfig.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmInstance;
class SourceAndFilter;

// A whole structured filter: include and exclude rule sets and a match-case
// flag. An alarm passes when it matches at least one include set (or there
// is none) and no exclude set. JSON form:
// {"Version": 1, "filterRulesSets": [rule sets], "matchCase": bool}.
class FilterRuleContainer : public JsonWriterParser
{
public:
    using ValueParser = bool (FilterRuleContainer::*)(const QStringList& path, const QJsonValue& value);
    using ValueWriter = bool (FilterRuleContainer::*)(const QStringList& path, const QString& key,
                                                      QJsonObject& object);
    using JsonMethods = QMap<QString, JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter>>;

    FilterRuleContainer(const WildcardConfig& wildcards, const QList<FilterRuleSet>& ruleSets, bool matchCase);

    // A new container read from JSON text, held by a selection named name; on
    // failure the selection holds no container and error tells why.
    static SourceAndFilter createFromJson(const WildcardConfig& wildcards, const QString& jsonText,
                                          const QString& name, QString& error);

    bool parse(const QStringList& path, const QJsonValue& value);
    static JsonMethods getAllJsonMethods();
    QJsonValue toJson(const QStringList& path) override;
    void reset() override;

    bool parseMatchCase(const QStringList& path, const QJsonValue& value);
    bool parseRuleSet(const QStringList& path, const QJsonValue& value);
    bool writeMatchCase(const QStringList& path, const QString& key, QJsonObject& object);
    bool writeRuleSet(const QStringList& path, const QString& key, QJsonObject& object);

    bool alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;
    bool checkIfAlarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;
    // Whether the alarm passes while the values of the pending properties are still
    // to come: NoMatch when it cannot pass whatever they are, Matches when it passes
    // whatever they are, else MayMatch.
    FilterRuleSet::Match matchWithPending(const QSharedPointer<AlarmInstance>& alarm,
                                          const FilterRuleSet::PendingProperty& pending) const;

    bool isEmpty() const;
    int getFilterCount() const;
    bool isFilterEqual(const FilterRuleContainer& other) const;
    bool secondSetIdenticalToFirst(const QList<FilterRuleSet>& first, const QList<FilterRuleSet>& second) const;

    void setMatchCase(bool matchCase);

    // Read directly by the query criteria builders and the source-and-filter selection.
    QList<FilterRuleSet> m_ruleSets;
    bool m_matchCase;
    bool m_hasIncludeSets = false;
    bool m_hasExcludeSets = false;

private:
    // The wildcard characters of the rule sets read from JSON, so that a
    // filter written with configured characters keeps its meaning when read.
    WildcardConfig m_wildcardConfig;
};

#endif // FILTERRULECONTAINER_H
