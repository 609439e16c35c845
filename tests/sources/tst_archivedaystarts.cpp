#include "QueryTestSupport.h"
#include "RegisteredSource.h"

#include "AlarmSourceConfiguration.h"
#include "AlarmSourceValarch.h"
#include "AlarmsModel.h"
#include "QueryBuilderOracle.h"
#include "Sim.h"
#include "SysOracleArchive.h"
#include "TimeRange.h"
#include "TimeRangePrivate.h"

#include <QTimeZone>
#include <QtTest>

#include <time.h>

using namespace QueryTestSupport;

namespace
{
// The zones whose clocks skip from midnight to one o'clock on some days; CTest runs
// this program once in each (TZ set), alone it takes the first.
const QList<QByteArray> zones{"America/Sao_Paulo", "America/Havana", "America/Santiago"};

QByteArray zoneOfRun()
{
    const QByteArray given = qgetenv("TZ");
    return zones.contains(given) ? given : zones.first();
}

// The zone's rules, read apart from the local time of the process: the wall-clock time
// at an instant, counted like a UTC time.
QDateTime wallClockAt(const QTimeZone& zone, const QDateTime& instant)
{
    QDateTime wall = instant.toUTC().addSecs(zone.offsetFromUtc(instant));
    wall.setTimeSpec(Qt::UTC);
    return wall;
}

// The first instant whose wall-clock time is not before the given one (whole
// minutes): the time itself, or for a time the clocks skipped the moment they were
// put forward. The clocks change on whole minutes.
QDateTime firstInstantFrom(const QTimeZone& zone, const QDateTime& wall)
{
    QDateTime instant = wall.addSecs(-16 * 3600);
    while (wallClockAt(zone, instant) < wall)
        instant = instant.addSecs(60);
    return instant;
}

QDateTime dayStart(const QTimeZone& zone, const QDate& date)
{
    return firstInstantFrom(zone, QDateTime(date, QTime(0, 0), Qt::UTC));
}

QDate monday(const QDate& date)
{
    return date.addDays(1 - date.dayOfWeek());
}

QDate firstOfMonth(const QDate& date)
{
    return date.addDays(1 - date.day());
}

// The window of a kind of range at now, from the zone's rules: days start at their
// first instant, and a window that ends where a day starts ends one millisecond before.
QPair<QDateTime, QDateTime> expectedWindow(const QTimeZone& zone, TimeRange::RangeType kind, int count,
                                           const QDateTime& now)
{
    const QDate today = wallClockAt(zone, now).date();
    const QDateTime soon = now.toUTC().addSecs(60);
    switch (kind) {
    case TimeRange::ThisDay: return {dayStart(zone, today), soon};
    case TimeRange::ThisWeek: return {dayStart(zone, monday(today)), soon};
    case TimeRange::ThisMonth: return {dayStart(zone, firstOfMonth(today)), soon};
    case TimeRange::LastDays: {
        // The same clock time, or the first valid time after it.
        const QDateTime wall = wallClockAt(zone, now).addDays(-count);
        return {firstInstantFrom(zone, wall), soon};
    }
    case TimeRange::LastWeeks: return {dayStart(zone, today.addDays(-7 * count)), soon};
    case TimeRange::LastMonths: return {dayStart(zone, today.addMonths(-count)), soon};
    case TimeRange::PreviousDay: return {dayStart(zone, today.addDays(-1)), dayStart(zone, today).addMSecs(-1)};
    case TimeRange::PreviousWeek:
        return {dayStart(zone, monday(today.addDays(-7))), dayStart(zone, monday(today)).addMSecs(-1)};
    case TimeRange::PreviousMonth:
        return {dayStart(zone, firstOfMonth(today.addMonths(-1))), dayStart(zone, firstOfMonth(today)).addMSecs(-1)};
    default: return {};
    }
}

// A bound time text of the relational archive, which is UTC.
QDateTime utcOfText(const QString& text)
{
    return QDateTime(QDate::fromString(text.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy.MM.dd")),
                     QTime::fromString(text.section(QLatin1Char(' '), 1), QStringLiteral("HH:mm:ss.zzz")), Qt::UTC);
}

QString text(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}
}

// Archive ranges on days whose local midnight the clocks skip: "today", "yesterday",
// the weeks and months starting or ending on such a day, and arbitrary ranges with a
// local start or end in the skipped hour. Both archives must select the alarms of the
// window that the zone's rules give, by UTC instant: the value archive end to end on
// the simulated platform, the relational archive by the times its statement binds.
class ArchiveDayStartsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windows_data();
    void windows();

private:
    LogCapture m_log;
    QTimeZone m_zone;
};

