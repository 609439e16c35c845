/*
 * Builds the Oracle statement that reads alarms from the relational archive, together with its
 * bind parameters, and hands the result rows over for conversion into alarms. prepareQuery drives
 * the work: it resets the members of the last query, binds the time range, has the criteria
 * builder translate the filters, and then joins one sub-statement per archive schema with UNION
 * ALL. The item list m_queryItems serves both the select clause and the reading of the rows, so a
 * statement and its rows must belong to the same preparation. Times, system names and data point
 * names are bound, while schema and link names are written into the text after a check.
 */
#include "QueryBuilderOracle.h"

#include "MsgLoggingMessage.h"
#include "OracleCriteriaBuilder.h"
#include "OracleRdbSettings.h"
#include "PropertyId.h"
#include "QueryTextLexer.h"
#include "SourceAndFilter.h"
#include "SysOracleArchive.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace
{
// A name as a LIKE pattern that matches exactly that name (escape character "\").
QString likeLiteral(const QString& name)
{
    QString text;
    for (const QChar c : name) {
        // The escape character is itself escaped, or a backslash in a name would take away the
        // meaning of the character after it. For example "Pump_1" becomes "Pump\_1", which no
        // longer matches "PumpA1".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            text.append(QLatin1Char('\\'));
        text.append(c);
    }
    return text;
}
}

QueryBuilderOracle::QueryBuilderOracle(const AlarmSourceConfiguration& configuration,
                                       const QMap<QString, QStringList>& queryFilterParams)
    : QueryBuilder(configuration, queryFilterParams, Constants::ArchiveOracle)
{
}

QueryBuilderOracle::~QueryBuilderOracle() = default;

// Passes on only the configuration and the filter parameters, so the new builder holds no prepared
// statement and needs its own prepareQuery. The caller receives a plain pointer made with new.
QueryBuilder* QueryBuilderOracle::clone()
{
    return new QueryBuilderOracle(*this, m_queryFilterParams);
}

