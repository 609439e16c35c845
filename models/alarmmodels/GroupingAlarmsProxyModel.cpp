/*
 * Turns the flat alarm rows of an inner proxy into a tree of groups and keeps both in step through
 * the inner proxy's signals. Three stores have to agree: the tree under m_rootGroup,
 * m_sourceAlarms with one entry per inner row, and m_alarmGroups from alarm to leaf group.
 * Insertions and removals are first gathered per group as batches in m_batches and then applied
 * between the begin and end calls a view relies on. A removal is prepared while the inner rows
 * still stand and carried out once they are gone. A changed alarm either stays in its group or is
 * removed and placed again. When a removal does not fit the bookkeeping, the whole tree is
 * rebuilt.
 */
#include "GroupingAlarmsProxyModel.h"

#include "AlarmsProxyModel.h"
#include "MsgLoggingMessage.h"
#include "Utility.h"

#include <algorithm>
#include <utility>
#include <vector>

// Only connects to the inner proxy and reads no rows from it. The tree fills through
// rebuildModel(), a reset of the inner proxy or its insertions.
GroupingAlarmsProxyModel::GroupingAlarmsProxyModel(const GroupingConfiguration& config,
                                                   AlarmsProxyModel* sourceModel, QObject* parent)
    : QAbstractItemModel(parent)
    , MsgLoggingProducer(&config)
    , m_sourceModel(sourceModel)
    , m_groupingConfig(config)
    , m_rootGroup(new AlarmsProxyModelGroup(&config))
    , m_removalFirst(-1)
    , m_removalLast(-1)
    , m_sourceResetting(false)
    , m_placingRows(false)
    , m_announcementsWaiting(false)
    , m_removalMismatch(false)
{
    // Without an inner proxy the model stays usable but empty: it has the tree column alone and no
    // rows.
    if (!sourceModel)
        return;
    connect(sourceModel, &QAbstractItemModel::dataChanged, this, &GroupingAlarmsProxyModel::srcDataChanged);
    // The inner proxy's reset is this model's reset: one announcement, one reset.
    connect(sourceModel, &QAbstractItemModel::modelAboutToBeReset, this, [this]() {
        // Tells srcModelReset() that a reset is already open, so that it fills the tree and ends
        // that reset instead of beginning a second one.
        m_sourceResetting = true;
        beginResetModel();
    });
    connect(sourceModel, &QAbstractItemModel::modelReset, this, &GroupingAlarmsProxyModel::srcModelReset);
    connect(sourceModel, &QAbstractItemModel::rowsInserted, this, &GroupingAlarmsProxyModel::srcRowsInserted);
    // Removal needs both signals: the batches are computed while tree and inner rows still match,
    // and the tree is changed only after the inner rows are gone.
    connect(sourceModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved);
    connect(sourceModel, &QAbstractItemModel::rowsRemoved, this, &GroupingAlarmsProxyModel::srcRowsRemoved);
}

GroupingAlarmsProxyModel::~GroupingAlarmsProxyModel()
{
    // The QPointer is null if the inner proxy was destroyed elsewhere first, which prevents a
    // second delete.
    if (m_sourceModel) {
        // Nothing the inner proxy does while it goes may reach this model.
        disconnect(m_sourceModel.data(), nullptr, this, nullptr);
        delete m_sourceModel.data();
    }
}

// ---- item model --------------------------------------------------------------------------------

AlarmsProxyModelGroup* GroupingAlarmsProxyModel::groupOfParent(const QModelIndex& parent) const
{
    // An index's internal pointer is the group that contains its row, not the group the row shows.
    // The group shown by a parent index is therefore one step further down, at its row among the
    // holder's children.
    if (!parent.isValid())
        return m_rootGroup.data();
    const AlarmsProxyModelGroup* holder = static_cast<const AlarmsProxyModelGroup*>(parent.internalPointer());
    return holder ? holder->getChildGroup(parent.row()) : nullptr;
}

QModelIndex GroupingAlarmsProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    AlarmsProxyModelGroup* group = groupOfParent(parent);
    if (!group) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "GroupingAlarmsProxyModel::index(): NULL parent group";
        return QModelIndex();
    }
    // createIndex() checks nothing, so the row is checked here. A negative row, or row 3 in a
    // group of three children, is logged and gives the invalid index.
    if (row < 0 || row >= group->getChildrenCount()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "GroupingAlarmsProxyModel::index(): invalid row " << row << " for group " << group->toString();
        return QModelIndex();
    }
    return createIndex(row, column, group);
}

