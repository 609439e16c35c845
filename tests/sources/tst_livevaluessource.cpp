#include "TestPlant.h"
#include "QueryTestSupport.h"

#include "AlarmModelConfiguration.h"
#include "LiveValuesSource.h"
#include "Sim.h"

#include <QtTest>

using namespace QueryTestSupport;

Q_DECLARE_METATYPE(AlarmIdent)

// Setting up the reader of live element values and handing its answers on.
class LiveValuesSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void refreshPeriodMinimum_data();
    void refreshPeriodMinimum();
    void firstTickReportsThePeriod();
    void answersReachTheListener();
    void answerForAGoneSourceIsIgnored();

private:
    static AlarmIdent alarm(const QString& dpe, int second)
    {
        return AlarmIdent(sim::id(dpe + QStringLiteral(":_alert_hdl..")), QDateTime::fromSecsSinceEpoch(second), 0);
    }

    LogCapture m_log;
};

void LiveValuesSourceTest::initTestCase()
{
    qRegisterMetaType<QList<AlarmIdent>>();
    QVERIFY(TestPlant::build());
    quietFunctionNames(m_log);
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
    QTRY_COMPARE_WITH_TIMEOUT(periods.size(), 1, 1000);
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
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 2000);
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
    QTRY_COMPARE_WITH_TIMEOUT(sim::heldCount(), 1, 2000);
    delete source;
    sim::holdAnswers(false);
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(sim::ownedAnswerCount(), 0);
}

QTEST_GUILESS_MAIN(LiveValuesSourceTest)
#include "tst_livevaluessource.moc"
