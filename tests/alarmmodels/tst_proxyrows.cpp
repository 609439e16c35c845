/*
 * Checks how AlarmsProxyModel turns view rows into the QVariantMaps handed to scripts, and how
 * ModelRowSelection narrows them. Tests that need a model get one from view(), connected to the
 * system "Sys", feed it alarms built from AlarmSpec, and compare the returned maps as short
 * strings made by describe(). The Text property of each alarm carries its name, such as
 * "pump.a@100", so a map can be traced back to its alarm. The log capture is shared by the tests
 * and emptied before each one. The comparison that orders acknowledgement requests is tested
 * directly on small hand-made maps.
 */
#include "EmptyPluginProject.h"
#include "GroupingTestSupport.h"
#include "ModelCheck.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "TestPlant.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "ModelRowSelection.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ProxyTestSupport;

// The rows a script gets: selections of view rows, the data of all, selected or
// visible rows, and the alarms of a request for acknowledgement in their order.
class ProxyRowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the tests and init() before every test function,
    // and again for every data row of a data-driven one.
    void initTestCase();
    void init();

    void selectionOfIndexes();
    void rowsData();
    void acknowledgementRules();
    // A slot ending in _data fills the table for the slot of the same name without the suffix; Qt
    // Test pairs them by name, so rename both together.
    void pairRowHandsOutBothHalves_data();
    void pairRowHandsOutBothHalves();
    void acknowledgementOrder_data();
    void acknowledgementOrder();
    void acknowledgementOrderIsStrictWeak();
    void texts();

private:
    // The caller owns the model. It keeps a pointer to m_log, so it has to be destroyed before the
    // fixture is.
    std::unique_ptr<AlarmsProxyModel> view()
    {
        std::unique_ptr<AlarmsProxyModel> result(new AlarmsProxyModel(standardConfiguration(&m_log), nullptr));
        // Attached before connecting, so that the tester also watches the changes the connection
        // causes. The model is its parent and deletes it.
        new QAbstractItemModelTester(result.get(), ModelCheck::reporting(),
                                     result.get());
        result->connectToSystem(QStringLiteral("Sys"));
        sim::waitForIdle();
        return result;
    }
    // The name is taken from an alarm made from the same spec and stored as Text, which lets
    // describe() and the name lists identify alarms from map data alone.
    QSharedPointer<AlarmInstance> alarm(const AlarmSpec& spec)
    {
        return ProxyTestSupport::alarm(&m_log, spec, {{PropertyId::Text, ModelTestAlarms::name(ModelTestAlarms::make(&m_log, spec))}});
    }
    // "<name> this:<ThisToAck> nopartner:<NoPartnerData> row:<path>" of collected maps.
    static QStringList describe(const QList<QVariant>& maps)
    {
        // A key missing from a map reads as false here, so "this:false" can mean either a false
        // flag or no flag at all. Nested rows are joined from the top down, for example "0/2" for
        // row 2 below row 0.
        QStringList result;
        for (const QVariant& entry : maps) {
            const QVariantMap map = entry.toMap();
            QStringList path;
            for (const QVariant& row : map.value(QStringLiteral("row")).toList())
                path << row.toString();
            result << QStringLiteral("%1 this:%2 nopartner:%3 row:%4")
                          .arg(map.value(PropertyId::Text).toString())
                          .arg(map.value(PropertyId::ThisToAck).toBool() ? "true" : "false")
                          .arg(map.value(PropertyId::NoPartnerData).toBool() ? "true" : "false")
                          .arg(path.join(QLatin1Char('/')));
        }
        return result;
    }
    // Just the two values the ordering tests vary: the time and the index that decides between
    // equal times.
    static QVariant ackMap(const QDateTime& time, int index)
    {
        return QVariantMap{{PropertyId::AlarmTime, time}, {PropertyId::Index, index}};
    }

    LogCapture m_log;
    EmptyPluginProject m_project;
};

void ProxyRowsTest::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, since they all depend on this setup.
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void ProxyRowsTest::init()
{
    // rowsData() compares the complete list of matching messages, so leftovers from an earlier
    // test would make it fail.
    m_log.clear();
}

