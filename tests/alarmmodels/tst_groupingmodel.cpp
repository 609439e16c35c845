#include "EmptyPluginProject.h"
#include "GroupingTestSupport.h"
#include "ModelCheck.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "TestPlant.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "AlarmsModel.h"
#include "GroupingAlarmsProxyModel.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

using namespace ProxyTestSupport;
using namespace GroupingTestSupport;

// The grouping model in its chain: the tree and its cells, the order of sibling
// groups, and the updates that follow the inner proxy row by row.
class GroupingModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeAndCells();
    void headerFlagsAndTexts();
    void siblingGroupOrder_data();
    void siblingGroupOrder();
    void siblingGroupsOfUnorderedValues();
    void updatesKeepTheTreeEqualToAFreshOne_data();
    void updatesKeepTheTreeEqualToAFreshOne();
    void insertionSpreadOverGroups();
    void removalOfAWholeGroupAmongOtherRows();
    void removalOfRowsThatAreApartInTheirLeaf();
    void removalOnTwoLevels();
    void batchesComeInTheOrderOfTheTree();
    void changesKeepOrMoveTheAlarm();
    void removalThatDoesNotMatchRebuildsTheTree();
    void innerResetIsOneReset();
    void newAlarmsOfSeveralGroupsAreAllAnnounced();
    void newAlarmDataReachesAListenerAnywhereInTheChain_data();
    void newAlarmDataReachesAListenerAnywhereInTheChain();
    void aParentLookUpLogsOneMapping_data();
    void aParentLookUpLogsOneMapping();

private:
    // The view's proxy of the standard columns, Sys connected, grouped by the rules,
    // with model checks on the view and on its grouping model.
    std::unique_ptr<ChainProxy> grouped(const QStringList& rules)
    {
        std::unique_ptr<ChainProxy> view(new ChainProxy(standardConfiguration(&m_log), nullptr));
        view->connectToSystem(QStringLiteral("Sys"));
        sim::waitForIdle();
        QString error;
        if (!view->applyUserSettings(groupedSettings(&m_log, rules), error))
            qWarning() << error;
        new QAbstractItemModelTester(view.get(), ModelCheck::reporting(), view.get());
        if (view->groupingModel())
            new QAbstractItemModelTester(view->groupingModel(), ModelCheck::reporting(),
                                         view->groupingModel());
        return view;
    }
    // Alarms of a step: "<a|b><second>:<priority>:<text>", ":gone" appended for an
    // alarm acknowledged and so removed.
    QList<QSharedPointer<AlarmInstance>> alarms(const QString& step)
    {
        QList<QSharedPointer<AlarmInstance>> result;
        for (const QString& item : step.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = item.split(QLatin1Char(':'));
            AlarmSpec spec = AlarmSpec()
                                 .of(item.startsWith(QLatin1Char('a')) ? "pump.a" : "pump.b")
                                 .at(parts.at(0).mid(1).toInt())
                                 .prio(parts.at(1).toInt());
            if (parts.size() > 3 && parts.at(3) == QLatin1String("gone"))
                spec.acknowledged().deletedWhenAcknowledged();
            result << ProxyTestSupport::alarm(&m_log, spec, {{PropertyId::Text, parts.at(2)}});
        }
        return result;
    }
    void step(ChainProxy& view, const QString& text)
    {
        if (text.startsWith(QLatin1String("quick:"))) {
            QuickCellFilter filter(&m_log);
            filter.setString(text.mid(6));
            view.setQuickFilter(filter);
            return;
        }
        feed(view, alarms(text));
    }
    QStringList criticals() const { return m_log.messages().filter(QRegularExpression(QStringLiteral("^3\\|"))); }

    LogCapture m_log;
    EmptyPluginProject m_project;
};

void GroupingModelTest::initTestCase()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    // The model checks read every cell after every change: no Debug texts for them.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Info);
}

void GroupingModelTest::init()
{
    m_log.clear();
}

void GroupingModelTest::cleanup()
{
    QVERIFY(allSourcesGone());
}

