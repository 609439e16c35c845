/*
 * Sorts alarms into a tree of groups, one level for each grouping rule, with the alarms held by
 * the groups of the deepest level. An alarm descends from the root by comparing its property value
 * for each rule with the values of the child groups, and groups it lacks are created on the way.
 * Each group owns its child groups and keeps three structures in step: the alarms, a parallel list
 * of numbered slots, and a map from alarm to number that finds a row without a linear search.
 * Nothing here signals a change of rows, so announcing insertions and removals is left to the
 * caller.
 */
#include "AlarmsProxyModelGroup.h"

#include "GroupingConfiguration.h"
#include "MsgLoggingMessage.h"

#include <algorithm>

// Makes the root: it has no parent and no group value, and the upward walks below stop at it
// without comparing it.
AlarmsProxyModelGroup::AlarmsProxyModelGroup(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
    , m_parentGroup(nullptr)
    , m_groupRule(producer)
{
}

// Stores the parent but does not enter the new group in the parent's list; addAlarmToGroup does
// that right after construction.
AlarmsProxyModelGroup::AlarmsProxyModelGroup(const AlarmsGroupRule& rule, const QVariant& value,
                                             AlarmsProxyModelGroup* parent)
    : MsgLoggingProducer(&rule)
    , m_parentGroup(parent)
    , m_groupRule(rule)
    , m_groupValue(value)
{
}

AlarmsProxyModelGroup::~AlarmsProxyModelGroup()
{
    // Each child's destructor deletes its own children, so the whole subtree goes. The parent's
    // list is not touched, which is why the removing methods take the group out of it first.
    qDeleteAll(m_childGroups);
}

// ---- queries ------------------------------------------------------------------------------

int AlarmsProxyModelGroup::getChildrenCount() const
{
    return m_childGroups.size() + m_groupAlarms.size();
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::getChildGroup(int row) const
{
    return row >= 0 && row < m_childGroups.size() ? m_childGroups.at(row) : nullptr;
}

QSharedPointer<AlarmInstance> AlarmsProxyModelGroup::getAlarmAtRow(int row)
{
    return row >= 0 && row < m_groupAlarms.size() ? m_groupAlarms.at(row) : QSharedPointer<AlarmInstance>();
}

int AlarmsProxyModelGroup::getIndexOf(AlarmsProxyModelGroup* group) const
{
    return m_childGroups.indexOf(group);
}

int AlarmsProxyModelGroup::getRowInParent()
{
    return m_parentGroup ? m_parentGroup->getIndexOf(this) : 0;
}

// Gives the row of each group from the top level down to this one; the root yields an empty path.
// The second child of the first top-level group gives 0, 1.
QVector<int> AlarmsProxyModelGroup::getRowPath() const
{
    QVector<int> path;
    for (const AlarmsProxyModelGroup* group = this; group->m_parentGroup; group = group->m_parentGroup) {
        const QList<AlarmsProxyModelGroup*>& siblings = group->m_parentGroup->m_childGroups;
        // std::find is used because group points to const, which indexOf on a list of non-const
        // pointers does not take.
        path.append(int(std::find(siblings.constBegin(), siblings.constEnd(), group) - siblings.constBegin()));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Looks up the alarm's number and then finds its slot by binary search, which works because slot
// numbers ascend with the rows. With slots numbered 5, 7, 8, the alarm numbered 7 is at row 1.
// Gives -1 and logs when the alarm is not in the group.
int AlarmsProxyModelGroup::getRowInGroup(const QSharedPointer<AlarmInstance>& alarm) const
{
    int row = -1;
    const auto number = m_numberOfAlarm.constFind(alarm.data());
    if (number != m_numberOfAlarm.constEnd()) {
        const auto found = std::lower_bound(m_alarmSlots.constBegin(), m_alarmSlots.constEnd(), number.value(),
                                            [](const AlarmSlot& slot, quint64 wanted) { return slot.number < wanted; });
        const int candidate = int(found - m_alarmSlots.constBegin());
        if (found != m_alarmSlots.constEnd() && found->number == number.value() && found->alarm == alarm.data())
            row = candidate;
    }
    // The linear search also serves an alarm held twice whose map entry went with its first row.
    if (row < 0)
        row = m_groupAlarms.indexOf(alarm);
    if (row < 0) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "AlarmsProxyModelGroup::getRowInGroup(): alarm " << (alarm ? alarm->toString() : QString())
            << " not found in group " << toString();
    }
    return row;
}

int AlarmsProxyModelGroup::getTotalCount() const
{
    int count = m_groupAlarms.size();
    for (const AlarmsProxyModelGroup* child : m_childGroups)
        count += child->getTotalCount();
    return count;
}

// Checks the alarm's current properties against this group and its ancestors below the root, so it
// tells whether a changed alarm still belongs here. The root accepts every alarm.
bool AlarmsProxyModelGroup::alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    for (const AlarmsProxyModelGroup* group = this; group->m_parentGroup; group = group->m_parentGroup) {
        const AlarmsGroupRule& rule = group->m_groupRule;
        const QVariant value = alarm->getProperty(rule.alarmPropId(),
                                                  static_cast<Qt::ItemDataRole>(rule.groupingRole()), false);
        if (!(value == group->m_groupValue))
            return false;
    }
    return true;
}

QVariant AlarmsProxyModelGroup::groupData(int role)
{
    switch (role) {
    case Qt::DisplayRole:
        // The number shown covers the alarms of the whole subtree, not the direct children.
        return QStringLiteral("%1: %2").arg(m_groupValue.toString()).arg(getTotalCount());
    case Qt::EditRole:
        return m_groupValue;
    default:
        return QVariant();
    }
}

QVariant AlarmsProxyModelGroup::data(int row, int role)
{
    AlarmsProxyModelGroup* child = getChildGroup(row);
    return child ? child->groupData(role) : QVariant();
}

QString AlarmsProxyModelGroup::toString() const
{
    return QStringLiteral("[property %1 value %2, %3 children of type %4]")
        .arg(m_groupRule.alarmPropId(), m_groupValue.toString(), QString::number(getChildrenCount()),
             m_groupAlarms.isEmpty() ? QStringLiteral("group") : QStringLiteral("row"));
}

// ---- building and changing --------------------------------------------------------------------

QVariant AlarmsProxyModelGroup::valueForRule(const QSharedPointer<AlarmInstance>& alarm,
                                             const GroupingConfiguration& config, int level)
{
    const AlarmsGroupRule& rule = *config.getGroupingRules().at(level);
    return alarm->getProperty(rule.alarmPropId(), static_cast<Qt::ItemDataRole>(rule.groupingRole()), false);
}

AlarmsProxyModelGroup* AlarmsProxyModelGroup::findChildWithValue(const QVariant& value) const
{
    for (AlarmsProxyModelGroup* child : m_childGroups) {
        if (child->m_groupValue == value)
            return child;
    }
    return nullptr;
}

// Descends through existing groups only and creates none. On return, level is the number of rules
// matched: with two rules and only the first value present, it gives the first-level group and
// level 1, the pair from which addAlarmToGroup can continue.
AlarmsProxyModelGroup* AlarmsProxyModelGroup::findGroupForAlarmAddition(const QSharedPointer<AlarmInstance>& alarm,
                                                                        const GroupingConfiguration& config,
                                                                        int& level)
{
    if (level >= config.getGroupingRules().size())
        return this;
    AlarmsProxyModelGroup* child = findChildWithValue(valueForRule(alarm, config, level));
    if (!child)
        return this;
    ++level;
    return child->findGroupForAlarmAddition(alarm, config, level);
}

// Returns the group that received the alarm. With no rules left at this level, that is this group
// itself.
AlarmsProxyModelGroup* AlarmsProxyModelGroup::addAlarmToGroup(const QSharedPointer<AlarmInstance>& alarm,
                                                              const GroupingConfiguration& config, int level)
{
    const QList<QSharedPointer<AlarmsGroupRule>>& rules = config.getGroupingRules();
    if (level >= rules.size()) {
        appendAlarm(alarm);
        return this;
    }
    const QVariant value = valueForRule(alarm, config, level);
    AlarmsProxyModelGroup* child = findChildWithValue(value);
    if (!child) {
        child = new AlarmsProxyModelGroup(*rules.at(level), value, this);
        // Appending at the end leaves the rows of the existing sibling groups unchanged.
        m_childGroups.append(child);
    }
    if (level + 1 < rules.size())
        return child->addAlarmToGroup(alarm, config, level + 1);
    child->appendAlarm(alarm);
    return child;
}

void AlarmsProxyModelGroup::appendAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    // Numbers only grow and are not reused after a removal, which keeps the slots sorted for
    // getRowInGroup.
    const quint64 number = m_nextNumber++;
    m_groupAlarms.append(alarm);
    m_alarmSlots.append(AlarmSlot{number, alarm.data()});
    // An alarm added twice keeps the number of its first row.
    if (!m_numberOfAlarm.contains(alarm.data()))
        m_numberOfAlarm.insert(alarm.data(), number);
}

void AlarmsProxyModelGroup::removeAlarmAt(int row)
{
    removeAlarmRange(row, row);
}

// Expects a range within the existing rows; it is not checked here. The map entries go first,
// since they are found through the slots erased below.
void AlarmsProxyModelGroup::removeAlarmRange(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const AlarmSlot& slot = m_alarmSlots.at(row);
        const auto number = m_numberOfAlarm.find(slot.alarm);
        // An entry that belongs to another row of the same alarm stays.
        if (number != m_numberOfAlarm.end() && number.value() == slot.number)
            m_numberOfAlarm.erase(number);
    }
    m_groupAlarms.erase(m_groupAlarms.begin() + first, m_groupAlarms.begin() + last + 1);
    m_alarmSlots.erase(m_alarmSlots.begin() + first, m_alarmSlots.begin() + last + 1);
}

