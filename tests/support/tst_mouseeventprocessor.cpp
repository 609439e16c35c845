/*
 * Sends mouse input to a real tree view and to filter statistics cells, and compares what
 * MouseEventProcessor makes of it. For each test init() builds simulated alarms, a proxy over
 * them, a shown view and a processor connected to that view, in that order, and cleanup() takes
 * them down in reverse. Input goes in through mouse() or operate(); results come out as
 * tableMouseEvent signals, recorded CTRL calls, popup menus or Critical messages. Tests on grouped
 * rows first call group(), which adds an alarm and checks the resulting tree, so their row paths
 * rest on a known layout. Since popups wait for input, a MenuOperator must exist before the press
 * that may open one.
 */
#include "ActionAccessOwner.h"
#include "ModelCheck.h"
#include "MouseEventProcessor.h"
#include "MouseProcessorConfiguration.h"

#include "EmptyPluginProject.h"
#include "FilterSetPlant.h"
#include "GroupingTestSupport.h"
#include "ModelTestAlarms.h"

#include "../core/LogCapture.h"

#include "AlarmInstance.h"
#include "AlarmsModelColumn.h"
#include "AlarmsProxyModel.h"
#include "EwoActions.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsValueConsumer.h"
#include "FilterStatisticsWidget.h"
#include "ProxyModelConfiguration.h"
#include "PropertyId.h"
#include "WildcardConfig.h"

#include <RecVar.h>
#include <Sim.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace
{
// init() registers this pair with the simulation; events reach it only after configure() has named
// it to the processor.
const QString Lib = QStringLiteral("mouseLib");
const QString Func = QStringLiteral("onMouse");

// A processor whose filter-cell mapping can be built from a bare value consumer.
class CellProcessor : public MouseEventProcessor
{
public:
    using MouseEventProcessor::MouseEventProcessor;
    using MouseEventProcessor::addFilterDataToArg;
};

QSharedPointer<AlarmsModelColumn> column(const MsgLoggingProducer* log, const QString& id,
                                         Constants::ValueSource source)
{
    // Id and title are the same, so two columns may share an id and differ only in source: This
    // shows the row's own alarm, Partner the matching one. Events report that difference as
    // columnSource 0 or 1.
    QSharedPointer<AlarmsModelColumn> definition(new AlarmsModelColumn(log, false));
    definition->m_id = id;
    definition->m_title = id;
    definition->m_source = source;
    definition->m_visibility = Constants::VisibleAlways;
    return definition;
}

QDateTime at(int second)
{
    // Small whole seconds keep the times readable in row names: at(100) on pump.a becomes
    // "pump.a@100".
    return QDateTime::fromSecsSinceEpoch(second);
}

QVariantMap waiting(const QString& text, int priority = 60)
{
    return QVariantMap{{"_direction", true}, {"_ackable", true}, {"_ack_type", 2}, {"_text", text}, {"_prior", priority}};
}

// The trees of the alarms grouped by priority, and by priority and text.
const QString OneLevel = QStringLiteral("60: 3[pump.a@100, pump.a@120, pump.b@110], 10: 1[pump.b@130]");
// Each group reads "value: count[children]" and the order is the row order. So the path {0, 2} is
// the group "60/Pump low", {0, 2, 0} its alarm pump.b@110 and {1, 0} the group "10/Pump stalled".
// In the one-level tree {0, 1} is the alarm pump.a@120.
const QString TwoLevels = QStringLiteral("60: 3[Pump high: 1[pump.a@100], Pump normal: 1[pump.a@120], "
                                         "Pump low: 1[pump.b@110]], 10: 1[Pump stalled: 1[pump.b@130]]");

// The operator's hand on a popup menu that opens: it notes the entries and clicks the
// entry that carries the chosen action (a disabled entry stays open), then presses
// Escape on a menu that is still open.
class MenuOperator : public QObject
{
public:
    explicit MenuOperator(const QString& choice) : m_choice(choice)
    {
        // A popup that blocks its caller runs an event loop of its own, and the timer still fires
        // there. Without it the press that opens the menu would not return to the test.
        connect(&m_timer, &QTimer::timeout, this, &MenuOperator::look);
        m_timer.start(5);
    }

    // Counts the looks that found an open popup. Each look also closes the popup it finds, so this
    // equals the number of menus.
    int m_menus = 0;
    // Taken while the menu is open, to be compared with the cursor position.
    QPoint m_position;
    // "<text>", or "<text> (disabled)", of each entry.
    QStringList m_entries;

private:
    void look()
    {
        // Nothing is open on most ticks, and those are not counted.
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        ++m_menus;
        m_position = menu->pos();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            m_entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
            // The choice is matched with the action's data, such as EwoActions::ExpandAllNodes,
            // and not with the text the operator sees.
            if (action->data().toString() == m_choice)
                chosen = action;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
        // Reached with the menu still open when nothing matched the choice or the matching entry
        // is disabled. Left open, it would be counted again on the next tick.
        if (menu->isVisible())
            QTest::keyClick(menu, Qt::Key_Escape);
    }

    QString m_choice;
    QTimer m_timer;
};
} // namespace

// Mouse events on a real tree view over an alarm proxy, plain and grouped, turned into
// argument lists for the host or a CTRL function, or, on a group row, into the menu
// that expands or collapses the tree; row paths; the mappings of a filter statistics
// cell and the arguments of clicks on real cells over the same alarms.
class tst_MouseEventProcessor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sourceMappings_data();
    void sourceMappings();
    void alarmAndPartnerMappings();
    void alarmDataRole();
    void eventsToTheCtrlFunction();
    void otherModelsAreNotReported();
    void rowPaths_data();
    void rowPaths();
    void groupedSourceMappings_data();
    void groupedSourceMappings();
    void groupNodeMenu_data();
    void groupNodeMenu();
    void groupNodeEventResult_data();
    void groupNodeEventResult();
    void rowPathsThroughGroups_data();
    void rowPathsThroughGroups();
    void filterCellMappings();
    void clickedCells_data();
    void clickedCells();

