/*
 * Feeds live values of data point elements to an AlarmsModel and checks what its rows, its change
 * signals and a sorting proxy on top then show. With trigger "none" the tests play the source
 * themselves: deliver() stores one value, and endBatch() ends the read cycle, after which the view
 * is compared. With trigger "all" the model reads from the simulated platform, so those tests wait
 * with timeouts and hold or drop answers through sim. The log is shared by the test functions and
 * emptied before each run; the read timeout and the sim switches are global, so scope guards put
 * them back.
 */
#include "ModelCheck.h"
#include "TestPlant.h"
#include "EmptyPluginProject.h"
#include "ModelSignalLog.h"
#include "ModelTestAlarms.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "LiveValuesSource.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QtTest>

using namespace ModelTestAlarms;

// The live values of the alarms' data point elements in the alarm model.
class LiveValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void valuesOfNewRows();
    void unchangedAndRowlessValues();
    void refreshRequests_data();
    void refreshRequests();
    void batchEndSignalsWhereTheAlarmsAreNow_data();
    void batchEndSignalsWhereTheAlarmsAreNow();
    void rowShownWithinACycleFindsItsPlace();
    void replacingAlarmKeepsTheLiveValue_data();
    void replacingAlarmKeepsTheLiveValue();
    void unansweredReadEndsTheCycle();
    void lateAnswerLeavesTheNewerValue();
    void randomChangesKeepTheViewSorted_data();
    void randomChangesKeepTheViewSorted();

private:
    // With keepUnmatched an alarm that fails the priority filter stays in the model without a row,
    // and getRow() gives -1 for it; tests that need such row-less alarms pass true and use
    // priority 90.
    QSharedPointer<AlarmsModel> model(const QString& trigger, bool keepUnmatched = false, int refreshPeriod = 5000)
    {
        AlarmModelConfiguration configuration(&m_log);
        // Alarms of priority 50 and more fail the embedded filters.
        const QJsonObject priorityFilter{{"filter", QJsonObject{{"valueId", "Priority"}, {"numbers", "<50"}}}};
        const QJsonObject ruleSet{{"include", true}, {"filters", QJsonArray{priorityFilter}}};
        const QJsonObject json{{"liveValuesTriggerType", trigger},
                               {"liveDpeRefreshPeriod", refreshPeriod},
                               {"keepUnmatched", keepUnmatched},
                               {"embeddedFilters", QJsonObject{{"filterRulesSets", QJsonArray{ruleSet}}}}};
        // A refused configuration is only logged: QVERIFY returns without a value and so cannot
        // stand in a function that returns a model.
        if (!configuration.parse(QStringList(), json))
            qWarning() << configuration.getErrorText();
        QSharedPointer<AlarmsModel> result(new AlarmsModel(configuration, nullptr));
        // The tester is attached while the model is still empty, so it sees each later change of
        // rows, and as the model's child it is deleted with it.
        new QAbstractItemModelTester(result.data(), ModelCheck::reporting(),
                                     result.data());
        return result;
    }
    // The column of a property is its position in the model's property list; -1 means that the
    // list has no live value, which valuesOfNewRows() rules out for this configuration.
    static int liveColumn(const AlarmsModel& alarms)
    {
        const QVector<AlarmProp> props = alarms.getAlarmProperties();
        for (int column = 0; column < props.size(); ++column) {
            if (props.at(column).m_id == PropertyId::LiveDpeValue)
                return column;
        }
        return -1;
    }
    static void deliver(AlarmsModel& alarms, const QList<AlarmIdent>& ids, const QVariant& raw)
    {
        // The slot is found by its name and argument types at run time, so renaming it or changing
        // a type still compiles and fails here. The model lives in the calling thread, so the call
        // is direct and the value has arrived on return. A failed QVERIFY leaves only this helper:
        // the test is marked as failed but runs on.
        QVERIFY(QMetaObject::invokeMethod(&alarms, "newLiveDpeValue", Q_ARG(QList<AlarmIdent>, ids),
                                          Q_ARG(QVariant, raw), Q_ARG(QString, raw.toString()),
                                          Q_ARG(QDateTime, QDateTime::currentDateTime())));
    }

    static void endBatch(AlarmsModel& alarms)
    {
        QVERIFY(QMetaObject::invokeMethod(&alarms, "updateLiveValuesBatchDone"));
    }
    // A view's proxy that sorts the model on the texts of the live value column.
    static QSortFilterProxyModel* sortedView(AlarmsModel& alarms)
    {
        QSortFilterProxyModel* view = new QSortFilterProxyModel(&alarms);
        view->setSourceModel(&alarms);
        new QAbstractItemModelTester(view, ModelCheck::reporting(), view);
        // The proxy compares display texts, not numbers, so "12.50 bar" comes before "7". It moves
        // a row only when the model signals a change for it, which is why a missing or misplaced
        // signal shows up as a wrong order.
        view->sort(liveColumn(alarms), Qt::AscendingOrder);
        return view;
    }
    // The view's rows, each as "<element>@<second>=<live value text>".
    static QStringList viewRows(const QSortFilterProxyModel& view, const AlarmsModel& alarms)
    {
        const int column = liveColumn(alarms);
        QStringList rows;
        for (int row = 0; row < view.rowCount(); ++row) {
            const QModelIndex cell = view.index(row, column);
            // getAlarmAtRow() counts the model's rows, so the view's row has to be mapped back
            // first. A cell without a value gives an empty text, as in "pump.b@101=".
            rows << name(alarms.getAlarmAtRow(view.mapToSource(cell).row())) + QLatin1Char('=') +
                        cell.data().toString();
        }
        return rows;
    }

    // Handed by address to the configurations and batches; the models are local to the test
    // functions and so are gone before it.
    LogCapture m_log;
    EmptyPluginProject m_project;
};