// Returns the list by value: prepareQuery appends the filters' extra items to its own copy, and
// the shared static list stays as it is.
QVector<converterOracle::QueryItem> QueryBuilderOracle::getBasicQueryItems()
{
    using converterOracle::QueryItem;
    using converterOracle::oraTimeToChar;
    // The order matters, because the idx functions below name the first twelve items (0 to 11) by
    // position; a new column belongs behind them. The second item takes the digits of the
    // fractional second from the fourth on, so a fraction of 123000005 gives the index 5. The
    // alias ts_full is also what the finished statement sorts by.
    static const QVector<QueryItem> basicQueryItems = {
        QueryItem(oraTimeToChar("ah.ts"), QStringLiteral("ah.ts"), QStringLiteral("atime_ts"), QStringLiteral("dpeId"),
                  nullptr, true),
        QueryItem(QStringLiteral("TO_NUMBER(SUBSTR(TO_CHAR(ah.TS,'FF'),4))"), QString(), QStringLiteral("atime_idx"),
                  QStringLiteral("index"), nullptr, true),
        QueryItem(QStringLiteral("el.element_name"), QString(), QStringLiteral("element_name"),
                  QStringLiteral("elementName"), nullptr, true),
        QueryItem(QStringLiteral("el.dpt_name"), QString(), QStringLiteral("dpt_name"), QStringLiteral("dpTypeName"),
                  nullptr, true),
        QueryItem(QStringLiteral("to_char(ah.element_id, 'TM9')"), QString(), QStringLiteral("atime_dpe_id"),
                  QStringLiteral("dpeId"), nullptr, true),
        QueryItem(QStringLiteral("ah.detail"), QString(), QStringLiteral("detail"), QStringLiteral("dpeId"), nullptr,
                  true),
        QueryItem(QStringLiteral("el.dpt_id"), QString(), QStringLiteral("dpt_id"), QStringLiteral("dpTypeId"), nullptr,
                  true),
        QueryItem(QStringLiteral("ah.ts"), QString(), QStringLiteral("ts_full"), QStringLiteral("mainOrder"), nullptr,
                  true),
        QueryItem(QStringLiteral("el.type_"), QString(), QStringLiteral("value_type"), QStringLiteral("value_type"),
                  nullptr, true),
        QueryItem(QStringLiteral("to_char(ah.value_number, 'TM9')"), QString(), QStringLiteral("value_number"),
                  QStringLiteral("value_number"), nullptr, true),
        QueryItem(QStringLiteral("ah.value_string"), QString(), QStringLiteral("value_string"),
                  QStringLiteral("value_string"), nullptr, true),
        QueryItem(oraTimeToChar("ah.value_timestamp"), QStringLiteral("ah.value_timestamp"),
                  QStringLiteral("value_timestamp"), QStringLiteral("value_timestamp"), nullptr, true),
        QueryItem(QStringLiteral("ah.dest"), QString(), QStringLiteral("alarm_dest"), PropertyId::Destination,
                  &converterOracle::intFromRaw, false),
        QueryItem(QStringLiteral("ah.direction"), QString(), QStringLiteral("alarm_direction"), PropertyId::Direction,
                  &converterOracle::alarmDirFromRaw, false),
        QueryItem(oraTimeToChar("ah.partner"), QStringLiteral("ah.partner"), QStringLiteral("partner_time"),
                  PropertyId::PartnerTime, &converterOracle::timeFromRaw, false),
        QueryItem(QStringLiteral("ah.partn_idx"), QString(), QStringLiteral("partner_idx"), PropertyId::PartnerTimeIdx,
                  &converterOracle::intFromRaw, false),
        QueryItem(QStringLiteral("ls.setAsVarchar2(ah.abbr)"), QString(), QStringLiteral("abbr"),
                  PropertyId::Abbreviation, &converterOracle::langStringFromRaw, false),
        QueryItem(QStringLiteral("ah.ack_state"), QString(), QStringLiteral("ack_state"), PropertyId::AckState,
                  &converterOracle::ackStateFromRaw, false),
        QueryItem(oraTimeToChar("ah.ack_time"), QStringLiteral("ah.ack_time"), QStringLiteral("ack_time"),
                  PropertyId::AckTime, &converterOracle::timeFromRaw, false),
        QueryItem(QStringLiteral("ah.prio"), QString(), QStringLiteral("prio"), PropertyId::Priority,
                  &converterOracle::intFromRaw, false),
        QueryItem(QStringLiteral("ls.setAsVarchar2(ah.text)"), QString(), QStringLiteral("alarm_text"), PropertyId::Text,
                  &converterOracle::langStringFromRaw, false),
        QueryItem(QStringLiteral("ah.alert_color"), QString(), QStringLiteral("alert_color"), PropertyId::AlertColor,
                  &converterOracle::stringFromRaw, false),
        QueryItem(QStringLiteral("ah.alert_fore_color"), QString(), QStringLiteral("alert_fore_color"),
                  PropertyId::AlertForeColor, &converterOracle::stringFromRaw, false),
        QueryItem(QStringLiteral("ah.alert_font_style"), QString(), QStringLiteral("alert_font_style"),
                  PropertyId::AlertFontStyle, &converterOracle::stringFromRaw, false),
        QueryItem(QStringLiteral("ah.panel"), QString(), QStringLiteral("panel"), PropertyId::Panel,
                  &converterOracle::stringFromRaw, false),
        QueryItem(QStringLiteral("ah.comment_"), QString(), QStringLiteral("alarm_comment"), PropertyId::Comment,
                  &converterOracle::stringFromRaw, false),
    };
    return basicQueryItems;
}

// These numbers are positions in the list of getBasicQueryItems and have to change together with
// it.
int QueryBuilderOracle::idxTimeStamp() { return 0; }
int QueryBuilderOracle::idxIndex() { return 1; }
int QueryBuilderOracle::idxDpeName() { return 2; }
int QueryBuilderOracle::idxDptName() { return 3; }
int QueryBuilderOracle::idxElementId() { return 4; }
int QueryBuilderOracle::idxDetailNo() { return 5; }
int QueryBuilderOracle::idxDptId() { return 6; }
// Position 7, ts_full, has no function of its own here, hence the step from 6 to 8.
int QueryBuilderOracle::idxValueType() { return 8; }
int QueryBuilderOracle::idxValueNumber() { return 9; }
int QueryBuilderOracle::idxValueString() { return 10; }
int QueryBuilderOracle::idxValueTime() { return 11; }
// The last of the leading items that carry no converter; from position 12 on each basic item has
// one.
int QueryBuilderOracle::idxSpecMax() { return 11; }

