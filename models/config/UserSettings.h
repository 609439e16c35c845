#ifndef USERSETTINGS_H
#define USERSETTINGS_H

#include "AlarmViewColumn.h"
#include "AutoConnectionFilter.h"
#include "GroupingConfiguration.h"
#include "JsonWriterParser.h"
#include "MsgLoggerEnums.h"
#include "PauseModeConfiguration.h"
#include "SortingColumn.h"
#include "SourceAndFilter.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// One user's settings of an alarm screen: the shown areas, the columns with
// their order, widths and modes, the sort order, the grouping, the default
// filter and what to do with it, the filter sets of the statistics view, the
// user's automatic connection rules, the pause mode and a few switches. Read
// from a settings data point, from a text or from the basic configuration,
// and written back as one JSON object. The proxy model and the screen widget
// read and set the members directly.
class UserSettings : public JsonWriterParser
{
    Q_GADGET

public:
    // Where the filter statistics view sits.
    enum FilterViewLocation : int
    {
        None = 0,
        Left = 1,
        Right = 2,
        Top = 3,
        Bottom = 4
    };
    Q_ENUM(FilterViewLocation)

    // What the filter panel does with the default filter when the settings are applied.
    enum DefaultFilterAction : int
    {
        Keep = 0,
        Reset = 1,
        Apply = 2,
        Clear = 3
    };
    Q_ENUM(DefaultFilterAction)

    // The state of an area of the screen.
    enum DravikAreaVisibility : int
    {
        Expanded = 0,
        Collapsed = 1,
        Hidden = 2
    };
    Q_ENUM(DravikAreaVisibility)

    typedef bool (UserSettings::*ValueParser)(const QStringList& path, const QJsonValue& value);
    typedef bool (UserSettings::*ValueWriter)(const QStringList& path, const QString& key, QJsonObject& object);
    typedef JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter> Methods;

    explicit UserSettings(const MsgLoggingProducer* producer);
    UserSettings(const UserSettings& other);
    UserSettings& operator=(const UserSettings& other);
    ~UserSettings() override;

    // Resets, then reads "%1.SettingJSON" and "%1.DefaultFilter" of the data point
    // in one request. The valid flag tells whether the settings are usable.
    bool fillFromDp(const QString& dpName);
    // Parses a settings text read from a data point; leaves the valid flag alone.
    bool parseConfigText(const QString& text);
    // Parses a settings text given from outside; the valid flag becomes the result.
    bool parseJsonText(const QString& text);
    bool parse(const QStringList& path, const QJsonValue& value);
    QJsonValue toJson(const QStringList& path) override;
    void reset() override;

    // The value when it names an action; else Keep with the error set.
    static DefaultFilterAction checkfilterAction(int value, QString& error);
    static QMap<QString, Methods> getAllJsonMethods();

    QStringList m_filterSetDps;
    QList<QSharedPointer<AlarmViewColumn>> m_visibleColumns;
    // The background colour of the alarm table.
    QString m_alarmScreenBackground;
    // Most significant first.
    QList<QSharedPointer<SortingColumn>> m_sortingOrder;
    GroupingConfiguration m_groupingConfig;
    // The table font in the text form of QFont::toString().
    QString m_tableFont;
    // Only its rule container is read and written; null means no default filter.
    SourceAndFilter m_defaultFilter;
    AutoConnectionFilter m_autoConnectFilter;
    FilterViewLocation m_filterViewLocation = None;
    // The lowest severity of log messages that the screen pops up.
    MsgLoggerEnums::LogSeverity m_popupLogSeverity = MsgLoggerEnums::Critical;
    DefaultFilterAction m_defaultFilterAction = Keep;
    // The screen uses m_autoConnectFilter instead of the basic configuration's rules.
    bool m_overrideDefaultAutoConnectRules = false;
    DravikAreaVisibility m_filterWidgetVisibility = Expanded;
    DravikAreaVisibility m_footerWidgetVisibility = Expanded;
    PauseModeConfiguration m_pauseModeConfiguration;
    bool m_showSourceModeSelector = true;
    bool m_singleRowPerPair = false;
    bool m_allowSwitchPairMode = true;
    bool m_showConnectMap = false;
    bool m_useSystemConnectDialog = false;
    bool m_useSpoilerForFilter = false;
    bool m_useSpoilerForStatusBar = false;
    bool m_useSpoilerForFilterView = false;
    bool m_showExportCsv = true;

private:
    bool parseFromText(const QString& text, const QString& notObjectText, bool setValid);

