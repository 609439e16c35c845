/*
 * Exercises the value filters for numbers, single values, dates, string patterns and text items,
 * from building their rules through matching to JSON. A filter is created for a value id and a
 * source, gets its condition from a setter or from parse(), and is then queried with
 * isValueMatch(), filterToJson(), toJson() or isEqual(). Data slots feed the grammar, matching and
 * JSON tables; accepted date and text-item JSON is also written out and parsed into a second
 * filter that must equal the first. Rejected input is judged by return value, error text and, for
 * a few calls, the messages in a log that the tests share.
 */
#include <QtTest>

#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "FilterTestJson.h"
#include "FilterTestLog.h"
#include "ValueFilterDate.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"
#include "ValueFilterText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// %1 takes the rejected item. The grammar rows and numbersJson() expect the same wording, so both
// fill this one template; for ">!5" the message ends in "[>!5]".
const QString patternMessage("Expression does not match pattern '[!] [<|>] <number>' or '[!] <number> - <number>'. [%1]");
} // namespace

// QtTest calls the private slots on one object, so the members below live across tests. A slot
// ending in _data is not a test itself: it fills the table for the slot of the same name, which
// then runs once per row and fetches the columns by name and type. A renamed column or a changed
// type must therefore be changed in both slots.
class TestValueFilters : public QObject
{
    Q_OBJECT

private slots:
    void numbersGrammar_data();
    void numbersGrammar();
    void numbersRules();
    void numbersMatch_data();
    void numbersMatch();
    void numbersJson();
    void numbersEquality();

    void singleValue();
    void singleValueJson();

    void dateMatch();
    void dateJson_data();
    void dateJson();
    void dateUnsetDatesAreLeftOut();
    void dateMethodAndEquality();

    void patternSplit_data();
    void patternSplit();
    void patternMatch();
    void patternJson();
    void patternWithoutRuleIsNotWritten();

    void textItemsMatch();
    void textJson_data();
    void textJson();
    void textAddItem();
    void textEquality();

    void baseBehaviour();

private:
    WildcardConfig percentConfig();

    // Must stay declared before m_wildcards: members are initialised in declaration order, and the
    // config is given the address of this log. Tests that check messages call clear() first,
    // because earlier tests work with the same log.
    FilterTestLog m_log;
    WildcardConfig m_wildcards{&m_log};
};

WildcardConfig TestValueFilters::percentConfig()
{
    // With % as the any-run character, * loses its special meaning and becomes ordinary text. The
    // "a*" checks in patternSplit() and patternMatch() depend on that.
    WildcardConfig config(&m_log);
    const bool ok = config.parse({}, filterTestJson(R"({"matchZeroOrMoreChars": "%", "matchSingleChar": "_"})"));
    Q_ASSERT(ok);
    return config;
}

// ---- numbers ---------------------------------------------------------------

void TestValueFilters::numbersGrammar_data()
{
    // The ok column is the result of setFilterText(), which is false as soon as one item is
    // rejected. The other columns are compared in that case too, because accepted items are kept:
    // "x,1,>y" returns false, yet leaves one include rule for 1 and two errors in item order.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("includes");
    QTest::addColumn<int>("excludes");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow(">5") << ">5" << true << 1 << 0 << QStringList{"Values more than 5"} << QStringList();
    QTest::newRow("! < 0") << "! < 0" << true << 0 << 1 << QStringList{"Values not less than 0"} << QStringList();
    QTest::newRow("1-5") << "1-5" << true << 1 << 0 << QStringList{"Values in range 1 to 5"} << QStringList();
    // A leading ! moves the rule from the include list to the exclude list. The description
    // repeats the bounds as typed, 10 to 2, although the rule itself orders them, as
    // numbersRules() checks.
    QTest::newRow("!10-2") << "!10-2" << true << 0 << 1 << QStringList{"Values not in range 10 to 2"}
                           << QStringList();
    // A minus can be a sign or the range separator. Here the first and third are signs and the
    // second separates, which gives -3 to -1.
    QTest::newRow("-3--1") << "-3--1" << true << 1 << 0 << QStringList{"Values in range -3 to -1"} << QStringList();
    QTest::newRow("7") << "7" << true << 1 << 0 << QStringList{"Values equal to 7"} << QStringList();
    QTest::newRow("empty parts skipped") << "5,,6" << true << 2 << 0
                                         << QStringList{"Values equal to 5", "Values equal to 6"} << QStringList();
    // A part with nothing between two commas is skipped, but a part holding a blank counts as an
    // item and is rejected. The blank is already gone when the message is built, so its brackets
    // are empty. The 5 and the 6 around it still become rules.
    QTest::newRow("blank item rejected") << "5, ,6" << false << 2 << 0
                                         << QStringList{"Values equal to 5", "Values equal to 6"}
                                         << QStringList{patternMessage.arg("")};
    // Blanks are dropped even between digits, so this reads as the single number 10.
    QTest::newRow("blanks inside a number") << "1 0" << true << 1 << 0 << QStringList{"Values equal to 10"}
                                            << QStringList();
    // A range with an operator gets a message of its own instead of the general pattern message,
    // and no rule is made from it.
    QTest::newRow("operator on range") << ">1-5" << false << 0 << 0 << QStringList()
                                       << QStringList{"Cannot apply operator to range. [>1-5]"};
    // This item and the next get past the pattern check and fail when converted to a number. For
    // "1-." the message names just the bound that failed, '.', while the brackets quote the whole
    // item.
    QTest::newRow("not a number") << "1.2.3" << false << 0 << 0 << QStringList()
                                  << QStringList{"Could not parse '1.2.3' as number. [1.2.3]"};
    QTest::newRow("second not a number") << "1-." << false << 0 << 0 << QStringList()
                                         << QStringList{"Could not parse '.' as number. [1-.]"};
    // The ! negates the comparison that follows it, so the rule "more than 5" lands in the exclude
    // list. The reverse order, ">!5", does not fit the pattern.
    QTest::newRow("exclusion of greater") << "!>5" << true << 0 << 1 << QStringList{"Values not more than 5"}
                                          << QStringList();
    QTest::newRow("exclusion after operator") << ">!5" << false << 0 << 0 << QStringList()
                                              << QStringList{patternMessage.arg(">!5")};
    QTest::newRow("decimal") << "<2.5" << true << 1 << 0 << QStringList{"Values less than 2.5"} << QStringList();
    QTest::newRow("all items processed") << "x,1,>y" << false << 1 << 0 << QStringList{"Values equal to 1"}
                                         << QStringList{patternMessage.arg("x"), patternMessage.arg(">y")};
    // Empty text is accepted and leaves a filter without rules; writing such a filter to JSON is
    // what fails, see numbersJson().
    QTest::newRow("empty text") << "" << true << 0 << 0 << QStringList() << QStringList();
}