void GroupingModelTest::treeAndCells()
{
    const auto view = grouped({"Priority", "SystemName"});
    GroupingAlarmsProxyModel& model = *view->groupingModel();
    feed(*view, alarms("a100:10:hot"));
    QCOMPARE(tree(model), QStringLiteral("10: 1[Sys: 1[pump.a@100]]"));

    const QModelIndex ten = model.index(0, 0);
    const QModelIndex sys = model.index(0, 0, ten);
    const QModelIndex row = model.index(0, 0, sys);
    QCOMPARE(ten.data(Qt::EditRole), QVariant(10));
    QCOMPARE(sys.data(Qt::EditRole), QVariant("Sys"));
    QVERIFY(!model.index(0, 1).data().isValid());
    QCOMPARE(model.parent(row), sys);
    QCOMPARE(model.parent(sys), ten);
    QVERIFY(!model.parent(ten).isValid());

    // An alarm row: nothing in the tree column, the inner proxy's columns after it.
    QCOMPARE(model.columnCount(), view->inner()->columnCount() + 1);
    QVERIFY(!row.data().isValid());
    QCOMPARE(row.sibling(0, 1).data(), QVariant(10));
    QCOMPARE(row.sibling(0, 3).data(), QVariant("hot"));
    QCOMPARE(model.getAlarmAtRow(row), view->getAlarmsModel()->getAlarmAtRow(0));
    QVERIFY(!model.getAlarmAtRow(sys));
    QVERIFY(!model.getAlarmAtRow(QModelIndex()));
    QCOMPARE(model.rowCount(row), 0);
    QCOMPARE(model.rowCount(sys.sibling(0, 1)), 0);
    QVERIFY(criticals().isEmpty());

    // Rows that do not exist.
    QVERIFY(!model.index(1, 0, sys).isValid());
    QVERIFY(!model.index(0, 0, row).isValid());
    QCOMPARE(criticals(), (QStringList{"3|GroupingAlarmsProxyModel::index(): invalid row 1 for group [property "
                                       "SystemName value Sys, 1 children of type row]",
                                       "3|GroupingAlarmsProxyModel::index(): NULL parent group"}));

    // The view shows the same tree.
    QCOMPARE(tree(*view), QStringLiteral("10: 1[Sys: 1[pump.a@100]]"));
    QCOMPARE(view->getAlarmsCount(), 1);
    QVERIFY(!view->getAlarmAtRow(view->index(0, 0)));
}

void GroupingModelTest::headerFlagsAndTexts()
{
    const auto view = grouped({"Priority"});
    GroupingAlarmsProxyModel& model = *view->groupingModel();
    feed(*view, alarms("a100:1:x"));
    QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant("Group"));
    QCOMPARE(model.headerData(3, Qt::Horizontal), QVariant("Text"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole),
             model.QAbstractItemModel::headerData(0, Qt::Horizontal, Qt::ToolTipRole));
    QCOMPARE(model.headerData(2, Qt::Vertical), QVariant(3));

    // No flags for the invalid index; selectable and enabled for every other.
    QCOMPARE(int(model.flags(QModelIndex())), 0);
    QCOMPARE(int(model.flags(model.index(0, 0))), 33);
    QCOMPARE(int(model.flags(model.index(0, 2, model.index(0, 0)))), 33);
    QVERIFY(!model.setData(model.index(0, 0), 5));
    QVERIFY(!model.setHeaderData(0, Qt::Horizontal, "x"));
    QVERIFY(model.match(model.index(0, 0), Qt::DisplayRole, "1: 1").isEmpty());
    QVERIFY(model.submit());

    // The tree column: the header and the configured width, 50 for none.
    AlarmsModelColumn column = model.getColumnDefinition();
    QCOMPARE(column.m_title, QStringLiteral("Group"));
    QCOMPARE(column.m_width, 50);
    QCOMPARE(int(column.m_visibility), 1);
    model.setColumnWidth(80);
    QCOMPARE(model.getColumnDefinition().m_width, 80);
    model.setColumnWidth(0);
    QCOMPARE(model.getColumnDefinition().m_width, 50);

    const QModelIndex group = model.index(0, 0);
    QCOMPARE(model.indexToString(model.index(0, 1, group)),
             QStringLiteral("{row 0, column 1, group [property Priority value 1, 1 children of type row]}"));
    QCOMPARE(model.indexToString(QModelIndex()), QStringLiteral("invalid: row -1 column -1 model null"));
    QCOMPARE(model.indexToString(view->getAlarmsModel()->createIndexForMapping(0, -1, Constants::This)),
             QStringLiteral("invalid: row 0 column -1 model OTHER"));
}