// The containing group is the parent, so its own row is what is asked for. For an alarm in the
// second top-level group this gives row 1, column 0 with the root as pointer; for a top-level row
// the containing group is the root, which has no index.
QModelIndex GroupingAlarmsProxyModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    return indexOfGroup(static_cast<AlarmsProxyModelGroup*>(index.internalPointer()));
}

int GroupingAlarmsProxyModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt's tree views expect. The invalid index has column -1 and
    // passes this test, so the top level is counted.
    if (parent.column() > 0)
        return 0;
    const AlarmsProxyModelGroup* group = groupOfParent(parent);
    return group ? group->getChildrenCount() : 0;
}

int GroupingAlarmsProxyModel::columnCount(const QModelIndex&) const
{
    // The inner proxy has its columns whatever the parent.
    return (m_sourceModel ? m_sourceModel->columnCount(QModelIndex()) : 0) + 1;
}

QVariant GroupingAlarmsProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    AlarmsProxyModelGroup* group = static_cast<AlarmsProxyModelGroup*>(index.internalPointer());
    if (!group)
        return QVariant();
    // The containing group decides what the row is: a subgroup, which has only a title in column
    // 0, or an alarm.
    if (!group->holdsAlarms())
        return index.column() == 0 ? group->data(index.row(), role) : QVariant();
    // Alarm rows leave the tree column empty. The remaining columns are shifted by one, so column
    // 3 here reads column 2 of the inner proxy.
    if (index.column() == 0 || !m_sourceModel)
        return QVariant();
    const QSharedPointer<AlarmInstance> alarm = group->getAlarmAtRow(index.row());
    return alarm ? m_sourceModel->data(alarm, index.column() - 1, role) : QVariant();
}

bool GroupingAlarmsProxyModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

QVariant GroupingAlarmsProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, negative sections and roles other than the display role get Qt's default
    // header. Past this point the role is known to be Qt::DisplayRole.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (section == 0)
        return m_groupingConfig.getGroupHeader();
    return m_sourceModel ? m_sourceModel->headerData(section - 1, Qt::Horizontal, Qt::DisplayRole) : QVariant();
}

bool GroupingAlarmsProxyModel::setHeaderData(int, Qt::Orientation, const QVariant&, int)
{
    return false;
}

bool GroupingAlarmsProxyModel::canFetchMore(const QModelIndex& parent) const
{
    return QAbstractItemModel::canFetchMore(parent);
}

Qt::ItemFlags GroupingAlarmsProxyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void GroupingAlarmsProxyModel::sort(int, Qt::SortOrder)
{
}

// A search through this model finds nothing, whatever the value or flags. Code that needs to
// locate an alarm must go another way, as the lookups through m_alarmGroups do.
QModelIndexList GroupingAlarmsProxyModel::match(const QModelIndex&, int, const QVariant&, int, Qt::MatchFlags) const
{
    return QModelIndexList();
}

bool GroupingAlarmsProxyModel::submit()
{
    return true;
}

void GroupingAlarmsProxyModel::revert()
{
}

// ---- the tree --------------------------------------------------------------------------------

void GroupingAlarmsProxyModel::setGroupingConfig(const GroupingConfiguration& config)
{
    // The new configuration has to be in place before the rebuild, because buildGroups() sorts
    // every alarm by m_groupingConfig. A width set earlier through setColumnWidth() is replaced
    // along with the rest.
    m_groupingConfig = config;
    rebuildModel();
}

void GroupingAlarmsProxyModel::rebuildModel()
{
    beginResetModel();
    replaceTree();
    endResetModel();
}

// Has to run inside an open reset: the old groups are destroyed here, and indexes handed out
// earlier still carry pointers to them.
void GroupingAlarmsProxyModel::replaceTree()
{
    m_rootGroup.reset(new AlarmsProxyModelGroup(AlarmsGroupRule(this), QVariant(), nullptr));
    // Both stores go with the old tree. The map would otherwise keep pointers to destroyed groups,
    // and buildGroups() appends to the mirror, so leftover entries would shift every row.
    m_alarmGroups.clear();
    m_sourceAlarms.clear();
    buildGroups();
}

