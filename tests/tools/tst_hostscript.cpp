/*
 * Checks the parser that turns script text into commands, and the conversion between JSON text and
 * QVariant that it relies on. Good lines are compared field by field: kind, target, value or
 * arguments, and numbers. Bad lines are compared by their exact message with its line number. The
 * value tests fix which QVariant type a JSON value becomes and how it is printed again, including
 * the masking that applies to printed text but not to stored text.
 */
#include "HostScript.h"
#include "HostValues.h"

#include <QtTest>

// Qt Test keeps column values in QVariants, so the enumeration must be known to the meta-type
// system for addColumn and QFETCH to take it.
Q_DECLARE_METATYPE(HostScript::Kind)

// The host's command scripts and the values written in them and printed by the host.
class HostScriptTest : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void badLines_data();
    void badLines();
    void values_data();
    void values();
    void printedValuesMaskThePassword();
};

// Each row gives a line and the command expected from it. Fields that a command does not use are
// expected empty: no target is "", no value prints as "null", and no numbers is an empty list.
void HostScriptTest::commands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<HostScript::Kind>("kind");
    QTest::addColumn<QString>("target");
    // The value, or the arguments of a method, as the host prints them.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("numbers");

    QTest::newRow("property") << "property basicConfigDp \"AS_Config\"" << HostScript::Property << "basicConfigDp"
                              << "\"AS_Config\"" << QList<int>();
    // Extra blanks between the parts and at the end are dropped, and the value is printed
    // compactly, without the blank after the comma.
    QTest::newRow("property list") << "property  filterSetDps   [\"A\", \"B\"] " << HostScript::Property
                                   << "filterSetDps" << "[\"A\",\"B\"]" << QList<int>();
    // A method without an argument array gets an empty list, printed "[]", and not a null value.
    QTest::newRow("method without arguments") << "method ownerPanelReady" << HostScript::Method << "ownerPanelReady"
                                              << "[]" << QList<int>();
    // The outer array is the argument list itself: this line passes two arguments, a mapping and
    // null.
    QTest::newRow("method with arguments")
        << "method sysConnectDist [{\"reason\": \"connected\", \"system\": 2}, null]" << HostScript::Method
        << "sysConnectDist" << "[{\"reason\":\"connected\",\"system\":2},null]" << QList<int>();
    QTest::newRow("wait") << "wait 1500" << HostScript::Wait << "" << "null" << QList<int>{1500};
    // Two JSON values follow the name with only blanks between them, so the parser must find where
    // the array ends. The nested "[2]" and the blank inside "a b" would mislead a plain search for
    // the first bracket or a split at blanks.
    QTest::newRow("until") << "until getTableRowAsString [[2], \"a b\"]  \"x y\"" << HostScript::Until
                           << "getTableRowAsString"
                           << "[[2],\"a b\"]|\"x y\"" << QList<int>();
    // Both values must be written even when empty; the first "[]" is the argument list and the
    // second the awaited result.
    QTest::newRow("until without arguments")
        << "until getForAcknowledgementAll [] []" << HostScript::Until << "getForAcknowledgementAll"
        << "[]|[]" << QList<int>();
    QTest::newRow("alert") << "alert System2:tank.level {\"_prior\": 80}" << HostScript::Alert << "System2:tank.level"
                           << "{\"_prior\":80}" << QList<int>();
    // The attributes may be left out here, and the value then stays unset.
    QTest::newRow("went without attributes") << "went pump.alarm" << HostScript::Went << "pump.alarm" << "null"
                                             << QList<int>();
    QTest::newRow("ack") << "ack pump.alarm" << HostScript::Ack << "pump.alarm" << "null" << QList<int>();
    QTest::newRow("value mapping") << "value cfg.ConfigJSON {\"Version\": 1}" << HostScript::Value
                                   << "cfg.ConfigJSON" << "{\"Version\":1}" << QList<int>();
    QTest::newRow("connect") << "connect System2" << HostScript::Connect << "System2" << "null" << QList<int>();
    QTest::newRow("disconnect") << "disconnect System2" << HostScript::Disconnect << "System2" << "null"
                                << QList<int>();
    QTest::newRow("resize") << "resize 800 600" << HostScript::Resize << "" << "null" << QList<int>{800, 600};
    // The file name is the rest of the line, so it can hold blanks without being quoted.
    QTest::newRow("screenshot with blank") << "screenshot out/alarm screen.png" << HostScript::Screenshot
                                           << "out/alarm screen.png" << "null" << QList<int>();
    // Without a code the list of numbers stays empty, which keeps "quit" apart from a "quit 0"
    // that names one.
    QTest::newRow("quit") << "quit" << HostScript::Quit << "" << "null" << QList<int>();
    QTest::newRow("quit with code") << "quit 3" << HostScript::Quit << "" << "null" << QList<int>{3};
    QTest::newRow("screen") << "screen 2" << HostScript::Screen << "" << "null" << QList<int>{2};
    QTest::newRow("refuse") << "refuse 2" << HostScript::Refuse << "" << "null" << QList<int>{2};
}

