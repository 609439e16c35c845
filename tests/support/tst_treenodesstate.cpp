/*
 * Checks how the expanded and collapsed groups of an alarm tree are remembered by their values and
 * applied again once the tree has lost them. A test builds a proxy with three alarms, shows it in
 * a QTreeView, and expands or collapses groups, which the state hears from the tree. It then
 * rebuilds, replaces, filters or regroups the model and calls restoreState(), since nothing is
 * restored without that call. The new grouping has to be handed to setGroupingConfig() before
 * restoring, because that decides which remembered levels still apply.
 */
#include "TreeNodesState.h"

#include "../core/LogCapture.h"
#include "EmptyPluginProject.h"
#include "GroupingTestSupport.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "TestPlant.h"

#include "PropertyId.h"
#include "Sim.h"

#include <QTreeView>
#include <QtTest>

#include <memory>

using GroupingTestSupport::grouping;
using GroupingTestSupport::groupedSettings;

// The expanded and collapsed groups of the grouped alarm tree, remembered across
// resets, new models and new groupings, over the view's real grouping chain.
class tst_TreeNodesState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void compatibleGroupingLevels_data();
    void compatibleGroupingLevels();
    void rememberedNodes();
    void restoreNeedsAViewWithAModel();

    void expandedGroupComesBackAfterAReset();
    void expandedGroupComesBackInANewModel();
    void innerGroupUnderAGroupNeverTouched();
    void collapsedGroupIsCollapsedAgain();
    void groupThatGoesAndComesBack();
    void regroupingKeepsTheLeadingLevels_data();
    void regroupingKeepsTheLeadingLevels();
    void expandAllUntilCollapseAll();
    void anotherViewStartsAfresh();

private:
    // The view's proxy over the alarms of Sys, grouped by the rules: priority 10 with
    // the texts x and y, priority 5 with the text z.
    std::unique_ptr<ChainProxy> grouped(const QStringList& rules)
    {
        // The proxy has no parent and belongs to the test through the returned pointer.
        std::unique_ptr<ChainProxy> view(new ChainProxy(ProxyTestSupport::standardConfiguration(&m_log), nullptr));
        view->connectToSystem(QStringLiteral("Sys"));
        // The connection to Sys has to be complete before the alarms are fed in.
        sim::waitForIdle();
        regroup(*view, rules);
        ProxyTestSupport::feed(*view, {alarm(100, 10, "x"), alarm(101, 10, "y"), alarm(102, 5, "z")});
        return view;
    }
    QSharedPointer<AlarmInstance> alarm(int second, int priority, const QString& text)
    {
        return ProxyTestSupport::alarm(&m_log, AlarmSpec().at(second).prio(priority), {{PropertyId::Text, text}});
    }
    void regroup(ChainProxy& view, const QStringList& rules)
    {
        // The error text is passed to QVERIFY2, so a rejected rule is named in the test output.
        QString error;
        QVERIFY2(view.applyUserSettings(groupedSettings(&m_log, rules), error), qPrintable(error));
    }
    // Shows the view's proxy in the tree and lets the state follow the tree.
    void show(ChainProxy& view)
    {
        // The tree gets its model first, then the state gets the grouping. Neither step expands
        // anything; the tests call restoreState() themselves.
        m_tree->setModel(&view);
        m_state->setGroupingConfig(view.getGroupingConfiguration());
    }
    // The group of the values from the top level down; invalid when the tree has none.
    QModelIndex group(const QVariantList& values) const
    {
        // Goes down one level per value and compares the raw value of the edit role, not the
        // formatted text, so 10 has to be a number here. For {10, "x"} it finds the row of 10 at
        // the top and then x below it. An empty list gives the invalid root index.
        const QAbstractItemModel* model = m_tree->model();
        QModelIndex parent;
        for (const QVariant& value : values) {
            QModelIndex found;
            for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data(Qt::EditRole) == value)
                    found = index;
            }
            if (!found.isValid())
                return QModelIndex();
            parent = found;
        }
        return parent;
    }
    // The operator expands or collapses the group with the keyboard.
    void toggle(const QVariantList& values, bool expand)
    {
        const QModelIndex index = group(values);
        QVERIFY(index.isValid());
        // The key acts on the current item, so the group is made current first. Going through the
        // keyboard makes the tree send its own expanded or collapsed signal, which the state
        // listens to.
        m_tree->setCurrentIndex(index);
        QTest::keyClick(m_tree, expand ? Qt::Key_Plus : Qt::Key_Minus);
        QCOMPARE(m_tree->isExpanded(index), expand);
    }
    // The groups the tree (the test's own by default) shows expanded, as
    // "<value>/<value>", sorted as texts.
    QStringList expanded(const QTreeView* tree = nullptr) const
    {
        QStringList result = expandedBelow(tree ? tree : m_tree, QModelIndex(), QString());
        // Text order puts "10/x" before "5" and makes the result independent of the sort order of
        // the grouping.
        result.sort();
        return result;
    }
    static QStringList expandedBelow(const QTreeView* tree, const QModelIndex& parent, const QString& path)
    {
        QStringList result;
        const QAbstractItemModel* model = tree->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            // Rows without children are the alarms themselves and not groups.
            if (!model->hasChildren(index))
                continue;
            const QString name = path + index.data(Qt::EditRole).toString();
            if (tree->isExpanded(index))
                result << name;
            // Goes into collapsed groups as well, because a tree remembers an inner group as
            // expanded while its parent is closed. "10/x" can therefore be listed without "10".
            result << expandedBelow(tree, index, name + QLatin1Char('/'));
        }
        return result;
    }

    LogCapture m_log;
    EmptyPluginProject m_project;
    // The tree and the state are made anew by init() and deleted by cleanup().
    QTreeView* m_tree = nullptr;
    TreeNodesState* m_state = nullptr;
};

