/*
 * Exercises how one user's settings are read from JSON, written back, validated, reset and loaded
 * from simulated datapoints. Each function with a _data partner runs once per row of that
 * partner's table and fetches its columns by name. Before every run init() rebuilds the simulated
 * system and empties the shared log, and cleanup() takes the simulation down again, so runs do not
 * depend on each other. Most checks compare exact error texts or whole JSON values, so a reworded
 * message or a changed default has to be changed here too.
 */
#include "ConfigTestHelpers.h"
#include "ConfigTestLog.h"
#include "Sim.h"
#include "SynchDpAccess.h"
#include "UserSettings.h"
#include "ValueFilterFixed.h"
#include "ValueFilterSingleValue.h"

#include <QJsonDocument>
#include <QtTest>

namespace {
// Settings that differ from the defaults in every key.
const QString fullSettings = QStringLiteral(R"({
    "Version": 1,
    "GroupingConfiguration": {"groupHeader": "Groups", "columnWidth": 80, "groupingRules": []},
    "allowSwitchPairMode": false, "overrideDefaultAutoConnectRules": true, "showConnectMap": true,
    "showExportCsv": false, "showSourceModeSelector": false, "singleRowPerPair": true,
    "useSpoilerForFilter": true, "useSpoilerForFilterView": true, "useSpoilerForStatusBar": true,
    "useSystemConnectDialog": true,
    "autoConnectIncludes": ["Sys*", "Plant?"], "autoConnectExcludes": ["Test*"],
    "backgroundColor": "#102030", "tableFont": "Sans,10,-1,5,50,0,0,0,0,0",
    "defaultFilter": {"Version": 1, "matchCase": false, "filterRulesSets": []},
    "filterSetDps": ["FilterSet1", "FilterSet2"],
    "pauseModeConfiguration": {"color": "yellow", "duration": 30},
    "popupLogSeverity": "none",
    "showFilterView": "bottom",
    "showFilterWidget": "Collapsed", "showFooterWidget": false,
    "sortingOrder": [{"columnTitle": "Time", "sortAscending": false}],
    "visibleColumns": [{"columnTitle": "Time", "width": 120, "visible": "always"},
                       {"columnTitle": "Text \u20ac", "width": 200, "visible": "online"}]
})");

// toObject() gives an empty object for any other kind of value, so a failed write shows up as a
// wrong key count, 0 instead of 25.
QJsonObject objectOf(const QJsonValue& value)
{
    return value.toObject();
}
}

// Reading, writing and validating one user's settings.
class UserSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() by name around every test function, and around each row
    // of a data-driven one.
    void init();
    void cleanup();
    void newSettingsWritten();
    void writtenSettingsReadBack_data();
    void writtenSettingsReadBack();
    void readerErrors_data();
    void readerErrors();
    void defaultFilterSavedAgain_data();
    void defaultFilterSavedAgain();
    void unwritableDefaultFilterNamesThePlace();
    void areaVisibility_data();
    void areaVisibility();
    void pauseMode();
    void resetKeepsSwitches();
    void fillFromDp_data();
    void fillFromDp();
    void fillFromDpFailures();
    void fillFromDpReplacesLists();

private:
    // Shared by all tests; init() empties it, so a message found in it comes from the current run.
    ConfigTestLog m_log;
};

// Datapoints name their type, so the types are registered before User1 and User2 are added.
void UserSettingsTest::init()
{
    sim::reset();
    sim::addSystem(1, QStringLiteral("Sys"), true);
    sim::addType(QStringLiteral("Settings"), {{QStringLiteral("SettingJSON"), TEXT_VAR},
                                              {QStringLiteral("DefaultFilter"), INTEGER_VAR}});
    // Same element names as the first type, but the action is a text. That lets the "action text"
    // row store something that is not a number.
    sim::addType(QStringLiteral("TextSettings"), {{QStringLiteral("SettingJSON"), TEXT_VAR},
                                                  {QStringLiteral("DefaultFilter"), TEXT_VAR}});
    sim::addDp(QStringLiteral("User1"), QStringLiteral("Settings"));
    sim::addDp(QStringLiteral("User2"), QStringLiteral("TextSettings"));
    // Lower than the 10000 that cleanup() sets, so that a callback that does not come ends the
    // wait sooner.
    SynchDpAccess::setCallbackTimeout(2000);
    // fillFromDp() expects an empty list of critical messages, which leftovers of an earlier test
    // would break.
    m_log.clear();
}

