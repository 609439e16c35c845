/*
 * Tests how a container of rule sets decides on an alarm, and how it is read from and written to
 * JSON. Most tests build their sets from JSON text through ruleSet() or container(), make an alarm
 * with filterTestAlarm() and compare the decision with the expected one. A function ending in
 * _data fills the table that the test of the same name fetches row by row, so column names and
 * types must agree between the two. The log and the wildcard configuration are shared by the
 * tests.
 */
#include "AlarmInstance.h"
#include "FilterRuleContainer.h"
#include "FilterTestAlarm.h"
#include "FilterTestJson.h"
#include "FilterTestLog.h"
#include "SourceAndFilter.h"
#include "ValueFilterNumbers.h"
#include "WildcardConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Path given to parse() and toJson() for the top value. Error texts name the place of a fault by
// such a path, as in unwritableSetFailsTheWrite().
const QStringList rootPath{QStringLiteral("<root>")};

// Sets for the include and exclude decision: A passes priorities above 5,
// B texts that begin with "Pump", C the system "Sys2".
const char* setA = R"({"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]})";
const char* setB = R"({"filters": [{"filter": {"valueId": "Text", "pattern": "Pump*"}}]})";
// Only this set has an include key; A and B leave it out and so act as include sets.
const char* setC = R"({"include": false, "filters": [{"filter": {"valueId": "Sys", "pattern": "Sys2"}}]})";

} // namespace

// Qt Test runs the private slots in the order of their declaration on one object, so m_keep grows
// from test to test.
class TestFilterRuleContainer : public QObject
{
    Q_OBJECT

private slots:
    void emptyContainers();
    void emptyExcludeSetRejectsAll();
    void decision_data();
    void decision();
    void decisionWithPendingProperties_data();
    void decisionWithPendingProperties();
    void createFromJson_data();
    void createFromJson();
    void createFromJsonErrors_data();
    void createFromJsonErrors();
    void emptySetsAreDropped();
    void parsingAgainRenewsTheNotes();
    void matchCaseReachesRules_data();
    void matchCaseReachesRules();
    void configuredWildcardsSurviveReload();
    void nonAsciiPattern();
    void roundTrip();
    void unwritableSetFailsTheWrite();
    void equality();

private:
    FilterRuleSet ruleSet(const char* json);
    QList<FilterRuleSet> ruleSets(const QStringList& jsons);
    FilterRuleContainer* container(const QString& json, QString* error = nullptr);

    // Must stay declared before m_wildcards, which is built with its address. Members are
    // destroyed in reverse order, so the log also outlives the kept selections.
    FilterTestLog m_log;
    WildcardConfig m_wildcards{&m_log};
    // Selections that keep the parsed containers alive for a test.
    QList<SourceAndFilter> m_keep;
};

FilterRuleSet TestFilterRuleContainer::ruleSet(const char* json)
{
    // The set starts as an include set; an "include": false in the JSON, as in setC, makes it an
    // exclude set.
    FilterRuleSet set(m_wildcards, true, false);
    // The call stands outside Q_ASSERT because the macro drops its expression in builds without
    // assertions, and the set would then stay unparsed.
    const bool parsed = set.parse(rootPath, filterTestJson(QString::fromUtf8(json)));
    Q_ASSERT(parsed);
    Q_UNUSED(parsed)
    return set;
}

QList<FilterRuleSet> TestFilterRuleContainer::ruleSets(const QStringList& jsons)
{
    QList<FilterRuleSet> sets;
    // The byte array from toUtf8() lives until the end of the statement, so the pointer taken from
    // it is valid while ruleSet() reads it.
    for (const QString& json : jsons)
        sets.append(ruleSet(json.toUtf8().constData()));
    return sets;
}

// Returns a plain pointer to a container that m_keep owns, so callers must not delete it. A failed
// parse gives a null pointer, which is why the tests check the result before using it. The error
// text is passed on when the caller asks for it.
FilterRuleContainer* TestFilterRuleContainer::container(const QString& json, QString* error)
{
    QString text;
    const SourceAndFilter result = FilterRuleContainer::createFromJson(m_wildcards, json, QStringLiteral("t"), text);
    if (error)
        *error = text;
    m_keep.append(result);
    return result.data();
}