void tst_TreeNodesState::initTestCase()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    // The expected messages contain the function name, as in "printState: ...", and are written as
    // Warnings, so both settings are needed for the comparisons.
    m_log.setLogFunc(MsgLoggerEnums::ShortFuncName);
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
}

void tst_TreeNodesState::init()
{
    m_log.clear();
    m_tree = new QTreeView;
    m_tree->resize(400, 300);
    m_tree->show();
    // The tree has to be on screen before toggle() can send it keys.
    QVERIFY(QTest::qWaitForWindowExposed(m_tree, 30000));
    m_state = new TreeNodesState(&m_log, nullptr);
    // The tree has no model yet; show() sets it later, and the state keeps following the same
    // tree.
    m_state->setTreeView(m_tree);
}

void tst_TreeNodesState::cleanup()
{
    // The state goes first, while the tree it follows still exists. The proxy of the test function
    // is already gone by then.
    delete m_state;
    delete m_tree;
    QVERIFY(ProxyTestSupport::allSourcesGone());
}

void tst_TreeNodesState::compatibleGroupingLevels_data()
{
    QTest::addColumn<QStringList>("oldRules");
    QTest::addColumn<QStringList>("newRules");
    QTest::addColumn<int>("lastLevel");

    // The expected number is the last level, counted from 0, up to which both groupings agree from
    // the top, and -1 when not even the first one does. P, Q against P, R agree at level 0 and
    // part at level 1, which gives 0.
    QTest::newRow("P, Q to P, R") << QStringList{"P", "Q"} << QStringList{"P", "R"} << 0;
    QTest::newRow("P, Q to Q, P") << QStringList{"P", "Q"} << QStringList{"Q", "P"} << -1;
    QTest::newRow("P, Q to P") << QStringList{"P", "Q"} << QStringList{"P"} << 0;
    QTest::newRow("P to P, Q") << QStringList{"P"} << QStringList{"P", "Q"} << 0;
    QTest::newRow("same rules") << QStringList{"P", "Q"} << QStringList{"P", "Q"} << 1;
    // The text format and the sort order do not change which alarms form a group, so they are
    // ignored.
    QTest::newRow("other format and order") << QStringList{"P:format=%1", "Q"}
                                            << QStringList{"P:desc:format=<%1>", "Q:desc"} << 1;
    // The role does count, as it changes the group's value. The comparison stops at the first
    // difference, so the matching Q below does not help.
    QTest::newRow("other role") << QStringList{"P", "Q"} << QStringList{"P:edit", "Q"} << -1;
    QTest::newRow("ids are case-sensitive") << QStringList{"P"} << QStringList{"p"} << -1;
    QTest::newRow("no new rules") << QStringList{"P"} << QStringList() << -1;
    QTest::newRow("no old rules") << QStringList() << QStringList{"P"} << -1;
}

