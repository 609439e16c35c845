#ifndef ALARMSSCREENWIDGET_H
#define ALARMSSCREENWIDGET_H

#include "ActionAccessOwner.h"
#include "AlarmInstance.h"
#include "AlarmScreenConfiguration.h"
#include "AlarmsProxyModel.h"
#include "AutoConnectionFilter.h"
#include "Constants.h"
#include "ExportCsvOptions.h"
#include "ExporterCSV.h"
#include "FilterStatisticsWidget.h"
#include "MouseEventProcessor.h"
#include "MsgLoggerEnums.h"
#include "MsgLoggingOwner.h"
#include "PauseModeConfiguration.h"
#include "QuickCellFilter.h"
#include "RegexParser.h"
#include "SourceAndFilter.h"
#include "TreeNodesState.h"
#include "UserSettings.h"

#include <QColor>
#include <QDateTime>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class AlarmsEventsEWO;
class AlarmsProxyModel;
class ColoredProxyModel;
class FilterStatistics;
class FilterStatisticsView;
class InEwoFocusProcessor;
class ProxyModelConfiguration;
class QMenu;
class QTimer;
class SourceAndFiltersUi;
class Ui_AlarmsWidgetUi;

// The alarm screen: the widget of the alarm screen plug-in. It builds its form
// (source-and-filter panel above, the alarm table, the status bar with buttons,
// counts and connections, places for the filter statistics view), applies the basic
// configuration and the user settings to the proxy model, the panel and the support
// widgets, and keeps the table's proxy model in step with the configuration. Its
// public operations are what the panel's methods call; its signals become the
// panel's events.
class AlarmsScreenWidget : public QWidget, public MsgLoggingOwner, public ActionAccessOwner
{
    Q_OBJECT
    Q_PROPERTY(QString basicConfigDp MEMBER m_basicConfigDp WRITE setBasicConfigDp)
    Q_PROPERTY(QString userSettingsDp MEMBER m_userSettingsDp WRITE setUserSettingsDp)
    Q_PROPERTY(QStringList filterSetDps MEMBER m_filterSetDps WRITE setFilterSetDps)
    Q_PROPERTY(MsgLoggerEnums::LogSeverity logSeverity READ getLogThreshold WRITE setLogThreshold)
    Q_PROPERTY(MsgLoggerEnums::LogSeverity userLogSeverity READ getLogUserLogThreshold WRITE setLogUserLogThreshold)
    Q_PROPERTY(MsgLoggerEnums::LogFunctionDetails logFunction READ getLogFunc WRITE setLogFunc)
    Q_PROPERTY(MsgLoggerEnums::DisplayCritical displayCriticalMsg MEMBER m_displayCriticalMsg)
    Q_PROPERTY(bool logTimestamp READ isLogAddTime WRITE setLogAddTime)
    Q_PROPERTY(UserSettings::DravikAreaVisibility filterWidgetVisilibility READ getFilterWidgetVisibility WRITE
                   setFilterWidgetVisibility)
    Q_PROPERTY(UserSettings::DravikAreaVisibility footerWidgetVisibility READ getFooterWidgetVisibility WRITE
                   setFooterWidgetVisibility)
    Q_PROPERTY(UserSettings::FilterViewLocation showFilterView MEMBER m_filterViewLocation WRITE setShowFilterView)
    Q_PROPERTY(int totalRowCount READ getTotalRowCount)
    Q_PROPERTY(int filteredRowCount READ getFilteredRowCount)
    Q_PROPERTY(QStringList allSystems READ getAllSystems)
    Q_PROPERTY(QStringList connectedSystems READ getConnectedSystems)
    Q_PROPERTY(QStringList filterStatisticsIds READ getFilterStatisticsIds)
    Q_PROPERTY(AlarmDataRole alarmDataRole READ getAlarmDataRole WRITE setAlarmDataRole)
    Q_PROPERTY(TimeSpec timeSpec READ getTimeSpec WRITE setTimeSpec)
    Q_PROPERTY(QString separatorCSV READ getSeparatorCSV WRITE setSeparatorCSV)
    Q_PROPERTY(Constants::SourceMode sourceMode READ getSourceMode)
    Q_PROPERTY(Constants::SourceState sourceState READ getSourceState)
    Q_PROPERTY(bool singleRowMode READ isSingleRowMode WRITE setSingleRowMode)
    Q_PROPERTY(bool strongCellBorder READ isStrongCellBorder WRITE setStrongCellBorder)
    Q_PROPERTY(bool inGedi MEMBER m_inGedi DESIGNABLE false SCRIPTABLE false)

public:
    // The item role in which row data is handed to the panel.
    enum AlarmDataRole : int
    {
        EditRole = 0,
        DisplayRole = 1
    };
    Q_ENUM(AlarmDataRole)

