/*
 * Holds what the filter kinds share: the identity of the filtered value, the include and exclude
 * rules, and the JSON wrapping around the part specific to a kind. Derived classes fill the rule
 * lists and supply filterToJson(); toJson() adds the identity around that, and isValueMatch() runs
 * the rules.
 */
#include "ValueFilter.h"

#include "PropertyId.h"

#include <QJsonObject>

ValueFilter::ValueFilter(const WildcardConfig& wildcards, const QString& valueId, Constants::ValueSource source,
                         bool matchCase)
    : JsonWriterParser(&wildcards)
    , m_wildcardConfig(wildcards)
    , m_valueId(PropertyId::canonical(valueId))
    , m_source(source)
    , m_matchCase(matchCase)
{
}

ValueFilter::ValueFilter(const ValueFilter& other) = default;

ValueFilter::~ValueFilter() = default;

// Drops the rules but keeps the value id, the source and the case setting, so the filter still
// refers to the same property and can be given new rules.
void ValueFilter::reset()
{
    JsonWriterParser::reset();
    m_includeRules.clear();
    m_excludeRules.clear();
}

QJsonValue ValueFilter::toJson(const QStringList& path)
{
    const QJsonValue kindValue = filterToJson(path);
    // A null from the derived class means there is nothing to write, so it is passed on unwrapped
    // and no half-filled filter element is produced.
    if (kindValue.isNull()) {
        return kindValue;
    }
    QJsonObject definition;
    definition.insert(getValueIdKey(), m_valueId);
    definition.insert(getSourceKey(), Constants::getValueSourceName(m_source));
    // The kind's name is itself the key, so a date filter gives {"filter": {"valueId": ...,
    // "source": ..., "date": {...}}}.
    definition.insert(getJsonTypeName(), kindValue);
    QJsonObject element;
    element.insert(getFilterKey(), definition);
    return element;
}

bool ValueFilter::isEmpty() const
{
    return m_includeRules.isEmpty() && m_excludeRules.isEmpty();
}

// Compares only source, value id and kind. Rules and the case setting are not looked at, so a kind
// that needs its content compared has to override this.
bool ValueFilter::isEqual(const ValueFilter* other) const
{
    if (other == nullptr) {
        return false;
    }
    return other->getSource() == getSource() && other->getValueId() == getValueId()
        && other->getJsonTypeName() == getJsonTypeName();
}

bool ValueFilter::isValueMatch(const QVariant& value) const
{
    // Include rules are alternatives: one match is enough, and an empty list lets the value
    // through to the exclude rules.
    if (!m_includeRules.isEmpty()) {
        bool included = false;
        for (const QSharedPointer<FilterRule>& rule : m_includeRules) {
            if (rule->isMatch(value)) {
                included = true;
                break;
            }
        }
        if (!included) {
            return false;
        }
    }
    // A single matching exclude rule rejects the value, even if an include rule accepted it. With
    // no rules at all, every value passes.
    for (const QSharedPointer<FilterRule>& rule : m_excludeRules) {
        if (rule->isMatch(value)) {
            return false;
        }
    }
    return true;
}

bool ValueFilter::comparesInstants() const
{
    return false;
}

QString ValueFilter::getValueId() const
{
    return m_valueId;
}

Constants::ValueSource ValueFilter::getSource() const
{
    return m_source;
}

QString ValueFilter::getFilterKey()
{
    static const QString key = QStringLiteral("filter");
    return key;
}

QString ValueFilter::getFixedFilterKey()
{
    static const QString key = QStringLiteral("fixedFilter");
    return key;
}

QString ValueFilter::getFixedMultiFilterKey()
{
    static const QString key = QStringLiteral("fixedMultiFilter");
    return key;
}

QString ValueFilter::getValueIdKey()
{
    static const QString key = QStringLiteral("valueId");
    return key;
}

QString ValueFilter::getSourceKey()
{
    static const QString key = QStringLiteral("source");
    return key;
}

QString ValueFilter::getFixedFilterKindKey()
{
    static const QString key = QStringLiteral("kind");
    return key;
}

QString ValueFilter::getFixedFilterIncludeKey()
{
    static const QString key = QStringLiteral("include");
    return key;
}