void UserSettingsTest::cleanup()
{
    sim::reset();
    // The timeout is set through a static call and would outlast the test if it were not set again
    // here.
    SynchDpAccess::setCallbackTimeout(10000);
}

// Pins down the JSON of an untouched settings object, then reads that JSON into a second object
// and writes it again. Changing a default or adding a key means changing this test.
void UserSettingsTest::newSettingsWritten()
{
    UserSettings settings(&m_log);
    QVERIFY(settings.isValid());
    const QJsonObject json = objectOf(settings.toJson(QStringList()));
    // The checks below name 1 + 3 + 7 + 4 + 5 + 5 = 25 keys. An additional key in the output is
    // named by none of them and is caught only by this count.
    QCOMPARE(json.size(), 25);
    QCOMPARE(json.value(QStringLiteral("Version")).toInt(), 1);
    for (const char* key : {"showSourceModeSelector", "allowSwitchPairMode", "showExportCsv"})
        QCOMPARE(json.value(QLatin1String(key)), QJsonValue(true));
    // Compared as JSON values because toBool() would also give false for a missing key; a missing
    // key is undefined and does not equal false.
    for (const char* key : {"overrideDefaultAutoConnectRules", "showConnectMap", "singleRowPerPair",
                            "useSpoilerForFilter", "useSpoilerForFilterView", "useSpoilerForStatusBar",
                            "useSystemConnectDialog"})
        QCOMPARE(json.value(QLatin1String(key)), QJsonValue(false));
    QCOMPARE(json.value(QStringLiteral("showFilterWidget")).toString(), QStringLiteral("Expanded"));
    QCOMPARE(json.value(QStringLiteral("showFooterWidget")).toString(), QStringLiteral("Expanded"));
    QCOMPARE(json.value(QStringLiteral("showFilterView")).toString(), QStringLiteral("none"));
    QCOMPARE(json.value(QStringLiteral("popupLogSeverity")).toString(), QStringLiteral("critical"));
    for (const char* key : {"autoConnectIncludes", "autoConnectExcludes", "filterSetDps", "sortingOrder", "visibleColumns"})
        QCOMPARE(json.value(QLatin1String(key)), QJsonValue(QJsonArray()));
    // The fallback "x" is returned when the key is missing or not a string, so only an empty
    // string that was really written passes.
    QCOMPARE(json.value(QStringLiteral("backgroundColor")).toString(QStringLiteral("x")), QString());
    QCOMPARE(json.value(QStringLiteral("tableFont")).toString(QStringLiteral("x")), QString());
    QCOMPARE(json.value(QStringLiteral("defaultFilter")), QJsonValue(QJsonObject()));
    QVERIFY(json.value(QStringLiteral("GroupingConfiguration")).isObject());
    const QJsonObject pause = json.value(QStringLiteral("pauseModeConfiguration")).toObject();
    QCOMPARE(pause.value(QStringLiteral("color")).toString(QStringLiteral("x")), QString());
    // The fallback -1 serves the same purpose: without it a missing duration would read as 0 and
    // pass.
    QCOMPARE(pause.value(QStringLiteral("duration")).toInt(-1), 0);

    // Read back, the empty pause mode stays off without failing the read.
    UserSettings readBack(&m_log);
    // parse() takes the JSON value directly, without a detour through text. The path given is the
    // one error texts start from.
    QVERIFY(readBack.parse(QStringList{QStringLiteral("<root>")}, json));
    QVERIFY(!readBack.m_pauseModeConfiguration.m_enabled);
    // The empty default filter object reads as an empty rule container, written in full.
    QVERIFY(!readBack.m_defaultFilter.isNull());
    QJsonObject again = objectOf(readBack.toJson(QStringList()));
    // take() removes the key while checking it. The first output has an empty object there and the
    // second a full container, so the key has to leave both objects before they are compared.
    QVERIFY(again.take(QStringLiteral("defaultFilter")).toObject().contains(QStringLiteral("filterRulesSets")));
    QJsonObject original = json;
    original.remove(QStringLiteral("defaultFilter"));
    QCOMPARE(again, original);
}

