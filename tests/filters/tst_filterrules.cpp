/*
 * Checks how four kinds of filter rule decide whether a QVariant value matches, and which texts
 * they give for logging. Qt Test runs a function ending in _data first to fill a table, then calls
 * the function of the same name once per row, which fetches the columns by name, builds a rule and
 * compares its answer with the expected one. The rules share one log object, so messages pile up
 * from row to row and from test to test. A test that looks at the messages therefore has to clear
 * the log before it acts.
 */
#include <QtTest>

#include "FilterRuleComparable.h"
#include "FilterRulePattern.h"
#include "FilterRuleRange.h"
#include "FilterRuleString.h"
#include "FilterTestLog.h"

#include <limits>

namespace {
// The two dates span March 2024 to its last millisecond, so one millisecond before d1 or after d2
// is already outside.
const QDateTime d1(QDate(2024, 3, 1), QTime(0, 0));
const QDateTime d2(QDate(2024, 3, 31), QTime(23, 59, 59, 999));
// NaN compares false with every number, itself included, so neither a comparison nor a range may
// accept it.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

class TestFilterRules : public QObject
{
    Q_OBJECT

private slots:
    void stringRule_data();
    void stringRule();
    void patternRule_data();
    void patternRule();
    void comparableDouble_data();
    void comparableDouble();
    void comparableVariant_data();
    void comparableVariant();
    void comparableDate_data();
    void comparableDate();
    void rangeDouble_data();
    void rangeDouble();
    void rangeDate();
    void rangeLogsUnconvertible();
    void toStringTexts();

private:
    // Shared by the rules of all tests and not reset between them. Call clear() before checking
    // what a rule has logged.
    FilterTestLog m_log;
};

void TestFilterRules::stringRule_data()
{
    QTest::addColumn<QString>("subString");
    QTest::addColumn<bool>("isSubString");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("match");

    QTest::newRow("empty substring matches text") << "" << true << true << QVariant("x") << true;
    // An invalid QVariant reads as empty text, and the empty substring is contained even in that.
    QTest::newRow("empty substring matches invalid") << "" << true << true << QVariant() << true;
    QTest::newRow("substring found") << "mp" << true << true << QVariant("Pump") << true;
    QTest::newRow("substring case") << "MP" << true << true << QVariant("Pump") << false;
    QTest::newRow("substring ignoring case") << "MP" << true << false << QVariant("Pump") << true;
    // With isSubString false the whole text has to be equal. "abc" equals "ABC" when case is
    // ignored, while "abcd" in the next row fails because of its extra letter.
    QTest::newRow("whole ignoring case") << "abc" << false << false << QVariant("ABC") << true;
    QTest::newRow("whole not prefix") << "abc" << false << false << QVariant("abcd") << false;
    QTest::newRow("whole case-sensitive") << "abc" << false << true << QVariant("ABC") << false;
    // The value is compared in its text form, so the integer 12 equals the text "12".
    QTest::newRow("number as text") << "12" << false << true << QVariant(12) << true;
}

void TestFilterRules::stringRule()
{
    QFETCH(QString, subString);
    QFETCH(bool, isSubString);
    QFETCH(bool, caseSensitive);
    QFETCH(QVariant, value);
    QFETCH(bool, match);

    const FilterRuleString rule(&m_log, subString, isSubString, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(rule.isMatch(value), match);
}

void TestFilterRules::patternRule_data()
{
    QTest::addColumn<QString>("pattern");
    // The syntax travels as an int and is cast back in patternRule(), which spares registering the
    // QRegExp enum as a metatype for the table.
    QTest::addColumn<int>("syntax");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("match");

    QTest::newRow("whole text") << "Pump*" << int(QRegExp::WildcardUnix) << QVariant("Pump12") << true;
    // A pattern has to cover the whole text. "Pump" leaves the "12" of "Pump12" over, so this is
    // no match, unlike "Pump*" above.
    QTest::newRow("part of text is no match") << "Pump" << int(QRegExp::WildcardUnix) << QVariant("Pump12") << false;
    QTest::newRow("regexp part") << "P.*" << int(QRegExp::RegExp) << QVariant("XPump") << false;
    QTest::newRow("regexp whole") << "P.*" << int(QRegExp::RegExp) << QVariant("Pump") << true;
    // The integer becomes the text "12": "1" matches itself and "?" takes the one character "2".
    QTest::newRow("number text") << "1?" << int(QRegExp::WildcardUnix) << QVariant(12) << true;
    // Stars at the ends only: the texts are compared, with the same result.
    QTest::newRow("plain: equal") << "Pump" << int(QRegExp::Wildcard) << QVariant("Pump") << true;
    QTest::newRow("plain: begins") << "Pump*" << int(QRegExp::Wildcard) << QVariant("Pump 1") << true;
    QTest::newRow("plain: begins, other case") << "Pump*" << int(QRegExp::Wildcard) << QVariant("pump 1") << false;
    // A leading star alone ties the pattern to the end of the text: "main pump" ends with "pump",
    // while "pump main" in the next row does not.
    QTest::newRow("plain: ends") << "*pump" << int(QRegExp::WildcardUnix) << QVariant("main pump") << true;
    QTest::newRow("plain: ends not") << "*pump" << int(QRegExp::WildcardUnix) << QVariant("pump main") << false;
    QTest::newRow("plain: in the text") << "*ump*" << int(QRegExp::Wildcard) << QVariant("A pump 1") << true;
    QTest::newRow("plain: not in the text") << "*valve*" << int(QRegExp::Wildcard) << QVariant("A pump 1") << false;
    QTest::newRow("plain: star alone") << "*" << int(QRegExp::Wildcard) << QVariant("") << true;
    QTest::newRow("plain: two stars") << "**" << int(QRegExp::Wildcard) << QVariant("x") << true;
    // An empty pattern has no star to take up the "x", so it does not act as a filter that lets
    // everything through.
    QTest::newRow("plain: empty pattern") << "" << int(QRegExp::Wildcard) << QVariant("x") << false;
    // A star between letters cannot be reduced to one begins, ends or contains test. Here the two
    // letters p are found at positions 0 and 3 of "pump".
    QTest::newRow("star inside") << "*p*p*" << int(QRegExp::Wildcard) << QVariant("pump") << true;
    // The C++ literal stands for \** in the pattern: an escaped star, meaning the character
    // itself, followed by a real wildcard. "*x" starts with a star and matches; "x*" in the next
    // row starts with x and does not.
    QTest::newRow("escaped star") << "\\**" << int(QRegExp::WildcardUnix) << QVariant("*x") << true;
    QTest::newRow("escaped star, no star") << "\\**" << int(QRegExp::WildcardUnix) << QVariant("x*") << false;
}

void TestFilterRules::patternRule()
{
    QFETCH(QString, pattern);
    QFETCH(int, syntax);
    QFETCH(QVariant, value);
    QFETCH(bool, match);

    const QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::PatternSyntax(syntax));
    const FilterRulePattern rule(&m_log, expression);
    QCOMPARE(rule.isMatch(value), match);
    // The rule must also agree with QRegExp itself. This ties the plain text comparison to the
    // regular expression, so a shortcut that changes a result fails here even if the table was
    // adapted to it.
    QCOMPARE(rule.isMatch(value), expression.exactMatch(value.toString()));
}

void TestFilterRules::comparableDouble_data()
{
    // An int instead of the enum, so that rows can carry numbers outside it, such as 3 and -1.
    QTest::addColumn<int>("method");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("match");

    const int less = FilterRuleComparable<double>::Less;
    const int greater = FilterRuleComparable<double>::Greater;
    const int equal = FilterRuleComparable<double>::Equal;
    // The limit is 5.0, set in comparableDouble(). A value that cannot be read as a number becomes
    // 0, and 0 < 5 holds, so missing values do pass a "less" rule.
    QTest::newRow("less: invalid counts as 0") << less << QVariant() << true;
    QTest::newRow("less: non-number text counts as 0") << less << QVariant("abc") << true;
    QTest::newRow("less: 4.9") << less << QVariant(4.9) << true;
    // Less and Greater are both strict: the limit itself satisfies neither, whether it comes as
    // the integer 5 or as 5.0.
    QTest::newRow("less: limit") << less << QVariant(5) << false;
    QTest::newRow("greater: limit") << greater << QVariant(5.0) << false;
    QTest::newRow("greater: 5.1") << greater << QVariant(5.1) << true;
    QTest::newRow("equal: integer") << equal << QVariant(5) << true;
    QTest::newRow("equal: text") << equal << QVariant("5") << true;
    // 5.001 must stay different from 5, so a tolerance in the comparison may not be as wide as
    // 0.001.
    QTest::newRow("equal: other") << equal << QVariant(5.001) << false;
    QTest::newRow("equal: NaN") << equal << QVariant(notANumber) << false;
    // An unknown method matches nothing. The values are chosen to expose a fallback: 5 would pass
    // as Equal here, and 1 would pass as Less in the next row.
    QTest::newRow("unknown method 3") << 3 << QVariant(5) << false;
    QTest::newRow("unknown method -1") << -1 << QVariant(1) << false;
}

void TestFilterRules::comparableDouble()
{
    QFETCH(int, method);
    QFETCH(QVariant, value);
    QFETCH(bool, match);

    const FilterRuleComparable<double> rule(&m_log, 5.0, method);
    QCOMPARE(rule.isMatch(value), match);
    QCOMPARE(rule.getValueLimit(), 5.0);
    // The method is kept as it was given, even when it is not one of the known numbers.
    QCOMPARE(rule.getComparisonMethod(), method);
}

void TestFilterRules::comparableVariant_data()
{
    // The limit comes first in a row and the tested value last. The row with "b", less and "a"
    // thus asks whether "a" is below "b".
    QTest::addColumn<QVariant>("limit");
    QTest::addColumn<int>("method");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("match");

    const int less = FilterRuleComparable<QVariant>::Less;
    const int greater = FilterRuleComparable<QVariant>::Greater;
    const int equal = FilterRuleComparable<QVariant>::Equal;
    // Values of different types are equal when they agree after conversion: the integer 1 equals
    // the double 1.0 and, in the next row, the text "1".
    QTest::newRow("int equals double") << QVariant(1) << equal << QVariant(1.0) << true;
    QTest::newRow("int equals text") << QVariant(1) << equal << QVariant("1") << true;
    QTest::newRow("nested variant unwrapped") << QVariant(1) << equal << QVariant::fromValue(QVariant(1.0)) << true;
    QTest::newRow("int differs") << QVariant(1) << equal << QVariant(2) << false;
    QTest::newRow("texts by text order") << QVariant("b") << less << QVariant("a") << true;
    QTest::newRow("texts greater") << QVariant("b") << greater << QVariant("c") << true;
    QTest::newRow("texts equal not greater") << QVariant("b") << greater << QVariant("b") << false;
    QTest::newRow("bool") << QVariant(true) << equal << QVariant(true) << true;
    // Two empty texts are equal; an empty limit does not switch the comparison off.
    QTest::newRow("empty text") << QVariant(QString("")) << equal << QVariant(QString("")) << true;
}

void TestFilterRules::comparableVariant()
{
    QFETCH(QVariant, limit);
    QFETCH(int, method);
    QFETCH(QVariant, value);
    QFETCH(bool, match);

    const FilterRuleComparable<QVariant> rule(&m_log, limit, method);
    QCOMPARE(rule.isMatch(value), match);
}

void TestFilterRules::comparableDate_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("match");

