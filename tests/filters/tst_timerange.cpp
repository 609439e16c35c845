/*
 * Checks how TimeRange turns a kind, a count and the current time into a start, an end and a text
 * for the operator. Time is controlled from two sides: the process runs in a fixed zone, and
 * init() pins the clock to Wednesday, 15 May 2024, 12:30, which single tests then move to see
 * whether a range follows or stays frozen. Messages are collected in one shared log, so tests that
 * count them clear it right before the step they look at. Rows about skipped clock times switch to
 * a real zone for their own duration.
 */
#include "FilterTestLog.h"
#include "MsgLoggerModel.h"
#include "TimeRange.h"
#include "TimeRangePrivate.h"
#include "ZoneScope.h"

#include <QMetaEnum>
#include <QtTest>

#include <ctime>

namespace {

// The tests run in a fixed zone three hours east of UTC without daylight
// saving time, so local and UTC clock times differ and no day is skipped.
const bool zoneFixed = [] {
    // POSIX zone strings count the offset west of UTC as positive, so "-3" lies three hours east:
    // 12:30 local is 09:30 UTC.
    qputenv("TZ", "XYZ-3");
    // Makes the C library read TZ again. The lambda runs while the statics are initialised, before
    // main and so before a test makes its first local time.
    tzset();
    return true;
}();

// The time of day defaults to midnight, so local(2024, 5, 1) is the start of that day.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// The last millisecond of a day, where the windows that end with it end.
QDateTime lastOfDay(int y, int mo, int d)
{
    return QDateTime(QDate(y, mo, d), QTime(23, 59, 59, 999), Qt::LocalTime);
}

} // namespace

class TestTimeRange : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void newRange();
    void kindsAtFixedClock_data();
    void kindsAtFixedClock();
    void valueCount();
    void frozenDescriptions();
    void frozenKeepsTimes();
    void frozenToArbitrary();
    void arbitraryValidity();
    void skippedClockTimes_data();
    void skippedClockTimes();
    void skippedClockTimesDescribed_data();
    void skippedClockTimesDescribed();
    void skippedDayDescribed();
    void startTimeOnComputedKind();
    void equality_data();
    void equality();
    void timeSpecs();
    void copyKeepsFrozenWindow();
    void unsupportedType();
    void rangeTypeNames();

private:
    FilterTestLog m_log;
};

void TestTimeRange::init()
{
    // Refers to the constant so that it counts as used; its value is always true.
    QVERIFY(zoneFixed);
    // Keep every message, print none.
    m_log.setThresholds(MsgLoggerEnums::Debug);
    m_log.getLogBuffer()->setThreshold(MsgLoggerEnums::Disabled);
    // The log object lives as long as the test class, so messages of the previous test or row
    // would otherwise still be in it.
    m_log.clear();
    TimeRangePrivate::setFixedCurrentTime(local(2024, 5, 15, 12, 30, 0));
}

void TestTimeRange::cleanupTestCase()
{
    // Takes the pinned time away again after the last test by setting a null QDateTime.
    TimeRangePrivate::setFixedCurrentTime(QDateTime());
}

void TestTimeRange::newRange()
{
    TimeRange range(&m_log, Qt::LocalTime);
    QCOMPARE(range.getType(), TimeRange::LastHours);
    QCOMPARE(range.getValueCount(), 1);
    QCOMPARE(range.getNowExtensionSec(), 60);
    QCOMPARE(range.getStartTime(), local(2024, 5, 15, 11, 30, 0));
    // The end is now plus the extension of 60 seconds: 12:30:00 becomes 12:31:00. The start is
    // counted from now itself, so the default window spans 61 minutes.
    QCOMPARE(range.getEndTime(), local(2024, 5, 15, 12, 31, 0));
    QCOMPARE(range.getDescription(), QStringLiteral("Last 1 hour"));
    QCOMPARE(range.getValueLabel(), QStringLiteral(" hour(s)"));
    QCOMPARE(range.getTimeSpec(), Qt::LocalTime);
    QCOMPARE(range.isRangeFrozen(), false);
    QVERIFY(range.isValid());
    // A range begins as Arbitrary (10), and its constructor switches it to LastHours (0). Building
    // a range therefore already logs a message, which is why tests that count messages clear the
    // log after construction.
    QVERIFY(m_log.messages(MsgLoggerEnums::Debug).first().endsWith(QStringLiteral("change range type from 10 to 0")));
}

