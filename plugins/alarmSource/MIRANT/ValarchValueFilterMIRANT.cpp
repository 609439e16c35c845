#include "ValarchValueFilterMIRANT.h"

#include "MsgLoggingMessage.h"
#include "ParserMetaDataMIRANT.h"
#include "QueryBuilder.h"
#include "ValueFilter.h"
#include "ValueFilterStringPattern.h"

namespace
{
// Whether every pattern can stand between the double quotes of a query literal.
bool allQuotable(const ValueFilterStringPattern& patterns)
{
    for (const QString& pattern : patterns.getStringPatterns()) {
        if (!QueryBuilder::isQuotableText(pattern, QLatin1Char('"')))
            return false;
    }
    return true;
}
}

ValarchValueFilterMIRANT::ValarchValueFilterMIRANT(const ValarchCriteriaData* data)
    : ValarchValueFilter(data)
{
}

ValarchValueFilterMIRANT::~ValarchValueFilterMIRANT() = default;

QueryCriteriaData::ConversionResult ValarchValueFilterMIRANT::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return ParserMetaDataMIRANT::processValueFilter(*this, filter, include, warnings);
}

QueryCriteriaData::ConversionResult ValarchValueFilterMIRANT::processValueFilterDpNameStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    Q_UNUSED(include)
    Q_UNUSED(warnings)
    const ValueFilterStringPattern* patterns = quotablePatterns(filter);
    if (patterns == nullptr)
        return NoCondition;
    if (findFilterField(_DP).isEmpty())
        return NoCondition;
    QStringList conditions;
    for (const QString& pattern : patterns->getStringPatterns()) {
        for (const QString& name :
             ParserMetaDataMIRANT::combineDpNameCriteriaValarch(this, filter->getValueId(), pattern))
            conditions << QStringLiteral("(%1 LIKE \"%2\")").arg(_DP, name);
    }
    return appendAlternatives(conditions);
}

QueryCriteriaData::ConversionResult ValarchValueFilterMIRANT::processValueFilterDpeCommentStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    Q_UNUSED(include)
    Q_UNUSED(warnings)
    const ValueFilterStringPattern* patterns = quotablePatterns(filter);
    if (patterns == nullptr)
        return NoCondition;
    QStringList conditions;
    for (const QString& pattern : patterns->getStringPatterns()) {
        const QString comment =
            ParserMetaDataMIRANT::combineCommentCriteria(this, filter->getValueId(), pattern, QStringLiteral("*"));
        if (!comment.isEmpty())
            conditions << QStringLiteral("(_COMMENT LIKE \"%2\")").arg(comment);
    }
    return appendAlternatives(conditions);
}

QueryCriteriaData::ConversionResult ValarchValueFilterMIRANT::processValueFilterAlarmType(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    const ConversionResult result = filter->getJsonTypeName() == ValueFilterStringPattern::jsonTypeName()
                                        ? processValueFilterDpeCommentStringPattern(filter, include, warnings)
                                        : NoCondition;
    // The alarms of the two alarm types get their alarm type only with the device configuration.
    if (result == NoCondition)
        return DelayedPostFilter;
    if (result != Converted)
        return result;
    m_positiveParts << QStringLiteral("((_DPT != \"BREVO_AnalogAlarm\") AND (_DPT != \"BREVO_DigitalAlarm\"))");
    if (include) {
        const QString others = m_positiveParts.join(QStringLiteral(" AND "));
        m_positiveParts = QStringList{
            QStringLiteral("((_DPT IN (\"BREVO_AnalogAlarm\", \"BREVO_DigitalAlarm\")) OR (%1))").arg(others)};
    }
    return ConvertedDelayedPostFilter;
}

QueryCriteriaData::ConversionResult ValarchValueFilterMIRANT::processValueFilterMaster(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    Q_UNUSED(filter)
    Q_UNUSED(warnings)
    if (!include)
        return DelayedPostFilter;
    m_positiveParts << QStringLiteral("(_DPT IN (\"BREVO_AnalogAlarm\", \"BREVO_DigitalAlarm\"))");
    return ConvertedDelayedPostFilter;
}

QueryCriteriaData::ConversionResult ValarchValueFilterMIRANT::appendAlternatives(const QStringList& conditions)
{
    if (!conditions.isEmpty())
        m_positiveParts << QStringLiteral("(%1)").arg(conditions.join(QStringLiteral(" OR ")));
    return Converted;
}

const ValueFilterStringPattern* ValarchValueFilterMIRANT::quotablePatterns(const QSharedPointer<ValueFilter>& filter)
{
    const ValueFilterStringPattern* patterns = dynamic_cast<const ValueFilterStringPattern*>(filter.data());
    if (patterns == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterStringPattern returned NULL for filter of type " << filter->getJsonTypeName();
        return nullptr;
    }
    // The value archive compares case-sensitively, and a pattern that cannot stand
    // between double quotes is not put into the query text: memory filters then.
    if (!filter->isMatchCase() || !allQuotable(*patterns))
        return nullptr;
    return patterns;
}
