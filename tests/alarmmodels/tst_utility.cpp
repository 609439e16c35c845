/*
 * Checks the order Utility::isQVariantLessThan() gives to values of different types. The first
 * test takes single pairs from a table; the second runs through all triples of a mixed list to
 * prove a strict weak order, which std::sort requires, and then sorts that list. The rows set the
 * rules: texts compare by code unit and stand after everything that is not a text, while other
 * values compare by number or time.
 */
#include <QtTest>

#include "Utility.h"

#include <limits>

class TestUtility : public QObject
{
    Q_OBJECT

private slots:
    void isQVariantLessThan_data();
    void isQVariantLessThan();
    void mixedValuesFormAStrictWeakOrder();
};

void TestUtility::isQVariantLessThan_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("less");

    // A time before 1970, to show that times ahead of the epoch are ordered correctly too.
    const QDateTime early(QDate(1969, 12, 31), QTime(23, 59, 59, 999));
    const QDateTime late(QDate(2030, 1, 1), QTime(0, 0));
    // NaN is neither less nor greater than any number. It is left out of the mixed list below,
    // because it would be incomparable with both 1 and 2 although 1 is less than 2.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Texts are not read as numbers: the character 1 comes before 9, so "10" is less than "9".
    QTest::newRow("texts by code unit") << QVariant("10") << QVariant("9") << true;
    QTest::newRow("texts case-sensitive") << QVariant("Z") << QVariant("a") << true;
    QTest::newRow("texts equal") << QVariant("a") << QVariant("a") << false;
    QTest::newRow("integers") << QVariant(10) << QVariant(9) << false;
    QTest::newRow("integers less") << QVariant(9) << QVariant(10) << true;
    // A text orders after every value that is not a text, whatever it reads as.
    QTest::newRow("text after integer") << QVariant("10") << QVariant(9) << false;
    QTest::newRow("integer before text") << QVariant(9) << QVariant("10") << true;
    QTest::newRow("integer before smaller text") << QVariant(90) << QVariant("10") << true;
    QTest::newRow("number text after larger integer") << QVariant("1") << QVariant(5) << false;
    QTest::newRow("date-time before text") << QVariant(QDateTime(QDate(2030, 1, 1), QTime(0, 0))) << QVariant("0") << true;
    QTest::newRow("invalid before text") << QVariant() << QVariant("") << true;
    QTest::newRow("date-times by time") << QVariant(early) << QVariant(late) << true;
    QTest::newRow("date-times reversed") << QVariant(late) << QVariant(early) << false;
    QTest::newRow("non-number text after number") << QVariant("abc") << QVariant(1) << false;
    // The invalid value counts as 0, and 0 is not less than -1.
    QTest::newRow("invalid counts as 0") << QVariant() << QVariant(-1) << false;
    QTest::newRow("booleans are 0 and 1") << QVariant(false) << QVariant(true) << true;
    QTest::newRow("NaN never less") << QVariant(nan) << QVariant(1.0) << false;
    QTest::newRow("nothing less than NaN") << QVariant(1.0) << QVariant(nan) << false;
    QTest::newRow("double against int") << QVariant(1.5) << QVariant(2) << true;
}

void TestUtility::isQVariantLessThan()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, less);
    QCOMPARE(Utility::isQVariantLessThan(a, b), less);
    // Never both ways.
    if (less)
        QVERIFY(!Utility::isQVariantLessThan(b, a));
}

void TestUtility::mixedValuesFormAStrictWeakOrder()
{
    // Texts and numbers mixed in one column: the order must be irreflexive and
    // transitive, and incomparability transitive too, or a sort goes astray.
    const QVariantList values{QVariant("10"), QVariant(9), QVariant("9"), QVariant(10), QVariant("abc"),
                              QVariant(1.5), QVariant(true), QVariant(), QVariant(QString())};
    const auto less = [](const QVariant& a, const QVariant& b) { return Utility::isQVariantLessThan(a, b); };
    for (const QVariant& a : values) {
        QVERIFY(!less(a, a));
        for (const QVariant& b : values) {
            for (const QVariant& c : values) {
                // Transitivity across types is the point: if "10" and "9" compared as texts but
                // each compared with 9 as a number, a cycle could arise.
                if (less(a, b) && less(b, c))
                    QVERIFY2(less(a, c), qPrintable(a.toString() + " < " + b.toString() + " < " + c.toString()));
                // Two values are equal to the order when neither is less; that relation has to
                // carry over from a to c as well.
                const bool abEqual = !less(a, b) && !less(b, a);
                const bool bcEqual = !less(b, c) && !less(c, b);
                if (abEqual && bcEqual)
                    QVERIFY(!less(a, c) && !less(c, a));
            }
        }
    }
    QVariantList sorted = values;
    std::sort(sorted.begin(), sorted.end(), less);
    // The five values that are not texts fill positions 0 to 4, so the texts begin at 5: the empty
    // one first, then "10", "9" and "abc".
    QCOMPARE(sorted.mid(5), (QVariantList{QVariant(QString()), QVariant("10"), QVariant("9"), QVariant("abc")}));
}

QTEST_GUILESS_MAIN(TestUtility)
#include "tst_utility.moc"
