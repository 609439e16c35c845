/*
 * Assembles the text of the live alert query from the filter's data point names, the FROM and
 * WHERE templates and an optional remote system. prepareQuery() drives the work: it fills the
 * property list, checks the inputs, joins the clauses and lets setQueryText() decide on the
 * result. getQueryText() and getQueryProps() hand out what was prepared, so they need a successful
 * prepareQuery() first. The methods for SQL rows only log a warning and return a fixed answer.
 */
#include "QueryBuilderOnline.h"

#include "MsgLoggingMessage.h"
#include "QueryTextLexer.h"
#include "SourceAndFilter.h"

QueryBuilderOnline::QueryBuilderOnline(const AlarmSourceConfiguration& configuration, const QueryFilterParams& params)
    : QueryBuilder(configuration, params, Constants::Online)
{
}

QueryBuilderOnline::~QueryBuilderOnline() = default;

QueryBuilder* QueryBuilderOnline::clone()
{
    // The builder itself is passed as the configuration. The new object starts with an empty
    // property list, which its own prepareQuery() fills, and belongs to the caller.
    return new QueryBuilderOnline(*this, m_queryFilterParams);
}

bool QueryBuilderOnline::prepareQuery(const SourceAndFilter& filter, const QString& system, QStringList& warnings)
{
    Q_UNUSED(warnings)
    buildQueryProperties();
    if (!checkDpNames(filter.dpNames) || !checkQueryFilterTemplates({onlineFrom(), onlineWhere()})) {
        // Without this, the text of an earlier successful call would stay readable after a
        // refusal.
        m_queryText.clear();
        return false;
    }
    QString text = makeSelectText(m_queryProps, getFromClause());
    if (!system.isEmpty()) {
        // ALL is written as a bare keyword, while a system name is quoted: Sys2 gives REMOTE
        // 'Sys2'. The clause has to stand between FROM and WHERE.
        if (system == QLatin1String("ALL"))
            text += QStringLiteral(" REMOTE ALL ");
        else
            text += QStringLiteral(" REMOTE '%1'").arg(system);
    }
    text += getWhereClause(filter.dpNames);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "Resulting query is: " << text;
    return setQueryText(text);
}

QString QueryBuilderOnline::getQueryText() const
{
    if (m_queryText.isEmpty() || m_queryProps.isEmpty()) {
        // This only logs; the empty text is still returned, so callers must heed a false from
        // prepareQuery().
        MSG_LOG(this, MsgLoggerEnums::Critical) << "INTERNAL: no query prepared: " << getErrorText();
    }
    return m_queryText;
}

QList<AlarmProp> QueryBuilderOnline::getQueryProps() const
{
    return m_queryProps;
}

QSharedPointer<AlarmInstance> QueryBuilderOnline::parseSqlQueryRow(const QSqlQuery& row)
{
    Q_UNUSED(row)
    MSG_LOG(this, MsgLoggerEnums::Warning) << "parseSqlQueryRow() method shall not be called for online source";
    return QSharedPointer<AlarmInstance>();
}

bool QueryBuilderOnline::finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    Q_UNUSED(alarm)
    MSG_LOG(this, MsgLoggerEnums::Warning) << "finalizeAlarm() method shall not be called for online source";
    return true;
}

void QueryBuilderOnline::buildQueryProperties()
{
    // A second fill would append every property again and select each attribute twice.
    if (!m_queryProps.isEmpty())
        return;
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (!prop.m_alertAttribute.isEmpty())
            m_queryProps.append(prop);
    }
}

const QString QueryBuilderOnline::getFromClause() const
{
    const QString from = makeFromClause();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "FROM clause: " << from;
    return from;
}

const QString QueryBuilderOnline::getWhereClause(const QStringList& dpNames) const
{
    QString where;
    // No parentheses are added; a template that holds no condition once filled
    // (empty, or filled with nothing) adds no WHERE.
    const QString condition = fillQueryFilterTemplate(onlineWhere());
    if (!QueryTextLexer::holdsNoCode(condition, AlertQueryTemplate))
        where = QStringLiteral(" WHERE %1").arg(condition);
    // The first condition present brings WHERE and a later one AND, so the data point condition is
    // valid with or without a template condition.
    if (!dpNames.isEmpty()) {
        where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        where += makeDpCondition(dpNames);
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "WHERE clause: " << where;
    return where;
}