void TestValueFilters::numbersGrammar()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, includes);
    QFETCH(int, excludes);
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, errors);

    ValueFilterNumbers filter(m_wildcards, "Priority", Constants::This, false);
    QCOMPARE(filter.setFilterText(text), ok);
    // The text must come back unchanged even when items were rejected. The error text in
    // numbersJson() quotes it in the same full form.
    QCOMPARE(filter.getFilterText(), text);
    QCOMPARE(filter.getIncludeRules().size(), includes);
    QCOMPARE(filter.getExcludeRules().size(), excludes);
    QCOMPARE(filter.getRuleDescriptions(), descriptions);
    QCOMPARE(filter.getErrors(), errors);
}

void TestValueFilters::numbersRules()
{
    ValueFilterNumbers filter(m_wildcards, "Priority", Constants::This, false);
    // Rules are stored in item order, so the range is at index 0 and the comparison at index 1.
    // The casts check which kind of rule was built, since the list hands out the common base type.
    // For "5-1" the rule holds min 1 and max 5.
    QVERIFY(filter.setFilterText("5-1, <2"));
    const auto* range = dynamic_cast<const FilterRuleRange<double>*>(filter.getIncludeRules().at(0).data());
    QVERIFY(range);
    QCOMPARE(range->getMin(), 1.0);
    QCOMPARE(range->getMax(), 5.0);
    const auto* less = dynamic_cast<const FilterRuleComparable<double>*>(filter.getIncludeRules().at(1).data());
    QVERIFY(less);
    QCOMPARE(less->getComparisonMethod(), int(FilterRuleComparable<double>::Less));
    QCOMPARE(less->getValueLimit(), 2.0);
    QCOMPARE(filter.getRuleDescriptions(), (QStringList{"Values in range 5 to 1", "Values less than 2"}));

    // Each call replaces everything.
    QVERIFY(filter.setFilterText("!3"));
    QCOMPARE(filter.getIncludeRules().size(), 0);
    QCOMPARE(filter.getExcludeRules().size(), 1);
    QCOMPARE(filter.getRuleDescriptions(), QStringList{"Values not equal to 3"});
}

void TestValueFilters::numbersMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("match");

    // Include rules are alternatives, so one hit is enough: 6 passes through >5, 1.5 through <2,
    // and 3 through neither.
    QTest::newRow("above or below: above") << ">5, <2" << QVariant(6) << true;
    QTest::newRow("above or below: below") << ">5, <2" << QVariant(1.5) << true;
    QTest::newRow("above or below: between") << ">5, <2" << QVariant(3) << false;
    // Without an include rule, whatever is not excluded matches. The next row passes the value as
    // text, so "3" has to be compared as the number 3 to be excluded.
    QTest::newRow("exclusion alone: other") << "!3" << QVariant(4) << true;
    QTest::newRow("exclusion alone: excluded") << "!3" << QVariant("3") << false;
    // With both lists filled, a value needs an include hit and no exclude hit: 4 passes, 5 is in
    // the range but excluded, and 11 is not in the range at all.
    QTest::newRow("range minus exclusion: inside") << "1-10, !5" << QVariant(4) << true;
    QTest::newRow("range minus exclusion: excluded") << "1-10, !5" << QVariant(5) << false;
    QTest::newRow("range minus exclusion: outside") << "1-10, !5" << QVariant(11) << false;
    // The two kinds of rule treat a missing value differently. A comparison takes it as 0, so <1
    // hits and the value is excluded. A range does not take it as 0, which would lie within -1 to
    // 1, so the exclusion in the next row does not hit and the value passes.
    QTest::newRow("excluded comparison decides on 0") << "!<1" << QVariant() << false;
    QTest::newRow("excluded range ignores missing value") << "!-1-1" << QVariant() << true;
    QTest::newRow("rejected item ignored, accepted kept") << "1, x" << QVariant(1) << true;
}

