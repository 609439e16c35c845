/*
 * Feeds JSON text to a ValueFilterFactory and checks the filters it builds: which values they
 * pass, what they write back as JSON, and which error text and error flag a rejected input leaves.
 * The larger tests are table-driven, with a slot ending in _data supplying rows to the slot of the
 * same name. Filters mostly come from create(), which reports a failed parse, while tests of
 * errors or settings use a factory directly. One log object is shared by the whole run, so a test
 * that counts messages has to clear it just before the call it examines.
 */
#include <QtTest>

#include "FilterTestJson.h"
#include "FilterTestLog.h"
#include "ValueFilterFactory.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Error texts join the path segments with dots, so this start shows up in expectations such as
// "<root>.filter.numbers".
const QStringList rootPath{"<root>"};

// Passes 6 and rejects 5. It names no source, so the source becomes "this". It has the same
// valueId and source as fixedLow, which lets the two be members of one fixed multi filter.
const char* fixedHigh = R"({"fixedFilter": {"kind": "High", "include": true,
                             "filter": {"valueId": "Priority", "numbers": ">5"}}})";
// With include false this filter passes nothing, not even 1, which its inner rule "<2" matches.
// Tests turn include on to make 1 pass.
const char* fixedLow = R"({"fixedFilter": {"kind": "Low", "include": false,
                            "filter": {"valueId": "Priority", "numbers": "<2"}}})";
} // namespace

// Qt Test runs the private slots in declaration order on a single object, so m_log and m_wildcards
// carry over from one test to the next. A slot ending in _data isn't run as a test of its own but
// fills the table for its namesake; renaming one of a pair without the other breaks the link.
// create() sits outside the slots section so that it isn't taken for a test.
class TestValueFilterFactory : public QObject
{
    Q_OBJECT

private slots:
    void elementRoundTrip_data();
    void elementRoundTrip();
    void errors_data();
    void errors();
    void firstTypeKeyIsRead();
    void settingsReachEveryFilter();

    void fixedFilterEmpty();
    void fixedFilterInclude();
    void absentKeysWriteBack_data();
    void absentKeysWriteBack();
    void fixedWriteFailuresNameThePlace();
    void fixedFilterEquality();
    void fixedMultiEmpty();
    void fixedMultiCompatibility();
    void fixedMultiEquality();
    void fixedMultiCopy();
    void fixedMultiAddFilter();
    void texts();
    void validFlagFollowsParse_data();
    void validFlagFollowsParse();

private:
    // Returns null when the JSON is rejected, so callers check the result before using it.
    QSharedPointer<ValueFilter> create(const QString& json, bool matchCase = false);

    // Declared before m_wildcards because members are constructed in this order and destroyed in
    // reverse: the log then exists for as long as the config that holds its address.
    FilterTestLog m_log;
    WildcardConfig m_wildcards{&m_log};
};

// Builds a filter from an element's JSON text with a factory of its own, so no error state passes
// from one call to the next. The filter outlives that factory, while the wildcard settings come
// from the shared member.
QSharedPointer<ValueFilter> TestValueFilterFactory::create(const QString& json, bool matchCase)
{
    ValueFilterFactory factory(m_wildcards, matchCase);
    const QSharedPointer<ValueFilter> filter = factory.parse(rootPath, filterTestJson(json));
    if (filter.isNull()) {
        // The null result can't carry a reason, so the factory's text is printed here, before the
        // factory goes out of scope. The "%s" format keeps percent signs in that text from being
        // read as placeholders.
        qWarning("%s", qPrintable(factory.getErrorText()));
    }
    return filter;
}

