#include <QtTest>

#include "Utility.h"

#include <limits>

class TestUtility : public QObject
{
    Q_OBJECT

private slots:
    void isQVariantLessThan_data();
    void isQVariantLessThan();
};

void TestUtility::isQVariantLessThan_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("less");

    const QDateTime early(QDate(1969, 12, 31), QTime(23, 59, 59, 999));
    const QDateTime late(QDate(2030, 1, 1), QTime(0, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();

    QTest::newRow("texts by code unit") << QVariant("10") << QVariant("9") << true;
    QTest::newRow("texts case-sensitive") << QVariant("Z") << QVariant("a") << true;
    QTest::newRow("texts equal") << QVariant("a") << QVariant("a") << false;
    QTest::newRow("integers") << QVariant(10) << QVariant(9) << false;
    QTest::newRow("integers less") << QVariant(9) << QVariant(10) << true;
    QTest::newRow("text against integer as numbers") << QVariant("10") << QVariant(9) << false;
    QTest::newRow("integer against text as numbers") << QVariant(9) << QVariant("10") << true;
    QTest::newRow("date-times by time") << QVariant(early) << QVariant(late) << true;
    QTest::newRow("date-times reversed") << QVariant(late) << QVariant(early) << false;
    QTest::newRow("non-number text counts as 0") << QVariant("abc") << QVariant(1) << true;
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
}

QTEST_GUILESS_MAIN(TestUtility)
#include "tst_utility.moc"