// The layout travels as an int, which Qt Test can store without a metatype registration for the
// enum; the test casts it back.
void UserSettingsTest::writtenSettingsReadBack_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("full") << int(QJsonDocument::Indented);
    QTest::newRow("compact") << int(QJsonDocument::Compact);
}

// Goes from text to settings to JSON to text to settings, then compares the JSON of both objects.
// The member checks after the first read are needed too: a value lost by reader and writer alike
// would leave both JSON values equal.
void UserSettingsTest::writtenSettingsReadBack()
{
    QFETCH(int, format);
    UserSettings settings(&m_log);
    QVERIFY2(settings.parseJsonText(fullSettings), qPrintable(settings.getErrorText()));
    QVERIFY(settings.isValid());
    QCOMPARE(settings.m_filterWidgetVisibility, UserSettings::Collapsed);
    // The text has false here, not a name, and false reads as Hidden.
    QCOMPARE(settings.m_footerWidgetVisibility, UserSettings::Hidden);
    QCOMPARE(settings.m_filterViewLocation, UserSettings::Bottom);
    // The JSON name "none" stands for the enum value Disabled.
    QCOMPARE(settings.m_popupLogSeverity, MsgLoggerEnums::Disabled);
    QVERIFY(settings.m_pauseModeConfiguration.m_enabled);
    QVERIFY(!settings.m_defaultFilter.isNull());
    QCOMPARE(settings.m_visibleColumns.size(), 2);
    // In the raw string the escape stays six plain characters that the JSON parser has to decode;
    // in this ordinary literal it already is the euro sign.
    QCOMPARE(settings.m_visibleColumns.at(1)->m_title, QStringLiteral("Text \u20ac"));

    const QJsonValue written = settings.toJson(QStringList());
    // Without this check a failed write would turn into an empty object below and fail much later
    // with a misleading message.
    QVERIFY(written.isObject());
    // QJsonDocument writes UTF-8 bytes, so they must be decoded as UTF-8 or the euro sign in the
    // column title would be lost.
    const QString text =
        QString::fromUtf8(QJsonDocument(written.toObject()).toJson(QJsonDocument::JsonFormat(format)));

    UserSettings readBack(&m_log);
    QVERIFY2(readBack.parseJsonText(text), qPrintable(readBack.getErrorText()));
    QVERIFY(readBack.isValid());
    QCOMPARE(readBack.toJson(QStringList()), written);
    QCOMPARE(readBack.m_visibleColumns.at(1)->m_title, QStringLiteral("Text \u20ac"));
    QCOMPARE(readBack.m_autoConnectFilter, settings.m_autoConnectFilter);
}