void TestValueFilters::numbersMatch()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(bool, match);

    ValueFilterNumbers filter(m_wildcards, "Priority", Constants::This, false);
    // The result is left unchecked on purpose of the last row: "1, x" makes this call return
    // false, but the rule for 1 must still match.
    filter.setFilterText(text);
    QCOMPARE(filter.isValueMatch(value), match);
}

void TestValueFilters::numbersJson()
{
    const QStringList path{"<root>", "filter", "numbers"};
    ValueFilterNumbers filter(m_wildcards, "Priority", Constants::This, false);

    QVERIFY(!filter.parse(path, QJsonValue(5)));
    QCOMPARE(filter.getErrorText(), QString("the value of <root>.filter.numbers is not string"));

    // The errors of the rejected items are joined by a line break and a blank, after a prefix with
    // the path and the full filter text. The item 1 is valid and so adds no error.
    QVERIFY(!filter.parse(path, QJsonValue("1, x, >1-2")));
    QCOMPARE(filter.getErrorText(),
             QString("invalid rules for <root>.filter.numbers [1, x, >1-2]: %1\n Cannot apply operator to range. [>1-2]")
                 .arg(patternMessage.arg("x")));
    // A filter with rejected items is not written, even though it holds a rule for 1. The error
    // text from parse() has to survive the attempt.
    QVERIFY(filter.toJson(path).isNull());
    QCOMPARE(filter.getErrorText(),
             QString("invalid rules for <root>.filter.numbers [1, x, >1-2]: %1\n Cannot apply operator to range. [>1-2]")
                 .arg(patternMessage.arg("x")));

    // This step replaces the rejected text with one that is valid but has no rules. Writing is
    // then refused for another reason, with its own message.
    QVERIFY(filter.setFilterText(""));
    QVERIFY(filter.filterToJson(path).isNull());
    QCOMPARE(filter.getErrorText(), QString("internal: attempt to write empty ValueFilterNumbers for <root>.filter.numbers"));

    QVERIFY(filter.parse(path, QJsonValue(">5")));
    QCOMPARE(filter.filterToJson(path), QJsonValue(">5"));
    QCOMPARE(filter.toString(), QString("numbers for 'Priority' of source this: filter text '>5'"));
}

void TestValueFilters::numbersEquality()
{
    // The last constructor argument is the match-case flag. It differs between a and b and must
    // not affect the equality of number filters.
    ValueFilterNumbers a(m_wildcards, "Priority", Constants::This, false);
    ValueFilterNumbers b(m_wildcards, "Priority", Constants::This, true);
    a.setFilterText("1,2");
    b.setFilterText("1,2");
    QVERIFY(a.isEqual(&b));
    // Equality goes by the text and not by the rules: "1,2" and "1, 2" match the same numbers but
    // are not equal.
    b.setFilterText("1, 2");
    QVERIFY(!a.isEqual(&b));
    // Same id and same text as a; the source alone makes the two unequal.
    ValueFilterNumbers partner(m_wildcards, "Priority", Constants::Partner, false);
    partner.setFilterText("1,2");
    QVERIFY(!a.isEqual(&partner));
}

// ---- single value ----------------------------------------------------------

void TestValueFilters::singleValue()
{
    ValueFilterSingleValue filter(m_wildcards, "Direction", Constants::This, false);
    // An invalid QVariant is an accepted way to say "no condition": the filter is empty and lets
    // 17 through.
    QVERIFY(filter.setFilterValue(QVariant()));
    QVERIFY(filter.isEmpty());
    QVERIFY(filter.isValueMatch(17));

    QVERIFY(filter.setFilterValue(2));
    QCOMPARE(filter.getIncludeRules().size(), 1);
    // The comparison goes by value across types, so the integer 2 matches both the double 2.0 and
    // the text "2".
    QVERIFY(filter.isValueMatch(2.0));
    QVERIFY(filter.isValueMatch("2"));
    QVERIFY(!filter.isValueMatch(3));

    // An empty string is a valid QVariant and thus a real condition, unlike the QVariant() above.
    // The filter is not empty and lets just the empty text through, not "x".
    QVERIFY(filter.setFilterValue(QString("")));
    QVERIFY(!filter.isEmpty());
    QVERIFY(filter.isValueMatch(QString("")));
    QVERIFY(!filter.isValueMatch("x"));

    ValueFilterSingleValue one(m_wildcards, "Direction", Constants::This, false);
    ValueFilterSingleValue oneDouble(m_wildcards, "Direction", Constants::This, false);
    one.setFilterValue(1);
    oneDouble.setFilterValue(1.0);
    QVERIFY(one.isEqual(&oneDouble));
    QCOMPARE(one.toString(), QString("singleValue for 'Direction' of source this: value '1'"));

    filter.reset();
    QVERIFY(!filter.getFilterValue().isValid());
    QVERIFY(filter.isEmpty());
}

