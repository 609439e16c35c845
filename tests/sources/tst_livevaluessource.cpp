#include "TestPlant.h"
#include "QueryTestSupport.h"

#include "AlarmModelConfiguration.h"
#include "LiveValuesSource.h"
#include "Sim.h"

#include <QScopeGuard>
#include <QtTest>

using namespace QueryTestSupport;

Q_DECLARE_METATYPE(AlarmIdent)

// Setting up the reader of live element values and handing its answers on.
class LiveValuesSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void refreshPeriodMinimum_data();
    void refreshPeriodMinimum();
    void firstTickReportsThePeriod();
    void answersReachTheListener();
    void answerForAGoneSourceIsIgnored();
    void readsPerTick_data();
    void readsPerTick();
    void missingValuesGetTheErrorValue();
    void refusedReadsEndTheirWait();
    void cycleEndsWithTheLastAnswer();
    void unansweredReadsAreGivenUp_data();
    void unansweredReadsAreGivenUp();
    void olderAnswersNeverReplaceNewerValues_data();
    void olderAnswersNeverReplaceNewerValues();
    void randomLateAnswersNeverGoBack_data();
    void randomLateAnswersNeverGoBack();

private:
    static AlarmIdent alarm(const QString& dpe, int second)
    {
        return AlarmIdent(sim::id(dpe + QStringLiteral(":_alert_hdl..")), QDateTime::fromSecsSinceEpoch(second), 0);
    }
    static AlarmModelConfiguration limits(LogCapture* log, int perRead, int perFlush)
    {
        AlarmModelConfiguration configuration(log);
        configuration.m_maxDpesInDpGetRequest = static_cast<quint16>(perRead);
        configuration.m_maxDpGetRequests = static_cast<quint16>(perFlush);
        return configuration;
    }
    // Each read sent since the count given, as "<system>:<number of elements>".
    static QStringList readsSince(int first)
    {
        QStringList reads;
        for (const QStringList& elements : sim::readRequests().mid(first))
            reads << elements.value(0).section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') + QString::number(elements.size());
        return reads;
    }
    // "<element>@<second>", for messages.
    static QString describe(const AlarmIdent& alarm)
    {
        return LiveValuesSource::idToName(alarm.getDpIdentifier()) + QLatin1Char('@') +
               QString::number(alarm.getTimeMSecs() / 1000);
    }
    // The texts of the values the spy saw.
    static QStringList texts(const QSignalSpy& values)
    {
        QStringList result;
        for (const QList<QVariant>& value : values)
            result << value.at(2).toString();
        return result;
    }

    // The reads whose answers the platform holds back, in the order they were sent,
    // each with whether the source has given it up.
    struct HeldReads
    {
        QList<bool> givenUp;

        // Takes note of the reads held since the last call.
        void sent()
        {
            while (givenUp.size() < sim::heldCount())
                givenUp << false;
        }
        // Lets one held answer come, and waits until it is delivered.
        bool answer(int index)
        {
            if (!sim::releaseHeldAnswer(index))
                return false;
            givenUp.removeAt(index);
            return sim::waitForIdle();
        }
        int outstanding() const { return givenUp.count(false); }
    };
    // A read time-out that no test reaches: reads are given up only when a test asks.
    static const int noGiveUp = 1000000;
    // Gives up every held read not given up yet: the read time-out is short until the
    // source has logged each of them.
    static bool giveUp(HeldReads& held, const LogCapture& log)
    {
        const auto givenUp = [&log] {
            return log.messages(MsgLoggerEnums::Warning).filter(QStringLiteral(" ms, giving up DPE(s): ")).size();
        };
        const int expected = givenUp() + held.outstanding();
        LiveValuesSource::setReadTimeout(1);
        const bool done = QTest::qWaitFor([&] { return givenUp() == expected; }, 30000);
        LiveValuesSource::setReadTimeout(noGiveUp);
        for (bool& given : held.givenUp)
            given = true;
        return done;
    }
    // Sets the test back to answers delivered as they come and the usual time-out.
    static void deliverAnswersAgain()
    {
        LiveValuesSource::setReadTimeout(0);
        sim::dropAnswers(false);
        sim::holdAnswers(false);
        sim::releaseHeldAnswers();
        sim::waitForIdle();
    }

    LogCapture m_log;
};

