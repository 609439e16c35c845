#include "OracleValueFilterMIRANT.h"

#include "AlarmInstance.h"
#include "MsgLoggingMessage.h"
#include "ParserMetaDataMIRANT.h"
#include "PropertyIdMIRANT.h"
#include "ValueFilter.h"
#include "ValueFilterStringPattern.h"

namespace
{
const QString dpeAliasProperty = QStringLiteral("dpeAliasForMirant");
const QString dpeCommentProperty = QStringLiteral("dpeCommentForMirant");

// The history entry valid at the alert time.
QString validAtAlertTime(const QString& alias)
{
    return QStringLiteral("ah.element_id = %1.element_id and ah.ts between %1.valid_since and NVL(%1.valid_till, "
                          "to_timestamp('3099.12.31 23:59:59.999', 'YYYY.MM.DD HH24:MI:SS.FF3'))")
        .arg(alias);
}
}

OracleValueFilterMIRANT::OracleValueFilterMIRANT(const OracleCriteriaData* data)
    : OracleValueFilter(data)
{
}

OracleValueFilterMIRANT::~OracleValueFilterMIRANT() = default;

bool OracleValueFilterMIRANT::buildQueryItems(QString& errorText)
{
    Q_UNUSED(errorText)
    // The name fields come from the element name once the alarm has its identity.
    m_extraQueryItems.append(converterOracle::QueryItem(QStringLiteral("0"), QStringLiteral("0"),
                                                        QStringLiteral("mirantDummyForDpName"),
                                                        PropertyIdMIRANT::Application, &dpNameFromRaw, true));
    const QString aliasTable = QStringLiteral("mirantDpeAlias");
    m_alertSources.append(
        OracleCriteriaData::ExtraSource{QStringLiteral("aliases_all"), aliasTable, validAtAlertTime(aliasTable), {}});
    m_extraQueryItems.append(converterOracle::QueryItem(QStringLiteral("mirantDpeAlias.alias"),
                                                        QStringLiteral("mirantDpeAlias.alias"), dpeAliasProperty,
                                                        dpeAliasProperty, &aliasFromRaw, false));
    addCommentSource();
    return true;
}

void OracleValueFilterMIRANT::addCommentSource()
{
    if (!findExistingFilterField(dpeCommentProperty).isEmpty())
        return;
    const QString commentTable = QStringLiteral("mirantDpeComment");
    m_alertSources.append(OracleCriteriaData::ExtraSource{QStringLiteral("comments_all"), commentTable,
                                                          validAtAlertTime(commentTable), {}});
    m_extraQueryItems.append(converterOracle::QueryItem(QStringLiteral("mirantDpeComment.comment_"),
                                                        QStringLiteral("mirantDpeComment.comment_"), dpeCommentProperty,
                                                        dpeCommentProperty, &commentFromRaw, false));
}

QueryCriteriaData::ConversionResult OracleValueFilterMIRANT::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return ParserMetaDataMIRANT::processValueFilter(*this, filter, include, warnings);
}

QueryCriteriaData::ConversionResult OracleValueFilterMIRANT::processValueFilterDpNameStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    Q_UNUSED(include)
    const ValueFilterStringPattern* patterns = castToStringPattern(filter);
    if (patterns == nullptr)
        return NoCondition;
    const QString field = findFilterField(QStringLiteral("elementName"));
    if (field.isEmpty())
        return NoCondition;
    const QString propertyId = filter->getValueId();
    return appendLikeConditions(*patterns, filter, field, warnings, [this, &propertyId](const QString& converted) {
        return ParserMetaDataMIRANT::combineDpNameCriteriaOracle(this, propertyId, converted);
    });
}

QueryCriteriaData::ConversionResult OracleValueFilterMIRANT::processValueFilterDpeCommentStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    Q_UNUSED(include)
    const ValueFilterStringPattern* patterns = castToStringPattern(filter);
    if (patterns == nullptr)
        return NoCondition;
    addCommentSource();
    const QString field = findFilterField(dpeCommentProperty);
    if (field.isEmpty())
        return NoCondition;
    const QString propertyId = filter->getValueId();
    return appendLikeConditions(*patterns, filter, field, warnings, [this, &propertyId](const QString& converted) {
        const QString comment =
            ParserMetaDataMIRANT::combineCommentCriteria(this, propertyId, converted, QStringLiteral("%"));
        return comment.isEmpty() ? QStringList() : QStringList{comment};
    });
}

const ValueFilterStringPattern* OracleValueFilterMIRANT::castToStringPattern(const QSharedPointer<ValueFilter>& filter)
{
    const ValueFilterStringPattern* patterns = dynamic_cast<const ValueFilterStringPattern*>(filter.data());
    if (patterns == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "Cast to ValueFilterStringPattern returned NULL for filter of type " << filter->getJsonTypeName();
    }
    return patterns;
}