// One faulty value per row with the whole expected message. Paths in the messages start at <root>,
// the name parseJsonText() gives the top level.
void UserSettingsTest::readerErrors_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("visibility lower case")
        << QStringLiteral("{\"showFilterWidget\": \"collapsed\"}")
        << QStringLiteral("unexpected value 'collapsed' for <root>.showFilterWidget, expected values are: Expanded, Collapsed, Hidden");
    // The visibility keys take names and booleans, as areaVisibility() shows, but a number is
    // refused.
    QTest::newRow("visibility number") << QStringLiteral("{\"showFooterWidget\": 1}")
                                       << QStringLiteral("the value of <root>.showFooterWidget is not string");
    QTest::newRow("filter view capital")
        << QStringLiteral("{\"showFilterView\": \"Left\"}")
        << QStringLiteral("unexpected value Left for <root>.showFilterView, expected one of: none, left, right, top, bottom");
    QTest::newRow("severity")
        << QStringLiteral("{\"popupLogSeverity\": \"error\"}")
        << QStringLiteral("unexpected value error for <root>.popupLogSeverity, expected one of: none, critical, warning, info, debug");
    QTest::newRow("boolean") << QStringLiteral("{\"showConnectMap\": \"yes\"}")
                             << QStringLiteral("The value of <root>.showConnectMap is not a boolean.");
    // Columns are counted from zero, so the third one is reported as # 2. The inner path carries
    // no index, which makes the outer part of the message the only hint to the column.
    QTest::newRow("third column") << QStringLiteral("{\"visibleColumns\": [{\"columnTitle\": \"a\"}, {\"columnTitle\": \"b\"},"
                                                    " {\"columnTitle\": \"c\", \"width\": -1}]}")
                                  << QStringLiteral("error parsing column # 2 at <root>.visibleColumns: negative width for "
                                                    "<root>.visibleColumns.width");
    QTest::newRow("sorting not array") << QStringLiteral("{\"sortingOrder\": {}}")
                                       << QStringLiteral("the value of <root>.sortingOrder is not array");
    // The number stands between two good entries, so the test can see that reading stops there and
    // "b" is not taken.
    QTest::newRow("filter set number") << QStringLiteral("{\"filterSetDps\": [\"a\", 2, \"b\"]}")
                                       << QStringLiteral("the value of <root>.filterSetDps is not string");
    // A key without a reader fails the whole read instead of being skipped, so settings that
    // contain a newly introduced key need a reader for it.
    QTest::newRow("unknown key") << QStringLiteral("{\"title\": \"x\"}")
                                 << QStringLiteral("Unexpected key title in <root>, no writer/parser for such value found");
    QTest::newRow("empty pattern") << QStringLiteral("{\"autoConnectIncludes\": [\"\"]}")
                                   << QStringLiteral("The value of item # 0 in <root>.autoConnectIncludes is empty string");
}

// Besides the message, two rows check what a failed read leaves behind. The object is then invalid
// but not necessarily empty, so callers must look at the result before using the lists.
void UserSettingsTest::readerErrors()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    UserSettings settings(&m_log);
    QVERIFY(!settings.parseJsonText(json));
    QVERIFY(!settings.isValid());
    QCOMPARE(settings.getErrorText(), error);
    // Columns "a" and "b" were complete before the third one failed, and they stay in the list.
    if (QTest::currentDataTag() == QLatin1String("third column"))
        QCOMPARE(settings.m_visibleColumns.size(), 2);
    // Only the entry before the number was stored.
    if (QTest::currentDataTag() == QLatin1String("filter set number"))
        QCOMPARE(settings.m_filterSetDps, QStringList{QStringLiteral("a")});
}

// Each row is a filter that lacks one part, such as the kind or a date. Reading accepts it, so
// writing has to cope with the missing part as well.
void UserSettingsTest::defaultFilterSavedAgain_data()
{
    QTest::addColumn<QString>("filters");
    // A complete inner filter, put in for %1, so that only the part named by the row is missing.
    const QString numbers = QStringLiteral(R"({"valueId": "Priority", "numbers": ">5"})");
    QTest::newRow("fixed without kind")
        << QStringLiteral(R"({"fixedFilter": {"include": false, "filter": %1}})").arg(numbers);
    QTest::newRow("fixed without filter") << QStringLiteral(R"({"fixedFilter": {"kind": "K"}})");
    QTest::newRow("date without date1")
        << QStringLiteral(R"({"filter": {"valueId": "AckTime", "date": {"method": "after"}}})");
    QTest::newRow("between without date2") << QStringLiteral(
        R"({"filter": {"valueId": "AckTime", "date": {"date1": "2024.03.01 00:00:00.000", "method": "between"}}})");
    // arg() replaces every %1, so both members get the same inner filter and differ in the kind
    // and the include flag.
    QTest::newRow("fixed multi member without kind")
        << QStringLiteral(R"({"fixedMultiFilter": [{"fixedFilter": {"kind": "K", "filter": %1}},
                                                   {"fixedFilter": {"include": false, "filter": %1}}]})")
               .arg(numbers);
}

