/*
 * Checks how the grouping settings of alarms are read from JSON, written back, compared and
 * validated. GroupingConfiguration holds a header, a column width and a list of shared
 * AlarmsGroupRule objects. Parsing checks only the form of the rules; whether their property IDs
 * exist is a second step, which needs an alarms model. Tables drive the parse, round-trip and
 * validation tests, while the others follow one object through several calls to show what is
 * reset, what is kept and what equality covers.
 */
#include <QtTest>

#include "AlarmProp.h"
#include "ConfigTestHelpers.h"
#include "GroupingConfiguration.h"
#include "MsgLoggingProducer.h"
#include "TestAlarmsModel.h"

using configtest::json;
using configtest::rootPath;

class TestGrouping : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void emptyObjectKeepsWidth();
    void rules();
    void roundTrip_data();
    void roundTrip();
    void equality();
    void reparseClearsError();
    void validateWithoutModel();
    void validate_data();
    void validate();
    void isKnownAlarmPropId();

private:
    // Handed by address to the configurations and rules, which are all local to the test methods
    // and so go away first.
    MsgLoggingProducer m_producer;
};

namespace
{
// Has to agree with the path that parse() builds through rootPath(), since the expected messages
// repeat it in full.
const QString place = "<root>.UserSettings.GroupingConfiguration";
const QString rulesPlace = place + ".groupingRules";
}

// The last three columns describe the object after the call, for failed parses too. They show that
// a failure leaves the object partly filled: rules read before the bad one stay in the list.
void TestGrouping::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("errorFlag");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rules");

    QTest::newRow("all keys") << R"({"groupHeader": "Gruppe ✓", "columnWidth": 80,
                                     "groupingRules": [{"alarmPropId": "Priority"}, {"alarmPropId": "Text"}]})"
                              << true << QString() << false << "Gruppe ✓" << 80 << 2;
    // The smallest width allowed; the next row shows that 0 is already refused.
    QTest::newRow("width 1") << R"({"columnWidth": 1})" << true << QString() << false << "" << 1 << 0;
    // QJsonObject hands out its keys in sorted order, so columnWidth comes before groupHeader
    // wherever it stands in the text. The error ends the parse there, the header stays empty and
    // the refused width leaves 50 in place.
    QTest::newRow("width 0") << R"({"columnWidth": 0, "groupHeader": "never read"})" << false
                             << "width of grouping column 0 mist be positive for " + place + ".columnWidth" << false
                             << "" << 50 << 0;
    QTest::newRow("width -5") << R"({"columnWidth": -5})" << false
                              << "width of grouping column -5 mist be positive for " + place + ".columnWidth" << false
                              << "" << 50 << 0;
    QTest::newRow("width as text") << R"({"columnWidth": "80"})" << false
                                   << "The value of " + place + ".columnWidth is not a number." << false << "" << 50
                                   << 0;
    QTest::newRow("header not a string") << R"({"groupHeader": 3})" << false
                                         << "the value of " + place + ".groupHeader is not string" << false << ""
                                         << 50 << 0;
    QTest::newRow("rules not an array") << R"({"groupingRules": {}})" << false
                                        << "the value of " + rulesPlace + " is not array" << false << "" << 50 << 0;
    // Role names are matched by letter case; compare the accepted edit in rules(). The failing
    // rule is not added, so the count is 0.
    QTest::newRow("role in other case")
        << R"({"groupingRules": [{"alarmPropId": "Text", "groupingRole": "Display"}]})" << false
        << "error parsing grouping item 0 of " + rulesPlace + ": unexpected value 'Display' for " + rulesPlace
               + ".groupingRole"
        << false << "" << 50 << 0;
    // The first rule is kept, giving a count of 1. The second is readable but has no property ID,
    // which raises the flag, as incomplete content does.
    QTest::newRow("rule without id")
        << R"({"groupingRules": [{"alarmPropId": "Text"}, {"sortAscending": false}]})" << false
        << "invalid grouping item 1: missing/empty alarmPropId for " + rulesPlace << true << "" << 50 << 1;
    QTest::newRow("rule with empty id") << R"({"groupingRules": [{"alarmPropId": ""}]})" << false
                                        << "invalid grouping item 0: missing/empty alarmPropId for " + rulesPlace
                                        << true << "" << 50 << 0;
    // Also keeps the first rule, but the flag stays false because the value has the wrong type.
    QTest::newRow("rule not an object")
        << R"({"groupingRules": [{"alarmPropId": "Text"}, 5]})" << false
        << "error parsing grouping item 1 of " + rulesPlace + ": the value of " + rulesPlace + " is not object"
        << false << "" << 50 << 1;
    QTest::newRow("rule with undeclared key")
        << R"({"groupingRules": [{"alarmPropId": "Text", "format": "x"}]})" << false
        << "error parsing grouping item 0 of " + rulesPlace + ": Unexpected key format in " + rulesPlace
               + ", no writer/parser for such value found"
        << false << "" << 50 << 0;
    QTest::newRow("direction as text")
        << R"({"groupingRules": [{"alarmPropId": "Text", "sortAscending": "yes"}]})" << false
        << "error parsing grouping item 0 of " + rulesPlace + ": The value of " + rulesPlace
               + ".sortAscending is not a boolean."
        << false << "" << 50 << 0;
    // The third rule lacks its ID as well, yet the wrong type of textFormat is reported: a rule is
    // read in full before its ID is checked. The two good rules remain.
    QTest::newRow("third rule fails")
        << R"({"groupingRules": [{"alarmPropId": "A"}, {"alarmPropId": "B"}, {"textFormat": 1}]})" << false
        << "error parsing grouping item 2 of " + rulesPlace + ": the value of " + rulesPlace
               + ".textFormat is not string"
        << false << "" << 50 << 2;
    QTest::newRow("undeclared key") << R"({"header": "x"})" << false
                                    << "Unexpected key header in " + place + ", no writer/parser for such value found"
                                    << false << "" << 50 << 0;
    // Even here the header expected is empty, so the old content is dropped before the type of the
    // value is checked.
    QTest::newRow("not an object") << "null" << false << "the value of " + place + " is not object" << false << ""
                                   << 50 << 0;
}