void tst_TreeNodesState::compatibleGroupingLevels()
{
    QFETCH(QStringList, oldRules);
    QFETCH(QStringList, newRules);
    QFETCH(int, lastLevel);

    // The comparison needs only the two groupings, so this state gets no tree.
    TreeNodesState state(&m_log, nullptr);
    state.setGroupingConfig(grouping(&m_log, oldRules));
    QCOMPARE(state.findGrooupingCompatibility(grouping(&m_log, newRules)), lastLevel);
}

void tst_TreeNodesState::rememberedNodes()
{
    // Paths run from the group's own value up to its top-level value.
    TreeNodesState::SingleNodeState root(QVariant{});
    // The number is the position in the path at which the walk starts, so it is the last one: in
    // {x, 10} position 1 holds the top-level value 10 and position 0 the group x. The nodes on the
    // way are created collapsed.
    root.setExpanded({QVariant("x"), QVariant(10)}, 1, true);
    root.setExpanded({QVariant(5)}, 0, true);
    root.setExpanded({QVariant(5)}, 0, false);
    // Collapsing a group that was not known yet also creates an entry, so y appears below with
    // expanded 0.
    root.setExpanded({QVariant("y"), QVariant(10)}, 1, false);
    root.printState(&m_log, QString());
    // The children come in the order of their values, 5 before 10, although 10 was entered first.
    // Each level is indented by two spaces.
    QCOMPARE(m_log.messages(), (QStringList{"2|printState: mainValue: , expanded 0",
                                            "2|printState:   mainValue: 5, expanded 0",
                                            "2|printState:   mainValue: 10, expanded 0",
                                            "2|printState:     mainValue: x, expanded 1",
                                            "2|printState:     mainValue: y, expanded 0"}));

    m_log.clear();
    root.setForAll(true);
    // With level 0 as the last one to keep, the groups 5 and 10 stay and x and y below them are
    // dropped.
    root.truncateIncompatibleLevels(0, 0);
    root.printState(&m_log, QStringLiteral("-"));
    QCOMPARE(m_log.messages(), (QStringList{"2|printState: -mainValue: , expanded 1",
                                            "2|printState: -  mainValue: 5, expanded 1",
                                            "2|printState: -  mainValue: 10, expanded 1"}));

    // Nothing is written when Warnings are not logged.
    m_log.clear();
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Critical);
    root.printState(&m_log, QString());
    // The log is shared by the test functions and init() clears only its messages, so the
    // threshold is set back here.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    QCOMPARE(m_log.messages(), QStringList());

    // The root was set to expanded by setForAll(), so this shows that reset() clears its own flag
    // as well as the children.
    root.reset();
    QVERIFY(root.m_children.isEmpty());
    QVERIFY(!root.m_expanded);
}

void tst_TreeNodesState::restoreNeedsAViewWithAModel()
{
    TreeNodesState state(&m_log, nullptr);
    state.restoreState();
    // Being declared after the state, the view is destroyed before it, while the state still
    // follows it.
    QTreeView view;
    state.setTreeView(&view);
    state.restoreState();
    QCOMPARE(m_log.messages(), (QStringList{"2|restoreState: call to restoreState() without tree view",
                                            "2|restoreState: call to restoreState() for tree view without model"}));
}