void UserSettingsTest::defaultFilterSavedAgain()
{
    // Settings whose default filter reads also save, and read back equal.
    QFETCH(QString, filters);
    const QString text = QStringLiteral(R"({"defaultFilter": {"matchCase": true,
        "filterRulesSets": [{"include": false, "filters": [%1]}]}})").arg(filters);
    UserSettings settings(&m_log);
    QVERIFY2(settings.parseJsonText(text), qPrintable(settings.getErrorText()));
    // The text has one rule set with one filter. The multi filter also counts as one, although it
    // has two members.
    QCOMPARE(settings.m_defaultFilter->getFilterCount(), 1);

    const QJsonValue written = settings.toJson(QStringList{QStringLiteral("<root>")});
    QVERIFY2(written.isObject(), qPrintable(settings.getErrorText()));
    UserSettings readBack(&m_log);
    QVERIFY2(readBack.parseJsonText(QString::fromUtf8(QJsonDocument(written.toObject()).toJson())),
             qPrintable(readBack.getErrorText()));
    // Compared in both directions, so a comparison that looks only at the parts its own side has
    // cannot hide a difference.
    QVERIFY(readBack.m_defaultFilter->isFilterEqual(*settings.m_defaultFilter));
    QVERIFY(settings.m_defaultFilter->isFilterEqual(*readBack.m_defaultFilter));
    QCOMPARE(readBack.toJson(QStringList{QStringLiteral("<root>")}), written);
}

// The settings are read from good JSON first and broken afterwards in memory, so the failure can
// only arise while writing. The expected text shows how each level puts its own words and path in
// front of the message from the level below.
void UserSettingsTest::unwritableDefaultFilterNamesThePlace()
{
    UserSettings settings(&m_log);
    QVERIFY(settings.parseJsonText(QStringLiteral(R"({"defaultFilter": {"filterRulesSets": [{"filters": [
        {"fixedFilter": {"kind": "K", "filter": {"valueId": "Priority", "numbers": ">5"}}}]}]}})")));
    // An editor put in an inner filter that cannot write itself: a value never set.
    const QSharedPointer<ValueFilterFixed> fixed =
        settings.m_defaultFilter->m_ruleSets.first().getFilters().first().dynamicCast<ValueFilterFixed>();
    QVERIFY(fixed);
    fixed->setFilter(QSharedPointer<ValueFilter>(
        new ValueFilterSingleValue(WildcardConfig(&m_log), QStringLiteral("Priority"), Constants::This, false)));

    // A null JSON value is the sign of a failed write; the reason is in the error text.
    QVERIFY(settings.toJson(QStringList{QStringLiteral("<root>")}).isNull());
    // Put in for all three %1 below. Rule sets and filters are not numbered in the path, so it
    // names the kind of place but not which filter failed.
    const QString place = QStringLiteral("<root>.defaultFilter.filterRulesSets.filters");
    QCOMPARE(settings.getErrorText(),
             QStringLiteral("error writing filter for %1: error writing filter of fixed filter for %1.fixedFilter: "
                            "ValueFilterSingleValue: attempt to write invalid value to JSON for %1.fixedFilter")
                 .arg(place));
}

// The value column is raw JSON pasted behind the key, so the name brings its own quotes while true
// and false stay bare. A boolean can express only two of the three states; Collapsed needs the
// name.
void UserSettingsTest::areaVisibility_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("visibility");
    QTest::newRow("true") << QStringLiteral("true") << int(UserSettings::Expanded);
    QTest::newRow("false") << QStringLiteral("false") << int(UserSettings::Hidden);
    QTest::newRow("name") << QStringLiteral("\"Collapsed\"") << int(UserSettings::Collapsed);
}