// Each row gives the clock, the kind and the count, then the expected window and texts. The kinds
// up to now end at now plus 60 seconds; the previous day, week and month end with the last
// millisecond of their last day. A unit label exists just for the kinds that use the count.
void TestTimeRange::kindsAtFixedClock_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("label");

    const QDateTime wed = local(2024, 5, 15, 12, 30, 0);
    const QDateTime wedEnd = wed.addSecs(60);
    QTest::newRow("last 3 hours") << wed << int(TimeRange::LastHours) << 3 << local(2024, 5, 15, 9, 30)
                                  << wedEnd << "Last 3 hours" << " hour(s)";
    // Days are counted back with the clock time kept: 15 May 12:30 minus three days is 12 May
    // 12:30.
    QTest::newRow("last 3 days") << wed << int(TimeRange::LastDays) << 3 << local(2024, 5, 12, 12, 30)
                                 << wedEnd << "Last 3 days" << " day(s)";
    // Weeks start at midnight instead: 15 May minus 14 days is 1 May 00:00, not 12:30.
    QTest::newRow("last 2 weeks") << wed << int(TimeRange::LastWeeks) << 2 << local(2024, 5, 1) << wedEnd
                                  << "Last 2 weeks" << " week(s)";
    QTest::newRow("last 1 week") << wed << int(TimeRange::LastWeeks) << 1 << local(2024, 5, 8) << wedEnd
                                 << "Last 1 week" << " week(s)";
    // Months go back to the same day number, also at midnight.
    QTest::newRow("last 1 month") << wed << int(TimeRange::LastMonths) << 1 << local(2024, 4, 15) << wedEnd
                                  << "Last 1 month" << " month(s)";
    QTest::newRow("this day") << wed << int(TimeRange::ThisDay) << 1 << local(2024, 5, 15) << wedEnd
                              << "Today, from 00:00:00" << "";
    QTest::newRow("this week, wednesday") << wed << int(TimeRange::ThisWeek) << 1 << local(2024, 5, 13) << wedEnd
                                          << "This week, from 2024.05.13" << "";
    // On a Monday the week starts on that same day, not seven days earlier.
    QTest::newRow("this week, monday") << local(2024, 5, 13, 8) << int(TimeRange::ThisWeek) << 1
                                       << local(2024, 5, 13) << local(2024, 5, 13, 8, 1)
                                       << "This week, from 2024.05.13" << "";
    // Sunday is the last day of a week that begins on Monday, so 19 May goes back six days to 13
    // May.
    QTest::newRow("this week, sunday") << local(2024, 5, 19, 8) << int(TimeRange::ThisWeek) << 1
                                       << local(2024, 5, 13) << local(2024, 5, 19, 8, 1)
                                       << "This week, from 2024.05.13" << "";
    QTest::newRow("this month") << wed << int(TimeRange::ThisMonth) << 1 << local(2024, 5, 1) << wedEnd
                                << "This month, from 2024.05.01" << "";
    QTest::newRow("this month, on the first") << local(2024, 5, 1, 6) << int(TimeRange::ThisMonth) << 1
                                              << local(2024, 5, 1) << local(2024, 5, 1, 6, 1)
                                              << "This month, from 2024.05.01" << "";
    QTest::newRow("previous day") << wed << int(TimeRange::PreviousDay) << 1 << local(2024, 5, 14)
                                  << lastOfDay(2024, 5, 14) << "Yesterday 2024.05.14" << "";
    // Five seconds into the new year, yesterday lies in the old one, so day, month and year all
    // change.
    QTest::newRow("previous day, new year") << local(2024, 1, 1, 0, 0, 5) << int(TimeRange::PreviousDay) << 1
                                            << local(2023, 12, 31) << lastOfDay(2023, 12, 31)
                                            << "Yesterday 2023.12.31" << "";
    QTest::newRow("previous week") << wed << int(TimeRange::PreviousWeek) << 1 << local(2024, 5, 6)
                                   << lastOfDay(2024, 5, 12)
                                   << "Previous week, from 2024.05.06 to 2024.05.12" << "";
    // Sunday 19 May still belongs to the week from 13 May, so the previous week is 6 to 12 May,
    // the same as for the Wednesday above.
    QTest::newRow("previous week, on a sunday") << local(2024, 5, 19, 22) << int(TimeRange::PreviousWeek) << 1
                                                << local(2024, 5, 6) << lastOfDay(2024, 5, 12)
                                                << "Previous week, from 2024.05.06 to 2024.05.12" << "";
    // 3 January 2024 falls in the week from Monday, 1 January; the week before runs from 25 to 31
    // December 2023.
    QTest::newRow("previous week, across the year") << local(2024, 1, 3, 9) << int(TimeRange::PreviousWeek) << 1
                                                    << local(2023, 12, 25) << lastOfDay(2023, 12, 31)
                                                    << "Previous week, from 2023.12.25 to 2023.12.31" << "";
    QTest::newRow("previous month") << wed << int(TimeRange::PreviousMonth) << 1 << local(2024, 4, 1)
                                    << lastOfDay(2024, 4, 30)
                                    << "Previous month, from 2024.04.01 to 2024.04.30" << "";

    // Leap years: the last day of February depends on the year.
    const QDateTime march31 = local(2024, 3, 31, 10);
    // There is no 31 February, so the day is cut to the last one of the month, the 29th in 2024.
    QTest::newRow("last month from march 31, leap year") << march31 << int(TimeRange::LastMonths) << 1
                                                         << local(2024, 2, 29) << march31.addSecs(60)
                                                         << "Last 1 month" << " month(s)";
    QTest::newRow("previous month of march, leap year") << march31 << int(TimeRange::PreviousMonth) << 1
                                                        << local(2024, 2, 1) << lastOfDay(2024, 2, 29)
                                                        << "Previous month, from 2024.02.01 to 2024.02.29" << "";
    QTest::newRow("previous month of march, common year") << local(2023, 3, 31, 10) << int(TimeRange::PreviousMonth)
                                                          << 1 << local(2023, 2, 1) << lastOfDay(2023, 2, 28)
                                                          << "Previous month, from 2023.02.01 to 2023.02.28" << "";
    // Twelve months before 29 February 2024 would be 29 February 2023, a day that does not exist,
    // so the start becomes the 28th.
    QTest::newRow("last 12 months from a leap day") << local(2024, 2, 29, 10) << int(TimeRange::LastMonths) << 12
                                                    << local(2023, 2, 28) << local(2024, 2, 29, 10, 1)
                                                    << "Last 12 months" << " month(s)";
    QTest::newRow("previous month of january") << local(2024, 1, 20) << int(TimeRange::PreviousMonth) << 1
                                               << local(2023, 12, 1) << lastOfDay(2023, 12, 31)
                                               << "Previous month, from 2023.12.01 to 2023.12.31" << "";
    // The greatest count that setValueCount() accepts: 140 days before 15 May 2024 is 27 December
    // 2023.
    QTest::newRow("last 20 weeks") << wed << int(TimeRange::LastWeeks) << 20 << local(2023, 12, 27) << wedEnd
                                   << "Last 20 weeks" << " week(s)";
}

