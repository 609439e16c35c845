/*
 * Runs the same alerts through a prepared archive query and through the in-memory filter, and
 * reports the first disagreement as text. compareArchives puts the live alerts on the simulated
 * platform, collects a row for each alert and a subject for each live one, and then compares the
 * relational archive and, only if that held, the value archive. Both comparisons reduce to two
 * index lists, selected by the query and passed by the filter, whose differences are the lost and
 * the extra alerts. The alarms are built on demand by a callback while the data points still
 * exist, so the data points are removed last.
 */
#include "ArchiveComparison.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "OracleRows.h"
#include "PluginTestSupport.h"
#include "QueryBuilderOracle.h"
#include "QueryBuilderValarch.h"
#include "QueryFilterJson.h"
#include "Sim.h"
#include "SimAlertQuery.h"
#include "WildcardConfig.h"

namespace ArchiveComparison
{
namespace
{
// Alarms and value archive subjects share this time, so a date rule judges the same moment on both
// sides.
const QDateTime alertTime(QDate(2024, 5, 1), QTime(10, 30), Qt::UTC);

// An index without a name appears as its number: the indexes 0 and 5 with the names A and B give
// "A, 5".
QString named(const QList<int>& indexes, const QStringList& names)
{
    QStringList result;
    for (const int index : indexes)
        result << names.value(index, QString::number(index));
    return result.join(QStringLiteral(", "));
}

// The order of the arguments gives the result its meaning. With passed {0, 2} and selected {0, 1},
// missing(passed, selected) is {2}, the lost ones, and missing(selected, passed) is {1}, the extra
// ones.
QList<int> missing(const QList<int>& from, const QList<int>& in)
{
    QList<int> result;
    for (const int index : from) {
        if (!in.contains(index))
            result << index;
    }
    return result;
}

QString fullName(const Alert& alert)
{
    // The three texts go into one arg call, which replaces all places in a single pass, so a
    // percent sign in a name is not taken for a place.
    return QStringLiteral("%1:%2.%3").arg(systemName(), alert.dp, alert.element);
}

// The relational archive's request for the hour, for the archive of the mode.
SourceAndFilter request(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase,
                        Constants::SourceMode mode)
{
    SourceAndFilter filter = QueryFilterJson::hourRequest(log, {systemName()}, setsJson);
    // A request without a filter is still returned with its mode set; only the match case setting
    // needs the filter.
    if (!filter.isNull())
        filter->setMatchCase(matchCase);
    filter.sourceMode = mode;
    return filter;
}

QString compareRelational(const AlarmSourceConfiguration& configuration, const SourceAndFilter& request,
                          const QVector<QMap<QString, QVariant>>& rows, const QStringList& rowNames,
                          const std::function<QSharedPointer<AlarmInstance>(
                              int row, const QVector<converterOracle::QueryItem>& columns)>& alarmOfRow)
{
    const OracleRows::RowSelection selection = OracleRows::selectRows(configuration, request, rows, alarmOfRow);
    if (!selection.error.isEmpty())
        return selection.error + QStringLiteral(" in ") + selection.conditions;
    const QList<int> lost = missing(selection.passed, selection.selected);
    if (!lost.isEmpty())
        return QStringLiteral("lost %1 by: %2").arg(named(lost, rowNames), selection.conditions);
    // Without a row limit, extra rows do no harm, as the filter drops them afterwards. Under a
    // limit they would use up places: 30 extra rows among the first 100 leave room for only 70
    // that pass.
    if (!selection.rowLimit)
        return QString();
    const QList<int> extra = missing(selection.selected, selection.passed);
    if (!extra.isEmpty())
        return QStringLiteral("under the row limit, extra %1 by: %2").arg(named(extra, rowNames), selection.conditions);
    return QString();
}

QString compareValueArchive(const AlarmSourceConfiguration& configuration, const SourceAndFilter& request,
                            const QVector<SimAlertQuery::Subject>& alerts,
                            const std::function<QSharedPointer<AlarmInstance>(int alert)>& alarmOfAlert)
{
    QueryBuilderValarch builder(configuration, QueryFilterParams());
    QStringList warnings;
    if (!builder.prepareQuery(request, systemName(), warnings))
        return QStringLiteral("no query prepared: ") + builder.getErrorText();
    const QString text = builder.getQueryText();
    SimAlertQuery query;
    QString error;
    if (!query.parse(text, error))
        return error + QStringLiteral(" in ") + text;
    // Both lists hold positions in alerts, which here are the subjects and not the caller's
    // alerts; alarmOfAlert has to translate them.
    QList<int> selected;
    QList<int> passed;
    QStringList names;
    for (int alert = 0; alert < alerts.size(); ++alert) {
        names << alerts.at(alert).dpName;
        if (query.matches(alerts.at(alert)))
            selected << alert;
        if (request.alarmMatches(alarmOfAlert(alert)))
            passed << alert;
    }
    // Lost alerts are reported before extra ones, since losing one is wrong with or without a row
    // limit.
    const QList<int> lost = missing(passed, selected);
    if (!lost.isEmpty())
        return QStringLiteral("lost %1 by: %2").arg(named(lost, names), text);
    // The query keeps its first rows only where it claims to select exactly what passes.
    const QList<int> extra = missing(selected, passed);
    if (text.contains(QLatin1String(" FIRST ")) && !extra.isEmpty())
        return QStringLiteral("under the row limit, extra %1 by: %2").arg(named(extra, names), text);
    return QString();
}
}

// Each variable replaces its own value independently, so a failed seed can be repeated with
// another number of rounds. The seed is read as unsigned because it may exceed the range of int. A
// text that is no number gives 0.
Campaign campaign(quint32 seed, int rounds)
{
    Campaign result{seed, rounds};
    if (qEnvironmentVariableIsSet("PLUGIN_ARCHIVE_SEED"))
        result.seed = qEnvironmentVariable("PLUGIN_ARCHIVE_SEED").toUInt();
    if (qEnvironmentVariableIsSet("PLUGIN_ARCHIVE_ROUNDS"))
        result.rounds = qEnvironmentVariableIntValue("PLUGIN_ARCHIVE_ROUNDS");
    return result;
}

QString campaignName(const Campaign& campaign)
{
    return QStringLiteral("seed %1, %2 rounds").arg(campaign.seed).arg(campaign.rounds);
}

QString roundText(quint32 seed, int round, const QString& description, bool matchCase, const QString& setsJson)
{
    // The rule sets may contain percent signs, so they are filled in by the last arg call,
    // together with the other texts, and are not searched for places again.
    return QStringLiteral("seed %1, round %2, %3, match case %4: %5\n")
        .arg(seed)
        .arg(round)
        .arg(description, matchCase ? QStringLiteral("on") : QStringLiteral("off"), setsJson);
}

const QString& systemName()
{
    static const QString name = QStringLiteral("Sys");
    return name;
}

// The array is wrapped in the object that the reader expects. Both an error text and a null filter
// count as unreadable.
bool isReadable(const MsgLoggingProducer* log, const QString& setsJson)
{
    QString error;
    const SourceAndFilter filter = FilterRuleContainer::createFromJson(
        WildcardConfig(log), QStringLiteral(R"({"Version": 1, "filterRulesSets": %1})").arg(setsJson),
        QStringLiteral("test"), error);
    return error.isEmpty() && !filter.isNull();
}

QString compareArchives(const MsgLoggingProducer* log, const AlarmSourceConfiguration& configuration,
                        const QVector<Alert>& alerts, const QString& setsJson, bool matchCase,
                        const CompleteAlarm& complete)
{
    // Builds the alarm in a fixed order: the base alarm, then the archive's columns, then what
    // complete adds, and the plug-ins' properties last, so that extendAlarm sees all the rest. For
    // the value archive, columns and row are empty and complete has to supply the attributes.
    const auto alarmOf = [&](int index, Constants::SourceMode mode, const QVector<converterOracle::QueryItem>& columns,
                             const QMap<QString, QVariant>& row) {
        const Alert& alert = alerts.at(index);
        QSharedPointer<AlarmInstance> alarm;
        if (alert.deleted) {
            alarm = PluginTestSupport::namedAlarm(log, fullName(alert), alert.type, alertTime, mode);
            // While its row is read, the alarm's type is a raw column value.
            alarm->addPendingValue(QueryBuilderOracle::idxDptName(), alert.type);
        } else {
            alarm = PluginTestSupport::alarmOf(log, fullName(alert), alertTime, mode);
        }
        OracleRows::convertColumns(columns, row, *alarm);
        complete(index, mode, *alarm);
        configuration.extendAlarm(*alarm);
        return alarm;
    };

    QStringList added;
    QString failure;
    QVector<QMap<QString, QVariant>> rows;
    QStringList names;
    QVector<SimAlertQuery::Subject> subjects;
    QList<int> archived;
    for (int index = 0; index < alerts.size() && failure.isEmpty(); ++index) {
        const Alert& alert = alerts.at(index);
        QMap<QString, QVariant> row = alert.columns;
        // Inserted after the alert's own columns, so name and type win over entries with the same
        // key.
        row.insert(QStringLiteral("el.element_name"), fullName(alert));
        row.insert(QStringLiteral("el.dpt_name"), alert.type);
        rows << row;
        names << alert.dp;
        // A deleted alert gets a row but no subject, so row numbers equal alert indexes while
        // subject numbers do not. With alert 1 of three deleted, archived is {0, 2} and subject 1
        // means alert 2.
        if (alert.deleted)
            continue;
        if (!sim::addDp(alert.dp, alert.type)) {
            failure = QStringLiteral("data point not added: ") + alert.dp;
            break;
        }
        // Noted only once the data point was added, so the cleanup removes just what this call
        // created, even if a later one fails.
        added << alert.dp;
        const QString dpe = alert.dp + QLatin1Char('.') + alert.element;
        // Null means no comment; an empty text that is not null is still set.
        if (!alert.comment.isNull())
            sim::setComment(dpe, alert.comment);
        if (!alert.alias.isNull())
            sim::setAlias(dpe, alert.alias);
        SimAlertQuery::Subject subject;
        subject.systemName = systemName();
        subject.dpName = alert.dp;
        subject.dpTypeName = alert.type;
        subject.elementPath = alert.element;
        subject.time = alertTime;
        subject.comment = alert.comment;
        subject.alias = alert.alias;
        subject.attributes = alert.attributes;
        subjects << subject;
        archived << index;
    }
    if (failure.isEmpty()) {
        failure = compareRelational(configuration,
                                    request(log, setsJson, matchCase, Constants::ArchiveOracle), rows, names,
                                    [&](int row, const QVector<converterOracle::QueryItem>& columns) {
                                        return alarmOf(row, Constants::ArchiveOracle, columns, rows.at(row));
                                    });
        if (!failure.isEmpty())
            failure.prepend(QStringLiteral("relational archive: "));
    }
    if (failure.isEmpty()) {
        failure = compareValueArchive(configuration, request(log, setsJson, matchCase, Constants::ArchiveValarch),
                                      subjects, [&](int alert) {
                                          return alarmOf(archived.at(alert), Constants::ArchiveValarch, {}, {});
                                      });
        if (!failure.isEmpty())
            failure.prepend(QStringLiteral("value archive: "));
    }
    // Reached after success and failure alike. A data point left behind would still be there in
    // the next round.
    for (const QString& dp : qAsConst(added))
        sim::removeDp(dp);
    return failure;
}
}