void UserSettingsTest::areaVisibility()
{
    QFETCH(QString, value);
    QFETCH(int, visibility);
    UserSettings settings(&m_log);
    QVERIFY(settings.parseJsonText(QStringLiteral("{\"showFilterWidget\": %1}").arg(value)));
    // Cast to int to match the column type.
    QCOMPARE(int(settings.m_filterWidgetVisibility), visibility);
}

// The same text can pass or fail depending on what the object read before, so the last part needs
// a fresh object.
void UserSettingsTest::pauseMode()
{
    UserSettings settings(&m_log);
    // An empty object in the text is enough to switch pause mode on, with duration 0.
    QVERIFY(settings.parseJsonText(QStringLiteral("{\"pauseModeConfiguration\": {}}")));
    QVERIFY(settings.m_pauseModeConfiguration.m_enabled);
    QCOMPARE(settings.m_pauseModeConfiguration.m_duration, 0);

    // Once enabled, a pause mode that does not read fails the read.
    const QString emptyColour = QStringLiteral("{\"pauseModeConfiguration\": {\"color\": \"\", \"duration\": 5}}");
    // This object still has pause mode enabled from the first read. The failure comes without a
    // text, so the return value is what tells the caller.
    QVERIFY(!settings.parseJsonText(emptyColour));
    QCOMPARE(settings.getErrorText(), QString());
    UserSettings fresh(&m_log);
    // Here pause mode was never enabled, so the empty colour just leaves it off and the read
    // succeeds.
    QVERIFY(fresh.parseJsonText(emptyColour));
    QVERIFY(!fresh.m_pauseModeConfiguration.m_enabled);
}

// Starts from settings that differ from the defaults everywhere, so a value that was kept can be
// told from one that was set back.
void UserSettingsTest::resetKeepsSwitches()
{
    UserSettings settings(&m_log);
    QVERIFY(settings.parseJsonText(fullSettings));
    settings.reset();
    QVERIFY(!settings.isValid());
    QVERIFY(settings.m_visibleColumns.isEmpty() && settings.m_sortingOrder.isEmpty() && settings.m_filterSetDps.isEmpty());
    QVERIFY(settings.m_defaultFilter.isNull());
    // The text had "bottom" here and "Collapsed" for the filter widget; both return to their
    // defaults.
    QCOMPARE(settings.m_filterViewLocation, UserSettings::None);
    QCOMPARE(settings.m_filterWidgetVisibility, UserSettings::Expanded);
    // Switches, font, severity and pause mode stay.
    QVERIFY(settings.m_singleRowPerPair);
    QCOMPARE(settings.m_popupLogSeverity, MsgLoggerEnums::Disabled);
    QVERIFY(!settings.m_tableFont.isEmpty());
    QVERIFY(settings.m_pauseModeConfiguration.m_enabled);
}

// The result column is the return value of fillFromDp() and the valid column that of isValid().
// They are separate because they can differ, as in the "action 7" row.
void UserSettingsTest::fillFromDp_data()
{
    QTest::addColumn<QString>("dp");
    QTest::addColumn<QString>("json");
    // A variant, because the action element is an integer for User1 and a text for User2.
    QTest::addColumn<QVariant>("action");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("expectedAction");
    QTest::addColumn<QString>("error");
    QTest::newRow("apply") << QStringLiteral("User1") << QStringLiteral("{\"singleRowPerPair\": true}") << QVariant(2)
                           << true << true << int(UserSettings::Apply) << QString();
    // The call returns true, yet the settings are invalid and carry an error. A caller that looks
    // only at the return value would miss this.
    QTest::newRow("action 7") << QStringLiteral("User1") << QStringLiteral("{}") << QVariant(7) << true << false
                              << int(UserSettings::Keep) << QStringLiteral("unexpected value 7 for DefaultFilterAction");
    // A text that is no number counts as Keep and is not an error.
    QTest::newRow("action text") << QStringLiteral("User2") << QStringLiteral("{}") << QVariant(QStringLiteral("abc"))
                                 << true << true << int(UserSettings::Keep) << QString();
    // An empty text is not accepted as empty settings, unlike the empty object in the rows above.
    QTest::newRow("empty text") << QStringLiteral("User1") << QString() << QVariant(1) << false << false
                                << int(UserSettings::Keep)
                                << QStringLiteral("Parsing user settings from DP User1 failed: illegal value");
    // The parser's own message follows the name of the datapoint, so the text tells both where and
    // why.
    QTest::newRow("bad key") << QStringLiteral("User1") << QStringLiteral("{\"x\": 1}") << QVariant(1) << false << false
                             << int(UserSettings::Keep)
                             << QStringLiteral("Parsing user settings from DP User1 failed: Unexpected key x in <root>, "
                                               "no writer/parser for such value found");
}