// With a negative row the old alarm is searched for; otherwise the row alone decides and oldAlarm
// is not compared. Returns the row replaced, or -1.
int AlarmsProxyModelGroup::replaceAlarm(const QSharedPointer<AlarmInstance>& oldAlarm,
                                        const QSharedPointer<AlarmInstance>& newAlarm, int row)
{
    if (row < 0) {
        row = m_groupAlarms.indexOf(oldAlarm);
        if (row < 0) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "AlarmsProxyModelGroup::replaceAlarm(): alarm " << (oldAlarm ? oldAlarm->toString() : QString())
                << " not found in group " << toString();
            return -1;
        }
    }
    if (row >= m_groupAlarms.size())
        return -1;
    // The new alarm takes over the row's number, so the slots stay in ascending order.
    const quint64 number = m_alarmSlots.at(row).number;
    const auto oldNumber = m_numberOfAlarm.find(m_groupAlarms.at(row).data());
    if (oldNumber != m_numberOfAlarm.end() && oldNumber.value() == number)
        m_numberOfAlarm.erase(oldNumber);
    m_groupAlarms[row] = newAlarm;
    m_alarmSlots[row].alarm = newAlarm.data();
    const auto newNumber = m_numberOfAlarm.find(newAlarm.data());
    if (newNumber == m_numberOfAlarm.end())
        m_numberOfAlarm.insert(newAlarm.data(), number);
    else if (number < newNumber.value())
        newNumber.value() = number;
    return row;
}