// The configuration starts with the header "initial". Rows that expect an empty header therefore
// prove that parse() clears it, whether it succeeds or not.
void TestGrouping::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(bool, errorFlag);
    QFETCH(QString, header);
    QFETCH(int, width);
    QFETCH(int, rules);

    GroupingConfiguration config(&m_producer, "initial");
    QCOMPARE(config.parse(rootPath("UserSettings.GroupingConfiguration"), json(text)), ok);
    QCOMPARE(config.isValid(), ok);
    QCOMPARE(config.getErrorText(), error);
    QCOMPARE(config.isError(), errorFlag);
    QCOMPARE(config.getGroupHeader(), header);
    QCOMPARE(config.getColumnWidth(), width);
    QCOMPARE(config.getGroupingRules().size(), rules);
}

// Header and rules are reset by a parse, while the width survives unless the text sets it: 50 at
// the start, then 120 once set through the setter.
void TestGrouping::emptyObjectKeepsWidth()
{
    GroupingConfiguration config(&m_producer, "initial");
    QVERIFY(config.parse(QStringList(), json("{}")));
    QCOMPARE(config.getGroupHeader(), QString(""));
    QVERIFY(config.getGroupingRules().isEmpty());
    QCOMPARE(config.getColumnWidth(), 50);

    config.setColumnWidth(120);
    QVERIFY(config.parse(QStringList(), json(R"({"groupHeader": "H"})")));
    QCOMPARE(config.getColumnWidth(), 120);
}

