#ifndef GROUPINGALARMSPROXYMODEL_H
#define GROUPINGALARMSPROXYMODEL_H

#include "AlarmInstance.h"
#include "AlarmsModelColumn.h"
#include "AlarmsProxyModelGroup.h"
#include "GroupModelUpdateBatch.h"
#include "GroupingConfiguration.h"
#include "MsgLoggingProducer.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QMultiMap>
#include <QPointer>
#include <QSharedPointer>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class AlarmsProxyModel;

// The tree model in the middle of a grouping chain: it shows the rows of its inner
// (filtering) proxy as a tree of groups, one level per grouping rule. Column 0 is
// the tree column with the group titles; columns 1 and up show, for alarm rows, the
// inner proxy's columns 0 and up. The sorting proxy above it is the model the view
// shows.
//
// The tree follows the inner proxy row by row: one inner signal becomes one pair of
// insertion or removal calls per group and contiguous range of rows, in the order of
// the groups' places in the tree, and a group emptied with the ancestors it alone kept
// goes as one row. A reset of the inner proxy or a new grouping configuration rebuilds
// the tree. The model owns the inner proxy. GUI thread only; the inner proxy is
// connected directly.
class GroupingAlarmsProxyModel : public QAbstractItemModel, public MsgLoggingProducer
{
    Q_OBJECT

    // The outer proxy wires the new-alarm announcements through the private slots.
    friend class AlarmsProxyModel;

public:
    GroupingAlarmsProxyModel(const GroupingConfiguration& config, AlarmsProxyModel* sourceModel, QObject* parent);
    ~GroupingAlarmsProxyModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // No flags for the invalid index; selectable and enabled for every valid one.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Sorting is the outer proxy's business.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    void setGroupingConfig(const GroupingConfiguration& config);
    const GroupingConfiguration& getGroupingConfig() const { return m_groupingConfig; }
    // Builds the tree anew from the inner proxy's rows, inside a reset.
    void rebuildModel();
    void buildGroups();
    // Inserts one alarm as one new row at the end of the deepest existing group of its path.
    AlarmsProxyModelGroup* placeAlarmToGroup(const QSharedPointer<AlarmInstance>& alarm);
    // dataChanged for the group and each ancestor below the root, bottom-up.
    void notifyGroupChange(AlarmsProxyModelGroup* group);
    QModelIndex indexOfGroup(AlarmsProxyModelGroup* group) const;
    // The alarm of an alarm row; null for group rows and the invalid index.
    QSharedPointer<AlarmInstance> getAlarmAtRow(const QModelIndex& index) const;
    // The same without a reference of its own, for a caller that only reads the alarm
    // while the tree holds it.
    AlarmInstance* alarmAt(const QModelIndex& index) const;
    // The definition of the tree column.
    AlarmsModelColumn getColumnDefinition() const;
    void setColumnWidth(int width);
    QString indexToString(const QModelIndex& index) const;
    // The order of two sibling group rows for the sorting proxy: -1 left first, +1
    // right first, 0 for anything but two group rows of one parent.
    int compareRows(const QModelIndex& left, const QModelIndex& right, bool descending) const;

    // The incremental updates.
    bool prepareInsertRows(int first, int last);
    void applyInsertRows();
    bool addRemovalToExistingBatch(const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group);
    bool compressRemovalInGroups();
    bool compressBatchesForGroup(QList<GroupModelUpdateBatch>& batches);
    bool compressRemovalOnParents();

signals:
    // A new alarm of the inner proxy stands in this model at proxyIdx.
    void newAlarmAppended(const QVariantMap& alarmData, const QModelIndex& proxyIdx);

public slots:
    bool submit() override;
    void revert() override;

private slots:
    void srcDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                        const QVector<int>& roles = QVector<int>());
    void srcModelReset();
    void srcRowsInserted(const QModelIndex& parent, int first, int last);
    void srcRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void srcRowsRemoved(const QModelIndex& parent, int first, int last);
    void evalGroupingIdxForAppendedAlarm(const QModelIndex& parent, int first, int last);
    void bufferAppendedFilterModelAlarms(const QVariantMap& alarmData, const QModelIndex& proxyIdx);

private:
    // The group a parent index stands for: the root for the invalid index, null for an alarm row.
    AlarmsProxyModelGroup* groupOfParent(const QModelIndex& parent) const;
    // The inner proxy's alarm at the row.
    const QSharedPointer<AlarmInstance>& innerAlarmAtRow(int row) const;
    // A new tree from the inner proxy's rows, inside a reset begun by the caller.
    void replaceTree();
    bool addRemovalToExistingBatch(const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group,
                                   int row);
    void removeBatchRows(const GroupModelUpdateBatch& batch);
    // The batches of the work list in the order they are applied and announced: the
    // order of GroupModelUpdateBatch::operator<, by the groups' places in the tree.
    QList<GroupModelUpdateBatch> batchesInTreeOrder() const;

    QPointer<AlarmsProxyModel> m_sourceModel;
    GroupingConfiguration m_groupingConfig;
    QSharedPointer<AlarmsProxyModelGroup> m_rootGroup;
    // The leaf of every alarm object in the tree; the tree holds the alarms.
    QHash<const AlarmInstance*, AlarmsProxyModelGroup*> m_alarmGroups;
    QList<QSharedPointer<AlarmInstance>> m_sourceAlarms;
    QMultiMap<AlarmsProxyModelGroup*, GroupModelUpdateBatch> m_batches;
    int m_removalFirst;
    int m_removalLast;
    QMap<QModelIndex, QMap<QString, QVariant>> m_appendedNotifications;
    // A reset of the inner proxy is under way (its modelAboutToBeReset began ours).
    bool m_sourceResetting;
    // Rows of an inner insertion are being placed: announcements wait until all are.
    bool m_placingRows;
    bool m_announcementsWaiting;
    // The prepared removal holds rows the tree does not match.
    bool m_removalMismatch;
};

#endif // GROUPINGALARMSPROXYMODEL_H
