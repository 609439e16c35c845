#include "TestPlant.h"
#include "QueryTestSupport.h"
#include "RegisteredSource.h"

#include "AlarmSourceValarch.h"
#include "AlarmsModel.h"
#include "QueryBuilderValarch.h"
#include "Sim.h"
#include "TimeRange.h"
#include "localZone.h"

#include <QtTest>

#include <limits>
#include <time.h>

using namespace QueryTestSupport;

namespace
{
QDateTime utc(int month, int day, int hour, int minute, int msec = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute).addMSecs(msec), Qt::UTC);
}

// An arbitrary range from start to end in the time spec of the two times.
TimeRange rangeOf(const MsgLoggingProducer* log, const QDateTime& start, const QDateTime& end)
{
    TimeRange range(log, start.timeSpec());
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(start);
    range.setEndTime(end);
    return range;
}

const QString textFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
}

// Value-archive ranges in a zone with daylight saving: the platform reads the range
// as local wall-clock times, which the clocks repeat in autumn and skip in spring.
// In this zone the clocks go back from 03:00 to 02:00 on 27 October 2024 (01:00 UTC)
// and forward from 02:00 to 03:00 on 31 March 2024 (01:00 UTC).
class ValarchDaylightTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writtenTimes_data();
    void writtenTimes();
    void instantsOfClockTimes_data();
    void instantsOfClockTimes();
    void farEndsOfTheMilliseconds_data();
    void farEndsOfTheMilliseconds();
    void rangeStartingInTheSkippedHour();
    void rowsOfTheExactRange_data();
    void rowsOfTheExactRange();

private:
    LogCapture m_log;
};

void ValarchDaylightTest::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCOMPARE(utc(10, 27, 1, 30).toLocalTime().toString(textFormat), QStringLiteral("2024.10.27 02:30:00.000"));
}

void ValarchDaylightTest::init()
{
    quietFunctionNames(m_log);
    m_log.clear();
}

void ValarchDaylightTest::cleanup()
{
    QVERIFY(sim::waitForIdle());
}

void ValarchDaylightTest::writtenTimes_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("widened");
    QTest::addColumn<QDateTime>("instant");

    const QDateTime firstPass = utc(10, 27, 0, 30);
    const QDateTime secondPass = utc(10, 27, 1, 30);
    // The repeated hour, read either way: a start from before it, an end from after it.
    QTest::newRow("start in the first pass") << firstPass << true << "2024.10.27 01:59:59.999" << true << firstPass;
    QTest::newRow("start in the second pass") << secondPass << true << "2024.10.27 01:59:59.999" << true << secondPass;
    QTest::newRow("end in the first pass") << firstPass << false << "2024.10.27 03:00:00.000" << true << firstPass;
    QTest::newRow("end in the second pass") << secondPass << false << "2024.10.27 03:00:00.000" << true << secondPass;
    QTest::newRow("end at the start of the repeated hour")
        << utc(10, 27, 0, 0) << false << "2024.10.27 03:00:00.000" << true << utc(10, 27, 0, 0);
    QTest::newRow("start at its last millisecond")
        << utc(10, 27, 1, 59, 59999) << true << "2024.10.27 01:59:59.999" << true << utc(10, 27, 1, 59, 59999);
    const QDateTime localSecond(QDate(2024, 10, 27), QTime(2, 30), Qt::LocalTime);
    QTest::newRow("local time in the repeated hour, as an end")
        << localSecond << false << "2024.10.27 03:00:00.000" << true << secondPass;
    // Times next to it name one instant.
    QTest::newRow("just before the repeated hour")
        << utc(10, 26, 23, 59, 59999) << false << "2024.10.27 01:59:59.999" << false << utc(10, 26, 23, 59, 59999);
    QTest::newRow("just after it") << utc(10, 27, 2, 0) << true << "2024.10.27 03:00:00.000" << false
                                   << utc(10, 27, 2, 0);
    // A local time the clocks skipped: the first valid time after it, from either end.
    const QDateTime skipped(QDate(2024, 3, 31), QTime(2, 30), Qt::LocalTime);
    QTest::newRow("start in the skipped hour") << skipped << true << "2024.03.31 03:00:00.000" << false
                                               << utc(3, 31, 1, 0);
    QTest::newRow("end in the skipped hour") << skipped << false << "2024.03.31 03:00:00.000" << false
                                             << utc(3, 31, 1, 0);
    QTest::newRow("start of the skipped hour")
        << QDateTime(QDate(2024, 3, 31), QTime(2, 0), Qt::LocalTime) << true << "2024.03.31 03:00:00.000" << false
        << utc(3, 31, 1, 0);
    QTest::newRow("around the skipped hour") << utc(3, 31, 0, 59, 59999) << false << "2024.03.31 01:59:59.999"
                                             << false << utc(3, 31, 0, 59, 59999);
    QTest::newRow("no time") << QDateTime() << true << QString() << false << QDateTime();
}

