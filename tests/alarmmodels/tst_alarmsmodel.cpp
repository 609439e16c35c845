/*
 * Feeds batches built from AlarmSpec lists to an AlarmsModel and compares the rows, signals,
 * colours and log entries that follow. With a blocking time of 0 and no source, updateAlarms() has
 * taken effect when it returns, so many tests check at once; those with an update period poll
 * until the buffered part has arrived. A ModelSignalLog records the model's signals in order, and
 * take() empties it between steps, so each comparison covers one step. The plant is built once
 * before the tests, and the log shared by them is emptied before each.
 */
#include "ModelCheck.h"
#include "TestPlant.h"
#include "ModelSignalLog.h"
#include "ModelTestAlarms.h"
#include "SourcedModel.h"
#include "TestConsumer.h"
#include "EmptyPluginProject.h"
#include "TestProjectSource.h"

#include "../core/LogCapture.h"

#include "AbstractAlarmSource.h"
#include "AlarmsModel.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace ModelTestAlarms;

// The shared alarm model: columns and data, update batches with partner analysis,
// the update buffer, colour counts, extended properties and removals.
class AlarmsModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columnsHeaderAndData();
    void analysis_data();
    void analysis();
    void removalRangesAndChangeRuns();
    void partnerRowIsNotified();
    void embeddedFiltersAndKeepUnmatched();
    void updatePeriodBuffersBatches();
    void receiverMayCallBackIntoTheModel();
    void removeSystemAlsoDropsBufferedAlarms();
    void resetDropsBufferAndColours();
    void colourCounts();
    void partnerMetAgainIsHandledOnce();
    void archiveBatchReplacesHeldIdentity();
    void extendedProperties();
    void copyFromOtherModelAndRemoveSystem();
    void sourceModeSwitch();

private:
    // With the default of 0 a batch is processed inside updateAlarms(), so the next statement can
    // already check the rows. Any other value makes batches after the first wait for the period,
    // in milliseconds.
    AlarmModelConfiguration configuration(quint16 blockingTime = 0) const
    {
        AlarmModelConfiguration result(&m_log);
        result.m_blockingTime = blockingTime;
        return result;
    }
    // A model without source, checked by a model tester through all its changes.
    QSharedPointer<AlarmsModel> model(const AlarmModelConfiguration& config)
    {
        QSharedPointer<AlarmsModel> result(new AlarmsModel(config, nullptr));
        // The tester is a child of the model and is deleted with it. It is attached while the
        // model is still empty, so it follows the row changes from the first insert on.
        new QAbstractItemModelTester(result.data(), ModelCheck::reporting(),
                                     result.data());
        return result;
    }
    AlarmMap batch(const QList<AlarmSpec>& specs) const { return ModelTestAlarms::batch(&m_log, specs); }
    // Names the alarms in row order, as in "pump.a@100". An alarm whose own row number differs
    // from its position adds an extra entry, so each comparison of rows also checks the numbering.
    static QStringList rows(const AlarmsModel& model)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QSharedPointer<AlarmInstance> alarm = model.getAlarmAtRow(row);
            names << name(alarm);
            if (alarm->getRow() != row)
                names << QStringLiteral("row mismatch");
        }
        return names;
    }
    // The model must hold the alarm, with or without a row: the result of the lookup is used
    // without a null check.
    static int priority(const AlarmsModel& model, const AlarmIdent& id)
    {
        return model.getAlarmByIdent(id)->getProperty(PropertyId::Priority, Qt::DisplayRole, false).toInt();
    }
    static AlarmSpec spec(int second) { return AlarmSpec().at(second); }

    // Mutable because the const helpers configuration() and batch() hand out a pointer through
    // which the log is written.
    mutable LogCapture m_log;
    EmptyPluginProject m_project;
};