void LiveValuesTest::cleanupTestCase()
{
    // Frees the answer objects of the reads the platform dropped.
    sim::reset();
}

void LiveValuesTest::initTestCase()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    // The tests look for whole log lines such as "0|no live DPE values required", which have no
    // function name in them.
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void LiveValuesTest::init()
{
    // Runs before each data row too. Without it a line left by an earlier run would satisfy the
    // waits for a message at once and spoil the counts.
    m_log.clear();
}

void LiveValuesTest::valuesOfNewRows()
{
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("all"));
    const int column = liveColumn(*alarms);
    QVERIFY(column >= 0);
    // Attached before the batch, so that the insert is recorded as well as the later change.
    ModelSignalLog signalLog(alarms.data());
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100), AlarmSpec().at(101).of("pump.b"), AlarmSpec().at(102)}),
                         false);
    // Every new row asks for its element's value; one change covers the rows of a read cycle.
    QTRY_COMPARE_WITH_TIMEOUT(signalLog.m_lines.size(), 3, 30000);
    QCOMPARE(signalLog.take(), (QStringList{"insert 0..2", "batch", "change 0..2"}));
    QCOMPARE(alarms->data(alarms->index(0, column)), QVariant(QStringLiteral("12.50 bar")));
    // The display text carries the format and the unit, while the edit role gives the bare number.
    QCOMPARE(alarms->data(alarms->index(0, column), Qt::EditRole), QVariant(12.5));
    QCOMPARE(alarms->data(alarms->index(1, column)), QVariant(QStringLiteral("7")));
    QCOMPARE(alarms->data(alarms->index(2, column)), QVariant(QStringLiteral("12.50 bar")));
}

void LiveValuesTest::unchangedAndRowlessValues()
{
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("none"), true);
    // Priority 90 fails the filter "<50", so the alarm at 101 is held without a row and one row
    // remains.
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100).prio(1), AlarmSpec().at(101).prio(90)}), false);
    QCOMPARE(alarms->rowCount(), 1);
    ModelSignalLog signalLog(alarms.data());
    deliver(*alarms, {ident("pump.a", 100)}, 3);
    QVERIFY(QMetaObject::invokeMethod(alarms.data(), "updateLiveValuesBatchDone"));
    QCOMPARE(signalLog.take(), QStringList{"change 0..0"});

    // The same value again changes nothing; a row-less alarm takes its value without a signal.
    deliver(*alarms, {ident("pump.a", 100), ident("pump.a", 101)}, 3);
    QVERIFY(QMetaObject::invokeMethod(alarms.data(), "updateLiveValuesBatchDone"));
    // Two alarms were given a value in this cycle, but the one at 100 already held 3, so only the
    // one at 101 counts as updated.
    QVERIFY(m_log.messages().contains(QStringLiteral("0|live DPEs update batch done, total alarms updated 1 of 2")));
    QCOMPARE(signalLog.take(), QStringList());
    // Without a row there is no cell to ask, so the value is read from the alarm itself.
    QCOMPARE(alarms->getAlarmByIdent(ident("pump.a", 101))->getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false),
             QVariant(3));
}

