#ifndef QUERYFILTERJSON_H
#define QUERYFILTERJSON_H

#include "SourceAndFilter.h"

#include <QString>

// Selections for the query tests of both archives, read from the JSON form of
// their rule sets.
namespace QueryFilterJson
{
// A selection holding the rule sets given as the JSON array text; null container
// when setsJson is empty. Fails the test (through a warning) when the JSON does
// not parse.
SourceAndFilter filterFromSets(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase = true);
}

#endif // QUERYFILTERJSON_H