void AlarmsModelTest::initTestCase()
{
    qRegisterMetaType<QList<AlarmSpec>>();
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    // Tests compare whole entries such as "0|rowCount() returns 4" or their beginnings, which a
    // function name in the entry would upset.
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

// Runs before each test function and each data row of analysis(). Checks that an entry is absent,
// as in colourCounts(), would otherwise fail on what an earlier test logged.
void AlarmsModelTest::init()
{
    m_log.clear();
}

void AlarmsModelTest::columnsHeaderAndData()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    QCOMPARE(alarms->instanceTypeName(), QStringLiteral("AlarmsModel"));
    QCOMPARE(alarms->columnCount(), AlarmProp::getAll().size());
    QCOMPARE(alarms->headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(PropertyId::NonExistent));
    // A section beyond the last column still gets a header, made of its number, instead of an
    // invalid value.
    QCOMPARE(alarms->headerData(99, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("#99")));
    QVERIFY(!alarms->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(!alarms->headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
    // An empty model answers with a null alarm, and a model without a source reports the mode
    // None.
    QVERIFY(!alarms->getAlarmAtRow(0));
    QCOMPARE(alarms->getSourceMode(), Constants::None);

    // A came alarm with its went partner held, and an alarm of an element that no longer exists.
    QSharedPointer<AlarmInstance> gone = make(&m_log, spec(300));
    gone.reset(new AlarmInstance(&m_log, AlarmIdent(DpIdentifier(1, 999, 1, 23), QDateTime::fromSecsSinceEpoch(300), 0),
                                 Constants::Online));
    gone->setProperty(PropertyId::Direction, true, Qt::EditRole, false);
    gone->setProperty(PropertyId::Ackable, true, Qt::DisplayRole, false);
    AlarmIdent namedIdent(QDateTime::fromSecsSinceEpoch(400), 0, 0);
    namedIdent.setNames(QStringLiteral("Sys:valve.a"), QStringLiteral("T"));
    const QSharedPointer<AlarmInstance> named(new AlarmInstance(&m_log, namedIdent, Constants::Online));
    named->setProperty(PropertyId::Direction, true, Qt::EditRole, false);
    named->setProperty(PropertyId::Ackable, true, Qt::DisplayRole, false);
    AlarmMap first = batch({spec(100).prio(4).partner(105), AlarmSpec().at(105).went().prio(9).partner(100)});
    first.insert(gone->getIdent(), gone);
    first.insert(named->getIdent(), named);
    alarms->updateAlarms(first, false);
    // Rows follow the order of the batch map, not that of insertion: the alarm known by names only
    // was inserted last and comes first. The alarm of the missing element has no name to show,
    // only its second.
    QCOMPARE(rows(*alarms), (QStringList{"valve.a@400", "pump.a@100", "pump.a@105", "@300"}));

    const QSharedPointer<AlarmsModelColumn> priorityColumn(new AlarmsModelColumn(&m_log, false));
    priorityColumn->m_id = PropertyId::Priority;
    const int column = alarms->getColumnIndex(priorityColumn);
    QCOMPARE(alarms->headerData(column, Qt::Horizontal, Qt::DisplayRole), QVariant(PropertyId::Priority));
    priorityColumn->m_old = true;
    // The old flag is part of what identifies a column: with the same property id but m_old set,
    // no column matches. A null column gives -1 as well.
    QCOMPARE(alarms->getColumnIndex(priorityColumn), -1);
    QCOMPARE(alarms->getColumnIndex(QSharedPointer<AlarmsModelColumn>()), -1);

    // A plain index shows the alarm's own value, a mapped one its partner's.
    QCOMPARE(alarms->data(alarms->index(1, column)), QVariant(4));
    // Row 1 is the came alarm with priority 4 and row 2 its went partner with priority 9. Asking
    // row 1 for its partner gives 9; asking row 2 for the came half gives 4.
    QCOMPARE(alarms->data(alarms->createIndexForMapping(1, column, Constants::Partner)), QVariant(9));
    QCOMPARE(alarms->data(alarms->createIndexForMapping(2, column, Constants::Came)), QVariant(4));
    // Role 257: whether the element exists; an alarm known by names only counts as existing.
    QCOMPARE(alarms->data(alarms->index(1, 0), Qt::UserRole + 1), QVariant(true));
    QCOMPARE(alarms->data(alarms->index(3, 0), Qt::UserRole + 1), QVariant(false));
    QCOMPARE(alarms->data(alarms->index(0, 0), Qt::UserRole + 1), QVariant(true));
    // The four alarms occupy rows 0 to 3, so row 4 is the first one outside. A row or column out
    // of range gives an invalid value.
    QVERIFY(!alarms->data(alarms->index(4, column)).isValid());
    QVERIFY(!alarms->data(alarms->index(1, column).sibling(1, column + 100)).isValid());
    // The model is a flat table: a valid parent index has no child rows.
    QCOMPARE(alarms->rowCount(alarms->index(0, 0)), 0);
    QVERIFY(m_log.messages().contains(QStringLiteral("0|rowCount() returns 4")));
    QCOMPARE(alarms->getAlarmAtRow(2), alarms->getAlarmByIdent(ident("pump.a", 105)));
    // The model enters itself in the alarms it takes over; batch() created them without one.
    QCOMPARE(alarms->getAlarmAtRow(2)->getModel(), alarms.data());
}

// Each data row gives the alarms sent first, those sent second and the rows expected after both,
// in row order. A plain spec(n) is a came alarm of pump.a at second n that still waits for its
// acknowledgement; the chained calls change that.
void AlarmsModelTest::analysis_data()
{
    QTest::addColumn<QList<AlarmSpec>>("held");
    QTest::addColumn<QList<AlarmSpec>>("update");
    QTest::addColumn<QStringList>("expected");

    const QList<AlarmSpec> none;
    QTest::newRow("came waiting for acknowledgement") << none << QList<AlarmSpec>{spec(100)}
                                                      << QStringList{"pump.a@100"};
    // Acknowledgement alone does not remove a came alarm. This row and the next differ only in
    // deletedWhenAcknowledged(), and only with it does the alarm get no row.
    QTest::newRow("came acknowledged, deleted by acknowledgement")
        << none << QList<AlarmSpec>{spec(100).acknowledged().deletedWhenAcknowledged()} << QStringList();
    QTest::newRow("came acknowledged, kept by its ack type")
        << none << QList<AlarmSpec>{spec(100).acknowledged()} << QStringList{"pump.a@100"};
    QTest::newRow("went needing no acknowledgement, no partner")
        << none << QList<AlarmSpec>{spec(100).went().acknowledged()} << QStringList();
    QTest::newRow("went waiting, no partner") << none << QList<AlarmSpec>{spec(100).went()} << QStringList{"pump.a@100"};
    // A pair is judged as a whole: the went half needs nothing more, but it gets a row because its
    // came half still waits. Without a partner, the same went alarm is dropped in the row before
    // last.
    QTest::newRow("went done, held came waiting")
        << QList<AlarmSpec>{spec(100).partner(105)} << QList<AlarmSpec>{spec(105).went().acknowledged().partner(100)}
        << QStringList{"pump.a@100", "pump.a@105"};
    // The acknowledged came alarm stays until its went half arrives; then nothing in the pair is
    // open and both go, though only the went alarm was in the update. The alarm of pump.b shows
    // that other rows are untouched.
    QTest::newRow("pair closed: both rows go in one batch")
        << QList<AlarmSpec>{spec(100).acknowledged().partner(105), spec(200).of("pump.b")}
        << QList<AlarmSpec>{spec(105).went().acknowledged().partner(100)} << QStringList{"pump.b@200"};
    QTest::newRow("came and went in one batch")
        << none << QList<AlarmSpec>{spec(100).acknowledged().partner(105), spec(105).went().acknowledged().partner(100)}
        << QStringList();
    // New rows are appended, so the came alarm stands below its went half here although it is
    // older.
    QTest::newRow("went before its came")
        << QList<AlarmSpec>{spec(105).went().partner(100)} << QList<AlarmSpec>{spec(100).partner(105)}
        << QStringList{"pump.a@105", "pump.a@100"};
    // An obsolete alarm leaves the model, and its partner is then judged as if it had none: the
    // came half still waits for its acknowledgement and stays. Flags such as obsolete are plain
    // fields, hence the small lambdas.
    QTest::newRow("obsolete alarm, partner judged alone")
        << QList<AlarmSpec>{spec(100).partner(105)}
        << QList<AlarmSpec>{[] { AlarmSpec s = spec(105).went().partner(100); s.obsolete = true; return s; }()}
        << QStringList{"pump.a@100"};
    QTest::newRow("obsolete alarm, partner needing nothing alone")
        << QList<AlarmSpec>{spec(100).partner(105).acknowledged().deletedWhenAcknowledged()}
        << QList<AlarmSpec>{[] { AlarmSpec s = spec(105).went().partner(100); s.obsolete = true; return s; }()}
        << QStringList();
    // The held went alarm does not carry the sum flag itself; the arriving came half does, and
    // that is enough for both to go.
    QTest::newRow("sum alarm whose went partner has destination 0")
        << QList<AlarmSpec>{[] { AlarmSpec s = spec(105).went().partner(100); s.destination = 0; return s; }()}
        << QList<AlarmSpec>{[] { AlarmSpec s = spec(100).partner(105); s.sum = true; return s; }()} << QStringList();
    // The alarm still waits for its acknowledgement and would keep its row as a normal alarm, as
    // "went waiting, no partner" shows. The sum flag together with destination 0 overrides that.
    QTest::newRow("sum went with destination 0")
        << none << QList<AlarmSpec>{[] { AlarmSpec s = spec(100).went(); s.sum = true; s.destination = 0; return s; }()}
        << QStringList();
    // An alarm is identified without its priority, so the second version takes over row 0 instead
    // of being appended behind second 101.
    QTest::newRow("new version replaces its row")
        << QList<AlarmSpec>{spec(100), spec(101)} << QList<AlarmSpec>{spec(100).prio(7)}
        << QStringList{"pump.a@100", "pump.a@101"};
}

// The held alarms go through the same analysis as the update; nothing is placed in the model
// directly.
void AlarmsModelTest::analysis()
{
    QFETCH(QList<AlarmSpec>, held);
    QFETCH(QList<AlarmSpec>, update);
    QFETCH(QStringList, expected);
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    ModelSignalLog signalLog(alarms.data());
    alarms->updateAlarms(batch(held), false);
    alarms->updateAlarms(batch(update), false);
    QCOMPARE(rows(*alarms), expected);
    // One completion signal per call is expected, also for an empty batch: in the rows without
    // held alarms the first call has nothing to process and still reports.
    QCOMPARE(signalLog.m_lines.count(QStringLiteral("batch")), 2);
    // The lookup by identity and the row list must lead to the same alarm with the same row
    // number. The names in a list differ, so indexOf() finds the right position.
    for (const QString& row : expected)
        QCOMPARE(alarms->getAlarmByIdent(alarms->getAlarmAtRow(expected.indexOf(row))->getIdent())->getRow(),
                 expected.indexOf(row));
}

void AlarmsModelTest::removalRangesAndChangeRuns()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    QList<AlarmSpec> ten;
    for (int i = 0; i < 10; ++i)
        ten << spec(100 + i);
    alarms->updateAlarms(batch(ten), false);
    ModelSignalLog signalLog(alarms.data());

    // Rows 2, 3, 4 and 7 go: the highest range first, then one change run per
    // contiguous group of changed rows, highest first.
    QList<AlarmSpec> update;
    // Seconds 100 to 109 stand in rows 0 to 9, so these four are rows 2, 3, 4 and 7.
    for (int second : {102, 103, 104, 107})
        update << spec(second).acknowledged().deletedWhenAcknowledged();
    update << spec(100).prio(1) << spec(105).prio(1) << spec(106).prio(1) << spec(109).prio(1);
    alarms->updateAlarms(batch(update), false);
    // Removing from the top keeps the lower row numbers valid. Change runs count in the numbering
    // after the removals: seconds 100, 105, 106 and 109 are then rows 0, 2, 3 and 5, which gives
    // the runs 5, 2 to 3 and 0. The completion signal comes last.
    QCOMPARE(signalLog.take(), (QStringList{"remove 7..7", "remove 2..4", "change 5..5", "change 2..3", "change 0..0", "batch"}));
    QCOMPARE(rows(*alarms), (QStringList{"pump.a@100", "pump.a@101", "pump.a@105", "pump.a@106", "pump.a@108",
                                         "pump.a@109"}));
    QCOMPARE(priority(*alarms, ident("pump.a", 106)), 1);
    alarms->checkRowNumbering();
    // The log must hold no entry of this kind after checkRowNumbering().
    QVERIFY(m_log.messages().filter(QStringLiteral("3|")).isEmpty());
}

void AlarmsModelTest::partnerRowIsNotified()
{
    for (const bool notifyPartner : {true, false}) {
        AlarmModelConfiguration config = configuration();
        config.m_notifyPartner = notifyPartner;
        const QSharedPointer<AlarmsModel> alarms = model(config);
        ModelSignalLog signalLog(alarms.data());
        alarms->updateAlarms(batch({spec(100).partner(105), spec(105).went().partner(100), spec(200).of("pump.b")}),
                             false);
        QCOMPARE(signalLog.take(), (QStringList{"insert 0..2", "batch"}));
        // A changed went alarm: with "notifyPartner" its came partner's row changes too,
        // in one run.
        alarms->updateAlarms(batch({spec(105).went().partner(100).prio(3)}), false);
        // Only the went alarm in row 1 has a new version. With the setting on, its came half in
        // row 0 joins it, and the two adjacent rows make one run.
        QCOMPARE(signalLog.take(), (QStringList{notifyPartner ? "change 0..1" : "change 1..1", "batch"}));

        // The went alarm's row goes and comes back: one-row-per-pair views show the came
        // partner, then hide it again, so its row is signalled in any case.
        AlarmSpec obsolete = spec(105).went().partner(100);
        obsolete.obsolete = true;
        alarms->updateAlarms(batch({obsolete}), false);
        QCOMPARE(signalLog.take(), (QStringList{"remove 1..1", "change 0..0", "batch"}));
        // Without a went half in the model, the came alarm is no hidden part of a pair and a
        // one-row-per-pair view has to show it.
        QVERIFY(!alarms->isHiddenPartOfPair(alarms->getAlarmAtRow(0)));
        alarms->updateAlarms(batch({spec(105).went().partner(100)}), false);
        // The removal moved pump.b up to row 1, so the returning alarm is appended as row 2.
        // Partners need not be adjacent, hence a separate change for row 0.
        QCOMPARE(signalLog.take(), (QStringList{"insert 2..2", "change 0..0", "batch"}));
        QVERIFY(alarms->isHiddenPartOfPair(alarms->getAlarmAtRow(0)));
    }
}

void AlarmsModelTest::embeddedFiltersAndKeepUnmatched()
{
    for (const bool keep : {true, false}) {
        AlarmModelConfiguration config = configuration();
        // Only priorities above 50 pass: of the three alarms below, 60 and 70 get rows and 10 does
        // not.
        QVERIFY(config.parse(QStringList(), QJsonDocument::fromJson(QByteArray(R"({"keepUnmatched": )") +
                                                                    (keep ? "true" : "false") +
                                                                    R"(, "embeddedFilters": {"filterRulesSets": [)"
                                                                    R"({"include": true, "filters": [{"filter": )"
                                                                    R"({"valueId": "Priority", "numbers": ">50"}}]}]}})")
                                                    .object()));
        const QSharedPointer<AlarmsModel> alarms = model(config);
        alarms->updateAlarms(batch({spec(100).prio(60), spec(101).prio(10), spec(102).prio(70)}), false);
        QCOMPARE(rows(*alarms), (QStringList{"pump.a@100", "pump.a@102"}));
        // An alarm without a row can still be found by its identity when unmatched alarms are
        // kept; otherwise the model does not hold it at all.
        QCOMPARE(bool(alarms->getAlarmByIdent(ident("pump.a", 101))), keep);

        // A shown alarm whose new version fails the filters loses its row; with
        // "keepUnmatched" the new version is held without one.
        alarms->updateAlarms(batch({spec(100).prio(5)}), false);
        QCOMPARE(rows(*alarms), QStringList{"pump.a@102"});
        const QSharedPointer<AlarmInstance> held = alarms->getAlarmByIdent(ident("pump.a", 100));
        QCOMPARE(bool(held), keep);
        if (keep) {
            // Row -1 marks an alarm that is held but not shown. The priority of 5 proves that the
            // failing version replaced the old one.
            QCOMPARE(held->getRow(), -1);
            QCOMPARE(priority(*alarms, ident("pump.a", 100)), 5);
            // ... and gets its row back when a later version passes.
            alarms->updateAlarms(batch({spec(100).prio(80)}), false);
            // The alarm does not return to its former place: it lost row 0 and is appended behind
            // second 102.
            QCOMPARE(rows(*alarms), (QStringList{"pump.a@102", "pump.a@100"}));
        }
    }
}

void AlarmsModelTest::updatePeriodBuffersBatches()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration(200));
    ModelSignalLog signalLog(alarms.data());
    // The first batch never waits.
    alarms->updateAlarms(batch({spec(100)}), false);
    QCOMPARE(signalLog.take(), (QStringList{"insert 0..0", "batch"}));

    // Later ones wait for the period; a later version of an alarm replaces the buffered one.
    alarms->updateAlarms(batch({spec(101).prio(1)}), false);
    // Second 101 is now buffered twice, with priority 1 and then 2; only the later version may
    // reach the rows.
    alarms->updateAlarms(batch({spec(101).prio(2), spec(102)}), true);
    QCOMPARE(alarms->rowCount(), 1);
    // A buffered alarm is not found by its identity until its batch is processed.
    QVERIFY(!alarms->getAlarmByIdent(ident("pump.a", 101)));
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 3, 30000);
    // Both waiting batches arrive as one: a single insert of two rows and a single completion
    // signal.
    QCOMPARE(signalLog.take(), (QStringList{"insert 1..2", "batch"}));
    QCOMPARE(priority(*alarms, ident("pump.a", 101)), 2);

    // A batch that comes a whole period after the last processed one goes at once.
    QTest::qWait(250);
    // The wait of 250 ms exceeds the period of 200 ms, so nothing is buffered and the row count
    // can be checked without polling.
    alarms->updateAlarms(batch({spec(103)}), false);
    QCOMPARE(alarms->rowCount(), 4);
}

