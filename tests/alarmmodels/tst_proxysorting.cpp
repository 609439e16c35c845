/*
 * Checks in which order an AlarmsProxyModel shows its rows when it sorts by one or more columns. A
 * test gets a proxy connected to the simulated system Sys, usually from view(), feeds it alarms,
 * sets a sort with setSort() or modifySort() and compares the rows shown, the sort kept and the
 * messages logged. One log capture serves all tests and is cleared before each. Each test has to
 * disconnect its proxy before it ends, because cleanup() accepts no remaining connection.
 */
#include "EmptyPluginProject.h"
#include "ModelCheck.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "TestPlant.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "PropertyId.h"
#include "Sim.h"
#include "Utility.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using namespace ProxyTestSupport;

// Sorting by several columns, each with its own direction, as user settings and
// header clicks ask for it.
class ProxySortingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here: initTestCase() once, init() and
    // cleanup() around each test function and each data row.
    void initTestCase();
    void init();
    void cleanup();

    void severalColumnsBothWays_data();
    void severalColumnsBothWays();
    void headerClicks();
    void unknownTitlesAreLeftOut();
    void changedAndNewRowsKeepTheOrder();
    void rowsWithoutAlarm();
    void mixedColumnSortsConsistently();
    void removedElementSortsByWhatItsCellShows();
    void tenThousandRows();

private:
    // A view of Prio, Time, Text and Value on the live model, with Sys connected.
    std::unique_ptr<AlarmsProxyModel> view(bool tester = true)
    {
        // The order of these columns fixes the section numbers used below: 0 Prio, 1 Time, 2 Text,
        // 3 Value. The last argument of each is the title by which a sort names the column.
        std::unique_ptr<AlarmsProxyModel> result(new AlarmsProxyModel(
            configuration(&m_log, {column(&m_log, "Priority", "Prio"), column(&m_log, "AlarmTime", "Time"),
                                   column(&m_log, "Text", "Text"), column(&m_log, "Value", "Value")}),
            nullptr));
        // The tester is a child of the proxy and is deleted with it. It checks the model on its
        // signals, work that tenThousandRows() leaves out of its timings.
        if (tester)
            new QAbstractItemModelTester(result.get(), ModelCheck::reporting(),
                                         result.get());
        result->connectToSystem(QStringLiteral("Sys"));
        sim::waitForIdle();
        return result;
    }
    // One alarm per batch, so that the model rows follow the list.
    void feedInOrder(AlarmsProxyModel& proxy, const QList<QSharedPointer<AlarmInstance>>& alarms)
    {
        for (const QSharedPointer<AlarmInstance>& alarm : alarms)
            feed(proxy, {alarm});
    }
    // Gives just a title and a direction. setSort() finds the column by its title and drops the
    // entry if there is none.
    QSharedPointer<SortingColumn> by(const QString& title, bool ascending)
    {
        return QSharedPointer<SortingColumn>::create(&m_log, title, ascending);
    }
    // The sort given as "<title>+" or "<title>-" entries.
    QList<QSharedPointer<SortingColumn>> sorting(const QStringList& entries)
    {
        // "Prio-" becomes the title "Prio", descending. An entry needs its sign: the last
        // character is always cut off, and anything but '+' there means descending.
        QList<QSharedPointer<SortingColumn>> result;
        for (const QString& entry : entries)
            result << by(entry.chopped(1), entry.endsWith('+'));
        return result;
    }
    // The reverse of sorting(): writes the proxy's sort in the same notation, the column that
    // sorts first in front.
    static QStringList sortTexts(const AlarmsProxyModel& proxy)
    {
        QStringList texts;
        for (const QSharedPointer<SortingColumn>& column : proxy.getSort())
            texts << column->m_title + (column->m_ascending ? '+' : '-');
        return texts;
    }
    // This member hides the function of the same name in ProxyTestSupport, so the call inside has
    // to be qualified.
    QSharedPointer<AlarmInstance> alarm(const AlarmSpec& spec, const QVariantMap& values = QVariantMap())
    {
        return ProxyTestSupport::alarm(&m_log, spec, values);
    }

    // Handed out by pointer to configurations, columns and alarms, so it has to outlive them; as a
    // member it outlasts everything local to a test.
    LogCapture m_log;
    EmptyPluginProject m_project;
};