// The first rule sets every key and the second only the ID, which shows the defaults: display
// role, ascending order and an empty format.
void TestGrouping::rules()
{
    GroupingConfiguration config(&m_producer, "");
    QVERIFY(config.parse(rootPath("GroupingConfiguration"), json(R"({"groupingRules": [
        {"alarmPropId": "Priority", "groupingRole": "edit", "sortAscending": false, "textFormat": "Prio %1 – ä"},
        {"alarmPropId": "Text"}
    ]})")));
    const QList<QSharedPointer<AlarmsGroupRule>>& rules = config.getGroupingRules();
    QCOMPARE(rules.size(), 2);
    QCOMPARE(rules.at(0)->alarmPropId(), QString("Priority"));
    QCOMPARE(rules.at(0)->groupingRole(), int(Qt::EditRole));
    QVERIFY(!rules.at(0)->sortAscending());
    QCOMPARE(rules.at(0)->textFormat(), QString("Prio %1 – ä"));
    QCOMPARE(rules.at(1)->alarmPropId(), QString("Text"));
    QCOMPARE(rules.at(1)->groupingRole(), int(Qt::DisplayRole));
    QVERIFY(rules.at(1)->sortAscending());
    QCOMPARE(rules.at(1)->textFormat(), QString(""));

    AlarmsGroupRule rule(&m_producer);
    QVERIFY(rule.parse(QStringList(), json(R"({"alarmPropId": "Priority", "groupingRole": "edit",
                                               "sortAscending": false, "textFormat": "Prio %1 – ä"})")));
    // Rules compare by value. This one is a separate object read with an empty path, and it still
    // equals the rule from the list.
    QVERIFY(rule == *rules.at(0));
    QVERIFY(!(rule == *rules.at(1)));
    // After reset() the rule has no ID, so it is back in a state that parse() would refuse.
    rule.reset();
    QCOMPARE(rule.alarmPropId(), QString(""));
    QCOMPARE(rule.groupingRole(), int(Qt::DisplayRole));
    QVERIFY(rule.sortAscending());
}

void TestGrouping::roundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "{}";
    QTest::newRow("header and width") << R"({"groupHeader": "Anlagen ✓", "columnWidth": 240})";
    QTest::newRow("rules") << R"({"groupHeader": "G", "groupingRules": [
        {"alarmPropId": "SystemName", "groupingRole": "edit", "sortAscending": false, "textFormat": "%1 ü"},
        {"alarmPropId": "Priority"}]})";
}

// Parses, writes, parses the written JSON into a second object and writes again. Both objects must
// agree, and so must both JSON values.
void TestGrouping::roundTrip()
{
    QFETCH(QString, text);

    const QStringList path = rootPath("UserSettings.GroupingConfiguration");
    GroupingConfiguration config(&m_producer, "");
    QVERIFY(config.parse(path, json(text)));
    const QJsonValue out = config.toJson(path);
    QVERIFY(out.isObject());
    // Output holds all three keys even when the input was an empty object. QJsonObject::keys()
    // returns them sorted, so the expected list has to be in alphabetical order.
    QCOMPARE(out.toObject().keys(), (QStringList { "columnWidth", "groupHeader", "groupingRules" }));
    for (const QJsonValue& rule : out.toObject().value("groupingRules").toArray())
    {
        // Defaults are written out too: the rule with only an ID in the input has four keys here.
        QCOMPARE(rule.toObject().keys(),
                 (QStringList { "alarmPropId", "groupingRole", "sortAscending", "textFormat" }));
    }

    // A different starting header makes sure that the value compared below comes from the JSON.
    GroupingConfiguration again(&m_producer, "other");
    QVERIFY(again.parse(path, out));
    QCOMPARE(again.getGroupHeader(), config.getGroupHeader());
    QCOMPARE(again.getColumnWidth(), config.getColumnWidth());
    QCOMPARE(again.getGroupingRules().size(), config.getGroupingRules().size());
    for (int i = 0; i < config.getGroupingRules().size(); ++i)
    {
        // The pointers are dereferenced because the two lists own different rule objects;
        // comparing the pointers would fail.
        QVERIFY(*again.getGroupingRules().at(i) == *config.getGroupingRules().at(i));
    }
    QCOMPARE(again.toJson(path), out);
}

// Equality of configurations is narrower than it looks. Rules count as equal only when both lists
// share the same objects, and the column width is not compared at all.
void TestGrouping::equality()
{
    const QString text = R"({"groupHeader": "G", "groupingRules": [{"alarmPropId": "Priority"}]})";
    GroupingConfiguration first(&m_producer, "");
    GroupingConfiguration second(&m_producer, "");
    QVERIFY(first.parse(QStringList(), json(text)));
    QVERIFY(second.parse(QStringList(), json(text)));

    const GroupingConfiguration copy(first);
    QVERIFY(copy == first);
    // Copying duplicates the list of shared pointers, not the rules, so copy and source see the
    // same rule objects.
    QCOMPARE(copy.getGroupingRules().at(0).data(), first.getGroupingRules().at(0).data());
    // Same text, same header, equal rule contents, yet unequal, because each parse created its own
    // rule objects.
    QVERIFY(!(second == first));

    QVERIFY(first.parse(QStringList(), json(R"({"groupHeader": "G"})")));
    QVERIFY(second.parse(QStringList(), json(R"({"groupHeader": "G", "columnWidth": 99})")));
    // With no rules left, only the header decides: widths of 50 and 99 do not make a difference.
    QVERIFY(first == second);
}

