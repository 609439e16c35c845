/*
 * Gives tests one shared table of platform times around the ends of the qint64 millisecond range.
 * A data function calls addTimeLimitRows() and its test fetches the columns by name. Rows out of
 * range hold 0 in "msecs" as a filler, so compare that column only where "valid" is true.
 */
#ifndef TIMELIMITROWS_H
#define TIMELIMITROWS_H

#include <QtTest>

#include <limits>

// Platform times at and beyond the limits of 64-bit milliseconds since 1970:
// columns "seconds", "nanoseconds", "valid" and, for valid ones, "msecs".
inline void addTimeLimitRows()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<uint>("nanoseconds");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("msecs");

    const qint64 highest = std::numeric_limits<qint64>::max();
    const qint64 lowest = std::numeric_limits<qint64>::min();
    QTest::newRow("largest") << Q_INT64_C(9223372036854775) << 807999999u << true << highest;
    QTest::newRow("a millisecond beyond the largest") << Q_INT64_C(9223372036854775) << 808000000u << false << qint64(0);
    QTest::newRow("a second beyond the largest") << Q_INT64_C(9223372036854776) << 0u << false << qint64(0);
    QTest::newRow("largest seconds") << highest << 999999999u << false << qint64(0);
    // The seconds alone, -9223372036854776000 ms, lie below the lowest value. Only the added 192
    // ms bring the sum to -9223372036854775808, so a range check before the addition would refuse
    // it.
    QTest::newRow("smallest") << Q_INT64_C(-9223372036854776) << 192000000u << true << lowest;
    QTest::newRow("a millisecond below the smallest") << Q_INT64_C(-9223372036854776) << 191999999u << false
                                                      << qint64(0);
    QTest::newRow("a second below the smallest") << Q_INT64_C(-9223372036854777) << 999999999u << false << qint64(0);
    QTest::newRow("smallest seconds") << lowest << 0u << false << qint64(0);
    QTest::newRow("whole seconds in the nanoseconds") << qint64(5) << 4000000000u << true << qint64(9000);
    // 4294967295 ns are 4294 whole ms, and 9223372036854771000 + 4294 is just in range.
    QTest::newRow("nanoseconds carried up to the largest")
        << Q_INT64_C(9223372036854771) << 4294967295u << true << Q_INT64_C(9223372036854775294);
    QTest::newRow("before 1970") << qint64(-1) << 500000000u << true << qint64(-500);
}

#endif // TIMELIMITROWS_H