    // The time spec in which times of the panel are read and shown.
    enum TimeSpec : int
    {
        LocalTime = 0,
        UTC = 1
    };
    Q_ENUM(TimeSpec)

    explicit AlarmsScreenWidget(QWidget* parent);
    ~AlarmsScreenWidget() override;

    // Also switches sorting by header clicks for "interactSorting".
    void setActionState(const QString& action, ActionAccess::ActionState state) const override;

    void setAlarmDataRole(AlarmDataRole role);
    AlarmDataRole getAlarmDataRole() const;
    void setTimeSpec(TimeSpec spec);
    TimeSpec getTimeSpec() const { return m_timeSpec; }
    QString getSeparatorCSV() const;
    void setSeparatorCSV(const QString& separator);
    bool isSingleRowMode() const;
    void setSingleRowMode(bool on);
    bool isStrongCellBorder() const;
    void setStrongCellBorder(bool on);

    // ---- basic configuration and proxy model ----
    void setBasicConfigDp(const QString& dpName);
    void applyBasicConfig();
    void applyProxyModelConfig(const ProxyModelConfiguration& config);
    bool proxyModelConfigIsDifferent(const ProxyModelConfiguration& config) const;
    void setNewProxyModel(ColoredProxyModel* proxyModel);
    void buildSourceAndFiltersUi(const AlarmScreenConfiguration& config);
    bool applyEmbeddedFilters(const SourceAndFilter& filter, QString& error);
    bool applyEmbeddedFilters(const QString& jsonText, bool displayWarning, QString& error);
    SourceAndFilter getCurrentEmbeddedFilter() const;
    QVariant getSpecificOption(const QString& optionId) const;
    const AlarmScreenConfiguration& getBasicConfig() const { return m_basicConfig; }
    // Why the last read of the basic configuration failed; empty after a good read. While
    // it stands the screen shows no rows.
    const QString& getBasicConfigError() const { return m_basicConfigError; }

    // ---- user settings ----
    void setUserSettingsDp(const QString& dpName);
    void applyUserSettings();
    bool applyUserSettings(const UserSettings& settings, QString& error);
    bool applyUserSettings(const QString& jsonText, UserSettings::DefaultFilterAction filterAction, QString& error);
    void collectUserSettings(UserSettings& settings) const;
    QString getUserSettings(bool compact) const;
    void applySpoilerUsage(const UserSettings& settings);
    void setFilterWidgetVisibility(UserSettings::DravikAreaVisibility visibility);
    void setFooterWidgetVisibility(UserSettings::DravikAreaVisibility visibility);
    UserSettings::DravikAreaVisibility getFilterWidgetVisibility() const;
    UserSettings::DravikAreaVisibility getFooterWidgetVisibility() const;
    void setTreeViewBackgroundColor(const QString& colorName);