void TestValueFilters::singleValueJson()
{
    const QStringList path{"<root>", "filter", "singleValue"};
    ValueFilterSingleValue filter(m_wildcards, "Direction", Constants::Went, false);
    // The key inside the object names the type of the value, which lets the bool come back as a
    // bool and not as a number or text.
    QVERIFY(filter.parse(path, filterTestJson(R"({"bool": true})")));
    QCOMPARE(filter.getFilterValue(), QVariant(true));
    QCOMPARE(filter.filterToJson(path), filterTestJson(R"({"bool": true})"));
    // filterToJson() gives the bare condition, while toJson() wraps it together with the value id
    // and the source under the "filter" key.
    QCOMPARE(filter.toJson(path), filterTestJson(R"({"filter": {"valueId": "Direction", "source": "went",
                                               "singleValue": {"bool": true}}})"));

    // The value must already have the type its key names; the text "3" is not converted to an int.
    QVERIFY(!filter.parse(path, filterTestJson(R"({"int": "3"})")));
    QCOMPARE(filter.getErrorText(), QString("value for <root>.filter.singleValue is not int"));

    // After reset() the value is invalid and has no type key to be written under, so both writers
    // return null.
    filter.reset();
    QVERIFY(filter.filterToJson(path).isNull());
    QCOMPARE(filter.getErrorText(),
             QString("ValueFilterSingleValue: attempt to write invalid value to JSON for <root>.filter.singleValue"));
    QVERIFY(filter.toJson(path).isNull());
}

// ---- date ------------------------------------------------------------------

void TestValueFilters::dateMatch()
{
    const QDateTime d(QDate(2024, 3, 1), QTime(0, 0));
    const QDateTime e(QDate(2024, 3, 31), QTime(23, 59, 59, 999));
    ValueFilterDate filter(m_wildcards, "Time", Constants::This, false);
    QVERIFY(filter.isEmpty());

    // Before and After are strict: the limit itself does not match, while one millisecond to the
    // proper side does.
    filter.setComparisonMethod(ValueFilterDate::Before);
    filter.setFirstDate(d);
    QVERIFY(!filter.isValueMatch(d));
    QVERIFY(filter.isValueMatch(d.addMSecs(-1)));

    filter.setComparisonMethod(ValueFilterDate::After);
    QVERIFY(!filter.isValueMatch(d));
    QVERIFY(filter.isValueMatch(d.addMSecs(1)));

    // Between includes both dates, in either order.
    filter.setComparisonMethod(ValueFilterDate::Between);
    // The later date goes in first, so matching has to put the two in order. The rule count of 1
    // further down shows that changing the method or a date replaces the rule and does not add
    // another.
    filter.setFirstDate(e);
    filter.setSecondDate(d);
    QVERIFY(filter.isValueMatch(d));
    QVERIFY(filter.isValueMatch(e));
    QVERIFY(!filter.isValueMatch(e.addMSecs(1)));
    QCOMPARE(filter.getIncludeRules().size(), 1);

    m_log.clear();
    // Between has the value 3, so 4 is outside the known methods. The call must log one critical
    // message and leave the method and the rule as they were. The log is cleared just before, so
    // that the comparison sees this message alone.
    filter.setComparisonMethod(4);
    QCOMPARE(filter.getComparisonMethod(), int(ValueFilterDate::Between));
    QCOMPARE(filter.getIncludeRules().size(), 1);
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical),
             QStringList("ValueFilterDate::setComparisonMethod(): unexpected method 4"));

    // None removes the condition although both dates are still set.
    filter.setComparisonMethod(ValueFilterDate::None);
    QVERIFY(filter.isEmpty());
}

void TestValueFilters::dateJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("error");

    // The paths in the error texts go down to the key at fault, for example date.method or
    // date.date1, while an unknown key is reported against the object that holds it.
    QTest::newRow("between") << R"({"date1": "2024.03.01 00:00:00.000", "date2": "2024.03.31 23:59:59.999",
                                   "method": "between"})"
                             << true << int(ValueFilterDate::Between) << "";
    // Method names are read without regard to case. No date2 is given here, so the round trip in
    // dateJson() also covers a date that was not set.
    QTest::newRow("upper-case method") << R"({"date1": "2024.03.01 00:00:00.000", "method": "BEFORE"})" << true
                                       << int(ValueFilterDate::Before) << "";
    QTest::newRow("after") << R"({"date1": "2024.03.01 00:00:00.000", "method": "after"})" << true
                           << int(ValueFilterDate::After) << "";
    QTest::newRow("unknown method") << R"({"date1": "2024.03.01 00:00:00.000", "method": "during"})" << false
                                    << int(ValueFilterDate::None)
                                    << "unexpected comparison method 'during' for <root>.filter.date.method";
    // The expected method is None although "after" is a valid name: in these rows a failed parse
    // leaves no method behind.
    QTest::newRow("bad date") << R"({"date1": "2024-03-01 00:00:00", "method": "after"})" << false
                              << int(ValueFilterDate::None)
                              << "failed to convert string '2024-03-01 00:00:00' to QDateTime for <root>.filter.date.date1";
    QTest::newRow("date not text") << R"({"date2": 5})" << false << int(ValueFilterDate::None)
                                   << "the value of <root>.filter.date.date2 is not string";
    QTest::newRow("unexpected key") << R"({"date3": "x"})" << false << int(ValueFilterDate::None)
                                    << "Unexpected key date3 in <root>.filter.date, no writer/parser for such value found";
    QTest::newRow("not an object") << R"([])" << false << int(ValueFilterDate::None)
                                   << "the value of <root>.filter.date is not object";
}

