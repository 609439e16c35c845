#include "ValarchValueFilterMIRANT.h"

#include "MsgLoggingMessage.h"
#include "ParserMetaDataMIRANT.h"
#include "PropertyIdMIRANT.h"
#include "QueryBuilder.h"
#include "ValueFilter.h"
#include "ValueFilterStringPattern.h"

namespace
{
// Whether every pattern can stand between the double quotes of a query literal.
bool allQuotable(const QVector<QString>& patterns)
{
    for (const QString& pattern : patterns) {
        if (!QueryBuilder::isQuotableText(pattern, QLatin1Char('"')))
            return false;
    }
    return true;
}

QString like(const QString& field, const QString& pattern)
{
    return QStringLiteral("(%1 LIKE \"%2\")").arg(field, pattern);
}

// One LIKE condition on the field for every pattern.
QStringList likes(const QString& field, const QStringList& patterns)
{
    QStringList conditions;
    for (const QString& pattern : patterns)
        conditions << like(field, pattern);
    return conditions;
}

// The conditions as one condition that any of them passes: "(<condition> OR ...)".
QString alternatives(const QStringList& conditions)
{
    return QStringLiteral("(%1)").arg(conditions.join(QStringLiteral(" OR ")));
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
    Q_UNUSED(warnings)
    QStringList patterns;
    if (!quotablePatterns(filter, patterns))
        return NoCondition;
    // The name forms select every name whose field the filter passes, and more: a
    // "*" of a form also takes a "-", and names without the fields are not
    // selected. As a negation they would drop alarms that the filter passes, as
    // they would in an include set when the filter passes an alarm without the
    // field.
    if (!include || filter->isValueMatch(QVariant()))
        return NoCondition;
    if (findFilterField(_DP).isEmpty())
        return NoCondition;
    QStringList names;
    for (const QString& pattern : qAsConst(patterns))
        names << ParserMetaDataMIRANT::combineDpNameCriteriaValarch(this, filter->getValueId(), pattern);
    if (names.isEmpty())
        return NoCondition;
    m_positiveParts << alternatives(likes(_DP, names));
    // The wider condition leaves the filter to memory, and the rows to count to the source.
    return ConvertedDelayedPostFilter;
}

QueryCriteriaData::ConversionResult ValarchValueFilterMIRANT::processValueFilterDpeCommentStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    Q_UNUSED(include)
    Q_UNUSED(warnings)
    QStringList patterns;
    if (!quotablePatterns(filter, patterns))
        return NoCondition;
    // An alarm outside the package's naming, or whose comment is not of six
    // fields, shows none of the comment's fields; no condition on the comment
    // selects all the alarms that the filter passes for that.
    if (filter->isValueMatch(QVariant()))
        return NoCondition;
    const QString propertyId = filter->getValueId();
    QStringList comments;
    for (const QString& pattern : qAsConst(patterns)) {
        const QString comment =
            ParserMetaDataMIRANT::combineCommentCriteria(this, propertyId, pattern, QStringLiteral("*"));
        if (!comment.isEmpty())
            comments << comment;
    }
    if (comments.isEmpty())
        return NoCondition;
    // The forms select every comment of six fields whose field the filter passes,
    // and more: a "*" of a form also takes a "~", and the alarms of other names
    // show no comment field. No negation is written into the value-archive query
    // to cut those off, so the condition is wider and memory filters too.
    QStringList conditions = likes(_COMMENT, comments);
    // An alarm outside the package's naming shows its whole comment as its description.
    if (propertyId == PropertyIdMIRANT::Description)
        conditions << likes(_COMMENT, patterns);
    // Without a comment of six fields the alias is the element's alias.
    if (propertyId == PropertyIdMIRANT::Alias)
        conditions << likes(_ALIAS, patterns);
    m_positiveParts << alternatives(conditions);
    return ConvertedDelayedPostFilter;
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
    if (result != Converted && result != ConvertedDelayedPostFilter)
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
    Q_UNUSED(warnings)
    // Only the two alarm types have a master: a filter that passes an alarm
    // without one passes alarms of every other type too.
    if (!include || filter->isValueMatch(QVariant()))
        return DelayedPostFilter;
    m_positiveParts << QStringLiteral("(_DPT IN (\"BREVO_AnalogAlarm\", \"BREVO_DigitalAlarm\"))");
    return ConvertedDelayedPostFilter;
}

bool ValarchValueFilterMIRANT::quotablePatterns(const QSharedPointer<ValueFilter>& filter, QStringList& patterns)
{
    const ValueFilterStringPattern* pattern = dynamic_cast<const ValueFilterStringPattern*>(filter.data());
    if (pattern == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterStringPattern returned NULL for filter of type " << filter->getJsonTypeName();
        return false;
    }
    // The value archive compares case-sensitively, and a pattern that cannot stand
    // between double quotes is not put into the query text: memory filters then.
    // The patterns that the filter drops (it cannot read them) pass nothing in memory.
    const QVector<QString> read = pattern->getReadPatterns();
    if (!filter->isMatchCase() || read.isEmpty() || !allQuotable(read))
        return false;
    patterns = read.toList();
    return true;
}