void TestFilterRuleContainer::emptyContainers()
{
    const auto alarm = filterTestAlarm(&m_log, Constants::Online, {{"Priority", 1}});
    const FilterRuleContainer none(m_wildcards, {}, false);
    QVERIFY(none.isEmpty());
    QVERIFY(none.alarmMatches(alarm));
    QCOMPARE(none.getFilterCount(), 0);

    const FilterRuleSet emptyInclude(m_wildcards, true, false);
    const FilterRuleContainer onlyEmptyIncludes(m_wildcards, {emptyInclude, emptyInclude}, false);
    QVERIFY(onlyEmptyIncludes.isEmpty());
    QVERIFY(onlyEmptyIncludes.alarmMatches(alarm));
    // The flag is set although both include sets are empty and isEmpty() is true, so this flag
    // alone does not tell that the container filters anything.
    QVERIFY(onlyEmptyIncludes.m_hasIncludeSets);
    QVERIFY(!onlyEmptyIncludes.m_hasExcludeSets);
}

void TestFilterRuleContainer::emptyExcludeSetRejectsAll()
{
    // The opposite of an empty include set: an exclude set without filters makes the container
    // count as not empty and turns the alarm away.
    const FilterRuleContainer exclude(m_wildcards, {FilterRuleSet(m_wildcards, false, false)}, false);
    QVERIFY(!exclude.isEmpty());
    QVERIFY(exclude.m_hasExcludeSets);
    QVERIFY(!exclude.alarmMatches(filterTestAlarm(&m_log, Constants::Online, {{"Priority", 1}})));
}

void TestFilterRuleContainer::decision_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("passes");

    // An alarm passes if it matches at least one include set, or there is none, and matches no
    // exclude set. In the first row priority 1 fails A, "Pump" matches B because '*' also stands
    // for no characters, and Sys1 misses C, so it passes. In the second row 9 matches A, but Sys2
    // matches C, and the exclusion wins.
    const QStringList abc{setA, setB, setC};
    QTest::newRow("matches B only") << abc << QVariantMap{{"Priority", 1}, {"Text", "Pump"}, {"Sys", "Sys1"}} << true;
    QTest::newRow("matches A and C") << abc << QVariantMap{{"Priority", 9}, {"Text", "x"}, {"Sys", "Sys2"}} << false;
    QTest::newRow("matches none") << abc << QVariantMap{{"Priority", 1}, {"Text", "x"}, {"Sys", "Sys1"}} << false;
    QTest::newRow("matches A and B") << abc << QVariantMap{{"Priority", 9}, {"Text", "Pump"}, {"Sys", "Sys1"}} << true;
    QTest::newRow("only exclude, no match") << QStringList{setC} << QVariantMap{{"Sys", "Sys1"}} << true;
    QTest::newRow("only exclude, match") << QStringList{setC} << QVariantMap{{"Sys", "Sys2"}} << false;
    QTest::newRow("only include, match") << QStringList{setA} << QVariantMap{{"Priority", 6}} << true;
}

void TestFilterRuleContainer::decision()
{
    QFETCH(QStringList, sets);
    QFETCH(QVariantMap, values);
    QFETCH(bool, passes);

    const FilterRuleContainer filter(m_wildcards, ruleSets(sets), false);
    QCOMPARE(filter.alarmMatches(filterTestAlarm(&m_log, Constants::Online, values)), passes);
    // A, B and C hold one filter each, so the number of sets is also the number of filters. A row
    // with a larger set would need its own expected count.
    QCOMPARE(filter.getFilterCount(), sets.size());
}

