#include "ActionAccessOwner.h"
#include "MouseEventProcessor.h"
#include "MouseProcessorConfiguration.h"

#include "EmptyPluginProject.h"
#include "FilterSetPlant.h"

#include "../core/LogCapture.h"

#include "AlarmInstance.h"
#include "AlarmsModelColumn.h"
#include "AlarmsProxyModel.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsValueConsumer.h"
#include "FilterStatisticsWidget.h"
#include "ProxyModelConfiguration.h"
#include "PropertyId.h"
#include "WildcardConfig.h"

#include <RecVar.h>
#include <Sim.h>

#include <QAbstractItemModelTester>
#include <QCursor>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace
{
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
    QSharedPointer<AlarmsModelColumn> definition(new AlarmsModelColumn(log, false));
    definition->m_id = id;
    definition->m_title = id;
    definition->m_source = source;
    definition->m_visibility = Constants::VisibleAlways;
    return definition;
}

QDateTime at(int second)
{
    return QDateTime::fromSecsSinceEpoch(second);
}

QVariantMap waiting(const QString& text)
{
    return QVariantMap{{"_direction", true}, {"_ackable", true}, {"_ack_type", 2}, {"_text", text}, {"_prior", 60}};
}
} // namespace

// Mouse events on a real tree view over an alarm proxy, turned into argument lists for
// the host or a CTRL function; row paths; the mappings of a filter statistics cell and
// the arguments of clicks on real cells over the same alarms.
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
    void filterCellMappings();
    void clickedCells_data();
    void clickedCells();

private:
    // The index of the row whose alarm has the text, in the column.
    QModelIndex rowOf(const QString& text, int column) const
    {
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
        const QPoint position = m_view->viewport()->mapTo(top, m_view->visualRect(index).center());
        QTest::mouseEvent(action, top->windowHandle(), button, Qt::NoModifier, position);
    }
    void configure(bool processByEwo, const QString& lib, const QString& func)
    {
        MouseProcessorConfiguration config(&m_log);
        QVERIFY(config.parse(QStringList(),
                             QJsonObject{{"processByEwo", processByEwo}, {"ctrlLib", lib}, {"ctrlFunc", func}}));
        m_processor->setConfig(config);
    }

    LogCapture m_log;
    EmptyPluginProject m_project;
    ActionAccessOwner m_actions;
    std::unique_ptr<AlarmsProxyModel> m_proxy;
    std::unique_ptr<QTreeView> m_view;
    std::unique_ptr<MouseEventProcessor> m_processor;
};

void tst_MouseEventProcessor::initTestCase()
{
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    QCursor::setPos(321, 123);
}

