/*
 * Checks how RegexParser finds {{name}} placeholders in a template and fills them from a map of
 * values. The rows of format_data() feed format(), which compares the names found and the finished
 * text. Two further tests cover effects on state: format() adds missing names to the caller's map,
 * and setInputString() replaces the template together with its names.
 */
#include <QtTest>

#include "RegexParser.h"

using ValueMap = QMap<QString, QVariant>;

class TestTextFormatter : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void missingNameInsertedIntoMap();
    void setInputStringReplacesNames();
};

void TestTextFormatter::format_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<ValueMap>("values");
    QTest::addColumn<QString>("result");

    QTest::newRow("two counters")
        << "Total: {{total_alarms_count}}, filtered: {{ filtered_alarms_count }}"
        << QStringList({"total_alarms_count", "filtered_alarms_count"})
        << ValueMap({{"total_alarms_count", 12}, {"filtered_alarms_count", 3}}) << "Total: 12, filtered: 3";
    // Any white space around the name belongs to the placeholder and disappears with it.
    QTest::newRow("tabs and line breaks inside braces")
        << "[{{\ta\n}}]" << QStringList({"a"}) << ValueMap({{"a", "x"}}) << "[x]";
    QTest::newRow("two words are no placeholder")
        << "{{ a b }} {{a}}" << QStringList({"a"}) << ValueMap({{"a", 1}}) << "{{ a b }} 1";
    // A hyphen cannot be part of a name, so {{a-b}} is copied unchanged even though a has a value.
    QTest::newRow("single braces stay") << "{a} {{a-b}}" << QStringList() << ValueMap({{"a", 1}}) << "{a} {{a-b}}";
    // Names are listed once per occurrence, duplicates included.
    QTest::newRow("name listed twice")
        << "{{n}}+{{ n }}" << QStringList({"n", "n"}) << ValueMap({{"n", 7}}) << "7+7";
    QTest::newRow("missing value is empty") << "<{{gone}}>" << QStringList({"gone"}) << ValueMap() << "<>";
    QTest::newRow("double in QVariant text form") << "{{d}}" << QStringList({"d"}) << ValueMap({{"d", 2.5}}) << "2.5";
    QTest::newRow("bool as true") << "{{b}}" << QStringList({"b"}) << ValueMap({{"b", true}}) << "true";
    QTest::newRow("bool as false") << "{{b}}" << QStringList({"b"}) << ValueMap({{"b", false}}) << "false";
    // Text such as \1 would be read as a back-reference by a regular expression replacement; the
    // value must come through as it is.
    QTest::newRow("backslash and digit inserted literally")
        << "{{v}}" << QStringList({"v"}) << ValueMap({{"v", "a\\0b\\1$1"}}) << "a\\0b\\1$1";
    // Names are filled one after the other in the text already changed: a gives "{{b}} {{b}}",
    // then b gives "B B".
    QTest::newRow("value holding a placeholder of a later name")
        << "{{a}} {{b}}" << QStringList({"a", "b"}) << ValueMap({{"a", "{{b}}"}, {"b", "B"}}) << "B B";
    QTest::newRow("no placeholders") << "plain text" << QStringList() << ValueMap() << "plain text";
    QTest::newRow("digits and underscore in names")
        << "{{_x1}}" << QStringList({"_x1"}) << ValueMap({{"_x1", "ok"}}) << "ok";
}

void TestTextFormatter::format()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, names);
    // The alias is needed because the comma in QMap<QString, QVariant> would split the macro's
    // argument.
    QFETCH(ValueMap, values);
    QFETCH(QString, result);

    RegexParser parser(templ);
    QCOMPARE(parser.getNames(), names);
    QCOMPARE(parser.format(values), result);
    // Formatting changes neither the template nor the names.
    QCOMPARE(parser.getNames(), names);
    // In the row with the missing value, the first call has put "gone" into the map, so this call
    // finds it there and must still give "<>".
    QCOMPARE(parser.format(values), result);
}

void TestTextFormatter::missingNameInsertedIntoMap()
{
    RegexParser parser(QStringLiteral("{{known}}/{{missing}}"));
    ValueMap values({{"known", 1}});
    QCOMPARE(parser.format(values), QStringLiteral("1/"));
    // The map is changed by the call, so a caller that reuses it will find names there that it did
    // not set.
    QVERIFY(values.contains(QStringLiteral("missing")));
    // The added entry is an invalid QVariant, not an empty string.
    QVERIFY(!values.value(QStringLiteral("missing")).isValid());
}

void TestTextFormatter::setInputStringReplacesNames()
{
    RegexParser parser(QStringLiteral("{{a}} {{b}}"));
    QCOMPARE(parser.getNames(), QStringList({"a", "b"}));

    parser.setInputString(QStringLiteral("{{c}}"));
    QCOMPARE(parser.getNames(), QStringList({"c"}));

    parser.setInputString(QStringLiteral("no placeholders"));
    QVERIFY(parser.getNames().isEmpty());
    // The value for a is left over from the first template and must have no effect now.
    ValueMap values({{"a", 1}});
    QCOMPARE(parser.format(values), QStringLiteral("no placeholders"));
}

QTEST_GUILESS_MAIN(TestTextFormatter)
#include "tst_textformatter.moc"