void tst_TreeNodesState::expandedGroupComesBackAfterAReset()
{
    const auto view = grouped({"Priority", "Text"});
    show(*view);
    toggle({10}, true);
    // The rebuild resets the model and the tree loses its expanded groups, but the state keeps
    // what it has heard.
    view->groupingModel()->rebuildModel();
    QCOMPARE(expanded(), QStringList());
    m_state->restoreState();
    QCOMPARE(expanded(), QStringList{"10"});
}

void tst_TreeNodesState::expandedGroupComesBackInANewModel()
{
    const auto first = grouped({"Priority", "Text"});
    show(*first);
    toggle({10}, true);
    toggle({10, "x"}, true);
    // Opening and closing 5 leaves it remembered as collapsed, so it must not come back with the
    // others.
    toggle({5}, true);
    toggle({5}, false);

    // The first proxy stays alive, yet its indexes mean nothing in the second one. The groups are
    // found again by their values.
    const auto second = grouped({"Priority", "Text"});
    show(*second);
    QCOMPARE(expanded(), QStringList());
    m_state->restoreState();
    QCOMPARE(expanded(), (QStringList{"10", "10/x"}));
}

void tst_TreeNodesState::innerGroupUnderAGroupNeverTouched()
{
    const auto view = grouped({"Priority", "Text"});
    show(*view);
    // Reported to the state directly, without touching the tree, so that group 10 enters the
    // memory only as the parent of y.
    m_state->nodeExpansionChanged(group({10, "y"}), true);
    m_tree->collapseAll();
    // Expanding 5 in the tree itself sends the signal, so this one is remembered in the usual way.
    m_tree->expand(group({5}));
    m_state->restoreState();
    // The top-level group was created collapsed; the inner one shows once it is opened.
    QVERIFY(!m_tree->isExpanded(group({10})));
    QVERIFY(m_tree->isExpanded(group({10, "y"})));
    toggle({10}, true);
    QCOMPARE(expanded(), (QStringList{"10", "10/y", "5"}));
    // An invalid index belongs to no group; the state has to accept it without harm.
    m_state->nodeExpansionChanged(QModelIndex(), true);
}

void tst_TreeNodesState::collapsedGroupIsCollapsedAgain()
{
    const auto view = grouped({"Priority", "Text"});
    show(*view);
    toggle({10}, true);
    toggle({10}, false);
    {
        // Expanded behind the state's back.
        const QSignalBlocker unheard(m_tree);
        m_tree->expandAll();
    }
    QCOMPARE(expanded(), (QStringList{"10", "10/x", "10/y", "5", "5/z"}));
    m_state->restoreState();
    // Only remembered groups are touched.
    QCOMPARE(expanded(), (QStringList{"10/x", "10/y", "5", "5/z"}));
}

void tst_TreeNodesState::groupThatGoesAndComesBack()
{
    const auto view = grouped({"Priority", "Text"});
    show(*view);
    toggle({5}, true);
    QuickCellFilter onlyX(&m_log);
    onlyX.setString(QStringLiteral("x"));
    view->setQuickFilter(onlyX);
    // Group 5 is filtered out at this moment. Restoring skips it but must not forget it, as the
    // second half of the test shows.
    m_state->restoreState();
    QVERIFY(!group({5}).isValid());

    view->setQuickFilter(QuickCellFilter(&m_log));
    QVERIFY(group({5}).isValid());
    m_state->restoreState();
    QCOMPARE(expanded(), QStringList{"5"});
}