void TestTimeRange::kindsAtFixedClock()
{
    QFETCH(QDateTime, now);
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, description);
    QFETCH(QString, label);

    // Set before the range is built, so no time computed from the clock of init() can remain in
    // it.
    TimeRangePrivate::setFixedCurrentTime(now);
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(static_cast<TimeRange::RangeType>(type));
    range.setValueCount(count);
    QCOMPARE(range.getStartTime(), start);
    QCOMPARE(range.getEndTime(), end);
    QCOMPARE(range.getDescription(), description);
    QCOMPARE(range.getValueLabel(), label);
    // The operator reads whole seconds: a day still ends at 23:59:59.
    QCOMPARE(range.getEndTime().toString(TimeRange::getDateTimeFormat()),
             end.toString(TimeRange::getDateTimeFormat()));
}

void TestTimeRange::valueCount()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setValueCount(3);
    // Frozen here so that the checks below can tell which setter calls release the window and
    // which leave it alone.
    range.setRangeFrozen(true);
    // Drops the messages of construction and setup, so that exactly the two refusals are counted.
    m_log.clear();

    range.setValueCount(0);
    // The values 0 and 21 lie just outside 1 to 20. A refused count changes neither the old count
    // of 3 nor the frozen state.
    range.setValueCount(21);
    QCOMPARE(range.getValueCount(), 3);
    QVERIFY(range.isRangeFrozen());
    const QStringList warnings = m_log.messages(MsgLoggerEnums::Warning);
    QCOMPARE(warnings.size(), 2);
    QVERIFY(warnings.at(0).endsWith(
        QStringLiteral("attempt to set invalid value for time range 0, valid value must be in range 1...20")));
    QVERIFY(warnings.at(1).contains(QStringLiteral("time range 21, valid")));

    range.setValueCount(3); // the same count: still frozen
    QVERIFY(range.isRangeFrozen());
    // A count that really changes makes the kept window stale, so the range thaws.
    range.setValueCount(20);
    QCOMPARE(range.getValueCount(), 20);
    QVERIFY(!range.isRangeFrozen());

    range.setRangeFrozen(true);
    // The value 60 is already the default, so nothing changes and the range stays frozen.
    range.setNowExtensionSec(60);
    QVERIFY(range.isRangeFrozen());
    // A negative extension is allowed and ends the window before now: 12:30:00 minus 30 seconds is
    // 12:29:30.
    range.setNowExtensionSec(-30);
    QVERIFY(!range.isRangeFrozen());
    QCOMPARE(range.getEndTime(), local(2024, 5, 15, 12, 29, 30));
}

