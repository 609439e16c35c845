#ifndef ORACLECRITERIADATA_H
#define ORACLECRITERIADATA_H

#include "QueryCriteriaData.h"
#include "converterOracle.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the translation of filters adds to one relational-archive query beyond
// the conditions: select items, joined tables and conditions of the element
// sub-query, and result columns and joined tables of the alert query.
//
// Objects form trees: the criteria builder of a query is the root, built over
// the query's column table; every value filter translator is a child that
// collects the result of one translation, which its parent takes over.
// The extension plug-ins derive from these classes: the fields and the order of
// the virtual operations must stay as they are.
class OracleCriteriaData : public QueryCriteriaData
{
public:
    // One table joined into the element sub-query or the alert query.
    struct ExtraSource
    {
        // Without schema: the query builder qualifies it for each archive.
        QString table;
        QString alias;
        QString joinCondition;
        // Carried along when sources are merged; the query text does not use them.
        QVector<converterOracle::QueryItem> items;
    };

    // A root over the query's column table.
    OracleCriteriaData(const AlarmSourceConfiguration& configuration,
                       const QVector<converterOracle::QueryItem>& basicItems);
    // A child: finds what it does not know in its parent.
    explicit OracleCriteriaData(const OracleCriteriaData* parent);
    ~OracleCriteriaData() override;

    // Empties everything collected; the column table stays.
    void clearData() override;
    // Takes over a child's collected data except its conditions; the child's
    // entries win where both hold one.
    void borrowBasicData(const QueryCriteriaData* child) override;
    // The expression that conditions use for the property; empty when nobody knows it.
    virtual QString findExistingFilterField(const QString& propertyId) const;

    // The element conditions as one text for the element sub-query.
    QString getElementsWhere() const;

    // Added to the select list of the element sub-query.
    QVector<converterOracle::QueryItem> m_extraElementItems;
    // A copy of the query's column table; empty in a child.
    QVector<converterOracle::QueryItem> m_basicItems;
    // Result columns added to the alert query.
    QVector<converterOracle::QueryItem> m_extraQueryItems;
    QVector<OracleCriteriaData::ExtraSource> m_elementSources;
    QVector<OracleCriteriaData::ExtraSource> m_alertSources;
    // Conditions of the element sub-query, all of which must hold.
    QStringList m_elementWhere;

protected:
    // The result column that fills the property and that conditions name by the
    // column expression, looked for where findExistingFilterField looks; null
    // when no result column of the query is read into the property (the names
    // of the element sub-query, which are never NULL).
    const converterOracle::QueryItem* findQueryItem(const QString& propertyId, const QString& column) const;
};

#endif // ORACLECRITERIADATA_H