// The steps depend on each other: the time range is checked before any filter is translated, and
// the text comes last because it takes in the items, sources and row limit that the translation
// leaves. A step that fails ends in failPreparation.
bool QueryBuilderOracle::prepareQuery(const SourceAndFilter& filter, const QString& text, QStringList& warnings)
{
    // The result is kept and returned only at the end, so a false from here does not stop the
    // steps below.
    const bool prepared = QueryBuilder::prepareQuery(filter, text, warnings);
    // Nothing of an earlier query decides this one.
    m_errorText.clear();
    m_clientLimit = 0;
    m_delayedPostFiltering = false;
    m_queriedSystems.clear();
    m_elementSources.clear();
    m_alertSources.clear();
    // Starts again from the basic items; otherwise the extra items of every earlier preparation
    // would pile up in the select clause.
    m_queryItems = getBasicQueryItems();
    setTimeRangeParams(filter, warnings);
    // No statement runs without both of its times; a time the archive cannot hold left
    // its reason.
    if (!m_bindParams.contains(QStringLiteral(":tStart")))
        return failPreparation(m_errorText.isEmpty() ? QStringLiteral("time range is not valid for query")
                                                     : m_errorText);
    OracleCriteriaBuilder criteriaBuilder(*this, m_queryItems);
    if (!addFilterToQuery(filter, criteriaBuilder, warnings))
        return failPreparation(criteriaBuilder.m_errorText);
    m_queryFilterCount = criteriaBuilder.m_convertedFilters;
    m_delayedPostFiltering = criteriaBuilder.m_incompleteConversion;
    // On failure the reason is already in m_errorText, whereas a failed filter translation leaves
    // it in the criteria builder.
    if (!buildQueryText(filter, criteriaBuilder))
        return failPreparation(m_errorText);
    return prepared;
}

// Keeps the reason for getQueryText and empties the text and the binds, so that no half-built
// statement is left to run. The result is always false, which lets callers return it directly.
bool QueryBuilderOracle::failPreparation(const QString& errorText)
{
    m_errorText = errorText;
    MSG_LOG(this, MsgLoggerEnums::Warning) << "no archive query prepared: " << errorText;
    QMutexLocker locker(&m_queueMutex);
    m_queryText.clear();
    m_bindParams.clear();
    return false;
}

// Without a prepared query the result is not empty but a message with the reason, which is no SQL;
// an empty result therefore cannot serve as the sign of failure.
QString QueryBuilderOracle::getQueryText() const
{
    if (!m_queryText.isEmpty() && !m_queryItems.isEmpty())
        return m_queryText;
    return QStringLiteral("INTERNAL: no query prepared: %1").arg(getErrorText());
}

QList<AlarmProp> QueryBuilderOracle::getQueryProps() const
{
    return QList<AlarmProp>();
}

// The items must still be those of the statement that was executed, so the builder may not be
// prepared again while its rows are being read.
QSharedPointer<AlarmInstance> QueryBuilderOracle::parseSqlQueryRow(const QSqlQuery& query)
{
    return converterOracle::parseQueryResultRow(this, m_queryItems, query);
}

bool QueryBuilderOracle::finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    return converterOracle::finalizeAlarm(m_queryItems, alarm);
}

// Reports failure by leaving :tStart unbound, which prepareQuery checks right after the call. The
// times are bound as text in UTC, in the Qt format that has to agree with the Oracle format used
// by the to_timestamp calls.
void QueryBuilderOracle::setTimeRangeParams(const SourceAndFilter& filter, QStringList& warnings)
{
    // Frozen afterwards, so that everyone reading the range later sees the times of this query.
    filter.timeRange.setRangeFrozen(false);
    // The window's instants, as the value archive reads them; a time without an
    // instant binds nothing.
    const QDateTime start = filter.timeRange.getStartInstant().toUTC();
    const QDateTime end = filter.timeRange.getEndInstant().toUTC();
    filter.timeRange.setRangeFrozen(true);
    // m_errorText stays empty on this way out, so prepareQuery falls back to its general message.
    if (!start.isValid() || !end.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "time range is not valid for query";
        return;
    }
    // Nor does a time the archive cannot hold: why is the error of the preparation.
    m_errorText = TimeRange::validateArchiveTimes(start, end);
    if (!m_errorText.isEmpty())
        return;
    // From the whole second at or before the start to the next whole second after the end.
    const QDateTime from = start.addMSecs(-start.time().msec());
    // A start of 10:00:05.250 becomes 10:00:05.000 and an end of 10:00:09.300 becomes
    // 10:00:10.000. An end on a full second also moves on by one, from 10:00:09.000 to
    // 10:00:10.000, because the statement compares with "<" and would otherwise lose alarms at the
    // end itself.
    const QDateTime to = end.addMSecs(1000 - end.time().msec());
    m_bindParams.insert(QStringLiteral(":tStart"), from.toString(converterOracle::getQtTimeFmt()));
    m_bindParams.insert(QStringLiteral(":tEnd"), to.toString(converterOracle::getQtTimeFmt()));
    // Counts changes of the UTC date, not spans of 24 hours: from the 1st at 23:00 to the 9th at
    // 01:00 makes 8 and warns, while the 1st at 00:00 to the 8th at 23:00 makes 7 and does not.
    // The query runs in either case.
    const qint64 days = start.daysTo(end);
    if (days > 7)
        warnings.append(QStringLiteral("time range for query is very long: %1 days").arg(days));
}