void GroupingModelTest::siblingGroupOrder_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("twoBeforeFive");
    QTest::newRow("ascending rule") << "Priority" << false << -1;
    QTest::newRow("ascending rule, descending view") << "Priority" << true << 1;
    QTest::newRow("descending rule") << "Priority:desc" << false << 1;
    QTest::newRow("descending rule, descending view") << "Priority:desc" << true << -1;
}

void GroupingModelTest::siblingGroupOrder()
{
    QFETCH(QString, rule);
    QFETCH(bool, descending);
    QFETCH(int, twoBeforeFive);
    const auto view = grouped({rule, "Text"});
    GroupingAlarmsProxyModel& model = *view->groupingModel();
    feed(*view, alarms("a100:5:x a101:2:x a102:2:y"));
    // New sibling groups of one insertion are created in the order of their values.
    const QModelIndex two = model.index(0, 0);
    const QModelIndex five = model.index(1, 0);
    QCOMPARE(five.data(Qt::EditRole), QVariant(5));
    QCOMPARE(model.compareRows(two, five, descending), twoBeforeFive);
    QCOMPARE(model.compareRows(five, two, descending), -twoBeforeFive);

    // Only sibling groups are ordered here.
    const QModelIndex x = model.index(0, 0, two);
    QCOMPARE(model.compareRows(x, five, descending), 0);
    QCOMPARE(model.compareRows(model.index(0, 0, x), model.index(0, 0, model.index(1, 0, two)), descending), 0);
    QCOMPARE(model.compareRows(QModelIndex(), five, descending), 0);

    // The view shows the rule's direction whatever its own sort.
    view->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Time"), false)});
    const QString ascending = QStringLiteral("2: 2[x: 1[pump.a@101], y: 1[pump.a@102]], 5: 1[x: 1[pump.a@100]]");
    const QString reversed = QStringLiteral("5: 1[x: 1[pump.a@100]], 2: 2[x: 1[pump.a@101], y: 1[pump.a@102]]");
    QCOMPARE(tree(*view), rule.endsWith(QLatin1String("desc")) ? reversed : ascending);
}

void GroupingModelTest::siblingGroupsOfUnorderedValues()
{
    // Dates are neither texts nor date-times: the value order finds them equal.
    const auto view = grouped({"Text"});
    feed(*view, {ProxyTestSupport::alarm(&m_log, AlarmSpec().at(100), {{PropertyId::Text, QDate(2021, 5, 1)}}),
                 ProxyTestSupport::alarm(&m_log, AlarmSpec().at(101), {{PropertyId::Text, QDate(2020, 5, 1)}})});
    GroupingAlarmsProxyModel& model = *view->groupingModel();
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex first = model.index(0, 0);
    const QModelIndex second = model.index(1, 0);
    for (bool descending : {false, true}) {
        QCOMPARE(model.compareRows(first, second, descending), -1);
        QCOMPARE(model.compareRows(second, first, descending), 1);
    }
}