    // ---- filters ----
    SourceAndFilter getCurrentFilter() const;
    bool applyFilters(const SourceAndFilter& filter, QString& error);
    bool applyFilters(const QString& jsonText, const QString& filterName, QString& error);
    QString getFilters(bool compact) const;
    void applyStructuredFilters(const SourceAndFilter& filter, int type);
    bool applyStructuredFilterToProxyModel(const SourceAndFilter& filter);
    void setFixedDpNames(const QStringList& dpNames);
    QString getActiveFilter() const;
    QString setQueryFilterParams(const QString& filterKey, const QStringList& arguments);
    // The panel's parts own the controls of some of the screen's actions; they follow
    // the screen's effective state of those actions.
    void setFixedActionState(const QString& action, ActionAccess::ActionState state) const override;
    void resetFixedActionState(const QString& action) const override;
    void setActionPossibility(const QString& action, bool possible) const override;

    // ---- system connections ----
    void processAutoConnection();
    void applyAutoConnectionRules(const UserSettings& settings);
    bool connectToSystem(const QString& name);
    bool disconnectFromSystem(const QString& name);
    bool connectToDps(const QStringList& dpNames);
    bool disconnectFromDps();
    void setActivated(bool activated);
    QString queryArchived(const QDateTime& from, const QDateTime& to, const QStringList& systems);
    QString queryArchivedDps(const QDateTime& from, const QDateTime& to, const QStringList& dpNames);
    QString validateArchiveQueryParms(const QDateTime& from, const QDateTime& to) const;
    QStringList getAllSystems() const;
    QStringList getConnectedSystems() const;
    QStringList findReallyConnectedSystems(const QStringList& names) const;
    void displaySystemLabel();
    void enableSystemMenu(bool enabled);
    void adjustSystemSelectionForMode(Constants::SourceMode mode);
    Constants::SourceMode getSourceMode() const;
    Constants::SourceState getSourceState() const;
    QVariantMap getSourceStatistics() const;
    void setOracleRdbPassword(const QString& password);

    // ---- footer, counts and pause ----
    int getTotalRowCount() const;
    int getFilteredRowCount() const;
    int getUnacknowledgedRowCount() const;
    bool isPauseModeEnabled() const;
    QColor getQColorByName(const QString& name);
    void debugPrintCounts() const;

    // ---- rows, columns and acknowledgement ----
    QVariant getTableColumns() const;
    QVariant getAllAlarmProperties() const;
    QVariantList getAllRowsData(int role);
    QVariantList getSelectedRowsData(int role);
    QVariantList getVisibleRowsData(int role);
    QVariantList getForAcknowledgement(AlarmsProxyModel::SelectionForAck kind);
    // The same; while the table shows no alarms (the basic configuration could not be
    // read) nothing is handed over and error holds the reason.
    QVariantList getForAcknowledgement(AlarmsProxyModel::SelectionForAck kind, QString& error);
    AlarmMap getAlarmMap() const;
    QModelIndex findAlarmRowIndex(const QVariantList& rows) const;
    QString rowsListToString(const QVariantList& rows) const;
    QString getTableRowAsString(const QVariantList& rows);
    void scrollTo(const QVariantList& rows);
    void scrollToTop();
    void toggleTableColumnVisibility(int column);
    void showAllTableColumns();
    void adjustTableViewColumns();
    QString exportToCsv(const QString& fileName, bool allRows, bool headers, bool withGrouping,
                        const QStringList& columns);
    QString addCustomButton(const QString& actionName, const QString& label, const QString& iconFile,
                            const QString& toolTip);