void AlarmsModelTest::receiverMayCallBackIntoTheModel()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration(100));
    AlarmMap nested = batch({spec(200)});
    QMetaObject::Connection reentry =
        connect(alarms.data(), &AlarmsModel::updateBatchCompleted, this, [&alarms, &nested] {
            // The batch is copied and cleared before the call because that call completes a batch
            // too and enters this handler again. The second entry finds nothing to send, which
            // ends the recursion.
            const AlarmMap once = nested;
            nested.clear();
            if (!once.isEmpty())
                alarms->updateAlarms(once, false);
        });
    // From a batch processed at once ...
    alarms->updateAlarms(batch({spec(100)}), false);
    // The nested batch is processed before the outer call returns, although the period of 100 ms
    // has hardly begun.
    QCOMPARE(rows(*alarms), (QStringList{"pump.a@100", "pump.a@200"}));

    // ... and from one processed by the update period's timer.
    nested = batch({spec(201)});
    alarms->updateAlarms(batch({spec(101)}), false);
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 4, 30000);
    // The handler refers to local variables, so the connection ends before they do.
    disconnect(reentry);
}

void AlarmsModelTest::removeSystemAlsoDropsBufferedAlarms()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration(300));
    alarms->addConnectedSystem(QStringLiteral("Sys2"));
    alarms->updateAlarms(batch({spec(100), spec(100).of("Sys2:pump2.a")}), false);
    // The first batch made rows 0 and 1; this one waits in the buffer with an alarm of each
    // system.
    alarms->updateAlarms(batch({spec(101), spec(101).of("Sys2:pump2.a")}), false);
    ModelSignalLog signalLog(alarms.data());
    alarms->removeSystem(QStringLiteral("Sys2"), false);
    QCOMPARE(signalLog.take(), QStringList{"remove 1..1"});
    // With false as second argument only the alarms go and the system stays connected. With true,
    // further below, the connection goes too.
    QVERIFY(alarms->isSystemConnected(QStringLiteral("Sys2")));
    // The buffered alarm of the own system must still arrive. That of Sys2 would show up here as a
    // third row if removal cleared only the rows.
    QTRY_COMPARE_WITH_TIMEOUT(rows(*alarms), (QStringList{"pump.a@100", "pump.a@101"}), 30000);
    signalLog.take();

    // A system without alarms: nothing changes but the connection.
    alarms->removeSystem(QStringLiteral("Sys2"), true);
    QVERIFY(!alarms->isSystemConnected(QStringLiteral("Sys2")));
    QCOMPARE(signalLog.take(), QStringList());
}