void ProxySortingTest::initTestCase()
{
    // Without TZ the C library looks at the zone file on every local time conversion,
    // which would dominate the timings below.
    qputenv("TZ", ":/etc/localtime");
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    // Tests compare whole messages, such as "2|column not found for sort: 'Nope'", so no function
    // name may be added to them.
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void ProxySortingTest::init()
{
    m_log.clear();
}

void ProxySortingTest::cleanup()
{
    QCOMPARE(sim::queryConnectionCount(), 0);
}

void ProxySortingTest::severalColumnsBothWays_data()
{
    QTest::addColumn<QStringList>("sort");
    QTest::addColumn<QStringList>("expected");
    // Model rows: a@100 prio 2, b@110 prio 5, a@120 prio 2, b@130 prio 5, a@140 prio 1, b@150 prio 2;
    // the texts repeat every two rows.
    QTest::newRow("source order") << QStringList()
                                  << QStringList{"a@100", "b@110", "a@120", "b@130", "a@140", "b@150"};
    // Priority 5 comes first (110, 130), then priority 2 (100, 120, 150), then priority 1 (140).
    QTest::newRow("priority descending, time ascending")
        << QStringList{"Prio-", "Time+"} << QStringList{"b@110", "b@130", "a@100", "a@120", "b@150", "a@140"};
    // The same result as with "Time+", since the source order is the time order here. Descending
    // must not turn equal rows around: 110 stays before 130.
    QTest::newRow("priority descending keeps equal rows in source order")
        << QStringList{"Prio-"} << QStringList{"b@110", "b@130", "a@100", "a@120", "b@150", "a@140"};
    QTest::newRow("priority ascending keeps equal rows in source order")
        << QStringList{"Prio+"} << QStringList{"a@140", "a@100", "a@120", "b@150", "b@110", "b@130"};
    // Only here does the second column work against the source order: the rows of priority 2 come
    // as 150, 120, 100.
    QTest::newRow("priority ascending, time descending")
        << QStringList{"Prio+", "Time-"} << QStringList{"a@140", "b@150", "a@120", "a@100", "b@130", "b@110"};
    // Text x holds 100 and 110, y holds 120 and 130, z holds 140 and 150; within each pair the
    // higher priority leads.
    QTest::newRow("text, then priority descending")
        << QStringList{"Text+", "Prio-"} << QStringList{"b@110", "a@100", "b@130", "a@120", "b@150", "a@140"};
}

void ProxySortingTest::severalColumnsBothWays()
{
    QFETCH(QStringList, sort);
    QFETCH(QStringList, expected);
    const auto proxy = view();
    const QList<int> priorities{2, 5, 2, 5, 1, 2};
    const QStringList texts{"x", "x", "y", "y", "z", "z"};
    QList<QSharedPointer<AlarmInstance>> alarms;
    // For example, i = 3 gives pump.b at 130 with priority 5 and text y.
    for (int i = 0; i < priorities.size(); ++i)
        alarms << alarm(AlarmSpec().of(i % 2 ? "pump.b" : "pump.a").at(100 + 10 * i).prio(priorities.at(i)),
                        {{PropertyId::Text, texts.at(i)}});
    feedInOrder(*proxy, alarms);
    proxy->setSort(sorting(sort));
    QStringList shown = rows(*proxy);
    shown.replaceInStrings("pump.", "");
    QCOMPARE(shown, expected);
    QCOMPARE(sortTexts(*proxy), sort);
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxySortingTest::headerClicks()
{
    const auto proxy = view();
    QCOMPARE(proxy->sortColumn(), -1);
    // Every request makes the base proxy sort again, with the next column, ascending.
    proxy->modifySort(0, false);
    QCOMPARE(sortTexts(*proxy), QStringList{"Prio+"});
    QCOMPARE(proxy->sortColumn(), 0);
    QCOMPARE(proxy->sortOrder(), Qt::AscendingOrder);
    // With true the other sort columns stay: a new column goes to the end of the sort, a column
    // already in it is inverted in its place.
    proxy->modifySort(1, true);
    QCOMPARE(sortTexts(*proxy), (QStringList{"Prio+", "Time+"}));
    QCOMPARE(proxy->sortColumn(), 1);
    proxy->modifySort(0, true);
    QCOMPARE(sortTexts(*proxy), (QStringList{"Prio-", "Time+"}));
    // The arrow shows the direction, down for descending. The column that sorts first has no
    // number; the second carries [2].
    QCOMPARE(proxy->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("\u2193 Prio"));
    QCOMPARE(proxy->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("\u2191[2] Time"));
    proxy->modifySort(3, true);
    QCOMPARE(proxy->sortColumn(), 3);
    proxy->modifySort(2, true);
    // The fifth request: the base column went 0, 1, 2, 3 and wraps to 0, although section 2 was
    // clicked. A changed column matters because QSortFilterProxyModel may skip a sort whose column
    // and order are unchanged. The real sort is in getSort().
    QCOMPARE(proxy->sortColumn(), 0);
    QCOMPARE(sortTexts(*proxy), (QStringList{"Prio-", "Time+", "Value+", "Text+"}));

    // A plain click on a sorted column inverts it and drops the others.
    proxy->modifySort(1, false);
    QCOMPARE(sortTexts(*proxy), QStringList{"Time-"});
    // A plain click on an unsorted column sorts by it alone.
    proxy->modifySort(2, false);
    QCOMPARE(sortTexts(*proxy), QStringList{"Text+"});
    // Sections that are no proxy column change nothing.
    proxy->modifySort(4, false);
    proxy->modifySort(-1, true);
    QCOMPARE(sortTexts(*proxy), QStringList{"Text+"});
    QVERIFY(m_log.messages().contains(QStringLiteral("0|modifySort(2, 0)")));

    // The entries are the proxy's own, shared with the caller.
    QCOMPARE(proxy->getSort().first()->m_modelColumn, proxy->getColumnsDefinition(false).at(2));
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxySortingTest::unknownTitlesAreLeftOut()
{
    const auto proxy = view();
    feedInOrder(*proxy, {alarm(AlarmSpec().at(100).prio(1)), alarm(AlarmSpec().at(110).prio(3))});
    proxy->setSort(sorting({"Nope-", "Prio-"}));
    QCOMPARE(m_log.messages().filter(QStringLiteral("2|")), QStringList{"2|column not found for sort: 'Nope'"});
    // The unknown title stood first; without it, Prio becomes the first sort column.
    QCOMPARE(sortTexts(*proxy), QStringList{"Prio-"});
    QCOMPARE(rows(*proxy), (QStringList{"pump.a@110", "pump.a@100"}));
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxySortingTest::changedAndNewRowsKeepTheOrder()
{
    const auto proxy = view();
    // The sort is set while the proxy is still empty, so each alarm has to be put in its place as
    // it arrives.
    proxy->setSort(sorting({"Prio-"}));
    feedInOrder(*proxy, {alarm(AlarmSpec().at(100).prio(1)), alarm(AlarmSpec().at(110).prio(3)),
                         alarm(AlarmSpec().at(120).prio(2))});
    QCOMPARE(rows(*proxy), (QStringList{"pump.a@110", "pump.a@120", "pump.a@100"}));
    // The alarm of 100 changes its priority: its row moves.
    feed(*proxy, {alarm(AlarmSpec().at(100).prio(9))});
    // Same element and time as an existing alarm, so it updates that row: there are still three
    // rows, and priority 9 takes 100 to the top.
    QCOMPARE(rows(*proxy), (QStringList{"pump.a@100", "pump.a@110", "pump.a@120"}));
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxySortingTest::rowsWithoutAlarm()
{
    const auto proxy = view();
    feedInOrder(*proxy, {alarm(AlarmSpec().at(100))});
    const QSharedPointer<AlarmsModel> alarms = proxy->getAlarmsModel();
    const QModelIndex present = alarms->index(0, 1);
    // Indexes of rows the model does not have (a row number past its end).
    const QModelIndex beyond = alarms->createIndexForMapping(5, 1, Constants::This);
    // A row without an alarm sorts before one with an alarm, and two such rows count as equal. If
    // both were less than each other, the order would be invalid for sorting.
    QVERIFY(proxy->lessThanForSpecialSort(beyond, present));
    QVERIFY(!proxy->lessThanForSpecialSort(present, beyond));
    QVERIFY(!proxy->lessThanForSpecialSort(beyond, beyond));
    // One message per call: when both sides are missing, only the left one is reported.
    QCOMPARE(m_log.messages().filter(QStringLiteral("2|")),
             (QStringList{"2|not found alarm for left source index (5, 1)", "2|not found alarm for right source index (5, 1)",
                          "2|not found alarm for left source index (5, 1)"}));
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxySortingTest::mixedColumnSortsConsistently()
{
    // Values of one column mixing numbers and texts that read as numbers: whichever
    // direction, the rows come out sorted by one consistent order.
    const auto proxy = view();
    // As numbers 9 comes before 10, as texts "10" comes before "9". A comparison that changed its
    // rule from pair to pair could run in a circle.
    const QVariantList values{QVariant(10), QVariant("9"), QVariant(2.5), QVariant("10"), QVariant("abc"),
                              QVariant(9),  QVariant("2"), QVariant(-1),  QVariant("100"), QVariant()};
    QList<QSharedPointer<AlarmInstance>> alarms;
    for (int i = 0; i < 60; ++i) {
        QVariantMap properties{{PropertyId::Text, QString::number(i % 3)}};
        // 7 and 10 share no factor, so every ten alarms use each value once, in the order 10, -1,
        // "abc", "9" and so on. An invalid value leaves the property out altogether.
        const QVariant value = values.at((i * 7) % values.size());
        if (value.isValid())
            properties.insert(PropertyId::Value, value);
        alarms << alarm(AlarmSpec().at(100 + i), properties);
    }
    feed(*proxy, alarms);
    QCOMPARE(proxy->rowCount(), 60);
    const auto valueAt = [&proxy](int row) {
        return proxy->getAlarmAtRow(proxy->index(row, 0))->getProperty(PropertyId::Value, Qt::DisplayRole, false);
    };
    for (bool ascending : {true, false}) {
        proxy->setSort({by(QStringLiteral("Value"), ascending)});
        for (int i = 0; i < proxy->rowCount(); ++i) {
            // Compares every pair, 1770 for 60 rows, because neighbours alone would not reveal a
            // circular order. Equal values pass, as neither is less.
            for (int j = i + 1; j < proxy->rowCount(); ++j) {
                const QVariant earlier = valueAt(i);
                const QVariant later = valueAt(j);
                QVERIFY2(!(ascending ? Utility::isQVariantLessThan(later, earlier)
                                     : Utility::isQVariantLessThan(earlier, later)),
                         qPrintable(QStringLiteral("row %1 (%2) before row %3 (%4)")
                                        .arg(i).arg(earlier.toString()).arg(j).arg(later.toString())));
            }
        }
    }
    // Equal values keep the source order in both directions.
    proxy->setSort({by(QStringLiteral("Text"), false)});
    QStringList shown = rows(*proxy);
    // Text is i % 3, so descending starts with the rows of text "2": i = 2, 5, 8, hence the times
    // 102, 105, 108.
    QCOMPARE(shown.mid(0, 3), (QStringList{"pump.a@102", "pump.a@105", "pump.a@108"}));
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
}

void ProxySortingTest::removedElementSortsByWhatItsCellShows()
{
    // The test deletes data points, so it creates its own and removes the remaining two at the
    // end.
    for (const QString& dp : {"pa", "pb", "pc"})
        QVERIFY(sim::addDp(dp, "T", 1) != 0);
    std::unique_ptr<AlarmsProxyModel> proxy(new AlarmsProxyModel(
        configuration(&m_log, {column(&m_log, "DataPointName", "Data point"), column(&m_log, "AlarmTime", "Time")}),
        nullptr));
    new QAbstractItemModelTester(proxy.get(), ModelCheck::reporting(), proxy.get());
    proxy->connectToSystem(QStringLiteral("Sys"));
    sim::waitForIdle();
    // Fed in reverse name order, so the ascending sort has to move rows.
    feedInOrder(*proxy, {alarm(AlarmSpec().of("pc.a").at(100)), alarm(AlarmSpec().of("pb.a").at(110)),
                         alarm(AlarmSpec().of("pa.a").at(120))});
    const auto cells = [&proxy]() {
        QStringList texts;
        for (int row = 0; row < proxy->rowCount(); ++row)
            texts << proxy->index(row, 0).data().toString();
        return texts;
    };
    proxy->setSort(sorting({"Data point+"}));
    QCOMPARE(cells(), (QStringList{"pa", "pb", "pc"}));

    // pb is deleted: its cell shows no name from then on, and sorting again, before
    // any cell is read, puts its row where that empty name belongs.
    QVERIFY(sim::removeDp("pb"));
    proxy->setSort(sorting({"Data point+"}));
    QCOMPARE(rows(*proxy), (QStringList{"@110", "pa.a@120", "pc.a@100"}));
    QCOMPARE(cells(), (QStringList{"", "pa", "pc"}));
    proxy->setSort(sorting({"Data point-"}));
    // The empty name is the smallest text: first when ascending, last when descending.
    QCOMPARE(cells(), (QStringList{"pc", "pa", ""}));

    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
    QVERIFY(sim::removeDp("pa") && sim::removeDp("pc"));
}

void ProxySortingTest::tenThousandRows()
{
    // Measured as in use: without debug messages.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    const auto proxy = view(false);
    const int count = 10000;
    QList<QSharedPointer<AlarmInstance>> alarms;
    alarms.reserve(count);
    // 7919 and 10000 share no factor, so the times are all different, 1000 to 10999, in mixed
    // order: i = 1 gives 8919, i = 2 gives 6838. Priorities run from 0 to 6.
    for (int i = 0; i < count; ++i)
        alarms << alarm(AlarmSpec().of(i % 2 ? "pump.b" : "pump.a").at(1000 + (i * 7919) % count).prio(i % 7));
    QElapsedTimer timer;
    timer.start();
    feed(*proxy, alarms);
    qInfo("feeding %d rows: %lld ms", count, timer.restart());
    QCOMPARE(proxy->rowCount(), count);

    proxy->setSort(sorting({"Prio-", "Time+"}));
    // restart() returns the time passed and starts again from zero, so feeding, first sort and
    // second sort are measured apart.
    const qint64 firstSort = timer.restart();
    proxy->modifySort(0, true);
    const qint64 secondSort = timer.elapsed();
    qInfo("sorting %d rows: %lld ms, reversed priority: %lld ms", count, firstSort, secondSort);
    QVERIFY(firstSort < 10000 && secondSort < 10000);

    // Priority ascending now, time ascending among equal priorities.
    int previousPriority = -1;
    QString previousTime;
    for (int row = 0; row < count; ++row) {
        const QSharedPointer<AlarmInstance> shown = proxy->getAlarmAtRow(proxy->index(row, 0));
        const int priority = shown->getProperty(PropertyId::Priority, Qt::DisplayRole, false).toInt();
        // Times are compared as texts below, which relies on a display format whose text order is
        // the time order.
        const QString time = shown->getProperty(PropertyId::AlarmTime, Qt::DisplayRole, false).toString();
        QVERIFY(priority >= previousPriority);
        // No two times are equal, so the comparison can be strict. The first row skips it, as its
        // priority cannot be -1.
        if (priority == previousPriority)
            QVERIFY(time > previousTime);
        previousPriority = priority;
        previousTime = time;
    }
    QVERIFY(proxy->disconnectFromSystem(QStringLiteral("Sys")));
    // The log is shared, so the threshold is put back for any test that runs afterwards.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Debug);
}

QTEST_MAIN(ProxySortingTest)
#include "tst_proxysorting.moc"