private:
    // The index of the row whose alarm has the text, in the column.
    QModelIndex rowOf(const QString& text, int column) const
    {
        // Only top-level rows are searched, which suits the plain view. Finding the row by its
        // text keeps the tests independent of the sort order; the column affects only the returned
        // index.
        for (int row = 0; row < m_proxy->rowCount(); ++row) {
            const QModelIndex index = m_proxy->index(row, column);
            const QSharedPointer<AlarmInstance> alarm = m_proxy->getAlarmAtRow(index);
            if (alarm && alarm->getProperty(PropertyId::Text, Qt::DisplayRole, false).toString() == text)
                return index;
        }
        return QModelIndex();
    }
    // Mouse input on the cell through the window, as the operator gives it.
    void mouse(QTest::MouseAction action, Qt::MouseButton button, const QModelIndex& index)
    {
        QWidget* top = m_view->window();
        // visualRect() is relative to the viewport, while the event is sent to the window, so the
        // point has to be mapped. The row must be laid out: one inside a collapsed group has an
        // empty rectangle and the input would land elsewhere.
        const QPoint position = m_view->viewport()->mapTo(top, m_view->visualRect(index).center());
        QTest::mouseEvent(action, top->windowHandle(), button, Qt::NoModifier, position);
    }
    // The operator's actions on the cell, QTest::MouseAction and a button each; buttons
    // still held are let go at the end. The arguments of the last event of the type
    // (a click also presses), empty when there is none.
    QVariantList operate(const QList<int>& actions, const QModelIndex& index, int type, const QSignalSpy& events)
    {
        // The list is read in pairs. {MousePress, LeftButton, MousePress, RightButton} presses
        // left, then presses right while left is still down.
        for (int i = 0; i + 1 < actions.size(); i += 2)
            mouse(QTest::MouseAction(actions.at(i)), Qt::MouseButton(actions.at(i + 1)), index);
        QVariantList args;
        // A single action can cause several events, for instance a press and then a click.
        // Filtering by type and keeping the last match selects the one under test.
        for (const QList<QVariant>& event : events) {
            const QVariantList list = event.at(0).toList();
            if (list.at(0).toMap().value("type").toInt() == type)
                args = list;
        }
        // Only plain presses need a release, since clicks and double clicks bring their own. It
        // happens after the arguments are read, so the click event that a release may cause cannot
        // replace them.
        for (int i = 0; i + 1 < actions.size(); i += 2) {
            if (actions.at(i) == QTest::MousePress)
                mouse(QTest::MouseRelease, Qt::MouseButton(actions.at(i + 1)), index);
        }
        return args;
    }
    // The source mapping of a table event, at the cursor's position now.
    static QVariantMap source(int type, int button, const QVariantList& row, int columnSource,
                              const QString& columnId)
    {
        // Read when the expectation is built, after the event, so nothing may move the cursor in
        // between.
        const QPoint cursor = QCursor::pos();
        return QVariantMap{{"type", type},
                           {"button", button},
                           {"row", row},
                           {"columnSource", columnSource},
                           {"columnId", columnId},
                           {"screenX", cursor.x()},
                           {"screenY", cursor.y()}};
    }
    // The view groups by the rules, over a fourth alarm, and shows the tree: the group
    // 60 holds the three alarms of the plain view (the went half too), the group 10
    // pump.b@130.
    void group(const QStringList& rules, const QString& tree)
    {
        // The alarm of pump.a at second 120 exists already and only gets its priority, which puts
        // it in group 60. The alarm of pump.b at 130 is new, so three rows become four.
        QVERIFY(sim::setAlerts({{"pump.a", at(120), 0, QVariantMap{{"_prior", 60}}},
                                {"pump.b", at(130), 0, waiting("Pump stalled", 10)}}));
        QVERIFY(sim::waitForIdle());
        // The row count must be right before the rules are applied, as the tree compared below
        // contains all four alarms.
        QTRY_COMPARE_WITH_TIMEOUT(m_proxy->rowCount(), 4, 30000);
        QString error;
        // A failed check in this helper returns from the helper only; the test function goes on,
        // though it is reported as failed.
        QVERIFY2(m_proxy->applyUserSettings(GroupingTestSupport::groupedSettings(&m_log, rules), error),
                 qPrintable(error));
        GroupingAlarmsProxyModel* grouping = m_proxy->groupingModel();
        QVERIFY(grouping);
        // The tester watches the grouping model through every later change and is deleted with it,
        // being its child.
        new QAbstractItemModelTester(grouping, ModelCheck::reporting(), grouping);
        QCOMPARE(GroupingTestSupport::tree(*m_proxy), tree);
        // Drops what the setup logged, so that the tests can compare the complete list of Critical
        // messages.
        m_log.clear();
    }
    // The index of the row path in the column; invalid when there is no such row.
    QModelIndex indexOf(const QVariantList& path, int column = 0) const
    {
        QModelIndex index;
        for (const QVariant& row : path) {
            // Children hang below column 0, so the walk stays there and moves to the wanted column
            // only at the end. Going on from an invalid index would start again at the top level,
            // hence the early return.
            index = m_proxy->index(row.toInt(), 0, index);
            if (!index.isValid())
                return QModelIndex();
        }
        return index.sibling(index.row(), column);
    }
    // What a row of the tree stands for: its alarm "<element>@<second>", or the
    // group path "<value>/<value>"; empty for the invalid index.
    QString rowName(const QModelIndex& index) const
    {
        if (!index.isValid())
            return QString();
        // A group row has no alarm, and that is how groups and alarms are told apart throughout
        // these tests.
        const QSharedPointer<AlarmInstance> alarm = m_proxy->getAlarmAtRow(index);
        return alarm ? ModelTestAlarms::name(alarm) : GroupingTestSupport::groupPath(index);
    }
    // Every index of column 0 below the parent, parents before their children.
    QModelIndexList treeIndexes(const QModelIndex& parent = QModelIndex()) const
    {
        QModelIndexList result;
        for (int row = 0; row < m_proxy->rowCount(parent); ++row) {
            const QModelIndex index = m_proxy->index(row, 0, parent);
            // For the one-level tree this gives {0}, {0, 0}, {0, 1}, {0, 2}, {1}, {1, 0}.
            result << index << treeIndexes(index);
        }
        return result;
    }
    // The group paths of the groups of the tree: all of them, or those the view shows expanded.
    QStringList groups(bool expandedOnly) const
    {
        QStringList result;
        for (const QModelIndex& index : treeIndexes()) {
            // The two-level tree has six groups: 60 with its three inner groups, and 10 with its
            // one. Expansion is asked for each group by itself, so an inner group can count as
            // expanded while its outer group is closed.
            if (!m_proxy->getAlarmAtRow(index) && (!expandedOnly || m_view->isExpanded(index)))
                result << GroupingTestSupport::groupPath(index);
        }
        return result;
    }
    void configure(bool processByEwo, const QString& lib, const QString& func)
    {
        // Replaces the processor's whole configuration. With processByEwo false, events go to the
        // named CTRL function and tableMouseEvent is no longer emitted.
        MouseProcessorConfiguration config(&m_log);
        QVERIFY(config.parse(QStringList(),
                             QJsonObject{{"processByEwo", processByEwo}, {"ctrlLib", lib}, {"ctrlFunc", func}}));
        m_processor->setConfig(config);
    }

    // Members are destroyed in reverse order, so the processor goes before the view, the view
    // before the proxy, and the log last.
    LogCapture m_log;
    EmptyPluginProject m_project;
    ActionAccessOwner m_actions;
    std::unique_ptr<ChainProxy> m_proxy;
    std::unique_ptr<QTreeView> m_view;
    std::unique_ptr<MouseEventProcessor> m_processor;
};