const QSharedPointer<AlarmInstance>& GroupingAlarmsProxyModel::innerAlarmAtRow(int row) const
{
    // A reference is returned, so the null pointer needs an object that outlives the call.
    static const QSharedPointer<AlarmInstance> none;
    return m_sourceModel ? m_sourceModel->alarmOfRow(row) : none;
}

// Announces nothing by itself and expects an empty tree, map and mirror, which replaceTree()
// provides. Afterwards an entry's position in m_sourceAlarms equals its row in the inner proxy.
void GroupingAlarmsProxyModel::buildGroups()
{
    if (!m_sourceModel)
        return;
    for (int row = 0; row < m_sourceModel->rowCount(); ++row) {
        const QSharedPointer<AlarmInstance> alarm = innerAlarmAtRow(row);
        // A row without alarm keeps its place in the mirror and stays out of the tree.
        if (alarm)
            m_alarmGroups.insert(alarm.data(), m_rootGroup->addAlarmToGroup(alarm, m_groupingConfig, 0));
        m_sourceAlarms.append(alarm);
    }
}

void GroupingAlarmsProxyModel::srcModelReset()
{
    // Without the flag no reset has been begun, so rebuildModel() supplies the whole begin and end
    // pair.
    if (!m_sourceResetting) {
        rebuildModel();
        return;
    }
    m_sourceResetting = false;
    replaceTree();
    endResetModel();
}

AlarmsProxyModelGroup* GroupingAlarmsProxyModel::placeAlarmToGroup(const QSharedPointer<AlarmInstance>& alarm)
{
    int level = 0;
    // Sets level to the index of the first rule for which no group exists yet. With two rules, if
    // the first value has a group but the second does not, that group is returned with level 1; if
    // the whole path exists, level is 2 and the group is the leaf.
    AlarmsProxyModelGroup* group = m_rootGroup->findGroupForAlarmAddition(alarm, m_groupingConfig, level);
    const int row = group->getChildrenCount();
    // One row is announced even if several nested groups are created, since they all hang below
    // that single new child. The call must come before the tree changes.
    beginInsertRows(indexOfGroup(group), row, row);
    AlarmsProxyModelGroup* leaf = group->addAlarmToGroup(alarm, m_groupingConfig, level);
    // The leaf is recorded, not the group the search returned: the two differ when new groups had
    // to be made. This is done before endInsertRows() so that anything reacting to the insertion
    // already finds the alarm.
    m_alarmGroups.insert(alarm.data(), leaf);
    endInsertRows();
    notifyGroupChange(leaf);
    return leaf;
}

void GroupingAlarmsProxyModel::notifyGroupChange(AlarmsProxyModelGroup* group)
{
    // A title may depend on what lies below it, so a change deep in the tree is passed up through
    // all ancestors. The root ends the loop because it has no row of its own.
    for (; group && group->getParentGroup(); group = group->getParentGroup()) {
        const QModelIndex title = indexOfGroup(group);
        // Only column 0 is announced, since the other columns of a group row are empty. An empty
        // role list means that all roles may have changed.
        emit dataChanged(title, title, QVector<int>());
    }
}

QModelIndex GroupingAlarmsProxyModel::indexOfGroup(AlarmsProxyModelGroup* group) const
{
    if (!group || !group->getParentGroup())
        return QModelIndex();
    return createIndex(group->getRowInParent(), 0, group->getParentGroup());
}

QSharedPointer<AlarmInstance> GroupingAlarmsProxyModel::getAlarmAtRow(const QModelIndex& index) const
{
    // The internal pointer may be read as a group only if this model made the index. Another
    // model's pointer, such as that of the sorting proxy, would be cast to the wrong type.
    if (!index.isValid() || index.model() != this)
        return QSharedPointer<AlarmInstance>();
    AlarmsProxyModelGroup* group = static_cast<AlarmsProxyModelGroup*>(index.internalPointer());
    return group ? group->getAlarmAtRow(index.row()) : QSharedPointer<AlarmInstance>();
}

AlarmInstance* GroupingAlarmsProxyModel::alarmAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const AlarmsProxyModelGroup* group = static_cast<const AlarmsProxyModelGroup*>(index.internalPointer());
    return group ? group->alarmAt(index.row()) : nullptr;
}

AlarmsModelColumn GroupingAlarmsProxyModel::getColumnDefinition() const
{
    AlarmsModelColumn column(this, false);
    column.m_title = m_groupingConfig.getGroupHeader();
    // A width of zero or less counts as not set and leaves the column's own default.
    if (m_groupingConfig.getColumnWidth() > 0)
        column.m_width = m_groupingConfig.getColumnWidth();
    column.m_visibility = Constants::VisibleAlways;
    return column;
}