void UserSettingsTest::fillFromDp()
{
    QFETCH(QString, dp);
    QFETCH(QString, json);
    QFETCH(QVariant, action);
    QFETCH(bool, result);
    QFETCH(bool, valid);
    QFETCH(int, expectedAction);
    QFETCH(QString, error);

    // The element name is joined from the datapoint and the element, for example
    // User1.SettingJSON. Checking the result keeps a failed setup from looking like a failed read.
    QVERIFY(sim::setValue(dp + QStringLiteral(".SettingJSON"), json));
    QVERIFY(sim::setValue(dp + QStringLiteral(".DefaultFilter"), action));
    UserSettings settings(&m_log);
    QCOMPARE(settings.fillFromDp(dp), result);
    QCOMPARE(settings.isValid(), valid);
    QCOMPARE(int(settings.m_defaultFilterAction), expectedAction);
    QCOMPARE(settings.getErrorText(), error);
    // Holds for the failing rows too: bad content is reported through the error text, while a
    // critical message is expected when the datapoint cannot be read, see fillFromDpFailures().
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical), QStringList());
}

// Covers the two cases without any content to parse: no datapoint name, and a name that does not
// exist.
void UserSettingsTest::fillFromDpFailures()
{
    UserSettings settings(&m_log);
    // An empty name counts as success but leaves the settings invalid, so only isValid() tells
    // that nothing was loaded.
    QVERIFY(settings.fillFromDp(QString()));
    QVERIFY(!settings.isValid());

    QVERIFY(!settings.fillFromDp(QStringLiteral("Nobody")));
    QVERIFY(!settings.isValid());
    QVERIFY(!settings.getErrorText().isEmpty());
    // The last message is the one of this call; it repeats the error text behind the name of the
    // datapoint.
    QCOMPARE(m_log.messages(MsgLoggerEnums::Critical).constLast(),
             QStringLiteral("Reading DPE values of Nobody for UserSettings failed: ") + settings.getErrorText());
}

// Loads twice into the same object, as happens when stored settings change while they are in use.
void UserSettingsTest::fillFromDpReplacesLists()
{
    UserSettings settings(&m_log);
    QVERIFY(sim::setValue(QStringLiteral("User1.SettingJSON"), fullSettings));
    QVERIFY(settings.fillFromDp(QStringLiteral("User1")));
    QVERIFY(settings.isValid());
    // Characters beyond Latin-1 arrive unchanged.
    QCOMPARE(settings.m_visibleColumns.at(1)->m_title, QStringLiteral("Text \u20ac"));

    // This text names a single key, so whatever else the object holds afterwards does not come
    // from it.
    QVERIFY(sim::setValue(QStringLiteral("User1.SettingJSON"), QStringLiteral("{\"filterSetDps\": [\"F3\", \"F4\"]}")));
    QVERIFY(settings.fillFromDp(QStringLiteral("User1")));
    // The new entries replace FilterSet1 and FilterSet2 instead of being added behind them, and
    // the columns of the first load are gone although the second text does not mention them.
    QCOMPARE(settings.m_filterSetDps, QStringList({QStringLiteral("F3"), QStringLiteral("F4")}));
    QVERIFY(settings.m_visibleColumns.isEmpty());
}

// Creates a QCoreApplication, so the tests run without a display. The moc file has to be included
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(UserSettingsTest)
#include "tst_usersettings.moc"
