/*
 * Checks a set of value filters: reading it from JSON, matching alarms against it, comparing two
 * sets and writing one back. Most tests build their set from short JSON texts through one helper,
 * which starts at the same root path that later appears in the error texts. An alarm matches when
 * each filter accepts it; for archive alarms a filter may accept the previous value instead of the
 * current one. Filters are held by shared pointers, so copies of a set work on the same filter
 * objects.
 */
#include "AlarmInstance.h"
#include "FilterRuleSet.h"
#include "FilterTestAlarm.h"
#include "FilterTestJson.h"
#include "FilterTestLog.h"
#include "ValueFilterFactory.h"
#include "ValueFilterNumbers.h"
#include "WildcardConfig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// The start of the path handed to the parser and the writer. Error texts join its parts with dots,
// as in <root>.filters.
const QStringList rootPath{QStringLiteral("<root>")};

// Elements of a "filters" array, inserted into array templates by the tests. This one accepts a
// Priority above 5.
const char* priorityAbove5 = R"({"filter": {"valueId": "Priority", "numbers": ">5"}})";
const char* textPump = R"({"filter": {"valueId": "Text", "pattern": "Pump*"}})";
// Consists of an exclusion alone: it accepts any priority except 3.
const char* priorityNot3 = R"({"filter": {"valueId": "Priority", "numbers": "!3"}})";

} // namespace

class TestFilterRuleSet : public QObject
{
    Q_OBJECT

private slots:
    void emptySetMatchesEverything();
    void evaluation_data();
    void evaluation();
    void parseEmpty_data();
    void parseEmpty();
    void parseErrors_data();
    void parseErrors();
    void failingElementKeepsEarlierFilters();
    void equality();
    void writeAndReadBack();
    void unwritableFilter();
    void matchCaseReachesSharedFilters();
    void text();

private:
    // Builds a set from the text of a JSON array of filters. The text must be valid, since a parse
    // failure ends in an assertion.
    FilterRuleSet set(const QString& filtersJson, bool include = true);
    QSharedPointer<ValueFilter> filter(const char* elementJson);

    // Has to stay above m_wildcards, which is constructed with its address: members are built in
    // the order of their declaration and destroyed in reverse.
    FilterTestLog m_log;
    WildcardConfig m_wildcards{&m_log};
};

FilterRuleSet TestFilterRuleSet::set(const QString& filtersJson, bool include)
{
    FilterRuleSet result(m_wildcards, true, false);
    const QJsonObject object{{QStringLiteral("include"), include},
                             {QStringLiteral("filters"), filterTestJson(filtersJson)}};
    const bool parsed = result.parse(rootPath, object);
    // Prints the reason before the assertion, which would stop the test without telling what was
    // wrong with the JSON.
    if (!parsed)
        qWarning() << result.getErrorText();
    Q_ASSERT(parsed);
    return result;
}

QSharedPointer<ValueFilter> TestFilterRuleSet::filter(const char* elementJson)
{
    // The factory lives only for this call; the filter it makes is kept alive by the returned
    // shared pointer.
    ValueFilterFactory factory(m_wildcards, false);
    return factory.parse(rootPath, filterTestJson(QString::fromUtf8(elementJson)));
}

void TestFilterRuleSet::emptySetMatchesEverything()
{
    const auto alarm = filterTestAlarm(&m_log, Constants::Online, {{"Priority", 1}});
    // Without filters nothing restricts the alarm, and this holds for an exclude set just as for
    // an include set.
    for (bool include : {true, false}) {
        FilterRuleSet empty(m_wildcards, include, false);
        QVERIFY(empty.isEmpty());
        QVERIFY(empty.alarmMatches(alarm));
    }
}