// A frozen window no longer moves with the clock, so its text also names the start, written as
// precisely as the kind needs.
void TestTimeRange::frozenDescriptions()
{
    TimeRange hours(&m_log, Qt::LocalTime);
    hours.setValueCount(2);
    hours.getStartTime();
    hours.setRangeFrozen(true);
    // The start, 12:30 minus two hours, lies on the current day, so the clock time is enough.
    QCOMPARE(hours.getDescription(), QStringLiteral("Last 2 hours, from 10:30:00"));

    // Started yesterday: the date is written too.
    TimeRangePrivate::setFixedCurrentTime(local(2024, 5, 15, 1, 0, 0));
    TimeRange early(&m_log, Qt::LocalTime);
    early.setValueCount(2);
    early.getStartTime();
    early.setRangeFrozen(true);
    // One o'clock minus two hours is 23:00 on the day before, where a clock time alone would be
    // misread as today.
    QCOMPARE(early.getDescription(), QStringLiteral("Last 2 hours, from 2024.05.14 23:00:00"));

    TimeRange days(&m_log, Qt::LocalTime);
    days.setType(TimeRange::LastDays);
    days.setValueCount(3);
    // The same range before freezing: the text carries no start, since it would change with every
    // reading.
    QCOMPARE(days.getDescription(), QStringLiteral("Last 3 days"));
    days.getStartTime();
    days.setRangeFrozen(true);
    // Last days keep the clock time, so date and time are both written: 15 May 01:00 minus three
    // days.
    QCOMPARE(days.getDescription(), QStringLiteral("Last 3 days, from 2024.05.12 01:00:00"));

    TimeRange weeks(&m_log, Qt::LocalTime);
    weeks.setType(TimeRange::LastWeeks);
    weeks.setRangeFrozen(true);
    // Weeks and months start at midnight, so the date alone is exact. These two ranges are frozen
    // without reading the start first and still report it.
    QCOMPARE(weeks.getDescription(), QStringLiteral("Last 1 week, from 2024.05.08"));

    TimeRange months(&m_log, Qt::LocalTime);
    months.setType(TimeRange::LastMonths);
    months.setRangeFrozen(true);
    QCOMPARE(months.getDescription(), QStringLiteral("Last 1 month, from 2024.04.15"));
}

// A frozen range must keep both ends while the clock goes on, and must follow the clock again once
// it is released.
void TestTimeRange::frozenKeepsTimes()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setRangeFrozen(true);
    const QDateTime start = range.getStartTime();
    TimeRangePrivate::setFixedCurrentTime(local(2024, 5, 15, 12, 30, 7));
    QCOMPARE(range.getStartTime(), start);
    QCOMPARE(range.getEndTime(), local(2024, 5, 15, 12, 31, 0));

    range.setRangeFrozen(false);
    // The clock has moved seven seconds, so the start goes from 11:30:00 to 11:30:07.
    QCOMPARE(range.getStartTime(), start.addSecs(7));
}

void TestTimeRange::frozenToArbitrary()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::LastDays);
    range.getStartTime();
    range.setRangeFrozen(true);
    // The clock moves on after freezing. A window computed anew would now start on 15 May at
    // 08:00, so the checks below can tell it from the frozen one.
    TimeRangePrivate::setFixedCurrentTime(local(2024, 5, 16, 8, 0, 0));

    // Switching to Arbitrary takes over the frozen times as fixed ones. The frozen flag is then
    // dropped, as an arbitrary window does not move anyway.
    range.setType(TimeRange::Arbitrary);
    QCOMPARE(range.getStartTime(), local(2024, 5, 14, 12, 30, 0));
    QCOMPARE(range.getEndTime(), local(2024, 5, 15, 12, 31, 0));
    QVERIFY(!range.isRangeFrozen());
    QVERIFY(range.isValid());
    QCOMPARE(range.getDescription(), QStringLiteral("From 2024.05.14 12:30:00 to 2024.05.15 12:31:00"));
    QVERIFY(m_log.messages(MsgLoggerEnums::Debug).last().endsWith(QStringLiteral("change range type from 1 to 10")));
}