void TestValueFilters::dateJson()
{
    QFETCH(QString, json);
    QFETCH(bool, ok);
    QFETCH(int, method);
    QFETCH(QString, error);

    const QStringList path{"<root>", "filter", "date"};
    ValueFilterDate filter(m_wildcards, "Time", Constants::This, false);
    const QJsonValue value = filterTestJson(json);
    QCOMPARE(filter.parse(path, value), ok);
    QCOMPARE(filter.getErrorText(), error);
    QCOMPARE(filter.getComparisonMethod(), method);
    if (!ok) {
        return;
    }
    // Round trip: what is written must parse again and give an equal filter. The dates are
    // compared separately because isEqual() leaves the second date out for Before, as
    // dateMethodAndEquality() shows.
    const QJsonValue written = filter.filterToJson(path);
    ValueFilterDate readBack(m_wildcards, "Time", Constants::This, false);
    QVERIFY2(readBack.parse(path, written), qPrintable(readBack.getErrorText()));
    QVERIFY(readBack.isEqual(&filter));
    QCOMPARE(readBack.getFirstDate(), filter.getFirstDate());
    QCOMPARE(readBack.getSecondDate(), filter.getSecondDate());
}

void TestValueFilters::dateUnsetDatesAreLeftOut()
{
    const QStringList path{"<root>", "filter", "date"};
    const QDateTime d(QDate(2024, 3, 1), QTime(0, 0));
    ValueFilterDate filter(m_wildcards, "Time", Constants::This, false);

    // A new filter has the method None and counts as empty, so there is nothing to write.
    QVERIFY(filter.filterToJson(path).isNull());
    QCOMPARE(filter.getErrorText(), QString("ValueFilterDate: attempt to write empty filter for <root>.filter.date"));

    // A date that was never set is left out instead of being written as a
    // date text that cannot be read back; the filter reads back equal.
    const auto readsBackEqual = [&](const QJsonValue& written) {
        ValueFilterDate readBack(m_wildcards, "Time", Constants::This, false);
        return readBack.parse(path, written) && readBack.isEqual(&filter) && filter.isEqual(&readBack)
            && readBack.getFirstDate() == filter.getFirstDate() && readBack.getSecondDate() == filter.getSecondDate();
    };
    // The method alone is enough for the filter to be written, even before a date is set.
    filter.setComparisonMethod(ValueFilterDate::Before);
    QCOMPARE(filter.filterToJson(path), filterTestJson(R"({"method": "before"})"));
    QVERIFY(readsBackEqual(filter.filterToJson(path)));

    filter.setComparisonMethod(ValueFilterDate::Between);
    filter.setFirstDate(d);
    QCOMPARE(filter.filterToJson(path), filterTestJson(R"({"date1": "2024.03.01 00:00:00.000", "method": "between"})"));
    QVERIFY(readsBackEqual(filter.filterToJson(path)));

    // Dates that are all set are written under all three keys.
    filter.setComparisonMethod(ValueFilterDate::After);
    filter.setSecondDate(d.addDays(1));
    QCOMPARE(filter.filterToJson(path),
             filterTestJson(R"({"date1": "2024.03.01 00:00:00.000", "date2": "2024.03.02 00:00:00.000", "method": "after"})"));
    QVERIFY(readsBackEqual(filter.filterToJson(path)));
}

void TestValueFilters::dateMethodAndEquality()
{
    const QDateTime d(QDate(2024, 3, 1), QTime(0, 0));
    ValueFilterDate a(m_wildcards, "Time", Constants::This, false);
    ValueFilterDate b(m_wildcards, "Time", Constants::This, false);
    a.setComparisonMethod(ValueFilterDate::Before);
    b.setComparisonMethod(ValueFilterDate::Before);
    a.setFirstDate(d);
    b.setFirstDate(d);
    // The second dates differ by a day, but Before uses just the first one, so the filters are
    // equal. Once the method is Between, the same difference counts.
    a.setSecondDate(d.addDays(1));
    b.setSecondDate(d.addDays(2));
    QVERIFY(a.isEqual(&b));

    a.setComparisonMethod(ValueFilterDate::Between);
    b.setComparisonMethod(ValueFilterDate::Between);
    QVERIFY(!a.isEqual(&b));
    // Now b holds the two dates of a in reverse order. Both would match the same span, as
    // dateMatch() shows, but equality compares first with first and second with second.
    b.setFirstDate(d.addDays(1));
    b.setSecondDate(d);
    QVERIFY(!a.isEqual(&b));

    QCOMPARE(a.toString(), QString("date for 'Time' of source this: method 3, firstDate 2024.03.01 00:00:00.000, "
                                   "secondDate 2024.03.02 00:00:00.000"));
}

// ---- string pattern --------------------------------------------------------

void TestValueFilters::patternSplit_data()
{
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("patterns");

    // Both ; and , separate patterns, and blanks around a pattern are removed.
    QTest::newRow("two patterns") << false << "Pump*; Valve?" << QStringList{"Pump*", "Valve?"};
    // The C++ literal stands for a\;b,c in which the backslash makes the semicolon part of the
    // pattern. It is dropped from the result, and the comma still splits, giving "a;b" and "c".
    QTest::newRow("escaped separator") << false << "a\\;b,c" << QStringList{"a;b", "c"};
    // The text holds two backslashes before the comma. The comma does not split, and one of the
    // two backslashes stays in the single pattern.
    QTest::newRow("double backslash") << false << "a\\\\,b" << QStringList{"a\\,b"};
    QTest::newRow("only separators") << false << ";;, ," << QStringList();
    QTest::newRow("blanks") << false << "   " << QStringList();
    // A pattern made up of just the any-run character is dropped, so "*" leaves no pattern and
    // "*;x" leaves "x".
    QTest::newRow("any-run alone") << false << "*" << QStringList();
    QTest::newRow("any-run dropped") << false << "*;x" << QStringList{"x"};
    // Patterns are stored in the * notation whatever characters are configured: "ab%" becomes
    // "ab*". A * that the config treats as plain text is escaped to keep it literal.
    QTest::newRow("configured any-run") << true << "ab%" << QStringList{"ab*"};
    QTest::newRow("configured literal star") << true << "a*" << QStringList{"a\\*"};
}