    const int less = FilterRuleComparable<QDateTime>::Less;
    const int greater = FilterRuleComparable<QDateTime>::Greater;
    // The limit is d1. As with numbers, the limit itself is neither less nor greater, and a single
    // millisecond to either side decides.
    QTest::newRow("less: limit") << less << QVariant(d1) << false;
    QTest::newRow("less: earlier") << less << QVariant(d1.addMSecs(-1)) << true;
    QTest::newRow("greater: limit") << greater << QVariant(d1) << false;
    QTest::newRow("greater: later") << greater << QVariant(d1.addMSecs(1)) << true;
    QTest::newRow("greater: earlier") << greater << QVariant(d1.addSecs(-60)) << false;
}

void TestFilterRules::comparableDate()
{
    QFETCH(int, method);
    QFETCH(QVariant, value);
    QFETCH(bool, match);

    const FilterRuleComparable<QDateTime> rule(&m_log, d1, method);
    QCOMPARE(rule.isMatch(value), match);
}

void TestFilterRules::rangeDouble_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("match");

    // Unlike the strict comparisons, a range includes both of its bounds, here 1 and 5.
    QTest::newRow("lower bound") << QVariant(1) << true;
    QTest::newRow("upper bound") << QVariant(5.0) << true;
    QTest::newRow("inside as text") << QVariant("3") << true;
    QTest::newRow("below") << QVariant(0.999) << false;
    QTest::newRow("above") << QVariant(5.001) << false;
    // An invalid value lies outside this range, also when it is read as 0, since 0 is below the
    // minimum 1.
    QTest::newRow("invalid") << QVariant() << false;
    QTest::newRow("NaN") << QVariant(notANumber) << false;
}