void LiveValuesSourceTest::initTestCase()
{
    qRegisterMetaType<QList<AlarmIdent>>();
    QVERIFY(TestPlant::build());
    // Seven elements in each of three systems for the batch tests.
    QVERIFY(sim::addSystem(3, QStringLiteral("Sys3")));
    for (SystemNumType system = 1; system <= 3; ++system) {
        for (int dp = 0; dp < 7; ++dp)
            QVERIFY(sim::addDp(QStringLiteral("d%1").arg(dp), QStringLiteral("T"), system));
    }
    quietFunctionNames(m_log);
}

void LiveValuesSourceTest::cleanupTestCase()
{
    // Frees the answer objects of the reads the platform dropped.
    sim::reset();
}

void LiveValuesSourceTest::init()
{
    m_log.clear();
}

void LiveValuesSourceTest::refreshPeriodMinimum_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("just too short") << 4999
                                    << QStringList{"2|Refresh period for online DPE values 4999 is too short, using minimum 5000"};
    QTest::newRow("minimum") << 5000 << QStringList();
}

void LiveValuesSourceTest::refreshPeriodMinimum()
{
    QFETCH(int, period);
    QFETCH(QStringList, warnings);
    AlarmModelConfiguration configuration(&m_log);
    configuration.m_liveDpeRefreshPeriod = period;
    LiveValuesSource source(configuration, nullptr);
    QCOMPARE(m_log.messages().filter(QStringLiteral("2|")), warnings);
}

void LiveValuesSourceTest::firstTickReportsThePeriod()
{
    QObject parent;
    LiveValuesSource* source = new LiveValuesSource(AlarmModelConfiguration(&m_log), &parent);
    QCOMPARE(source->parent(), &parent);
    QSignalSpy periods(source, &LiveValuesSource::updatePeriodGone);
    // The last period lies a year back: the first tick reports it, the next ones wait.
    QTRY_COMPARE_WITH_TIMEOUT(periods.size(), 1, 30000);
    QTest::qWait(300);
    QCOMPARE(periods.size(), 1);
}

void LiveValuesSourceTest::answersReachTheListener()
{
    LiveValuesSource source(AlarmModelConfiguration(&m_log), nullptr);
    QSignalSpy values(&source, &LiveValuesSource::liveValueArrived);
    QSignalSpy done(&source, &LiveValuesSource::updateBatchDone);
    const int requests = sim::requestCount();
    // An alarm known only by names has no element to read.
    source.addRequest(AlarmIdent(QDateTime::fromSecsSinceEpoch(1), 0, 0));
    source.addRequest(alarm(QStringLiteral("pump.a"), 100));
    source.addRequest(alarm(QStringLiteral("pump.a"), 101));
    source.addRequest(alarm(QStringLiteral("pump.b"), 100));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
    QCOMPARE(sim::requestCount(), requests + 1);
    QCOMPARE(values.size(), 2);
    // Both alarms of one element share its value, formatted with the element's format and unit.
    QCOMPARE(values.at(0).at(0).value<QList<AlarmIdent>>(),
             (QList<AlarmIdent>{alarm(QStringLiteral("pump.a"), 100), alarm(QStringLiteral("pump.a"), 101)}));
    QCOMPARE(values.at(0).at(1), QVariant(12.5));
    QCOMPARE(values.at(0).at(2).toString(), QStringLiteral("12.50 bar"));
    QVERIFY(values.at(0).at(3).toDateTime().isValid());
    QCOMPARE(values.at(1).at(1), QVariant(7));
    QCOMPARE(values.at(1).at(2).toString(), QStringLiteral("7"));
}