void GroupingAlarmsProxyModel::setColumnWidth(int width)
{
    m_groupingConfig.setColumnWidth(width);
}

QString GroupingAlarmsProxyModel::indexToString(const QModelIndex& index) const
{
    if (index.isValid()) {
        const AlarmsProxyModelGroup* group = static_cast<const AlarmsProxyModelGroup*>(index.internalPointer());
        return QStringLiteral("{row %1, column %2, group ").arg(index.row()).arg(index.column()) +
               (group ? group->toString() : QStringLiteral("NULL")) + QLatin1Char('}');
    }
    const QString model = index.model() == this ? QStringLiteral("this")
                          : index.model()       ? QStringLiteral("OTHER")
                                                : QStringLiteral("null");
    return QStringLiteral("invalid: row %1 column %2 model %3").arg(index.row()).arg(index.column()).arg(model);
}

int GroupingAlarmsProxyModel::compareRows(const QModelIndex& left, const QModelIndex& right, bool descending) const
{
    // Equal internal pointers mean the same containing group, so this one test makes sure that the
    // rows are siblings.
    if (!left.isValid() || !right.isValid() || left.internalPointer() != right.internalPointer())
        return 0;
    const AlarmsProxyModelGroup* parentGroup = static_cast<const AlarmsProxyModelGroup*>(left.internalPointer());
    if (!parentGroup || parentGroup->holdsAlarms() || left.row() == right.row())
        return 0;
    const AlarmsProxyModelGroup* leftGroup = parentGroup->getChildGroup(left.row());
    const AlarmsProxyModelGroup* rightGroup = parentGroup->getChildGroup(right.row());
    if (!leftGroup || !rightGroup)
        return 0;
    const QVariant& leftValue = leftGroup->getGroupValue();
    const QVariant& rightValue = rightGroup->getGroupValue();
    const bool less = Utility::isQVariantLessThan(leftValue, rightValue);
    // Values that neither orders before the other keep the order of their rows, so
    // that compare(a, b) is always -compare(b, a).
    if (!less && !Utility::isQVariantLessThan(rightValue, leftValue))
        return left.row() < right.row() ? -1 : 1;
    const bool ascending = leftGroup->getGroupRule().sortAscending();
    // The rule's own direction and the requested one can cancel out. With a smaller left value, an
    // ascending rule and descending false, the result is -1; descending true turns it into 1; a
    // descending rule with descending true gives -1 again.
    return (less == ascending) != descending ? -1 : 1;
}

// ---- new-alarm announcements ---------------------------------------------------------------

void GroupingAlarmsProxyModel::bufferAppendedFilterModelAlarms(const QVariantMap& alarmData,
                                                               const QModelIndex& proxyIdx)
{
    // Keyed by index, so a second notice for the same index replaces the first. The map sorts by
    // row first, and the announcements later go out in that order.
    m_appendedNotifications.insert(proxyIdx, alarmData);
}

void GroupingAlarmsProxyModel::evalGroupingIdxForAppendedAlarm(const QModelIndex&, int, int)
{
    // One inner insertion may spread over several groups: its alarms are announced
    // once all of them stand in the tree.
    if (m_placingRows) {
        m_announcementsWaiting = true;
        return;
    }
    if (m_appendedNotifications.isEmpty())
        return;
    // The loop runs over a copy with the member already cleared, because it puts entries back for
    // alarms not yet placed and receivers of the signal may cause new ones to be buffered.
    const QMap<QModelIndex, QMap<QString, QVariant>> waiting = m_appendedNotifications;
    m_appendedNotifications.clear();
    for (auto it = waiting.constBegin(); it != waiting.constEnd(); ++it) {
        // The row, not the stored index: the inner proxy's own index may be outdated.
        const QSharedPointer<AlarmInstance> alarm = innerAlarmAtRow(it.key().row());
        // An announcement whose inner row no longer has an alarm is dropped, not kept for later.
        if (!alarm)
            continue;
        AlarmsProxyModelGroup* group = m_alarmGroups.value(alarm.data(), nullptr);
        if (!group) {
            // Not placed yet: it waits for its row.
            m_appendedNotifications.insert(it.key(), it.value());
            continue;
        }
        const int row = group->getRowInGroup(alarm);
        if (row >= 0)
            emit newAlarmAppended(it.value(), createIndex(row, it.key().column(), group));
    }
}