void AlarmsModelTest::resetDropsBufferAndColours()
{
    const QSharedPointer<TestProjectSource> source(
        new TestProjectSource(AlarmSourceConfiguration(&m_log), Constants::ArchiveValarch));
    // The source decides whether a new filter resets the model; the test plays both answers
    // through this field.
    source->m_resetData = true;
    const QSharedPointer<AlarmsModel> alarms = SourcedModel::create(configuration(100), source);
    new QAbstractItemModelTester(alarms.data(), ModelCheck::reporting(), alarms.data());
    const QSharedPointer<ColorUsageCounter> engine(new ColorUsageCounter(&m_log));
    alarms->setColorEngine(engine);
    alarms->updateAlarms(batch({spec(100).colors("red")}), false);
    alarms->updateAlarms(batch({spec(101).colors("blue")}), false);
    QVERIFY(engine->isColorUsed(QStringLiteral("red")));

    ModelSignalLog signalLog(alarms.data());
    SourceAndFilter filter(&m_log, QStringLiteral("query"));
    alarms->applySourceAndFilter(filter);
    // The alarm of second 101 is still in the buffer at this point, while second 100 already has a
    // row and a counted colour.
    QCOMPARE(signalLog.take(), QStringList{"reset"});
    QCOMPARE(source->m_calls, QStringList{"applyFilter:query"});
    QCOMPARE(engine->getColors(), QStringList());
    // Waits well past the period of 100 ms: had the reset left the buffer alone, second 101 would
    // appear as a row by now.
    QTest::qWait(250);
    QCOMPARE(alarms->rowCount(), 0);

    // No reset: rows stay, the filter still reaches the source.
    alarms->updateAlarms(batch({spec(102).colors("green")}), false);
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 1, 30000);
    source->m_resetData = false;
    alarms->applySourceAndFilter(filter);
    QCOMPARE(alarms->rowCount(), 1);
    QCOMPARE(source->m_calls.size(), 2);
}