void LiveValuesSourceTest::answerForAGoneSourceIsIgnored()
{
    sim::holdAnswers(true);
    LiveValuesSource* source = new LiveValuesSource(AlarmModelConfiguration(&m_log), nullptr);
    source->addRequest(alarm(QStringLiteral("pump.a"), 100));
    QTRY_COMPARE_WITH_TIMEOUT(sim::heldCount(), 1, 30000);
    delete source;
    sim::holdAnswers(false);
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(sim::ownedAnswerCount(), 0);
}

void LiveValuesSourceTest::readsPerTick_data()
{
    QTest::addColumn<int>("systems");
    QTest::addColumn<int>("perRead");
    QTest::addColumn<int>("perFlush");
    QTest::addColumn<QStringList>("reads");

    QTest::newRow("one system over three passes") << 1 << 3 << 16 << QStringList{"Sys:3", "Sys:3", "Sys:1"};
    QTest::newRow("one read per system and pass")
        << 3 << 3 << 16 << QStringList{"Sys:3", "Sys2:3", "Sys3:3", "Sys:3", "Sys2:3", "Sys3:3", "Sys:1", "Sys2:1", "Sys3:1"};
    QTest::newRow("reads per flush") << 3 << 3 << 4 << QStringList{"Sys:3", "Sys2:3", "Sys3:3", "Sys:3"};
    QTest::newRow("whole systems") << 2 << 7 << 16 << QStringList{"Sys:7", "Sys2:7"};
}

void LiveValuesSourceTest::readsPerTick()
{
    QFETCH(int, systems);
    QFETCH(int, perRead);
    QFETCH(int, perFlush);
    QFETCH(QStringList, reads);
    sim::holdAnswers(true);
    LiveValuesSource source(limits(&m_log, perRead, perFlush), nullptr);
    const QStringList names{"Sys", "Sys2", "Sys3"};
    for (int system = systems - 1; system >= 0; --system) {
        for (int dp = 6; dp >= 0; --dp)
            source.addRequest(alarm(QStringLiteral("%1:d%2.a").arg(names.at(system)).arg(dp), 100));
    }
    const int first = sim::readRequests().size();
    source.flushRequests();
    QCOMPARE(readsSince(first), reads);
    // Reads still outstanding do not hold the next tick back.
    if (reads.size() < systems * 7 / perRead)
        QTRY_VERIFY_WITH_TIMEOUT(sim::readRequests().size() > first + reads.size(), 30000);
    sim::holdAnswers(false);
    sim::releaseHeldAnswers();
    QVERIFY(sim::waitForIdle());
}

void LiveValuesSourceTest::missingValuesGetTheErrorValue()
{
    LiveValuesSource source(AlarmModelConfiguration(&m_log), nullptr);
    QSignalSpy values(&source, &LiveValuesSource::liveValueArrived);
    QSignalSpy done(&source, &LiveValuesSource::updateBatchDone);
    sim::clearRecordedErrors();
    const AlarmIdent unknown(DpIdentifier(1, 999, 2, 23, 0, 0, 1), QDateTime::fromSecsSinceEpoch(100), 0);
    source.addRequest(unknown);
    source.addRequest(alarm(QStringLiteral("pump.b"), 100));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
    // The element the platform does not know comes after those it answered.
    QCOMPARE(texts(values), (QStringList{"7", "???"}));
    QCOMPARE(values.at(1).at(0).value<QList<AlarmIdent>>(), QList<AlarmIdent>{unknown});
    QCOMPARE(values.at(1).at(1), QVariant(QStringLiteral("? dpGet() ?")));
    QCOMPARE(sim::recordedErrors().size(), 1);
    QCOMPARE(m_log.messages().filter(QStringLiteral("2|callback for dpGet() brought error: ")).size(), 1);
    QCOMPARE(m_log.messages().filter(QStringLiteral("2|No live value arrived for ")).size(), 1);
}