void ProxyRowsTest::selectionOfIndexes()
{
    QStandardItemModel tree;
    for (const char* text : {"A", "B", "C"})
        tree.appendRow(new QStandardItem(QString::fromLatin1(text)));
    for (const char* text : {"b0", "b1", "b2"})
        tree.item(1)->appendRow(new QStandardItem(QString::fromLatin1(text)));
    const QModelIndex b = tree.index(1, 0);
    const QModelIndex b2 = tree.index(2, 0, b);

    // Empty: every row at every depth.
    ModelRowSelection all;
    // A selection without children returns itself for whichever row is asked; 7 is arbitrary. That
    // lets a caller descend to any depth without the levels having to exist.
    QCOMPARE(all.getChildRowSelection(7), &all);

    // No index: nothing.
    ModelRowSelection selection;
    selection.init({});
    // The key -1 matches no real row. It keeps the child map from being empty, which would mean
    // "everything" instead of "nothing".
    QCOMPARE(selection.m_children.keys(), QList<int>{-1});
    QVERIFY(!selection.getChildRowSelection(0));

    // A row selected with one of its children keeps only that child, whatever the order.
    for (const QList<QModelIndex>& indexes : {QList<QModelIndex>{b2, b}, QList<QModelIndex>{b, b2}}) {
        // The object is reused on purpose: init() has to drop what it held before, here the key -1
        // and then the result of the first order.
        selection.init(indexes);
        QCOMPARE(selection.m_children.keys(), QList<int>{1});
        const ModelRowSelection* below = selection.getChildRowSelection(1);
        QVERIFY(below);
        QVERIFY(!below->getChildRowSelection(0));
        QVERIFY(below->getChildRowSelection(2));
        // The selected leaf b2 has no children of its own, so it covers everything beneath it and
        // answers with itself.
        QCOMPARE(below->getChildRowSelection(2)->getChildRowSelection(5), below->getChildRowSelection(2));
        QVERIFY(!selection.getChildRowSelection(0));
    }

    // Only rows count.
    selection.init({tree.index(0, 0), tree.index(2, 0), tree.index(0, 0)});
    // Row 0 was passed twice and yields one key.
    QCOMPARE(selection.m_children.keys(), (QList<int>{0, 2}));
}

