// Archive windows and date limits at the changes of local time, generated from the
// zone's own rules (QTimeZone::transitions) and compared with a reading of those rules
// that shares nothing with the code under test.
//
// CTest runs this program once per zone (TZ set, see CMakeLists.txt); alone it takes
// America/Sao_Paulo. The default run takes the changes of the two years that end with
// the zone's last change up to 2024 (or of the years named with the zone below), one
// seeded round at each. The environment runs longer campaigns:
//   ARCHIVE_TIMES_SEED    seed of the generated cases (counts, offsets of now and of the
//                         limits, pairs of limits); default 1
//   ARCHIVE_TIMES_ROUNDS  seeded rounds at every change; default 1
//   ARCHIVE_TIMES_YEARS   years of changes where the zone names none; default 2
// for example
//   ARCHIVE_TIMES_SEED=7 ARCHIVE_TIMES_ROUNDS=20 ARCHIVE_TIMES_YEARS=10 TZ=Pacific/Chatham \
//       build-tests/tests/sources_tst_archivetimes
#include "QueryTestSupport.h"

#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "OracleRows.h"
#include "QueryBuilderOracle.h"
#include "QueryBuilderValarch.h"
#include "Sim.h"
#include "SysOracleArchive.h"
#include "TimeRange.h"
#include "TimeRangePrivate.h"
#include "converter.h"
#include "converterOracle.h"
#include "localZone.h"

#include <ExtTimeVar.h>
#include <TimeVar.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

#include <limits>
#include <time.h>

using namespace QueryTestSupport;

namespace
{
// The zones of the runs. Where a zone's last two years of changes miss changes worth
// comparing, the years of its changes are named.
struct ZoneOfRun
{
    QByteArray name;
    QList<int> years;
};

const QList<ZoneOfRun>& zones()
{
    static const QList<ZoneOfRun> all{
        {"America/Sao_Paulo", {}}, {"America/Havana", {}}, {"America/Santiago", {}}, {"Australia/Lord_Howe", {}},
        {"Pacific/Chatham", {}},   {"Asia/Tehran", {}},    {"Africa/Casablanca", {}}, {"Europe/Berlin", {}},
        // Zones that changed their standard offset: an hour (or half an hour) of local
        // time occurs twice, both times without daylight saving, or is skipped.
        {"Europe/Moscow", {2014}},          // 2014-10-26 +4 to +3
        {"Europe/Volgograd", {2018, 2020}}, // 2018-10-28 +3 to +4, 2020-12-27 +4 to +3
        {"America/Caracas", {2007, 2016}},  // 2007-12-09 -4 to -4:30, 2016-05-01 back to -4
        {"Asia/Pyongyang", {2015, 2018}},   // 2015-08-15 +9 to +8:30, 2018-05-05 back to +9
        {"Asia/Almaty", {2024}}};           // 2024-03-01 +6 to +5: 23:00 to 24:00 of 29 February twice
    return all;
}

const ZoneOfRun& runZone()
{
    const QByteArray given = qgetenv("TZ");
    for (const ZoneOfRun& zone : zones()) {
        if (zone.name == given)
            return zone;
    }
    return zones().first();
}

QByteArray zoneOfRun()
{
    return runZone().name;
}

int environmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

const qint64 second = 1000;
const qint64 hour = 3600 * second;
const qint64 day = 24 * hour;
const qint64 noInstant = std::numeric_limits<qint64>::min();

// A wall-clock time counted in milliseconds like an instant.
qint64 wallOf(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
}

QDateTime utcAt(qint64 instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC);
}

QDate dateOf(qint64 wall)
{
    return utcAt(wall).date();
}

QTime clockOf(qint64 wall)
{
    return utcAt(wall).time();
}

