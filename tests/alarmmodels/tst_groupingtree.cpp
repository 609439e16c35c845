/*
 * Builds small group trees by hand, without a model around them, and checks how alarms enter, are
 * found in and leave them. A tree grows through addAlarmToGroup() on its root, which takes the
 * grouping rules and a starting level and returns the group that holds the alarm. The batches are
 * then filled against such a tree: they only record rows to insert or remove and leave the tree as
 * it is. Roots and batches write to one shared log, which the tests compare as exact text, so it
 * has to be empty when a test starts.
 */
#include "GroupingTestSupport.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "TestPlant.h"

#include "../core/LogCapture.h"

#include "AlarmsProxyModelGroup.h"
#include "GroupModelUpdateBatch.h"
#include "PropertyId.h"

#include <QtTest>

using GroupingTestSupport::grouping;

// The group tree of the grouping model and the batches its updates are made of.
class GroupingTreeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void alarmsWithEqualValuesShareOneLeaf();
    void alarmWithoutTheGroupedProperty();
    void withoutRulesTheRootHoldsTheAlarms();
    void alarmsAreFoundByObjectNotByIdentity();
    void alarmMatchesChecksEveryLevel_data();
    void alarmMatchesChecksEveryLevel();
    void removingRows();
    void rowsFoundAfterRemovalsAndReplacements();
    void removeRowInGroupFindsTheTopmostEmptiedGroup();
    void insertionBatch();
    void removalBatch();

private:
    // Two calls with equal arguments give two separate alarm objects with equal content, which the
    // tests for lookup by object rely on. The text is set as a property besides the spec because
    // it serves as a grouping value.
    QSharedPointer<AlarmInstance> alarm(int second, int priority, const QString& text)
    {
        return ProxyTestSupport::alarm(&m_log, AlarmSpec().at(second).prio(priority), {{PropertyId::Text, text}});
    }
    // Priority groups, then text groups.
    GroupingConfiguration twoLevels() { return grouping(&m_log, {"Priority", "Text"}); }

    // Shared by the groups, batches and configurations of all tests. An empty message list at the
    // end of a block is itself a check: the refusals and out-of-range calls before it must have
    // been silent.
    LogCapture m_log;
};