void ArchiveDayStartsTest::initTestCase()
{
    qputenv("TZ", zoneOfRun());
    tzset();
    m_zone = QTimeZone(zoneOfRun());
    QVERIFY(m_zone.isValid());
    quietFunctionNames(m_log);
    sim::reset();
    QVERIFY(sim::addSystem(1, QStringLiteral("Sys"), true));
    QVERIFY(sim::addType(QStringLiteral("T"), {{QStringLiteral("a"), FLOAT_VAR}}) != 0);
    QVERIFY(sim::addDp(QStringLiteral("pump"), QStringLiteral("T"), 1) != 0);
    QVERIFY(sim::addType(QStringLiteral("_RDBArchive"), {{QStringLiteral("schema"), DYNTEXT_VAR}}) != 0);
    QVERIFY(sim::addDp(QStringLiteral("_RDBArchive"), QStringLiteral("_RDBArchive")) != 0);
    SysOracleArchive::init(&m_log);
    QVERIFY(sim::waitForIdle());
}

void ArchiveDayStartsTest::cleanupTestCase()
{
    TimeRangePrivate::setFixedCurrentTime(QDateTime());
    sim::reset();
}

void ArchiveDayStartsTest::init()
{
    m_log.clear();
}

void ArchiveDayStartsTest::cleanup()
{
    TimeRangePrivate::setFixedCurrentTime(QDateTime());
    QVERIFY(sim::waitForIdle());
    QVERIFY(AbstractAlarmSource::getAllInstances().isEmpty());
}

void ArchiveDayStartsTest::windows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    // now, or for an arbitrary range its start and end, as local wall-clock times.
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");

    const auto local = [](const QDate& date, int hour, int minute = 0) {
        return QDateTime(date, QTime(hour, minute), Qt::LocalTime);
    };
    const auto kindRow = [](const QString& name, TimeRange::RangeType kind, int count, const QDateTime& now) {
        QTest::newRow(qPrintable(name)) << int(kind) << count << now << QDateTime() << QDateTime();
    };
    const auto arbitraryRow = [](const QString& name, const QDateTime& start, const QDateTime& end) {
        QTest::newRow(qPrintable(name)) << int(TimeRange::Arbitrary) << 1 << QDateTime() << start << end;
    };

    // A Sunday whose midnight is skipped in this zone.
    const QMap<QByteArray, QDate> skippedSundays{{"America/Sao_Paulo", QDate(2018, 11, 4)},
                                                {"America/Havana", QDate(2024, 3, 10)},
                                                {"America/Santiago", QDate(2024, 9, 8)}};
    const QDate day = skippedSundays.value(zoneOfRun());
    const QString on = day.toString(Qt::ISODate);
    kindRow("today on " + on, TimeRange::ThisDay, 1, local(day, 12));
    kindRow("yesterday seen from " + on, TimeRange::PreviousDay, 1, local(day, 12));
    kindRow("yesterday seen from the day after " + on, TimeRange::PreviousDay, 1, local(day.addDays(1), 0, 30));
    kindRow("last day, seen from the day after " + on + " at 00:30", TimeRange::LastDays, 1,
            local(day.addDays(1), 0, 30));
    kindRow("last week, a week after " + on, TimeRange::LastWeeks, 1, local(day.addDays(7), 12));
    kindRow("last month, a month after " + on, TimeRange::LastMonths, 1, local(day.addMonths(1), 12));
    arbitraryRow("starting in the skipped hour of " + on, local(day, 0, 30), local(day, 6));
    arbitraryRow("ending in the skipped hour of " + on, local(day.addDays(-1), 18), local(day, 0, 30));
    arbitraryRow("lying in the skipped hour of " + on, local(day, 0, 10), local(day, 0, 50));

    // A Monday whose midnight is skipped.
    if (zoneOfRun() == "America/Sao_Paulo") {
        const QDate monday(1997, 10, 6);
        kindRow("this week from 1997-10-06", TimeRange::ThisWeek, 1, local(monday.addDays(2), 8));
        kindRow("previous week from 1997-10-06", TimeRange::PreviousWeek, 1, local(monday.addDays(7), 8));
    }
    // A first of the month whose midnight is skipped.
    if (zoneOfRun() == "America/Havana") {
        const QDate first(2012, 4, 1);
        kindRow("this month from 2012-04-01", TimeRange::ThisMonth, 1, local(first.addDays(9), 8));
        kindRow("previous month up to 2012-04-01", TimeRange::PreviousMonth, 1, local(first.addDays(3), 8));
        kindRow("previous month from 2012-04-01", TimeRange::PreviousMonth, 1, local(first.addMonths(1).addDays(4), 8));
        kindRow("last month from 2012-04-01", TimeRange::LastMonths, 1, local(first.addMonths(1), 8));
    }
}

