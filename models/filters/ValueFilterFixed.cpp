/*
 * Puts a kind and an include flag in front of one inner filter. Reading goes through a table that
 * maps JSON keys to parser methods, and the inner filter is built by a ValueFilterFactory, the
 * same class that creates fixed filters from their elements. Questions about value id, source and
 * matching are passed on to the inner filter, with set answers while there is none.
 */
#include "ValueFilterFixed.h"

#include "MsgLoggingMessage.h"
#include "ValueFilterFactory.h"

// The base gets an empty value id and This as source because these belong to the inner filter;
// getValueId() and getSource() ask that filter instead.
ValueFilterFixed::ValueFilterFixed(const WildcardConfig& config, bool matchCase)
    : ValueFilter(config, QString(), Constants::This, matchCase)
{
}

// The copy has its own kind and include flag but shares the inner filter, so setMatchCase() on the
// copy also reaches the inner filter of the original.
ValueFilterFixed::ValueFilterFixed(const ValueFilterFixed& other) = default;

QString ValueFilterFixed::jsonTypeName()
{
    static const QString name = QStringLiteral("fixed");
    return name;
}

QString ValueFilterFixed::getJsonTypeName() const
{
    return jsonTypeName();
}

// The writer slots are null because toJson() does the writing by hand; a new key needs an entry
// here and an insert there.
ValueFilterFixed::JsonMethods ValueFilterFixed::getAllJsonMethods()
{
    JsonMethods methods;
    methods.insert(getFilterKey(), {&ValueFilterFixed::parseFilter, nullptr});
    methods.insert(getFixedFilterIncludeKey(), {&ValueFilterFixed::parseInclude, nullptr});
    methods.insert(getFixedFilterKindKey(), {&ValueFilterFixed::parseKind, nullptr});
    return methods;
}

void ValueFilterFixed::reset()
{
    ValueFilter::reset();
    m_include = true;
    m_filter.reset();
}

bool ValueFilterFixed::parse(const QStringList& path, const QJsonValue& value)
{
    // The result is kept in the valid flag, as every configured object does.
    m_valid = JsonWriterParser::parseJsonValue(this, path, value, getAllJsonMethods());
    return m_valid;
}

// The factory's createFilter() knows just the typed filters, so JSON cannot nest a fixed filter
// inside another one.
bool ValueFilterFixed::parseFilter(const QStringList& path, const QJsonValue& value)
{
    ValueFilterFactory factory(m_wildcardConfig, m_matchCase);
    m_filter = factory.createFilter(path, value);
    if (m_filter.isNull()) {
        // The factory is local to this call, so its message is copied before it goes.
        m_errorText = factory.getErrorText();
        return false;
    }
    return true;
}

bool ValueFilterFixed::parseInclude(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_include);
}

bool ValueFilterFixed::parseKind(const QStringList& path, const QJsonValue& value)
{
    QString kind;
    if (!jsonValueToNative(path, value, kind)) {
        return false;
    }
    if (kind.isEmpty()) {
        m_errorText = QStringLiteral("empty kind of fixed filter at %1").arg(jsonHierarchyToString(path));
        return false;
    }
    // Assigned after both checks, so a failed parse leaves the former kind in place.
    m_kind = kind;
    return true;
}

QJsonValue ValueFilterFixed::toJson(const QStringList& path)
{
    // Everything the factory reads is written back, and what was absent when
    // it was read (the inner filter, the kind) is left out again, so that a
    // stored filter keeps loading and can be saved again as it was.
    // The inner filter stands under the element key, and its errors name that place.
    const QStringList elementPath = QStringList(path) << getFixedFilterKey();
    QJsonObject object;
    if (!m_filter.isNull()) {
        const QJsonValue inner = m_filter->toJson(elementPath);
        // Failure is reported as a value that is not an object; ValueFilterFixedMulti::toJson()
        // tests this method's result in the same way.
        if (!inner.isObject()) {
            m_errorText = QStringLiteral("error writing filter of fixed filter for %1: %2")
                              .arg(jsonHierarchyToString(elementPath), m_filter->getErrorText());
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "ValueFilterFixed::toJson(): toJson() of filter returned not JsonObject: " << m_filter->getErrorText();
            return QJsonValue();
        }
        // The object written by the inner filter becomes the base, and kind and include are added
        // beside its keys, which gives the flat layout that the parser table reads.
        object = inner.toObject();
    }
    if (!m_kind.isEmpty()) {
        object.insert(getFixedFilterKindKey(), m_kind);
    }
    object.insert(getFixedFilterIncludeKey(), m_include);
    QJsonObject element;
    element.insert(getFixedFilterKey(), object);
    return element;
}