// Logs the rows beyond the end and removes the rest. With three child groups and no alarms, a
// request for 1 to 5 logs 5, 4 and 3 and deletes groups 2 and 1.
void AlarmsProxyModelGroup::removeChildrenRows(int first, int last)
{
    const int alarms = m_groupAlarms.size();
    const int groups = m_childGroups.size();
    const int existing = qMax(alarms, groups);
    for (int row = last; row >= first && row >= existing; --row) {
        if (row < 0)
            continue;
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "AlarmsProxyModelGroup::removeChildrenRows(): group " << toString() << " attempt to remove row "
            << row << " for range " << first << "..." << last;
    }
    const int from = qMax(first, 0);
    const int to = qMin(last, existing - 1);
    if (from > to)
        return;
    // The rows go as one block, alarms or child groups with their subtrees.
    if (to < alarms) {
        removeAlarmRange(from, to);
        return;
    }
    // Goes from the highest row down so that a removal does not shift the rows still to come.
    for (int row = to; row >= from; --row) {
        if (row < alarms)
            removeAlarmAt(row);
        else
            delete m_childGroups.takeAt(row);
    }
}

// Clips the range silently and leaves child groups alone.
void AlarmsProxyModelGroup::removeAlarms(int first, int last)
{
    const int from = qMax(first, 0);
    const int to = qMin(last, m_groupAlarms.size() - 1);
    if (from <= to)
        removeAlarmRange(from, to);
}

bool AlarmsProxyModelGroup::removeGroup(int row)
{
    if (row < 0 || row >= m_childGroups.size())
        return false;
    delete m_childGroups.takeAt(row);
    return true;
}

// Returns the topmost group left without alarms by the removal, or null if this group keeps some
// or the row is wrong. The emptied group itself is not deleted here. With onlyFind the alarm stays
// too, so the caller can learn the result beforehand.
AlarmsProxyModelGroup* AlarmsProxyModelGroup::removeRowInGroup(int row, bool onlyFind)
{
    if (row < 0 || row >= m_groupAlarms.size()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "AlarmsProxyModelGroup::removeRowInGroup(): wrong row " << row << " for group " << toString();
        return nullptr;
    }
    AlarmsProxyModelGroup* emptied = nullptr;
    if (m_groupAlarms.size() == 1) {
        emptied = this;
        // Climbs while the parent has no other child and is not the root. If A holds only B and B
        // holds one alarm, the result is A; if A also holds C, it is B.
        while (emptied->m_parentGroup && emptied->m_parentGroup->m_parentGroup &&
               emptied->m_parentGroup->m_childGroups.size() == 1)
            emptied = emptied->m_parentGroup;
    }
    if (!onlyFind)
        removeAlarmAt(row);
    return emptied;
}