    // ---- filter statistics view ----
    void setShowFilterView(UserSettings::FilterViewLocation location);
    void moveFilterStatsView(UserSettings::FilterViewLocation location);
    void setFilterSetDps(const QStringList& dpNames);
    void activateFilterView();
    void adjustFilterStatsForMode(Constants::SourceMode mode);
    QVariantMap getFilterStatistics(const QString& filterId) const;
    QStringList getFilterStatisticsIds() const;
    bool toggleSelectedFilterViewFilter(QString& error);

signals:
    void filterViewMouseEvent(QVariantList args);
    void tableMouseEvent(QVariantList args);
    void rowCountsChanged(int total, int filtered);
    void systemsConnectionChanged(QStringList allSystems, QStringList connectedSystems);
    void statsContentChanged(QString filterId, QVariantMap content);
    void ctrlActionRequested(QString action);
    void customButtonAction(QString action, QPoint buttonCenter);
    void newSourceState(Constants::SourceState state);
    void newSourceCounts(uint nArrived, uint nProcessed);
    void countPosChanged(int itemCount, int topVisiblePos, int bottomVisiblePos);
    void newAlarmRaised(QVariantList alarmData);

public slots:
    void abortQueryRequest();
    void pauseAlarmScreen();
    void resumeAlarmScreen();

private slots:
    void injectSourceData(QVariantMap alarmData, QModelIndex proxyIdx);
    void tableColumnResized(int logicalIndex, int oldSize, int newSize);
    void modelStatsChanged(const FilterStatistics* stats);
    void footerDataChanged(QVariantMap footerData);
    void connectedSystemsChanged();
    void systemListChanged();
    void buttonAckClicked();
    void userSettingsClicked();
    void showSystemsMenu();
    void displayFooterData(QVariantMap footerData);
    // Relays the table's row count and visible rows while the table is shown.
    void tableCountPosChanged(int itemCount, int topVisiblePos, int bottomVisiblePos);
    // Opens the groups among the inserted rows as the operator left them.
    void restoreInsertedGroups(const QModelIndex& parent, int first, int last);
    void applyQuickFilter(QuickCellFilter filter);
    void requestToApplyStructuredFilters(SourceAndFilter filter, int type);
    void filterStatWidgetClicked(FilterStatisticsWidget* source, int buttonNumber);
    void structuredFilterChanged();
    void setOldDataVisibility(bool enable);
    void exportToCsv();
    void enableAutoFooter(bool enable);
    void enableAckBtn(bool enable);
    void enableWarningPopup(bool enable);
    void enablePauseModeConfiguration(PauseModeConfiguration& pauseMode);
    QString getFooterText();
    void setFooterText(QString text);
    void updateFooterText();
    bool isViewFiltered();
    void customButtonClicked();
    void systemMapActivated(QString systemName);
    void sourceStateChanged(Constants::SourceState state);
    void sourceCountsChanged(uint nArrived, uint nProcessed);
    void criticalMessage(QString message);
    void hideErrorMessage();
    void updateLabelCounter();
    void togglePauseButtonColor();
    QString getFilterName();
    void setFilterName(QString filterName);

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The host object calls the panel's methods that are slots here.
    friend class AlarmsEventsEWO;