void LiveValuesTest::refreshRequests_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << "none" << "0|no live DPE values required";
    QTest::newRow("filtered: accepted alarms only") << "filtered" << "0|add live requests for 1 alarm(s)";
    QTest::newRow("all, kept row-less alarms too") << "all" << "0|add live requests for 3 alarm(s)";
}

void LiveValuesTest::refreshRequests()
{
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    const QSharedPointer<AlarmsModel> alarms = model(trigger, true);
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100), AlarmSpec().at(101), AlarmSpec().at(102).prio(90)}), false);
    // Marks only the alarm in row 1, which makes 1 the count for "filtered"; "all" counts both
    // rows and the row-less alarm at 102, 3 in total.
    alarms->getAlarmAtRow(1)->setAcceptedByFilters(true);
    // Adding the alarms may have logged requests of its own; only what the refresh logs may count.
    m_log.clear();
    // Calls the slot directly instead of waiting for a refresh period to pass.
    QVERIFY(QMetaObject::invokeMethod(alarms.data(), "updatePeriodGone"));
    QVERIFY2(m_log.messages().contains(message), qPrintable(m_log.messages().join(QLatin1Char('\n'))));
}

void LiveValuesTest::batchEndSignalsWhereTheAlarmsAreNow_data()
{
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("gone");
    QTest::addColumn<QStringList>("rows");

    // The alarms at 100..103 hold 1, 3, 5 and 7 in rows 0..3 when a value changes and
    // earlier rows go before the read cycle ends.
    QTest::newRow("row 2 changes, row 0 goes") << 102 << 0 << QList<int>{100}
                                              << QStringList{"pump.a@102=0", "pump.a@101=3", "pump.a@103=7"};
    QTest::newRow("row 1 changes, row 0 goes") << 101 << 9 << QList<int>{100}
                                              << QStringList{"pump.a@102=5", "pump.a@103=7", "pump.a@101=9"};
    QTest::newRow("row 3 changes, rows 0 and 1 go")
        << 103 << 2 << QList<int>{100, 101} << QStringList{"pump.a@103=2", "pump.a@102=5"};
}

void LiveValuesTest::batchEndSignalsWhereTheAlarmsAreNow()
{
    QFETCH(int, changed);
    QFETCH(int, value);
    QFETCH(QList<int>, gone);
    QFETCH(QStringList, rows);
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("none"));
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100), AlarmSpec().at(101), AlarmSpec().at(102), AlarmSpec().at(103)}),
                         false);
    QSortFilterProxyModel* view = sortedView(*alarms);
    for (int second = 100; second <= 103; ++second)
        deliver(*alarms, {ident("pump.a", second)}, 2 * (second - 100) + 1);
    endBatch(*alarms);
    // The new values of the data rows each move their alarm among these: 0 to the front, 9 to the
    // end, and 2 ahead of the 5 that is left.
    QCOMPARE(viewRows(*view, *alarms),
             (QStringList{"pump.a@100=1", "pump.a@101=3", "pump.a@102=5", "pump.a@103=7"}));

    deliver(*alarms, {ident("pump.a", changed)}, value);
    // An alarm that is acknowledged and deleted when acknowledged leaves the model. The batch has
    // to come between the new value and the cycle's end, so that the changed alarm has another row
    // when the change is signalled.
    QList<AlarmSpec> removals;
    for (int second : gone)
        removals << AlarmSpec().at(second).acknowledged().deletedWhenAcknowledged();
    alarms->updateAlarms(batch(&m_log, removals), false);
    endBatch(*alarms);
    // In the first data row the alarm at 102 gets its 0 in row 2 and sits in row 1 once the alarm
    // at 100 is gone. A change signalled for row 2 would name the alarm at 103 instead, and the
    // view would keep the order 3, 0, 7 rather than 0, 3, 7.
    QCOMPARE(viewRows(*view, *alarms), rows);
}