void TestValueFilters::patternSplit()
{
    QFETCH(bool, percent);
    QFETCH(QString, text);
    QFETCH(QStringList, patterns);

    // Both branches yield a temporary config that ends with this statement, while the filter goes
    // on being used below.
    ValueFilterStringPattern filter(percent ? percentConfig() : m_wildcards, "Text", Constants::This, false);
    // In these rows each pattern compiles, so success simply means that at least one pattern was
    // found. patternWithoutRuleIsNotWritten() covers patterns that do not compile.
    QCOMPARE(filter.setFilterText(text), !patterns.isEmpty());
    QCOMPARE(filter.getStringPatterns(), patterns.toVector());
    QCOMPARE(filter.getIncludeRules().size(), patterns.size());
    QVERIFY(filter.getExcludeRules().isEmpty());
}

void TestValueFilters::patternMatch()
{
    ValueFilterStringPattern filter(m_wildcards, "Text", Constants::This, false);
    QVERIFY(filter.setFilterText("Pump*; Valve?"));
    QVERIFY(filter.isValueMatch("Pump12"));
    QVERIFY(filter.isValueMatch("Valve3"));
    // A pattern has to cover the whole text: "MainPump12" has extra characters in front, and
    // "Valve33" has one more than ? allows.
    QVERIFY(!filter.isValueMatch("MainPump12"));
    QVERIFY(!filter.isValueMatch("Valve33"));

    ValueFilterStringPattern percent(percentConfig(), "Text", Constants::This, false);
    QVERIFY(percent.setFilterText("a*"));
    QVERIFY(percent.isValueMatch("a*"));
    QVERIFY(!percent.isValueMatch("ab"));

    ValueFilterStringPattern caseFilter(m_wildcards, "Text", Constants::This, false);
    QVERIFY(caseFilter.setFilterText("pump*"));
    QVERIFY(caseFilter.isValueMatch("PUMP1"));
    // Turning the flag on affects patterns that are already set. ValueFilterText differs here,
    // since its earlier items keep the setting they were added with.
    caseFilter.setMatchCase(true);
    QVERIFY(!caseFilter.isValueMatch("PUMP1"));
    QVERIFY(caseFilter.isValueMatch("pump1"));
}

void TestValueFilters::patternJson()
{
    const QStringList path{"<root>", "filter", "pattern"};
    ValueFilterStringPattern filter(m_wildcards, "Text", Constants::This, false);
    QVERIFY(!filter.parse(path, QJsonValue(1)));
    QCOMPARE(filter.getErrorText(), QString("the value of <root>.filter.pattern is not string"));
    // Unlike a number filter, which accepts empty text, a pattern filter fails when the text
    // yields no pattern.
    QVERIFY(!filter.parse(path, QJsonValue(";;, ,")));
    QCOMPARE(filter.getErrorText(), QString("empty/invalid filter pattern for <root>.filter.pattern"));

    QVERIFY(filter.parse(path, QJsonValue("a, b")));
    QCOMPARE(filter.filterToJson(path), QJsonValue("a, b"));
    QCOMPARE(filter.toString(), QString("pattern for 'Text' of source this: filter text 'a, b'"));

    ValueFilterStringPattern other(m_wildcards, "Text", Constants::This, false);
    // As with numbers, the text is compared as typed, so "a,b" and "a, b" differ. Unlike there,
    // the match-case flag counts as well.
    other.setFilterText("a,b");
    QVERIFY(!filter.isEqual(&other));
    other.setFilterText("a, b");
    QVERIFY(filter.isEqual(&other));
    other.setMatchCase(true);
    QVERIFY(!filter.isEqual(&other));
}

void TestValueFilters::patternWithoutRuleIsNotWritten()
{
    const QStringList path{"<root>", "filter", "pattern"};
    ValueFilterStringPattern filter(m_wildcards, "Text", Constants::This, false);
    // The pattern is there but does not compile: no rule, nothing to save.
    QVERIFY(!filter.setFilterText("a[b"));
    QCOMPARE(filter.getStringPatterns(), QVector<QString>{"a[b"});
    QVERIFY(filter.filterToJson(path).isNull());
    QCOMPARE(filter.getErrorText(),
             QString("ValueFilterStringPattern: attempt of writing to JSON empty/invalid pattern at <root>.filter.pattern"));
    QVERIFY(filter.toJson(path).isNull());

    QVERIFY(!filter.setFilterText(""));
    QVERIFY(filter.filterToJson(path).isNull());

    // One valid pattern beside an invalid one is enough.
    QVERIFY(filter.setFilterText("a[b; c"));
    QCOMPARE(filter.getIncludeRules().size(), 1);
    QCOMPARE(filter.filterToJson(path), QJsonValue("a[b; c"));
}

// ---- text rules ------------------------------------------------------------