void TestTimeRange::arbitraryValidity()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::Arbitrary);
    const QDateTime start = local(2024, 5, 1, 10);
    range.setStartTime(start);
    // The setter accepts an end before the start. The order is judged later by isValid(), which
    // logs the reason as an info message, so the two ends can be set one after the other.
    range.setEndTime(start.addSecs(-1));
    m_log.clear();
    QVERIFY(!range.isValid());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Info),
             QStringList(QStringLiteral("startTime 2024.05.01 10:00:00 is after endTime 2024.05.01 09:59:59")));

    // A window with equal start and end is still valid; the end has to be strictly earlier to
    // fail.
    range.setEndTime(start);
    QVERIFY(range.isValid());

    m_log.clear();
    // A null time is refused with a warning and the old start stays. Compare skippedClockTimes(),
    // where a time that the zone skipped is moved without a warning.
    range.setStartTime(QDateTime());
    QCOMPARE(range.getStartTime(), start);
    QStringList warnings = m_log.messages(MsgLoggerEnums::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().endsWith(QStringLiteral("set invalid start time for range, type is: 10")));
    range.setEndTime(QDateTime());
    QVERIFY(m_log.messages(MsgLoggerEnums::Warning).last().endsWith(
        QStringLiteral("set invalid end time for range, type is: 10")));
}

// Date and clock time are separate columns because the rows are made in the fixed zone, where
// these times exist. The test joins them after switching to the zone of the row. The expected
// instant is in UTC, so the switch does not touch it.
void TestTimeRange::skippedClockTimes_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<Qt::TimeSpec>("spec");
    QTest::addColumn<bool>("start"); // the start is set, else the end
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("clock"); // a local clock time of the zone that its clocks skipped
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("shown");

    // Berlin puts its clocks forward from 02:00 to 03:00 at 01:00 UTC.
    const QDate berlinChange(2024, 3, 31);
    const QDateTime berlinJump(berlinChange, QTime(1, 0), Qt::UTC);
    // A skipped time moves to the first instant after the gap: 02:30 does not exist, so the range
    // takes 03:00 local, which is 01:00 UTC. It is not shifted by an hour to 03:30.
    QTest::newRow("Berlin, end") << QByteArrayLiteral("Europe/Berlin") << Qt::LocalTime << false << berlinChange
                                 << QTime(2, 30) << berlinJump << "2024.03.31 03:00:00";
    // 02:00 is the first clock time inside the gap and must be treated as skipped too.
    QTest::newRow("Berlin, start") << QByteArrayLiteral("Europe/Berlin") << Qt::LocalTime << true << berlinChange
                                   << QTime(2, 0) << berlinJump << "2024.03.31 03:00:00";
    // The last skipped millisecond. The range works in UTC, so the same jump is shown as 01:00:00.
    QTest::newRow("Berlin, end of a range in UTC") << QByteArrayLiteral("Europe/Berlin") << Qt::UTC << false
                                                   << berlinChange << QTime(2, 59, 59, 999) << berlinJump
                                                   << "2024.03.31 01:00:00";
    // Apia moved across the date line: its clocks went from the end of 29 December 2011
    // to the start of 31 December, at 10:00 UTC.
    const QDate apiaChange(2011, 12, 30);
    const QDateTime apiaJump(apiaChange, QTime(10, 0), Qt::UTC);
    // The whole day is missing, so 11:15 and, in the next row, midnight both lead to the start of
    // 31 December.
    QTest::newRow("Apia, start") << QByteArrayLiteral("Pacific/Apia") << Qt::LocalTime << true << apiaChange
                                 << QTime(11, 15) << apiaJump << "2011.12.31 00:00:00";
    QTest::newRow("Apia, end") << QByteArrayLiteral("Pacific/Apia") << Qt::LocalTime << false << apiaChange
                               << QTime(0, 0) << apiaJump << "2011.12.31 00:00:00";
}

void TestTimeRange::skippedClockTimes()
{
    QFETCH(QByteArray, zone);
    QFETCH(Qt::TimeSpec, spec);
    QFETCH(bool, start);
    QFETCH(QDate, date);
    QFETCH(QTime, clock);
    QFETCH(QDateTime, instant);
    QFETCH(QString, shown);

    // Has to come before the first local QDateTime below, which is resolved in the zone that is
    // current at that moment.
    const ZoneScope zoneOfRow(zone);
    TimeRange range(&m_log, spec);
    range.setType(TimeRange::Arbitrary);
    // Noon on the day before and on the day after gives a valid window around the gap, so that
    // isValid() depends on the replaced end alone. Both days exist in either zone.
    range.setStartTime(QDateTime(date.addDays(-1), QTime(12, 0), Qt::LocalTime));
    range.setEndTime(QDateTime(date.addDays(1), QTime(12, 0), Qt::LocalTime));
    m_log.clear();

    // Made in the zone of the row, where Qt holds it as no time.
    const QDateTime skipped(date, clock, Qt::LocalTime);
    if (start)
        range.setStartTime(skipped);
    else
        range.setEndTime(skipped);
    const QDateTime taken = start ? range.getStartTime() : range.getEndTime();
    // QDateTime compares instants, so a local time can equal the UTC value of the row. The text is
    // compared next, because it alone shows in which time spec the result is expressed.
    QCOMPARE(taken, instant);
    QCOMPARE(taken.toString(TimeRange::getDateTimeFormat()), shown);
    QCOMPARE(start ? range.getStartInstant() : range.getEndInstant(), instant);
    QVERIFY(range.isValid());
    // The move is silent: the time is corrected, not refused.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning), QStringList());
}