void TestFilterRuleSet::evaluation_data()
{
    QTest::addColumn<QString>("filters");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantMap>("values");
    // Values the alarm had before the current ones, by value name. A name left out here means that
    // the alarm keeps no previous value for it.
    QTest::addColumn<QVariantMap>("previous");
    QTest::addColumn<bool>("matches");

    const QString twoFilters = QStringLiteral("[%1, %2]").arg(priorityAbove5, textPump);
    const QString excludeOnly = QStringLiteral("[%1]").arg(priorityNot3);
    const int online = Constants::Online;
    const int oracle = Constants::ArchiveOracle;
    const int valarch = Constants::ArchiveValarch;
    // Against the two filters, pump7 passes both, pump3 fails on the priority alone, and valve3
    // fails both.
    const QVariantMap pump7{{"Priority", 7}, {"Text", "Pump running"}};
    const QVariantMap pump3{{"Priority", 3}, {"Text", "Pump running"}};
    const QVariantMap valve3{{"Priority", 3}, {"Text", "Valve open"}};

    QTest::newRow("live, both pass") << twoFilters << online << pump7 << QVariantMap() << true;
    QTest::newRow("live, priority fails") << twoFilters << online << pump3 << QVariantMap() << false;
    // The previous priority 7 would pass ">5", but a live alarm is judged by its current values,
    // so 3 decides.
    QTest::newRow("live, previous not asked") << twoFilters << online << pump3 << QVariantMap{{"Priority", 7}}
                                              << false;
    // In an archive mode the previous value may stand in: 3 fails ">5", 7 passes, and the text
    // passes by its current value.
    QTest::newRow("archive, previous passes") << twoFilters << oracle << pump3 << QVariantMap{{"Priority", 7}}
                                              << true;
    // The previous priority rescues the first filter, but "Valve open" fails "Pump*" and has no
    // previous text. Every filter has to pass, so the alarm does not match.
    QTest::newRow("archive, previous passes, next fails") << twoFilters << valarch << valve3
                                                          << QVariantMap{{"Priority", 7}} << false;
    QTest::newRow("archive, previous fails too") << twoFilters << oracle << pump3 << QVariantMap{{"Priority", 4}}
                                                 << false;
    // Current and previous values may be mixed, as each filter chooses for itself: priority 7
    // passes as the current value, the text only as the previous one.
    QTest::newRow("archive, previous text passes") << twoFilters << oracle
                                                   << QVariantMap{{"Priority", 7}, {"Text", "Valve"}}
                                                   << QVariantMap{{"Text", "Pump was running"}} << true;

    // A filter of exclude rules alone must not let an archive alarm through
    // just because the alarm keeps no previous value.
    QTest::newRow("archive, exclude only, no previous") << excludeOnly << valarch << pump3 << QVariantMap() << false;
    // The current 3 is excluded, but a real previous value of 4 passes "!3", so the alarm matches.
    QTest::newRow("archive, exclude only, previous passes") << excludeOnly << oracle << pump3
                                                            << QVariantMap{{"Priority", 4}} << true;
    QTest::newRow("archive, exclude only, current passes") << excludeOnly << oracle << pump7 << QVariantMap() << true;
}

void TestFilterRuleSet::evaluation()
{
    QFETCH(QString, filters);
    QFETCH(int, mode);
    QFETCH(QVariantMap, values);
    QFETCH(QVariantMap, previous);
    QFETCH(bool, matches);

    const auto alarm = filterTestAlarm(&m_log, static_cast<Constants::SourceMode>(mode), values, previous);
    // The include flag does not turn the answer around: alarmMatches() tells whether the filters
    // accept the alarm, for both kinds of set alike.
    for (bool include : {true, false})
        QCOMPARE(set(filters, include).alarmMatches(alarm), matches);
}

void TestFilterRuleSet::parseEmpty_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("empty filters") << R"({"filters": []})";
    QTest::newRow("empty object") << "{}";
}

void TestFilterRuleSet::parseEmpty()
{
    QFETCH(QString, json);
    // Starts as an exclude set on purpose. Neither JSON text has an "include" key, so isInclude()
    // can be true afterwards only if parse() sets that default itself.
    FilterRuleSet parsed(m_wildcards, false, false);
    QVERIFY(parsed.parse(rootPath, filterTestJson(json)));
    QVERIFY(parsed.isEmpty());
    QVERIFY(parsed.isInclude());
}