void TestFilterRuleContainer::decisionWithPendingProperties_data()
{
    QTest::addColumn<QStringList>("sets");
    // The properties whose values are still to come.
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<int>("match");

    // The result is MayMatch only while a pending value can still change the outcome. In the first
    // row B and C do not match, so the alarm depends on A and its missing priority. In the second,
    // B already matches and C does not, so the priority no longer matters.
    const QStringList abc{setA, setB, setC};
    QTest::newRow("an open include set") << abc << QStringList{"Priority"}
                                         << QVariantMap{{"Text", "x"}, {"Sys", "Sys1"}} << int(FilterRuleSet::MayMatch);
    QTest::newRow("a decided include set matches")
        << abc << QStringList{"Priority"} << QVariantMap{{"Text", "Pump"}, {"Sys", "Sys1"}}
        << int(FilterRuleSet::Matches);
    // Sys2 matches the exclude set, so no priority that arrives later can let the alarm through.
    QTest::newRow("a decided exclude set rejects")
        << abc << QStringList{"Priority"} << QVariantMap{{"Text", "x"}, {"Sys", "Sys2"}} << int(FilterRuleSet::NoMatch);
    // Priority 9 already satisfies A; just the exclude set is open, and Sys2 would still reject
    // the alarm.
    QTest::newRow("an open exclude set") << abc << QStringList{"Sys"} << QVariantMap{{"Priority", 9}, {"Text", "x"}}
                                         << int(FilterRuleSet::MayMatch);
    // Text is pending, but A does not look at it. The priority is known to be 1, which is not
    // above 5, so the answer is final.
    QTest::newRow("a filter on a property it has fails")
        << QStringList{setA} << QStringList{"Text"} << QVariantMap{{"Priority", 1}} << int(FilterRuleSet::NoMatch);
    QTest::newRow("only exclude, open") << QStringList{setC} << QStringList{"Sys"} << QVariantMap()
                                        << int(FilterRuleSet::MayMatch);
    QTest::newRow("nothing pending") << QStringList{setC} << QStringList() << QVariantMap{{"Sys", "Sys1"}}
                                     << int(FilterRuleSet::Matches);
}

void TestFilterRuleContainer::decisionWithPendingProperties()
{
    QFETCH(QStringList, sets);
    QFETCH(QStringList, pending);
    QFETCH(QVariantMap, values);
    QFETCH(int, match);

    const FilterRuleContainer filter(m_wildcards, ruleSets(sets), false);
    const auto alarm = filterTestAlarm(&m_log, Constants::ArchiveOracle, values);
    // The alarm holds just the values at hand. This callback names those still to come, so that a
    // missing value is not taken as final.
    const auto isPending = [&pending](const QString& valueId) { return pending.contains(valueId); };
    QCOMPARE(int(filter.matchWithPending(alarm, isPending)), match);
    // With the values at hand the decision is the filter's.
    if (pending.isEmpty())
        QCOMPARE(filter.alarmMatches(alarm), match == FilterRuleSet::Matches);
}

void TestFilterRuleContainer::createFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("setCount");
    QTest::addColumn<bool>("matchCase");

    QTest::newRow("no sets, match case") << R"({"Version": 1, "filterRulesSets": [], "matchCase": true})" << 0 << true;
    // An array is valid JSON and gives a filter without sets, not an error.
    QTest::newRow("array document") << "[1, 2]" << 0 << false;
    QTest::newRow("empty object") << "{}" << 0 << false;
    // The version may be another number, but it must be a number: "1" as a string is an error in
    // createFromJsonErrors_data().
    QTest::newRow("version of another writer") << R"({"Version": 7})" << 0 << false;
    QTest::newRow("two sets") << QStringLiteral(R"({"filterRulesSets": [%1, %2]})").arg(setA, setC) << 2 << false;
}

void TestFilterRuleContainer::createFromJson()
{
    QFETCH(QString, json);
    QFETCH(int, setCount);
    QFETCH(bool, matchCase);

    // The preset text shows that a successful call leaves the error argument alone. With an empty
    // start, an untouched text could not be told from a cleared one.
    QString error = QStringLiteral("untouched");
    const SourceAndFilter result = FilterRuleContainer::createFromJson(m_wildcards, json, QStringLiteral("F1"), error);
    QVERIFY(!result.isNull());
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(result.name, QStringLiteral("F1"));
    QCOMPARE(result->m_ruleSets.size(), setCount);
    QCOMPARE(result->m_matchCase, matchCase);
    QCOMPARE(result.sourceMode, Constants::Online);
    // No log producer is passed to createFromJson(); the selection reaches this buffer through
    // m_wildcards, which was built with m_log.
    QCOMPARE(result.getLogBuffer(), m_log.getLogBuffer());
}

