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

// A comment of six fields holds five separators; with a sixth it is not read.
const QString fiveSeparators = QStringLiteral("'%~%~%~%~%~%'");
const QString sixSeparators = QStringLiteral("'%~%~%~%~%~%~%'");

// The names of the package's data points ("ov-" or "su-") in the full element name.
QString packageNames(const QString& nameField)
{
    return QStringLiteral("(%1 LIKE '%:ov-%' OR %1 LIKE '%:su-%')").arg(nameField);
}

// A LIKE text that is the converted pattern itself.
QStringList asItIs(const QString& converted)
{
    return QStringList{converted};
}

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
    appendAliasSource();
    addCommentSource();
    return true;
}

void OracleValueFilterMIRANT::appendAliasSource()
{
    const QString aliasTable = QStringLiteral("mirantDpeAlias");
    m_alertSources.append(
        OracleCriteriaData::ExtraSource{QStringLiteral("aliases_all"), aliasTable, validAtAlertTime(aliasTable), {}});
    m_extraQueryItems.append(converterOracle::QueryItem(QStringLiteral("mirantDpeAlias.alias"),
                                                        QStringLiteral("mirantDpeAlias.alias"), dpeAliasProperty,
                                                        dpeAliasProperty, &aliasFromRaw, false));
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
    const ValueFilterStringPattern* patterns = castToStringPattern(filter);
    if (patterns == nullptr)
        return NoCondition;
    // The name patterns select every name whose field the filter passes, and
    // more: a "%" of the form also takes a "-", and names without the fields are
    // not selected. Under the NOT of an exclude set they would drop alarms that
    // the filter passes, as they would in an include set when the filter passes
    // an alarm without the field.
    if (!include || filter->isValueMatch(QVariant()))
        return NoCondition;
    const QString field = findFilterField(QStringLiteral("elementName"));
    if (field.isEmpty())
        return NoCondition;
    const QString propertyId = filter->getValueId();
    LikeClauses likes;
    if (!collectLikeClauses(*patterns, filter, field, likes, [this, &propertyId](const QString& converted) {
            return ParserMetaDataMIRANT::combineDpNameCriteriaOracle(this, propertyId, converted);
        }))
        return NoCondition;
    if (likes.clauses.isEmpty())
        return NoCondition;
    m_positiveParts << likes.condition();
    keepBindsAndWarnings(likes, warnings);
    // Wider than the filter: memory decides, and the statement must not stop at a
    // number of rows of which some do not pass.
    return ConvertedDelayedPostFilter;
}

QueryCriteriaData::ConversionResult OracleValueFilterMIRANT::processValueFilterDpeCommentStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    const ValueFilterStringPattern* patterns = castToStringPattern(filter);
    if (patterns == nullptr)
        return NoCondition;
    addCommentSource();
    const QString field = findFilterField(dpeCommentProperty);
    if (field.isEmpty())
        return NoCondition;
    // An alarm whose comment is missing (NULL) or not of six fields shows none of
    // the comment's fields; no condition on the comment selects the alarms that
    // the filter passes for that.
    if (filter->isValueMatch(QVariant()))
        return NoCondition;
    // Memory passes an alarm on the field of the element's comment now as well
    // as on the one of its history; the statement sees only the history. Every
    // element may have a description now (outside the package's naming its whole
    // comment): no condition selects all that an include set passes.
    const QString propertyId = filter->getValueId();
    if (include && propertyId == PropertyIdMIRANT::Description)
        return NoCondition;
    const QString nameField = findFilterField(QStringLiteral("elementName"));
    if (include && nameField.isEmpty())
        return NoCondition;
    LikeClauses likes;
    if (!collectLikeClauses(*patterns, filter, field, likes, [this, &propertyId](const QString& converted) {
            const QString comment =
                ParserMetaDataMIRANT::combineCommentCriteria(this, propertyId, converted, QStringLiteral("%"));
            return comment.isEmpty() ? QStringList() : QStringList{comment};
        }))
        return NoCondition;
    if (likes.clauses.isEmpty())
        return NoCondition;
    // The history's field: each pattern puts a separator on either side of the
    // field, so a selected comment has at least six fields; one with more is not
    // read at all.
    QString history =
        decideNullRows(field, QStringLiteral("(%1 AND %2 NOT LIKE %3)").arg(likes.condition(), field, sixSeparators),
                       include, false);
    // Without a comment of six fields the alias is the one of the alias history.
    LikeClauses aliasLikes;
    if (propertyId == PropertyIdMIRANT::Alias) {
        if (findExistingFilterField(dpeAliasProperty).isEmpty())
            appendAliasSource();
        const QString aliasField = findFilterField(dpeAliasProperty);
        if (aliasField.isEmpty() || !collectLikeClauses(*patterns, filter, aliasField, aliasLikes, &asItIs))
            return NoCondition;
        const QString notSixFields = QStringLiteral("(%1 IS NULL OR %1 NOT LIKE %2 OR %1 LIKE %3)")
                                         .arg(field, fiveSeparators, sixSeparators);
        history = QStringLiteral("(%1 OR (%2 AND %3))")
                      .arg(history, notSixFields, decideNullRows(aliasField, aliasLikes.condition(), include, false));
    }
    // The fields of the comment now are shown for the package's names alone. In an
    // exclude set the history alone is narrower than the filter, so its NOT
    // keeps every alarm that memory keeps.
    m_positiveParts << (include ? QStringLiteral("(%1 OR %2)").arg(history, packageNames(nameField)) : history);
    keepBindsAndWarnings(likes, warnings);
    keepBindsAndWarnings(aliasLikes, warnings);
    return ConvertedDelayedPostFilter;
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

bool OracleValueFilterMIRANT::collectLikeClauses(const ValueFilterStringPattern& patterns,
                                                 const QSharedPointer<ValueFilter>& filter, const QString& field,
                                                 LikeClauses& likes,
                                                 const std::function<QStringList(const QString&)>& likeTexts)
{
    // The patterns that the filter drops (it cannot read them) pass nothing in memory.
    for (const QString& pattern : patterns.getReadPatterns()) {
        WildcardConversionResult conversion = unixWildCardToOracleLike(field, pattern);
        if (!conversion.convertible)
            return false;
        if (!conversion.pattern.isEmpty()) {
            for (const QString& text : likeTexts(conversion.pattern)) {
                // Patterns hold outside text: they enter the statement only as bind values.
                conversion.parameterName = newParameterName(filter->getJsonTypeName());
                likes.binds.insert(conversion.parameterName, text);
                likes.clauses << buildLikeClause(field, filter, conversion);
            }
        }
        addQueryWarning(conversion.warnings, likes.warnings);
    }
    return true;
}

void OracleValueFilterMIRANT::keepBindsAndWarnings(const LikeClauses& likes, QStringList& warnings)
{
    for (auto it = likes.binds.constBegin(); it != likes.binds.constEnd(); ++it)
        m_bindParameters.insert(it.key(), it.value());
    addQueryWarning(likes.warnings, warnings);
}

QString OracleValueFilterMIRANT::LikeClauses::condition() const
{
    return QStringLiteral("(%1)").arg(clauses.join(QStringLiteral(" OR ")));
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
    // Decided in memory, then only once the device configurations have arrived.
    if (result == NoCondition)
        return DelayedPostFilter;
    if (!isConverted(result))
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
    Q_UNUSED(warnings)
    // Only the two alarm types have a master: a filter that passes an alarm
    // without one passes alarms of every other type too.
    if (!include || filter->isValueMatch(QVariant()))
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