void TestFilterRuleSet::parseErrors_data()
{
    QTest::addColumn<QString>("json");
    // The beginning of the expected message. Some messages go on with details of the parser below,
    // which are not compared.
    QTest::addColumn<QString>("error");
    // What isError() must return after the failure. It is true just for the filter that was read
    // but then failed validation; the other rows fail earlier and leave it false.
    QTest::addColumn<bool>("errorFlag");

    QTest::newRow("include not boolean") << R"({"include": "yes"})"
                                         << "The value of <root>.include is not a boolean." << false;
    QTest::newRow("filters not array") << R"({"filters": {}})" << "the value of <root>.filters is not array" << false;
    // A key that is not known makes the parse fail, so a misspelt "filters" does not quietly
    // become an empty set that matches everything.
    QTest::newRow("unknown key") << R"({"filter": []})"
                                 << "Unexpected key filter in <root>, no writer/parser for such value found" << false;
    QTest::newRow("factory rejects") << R"({"filters": [{"filter": {"valueId": "P", "numbers": "x"}}]})"
                                     << "error parsing filter #0 at <root>.filters: invalid rules for "
                                        "<root>.filters.filter.numbers [x]: "
                                     << false;
    // The element has the right form, so the factory accepts it, but "(" is an unclosed group and
    // validation refuses it. Filters and text rules are both counted from 0.
    QTest::newRow("validation rejects")
        << R"({"filters": [{"filter": {"valueId": "Text", "textRules": [{"text": "(", "method": "regex"}]}}]})"
        << "invalid filter # 0: error Regexp pattern invalid '(' for <root>.filters.filter.textRules.0" << true;
}

void TestFilterRuleSet::parseErrors()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    QFETCH(bool, errorFlag);

    FilterRuleSet parsed(m_wildcards, true, false);
    QVERIFY(!parsed.parse(rootPath, filterTestJson(json)));
    QVERIFY2(parsed.getErrorText().startsWith(error), qPrintable(parsed.getErrorText()));
    QCOMPARE(parsed.isError(), errorFlag);
}

void TestFilterRuleSet::failingElementKeepsEarlierFilters()
{
    FilterRuleSet parsed(m_wildcards, true, false);
    // The element at index 2 lacks the "filter" key. One more valid element follows it, to show
    // that reading stops at the failure.
    const QString json = QStringLiteral(R"({"filters": [%1, %2, {"nofilter": {}}, %1]})").arg(priorityAbove5, textPump);
    QVERIFY(!parsed.parse(rootPath, filterTestJson(json)));
    QVERIFY2(parsed.getErrorText().startsWith(QStringLiteral("error parsing filter #2 at <root>.filters: ")),
             qPrintable(parsed.getErrorText()));
    // The two filters read before the failure stay in the set. Callers have to go by the result of
    // parse(), as a filled set is no sign of success.
    QCOMPARE(parsed.getFilters().size(), 2);
}

void TestFilterRuleSet::equality()
{
    const QString a = QString::fromUtf8(priorityAbove5);
    const QString b = QString::fromUtf8(textPump);
    // Sets are compared by content: neither the order of the filters nor how often one is repeated
    // matters.
    QVERIFY(set(QStringLiteral("[%1, %2]").arg(a, b)) == set(QStringLiteral("[%2, %1]").arg(a, b)));
    QVERIFY(set(QStringLiteral("[%1, %1]").arg(a)) == set(QStringLiteral("[%1]").arg(a)));
    QVERIFY(set(QStringLiteral("[%1]").arg(a)) == set(QStringLiteral("[%1, %1]").arg(a)));
    // The second set holds a filter that the first one lacks. Looking for partners from the first
    // set alone would miss it, so both directions count.
    QVERIFY(!(set(QStringLiteral("[%1]").arg(a)) == set(QStringLiteral("[%1, %2]").arg(a, b))));
    QVERIFY(!(set(QStringLiteral("[%1]").arg(a), true) == set(QStringLiteral("[%1]").arg(a), false)));

    const FilterRuleSet emptyInclude(m_wildcards, true, false);
    const FilterRuleSet emptyExclude(m_wildcards, false, true);
    // Empty sets that differ just in the third constructor argument are equal, while the include
    // flag tells even empty sets apart.
    QVERIFY(emptyInclude == FilterRuleSet(m_wildcards, true, true));
    QVERIFY(!(emptyInclude == emptyExclude));
    QVERIFY(!(emptyInclude == set(QStringLiteral("[%1]").arg(a))));
    QVERIFY(!(set(QStringLiteral("[%1]").arg(a)) == emptyInclude));

    // Null entries find no partner and need none.
    FilterRuleSet withNull(m_wildcards, true, false);
    withNull.addValueFilter(QSharedPointer<ValueFilter>());
    withNull.addValueFilter(filter(priorityAbove5));
    QVERIFY(withNull == set(QStringLiteral("[%1]").arg(a)));
}

