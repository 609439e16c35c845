#include "ValarchValueFilter.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "QueryBuilder.h"
#include "ValueFilter.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"

#include <QLocale>

ValarchValueFilter::ValarchValueFilter(const ValarchCriteriaData* parent)
    : ValarchCriteriaData(parent)
    , m_chain(nullptr)
{
}

ValarchValueFilter::~ValarchValueFilter() = default;

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilter(
    const QueryValueFilterChain<ValarchValueFilter>& chain, const QSharedPointer<ValueFilter>& filter,
    bool positive, QStringList& warnings)
{
    // Only filters on the alarm's own values can narrow the query.
    if (filter.isNull() || filter->isEmpty() || !filter->isValid() || filter->getSource() != Constants::This)
        return NoCondition;
    m_chain = &chain;
    const ConversionResult own = processValueFilter(filter, positive, warnings);
    if (own != NotHandled)
        return own;
    return askElementsBehind(&chain, [&](ValarchValueFilter& element) {
        return element.processValueFilter(chain, filter, positive, warnings);
    });
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilter(const QSharedPointer<ValueFilter>& filter,
                                                                           bool positive, QStringList& warnings)
{
    const QString type = filter->getJsonTypeName();
    if (type == ValueFilterDate::jsonTypeName())
        return processValueFilterDate(filter, positive, warnings);
    if (type == ValueFilterStringPattern::jsonTypeName())
        return processValueFilterStringPattern(filter, positive, warnings);
    if (type == ValueFilterNumbers::jsonTypeName())
        return processValueFilterNumbers(filter, positive, warnings);
    if (type == ValueFilterFixedMulti::jsonTypeName())
        return processValueFilterFixedMulti(filter, positive, warnings);
    if (type == ValueFilterSingleValue::jsonTypeName())
        return processValueFilterSingleValue(filter, positive, warnings);
    // Kinds the built-in translation does not know may be known to a later element.
    const ConversionResult behind = askElementsBehind(m_chain, [&](ValarchValueFilter& element) {
        return element.processValueFilter(filter, positive, warnings);
    });
    if (behind != NotHandled)
        return behind;
    MSG_LOG(this, MsgLoggerEnums::Warning) << "unexpected value filter type for query: " << type;
    return NotHandled;
}

const QString ValarchValueFilter::addNewFilterField(const QString& propertyId)
{
    const QString field = ValarchCriteriaData::addNewFilterField(propertyId);
    if (!field.isEmpty() || m_chain == nullptr)
        return field;
    QString found;
    askElementsBehind(m_chain, [&](ValarchValueFilter& element) {
        found = element.addNewFilterField(propertyId);
        return found.isEmpty() ? NotHandled : Converted;
    });
    return found.isEmpty() ? QString() : found;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterDate(const QSharedPointer<ValueFilter>& filter,
                                                                               bool positive, QStringList& warnings)
{
    // Date filters are never put into a value-archive query.
    Q_UNUSED(filter)
    Q_UNUSED(positive)
    Q_UNUSED(warnings)
    return NotHandled;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool positive, QStringList& warnings)
{
    Q_UNUSED(positive)
    Q_UNUSED(warnings)
    const ValueFilterStringPattern* pattern = dynamic_cast<const ValueFilterStringPattern*>(filter.data());
    if (pattern == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterStringPattern returned NULL for filter of type " << filter->getJsonTypeName();
        return NotHandled;
    }
    // The query's LIKE always matches case.
    if (!pattern->isMatchCase())
        return NoCondition;
    const QString field = findFilterField(filter->getValueId());
    if (field.isEmpty())
        return NotHandled;
    QStringList conditions;
    for (const QString& text : pattern->getStringPatterns()) {
        if (!QueryBuilder::isQuotableText(text, QLatin1Char('"'))) {
            // Leaving out one alternative would lose alarms: the whole filter stays in memory.
            MSG_LOG(this, MsgLoggerEnums::Debug) << "pattern not put into query, filtered in memory: " << text;
            return NoCondition;
        }
        conditions << QStringLiteral("(%1 LIKE \"%2\")").arg(field, text);
    }
    if (!conditions.isEmpty())
        m_positiveParts << QStringLiteral("(%1)").arg(conditions.join(QStringLiteral(" OR ")));
    return Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterNumbers(
    const QSharedPointer<ValueFilter>& filter, bool positive, QStringList& warnings)
{
    Q_UNUSED(positive)
    Q_UNUSED(warnings)
    const ValueFilterNumbers* numbers = dynamic_cast<const ValueFilterNumbers*>(filter.data());
    if (numbers == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterNumbers returned NULL for filter of type " << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString field = findFilterField(filter->getValueId());
    if (field.isEmpty())
        return NotHandled;
    // Excluded numbers are only filtered in memory, so the query cannot express the filter.
    if (!numbers->getExcludeRules().isEmpty())
        return NoCondition;
    QStringList pieces;
    for (const QSharedPointer<FilterRule>& rule : numbers->getIncludeRules()) {
        if (const auto* comparison = dynamic_cast<const FilterRuleComparable<double>*>(rule.data())) {
            const QString limit = numberText(comparison->getValueLimit());
            switch (comparison->getComparisonMethod()) {
            case FilterRuleComparable<double>::Less:
                pieces << QStringLiteral("(%1 < %2)").arg(field, limit);
                break;
            case FilterRuleComparable<double>::Greater:
                pieces << QStringLiteral("(%1 > %2)").arg(field, limit);
                break;
            case FilterRuleComparable<double>::Equal:
                pieces << QStringLiteral("(%1 = %2)").arg(field, limit);
                break;
            default:
                break;
            }
        } else if (const auto* range = dynamic_cast<const FilterRuleRange<double>*>(rule.data())) {
            pieces << QStringLiteral("((%1 >= %2) AND (%1 <= %3))")
                          .arg(field, numberText(range->getMin()), numberText(range->getMax()));
        } else {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "INTERNAL: the rule for filter " << filter->getJsonTypeName()
                                                    << " is neither Comparable nor Range";
            return NotHandled;
        }
    }
    if (!pieces.isEmpty())
        m_positiveParts << QStringLiteral("(%1)").arg(pieces.join(QStringLiteral(" OR ")));
    return Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterFixedMulti(
    const QSharedPointer<ValueFilter>& filter, bool positive, QStringList& warnings)
{
    const ValueFilterFixedMulti* multi = dynamic_cast<const ValueFilterFixedMulti*>(filter.data());
    if (multi == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterFixedMulti returned NULL for filter of type " << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString field = findFilterField(filter->getValueId());
    if (field.isEmpty())
        return NotHandled;
    const QList<QSharedPointer<ValueFilterFixed>> members = multi->getFilters();
    // A member without a filter passes every value, and so does the whole group.
    for (const QSharedPointer<ValueFilterFixed>& member : members) {
        if (member.isNull() || member->getFilter().isNull())
            return NoCondition;
    }
    QStringList alternatives;
    // Some include member has no condition of its own: the group cannot be narrowed.
    bool unconstrained = false;
    bool delayed = false;
    for (const QSharedPointer<ValueFilterFixed>& member : members) {
        if (!member->isInclude())
            continue;
        const QSharedPointer<ValueFilter>& inner = member->getFilter();
        const QueryValueFilterChain<ValarchValueFilter> chain = m_configuration->getValarchCriteriaPlugins(this);
        bool translated = false;
        for (const QSharedPointer<ValarchValueFilter>& element : chain) {
            element->clearData();
            const ConversionResult result = element->processValueFilter(inner, positive, warnings);
            if (result == DelayedPostFilter || result == ConvertedDelayedPostFilter)
                delayed = true;
            if (endsWithoutCondition(result))
                break;
            if (isConverted(result)) {
                borrowBasicData(element.data());
                const QString criteria = element->getQueryCriteria();
                if (criteria.isEmpty())
                    unconstrained = true;
                else
                    alternatives << criteria;
                translated = true;
            }
        }
        // An alternative left out of the OR would lose the alarms only it accepts.
        if (!translated)
            unconstrained = true;
    }
    if (unconstrained)
        return delayed ? DelayedPostFilter : NoCondition;
    // Every alternative is switched off: no alarm passes. No system has an
    // empty name, so this well-formed condition matches no alarm.
    if (alternatives.isEmpty())
        m_positiveParts << QStringLiteral("(_SYS = \"\")");
    else
        m_positiveParts << QStringLiteral("(%1)").arg(alternatives.join(QStringLiteral(" OR ")));
    return delayed ? ConvertedDelayedPostFilter : Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterSingleValue(
    const QSharedPointer<ValueFilter>& filter, bool positive, QStringList& warnings)
{
    Q_UNUSED(positive)
    const ValueFilterSingleValue* single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
    if (single == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterSingleValue returned NULL for filter of type " << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString property = filter->getValueId();
    const QString field = findFilterField(property);
    if (field.isEmpty())
        return NotHandled;
    if (property == PropertyId::AckState)
        return processValueFilterSingleValueAckState(*single, field, warnings);
    const QVariant value = getSingleValue(*single);
    if (!value.isValid())
        return NotHandled;
    const QString text = value.toString();
    // The direction's texts are fixed here, and a boolean is written as true or
    // false; any other value is the operator's text and must stand bare safely.
    const bool fixedText = property == PropertyId::Direction || value.type() == QVariant::Bool;
    if (!fixedText && !QueryBuilder::isBareValue(text)) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "value not put into query, filtered in memory: " << text;
        return NoCondition;
    }
    m_positiveParts << QStringLiteral("(%1 = %2)").arg(field, text);
    return Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterSingleValueAckState(
    const ValueFilterSingleValue& filter, const QString& field, QStringList& warnings)
{
    return QueryCriteriaData::processValueFilterSingleValueAckState(filter, field, warnings);
}

QVariant ValarchValueFilter::getSingleValue(const ValueFilterSingleValue& filter) const
{
    static const QString valueTrue = QStringLiteral("\"TRUE\"");
    static const QString valueFalse = QStringLiteral("\"FALSE\"");
    return QueryCriteriaData::getSingleValue(filter, valueTrue, valueFalse);
}

QString ValarchValueFilter::numberText(double number)
{
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}