// The times are given in UTC, where these clock times exist, and the test then reads the same
// digits as local time. So 02:30 UTC becomes 02:30 in Berlin, which was skipped, and the text
// shows 03:00:00.
void TestTimeRange::skippedClockTimesDescribed_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("start"); // in UTC, read again as local clock times
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QDateTime>("frozenStart"); // in UTC, the start of a frozen last hour
    QTest::addColumn<QString>("frozenDescription");

    // Berlin skips 02:00 to 03:00 on 31 March 2024.
    QTest::newRow("Berlin, start skipped")
        << QByteArrayLiteral("Europe/Berlin") << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)
        << QDateTime(QDate(2024, 3, 31), QTime(5, 0), Qt::UTC)
        << "From 2024.03.31 03:00:00 to 2024.03.31 05:00:00" << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)
        << "Last 1 hour, from 03:00:00";
    // Apia skips 30 December 2011.
    QTest::newRow("Apia, end skipped")
        << QByteArrayLiteral("Pacific/Apia") << QDateTime(QDate(2011, 12, 29), QTime(8, 0), Qt::UTC)
        << QDateTime(QDate(2011, 12, 30), QTime(11, 15), Qt::UTC)
        << "From 2011.12.29 08:00:00 to 2011.12.31 00:00:00" << QDateTime(QDate(2011, 12, 30), QTime(11, 15), Qt::UTC)
        << "Last 1 hour, from 2011.12.31 00:00:00";
}

void TestTimeRange::skippedClockTimesDescribed()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, description);
    QFETCH(QDateTime, frozenStart);
    QFETCH(QString, frozenDescription);

    const ZoneScope zoneOfRow(zone);
    // Starts in UTC so that the setters take the clock times as they are; in local time they would
    // already be moved on entry, as skippedClockTimes() shows.
    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(start);
    range.setEndTime(end);
    // The same clock times, read as local ones: one of them names no instant.
    range.setTimeSpec(Qt::LocalTime);
    QCOMPARE(range.getDescription(), description);
    // Checked after the change of time spec: a bound that names no local instant must not make the
    // window invalid.
    QVERIFY(range.isValid());

    // A window of the last hours frozen at a start that the clocks skip in local time.
    TimeRangePrivate::setFixedCurrentTime(frozenStart.addSecs(3600));
    // Now is one hour after frozenStart, so the default count of 1 puts the start exactly there:
    // for Berlin, 03:30 minus one hour is 02:30 UTC.
    TimeRange frozen(&m_log, Qt::UTC);
    frozen.setType(TimeRange::LastHours);
    frozen.getStartTime();
    // Frozen before the time spec changes. A range that still follows the clock would compute a
    // new local start, and the skipped time would not come up.
    frozen.setRangeFrozen(true);
    frozen.setTimeSpec(Qt::LocalTime);
    QCOMPARE(frozen.getDescription(), frozenDescription);
}

void TestTimeRange::skippedDayDescribed()
{
    // Apia skipped 30 December 2011: a frozen "yesterday" of UTC read in local time
    // starts on a day that has no midnight.
    const ZoneScope apia(QByteArrayLiteral("Pacific/Apia"));
    // Yesterday is 30 December in UTC, the day that Apia's local calendar lacks.
    TimeRangePrivate::setFixedCurrentTime(QDateTime(QDate(2011, 12, 31), QTime(12, 0), Qt::UTC));
    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::PreviousDay);
    range.getStartTime();
    // Keeps the window of 30 December while the time spec changes to local time below.
    range.setRangeFrozen(true);
    range.setTimeSpec(Qt::LocalTime);
    // Midnight of the missing day moves to the first instant after the gap, so the text names 31
    // December.
    QCOMPARE(range.getDescription(), QStringLiteral("Yesterday 2011.12.31"));
}