// A time text of the archives ("yyyy.MM.dd HH:mm:ss.zzz") as a wall-clock time; noInstant
// when it cannot be read.
qint64 wallOfText(const QString& text)
{
    const QDateTime read(QDate::fromString(text.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy.MM.dd")),
                         QTime::fromString(text.section(QLatin1Char(' '), 1), QStringLiteral("HH:mm:ss.zzz")), Qt::UTC);
    return read.isValid() ? read.toMSecsSinceEpoch() : noInstant;
}

QString text(qint64 instant)
{
    return instant == noInstant ? QStringLiteral("none") : utcAt(instant).toString(Qt::ISODateWithMs);
}

QDate monday(const QDate& date)
{
    return date.addDays(1 - date.dayOfWeek());
}

QDate firstOfMonth(const QDate& date)
{
    return date.addDays(1 - date.day());
}

// The zone's rules, read from its transitions: the offset at an instant, the instants
// of a wall-clock time, and how a range reads one.
class ZoneRules
{
public:
    explicit ZoneRules(const QTimeZone& zone)
        : m_zone(zone)
    {
    }

    qint64 wallAt(qint64 instant) const { return instant + second * m_zone.offsetFromUtc(utcAt(instant)); }

    QList<QTimeZone::OffsetData> changesAround(qint64 wall) const
    {
        return m_zone.transitions(utcAt(wall - 2 * day), utcAt(wall + 2 * day)).toList();
    }

    // The instants whose wall-clock time it is, earliest first.
    QList<qint64> occurrences(qint64 wall) const
    {
        QList<qint64> offsets{second * m_zone.offsetFromUtc(utcAt(wall - 2 * day))};
        for (const QTimeZone::OffsetData& change : changesAround(wall))
            offsets << second * change.offsetFromUtc;
        QList<qint64> found;
        for (const qint64 offset : qAsConst(offsets)) {
            const qint64 candidate = wall - offset;
            if (wallAt(candidate) == wall && !found.contains(candidate))
                found << candidate;
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // A range's reading: the first occurrence for a start, the last for an end, and for
    // a time the clocks skipped the moment they jumped past it.
    qint64 read(qint64 wall, bool start) const
    {
        const QList<qint64> found = occurrences(wall);
        if (!found.isEmpty())
            return start ? found.first() : found.last();
        for (const QTimeZone::OffsetData& change : changesAround(wall)) {
            const qint64 at = change.atUtc.toMSecsSinceEpoch();
            if (wallAt(at - 1) < wall && wall <= wallAt(at))
                return at;
        }
        return noInstant;
    }

    bool skipped(qint64 wall) const { return occurrences(wall).isEmpty(); }

    qint64 dayStart(const QDate& date) const { return read(wallOf(date, QTime(0, 0)), true); }

    const QTimeZone& zone() const { return m_zone; }

private:
    QTimeZone m_zone;
};

// Leaves the C library's last guess of an offset, which decides how it reads a local time
// that occurs twice, at the offset in force at the instant: a conversion of a local time
// of that offset does so.
void leaveGuessAt(qint64 instant)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
    QDateTime(local.date(), local.time(), Qt::LocalTime).toMSecsSinceEpoch();
}

// Where the C library's last guess is left before a case at a change: an instant
// on either side of it, or on a side the generator picks.
QList<qint64> bothSides(qint64 change)
{
    return {change - 6 * hour, change + 6 * hour};
}

qint64 oneSide(qint64 change, QRandomGenerator& random)
{
    return change + (random.bounded(2) == 0 ? -6 : 6) * hour;
}

// One range: a computed kind at a current time, or an arbitrary window of two
// wall-clock times, set as local times or as UTC times that the range then reads as
// local ones.
struct RangeCase
{
    QString name;
    TimeRange::RangeType kind = TimeRange::LastHours;
    int count = 1;
    qint64 now = 0;
    qint64 startWall = 0;
    qint64 endWall = 0;
    bool viaTimeSpec = false;
    // The change the case lies at; conversions before the case leave the guess on
    // either side of it.
    qint64 change = 0;
};

QString describe(const RangeCase& range)
{
    const QString kind = QString::fromLatin1(QMetaEnum::fromType<TimeRange::RangeType>().valueToKey(range.kind));
    if (range.kind == TimeRange::Arbitrary)
        return QStringLiteral("%1: %2 from %3 to %4%5")
            .arg(range.name, kind, utcAt(range.startWall).toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")),
                 utcAt(range.endWall).toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")),
                 range.viaTimeSpec ? QStringLiteral(" (UTC times read as local)") : QString());
    return QStringLiteral("%1: %2 %3 at %4").arg(range.name, kind).arg(range.count).arg(text(range.now));
}

// The window of a range by the zone's rules, [start, end] in UTC instants.
QPair<qint64, qint64> expectedWindow(const ZoneRules& rules, const RangeCase& range)
{
    if (range.kind == TimeRange::Arbitrary)
        return {rules.read(range.startWall, true), rules.read(range.endWall, false)};
    const qint64 wall = rules.wallAt(range.now);
    const QDate today = dateOf(wall);
    const qint64 soon = range.now + 60 * second;
    const int count = range.count;
    switch (range.kind) {
    case TimeRange::LastHours: return {range.now - count * hour, soon};
    case TimeRange::LastDays: return {rules.read(wallOf(today.addDays(-count), clockOf(wall)), true), soon};
    case TimeRange::LastWeeks: return {rules.dayStart(today.addDays(-7 * count)), soon};
    case TimeRange::LastMonths: return {rules.dayStart(today.addMonths(-count)), soon};
    case TimeRange::ThisDay: return {rules.dayStart(today), soon};
    case TimeRange::ThisWeek: return {rules.dayStart(monday(today)), soon};
    case TimeRange::ThisMonth: return {rules.dayStart(firstOfMonth(today)), soon};
    case TimeRange::PreviousDay: return {rules.dayStart(today.addDays(-1)), rules.dayStart(today) - 1};
    case TimeRange::PreviousWeek:
        return {rules.dayStart(monday(today.addDays(-7))), rules.dayStart(monday(today)) - 1};
    case TimeRange::PreviousMonth:
        return {rules.dayStart(firstOfMonth(today.addMonths(-1))), rules.dayStart(firstOfMonth(today)) - 1};
    default: return {noInstant, noInstant};
    }
}

// One date filter on a time column: before or after one limit, or between two, each a
// local wall-clock time as the filter's text holds it; in an include or an exclude set.
struct LimitCase
{
    QString name;
    QString valueId;
    QString method;
    qint64 first = 0;
    qint64 second = 0;
    qint64 change = 0;
    bool include = true;
};

QString limitText(qint64 wall)
{
    return utcAt(wall).toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
}

QString describe(const LimitCase& limit)
{
    return QStringLiteral("%1: %2 %3 %4%5%6")
        .arg(limit.name, limit.valueId, limit.method, limitText(limit.first),
             limit.method == QLatin1String("between") ? QStringLiteral(" and ") + limitText(limit.second) : QString(),
             limit.include ? QString() : QStringLiteral(", excluded"));
}

// Whether a time matches the filter's dates by the zone's rules: a limit that begins
// what matches is read at its first occurrence, one that ends it at its last.
bool matchesDates(const ZoneRules& rules, const LimitCase& limit, qint64 time)
{
    if (limit.method == QLatin1String("before"))
        return time < rules.read(limit.first, false);
    if (limit.method == QLatin1String("after"))
        return time > rules.read(limit.first, true);
    const qint64 earlier = qMin(limit.first, limit.second);
    const qint64 later = qMax(limit.first, limit.second);
    return rules.read(earlier, true) <= time && time <= rules.read(later, false);
}

// Whether a row with the time passes the filter's set.
bool expectedToPass(const ZoneRules& rules, const LimitCase& limit, qint64 time)
{
    return matchesDates(rules, limit, time) == limit.include;
}

const QString ackTime = QStringLiteral("ah.ack_time");
const QString partnerTime = QStringLiteral("ah.partner");
const QString alertTime = QStringLiteral("ah.ts");
} // namespace

// Both archives select the alarms of a window as the zone's rules give it by UTC
// instant, and the relational statement's date conditions select what the filter in
// memory passes, for every kind of range and date filter at every change of local time:
// windows that begin or end in a repeated or skipped hour, days whose midnight the clocks
// repeat or skip, the last millisecond of a day, whatever local time the C library
// converted last.
class ArchiveTimesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void windows_data();
    void windows();
    void standardOffsetChanges_data();
    void standardOffsetChanges();
    void generatedWindows();
    void dateLimits_data();
    void dateLimits();
    void generatedDateLimits();
    void localTimesAtChanges();
    void rowTimesInSkippedClockTimes();
    void rowTimesInRepeatedClockTimes();

private:
    // The changes of the years to compare, UTC instants.
    QList<qint64> changes() const;
    QList<RangeCase> rangeCasesAt(qint64 change, int round, QRandomGenerator& random) const;
    QList<LimitCase> limitCasesAt(qint64 change, int round, QRandomGenerator& random) const;
    // The columns of a range's row, and the case of the current row.
    static void addRangeColumns();
    static RangeCase rangeCaseOfRow();
    // The change of local time nearest to the instant.
    qint64 nearestChange(qint64 around) const;
    // The range of a case, set up with the C library's guess left at the instant.
    TimeRange rangeOf(const RangeCase& range, qint64 guess);
    // The failures of one case, with the C library's guess left at the instant before
    // each conversion; empty when both archives hold the window.
    QStringList problemsUnder(const RangeCase& range, qint64 guess);
    QStringList problemsUnder(const LimitCase& limit, qint64 guess);
    // The failures of a case under each guess, described.
    template <typename Case>
    QStringList check(const Case& testCase, const QList<qint64>& guesses);
    // The generated cases at every change, each under one guess.
    template <typename Case>
    void checkGenerated(const char* what,
                        QList<Case> (ArchiveTimesTest::*casesAt)(qint64, int, QRandomGenerator&) const);

    LogCapture m_log;
    QScopedPointer<ZoneRules> m_rules;
    QScopedPointer<AlarmSourceConfiguration> m_configuration;
};

template <typename Case>
QStringList ArchiveTimesTest::check(const Case& testCase, const QList<qint64>& guesses)
{
    QStringList problems;
    for (const qint64 guess : guesses) {
        for (const QString& problem : problemsUnder(testCase, guess))
            problems << QStringLiteral("%1 (guessed last at %2): %3").arg(describe(testCase), text(guess), problem);
    }
    return problems;
}