void TestFilterRuleContainer::createFromJsonErrors_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("match case not boolean")
        << R"({"matchCase": 1})" << "Error parsing filter JSON string: The value of <root>.matchCase is not a boolean.";
    // Unknown keys are refused, not skipped. The key "filters" is valid inside a set but not at
    // the top level.
    QTest::newRow("unknown key") << R"({"Version": 1, "filters": []})"
                                 << "Error parsing filter JSON string: Unexpected key filters in <root>, no "
                                    "writer/parser for such value found";
    // Indexes in the path count from 0, so 1 is the second set. The valid first set does not save
    // the result: one faulty set fails the whole text.
    QTest::newRow("second set fails")
        << QStringLiteral(R"({"filterRulesSets": [%1, {"include": 0}]})").arg(setA)
        << "Error parsing filter JSON string: The value of <root>.filterRulesSets.1.include is not a boolean.";
    QTest::newRow("sets not array") << R"({"filterRulesSets": {}})"
                                    << "Error parsing filter JSON string: the value of <root>.filterRulesSets is not array";
    QTest::newRow("version not number")
        << R"({"Version": "1"})" << "Error parsing filter JSON string: The value of <root>.Version is not number";
    // The unclosed group makes the regular expression invalid. The message gives the filter's
    // index as "# 0", while the path has no index after "filters".
    QTest::newRow("filter of a set fails")
        << R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "T", "textRules": [{"text": "(",
           "method": "regex"}]}}]}]})"
        << "Error parsing filter JSON string: invalid filter # 0: error Regexp pattern invalid '(' for "
           "<root>.filterRulesSets.0.filters.filter.textRules.0";
    // The empty error text tells the test to expect the message of Qt's JSON parser.
    QTest::newRow("invalid JSON") << R"({"filterRulesSets": [}")" << "";
}

void TestFilterRuleContainer::createFromJsonErrors()
{
    QFETCH(QString, json);
    QFETCH(QString, error);

    QString text;
    const SourceAndFilter result = FilterRuleContainer::createFromJson(m_wildcards, json, QStringLiteral("F"), text);
    QVERIFY(result.isNull());
    // A failed parse leaves a null selection, and these two calls are made on the selection
    // itself, so they must work without a container behind it.
    QVERIFY(result.isEmpty());
    QCOMPARE(result.getFilterCount(), 0);
    if (error.isEmpty()) {
        // Invalid JSON text: Qt's own parse error.
        QJsonParseError parseError;
        // Parsing the same text again fetches the message of the Qt in use, so the test does not
        // depend on its wording.
        QJsonDocument::fromJson(json.toUtf8(), &parseError);
        QCOMPARE(text, parseError.errorString());
    } else {
        QCOMPARE(text, error);
    }
}

void TestFilterRuleContainer::emptySetsAreDropped()
{
    // Of the four sets only setC has a filter, so one remains. Kept, the empty {"include": false}
    // set would turn alarms away, as emptyExcludeSetRejectsAll() shows, and {} would set the
    // include flag.
    QString error;
    FilterRuleContainer* parsed = container(
        QStringLiteral(R"({"filterRulesSets": [{}, {"include": false}, %1, {"filters": []}]})").arg(setC), &error);
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(parsed->m_ruleSets.size(), 1);
    QVERIFY(!parsed->m_ruleSets.first().isInclude());
    QVERIFY(parsed->m_hasExcludeSets);
    QVERIFY(!parsed->m_hasIncludeSets);
}

void TestFilterRuleContainer::parsingAgainRenewsTheNotes()
{
    // A container built with an include set and then read from JSON that holds
    // only an exclude set decides by the sets it now holds.
    FilterRuleContainer filter(m_wildcards, QList<FilterRuleSet>{ruleSet(setA)}, false);
    QVERIFY(filter.parse(rootPath, filterTestJson(QStringLiteral(R"({"filterRulesSets": [%1]})").arg(setC))));
    // One set, not two: the parsed set replaces setA instead of joining it. The Sys1 alarm below
    // then passes although it has no priority that setA could accept.
    QCOMPARE(filter.m_ruleSets.size(), 1);
    QVERIFY(!filter.m_hasIncludeSets);
    QVERIFY(filter.m_hasExcludeSets);
    QVERIFY(filter.alarmMatches(filterTestAlarm(&m_log, Constants::Online, QVariantMap{{"Sys", "Sys1"}})));
    QVERIFY(!filter.alarmMatches(filterTestAlarm(&m_log, Constants::Online, QVariantMap{{"Sys", "Sys2"}})));
}