void ValarchDaylightTest::writtenTimes()
{
    QFETCH(QDateTime, time);
    QFETCH(bool, start);
    QFETCH(QString, written);
    QFETCH(bool, widened);
    QFETCH(QDateTime, instant);

    bool wide = false;
    const QDateTime local = localZone::coveringWallTime(time, start, wide);
    QCOMPARE(local.toString(textFormat), written);
    QCOMPARE(wide, widened);
    // A local time: its clock time is that of local time at its instant.
    QVERIFY(!local.isValid() || local.toString(textFormat) == local.toLocalTime().toString(textFormat));
    QCOMPARE(localZone::toInstant(time, start), instant);
    // The text written has one reading, and it covers the instant.
    const QDateTime read = QDateTime::fromString(written, textFormat);
    QVERIFY(!instant.isValid() || (start ? read <= instant : instant <= read));
}

void ValarchDaylightTest::instantsOfClockTimes_data()
{
    // A local clock time, given as the same date and clock time in UTC, or a UTC time.
    QTest::addColumn<QDateTime>("clockTime");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");

    // The repeated hour: a start at the first occurrence, an end at the last.
    QTest::newRow("in the repeated hour") << utc(10, 27, 2, 30) << true << utc(10, 27, 0, 30) << utc(10, 27, 1, 30);
    QTest::newRow("its first millisecond") << utc(10, 27, 2, 0) << true << utc(10, 27, 0, 0) << utc(10, 27, 1, 0);
    QTest::newRow("its last millisecond") << utc(10, 27, 2, 59, 59999) << true << utc(10, 27, 0, 59, 59999)
                                          << utc(10, 27, 1, 59, 59999);
    QTest::newRow("just after it") << utc(10, 27, 3, 0) << true << utc(10, 27, 2, 0) << utc(10, 27, 2, 0);
    // The skipped hour: the first valid time after it.
    QTest::newRow("in the skipped hour") << utc(3, 31, 2, 30) << true << utc(3, 31, 1, 0) << utc(3, 31, 1, 0);
    QTest::newRow("a UTC time") << utc(10, 27, 0, 30) << false << utc(10, 27, 0, 30) << utc(10, 27, 0, 30);
    QTest::newRow("no time") << QDateTime() << true << QDateTime() << QDateTime();
}

void ValarchDaylightTest::instantsOfClockTimes()
{
    QFETCH(QDateTime, clockTime);
    QFETCH(bool, local);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);

    // Whichever occurrence the C library read last, the same instants.
    for (const QDateTime& guess : {utc(10, 27, 0, 30), utc(10, 27, 1, 30)}) {
        const QDateTime before = guess.toLocalTime();
        QDateTime(before.date(), before.time(), Qt::LocalTime).toMSecsSinceEpoch();
        const QDateTime time = local ? QDateTime(clockTime.date(), clockTime.time(), Qt::LocalTime) : clockTime;
        QCOMPARE(localZone::toInstant(time, true), start);
        QCOMPARE(localZone::toInstant(time, false), end);
        // The clock time the operator reads stays.
        if (local && time.isValid()) {
            QCOMPARE(localZone::toInstant(time, true).toString(textFormat), time.toString(textFormat));
            QCOMPARE(localZone::toInstant(time, false).toString(textFormat), time.toString(textFormat));
        }
    }
}

