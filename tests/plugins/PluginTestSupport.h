#ifndef PLUGINTESTSUPPORT_H
#define PLUGINTESTSUPPORT_H

#include "AlarmInstance.h"
#include "Constants.h"
#include "SourceAndFilter.h"

#include <QDateTime>
#include <QMap>
#include <QVariant>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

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
// The simulated platform of the archive tests, reset: the own, connected system
// "Sys" and the relational archive's table of schemas; types and data points follow.
bool startArchivePlatform();
// A copy of the plug-in in the project folder "project", the relational
// archive's system table read, and a new source configuration naming the
// plug-in whose property source exists, so that its criteria builders join the
// chains; null on failure. The caller owns it.
AlarmSourceConfiguration* configureForArchives(PluginProject& project, const MsgLoggingProducer* log,
                                               const QString& plugin);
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
}

#endif // PLUGINTESTSUPPORT_H