void tst_MouseEventProcessor::init()
{
    QVERIFY(FilterSetPlant::build());
    QVERIFY(m_project.install());
    sim::addCtrlFunction(Lib, Func, [](const RecVar&) { return nullptr; });
    // pump.a came and went; pump.b came and has no partner.
    QVERIFY(sim::setAlerts({{"pump.a", at(100), 0, waiting("Pump high")}, {"pump.b", at(110), 0, waiting("Pump low")}}));
    QVERIFY(sim::alertWent("pump.a", at(100), 0, at(120), 0, QVariantMap{{"_text", "Pump normal"}}));

    ProxyModelConfiguration configuration(&m_log);
    configuration.m_columns = {column(&m_log, PropertyId::Priority, Constants::This),
                               column(&m_log, PropertyId::Text, Constants::This),
                               column(&m_log, PropertyId::Text, Constants::Partner)};
    m_proxy.reset(new AlarmsProxyModel(configuration, nullptr));
    new QAbstractItemModelTester(m_proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_proxy.get());
    QVERIFY(m_proxy->connectToSystem(QStringLiteral("Sys")));
    QVERIFY(sim::waitForIdle());
    QTRY_COMPARE(m_proxy->rowCount(), 3);

    m_view.reset(new QTreeView());
    m_view->setModel(m_proxy.get());
    m_view->resize(600, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

    m_processor.reset(new MouseEventProcessor(&m_log, &m_actions, nullptr));
    m_processor->connectToTable(m_view.get());
    m_log.clear();
}

void tst_MouseEventProcessor::cleanup()
{
    m_processor.reset();
    m_view.reset();
    m_proxy.reset();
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

    QTest::newRow("left click") << "Pump low" << 1 << QList<int>{QTest::MouseClick, Qt::LeftButton} << 1 << 1
                                << "Text" << 0;
    QTest::newRow("left press") << "Pump high" << 0 << QList<int>{QTest::MousePress, Qt::LeftButton} << 0 << 1
                                << "Priority" << 0;
    QTest::newRow("right press in the first column")
        << "Pump high" << 0 << QList<int>{QTest::MousePress, Qt::RightButton} << 0 << 2 << "Priority" << 0;
    QTest::newRow("middle press") << "Pump low" << 2 << QList<int>{QTest::MousePress, Qt::MiddleButton} << 0 << 4
                                  << "Text" << 1;
    QTest::newRow("left and right held")
        << "Pump low" << 1 << QList<int>{QTest::MousePress, Qt::LeftButton, QTest::MousePress, Qt::RightButton} << 0
        << 3 << "Text" << 0;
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
    for (int i = 0; i + 1 < actions.size(); i += 2)
        mouse(QTest::MouseAction(actions.at(i)), Qt::MouseButton(actions.at(i + 1)), index);

    // The last event of the kind wanted is the one looked at (a click also presses).
    QVariantList args;
    for (const QList<QVariant>& event : qAsConst(events)) {
        const QVariantList list = event.at(0).toList();
        if (list.at(0).toMap().value("type").toInt() == type)
            args = list;
    }
    // Buttons still held are let go.
    for (int i = 0; i + 1 < actions.size(); i += 2) {
        if (actions.at(i) == QTest::MousePress)
            mouse(QTest::MouseRelease, Qt::MouseButton(actions.at(i + 1)), index);
    }
    QCOMPARE(args.size(), 3);
    const QPoint cursor = QCursor::pos();
    const QVariantMap expected{{"type", type},
                               {"button", button},
                               {"row", QVariantList{index.row()}},
                               {"columnSource", columnSource},
                               {"columnId", columnId},
                               {"screenX", cursor.x()},
                               {"screenY", cursor.y()}};
    QCOMPARE(args.at(0).toMap(), expected);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList());
}

void tst_MouseEventProcessor::alarmAndPartnerMappings()
{
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump low", 1));
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump high", 1));
    QCOMPARE(events.count(), 4);

    QStringList ids;
    for (const AlarmProp& property : m_proxy->getAlarmProperties())
        ids << property.m_id;
    std::sort(ids.begin(), ids.end());

    // Without partner in the model: every key, every value invalid.
    const QVariantList lonely = events.at(1).at(0).toList();
    const QVariantMap alarm = lonely.at(1).toMap();
    QCOMPARE(alarm.keys(), ids);
    QCOMPARE(alarm.value(PropertyId::Text), QVariant("Pump low"));
    QCOMPARE(alarm.value(PropertyId::AlarmTime), QVariant(at(110)));
    // No edit value: the value as shown.
    QCOMPARE(alarm.value(PropertyId::AlarmDetails), QVariant("..."));
    const QVariantMap partner = lonely.at(2).toMap();
    QCOMPARE(partner.keys(), ids);
    for (const QVariant& value : partner)
        QVERIFY(!value.isValid());

    const QVariantList paired = events.at(3).at(0).toList();
    QCOMPARE(paired.at(1).toMap().value(PropertyId::Text), QVariant("Pump high"));
    QCOMPARE(paired.at(2).toMap().value(PropertyId::Text), QVariant("Pump normal"));
    QCOMPARE(paired.at(2).toMap().value(PropertyId::AlarmTime), QVariant(at(120)));
}