void tst_MouseEventProcessor::initTestCase()
{
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    // The two coordinates differ, so swapping screenX and screenY would fail the comparisons.
    QCursor::setPos(321, 123);
}

void tst_MouseEventProcessor::init()
{
    QVERIFY(FilterSetPlant::build());
    QVERIFY(m_project.install());
    // The function answers nothing, so each completed call leaves one "No return value" message in
    // the log.
    sim::addCtrlFunction(Lib, Func, [](const RecVar&) { return nullptr; });
    // pump.a came and went; pump.b came and has no partner.
    QVERIFY(sim::setAlerts({{"pump.a", at(100), 0, waiting("Pump high")}, {"pump.b", at(110), 0, waiting("Pump low")}}));
    // The went half is an alarm of its own, with its own time and text, and becomes the partner of
    // the first. Together with pump.b that makes the three rows awaited below.
    QVERIFY(sim::alertWent("pump.a", at(100), 0, at(120), 0, QVariantMap{{"_text", "Pump normal"}}));

    ProxyModelConfiguration configuration(&m_log);
    // Column 0 is the priority, 1 the alarm's text, 2 the partner's text. Once the view groups, a
    // grouping column stands in front and each of these moves up by one.
    configuration.m_columns = {column(&m_log, PropertyId::Priority, Constants::This),
                               column(&m_log, PropertyId::Text, Constants::This),
                               column(&m_log, PropertyId::Text, Constants::Partner)};
    m_proxy.reset(new ChainProxy(configuration, nullptr));
    new QAbstractItemModelTester(m_proxy.get(), ModelCheck::reporting(), m_proxy.get());
    QVERIFY(m_proxy->connectToSystem(QStringLiteral("Sys")));
    QVERIFY(sim::waitForIdle());
    // Alarms arrive through the event loop, so the count is polled instead of read once.
    QTRY_COMPARE_WITH_TIMEOUT(m_proxy->rowCount(), 3, 30000);

    m_view.reset(new QTreeView());
    m_view->setModel(m_proxy.get());
    m_view->resize(600, 300);
    m_view->show();
    // Mouse input needs the window's native handle and laid-out rows, and both are certain only
    // once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), 30000));

    m_processor.reset(new MouseEventProcessor(&m_log, &m_actions, nullptr));
    m_processor->connectToTable(m_view.get());
    // From here on a test can compare the complete list of Critical messages, without those from
    // building the fixture.
    m_log.clear();
}

void tst_MouseEventProcessor::cleanup()
{
    // The processor listens to the view and the view reads the proxy, so they go in reverse order
    // of creation.
    m_processor.reset();
    m_view.reset();
    m_proxy.reset();
    // QtTest remembers pressed buttons for the whole process. A test that ends early with one held
    // would otherwise pass it on to the next.
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
}

void tst_MouseEventProcessor::sourceMappings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("actions");   // QTest::MouseAction, a button after each
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("columnId");
    QTest::addColumn<int>("columnSource");

    // Types are 0 for a press, 1 for a click and 2 for a double click. Buttons have Qt's values:
    // left 1, right 2, middle 4.
    QTest::newRow("left click") << "Pump low" << 1 << QList<int>{QTest::MouseClick, Qt::LeftButton} << 1 << 1
                                << "Text" << 0;
    QTest::newRow("left press") << "Pump high" << 0 << QList<int>{QTest::MousePress, Qt::LeftButton} << 0 << 1
                                << "Priority" << 0;
    QTest::newRow("right press in the first column")
        << "Pump high" << 0 << QList<int>{QTest::MousePress, Qt::RightButton} << 0 << 2 << "Priority" << 0;
    // Column 2 shows the partner's text, so the id is again Text and only columnSource 1 tells it
    // from column 1.
    QTest::newRow("middle press") << "Pump low" << 2 << QList<int>{QTest::MousePress, Qt::MiddleButton} << 0 << 4
                                  << "Text" << 1;
    // The event reports all the buttons held at that moment: 1 for left plus 2 for right gives 3.
    QTest::newRow("left and right held")
        << "Pump low" << 1 << QList<int>{QTest::MousePress, Qt::LeftButton, QTest::MousePress, Qt::RightButton} << 0
        << 3 << "Text" << 0;
    // The double click is expected with button 1, although it is made with the right button.
    QTest::newRow("right double click") << "Pump normal" << 2 << QList<int>{QTest::MouseDClick, Qt::RightButton} << 2
                                        << 1 << "Text" << 1;
}