// Each row gives an element, the match-case flag and what the built filter must report, then
// values it must pass and reject. The values streamed into a row must follow the order and exact
// types of the columns, which is why JSON literals meet a QString column and sources are cast to
// int.
void TestValueFilterFactory::elementRoundTrip_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("valueId");
    QTest::addColumn<int>("source");
    QTest::addColumn<QVariantList>("passes");
    QTest::addColumn<QVariantList>("rejects");

    // The two ends of March 2024 to the millisecond. The date rows step one millisecond past them
    // to show whether a bound belongs to the range.
    const QDateTime d(QDate(2024, 3, 1), QTime(0, 0));
    const QDateTime e(QDate(2024, 3, 31), QTime(23, 59, 59, 999));

    // 5 fails because ">" is strict, and 7 is above 5 but taken out by "!7". The string "8" is
    // compared as a number, and an invalid QVariant is rejected.
    QTest::newRow("numbers") << R"({"filter": {"valueId": "Priority", "numbers": ">5, !7"}})" << false << "numbers"
                             << "Priority" << int(Constants::This) << QVariantList{6, "8"}
                             << QVariantList{5, 7, QVariant()};
    // The integer 1 also matches 1.0 and the string "1", so the comparison doesn't demand the same
    // variant type.
    QTest::newRow("single value of partner")
        << R"({"filter": {"valueId": "Direction", "source": "partner", "singleValue": {"int": 1}}})" << false
        << "singleValue" << "Direction" << int(Constants::Partner) << QVariantList{1, 1.0, "1"}
        << QVariantList{0, "x"};
    // Both bounds are inclusive: the two dates themselves pass, and one millisecond outside either
    // is rejected.
    QTest::newRow("date between of came")
        << R"({"filter": {"valueId": "Time", "source": "came", "date": {"date1": "2024.03.01 00:00:00.000",
              "date2": "2024.03.31 23:59:59.999", "method": "between"}}})"
        << false << "date" << "Time" << int(Constants::Came) << QVariantList{d, e}
        << QVariantList{d.addMSecs(-1), e.addMSecs(1)};
    // "before" is exclusive, so date1 itself is rejected. This method needs no date2.
    QTest::newRow("date before of went")
        << R"({"filter": {"valueId": "Time", "source": "went", "date": {"date1": "2024.03.01 00:00:00.000",
              "method": "before"}}})"
        << false << "date" << "Time" << int(Constants::Went) << QVariantList{d.addMSecs(-1)} << QVariantList{d};
    // The semicolon separates alternatives, and one match is enough. A pattern must cover the
    // whole text: "MainPump" doesn't start with "pump", and "valve" lacks the one character that
    // "?" stands for.
    QTest::newRow("pattern ignoring case") << R"({"filter": {"valueId": "Text", "pattern": "pump*;valve?"}})"
                                           << false << "pattern" << "Text" << int(Constants::This)
                                           << QVariantList{"PUMP1", "valve3"} << QVariantList{"MainPump", "valve"};
    QTest::newRow("pattern matching case") << R"({"filter": {"valueId": "Text", "pattern": "pump*"}})" << true
                                           << "pattern" << "Text" << int(Constants::This) << QVariantList{"pump1"}
                                           << QVariantList{"PUMP1"};
    // One satisfied rule isn't enough: "Valve" differs from "Pump2" and so meets the negated rule,
    // yet it is rejected for not matching "Pump*". With case matching on, "pump1" and "PUMP2" fail
    // the wildcard as well.
    QTest::newRow("text rules")
        << R"({"filter": {"valueId": "Text", "textRules": [{"text": "Pump*", "method": "wildcard"},
              {"text": "Pump2", "negate": true}]}})"
        << true << "textRules" << "Text" << int(Constants::This) << QVariantList{"Pump1"}
        << QVariantList{"pump1", "PUMP2", "Valve"};
    // The valueId and source expected here are those of the inner filter, as the fixed element has
    // no such keys itself.
    QTest::newRow("fixed") << fixedHigh << false << "fixed" << "Priority" << int(Constants::This)
                           << QVariantList{6} << QVariantList{5};
    // 1 satisfies the inner "<2" and is still rejected, because include is false.
    QTest::newRow("fixed switched off") << fixedLow << false << "fixed" << "Priority" << int(Constants::This)
                                        << QVariantList() << QVariantList{1, 6};
    // A value passes if one included member passes it: 6 through High, 7 through High and Seven. 3
    // matches no member, and 1 matches just Low, which is switched off. Seven has no include key
    // and counts as included.
    QTest::newRow("fixed multi") << QString(R"({"fixedMultiFilter": [%1, %2,
                                       {"fixedFilter": {"kind": "Seven", "filter": {"valueId": "Priority",
                                        "singleValue": {"double": 7}}}}]})")
                                        .arg(fixedHigh, fixedLow)
                                 << false << "fixedMulti" << "Priority" << int(Constants::This)
                                 << QVariantList{6, 7} << QVariantList{1, 3};
}

// Checks the filter built from the row, then writes it out, reads that text into a second filter
// and repeats the value checks on it, so a loss in either direction shows up.
void TestValueFilterFactory::elementRoundTrip()
{
    QFETCH(QString, json);
    QFETCH(bool, matchCase);
    QFETCH(QString, typeName);
    QFETCH(QString, valueId);
    QFETCH(int, source);
    QFETCH(QVariantList, passes);
    QFETCH(QVariantList, rejects);

    const QSharedPointer<ValueFilter> filter = create(json, matchCase);
    QVERIFY(filter);
    QCOMPARE(filter->getJsonTypeName(), typeName);
    QCOMPARE(filter->getValueId(), valueId);
    QCOMPARE(int(filter->getSource()), source);
    QVERIFY(!filter->isEmpty());
    for (const QVariant& value : passes) {
        QVERIFY2(filter->isValueMatch(value), qPrintable(value.toString()));
    }
    for (const QVariant& value : rejects) {
        QVERIFY2(!filter->isValueMatch(value), qPrintable(value.toString()));
    }

    // Written back, the element reads again into an equal filter that writes
    // the same JSON.
    const QJsonValue written = filter->toJson(rootPath);
    // A failed write gives a value that isn't an object and leaves its reason in the filter's
    // error text.
    QVERIFY2(written.isObject(), qPrintable(filter->getErrorText()));
    // The match-case flag is handed to the factory and isn't part of these elements, so the second
    // read must be given the same flag or the filters would differ.
    const QSharedPointer<ValueFilter> readBack = create(QJsonDocument(written.toObject()).toJson(), matchCase);
    QVERIFY(readBack);
    // Compared from both sides, since equality must not depend on which filter is asked.
    QVERIFY(readBack->isEqual(filter.data()));
    QVERIFY(filter->isEqual(readBack.data()));
    // The comparison is with the first output rather than the row's text, because writing adds
    // defaults such as "source": "this" that the row may omit.
    QCOMPARE(readBack->toJson(rootPath), written);
    for (const QVariant& value : passes) {
        QVERIFY(readBack->isValueMatch(value));
    }
    for (const QVariant& value : rejects) {
        QVERIFY(!readBack->isValueMatch(value));
    }
}