template <typename Case>
void ArchiveTimesTest::checkGenerated(const char* what,
                                      QList<Case> (ArchiveTimesTest::*casesAt)(qint64, int, QRandomGenerator&) const)
{
    const quint32 seed = quint32(environmentNumber("ARCHIVE_TIMES_SEED", 1));
    const int rounds = qMax(1, environmentNumber("ARCHIVE_TIMES_ROUNDS", 1));
    QRandomGenerator random(seed);
    QStringList problems;
    int count = 0;
    const QList<qint64> all = changes();
    for (const qint64 change : all) {
        for (int round = 0; round < rounds; ++round) {
            for (const Case& testCase : (this->*casesAt)(change, round, random)) {
                problems << check(testCase, {oneSide(change, random)});
                ++count;
            }
        }
    }
    qInfo("%s: %d %s at %d changes, seed %u, %d rounds", zoneOfRun().constData(), count, what, all.size(), seed,
          rounds);
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 failures, the first:\n").arg(problems.size()) +
                                            problems.mid(0, 12).join(QLatin1Char('\n'))));
}

void ArchiveTimesTest::initTestCase()
{
    qputenv("TZ", zoneOfRun());
    tzset();
    const QTimeZone zone(zoneOfRun());
    QVERIFY(zone.isValid());
    m_rules.reset(new ZoneRules(zone));
    quietFunctionNames(m_log);
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    m_configuration.reset(new AlarmSourceConfiguration(&m_log));
    sim::reset();
    QVERIFY(sim::addSystem(1, QStringLiteral("Sys"), true));
    QVERIFY(sim::addType(QStringLiteral("_RDBArchive"), {{QStringLiteral("schema"), DYNTEXT_VAR}}) != 0);
    QVERIFY(sim::addDp(QStringLiteral("_RDBArchive"), QStringLiteral("_RDBArchive")) != 0);
    SysOracleArchive::init(&m_log);
    QVERIFY(sim::waitForIdle());
    QVERIFY(!changes().isEmpty());
}

void ArchiveTimesTest::cleanupTestCase()
{
    TimeRangePrivate::setFixedCurrentTime(QDateTime());
    m_configuration.reset();
    sim::reset();
}

void ArchiveTimesTest::init()
{
    m_log.clear();
}

QList<qint64> ArchiveTimesTest::changes() const
{
    const QTimeZone& zone = m_rules->zone();
    const QList<QTimeZone::OffsetData> all =
        zone.transitions(QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC),
                         QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC)).toList();
    if (all.isEmpty())
        return {};
    const QList<int>& named = runZone().years;
    const int lastYear = all.last().atUtc.toUTC().date().year();
    const int years = qMax(1, environmentNumber("ARCHIVE_TIMES_YEARS", 2));
    const QDateTime from(QDate(lastYear - years + 1, 1, 1), QTime(0, 0), Qt::UTC);
    QList<qint64> found;
    for (const QTimeZone::OffsetData& change : all) {
        const bool taken = named.isEmpty() ? change.atUtc >= from : named.contains(change.atUtc.toUTC().date().year());
        if (taken)
            found << change.atUtc.toMSecsSinceEpoch();
    }
    return found;
}

TimeRange ArchiveTimesTest::rangeOf(const RangeCase& range, qint64 guess)
{
    // As the time range editor or the panel sets it.
    TimeRangePrivate::setFixedCurrentTime(utcAt(range.now));
    leaveGuessAt(guess);
    TimeRange timeRange(&m_log, range.viaTimeSpec ? Qt::UTC : Qt::LocalTime);
    timeRange.setType(range.kind);
    timeRange.setValueCount(range.count);
    if (range.kind == TimeRange::Arbitrary) {
        if (range.viaTimeSpec) {
            timeRange.setStartTime(utcAt(range.startWall));
            timeRange.setEndTime(utcAt(range.endWall));
            leaveGuessAt(guess);
            timeRange.setTimeSpec(Qt::LocalTime);
        } else {
            const QDateTime start(dateOf(range.startWall), clockOf(range.startWall), Qt::LocalTime);
            const QDateTime end(dateOf(range.endWall), clockOf(range.endWall), Qt::LocalTime);
            leaveGuessAt(guess);
            timeRange.setStartTime(start);
            leaveGuessAt(guess);
            timeRange.setEndTime(end);
        }
    }
    return timeRange;
}