void tst_MouseEventProcessor::sourceMappings()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QList<int>, actions);
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(QString, columnId);
    QFETCH(int, columnSource);

    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);
    const QModelIndex index = rowOf(text, column);
    QVERIFY(index.isValid());
    const QVariantList args = operate(actions, index, type, events);
    QCOMPARE(args.size(), 3);
    // The whole mapping is compared, so an additional key fails as well as a missing one. In the
    // plain view the row path has a single number.
    QCOMPARE(args.at(0).toMap(), source(type, button, QVariantList{index.row()}, columnSource, columnId));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList());
}

void tst_MouseEventProcessor::alarmAndPartnerMappings()
{
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump low", 1));
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump high", 1));
    // Each click gives a press event and a click event, so 0 and 1 belong to "Pump low" and 2 and
    // 3 to "Pump high". The odd ones, the clicks, are examined.
    QCOMPARE(events.count(), 4);

    QStringList ids;
    for (const AlarmProp& property : m_proxy->getAlarmProperties())
        ids << property.m_id;
    // The keys of a QVariantMap come out sorted, while the proxy lists its properties in its own
    // order.
    std::sort(ids.begin(), ids.end());

    // Without partner in the model: every key, every value invalid.
    const QVariantList lonely = events.at(1).at(0).toList();
    const QVariantMap alarm = lonely.at(1).toMap();
    QCOMPARE(alarm.keys(), ids);
    QCOMPARE(alarm.value(PropertyId::Text), QVariant("Pump low"));
    // The value is a QDateTime and not its text, because the edit role is in use until
    // setAlarmDataRole() changes it.
    QCOMPARE(alarm.value(PropertyId::AlarmTime), QVariant(at(110)));
    // No edit value: the value as shown.
    QCOMPARE(alarm.value(PropertyId::AlarmDetails), QVariant("..."));
    const QVariantMap partner = lonely.at(2).toMap();
    QCOMPARE(partner.keys(), ids);
    for (const QVariant& value : partner)
        QVERIFY(!value.isValid());

    // "Pump high" is pump.a at second 100; its partner is the went half at 120.
    const QVariantList paired = events.at(3).at(0).toList();
    QCOMPARE(paired.at(1).toMap().value(PropertyId::Text), QVariant("Pump high"));
    QCOMPARE(paired.at(2).toMap().value(PropertyId::Text), QVariant("Pump normal"));
    QCOMPARE(paired.at(2).toMap().value(PropertyId::AlarmTime), QVariant(at(120)));
}

void tst_MouseEventProcessor::alarmDataRole()
{
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);
    m_processor->setAlarmDataRole(Qt::DisplayRole);
    // This role is refused with a message and leaves the display role in force, as the string time
    // of the next click shows.
    m_processor->setAlarmDataRole(Qt::ToolTipRole);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList{"unexpected data role 3 for MouseEventProcessor"});
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump low", 1));
    QCOMPARE(events.count(), 2);
    const QVariant time = events.at(1).at(0).toList().at(1).toMap().value(PropertyId::AlarmTime);
    QCOMPARE(time.userType(), int(QMetaType::QString));

    m_processor->setAlarmDataRole(Qt::EditRole);
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump low", 1));
    // The second click adds events 2 and 3. Index 3 is its click event, again with a real date and
    // time.
    QCOMPARE(events.at(3).at(0).toList().at(1).toMap().value(PropertyId::AlarmTime), QVariant(at(110)));
}

void tst_MouseEventProcessor::eventsToTheCtrlFunction()
{
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);
    configure(false, Lib, Func);
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump low", 1));
    // The calls finish in the event loop, and their messages about the missing answer are checked
    // further down.
    QVERIFY(sim::waitForIdle());
    QCOMPARE(events.count(), 0);
    const QList<sim::CtrlCall> calls = sim::ctrlCalls();
    // One operator click makes two calls, one for the press and one for the click.
    QCOMPARE(calls.size(), 2);
    for (const sim::CtrlCall& call : calls) {
        QVERIFY(call.started);
        QCOMPARE(call.function, Func);
        // The record holds the source, the alarm and the partner, in that order.
        QCOMPARE(static_cast<const RecVar*>(call.arguments.get())->getNumberOfItems(), 3u);
    }
    // The partner's values arrive as empty any-type values.
    const QString partner = sim::ctrlText(static_cast<const RecVar*>(calls.at(1).arguments.get())->getAt(2));
    QVERIFY(partner.startsWith(QLatin1String("{\"")));
    // "Pump low" has no partner, yet its mapping still carries each property as a key, so there
    // are as many nulls as properties.
    QCOMPARE(partner.count(QStringLiteral(": <null>")), m_proxy->getAlarmProperties().size());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), (QStringList{"No return value from CTRL function onMouse",
                                       "No return value from CTRL function onMouse"}));

    // A basic configuration without mouse processing sends events to CTRL, with no library.
    m_log.clear();
    MouseProcessorConfiguration none(&m_log);
    none.reset();
    m_processor->setConfig(none);
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump low", 1));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), (QStringList{"Empty CTRL library for MouseEventProcessor",
                                       "Empty CTRL library for MouseEventProcessor"}));
    // The count is unchanged: both events stopped at the empty library name.
    QCOMPARE(sim::ctrlCalls().size(), 2);
}