void GroupingTreeTest::initTestCase()
{
    // Runs once for the whole class, before the first init(), so messages logged while building
    // never reach a test.
    QVERIFY(TestPlant::build());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void GroupingTreeTest::init()
{
    // Qt Test calls this before each test function and each data row. Without it, messages
    // provoked on purpose by one test would break the exact comparisons of the next.
    m_log.clear();
}

void GroupingTreeTest::alarmsWithEqualValuesShareOneLeaf()
{
    const GroupingConfiguration config = twoLevels();
    AlarmsProxyModelGroup root(&m_log);
    const auto first = alarm(100, 10, "x");
    const auto second = alarm(101, 10, "x");
    const auto third = alarm(102, 5, "y");
    AlarmsProxyModelGroup* leaf = root.addAlarmToGroup(first, config, 0);
    // Same priority and same text lead to the same path, so the second call must return the
    // existing leaf instead of creating another.
    QCOMPARE(root.addAlarmToGroup(second, config, 0), leaf);
    AlarmsProxyModelGroup* other = root.addAlarmToGroup(third, config, 0);

    // A group for a value that sorts first still comes last: the tree never sorts.
    QCOMPARE(root.getChildrenCount(), 2);
    AlarmsProxyModelGroup* ten = root.getChildGroup(0);
    QCOMPARE(ten->getChildGroup(0), leaf);
    QCOMPARE(root.getChildGroup(1)->getChildGroup(0), other);
    // The number after the colon counts the alarms of the whole subtree, not the child rows: the
    // group for 10 has a single child group but shows 2. The edit role gives the bare value
    // without the count.
    QCOMPARE(root.data(0, Qt::DisplayRole), QVariant("10: 2"));
    QCOMPARE(root.data(0, Qt::EditRole), QVariant(10));
    QCOMPARE(root.data(1, Qt::DisplayRole), QVariant("5: 1"));
    QCOMPARE(ten->data(0, Qt::DisplayRole), QVariant("x: 2"));
    QVERIFY(!ten->data(0, Qt::ToolTipRole).isValid());
    QVERIFY(!root.data(2, Qt::DisplayRole).isValid());
    QCOMPARE(root.getTotalCount(), 3);

    QCOMPARE(leaf->getChildrenCount(), 2);
    QCOMPARE(leaf->getAlarmAtRow(1), second);
    QVERIFY(!leaf->getAlarmAtRow(2));
    // A leaf holds alarm rows and no groups, so asking it for a child group gives null even for a
    // row that exists.
    QVERIFY(!leaf->getChildGroup(0));
    QVERIFY(!root.getChildGroup(-1));
    QCOMPARE(leaf->getRowInGroup(second), 1);
    QCOMPARE(root.getIndexOf(ten), 0);
    // Only direct children have an index. The leaf sits two levels below the root, so the root
    // answers -1 for it.
    QCOMPARE(root.getIndexOf(leaf), -1);
    QCOMPARE(root.getChildGroup(1)->getRowInParent(), 1);
    // The root has no parent and still reports row 0, so a 0 here does not tell the root from a
    // first child.
    QCOMPARE(root.getRowInParent(), 0);
    QCOMPARE(ten->toString(), QStringLiteral("[property Priority value 10, 1 children of type group]"));
    QCOMPARE(leaf->toString(), QStringLiteral("[property Text value x, 2 children of type row]"));

    // The deepest existing group of a path, with its depth.
    int level = 0;
    // The level goes in as the starting depth and comes back as the depth reached, hence the reset
    // to 0 before each search. With priority 10 and text z only the priority matches, giving the
    // group for 10 and level 1; with priority 7 nothing matches and the root itself comes back at
    // level 0. The search creates no groups.
    QCOMPARE(root.findGroupForAlarmAddition(alarm(103, 10, "x"), config, level), leaf);
    QCOMPARE(level, 2);
    level = 0;
    QCOMPARE(root.findGroupForAlarmAddition(alarm(103, 10, "z"), config, level), ten);
    QCOMPARE(level, 1);
    level = 0;
    QCOMPARE(root.findGroupForAlarmAddition(alarm(103, 7, "x"), config, level), &root);
    QCOMPARE(level, 0);
    QVERIFY(m_log.messages().isEmpty());
}

void GroupingTreeTest::alarmWithoutTheGroupedProperty()
{
    const GroupingConfiguration config = grouping(&m_log, {"AddValue1"});
    AlarmsProxyModelGroup root(&m_log);
    root.addAlarmToGroup(alarm(100, 1, "x"), config, 0);
    // An alarm lacking the property is not rejected: it gets a group with an invalid value, whose
    // label has nothing before the colon.
    QVERIFY(!root.data(0, Qt::EditRole).isValid());
    QCOMPARE(root.data(0, Qt::DisplayRole), QVariant(": 1"));
}

void GroupingTreeTest::withoutRulesTheRootHoldsTheAlarms()
{
    const GroupingConfiguration config = grouping(&m_log, {});
    AlarmsProxyModelGroup root(&m_log);
    const auto first = alarm(100, 1, "x");
    // With no rules there is no level to descend, so the root acts as the leaf and its children
    // are alarm rows.
    QCOMPARE(root.addAlarmToGroup(first, config, 0), &root);
    QCOMPARE(root.getAlarmAtRow(0), first);
    // No rule means no value to differ from, so an alarm with another priority and text matches as
    // well.
    QVERIFY(root.alarmMatches(alarm(101, 2, "y")));
    QCOMPARE(root.toString(), QStringLiteral("[property  value , 1 children of type row]"));
}

void GroupingTreeTest::alarmsAreFoundByObjectNotByIdentity()
{
    AlarmsProxyModelGroup root(&m_log);
    const auto held = alarm(100, 1, "x");
    root.addAlarmToGroup(held, grouping(&m_log, {}), 0);
    // Equal to the held alarm in time, priority and text but a different object, so the lookup
    // must miss it.
    const auto twin = alarm(100, 1, "x");
    QCOMPARE(root.getRowInGroup(twin), -1);
    // Row -1 asks the group to search for the old alarm itself. A failed search returns -1, logs
    // under the method's own name and replaces nothing.
    QCOMPARE(root.replaceAlarm(twin, twin, -1), -1);
    QCOMPARE(m_log.messages(),
             (QStringList{"3|AlarmsProxyModelGroup::getRowInGroup(): alarm " + twin->toString() +
                              " not found in group [property  value , 1 children of type row]",
                          "3|AlarmsProxyModelGroup::replaceAlarm(): alarm " + twin->toString() +
                              " not found in group [property  value , 1 children of type row]"}));
    // A row given is used as it is.
    QCOMPARE(root.replaceAlarm(twin, twin, 0), 0);
    QCOMPARE(root.getAlarmAtRow(0), twin);
}

void GroupingTreeTest::alarmMatchesChecksEveryLevel_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("matches");
    QTest::newRow("unchanged") << PropertyId::Text << QVariant("x") << true;
    QTest::newRow("outer level") << PropertyId::Priority << QVariant(11) << false;
    QTest::newRow("inner level") << PropertyId::Text << QVariant("z") << false;
    QTest::newRow("ungrouped property") << PropertyId::AddValue1 << QVariant("any") << true;
}