void TestValueFilters::textItemsMatch()
{
    // Created with match-case on, yet an Exact item still ignores case; the flag does take effect
    // for the Wildcard item in the next block.
    ValueFilterText exact(m_wildcards, "Text", Constants::This, true);
    QVERIFY(exact.addItem("Pump1", ValueFilterTextItem::Exact, false));
    QVERIFY(exact.isValueMatch("PUMP1"));
    QVERIFY(!exact.isValueMatch("Pump12"));

    ValueFilterText wildcard(m_wildcards, "Text", Constants::This, true);
    QVERIFY(wildcard.addItem("Pump*", ValueFilterTextItem::Wildcard, false));
    QVERIFY(wildcard.isValueMatch("Pump12"));
    QVERIFY(!wildcard.isValueMatch("pump12"));

    ValueFilterText regex(m_wildcards, "Text", Constants::This, false);
    QVERIFY(regex.addItem("P.*", ValueFilterTextItem::Regex, false));
    QVERIFY(regex.isValueMatch("Pump"));
    // The expression must match from the start of the text to count, so "P.*" does not find the P
    // inside "XPump".
    QVERIFY(!regex.isValueMatch("XPump"));

    ValueFilterText negated(m_wildcards, "Text", Constants::This, false);
    QVERIFY(negated.addItem("Valve*", ValueFilterTextItem::Wildcard, true));
    QCOMPARE(negated.getExcludeRules().size(), 1);
    QVERIFY(negated.isValueMatch("Pump"));
    // With just an exclude item, a missing value is not excluded and therefore passes.
    QVERIFY(negated.isValueMatch(QVariant()));
    QVERIFY(!negated.isValueMatch("valve2"));

    // Include and exclude items together.
    QVERIFY(negated.addItem("*2", ValueFilterTextItem::Wildcard, false));
    QVERIFY(negated.isValueMatch("Pump2"));
    QVERIFY(!negated.isValueMatch("Pump1"));
    QVERIFY(!negated.isValueMatch("Valve2"));

    // The match-case flag applies to items added after it changed.
    ValueFilterText later(m_wildcards, "Text", Constants::This, false);
    QVERIFY(later.addItem("a*", ValueFilterTextItem::Wildcard, false));
    later.setMatchCase(true);
    QVERIFY(later.addItem("b*", ValueFilterTextItem::Wildcard, false));
    QVERIFY(later.isValueMatch("A1"));
    QVERIFY(!later.isValueMatch("B1"));
}

void TestValueFilters::textJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("errorFlag");

    QTest::newRow("empty array") << "[]" << true << 0 << "" << false;
    QTest::newRow("defaults") << R"([{"text": "Pump1"}])" << true << 1 << "" << false;
    QTest::newRow("all keys") << R"([{"text": "P.*", "method": "REGEX", "negate": true}, {"text": "a?",
                                    "method": "Wildcard"}])"
                              << true << 2 << "" << false;
    // The one row here that sets the error flag: the JSON is well formed, but the expression does
    // not compile. The valid item before it is kept, so one item remains, and the path ends in the
    // index 1 of the bad one. The rows with wrong keys, types or method names leave the flag unset
    // and no items.
    QTest::newRow("invalid regexp")
        << R"([{"text": "a"}, {"text": "(", "method": "regex"}])" << false << 1
        << "error Regexp pattern invalid '(' for <root>.filter.textRules.1" << true;
    QTest::newRow("unknown method") << R"([{"text": "a", "method": "fuzzy"}])" << false << 0
                                    << "unexpected string 'fuzzy' for <root>.filter.textRules.0.method" << false;
    QTest::newRow("unknown key") << R"([{"mode": "exact"}])" << false << 0
                                 << "Unexpected key mode in <root>.filter.textRules.0, no writer/parser for such value found"
                                 << false;
    QTest::newRow("negate not bool") << R"([{"negate": "yes"}])" << false << 0
                                     << "The value of <root>.filter.textRules.0.negate is not a boolean." << false;
    QTest::newRow("text not string") << R"([{"text": 1}])" << false << 0
                                     << "the value of <root>.filter.textRules.0.text is not string" << false;
    QTest::newRow("element not object") << R"([1])" << false << 0
                                        << "the value of <root>.filter.textRules.0 is not object" << false;
    QTest::newRow("not an array") << R"({"text": "a"})" << false << 0
                                  << "the value of <root>.filter.textRules is not array" << false;
}

void TestValueFilters::textJson()
{
    QFETCH(QString, json);
    QFETCH(bool, ok);
    QFETCH(int, items);
    QFETCH(QString, error);
    QFETCH(bool, errorFlag);

    const QStringList path{"<root>", "filter", "textRules"};
    ValueFilterText filter(m_wildcards, "Text", Constants::This, false);
    QCOMPARE(filter.parse(path, filterTestJson(json)), ok);
    QCOMPARE(filter.getItems().size(), items);
    QCOMPARE(filter.getErrorText(), error);
    QCOMPARE(filter.isError(), errorFlag);
    if (!ok) {
        return;
    }
    // An accepted array is written and read again, including the empty one, which must come out as
    // an array and not as null.
    const QJsonValue written = filter.filterToJson(path);
    QVERIFY(written.isArray());
    ValueFilterText readBack(m_wildcards, "Text", Constants::This, false);
    QVERIFY2(readBack.parse(path, written), qPrintable(readBack.getErrorText()));
    QVERIFY(readBack.isEqual(&filter));
}