void TestFilterRuleContainer::matchCaseReachesRules_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("matchCase");
    QTest::addColumn<bool>("lowerPasses");

    const QString textRules = R"({"valueId": "Text", "textRules": [{"text": "Pump*", "method": "wildcard"}]})";
    const QString pattern = R"({"valueId": "Text", "pattern": "Pump*"})";
    // Two ways to write the same rule, each with the key set to true, set to false and left out,
    // give six rows. Leaving the key out means that case is ignored.
    for (const QString& filter : {textRules, pattern}) {
        const QString kind = filter == textRules ? QStringLiteral("text rules") : QStringLiteral("pattern");
        // The fragment brings its own leading comma because it is inserted right after the array
        // of sets; an empty fragment leaves valid JSON without the key.
        QTest::newRow(qPrintable(kind + ", match case")) << filter << ", \"matchCase\": true" << false;
        QTest::newRow(qPrintable(kind + ", ignore case")) << filter << ", \"matchCase\": false" << true;
        QTest::newRow(qPrintable(kind + ", no key")) << filter << "" << true;
    }
}

void TestFilterRuleContainer::matchCaseReachesRules()
{
    QFETCH(QString, filter);
    QFETCH(QString, matchCase);
    QFETCH(bool, lowerPasses);

    FilterRuleContainer* parsed =
        container(QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": %1}]}]%2})").arg(filter, matchCase));
    QVERIFY(parsed);
    QVERIFY(parsed->alarmMatches(filterTestAlarm(&m_log, Constants::Online, {{"Text", "Pump12"}})));
    // "pump12" differs from the pattern only in the case of its first letter, so it passes exactly
    // when case is ignored. The filter inside the set must then report isMatchCase() as false,
    // although the key stands on the container.
    QCOMPARE(parsed->alarmMatches(filterTestAlarm(&m_log, Constants::Online, {{"Text", "pump12"}})), lowerPasses);
    QCOMPARE(parsed->m_ruleSets.first().getFilters().first()->isMatchCase(), !lowerPasses);
}

void TestFilterRuleContainer::configuredWildcardsSurviveReload()
{
    WildcardConfig percent(&m_log);
    // From here '%' takes the role that '*' has in m_wildcards, for this configuration only.
    QVERIFY(percent.parse(QStringList(), filterTestJson(R"({"matchZeroOrMoreChars": "%"})")));

    QString error;
    // The "%1" here is part of the pattern, a wildcard followed by the digit 1. It is no place
    // marker, so arg() must not be called on this text.
    const QString json = R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "P%1"}}]}]})";
    SourceAndFilter first = FilterRuleContainer::createFromJson(percent, json, QStringLiteral("F"), error);
    QVERIFY2(!first.isNull(), qPrintable(error));
    // '%' is the any-run character here, so the pattern is "P*1".
    const auto pump = filterTestAlarm(&m_log, Constants::Online, {{"Text", "Pump1"}});
    const auto other = filterTestAlarm(&m_log, Constants::Online, {{"Text", "Pump2"}});
    QVERIFY(first.alarmMatches(pump));
    QVERIFY(!first.alarmMatches(other));
    QVERIFY(first->m_ruleSets.first().getWildcardConfig() == percent);

    // Goes through JSON text and back with the same configuration. Both alarms are checked again:
    // if '%' became a plain character Pump1 would fail, and if the pattern grew too wide Pump2
    // would pass.
    const QString saved = QString::fromUtf8(QJsonDocument(first->toJson(rootPath).toObject()).toJson());
    const SourceAndFilter second = FilterRuleContainer::createFromJson(percent, saved, QStringLiteral("F"), error);
    QVERIFY2(!second.isNull(), qPrintable(error));
    QVERIFY(second.alarmMatches(pump));
    QVERIFY(!second.alarmMatches(other));
}

void TestFilterRuleContainer::nonAsciiPattern()
{
    // The literal holds an umlaut, so the compiler must read this source as UTF-8 for the pattern
    // to be right.
    const QString json = QStringLiteral(
        R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "*Pumpenstörung*"}}]}]})");
    FilterRuleContainer* parsed = container(json);
    QVERIFY(parsed);
    QVERIFY(parsed->alarmMatches(
        filterTestAlarm(&m_log, Constants::Online, {{"Text", QStringLiteral("Große Pumpenstörung Süd")}})));
    // A plain o must not match the ö of the pattern: accents are not folded.
    QVERIFY(!parsed->alarmMatches(filterTestAlarm(&m_log, Constants::Online, {{"Text", "Pumpenstorung"}})));
}

