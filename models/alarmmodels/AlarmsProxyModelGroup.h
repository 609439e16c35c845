#ifndef ALARMSPROXYMODELGROUP_H
#define ALARMSPROXYMODELGROUP_H

#include "AlarmInstance.h"
#include "AlarmsGroupRule.h"
#include "MsgLoggingProducer.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

class GroupingConfiguration;

// One node of the tree in which the grouping model arranges the alarms of its inner
// proxy. The root stands for the whole model; a group at depth d holds the alarms whose
// value for grouping rule d - 1 equals the group's value (and whose values for the
// rules above equal those of its ancestors). The groups of the deepest level are the
// leaves and hold alarms; every other group holds child groups, never both.
//
// Child groups and alarms are kept in the order they were added: the order the user
// sees comes from the sorting proxy above the grouping model. GUI thread only.
class AlarmsProxyModelGroup : public MsgLoggingProducer
{
public:
    // A root: no rule, no value, no parent.
    explicit AlarmsProxyModelGroup(const MsgLoggingProducer* producer);
    // A group of the rule's level; the caller enters it into the parent's list.
    AlarmsProxyModelGroup(const AlarmsGroupRule& rule, const QVariant& value, AlarmsProxyModelGroup* parent);
    ~AlarmsProxyModelGroup() override;

    AlarmsProxyModelGroup(const AlarmsProxyModelGroup&) = delete;
    AlarmsProxyModelGroup& operator=(const AlarmsProxyModelGroup&) = delete;

    // The number of rows: child groups plus alarms.
    int getChildrenCount() const;
    AlarmsProxyModelGroup* getChildGroup(int row) const;
    QSharedPointer<AlarmInstance> getAlarmAtRow(int row);
    // The alarm at the row without a reference of its own; null out of range.
    AlarmInstance* alarmAt(int row) const
    {
        return row >= 0 && row < m_alarmSlots.size() ? m_alarmSlots.at(row).alarm : nullptr;
    }
    // By pointer identity; -1 when absent.
    int getIndexOf(AlarmsProxyModelGroup* group) const;
    // 0 for the root.
    int getRowInParent();
    // The rows from the root down to this group (empty for the root): the group's place
    // in the tree, in which a group comes before its descendants and after its elder
    // siblings with theirs.
    QVector<int> getRowPath() const;
    // The row of this very alarm object; -1 (logged) when absent.
    int getRowInGroup(const QSharedPointer<AlarmInstance>& alarm) const;
    // The alarms of the whole subtree.
    int getTotalCount() const;
    // Whether the alarm has the values of this group and of every ancestor below the root.
    bool alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;
    // Display role: "<value>: <total count>"; edit role: the value.
    QVariant groupData(int role);
    // groupData of the child group at the row.
    QVariant data(int row, int role);
    // For log messages.
    QString toString() const;

    // The deepest existing group on the alarm's path; level is the index of the
    // rule that decides this group's children on entry and the depth of the result
    // on return.
    AlarmsProxyModelGroup* findGroupForAlarmAddition(const QSharedPointer<AlarmInstance>& alarm,
                                                     const GroupingConfiguration& config, int& level);
    // Adds the alarm below this group of the level, creating missing groups; returns its leaf.
    AlarmsProxyModelGroup* addAlarmToGroup(const QSharedPointer<AlarmInstance>& alarm,
                                           const GroupingConfiguration& config, int level);
    // Puts newAlarm in place of oldAlarm (looked up when row is negative); returns the row or -1.
    int replaceAlarm(const QSharedPointer<AlarmInstance>& oldAlarm, const QSharedPointer<AlarmInstance>& newAlarm,
                     int row);
    // Removes alarms or child groups (with their subtrees), last row first.
    void removeChildrenRows(int first, int last);
    void removeAlarms(int first, int last);
    bool removeGroup(int row);
    // The topmost group that removing the alarm at the row empties (null when none);
    // unless onlyFind, the alarm is removed. Emptied groups stay for the caller to remove.
    AlarmsProxyModelGroup* removeRowInGroup(int row, bool onlyFind);

    AlarmsProxyModelGroup* getParentGroup() const { return m_parentGroup; }
    const AlarmsGroupRule& getGroupRule() const { return m_groupRule; }
    const QVariant& getGroupValue() const { return m_groupValue; }
    // True when the group's rows are alarms.
    bool holdsAlarms() const { return !m_groupAlarms.isEmpty(); }

    // The alarm's value for the rule of the level in the configuration.
    static QVariant valueForRule(const QSharedPointer<AlarmInstance>& alarm, const GroupingConfiguration& config,
                                 int level);

private:
    AlarmsProxyModelGroup* findChildWithValue(const QVariant& value) const;
    void appendAlarm(const QSharedPointer<AlarmInstance>& alarm);
    void removeAlarmAt(int row);
    // Removes the alarms of the rows first to last, which must be alarm rows.
    void removeAlarmRange(int first, int last);

    AlarmsProxyModelGroup* m_parentGroup;
    AlarmsGroupRule m_groupRule;
    QVariant m_groupValue;
    QList<AlarmsProxyModelGroup*> m_childGroups;
    QList<QSharedPointer<AlarmInstance>> m_groupAlarms;
    // The alarms' rows are found by binary search: every alarm gets an increasing
    // number when it is appended (a replacing alarm takes over the number of the one it
    // replaces), so the numbers, kept beside the alarms, ascend with the rows. Beside
    // each number the alarm itself, read without going through the list's nodes.
    struct AlarmSlot
    {
        quint64 number;
        AlarmInstance* alarm;
    };
    QVector<AlarmSlot> m_alarmSlots;
    // The number of an alarm's first row in the group.
    QHash<const AlarmInstance*, quint64> m_numberOfAlarm;
    quint64 m_nextNumber = 0;
};

#endif // ALARMSPROXYMODELGROUP_H
