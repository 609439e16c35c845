#ifndef ALARMSPROXYMODEL_H
#define ALARMSPROXYMODEL_H

#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "AlarmsModelColumn.h"
#include "AutoConnectionFilter.h"
#include "Constants.h"
#include "FilterStatistics.h"
#include "GroupingConfiguration.h"
#include "ProxyModelConfiguration.h"
#include "QueryBuilder.h"
#include "QuickCellFilter.h"
#include "SortingColumn.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"
#include "UserSettings.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QScopeGuard>
#include <QSharedPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

class AlarmsModel;
class GroupingAlarmsProxyModel;
class ModelRowSelection;

// The model an alarm view shows: a filtering and sorting proxy of the shared alarm
// model, with its own columns (each a property of the alarm itself, its partner, its
// came or its went half), counts for the footer, the announcement of new alarms and
// the collection of rows for acknowledgement and export. It takes part in the alarm
// model's system connections as one of its consumers.
//
// With grouping the view's proxy becomes the outer proxy of a chain (alarm model,
// inner proxy, grouping model, outer proxy): filtering, pausing, connections and
// counts are then carried out by the inner proxy, which the outer one reaches through
// m_innerProxy. GUI thread only.
class AlarmsProxyModel : public QSortFilterProxyModel, public SystemConnectionsControl
{
    Q_OBJECT

public:
    // Which alarms an acknowledgement request takes.
    enum SelectionForAck : int
    {
        All = 0,
        Selected = 1,
        AllGone = 2
    };

    // The state of one collection of rows.
    class AlarmCollectingParams
    {
    public:
        AlarmCollectingParams(const ModelRowSelection* selection, bool forAcknowledgement,
                              SelectionForAck selectionForAck, int role);

        const ModelRowSelection* m_selection;
        bool m_forAcknowledgement;
        SelectionForAck m_selectionForAck;
        int m_role;
        QList<QVariant> m_rowsData;
        QMap<AlarmIdent, bool> m_collectedAlarms;
    };

    // A plain proxy bound to the shared live alarm model of the configuration.
    AlarmsProxyModel(const ProxyModelConfiguration& configuration, QObject* parent);
    // The inner proxy of a grouping chain, made from the outer proxy.
    AlarmsProxyModel(const AlarmsProxyModel& outer);
    ~AlarmsProxyModel() override;

    AlarmsProxyModel& operator=(const AlarmsProxyModel&) = delete;

    // Item model.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The display role of a sorted column carries its sort mark before the title; the
    // edit role gives the column's own title, by which exports and look-ups name it.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // No flags for the invalid index; selectable and enabled for every valid one.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

    // The value of proxy column column for the alarm, without an index.
    virtual QVariant data(const QSharedPointer<AlarmInstance>& alarm, int column, int role) const;

    // System connections; handed to the inner proxy when there is one.
    // The wish of an outer proxy is its inner proxy's, which filters by it.
    bool setAutoConnection(const QString& system, AutoConnection state) override;
    AutoConnection getAutoConnection(const QString& system) const override;
    QStringList getWantedSystems() const override;
    bool addConnectedSystem(const QString& system) override;
    bool removeConnectedSystem(const QString& system) override;
    bool isSystemConnected(const QString& system) const override;
    QStringList getConnectedSystems() const override;
    QString instanceTypeName() const override;
    bool isConnectedToDps() const override
    {
        return m_innerProxy ? m_innerProxy->isConnectedToDps() : m_connectedToDps;
    }
    // On a data point list, an alarm of a data point of the list; else one of a system
    // the view wants that its model is served whole.
    bool isInScope(const AlarmIdent& ident) const override;
    // The systems the view wants that its model is served whole.
    QStringList getShownSystems() const override;
    // Asks again for every system the view wants that its model is not served whole (its
    // connection ended and was not renewed): the source renews it unless its system is
    // down or a try of its own is due.
    void serveWantedSystems();
    // The view gives the system up while it is down and decides it anew at its return.
    void awaitReturnOf(const QString& system);

