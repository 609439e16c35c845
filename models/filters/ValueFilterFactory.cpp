/*
 * Takes a JSON element with one key and lets that key choose the route: a plain typed filter, a
 * fixed filter or a group of fixed filters. On the plain route the value id and the source are
 * read first, createTyped() then makes an object for the remaining key, and that object parses its
 * own value. On the fixed routes the value is handed over whole, and those filters come back here
 * through a factory of their own for what is nested inside them.
 */
#include "ValueFilterFactory.h"

#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"
#include "ValueFilterText.h"

// The base is constructed before the members, so it gets the address of the caller's config, while
// the filters are built from the copy in m_wildcardConfig.
ValueFilterFactory::ValueFilterFactory(const WildcardConfig& config, bool matchCase)
    : JsonParser(&config)
    , m_wildcardConfig(config)
    , m_matchCase(matchCase)
{
}

ValueFilterFactory::~ValueFilterFactory() = default;

QSharedPointer<ValueFilter> ValueFilterFactory::parse(const QStringList& path, const QJsonValue& element)
{
    QJsonObject object;
    if (!jsonValueToObject(path, element, object)) {
        return QSharedPointer<ValueFilter>();
    }
    // Has to come before constBegin() is read below: an empty object has no first entry, and with
    // two keys the choice would depend on key order.
    if (object.size() != 1) {
        m_errorText = QStringLiteral("JSON object with filter element must contain 1 value, but it contain %1 for %2")
                          .arg(QString::number(object.size()), jsonHierarchyToString(path));
        return QSharedPointer<ValueFilter>();
    }
    const QString key = object.constBegin().key();
    const QJsonValue value = object.constBegin().value();
    // The key joins the path here, so errors raised further down name the filter key as part of
    // the place, while this method's own errors name the element.
    const QStringList keyPath = path + QStringList(key);
    if (key == ValueFilter::getFilterKey()) {
        return createFilter(keyPath, value);
    }
    if (key == ValueFilter::getFixedFilterKey()) {
        return createFixedFilter(keyPath, value);
    }
    if (key == ValueFilter::getFixedMultiFilterKey()) {
        return createFixedMultiFilter(keyPath, value);
    }
    m_errorText = QStringLiteral("unexpected key '%1' for filter element for %2").arg(key, jsonHierarchyToString(path));
    return QSharedPointer<ValueFilter>();
}

// Returns a filter only once it is parsed and found not empty. ValueFilterFixed calls this
// directly for its inner filter, without going through parse().
QSharedPointer<ValueFilter> ValueFilterFactory::createFilter(const QStringList& path, const QJsonValue& definition)
{
    QJsonObject object;
    if (!jsonValueToObject(path, definition, object)) {
        return QSharedPointer<ValueFilter>();
    }
    QString valueId;
    if (!getValueForKey(path, object, ValueFilter::getValueIdKey(), valueId, false)) {
        return QSharedPointer<ValueFilter>();
    }
    Constants::ValueSource source = Constants::This;
    // An absent source is no error: the call then leaves This in place and returns true.
    if (!getValueSource(path, object, source)) {
        return QSharedPointer<ValueFilter>();
    }
    // Two values are the value id and the type key, and the third is the optional source. The
    // value id is known to be present by now, so an object with a single value has no type key.
    if (object.size() < 2 || object.size() > 3) {
        m_errorText = QStringLiteral("JSON object with filter definition must contain 2 or 3 values, but it contain %1 "
                                     "for %2")
                          .arg(QString::number(object.size()), jsonHierarchyToString(path));
        return QSharedPointer<ValueFilter>();
    }
    // The filter comes back unparsed; if it is null, createTyped() has already set the error text.
    const QSharedPointer<ValueFilter> filter = createTyped(path, object, valueId, source);
    if (filter.isNull()) {
        return filter;
    }
    const QString typeName = filter->getJsonTypeName();
    // The type name serves a second time, as the key under which the filter's own value stands and
    // as the last step of the path for its errors.
    if (!filter->parse(path + QStringList(typeName), object.value(typeName))) {
        // The child is released on return, so its errors have to be taken over first.
        propagateChildErrors(*filter);
        return QSharedPointer<ValueFilter>();
    }
    // A parse can succeed without yielding a rule: the numbers text "," has just empty items and
    // reports no error. Emptiness is therefore a question of its own.
    if (filter->isEmpty()) {
        m_errorText = QStringLiteral("parsed filter '%1' is empty for %2").arg(typeName, jsonHierarchyToString(path));
        return QSharedPointer<ValueFilter>();
    }
    return filter;
}