    // One entry of a menu of user actions; the text is translated when the menu is built.
    struct MenuEntry
    {
        const QString* action;
        const char* text;
        const char* icon;
    };
    // Adds an entry for each action that is not hidden (disabled ones disabled).
    void addMenuEntries(QMenu* menu, const QList<MenuEntry>& entries) const;
    // Runs the menu at the centre of the button and asks for the picked action.
    void execMenu(QMenu& menu, QWidget* button);
    // Shows the queued critical message while the widget is shown and no box is open.
    void showCriticalMessageBox(const QString& message);
    // A selection of the rows selected in the table (column 0).
    QList<QModelIndex> selectedTableRows() const;
    // An empty selection without filter, logged through the widget.
    SourceAndFilter emptyFilter() const;
    // Takes a proxy model that goes out of the system monitor's producers.
    static void forgetProxyModel(AlarmsProxyModel* proxyModel);
    // Whether the proxy model shows a grouping tree.
    bool proxyGroups() const;
    // The table shows the proxy model's grouping and columns, sorted in the order given.
    void showProxyModelLayout(const QList<QSharedPointer<SortingColumn>>& sortOrder);
    // A basic configuration that could not be read is shown where the alarms would be,
    // and the footer counts nothing; a readable one brings the table and footer back.
    void showBasicConfigState();
    // The proxy model whose rows the table shows: none while the reason of an unreadable
    // configuration stands in the table's place. Counts, row data and acknowledgement
    // come from it only.
    ColoredProxyModel* shownProxyModel() const;
    // The acknowledgement actions are possible only for alarms the table shows; the
    // acknowledge button only for live ones.
    void adjustAckPossibility() const;
    // Tells the panel once that the table shows no rows: 0 of 0, no row positions, no
    // statistics; the filter view is hidden.
    void withdrawCounts();
    // Passes statistics on; behind the reason of an unreadable configuration only once
    // for each, without counts.
    void relayStatsContent(const QString& filterId, const QVariantMap& content);
    // Holds what the tiles tell until the returned guard goes; then each tile that changed
    // meanwhile tells its last content once.
    QScopeGuard<std::function<void()>> holdStatsContent();
    // Holds the table's counts and the tiles' contents until the returned guards go: what
    // a request changes in several steps (back to live alarms, then the rules decide)
    // goes out once, for the scope shown in the end. Taken before the request's notice
    // hold, the counts go out after its notices.
    QScopeGuard<std::function<void()>> holdScreenCounts();
    // The tiles count the alarms of the systems the table shows: those its proxy model
    // wants, or its data point list; also when another screen's wishes keep more in
    // the shared alarm model.
    void bindFilterStatsToShownSystems();
    // Tells the panel whether the row limit cut the answer of the query, and marks the
    // footer's counts as incomplete while it did.
    void showQueryLimit();
    QString withQueryLimitMark(const QString& footer) const;

    QString m_basicConfigDp;
    QString m_userSettingsDp;
    AlarmScreenConfiguration m_basicConfig;
    UserSettings m_userSettings;
    AutoConnectionFilter m_autoConnectFilter;
    // The tile last clicked; the view deletes tiles when it rebuilds a tab.
    QPointer<FilterStatisticsWidget> m_selectedFilterWidget;
    QStringList m_filterSetDps;
    QString m_defaultFooterTemplate;
    QString m_footerText;
    // Why the answer shown is incomplete, as the panel was last told; empty when complete.
    QString m_queryLimitNotice;
    Ui_AlarmsWidgetUi* m_ui;
    ColoredProxyModel* m_proxyModel;
    MouseEventProcessor m_mouseProcessor;
    QPointer<SourceAndFiltersUi> m_sourceAndFiltersUi;
    QPointer<FilterStatisticsView> m_filterStatsView;
    QString m_backgroundColor;
    bool m_showExportCsv;
    UserSettings::FilterViewLocation m_filterViewLocation;
    TreeNodesState m_treeNodesState;
    QTimer* m_filterClickTimer;
    ExporterCSV m_exporterCsv;
    ExportCsvOptions m_exportCsvOptions;
    InEwoFocusProcessor* m_focusProcessor;
    QMap<QString, bool> m_systemsToReconnect;
    // While the rules decide after the view left its list: the systems asked for as it
    // left it and not served, not asked for again then.
    QStringList m_unservedLeavingList;
    MsgLoggerEnums::DisplayCritical m_displayCriticalMsg;
    int m_alarmDataRole;
    TimeSpec m_timeSpec;
    bool m_useSystemConnectDialog;
    bool m_overrideAutoConnectRules;
    bool m_criticalBoxOpen;
    bool m_activated;
    bool m_inGedi;
    bool m_autoFooter;
    bool m_displayEmbeddedFiltersWarning;
    QTimer* m_pauseTimer;
    QTimer* m_pauseLabelTimer;
    QString m_pauseColorName;
    bool m_warningPopupEnabled;
    RegexParser m_footerParser;
    // Why the last read of the basic configuration failed; empty after a good read.
    QString m_basicConfigError;

