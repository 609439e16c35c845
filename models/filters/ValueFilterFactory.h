#ifndef VALUEFILTERFACTORY_H
#define VALUEFILTERFACTORY_H

#include "Constants.h"
#include "JsonParser.h"
#include "ValueFilter.h"
#include "WildcardConfig.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// Creates value filters from the JSON of filter elements and filter
// definitions. Every filter it creates gets the factory's wildcard
// configuration and match-case flag; after a null result the factory's error
// text tells why.
class ValueFilterFactory : public JsonParser
{
public:
    ValueFilterFactory(const WildcardConfig& config, bool matchCase);
    ~ValueFilterFactory() override;

    QSharedPointer<ValueFilter> parse(const QStringList& path, const QJsonValue& element);
    QSharedPointer<ValueFilter> createFilter(const QStringList& path, const QJsonValue& definition);
    QSharedPointer<ValueFilter> createFixedFilter(const QStringList& path, const QJsonValue& value);
    QSharedPointer<ValueFilter> createFixedMultiFilter(const QStringList& path, const QJsonValue& value);
    QSharedPointer<ValueFilter> createTyped(const QStringList& path, const QJsonObject& definition,
                                            const QString& valueId, Constants::ValueSource source);
    bool getValueForKey(const QStringList& path, const QJsonObject& object, const QString& key, QString& value,
                        bool optional);
    bool getValueSource(const QStringList& path, const QJsonObject& object, Constants::ValueSource& source);

private:
    WildcardConfig m_wildcardConfig;
    bool m_matchCase;
};

#endif // VALUEFILTERFACTORY_H