void ProxyRowsTest::rowsData()
{
    const auto proxy = view();
    feed(*proxy, {alarm(AlarmSpec().at(100).prio(2)), alarm(AlarmSpec().of("pump.b").at(110).prio(4))});
    // With false as the last argument the higher priority comes first: pump.b with 4 is row 0 and
    // pump.a with 2 is row 1, the reverse of their time order.
    proxy->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Prio"), false)});
    QCOMPARE(proxy->getAlarmMap().size(), 2);

    // Every property of the live model, by view rows.
    const QList<QVariant> shown = proxy->getAllRowsData(Qt::DisplayRole, nullptr);
    QCOMPARE(describe(shown), (QStringList{"pump.b@110 this:false nopartner:false row:0",
                                           "pump.a@100 this:false nopartner:false row:1"}));
    const QVariantMap display = shown.at(0).toMap();
    int current = 0;
    for (const AlarmProp& property : proxy->getAlarmProperties())
        current += property.m_isOld ? 0 : 1;
    // One entry for each property not marked old, plus the "row" entry that holds the view path.
    QCOMPARE(display.size(), current + 1);
    // The acknowledgement flags belong to acknowledgement requests only; the "this:false" above
    // comes from the missing key.
    QVERIFY(!display.contains(PropertyId::ThisToAck));
    QCOMPARE(display.value(PropertyId::AlarmTime), ModelTestAlarms::ident("pump.b", 110).getTime(Qt::DisplayRole));

    // Raw values; a property without one gives its display value.
    const QVariantMap raw = proxy->getAllRowsData(Qt::EditRole, nullptr).at(0).toMap();
    QCOMPARE(raw.value(PropertyId::AlarmTime), ModelTestAlarms::ident("pump.b", 110).getTime(Qt::EditRole));
    QCOMPARE(raw.value(PropertyId::Priority), QVariant(4));

    // Selected rows only; an empty selection gives nothing.
    ModelRowSelection selection;
    // Column 2 is used to show that any cell selects its whole row.
    selection.init({proxy->index(1, 2)});
    QCOMPARE(describe(proxy->getAllRowsData(Qt::DisplayRole, &selection)),
             QStringList{"pump.a@100 this:false nopartner:false row:1"});
    selection.init({});
    // A null selection pointer means all rows, while a selection initialised with no indexes means
    // none. Callers must keep the two apart.
    QVERIFY(proxy->getAllRowsData(Qt::DisplayRole, &selection).isEmpty());
    QVERIFY(proxy->getForAcknowledgement(AlarmsProxyModel::Selected, &selection).isEmpty());

    QVERIFY(proxy->getAllRowsData(Qt::DecorationRole, nullptr).isEmpty());
    // The role value 1 in the text is Qt::DecorationRole. Comparing the whole filtered list also
    // proves that the calls before it, including those with an empty selection, logged no such
    // message.
    QCOMPARE(m_log.messages().filter(QStringLiteral("2|")),
             QStringList{"2|unexpected role value 1 for request of all rows data"});
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxyRowsTest::acknowledgementRules()
{
    const auto proxy = view();
    // Both pump.b alarms get ackType 1, which keeps them out of the ordinary requests below. The
    // went alarm names a partner at 190 that is not fed, so its came half is unknown.
    AlarmSpec notSuitable = AlarmSpec().of("pump.b").at(90);
    notSuitable.ackType = 1;
    AlarmSpec wentAlone = AlarmSpec().of("pump.b").at(200).went().partner(190);
    wentAlone.ackType = 1;
    feed(*proxy, {alarm(AlarmSpec().at(100).partner(120)), alarm(AlarmSpec().at(120).went().partner(100)),
                  alarm(AlarmSpec().at(130)), alarm(wentAlone), alarm(notSuitable)});
    proxy->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Time"), false)});
    // The view shows the newest alarm first, so the oldest-first order of the requests cannot
    // simply be the view order.
    QCOMPARE(rows(*proxy), (QStringList{"pump.b@200", "pump.a@130", "pump.a@120", "pump.a@100", "pump.b@90"}));

    // All rows: the suitable alarms, oldest first.
    QCOMPARE(describe(proxy->getForAcknowledgement(AlarmsProxyModel::All, nullptr)),
             (QStringList{"pump.a@100 this:true nopartner:false row:3", "pump.a@120 this:true nopartner:false row:2",
                          "pump.a@130 this:true nopartner:false row:1"}));
    ModelRowSelection selection;
    // View row 1 is pump.a@130 and row 4 is pump.b@90. Only the first comes back, because being
    // selected does not make an alarm suitable.
    selection.init({proxy->index(1, 0), proxy->index(4, 1)});
    QCOMPARE(describe(proxy->getForAcknowledgement(AlarmsProxyModel::Selected, &selection)),
             QStringList{"pump.a@130 this:true nopartner:false row:1"});

    // Gone alarms: each pair once, the lone came alarm left out, a went alarm without
    // its came half with the flags that say so.
    const QStringList gone{"pump.a@100 this:true nopartner:false row:2", "pump.a@120 this:true nopartner:false row:2",
                           "pump.b@200 this:false nopartner:true row:0"};
    // Here pump.a@100 carries row 2, the row of its went half, although it has its own row 3 and
    // reports that in the request for all rows.
    QCOMPARE(describe(proxy->getForAcknowledgement(AlarmsProxyModel::AllGone, nullptr)), gone);

    // In pair mode the hidden came half still comes as its went row's partner.
    proxy->setSingleRowPerPair(true);
    // Hiding pump.a@100 leaves 200, 130, 120 and 90. The went row stays at row 2, which is why the
    // same expected list still holds.
    QCOMPARE(proxy->rowCount(), 4);
    QCOMPARE(describe(proxy->getForAcknowledgement(AlarmsProxyModel::AllGone, nullptr)), gone);
    const QVariantMap came = proxy->getForAcknowledgement(AlarmsProxyModel::AllGone, nullptr).at(0).toMap();
    QCOMPARE(came.value(PropertyId::Direction), QVariant(true));
    // The map of the hidden half has its own data, with the raw time 100 and not the 120 of the
    // row that stands for it.
    QCOMPARE(came.value(PropertyId::AlarmTime), ModelTestAlarms::ident("pump.a", 100).getTime(Qt::EditRole));
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxyRowsTest::pairRowHandsOutBothHalves_data()
{
    QTest::addColumn<int>("selectionForAck");
    QTest::addColumn<bool>("pairMode");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("cameAcknowledged");
    QTest::addColumn<QStringList>("expected");
    // Held as int because Qt Test requires the streamed type to match the column type exactly; the
    // test casts it back to the enum.
    const int all = AlarmsProxyModel::All;
    const int selected = AlarmsProxyModel::Selected;
    const QStringList pair{"pump.a@100", "pump.a@120"};
    QTest::newRow("all, one row per pair") << all << true << false << false << (pair + QStringList{"pump.b@130"});
    QTest::newRow("all, grouped, one row per pair") << all << true << true << false << (pair + QStringList{"pump.b@130"});
    QTest::newRow("the pair row selected") << selected << true << false << false << pair;
    QTest::newRow("the pair row selected, grouped") << selected << true << true << false << pair;
    // Outside pair mode each half has its own row.
    QTest::newRow("the went row selected, both rows shown") << selected << false << false << false
                                                            << QStringList{"pump.a@120"};
    // Only what needs acknowledgement goes.
    QTest::newRow("the pair row selected, came half acknowledged") << selected << true << false << true
                                                                   << QStringList{"pump.a@120"};
}

void ProxyRowsTest::pairRowHandsOutBothHalves()
{
    QFETCH(int, selectionForAck);
    QFETCH(bool, pairMode);
    QFETCH(bool, grouped);
    QFETCH(bool, cameAcknowledged);
    QFETCH(QStringList, expected);
    const auto proxy = view();
    QString error;
    QVERIFY(proxy->applyUserSettings(
        GroupingTestSupport::groupedSettings(&m_log, grouped ? QStringList{"Priority"} : QStringList(), pairMode),
        error));
    AlarmSpec came = AlarmSpec().at(100).partner(120);
    if (cameAcknowledged)
        came.acknowledged();
    feed(*proxy, {alarm(came), alarm(AlarmSpec().at(120).went().partner(100)), alarm(AlarmSpec().of("pump.b").at(130))});

    // The went row, wherever the view shows it.
    QModelIndex wentRow;
    // A std::function, since the lambda has to call itself to go down into groups.
    const std::function<void(const QModelIndex&)> find = [&](const QModelIndex& parent) {
        for (int row = 0; row < proxy->rowCount(parent); ++row) {
            const QModelIndex index = proxy->index(row, 0, parent);
            const QSharedPointer<AlarmInstance> shown = proxy->getAlarmAtRow(index);
            // Rows without an alarm are group rows, so the search continues among their children.
            if (!shown)
                find(index);
            else if (ModelTestAlarms::name(shown) == QLatin1String("pump.a@120"))
                wentRow = index;
        }
    };
    find(QModelIndex());
    QVERIFY(wentRow.isValid());
    ModelRowSelection selection;
    selection.init({wentRow});
    const QList<QVariant> maps = proxy->getForAcknowledgement(
        AlarmsProxyModel::SelectionForAck(selectionForAck), selectionForAck == AlarmsProxyModel::All ? nullptr : &selection);
    QStringList names;
    QMap<QString, QVariant> paths;
    for (const QVariant& entry : maps) {
        const QVariantMap map = entry.toMap();
        QVERIFY(map.value(PropertyId::ThisToAck).toBool());
        QVERIFY(!map.value(PropertyId::NoPartnerData).toBool());
        names << map.value(PropertyId::Text).toString();
        paths.insert(names.last(), map.value(QStringLiteral("row")));
    }
    // Order matters as well: the came half at 100 precedes the went half at 120, even though one
    // view row supplies both.
    QCOMPARE(names, expected);
    // The came half comes with the row that stands for it.
    if (expected.contains(QStringLiteral("pump.a@100")))
        QCOMPARE(paths.value(QStringLiteral("pump.a@100")), paths.value(QStringLiteral("pump.a@120")));
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxyRowsTest::acknowledgementOrder_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("aFirst");
    const QDateTime early = QDateTime::fromSecsSinceEpoch(100);
    const QDateTime late = QDateTime::fromSecsSinceEpoch(200);
    QTest::newRow("earlier time") << ackMap(early, 5) << ackMap(late, 1) << true;
    QTest::newRow("later time") << ackMap(late, 1) << ackMap(early, 5) << false;
    QTest::newRow("same time, smaller index") << ackMap(early, 1) << ackMap(early, 2) << true;
    QTest::newRow("same time and index") << ackMap(early, 1) << ackMap(early, 1) << false;
    QTest::newRow("both without time, by index") << ackMap(QDateTime(), 1) << ackMap(QDateTime(), 2) << true;
    // The larger index 9 does not matter here: the index counts only when the times are equal or
    // both missing.
    QTest::newRow("without time before a time") << ackMap(QDateTime(), 9) << ackMap(early, 1) << true;
    QTest::newRow("a time after none") << ackMap(early, 1) << ackMap(QDateTime(), 9) << false;
}

void ProxyRowsTest::acknowledgementOrder()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, aFirst);
    QCOMPARE(AlarmsProxyModel::compareAlarmsForAck(a, b), aFirst);
}

