/*
 * Turns a filter, its time range and a system into the text of an alert query on the value
 * archive. prepareQuery() fixes the selected properties, has a ValarchCriteriaBuilder translate
 * the filter, keeps the outcome in members and then lets buildQueryText() join the clauses. The
 * two steps share m_clientLimit: addFilterToQuery() sets it from the translation, and
 * buildQueryText() may still change it before it decides whether the query limits its own rows.
 * The order of these calls therefore matters.
 */
#include "QueryBuilderValarch.h"

#include "MsgLoggingMessage.h"
#include "QueryTextLexer.h"
#include "SourceAndFilter.h"
#include "TimeRange.h"
#include "ValarchCriteriaBuilder.h"
#include "localZone.h"

#include <QDateTime>

QueryBuilderValarch::QueryBuilderValarch(const AlarmSourceConfiguration& configuration,
                                         const QueryFilterParams& params)
    : QueryBuilder(configuration, params, Constants::ArchiveValarch)
{
}

QueryBuilderValarch::~QueryBuilderValarch() = default;

QueryBuilder* QueryBuilderValarch::clone()
{
    // As nothing here keeps the pointer, the caller owns the clone. Its property list starts empty
    // and is filled by its own prepareQuery().
    return new QueryBuilderValarch(*this, m_queryFilterParams);
}

bool QueryBuilderValarch::prepareQuery(const SourceAndFilter& filter, const QString& system, QStringList& warnings)
{
    buildQueryProperties();
    // The criteria builder is constructed on the property list, so the list must be filled before
    // this line.
    ValarchCriteriaBuilder criteria(*this, m_queryProps);
    addFilterToQuery(filter, criteria, warnings);
    // The criteria object ends with this call, so what is needed afterwards is copied into
    // members.
    m_queryFilterCount = criteria.m_convertedCount;
    m_delayedPostFiltering = criteria.m_requireDelayedPostFiltering;
    return buildQueryText(filter, criteria, system);
}

QString QueryBuilderValarch::getQueryText() const
{
    if (m_queryText.isEmpty() || m_queryProps.isEmpty()) {
        // Logs only; callers still receive the empty text.
        MSG_LOG(this, MsgLoggerEnums::Critical) << "INTERNAL: no query prepared: " << getErrorText();
    }
    return m_queryText;
}

QList<AlarmProp> QueryBuilderValarch::getQueryProps() const
{
    return m_queryProps;
}

QSharedPointer<AlarmInstance> QueryBuilderValarch::parseSqlQueryRow(const QSqlQuery& row)
{
    Q_UNUSED(row)
    MSG_LOG(this, MsgLoggerEnums::Warning)
        << "parseSqlQueryRow() method shall not be called for value archive source";
    return QSharedPointer<AlarmInstance>();
}

bool QueryBuilderValarch::finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    Q_UNUSED(alarm)
    MSG_LOG(this, MsgLoggerEnums::Warning) << "finalizeAlarm() method shall not be called for value archive source";
    return true;
}

void QueryBuilderValarch::buildQueryProperties()
{
    // The list stays the same for the life of the builder, which keeps the selected columns in a
    // stable order; filling it again would double them.
    if (!m_queryProps.isEmpty())
        return;
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (prop.isAvailableForMode(Constants::ArchiveValarch) && !prop.m_alertAttribute.isEmpty())
            m_queryProps.append(prop);
    }
}

const QString QueryBuilderValarch::makePermanentFilter() const
{
    // The WHERE template is the one of the live query, so a change to that template affects both
    // queries.
    return fillQueryFilterTemplate(onlineWhere());
}

const QString QueryBuilderValarch::getFromClause() const
{
    const QString from = makeFromClause();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "FROM clause: " << from;
    return from;
}