QStringList ArchiveTimesTest::problemsUnder(const RangeCase& range, qint64 guess)
{
    const QPair<qint64, qint64> window = expectedWindow(*m_rules, range);
    if (window.first == noInstant || window.second == noInstant || window.second < window.first)
        return {QStringLiteral("no window by the zone's rules")};

    const TimeRange timeRange = rangeOf(range, guess);
    QStringList problems;
    if (!timeRange.isValid())
        problems << QStringLiteral("range not valid");

    // The alarms at and next to both ends and around the change, at whole and fractional seconds.
    QList<qint64> alarms;
    for (const qint64 edge : {window.first, window.second, range.change}) {
        for (const qint64 offset : {-1000, -999, -500, -1, 0, 1, 500, 999, 1000})
            alarms << edge + offset;
    }
    for (const qint64 offset : {-90, -60, -30, 30, 60, 90})
        alarms << range.change + offset * 60 * second;
    QList<qint64> expected;
    for (const qint64 alarm : qAsConst(alarms)) {
        if (window.first <= alarm && alarm <= window.second)
            expected << alarm;
    }
    const auto listed = [](const QList<qint64>& times) {
        QStringList texts;
        for (const qint64 time : times)
            texts << text(time);
        return texts.join(QLatin1Char(' '));
    };
    const auto compare = [&](const QString& archive, const QList<qint64>& found, const QString& read) {
        QList<qint64> lost;
        for (const qint64 alarm : qAsConst(expected)) {
            if (!found.contains(alarm))
                lost << alarm;
        }
        QList<qint64> extra;
        for (const qint64 alarm : found) {
            if (!expected.contains(alarm))
                extra << alarm;
        }
        if (!lost.isEmpty() || !extra.isEmpty())
            problems << QStringLiteral("%1 reads %2: lost %3, extra %4").arg(archive, read, listed(lost), listed(extra));
    };

    SourceAndFilter filter = filterFromSets(&m_log, QStringLiteral("[]"));
    filter.systems = QStringList{QStringLiteral("Sys")};

    // The relational archive: the alarms its bound times select, [start, end). The
    // binds are whole seconds: the start rounded down, the end up, so that alarms in
    // those seconds beyond the window may come too.
    {
        filter.timeRange = timeRange;
        filter.sourceMode = Constants::ArchiveOracle;
        QueryBuilderOracle builder(*m_configuration, QueryFilterParams());
        QStringList warnings;
        leaveGuessAt(guess);
        builder.prepareQuery(filter, QString(), warnings);
        const QMap<QString, QVariant> binds = builder.getBindParams();
        const qint64 from = wallOfText(binds.value(QStringLiteral(":tStart")).toString());
        const qint64 to = wallOfText(binds.value(QStringLiteral(":tEnd")).toString());
        QList<qint64> found;
        for (const qint64 alarm : qAsConst(alarms)) {
            if (from != noInstant && to != noInstant && from <= alarm && alarm < to)
                found << alarm;
        }
        const qint64 wholeStart = window.first - ((window.first % second) + second) % second;
        const qint64 wholeEnd = window.second - ((window.second % second) + second) % second + second;
        QList<qint64> withinSeconds;
        for (const qint64 alarm : qAsConst(found)) {
            if (!(window.first <= alarm && alarm <= window.second) && wholeStart <= alarm && alarm < wholeEnd)
                continue;
            withinSeconds << alarm;
        }
        compare(QStringLiteral("relational archive"), withinSeconds,
                QStringLiteral("[%1, %2)").arg(text(from), text(to)));
    }

    // The value archive: the query's range as the platform reads it, whichever instant it
    // takes for a wall-clock time that occurs twice, then the rows the source keeps.
    {
        filter.timeRange = timeRange;
        filter.sourceMode = Constants::ArchiveValarch;
        // As the source prepares a query: the window fixed for the texts and the rows.
        leaveGuessAt(guess);
        filter.timeRange.setRangeFrozen(false);
        filter.timeRange.getStartTime();
        filter.timeRange.getEndTime();
        filter.timeRange.setRangeFrozen(true);
        QueryBuilderValarch builder(*m_configuration, QueryFilterParams());
        QStringList warnings;
        leaveGuessAt(guess);
        builder.prepareQuery(filter, QStringLiteral("Sys"), warnings);
        static const QRegularExpression timeRangePart(QStringLiteral(R"x( TIMERANGE\("([^"]*)", "([^"]*)", 1, 0\))x"));
        const QRegularExpressionMatch match = timeRangePart.match(builder.getQueryText());
        const QList<qint64> starts = m_rules->occurrences(wallOfText(match.captured(1)));
        const QList<qint64> ends = m_rules->occurrences(wallOfText(match.captured(2)));
        const QString read = QStringLiteral("TIMERANGE(%1, %2), rows [%3, %4]")
                                 .arg(match.captured(1), match.captured(2),
                                      text(filter.timeRange.getStartInstant().toMSecsSinceEpoch()),
                                      text(filter.timeRange.getEndInstant().toMSecsSinceEpoch()));
        if (starts.isEmpty() || ends.isEmpty()) {
            problems << QStringLiteral("value archive writes a time without instant: ") + read;
        } else {
            const qint64 start = filter.timeRange.getStartInstant().toMSecsSinceEpoch();
            const qint64 end = filter.timeRange.getEndInstant().toMSecsSinceEpoch();
            QList<qint64> found;
            for (const qint64 alarm : qAsConst(alarms)) {
                // Any reading of the texts, and the source's check of the rows.
                if (starts.last() <= alarm && alarm <= ends.first() && start <= alarm && alarm <= end)
                    found << alarm;
            }
            compare(QStringLiteral("value archive"), found, read);
        }
    }
    m_log.clear();
    return problems;
}

void ArchiveTimesTest::windows_data()
{
    addRangeColumns();

    const auto kindRow = [](const QString& name, TimeRange::RangeType kind, int count, qint64 now) {
        QTest::newRow(qPrintable(name)) << int(kind) << count << utcAt(now) << QDateTime() << QDateTime();
    };
    const ZoneRules& rules = *m_rules;
    // Days end with their last millisecond.
    const qint64 may15 = QDateTime(QDate(2024, 5, 15), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    kindRow(QStringLiteral("yesterday holds its last second"), TimeRange::PreviousDay, 1, may15);
    kindRow(QStringLiteral("previous week holds its last second"), TimeRange::PreviousWeek, 1, may15);
    kindRow(QStringLiteral("previous month holds its last second"), TimeRange::PreviousMonth, 1, may15);
    // The changes of the zone's last year of changes, or of the years named with it.
    const QList<qint64> all = changes();
    const QList<int> years = runZone().years.isEmpty() ? QList<int>{utcAt(all.last()).date().year()} : runZone().years;
    for (const qint64 change : all) {
        const qint64 before = rules.wallAt(change - 1);
        const qint64 after = rules.wallAt(change);
        const QDate date = dateOf(after);
        if (!years.contains(date.year()))
            continue;
        const QString on = date.toString(Qt::ISODate);
        if (after < before) {
            // The clocks go back: a day that starts in the repeated hour starts at its
            // first occurrence (America/Havana repeats midnight).
            kindRow(QStringLiteral("today, a minute before the change of ") + on, TimeRange::ThisDay, 1, change - 60 * second);
            kindRow(QStringLiteral("today, half an hour after the change of ") + on, TimeRange::ThisDay, 1,
                    change + 1800 * second);
            kindRow(QStringLiteral("yesterday, the day after the change of ") + on, TimeRange::PreviousDay, 1,
                    rules.dayStart(date.addDays(1)) + hour);
            // The same clock time some days before, inside the repeated hour.
            const qint64 middle = (before + after) / 2 / (60 * second) * (60 * second);
            for (const int count : {1, 3}) {
                kindRow(QStringLiteral("last %1 days from the repeated hour of %2").arg(count).arg(on),
                        TimeRange::LastDays, count, rules.read(middle + count * day, true));
            }
            QTest::newRow(qPrintable(QStringLiteral("from and to the repeated hour of ") + on))
                << int(TimeRange::Arbitrary) << 1 << QDateTime() << utcAt(middle - 900 * second)
                << utcAt(middle + 900 * second);
        } else {
            // The clocks go forward.
            kindRow(QStringLiteral("today, at the change of ") + on, TimeRange::ThisDay, 1, change);
            kindRow(QStringLiteral("yesterday, the day after the change of ") + on, TimeRange::PreviousDay, 1,
                    rules.dayStart(date.addDays(1)) + hour);
            kindRow(QStringLiteral("last 1 day, the day after the change of ") + on, TimeRange::LastDays, 1,
                    rules.read(after + 1800 * second + day, true));
        }
    }
}

void ArchiveTimesTest::windows()
{
    RangeCase range = rangeCaseOfRow();
    // The nearest change, for the alarms and the guesses around it.
    range.change = nearestChange(range.kind != TimeRange::Arbitrary ? range.now : m_rules->read(range.startWall, true));
    const QStringList problems = check(range, bothSides(range.change));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    if (range.kind == TimeRange::Arbitrary) {
        // The same from UTC clock times that the range then reads as local times.
        range.viaTimeSpec = true;
        const QStringList viaTimeSpec = check(range, bothSides(range.change));
        QVERIFY2(viaTimeSpec.isEmpty(), qPrintable(viaTimeSpec.join(QLatin1Char('\n'))));
    }
}

void ArchiveTimesTest::addRangeColumns()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QDateTime>("now");
    // For an arbitrary range: its start and end as local wall-clock times (in a UTC
    // QDateTime).
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
}

