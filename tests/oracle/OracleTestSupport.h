#ifndef ORACLETESTSUPPORT_H
#define ORACLETESTSUPPORT_H

#include "SourceAndFilter.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the relational-archive tests share: filters read from their JSON form,
// and statements and bind parameters written with the process-wide parameter
// numbers replaced by their order of appearance, so that tables can name them.
namespace OracleTestSupport
{
// A selection holding the rule sets given as the JSON array text. Fails the test
// (through a warning) when the JSON does not parse.
SourceAndFilter filterFromSets(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase = true);
// "[{"include": <include>, "filters": [<filters>]}]".
QString ruleSet(const QStringList& filters, bool include = true);

// Replaces every ":Par_<kind>_<n>" by ":P1", ":P2", ... in order of first
// appearance in text; the same renaming applied to the bind names.
struct Renamed
{
    QString text;
    // "<name>=<value>" with the value's type name, in name order.
    QStringList binds;
};
Renamed renameParameters(const QString& text, const QMap<QString, QVariant>& binds);
QString bindText(const QString& name, const QVariant& value);
}

#endif // ORACLETESTSUPPORT_H