void AlarmsModelTest::colourCounts()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<ColorUsageCounter> engine(new ColorUsageCounter(&m_log));
    alarms->updateAlarms(batch({spec(100).colors("red", "white"), spec(101).colors("red")}), false);
    // The counts so far move to a new final target.
    alarms->setColorEngine(engine);
    QCOMPARE(engine->getColors(), (QStringList{"red", "white"}));

    alarms->updateAlarms(batch({spec(101).colors("blue")}), false);
    // Second 101 gives up red for blue, but red is still used by second 100 and stays listed.
    QCOMPARE(engine->getColors(), (QStringList{"blue", "red", "white"}));
    alarms->updateAlarms(batch({spec(100).acknowledged().deletedWhenAcknowledged()}), false);
    // The closing version names no colours. The model has to release those of the version it held,
    // red and white, or they would stay counted.
    QCOMPARE(engine->getColors(), QStringList{"blue"});
    alarms->removeSystem(QStringLiteral("Sys"), false);
    QCOMPARE(engine->getColors(), QStringList());
    QVERIFY(m_log.messages().filter(QStringLiteral("Decrement usage for unknown color")).isEmpty());
}

void AlarmsModelTest::partnerMetAgainIsHandledOnce()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    const QSharedPointer<ColorUsageCounter> engine(new ColorUsageCounter(&m_log));
    alarms->setColorEngine(engine);
    // Two alarms use red on purpose: one is to go, and the other shows whether the colour was
    // released too often.
    alarms->updateAlarms(batch({spec(100).colors("red"), spec(100).of("pump.b").colors("red")}), false);

    // The alarm goes first as itself, then comes again as the partner of a later
    // alarm: its colour is released and its row removed once.
    AlarmSpec obsolete = spec(100).colors("red");
    obsolete.obsolete = true;
    alarms->updateAlarms(batch({obsolete, spec(105).went().partner(100).colors("green")}), false);
    QCOMPARE(rows(*alarms), (QStringList{"pump.b@100", "pump.a@105"}));
    // Red was counted twice and is released once, so pump.b still keeps it in use. A second
    // release for the same alarm would have brought the count to zero and dropped it.
    QCOMPARE(engine->getColors(), (QStringList{"green", "red"}));
    QCOMPARE(m_log.messages().filter(QStringLiteral("3|")), QStringList());
    QVERIFY(m_log.messages().filter(QStringLiteral("Decrement usage for unknown color")).isEmpty());
}