void TestFilterRuleContainer::roundTrip()
{
    FilterRuleContainer* parsed =
        container(QStringLiteral(R"({"filterRulesSets": [%1, %2, %3], "matchCase": true})").arg(setA, setB, setC));
    QVERIFY(parsed);
    const QJsonValue written = parsed->toJson(rootPath);
    const QJsonObject object = written.toObject();
    // QJsonObject returns its keys sorted, capitals before small letters, whatever the order of
    // writing. Version is written although the text that was read has none.
    QCOMPARE(object.keys(), (QStringList{"Version", "filterRulesSets", "matchCase"}));
    QCOMPARE(object.value("Version"), QJsonValue(1));
    QCOMPARE(object.value("matchCase"), QJsonValue(true));
    QCOMPARE(object.value("filterRulesSets").toArray().size(), 3);
    // Index 2 is setC, so the sets are written in the order in which they were read.
    QCOMPARE(object.value("filterRulesSets").toArray().at(2).toObject().value("include"), QJsonValue(false));

    FilterRuleContainer* readBack = container(QString::fromUtf8(QJsonDocument(object).toJson()));
    QVERIFY(readBack);
    // Checked both ways because isFilterEqual() can answer differently when the sides are swapped,
    // as equality() shows.
    QVERIFY(readBack->isFilterEqual(*parsed));
    QVERIFY(parsed->isFilterEqual(*readBack));
    // Stricter than the two checks above: isFilterEqual() accepts sets in another order, while
    // JSON arrays are equal only in the same order.
    QCOMPARE(readBack->toJson(rootPath), written);
}

void TestFilterRuleContainer::unwritableSetFailsTheWrite()
{
    FilterRuleSet set = ruleSet(setA);
    // The "numbers" key of setA makes this the filter type. The pointer leads to the filter that
    // set holds, so the change below also reaches the container built from set.
    ValueFilterNumbers* numbers = dynamic_cast<ValueFilterNumbers*>(set.getFilters().first().data());
    QVERIFY(numbers);
    // The text is refused but stays in the filter, as the "[abc]" in the expected error shows.
    // That is what toJson() later cannot write.
    QVERIFY(!numbers->setFilterText(QStringLiteral("abc")));
    // The set from setB could be written by itself; it stands first to show that one broken set
    // fails the whole write.
    FilterRuleContainer filter(m_wildcards, {ruleSet(setB), set}, true);

    // Leaving the broken set out would save a filter that lets other alarms through.
    QCOMPARE(filter.toJson(rootPath), QJsonValue());
    // Only the start is compared; the details after the last colon are left open. Unlike the paths
    // of parse errors, this one carries no set index.
    QVERIFY2(filter.getErrorText().startsWith(
                 QStringLiteral("error writing filter for <root>.filterRulesSets.filters: invalid rules for "
                                "<root>.filterRulesSets.filters [abc]: ")),
             qPrintable(filter.getErrorText()));

    FilterRuleContainer good(m_wildcards, {ruleSet(setB)}, false);
    QVERIFY(good.toJson(rootPath).isObject());
}

void TestFilterRuleContainer::equality()
{
    const FilterRuleSet emptyInclude(m_wildcards, true, false);
    const FilterRuleContainer none(m_wildcards, {}, false);
    const FilterRuleContainer onlyEmpty(m_wildcards, {emptyInclude}, false);
    // Not symmetric: the container without sets equals one with an empty include set, but not the
    // other way round. The side on which the call is made matters.
    QVERIFY(none.isFilterEqual(onlyEmpty));
    QVERIFY(!onlyEmpty.isFilterEqual(none));

    const FilterRuleContainer ab(m_wildcards, {ruleSet(setA), ruleSet(setB)}, false);
    const FilterRuleContainer ba(m_wildcards, {ruleSet(setB), ruleSet(setA)}, false);
    const FilterRuleContainer baCase(m_wildcards, {ruleSet(setB), ruleSet(setA)}, true);
    const FilterRuleContainer a(m_wildcards, {ruleSet(setA)}, false);
    // The order of the sets does not count, but the match case setting does, and so does a set
    // found on one side only.
    QVERIFY(ab.isFilterEqual(ba));
    QVERIFY(!ab.isFilterEqual(baCase));
    QVERIFY(!ab.isFilterEqual(a));
    QVERIFY(!a.isFilterEqual(ab));
    QVERIFY(!none.isFilterEqual(a));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFilterRuleContainer)
#include "tst_filterrulecontainer.moc"
