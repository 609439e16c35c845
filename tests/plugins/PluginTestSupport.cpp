/*
 * Sets up the simulated platform, plug-in copies and source configurations for plug-in tests, and
 * turns short JSON texts into filters. Archive tests call startArchivePlatform first, add their
 * own types, then call configureForArchives, which builds on useFreshCopy and configure.
 * valueFilter takes its result out of the selection that selection builds. renameParameters and
 * messagesOf work on plain text, so that tests can compare conditions and log output with fixed
 * expectations.
 */
#include "PluginTestSupport.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "FilterRuleSet.h"
#include "PluginProject.h"
#include "SourceAndFilter.h"
#include "SysOracleArchive.h"
#include "WildcardConfig.h"

#include "Sim.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace PluginTestSupport
{
void useFreshCopy(PluginProject& project, const QString& folder, const QString& plugin)
{
    project.addFolder(folder, QStringList(), false);
    project.copyFileAs(folder, QStringLiteral(STAGED_PLUGIN_DIR "/") + plugin + QStringLiteral(".so"), plugin);
    project.usePaths({folder}, folder + QStringLiteral("_installation"));
}

// The two-argument arg() fills both places in one pass, so a "%1" inside optionsJson stays as it
// is. Options that are not valid JSON make the whole document unreadable, and parse() then gets an
// empty object.
bool configure(AlarmSourceConfiguration& configuration, const QString& plugin, const QString& optionsJson)
{
    const QString json = QStringLiteral(R"({"plugins": [{"name": "%1", "options": %2}]})").arg(plugin, optionsJson);
    return configuration.parse(QStringList{QStringLiteral("src")}, QJsonDocument::fromJson(json.toUtf8()).object());
}

bool startArchivePlatform()
{
    // The chain stops at the first step that fails, so false can leave the platform partly set up.
    sim::reset();
    return sim::addSystem(1, QStringLiteral("Sys"), true) && sim::setConnectedSystems({1}) &&
           sim::addType(QStringLiteral("_RDBArchive"), {{"schema", DYNTEXT_VAR}}) != 0 &&
           sim::addDp(QStringLiteral("_RDBArchive"), QStringLiteral("_RDBArchive")) != 0;
}

AlarmSourceConfiguration* configureForArchives(PluginProject& project, const MsgLoggingProducer* log,
                                               const QString& plugin)
{
    useFreshCopy(project, QStringLiteral("project"), plugin);
    SysOracleArchive::init(log);
    // Nothing has been allocated yet, so this early return has nothing to delete.
    if (!sim::waitForIdle())
        return nullptr;
    AlarmSourceConfiguration* configuration = new AlarmSourceConfiguration(log);
    // The builders join the chains once the property source exists.
    if (!configure(*configuration, plugin) || configuration->getAllAlarmProps().isEmpty()) {
        delete configuration;
        return nullptr;
    }
    return configuration;
}

QSharedPointer<AlarmInstance> alarmOf(const MsgLoggingProducer* producer, const QString& dpe, const QDateTime& time,
                                      Constants::SourceMode mode)
{
    // The identifier comes from the simulation by name, so the element should have been added
    // there before.
    const AlarmIdent ident(sim::id(dpe + QStringLiteral(":_alert_hdl..")), time, 0);
    return QSharedPointer<AlarmInstance>(new AlarmInstance(producer, ident, mode));
}

QSharedPointer<AlarmInstance> namedAlarm(const MsgLoggingProducer* producer, const QString& dpe,
                                         const QString& dpTypeName, const QDateTime& time, Constants::SourceMode mode)
{
    // No lookup in the simulation here: the identity starts with the time alone and the names are
    // set afterwards.
    AlarmIdent ident(time, 0, 0);
    ident.setNames(dpe, dpTypeName);
    return QSharedPointer<AlarmInstance>(new AlarmInstance(producer, ident, mode));
}

SourceAndFilter selection(const MsgLoggingProducer* log, const QString& filterJson, bool matchCase)
{
    const WildcardConfig wildcards(log);
    const QString json =
        QStringLiteral(R"({"Version": 1, "matchCase": %1, "filterRulesSets": [{"include": true, "filters": [{"filter": %2}]}]})")
            .arg(matchCase ? QStringLiteral("true") : QStringLiteral("false"), filterJson);
    QString error;
    const SourceAndFilter filter = FilterRuleContainer::createFromJson(wildcards, json, QStringLiteral("test"), error);
    // A filter that cannot be read gives a warning, not a test failure; callers have to check the
    // result with isNull().
    if (!error.isEmpty() || filter.isNull())
        qWarning("filter JSON not read: %s (%s)", qPrintable(error), qPrintable(json));
    return filter;
}

QSharedPointer<ValueFilter> valueFilter(const MsgLoggingProducer* log, const QString& filterJson, bool matchCase)
{
    const SourceAndFilter filter = selection(log, filterJson, matchCase);
    if (filter.isNull() || filter->m_ruleSets.isEmpty() || filter->m_ruleSets.first().getFilters().isEmpty())
        return QSharedPointer<ValueFilter>();
    // The shared pointer returned keeps the filter alive after the local selection is gone.
    return filter->m_ruleSets.first().getFilters().first();
}

void renameParameters(QStringList& conditions, const QMap<QString, QVariant>& bindValues, QStringList& binds)
{
    static const QRegularExpression parameter(QStringLiteral(":Par_\\w+?_\\d+"));
    // Shared by all conditions: a parameter that appears again in a later condition keeps its
    // first number.
    QMap<QString, QString> names;
    for (QString& condition : conditions) {
        QRegularExpressionMatchIterator it = parameter.globalMatch(condition);
        while (it.hasNext()) {
            const QString name = it.next().captured(0);
            if (!names.contains(name))
                names.insert(name, QStringLiteral(":P%1").arg(names.size() + 1));
        }
        // The word boundary keeps :Par_pattern_1 from also matching the start of :Par_pattern_17,
        // which would leave ":P17" style remains.
        for (auto name = names.constBegin(); name != names.constEnd(); ++name)
            condition.replace(QRegularExpression(QRegularExpression::escape(name.key()) + QStringLiteral("\\b")),
                              name.value());
    }
    QMap<QString, QString> renamed;
    // A bind value whose parameter appears in no condition keeps its original name, so it still
    // shows up in binds.
    for (auto it = bindValues.constBegin(); it != bindValues.constEnd(); ++it)
        renamed.insert(names.value(it.key(), it.key()), it.value().toString());
    binds.clear();
    // The map orders names as text, so ":P10" comes before ":P2".
    for (auto it = renamed.constBegin(); it != renamed.constEnd(); ++it)
        binds << it.key() + QLatin1Char('=') + it.value();
}

QStringList messagesOf(const QStringList& messages, const QList<int>& severities)
{
    QStringList result;
    for (const QString& message : messages) {
        // The number before the first "|" decides: "3|text" has severity 3. Text without a leading
        // number converts to 0.
        if (severities.contains(message.section(QLatin1Char('|'), 0, 0).toInt()))
            result << message;
    }
    return result;
}
}