void AlarmsModelTest::archiveBatchReplacesHeldIdentity()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration());
    ModelSignalLog signalLog(alarms.data());
    // No analysis: a went alarm that needs nothing gets a row too.
    alarms->updateAlarmsBypassAnalyze(batch({spec(100).prio(1), spec(101).went().acknowledged()}));
    // updateAlarms() would drop this went alarm, as analysis() shows. This path sends no
    // completion signal either.
    QCOMPARE(signalLog.take(), QStringList{"insert 0..1"});
    alarms->updateAlarmsBypassAnalyze(batch({spec(100).prio(5), spec(102)}));
    // The held identity keeps row 0 and is reported as changed, after the insert of the new row.
    QCOMPARE(signalLog.take(), (QStringList{"insert 2..2", "change 0..0"}));
    QCOMPARE(rows(*alarms), (QStringList{"pump.a@100", "pump.a@101", "pump.a@102"}));
    QCOMPARE(priority(*alarms, ident("pump.a", 100)), 5);
}

void AlarmsModelTest::extendedProperties()
{
    const QSharedPointer<AlarmsModel> alarms = model(configuration(500));
    alarms->updateAlarms(batch({spec(100)}), false);
    alarms->updateAlarms(batch({spec(101)}), false);
    ModelSignalLog signalLog(alarms.data());
    PropertiesSet values(&m_log, Constants::Online);
    values.setProperty(PropertyId::Text, QStringLiteral("extended"), Qt::DisplayRole, false);
    // One alarm with a row, one still buffered and one that the model does not hold, which is to
    // be skipped.
    const QList<AlarmIdent> ids{ident("pump.a", 100), ident("pump.a", 101), ident("pump.a", 999)};
    // The method is called by name, so a renamed method or a differently spelled argument type
    // shows only at run time, as a false result. Within one thread the call is direct and its
    // signals are there at once.
    QVERIFY(QMetaObject::invokeMethod(alarms.data(), "applyExtendedProperties", Q_ARG(QList<AlarmIdent>, ids),
                                      Q_ARG(PropertiesSet, values)));
    // Only the alarm with a row is signalled; the buffered one is changed silently and must keep
    // the text when it gets its row.
    QCOMPARE(signalLog.take(), QStringList{"change 0..0"});
    QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 2, 30000);
    for (const AlarmIdent& id : ids.mid(0, 2)) {
        QCOMPARE(alarms->getAlarmByIdent(id)->getProperty(PropertyId::Text, Qt::DisplayRole, false),
                 QVariant(QStringLiteral("extended")));
    }
}

