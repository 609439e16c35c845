#ifndef QUERYBUILDERVALARCH_H
#define QUERYBUILDERVALARCH_H

#include "QueryBuilder.h"

class ValarchCriteriaBuilder;

// Writes the value-archive alert query that the value-archive source sends
// once per system: the alert history of a time range, ordered, with the
// filter translated into conditions. It tells the source what the query does
// not express: how many value filters it carries, whether filtering in memory
// must wait for the extended properties, and the limit the source applies itself.
class QueryBuilderValarch : public QueryBuilder
{
public:
    QueryBuilderValarch(const AlarmSourceConfiguration& configuration, const QueryFilterParams& params);
    ~QueryBuilderValarch() override;

    QueryBuilder* clone() override;
    // Translates the filter and prepares the text; warnings are appended. Fails,
    // with an empty text and the reason in the error text, when a data point
    // name or the text as a whole is refused (the query must then not be sent).
    bool prepareQuery(const SourceAndFilter& filter, const QString& system, QStringList& warnings) override;
    QString getQueryText() const override;
    QList<AlarmProp> getQueryProps() const override;
    QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& row) override;
    bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) override;
    // Fills the property list once: the built-in properties with an alert
    // attribute that the value archive provides.
    virtual void buildQueryProperties();

    const QString makePermanentFilter() const;
    const QString getFromClause() const;
    const QString getWhereClause(const SourceAndFilter& filter, const ValarchCriteriaBuilder& criteria) const;
    // The include rule sets as alternatives; empty without any.
    const QString buildCriteriaText(const QStringList& positiveParts, const QStringList& negativeParts) const;
    bool addFilterToQuery(const SourceAndFilter& filter, ValarchCriteriaBuilder& criteria, QStringList& warnings);
    bool buildQueryText(const SourceAndFilter& filter, const ValarchCriteriaBuilder& criteria,
                        const QString& system);

protected:
    QList<AlarmProp> m_queryProps;
};

#endif // QUERYBUILDERVALARCH_H
