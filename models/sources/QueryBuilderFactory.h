#ifndef QUERYBUILDERFACTORY_H
#define QUERYBUILDERFACTORY_H

#include "Constants.h"
#include "QueryBuilder.h"

#include <QSharedPointer>

// Creates the query builder that suits a source mode.
class QueryBuilderFactory
{
public:
    // Null, with a Warning, for a mode without a builder.
    static QSharedPointer<QueryBuilder> create(Constants::SourceMode mode,
                                               const AlarmSourceConfiguration& configuration,
                                               const QueryFilterParams& params);
};

#endif // QUERYBUILDERFACTORY_H