void TestFilterRules::rangeDouble()
{
    QFETCH(QVariant, value);
    QFETCH(bool, match);

    // Drops the messages of earlier rows and tests, so that the check for an empty log speaks for
    // this row alone.
    m_log.clear();
    const FilterRuleRange<double> rule(&m_log, 1.0, 5.0);
    QCOMPARE(rule.isMatch(value), match);
    // Holds for the invalid value and the numeric text too: values like these are judged without a
    // message.
    QVERIFY(m_log.messages().isEmpty());
    QCOMPARE(rule.getMin(), 1.0);
    QCOMPARE(rule.getMax(), 5.0);
}

void TestFilterRules::rangeDate()
{
    const FilterRuleRange<QDateTime> rule(&m_log, d1, d2);
    QVERIFY(rule.isMatch(d1));
    // Both ends belong to the range, and the checks below step one millisecond over each of them.
    QVERIFY(rule.isMatch(d2));
    QVERIFY(rule.isMatch(d1.addDays(3)));
    QVERIFY(!rule.isMatch(d1.addMSecs(-1)));
    QVERIFY(!rule.isMatch(d2.addMSecs(1)));
    // A missing date is outside the range and is not replaced by some default date.
    QVERIFY(!rule.isMatch(QVariant()));
}

void TestFilterRules::rangeLogsUnconvertible()
{
    m_log.clear();
    const FilterRuleRange<double> rule(&m_log, 1.0, 5.0);
    // A QPoint has no conversion to double. The rule answers with no match and reports it, and the
    // list compared below has one entry, so the message must come exactly once.
    QVERIFY(!rule.isMatch(QVariant::fromValue(QPoint(2, 2))));
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical),
             QStringList("Could not cast comparable type for FilterRuleRange"));
}