bool QueryBuilderOracle::addFilterToQuery(const SourceAndFilter& filter, OracleCriteriaBuilder& criteriaBuilder,
                                          QStringList& warnings)
{
    // Collected apart from the caller's list, which receives them only when the translation
    // succeeds.
    QStringList criteriaWarnings;
    if (!criteriaBuilder.buildFilterRules(filter, m_queryFilterParams, criteriaWarnings))
        return false;
    // Element sources are later joined inside the ElementIdQuery part, alert sources to the alert
    // history, and both in the sub-statement of every schema.
    m_elementSources += criteriaBuilder.m_elementSources;
    m_alertSources += criteriaBuilder.m_alertSources;
    // Appended behind the basic items, so that the fixed positions stay valid.
    m_queryItems += criteriaBuilder.m_extraQueryItems;
    const QMap<QString, QVariant>& binds = criteriaBuilder.getBindParameters();
    for (auto it = binds.constBegin(); it != binds.constEnd(); ++it)
        m_bindParams.insert(it.key(), it.value());
    // The statement limits the rows only when they are exactly the filter's.
    // Where filtering in memory still decides (a part left to memory, or a
    // condition wider than the filter that waits for the plug-ins' properties),
    // rows the filter drops would take places of the limit and push out alarms
    // it passes: the source then stops once enough alarms have passed its
    // filtering, delayed ones included.
    if (criteriaBuilder.m_allConverted && !criteriaBuilder.m_incompleteConversion)
        m_clientLimit = 0;
    else
        m_clientLimit = static_cast<int>(OracleRdbSettings::getInstance(this)->getMaxAlarms());
    warnings.append(criteriaWarnings);
    return true;
}