void GroupingModelTest::updatesKeepTheTreeEqualToAFreshOne_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one level")
        << QStringList{"Priority"}
        << QStringList{"a100:2:x a101:2:y", "a102:1:x a103:1:y a104:2:z", "a101:2:y:gone a100:2:x:gone",
                       "a105:3:x", "a102:1:x:gone a103:1:y:gone a104:2:z:gone"}
        << "3: 1[pump.a@105]";
    QTest::newRow("two levels")
        << QStringList{"Priority", "Text"}
        << QStringList{"a100:1:x a101:1:y a102:2:x", "a103:1:x b100:2:y b101:1:y", "a101:1:y:gone",
                       "a100:1:x:gone a103:1:x:gone", "b102:1:z a104:2:x"}
        << "1: 2[y: 1[pump.b@101], z: 1[pump.b@102]], 2: 3[x: 2[pump.a@102, pump.a@104], y: 1[pump.b@100]]";
    QTest::newRow("changes move and keep")
        << QStringList{"Priority", "Text"}
        << QStringList{"a100:1:x a101:1:x a102:2:y", "a100:1:z", "a101:2:y", "a102:2:y a100:3:x", "a101:2:q a102:1:x"}
        << "1: 1[x: 1[pump.a@102]], 2: 1[q: 1[pump.a@101]], 3: 1[x: 1[pump.a@100]]";
    QTest::newRow("edit role, descending")
        << QStringList{"Priority:desc", "SystemName:edit:desc", "Text"}
        << QStringList{"a100:1:x b100:1:y a101:2:x", "b100:1:y:gone b101:3:x", "a101:1:y"}
        << "1: 2[Sys: 2[x: 1[pump.a@100], y: 1[pump.a@101]]], 3: 1[Sys: 1[x: 1[pump.b@101]]]";
    QTest::newRow("filter takes rows out and back")
        << QStringList{"Text"}
        << QStringList{"a100:1:keep a101:1:drop a102:2:keep b100:1:drop b101:2:keep", "quick:keep", "a103:1:drop",
                       "quick:", "a102:2:keep:gone", "quick:drop"}
        << "drop: 3[pump.a@101, pump.a@103, pump.b@100]";

    // Many alarms over two levels, every fourth taken away, others changed.
    QStringList first;
    QStringList gone;
    QStringList changed;
    for (int i = 0; i < 60; ++i) {
        const QString alarm = QStringLiteral("a%1:%2:t%3").arg(100 + i).arg(i % 4).arg(i % 3);
        first << alarm;
        if (i % 4 == 1)
            gone << alarm + QStringLiteral(":gone");
        else if (i % 5 == 0)
            changed << QStringLiteral("a%1:%2:t%3").arg(100 + i).arg(i % 2).arg(i % 3);
    }
    QTest::newRow("sixty alarms") << QStringList{"Priority", "Text"}
                                  << QStringList{first.join(' '), gone.join(' '), changed.join(' '),
                                                 first.mid(0, 30).join(' ')}
                                  << QString();
}

void GroupingModelTest::updatesKeepTheTreeEqualToAFreshOne()
{
    QFETCH(QStringList, rules);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    const auto view = grouped(rules);
    for (const QString& text : qAsConst(steps)) {
        step(*view, text);
        const QString incremental = tree(*view->groupingModel(), true);
        QCOMPARE(incremental, freshTree(*view));
        // Every alarm the inner proxy shows stands once in the tree.
        QCOMPARE(incremental.count(QLatin1Char('@')), view->inner()->rowCount());
    }
    if (!expected.isEmpty())
        QCOMPARE(tree(*view->groupingModel(), true), expected);
    QVERIFY(criticals().isEmpty());
}

void GroupingModelTest::insertionSpreadOverGroups()
{
    const auto view = grouped({"Priority"});
    feed(*view, alarms("a100:2:x a101:2:y"));
    TreeSignalLog signalLog(view->groupingModel());

    // Two alarms need a new group, one goes to group 2: one row at the end of the
    // root (the new group with both), one row at the end of group 2, whose title changes.
    feed(*view, alarms("a102:1:x a103:1:y a104:2:z"));
    QCOMPARE(signalLog.take(), (QStringList{"insert root 1..1", "insert 2 2..2", "change 2"}));
    QCOMPARE(tree(*view->groupingModel()), QStringLiteral("2: 3[pump.a@100, pump.a@101, pump.a@104], "
                                                          "1: 2[pump.a@102, pump.a@103]"));
}

void GroupingModelTest::removalOfAWholeGroupAmongOtherRows()
{
    const auto view = grouped({"Priority"});
    feed(*view, alarms("a100:2:x a101:2:x a102:2:x a103:2:x a104:2:x a105:1:x a106:2:x a107:2:x a108:2:x a109:1:x"));
    TreeSignalLog signalLog(view->groupingModel());

    // Inner rows 5 to 9 go at once: group 1 goes as one row of the root, group 2
    // loses one range.
    feed(*view, alarms("a105:1:x:gone a106:2:x:gone a107:2:x:gone a108:2:x:gone a109:1:x:gone"));
    QCOMPARE(signalLog.take(), (QStringList{"remove root 0..0", "remove 2 5..7", "change 2"}));
    QCOMPARE(view->groupingModel()->rowCount(), 1);
    QCOMPARE(tree(*view->groupingModel(), true), freshTree(*view));
}

