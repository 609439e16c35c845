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
    // The texts of the values the spy saw.
    static QStringList texts(const QSignalSpy& values)
    {
        QStringList result;
        for (const QList<QVariant>& value : values)
            result << value.at(2).toString();
        return result;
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

    // An answer that comes after all brings the value; later cycles end as ever, and
    // the given-up read is logged once.
    values.clear();
    int cycles = 1;
    if (late) {
        QCOMPARE(sim::releaseHeldAnswers(), 1);
        ++cycles;
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), cycles, 30000);
        QCOMPARE(texts(values), QStringList{"12.50 bar"});
        values.clear();
    }
    source.addRequest(alarm(QStringLiteral("pump.b"), 100));
    ++cycles;
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), cycles, 30000);
    QCOMPARE(texts(values), QStringList{"7"});
    QCOMPARE(m_log.messages().filter(givenUp).size(), 1);
}

QTEST_GUILESS_MAIN(LiveValuesSourceTest)
#include "tst_livevaluessource.moc"