// Rows hold a rejected element, the exact error text and the expected isError() result. The flag
// is false for mistakes in the JSON's form and true in the two rows where a broken regular
// expression reaches the factory through a plain filter or a multi filter's member.
void TestValueFilterFactory::errors_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("errorFlag");

    // Filter elements.
    QTest::newRow("element not object") << "[]" << "the value of <root> is not object" << false;
    // An element holds exactly one key, which names its sort. The count is checked before the key,
    // as the row with two known keys shows.
    QTest::newRow("element empty") << "{}"
                                   << "JSON object with filter element must contain 1 value, but it contain 0 for <root>"
                                   << false;
    QTest::newRow("element two keys")
        << R"({"filter": {}, "fixedFilter": {}})"
        << "JSON object with filter element must contain 1 value, but it contain 2 for <root>" << false;
    QTest::newRow("element key case") << R"({"Filter": {}})"
                                      << "unexpected key 'Filter' for filter element for <root>" << false;

    // Filter definitions.
    QTest::newRow("definition not object") << R"({"filter": "x"})" << "the value of <root>.filter is not object"
                                           << false;
    // Two or three keys are allowed: valueId, one type key and an optional source.
    QTest::newRow("definition only valueId")
        << R"({"filter": {"valueId": "P"}})"
        << "JSON object with filter definition must contain 2 or 3 values, but it contain 1 for <root>.filter" << false;
    QTest::newRow("definition four keys")
        << R"({"filter": {"valueId": "P", "source": "this", "numbers": "1", "pattern": "a"}})"
        << "JSON object with filter definition must contain 2 or 3 values, but it contain 4 for <root>.filter" << false;
    // The number of keys is acceptable here, but neither of them is left to serve as the type key.
    QTest::newRow("no type key") << R"({"filter": {"valueId": "P", "source": "this"}})"
                                 << "filter type name is not found in <root>.filter" << false;
    // A missing valueId is reported ahead of a wrong number of keys: this object also has four
    // keys, yet the text speaks of valueId, whereas the four-key row above has a valueId and gets
    // the count error.
    QTest::newRow("valueId missing among four keys")
        << R"({"filter": {"a": 1, "b": 2, "c": 3, "numbers": "1"}})" << "key 'valueId' is missing for <root>.filter"
        << false;
    QTest::newRow("valueId not string") << R"({"filter": {"valueId": 5, "numbers": "1"}})"
                                        << "the value of 'valueId' is not a string for <root>.filter" << false;
    QTest::newRow("valueId empty") << R"({"filter": {"valueId": "", "numbers": "1"}})"
                                   << "empty value of 'valueId' for <root>.filter" << false;
    // Source names are case-sensitive, so "Partner" is refused where "partner" is accepted.
    QTest::newRow("source name case") << R"({"filter": {"valueId": "P", "source": "Partner", "numbers": "1"}})"
                                      << "unexpected source name 'Partner' for <root>.filter" << false;
    QTest::newRow("source empty") << R"({"filter": {"valueId": "P", "source": "", "numbers": "1"}})"
                                  << "empty value of 'source' for <root>.filter" << false;
    QTest::newRow("unknown type key") << R"({"filter": {"valueId": "P", "colour": "red"}})"
                                      << "unexpected key 'colour' while expecting filter type name for <root>.filter"
                                      << false;
    QTest::newRow("empty type key") << R"({"filter": {"valueId": "P", "": "1"}})"
                                    << "unexpected key '' while expecting filter type name for <root>.filter" << false;
    QTest::newRow("type key case") << R"({"filter": {"valueId": "P", "Numbers": "1"}})"
                                   << "unexpected key 'Numbers' while expecting filter type name for <root>.filter"
                                   << false;
    // The date object parses, but without a method the filter counts as empty and the factory
    // refuses it. The opposite case, a method without dates, is accepted; see
    // absentKeysWriteBack_data().
    QTest::newRow("date without method")
        << R"({"filter": {"valueId": "T", "date": {"date1": "2024.03.01 00:00:00.000"}}})"
        << "parsed filter 'date' is empty for <root>.filter" << false;
    QTest::newRow("text rules without items") << R"({"filter": {"valueId": "T", "textRules": []}})"
                                              << "parsed filter 'textRules' is empty for <root>.filter" << false;
    // The path in the text ends in the type key, so the reader learns which value inside the
    // definition was wrong.
    QTest::newRow("kind's own error names the type key")
        << R"({"filter": {"valueId": "P", "numbers": ">1-2"}})"
        << "invalid rules for <root>.filter.numbers [>1-2]: Cannot apply operator to range. [>1-2]" << false;
    QTest::newRow("kind's content error keeps its flag")
        << R"({"filter": {"valueId": "T", "textRules": [{"text": "(", "method": "regex"}]}})"
        << "error Regexp pattern invalid '(' for <root>.filter.textRules.0" << true;
    // Splitting " ; " at the semicolon leaves nothing but blanks, so no pattern remains.
    QTest::newRow("pattern without usable pattern") << R"({"filter": {"valueId": "T", "pattern": " ; "}})"
                                                    << "empty/invalid filter pattern for <root>.filter.pattern" << false;

    // Fixed filters.
    QTest::newRow("fixed empty kind") << R"({"fixedFilter": {"kind": ""}})"
                                      << "empty kind of fixed filter at <root>.fixedFilter.kind" << false;
    QTest::newRow("fixed kind not string") << R"({"fixedFilter": {"kind": 1}})"
                                           << "the value of <root>.fixedFilter.kind is not string" << false;
    QTest::newRow("fixed include not bool") << R"({"fixedFilter": {"include": 1}})"
                                            << "The value of <root>.fixedFilter.include is not a boolean." << false;
    QTest::newRow("fixed unknown key")
        << R"({"fixedFilter": {"Kind": "A"}})"
        << "Unexpected key Kind in <root>.fixedFilter, no writer/parser for such value found" << false;
    // The value of the inner "filter" key is the definition itself. Wrapping it once more makes
    // the outer object look like a definition whose sole key is "filter", hence the complaint
    // about valueId.
    QTest::newRow("fixed inner is a definition, not an element")
        << R"({"fixedFilter": {"filter": {"filter": {"valueId": "P", "numbers": "1"}}}})"
        << "key 'valueId' is missing for <root>.fixedFilter.filter" << false;
    // The same broken expression as in the plain filter row above, with its text passed on but the
    // flag not: a fixed filter reports it with isError() false.
    QTest::newRow("fixed inner content error drops the flag")
        << R"({"fixedFilter": {"filter": {"valueId": "T", "textRules": [{"text": "(", "method": "regex"}]}}})"
        << "error Regexp pattern invalid '(' for <root>.fixedFilter.filter.textRules.0" << false;

    // Fixed multi filters.
    QTest::newRow("multi not array") << R"({"fixedMultiFilter": {}})"
                                     << "the value of <root>.fixedMultiFilter is not array" << false;
    // Members must be fixed filters. The number in the text is the position the member would have
    // taken, counted from 0.
    QTest::newRow("multi member not fixed")
        << R"({"fixedMultiFilter": [{"filter": {"valueId": "P", "numbers": "1"}}]})"
        << "error at <root>.fixedMultiFilter: unexpected filter type numbers of filter #0 to add, expecting fixed"
        << false;
    QTest::newRow("multi other valueId")
        << QString(R"({"fixedMultiFilter": [%1, {"fixedFilter": {"kind": "T",
                     "filter": {"valueId": "Text", "pattern": "a"}}}]})")
               .arg(fixedHigh)
        << "error at <root>.fixedMultiFilter: can't add filter #1 for valueID Priority: already have filter for Text"
        << false;
    QTest::newRow("multi other source")
        << QString(R"({"fixedMultiFilter": [%1, {"fixedFilter": {"kind": "T",
                     "filter": {"valueId": "Priority", "source": "partner", "numbers": "1"}}}]})")
               .arg(fixedHigh)
        << "error at <root>.fixedMultiFilter: can't add filter #1 for source 0: already have filter for 1" << false;
    // The member's own path has no index, so the prefix "error parsing filter #1" is what
    // identifies it.
    QTest::newRow("multi member form error")
        << QString(R"({"fixedMultiFilter": [%1, {"fixed": {}}]})").arg(fixedHigh)
        << "error parsing filter #1 at <root>.fixedMultiFilter: unexpected key 'fixed' for filter element for "
           "<root>.fixedMultiFilter"
        << false;
    // A content error gets the prefix "invalid filter #0" instead of "error parsing filter", and
    // the member's error flag is passed on to the factory.
    QTest::newRow("multi member content error")
        << R"({"fixedMultiFilter": [{"filter": {"valueId": "T", "textRules": [{"text": "(", "method": "regex"}]}}]})"
        << "invalid filter #0: error Regexp pattern invalid '(' for <root>.fixedMultiFilter.filter.textRules.0" << true;
}