void ValarchDaylightTest::farEndsOfTheMilliseconds_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QDateTime>("instant");
    // No clocks were changed there, and local times are held in UTC: never wrapped.
    const QDateTime lowest = QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() + 10, Qt::UTC);
    const QDateTime highest = QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() - 10, Qt::UTC);
    QTest::newRow("UTC, lowest") << lowest << lowest;
    QTest::newRow("UTC, highest") << highest << highest;
    const QDateTime local(lowest.date(), lowest.time(), Qt::LocalTime);
    QTest::newRow("local time, lowest") << local << lowest;
}

void ValarchDaylightTest::farEndsOfTheMilliseconds()
{
    QFETCH(QDateTime, time);
    QFETCH(QDateTime, instant);
    for (const bool start : {true, false}) {
        bool wide = false;
        const QDateTime written = localZone::coveringWallTime(time, start, wide);
        QCOMPARE(written.toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
        QCOMPARE(written.toString(textFormat), instant.toString(textFormat));
        QVERIFY(!wide);
        QCOMPARE(localZone::toInstant(time, start).toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    }
}

void ValarchDaylightTest::rangeStartingInTheSkippedHour()
{
    // Times that become local times in the skipped hour when the range changes its spec.
    TimeRange range = rangeOf(&m_log, utc(3, 31, 2, 30), utc(3, 31, 5, 0));
    range.setTimeSpec(Qt::LocalTime);
    QVERIFY(!range.getStartTime().isValid());
    SourceAndFilter filter(&m_log, QStringLiteral("spring"));
    filter.timeRange = range;
    AlarmSourceConfiguration configuration(&m_log);
    QueryBuilderValarch builder(configuration, QueryFilterParams());
    QStringList warnings;
    QVERIFY(builder.prepareQuery(filter, QStringLiteral("Sys"), warnings));
    QVERIFY2(builder.getQueryText().endsWith(
                 R"( TIMERANGE("2024.03.31 03:00:00.000", "2024.03.31 05:00:00.000", 1, 0)  ORDER BY 0 FIRST 1000)"),
             qPrintable(builder.getQueryText()));
}

void ValarchDaylightTest::rowsOfTheExactRange_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("timeRange");
    QTest::addColumn<bool>("exact");

    // exact: the written range names the range itself, and the query limits the rows.
    const auto row = [](const char* name, const QDateTime& start, const QDateTime& end, int limit,
                        const QString& timeRange, bool exact = false) {
        QTest::newRow(name) << start << end << limit << timeRange << exact;
    };
    const QString autumn = QStringLiteral(R"( TIMERANGE("2024.10.27 %1", "2024.10.27 %2", 1, 0)  ORDER BY 0)");
    row("end in the second pass", utc(10, 26, 23, 30), utc(10, 27, 1, 30), 1000,
        autumn.arg("01:30:00.000", "03:00:00.000"));
    row("start in the second pass", utc(10, 27, 1, 20), utc(10, 27, 2, 30), 1000,
        autumn.arg("01:59:59.999", "03:30:00.000"));
    row("start in the first pass, end in the second", utc(10, 27, 0, 20), utc(10, 27, 1, 40), 1000,
        autumn.arg("01:59:59.999", "03:00:00.000"));
    row("end in the first pass", utc(10, 26, 23, 0), utc(10, 27, 0, 50), 1000,
        autumn.arg("01:00:00.000", "03:00:00.000"));
    row("inside the second pass, to the millisecond", utc(10, 27, 1, 10), utc(10, 27, 1, 30), 1000,
        autumn.arg("01:59:59.999", "03:00:00.000"));
    // The rows before the start take no places of the limit.
    row("start in the second pass, limit 2", utc(10, 27, 1, 20), utc(10, 27, 2, 30), 2,
        autumn.arg("01:59:59.999", "03:30:00.000"));
    const QDateTime localSecond = utc(10, 27, 1, 30).toLocalTime();
    row("local range ending in the repeated hour", utc(10, 26, 23, 30).toLocalTime(), localSecond, 1000,
        autumn.arg("01:30:00.000", "03:00:00.000"));
    const QString spring = QStringLiteral(R"( TIMERANGE("2024.03.31 %1", "2024.03.31 %2", 1, 0)  ORDER BY 0)");
    row("across the skipped hour", utc(3, 31, 0, 30), utc(3, 31, 1, 30), 1000,
        spring.arg("01:30:00.000", "03:30:00.000"), true);
    row("ending where the clocks skip", utc(3, 31, 0, 20), utc(3, 31, 0, 59, 59999), 1000,
        spring.arg("01:20:00.000", "01:59:59.999"), true);
    row("starting after the skip", utc(3, 31, 1, 0), utc(3, 31, 2, 0), 2, spring.arg("03:00:00.000", "04:00:00.000"),
        true);
}

void ValarchDaylightTest::rowsOfTheExactRange()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, limit);
    QFETCH(QString, timeRange);
    QFETCH(bool, exact);

    QVERIFY(TestPlant::build());
    // An alert every ten minutes through both nights.
    QList<SimAlert> alerts;
    QList<QDateTime> times;
    for (const QDateTime& night : {utc(10, 26, 22, 0), utc(3, 30, 22, 0)}) {
        for (int step = 0; step <= 36; ++step)
            times << night.addSecs(600 * step);
    }
    for (const QDateTime& time : qAsConst(times))
        alerts << SimAlert{QStringLiteral("pump.a"), time, 0, QVariantMap{{"_direction", true}, {"_prior", 1}}};
    QVERIFY(sim::archiveAlerts(alerts));

    AlarmModelConfiguration configuration(&m_log);
    configuration.m_sourceConfig.m_maxValarchValues = limit;
    const QSharedPointer<AlarmsModel> alarms =
        AlarmsModel::getInstance(configuration, QueryFilterParams(), Constants::ArchiveValarch);
    const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
    QVERIFY(source);
    SourceAndFilter filter = filterFromSets(&m_log, QStringLiteral("[]"));
    filter.timeRange = rangeOf(&m_log, start, end);
    filter.systems = QStringList{"Sys"};
    filter.sourceMode = Constants::ArchiveValarch;
    alarms->applySourceAndFilter(filter);
    QTRY_COMPARE_WITH_TIMEOUT(source->getState(), Constants::QueryFinished, 30000);

    // The written range, limited by the query only where it is exact.
    const QStringList texts = sim::queryTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().endsWith(timeRange + (exact ? QStringLiteral(" FIRST %1").arg(limit) : QString())),
             qPrintable(texts.first()));

    // Exactly the alerts of the range, the first ones up to the limit.
    QStringList expected;
    for (const QDateTime& time : qAsConst(times)) {
        if (start <= time && time <= end && expected.size() < limit)
            expected << time.toUTC().toString(Qt::ISODate);
    }
    QVERIFY(!expected.isEmpty());
    QStringList found;
    for (int row = 0; row < alarms->rowCount(); ++row)
        found << alarms->getAlarmAtRow(row)->getIdent().getTime(Qt::EditRole).toDateTime().toUTC().toString(Qt::ISODate);
    std::sort(found.begin(), found.end());
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(ValarchDaylightTest)
#include "tst_valarchdaylight.moc"