void LiveValuesSourceTest::refusedReadsEndTheirWait()
{
    LiveValuesSource source(limits(&m_log, 1, 16), nullptr);
    QSignalSpy values(&source, &LiveValuesSource::liveValueArrived);
    QSignalSpy done(&source, &LiveValuesSource::updateBatchDone);

    // Refused alone: its alarms get the error value at once, and the cycle ends.
    sim::refuseRequests(1);
    source.addRequest(alarm(QStringLiteral("pump.a"), 100));
    source.flushRequests();
    QCOMPARE(texts(values), QStringList{"???"});
    QCOMPARE(done.size(), 1);
    QCOMPARE(m_log.messages().filter(QStringLiteral("3|dpGet() call failed for DPE(s): ")).size(), 1);

    // Refused beside a read that is sent: the cycle ends with that read's answer.
    values.clear();
    sim::refuseRequests(1);
    source.addRequest(alarm(QStringLiteral("pump.a"), 100));
    source.addRequest(alarm(QStringLiteral("pump.b"), 100));
    source.flushRequests();
    QCOMPARE(texts(values), QStringList{"???"});
    QCOMPARE(done.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 30000);
    QCOMPARE(texts(values), (QStringList{"???", "7"}));
}

void LiveValuesSourceTest::cycleEndsWithTheLastAnswer()
{
    sim::holdAnswers(true);
    LiveValuesSource source(AlarmModelConfiguration(&m_log), nullptr);
    QSignalSpy values(&source, &LiveValuesSource::liveValueArrived);
    QSignalSpy done(&source, &LiveValuesSource::updateBatchDone);
    source.addRequest(alarm(QStringLiteral("pump.a"), 100));
    source.flushRequests();
    // A request added while a read is outstanding postpones the end to its own answer.
    source.addRequest(alarm(QStringLiteral("pump.b"), 100));
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(values.size(), 1, 30000);
    QCOMPARE(done.size(), 0);
    // The next tick may have sent its read while answers were held.
    sim::holdAnswers(false);
    sim::releaseHeldAnswers();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
    QCOMPARE(texts(values), (QStringList{"12.50 bar", "7"}));
}

void LiveValuesSourceTest::unansweredReadsAreGivenUp_data()
{
    QTest::addColumn<bool>("late");
    QTest::newRow("never answered") << false;
    QTest::newRow("answered after it was given up") << true;
}

void LiveValuesSourceTest::unansweredReadsAreGivenUp()
{
    QFETCH(bool, late);
    LiveValuesSource::setReadTimeout(300);
    const auto restore = qScopeGuard([] {
        LiveValuesSource::setReadTimeout(0);
        sim::dropAnswers(false);
        sim::holdAnswers(false);
        sim::releaseHeldAnswers();
    });
    const QString givenUp = QStringLiteral("2|no answer to dpGet() within 300 ms, giving up DPE(s): ");
    LiveValuesSource source(limits(&m_log, 1, 16), nullptr);
    QSignalSpy values(&source, &LiveValuesSource::liveValueArrived);
    QSignalSpy done(&source, &LiveValuesSource::updateBatchDone);

    // The read of one element gets no answer, the read of the other does.
    if (late)
        sim::holdAnswers(true);
    else
        sim::dropAnswers(true);
    source.addRequest(alarm(QStringLiteral("pump.a"), 100));
    source.flushRequests();
    sim::holdAnswers(false);
    sim::dropAnswers(false);
    source.addRequest(alarm(QStringLiteral("pump.b"), 100));
    source.flushRequests();

    // The unanswered read is given up: its alarm gets the error value and the cycle ends.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
    QStringList arrived = texts(values);
    arrived.sort();
    QCOMPARE(arrived, (QStringList{"7", "???"}));
    const int failed = texts(values).indexOf(QStringLiteral("???"));
    QCOMPARE(values.at(failed).at(0).value<QList<AlarmIdent>>(), QList<AlarmIdent>{alarm(QStringLiteral("pump.a"), 100)});
    QCOMPARE(m_log.messages().filter(givenUp).size(), 1);

    // An answer that comes after all is dropped: its cycle ended when it was given up.
    // Later cycles end as ever, and the given-up read is logged once.
    values.clear();
    if (late) {
        QCOMPARE(sim::releaseHeldAnswers(), 1);
        QVERIFY(sim::waitForIdle());
        QCOMPARE(texts(values), QStringList());
        QCOMPARE(done.size(), 1);
    }
    source.addRequest(alarm(QStringLiteral("pump.b"), 100));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 30000);
    QCOMPARE(texts(values), QStringList{"7"});
    QCOMPARE(m_log.messages().filter(givenUp).size(), 1);
}

