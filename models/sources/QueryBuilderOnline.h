#ifndef QUERYBUILDERONLINE_H
#define QUERYBUILDERONLINE_H

#include "QueryBuilder.h"

// Writes the live alert query that the live source opens once per connected
// system, and fixes the alert attributes it selects, in the order of the
// answer's attribute columns.
class QueryBuilderOnline : public QueryBuilder
{
public:
    QueryBuilderOnline(const AlarmSourceConfiguration& configuration, const QueryFilterParams& params);
    ~QueryBuilderOnline() override;

    QueryBuilder* clone() override;
    // Reads only the data point names of the filter. Fails, with an empty text
    // and the reason in the error text, when a data point name or the text as a
    // whole is refused (the query must then not be sent).
    bool prepareQuery(const SourceAndFilter& filter, const QString& system, QStringList& warnings) override;
    QString getQueryText() const override;
    QList<AlarmProp> getQueryProps() const override;
    QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& row) override;
    bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) override;
    // Fills the property list once: every built-in property with an alert attribute.
    virtual void buildQueryProperties();

    const QString getFromClause() const;
    const QString getWhereClause(const QStringList& dpNames) const;

protected:
    QList<AlarmProp> m_queryProps;
};

#endif // QUERYBUILDERONLINE_H
