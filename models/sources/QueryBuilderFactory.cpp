/*
 * Maps a source mode to a newly allocated query builder and hands it over in a shared pointer, so
 * that callers work through the QueryBuilder interface alone. The request and an unsupported mode
 * are both logged against the configuration.
 */
#include "QueryBuilderFactory.h"

#include "MsgLoggingMessage.h"
#include "QueryBuilderOnline.h"
#include "QueryBuilderOracle.h"
#include "QueryBuilderValarch.h"

QSharedPointer<QueryBuilder> QueryBuilderFactory::create(Constants::SourceMode mode,
                                                         const AlarmSourceConfiguration& configuration,
                                                         const QueryFilterParams& params)
{
    MSG_LOG(&configuration, MsgLoggerEnums::Debug) << "query builder requested for mode " << static_cast<int>(mode);
    switch (mode) {
    case Constants::Online:
        return QSharedPointer<QueryBuilder>(new QueryBuilderOnline(configuration, params));
    case Constants::ArchiveOracle:
        return QSharedPointer<QueryBuilder>(new QueryBuilderOracle(configuration, params));
    case Constants::ArchiveValarch:
        return QSharedPointer<QueryBuilder>(new QueryBuilderValarch(configuration, params));
    // Also reached by a number cast to the enumeration that matches none of the cases above.
    default:
        break;
    }
    MSG_LOG(&configuration, MsgLoggerEnums::Warning)
        << "don't know how to create query builder for mode " << static_cast<int>(mode);
    // Callers must test the pointer before they use it.
    return QSharedPointer<QueryBuilder>();
}