void tst_TreeNodesState::regroupingKeepsTheLeadingLevels_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QStringList>("expandedInBetween");
    QTest::addColumn<QStringList>("expandedAfter");

    // Before the change 10 and 10/x are expanded. Only the level of Priority is common to both
    // groupings, so 10 survives and x is forgotten for good, even when Text returns as the second
    // rule.
    QTest::newRow("P, Q to P, R") << QStringList{"Priority", "SystemName"} << QStringList{"10"}
                                  << QStringList{"10"};
    QTest::newRow("P, Q to Q, P") << QStringList{"Text", "Priority"} << QStringList() << QStringList();
    QTest::newRow("P, Q to P") << QStringList{"Priority"} << QStringList{"10"} << QStringList{"10"};
    // Both levels still match in spite of the new order, so nothing is lost. The expected lists
    // are sorted as texts and look the same.
    QTest::newRow("other sort order") << QStringList{"Priority:desc", "Text:desc"} << QStringList{"10", "10/x"}
                                      << QStringList{"10", "10/x"};
    QTest::newRow("no rules") << QStringList() << QStringList() << QStringList();
}

void tst_TreeNodesState::regroupingKeepsTheLeadingLevels()
{
    QFETCH(QStringList, rules);
    QFETCH(QStringList, expandedInBetween);
    QFETCH(QStringList, expandedAfter);

    const auto view = grouped({"Priority", "Text"});
    show(*view);
    toggle({10}, true);
    toggle({10, "x"}, true);

    regroup(*view, rules);
    // Handing over the grouping drops the remembered levels that no longer fit, so it has to come
    // before restoring.
    m_state->setGroupingConfig(view->getGroupingConfiguration());
    m_state->restoreState();
    QCOMPARE(expanded(), expandedInBetween);

    // Back to the first grouping: only what the change kept comes back.
    regroup(*view, {"Priority", "Text"});
    m_state->setGroupingConfig(view->getGroupingConfiguration());
    m_state->restoreState();
    QCOMPARE(expanded(), expandedAfter);
}

void tst_TreeNodesState::expandAllUntilCollapseAll()
{
    const auto view = grouped({"Priority", "Text"});
    show(*view);
    toggle({10, "x"}, true);
    m_state->expandAll();
    // While everything is to be expanded, closing a single group does not last: the restore below
    // opens 10 again.
    toggle({10}, false);
    view->groupingModel()->rebuildModel();
    m_state->restoreState();
    QCOMPARE(expanded(), (QStringList{"10", "10/x", "10/y", "5", "5/z"}));

    // This changes the state's memory and not the tree. The remembered groups 10 and 10/x become
    // collapsed, and the next restore closes just these two; 10/y, 5 and 5/z are not remembered
    // and stay open until the rebuild.
    m_state->collapseAll();
    m_state->restoreState();
    QCOMPARE(expanded(), (QStringList{"10/y", "5", "5/z"}));
    view->groupingModel()->rebuildModel();
    m_state->restoreState();
    QCOMPARE(expanded(), QStringList());
}

void tst_TreeNodesState::anotherViewStartsAfresh()
{
    const auto view = grouped({"Priority", "Text"});
    show(*view);
    toggle({10}, true);
    // Gives the state both a remembered group and the wish to expand everything, so that it has
    // two things to forget.
    m_state->expandAll();

    // The state forgets the first tree and follows the other one only.
    QTreeView other;
    other.setModel(view.get());
    m_state->setTreeView(&other);
    // The first tree is no longer followed, so group 5 must not turn up in the result.
    toggle({5}, true);
    // Both trees show the same proxy, so an index found through the first one is valid for the
    // other.
    other.expand(group({10, "x"}));
    view->groupingModel()->rebuildModel();
    m_state->restoreState();
    QCOMPARE(expanded(&other), QStringList{"10/x"});

    // Lets go of the local tree before it is destroyed at the end of the function; cleanup()
    // deletes the state only later.
    m_state->setTreeView(nullptr);
    m_state->restoreState();
    QVERIFY(m_log.messages().contains(QStringLiteral("2|restoreState: call to restoreState() without tree view")));
}

// Supplies main() with a QApplication for the tree view, and the moc code has to follow in this
// same source file, where the class is defined.
QTEST_MAIN(tst_TreeNodesState)
#include "tst_treenodesstate.moc"