void LiveValuesTest::rowShownWithinACycleFindsItsPlace()
{
    // A value changes within a read cycle, and before the cycle ends a row-less alarm
    // with a value is shown again: the sorting view places its new row among the others.
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("none"), true);
    // Priority 90 keeps the alarm at 107 without a row at first, yet it takes its value 8 below
    // like the others, which hold 1 to 7.
    QList<AlarmSpec> specs{AlarmSpec().at(107).prio(90)};
    for (int second = 100; second <= 106; ++second)
        specs << AlarmSpec().at(second);
    alarms->updateAlarms(batch(&m_log, specs), false);
    QSortFilterProxyModel* view = sortedView(*alarms);
    for (int second = 100; second <= 107; ++second)
        deliver(*alarms, {ident("pump.a", second)}, second - 99);
    endBatch(*alarms);

    // The cycle is left open on purpose. The proxy places a new row by binary search, which needs
    // the other cells in order. If the view met 1, 2, 3, 9, 5, 6, 7 when the row with 8 arrives,
    // the search would start at the 9, turn left and put the 8 right after the 3.
    deliver(*alarms, {ident("pump.a", 103)}, 9);
    // The default priority passes the filter, so this version of the alarm gets a row again.
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(107).acknowledged()}), false);
    endBatch(*alarms);
    QCOMPARE(viewRows(*view, *alarms), (QStringList{"pump.a@100=1", "pump.a@101=2", "pump.a@102=3", "pump.a@104=5",
                                                    "pump.a@105=6", "pump.a@106=7", "pump.a@107=8", "pump.a@103=9"}));
}

void LiveValuesTest::replacingAlarmKeepsTheLiveValue_data()
{
    // The versions replace the alarm at 100 one after the other, "copy" is passed on as the second
    // argument of updateAlarms(), and "row" is where the last version must be, with -1 for none.
    QTest::addColumn<QList<AlarmSpec>>("versions");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<int>("row");

    QTest::newRow("acknowledged in its row") << QList<AlarmSpec>{AlarmSpec().at(100).acknowledged()} << false << 0;
    QTest::newRow("a copy from a shared source") << QList<AlarmSpec>{AlarmSpec().at(100).acknowledged()} << true << 0;
    QTest::newRow("kept without a row") << QList<AlarmSpec>{AlarmSpec().at(100).prio(90)} << false << -1;
    QTest::newRow("kept without a row, then shown again")
        << QList<AlarmSpec>{AlarmSpec().at(100).prio(90), AlarmSpec().at(100).acknowledged()} << false << 0;
}

void LiveValuesTest::replacingAlarmKeepsTheLiveValue()
{
    QFETCH(QList<AlarmSpec>, versions);
    QFETCH(bool, copy);
    QFETCH(int, row);
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("none"), true);
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100)}), false);
    deliver(*alarms, {ident("pump.a", 100)}, 4);
    endBatch(*alarms);
    // Holding the first instance keeps its memory in use, so a later instance cannot get the same
    // address and the comparison below proves that the alarm was replaced.
    const QSharedPointer<AlarmInstance> first = alarms->getAlarmByIdent(ident("pump.a", 100));
    for (const AlarmSpec& version : versions)
        alarms->updateAlarms(batch(&m_log, {version}), copy);

    const QSharedPointer<AlarmInstance> alarm = alarms->getAlarmByIdent(ident("pump.a", 100));
    QVERIFY(alarm && alarm != first);
    QCOMPARE(alarm->getRow(), row);
    QCOMPARE(alarm->getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false), QVariant(4));
    // The text has to be taken over along with the raw value, or the cell would be blank until the
    // next read.
    QCOMPARE(alarm->getProperty(PropertyId::LiveDpeValue, Qt::DisplayRole, false), QVariant(QStringLiteral("4")));
    if (row >= 0)
        QCOMPARE(alarms->data(alarms->index(row, liveColumn(*alarms))), QVariant(QStringLiteral("4")));
    // The value's time comes along: the next refresh asks for it only once it is old.
    QVERIFY(!alarm->needRefreshLiveValue(false, QDateTime::currentDateTime().addSecs(-60)));
}