// ---- insertion -------------------------------------------------------------------------------

void GroupingAlarmsProxyModel::srcRowsInserted(const QModelIndex& parent, int first, int last)
{
    m_batches.clear();
    // Each endInsertRows() below may trigger a request for announcements. While this flag is set,
    // such requests are only noted, and one evaluation follows after the last batch.
    m_placingRows = true;
    if (prepareInsertRows(first, last))
        applyInsertRows();
    m_placingRows = false;
    m_batches.clear();
    if (m_announcementsWaiting) {
        // Cleared before the call so that the next insertion starts without a pending request.
        m_announcementsWaiting = false;
        evalGroupingIdxForAppendedAlarm(parent, first, last);
    }
}

// Changes the mirror and the work list but not the tree. With one rule and no groups yet, alarms
// with the values 7, 7 and 9 all find the root at level 0 and differ only by value, so the batch
// can collect the two sevens under one new group and the nine under another.
bool GroupingAlarmsProxyModel::prepareInsertRows(int first, int last)
{
    const int rules = m_groupingConfig.getGroupingRules().size();
    for (int row = first; row <= last; ++row) {
        const QSharedPointer<AlarmInstance> alarm = innerAlarmAtRow(row);
        // Rows are taken in ascending order, so each entry lands at its final position and pushes
        // later ones back. The bound keeps the position valid for a row beyond the mirror's end.
        m_sourceAlarms.insert(qBound(0, row, m_sourceAlarms.size()), alarm);
        if (!alarm)
            continue;
        int level = 0;
        AlarmsProxyModelGroup* group = m_rootGroup->findGroupForAlarmAddition(alarm, m_groupingConfig, level);
        // When the whole path exists there is no rule left to split by. The alarm then goes
        // directly into the leaf, and the invalid value gathers all such alarms in one set.
        const QVariant value =
            level < rules ? AlarmsProxyModelGroup::valueForRule(alarm, m_groupingConfig, level) : QVariant();
        auto batch = m_batches.find(group);
        if (batch == m_batches.end())
            batch = m_batches.insert(group, GroupModelUpdateBatch(this));
        if (!batch->addAlarm(alarm, group, value, level)) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "GroupingAlarmsProxyModel::prepareInsertRows() failed";
            return false;
        }
    }
    return true;
}

QList<GroupModelUpdateBatch> GroupingAlarmsProxyModel::batchesInTreeOrder() const
{
    if (m_batches.size() < 2)
        return m_batches.values();
    // The order of GroupModelUpdateBatch::operator<, with each group's place in the tree
    // looked up once rather than in every comparison: the work list is keyed by group,
    // so the batches of one group follow each other.
    std::vector<std::pair<QVector<int>, const GroupModelUpdateBatch*>> placed;
    placed.reserve(size_t(m_batches.size()));
    for (auto batch = m_batches.constBegin(); batch != m_batches.constEnd(); ++batch) {
        AlarmsProxyModelGroup* group = batch->getGroup();
        if (placed.empty() || placed.back().second->getGroup() != group)
            placed.emplace_back(group ? group->getRowPath() : QVector<int>(), &batch.value());
        else
            placed.emplace_back(placed.back().first, &batch.value());
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const std::pair<QVector<int>, const GroupModelUpdateBatch*>& left,
                        const std::pair<QVector<int>, const GroupModelUpdateBatch*>& right) {
                         // Paths compare element by element and a shorter prefix comes first,
                         // giving {0}, {0, 2}, {1}: a group stands before its own subgroups, and
                         // these before its next sibling.
                         if (left.first != right.first)
                             return left.first < right.first;
                         // Equal paths mean batches of the same group, whose mutual order the
                         // batch type decides.
                         return *left.second < *right.second;
                     });
    QList<GroupModelUpdateBatch> ordered;
    ordered.reserve(int(placed.size()));
    // The sorted entries point into m_batches, so the batches are copied out here before the work
    // list can change.
    for (const auto& entry : placed)
        ordered.append(*entry.second);
    return ordered;
}