void TestFilterRules::toStringTexts()
{
    QCOMPARE(FilterRuleString(&m_log, "abc", false, Qt::CaseInsensitive).toString(),
             QString("FilterRuleString: subString 'abc' isSubString 0 caseSensitive 0"));
    // The "%2" inside the substring has to survive. Filling the placeholders one after the other
    // would replace it with a later argument and garble the text.
    QCOMPARE(FilterRuleString(&m_log, "a%2", true, Qt::CaseSensitive).toString(),
             QString("FilterRuleString: subString 'a%2' isSubString 1 caseSensitive 1"));
    QCOMPARE(FilterRulePattern(&m_log, QRegExp("P*", Qt::CaseInsensitive, QRegExp::WildcardUnix)).toString(),
             QString("FilterRulePattern: pattern 'P*' syntax %1 caseSensitivity 0").arg(int(QRegExp::WildcardUnix)));
    // The number after comparisonMethod is the enum value, which fixes Less as 0, Greater as 1 and
    // Equal as 2 in these texts. Doubles are cut to six significant digits, so 1/3 becomes
    // 0.333333.
    QCOMPARE(FilterRuleComparable<double>(&m_log, 1.0 / 3.0, FilterRuleComparable<double>::Greater).toString(),
             QString("FilterRuleComparable: comparisonMethod 1 valueLimit 0.333333"));
    QCOMPARE(FilterRuleComparable<QDateTime>(&m_log, d2, FilterRuleComparable<QDateTime>::Less).toString(),
             QString("FilterRuleComparable: comparisonMethod 0 valueLimit 2024.03.31 23:59:59.999"));
    QCOMPARE(FilterRuleComparable<QVariant>(&m_log, QVariant("x"), FilterRuleComparable<QVariant>::Equal).toString(),
             QString("FilterRuleComparable: comparisonMethod 2 valueLimit x"));
    // Six significant digits are too few for 1234567, so it is rounded and written with an
    // exponent. The text is meant for reading and cannot restore the exact bound.
    QCOMPARE(FilterRuleRange<double>(&m_log, -3.0, 1234567.0).toString(),
             QString("FilterRuleRange: min -3 max 1.23457e+06"));
    QCOMPARE(FilterRuleRange<QDateTime>(&m_log, d1, d2).toString(),
             QString("FilterRuleRange: min 2024.03.01 00:00:00.000 max 2024.03.31 23:59:59.999"));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestFilterRules)
#include "tst_filterrules.moc"
