#ifndef QUERYTESTSUPPORT_H
#define QUERYTESTSUPPORT_H

#include "../core/LogCapture.h"

#include "QueryFilterJson.h"
#include "SourceAndFilter.h"

#include <QString>
#include <QStringList>

// What the query tests share: a log that keeps every message without function
// names, the alert attributes the queries select, written out independently of
// the property table, and filters read from their JSON form.
namespace QueryTestSupport
{
// A capture that stores every message as "<severity>|<text>", without function names.
void quietFunctionNames(LogCapture& log);

// The 31 attributes of the live query and the 28 of the value-archive query, in order.
QStringList liveAttributes();
QStringList valarchAttributes();
// "SELECT ALERT '...' " with the attributes, as both queries begin.
QString selectPart(const QStringList& attributes);

// Filters read from their JSON form (null container for an empty text).
using QueryFilterJson::filterFromSets;
// The value filters of the first rule set of a container read from setsJson.
QList<QSharedPointer<ValueFilter>> valueFilters(const MsgLoggingProducer* log, const QString& setsJson,
                                                bool matchCase = true);

// A query text taken apart as a reader of the query language sees it: the
// contents of its literals ('...' and "..."), the words outside them (runs of
// letters, digits, '_', '.' and ':') and the text outside them, each literal
// written as a pair of its quotes. closed is false when a literal is left open,
// balanced false when the parentheses outside the literals do not pair.
struct QueryTextParts
{
    bool closed = true;
    bool balanced = true;
    QStringList literals;
    QStringList words;
    QString outside;
};
QueryTextParts splitQueryText(const QString& text);
// Whether a piece of filter text stands outside the literals of the query text:
// a single word as one of its words, anything else anywhere in the outside text.
bool standsOutsideLiterals(const QueryTextParts& parts, const QString& filterText);
}

#endif // QUERYTESTSUPPORT_H