const QString QueryBuilderValarch::getWhereClause(const SourceAndFilter& filter,
                                                  const ValarchCriteriaBuilder& criteria) const
{
    QString where;
    // Tested after filling, and put in parentheses: one that holds no condition adds none.
    const QString permanent = makePermanentFilter();
    // The parentheses keep a template such as "a OR b" whole: with a data point condition d the
    // text becomes (a OR b) AND d, whereas without them AND would bind to b alone.
    if (!QueryTextLexer::holdsNoCode(permanent, AlertQueryTemplate))
        where = QStringLiteral(" WHERE (%1)").arg(permanent);
    if (!filter.dpNames.isEmpty()) {
        where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        where += makeDpCondition(filter.dpNames);
    }
    // The criteria come last and may be empty, in which case neither WHERE nor AND is written for
    // them.
    const QString criteriaText = buildCriteriaText(criteria.getPositiveParts(), criteria.getNegativeParts());
    if (!criteriaText.isEmpty()) {
        where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        where += criteriaText;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "WHERE clause: " << where;
    return where;
}

const QString QueryBuilderValarch::buildCriteriaText(const QStringList& positiveParts,
                                                     const QStringList& negativeParts) const
{
    // Exclude rule sets never reach the value-archive query.
    Q_UNUSED(negativeParts)
    if (positiveParts.isEmpty())
        return QString();
    // Parts A and B give "(A OR B)", so an alarm needs to meet just one of them. The outer
    // parentheses hold the alternatives together when the caller puts AND in front.
    return QStringLiteral(" (%1)").arg(positiveParts.join(QStringLiteral(" OR ")));
}

// Sets m_clientLimit, where 0 means that the query carries the row limit. If part of the filter is
// still to be applied in memory, a limit in the query could spend its places on rows that are
// removed later and cut off matching ones, so the source has to count instead.
bool QueryBuilderValarch::addFilterToQuery(const SourceAndFilter& filter, ValarchCriteriaBuilder& criteria,
                                           QStringList& warnings)
{
    // Collected apart, so that the caller's list receives warnings only from a translation that
    // succeeded.
    QStringList criteriaWarnings;
    if (!criteria.buildFilterRules(filter, criteriaWarnings))
        return false;
    // The query limits its results only when it expresses the whole filter.
    m_clientLimit = (criteria.m_allFiltersInQuery && !criteria.m_requireDelayedPostFiltering) ? 0
                                                                                              : m_maxValarchValues;
    warnings.append(criteriaWarnings);
    return true;
}

bool QueryBuilderValarch::buildQueryText(const SourceAndFilter& filter, const ValarchCriteriaBuilder& criteria,
                                         const QString& system)
{
    // Milliseconds are written too, so the range is not cut to whole seconds.
    static const QString timeFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
    // Cleared before the checks, so that each early return below leaves an empty text.
    m_queryText.clear();
    if (!checkDpNames(filter.dpNames) || !checkQueryFilterTemplates({onlineFrom(), onlineWhere()}))
        return false;
    QString text = makeSelectText(m_queryProps, getFromClause());
    // The name is always quoted here; there is no keyword form for all systems as in the live
    // query.
    if (!system.isEmpty())
        text += QStringLiteral(" REMOTE '%1'").arg(system);
    text += getWhereClause(filter, criteria);
    const QDateTime startInstant = filter.timeRange.getStartInstant();
    const QDateTime endInstant = filter.timeRange.getEndInstant();
    // The check uses the exact instants, before they become wall-clock times; an empty answer
    // means that the range is accepted.
    const QString outside = TimeRange::validateArchiveTimes(startInstant, endInstant);
    if (!outside.isEmpty()) {
        m_errorText = outside;
        MSG_LOG(this, MsgLoggerEnums::Warning) << m_errorText;
        return false;
    }
    // The platform reads the range as local wall-clock times. Where daylight saving
    // makes such a time name two instants, the written range covers both; the source
    // checks each row against the exact range.
    bool widened = false;
    // The second argument tells the start (true) from the end (false). If clocks go back from
    // 03:00 to 02:00, for example, 02:30 names two instants one hour apart.
    const QDateTime start = localZone::coveringWallTime(startInstant, true, widened);
    const QDateTime end = localZone::coveringWallTime(endInstant, false, widened);
    // An empty time in the text would make the platform refuse the query, or read it
    // in its own way: no query is sent without both times.
    if (!start.isValid() || !end.isValid()) {
        m_errorText = QStringLiteral("time range is not valid for query");
        MSG_LOG(this, MsgLoggerEnums::Warning) << m_errorText;
        return false;
    }
    text += QStringLiteral(" TIMERANGE(\"") + start.toString(timeFormat) + QStringLiteral("\", \"") +
            end.toString(timeFormat) + QStringLiteral("\", 1, 0)") + QStringLiteral("  ORDER BY 0");
    // The rows before the exact start would take places among the first ones: the
    // source limits the rows itself.
    if (widened)
        m_clientLimit = m_maxValarchValues;
    // Must follow the widening test, which can replace a 0. With m_clientLimit at 0 and
    // m_maxValarchValues at 500, the text ends in FIRST 500; otherwise it ends with the ordering.
    if (m_clientLimit == 0)
        text += QStringLiteral(" FIRST %1").arg(static_cast<uint>(m_maxValarchValues));
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Resulting query is: " << text;
    // The finished text can still be refused here, so this answer decides whether the query may be
    // sent.
    return setQueryText(text);
}