// Kind and include flag do not count: a named filter that is switched on is still empty without a
// filled inner filter.
bool ValueFilterFixed::isEmpty() const
{
    return m_filter.isNull() || m_filter->isEmpty();
}

bool ValueFilterFixed::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterFixed* otherFixedFilter = dynamic_cast<const ValueFilterFixed*>(other);
    if (otherFixedFilter == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "ValueFilterFixed::isEqual(): otherFixedFilter is null";
        return false;
    }
    if (m_kind != otherFixedFilter->m_kind || m_include != otherFixedFilter->m_include) {
        return false;
    }
    // Two missing inner filters are equal, and one missing against one present is not. Past this
    // test both pointers can be followed.
    if (m_filter.isNull() || otherFixedFilter->m_filter.isNull()) {
        return m_filter.isNull() && otherFixedFilter->m_filter.isNull();
    }
    return m_filter->isEqual(otherFixedFilter->m_filter.data());
}

// The order of the tests matters: without an inner filter any value passes, whatever the include
// flag says. With one, a filter that is switched off rejects all values, so inside a group it adds
// nothing to what passes.
bool ValueFilterFixed::isValueMatch(const QVariant& value) const
{
    if (m_filter.isNull()) {
        return true;
    }
    if (!m_include) {
        return false;
    }
    return m_filter->isValueMatch(value);
}

bool ValueFilterFixed::comparesInstants() const
{
    return !m_filter.isNull() && m_filter->comparesInstants();
}

QString ValueFilterFixed::getValueId() const
{
    return m_filter.isNull() ? QString() : m_filter->getValueId();
}

Constants::ValueSource ValueFilterFixed::getSource() const
{
    return m_filter.isNull() ? Constants::This : m_filter->getSource();
}

void ValueFilterFixed::setMatchCase(bool matchCase)
{
    if (!m_filter.isNull()) {
        m_filter->setMatchCase(matchCase);
    }
}

// The three texts go into a single arg() call, which replaces the markers in one pass, so a "%2"
// inside the kind is not taken for a marker.
QString ValueFilterFixed::toString() const
{
    return QStringLiteral("Fixed filter, kind '%1', include '%2', filter: %3")
        .arg(m_kind, QString::number(m_include ? 1 : 0),
             m_filter.isNull() ? QStringLiteral("null") : m_filter->toString());
}

// toJson() is overridden and builds the element without this hook, so a call is logged as critical
// and yields a null value.
QJsonValue ValueFilterFixed::filterToJson(const QStringList& path)
{
    Q_UNUSED(path)
    MSG_LOG(this, MsgLoggerEnums::Critical) << "ValueFilterFixed::filterToJson(): this method shall not be called";
    return QJsonValue();
}

QString ValueFilterFixed::getKind() const
{
    return m_kind;
}

void ValueFilterFixed::setKind(const QString& kind)
{
    m_kind = kind;
}

void ValueFilterFixed::setInclude(bool include)
{
    m_include = include;
}

bool ValueFilterFixed::isInclude() const
{
    return m_include;
}

// The filter is shared with the caller, not copied. Null is allowed, and the methods that use the
// pointer test for it.
void ValueFilterFixed::setFilter(const QSharedPointer<ValueFilter>& filter)
{
    m_filter = filter;
}

// The reference is to the member itself, so it shows a later setFilter() and must not outlive this
// object.
const QSharedPointer<ValueFilter>& ValueFilterFixed::getFilter() const
{
    return m_filter;
}
