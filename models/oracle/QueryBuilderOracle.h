#ifndef QUERYBUILDERORACLE_H
#define QUERYBUILDERORACLE_H

#include "OracleCriteriaData.h"
#include "QueryBuilder.h"
#include "converterOracle.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class OracleCriteriaBuilder;

// Writes the one SQL statement that reads the alarm history of a request from
// the relational archive: the requested systems grouped by the schema and
// database link of their archive tables, one sub-statement per group joined
// with UNION ALL, the time range, and whatever part of the filter SQL can
// express. Every value from outside (times, system and data point names, filter
// values) goes into the statement as a bind parameter; schema and link names,
// which cannot be bound, must be plain identifiers. It also decides whether the
// statement or the source limits the number of rows, and converts the rows.
class QueryBuilderOracle : public QueryBuilder
{
public:
    // The variable parts of one sub-statement.
    enum QueryParts
    {
        ElementExtraSelect = 0,
        ElementWhere = 1,
        MainSelect = 2,
        MainWhere = 3
    };

    QueryBuilderOracle(const AlarmSourceConfiguration& configuration,
                       const QMap<QString, QStringList>& queryFilterParams);
    ~QueryBuilderOracle() override;

    QueryBuilder* clone() override;
    // False, with the error text set and no statement, when no statement can be
    // written for the request.
    bool prepareQuery(const SourceAndFilter& filter, const QString& text, QStringList& warnings) override;
    QString getQueryText() const override;
    QList<AlarmProp> getQueryProps() const override;
    QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& query) override;
    bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) override;

    // The fixed result columns of every query, and their positions.
    static QVector<converterOracle::QueryItem> getBasicQueryItems();
    static int idxTimeStamp();
    static int idxIndex();
    static int idxDpeName();
    static int idxDptName();
    static int idxElementId();
    static int idxDetailNo();
    static int idxDptId();
    static int idxValueType();
    static int idxValueNumber();
    static int idxValueString();
    static int idxValueTime();
    // The last fixed column whose value is not handed to a converter.
    static int idxSpecMax();

    void setTimeRangeParams(const SourceAndFilter& filter, QStringList& warnings);
    bool addFilterToQuery(const SourceAndFilter& filter, OracleCriteriaBuilder& criteriaBuilder,
                          QStringList& warnings);
    bool buildQueryText(const SourceAndFilter& filter, const OracleCriteriaBuilder& criteriaBuilder);
    QString buildQueryText(const QString& schema, const QString& dbLink, const QMap<QString, QStringList>& systems,
                           const OracleCriteriaBuilder& criteriaBuilder);
    void prepareVarQueryParts(const QString& schema, const QString& dbLink, const OracleCriteriaBuilder& criteriaBuilder,
                              QMap<QueryBuilderOracle::QueryParts, QString>& parts);
    QString buildSelectClause(const QString& schema, const QString& dbLink,
                              const QVector<converterOracle::QueryItem>& items);
    QString buildExtraSelectReplacement(const QString& schema, const QString& dbLink,
                                        const QVector<converterOracle::QueryItem>& items);
    QString buildExtraSourceReplacement(const QString& schema, const QString& dbLink,
                                        const QVector<OracleCriteriaData::ExtraSource>& sources);
    QString buildSourceName(const QString& schema, const QString& dbLink, const QString& table) const;
    QString buildCriteriaText(const QStringList& positiveParts, const QStringList& negatedParts) const;
    // The conditions on the element names: every system and data point name is a bind parameter.
    QString buildDpNameCriteria(const QMap<QString, QStringList>& systems) const;
    // Qualifies each call of the archive's PL/SQL function with schema and link, once.
    QString adjustPlSqlFuncCalls(const QString& schema, const QString& dbLink, const QString& text) const;

    // The columns of the prepared query: the fixed ones, then those the criteria added.
    QVector<converterOracle::QueryItem> m_queryItems;
    QVector<OracleCriteriaData::ExtraSource> m_elementSources;
    QVector<OracleCriteriaData::ExtraSource> m_alertSources;

private:
    // Whether a name can stand in the statement as a schema or database link: a
    // plain identifier that is no reserved word or pseudo-column of Oracle SQL.
    static bool isPlainIdentifier(const QString& name);
    // The bind parameters of the element name conditions of a system and of one
    // of its data points, numbered by the system's place among all queried systems.
    QString systemBindName(const QString& system, const QMap<QString, QStringList>& systems) const;
    QString dpBindName(const QString& system, int dpIndex, const QMap<QString, QStringList>& systems) const;
    // Fails the preparation: no statement, no bind parameters.
    bool failPreparation(const QString& errorText);

    // The systems of the query being prepared, in ascending order.
    QStringList m_queriedSystems;
};

#endif // QUERYBUILDERORACLE_H