void GroupingTreeTest::alarmMatchesChecksEveryLevel()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, matches);
    AlarmsProxyModelGroup root(&m_log);
    const auto held = alarm(100, 10, "x");
    AlarmsProxyModelGroup* leaf = root.addAlarmToGroup(held, twoLevels(), 0);
    // The alarm changes in place after it was grouped. The tree does not move it, so
    // alarmMatches() is what reveals that it now sits in the wrong leaf.
    held->setProperty(property, value, Qt::DisplayRole, false);
    // The check starts at the leaf and must also cover the groups above it: a priority of 11 fails
    // although the leaf itself only stands for the text x.
    QCOMPARE(leaf->alarmMatches(held), matches);
    // The root carries no grouping value, so it matches whatever was changed.
    QVERIFY(root.alarmMatches(held));
}

void GroupingTreeTest::removingRows()
{
    const GroupingConfiguration config = grouping(&m_log, {"Priority"});
    AlarmsProxyModelGroup root(&m_log);
    AlarmsProxyModelGroup* leaf = nullptr;
    for (int second = 100; second < 103; ++second)
        leaf = root.addAlarmToGroup(alarm(second, 1, "x"), config, 0);
    root.addAlarmToGroup(alarm(110, 2, "x"), config, 0);
    root.addAlarmToGroup(alarm(111, 3, "x"), config, 0);

    // Rows past the end are reported one by one, the others removed.
    leaf->removeChildrenRows(0, 5);
    QCOMPARE(leaf->getChildrenCount(), 0);
    // The rows past the end come first, while the group still holds its alarms.
    QStringList expected;
    for (int row : {5, 4, 3})
        expected << QStringLiteral("3|AlarmsProxyModelGroup::removeChildrenRows(): group [property Priority value 1, "
                                   "3 children of type row] attempt to remove row %1 for range 0...5")
                        .arg(row);
    QCOMPARE(m_log.messages(), expected);

    // Groups go with their subtrees; negative rows are skipped silently.
    m_log.clear();
    // Row -1 is ignored and row 0 is removed, which is the group for priority 1. Emptying that
    // group above did not take it out of the root: three groups were still there, and two remain
    // now.
    root.removeChildrenRows(-1, 0);
    QCOMPARE(root.getChildrenCount(), 2);
    QCOMPARE(root.data(0, Qt::EditRole), QVariant(2));
    QVERIFY(!root.removeGroup(2));
    QVERIFY(root.removeGroup(1));
    QCOMPARE(root.getTotalCount(), 1);
    AlarmsProxyModelGroup* two = root.getChildGroup(0);
    // Unlike removeChildrenRows(), removeAlarms() cuts the range to the rows that exist without
    // logging: -3 to 7 removes the single alarm at row 0.
    two->removeAlarms(-3, 7);
    QCOMPARE(two->getChildrenCount(), 0);
    QVERIFY(m_log.messages().isEmpty());
}

