/*
 * Collects alarms into one insertion or one removal for a single group of the tree. The first
 * accepted alarm fixes the kind and the group; an alarm that does not fit is refused with false
 * and leaves the batch unchanged. Insertions gather alarms per grouping value and derive their
 * rows from the group's child count. Removals track a row range that can be joined with a
 * bordering one, raised to the parent group and sorted.
 */
#include "GroupModelUpdateBatch.h"

#include "AlarmsProxyModelGroup.h"
#include "MsgLoggingMessage.h"

namespace {
// Batch types: the first alarm added decides.
const int EmptyBatch = 0;
const int InsertionBatch = 1;
const int RemovalBatch = 2;
}

GroupModelUpdateBatch::GroupModelUpdateBatch(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
    , m_group(nullptr)
    , m_firstRow(-1)
    , m_lastRow(-1)
    , m_batchType(EmptyBatch)
{
}

GroupModelUpdateBatch::~GroupModelUpdateBatch() = default;

bool GroupModelUpdateBatch::addAlarm(const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group,
                                     const QVariant& value, int ruleIndex)
{
    if (m_batchType == EmptyBatch) {
        m_batchType = InsertionBatch;
        m_group = group;
    }
    if (m_batchType != InsertionBatch) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "INTERNAL: GroupModelUpdateBatch::addAlarm()): batch of type " << m_batchType;
        return false;
    }
    if (group != m_group)
        return false;
    SourceRowsSet& set = m_rowSets[value];
    set.rowAlarms.append(alarm);
    set.ruleIndex = ruleIndex;
    return true;
}

bool GroupModelUpdateBatch::removeAlarm(const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group,
                                        int row)
{
    if (m_batchType != EmptyBatch && m_batchType != RemovalBatch) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "INTERNAL: GroupModelUpdateBatch::removeAlarm()): batch of type " << m_batchType;
        return false;
    }
    if (m_batchType != EmptyBatch && group != m_group)
        return false;
    // The row is settled before the batch takes its type, so a failed lookup leaves an empty batch
    // empty.
    if (row < 0 && group)
        row = group->getRowInGroup(alarm);
    // An alarm its group does not hold has no row to remove.
    if (row < 0)
        return false;
    // The range stays contiguous: with rows 4 to 6 held, row 3 or 7 extends it, while 5 or 9 is
    // refused.
    if (m_batchType == EmptyBatch) {
        m_batchType = RemovalBatch;
        m_group = group;
        m_firstRow = row;
        m_lastRow = row;
    } else if (row == m_firstRow - 1) {
        m_firstRow = row;
    } else if (row == m_lastRow + 1) {
        m_lastRow = row;
    } else {
        return false;
    }
    // Removals need no grouping value, so their alarms share the set under the invalid QVariant,
    // where addAlarmsOfBatch looks for them.
    m_rowSets[QVariant()].rowAlarms.append(alarm);
    return true;
}

bool GroupModelUpdateBatch::getRowsToInsert(int& first, int& last) const
{
    if (m_batchType != InsertionBatch || !m_group) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "GroupModelUpdateBatch::getRowsToInsert(): wrong group type";
        return false;
    }
    // The result holds only until the group grows. With 3 children and 2 distinct values the new
    // rows are 3 to 4, one per value; a group that holds alarms gets one row per alarm instead.
    first = m_group->getChildrenCount();
    if (!m_group->holdsAlarms())
        last = first + m_rowSets.size() - 1;
    else
        last = first + (m_rowSets.isEmpty() ? 0 : m_rowSets.first().rowAlarms.size()) - 1;
    return true;
}

bool GroupModelUpdateBatch::joinOther(const GroupModelUpdateBatch& other)
{
    if (other.m_group != m_group) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "GroupModelUpdateBatch::joinOther(): attempt of joining content of group "
            << (other.m_group ? other.m_group->toString() : QString()) << " to batch of group "
            << (m_group ? m_group->toString() : QString());
        return false;
    }
    // The ranges must touch: 2 to 3 and 4 to 6 become 2 to 6. The alarms are appended in joining
    // order, not by row.
    if (other.m_firstRow == m_lastRow + 1)
        m_lastRow = other.m_lastRow;
    else if (m_firstRow == other.m_lastRow + 1)
        m_firstRow = other.m_firstRow;
    else
        return false;
    addAlarmsOfBatch(other);
    return true;
}

void GroupModelUpdateBatch::addAlarmsOfBatch(const GroupModelUpdateBatch& other)
{
    const auto others = other.m_rowSets.constFind(QVariant());
    if (others != other.m_rowSets.constEnd())
        m_rowSets[QVariant()].rowAlarms.append(others->rowAlarms);
}

bool GroupModelUpdateBatch::moveUp()
{
    bool moved = false;
    // Removing rows 0 to 2 of a group with 3 children would empty it, so its own row goes instead,
    // and so on upwards while that row is the parent's only one. The group is replaced last
    // because getRowInParent must be asked of the old one.
    while (m_group && m_group->getParentGroup() && m_firstRow <= 0 &&
           m_lastRow >= m_group->getChildrenCount() - 1) {
        m_firstRow = m_group->getRowInParent();
        m_lastRow = m_firstRow;
        m_group = m_group->getParentGroup();
        moved = true;
    }
    return moved;
}

bool GroupModelUpdateBatch::operator<(const GroupModelUpdateBatch& other) const
{
    if (m_group != other.m_group) {
        // A batch without a group sorts before those that have one.
        if (!m_group || !other.m_group)
            return !m_group;
        return m_group->getRowPath() < other.m_group->getRowPath();
    }
    // Removals of one group highest first, so that the rows of the later ranges stay valid.
    return m_batchType == RemovalBatch && m_firstRow > other.m_firstRow;
}