void GroupingAlarmsProxyModel::applyInsertRows()
{
    // A copy: the views' reactions must not pull the work list away underneath.
    const QList<GroupModelUpdateBatch> batches = batchesInTreeOrder();
    for (const GroupModelUpdateBatch& batch : batches) {
        int first = 0;
        int last = 0;
        if (!batch.getRowsToInsert(first, last)) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "GroupingAlarmsProxyModel::applyInsertRows(): getRowsToInsert() failed";
            return;
        }
        AlarmsProxyModelGroup* group = batch.getGroup();
        // The announced range has to match exactly the children the loop below adds to this group,
        // or the views lose step with the tree.
        beginInsertRows(indexOfGroup(group), first, last);
        const QMap<QVariant, GroupModelUpdateBatch::SourceRowsSet>& sets = batch.getRowSets();
        for (auto set = sets.constBegin(); set != sets.constEnd(); ++set) {
            for (const QSharedPointer<AlarmInstance>& alarm : set->rowAlarms)
                m_alarmGroups.insert(alarm.data(), group->addAlarmToGroup(alarm, m_groupingConfig, set->ruleIndex));
        }
        endInsertRows();
        // Sent after endInsertRows(), because a view must not be asked to read rows in the middle
        // of an insertion. New groups need no notice of their own, having just been inserted.
        notifyGroupChange(group);
    }
}

// ---- removal ---------------------------------------------------------------------------------

void GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(const QModelIndex&, int first, int last)
{
    if (m_removalFirst >= 0) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(): unexpected invocation with range " << first
            << "..." << last << ", while model is prepared for range " << m_removalFirst << "..." << m_removalLast;
    }
    m_batches.clear();
    m_removalFirst = first;
    m_removalLast = last;
    m_removalMismatch = false;
    // Works from the mirror and leaves the tree untouched, so all row numbers gathered here refer
    // to the same state. Nothing is removed until srcRowsRemoved().
    for (int row = last; row >= first; --row) {
        const bool mirrored = row >= 0 && row < m_sourceAlarms.size();
        const QSharedPointer<AlarmInstance> alarm = mirrored ? m_sourceAlarms.at(row) : QSharedPointer<AlarmInstance>();
        if (!alarm) {
            // In single-row-per-pair mode a row without an alarm is expected and skipped quietly.
            // Such a mirrored row was never placed in the tree, so it causes no mismatch either.
            if (!m_sourceModel || !m_sourceModel->isSingleRowPerPair()) {
                MSG_LOG(this, MsgLoggerEnums::Critical)
                    << "GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(): no alarm found for row " << row;
            }
            // A row the mirror does not know: the tree no longer matches the inner proxy.
            if (!mirrored)
                m_removalMismatch = true;
            continue;
        }
        AlarmsProxyModelGroup* group = m_alarmGroups.value(alarm.data(), nullptr);
        if (!group) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(): no group found for row " << row
                << ", alarm " << alarm->toString();
            m_removalMismatch = true;
            continue;
        }
        // The row in its group is looked up once and offered to every batch.
        const int groupRow = group->getRowInGroup(alarm);
        if (groupRow < 0) {
            m_removalMismatch = true;
            continue;
        }
        if (!addRemovalToExistingBatch(alarm, group, groupRow)) {
            // No batch of this group could take the row, so it starts one of its own. A group may
            // therefore have several batches, which is why the work list is a multimap.
            GroupModelUpdateBatch batch(this);
            batch.removeAlarm(alarm, group, groupRow);
            m_batches.insert(group, batch);
        }
    }
    bool changed = true;
    // The two steps feed each other: a batch that moves up may land beside another batch of the
    // same parent and can then be joined, which may allow a further move. The loop ends when
    // neither step changes anything.
    while (changed) {
        changed = compressRemovalInGroups();
        // The call stands to the left of the || so that it runs even if the first step has already
        // reported a change.
        changed = compressRemovalOnParents() || changed;
    }
}

bool GroupingAlarmsProxyModel::addRemovalToExistingBatch(const QSharedPointer<AlarmInstance>& alarm,
                                                         AlarmsProxyModelGroup* group)
{
    // Checked first to spare the row lookup when the group has no batch yet.
    if (!m_batches.contains(group))
        return false;
    const int row = group->getRowInGroup(alarm);
    return row >= 0 && addRemovalToExistingBatch(alarm, group, row);
}

bool GroupingAlarmsProxyModel::addRemovalToExistingBatch(const QSharedPointer<AlarmInstance>& alarm,
                                                         AlarmsProxyModelGroup* group, int row)
{
    // Batches with the same key lie next to each other in the multimap, so the walk ends at the
    // first different key. The first batch that accepts the row gets it.
    for (auto batch = m_batches.find(group); batch != m_batches.end() && batch.key() == group; ++batch) {
        if (batch->removeAlarm(alarm, group, row))
            return true;
    }
    return false;
}