void GroupingTreeTest::rowsFoundAfterRemovalsAndReplacements()
{
    // Every alarm is found at its first row while rows go and alarms are replaced in
    // place, also an alarm object the group holds twice.
    const GroupingConfiguration config = grouping(&m_log, {});
    AlarmsProxyModelGroup root(&m_log);
    QList<QSharedPointer<AlarmInstance>> alarms;
    for (int number = 0; number < 8; ++number)
        alarms.append(alarm(100 + number, 1, "x"));
    for (const auto& each : qAsConst(alarms))
        root.addAlarmToGroup(each, config, 0);
    // Alarm 2 now sits at rows 2 and 8, so removing the first occurrence must make the lookup fall
    // back to the second.
    root.addAlarmToGroup(alarms.at(2), config, 0);
    // Finds the first row of each held alarm by a plain scan from row 0 and compares it with
    // getRowInGroup(). The scan always ends, at the latest at the row the alarm was taken from.
    auto checkRows = [&]() {
        for (int row = 0; row < root.getChildrenCount(); ++row) {
            const QSharedPointer<AlarmInstance> held = root.getAlarmAtRow(row);
            int first = 0;
            while (root.getAlarmAtRow(first) != held)
                ++first;
            QCOMPARE(root.getRowInGroup(held), first);
        }
    };
    checkRows();
    QCOMPARE(root.getRowInGroup(alarms.at(2)), 2);
    root.removeAlarms(2, 2);
    // With alarms 2 and 3 meant by their numbers, the order is now 0, 1, 3, 4, 5, 6, 7, 2: the
    // second occurrence moved up from row 8 to row 7.
    QCOMPARE(root.getRowInGroup(alarms.at(2)), 7);
    checkRows();
    const auto replacement = alarm(200, 1, "x");
    QCOMPARE(root.replaceAlarm(alarms.at(4), replacement, -1), 3);
    QCOMPARE(root.getRowInGroup(replacement), 3);
    // Puts alarm 0 into row 5 while it is still at row 0, so it is held twice and the lookup must
    // keep answering 0. Once rows 0 and 1 are gone, the copy is the first occurrence and has moved
    // from row 5 to row 3.
    QCOMPARE(root.replaceAlarm(alarms.at(6), alarms.at(0), -1), 5);
    QCOMPARE(root.getRowInGroup(alarms.at(0)), 0);
    root.removeChildrenRows(0, 1);
    QCOMPARE(root.getRowInGroup(alarms.at(0)), 3);
    // Rows remain in the root after this removal, so no group was emptied and null comes back.
    QCOMPARE(root.removeRowInGroup(0, false), nullptr);
    checkRows();
    root.addAlarmToGroup(alarms.at(4), config, 0);
    QCOMPARE(root.getRowInGroup(alarms.at(4)), root.getChildrenCount() - 1);
    checkRows();
    QVERIFY(m_log.messages().isEmpty());
}