// The flag belongs to the last parse only. A missing ID raises it, and a bad width, which is a
// failure without a flag, has to lower it again.
void TestGrouping::reparseClearsError()
{
    GroupingConfiguration config(&m_producer, "");
    QVERIFY(!config.parse(QStringList(), json(R"({"groupingRules": [{}]})")));
    QVERIFY(config.isError());

    // A later failure of another kind does not carry the earlier flag.
    QVERIFY(!config.parse(QStringList(), json(R"({"columnWidth": 0})")));
    QVERIFY(!config.isError());
    QVERIFY(!config.parse(QStringList(), json(R"({"groupingRules": [{}]})")));
    QVERIFY(config.isError());

    // A reused object never reports an old error.
    QVERIFY(config.parse(QStringList(), json("{}")));
    QVERIFY(config.getErrorText().isEmpty());
    QVERIFY(!config.isError());

    // A rule parsed on its own follows the same pattern: failure with the flag for a missing ID,
    // then a clean state after success.
    AlarmsGroupRule rule(&m_producer);
    QVERIFY(!rule.parse(QStringList(), json("{}")));
    QVERIFY(rule.isError());
    QVERIFY(rule.parse(QStringList(), json(R"({"alarmPropId": "Text"})")));
    QVERIFY(rule.getErrorText().isEmpty());
    QVERIFY(!rule.isError());
}

// A null model is reported through the return value and the message, even though this
// configuration has no rules to check.
void TestGrouping::validateWithoutModel()
{
    GroupingConfiguration config(&m_producer, "");
    QString error;
    QVERIFY(!config.validate(nullptr, error));
    QCOMPARE(error, QString("internal: null alarms model passed to GroupingConfiguration::validate()"));
}

void TestGrouping::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("no rules") << "{}" << true << QString();
    QTest::newRow("known properties")
        << R"({"groupingRules": [{"alarmPropId": "Priority"}, {"alarmPropId": "Ext_Device"}]})" << true << QString();
    // IDs are compared by letter case, so priority does not match the known Priority.
    QTest::newRow("other letter case") << R"({"groupingRules": [{"alarmPropId": "priority"}]})" << false
                                       << "unknown alarm property ID 'priority' in grouping rules";
    // Checking stops at the first unknown ID in list order; Gone is not mentioned.
    QTest::newRow("first failure only")
        << R"({"groupingRules": [{"alarmPropId": "Text"}, {"alarmPropId": "Nope"}, {"alarmPropId": "Gone"}]})"
        << false << "unknown alarm property ID 'Nope' in grouping rules";
}

void TestGrouping::validate()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    QVector<AlarmProp> props = AlarmProp::getAll();
    // Adds an ID that is not a built-in one, so the row with Ext_Device passes only if validate()
    // asks the model for its properties. It has to be added before the model is built from the
    // list.
    props.append(AlarmProp("Ext_Device", false));
    TestAlarmsModel model(props);
    // Guards the setup: the model must offer the complete list, or the results below would mean
    // nothing.
    QCOMPARE(model.getAlarmProperties().size(), props.size());

    GroupingConfiguration config(&m_producer, "");
    // Parsing must succeed in every row, including those with unknown IDs, because only validate()
    // looks at whether an ID exists.
    QVERIFY(config.parse(QStringList(), configtest::json(text)));
    QString message;
    QCOMPARE(config.validate(&model, message), ok);
    // On success the message must still be empty, as QString() in the table compares equal to an
    // empty string.
    QCOMPARE(message, error);
}

// Tests the lookup directly on a two-entry list, without a model. The match is exact, and an empty
// ID is not found.
void TestGrouping::isKnownAlarmPropId()
{
    GroupingConfiguration config(&m_producer, "");
    const QVector<AlarmProp> props { AlarmProp("Priority", false), AlarmProp("Ext_Type", false) };
    QVERIFY(config.isKnownAlarmPropId("Priority", props));
    QVERIFY(config.isKnownAlarmPropId("Ext_Type", props));
    QVERIFY(!config.isKnownAlarmPropId("priority", props));
    QVERIFY(!config.isKnownAlarmPropId("", props));
}

// No window system is needed here either, as only a core application is created.
QTEST_GUILESS_MAIN(TestGrouping)
#include "tst_grouping.moc"
