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
#include <QRegularExpression>

namespace {
// Properties whose text is not a number: in memory, numbers read it as 0, while the
// query compares texts.
bool isNotNumber(const QString& property)
{
    static const QStringList texts{PropertyId::SystemName,     PropertyId::DpElement,     PropertyId::Abbreviation,
                                   PropertyId::Text,           PropertyId::AlertColor,    PropertyId::AlertFontStyle,
                                   PropertyId::AlertForeColor, PropertyId::AlarmId,       PropertyId::Comment,
                                   QStringLiteral("_SYS"),     QStringLiteral("_DP"),     QStringLiteral("_COMMENT"),
                                   QStringLiteral("_ALIAS")};
    return QueryCriteriaData::showsOwnText(property) || texts.contains(property);
}
}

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
    // The query selects by the patterns the filter reads; one it cannot read passes
    // nothing in memory and selects nothing here either.
    const QVector<QString> read = pattern->getReadPatterns();
    if (read.isEmpty())
        return NoCondition;
    if (filter->getValueId() == PropertyId::DpElement)
        return addElementNameCondition(read.toList(), true);
    if (showsOwnText(filter->getValueId()))
        return NoCondition;
    QStringList conditions;
    for (const QString& text : read) {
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
    if (!numbers->getExcludeRules().isEmpty() || isNotNumber(filter->getValueId()))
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
    if (property == PropertyId::DpElement)
        return addElementNameCondition(QStringList{value.toString()}, false);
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

QueryCriteriaData::ConversionResult ValarchValueFilter::addElementNameCondition(const QStringList& texts, bool patterns)
{
    // An alarm shows its element with the system ("Sys:pump.a", the root element as
    // "Sys:pump."); the query's _SYS holds the system, and _DP the data point's name
    // and the element's name, both without system. Each text becomes a condition that
    // selects exactly the names it matches; a text that cannot leaves the whole filter
    // to the filtering in memory.
    static const QRegularExpression onlyStars(QStringLiteral("^\\*+$"));
    const QChar dot = QLatin1Char('.');
    QStringList alternatives;
    for (const QString& text : texts) {
        // Every name matches: the filter narrows nothing.
        if (patterns && onlyStars.match(text).hasMatch())
            return Converted;
        const int colon = text.indexOf(QLatin1Char(':'));
        const QString system = text.left(colon);
        const QString name = text.mid(colon + 1);
        QString condition;
        // A name without its system or with a system pattern, and a root element,
        // whose _DP has no dot, stay out of the query.
        if (colon > 0 && QueryBuilder::isBareValue(system) && !name.contains(QLatin1Char(':'))) {
            if (!patterns) {
                if (name.contains(dot) && !name.endsWith(dot) && QueryBuilder::isBareValue(name))
                    condition = QStringLiteral("(_DP = %1)").arg(name);
            } else if (QueryBuilder::isQuotableText(name, QLatin1Char('"')) && !name.contains(QLatin1Char('[')) &&
                       !name.contains(QLatin1Char(']'))) {
                condition = elementPatternCondition(name);
            }
        }
        if (condition.isEmpty()) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "element name not put into query, filtered in memory: " << text;
            return NoCondition;
        }
        alternatives << QStringLiteral("((_SYS = %1) AND %2)").arg(system, condition);
    }
    if (!alternatives.isEmpty())
        m_positiveParts << QStringLiteral("(%1)").arg(alternatives.join(QStringLiteral(" OR ")));
    return Converted;
}

QString ValarchValueFilter::elementPatternCondition(const QString& name)
{
    // In memory the pattern reads "pump." for the root element and "pump.a" for a
    // leaf. A condition on _DP reads "pump" for the root, and holds for a leaf when
    // it holds for "pump.a" or for its data point's name "pump". The condition is
    // only written where it selects exactly the names the pattern matches.
    const QChar dot = QLatin1Char('.');
    const QChar star = QLatin1Char('*');
    const auto withoutTrailingStars = [star](QString text) {
        while (text.endsWith(star))
            text.chop(1);
        return text;
    };
    const auto isWildcard = [star](const QString& text) {
        return text.contains(star) || text.contains(QLatin1Char('?'));
    };
    const QString like = QStringLiteral("(_DP LIKE \"%1\")").arg(name);
    const int dots = name.count(dot);
    if (dots == 0) {
        // Matched by a data point's name, the pattern must match every element of it.
        if (!name.endsWith(star))
            return QString();
        // The root's name ends with the dot, which a '?' may take: "pump?*" passes
        // "pump." but not "pump". Only a run of stars before that '?' matches both.
        QString head = withoutTrailingStars(name);
        if (head.endsWith(QLatin1Char('?'))) {
            head.chop(1);
            if (!withoutTrailingStars(head).isEmpty())
                return QString();
        }
        return like;
    }
    const int lastDot = name.lastIndexOf(dot);
    const QString tail = name.mid(lastDot + 1);
    // A root's name holds one dot, at its end: with more dots, or with anything but
    // stars after the dot, the pattern matches no root, and its _DP none either.
    if (dots > 1 || !withoutTrailingStars(tail).isEmpty())
        return like;
    // "pump." names the root alone.
    if (tail.isEmpty())
        return QString();
    // "pump.*" also passes the root "pump.": its _DP is selected by the data point's
    // part, which must select no leaf that the pattern does not pass. A name followed
    // by stars selects only leaves whose name holds the dot after it.
    const QString dataPoint = name.left(lastDot);
    if (isWildcard(withoutTrailingStars(dataPoint)))
        return QString();
    return QStringLiteral("(%1 OR (_DP LIKE \"%2\"))").arg(like, dataPoint);
}

QString ValarchValueFilter::numberText(double number)
{
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}