void tst_MouseEventProcessor::alarmDataRole()
{
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);
    m_processor->setAlarmDataRole(Qt::DisplayRole);
    m_processor->setAlarmDataRole(Qt::ToolTipRole);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList{"unexpected data role 3 for MouseEventProcessor"});
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump low", 1));
    QCOMPARE(events.count(), 2);
    const QVariant time = events.at(1).at(0).toList().at(1).toMap().value(PropertyId::AlarmTime);
    QCOMPARE(time.userType(), int(QMetaType::QString));

    m_processor->setAlarmDataRole(Qt::EditRole);
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump low", 1));
    QCOMPARE(events.at(3).at(0).toList().at(1).toMap().value(PropertyId::AlarmTime), QVariant(at(110)));
}

void tst_MouseEventProcessor::eventsToTheCtrlFunction()
{
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);
    configure(false, Lib, Func);
    mouse(QTest::MouseClick, Qt::LeftButton, rowOf("Pump low", 1));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(events.count(), 0);
    const QList<sim::CtrlCall> calls = sim::ctrlCalls();
    QCOMPARE(calls.size(), 2);
    for (const sim::CtrlCall& call : calls) {
        QVERIFY(call.started);
        QCOMPARE(call.function, Func);
        QCOMPARE(static_cast<const RecVar*>(call.arguments.get())->getNumberOfItems(), 3u);
    }
    // The partner's values arrive as empty any-type values.
    const QString partner = sim::ctrlText(static_cast<const RecVar*>(calls.at(1).arguments.get())->getAt(2));
    QVERIFY(partner.startsWith(QLatin1String("{\"")));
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
    QCOMPARE(sim::ctrlCalls().size(), 2);
}

void tst_MouseEventProcessor::otherModelsAreNotReported()
{
    QStandardItemModel table(2, 2);
    QTreeView view;
    view.setModel(&table);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    m_processor->connectToTable(&view);
    QSignalSpy events(m_processor.get(), &MouseEventProcessor::tableMouseEvent);

    const auto click = [&view](QTest::MouseAction action, Qt::MouseButton button, const QModelIndex& index) {
        QTest::mouseEvent(action, view.windowHandle(), button, Qt::NoModifier,
                          view.viewport()->mapTo(&view, view.visualRect(index).center()));
    };
    click(QTest::MousePress, Qt::LeftButton, table.index(0, 1));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList{"Table model is not AlarmsProxyModel"});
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
    QCOMPARE(index.data().toString(), found);
    if (index.isValid())
        QCOMPARE(m_processor->buildRowValue(index), path);
    QVERIFY(!m_processor->buildRowIndex(nullptr, path).isValid());
    QCOMPARE(m_processor->buildRowValue(QModelIndex()), QVariantList{-1});
}

void tst_MouseEventProcessor::filterCellMappings()
{
    CellProcessor processor(&m_log, &m_actions, nullptr);
    QVariantList args;
    QVERIFY(processor.buildSourceArgForFilter(args, Qt::RightButton));
    const QPoint cursor = QCursor::pos();
    QCOMPARE(args, (QVariantList{QVariantMap{{"type", 1}, {"button", 2}, {"screenX", cursor.x()},
                                             {"screenY", cursor.y()}}}));

    // A cell without statistics: the five keys only.
    const WildcardConfig wildcards(&m_log);
    FilterStatisticsValueConsumer consumer(wildcards);
    const QVariantMap stats{{"error", "x"}};
    args.clear();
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
    consumer.setFilter("Pumps", filter);
    consumer.compareWithCurrentFilter(filter);
    args.clear();
    processor.addFilterDataToArg(args, "Pumps: 0", stats, consumer);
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
    QVERIFY(sim::waitForIdle());
    if (applied)
        cell.compareWithCurrentFilter(cell.getFilter());
    cell.resize(80, 30);
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));

    // The screen builds the arguments when the cell reports the click.
    QVariantList args;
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
    QVERIFY(m_processor->buildFilterViewArg(args, nullptr, button));
    QCOMPARE(args, QVariantList{source});
}

QTEST_MAIN(tst_MouseEventProcessor)
#include "tst_mouseeventprocessor.moc"