void LiveValuesTest::unansweredReadEndsTheCycle()
{
    LiveValuesSource::setReadTimeout(300);
    // The settings outlive this function, and a failed check returns early, so a guard restores
    // them on each way out.
    const auto restore = qScopeGuard([] {
        LiveValuesSource::setReadTimeout(0);
        sim::dropAnswers(false);
    });
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("all"));
    QSortFilterProxyModel* view = sortedView(*alarms);
    // The first refresh period passes at the first tick; the next one is seconds away.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.messages().contains(QStringLiteral("0|add live requests for 0 alarm(s)")), 30000);

    // The read for the alarm of the other system is never answered.
    const int reads = sim::readRequests().size();
    sim::dropAnswers(true);
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100).of("Sys2:pump2.a")}), false);
    QTRY_COMPARE_WITH_TIMEOUT(sim::readRequests().size(), reads + 1, 30000);
    // Answers may flow again only after the request has been counted; switched back sooner, the
    // read meant to stay open could be answered.
    sim::dropAnswers(false);

    // Later reads are answered; the view shows their values in order once the cycle ends.
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(101).of("pump.b"), AlarmSpec().at(102).of("pump.a")}), false);
    // No event loop has run since the batch, so no value has come in and the rows stand in the
    // model's order.
    QCOMPARE(viewRows(*view, *alarms), (QStringList{"pump2.a@100=", "pump.b@101=", "pump.a@102="}));
    QTRY_COMPARE_WITH_TIMEOUT(viewRows(*view, *alarms),
                              (QStringList{"pump.a@102=12.50 bar", "pump.b@101=7", "pump2.a@100=???"}), 30000);
    // Exactly one line: the reads that were answered must not be given up as well.
    QCOMPARE(m_log.messages().filter(QStringLiteral("2|no answer to dpGet() within 300 ms, giving up DPE(s): ")).size(), 1);
}

void LiveValuesTest::lateAnswerLeavesTheNewerValue()
{
    // A read is given up, the alarm is replaced and read anew, and the given-up read's
    // answer comes after the new one's: the cell and the view keep the newer value.
    LiveValuesSource::setReadTimeout(1000000);
    // Declared before the model, so it runs after the model is gone. Holding ends before the held
    // answers are released, and pump.a gets back the 12.5 that other tests expect only when the
    // platform is idle.
    const auto restore = qScopeGuard([] {
        LiveValuesSource::setReadTimeout(0);
        sim::holdAnswers(false);
        sim::releaseHeldAnswers();
        sim::waitForIdle();
        sim::setValue(QStringLiteral("pump.a"), 12.5);
    });
    // No refresh period passes after the first one, at the first tick.
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("all"), true, 600000);
    QSortFilterProxyModel* view = sortedView(*alarms);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.messages().contains(QStringLiteral("0|add live requests for 0 alarm(s)")), 30000);
    const QString cycleEnd = QStringLiteral("0|live DPEs update batch done");

    sim::setValue(QStringLiteral("pump.a"), 20);
    sim::holdAnswers(true);
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100), AlarmSpec().at(101).of("pump.b")}), false);
    // One read asks for both elements, so a single answer is held for the two alarms.
    QTRY_COMPARE_WITH_TIMEOUT(sim::heldCount(), 1, 30000);
    // Lowered only while the read is known to be waiting, then raised again at once below, so that
    // this read is given up and the next one is not.
    LiveValuesSource::setReadTimeout(1);
    QTRY_COMPARE_WITH_TIMEOUT(viewRows(*view, *alarms), (QStringList{"pump.a@100=???", "pump.b@101=???"}), 30000);
    LiveValuesSource::setReadTimeout(1000000);
    QCOMPARE(m_log.messages().filter(cycleEnd).size(), 1);
    // The log keeps its newest messages only: the next cycle ends are counted from here.
    m_log.clear();

    // The element holds 1 now; the alarm is hidden and shown again, and its new row reads it.
    sim::setValue(QStringLiteral("pump.a"), 1);
    // Hiding the alarm and showing it again gives it a new row, which starts a second read while
    // the first answer is still held: answer 0 is the old one, answer 1 the new one.
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100).prio(90)}), false);
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100).acknowledged()}), false);
    QTRY_COMPARE_WITH_TIMEOUT(sim::heldCount(), 2, 30000);
    QVERIFY(sim::releaseHeldAnswer(1));
    // The number is padded to the width of "12.50", hence the leading space, which sorts before
    // "?".
    QTRY_COMPARE_WITH_TIMEOUT(viewRows(*view, *alarms), (QStringList{"pump.a@100= 1.00 bar", "pump.b@101=???"}),
                              30000);

    // The given-up read's answer, with 20, comes last.
    QVERIFY(sim::releaseHeldAnswer(0));
    // An ignored answer leaves nothing to wait for, so the platform has to be idle before an
    // unchanged view proves anything.
    QVERIFY(sim::waitForIdle());
    QCOMPARE(viewRows(*view, *alarms), (QStringList{"pump.a@100= 1.00 bar", "pump.b@101=???"}));
    QCOMPARE(alarms->getAlarmByIdent(ident("pump.a", 100))->getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false),
             QVariant(1.0));
    // Only the second read ended a cycle since the log was cleared; the late answer ends none.
    QCOMPARE(m_log.messages().filter(cycleEnd).size(), 1);
}