void LiveValuesSourceTest::olderAnswersNeverReplaceNewerValues_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("cycles");

    // Steps on the element pump.a: "set <value>", "read <alarms' seconds>" (a read whose
    // answer is held back), "answer <index among the held answers>", "give up".
    // Values: each value handed on, as "<alarms' seconds>=<text>".
    QTest::newRow("given up, answered after a newer read")
        << QStringList{"set 20", "read 100", "give up", "set 11", "read 100", "answer 1", "answer 0"}
        << QStringList{"100=???", "100=11.00 bar"} << 2;
    QTest::newRow("given up, answered before the next read")
        << QStringList{"set 20", "read 100", "give up", "answer 0", "set 11", "read 100", "answer 0"}
        << QStringList{"100=???", "100=11.00 bar"} << 2;
    QTest::newRow("two reads of one alarm answered in reverse order")
        << QStringList{"set 20", "read 100", "set 11", "read 100", "answer 1", "answer 0"}
        << QStringList{"100=11.00 bar", "100=11.00 bar"} << 1;
    QTest::newRow("reads of two alarms of one element answered in reverse order")
        << QStringList{"set 20", "read 100", "set 11", "read 101", "answer 1", "answer 0"}
        << QStringList{"101=11.00 bar", "100=11.00 bar"} << 1;
    QTest::newRow("given up after a newer read was answered")
        << QStringList{"set 20", "read 100", "set 11", "read 100 101", "answer 1", "give up", "answer 0"}
        << QStringList{"100+101=11.00 bar", "100=11.00 bar"} << 1;
}

void LiveValuesSourceTest::olderAnswersNeverReplaceNewerValues()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, values);
    QFETCH(int, cycles);
    const auto restore = qScopeGuard([] {
        deliverAnswersAgain();
        sim::setValue(QStringLiteral("pump.a"), 12.5);
    });
    LiveValuesSource::setReadTimeout(noGiveUp);
    sim::holdAnswers(true);
    LiveValuesSource source(AlarmModelConfiguration(&m_log), nullptr);
    QStringList handedOn;
    connect(&source, &LiveValuesSource::liveValueArrived,
            [&handedOn](const QList<AlarmIdent>& alarms, const QVariant&, const QString& text, const QDateTime&) {
                QStringList seconds;
                for (const AlarmIdent& alarm : alarms)
                    seconds << QString::number(alarm.getTimeMSecs() / 1000);
                handedOn << seconds.join(QLatin1Char('+')) + QLatin1Char('=') + text;
            });
    QSignalSpy done(&source, &LiveValuesSource::updateBatchDone);
    HeldReads held;
    for (const QString& step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("set")) {
            QVERIFY(sim::setValue(QStringLiteral("pump.a"), words.at(1).toDouble()));
        } else if (words.first() == QLatin1String("read")) {
            for (const QString& second : words.mid(1))
                source.addRequest(alarm(QStringLiteral("pump.a"), second.toInt()));
            source.flushRequests();
            held.sent();
        } else if (words.first() == QLatin1String("answer")) {
            QVERIFY2(held.answer(words.at(1).toInt()), qPrintable(step));
        } else {
            QVERIFY(giveUp(held, m_log));
        }
    }
    QCOMPARE(handedOn, values);
    QCOMPARE(done.size(), cycles);
}