bool GroupingAlarmsProxyModel::compressRemovalInGroups()
{
    bool joined = false;
    // A separate list of keys, because the loop removes and inserts entries of m_batches.
    const QList<AlarmsProxyModelGroup*> groups = m_batches.uniqueKeys();
    for (AlarmsProxyModelGroup* group : groups) {
        if (m_batches.count(group) < 2)
            continue;
        QList<GroupModelUpdateBatch> batches = m_batches.values(group);
        if (!compressBatchesForGroup(batches))
            continue;
        joined = true;
        m_batches.remove(group);
        for (const GroupModelUpdateBatch& batch : qAsConst(batches))
            m_batches.insert(group, batch);
    }
    return joined;
}

bool GroupingAlarmsProxyModel::compressBatchesForGroup(QList<GroupModelUpdateBatch>& batches)
{
    bool absorbed = false;
    int position = batches.size() - 1;
    // Walks from the back and lets an earlier batch absorb the current one. If entry 2 of three
    // fits nowhere but entry 1 joins entry 0, two remain and the position returns to 1, so the
    // former entry 2 is tried against the grown entry 0. Each restart follows a removal, so the
    // loop ends.
    while (position >= 1) {
        bool taken = false;
        for (int nearer = position - 1; nearer >= 0; --nearer) {
            if (batches[nearer].joinOther(batches.at(position))) {
                batches.removeAt(position);
                taken = true;
                break;
            }
        }
        absorbed = absorbed || taken;
        if (taken && position == 1)
            position = batches.size() - 1;
        else
            --position;
    }
    return absorbed;
}

bool GroupingAlarmsProxyModel::compressRemovalOnParents()
{
    QList<GroupModelUpdateBatch> batches = m_batches.values();
    bool moved = false;
    for (GroupModelUpdateBatch& batch : batches) {
        if (batch.moveUp())
            moved = true;
    }
    if (!moved)
        return false;
    // A batch that moved up belongs to another group now, so its old key is wrong and the work
    // list is filed anew.
    m_batches.clear();
    for (const GroupModelUpdateBatch& batch : qAsConst(batches))
        m_batches.insert(batch.getGroup(), batch);
    return true;
}

void GroupingAlarmsProxyModel::removeBatchRows(const GroupModelUpdateBatch& batch)
{
    AlarmsProxyModelGroup* group = batch.getGroup();
    // The group's index is computed only now, because batches carried out before this one may have
    // shifted its row.
    beginRemoveRows(indexOfGroup(group), batch.getFirstRow(), batch.getLastRow());
    group->removeChildrenRows(batch.getFirstRow(), batch.getLastRow());
    // Removed alarms are filed under the invalid value. They are listed even when the batch has
    // moved up and its rows are groups, so their map entries go too and none is left pointing to a
    // destroyed leaf.
    const auto removed = batch.getRowSets().constFind(QVariant());
    if (removed != batch.getRowSets().constEnd()) {
        for (const QSharedPointer<AlarmInstance>& alarm : removed->rowAlarms)
            m_alarmGroups.remove(alarm.data());
    }
    endRemoveRows();
    notifyGroupChange(group);
}

void GroupingAlarmsProxyModel::srcRowsRemoved(const QModelIndex&, int first, int last)
{
    const bool prepared = first == m_removalFirst && last == m_removalLast;
    if (!prepared) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "GroupingAlarmsProxyModel::srcRowsRemoved(): rows range removed " << first << "..." << last
            << (m_removalFirst < 0 ? QStringLiteral(" while we are not prepared for removing")
                                   : QStringLiteral(" while we are prepared for removing the range %1...%2")
                                         .arg(m_removalFirst)
                                         .arg(m_removalLast));
    }
    const bool mismatch = !prepared || m_removalMismatch;
    const QList<GroupModelUpdateBatch> batches = mismatch ? QList<GroupModelUpdateBatch>() : batchesInTreeOrder();
    // The prepared state is taken over and cleared before any row goes, so that every way out
    // leaves the model ready for the next removal.
    m_batches.clear();
    m_removalFirst = -1;
    m_removalLast = -1;
    m_removalMismatch = false;
    if (mismatch) {
        // The tree no longer matches the inner proxy: it is built anew from its rows.
        rebuildModel();
        return;
    }
    for (const GroupModelUpdateBatch& batch : batches)
        removeBatchRows(batch);
    const int from = qMax(first, 0);
    const int to = qMin(last, m_sourceAlarms.size() - 1);
    // The end of an erase range is exclusive, hence the added one. Removing rows 3 to 5 from a
    // mirror of six entries erases from position 3 up to, but not including, 6.
    if (from <= to)
        m_sourceAlarms.erase(m_sourceAlarms.begin() + from, m_sourceAlarms.begin() + to + 1);
}