void tst_MouseEventProcessor::otherModelsAreNotReported()
{
    QStandardItemModel table(2, 2);
    QTreeView view;
    view.setModel(&table);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, 30000));
    // The processor now listens to this view in addition to the one from init(); only this one
    // gets input here.
    m_processor->connectToTable(&view);
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);

    const auto click = [&view](QTest::MouseAction action, Qt::MouseButton button, const QModelIndex& index) {
        QTest::mouseEvent(action, view.windowHandle(), button, Qt::NoModifier,
                          view.viewport()->mapTo(&view, view.visualRect(index).center()));
    };
    // Column 1 keeps the group node check out of it, so the press is looked at once and gives a
    // single message.
    click(QTest::MousePress, Qt::LeftButton, table.index(0, 1));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList{"Table model is not AlarmsProxyModel"});
    // The release completes a click, which is reported too, so the log is emptied before the next
    // part.
    click(QTest::MouseRelease, Qt::LeftButton, table.index(0, 1));
    m_log.clear();
    // A right-button press in the first column is looked at twice: as a group node, then as a row.
    click(QTest::MousePress, Qt::RightButton, table.index(1, 0));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), (QStringList{"Table model is not AlarmsProxyModel", "Table model is not AlarmsProxyModel"}));
    click(QTest::MouseRelease, Qt::RightButton, table.index(1, 0));
    QCOMPARE(events.count(), 0);
    QVERIFY(!m_processor->getAlarmsProxyModel(QModelIndex()));
}

void tst_MouseEventProcessor::rowPaths_data()
{
    QTest::addColumn<QVariantList>("path");
    QTest::addColumn<QString>("found");   // empty: an invalid index

    // The model has five top-level rows named 0 to 4, and row 1 has the children 1.0, 1.1 and 1.2.
    // The path {1, 5} therefore leaves the model at its second step and {1, 2, 0} at its third.
    QTest::newRow("top level") << QVariantList{4} << "4";
    QTest::newRow("child") << QVariantList{1, 2} << "1.2";
    QTest::newRow("child beyond the last") << QVariantList{1, 5} << QString();
    QTest::newRow("below a leaf") << QVariantList{1, 2, 0} << QString();
    QTest::newRow("negative") << QVariantList{-1} << QString();
    QTest::newRow("empty") << QVariantList() << QString();
}

void tst_MouseEventProcessor::rowPaths()
{
    QFETCH(QVariantList, path);
    QFETCH(QString, found);

    QStandardItemModel tree;
    for (int row = 0; row < 5; ++row) {
        auto* item = new QStandardItem(QString::number(row));
        if (row == 1) {
            for (int child = 0; child < 3; ++child)
                item->appendRow(new QStandardItem(QStringLiteral("1.%1").arg(child)));
        }
        tree.appendRow(item);
    }
    const QModelIndex index = m_processor->buildRowIndex(&tree, path);
    // An invalid index has no data and reads as an empty string, which is what the failing rows
    // expect.
    QCOMPARE(index.data().toString(), found);
    if (index.isValid())
        QCOMPARE(m_processor->buildRowValue(index), path);
    QVERIFY(!m_processor->buildRowIndex(nullptr, path).isValid());
    // The invalid index turns into {-1}, and the "negative" row shows that {-1} leads back to an
    // invalid index.
    QCOMPARE(m_processor->buildRowValue(QModelIndex()), QVariantList{-1});
}

void tst_MouseEventProcessor::groupedSourceMappings_data()
{
    QTest::addColumn<QVariantList>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("actions");   // QTest::MouseAction, a button after each
    QTest::addColumn<int>("type");             // -1: nothing reported
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("columnId");
    QTest::addColumn<int>("columnSource");
    QTest::addColumn<QString>("text");          // of the alarm mapping
    QTest::addColumn<QString>("partnerText");   // of the partner mapping; empty: invalid

    // Columns: 0 the grouping column, 1 Priority, 2 Text, 3 the partner's Text.
    QTest::newRow("left click on an alarm in the grouping column")
        << QVariantList{0, 1} << 0 << QList<int>{QTest::MouseClick, Qt::LeftButton} << 1 << 1 << QString() << 0
        << "Pump normal" << "Pump high";
    // The grouping column belongs to no alarm property, so columnId is empty and columnSource 0.
    // The alarm is still reported in full.
    QTest::newRow("right press on an alarm in the grouping column")
        << QVariantList{0, 2} << 0 << QList<int>{QTest::MousePress, Qt::RightButton} << 0 << 2 << QString() << 0
        << "Pump low" << QString();
    QTest::newRow("left press on the only alarm of a group")
        << QVariantList{1, 0} << 1 << QList<int>{QTest::MousePress, Qt::LeftButton} << 0 << 1 << "Priority" << 0
        << "Pump stalled" << QString();
    QTest::newRow("middle press on an alarm's text")
        << QVariantList{0, 1} << 2 << QList<int>{QTest::MousePress, Qt::MiddleButton} << 0 << 4 << "Text" << 0
        << "Pump normal" << "Pump high";
    // Column 3 is the partner's text. The partner relation works in both directions: here "Pump
    // high" has "Pump normal", while the path {0, 1} has the reverse.
    QTest::newRow("double click on an alarm's partner text")
        << QVariantList{0, 0} << 3 << QList<int>{QTest::MouseDClick, Qt::LeftButton} << 2 << 1 << "Text" << 1
        << "Pump high" << "Pump normal";

    // For type -1 the test checks only that nothing is reported, so the columns after it are
    // fillers.
    QTest::newRow("left click on a group") << QVariantList{1} << 0 << QList<int>{QTest::MouseClick, Qt::LeftButton}
                                           << -1 << 0 << QString() << 0 << QString() << QString();
    QTest::newRow("left click on a group's empty cell")
        << QVariantList{1} << 2 << QList<int>{QTest::MouseClick, Qt::LeftButton} << -1 << 0 << QString() << 0
        << QString() << QString();
    // The right button opens the menu only in the grouping column; elsewhere on a group row it
    // does nothing.
    QTest::newRow("right press on a group beside the grouping column")
        << QVariantList{0} << 1 << QList<int>{QTest::MousePress, Qt::RightButton} << -1 << 0 << QString() << 0
        << QString() << QString();
    // With the left button already down the held buttons add up to 3, which is not the right
    // button alone, so no menu opens.
    QTest::newRow("left and right held on a group")
        << QVariantList{0} << 0 << QList<int>{QTest::MousePress, Qt::LeftButton, QTest::MousePress, Qt::RightButton}
        << -1 << 0 << QString() << 0 << QString() << QString();
    QTest::newRow("double click on a group") << QVariantList{0} << 3 << QList<int>{QTest::MouseDClick, Qt::LeftButton}
                                             << -1 << 0 << QString() << 0 << QString() << QString();
}