// Finds out which systems are asked for, assigns them to the archive schemas that hold them, and
// wraps the sub-statements in the common order and row limit. A false result leaves its reason in
// m_errorText.
bool QueryBuilderOracle::buildQueryText(const SourceAndFilter& filter, const OracleCriteriaBuilder& criteriaBuilder)
{
    // Maps each system to its data points; an empty list stands for all elements of the system.
    QMap<QString, QStringList> requested;
    if (filter.useDpList) {
        requested = findSystemsForDps(filter.dpNames);
    } else {
        for (const QString& system : filter.systems)
            requested.insert(system, QStringList());
    }
    if (requested.isEmpty()) {
        m_errorText = QStringLiteral("INTERNAL: empty list of system names for archive query");
        return false;
    }
    // Filled here only to find errors before any text is built; the filled text is dropped, and
    // prepareVarQueryParts fills the clause for the alerts again.
    for (const QString& key : {oracleWhereElements(), oracleWhereAlerts()}) {
        QString filled;
        QString error;
        int unfilled = 0;
        if (!fillQueryTemplate(key, m_queryFilter.value(key), getQueryFilterParams(key), SqlTemplate, filled, error,
                               &unfilled)) {
            m_errorText = error;
            return false;
        }
        if (unfilled > 0) {
            m_errorText = QStringLiteral("place markers left unfilled in query filter %1").arg(key);
            return false;
        }
    }
    const QMap<QString, QStringList> connections = SysOracleArchive::getConnectionInfo(this);
    m_queryText.clear();
    // Has to be set before the sub-statements are built, because systemBindName takes its numbers
    // from this list.
    m_queriedSystems = requested.keys();
    QStringList unserved = m_queriedSystems;
    QString groups;
    // Each key names a schema, with a database link after "@" if there is one, and its value lists
    // the systems found there. A system listed under two keys is read from both.
    for (auto entry = connections.constBegin(); entry != connections.constEnd(); ++entry) {
        QMap<QString, QStringList> collected;
        for (const QString& system : entry.value()) {
            if (requested.contains(system)) {
                collected.insert(system, requested.value(system));
                unserved.removeAll(system);
            }
        }
        // A schema without a requested system gets no sub-statement; buildDpNameCriteria would
        // otherwise produce an empty pair of parentheses.
        if (collected.isEmpty())
            continue;
        // "ARCH@LINK1" gives the schema ARCH and the link LINK1, and "ARCH" gives a schema without
        // a link. An empty key leaves both empty, and the tables are then written without a
        // qualifier. A key with two "@" has three parts and is refused below.
        const QStringList parts = entry.key().split(QLatin1Char('@'));
        const QString schema = parts.at(0);
        const QString link = parts.size() > 1 ? parts.at(1) : QString();
        // Schema and link cannot be bound: only plain identifiers go into the text.
        const bool plain = entry.key().isEmpty() ||
                           (parts.size() <= 2 && isPlainIdentifier(schema) && (link.isEmpty() || isPlainIdentifier(link)));
        // One unusable key stops the whole query, not just the part for its systems.
        if (!plain) {
            m_errorText = QStringLiteral("invalid archive schema or database link for systems %1")
                              .arg(QStringList(collected.keys()).join(QStringLiteral(", ")));
            return false;
        }
        if (!groups.isEmpty())
            groups += QStringLiteral("\n\nUNION ALL\n\n");
        // Each sub-statement starts with its own WITH clause, so it is wrapped in a SELECT of its
        // own before UNION ALL joins it to the others.
        groups += QStringLiteral("SELECT * FROM\n(\n") + buildQueryText(schema, link, collected, criteriaBuilder) +
                  QStringLiteral("\n)");
    }
    // Only when no requested system has a schema does the query fail; if some have one, the rest
    // are logged and left out.
    if (groups.isEmpty()) {
        m_errorText = QStringLiteral("no archive schema known for systems %1").arg(unserved.join(QStringLiteral(", ")));
        return false;
    }
    if (!unserved.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "systems without archive schema are not queried: " << unserved.join(QStringLiteral(", "));
    }
    // The rows are ordered first, so that the row limit keeps the oldest.
    const QString ordered = QStringLiteral("SELECT * FROM\n(\n") + groups + QStringLiteral("\n)\nORDER BY ts_full");
    // Oracle assigns rownum before the ORDER BY of the same level, which is why the limit stands
    // in a further SELECT around the ordered rows. :rowLimit is bound only here, as the other text
    // has no place for it.
    if (m_clientLimit == 0) {
        m_queryText = QStringLiteral("SELECT * FROM\n(\n") + ordered + QStringLiteral("\n)\nWHERE rownum <= :rowLimit");
        m_bindParams.insert(QStringLiteral(":rowLimit"), OracleRdbSettings::getInstance(this)->getMaxAlarms());
    } else {
        m_queryText = ordered;
    }
    return true;
}

