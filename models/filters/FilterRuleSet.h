#ifndef FILTERRULESET_H
#define FILTERRULESET_H

#include "JsonWriterParser.h"
#include "ValueFilter.h"
#include "WildcardConfig.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AlarmInstance;

// One conjunction of value filters: an alarm matches the set when every value
// filter passes the alarm's value of its property. The include mark tells the
// filter container whether the set admits or rejects the alarms it matches.
// JSON form: {"filters": [filter elements], "include": bool}.
class FilterRuleSet : public JsonWriterParser
{
public:
    using ValueParser = bool (FilterRuleSet::*)(const QStringList& path, const QJsonValue& value);
    using ValueWriter = bool (FilterRuleSet::*)(const QStringList& path, const QString& key, QJsonObject& object);
    using JsonMethods = QMap<QString, JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter>>;

    FilterRuleSet(const WildcardConfig& wildcards, bool include, bool matchCase);

    bool parse(const QStringList& path, const QJsonValue& value);
    static JsonMethods getAllJsonMethods();
    QJsonValue toJson(const QStringList& path) override;
    void reset() override;

    bool parseInclude(const QStringList& path, const QJsonValue& value);
    bool parseFilters(const QStringList& path, const QJsonValue& value);
    bool writeInclude(const QStringList& path, const QString& key, QJsonObject& object);
    bool writeFilters(const QStringList& path, const QString& key, QJsonObject& object);

    // How far an alarm is known to match while the values of some of its
    // properties are still to come.
    enum Match
    {
        NoMatch,
        MayMatch,
        Matches
    };
    // Names the properties whose values are still to come.
    using PendingProperty = std::function<bool(const QString& valueId)>;

    bool isEmpty() const { return m_filters.isEmpty(); }
    bool alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;
    // The match of the alarm with the filters of the pending properties left
    // open: NoMatch when a filter of a property it has fails, MayMatch when
    // all those pass and an open filter is left, else Matches.
    Match matchWithPending(const QSharedPointer<AlarmInstance>& alarm, const PendingProperty& pending) const;
    bool operator==(const FilterRuleSet& other) const;
    bool secondFiltersAreCompatible(const QList<QSharedPointer<ValueFilter>>& first,
                                    const QList<QSharedPointer<ValueFilter>>& second) const;

    void addValueFilter(const QSharedPointer<ValueFilter>& filter);
    void setMatchCase(bool matchCase);
    QString toString() const;

    bool isInclude() const { return m_include; }
    bool isMatchCase() const { return m_matchCase; }
    const QList<QSharedPointer<ValueFilter>>& getFilters() const { return m_filters; }
    const WildcardConfig& getWildcardConfig() const { return m_wildcardConfig; }

private:
    bool m_include;
    bool m_matchCase;
    QList<QSharedPointer<ValueFilter>> m_filters;
    WildcardConfig m_wildcardConfig;
};

#endif // FILTERRULESET_H