void ProxyRowsTest::acknowledgementOrderIsStrictWeak()
{
    // Maps with and without times: the order must be transitive, or the sort of an
    // acknowledgement request goes astray.
    QList<QVariant> maps;
    // Gives four maps without a time and eight with times of 0, 100, 200 or 300 seconds, each time
    // used twice with different indexes. For i = 1 and i = 5 that is 100 s with index 5 and 4. The
    // time of 0 seconds is valid and must stay distinct from no time.
    for (int i = 0; i < 12; ++i)
        maps << ackMap(i % 3 == 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(100 * (i % 4)), (i * 5) % 7);
    const auto first = &AlarmsProxyModel::compareAlarmsForAck;
    for (const QVariant& a : maps) {
        QVERIFY(!first(a, a));
        for (const QVariant& b : maps) {
            QVERIFY(!(first(a, b) && first(b, a)));
            for (const QVariant& c : maps) {
                if (first(a, b) && first(b, c))
                    QVERIFY(first(a, c));
                // Equivalence has to be transitive too: if neither a and b nor b and c can be
                // ordered, a and c must not be either.
                if (!first(a, b) && !first(b, a) && !first(b, c) && !first(c, b))
                    QVERIFY(!first(a, c) && !first(c, a));
            }
        }
    }
}

void ProxyRowsTest::texts()
{
    const auto proxy = view();
    feed(*proxy, {alarm(AlarmSpec().at(100)), alarm(AlarmSpec().at(110))});
    // Each number is followed by a space, the last one included.
    QCOMPARE(proxy->indicesToString({0, 3}), QStringLiteral("0 3 "));
    QCOMPARE(AlarmsProxyModel::modelIndexToString(QModelIndex()), QStringLiteral("[invalid]"));
    const QModelIndex index = proxy->index(1, 2);
    // The internal id is printed in hexadecimal without a prefix, and the parent is written in the
    // same format, here the invalid root.
    QCOMPARE(AlarmsProxyModel::modelIndexToString(index),
             QStringLiteral("[ r: 1, c: 2, int: %1 (parent [invalid])]").arg(QString::number(index.internalId(), 16)));
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

// Supplies main(). Since the Q_OBJECT class is defined in a .cpp file, its moc output has to be
// included after the class.
QTEST_MAIN(ProxyRowsTest)
#include "tst_proxyrows.moc"