    // ---- binding and source ----
    void connectToAlarmsModel();
    void configureForFiltering();
    // Rebinds the proxy to the alarm model of another source mode.
    void setSourceMode(Constants::SourceMode mode);
    QSharedPointer<AlarmsModel> getAlarmsModel() const { return m_alarmsModel; }
    // The configuration the proxy was made from.
    const ProxyModelConfiguration& getConfiguration() const { return m_configuration; }
    Constants::SourceMode getSourceMode() const;
    Constants::SourceState getSourceState() const;
    void abortSourceQuery() const;
    void setQueryFilterParams(const QString& key, const QStringList& params);
    QString validateArchiveQueryParms(const QDateTime& start, const QDateTime& end) const;
    QVariantMap getSourceStatistics() const;
    QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& ident) const;
    QSharedPointer<AlarmInstance> getAlarmAtRow(const QModelIndex& index) const;
    // The alarm of a row of this plain or inner proxy, the model row's own pointer (a null
    // one for a row it does not have), for a caller that uses it only until the rows change.
    const QSharedPointer<AlarmInstance>& alarmOfRow(int row) const;
    bool isSystemToBeAutoConnected(const QString& system) const;
    const AutoConnectionFilter& getAutoConnectFilter() const;

    // ---- connections ----
    bool connectToSystem(const QString& system);
    // True when the system is no longer connected for this view.
    bool disconnectFromSystem(const QString& system);
    // An empty list leaves the view's list, as disconnectFromDps does. A list that the
    // source refuses changes nothing.
    bool connectToDps(const QStringList& dps);
    // Leaves the view's list: the view shows the systems it wants from then on.
    bool disconnectFromDps();
    // The systems the view asked for as it last left its list (those it had decided on)
    // and is not served whole, given once: the request that left the list asks for them
    // no second time.
    QStringList takeSystemsUnservedLeavingList();
    void setConnectedToDps(const QStringList& dps, bool connected);
    // The data point names of the list the source serves the view; empty while it shows
    // no list.
    QStringList getConnectedDpNames() const override
    {
        return m_innerProxy ? m_innerProxy->getConnectedDpNames() : m_connectedDpNames;
    }
    // The names of that list whose alarms the source serves now: a part whose connection
    // ended (its system lost, its renewal refused) is not served until it is renewed.
    QStringList getServedDpNames() const;
    // Whether the view shows a data point list and the source serves all of it now.
    bool isListServed() const;
    // The screen hears of a part of the list that ended or is served again.
    void servedListChanged() override;

    // ---- filtering ----
    // The structured filter alone.
    bool filterAcceptsAlarm(const QSharedPointer<AlarmInstance>& alarm) const;
    // Every test but the pause.
    bool allFiltersAcceptAlarm(const QSharedPointer<AlarmInstance>& alarm) const;
    bool quickFilterAcceptsAlarm(const QSharedPointer<AlarmInstance>& alarm) const;
    void setQuickFilter(const QuickCellFilter& quickFilter);
    // The quick filter the rows are tested with.
    const QuickCellFilter& getQuickFilter() const { return innermost()->m_quickFilter; }
    // Holds what the view reports of its counts (rows, statistics, footer), its filtering
    // proxy's included, until the returned guard goes: a change the screen makes in
    // several steps (back to live alarms, then its rules decide) goes out once, for the
    // scope shown in the end.
    auto holdChainCounts()
    {
        const QPointer<AlarmsProxyModel> outer(this);
        const QPointer<AlarmsProxyModel> filtering(innermost());
        holdCounts();
        if (filtering != outer)
            filtering->holdCounts();
        return qScopeGuard([outer, filtering] {
            if (filtering && filtering != outer)
                filtering->releaseCounts();
            if (outer)
                outer->releaseCounts();
        });
    }
    void setPauseMode(bool pause);
    // The moment from which new alarms are held back; invalid while not paused. A view
    // that takes over another one's pause holds back the same alarms.
    QDateTime getPauseTime() const { return innermost()->m_pauseTime; }
    void setPauseTime(const QDateTime& pauseTime);
    void setSingleRowPerPair(bool singleRowPerPair);
    bool isSingleRowPerPair() const { return m_singleRowPerPair; }
    SourceAndFilter getStructuredFilter() const;
    void setActiveFilter(const QString& name);
    QString getActiveFilter() const;
    QString getActiveFilterName() const;

    // ---- counts and footer ----
    // The statistics of the view's alarms, announced with statsChanged.
    const FilterStatistics* getStatistics() const { return &innermost()->m_statistics; }
    int getTotalAlarmsCount() const;
    int getAlarmsCount() const;
    int getUnacknowledgedAlarmsCount() const;
    void debugPrintCounts() const;
    void viewFooterUpdated(QStringList names);
    QVariantMap composeFooterData();
    QVariantMap collectAlarmData(QSharedPointer<AlarmInstance> alarm);

    // ---- row collection ----
    QList<QVariant> getForAcknowledgement(SelectionForAck selectionForAck, const ModelRowSelection* selection) const;
    QList<QVariant> getAllRowsData(int role, const ModelRowSelection* selection) const;
    AlarmMap getAlarmMap() const;
    void addRowsOfParentIndex(AlarmCollectingParams& params, const ModelRowSelection* selection,
                              const QList<QVariant>& path, const QModelIndex& parent) const;
    void addAlarmsOfIndex(AlarmCollectingParams& params, const QList<QVariant>& path, const QModelIndex& index) const;
    void addAlarmDataForAcknowledgement(const QSharedPointer<AlarmInstance>& alarm, AlarmCollectingParams& params,
                                        const QList<QVariant>& path) const;
    void addAlarmDataToCollection(const QSharedPointer<AlarmInstance>& alarm, AlarmCollectingParams& params,
                                  const QList<QVariant>& path, bool thisToAck, bool noPartnerData) const;
    QString indicesToString(const QList<QVariant>& path) const;
    // Oldest first, alarms of one moment by alert index.
    static bool compareAlarmsForAck(const QVariant& a, const QVariant& b);

    // ---- columns and user settings ----
    QModelIndex mapIndexColumnToSource(const QModelIndex& index) const;
    bool isColumnVisible(const AlarmsModelColumn& column) const;
    bool columnVisibilityDependsOnSourceMode() const;
    void modifyColumnWidth(int section, int width);
    void modifyColumnVisibility(int section, bool visible);
    bool setOldDataVisibility(bool visible);
    bool columnTitleIsValid(const QString& title, QString& error) const;
    bool validateColumnTitles(const UserSettings& settings, QString& error) const;
    bool validateUserSettings(const UserSettings& settings, QString& error) const;
    // Applies validated settings: pair mode, columns and either a plain table or a
    // tree of groups. The sort order is applied by the caller afterwards with setSort.
    bool applyUserSettings(const UserSettings& settings, QString& error);
    // Takes a grouping chain apart, if there is one, and builds the columns.
    void applyUserSettingWithoutGrouping(const UserSettings& settings);
    // Builds the grouping chain behind this proxy, or regroups the existing one.
    void applyUserSettingWithGrouping(const UserSettings& settings);
    void collectUserSettings(UserSettings& settings);
    void buildIndexConversionRules(const UserSettings& settings);
    void buildModelColumns(const UserSettings& settings);
    void addConfigColumnsUpToUserColumn(QList<QSharedPointer<AlarmsModelColumn>>& configColumns,
                                        const QSharedPointer<AlarmViewColumn>& userColumn,
                                        const QList<QSharedPointer<AlarmViewColumn>>& laterUserColumns);
    void addColumnsForOldValues();
    QVector<QSharedPointer<AlarmsModelColumn>> getColumnsDefinition(bool withGroupingColumn) const;
    QVector<AlarmProp> getAlarmProperties() const;
    GroupingConfiguration getGroupingConfiguration() const;
    const QMap<int, QSharedPointer<AlarmsModelColumn>>& getColoredColumns() const;

    // ---- cell data ----
    QVariant getCellStylingData(const QModelIndex& index, int role, const AlarmsModelColumn* source) const;
    bool colorUsedByCell(const QModelIndex& index, const AlarmsModelColumn& column, const QString& colorName) const;

    // ---- sorting ----
    void setSort(const QList<QSharedPointer<SortingColumn>>& sortColumns);
    void modifySort(int section, bool multi);
    QList<QSharedPointer<SortingColumn>> getSort() const;
    void applyNewSort();
    bool lessThanForSpecialSort(const QModelIndex& left, const QModelIndex& right) const;

