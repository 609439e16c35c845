/*
 * Holds the tables that tie enumeration values to texts, for display and for configuration. The
 * name tables map a name to its value; the opposite direction is not stored but searched by
 * nameOfValue(), so a name is written in one place only. The tables are function-local statics,
 * built on first use and shared by const reference.
 */
#include "Constants.h"

const QString Constants::ALARMSCREENWIDGET_RUNNING_STATE = QStringLiteral("ONLINE");
// The %1 is a place the user of this text has to fill with arg().
const QString Constants::ALARMSCREENWIDGET_PAUSED_STATE = QStringLiteral("PAUSED - %1");

namespace
{
// Reverse lookup in a name table: the first name, in key order, whose value matches.
template <typename Enum>
QString nameOfValue(const QMap<QString, Enum>& names, int value)
{
    // QMap iterates in ascending key order, not in the order of the initialiser. For Partner (1)
    // the search passes "came" (2) and stops at "partner".
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
    {
        if (static_cast<int>(it.value()) == value)
            return it.key();
    }
    // Reached by a number outside the enumeration, such as 7, which gives "unknown 7", and equally
    // by an enumerator that was not added to the table.
    return QStringLiteral("unknown %1").arg(value);
}
} // namespace

QString Constants::getSourceStateVisibleName(SourceState state)
{
    static const QMap<SourceState, QString> names = {
        {Invalid, QStringLiteral("Invalid")},
        {Idle, QStringLiteral("Idle")},
        {Prepare, QStringLiteral("Preparing")},
        {Connect, QStringLiteral("Connecting")},
        {Connected, QStringLiteral("Connected")},
        {Query, QStringLiteral("Query running")},
        {QueryResult, QStringLiteral("Processing query results")},
        {QueryFinished, QStringLiteral("Query completed")},
        {QueryFailed, QStringLiteral("Query failed")},
        {QueryAborted, QStringLiteral("Query aborted")},
    };
    // A state without an entry gives an empty text here, unlike the "unknown" text of the reverse
    // lookups.
    return names.value(state);
}

const QMap<QString, Constants::ValueSource>& Constants::getValueSourceNameRules()
{
    static const QMap<QString, ValueSource> rules = {
        {QStringLiteral("this"), This},
        {QStringLiteral("partner"), Partner},
        {QStringLiteral("came"), Came},
        {QStringLiteral("went"), Went},
    };
    // Keys are compared case-sensitively. Look names up with find() or contains(): value() returns
    // 0 for an unknown name, which is the same as This.
    return rules;
}

QString Constants::getValueSourceName(ValueSource source)
{
    return nameOfValue(getValueSourceNameRules(), source);
}

const QMap<QString, Constants::ColumnVisibility>& Constants::getColumnVisibilityNameRules()
{
    static const QMap<QString, ColumnVisibility> rules = {
        {QStringLiteral("never"), VisibleNever},
        {QStringLiteral("always"), VisibleAlways},
        {QStringLiteral("online"), VisibleOnline},
        {QStringLiteral("history"), VisibleHistory},
        {QStringLiteral("oldmeta"), VisibleOldMeta},
    };
    // Here 0 is VisibleNever, so value() on an unknown name could not be told from "never".
    return rules;
}

QString Constants::getColumnVisibilityName(ColumnVisibility visibility)
{
    return nameOfValue(getColumnVisibilityNameRules(), visibility);
}

QStringList Constants::getOrderedColumnVisibilityNames()
{
    // The order offered to the operator, not the order of the values.
    return {getColumnVisibilityName(VisibleAlways), getColumnVisibilityName(VisibleNever),
            getColumnVisibilityName(VisibleOnline), getColumnVisibilityName(VisibleHistory),
            getColumnVisibilityName(VisibleOldMeta)};
}

QStringList Constants::getOrderedReducedColumnVisibilityNames()
{
    return {getColumnVisibilityName(VisibleNever), getColumnVisibilityName(VisibleOnline)};
}

const QMap<QString, Constants::AlarmStatistic>& Constants::getFilterStatisticsMap()
{
    static const QMap<QString, AlarmStatistic> statistics = {
        {QStringLiteral("total_alarms_count"), TotalAlarmsCount},
        {QStringLiteral("filtered_alarms_count"), FilteredAlarmsCount},
        {QStringLiteral("unack_total_count"), UnackTotalCount},
        {QStringLiteral("force_filtered_count"), ForceFilteredCount},
        {QStringLiteral("filter_name"), FilterName},
    };
    return statistics;
}