void tst_MouseEventProcessor::groupedSourceMappings()
{
    QFETCH(QVariantList, path);
    QFETCH(int, column);
    QFETCH(QList<int>, actions);
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(QString, columnId);
    QFETCH(int, columnSource);
    QFETCH(QString, text);
    QFETCH(QString, partnerText);

    group({"Priority"}, OneLevel);
    // Alarms inside a collapsed group have no place on the screen, and the input would miss them.
    m_view->expandAll();
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);
    const QModelIndex index = indexOf(path, column);
    QVERIFY(index.isValid());
    const QSharedPointer<AlarmInstance> alarm = m_proxy->getAlarmAtRow(index);
    // Guards the test table: type -1 must be used exactly for the paths that lead to a group.
    QCOMPARE(!alarm, type < 0);

    // No menu is expected. If one did open, it would be closed and counted here instead of holding
    // up the test.
    MenuOperator hand(QString{});
    const QVariantList args = operate(actions, index, type, events);
    QCOMPARE(hand.m_menus, 0);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList());
    if (type < 0) {
        // Group rows are never reported.
        QCOMPARE(events.count(), 0);
        return;
    }

    QCOMPARE(args.size(), 3);
    // The row is now a path: the second alarm of the first group is {0, 1}, not a flat row number.
    QCOMPARE(args.at(0).toMap(), source(type, button, path, columnSource, columnId));
    // The alarm of the row under its group, with its partner.
    QCOMPARE(args.at(1).toMap().value(PropertyId::Text), QVariant(text));
    QCOMPARE(args.at(2).toMap().value(PropertyId::Text), partnerText.isEmpty() ? QVariant() : QVariant(partnerText));
}

void tst_MouseEventProcessor::groupNodeMenu_data()
{
    QTest::addColumn<QVariantList>("path");
    QTest::addColumn<int>("expandState");     // ActionAccess::ActionState of the two actions
    QTest::addColumn<int>("collapseState");
    QTest::addColumn<QString>("choice");      // the action the operator chooses; none: Escape
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("expanded");    // "all", "none" or "as before"
    QTest::addColumn<bool>("byCtrl");

    const QStringList both{"Expand all nodes", "Collapse all nodes"};
    // The states are 0 for an enabled entry, 1 for a disabled one and 2 for one that is left out
    // of the menu.
    QTest::newRow("expand all") << QVariantList{1} << 0 << 0 << EwoActions::ExpandAllNodes << both << "all" << false;
    // The action covers the whole tree, not just the group under the cursor: a press on an inner
    // group closes the outer ones too.
    QTest::newRow("collapse all from an inner group")
        << QVariantList{0, 1} << 0 << 0 << EwoActions::CollapseAllNodes << both << "none" << false;
    QTest::newRow("closed without a choice")
        << QVariantList{0} << 0 << 0 << QString() << both << "as before" << false;
    // Even with events configured for CTRL, the menu on a group is handled by the processor and no
    // call is made.
    QTest::newRow("events to CTRL: the menu all the same")
        << QVariantList{0} << 0 << 0 << EwoActions::ExpandAllNodes << both << "all" << true;
    // The operator does click the disabled entry; the tree must stay as it was.
    QTest::newRow("expand disabled") << QVariantList{0} << 1 << 0 << EwoActions::ExpandAllNodes
                                     << QStringList{"Expand all nodes (disabled)", "Collapse all nodes"}
                                     << "as before" << false;
    // The chosen action is not in the menu, so the operator finds nothing to click and presses
    // Escape.
    QTest::newRow("collapse hidden") << QVariantList{1} << 0 << 2 << EwoActions::CollapseAllNodes
                                     << QStringList{"Expand all nodes"} << "as before" << false;
    QTest::newRow("both hidden") << QVariantList{1} << 2 << 2 << EwoActions::ExpandAllNodes << QStringList()
                                 << "as before" << false;
}

void tst_MouseEventProcessor::groupNodeMenu()
{
    QFETCH(QVariantList, path);
    QFETCH(int, expandState);
    QFETCH(int, collapseState);
    QFETCH(QString, choice);
    QFETCH(QStringList, entries);
    QFETCH(QString, expanded);
    QFETCH(bool, byCtrl);

    group({"Priority", "Text"}, TwoLevels);
    // init() does not recreate m_actions, so states stay from one data row to the next and both
    // are set each time.
    m_actions.setActionState(EwoActions::ExpandAllNodes, ActionAccess::ActionState(expandState));
    m_actions.setActionState(EwoActions::CollapseAllNodes, ActionAccess::ActionState(collapseState));
    if (byCtrl)
        configure(false, Lib, Func);
    // Only the group 60 and its first inner group are open.
    m_view->expand(indexOf({0}));
    m_view->expand(indexOf({0, 0}));
    const QStringList before = groups(true);
    // The starting state is mixed, with "60" and "60/Pump high" open and four groups closed.
    // Expanding all, collapsing all and doing nothing therefore give three different results.
    QCOMPARE(before.size(), 2);
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);

    const QModelIndex index = indexOf(path);
    QVERIFY(index.isValid());
    QVERIFY(!m_proxy->getAlarmAtRow(index));
    {
        // The operator is limited to this block, so its timer stops before the tree is examined.
        MenuOperator hand(choice);
        mouse(QTest::MousePress, Qt::RightButton, index);
        mouse(QTest::MouseRelease, Qt::RightButton, index);
        // With both actions hidden there is no entry to show, and the number and place of popups
        // are not checked.
        if (!entries.isEmpty()) {
            QCOMPARE(hand.m_menus, 1);
            QCOMPARE(hand.m_position, QCursor::pos());
        }
        QCOMPARE(hand.m_entries, entries);
    }

    // Expanding all is complete when the expanded groups are the same list as all groups.
    if (expanded == QLatin1String("all"))
        QCOMPARE(groups(true), groups(false));
    else if (expanded == QLatin1String("none"))
        QCOMPARE(groups(true), QStringList());
    else
        QCOMPARE(groups(true), before);
    // The press is consumed: nothing reaches the host or CTRL.
    QVERIFY(sim::waitForIdle());
    // The spy was set up after the grouping and expanding, so it covers just this press and
    // release.
    QCOMPARE(events.count(), 0);
    QCOMPARE(sim::ctrlCalls().size(), 0);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList());
}