void HostScriptTest::commands()
{
    QFETCH(QString, line);
    QFETCH(HostScript::Kind, kind);
    QFETCH(QString, target);
    QFETCH(QString, value);
    QFETCH(QList<int>, numbers);
    HostScript script;
    QString error;
    // Comments and blank lines are skipped; lines count from 1.
    QVERIFY2(script.parse(QStringLiteral("# a comment\n\n   ") + line + QStringLiteral("\n"), error), qPrintable(error));
    QCOMPARE(script.commands().size(), 1);
    const HostScript::Command& command = script.commands().at(0);
    QCOMPARE(command.line, 3);
    QCOMPARE(command.kind, kind);
    QCOMPARE(command.target, target);
    // until: the arguments, then the result it waits for.
    const QString written = kind == HostScript::Method  ? HostValues::toText(QVariant(command.arguments))
                            : kind == HostScript::Until ? HostValues::toText(QVariant(command.arguments)) + "|" +
                                                              HostValues::toText(command.value)
                                                        : HostValues::toText(command.value);
    // A method keeps its arguments apart from value, and until fills both, hence the "|" that
    // joins them in the expected text.
    QCOMPARE(written, value);
    QCOMPARE(command.numbers, numbers);
}

// Each row holds a script and the message expected for its bad line. Where a part of the line is
// at fault, the message repeats that part as it was written.
void HostScriptTest::badLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown command") << "wait 10\n# fine\nproperties x 1" << "line 3: unknown command \"properties\"";
    QTest::newRow("command names are exact") << "Wait 10" << "line 1: unknown command \"Wait\"";
    QTest::newRow("property without value") << "property level" << "line 1: a value is missing";
    QTest::newRow("property without name") << "property" << "line 1: property needs a name";
    QTest::newRow("property with bad JSON") << "property level {x}" << "line 1: not a JSON value: {x}";
    // "1" alone would be a valid value, so the parser must also check that nothing but blanks
    // follows it.
    QTest::newRow("property with two values") << "property level 1, 2" << "line 1: one value expected: 1, 2";
    QTest::newRow("method arguments not an array")
        << "method connectSystem \"System2\"" << "line 1: the arguments are written as a JSON array: \"System2\"";
    QTest::newRow("alert attributes not an object")
        << "alert pump.alarm [1]" << "line 1: the attributes are written as a JSON object: [1]";
    QTest::newRow("wait without time") << "wait" << "line 1: one number expected";
    // The single "[]" is taken as the argument array, which leaves the awaited result missing.
    QTest::newRow("until without result") << "until getFooterText []"
                                          << "line 1: an argument array and a result expected: []";
    QTest::newRow("until without argument array") << "until getFooterText \"text\""
                                                  << "line 1: an argument array and a result expected: \"text\"";
    // Zero is the smallest number allowed, so the sign makes this a bad number and not a short
    // wait.
    QTest::newRow("negative wait") << "wait -5" << "line 1: not a whole number of 0 or more: -5";
    QTest::newRow("refuse without count") << "refuse" << "line 1: one number expected";
    QTest::newRow("resize with one number") << "resize 800" << "line 1: 2 numbers expected";
    QTest::newRow("ack with more") << "ack pump.alarm now" << "line 1: ack takes a name only";
    QTest::newRow("screenshot without file") << "screenshot" << "line 1: the file name is missing";
    QTest::newRow("quit with text") << "quit soon" << "line 1: not a whole number of 0 or more: soon";
    QTest::newRow("screen without number") << "screen" << "line 1: one number expected";
    QTest::newRow("screen by name") << "screen B" << "line 1: not a whole number of 0 or more: B";
}