void GroupingTreeTest::removeRowInGroupFindsTheTopmostEmptiedGroup()
{
    // root -> A -> B -> L with one alarm, beside another top-level group.
    const GroupingConfiguration config = grouping(&m_log, {"Priority", "Text", "AddValue1"});
    AlarmsProxyModelGroup root(&m_log);
    root.addAlarmToGroup(alarm(90, 2, "y"), config, 0);
    AlarmsProxyModelGroup* leaf = root.addAlarmToGroup(alarm(100, 1, "x"), config, 0);
    AlarmsProxyModelGroup* top = root.getChildGroup(1);
    // With true the call only tells which group would become empty and leaves the alarm in place;
    // with false it also removes it. The answer is the highest group that would hold no alarms,
    // here the one for priority 1.
    QCOMPARE(leaf->removeRowInGroup(0, true), top);
    QCOMPARE(leaf->getChildrenCount(), 1);
    QCOMPARE(leaf->removeRowInGroup(0, false), top);
    QCOMPARE(leaf->getChildrenCount(), 0);
    // Emptied groups stay linked to their parents. Taking the returned group out of the tree is
    // left to the caller.
    QCOMPARE(top->getChildrenCount(), 1);

    // A leaf keeping another alarm empties nothing; a group with siblings stops the walk.
    AlarmsProxyModelGroup* pair = root.addAlarmToGroup(alarm(91, 2, "y"), config, 0);
    QVERIFY(!pair->removeRowInGroup(0, true));
    AlarmsProxyModelGroup* sibling = root.addAlarmToGroup(alarm(92, 2, "z"), config, 0);
    // The leaf and its text group z would be empty, but the priority group above also holds y, so
    // the walk stops at z.
    QCOMPARE(sibling->removeRowInGroup(0, true), sibling->getParentGroup());
    QVERIFY(m_log.messages().isEmpty());

    QVERIFY(!pair->removeRowInGroup(2, true));
    QCOMPARE(m_log.messages(),
             QStringList{"3|AlarmsProxyModelGroup::removeRowInGroup(): wrong row 2 for group " + pair->toString()});
}

void GroupingTreeTest::insertionBatch()
{
    const GroupingConfiguration config = twoLevels();
    AlarmsProxyModelGroup root(&m_log);
    AlarmsProxyModelGroup* leaf = root.addAlarmToGroup(alarm(100, 1, "x"), config, 0);
    AlarmsProxyModelGroup* one = leaf->getParentGroup();

    // New groups: one row per value.
    GroupModelUpdateBatch groups(&m_log);
    // The last argument is the depth of the target group: 0 for the root, 1 for a priority group,
    // 2 for a text leaf.
    QVERIFY(groups.addAlarm(alarm(101, 2, "x"), &root, 2, 0));
    QVERIFY(groups.addAlarm(alarm(102, 3, "x"), &root, 3, 0));
    QVERIFY(groups.addAlarm(alarm(103, 2, "y"), &root, 2, 0));
    // A batch serves one group only. An alarm for another group is refused without a message, so
    // the caller can start a new batch for it.
    QVERIFY(!groups.addAlarm(alarm(104, 1, "z"), one, "z", 1));
    int first = -1;
    int last = -1;
    QVERIFY(groups.getRowsToInsert(first, last));
    // New rows are appended: the root has one group at row 0, and the values 2 and 3 take rows 1
    // and 2. The third alarm shares the value 2 and adds no row.
    QCOMPARE(first, 1);
    QCOMPARE(last, 2);
    QCOMPARE(groups.getRowSets().value(2).rowAlarms.size(), 2);

    // A leaf: one row per alarm.
    GroupModelUpdateBatch rows(&m_log);
    QVERIFY(rows.addAlarm(alarm(105, 1, "x"), leaf, QVariant(), 2));
    QVERIFY(rows.addAlarm(alarm(106, 1, "x"), leaf, QVariant(), 2));
    QVERIFY(rows.getRowsToInsert(first, last));
    QCOMPARE(first, 1);
    QCOMPARE(last, 2);
    QVERIFY(m_log.messages().isEmpty());

    // The first alarm decides the type.
    QVERIFY(!rows.removeAlarm(leaf->getAlarmAtRow(0), leaf, 0));
    GroupModelUpdateBatch removal(&m_log);
    QVERIFY(removal.removeAlarm(leaf->getAlarmAtRow(0), leaf, -1));
    QVERIFY(!removal.addAlarm(alarm(107, 1, "x"), leaf, QVariant(), 2));
    QVERIFY(!removal.getRowsToInsert(first, last));
    QCOMPARE(m_log.messages(), (QStringList{"3|INTERNAL: GroupModelUpdateBatch::removeAlarm()): batch of type 1",
                                            "3|INTERNAL: GroupModelUpdateBatch::addAlarm()): batch of type 2",
                                            "3|GroupModelUpdateBatch::getRowsToInsert(): wrong group type"}));
}