void GroupingModelTest::removalOfRowsThatAreApartInTheirLeaf()
{
    const auto view = grouped({"Priority"});
    feed(*view, alarms("a100:1:x a101:2:x a102:1:x a103:2:x a104:1:x"));
    // The changed alarm moves to the end of group 1: inner rows 1 and 2 stand in
    // rows 3 and 1 of the leaf.
    feed(*view, alarms("a101:1:x"));
    QCOMPARE(tree(*view->groupingModel()),
             QStringLiteral("1: 4[pump.a@100, pump.a@102, pump.a@104, pump.a@101], 2: 1[pump.a@103]"));
    TreeSignalLog signalLog(view->groupingModel());
    feed(*view, alarms("a101:1:x:gone a102:1:x:gone"));
    QCOMPARE(signalLog.take(), (QStringList{"remove 1 3..3", "change 1", "remove 1 1..1", "change 1"}));
}

void GroupingModelTest::removalOnTwoLevels()
{
    const auto view = grouped({"Priority", "Text"});
    feed(*view, alarms("a100:1:x a101:2:x a102:2:y"));
    TreeSignalLog signalLog(view->groupingModel());
    // A group whose only sub-group empties goes as one row of the root.
    feed(*view, alarms("a100:1:x:gone"));
    QCOMPARE(signalLog.take(), QStringList{"remove root 0..0"});
    // A group keeping another sub-group stays and loses one row.
    feed(*view, alarms("a101:2:x:gone"));
    QCOMPARE(signalLog.take(), (QStringList{"remove 2 0..0", "change 2"}));
    QCOMPARE(tree(*view->groupingModel()), QStringLiteral("2: 1[y: 1[pump.a@102]]"));
}

void GroupingModelTest::batchesComeInTheOrderOfTheTree()
{
    const auto view = grouped({"Priority", "Text"});
    feed(*view, alarms("a100:1:x a101:2:x"));
    // Group 1/y is made after group 2 and its sub-group: the order in which the groups
    // were made, and so often their places in memory, is not their order in the tree.
    feed(*view, alarms("a102:1:y"));
    QCOMPARE(tree(*view->groupingModel()),
             QStringLiteral("1: 2[x: 1[pump.a@100], y: 1[pump.a@102]], 2: 1[x: 1[pump.a@101]]"));
    TreeSignalLog signalLog(view->groupingModel());

    // One inner insertion for the root (new group 3), the leaves 1/x, 1/y and 2/x and
    // group 2 (new group z): one batch each, the root first, then the groups in the
    // order of the tree, a group before its sub-groups.
    feed(*view, alarms("a103:1:y a104:2:x a105:1:x a106:3:x a107:2:z"));
    QCOMPARE(signalLog.take(), (QStringList{"insert root 2..2",
                                            "insert 1/x 1..1", "change 1/x", "change 1",
                                            "insert 1/y 1..1", "change 1/y", "change 1",
                                            "insert 2 1..1", "change 2",
                                            "insert 2/x 1..1", "change 2/x", "change 2"}));

    // One inner removal of the same rows, in the same order: groups 3 and 2/z go as
    // rows of their parents.
    feed(*view, alarms("a103:1:y:gone a104:2:x:gone a105:1:x:gone a106:3:x:gone a107:2:z:gone"));
    QCOMPARE(signalLog.take(), (QStringList{"remove root 2..2",
                                            "remove 1/x 1..1", "change 1/x", "change 1",
                                            "remove 1/y 1..1", "change 1/y", "change 1",
                                            "remove 2 1..1", "change 2",
                                            "remove 2/x 1..1", "change 2/x", "change 2"}));
    QCOMPARE(tree(*view->groupingModel(), true), freshTree(*view));
}

void GroupingModelTest::changesKeepOrMoveTheAlarm()
{
    const auto view = grouped({"Priority"});
    feed(*view, alarms("a100:1:x a101:1:y"));
    const QSharedPointer<AlarmInstance> before = view->groupingModel()->getAlarmAtRow(
        view->groupingModel()->index(1, 0, view->groupingModel()->index(0, 0)));
    TreeSignalLog signalLog(view->groupingModel());

    // The grouped value stays: one change over the whole row; the title stays.
    feed(*view, alarms("a101:1:z"));
    QCOMPARE(signalLog.take(), QStringList{"change 1#1 0..4 {}"});
    GroupingAlarmsProxyModel& model = *view->groupingModel();
    const QModelIndex changed = model.index(1, 0, model.index(0, 0));
    QVERIFY(model.getAlarmAtRow(changed) != before);
    QCOMPARE(changed.sibling(1, 3).data(), QVariant("z"));

    // The grouped value changes: the alarm leaves its group and lands at the end of
    // its new one (a new group here).
    feed(*view, alarms("a100:2:x"));
    QCOMPARE(signalLog.take(), (QStringList{"remove 1 0..0", "change 1", "insert root 1..1", "change 2"}));
    feed(*view, alarms("a101:2:z"));
    QCOMPARE(signalLog.take(), (QStringList{"remove root 0..0", "insert 2 1..1", "change 2"}));
    QCOMPARE(tree(model), QStringLiteral("2: 2[pump.a@100, pump.a@101]"));
    QCOMPARE(tree(model, true), freshTree(*view));
    QVERIFY(criticals().isEmpty());
}