signals:
    void statsChanged(const FilterStatistics* stats);
    void footerDataChanged(QVariantMap footerData);
    void connectedSystemsChanged();
    void sourceStateChanged(Constants::SourceState state);
    void sourceCountsChanged(quint32 nArrived, quint32 nProcessed);
    void newAlarmAppended(const QVariantMap& alarmData, const QModelIndex& proxyIdx);

public slots:
    QString validateFilter(const SourceAndFilter& filter) const;
    QStringList applyFilters(const SourceAndFilter& filters, bool force);
    void clearFilters();
    static QString modelIndexToString(const QModelIndex& index);

private slots:
    void filterResetModel();
    void filterRrowsInserted(const QModelIndex& parent, int first, int last);
    void filterRrowsRemoved(const QModelIndex& parent, int first, int last);
    void oldColumnSetHasChanged();
    void bufferAppendedAlarms(const QModelIndex& parent, int first, int last);
    void flushBufferedAlarms(const QModelIndex& parent, int first, int last);
    void evalFinalIdxForAppendedAlarm(const QVariantMap& alarmData, const QModelIndex& groupingIdx);
    void testSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void groupSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void testMyDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    // Emits connectedSystemsChanged, once the request under way (if any) is served.
    void announceConnectedSystems();
    // Tests the rows again after the view's scope changed (a list taken or left, a system
    // wanted): the alarms that become rows by it are announced with newAlarmAppended, as
    // new alarms of the model are, whatever the model held of them before.
    void invalidateScope();
    // Whether alarms that become rows are announced: not while paused, not by an outer
    // proxy (its inner proxy announces), and only when somebody listens.
    bool announcesNewRows() const;
    // Announces the alarms of the proxy's rows first to last under parent.
    void announceRows(const QModelIndex& parent, int first, int last);
    // The base proxy maps rows and, by identity, as many columns as the proxy has.
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;

    // Undoes connectToAlarmsModel.
    void disconnectFromAlarmsModel();
    // An outer proxy follows the alarm model its inner proxy is bound to.
    void followInnerAlarmsModel();
    // The proxy that filters: the inner proxy of a chain, else this one.
    AlarmsProxyModel* innermost();
    const AlarmsProxyModel* innermost() const;
    // The proxy column of a header section (section 0 of an outer proxy is the tree column).
    int proxyColumnOfSection(int section) const;
    void traceDataChanged(const char* text, const QModelIndex& topLeft, const QModelIndex& bottomRight) const;
    // The text modelIndexToString gives for an index, without calling mapFromSource for
    // an index of this proxy or its parents: mapFromSource describes its indices by it.
    QString describeIndex(const QModelIndex& index) const;
    // Whether anyone reads the data announced with newAlarmAppended: the chain's own
    // relays (inner proxy to grouping model to outer proxy) only pass it on.
    bool appendedAlarmDataWanted() const;
    // Whether every row the new quick filter lets pass also passes the current one: a
    // plain text grown from the current text, while nothing the rows are tested with
    // reads another alarm (the partner) that may have changed unseen.
    bool quickFilterNarrows(const QuickCellFilter& quickFilter) const;
    // A change of the statistics (statsChanged) and of the rows (footerDataChanged)
    // goes out once the rows and the statistics show the same state: not while the
    // model changes its rows, whose proxy rows change range by range, nor while this
    // proxy, or the inner proxy of its chain, applies a change of its own (hold and
    // release around it), so that the total and the rows counted at that moment
    // always agree. What waits goes out once, when the change is over.
    void statisticsChanged();
    void holdCounts();
    void releaseCounts();
    // Holds the counts until the guard it returns goes out of scope.
    auto holdCountsInScope()
    {
        holdCounts();
        return qScopeGuard([this] { releaseCounts(); });
    }
    void emitFooter();
    bool countsSettled() const;
    void relayHeldCounts();
    void emitHeldCounts();

    // Data of alarms the model appended, until the proxy has inserted their rows;
    // the row test drops the data of an alarm it rejects.
    mutable QMap<QModelIndex, QVariantMap> m_appendedAlarms;
    QDateTime m_pauseTime;
    // Owned by this proxy, but a Qt child of its parent: watched.
    QPointer<GroupingAlarmsProxyModel> m_groupingModel;
    // Owned by the grouping model.
    QPointer<AlarmsProxyModel> m_innerProxy;
    // The outer proxy of the chain an inner proxy was made for.
    QPointer<const AlarmsProxyModel> m_outerProxy;
    QSharedPointer<AlarmsModel> m_alarmsModel;
    ProxyModelConfiguration m_configuration;
    FilterStatistics m_statistics;
    QVector<QSharedPointer<AlarmsModelColumn>> m_modelColumns;
    QMap<int, QSharedPointer<AlarmsModelColumn>> m_coloredColumns;
    QList<QSharedPointer<SortingColumn>> m_sortColumns;
    bool m_singleRowPerPair;
    bool m_oldDataVisible;
    bool m_connectedToDps;
    // The names of the list served, while m_connectedToDps is set.
    QStringList m_connectedDpNames;
    QStringList m_unservedLeavingList;
    // The data points of that list: system and data point number of each.
    QSet<QPair<quint32, quint32>> m_listedDps;
    QVector<int> m_proxyToSourceColumn;
    QVector<int> m_sourceToProxyColumn;
    QuickCellFilter m_quickFilter;
    SourceAndFilter m_structuredFilter;
    QStringList m_footerParameters;
    // While a narrowing quick filter is applied: rows that are not shown keep their
    // verdict without another test.
    bool m_onlyShownRowsMayPass = false;
    // While a filter with a data point list takes the view back to live alarms: the view
    // asks for the list, not for the systems it wanted before.
    bool m_listFollows = false;
    // Set from its binding to the live model until that list is asked for: the view shows
    // nothing meanwhile, not what the model holds for other views.
    bool m_scopePending = false;
    // Set while a change of the view's scope tests the rows again.
    bool m_announcingEntries = false;
    int m_countsHold = 0;
    bool m_footerChangeHeld = false;
    bool m_statisticsChangeHeld = false;
    bool m_countsRelayQueued = false;
};

#endif // ALARMSPROXYMODEL_H