// Uses a factory directly rather than create(), because the error text and flag have to be read
// from it after the failed parse.
void TestValueFilterFactory::errors()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    QFETCH(bool, errorFlag);

    ValueFilterFactory factory(m_wildcards, false);
    QVERIFY(factory.parse(rootPath, filterTestJson(json)).isNull());
    QCOMPARE(factory.getErrorText(), error);
    QCOMPARE(factory.isError(), errorFlag);
}

void TestValueFilterFactory::firstTypeKeyIsRead()
{
    // With three keys and no "source", the alphabetically first other key is
    // the type key and the other is not read.
    const QSharedPointer<ValueFilter> filter = create(
        R"({"filter": {"valueId": "T", "date": {"date1": "2024.03.01 00:00:00.000", "method": "after"},
            "numbers": "not read"}})");
    QVERIFY(filter);
    QCOMPARE(filter->getJsonTypeName(), QString("date"));

    ValueFilterFactory factory(m_wildcards, false);
    // createFilter() takes the definition without the surrounding "filter" key, and the caller
    // supplies the path that would lead to it.
    const QSharedPointer<ValueFilter> direct =
        factory.createFilter({"<root>", "def"}, filterTestJson(R"({"valueId": "P", "numbers": "1"})"));
    QVERIFY(direct);
    QCOMPARE(direct->getJsonTypeName(), QString("numbers"));
    // Success leaves no error text behind.
    QVERIFY(factory.getErrorText().isEmpty());
}

