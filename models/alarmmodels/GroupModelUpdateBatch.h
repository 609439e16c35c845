#ifndef GROUPMODELUPDATEBATCH_H
#define GROUPMODELUPDATEBATCH_H

#include "AlarmInstance.h"
#include "MsgLoggingProducer.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QVariant>

class AlarmsProxyModelGroup;

// One change of the grouping tree that the views see as one pair of insertion or
// removal calls: the rows appended at the end of one group, or one contiguous range
// of rows removed from one group. Batches are values, kept in containers and sorted.
class GroupModelUpdateBatch : public MsgLoggingProducer
{
public:
    // The alarms that share one value of the first grouping rule still missing below
    // the batch's group (the invalid value when the group is their leaf).
    class SourceRowsSet
    {
    public:
        QList<QSharedPointer<AlarmInstance>> rowAlarms;
        // The first grouping rule applied below the group when the alarms are added.
        int ruleIndex = 0;
    };

    explicit GroupModelUpdateBatch(const MsgLoggingProducer* producer);
    GroupModelUpdateBatch(const GroupModelUpdateBatch& other) = default;
    GroupModelUpdateBatch& operator=(const GroupModelUpdateBatch& other) = default;
    GroupModelUpdateBatch& operator=(GroupModelUpdateBatch&& other) = default;
    ~GroupModelUpdateBatch() override;

    // Insertion: files the alarm under the value; false for a batch of another group or type.
    bool addAlarm(const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group, const QVariant& value,
                  int ruleIndex);
    // Removal: extends the range by the alarm's row (looked up when negative); false when
    // the row does not border the range, or for a batch of another group or type.
    bool removeAlarm(const QSharedPointer<AlarmInstance>& alarm, AlarmsProxyModelGroup* group, int row);
    // The rows an insertion batch appends to its group.
    bool getRowsToInsert(int& first, int& last) const;
    // Takes over the range and alarms of a removal of the same group that borders this one.
    bool joinOther(const GroupModelUpdateBatch& other);
    void addAlarmsOfBatch(const GroupModelUpdateBatch& other);
    // A removal of every row of a group below the root becomes the removal of the
    // group's own row in its parent, repeatedly; true when it moved.
    bool moveUp();
    // Batches of different groups in the order of their groups' places in the tree (a
    // group before its descendants and after its elder siblings with theirs), so that
    // what the views see of one change does not depend on where the groups stand in
    // memory; removals of one group highest first.
    bool operator<(const GroupModelUpdateBatch& other) const;

    AlarmsProxyModelGroup* getGroup() const { return m_group; }
    int getFirstRow() const { return m_firstRow; }
    int getLastRow() const { return m_lastRow; }
    int getBatchType() const { return m_batchType; }
    const QMap<QVariant, SourceRowsSet>& getRowSets() const { return m_rowSets; }

private:
    AlarmsProxyModelGroup* m_group;
    int m_firstRow;
    int m_lastRow;
    int m_batchType;
    QMap<QVariant, SourceRowsSet> m_rowSets;
};

#endif // GROUPMODELUPDATEBATCH_H
