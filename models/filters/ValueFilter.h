#ifndef VALUEFILTER_H
#define VALUEFILTER_H

#include "Constants.h"
#include "FilterRule.h"
#include "JsonWriterParser.h"
#include "WildcardConfig.h"

#include <QJsonValue>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

// One condition on one alarm property: the property (value identifier), the
// alarm of a came/went pair that supplies the value (value source) and the
// include and exclude rules that decide on the value. Base of all filter kinds.
class ValueFilter : public JsonWriterParser
{
public:
    ValueFilter(const WildcardConfig& wildcards, const QString& valueId, Constants::ValueSource source,
                bool matchCase);
    ValueFilter(const ValueFilter& other);
    ~ValueFilter() override;

    void reset() override;
    QJsonValue toJson(const QStringList& path) override;

    virtual QString getJsonTypeName() const = 0;
    virtual bool isEmpty() const;
    virtual bool isEqual(const ValueFilter* other) const;
    virtual bool parse(const QStringList& path, const QJsonValue& value) = 0;
    virtual bool isValueMatch(const QVariant& value) const;
    virtual QString getValueId() const;
    virtual Constants::ValueSource getSource() const;
    virtual void setMatchCase(bool matchCase) = 0;
    virtual QString toString() const = 0;
    virtual QJsonValue filterToJson(const QStringList& path) = 0;
    // Whether isValueMatch takes the alarm's time itself (a QDateTime) rather than the
    // text the alarm shows for it; false unless the kind compares times.
    virtual bool comparesInstants() const;

    const QList<QSharedPointer<FilterRule>>& getIncludeRules() const { return m_includeRules; }
    // The include rules under the name the query criteria translators use.
    const QList<QSharedPointer<FilterRule>>& includeRules() const { return m_includeRules; }
    const QList<QSharedPointer<FilterRule>>& getExcludeRules() const { return m_excludeRules; }
    const WildcardConfig& getWildcardConfig() const { return m_wildcardConfig; }
    bool isMatchCase() const { return m_matchCase; }

    static QString getFilterKey();
    static QString getFixedFilterKey();
    static QString getFixedMultiFilterKey();
    static QString getValueIdKey();
    static QString getSourceKey();
    static QString getFixedFilterKindKey();
    static QString getFixedFilterIncludeKey();

protected:
    QList<QSharedPointer<FilterRule>> m_includeRules;
    QList<QSharedPointer<FilterRule>> m_excludeRules;
    WildcardConfig m_wildcardConfig;
    QString m_valueId;
    Constants::ValueSource m_source;
    bool m_matchCase;
};

#endif // VALUEFILTER_H