void HostScriptTest::badLines()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    HostScript script;
    QString problem;
    // This good parse leaves one command in the script, the count checked at the end. If the
    // failed parse emptied the list the count would be 0, and if it appended the good "wait 10" of
    // the first row it would be 2.
    QVERIFY(script.parse(QStringLiteral("wait 1"), problem));
    QVERIFY(!script.parse(text, problem));
    QCOMPARE(problem, error);
    // A script with a bad line keeps no command of it.
    QCOMPARE(script.commands().size(), 1);
}

// A number without a fractional part becomes an int if it fits: 2.0 gives 2, while 2.5 stays a
// double. 3000000000 is above the largest 32-bit int, 2147483647, and becomes a long long instead
// of overflowing.
void HostScriptTest::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("printed");
    QTest::newRow("whole number") << "42" << int(QMetaType::Int) << "42";
    QTest::newRow("whole number written with fraction") << "2.0" << int(QMetaType::Int) << "2";
    QTest::newRow("fraction") << "2.5" << int(QMetaType::Double) << "2.5";
    QTest::newRow("beyond int") << "3000000000" << int(QMetaType::LongLong) << "3000000000";
    QTest::newRow("text") << "\"ä b\"" << int(QMetaType::QString) << "\"ä b\"";
    QTest::newRow("true") << "true" << int(QMetaType::Bool) << "true";
    // JSON null becomes an invalid QVariant, whose type is UnknownType, and is printed as "null"
    // again.
    QTest::newRow("null: no value") << "null" << int(QMetaType::UnknownType) << "null";
    QTest::newRow("array") << "[1, \"x\", [true]]" << int(QMetaType::QVariantList) << "[1,\"x\",[true]]";
    // QVariantMap sorts by key, so "a" is printed before "b" whatever the order in the text.
    QTest::newRow("object") << "{\"b\": 1, \"a\": {}}" << int(QMetaType::QVariantMap) << "{\"a\":{},\"b\":1}";
}

void HostScriptTest::values()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, printed);
    QVariant value;
    QString error;
    QVERIFY2(HostValues::parse(text, value, error), qPrintable(error));
    // QVariant::type returns the older enumeration, whose values match the QMetaType ids for these
    // built-in types, so both are compared as plain int.
    QCOMPARE(int(value.type()), type);
    QCOMPARE(HostValues::toText(value), printed);
}

void HostScriptTest::printedValuesMaskThePassword()
{
    const QVariantMap request{{QStringLiteral("sAction"), QStringLiteral("oraclePassRequest")},
                              {QStringLiteral("sPassEncoded"), QStringLiteral("c2VjcmV0")}};
    // Puts the same request one level deeper, beside a date and a string list, to show that
    // masking reaches nested mappings and that other types are printed too.
    const QVariantMap nested{{QStringLiteral("mArgs"), request},
                             {QStringLiteral("time"), QDateTime(QDate(2024, 5, 1), QTime(10, 0, 1, 5))},
                             {QStringLiteral("list"), QStringList{QStringLiteral("a")}}};
    // The key decides what is masked, at the top level and inside "mArgs" alike, while "sAction"
    // stays readable. The time is printed in ISO form with milliseconds, where 5 becomes ".005",
    // and the string list becomes a JSON array.
    QCOMPARE(HostValues::toText(QList<QVariant>{request, nested}),
             QStringLiteral("[{\"sAction\":\"oraclePassRequest\",\"sPassEncoded\":\"***\"},"
                            "{\"list\":[\"a\"],\"mArgs\":{\"sAction\":\"oraclePassRequest\",\"sPassEncoded\":\"***\"},"
                            "\"time\":\"2024-05-01T10:00:01.005\"}]"));
    // Values stored as text keep everything.
    QCOMPARE(HostValues::jsonText(request),
             QStringLiteral("{\"sAction\":\"oraclePassRequest\",\"sPassEncoded\":\"c2VjcmV0\"}"));
}

QTEST_MAIN(HostScriptTest)
#include "tst_hostscript.moc"