RangeCase ArchiveTimesTest::rangeCaseOfRow()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);

    RangeCase range;
    range.name = QString::fromLatin1(QTest::currentDataTag());
    range.kind = static_cast<TimeRange::RangeType>(kind);
    range.count = count;
    range.now = now.isValid() ? now.toMSecsSinceEpoch() : 0;
    range.startWall = start.isValid() ? start.toMSecsSinceEpoch() : 0;
    range.endWall = end.isValid() ? end.toMSecsSinceEpoch() : 0;
    return range;
}

qint64 ArchiveTimesTest::nearestChange(qint64 around) const
{
    qint64 nearest = around;
    qint64 distance = std::numeric_limits<qint64>::max();
    for (const QTimeZone::OffsetData& change : m_rules->zone().transitions(utcAt(around - 40 * day), utcAt(around + 40 * day))) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        if (qAbs(at - around) < distance) {
            distance = qAbs(at - around);
            nearest = at;
        }
    }
    return nearest;
}

void ArchiveTimesTest::standardOffsetChanges_data()
{
    addRangeColumns();
    // The window, and how the archives are asked for it: the relational statement's
    // binds :tStart and :tEnd, the value archive's TIMERANGE times.
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("binds");
    QTest::addColumn<QString>("timeRange");

    const auto at = [](int year, int month, int day, int hour, int minute, int second = 0, int msec = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
    };
    const auto kindRow = [](const char* name, TimeRange::RangeType kind, int count, const QDateTime& now) -> QTestData& {
        return QTest::newRow(name) << int(kind) << count << now << QDateTime() << QDateTime();
    };
    const auto arbitraryRow = [](const char* name, const QDateTime& start, const QDateTime& end) -> QTestData& {
        return QTest::newRow(name) << int(TimeRange::Arbitrary) << 1 << QDateTime() << start << end;
    };
    const QByteArray zone = zoneOfRun();
    if (zone == "Europe/Moscow") {
        // 2014-10-26 02:00 +4 became 01:00 +3 (2014-10-25 22:00 UTC): 01:00 to 02:00 twice.
        kindRow("today, a minute before the change", TimeRange::ThisDay, 1, at(2014, 10, 25, 21, 59))
            << at(2014, 10, 25, 20, 0) << at(2014, 10, 25, 22, 0)
            << "2014.10.25 20:00:00.000 / 2014.10.25 22:00:01.000" << "2014.10.26 00:00:00.000 / 2014.10.26 02:00:00.000";
        arbitraryRow("from 01:14 to 01:44", at(2014, 10, 26, 1, 14), at(2014, 10, 26, 1, 44))
            << at(2014, 10, 25, 21, 14) << at(2014, 10, 25, 22, 44)
            << "2014.10.25 21:14:00.000 / 2014.10.25 22:44:01.000" << "2014.10.26 00:59:59.999 / 2014.10.26 02:00:00.000";
    } else if (zone == "Europe/Volgograd") {
        // 2020-12-27 02:00 +4 became 01:00 +3 (2020-12-26 22:00 UTC).
        kindRow("last hour, a second before the change", TimeRange::LastHours, 1, at(2020, 12, 26, 21, 59, 59))
            << at(2020, 12, 26, 20, 59, 59) << at(2020, 12, 26, 22, 0, 59)
            << "2020.12.26 20:59:59.000 / 2020.12.26 22:01:00.000" << "2020.12.27 00:59:59.000 / 2020.12.27 02:00:00.000";
    } else if (zone == "America/Caracas") {
        // 2007-12-09 03:00 -4 became 02:30 -4:30 (07:00 UTC).
        kindRow("today, a minute before the change", TimeRange::ThisDay, 1, at(2007, 12, 9, 6, 59))
            << at(2007, 12, 9, 4, 0) << at(2007, 12, 9, 7, 0)
            << "2007.12.09 04:00:00.000 / 2007.12.09 07:00:01.000" << "2007.12.09 00:00:00.000 / 2007.12.09 03:00:00.000";
    } else if (zone == "Asia/Pyongyang") {
        // 2015-08-15 00:00 +9 became 2015-08-14 23:30 +8:30 (15:00 UTC): the day of the
        // change ends with its second 23:30 to 24:00.
        kindRow("yesterday, the day after the change", TimeRange::PreviousDay, 1, at(2015, 8, 15, 3, 30))
            << at(2015, 8, 13, 15, 0) << at(2015, 8, 14, 15, 29, 59, 999)
            << "2015.08.13 15:00:00.000 / 2015.08.14 15:30:00.000" << "2015.08.14 00:00:00.000 / 2015.08.15 00:00:00.000";
    } else if (zone == "Asia/Almaty") {
        // 2024-03-01 00:00 +6 became 2024-02-29 23:00 +5 (18:00 UTC): 23:00 to 24:00 of
        // 29 February twice.
        kindRow("yesterday, the day after the change", TimeRange::PreviousDay, 1, at(2024, 3, 1, 7, 0))
            << at(2024, 2, 28, 18, 0) << at(2024, 2, 29, 18, 59, 59, 999)
            << "2024.02.28 18:00:00.000 / 2024.02.29 19:00:00.000" << "2024.02.29 00:00:00.000 / 2024.03.01 00:00:00.000";
        arbitraryRow("from 23:30 to 23:45 on 29 February", at(2024, 2, 29, 23, 30), at(2024, 2, 29, 23, 45))
            << at(2024, 2, 29, 17, 30) << at(2024, 2, 29, 18, 45)
            << "2024.02.29 17:30:00.000 / 2024.02.29 18:45:01.000" << "2024.02.29 22:59:59.999 / 2024.03.01 00:00:00.000";
    } else {
        QSKIP("the rows are those of zones that changed their standard offset");
    }
}