void LiveValuesTest::randomChangesKeepTheViewSorted_data()
{
    QTest::addColumn<quint32>("seed");
    // The seeds are fixed, so a failing row can be run again by its name with the same steps.
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void LiveValuesTest::randomChangesKeepTheViewSorted()
{
    // Values, new, changed, hidden and removed alarms and cycle ends in random order.
    // After every cycle end the model holds the last value of each alarm it holds and
    // the view is sorted on them.
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("none"), true);
    QSortFilterProxyModel* view = sortedView(*alarms);
    QMap<int, QVariant> expected;  // the held alarms by second, with their live values
    // Written out when a check fails, so that the sequence leading there can be followed.
    QStringList steps;
    const int column = liveColumn(*alarms);
    for (int step = 0; step < 80; ++step) {
        // 0 to 2 deliver a value, 3 and 4 change alarms and 5 ends the cycle, so several changes
        // usually pile up before a check.
        const int operation = random.bounded(6);
        if (operation < 3) {
            // Eight seconds are few enough for steps to hit the same alarm often, and one-digit
            // values sort alike as text and as number.
            const int second = 100 + random.bounded(8);
            const int value = random.bounded(10);
            steps << QStringLiteral("value %1=%2").arg(second).arg(value);
            deliver(*alarms, {ident("pump.a", second)}, value);
            // A value for an alarm that the model does not hold is lost: if that alarm appears
            // later, it starts without one.
            if (expected.contains(second))
                expected[second] = value;
        } else if (operation < 5) {
            QMap<int, int> changes;  // second -> 0 shown, 1 hidden, 2 gone
            // One to three draws; a second drawn twice replaces its entry, so a batch names each
            // alarm once.
            for (int count = 1 + random.bounded(3); count > 0; --count)
                changes.insert(100 + random.bounded(8), random.bounded(3));
            QList<AlarmSpec> specs;
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
                steps << QStringLiteral("alarm %1 %2").arg(it.key()).arg(QStringList{"shown", "hidden", "gone"}.at(it.value()));
                AlarmSpec spec = AlarmSpec().at(it.key());
                if (it.value() == 1)
                    spec.prio(90);
                if (it.value() == 2) {
                    spec.acknowledged().deletedWhenAcknowledged();
                    // A removed alarm loses its value too, and coming back it starts empty,
                    // whereas a held alarm that is shown or hidden keeps what it has.
                    expected.remove(it.key());
                } else if (!expected.contains(it.key())) {
                    expected.insert(it.key(), QVariant());
                }
                specs << spec;
            }
            alarms->updateAlarms(batch(&m_log, specs), false);
        } else {
            steps << QStringLiteral("cycle ends");
            // The order is checked only here, since the view may lag behind the values until the
            // cycle ends.
            endBatch(*alarms);
            // The view's sort keys: a cell without a value sorts after every value.
            QStringList texts;
            for (int row = 0; row < view->rowCount(); ++row) {
                const QVariant cell = view->index(row, column).data();
                texts << (cell.isValid() ? QLatin1Char('a') + cell.toString() : QStringLiteral("b"));
            }
            // For the values 3, none and 0 the keys are "a3", "b" and "a0", and sorted they read
            // "a0", "a3", "b".
            QStringList sorted = texts;
            std::sort(sorted.begin(), sorted.end());
            QVERIFY2(texts == sorted, qPrintable(steps.join(QLatin1String(", ")) + QLatin1String(": ") +
                                                 viewRows(*view, *alarms).join(QLatin1Char(' '))));
            // Goes through the alarms rather than the rows, so that hidden ones are checked as
            // well.
            for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
                const QSharedPointer<AlarmInstance> alarm = alarms->getAlarmByIdent(ident("pump.a", it.key()));
                QVERIFY2(alarm, qPrintable(steps.join(QLatin1String(", "))));
                QCOMPARE(alarm->getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false), it.value());
            }
        }
    }
}

// A core application is enough: it gives the waits an event loop, and the proxy needs no display.
QTEST_GUILESS_MAIN(LiveValuesTest)
#include "tst_livevalues.moc"