void GroupingTreeTest::removalBatch()
{
    const GroupingConfiguration config = twoLevels();
    AlarmsProxyModelGroup root(&m_log);
    QList<QSharedPointer<AlarmInstance>> alarms;
    AlarmsProxyModelGroup* leaf = nullptr;
    for (int second = 100; second < 105; ++second) {
        alarms << alarm(second, 1, "x");
        leaf = root.addAlarmToGroup(alarms.last(), config, 0);
    }
    AlarmsProxyModelGroup* other = root.addAlarmToGroup(alarm(110, 2, "x"), config, 0);

    // A range grows at both ends only.
    GroupModelUpdateBatch upper(&m_log);
    // Row -1 lets the batch look the row up in the group, and the result here is row 3.
    QVERIFY(upper.removeAlarm(alarms.at(3), leaf, -1));
    QVERIFY(upper.removeAlarm(alarms.at(2), leaf, -1));
    QVERIFY(upper.removeAlarm(alarms.at(4), leaf, 4));
    // The batch covers rows 2 to 4 at this point. Taking row 0 would leave row 1 as a gap, and a
    // single range cannot express that.
    QVERIFY(!upper.removeAlarm(alarms.at(0), leaf, 0));
    QVERIFY(!upper.removeAlarm(alarms.at(1), other, 1));
    QCOMPARE(upper.getFirstRow(), 2);
    QCOMPARE(upper.getLastRow(), 4);

    // Joining a bordering range of the same group, from either side.
    GroupModelUpdateBatch lower(&m_log);
    QVERIFY(lower.removeAlarm(alarms.at(0), leaf, 0));
    // Row 0 does not border on rows 2 to 4. Once row 1 is added the ranges touch and can be
    // joined.
    QVERIFY(!lower.joinOther(upper));
    QVERIFY(lower.removeAlarm(alarms.at(1), leaf, 1));
    // Joining changes only the batch it is called on. The copy keeps upper at rows 2 to 4 for the
    // checks further down.
    GroupModelUpdateBatch joined = upper;
    QVERIFY(joined.joinOther(lower));
    QCOMPARE(joined.getFirstRow(), 0);
    QCOMPARE(joined.getLastRow(), 4);
    QCOMPARE(joined.getRowSets().value(QVariant()).rowAlarms.size(), 5);
    QVERIFY(lower.joinOther(upper));
    QCOMPARE(lower.getLastRow(), 4);

    // Every row of the leaf: the removal of the leaf's row, and of its parent's,
    // which it alone keeps alive; the root's row stays.
    QVERIFY(joined.moveUp());
    QCOMPARE(joined.getGroup(), &root);
    QCOMPARE(joined.getFirstRow(), 0);
    QCOMPARE(joined.getLastRow(), 0);
    QVERIFY(!joined.moveUp());
    // Rows 2 to 4 are only part of the five, so the leaf survives and its own row must not be
    // removed.
    QVERIFY(!upper.moveUp());

    // Batches of one group: the highest range first.
    GroupModelUpdateBatch first(&m_log);
    first.removeAlarm(alarms.at(0), leaf, 0);
    // Removing the highest rows first keeps the row numbers of the lower batches valid: taking out
    // 2 to 4 does not shift row 0.
    QVERIFY(upper < first);
    QVERIFY(!(first < upper));
    QVERIFY(m_log.messages().isEmpty());

    GroupModelUpdateBatch elsewhere(&m_log);
    elsewhere.removeAlarm(other->getAlarmAtRow(0), other, 0);
    // A different group is logged as an error, while a mere gap between ranges of one group is
    // refused silently.
    QVERIFY(!first.joinOther(elsewhere));
    // Which of two groups comes first is left open; the order only has to be strict, so that
    // exactly one of the comparisons holds.
    QVERIFY((first < elsewhere) != (elsewhere < first));
    QCOMPARE(m_log.messages(),
             QStringList{"3|GroupModelUpdateBatch::joinOther(): attempt of joining content of group " +
                         other->toString() + " to batch of group " + leaf->toString()});
}

QTEST_MAIN(GroupingTreeTest)
#include "tst_groupingtree.moc"