void AlarmsModelTest::copyFromOtherModelAndRemoveSystem()
{
    const QSharedPointer<AlarmsModel> donor = model(configuration());
    donor->updateAlarms(batch({spec(100), spec(101).of("Sys2:pump2.a"), spec(102)}), false);
    const QSharedPointer<AlarmsModel> taker = model(configuration());
    taker->updateAlarms(batch({spec(90), spec(95).of("Sys2:pump2.a")}), false);
    // The other model's alarms of the system come over, as copies owned by this model,
    // in place of what this model held of it; other systems are left as they are.
    taker->copyAlarmsOfSystemFromOther(*donor, QStringLiteral("Sys"));
    // Second 90 belonged to the copied system and is gone, second 95 of Sys2 moved up to row 0,
    // and the copies are appended. The donor's alarm of Sys2 is not taken.
    QCOMPARE(rows(*taker), (QStringList{"pump2.a@95", "pump.a@100", "pump.a@102"}));
    QVERIFY(taker->getAlarmAtRow(1) != donor->getAlarmAtRow(0));
    QCOMPARE(taker->getAlarmAtRow(1)->getModel(), taker.data());
    // Copying marks the system as connected. Holding alarms of Sys2 does not, as that system was
    // never added.
    QCOMPARE(taker->getConnectedSystems(), QStringList{"Sys"});

    ModelSignalLog signalLog(taker.data());
    taker->removeSystem(QStringLiteral("Sys2"), true);
    // The alarms are removed although the system was not counted as connected.
    QCOMPARE(signalLog.take(), QStringList{"remove 0..0"});
    QCOMPARE(rows(*taker), (QStringList{"pump.a@100", "pump.a@102"}));
    taker->debugPrintCounts();
    // Looks at the newest entry only, so no call that logs, such as rowCount(), may come between
    // the two lines.
    QVERIFY(m_log.messages().last().startsWith(QStringLiteral("2|model contains 2 alarms with ")));
}