// Setting a start or an end has no effect on a kind whose window is computed from the clock. It
// leaves a debug message and no more, so a caller must choose Arbitrary first.
void TestTimeRange::startTimeOnComputedKind()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::LastDays);
    m_log.clear();
    range.setStartTime(local(2020, 1, 1));
    range.setEndTime(local(2020, 1, 2));
    QCOMPARE(range.getStartTime(), local(2024, 5, 14, 12, 30));
    QCOMPARE(range.getEndTime(), local(2024, 5, 15, 12, 31));
    const QStringList debug = m_log.messages(MsgLoggerEnums::Debug);
    // Two setter calls, two messages: reading the times in between adds none at this level.
    QCOMPARE(debug.size(), 2);
    QVERIFY(debug.at(0).endsWith(QStringLiteral("Set new start time for range: 2020.01.01 00:00:00, type is: 1")));
    QVERIFY(debug.at(1).endsWith(QStringLiteral("Set new end time for range: 2020.01.02 00:00:00, type is: 1")));
}

void TestTimeRange::equality_data()
{
    QTest::addColumn<int>("type1");
    QTest::addColumn<int>("count1");
    QTest::addColumn<int>("type2");
    QTest::addColumn<int>("count2");
    QTest::addColumn<bool>("equal");

    // The count is ignored for a kind that does not use it, so 1 and 5 are equal here, while 2 and
    // 3 differ for last days in the next row.
    QTest::newRow("this week, counts differ") << int(TimeRange::ThisWeek) << 1 << int(TimeRange::ThisWeek) << 5 << true;
    QTest::newRow("last days, counts differ") << int(TimeRange::LastDays) << 2 << int(TimeRange::LastDays) << 3 << false;
    QTest::newRow("last days, same count") << int(TimeRange::LastDays) << 2 << int(TimeRange::LastDays) << 2 << true;
    QTest::newRow("different types") << int(TimeRange::LastDays) << 2 << int(TimeRange::LastHours) << 2 << false;
}

void TestTimeRange::equality()
{
    QFETCH(int, type1);
    QFETCH(int, count1);
    QFETCH(int, type2);
    QFETCH(int, count2);
    QFETCH(bool, equal);

    TimeRange first(&m_log, Qt::LocalTime);
    first.setType(static_cast<TimeRange::RangeType>(type1));
    first.setValueCount(count1);
    // The second range differs on purpose in time spec, extension and frozen state. Equality of
    // computed kinds must look past all of these and depend on the kind and, where it is used, the
    // count.
    TimeRange second(&m_log, Qt::UTC);
    second.setType(static_cast<TimeRange::RangeType>(type2));
    second.setValueCount(count2);
    second.setNowExtensionSec(5);
    // Comes after the other setters, because changing the count or the extension would release the
    // range again.
    second.setRangeFrozen(true);
    QCOMPARE(first == second, equal);
}

void TestTimeRange::timeSpecs()
{
    TimeRange utc(&m_log, Qt::UTC);
    QCOMPARE(utc.getTimeSpec(), Qt::UTC);
    // 12:30 local is 09:30 UTC, and one hour earlier is 08:30.
    QCOMPARE(utc.getStartTime(), QDateTime(QDate(2024, 5, 15), QTime(8, 30), Qt::UTC));
    QCOMPARE(utc.getStartTime().timeSpec(), Qt::UTC);
    // A new kind keeps the time spec of the old one.
    utc.setType(TimeRange::ThisDay);
    QCOMPARE(utc.getTimeSpec(), Qt::UTC);
    // The day starts at midnight in the time spec of the range, which is 03:00 on the local clock.
    QCOMPARE(utc.getStartTime(), QDateTime(QDate(2024, 5, 15), QTime(0, 0), Qt::UTC));
    utc.setType(TimeRange::LastHours);

    // Any other time spec reads now in local time; the times then carry local time.
    TimeRange offset(&m_log, Qt::TimeZone);
    QCOMPARE(offset.getStartTime(), local(2024, 5, 15, 11, 30));
    // The range reports the time spec that it really uses, not the one passed to the constructor.
    QCOMPARE(offset.getTimeSpec(), Qt::LocalTime);

    // A frozen range keeps its clock times, read in the new time spec.
    TimeRange frozen(&m_log, Qt::LocalTime);
    frozen.setRangeFrozen(true);
    frozen.setTimeSpec(Qt::UTC);
    // The digits 11:30 stay and the instant moves: 11:30 UTC is 14:30 local, three hours after the
    // original start.
    QCOMPARE(frozen.getStartTime(), QDateTime(QDate(2024, 5, 15), QTime(11, 30), Qt::UTC));
    QCOMPARE(frozen.getTimeSpec(), Qt::UTC);

    // Arbitrary ranges with equal windows are equal, whatever else differs.
    TimeRange a(&m_log, Qt::LocalTime);
    TimeRange b(&m_log, Qt::LocalTime);
    a.setType(TimeRange::Arbitrary);
    b.setType(TimeRange::Arbitrary);
    a.setStartTime(local(2024, 1, 1));
    b.setStartTime(local(2024, 1, 1));
    a.setEndTime(local(2024, 1, 2));
    b.setEndTime(local(2024, 1, 2));
    // A count means nothing to an arbitrary window, so a and b have to stay equal.
    b.setValueCount(4);
    QVERIFY(a == b);
    b.setEndTime(local(2024, 1, 3));
    QVERIFY(!(a == b));
}