void ArchiveTimesTest::standardOffsetChanges()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, binds);
    QFETCH(QString, timeRange);

    RangeCase range = rangeCaseOfRow();
    range.change = nearestChange(range.kind != TimeRange::Arbitrary ? range.now : from.toMSecsSinceEpoch());
    for (const qint64 guess : bothSides(range.change)) {
        SourceAndFilter filter = filterFromSets(&m_log, QStringLiteral("[]"));
        filter.systems = QStringList{QStringLiteral("Sys")};
        filter.timeRange = rangeOf(range, guess);
        QCOMPARE(text(filter.timeRange.getStartInstant().toMSecsSinceEpoch()), text(from.toMSecsSinceEpoch()));
        QCOMPARE(text(filter.timeRange.getEndInstant().toMSecsSinceEpoch()), text(to.toMSecsSinceEpoch()));

        filter.sourceMode = Constants::ArchiveOracle;
        QueryBuilderOracle oracle(*m_configuration, QueryFilterParams());
        QStringList warnings;
        leaveGuessAt(guess);
        oracle.prepareQuery(filter, QString(), warnings);
        QCOMPARE(oracle.getBindParams().value(QStringLiteral(":tStart")).toString() + QStringLiteral(" / ") +
                     oracle.getBindParams().value(QStringLiteral(":tEnd")).toString(),
                 binds);

        filter.timeRange = rangeOf(range, guess);
        filter.sourceMode = Constants::ArchiveValarch;
        QueryBuilderValarch valarch(*m_configuration, QueryFilterParams());
        leaveGuessAt(guess);
        valarch.prepareQuery(filter, QStringLiteral("Sys"), warnings);
        static const QRegularExpression timeRangePart(QStringLiteral(R"x( TIMERANGE\("([^"]*)", "([^"]*)", 1, 0\))x"));
        const QRegularExpressionMatch match = timeRangePart.match(valarch.getQueryText());
        QCOMPARE(match.captured(1) + QStringLiteral(" / ") + match.captured(2), timeRange);
    }
    // And the alarms around the window, as the generated cases check them.
    const QStringList problems = check(range, bothSides(range.change));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QList<RangeCase> ArchiveTimesTest::rangeCasesAt(qint64 change, int round, QRandomGenerator& random) const
{
    const ZoneRules& rules = *m_rules;
    QList<RangeCase> cases;
    const auto add = [&](const QString& name, TimeRange::RangeType kind, int count, qint64 now) {
        RangeCase range;
        range.name = name;
        range.kind = kind;
        range.count = count;
        range.now = now;
        range.change = change;
        cases << range;
    };
    // The first round takes fixed offsets, later ones random offsets within two seconds.
    const auto offsets = [&](std::initializer_list<qint64> fixed) {
        QList<qint64> chosen;
        for (const qint64 offset : fixed)
            chosen << (round == 0 ? offset : qint64(random.bounded(4001)) - 2000);
        return chosen;
    };
    const int someCount = 2 + random.bounded(19);
    const QList<TimeRange::RangeType> computed{TimeRange::LastHours,   TimeRange::LastDays,    TimeRange::LastWeeks,
                                               TimeRange::LastMonths,  TimeRange::ThisDay,     TimeRange::ThisWeek,
                                               TimeRange::ThisMonth,   TimeRange::PreviousDay, TimeRange::PreviousWeek,
                                               TimeRange::PreviousMonth};
    // Now on and beside the change: every kind.
    for (const qint64 offset : offsets({-1000, -1, 0, 500})) {
        for (const TimeRange::RangeType kind : computed) {
            add(QStringLiteral("now at the change"), kind, 1, change + offset);
            if (kind <= TimeRange::LastMonths)
                add(QStringLiteral("now at the change"), kind, someCount, change + offset);
        }
    }
    // The end of now + 60 seconds at the change.
    for (const qint64 offset : offsets({-1000, 0, 500})) {
        for (const TimeRange::RangeType kind : computed.mid(0, 7))
            add(QStringLiteral("ending at the change"), kind, 1, change - 60 * second + offset);
    }
    // Starts counted back from now to the change.
    for (const int count : {1, someCount}) {
        for (const qint64 offset : offsets({-1000, 0, 500}))
            add(QStringLiteral("hours back to the change"), TimeRange::LastHours, count, change + count * hour + offset);
    }
    // The clock times of the change, on and around both sides of it, and inside the hour
    // the clocks repeat or skip.
    const qint64 before = rules.wallAt(change - 1);
    const qint64 after = rules.wallAt(change);
    const QList<qint64> walls{before - 999, before, after, after + 1, (qMin(before, after) + qMax(before, after)) / 2,
                              after - hour, after + hour};
    for (const int count : {1, someCount}) {
        for (const qint64 wall : walls.mid(0, 5)) {
            const qint64 now = rules.read(wall + count * day, true);
            if (now != noInstant)
                add(QStringLiteral("days back to the change"), TimeRange::LastDays, count, now);
        }
    }
    // Days, weeks and months that start or end on the change's days.
    const QList<QDate> days{dateOf(before), dateOf(after)};
    for (const QDate& date : days) {
        const auto noonOf = [&](const QDate& on) { return rules.dayStart(on) + 12 * hour; };
        add(QStringLiteral("the days after the change"), TimeRange::PreviousDay, 1, rules.dayStart(date.addDays(1)) + second);
        add(QStringLiteral("the days after the change"), TimeRange::PreviousDay, 1, noonOf(date.addDays(1)));
        add(QStringLiteral("the days of the change"), TimeRange::PreviousDay, 1, rules.dayStart(date) + second);
        add(QStringLiteral("the days of the change"), TimeRange::ThisDay, 1, noonOf(date));
        for (const int count : {1, someCount}) {
            add(QStringLiteral("weeks after the change"), TimeRange::LastWeeks, count, noonOf(date.addDays(7 * count)));
            add(QStringLiteral("months after the change"), TimeRange::LastMonths, count, noonOf(date.addMonths(count)));
        }
        add(QStringLiteral("the week after the change"), TimeRange::PreviousWeek, 1, noonOf(date.addDays(7)));
        add(QStringLiteral("the week of the change"), TimeRange::PreviousWeek, 1, noonOf(date));
        add(QStringLiteral("the week of the change"), TimeRange::ThisWeek, 1, noonOf(date));
        add(QStringLiteral("the month after the change"), TimeRange::PreviousMonth, 1,
            rules.dayStart(firstOfMonth(date).addMonths(1)) + 30 * second);
        add(QStringLiteral("the month after the change"), TimeRange::PreviousMonth, 1, noonOf(date.addMonths(1)));
        add(QStringLiteral("the month of the change"), TimeRange::PreviousMonth, 1, noonOf(date));
        add(QStringLiteral("the month of the change"), TimeRange::ThisMonth, 1, noonOf(date));
    }
    // Arbitrary windows between the clock times of the change, set either way.
    for (int pair = 0; pair < 8; ++pair) {
        RangeCase range;
        range.name = QStringLiteral("arbitrary");
        range.kind = TimeRange::Arbitrary;
        range.change = change;
        range.startWall = walls.at(random.bounded(walls.size())) + (round == 0 ? 0 : random.bounded(2000) - 1000);
        range.endWall = walls.at(random.bounded(walls.size())) + (round == 0 ? 0 : random.bounded(2000) - 1000);
        if (range.endWall < range.startWall)
            std::swap(range.startWall, range.endWall);
        const qint64 start = rules.read(range.startWall, true);
        const qint64 end = rules.read(range.endWall, false);
        if (start == noInstant || end == noInstant || end < start)
            continue;
        // A local time the clocks skipped cannot be set as such: only through its Qt::TimeSpec form.
        range.viaTimeSpec = rules.skipped(range.startWall) || rules.skipped(range.endWall) || random.bounded(2) == 0;
        cases << range;
    }
    return cases;
}

void ArchiveTimesTest::generatedWindows()
{
    checkGenerated("ranges", &ArchiveTimesTest::rangeCasesAt);
}