// Builds the sub-statement of one schema: ElementIdQuery selects the elements that were valid in
// the time range and match the names, and the main part joins the alert history to them. It also
// binds the name patterns, while the times were bound before and are shared by all sub-statements.
QString QueryBuilderOracle::buildQueryText(const QString& schema, const QString& dbLink,
                                           const QMap<QString, QStringList>& systems,
                                           const OracleCriteriaBuilder& criteriaBuilder)
{
    // Walks the same map with the same name functions as buildDpNameCriteria; the two must stay in
    // step, or the text would name a parameter that has no value.
    for (auto it = systems.constBegin(); it != systems.constEnd(); ++it) {
        if (it.value().isEmpty()) {
            m_bindParams.insert(systemBindName(it.key(), systems), likeLiteral(it.key()) + QStringLiteral(":%"));
            continue;
        }
        // The system "System1" with the data point "Pump_1" gives "System1:Pump\_1.%". The dot
        // closes the data point name, so that elements of "Pump_10" do not match.
        for (int index = 0; index < it.value().size(); ++index)
            m_bindParams.insert(dpBindName(it.key(), index, systems),
                                likeLiteral(it.key()) + QLatin1Char(':') + likeLiteral(it.value().at(index)) +
                                    QStringLiteral(".%"));
    }
    QMap<QueryParts, QString> parts;
    prepareVarQueryParts(schema, dbLink, criteriaBuilder, parts);
    const QString& timeFormat = converterOracle::getOraTimeFmt();
    // The MATERIALIZE hint asks Oracle to compute the element list once and keep it as a temporary
    // result, instead of merging it into the main query.
    QString text = QStringLiteral("  WITH ElementIdQuery AS\n  (\n     SELECT /*+ MATERIALIZE */\n"
                                  "       el.sys_id as sys_id,\n       el.element_id as element_id,\n"
                                  "       el.element_name as element_name,\n       el.type_ as type_,\n"
                                  "       el.valid_since as valid_since,\n       el.valid_till as valid_till,\n"
                                  "       dpt.dptname as dpt_name,\n       dpt.dpt_id as dpt_id\n");
    // Follows dpt_id directly, so a part that is not empty has to begin with a comma;
    // buildExtraSelectReplacement sees to that.
    text += parts.value(ElementExtraSelect);
    text += QStringLiteral("     FROM ") + buildSourceName(schema, dbLink, QStringLiteral("elements_all"));
    text += QStringLiteral(" el\n     INNER JOIN ") + buildSourceName(schema, dbLink, QStringLiteral("dpt"));
    text += QStringLiteral(" dpt\n         ON el.dpt_id = dpt.dpt_id\n         AND el.sys_id = dpt.sys_id\n");
    // None of the fixed columns comes from syst, yet the inner join still drops elements whose
    // sys_id is missing from that table.
    text += QStringLiteral("     INNER JOIN ") + buildSourceName(schema, dbLink, QStringLiteral("systems"));
    text += QStringLiteral(" syst\n         ON el.sys_id = syst.sys_id\n");
    text += buildExtraSourceReplacement(schema, dbLink, m_elementSources);
    // Keeps elements whose validity overlaps the range: begun before its end and not ended before
    // its start. An element still valid has NULL in valid_till, which would make the comparison
    // unknown and lose the row, so NVL puts a date far in the future in its place.
    text += QStringLiteral("\n     WHERE\n       el.valid_since < to_timestamp(:tEnd, '") + timeFormat;
    text += QStringLiteral("')\n         AND NVL(el.valid_till, to_timestamp('3099.12.31 23:59:59.999', '") + timeFormat;
    text += QStringLiteral("')) >= to_timestamp(:tStart, '") + timeFormat + QStringLiteral("')\n");
    text += buildDpNameCriteria(systems);
    text += parts.value(ElementWhere);
    text += QStringLiteral("\n  )\n  SELECT\n") + parts.value(MainSelect);
    text += QStringLiteral("\n  FROM ElementIdQuery el\n  INNER JOIN ") +
            buildSourceName(schema, dbLink, QStringLiteral("alerthistory"));
    // The start is included and the end is not, which fits the end that setTimeRangeParams moved
    // to the next full second.
    text += QStringLiteral(" ah\n    ON el.element_id = ah.element_id\n      AND ah.ts >= to_timestamp(:tStart, '") +
            timeFormat;
    text += QStringLiteral("')\n      AND ah.ts < to_timestamp(:tEnd, '") + timeFormat + QStringLiteral("')\n");
    text += buildExtraSourceReplacement(schema, dbLink, m_alertSources);
    // The condition that is always true lets every part behind it begin with AND, and lets all of
    // them be empty.
    text += QStringLiteral("\n  WHERE 1 = 1\n") + parts.value(MainWhere);
    return text;
}

// Fills the parts that depend on filters and schema. It runs once per schema because function
// calls are qualified with the schema and link of the sub-statement they stand in.
void QueryBuilderOracle::prepareVarQueryParts(const QString& schema, const QString& dbLink,
                                              const OracleCriteriaBuilder& criteriaBuilder,
                                              QMap<QueryBuilderOracle::QueryParts, QString>& parts)
{
    // These columns are added to ElementIdQuery, so the main part can read them through the alias
    // el.
    parts.insert(ElementExtraSelect, buildExtraSelectReplacement(schema, dbLink, criteriaBuilder.m_extraElementItems));
    parts.insert(MainSelect, buildSelectClause(schema, dbLink, m_queryItems));
    parts.insert(ElementWhere, adjustPlSqlFuncCalls(schema, dbLink, criteriaBuilder.getElementsWhere()));
    parts.insert(MainWhere,
                 adjustPlSqlFuncCalls(schema, dbLink,
                                      buildCriteriaText(criteriaBuilder.getPositiveParts(),
                                                        criteriaBuilder.getNegativeParts())));
    const QString key = oracleWhereAlerts();
    if (m_queryFilter.value(key).isEmpty())
        return;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "using where arguments: "
                                         << getQueryFilterParams(key).join(QLatin1Char('|'));
    const QString fixedClause = fillQueryFilterTemplate(key);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "fixed WHERE clause: " << fixedClause;
    // A clause that holds nothing once filled adds no condition; one that ends in
    // a line comment ends with a line break, so that the closing parenthesis stays.
    if (QueryTextLexer::holdsNoCode(fixedClause, SqlTemplate))
        return;
    // The parentheses hold the clause together: an OR inside it would otherwise let rows pass that
    // the conditions before it exclude.
    parts[MainWhere] += QStringLiteral("\n AND (") + QueryTextLexer::terminateLineComment(fixedClause, SqlTemplate) +
                        QLatin1Char(')');
}