void TestTimeRange::copyKeepsFrozenWindow()
{
    // Declared before the ranges, so it is destroyed after assigned, which reports to it.
    FilterTestLog otherLog;
    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::LastWeeks);
    range.setValueCount(2);
    range.setNowExtensionSec(10);
    range.getStartTime();
    range.setRangeFrozen(true);
    // The clock moves on only after freezing. A copy that computed its window anew would start on
    // 17 May instead of 1 May, so the comparisons below would catch it.
    TimeRangePrivate::setFixedCurrentTime(local(2024, 6, 1));

    TimeRange copy(range);
    TimeRange assigned(&otherLog, Qt::LocalTime);
    assigned = range;
    // Copy construction and assignment must carry the same state, so both results go through the
    // same checks.
    for (const TimeRange* r : {&copy, &assigned}) {
        QCOMPARE(r->getType(), TimeRange::LastWeeks);
        QCOMPARE(r->getValueCount(), 2);
        QCOMPARE(r->getNowExtensionSec(), 10);
        QVERIFY(r->isRangeFrozen());
        QCOMPARE(r->getTimeSpec(), Qt::UTC);
        QCOMPARE(r->getStartTime(), range.getStartTime());
        QCOMPARE(r->getEndTime(), range.getEndTime());
    }
    // Assignment copies the range but keeps the log of the target, unlike SourceAndFilter, whose
    // assignment takes over the log buffer as well.
    QCOMPARE(assigned.getLogBuffer(), otherLog.getLogBuffer());
    const TimeRange& self = assigned;
    // Self-assignment through a reference must not reset the range; the frozen flag would show it.
    assigned = self;
    QVERIFY(assigned.isRangeFrozen());

    // The copy is independent of the original.
    copy.setRangeFrozen(false);
    // The copy was released, and the original must still be frozen, so the two share no window
    // state.
    QVERIFY(range.isRangeFrozen());
}

void TestTimeRange::unsupportedType()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::ThisMonth);
    m_log.clear();
    // A number outside the enum, forced by the cast. The range refuses it with one critical
    // message and goes on with its old kind, so its description still works.
    range.setType(static_cast<TimeRange::RangeType>(42));
    QCOMPARE(range.getType(), TimeRange::ThisMonth);
    QCOMPARE(range.getDescription(), QStringLiteral("This month, from 2024.05.01"));
    const QStringList critical = m_log.messages(MsgLoggerEnums::Critical);
    QCOMPARE(critical.size(), 1);
    QVERIFY(critical.first().endsWith(QStringLiteral("unsupported range type 42 (42)")));
}

void TestTimeRange::rangeTypeNames()
{
    // Works only while the enum is registered with the meta object system.
    const QMetaEnum names = QMetaEnum::fromType<TimeRange::RangeType>();
    QCOMPARE(QString::fromLatin1(names.name()), QStringLiteral("RangeType"));
    QCOMPARE(names.keyCount(), 11);
    // The numbers appear in the log texts that other tests expect, such as "from 1 to 10", so
    // inserting a kind in the middle would break those as well.
    QCOMPARE(names.keyToValue("PreviousWeek"), 8);
    QCOMPARE(QString::fromLatin1(names.valueToKey(TimeRange::Arbitrary)), QStringLiteral("Arbitrary"));
    // The expected descriptions and log texts above are spelled out in these formats, so a changed
    // format has to be followed there too.
    QCOMPARE(TimeRange::getDateTimeFormat(), QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    QCOMPARE(TimeRange::getTimeFormat(), QStringLiteral("HH:mm:ss"));
    QCOMPARE(TimeRange::getDateFormat(), QStringLiteral("yyyy.MM.dd"));
}

// As in the other test program, no GUI is needed, and the moc output must be included because the
// test class is defined in a source file.
QTEST_GUILESS_MAIN(TestTimeRange)
#include "tst_timerange.moc"