void tst_MouseEventProcessor::groupNodeEventResult_data()
{
    QTest::addColumn<QVariantList>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("type");   // the event type the press is looked at as
    QTest::addColumn<bool>("consumed");

    // This is the only row in which everything fits: right button, press, grouping column and a
    // group. Each later row changes one of these and is not consumed.
    QTest::newRow("right press on a group") << QVariantList{1} << 0 << int(Qt::RightButton) << 0 << true;
    QTest::newRow("right press on an alarm") << QVariantList{0, 1} << 0 << int(Qt::RightButton) << 0 << false;
    QTest::newRow("right press beside the grouping column")
        << QVariantList{1} << 1 << int(Qt::RightButton) << 0 << false;
    QTest::newRow("left press on a group") << QVariantList{1} << 0 << int(Qt::LeftButton) << 0 << false;
    // The physical action is still a right press; only the type passed on says double click.
    QTest::newRow("right button held, a double click") << QVariantList{1} << 0 << int(Qt::RightButton) << 2 << false;
}

void tst_MouseEventProcessor::groupNodeEventResult()
{
    QFETCH(QVariantList, path);
    QFETCH(int, column);
    QFETCH(int, button);
    QFETCH(int, type);
    QFETCH(bool, consumed);

    group({"Priority"}, OneLevel);
    m_view->expandAll();
    // A processor that looks at the view's presses only through the test.
    m_processor.reset(new MouseEventProcessor(&m_log, &m_actions, nullptr));
    QList<bool> results;
    // processGroupNodeEvent() is given no button, so it is called from the pressed signal, while
    // the button is really down.
    connect(m_view.get(), &QAbstractItemView::pressed, m_processor.get(), [&](const QModelIndex& index) {
        results << m_processor->processGroupNodeEvent(MouseEventProcessor::EventType(type), index);
    });
    const QModelIndex index = indexOf(path, column);
    MenuOperator hand{QString()};
    mouse(QTest::MousePress, Qt::MouseButton(button), index);
    mouse(QTest::MouseRelease, Qt::MouseButton(button), index);
    // Comparing the whole list also shows that the press was signalled exactly once.
    QCOMPARE(results, QList<bool>{consumed});
    QCOMPARE(hand.m_menus, consumed ? 1 : 0);
}

void tst_MouseEventProcessor::rowPathsThroughGroups_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QVariantList>("path");
    QTest::addColumn<QString>("found");   // empty: an invalid index

    const QStringList one{"Priority"};
    const QStringList two{"Priority", "Text"};
    // A group is found as a row like any other: {1} is the second group, priority 10.
    QTest::newRow("group") << one << QVariantList{1} << "10";
    QTest::newRow("alarm under a group") << one << QVariantList{0, 1} << "pump.a@120";
    QTest::newRow("beyond the group's alarms") << one << QVariantList{0, 3} << QString();
    QTest::newRow("below an alarm") << one << QVariantList{0, 1, 0} << QString();
    QTest::newRow("beyond the groups") << one << QVariantList{2} << QString();
    // The name of an inner group is its path of values, from the outer rule to the inner one.
    QTest::newRow("inner group") << two << QVariantList{0, 2} << "60/Pump low";
    QTest::newRow("alarm under two groups") << two << QVariantList{0, 2, 0} << "pump.b@110";
    QTest::newRow("negative under a group") << two << QVariantList{0, -1} << QString();
}

void tst_MouseEventProcessor::rowPathsThroughGroups()
{
    QFETCH(QStringList, rules);
    QFETCH(QVariantList, path);
    QFETCH(QString, found);

    group(rules, rules.size() == 1 ? OneLevel : TwoLevels);
    const QModelIndex index = m_processor->buildRowIndex(m_proxy.get(), path);
    QCOMPARE(rowName(index), found);
    if (index.isValid()) {
        // indexOf() walks the tree without the processor, so it serves as an independent check of
        // buildRowIndex().
        QCOMPARE(index, indexOf(path));
        QCOMPARE(m_processor->buildRowValue(index), path);
    }
    // Every row of the tree, group or alarm, comes back from its path.
    for (const QModelIndex& row : treeIndexes())
        QCOMPARE(m_processor->buildRowIndex(m_proxy.get(), m_processor->buildRowValue(row)), row);
}

