#ifndef CONSTANTS_H
#define CONSTANTS_H

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

// The enumerations shared by every part of the alarm screen, with the tables
// that give their values a visible name or a configuration name.
class Constants
{
    Q_GADGET

public:
    // All enumerations have int as their fixed underlying type, so that any number
    // read from outside (configuration, scripts) is a well-defined value.

    // Where the alarms of a view come from.
    enum SourceMode : int
    {
        None = 0,
        Online = 1,
        ArchiveOracle = 2,
        ArchiveValarch = 3
    };
    Q_ENUM(SourceMode)

    // The progress of an alarm source.
    enum SourceState : int
    {
        Invalid = 0,
        Idle = 1,
        Prepare = 2,
        Connect = 3,
        Connected = 4,
        Query = 5,
        QueryResult = 6,
        QueryFinished = 7,
        QueryFailed = 8,
        QueryAborted = 9
    };
    Q_ENUM(SourceState)

    // Which alarm of a came/went pair a property value is taken from.
    enum ValueSource : int
    {
        This = 0,
        Partner = 1,
        Came = 2,
        Went = 3
    };

    // When a table column is shown.
    enum ColumnVisibility : int
    {
        VisibleNever = 0,
        VisibleAlways = 1,
        VisibleOnline = 2,
        VisibleHistory = 3,
        VisibleOldMeta = 4
    };

    // The counters a footer or statistics template can ask for by name.
    enum AlarmStatistic : int
    {
        TotalAlarmsCount = 0,
        FilteredAlarmsCount = 1,
        UnackTotalCount = 2,
        ForceFilteredCount = 3,
        FilterName = 4
    };

    // State label texts of the alarm screen widget.
    static const QString ALARMSCREENWIDGET_RUNNING_STATE;
    static const QString ALARMSCREENWIDGET_PAUSED_STATE;

    Constants() = delete;

    static QString getSourceStateVisibleName(SourceState state);

    static const QMap<QString, Constants::ValueSource>& getValueSourceNameRules();
    static QString getValueSourceName(ValueSource source);

    static const QMap<QString, Constants::ColumnVisibility>& getColumnVisibilityNameRules();
    static QString getColumnVisibilityName(ColumnVisibility visibility);
    static QStringList getOrderedColumnVisibilityNames();
    static QStringList getOrderedReducedColumnVisibilityNames();

    static const QMap<QString, Constants::AlarmStatistic>& getFilterStatisticsMap();
};

#endif // CONSTANTS_H