// Finds the type key by elimination: a key that is neither the value id nor the source names the
// type. A new filter type needs its own branch here, and the caller has to run parse() on the
// result.
QSharedPointer<ValueFilter> ValueFilterFactory::createTyped(const QStringList& path, const QJsonObject& definition,
                                                            const QString& valueId, Constants::ValueSource source)
{
    QString typeKey;
    bool typeKeyFound = false;
    for (auto it = definition.constBegin(); it != definition.constEnd(); ++it) {
        if (it.key() != ValueFilter::getValueIdKey() && it.key() != ValueFilter::getSourceKey()) {
            typeKey = it.key();
            typeKeyFound = true;
            break;
        }
    }
    // Reached when the object holds just the value id and the source: two values pass the size
    // check in createFilter(), yet neither names a type.
    if (!typeKeyFound) {
        m_errorText = QStringLiteral("filter type name is not found in %1").arg(jsonHierarchyToString(path));
        return QSharedPointer<ValueFilter>();
    }
    if (typeKey == ValueFilterDate::jsonTypeName()) {
        return QSharedPointer<ValueFilter>(new ValueFilterDate(m_wildcardConfig, valueId, source, m_matchCase));
    }
    if (typeKey == ValueFilterNumbers::jsonTypeName()) {
        return QSharedPointer<ValueFilter>(new ValueFilterNumbers(m_wildcardConfig, valueId, source, m_matchCase));
    }
    if (typeKey == ValueFilterSingleValue::jsonTypeName()) {
        return QSharedPointer<ValueFilter>(new ValueFilterSingleValue(m_wildcardConfig, valueId, source, m_matchCase));
    }
    if (typeKey == ValueFilterStringPattern::jsonTypeName()) {
        return QSharedPointer<ValueFilter>(
            new ValueFilterStringPattern(m_wildcardConfig, valueId, source, m_matchCase));
    }
    if (typeKey == ValueFilterText::jsonTypeName()) {
        return QSharedPointer<ValueFilter>(new ValueFilterText(m_wildcardConfig, valueId, source, m_matchCase));
    }
    m_errorText = QStringLiteral("unexpected key '%1' while expecting filter type name for %2")
                      .arg(typeKey, jsonHierarchyToString(path));
    return QSharedPointer<ValueFilter>();
}

// The result is not tested for emptiness as in createFilter(), so a fixed filter that parsed
// without an inner filter is not refused here.
QSharedPointer<ValueFilter> ValueFilterFactory::createFixedFilter(const QStringList& path, const QJsonValue& value)
{
    QSharedPointer<ValueFilterFixed> filter(new ValueFilterFixed(m_wildcardConfig, m_matchCase));
    if (!filter->parse(path, value)) {
        propagateChildErrors(*filter);
        return QSharedPointer<ValueFilter>();
    }
    return filter;
}

// The group parses the array itself and runs its own factory over the elements; one bad member
// makes the whole group fail.
QSharedPointer<ValueFilter> ValueFilterFactory::createFixedMultiFilter(const QStringList& path, const QJsonValue& value)
{
    QSharedPointer<ValueFilterFixedMulti> filter(new ValueFilterFixedMulti(m_wildcardConfig, m_matchCase));
    if (!filter->parse(path, value)) {
        propagateChildErrors(*filter);
        return QSharedPointer<ValueFilter>();
    }
    return filter;
}

// Reads a string that must not be empty. The optional flag forgives absence alone: a key that is
// present with a number or an empty string fails in both modes. The output is cleared first, so it
// is empty after a failure and also after an absent optional key.
bool ValueFilterFactory::getValueForKey(const QStringList& path, const QJsonObject& object, const QString& key,
                                        QString& value, bool optional)
{
    value.clear();
    const auto it = object.constFind(key);
    if (it == object.constEnd()) {
        if (optional) {
            return true;
        }
        m_errorText = QStringLiteral("key '%1' is missing for %2").arg(key, jsonHierarchyToString(path));
        return false;
    }
    if (!it.value().isString()) {
        m_errorText = QStringLiteral("the value of '%1' is not a string for %2").arg(key, jsonHierarchyToString(path));
        return false;
    }
    const QString text = it.value().toString();
    if (text.isEmpty()) {
        m_errorText = QStringLiteral("empty value of '%1' for %2").arg(key, jsonHierarchyToString(path));
        return false;
    }
    value = text;
    return true;
}

// Maps the source name to its enum value through the rules in Constants. The output is This unless
// a known name was read, also when the call fails.
bool ValueFilterFactory::getValueSource(const QStringList& path, const QJsonObject& object,
                                        Constants::ValueSource& source)
{
    source = Constants::This;
    QString name;
    if (!getValueForKey(path, object, ValueFilter::getSourceKey(), name, true)) {
        return false;
    }
    // The call above returns true both for a name it read and for an absent key, so presence is
    // tested here; otherwise the empty name would be looked up as a source.
    if (!object.contains(ValueFilter::getSourceKey())) {
        return true;
    }
    const QMap<QString, Constants::ValueSource>& names = Constants::getValueSourceNameRules();
    const auto it = names.constFind(name);
    if (it == names.constEnd()) {
        m_errorText = QStringLiteral("unexpected source name '%1' for %2").arg(name, jsonHierarchyToString(path));
        return false;
    }
    source = it.value();
    return true;
}