// Gives the factory settings that differ from the usual ones and follows them down three levels:
// the multi filter, its fixed member and the pattern filter inside.
void TestValueFilterFactory::settingsReachEveryFilter()
{
    WildcardConfig percent(&m_log);
    QVERIFY(percent.parse({}, filterTestJson(R"({"matchZeroOrMoreChars": "%"})")));
    ValueFilterFactory factory(percent, true);
    const QSharedPointer<ValueFilter> filter = factory.parse(
        rootPath, filterTestJson(R"({"fixedMultiFilter": [{"fixedFilter": {"kind": "A", "filter": {"valueId": "Text",
                            "pattern": "ab%"}}}]})"));
    QVERIFY2(filter, qPrintable(factory.getErrorText()));
    QVERIFY(filter->isMatchCase());
    QVERIFY(filter->getWildcardConfig() == percent);

    // The cast pointer shares ownership with filter and refers to the same object, so changes made
    // through it affect the filter that was parsed.
    const auto multi = filter.dynamicCast<ValueFilterFixedMulti>();
    const QSharedPointer<ValueFilterFixed> member = multi->getFilters().first();
    QVERIFY(member->isMatchCase());
    QVERIFY(member->getWildcardConfig() == percent);
    // A reference to the member's own pointer, not a second filter: what is set on the multi
    // filter later can be observed here.
    const QSharedPointer<ValueFilter>& inner = member->getFilter();
    QVERIFY(inner->isMatchCase());
    QVERIFY(inner->getWildcardConfig() == percent);
    // "ab%" matches "abc" just because "%" is the configured wildcard; taken literally it would
    // not.
    QVERIFY(inner->isValueMatch("abc"));
    QVERIFY(!inner->isValueMatch("ABC"));

    // The match-case flag is passed on to the members and their inner filters.
    multi->setMatchCase(false);
    QVERIFY(!multi->isMatchCase());
    QVERIFY(!inner->isMatchCase());
    // The flag takes effect on the pattern already parsed, with no new parse() needed.
    QVERIFY(inner->isValueMatch("ABC"));
}

// An empty object is valid input. The filter then has no kind and no inner filter, is included by
// default and passes everything, even an invalid QVariant, while valueId and source fall back to
// an empty text and This.
void TestValueFilterFactory::fixedFilterEmpty()
{
    const QSharedPointer<ValueFilter> filter = create(R"({"fixedFilter": {}})");
    QVERIFY(filter);
    const auto fixed = filter.dynamicCast<ValueFilterFixed>();
    QVERIFY(fixed);
    QVERIFY(fixed->getKind().isEmpty());
    QVERIFY(fixed->isInclude());
    QVERIFY(fixed->getFilter().isNull());
    QVERIFY(fixed->isValueMatch(QVariant()));
    QVERIFY(fixed->isEmpty());
    QVERIFY(fixed->getValueId().isEmpty());
    QCOMPARE(fixed->getSource(), Constants::This);

    // Drops messages from earlier tests, so the list compared below holds just what filterToJson()
    // logs.
    m_log.clear();
    QVERIFY(fixed->filterToJson(rootPath).isNull());
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical),
             QStringList("ValueFilterFixed::filterToJson(): this method shall not be called"));
}

// Shows that include is an on/off switch and not a negation, and what a failed parse leaves in a
// filter that was already set up.
void TestValueFilterFactory::fixedFilterInclude()
{
    const auto fixed = create(fixedHigh).dynamicCast<ValueFilterFixed>();
    QVERIFY(fixed);
    QVERIFY(fixed->isValueMatch(6));
    fixed->setInclude(false);
    QVERIFY(!fixed->isValueMatch(6));
    // 1 fails the inner ">5", so a negating flag would let it pass here. Both 6 and 1 are
    // rejected, which means include false blocks matching and non-matching values alike.
    QVERIFY(!fixed->isValueMatch(1));
    fixed->setInclude(true);
    QCOMPARE(fixed->isValueMatch(1), fixed->getFilter()->isValueMatch(1));

    // A failed inner filter leaves the fixed filter without one.
    QVERIFY(!fixed->parse({"x"}, filterTestJson(R"({"filter": {"valueId": ""}})")));
    QVERIFY(fixed->getFilter().isNull());
    QCOMPARE(fixed->getKind(), QString("High"));
}