void TestFilterRuleSet::writeAndReadBack()
{
    FilterRuleSet exclude = set(QStringLiteral("[%1]").arg(priorityAbove5), false);
    const QJsonValue written = exclude.toJson(rootPath);
    QVERIFY(written.isObject());
    const QJsonObject object = written.toObject();
    // QJsonObject returns its keys sorted, so this order does not depend on the order of writing.
    QCOMPARE(object.keys(), (QStringList{"filters", "include"}));
    QCOMPARE(object.value("include"), QJsonValue(false));
    QCOMPARE(object.value("filters").toArray().size(), 1);
    // The written filter names its source, "this", although the text it was read from had none.
    // The output is therefore not a copy of the input.
    QCOMPARE(object.value("filters").toArray().at(0),
             filterTestJson(R"({"filter": {"valueId": "Priority", "source": "this", "numbers": ">5"}})"));

    // Starts as an include set, so the false checked at the end must come from the JSON.
    FilterRuleSet readBack(m_wildcards, true, false);
    QVERIFY(readBack.parse(rootPath, written));
    QVERIFY(readBack == exclude);
    QVERIFY(!readBack.isInclude());
}

void TestFilterRuleSet::unwritableFilter()
{
    QSharedPointer<ValueFilter> broken = filter(priorityAbove5);
    // The cast fits because an element with "numbers" yields this filter type. The setter reports
    // the bad part "x" by returning false, yet the filter is left in a state that cannot be
    // written, which the test needs.
    QVERIFY(static_cast<ValueFilterNumbers*>(broken.data())->setFilterText(QStringLiteral(">5, x")) == false);
    FilterRuleSet withBroken(m_wildcards, true, false);
    withBroken.addValueFilter(broken);
    // One filter that cannot be written makes the whole result a null value instead of an object
    // with that filter left out. The reason is found in getErrorText().
    QCOMPARE(withBroken.toJson(rootPath), QJsonValue());
    QVERIFY2(withBroken.getErrorText().startsWith(
                 QStringLiteral("error writing filter for <root>.filters: invalid rules for <root>.filters")),
             qPrintable(withBroken.getErrorText()));
}

void TestFilterRuleSet::matchCaseReachesSharedFilters()
{
    FilterRuleSet original = set(QStringLiteral("[%1]").arg(textPump));
    // Copies the list of shared pointers, not the filters, so both sets now use the same filter
    // object.
    const FilterRuleSet copy = original;
    const auto alarm = filterTestAlarm(&m_log, Constants::Online, {{"Text", "pump running"}});
    // Case is still ignored, so "pump running" matches the pattern "Pump*".
    QVERIFY(copy.alarmMatches(alarm));

    original.setMatchCase(true);
    QVERIFY(original.isMatchCase());
    // The flag belongs to the set and stays false in the copy, although the shared filter has
    // changed.
    QVERIFY(!copy.isMatchCase());
    QVERIFY(original.getFilters().first()->isMatchCase());
    // The copy now gives another answer for the same alarm without having been touched. Sets that
    // must stay independent need filters of their own.
    QVERIFY(!copy.alarmMatches(alarm));
    QVERIFY(copy.alarmMatches(filterTestAlarm(&m_log, Constants::Online, {{"Text", "Pump running"}})));
}

void TestFilterRuleSet::text()
{
    QCOMPARE(FilterRuleSet(m_wildcards, false, false).toString(),
             QStringLiteral("===================== Rule set of type exclude:\n"));
    const FilterRuleSet two = set(QStringLiteral("[%1, %2]").arg(priorityAbove5, textPump));
    const QList<QSharedPointer<ValueFilter>>& filters = two.getFilters();
    // The set puts no separator between the text of one filter and the next "rule for". Both texts
    // go into one arg() call, so a percent sign with a digit in the first is not taken for a
    // placeholder.
    QCOMPARE(two.toString(), QStringLiteral("===================== Rule set of type include:\n"
                                            "rule for 'Priority': %1rule for 'Text': %2")
                                 .arg(filters.at(0)->toString(), filters.at(1)->toString()));
}

QTEST_GUILESS_MAIN(TestFilterRuleSet)
#include "tst_filterruleset.moc"