void AlarmsModelTest::sourceModeSwitch()
{
    AlarmModelConfiguration config = configuration();
    config.m_sourceConfig.m_useOldMetaData = true;
    const QSharedPointer<TestProjectSource> oracle(new TestProjectSource(config.m_sourceConfig, Constants::ArchiveOracle));
    QSharedPointer<AlarmsModel> alarms = SourcedModel::create(config, oracle);
    new QAbstractItemModelTester(alarms.data(), ModelCheck::reporting(), alarms.data());
    QVERIFY(alarms->isUseOldMetaData());
    QVERIFY(alarms->getOldColumnPropertyIds().isEmpty());
    TestConsumer consumer(&m_log);
    alarms->addConsumer(&consumer);
    alarms->addConnectedSystem(QStringLiteral("Sys"));
    alarms->updateAlarmsBypassAnalyze(batch({spec(100)}));

    // The same mode changes nothing; another mode resets the model onto a source of that mode.
    ModelSignalLog signalLog(alarms.data());
    // The model's own shared pointer is passed along, and the new source has the model as its
    // target afterwards.
    alarms->setSourceMode(Constants::ArchiveOracle, QueryFilterParams(), alarms);
    QVERIFY(signalLog.take().isEmpty());
    alarms->setSourceMode(Constants::Online, QueryFilterParams(), alarms);
    QCOMPARE(signalLog.take(), QStringList{"reset"});
    QCOMPARE(alarms->rowCount(), 0);
    QCOMPARE(alarms->getSourceMode(), Constants::Online);
    // The setting came with the configuration for the archive and no longer holds once the model
    // is live.
    QVERIFY(!alarms->isUseOldMetaData());
    // The model forgets its systems without telling its consumers.
    QVERIFY(alarms->getConnectedSystems().isEmpty());
    QCOMPARE(consumer.m_told, QStringList{"+Sys"});
    // The test still holds the first source, yet one instance is listed: the one that has the
    // model as its target.
    QCOMPARE(AbstractAlarmSource::getAllInstances().size(), 1);
    QVERIFY(AbstractAlarmSource::getAllInstances().first().toStrongRef()->findTarget(alarms.data()));
    alarms->removeConsumer(&consumer);
    alarms.reset();
    // Releasing the test's pointer must end the model and its live source together. If the source
    // owned its target, the two would keep each other alive and the list would not be empty.
    QVERIFY(AbstractAlarmSource::getAllInstances().isEmpty());
}

QTEST_GUILESS_MAIN(AlarmsModelTest)
#include "tst_alarmsmodel.moc"
