#ifndef PLUGINTESTSUPPORT_H
#define PLUGINTESTSUPPORT_H

#include "AlarmInstance.h"
#include "Constants.h"
#include "SourceAndFilter.h"
#include "converterOracle.h"

#include <QDateTime>
#include <QMap>
#include <QVariant>
#include <QVector>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AlarmSourceConfiguration;
class MsgLoggingProducer;
class PluginProject;
class ValueFilter;

// What the tests of the staged extension plug-ins share: fresh copies of a
// plug-in in project folders, source configurations naming it, alarms of
// simulated elements and value filters read from their JSON form.
namespace PluginTestSupport
{
// Puts a copy of the staged plug-in ("Gorlat" or "Felsin") into the plugins
// folder of the project folder and makes that folder the only project path. A
// copy in a folder of its own is loaded as a library of its own, with a root
// object that has read nothing yet.
void useFreshCopy(PluginProject& project, const QString& folder, const QString& plugin);
// Reads {"plugins": [{"name": <plugin>, "options": <optionsJson>}]} into the configuration.
bool configure(AlarmSourceConfiguration& configuration, const QString& plugin,
               const QString& optionsJson = QStringLiteral("{}"));
// An alarm of the alert-handling config of the element ("Sys:dp.el").
QSharedPointer<AlarmInstance> alarmOf(const MsgLoggingProducer* producer, const QString& dpe, const QDateTime& time,
                                      Constants::SourceMode mode = Constants::Online);
// An alarm whose element no longer exists: known by its element and type names.
QSharedPointer<AlarmInstance> namedAlarm(const MsgLoggingProducer* producer, const QString& dpe,
                                         const QString& dpTypeName, const QDateTime& time,
                                         Constants::SourceMode mode = Constants::Online);
// A selection of one include rule set holding the value filter of the JSON object
// ({"valueId": ..., and one kind key}).
SourceAndFilter selection(const MsgLoggingProducer* log, const QString& filterJson, bool matchCase = true);
// The value filter of the JSON object.
QSharedPointer<ValueFilter> valueFilter(const MsgLoggingProducer* log, const QString& filterJson,
                                        bool matchCase = true);
// Conditions and bind values with the process-wide parameter numbers replaced by
// their order of first appearance in the conditions: ":Par_pattern_17" becomes ":P1".
// binds: "<name>=<value>" in name order.
void renameParameters(QStringList& conditions, const QMap<QString, QVariant>& bindValues, QStringList& binds);
// The messages of the severities listed, "<severity number>|<text>", oldest first.
QStringList messagesOf(const QStringList& messages, const QList<int>& severities);

// A relational-archive query of the rule sets read against archive rows.
struct RowSelection
{
    // The conditions of the statement's alert query.
    QString conditions;
    // The statement limits its rows.
    bool rowLimit = false;
    // The rows that the conditions select, and those whose alarms the filter passes.
    QList<int> selected;
    QList<int> passed;
    // Why the statement could not be read; empty when it was.
    QString error;
};
// Prepares the statement for system "Sys" with the rule sets (JSON array text)
// and reads it, with SQL's rules for NULL, against the rows: each maps a column
// as the conditions name it to its raw value, a missing one being NULL.
// alarmOfRow gives the alarm that a row becomes, read with the statement's
// result columns.
RowSelection selectRows(const AlarmSourceConfiguration& configuration, const MsgLoggingProducer* log,
                        const QString& sets, const QVector<QMap<QString, QVariant>>& rows,
                        const std::function<QSharedPointer<AlarmInstance>(
                            int row, const QVector<converterOracle::QueryItem>& columns)>& alarmOfRow);
// Fails the test when the statement was not read, when it loses a row whose
// alarm the filter passes, when it does (not) limit its rows as rowLimit says,
// or, when exact, when it selects any other row.
void compareWithFilter(const RowSelection& selection, bool rowLimit, bool exact);
}

#endif // PLUGINTESTSUPPORT_H