QueryCriteriaData::ConversionResult OracleValueFilterMIRANT::appendLikeConditions(
    const ValueFilterStringPattern& patterns, const QSharedPointer<ValueFilter>& filter, const QString& field,
    QStringList& warnings, const std::function<QStringList(const QString&)>& likeTexts)
{
    // Nothing is kept unless every pattern goes into the query.
    QStringList clauses;
    QMap<QString, QVariant> binds;
    QStringList patternWarnings;
    for (const QString& pattern : patterns.getStringPatterns()) {
        WildcardConversionResult conversion = unixWildCardToOracleLike(field, pattern);
        if (!conversion.convertible)
            return NoCondition;
        if (!conversion.pattern.isEmpty()) {
            for (const QString& text : likeTexts(conversion.pattern)) {
                // Patterns hold outside text: they enter the statement only as bind values.
                conversion.parameterName = newParameterName(filter->getJsonTypeName());
                binds.insert(conversion.parameterName, text);
                clauses << buildLikeClause(field, filter, conversion);
            }
        }
        addQueryWarning(conversion.warnings, patternWarnings);
    }
    if (!clauses.isEmpty())
        m_positiveParts << QStringLiteral("(%1)").arg(clauses.join(QStringLiteral(" OR ")));
    for (auto it = binds.constBegin(); it != binds.constEnd(); ++it)
        m_bindParameters.insert(it.key(), it.value());
    addQueryWarning(patternWarnings, warnings);
    return Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilterMIRANT::processValueFilterAlarmType(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    // Looked up first: a condition appended and then not reported would narrow the query.
    const QString field = findFilterField(QStringLiteral("dpTypeName"));
    if (field.isEmpty())
        return NoCondition;
    // For the two alarm types the alarm type comes from the device configuration,
    // which no query sees: the query keeps all their alarms.
    const ConversionResult result = filter->getJsonTypeName() == ValueFilterStringPattern::jsonTypeName()
                                        ? processValueFilterDpeCommentStringPattern(filter, include, warnings)
                                        : NoCondition;
    if (result != Converted)
        return result;
    m_positiveParts << QStringLiteral("( NOT (%1 IN ('BREVO_AnalogAlarm', 'BREVO_DigitalAlarm')))").arg(field);
    if (include) {
        const QString others = m_positiveParts.join(QStringLiteral(" AND "));
        m_positiveParts = QStringList{
            QStringLiteral("((%1 IN ('BREVO_AnalogAlarm', 'BREVO_DigitalAlarm')) OR (%2))").arg(field, others)};
    }
    return ConvertedDelayedPostFilter;
}

QueryCriteriaData::ConversionResult OracleValueFilterMIRANT::processValueFilterMaster(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    Q_UNUSED(filter)
    Q_UNUSED(warnings)
    if (!include)
        return DelayedPostFilter;
    const QString field = findFilterField(QStringLiteral("dpTypeName"));
    if (field.isEmpty())
        return NoCondition;
    m_positiveParts << QStringLiteral("(%1 IN ('BREVO_AnalogAlarm', 'BREVO_DigitalAlarm'))").arg(field);
    return ConvertedDelayedPostFilter;
}

PropertiesSet OracleValueFilterMIRANT::dpNameFromRaw(const converterOracle::QueryItem& item, const QVariant& raw,
                                                     const AlarmInstance& alarm)
{
    Q_UNUSED(item)
    Q_UNUSED(raw)
    PropertiesSet result(static_cast<const PropertiesSet&>(alarm));
    ParserMetaDataMIRANT::parseDpName(&alarm, alarm.getIdent().getFullName(Qt::DisplayRole).toString(), result, true);
    return result;
}

PropertiesSet OracleValueFilterMIRANT::aliasFromRaw(const converterOracle::QueryItem& item, const QVariant& raw,
                                                    const AlarmInstance& alarm)
{
    Q_UNUSED(item)
    PropertiesSet result(static_cast<const PropertiesSet&>(alarm));
    const QString alias = raw.toString();
    if (!alias.isEmpty())
        result.setProperty(PropertyIdMIRANT::Alias, alias, Qt::DisplayRole, true);
    return result;
}

PropertiesSet OracleValueFilterMIRANT::commentFromRaw(const converterOracle::QueryItem& item, const QVariant& raw,
                                                      const AlarmInstance& alarm)
{
    Q_UNUSED(item)
    // While the row is read the alarm has no identity: its type is taken from the row.
    PropertiesSet result(static_cast<const PropertiesSet&>(alarm));
    ParserMetaDataMIRANT::parseDpeComment(&alarm, raw.toString(), ParserMetaDataMIRANT::isBrevoAlarm(alarm), result,
                                          true);
    return result;
}
