#ifndef ORACLETESTSUPPORT_H
#define ORACLETESTSUPPORT_H

#include "DpIdentifier.h"
#include "OracleRows.h"
#include "QueryFilterJson.h"
#include "SourceAndFilter.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QDateTime>
#include <QVariant>
#include <QVariantList>

// What the relational-archive tests share: filters read from their JSON form,
// and statements and bind parameters written with the process-wide parameter
// numbers replaced by their order of appearance, so that tables can name them.
namespace OracleTestSupport
{
// Filters and requests read from their JSON form.
using QueryFilterJson::filterFromSets;
using QueryFilterJson::hourRequest;
using QueryFilterJson::ruleSet;

// A fresh simulated platform with the own system Sys1 (connected) and Sys2, and
// the data point "_RDBArchive" that holds the system-to-schema table; fails
// the current test when the platform refuses.
void addArchivedSystems();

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

// The whole statement of a query over the system Sys1 alone, in an archive
// under schema and database link (both empty: the default one), with the row
// limit in the statement: extraColumns stand behind the basic columns of the
// select list (each "\n,      <expression> as <alias>"), alertJoins behind the
// join of the alert history, and where behind "WHERE 1 = 1".
QString sys1Statement(const QString& schema, const QString& link, const QString& extraColumns,
                      const QString& alertJoins, const QString& where);
// Whether the LIKE pattern, with "\\" as its escape character, selects the whole
// text, as the database reads it. An escape character before anything but "%", "_"
// or itself is an error there: invalid is then set.
bool likeSelects(const QString& like, const QString& text, bool& invalid);
// The texts of the list that the LIKE pattern selects; an invalid pattern is reported.
QStringList likeMatching(const QString& like, const QStringList& texts);

// The relational archive's rows, shared with the other tests.
using OracleRows::packedElementId;
using OracleRows::archiveRow;
using OracleRows::archiveTime;
using OracleRows::convertColumns;
}

#endif // ORACLETESTSUPPORT_H
