#ifndef TESTQUERYBUILDER_H
#define TESTQUERYBUILDER_H

#include "QueryBuilderOnline.h"

#include <QStringList>

// A live query builder with a chosen property list, so that answer tables stay short.
class TestQueryBuilder : public QueryBuilderOnline
{
public:
    // The built-in descriptors of the identifiers, in that order.
    TestQueryBuilder(const AlarmSourceConfiguration& configuration, const QStringList& propertyIds);

    QList<AlarmProp> getQueryProps() const override { return m_props; }

    QList<AlarmProp> m_props;
};

#endif // TESTQUERYBUILDER_H