    // ---- user settings and filters ----
    // Hands the screen's effective state of the panel's own actions to the panel.
    void mirrorPanelActionStates() const;
    // Passes a filter action of the panel on while the action is enabled.
    void panelFilterActionRequested(const QString& action);
    // Actions, the statistics view, columns, system selection and panel follow a
    // switch of the proxy model between live and archive alarms.
    void adjustForSourceMode(Constants::SourceMode filterMode);
    // system connections
    // Back to live alarms when the screen shows an archive; without withList the panel
    // lets its data point list go (the request is for whole systems).
    void returnToOnlineMode(bool withList = true);
    // Forgets the systems remembered for the activation once a data point list is shown.
    void listReplacesRememberedSystems();
    // Whether the view shows exactly the data point list of these names, all of it served
    // now (for none: no list).
    bool isListServed(const QStringList& dpNames) const;
    // Whether the view is on exactly the data point list of these names, served or not
    // (a part of it may wait for its system).
    bool isListTaken(const QStringList& dpNames) const;
    // The filter the view applies as the panel is to compare it: a part of the list that
    // is not served now is not applied.
    SourceAndFilter appliedFilter() const;
    // The panel marks its selection when it is not the filter applied.
    void markPanelSelection();
    // Whether the monitor's system of that number is connected and past its reconnection
    // delay, so that its alarms can be served.
    bool isSystemAvailable(unsigned int number) const;
    // After a request of the screen that left the data point list it was on (a live filter
    // without the list, leaving the list), the automatic connection rules decide at once.
    void rulesDecideAfterList(bool wasOnList);
    // Live and on no data point list, a system that is up and that the rules have not
    // decided for the view.
    bool hasUndecidedSystem() const;
    // Before the view leaves its data point list for whole systems: the rules decide the
    // systems it wants while the list is still shown, so that the alarms of the list on
    // those systems stay in the table on the way. A system that is down is decided too:
    // the source holds the wish and serves it once the system is up.
    void decideBeforeLeavingList();
    // What leaving a data point list for whole systems changes before they are asked for:
    // the panel's list and the view's wishes.
    struct ListLeft
    {
        QStringList panelNames;
        QMap<QString, SystemConnectionsControl::AutoConnection> wishes;
    };
    // The view leaves its list for whole systems asked for (a system picked, systems to
    // connect on activation): the panel lets the list go, the rules decide first. What it
    // changed, for a request that is refused.
    ListLeft leaveListForSystems();
    // The request for the whole systems was refused and the view stays on its list: the
    // panel's list and the view's wishes are as they were.
    void stayOnList(const ListLeft& left);
    // The panel lets its data point list go, without applying anything.
    void dropPanelList();
    // A deactivated screen live on the rules gives up every system it counts as
    // connected, and remembers it for its activation.
    void giveUpWhileDeactivated();
    // Whether the rules connect the system.
    bool rulesConnect(const QString& system) const;
    // Checks the range and lets the panel prepare archive mode for it: the error text
    // when the query cannot run (the panel's refusal is logged).
    QString prepareArchiveQuery(const QDateTime& from, const QDateTime& to, const QStringList& systems);
    // The panel takes the names as its fixed data point names, and its filter with them
    // is applied once, in the panel's source mode.
    void applyPanelFilterForDps(const QStringList& dpNames);

    // footer, counts and pause
    // The configured pause length in ms; a running pause keeps the length it started with.
    int m_pauseInterval;
    // The panel was told that the screen shows no rows; once it shows them again, their
    // counts are reported anew.
    bool m_countsWithdrawn;
    // The statistics that told the panel they count nothing, since the counts were withdrawn.
    QSet<QString> m_statsWithdrawn;
    // While held, the tiles' last contents by filter.
    int m_statsHold = 0;
    QMap<QString, QVariantMap> m_heldStats;
};

#endif // ALARMSSCREENWIDGET_H