// Pairs an element lacking optional keys with the exact JSON expected back. Absent dates, kinds
// and inner filters stay absent, while "source" and "include" are written with their defaults,
// "this" and true.
void TestValueFilterFactory::absentKeysWriteBack_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("written");

    // The numbers and date definitions come in two forms, as read and as written; they differ in
    // the added "source" and are inserted into several rows.
    const QString numbers = R"({"valueId": "Priority", "numbers": ">5"})";
    const QString numbersWritten = R"({"valueId": "Priority", "source": "this", "numbers": ">5"})";
    const QString dateBefore = R"({"valueId": "Time", "date": {"method": "before"}})";
    const QString dateBeforeWritten = R"({"valueId": "Time", "source": "this", "date": {"method": "before"}})";
    const QString day = "2024.03.01 00:00:00.000";

    QTest::newRow("date before without date1")
        << QString(R"({"filter": %1})").arg(dateBefore) << QString(R"({"filter": %1})").arg(dateBeforeWritten);
    // date2 survives the round trip even though the method is "after".
    QTest::newRow("date after with date2 only")
        << QString(R"({"filter": {"valueId": "Time", "date": {"date2": "%1", "method": "after"}}})").arg(day)
        << QString(R"({"filter": {"valueId": "Time", "source": "this", "date": {"date2": "%1", "method": "after"}}})")
               .arg(day);
    QTest::newRow("date between without date2")
        << QString(R"({"filter": {"valueId": "Time", "date": {"date1": "%1", "method": "between"}}})").arg(day)
        << QString(R"({"filter": {"valueId": "Time", "source": "this", "date": {"date1": "%1", "method": "between"}}})")
               .arg(day);
    QTest::newRow("date between without dates")
        << R"({"filter": {"valueId": "Time", "date": {"method": "between"}}})"
        << R"({"filter": {"valueId": "Time", "source": "this", "date": {"method": "between"}}})";

    // Of the three keys of a fixed filter, include is the one written even when nothing was given.
    QTest::newRow("fixed without anything") << R"({"fixedFilter": {}})" << R"({"fixedFilter": {"include": true}})";
    QTest::newRow("fixed with include only")
        << R"({"fixedFilter": {"include": false}})" << R"({"fixedFilter": {"include": false}})";
    QTest::newRow("fixed with kind only")
        << R"({"fixedFilter": {"kind": "K"}})" << R"({"fixedFilter": {"kind": "K", "include": true}})";
    QTest::newRow("fixed without kind")
        << QString(R"({"fixedFilter": {"include": false, "filter": %1}})").arg(numbers)
        << QString(R"({"fixedFilter": {"include": false, "filter": %1}})").arg(numbersWritten);
    QTest::newRow("fixed around a date without date1")
        << QString(R"({"fixedFilter": {"kind": "K", "filter": %1}})").arg(dateBefore)
        << QString(R"({"fixedFilter": {"kind": "K", "include": true, "filter": %1}})").arg(dateBeforeWritten);
    // Both placeholders are filled by a single arg() call, so the inserted text isn't searched for
    // further placeholders.
    QTest::newRow("fixed multi with members lacking kind, filter and date")
        << QString(R"({"fixedMultiFilter": [{"fixedFilter": {"filter": %1}},
                        {"fixedFilter": {"kind": "D", "include": false, "filter": %2}}]})")
               .arg(dateBefore, dateBefore)
        << QString(R"({"fixedMultiFilter": [{"fixedFilter": {"include": true, "filter": %1}},
                        {"fixedFilter": {"kind": "D", "include": false, "filter": %2}}]})")
               .arg(dateBeforeWritten, dateBeforeWritten);
    // Members without an inner filter have neither valueId nor source to disagree on, and are
    // accepted side by side.
    QTest::newRow("fixed multi of members without filter")
        << R"({"fixedMultiFilter": [{"fixedFilter": {}}, {"fixedFilter": {"kind": "K"}}]})"
        << R"({"fixedMultiFilter": [{"fixedFilter": {"include": true}}, {"fixedFilter": {"kind": "K", "include": true}}]})";
    QTest::newRow("complete fixed multi")
        << QString(R"({"fixedMultiFilter": [{"fixedFilter": {"kind": "A", "include": false, "filter": %1}}]})")
               .arg(numbers)
        << QString(R"({"fixedMultiFilter": [{"fixedFilter": {"kind": "A", "include": false, "filter": %1}}]})")
               .arg(numbersWritten);
}

void TestValueFilterFactory::absentKeysWriteBack()
{
    // Whatever the factory accepts writes back, with what was absent left out,
    // and reads again into an equal filter.
    QFETCH(QString, json);
    QFETCH(QString, written);
    const QSharedPointer<ValueFilter> filter = create(json);
    QVERIFY(filter);
    // Cleared after reading, so that the warning check below covers the write alone. An absent
    // date must not cause a warning.
    m_log.clear();
    const QJsonValue out = filter->toJson(rootPath);
    QVERIFY2(out.isObject(), qPrintable(filter->getErrorText()));
    // JSON objects compare by content, so the key order in the expected text doesn't matter.
    QCOMPARE(out, filterTestJson(written));
    QVERIFY(m_log.messages(MsgLoggerEnums::Warning).isEmpty());

    const QSharedPointer<ValueFilter> readBack = create(QJsonDocument(out.toObject()).toJson());
    QVERIFY(readBack);
    QVERIFY(readBack->isEqual(filter.data()));
    QVERIFY(filter->isEqual(readBack.data()));
    QCOMPARE(readBack->toJson(rootPath), out);
}

// Makes an inner filter's write fail and checks how the text grows on its way out: the fixed
// filter puts its own words and path in front, and the multi filter adds the member's position.
void TestValueFilterFactory::fixedWriteFailuresNameThePlace()
{
    // A hand-built inner filter that cannot write itself: a single value never set.
    const auto fixed = create(fixedHigh).dynamicCast<ValueFilterFixed>();
    QVERIFY(fixed);
    // Parsing couldn't yield this state, so the filter is constructed directly. It has the valueId
    // and source of the one it replaces, and therefore still fits beside fixedLow further down.
    fixed->setFilter(QSharedPointer<ValueFilter>(
        new ValueFilterSingleValue(m_wildcards, "Priority", Constants::This, false)));
    const QString inner = "ValueFilterSingleValue: attempt to write invalid value to JSON for <root>.fixedFilter";
    m_log.clear();
    QVERIFY(fixed->toJson(rootPath).isNull());
    QCOMPARE(fixed->getErrorText(), "error writing filter of fixed filter for <root>.fixedFilter: " + inner);
    // The failure is also logged, as a single critical message that includes the inner filter's
    // text.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical),
             QStringList("ValueFilterFixed::toJson(): toJson() of filter returned not JsonObject: " + inner));

    // Inside a fixed multi filter the text names the member's position.
    ValueFilterFixedMulti multi(m_wildcards, false);
    // fixedLow takes position 0, which makes the failing member #1 in the expected text.
    // addFilter() accepts that member although it can't be written; the problem appears on
    // toJson().
    QVERIFY(multi.addFilter(create(fixedLow)));
    QVERIFY(multi.addFilter(fixed));
    QVERIFY(multi.toJson(rootPath).isNull());
    QCOMPARE(multi.getErrorText(),
             "error writing filter #1 for <root>.fixedMultiFilter: error writing filter of fixed filter for "
             "<root>.fixedMultiFilter.fixedFilter: ValueFilterSingleValue: attempt to write invalid value to JSON "
             "for <root>.fixedMultiFilter.fixedFilter");

    // An empty kind set by hand is left out like an absent one.
    fixed->setFilter(create(R"({"filter": {"valueId": "Priority", "numbers": ">5"}})"));
    fixed->setKind("");
    QCOMPARE(fixed->toJson(rootPath),
             filterTestJson(R"({"fixedFilter": {"include": true,
                        "filter": {"valueId": "Priority", "source": "this", "numbers": ">5"}}})"));
}

