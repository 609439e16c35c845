/*
 * Looks each identifier up among the built-in descriptors; one without a match adds nothing, and a
 * repeated one is added again.
 */
#include "TestQueryBuilder.h"

TestQueryBuilder::TestQueryBuilder(const AlarmSourceConfiguration& configuration, const QStringList& propertyIds)
    : QueryBuilderOnline(configuration, QueryFilterParams())
{
    for (const QString& id : propertyIds) {
        for (const AlarmProp& prop : AlarmProp::getAll()) {
            if (prop.m_id == id)
                m_props.append(prop);
        }
    }
}