void tst_MouseEventProcessor::filterCellMappings()
{
    CellProcessor processor(&m_log, &m_actions, nullptr);
    QVariantList args;
    // A filter cell has no row and no column, so the source mapping holds only type, button and
    // cursor position. The type is 1, a click.
    QVERIFY(processor.buildSourceArgForFilter(args, Qt::RightButton));
    const QPoint cursor = QCursor::pos();
    QCOMPARE(args, (QVariantList{QVariantMap{{"type", 1}, {"button", 2}, {"screenX", cursor.x()},
                                             {"screenY", cursor.y()}}}));

    // A cell without statistics: the five keys only.
    const WildcardConfig wildcards(&m_log);
    FilterStatisticsValueConsumer consumer(wildcards);
    const QVariantMap stats{{"error", "x"}};
    args.clear();
    // The mapping is appended to the arguments, so the list is cleared before each use.
    processor.addFilterDataToArg(args, "???", stats, consumer);
    QCOMPARE(args, (QVariantList{QVariantMap{{"text", "???"},
                                             {"statsMap", stats},
                                             {"filterDpName", QString()},
                                             {"filterName", QString()},
                                             {"matchesCurrentFilter", false}}}));

    // With a filter container the filter's figures follow.
    SourceAndFilter filter(new FilterRuleContainer(wildcards, QList<FilterRuleSet>(), false), "Pumps");
    filter.systems = QStringList{"Sys", "Sys2"};
    filter.dpNames = QStringList{"pump"};
    filter.useDpList = true;
    // The filter has to be set before the comparison. Comparing the consumer with the same filter
    // is what makes matchesCurrentFilter true below.
    consumer.setFilter("Pumps", filter);
    consumer.compareWithCurrentFilter(filter);
    args.clear();
    processor.addFilterDataToArg(args, "Pumps: 0", stats, consumer);
    // The five basic keys are followed by nine that describe the filter. The container was built
    // from an empty rule list, hence isEmpty true and filterCount 0. A filter set by name alone
    // has no data point, so filterDpName stays empty.
    const QVariantMap expected{{"text", "Pumps: 0"},
                               {"statsMap", stats},
                               {"filterDpName", QString()},
                               {"filterName", "Pumps"},
                               {"matchesCurrentFilter", true},
                               {"isWildCardEmbeddedFilter", filter.isWildcardEmbeddedFilter()},
                               {"isWildCardFilter", filter.isWildcardFilter()},
                               {"isEmpty", true},
                               {"filterCount", 0},
                               {"sourceMode", 1},
                               {"timeRange", filter.timeRange.getDescription()},
                               {"systems", QStringList{"Sys", "Sys2"}},
                               {"dpNames", QStringList{"pump"}},
                               {"usesDpList", true}};
    QCOMPARE(args, QVariantList{expected});
}

void tst_MouseEventProcessor::clickedCells_data()
{
    QTest::addColumn<QString>("filterDp");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("applied");
    QTest::newRow("left click") << "fHigh" << int(Qt::LeftButton) << false;
    QTest::newRow("right click on the applied filter") << "fHigh" << int(Qt::RightButton) << true;
    // The plant has no data point of this name, so the cell never gets statistics or a filter
    // container.
    QTest::newRow("middle click on a cell without filter") << "fMissing" << int(Qt::MiddleButton) << false;
}

void tst_MouseEventProcessor::clickedCells()
{
    QFETCH(QString, filterDp);
    QFETCH(int, button);
    QFETCH(bool, applied);
    FilterStatisticsWidget cell(&m_log);
    cell.setTextTemplate(QStringLiteral("%{name}: %{total}"));
    cell.setFilterDpName(filterDp);
    cell.setModel(m_proxy->getAlarmsModel());
    // The cell's filter and figures arrive through the event loop, and the filter must be there
    // before it is compared with itself below.
    QVERIFY(sim::waitForIdle());
    if (applied)
        cell.compareWithCurrentFilter(cell.getFilter());
    cell.resize(80, 30);
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell, 30000));

    // The screen builds the arguments when the cell reports the click.
    QVariantList args;
    // Counts successful builds, so a click that is reported twice or refused fails the test.
    int built = 0;
    connect(&cell, &FilterStatisticsWidget::mouseClicked, m_processor.get(),
            [&](FilterStatisticsWidget* source, int clicked) {
                built += m_processor->buildFilterViewArg(args, source, clicked) ? 1 : 0;
            });
    QTest::mouseClick(&cell, Qt::MouseButton(button), Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(built, 1);

    const QPoint cursor = QCursor::pos();
    const QVariantMap source{{"type", 1}, {"button", button}, {"screenX", cursor.x()}, {"screenY", cursor.y()}};
    QVariantMap filter;
    if (filterDp == QLatin1String("fHigh")) {
        // The text is the template filled in: name "High" and total 2 give "High: 2". The
        // statistics map lists each placeholder with its value, and the templates themselves.
        filter = QVariantMap{{"text", "High: 2"},
                             {"statsMap", QVariantMap{{"%{name}", "High"},
                                                      {"%{total}", 2},
                                                      {"itemTextFormat", "%{name}: %{total}"},
                                                      {"itemToolTipTextFormat", ""}}},
                             {"filterDpName", "fHigh"},
                             {"filterName", "High"},
                             {"matchesCurrentFilter", applied},
                             {"isWildCardEmbeddedFilter", false},
                             {"isWildCardFilter", false},
                             {"isEmpty", false},
                             {"filterCount", 1},
                             {"sourceMode", 1},
                             {"timeRange", "Last 1 hour"},
                             {"systems", QStringList()},
                             {"dpNames", QStringList()},
                             {"usesDpList", false}};
    } else {
        // Without statistics the filter has no container: the five keys only.
        filter = QVariantMap{
            {"text", ": "},
            {"statsMap", QVariantMap{{"error", "filter is not connected to configuration DP 'fMissing' (missing DP?)"}}},
            {"filterDpName", "fMissing"},
            {"filterName", QString()},
            {"matchesCurrentFilter", false}};
    }
    QCOMPARE(args.size(), 2);
    QCOMPARE(args.at(0).toMap(), source);
    QCOMPARE(args.at(1).toMap(), filter);

    // No cell: the source mapping alone.
    args.clear();
    // A missing cell is not an error: the call succeeds and no filter mapping is added.
    QVERIFY(m_processor->buildFilterViewArg(args, nullptr, button));
    QCOMPARE(args, QVariantList{source});
}

// The tests create widgets and so need a QApplication, which this main function sets up.
QTEST_MAIN(tst_MouseEventProcessor)
#include "tst_mouseeventprocessor.moc"