    bool writeBoolean(const QString& key, QJsonObject& object, bool value);
    bool writePatterns(const QString& key, QJsonObject& object, const QList<QRegExp>& patterns);
    bool parseChoice(const QStringList& path, const QJsonValue& value, const QStringList& names,
                     const QList<int>& values, const QString& expected, int& target);
    bool writeChoice(const QString& key, QJsonObject& object, const QStringList& names, const QList<int>& values,
                     int value);

    bool parseDravikAreaVisibility(const QStringList& path, const QJsonValue& value, DravikAreaVisibility& target);
    bool writeDravikAreaVisibility(const QStringList& path, const QString& key, QJsonObject& object,
                                   DravikAreaVisibility value);

    bool parseFilterWidgetVisibility(const QStringList& path, const QJsonValue& value);
    bool writeFilterWidgetVisibility(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseFooterWidgetVisibility(const QStringList& path, const QJsonValue& value);
    bool writeFooterWidgetVisibility(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseShowFilterView(const QStringList& path, const QJsonValue& value);
    bool writeShowFilterView(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseShowExportCsv(const QStringList& path, const QJsonValue& value);
    bool writeShowExportCsv(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseShowSourceModeSelector(const QStringList& path, const QJsonValue& value);
    bool writeSourceModeSelector(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseFilterSetDps(const QStringList& path, const QJsonValue& value);
    bool writeFilterSetDps(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseColumns(const QStringList& path, const QJsonValue& value);
    bool writeColumns(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseSortingOrder(const QStringList& path, const QJsonValue& value);
    bool writeSortingOrder(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseGroupConfig(const QStringList& path, const QJsonValue& value);
    bool writeGroupConfig(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseSingleRowPerPair(const QStringList& path, const QJsonValue& value);
    bool writeSingleRowPerPair(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseAllowSwitchPairMode(const QStringList& path, const QJsonValue& value);
    bool writeAllowSwitchPairMode(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseShowConnectMap(const QStringList& path, const QJsonValue& value);
    bool writeShowConnectMap(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseUseSystemConnectDialog(const QStringList& path, const QJsonValue& value);
    bool writeUseSystemConnectDialog(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseTableFont(const QStringList& path, const QJsonValue& value);
    bool writeTableFont(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseDefaultFilter(const QStringList& path, const QJsonValue& value);
    bool writeDefaultFilter(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseOverrideDefaultAutoConnectRules(const QStringList& path, const QJsonValue& value);
    bool writeOverrideDefaultAutoConnectRules(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseAutoConnectIncludes(const QStringList& path, const QJsonValue& value);
    bool writeAutoConnectIncludes(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseAutoConnectExcludes(const QStringList& path, const QJsonValue& value);
    bool writeAutoConnectExcludes(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseUseSpoilerForFilter(const QStringList& path, const QJsonValue& value);
    bool writeUseSpoilerForFilter(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseUseSpoilerForStatusBar(const QStringList& path, const QJsonValue& value);
    bool writeUseSpoilerForStatusBar(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseUseSpoilerForFilterView(const QStringList& path, const QJsonValue& value);
    bool writeUseSpoilerForFilterView(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseAlarmScreenBackgroundCss(const QStringList& path, const QJsonValue& value);
    bool writeAlarmScreenBackgroundCss(const QStringList& path, const QString& key, QJsonObject& object);
    bool parsePauseModeConfiguration(const QStringList& path, const QJsonValue& value);
    bool writePauseModeConfiguration(const QStringList& path, const QString& key, QJsonObject& object);
    bool parsePopupLogSeverity(const QStringList& path, const QJsonValue& value);
    bool writePopupLogSeverity(const QStringList& path, const QString& key, QJsonObject& object);
};

#endif // USERSETTINGS_H
