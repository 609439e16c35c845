#ifndef QUERYFILTERJSON_H
#define QUERYFILTERJSON_H

#include "SourceAndFilter.h"

#include <QString>
#include <QStringList>

// Selections for the query tests of both archives, read from the JSON form of
// their rule sets.
namespace QueryFilterJson
{
// A selection holding the rule sets given as the JSON array text; null container
// when setsJson is empty. Fails the test (through a warning) when the JSON does
// not parse.
SourceAndFilter filterFromSets(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase = true);
// "{"include": <include>, "filters": [<filters>]}".
QString ruleSet(const QStringList& filters, bool include = true);
// A relational-archive request for the systems in the hour from 10:00 to 11:00
// UTC on 2024-05-01, with the rule sets given as the JSON array text (none when
// the text is empty).
SourceAndFilter hourRequest(const MsgLoggingProducer* log, const QStringList& systems,
                            const QString& sets = QString(), bool matchCase = true);
}

#endif // QUERYFILTERJSON_H