QStringList ArchiveTimesTest::problemsUnder(const LimitCase& limit, qint64 guess)
{
    const ZoneRules& rules = *m_rules;
    // The times of the rows: both occurrences of each limit, the times next to them and a
    // quarter of an hour after them, the change, and the UTC clock times of the change
    // read as instants (a local time that the clocks may skip).
    QList<qint64> times;
    for (const qint64 wall : {limit.first, limit.second}) {
        for (const qint64 occurrence : rules.occurrences(wall)) {
            for (const qint64 offset : {-1000, -1, 0, 1, 999, 1000, 15 * 60 * 1000})
                times << occurrence + offset;
        }
        times << wall << wall + 30 * 60 * second;
    }
    for (const qint64 offset : {-3600, -1800, -1, 0, 1, 1800, 3600})
        times << limit.change + offset * second;
    const qint64 before = rules.wallAt(limit.change - 1);
    const qint64 after = rules.wallAt(limit.change);
    for (const qint64 wall : {before + 1, (before + after) / 2, after - 1})
        times << wall;
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    const QString column = limit.valueId == QLatin1String("AckTime")       ? ackTime
                           : limit.valueId == QLatin1String("PartnerTime") ? partnerTime
                                                                           : alertTime;
    QVector<QMap<QString, QVariant>> rows;
    for (const qint64 time : qAsConst(times))
        rows << QMap<QString, QVariant>{{column, utcAt(time)}, {alertTime, utcAt(time)}};
    const auto alarmOfRow = [&](int row, const QVector<converterOracle::QueryItem>& columns) {
        Q_UNUSED(columns)
        // The alert's own time read from the archive's text, as the result rows are.
        const QDateTime alertTime = converterOracle::oraTimeStrToDateTime(OracleRows::archiveTime(utcAt(times.at(row))));
        const QSharedPointer<AlarmInstance> alarm(
            new AlarmInstance(&m_log, AlarmIdent(alertTime, 0, 0), Constants::ArchiveOracle));
        OracleRows::convertColumns(QueryBuilderOracle::getBasicQueryItems(), rows.at(row), *alarm);
        return alarm;
    };

    QString dates = QStringLiteral(R"("date1": "%1")").arg(limitText(limit.first));
    if (limit.method == QLatin1String("between"))
        dates += QStringLiteral(R"(, "date2": "%1")").arg(limitText(limit.second));
    const QString filterText =
        QStringLiteral(R"({"filter": {"valueId": "%1", "date": {%2, "method": "%3"}}})").arg(limit.valueId, dates, limit.method);
    // The filter's dates are read from its text as local times.
    leaveGuessAt(guess);
    SourceAndFilter request = QueryFilterJson::hourRequest(
        &m_log, {QStringLiteral("Sys")}, QStringLiteral("[%1]").arg(QueryFilterJson::ruleSet({filterText}, limit.include)));
    QStringList problems;
    if (request.isNull())
        return {QStringLiteral("filter not read: ") + filterText};
    leaveGuessAt(guess);
    const OracleRows::RowSelection selection = OracleRows::selectRows(*m_configuration, request, rows, alarmOfRow);
    if (!selection.error.isEmpty())
        return {selection.error};
    QStringList lost;
    QStringList extra;
    QStringList memory;
    for (int row = 0; row < rows.size(); ++row) {
        const bool expected = expectedToPass(rules, limit, times.at(row));
        if (selection.passed.contains(row) != expected)
            memory << QStringLiteral("%1 %2").arg(text(times.at(row)), expected ? "lost" : "passed");
        if (selection.passed.contains(row) && !selection.selected.contains(row))
            lost << text(times.at(row));
        if (!selection.passed.contains(row) && selection.selected.contains(row))
            extra << text(times.at(row));
    }
    if (!memory.isEmpty())
        problems << QStringLiteral("in memory: ") + memory.join(QStringLiteral(", "));
    // A condition that carries the row limit must be exact: no extra row either.
    if (!lost.isEmpty() || (selection.rowLimit && !extra.isEmpty()))
        problems << QStringLiteral("statement %1: lost %2, extra %3")
                        .arg(selection.conditions.simplified(), lost.join(QLatin1Char(' ')), extra.join(QLatin1Char(' ')));
    m_log.clear();
    return problems;
}

void ArchiveTimesTest::dateLimits_data()
{
    QTest::addColumn<QString>("valueId");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("second");
    QTest::addColumn<bool>("include");
    QTest::addColumn<QDateTime>("change");

    if (zoneOfRun() == "Europe/Berlin") {
        // The clocks go back from 03:00 to 02:00 on 2024-10-27 (01:00 UTC): the row at 01:30
        // UTC is the second 02:30, whose text reads the same as the first.
        const QDateTime change(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC);
        const auto local = [](int hour, int minute) { return QDateTime(QDate(2024, 10, 27), QTime(hour, minute), Qt::UTC); };
        for (const char* valueId : {"AckTime", "PartnerTime", "AlarmTime"}) {
            QTest::addRow("%s before 02:45", valueId) << valueId << "before" << local(2, 45) << QDateTime() << true << change;
            QTest::addRow("%s after 02:45", valueId) << valueId << "after" << local(2, 45) << QDateTime() << true << change;
            QTest::addRow("%s after 02:15", valueId) << valueId << "after" << local(2, 15) << QDateTime() << true << change;
            QTest::addRow("%s between 02:45 and 02:15", valueId)
                << valueId << "between" << local(2, 45) << local(2, 15) << true << change;
            QTest::addRow("%s between 02:15 and 02:45", valueId)
                << valueId << "between" << local(2, 15) << local(2, 45) << true << change;
            QTest::addRow("%s between 02:30 and 02:30", valueId)
                << valueId << "between" << local(2, 30) << local(2, 30) << true << change;
        }
    } else if (zoneOfRun() == "Europe/Moscow") {
        // The clocks go back from 02:00 +4 to 01:00 +3 on 2014-10-26 (2014-10-25 22:00 UTC),
        // both without daylight saving: the row at 21:45 UTC is the first 01:45, the row at
        // 22:45 UTC the second.
        const QDateTime change(QDate(2014, 10, 25), QTime(22, 0), Qt::UTC);
        const auto local = [](int hour, int minute, int second = 0) {
            return QDateTime(QDate(2014, 10, 26), QTime(hour, minute, second), Qt::UTC);
        };
        QTest::newRow("PartnerTime between 01:30 and 15:30")
            << "PartnerTime" << "between" << local(1, 30) << local(15, 30) << true << change;
        QTest::newRow("AckTime after 01:30") << "AckTime" << "after" << local(1, 30) << QDateTime() << true << change;
        QTest::newRow("PartnerTime after 01:30, excluded")
            << "PartnerTime" << "after" << local(1, 30) << QDateTime() << false << change;
        QTest::newRow("PartnerTime before 01:59:59")
            << "PartnerTime" << "before" << local(1, 59, 59) << QDateTime() << true << change;
        QTest::newRow("AlarmTime between 01:45 and 01:15")
            << "AlarmTime" << "between" << local(1, 45) << local(1, 15) << true << change;
    } else {
        QSKIP("the rows are those of Berlin and Moscow");
    }
}