// Changes one property of b at a time and restores it before the next, so each inequality has a
// single cause. Kinds are compared with case: "high" differs from "High".
void TestValueFilterFactory::fixedFilterEquality()
{
    const auto a = create(fixedHigh).dynamicCast<ValueFilterFixed>();
    const auto b = create(fixedHigh).dynamicCast<ValueFilterFixed>();
    QVERIFY(a->isEqual(b.data()));
    b->setInclude(false);
    QVERIFY(!a->isEqual(b.data()));
    b->setInclude(true);
    b->setKind("high");
    QVERIFY(!a->isEqual(b.data()));
    b->setKind("High");
    // Kind and include are equal again here; the inner rules ">6" and ">5" make the difference.
    b->setFilter(create(R"({"filter": {"valueId": "Priority", "numbers": ">6"}})"));
    QVERIFY(!a->isEqual(b.data()));

    ValueFilterFixed emptyA(m_wildcards, false);
    ValueFilterFixed emptyB(m_wildcards, false);
    // Two filters without an inner filter are equal, so the comparison has to cope with null on
    // both sides.
    QVERIFY(emptyA.isEqual(&emptyB));

    // A numbers filter on the same property is of another type.
    const QSharedPointer<ValueFilter> numbers = create(R"({"filter": {"valueId": "Priority", "numbers": ">5"}})");
    QVERIFY(!a->isEqual(numbers.data()));
}

// An empty array is valid and, like an empty fixed filter, restricts nothing. isAllIncluded() is
// true because no member is switched off, and the array is written back rather than dropped.
void TestValueFilterFactory::fixedMultiEmpty()
{
    const auto multi = create(R"({"fixedMultiFilter": []})").dynamicCast<ValueFilterFixedMulti>();
    QVERIFY(multi);
    QVERIFY(multi->getFilters().isEmpty());
    QVERIFY(multi->isValueMatch(QVariant()));
    QVERIFY(multi->isEmpty());
    QVERIFY(multi->isAllIncluded());
    QVERIFY(multi->getValueId().isEmpty());
    QCOMPARE(multi->toJson(rootPath), filterTestJson(R"({"fixedMultiFilter": []})"));
}

// Compatibility is about the members' kinds: their order is irrelevant, but their number and names
// count.
void TestValueFilterFactory::fixedMultiCompatibility()
{
    // Builds a multi filter with one member per kind, alike in everything else. Each member comes
    // from a fresh create(), so setKind() on one can't rename another.
    const auto make = [this](const QStringList& kinds) {
        ValueFilterFixedMulti multi(m_wildcards, false);
        for (const QString& kind : kinds) {
            const auto member = create(fixedHigh).dynamicCast<ValueFilterFixed>();
            member->setKind(kind);
            multi.addFilter(member);
        }
        return multi;
    };
    QVERIFY(make({"A", "B"}).isCompatible(make({"B", "A"})));
    QVERIFY(!make({"A", "B"}).isCompatible(make({"A", "C"})));
    QVERIFY(!make({"A", "B"}).isCompatible(make({"A"})));
    // Repeated kinds aren't counted up: A, A is compatible with A, B, since the sizes agree and A
    // occurs on the right.
    QVERIFY(make({"A", "A"}).isCompatible(make({"A", "B"})));
}

// Equality ignores the order of members but not their number: the same two swapped are equal, and
// one of them alone is not.
void TestValueFilterFactory::fixedMultiEquality()
{
    const auto ab = create(QString(R"({"fixedMultiFilter": [%1, %2]})").arg(fixedHigh, fixedLow));
    // The swapped placeholders reverse the members while the arguments keep their order.
    const auto ba = create(QString(R"({"fixedMultiFilter": [%2, %1]})").arg(fixedHigh, fixedLow));
    QVERIFY(ab && ba);
    QVERIFY(ab->isEqual(ba.data()));
    QVERIFY(!ab.dynamicCast<ValueFilterFixedMulti>()->isAllIncluded());

    const auto a = create(QString(R"({"fixedMultiFilter": [%1]})").arg(fixedHigh));
    QVERIFY(!ab->isEqual(a.data()));
}

// A copy gets members of its own, so switching one on or off leaves the original alone, but the
// inner filters are shared between the two.
void TestValueFilterFactory::fixedMultiCopy()
{
    const auto original = create(QString(R"({"fixedMultiFilter": [%1, %2]})").arg(fixedHigh, fixedLow))
                              .dynamicCast<ValueFilterFixedMulti>();
    ValueFilterFixedMulti copy(*original);
    QVERIFY(copy.isEqual(original.data()));
    copy.getFilters().at(1)->setInclude(true);
    QVERIFY(copy.isAllIncluded());
    QVERIFY(!original->isAllIncluded());
    // The copy's Low member is now included and its "<2" passes 1; in the original it is still
    // switched off.
    QVERIFY(copy.isValueMatch(1));
    QVERIFY(!original->isValueMatch(1));
    // Shared pointers compare by address, so this proves one common inner filter. A change made to
    // that filter itself would show in both multi filters.
    QCOMPARE(copy.getFilters().at(0)->getFilter(), original->getFilters().at(0)->getFilter());
}

