#ifndef ORACLECRITERIABUILDER_H
#define ORACLECRITERIABUILDER_H

#include "OracleCriteriaData.h"
#include "QueryBuilder.h"

#include <QString>
#include <QStringList>

class FilterRuleSet;
class SourceAndFilter;

// The root criteria object of one relational-archive query: collects the
// permanent conditions of the source configuration, the joined tables and
// columns that the translators add, and one condition text per rule set
// (include sets as alternatives, exclude sets negated). Its two flags tell the
// query builder how completely the filter went into the query.
class OracleCriteriaBuilder : public OracleCriteriaData
{
public:
    OracleCriteriaBuilder(const AlarmSourceConfiguration& configuration,
                          const QVector<converterOracle::QueryItem>& basicItems);
    ~OracleCriteriaBuilder() override;

    // Fills the builder for the filter; false (with m_errorText) when a
    // translator could not add its query items.
    bool buildFilterRules(const SourceAndFilter& filter, const QueryFilterParams& queryFilterParams,
                          QStringList& warnings);
    // The configured element conditions, their place markers filled by
    // QueryBuilder::fillQueryTemplate; an argument it refuses adds nothing and
    // leaves the reason in m_errorText. A condition that holds nothing once
    // filled is not added.
    void addPermanentFilter(const QueryFilterParams& queryFilterParams);
    // Lets every translator add its joined tables and items.
    bool buildQueryItems(QString& errorText);
    // Adds one rule set; true when at least one of its value filters was converted.
    bool addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings);

    // Value filters that went into the query.
    int m_convertedFilters;
    // True while every value filter went into the query completely.
    bool m_allConverted;
    // Some value filter went in only partly or not at all and needs the late
    // properties of the extension plug-ins in memory.
    bool m_incompleteConversion;
    // Why the last buildFilterRules failed.
    QString m_errorText;

private:
    // What the rule sets add, to be taken back when the include sets are left out.
    struct Collected
    {
        QMap<QString, QString> filterFields;
        QStringList positiveParts;
        QStringList negativeParts;
        QMap<QString, QVariant> bindParameters;
        QVector<converterOracle::QueryItem> extraElementItems;
        QVector<converterOracle::QueryItem> extraQueryItems;
        QVector<OracleCriteriaData::ExtraSource> elementSources;
        QVector<OracleCriteriaData::ExtraSource> alertSources;
        QStringList elementWhere;
        int convertedFilters = 0;
    };
    Collected saveCollected() const;
    void restoreCollected(const Collected& collected);
};

#endif // ORACLECRITERIABUILDER_H
