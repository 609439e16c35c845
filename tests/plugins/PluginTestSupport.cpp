#include "PluginTestSupport.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "FilterRuleSet.h"
#include "PluginProject.h"
#include "QueryBuilderOracle.h"
#include "QueryFilterJson.h"
#include "SourceAndFilter.h"
#include "WildcardConfig.h"

#include "Sim.h"
#include "SqlConditionReference.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace PluginTestSupport
{
void useFreshCopy(PluginProject& project, const QString& folder, const QString& plugin)
{
    project.addFolder(folder, QStringList(), false);
    project.copyFileAs(folder, QStringLiteral(STAGED_PLUGIN_DIR "/") + plugin + QStringLiteral(".so"), plugin);
    project.usePaths({folder}, folder + QStringLiteral("_installation"));
}

bool configure(AlarmSourceConfiguration& configuration, const QString& plugin, const QString& optionsJson)
{
    const QString json = QStringLiteral(R"({"plugins": [{"name": "%1", "options": %2}]})").arg(plugin, optionsJson);
    return configuration.parse(QStringList{QStringLiteral("src")}, QJsonDocument::fromJson(json.toUtf8()).object());
}

QSharedPointer<AlarmInstance> alarmOf(const MsgLoggingProducer* producer, const QString& dpe, const QDateTime& time,
                                      Constants::SourceMode mode)
{
    const AlarmIdent ident(sim::id(dpe + QStringLiteral(":_alert_hdl..")), time, 0);
    return QSharedPointer<AlarmInstance>(new AlarmInstance(producer, ident, mode));
}

QSharedPointer<AlarmInstance> namedAlarm(const MsgLoggingProducer* producer, const QString& dpe,
                                         const QString& dpTypeName, const QDateTime& time, Constants::SourceMode mode)
{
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
    if (!error.isEmpty() || filter.isNull())
        qWarning("filter JSON not read: %s (%s)", qPrintable(error), qPrintable(json));
    return filter;
}

QSharedPointer<ValueFilter> valueFilter(const MsgLoggingProducer* log, const QString& filterJson, bool matchCase)
{
    const SourceAndFilter filter = selection(log, filterJson, matchCase);
    if (filter.isNull() || filter->m_ruleSets.isEmpty() || filter->m_ruleSets.first().getFilters().isEmpty())
        return QSharedPointer<ValueFilter>();
    return filter->m_ruleSets.first().getFilters().first();
}

void renameParameters(QStringList& conditions, const QMap<QString, QVariant>& bindValues, QStringList& binds)
{
    static const QRegularExpression parameter(QStringLiteral(":Par_\\w+?_\\d+"));
    QMap<QString, QString> names;
    for (QString& condition : conditions) {
        QRegularExpressionMatchIterator it = parameter.globalMatch(condition);
        while (it.hasNext()) {
            const QString name = it.next().captured(0);
            if (!names.contains(name))
                names.insert(name, QStringLiteral(":P%1").arg(names.size() + 1));
        }
        for (auto name = names.constBegin(); name != names.constEnd(); ++name)
            condition.replace(QRegularExpression(QRegularExpression::escape(name.key()) + QStringLiteral("\\b")),
                              name.value());
    }
    QMap<QString, QString> renamed;
    for (auto it = bindValues.constBegin(); it != bindValues.constEnd(); ++it)
        renamed.insert(names.value(it.key(), it.key()), it.value().toString());
    binds.clear();
    for (auto it = renamed.constBegin(); it != renamed.constEnd(); ++it)
        binds << it.key() + QLatin1Char('=') + it.value();
}

QStringList messagesOf(const QStringList& messages, const QList<int>& severities)
{
    QStringList result;
    for (const QString& message : messages) {
        if (severities.contains(message.section(QLatin1Char('|'), 0, 0).toInt()))
            result << message;
    }
    return result;
}

RowSelection selectRows(const AlarmSourceConfiguration& configuration, const MsgLoggingProducer* log,
                        const QString& sets, const QVector<QMap<QString, QVariant>>& rows,
                        const std::function<QSharedPointer<AlarmInstance>(
                            int row, const QVector<converterOracle::QueryItem>& columns)>& alarmOfRow)
{
    RowSelection selection;
    QueryBuilderOracle builder(configuration, QueryFilterParams());
    const SourceAndFilter filter = QueryFilterJson::hourRequest(log, {QStringLiteral("Sys")}, sets);
    QStringList warnings;
    if (!builder.prepareQuery(filter, QString(), warnings)) {
        selection.error = QStringLiteral("no statement prepared");
        return selection;
    }
    const QString statement = builder.getQueryText();
    selection.rowLimit = statement.contains(QStringLiteral("WHERE rownum <= :rowLimit"));
    selection.conditions = SqlConditionReference::alertConditions(statement);
    if (selection.conditions.isEmpty()) {
        selection.error = QStringLiteral("no alert conditions in: ") + statement;
        return selection;
    }
    selection.selected =
        SqlConditionReference::selectedRows(selection.conditions, builder.getBindParams(), rows, selection.error);
    for (int row = 0; row < rows.size(); ++row) {
        if (filter.alarmMatches(alarmOfRow(row, builder.m_queryItems)))
            selection.passed << row;
    }
    return selection;
}

void compareWithFilter(const RowSelection& selection, bool rowLimit, bool exact)
{
    QVERIFY2(selection.error.isEmpty(), qPrintable(selection.error + QStringLiteral(" in ") + selection.conditions));
    for (const int row : selection.passed) {
        QVERIFY2(selection.selected.contains(row),
                 qPrintable(QStringLiteral("row %1 lost by: %2").arg(row).arg(selection.conditions)));
    }
    QCOMPARE(selection.rowLimit, rowLimit);
    if (exact)
        QCOMPARE(selection.selected, selection.passed);
}
}