QString QueryBuilderOracle::buildSelectClause(const QString& schema, const QString& dbLink,
                                              const QVector<converterOracle::QueryItem>& items)
{
    QStringList columns;
    // The call of arg with two texts replaces both markers in one pass, so a "%2" inside an SQL
    // expression is not taken for the alias marker.
    for (const converterOracle::QueryItem& item : items)
        columns << QStringLiteral("      %1 as %2").arg(adjustPlSqlFuncCalls(schema, dbLink, item.sqlExpression),
                                                        item.alias);
    return columns.join(QStringLiteral("\n,"));
}

QString QueryBuilderOracle::buildExtraSelectReplacement(const QString& schema, const QString& dbLink,
                                                        const QVector<converterOracle::QueryItem>& items)
{
    if (items.isEmpty())
        return QString();
    QStringList columns;
    for (const converterOracle::QueryItem& item : items)
        columns << QStringLiteral("%1 AS %2").arg(adjustPlSqlFuncCalls(schema, dbLink, item.sqlExpression), item.alias);
    return QLatin1Char(',') + columns.join(QStringLiteral(",\n"));
}

// Joined with LEFT JOIN, so an element or alarm without a matching row in the extra table stays in
// the result with NULL in its columns.
QString QueryBuilderOracle::buildExtraSourceReplacement(const QString& schema, const QString& dbLink,
                                                        const QVector<OracleCriteriaData::ExtraSource>& sources)
{
    QString text;
    for (const OracleCriteriaData::ExtraSource& source : sources)
        text += QStringLiteral("LEFT JOIN %1 %2\n     ON %3\n")
                    .arg(buildSourceName(schema, dbLink, source.table), source.alias, source.joinCondition);
    return text;
}

// The table dpt becomes "ARCH.dpt@LINK1", "ARCH.dpt" or plain "dpt". The link is tested first, and
// its form needs a schema too, which the identifier check in buildQueryText guarantees.
QString QueryBuilderOracle::buildSourceName(const QString& schema, const QString& dbLink, const QString& table) const
{
    if (!dbLink.isEmpty())
        return QStringLiteral("%1.%2@%3").arg(schema, table, dbLink);
    if (!schema.isEmpty())
        return QStringLiteral("%1.%2").arg(schema, table);
    return table;
}

// A row passes when at least one positive part holds and no negated part does; without positive
// parts only the second rule counts. The parts p1, p2 and the negated n1 give, in short, AND ((p1
// OR p2) AND (NOT (n1))). A negated part that evaluates to NULL makes the NOT unknown and drops
// the row, so the translators have to decide NULL columns themselves.
QString QueryBuilderOracle::buildCriteriaText(const QStringList& positiveParts, const QStringList& negatedParts) const
{
    const QString alternatives = QStringLiteral("\nOR ");
    if (positiveParts.isEmpty() && negatedParts.isEmpty())
        return QString();
    if (negatedParts.isEmpty())
        return QStringLiteral("AND \n(\n") + positiveParts.join(alternatives) + QStringLiteral("\n)");
    if (positiveParts.isEmpty())
        return QStringLiteral("AND\n(NOT\n(\n") + negatedParts.join(alternatives) + QStringLiteral("\n)\n)");
    return QStringLiteral("AND\n(\n(\n") + positiveParts.join(alternatives) + QStringLiteral("\n)\nAND\n(\nNOT\n(\n") +
           negatedParts.join(alternatives) + QStringLiteral("\n)\n)\n)");
}