void GroupingModelTest::removalThatDoesNotMatchRebuildsTheTree()
{
    const auto view = grouped({"Priority"});
    GroupingAlarmsProxyModel* model = view->groupingModel();
    feed(*view, alarms("a100:1:x a101:2:x a102:1:x"));
    TreeSignalLog signalLog(model);
    const auto announce = [model](const char* slot, int first, int last) {
        QVERIFY(QMetaObject::invokeMethod(model, slot, Q_ARG(QModelIndex, QModelIndex()), Q_ARG(int, first),
                                          Q_ARG(int, last)));
    };

    // Removed rows other than the announced ones: the prepared removal is dropped
    // and the tree is built anew from the inner proxy's rows.
    announce("srcRowsAboutToBeRemoved", 1, 1);
    announce("srcRowsAboutToBeRemoved", 0, 0);
    announce("srcRowsRemoved", 2, 2);
    QCOMPARE(criticals(),
             (QStringList{"3|GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(): unexpected invocation with range "
                          "0...0, while model is prepared for range 1...1",
                          "3|GroupingAlarmsProxyModel::srcRowsRemoved(): rows range removed 2...2 while we are "
                          "prepared for removing the range 0...0"}));
    QCOMPARE(signalLog.take(), (QStringList{"about to reset", "reset"}));
    QCOMPARE(tree(*model), QStringLiteral("1: 2[pump.a@100, pump.a@102], 2: 1[pump.a@101]"));

    m_log.clear();
    announce("srcRowsRemoved", 0, 0);
    QCOMPARE(criticals(), QStringList{"3|GroupingAlarmsProxyModel::srcRowsRemoved(): rows range removed 0...0 "
                                      "while we are not prepared for removing"});
    QCOMPARE(signalLog.take(), (QStringList{"about to reset", "reset"}));

    // The tree keeps following the inner proxy.
    feed(*view, alarms("a100:1:x:gone a103:2:x"));
    QCOMPARE(tree(*model, true), freshTree(*view));
}

void GroupingModelTest::innerResetIsOneReset()
{
    const auto view = grouped({"Priority"});
    feed(*view, alarms("a100:1:x a101:2:x"));
    TreeSignalLog signalLog(view->groupingModel());
    AlarmsProxyModel* inner = view->inner();
    QAbstractItemModel* alarmModel = inner->sourceModel();
    inner->setSourceModel(nullptr);
    QCOMPARE(signalLog.take(), (QStringList{"about to reset", "reset"}));
    QCOMPARE(view->groupingModel()->rowCount(), 0);
    inner->setSourceModel(alarmModel);
    QCOMPARE(signalLog.take(), (QStringList{"about to reset", "reset"}));
    QCOMPARE(tree(*view->groupingModel()), QStringLiteral("1: 1[pump.a@100], 2: 1[pump.a@101]"));
}

void GroupingModelTest::newAlarmsOfSeveralGroupsAreAllAnnounced()
{
    const auto view = grouped({"Priority"});
    feed(*view, alarms("a100:2:x"));
    QStringList announced;
    connect(view.get(), &AlarmsProxyModel::newAlarmAppended, this,
            [&view, &announced](const QVariantMap& data, const QModelIndex& index) {
                const QSharedPointer<AlarmInstance> shown = view->getAlarmAtRow(index);
                QVERIFY(index.model() == view.get() && shown);
                QCOMPARE(data.value(PropertyId::Text), shown->getProperty(PropertyId::Text, Qt::DisplayRole, false));
                announced << ModelTestAlarms::name(shown);
            });

    // One insertion of the inner proxy spreads over three groups, two of them new.
    feed(*view, alarms("a101:1:one a102:2:two a103:3:three a104:1:uno"));
    announced.sort();
    QCOMPARE(announced, (QStringList{"pump.a@101", "pump.a@102", "pump.a@103", "pump.a@104"}));
    QCOMPARE(tree(*view->groupingModel()), QStringLiteral("2: 2[pump.a@100, pump.a@102], "
                                                          "1: 2[pump.a@101, pump.a@104], 3: 1[pump.a@103]"));
}