void TestValueFilters::textAddItem()
{
    ValueFilterText filter(m_wildcards, "Text", Constants::This, false);
    m_log.clear();
    // Tried on both sides of the known methods. A rejected method adds no item and logs a warning.
    QVERIFY(!filter.addItem("a", 3, false));
    QVERIFY(!filter.addItem("a", -1, false));
    QVERIFY(filter.getItems().isEmpty());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Warning),
             (QStringList{"unexpected value for matchMethod 3for ValueFilterText::addItem()",
                          "unexpected value for matchMethod -1for ValueFilterText::addItem()"}));

    // Called directly, the error text has no path; parse() adds "error" in front and the position
    // in the JSON behind, as the invalid regexp row of textJson_data() shows.
    QVERIFY(!filter.addItem("(", ValueFilterTextItem::Regex, false));
    QCOMPARE(filter.getErrorText(), QString("Regexp pattern invalid '('"));
    QVERIFY(filter.getItems().isEmpty());

    // Empty text is a real item: it matches an empty value and refuses "x", where a filter without
    // items would let both through.
    QVERIFY(filter.addItem("", ValueFilterTextItem::Exact, false));
    QVERIFY(filter.isValueMatch(QString()));
    QVERIFY(!filter.isValueMatch("x"));

    QCOMPARE(filter.filterToJson({"p"}), filterTestJson(R"([{"text": "", "method": "exact", "negate": false}])"));
    QCOMPARE(filter.toString(), QString("textRules for 'Text' of source this: 1 filter items:\n"
                                        "  0: text '' matchMethod 0 negate 0"));

    filter.reset();
    QVERIFY(filter.getItems().isEmpty());
    QVERIFY(filter.isEmpty());
    QVERIFY(filter.isValueMatch("anything"));
    // Having no items is a state that can be written, as an empty array. The number, date,
    // single-value and pattern filters return null when they have no condition.
    QCOMPARE(filter.filterToJson({"p"}), QJsonValue(QJsonArray()));
}

void TestValueFilters::textEquality()
{
    ValueFilterText aa(m_wildcards, "Text", Constants::This, false);
    ValueFilterText ab(m_wildcards, "Text", Constants::This, false);
    aa.addItem("A", ValueFilterTextItem::Exact, false);
    aa.addItem("A", ValueFilterTextItem::Exact, false);
    ab.addItem("A", ValueFilterTextItem::Exact, false);
    ab.addItem("B", ValueFilterTextItem::Exact, false);
    QVERIFY(aa.isEqual(&ab));
    QVERIFY(!ab.isEqual(&aa));

    // The same two items in the opposite order are still equal. The match-case flag then makes the
    // difference on its own, even though it is changed after the items were added.
    ValueFilterText ba(m_wildcards, "Text", Constants::This, false);
    ba.addItem("B", ValueFilterTextItem::Exact, false);
    ba.addItem("A", ValueFilterTextItem::Exact, false);
    QVERIFY(ab.isEqual(&ba));
    ba.setMatchCase(true);
    QVERIFY(!ab.isEqual(&ba));
}

// ---- base ------------------------------------------------------------------

void TestValueFilters::baseBehaviour()
{
    // These keys are part of the JSON format, so a changed spelling would make stored filters
    // unreadable.
    QCOMPARE(ValueFilter::getFilterKey(), QString("filter"));
    QCOMPARE(ValueFilter::getFixedFilterKey(), QString("fixedFilter"));
    QCOMPARE(ValueFilter::getFixedMultiFilterKey(), QString("fixedMultiFilter"));
    QCOMPARE(ValueFilter::getValueIdKey(), QString("valueId"));
    QCOMPARE(ValueFilter::getSourceKey(), QString("source"));
    QCOMPARE(ValueFilter::getFixedFilterKindKey(), QString("kind"));
    QCOMPARE(ValueFilter::getFixedFilterIncludeKey(), QString("include"));

    ValueFilterNumbers numbers(m_wildcards, "Priority", Constants::This, false);
    // A filter without a condition lets everything tried here through, even a missing value.
    QVERIFY(numbers.isEmpty());
    QVERIFY(numbers.isValueMatch(QVariant()));
    QVERIFY(numbers.setFilterText(">5"));
    QCOMPARE(numbers.toJson({"<root>"}), filterTestJson(R"({"filter": {"valueId": "Priority", "source": "this",
                                                    "numbers": ">5"}})"));

    // A copy shares the rules and matches alike; a later change of the copy
    // leaves the original as it was.
    ValueFilterNumbers copy(numbers);
    QVERIFY(copy.isValueMatch(6) && !copy.isValueMatch(5));
    // Compares the handles to the rules, so it checks that both filters refer to the same rule
    // object and not just to equal ones. That is why setFilterText() on the copy must put new
    // rules in place and not alter the shared one.
    QCOMPARE(copy.getIncludeRules().first(), numbers.getIncludeRules().first());
    copy.setFilterText("<5");
    QVERIFY(numbers.isValueMatch(6));
    QVERIFY(!copy.isValueMatch(6));

    // Filters of different kinds are not equal, and their own comparison is not reached.
    m_log.clear();
    // Id, source and text are the same as in numbers, so the kind of filter is the one thing that
    // can make them unequal. The empty log at the end checks that the mismatch and the null
    // pointer are turned down without a message.
    ValueFilterStringPattern pattern(m_wildcards, "Priority", Constants::This, false);
    pattern.setFilterText(">5");
    QVERIFY(!numbers.isEqual(&pattern));
    QVERIFY(!numbers.isEqual(nullptr));
    QVERIFY(m_log.messages().isEmpty());
}

// Creates the main function with a QCoreApplication, as nothing here needs a GUI. The moc include
// after it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestValueFilters)
#include "tst_valuefilters.moc"