// A refused filter isn't stored: after one refusal and two additions the size is 2. Two members of
// the same kind are allowed, and the valueId comes from the members.
void TestValueFilterFactory::fixedMultiAddFilter()
{
    ValueFilterFixedMulti multi(m_wildcards, false);
    const QSharedPointer<ValueFilter> numbers = create(R"({"filter": {"valueId": "Priority", "numbers": ">5"}})");
    QVERIFY(!multi.addFilter(numbers));
    QCOMPARE(multi.getErrorText(), QString("unexpected filter type numbers of filter #0 to add, expecting fixed"));
    QVERIFY(multi.addFilter(create(fixedHigh)));
    QVERIFY(multi.addFilter(create(fixedHigh)));
    QCOMPARE(multi.getFilters().size(), 2);
    QCOMPARE(multi.getValueId(), QString("Priority"));

    multi.reset();
    QVERIFY(multi.getFilters().isEmpty());
}

// Pins the readable texts, including the null inner filter and the boolean shown as '1'. The multi
// filter puts each member on a line of its own, indented by four spaces.
void TestValueFilterFactory::texts()
{
    const auto fixed = create(fixedHigh).dynamicCast<ValueFilterFixed>();
    QCOMPARE(fixed->toString(),
             QString("Fixed filter, kind 'High', include '1', filter: numbers for 'Priority' of source this: "
                     "filter text '>5'"));
    ValueFilterFixed empty(m_wildcards, false);
    QCOMPARE(empty.toString(), QString("Fixed filter, kind '', include '1', filter: null"));

    const auto multi = create(QString(R"({"fixedMultiFilter": [%1]})").arg(fixedHigh));
    QCOMPARE(multi->toString(), "Multi fixed filter, 1 filters: \n    " + fixed->toString());
    QCOMPARE(ValueFilterFixed::jsonTypeName(), QString("fixed"));
    QCOMPARE(ValueFilterFixedMulti::jsonTypeName(), QString("fixedMulti"));
}

// Gives each kind of filter one value it must refuse and one it must accept. The kind column holds
// the JSON type name, which the test uses to choose what to construct.
void TestValueFilterFactory::validFlagFollowsParse_data()
{
    // The values are given under the key "v" of a document.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("good");

    // One bad part spoils the list: "1, x" is refused although "1" is fine.
    QTest::newRow("numbers") << "numbers" << R"({"v": "1, x"})" << R"({"v": ">5"})";
    QTest::newRow("singleValue") << "singleValue" << R"({"v": "3"})" << R"({"v": {"int": 3}})";
    QTest::newRow("date") << "date" << R"({"v": {"method": "during"}})"
                          << R"({"v": {"method": "before", "date1": "2024.03.01 00:00:00.000"}})";
    QTest::newRow("pattern") << "pattern" << R"({"v": ";;"})" << R"({"v": "a*"})";
    QTest::newRow("textRules") << "textRules" << R"({"v": [{"method": "fuzzy"}]})" << R"({"v": [{"text": "a"}]})";
    QTest::newRow("fixed") << "fixed" << R"({"v": {"kind": ""}})"
                           << R"({"v": {"kind": "High", "filter": {"valueId": "Priority", "numbers": ">5"}}})";
    // The bad value is a well-formed element, refused because it isn't a fixed filter.
    QTest::newRow("fixedMulti") << "fixedMulti" << R"({"v": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]})"
                                << QString(R"({"v": [%1]})").arg(fixedHigh);
}

// Uses one filter object throughout: valid when new, invalid after a refused value, valid again
// after a good one. A parse() that failed to reset the flag would be caught at the last step.
void TestValueFilterFactory::validFlagFollowsParse()
{
    QFETCH(QString, kind);
    QFETCH(QString, bad);
    QFETCH(QString, good);

    QSharedPointer<ValueFilter> filter;
    // The two fixed kinds take no valueId or source when constructed, so they are made directly
    // instead of from a definition.
    if (kind == ValueFilterFixed::jsonTypeName()) {
        filter.reset(new ValueFilterFixed(m_wildcards, false));
    } else if (kind == ValueFilterFixedMulti::jsonTypeName()) {
        filter.reset(new ValueFilterFixedMulti(m_wildcards, false));
    } else {
        ValueFilterFactory factory(m_wildcards, false);
        // The key with the kind's name selects the type. Its value is null here, as the real
        // values are passed to parse() below.
        const QJsonObject definition{{"valueId", "Priority"}, {kind, QJsonValue()}};
        filter = factory.createTyped(rootPath, definition, "Priority", Constants::This);
    }
    QVERIFY(filter);
    QVERIFY(filter->isValid());

    const QStringList path{"<root>", kind};
    QVERIFY(!filter->parse(path, filterTestJson(bad).toObject().value("v")));
    QVERIFY(!filter->getErrorText().isEmpty());
    QVERIFY(!filter->isValid());

    // Deliberately the same object that has just failed, so the earlier error must not stick.
    QVERIFY2(filter->parse(path, filterTestJson(good).toObject().value("v")), qPrintable(filter->getErrorText()));
    QVERIFY(filter->isValid());
}

// Supplies main() with a QCoreApplication, as nothing here needs a GUI. The .moc include that
// follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestValueFilterFactory)
#include "tst_valuefilterfactory.moc"