void ArchiveTimesTest::dateLimits()
{
    QFETCH(QString, valueId);
    QFETCH(QString, method);
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    QFETCH(bool, include);
    QFETCH(QDateTime, change);

    LimitCase limit;
    limit.name = QString::fromLatin1(QTest::currentDataTag());
    limit.valueId = valueId;
    limit.method = method;
    limit.first = first.toMSecsSinceEpoch();
    limit.second = second.isValid() ? second.toMSecsSinceEpoch() : limit.first;
    limit.change = change.toMSecsSinceEpoch();
    limit.include = include;
    const QStringList problems = check(limit, bothSides(limit.change));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QList<LimitCase> ArchiveTimesTest::limitCasesAt(qint64 change, int round, QRandomGenerator& random) const
{
    const ZoneRules& rules = *m_rules;
    const qint64 before = rules.wallAt(change - 1);
    const qint64 after = rules.wallAt(change);
    // Clock times on both sides of the change and inside the hour it repeats; one that
    // the clocks skipped cannot be a filter's date.
    QList<qint64> walls;
    for (const qint64 wall : {before - 999, before, after, after + 1, (before + after) / 2, after - hour, after + hour}) {
        const qint64 moved = wall + (round == 0 ? 0 : qint64(random.bounded(2000)) - 1000);
        if (!rules.skipped(moved))
            walls << moved;
    }
    QList<LimitCase> cases;
    const auto add = [&](const QString& method, qint64 first, qint64 second) {
        LimitCase limit;
        limit.name = QStringLiteral("at the change");
        static const QStringList valueIds{QStringLiteral("AckTime"), QStringLiteral("PartnerTime"),
                                          QStringLiteral("AlarmTime")};
        limit.valueId = valueIds.at(random.bounded(valueIds.size()));
        limit.method = method;
        limit.first = first;
        limit.second = second;
        limit.change = change;
        // Now and then in an exclude set, where a wider statement selects rows too many.
        limit.include = random.bounded(4) != 0;
        cases << limit;
    };
    for (const qint64 wall : qAsConst(walls)) {
        add(QStringLiteral("before"), wall, wall);
        add(QStringLiteral("after"), wall, wall);
    }
    for (int pair = 0; pair < 6 && !walls.isEmpty(); ++pair)
        add(QStringLiteral("between"), walls.at(random.bounded(walls.size())), walls.at(random.bounded(walls.size())));
    return cases;
}

void ArchiveTimesTest::generatedDateLimits()
{
    checkGenerated("date filters", &ArchiveTimesTest::limitCasesAt);
}

void ArchiveTimesTest::rowTimesInSkippedClockTimes()
{
    // The relational archive's times are UTC texts: one whose clock time the local
    // clocks skip is still an instant.
    int checked = 0;
    for (const qint64 change : changes()) {
        const qint64 before = m_rules->wallAt(change - 1);
        const qint64 after = m_rules->wallAt(change);
        for (const qint64 wall : {before + 1, (before + after) / 2, after - 1}) {
            if (!m_rules->skipped(wall))
                continue;
            const QString written = OracleRows::archiveTime(utcAt(wall));
            QCOMPARE(converterOracle::oraTimeStrToDateTime(written).toMSecsSinceEpoch(), wall);
            ++checked;
        }
    }
    if (checked == 0)
        QSKIP("the zone's changes skip no clock time");
}

void ArchiveTimesTest::localTimesAtChanges()
{
    // The one reading of local time that the ranges, the date filters and the alarm
    // times share, against the zone's rules: the local time at an instant keeps the
    // instant and shows its wall-clock time; a wall-clock time is read at its first or
    // its last occurrence, and one the clocks skipped at the moment they jumped past
    // it; whatever local time the C library converted last.
    const ZoneRules& rules = *m_rules;
    for (const qint64 change : changes()) {
        for (const qint64 guess : bothSides(change)) {
            for (const qint64 offset : {-5400, -3600, -1800, -1, 0, 1, 1800, 3599, 3600, 5400}) {
                const qint64 instant = change + offset * second;
                leaveGuessAt(guess);
                const QDateTime local = localZone::atInstant(instant);
                QCOMPARE(text(local.toMSecsSinceEpoch()), text(instant));
                QCOMPARE(text(wallOf(local.date(), local.time())), text(rules.wallAt(instant)));
                QCOMPARE(text(localZone::toLocal(utcAt(instant)).toMSecsSinceEpoch()), text(instant));
            }
            const qint64 before = rules.wallAt(change - 1);
            const qint64 after = rules.wallAt(change);
            for (const qint64 wall : {before - 999, before, after, after + 1, (before + after) / 2, after - hour,
                                      after + hour, qMin(before, after) + 1800 * second}) {
                const QDate date = dateOf(wall);
                const QTime clock = clockOf(wall);
                QCOMPARE(localZone::isSkipped(date, clock), rules.skipped(wall));
                for (const bool first : {true, false}) {
                    leaveGuessAt(guess);
                    const QDateTime read = localZone::fromWallTime(date, clock, first);
                    QCOMPARE(text(read.toMSecsSinceEpoch()), text(rules.read(wall, first)));
                    if (rules.skipped(wall))
                        continue;
                    QCOMPARE(text(wallOf(read.date(), read.time())), text(wall));
                    leaveGuessAt(guess);
                    const QDateTime held(date, clock, Qt::LocalTime);
                    QCOMPARE(text(localZone::toInstant(held, first).toMSecsSinceEpoch()), text(rules.read(wall, first)));
                }
            }
        }
    }
}

void ArchiveTimesTest::rowTimesInRepeatedClockTimes()
{
    // The times of the alarms, from the relational archive's UTC texts and from the
    // platform's times, keep their instants also where their local clock time occurs
    // twice, and show that clock time.
    int checked = 0;
    for (const qint64 change : changes()) {
        for (const qint64 offset : {-3600, -1800, -1, 0, 1, 1800, 3599}) {
            const qint64 instant = change + offset * second;
            if (m_rules->occurrences(m_rules->wallAt(instant)).size() < 2)
                continue;
            const QString shown = utcAt(m_rules->wallAt(instant)).toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
            for (const qint64 guess : bothSides(change)) {
                leaveGuessAt(guess);
                const QDateTime archived = converterOracle::oraTimeStrToDateTime(OracleRows::archiveTime(utcAt(instant)));
                leaveGuessAt(guess);
                const TimeVar platformTime(instant / 1000, 0);
                const QDateTime platform = converter::timeVariableToVariant(&m_log, &platformTime).toDateTime();
                leaveGuessAt(guess);
                const AlarmIdent ident = AlarmIdent::create(ExtTimeVar(instant / 1000, 0, DpIdentifier(), 0));
                leaveGuessAt(guess);
                for (const QDateTime& time : {archived, platform, ident.getTime(Qt::EditRole).toDateTime()}) {
                    QCOMPARE(text(time.toMSecsSinceEpoch()), text(instant));
                    QCOMPARE(time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")), shown);
                }
                ++checked;
            }
        }
    }
    if (checked == 0)
        QSKIP("the zone's changes repeat no clock time");
}

QTEST_GUILESS_MAIN(ArchiveTimesTest)
#include "tst_archivetimes.moc"