void ArchiveDayStartsTest::windows()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);

    // The window the zone's rules give, in UTC.
    const TimeRange::RangeType type = static_cast<TimeRange::RangeType>(kind);
    QPair<QDateTime, QDateTime> window;
    TimeRange range(&m_log, type == TimeRange::Arbitrary ? Qt::UTC : Qt::LocalTime);
    range.setType(type);
    range.setValueCount(count);
    if (type == TimeRange::Arbitrary) {
        // Given in UTC, then read as local time: the clock times stay and may fall
        // into the skipped hour.
        const QDateTime startWall(start.date(), start.time(), Qt::UTC);
        const QDateTime endWall(end.date(), end.time(), Qt::UTC);
        window = {firstInstantFrom(m_zone, startWall), firstInstantFrom(m_zone, endWall)};
        range.setStartTime(startWall);
        range.setEndTime(endWall);
        range.setTimeSpec(Qt::LocalTime);
    } else {
        TimeRangePrivate::setFixedCurrentTime(now);
        window = expectedWindow(m_zone, type, count, now);
        QCOMPARE(text(range.getStartTime()), text(window.first));
        QCOMPARE(text(range.getEndTime()), text(window.second));
    }
    QVERIFY(window.first.isValid() && window.second.isValid());
    QVERIFY(range.isValid());

    // Alarms at and next to both ends, at whole and fractional seconds, and inside.
    QList<SimAlert> alerts;
    for (const QDateTime& edge : {window.first, window.second}) {
        for (int msec : {-3600000, -1000, -500, -1, 0, 1, 500, 999, 1000, 3600000})
            alerts << SimAlert{QStringLiteral("pump.a"), edge.addMSecs(msec), 0,
                               QVariantMap{{"_direction", true}, {"_prior", 1}}};
    }
    QVERIFY(sim::archiveAlerts(alerts));
    // The relational archive binds whole seconds: the start rounded down, the end up.
    const QDateTime wholeStart = window.first.addMSecs(-window.first.time().msec());
    const QDateTime wholeEnd = window.second.addMSecs(1000 - window.second.time().msec());
    QStringList expected;
    QStringList expectedInSeconds;
    QList<QDateTime> stored;
    for (const SimAlert& alert : sim::alertHistory()) {
        stored << alert.time;
        if (window.first <= alert.time && alert.time <= window.second)
            expected << text(alert.time);
        if (wholeStart <= alert.time && alert.time < wholeEnd)
            expectedInSeconds << text(alert.time);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(expectedInSeconds.begin(), expectedInSeconds.end());
    QVERIFY(!expected.isEmpty());

    SourceAndFilter filter = filterFromSets(&m_log, QStringLiteral("[]"));
    filter.timeRange = range;
    filter.systems = QStringList{"Sys"};

    // The value archive: the rows its query brings, end to end.
    {
        filter.sourceMode = Constants::ArchiveValarch;
        AlarmModelConfiguration configuration(&m_log);
        const QSharedPointer<AlarmsModel> alarms =
            AlarmsModel::getInstance(configuration, QueryFilterParams(), Constants::ArchiveValarch);
        const QSharedPointer<AlarmSourceValarch> source = RegisteredSource::serving<AlarmSourceValarch>(alarms);
        QVERIFY(source);
        const int sent = sim::queryTexts().size();
        alarms->applySourceAndFilter(filter);
        QTRY_VERIFY_WITH_TIMEOUT(source->getState() == Constants::QueryFinished ||
                                     source->getState() == Constants::QueryFailed ||
                                     source->getState() == Constants::Idle,
                                 30000);
        QVERIFY2(source->getState() == Constants::QueryFinished,
                 qPrintable(sim::queryTexts().mid(sent).join(QLatin1Char('\n')) + m_log.messages().join('\n')));
        QStringList found;
        for (int row = 0; row < alarms->rowCount(); ++row)
            found << text(alarms->getAlarmAtRow(row)->getIdent().getTime(Qt::EditRole).toDateTime());
        std::sort(found.begin(), found.end());
        QCOMPARE(found, expected);
    }

    // The relational archive: the stored alarms that its bound times select, [start, end).
    {
        filter.sourceMode = Constants::ArchiveOracle;
        AlarmSourceConfiguration configuration(&m_log);
        QueryBuilderOracle builder(configuration, QueryFilterParams());
        QStringList warnings;
        QVERIFY(builder.prepareQuery(filter, QString(), warnings));
        const QMap<QString, QVariant> binds = builder.getBindParams();
        const QDateTime from = utcOfText(binds.value(QStringLiteral(":tStart")).toString());
        const QDateTime to = utcOfText(binds.value(QStringLiteral(":tEnd")).toString());
        QVERIFY2(from.isValid() && to.isValid(), qPrintable(binds.keys().join(QLatin1Char(' '))));
        QStringList found;
        for (const QDateTime& time : qAsConst(stored)) {
            if (from <= time && time < to)
                found << text(time);
        }
        std::sort(found.begin(), found.end());
        QCOMPARE(found, expectedInSeconds);
    }
}

QTEST_GUILESS_MAIN(ArchiveDayStartsTest)
#include "tst_archivedaystarts.moc"