// ---- data changes ----------------------------------------------------------------------------

void GroupingAlarmsProxyModel::srcDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                              const QVector<int>& roles)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "start processing:  from " << AlarmsProxyModel::modelIndexToString(topLeft)
                                         << " to " << AlarmsProxyModel::modelIndexToString(bottomRight);
    // The inner columns are not mapped one by one: a changed alarm is announced across its whole
    // row, tree column included.
    const int lastColumn = columnCount() - 1;
    for (int sourceRow = topLeft.row(); sourceRow <= bottomRight.row(); ++sourceRow) {
        if (sourceRow < 0 || sourceRow >= m_sourceAlarms.size())
            continue;
        const QSharedPointer<AlarmInstance>& newAlarm = innerAlarmAtRow(sourceRow);
        // A copy, because the mirror's entry may be overwritten below while the old alarm is still
        // needed to find and replace it in its group.
        const QSharedPointer<AlarmInstance> oldAlarm = m_sourceAlarms.at(sourceRow);
        if (!newAlarm || !oldAlarm)
            continue;
        if (newAlarm->getIdent() != oldAlarm->getIdent()) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "GroupingAlarmsProxyModel::srcDataChanged(): alarm ID mistamtch at row " << sourceRow << ": old "
                << oldAlarm->getIdent().toString() << ", new " << newAlarm->getIdent().toString();
        }
        AlarmsProxyModelGroup* group = m_alarmGroups.value(oldAlarm.data(), nullptr);
        if (!group) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "GroupingAlarmsProxyModel::srcDataChanged(): group for alarm in row " << sourceRow
                << " is not found in srcDataChanged()) " << oldAlarm->getIdent().toString();
            continue;
        }
        // Looked up before any exchange, while the group still holds the old object.
        int row = group->getRowInGroup(oldAlarm);
        QSharedPointer<AlarmInstance> alarm = oldAlarm;
        if (newAlarm != oldAlarm) {
            MSG_LOG(this, MsgLoggerEnums::Debug)
                << "replace alarm at row " << sourceRow << ", new is " << newAlarm->toString();
            // A new object for the same row has to be exchanged in the mirror, the map and the
            // group alike. A place left out would break later lookups, which go by the object's
            // address.
            m_sourceAlarms[sourceRow] = newAlarm;
            m_alarmGroups.remove(oldAlarm.data());
            m_alarmGroups.insert(newAlarm.data(), group);
            row = group->replaceAlarm(oldAlarm, newAlarm, row);
            alarm = newAlarm;
        }
        if (row < 0) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "internal: alarm " << alarm->toString() << " for source row "
                                                    << sourceRow << " is not found in group " << group->toString();
            continue;
        }
        // The changed values may lead to another path under the grouping rules. If they do not,
        // the row stays where it is and a data change is enough.
        if (group->alarmMatches(alarm)) {
            MSG_LOG(this, MsgLoggerEnums::Debug)
                << "alarm in the same group at row " << row << ", alarm: " << alarm->toString();
            emit dataChanged(createIndex(row, 0, group), createIndex(row, lastColumn, group), roles);
            continue;
        }
        MSG_LOG(this, MsgLoggerEnums::Debug)
            << "moving alarm at row " << row << " to another group, alarm: " << alarm->toString();
        // A move is carried out as a removal and a new insertion, so persistent indexes on the row
        // do not survive it. The mirror stays as it is, since the inner row has not moved.
        GroupModelUpdateBatch batch(this);
        batch.removeAlarm(alarm, group, row);
        // If the alarm was the last one in its group, the group's own row can go in its place.
        batch.moveUp();
        removeBatchRows(batch);
        // Has to follow the removal, which deletes the alarm's map entry and would otherwise wipe
        // out the new one. The old group may be destroyed by now and must not be used any more.
        placeAlarmToGroup(alarm);
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "finish processing";
}