QString QueryBuilderOracle::buildDpNameCriteria(const QMap<QString, QStringList>& systems) const
{
    // All elements of a system, or of one data point: the name pattern is a bind parameter.
    static const QString nameTemplate = QStringLiteral("(el.element_name like %1 ESCAPE '\\')");
    // The outer parentheses keep the alternatives together, as AND binds tighter than OR and the
    // validity conditions would otherwise apply to the first name only.
    static const QString resultTemplate = QStringLiteral(" AND (%1)");
    QStringList conditions;
    for (auto it = systems.constBegin(); it != systems.constEnd(); ++it) {
        if (it.value().isEmpty()) {
            conditions << nameTemplate.arg(systemBindName(it.key(), systems));
            continue;
        }
        for (int index = 0; index < it.value().size(); ++index)
            conditions << nameTemplate.arg(dpBindName(it.key(), index, systems));
    }
    return resultTemplate.arg(conditions.join(QStringLiteral(" OR ")));
}

// Qualifies calls of the archive's own PL/SQL functions, so that they are found in the schema of
// the sub-statement and not in that of the logged-in user. With ARCH and LINK1,
// "ls.setAsVarchar2(ah.text)" becomes "ARCH.ls.setAsVarchar2@LINK1(ah.text)".
QString QueryBuilderOracle::adjustPlSqlFuncCalls(const QString& schema, const QString& dbLink,
                                                 const QString& text) const
{
    if (schema.isEmpty() && dbLink.isEmpty())
        return text;
    // The entries are pieces of a regular expression, not plain names, hence the escaped dot. A
    // function that is missing here stays unqualified.
    static const QStringList knownFunctions{QStringLiteral("ls\\.setAsVarchar2")};
    QString result = text;
    for (const QString& function : knownFunctions) {
        // A call already qualified (preceded by a name or a dot) is left alone,
        // and so is everything inside literals and comments: the search runs over
        // the code alone, whose positions are those of the text.
        const QRegularExpression call(
            QStringLiteral("(?<![\\w.$#@])(%1)\\s*\\(((?:\\s*\\w+\\s*\\.*\\s*\\w*\\s*))(\\s*,(?:\\s*\\w+\\s*\\.*\\s*\\w*\\s*))*\\)")
                .arg(function),
            QRegularExpression::CaseInsensitiveOption);
        const QString code = QueryTextLexer::codeOnly(result, SqlTemplate, QChar(0xFFFD));
        QString adjusted;
        int copied = 0;
        QRegularExpressionMatchIterator matches = call.globalMatch(code);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const QString name = dbLink.isEmpty() ? QStringLiteral("%1.%2").arg(schema, match.captured(1))
                                                  : QStringLiteral("%1.%2@%3").arg(schema, match.captured(1), dbLink);
            const QString matched = match.captured(0);
            // The text between two calls is copied from result and not from code, so that literals
            // and comments come through unchanged.
            adjusted += result.midRef(copied, match.capturedStart() - copied);
            adjusted += name + matched.mid(matched.indexOf(QLatin1Char('(')));
            copied = match.capturedEnd();
        }
        adjusted += result.midRef(copied);
        result = adjusted;
    }
    return result;
}

// The first character has to be a letter, so an empty name fails, and so does one with a dot,
// quote, blank or "@" in it.
bool QueryBuilderOracle::isPlainIdentifier(const QString& name)
{
    // A reserved word would be read as that word ("FROM SELECT.elements_all").
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    return identifier.match(name).hasMatch() && !isOracleReservedName(name);
}

QString QueryBuilderOracle::systemBindName(const QString& system, const QMap<QString, QStringList>& systems) const
{
    // Numbered among all systems of the query, so that the sub-statements never share a name.
    int index = m_queriedSystems.indexOf(system);
    // A system outside the list is numbered on from its end: with three queried systems, the first
    // one in systems gets :sysName4.
    if (index < 0)
        index = m_queriedSystems.size() + systems.keys().indexOf(system);
    // With A, B and C queried and a sub-statement for B and C only, B still gets :sysName2 and not
    // :sysName1.
    return QStringLiteral(":sysName%1").arg(index + 1);
}

// The first data point of the second system is ":dpName2_1". The underscore keeps system 1 with
// point 11 (1_11) apart from system 11 with point 1 (11_1).
QString QueryBuilderOracle::dpBindName(const QString& system, int dpIndex,
                                       const QMap<QString, QStringList>& systems) const
{
    return systemBindName(system, systems).replace(QStringLiteral(":sysName"), QStringLiteral(":dpName")) +
           QStringLiteral("_%1").arg(dpIndex + 1);
}