void GroupingModelTest::newAlarmDataReachesAListenerAnywhereInTheChain_data()
{
    QTest::addColumn<QString>("listener");
    QTest::newRow("view") << QStringLiteral("view");
    QTest::newRow("grouping model") << QStringLiteral("grouping");
    QTest::newRow("inner proxy") << QStringLiteral("inner");
}

void GroupingModelTest::newAlarmDataReachesAListenerAnywhereInTheChain()
{
    QFETCH(QString, listener);
    const auto view = grouped({"Priority"});
    QSignalSpy unheard(view.get(), &AlarmsProxyModel::newAlarmAppended);
    feed(*view, alarms("a100:2:first"));
    QCOMPARE(unheard.count(), 1);
    QCOMPARE(unheard.at(0).at(0).toMap().value(PropertyId::Text), QVariant(QStringLiteral("first")));
    unheard.clear();
    disconnect(view.get(), nullptr, &unheard, nullptr);

    // Announcements nobody reads pass the chain all the same; a listener that comes
    // later, at any link, gets the data of its alarm.
    feed(*view, alarms("a101:1:unread"));
    QCOMPARE(unheard.count(), 0);
    QObject* sender = listener == QLatin1String("view") ? static_cast<QObject*>(view.get())
                      : listener == QLatin1String("grouping") ? static_cast<QObject*>(view->groupingModel())
                                                               : static_cast<QObject*>(view->inner());
    QSignalSpy heard(sender, SIGNAL(newAlarmAppended(QVariantMap, QModelIndex)));
    QVERIFY(heard.isValid());
    feed(*view, alarms("a102:3:second"));
    QCOMPARE(heard.count(), 1);
    const QVariantMap data = heard.at(0).at(0).toMap();
    QCOMPARE(data.value(PropertyId::Text), QVariant(QStringLiteral("second")));
    QCOMPARE(data.size(), view->getAlarmProperties().size());
    QCOMPARE(tree(*view->groupingModel()), QStringLiteral("2: 1[pump.a@100], 1: 1[pump.a@101], 3: 1[pump.a@102]"));
}

void GroupingModelTest::aParentLookUpLogsOneMapping_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::newRow("one rule") << QStringList{"Priority"};
    QTest::newRow("two rules") << QStringList{"Priority", "SystemName"};
    QTest::newRow("three rules") << QStringList{"Priority", "SystemName", "Text"};
}

void GroupingModelTest::aParentLookUpLogsOneMapping()
{
    // The view finds the parent of a row by mapFromSource, which writes what it maps
    // from and to; the texts describe the whole path up to the root, and writing them
    // maps nothing again, however deep the row.
    QFETCH(QStringList, rules);
    const auto view = grouped(rules);
    feed(*view, alarms("a100:10:hot"));
    QModelIndex group;
    for (int level = 0; level < rules.size(); ++level)
        group = view->index(0, 0, group);
    const QModelIndex row = view->index(0, 1, group);
    QVERIFY(view->getAlarmAtRow(row));

    m_log.clear();
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Debug);
    const QModelIndex parent = view->parent(row);
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Info);
    QStringList logged;
    for (const QString& message : m_log.messages()) {
        // The notices of the changed thresholds aside.
        if (!message.startsWith(QLatin1String("0|new logging thesholds")))
            logged << message;
    }
    QCOMPARE(parent, group);
    QCOMPARE(logged, (QStringList{"0|mapFromSource: original: " +
                                      AlarmsProxyModel::modelIndexToString(view->mapToSource(group)),
                                  "0|mapFromSource: new: " + AlarmsProxyModel::modelIndexToString(group)}));
}

QTEST_MAIN(GroupingModelTest)
#include "tst_groupingmodel.moc"