void LiveValuesSourceTest::randomLateAnswersNeverGoBack_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void LiveValuesSourceTest::randomLateAnswersNeverGoBack()
{
    // The elements' values rise while reads are held back, answered in random order,
    // given up and refused. No alarm's value ever goes back to an older one, every
    // cycle end has reads of its own, and a last round of reads shows the values the
    // simulator holds.
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QStringList elements{"pump.a", "pump.b", "Sys2:pump2.b"};
    const auto restore = qScopeGuard([] {
        deliverAnswersAgain();
        sim::setValue(QStringLiteral("pump.a"), 12.5);
        sim::setValue(QStringLiteral("pump.b"), 7);
    });
    LiveValuesSource::setReadTimeout(noGiveUp);
    // Warnings only: the log keeps the give-ups of the whole run.
    LogCapture log;
    log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    QMap<QString, int> truth;
    int newest = 0;
    for (const QString& element : elements) {
        truth.insert(element, ++newest);
        QVERIFY(sim::setValue(element, newest));
    }
    LiveValuesSource source(limits(&log, 2, 16), nullptr);
    QStringList steps;
    QStringList faults;
    QMap<AlarmIdent, double> shown;
    connect(&source, &LiveValuesSource::liveValueArrived,
            [&](const QList<AlarmIdent>& alarms, const QVariant& raw, const QString&, const QDateTime&) {
                if (raw.type() == QVariant::String)
                    return;  // the error value
                for (const AlarmIdent& alarm : alarms) {
                    if (raw.toDouble() < shown.value(alarm, 0))
                        faults << QStringLiteral("%1 went back from %2 to %3 after: %4")
                                      .arg(describe(alarm))
                                      .arg(shown.value(alarm))
                                      .arg(raw.toDouble())
                                      .arg(steps.join(QLatin1String(", ")));
                    shown.insert(alarm, raw.toDouble());
                }
            });
    int readsAtCycleEnd = sim::readRequests().size();
    int cycles = 0;
    connect(&source, &LiveValuesSource::updateBatchDone, [&] {
        ++cycles;
        const int reads = sim::readRequests().size();
        if (reads == readsAtCycleEnd)
            faults << QStringLiteral("a cycle ended twice after: ") + steps.join(QLatin1String(", "));
        readsAtCycleEnd = reads;
    });

    HeldReads held;
    bool holding = false;
    const auto randomAlarm = [&] {
        return alarm(elements.at(random.bounded(elements.size())), 100 + random.bounded(3));
    };
    for (int step = 0; step < 150; ++step) {
        const int operation = random.bounded(10);
        if (operation < 3) {
            const QString element = elements.at(random.bounded(elements.size()));
            truth[element] = ++newest;
            QVERIFY(sim::setValue(element, newest));
            steps << QStringLiteral("%1=%2").arg(element).arg(newest);
        } else if (operation < 6) {
            if (random.bounded(8) == 0) {
                sim::refuseRequests(1);
                steps << QStringLiteral("refused");
            }
            for (int count = 1 + random.bounded(3); count > 0; --count) {
                const AlarmIdent requested = randomAlarm();
                source.addRequest(requested);
                steps << QStringLiteral("read ") + describe(requested);
            }
            source.flushRequests();
            held.sent();
            QVERIFY(sim::waitForIdle());
        } else if (operation == 6) {
            holding = !holding;
            sim::holdAnswers(holding);
            steps << (holding ? QStringLiteral("hold") : QStringLiteral("deliver"));
        } else if (operation < 9) {
            if (held.givenUp.isEmpty())
                continue;
            const int index = random.bounded(held.givenUp.size());
            steps << QStringLiteral("answer %1").arg(index);
            QVERIFY(held.answer(index));
        } else {
            steps << QStringLiteral("give up");
            QVERIFY(giveUp(held, log));
        }
    }

    // Every answer held comes, in random order; then each alarm is read once more.
    sim::holdAnswers(false);
    while (!held.givenUp.isEmpty())
        QVERIFY(held.answer(random.bounded(held.givenUp.size())));
    const int cyclesBefore = cycles;
    for (const QString& element : elements) {
        for (int second = 100; second <= 102; ++second)
            source.addRequest(alarm(element, second));
    }
    source.flushRequests();
    QVERIFY(sim::waitForIdle());
    QCOMPARE(cycles, cyclesBefore + 1);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    for (const QString& element : elements) {
        for (int second = 100; second <= 102; ++second)
            QCOMPARE(shown.value(alarm(element, second)), double(truth.value(element)));
    }
}

QTEST_GUILESS_MAIN(LiveValuesSourceTest)
#include "tst_livevaluessource.moc"
