/*
 * Feeds JSON values straight into four small parsers: free-form options, the filter widget, the
 * mouse processor and a library and function pair. A test parses a text, then compares the return
 * value, the exact error text and the stored values, also after a failure. Objects are visited in
 * key order and parsing stops at the first error, so keys that sort before the bad one keep their
 * values; many expected results rest on this. The tests share nothing but the message producer and
 * need no datapoint.
 */
#include <QtTest>

#include "ConfigTestHelpers.h"
#include "CtrlFunctionSpec.h"
#include "FilterWidgetConfiguration.h"
#include "MouseProcessorConfiguration.h"
#include "MsgLoggingProducer.h"
#include "SpecificOptions.h"

using configtest::json;
using configtest::rootPath;

typedef QMap<QString, QStringList> Completions;
typedef QMap<QString, QString> Options;

class TestScreenOptions : public QObject
{
    Q_OBJECT

private slots:
    void specificOptionsParse_data();
    void specificOptionsParse();
    void specificOptionsValues();
    void specificOptionsEqualityAndReset();

    void filterWidgetValues();
    void filterWidgetErrors_data();
    void filterWidgetErrors();
    void filterWidgetFailureKeepsEarlierValues();

    void mouseProcessor_data();
    void mouseProcessor();
    void mouseProcessorDefaults();

    void ctrlFunctionSpec_data();
    void ctrlFunctionSpec();

private:
    // Its address goes to the objects under test, which live no longer than one test function.
    MsgLoggingProducer m_producer;
};

// The stored column lists the option names that must be present after the parse, for failing rows
// too.
void TestScreenOptions::specificOptionsParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("stored");

    const QStringList path = rootPath("SpecificOptions");
    QTest::newRow("empty object") << "{}" << path << true << QString() << QStringList();
    QTest::newRow("scalars") << R"({"descriptionWhenEmpty": "deviceName", "n": 5, "b": false})" << path << true
                             << QString() << QStringList { "b", "descriptionWhenEmpty", "n" };
    // Keys are visited as a, b, c. The null at b stops the parse, so a is stored and c is not,
    // although c is valid. The 0 in the message is the numeric value of QJsonValue::Null.
    QTest::newRow("null stops in key order")
        << R"({"a": 1, "b": null, "c": 2})" << path << false << "<root>.SpecificOptions: unexpected value type 0"
        << QStringList { "a" };
    // With an empty path nothing stands before the colon, so the message starts with it.
    QTest::newRow("null with empty path")
        << R"({"x": null})" << QStringList() << false << ": unexpected value type 0" << QStringList();
    QTest::newRow("string instead of object")
        << R"("text")" << path << false << "the value of <root>.SpecificOptions is not object" << QStringList();
    QTest::newRow("array instead of object")
        << "[1, 2]" << path << false << "the value of <root>.SpecificOptions is not object" << QStringList();
}

void TestScreenOptions::specificOptionsParse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, path);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QStringList, stored);

    SpecificOptions options(&m_producer);
    options.reset();
    QCOMPARE(options.parse(path, json(text)), ok);
    QCOMPARE(options.getErrorText(), error);
    // The list holds the key names used by the data rows. A row with a new key needs it added here
    // as well, or the test would not notice whether that option was stored.
    for (const QString& name : QStringList { "a", "b", "c", "n", "x", "descriptionWhenEmpty" })
    {
        QCOMPARE(options.getOption(name).isValid(), stored.contains(name));
    }
}

void TestScreenOptions::specificOptionsValues()
{
    SpecificOptions options(&m_producer);
    // A null is refused at the top level but accepted inside lists and maps, as the checks below
    // show.
    QVERIFY(options.parse(rootPath("SpecificOptions"), json(R"({
        "descriptionWhenEmpty": "deviceName",
        "five": 5,
        "list": [1.5, "x", null, {"flag": true}],
        "map": {"inner": [null, "y"]},
        "text": "Störung ✓"
    })")));

    QCOMPARE(options.getOption("descriptionWhenEmpty"), QVariant(QString("deviceName")));
    // Option names are looked up with exact case; an unknown name gives an invalid QVariant.
    QVERIFY(!options.getOption("DescriptionWhenEmpty").isValid());

    const QVariant five = options.getOption("five");
    // Numbers arrive as double even when the JSON text shows an integer, so code that asks an
    // option for its type must expect this.
    QCOMPARE(five.userType(), int(QMetaType::Double));
    QCOMPARE(five.toDouble(), 5.0);

    const QVariantList list = options.getOption("list").toList();
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0).userType(), int(QMetaType::Double));
    QCOMPARE(list.at(1), QVariant(QString("x")));
    // The null keeps its place in the list as an invalid QVariant, so the later entries do not
    // move up.
    QVERIFY(!list.at(2).isValid());
    QCOMPARE(list.at(3).userType(), int(QMetaType::QVariantMap));
    // The outer parentheses keep the commas inside the braces from splitting the macro arguments.
    QCOMPARE(list.at(3).toMap(), (QVariantMap { { "flag", true } }));

    const QVariantList inner = options.getOption("map").toMap().value("inner").toList();
    QCOMPARE(inner.size(), 2);
    QVERIFY(!inner.at(0).isValid());
    QCOMPARE(options.getOption("text").toString(), QString("Störung ✓"));
}

void TestScreenOptions::specificOptionsEqualityAndReset()
{
    SpecificOptions first(&m_producer);
    SpecificOptions second(&m_producer);
    QVERIFY(first.parse(QStringList(), json(R"({"a": 1, "b": "x"})")));
    // The second one carries an earlier error; only the options count.
    QVERIFY(!second.parse(QStringList(), json(R"({"a": 1, "b": "x", "c": null})")));
    // In key order c comes last, so a and b were stored before the null stopped the parse.
    QVERIFY(first == second);

    // Without reset options add up and the old error stays.
    QVERIFY(!second.parse(QStringList(), json(R"({"d": true})")));
    // The text itself is correct and d is stored; parse returned false because the earlier error
    // is still held.
    QVERIFY(second.getOption("d").toBool());
    QVERIFY(!(first == second));

    // reset drops the options and the error together. With either left behind, the next parse
    // would fail or d would keep the two objects unequal.
    second.reset();
    QVERIFY(second.getErrorText().isEmpty());
    QVERIFY(!second.getOption("a").isValid());
    QVERIFY(second.parse(QStringList(), json(R"({"a": 1, "b": "x"})")));
    QVERIFY(first == second);
}

void TestScreenOptions::filterWidgetValues()
{
    FilterWidgetConfiguration config(&m_producer);
    QVERIFY(config.parse(rootPath("FilterWidget"), json(R"({
        "widgetBuilder": "MyPanel",
        "builderOptions": {"mode": "compact", "ünits": "°C"},
        "completerLib": "completion.ctl",
        "masterCompleterFunc": "master",
        "slaveCompleterFunc": "",
        "completions": {"Text": ["b", "C", "a", "b"], "Priority": []},
        "noSourceFiltersUi": true
    })")));
    QVERIFY(config.isValid());
    QCOMPARE(config.getWidgetBuilder(), QString("MyPanel"));
    QCOMPARE(config.getBuilderOptions(), (Options { { "mode", "compact" }, { "ünits", "°C" } }));
    QCOMPARE(config.getCompleterLib(), QString("completion.ctl"));
    QCOMPARE(config.getMasterCompleterFunc(), QString("master"));
    QCOMPARE(config.getSlaveCompleterFunc(), QString(""));
    // A list that was read completely is sorted without regard to case and keeps duplicates: b, C,
    // a, b becomes a, b, b, C. A case-sensitive sort would put C first. An empty list still gets
    // its entry.
    QCOMPARE(config.getCompletions(),
             (Completions { { "Text", { "a", "b", "b", "C" } }, { "Priority", QStringList() } }));
    QVERIFY(config.isNoSourceFiltersUi());

    // Every parse starts from the defaults.
    QVERIFY(config.parse(rootPath("FilterWidget"), json("{}")));
    // Unlike SpecificOptions, this class needs no reset call between two parses.
    QVERIFY(config.getWidgetBuilder().isEmpty());
    QVERIFY(config.getCompleterLib().isEmpty());
    QVERIFY(config.getMasterCompleterFunc().isEmpty());
    QVERIFY(config.getCompletions().isEmpty());
    QVERIFY(config.getBuilderOptions().isEmpty());
    QVERIFY(!config.isNoSourceFiltersUi());
}

void TestScreenOptions::filterWidgetErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("not an object") << "[]" << "the value of <root>.FilterWidget is not object";
    // Keys are matched with exact case, so WidgetBuilder is unknown although widgetBuilder is a
    // valid key.
    QTest::newRow("unknown key") << R"({"WidgetBuilder": "x"})"
                                 << "Unexpected key WidgetBuilder in <root>.FilterWidget. "
                                    "No parser found for such value.";
    QTest::newRow("builder not a string") << R"({"widgetBuilder": 5})"
                                          << "the value of <root>.FilterWidget.widgetBuilder is not string";
    QTest::newRow("library not a string") << R"({"completerLib": true})"
                                          << "the value of <root>.FilterWidget.completerLib is not string";
    QTest::newRow("master not a string") << R"({"masterCompleterFunc": {}})"
                                         << "the value of <root>.FilterWidget.masterCompleterFunc is not string";
    // A null does not count as absent; it is refused like other values that are not strings.
    QTest::newRow("slave not a string") << R"({"slaveCompleterFunc": null})"
                                        << "the value of <root>.FilterWidget.slaveCompleterFunc is not string";
    // The last part of the path is the zero-based index: a and b pass, and 3 at index 2 fails.
    QTest::newRow("completion value not a string")
        << R"({"completions": {"Text": ["a", "b", 3]}})"
        << "the value of <root>.FilterWidget.completions.Text.2 is not string";
    QTest::newRow("completion list not an array") << R"({"completions": {"Text": "a"}})"
                                                  << "the value of <root>.FilterWidget.completions.Text is not array";
    QTest::newRow("completions not an object") << R"({"completions": []})"
                                               << "the value of <root>.FilterWidget.completions is not object";
    QTest::newRow("option not a string") << R"({"builderOptions": {"x": 1}})"
                                         << "the value of <root>.FilterWidget.builderOptions.x is not string";
    QTest::newRow("options not an object") << R"({"builderOptions": "x"})"
                                           << "the value of <root>.FilterWidget.builderOptions is not object";
    // A text is not converted to a flag. The messages are compared character by character, and
    // this one has its own wording with a capital letter and a final period.
    QTest::newRow("flag as text") << R"({"noSourceFiltersUi": "true"})"
                                  << "The value of <root>.FilterWidget.noSourceFiltersUi is not a boolean.";
}

void TestScreenOptions::filterWidgetErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);

    FilterWidgetConfiguration config(&m_producer);
    QVERIFY(!config.parse(rootPath("FilterWidget"), json(text)));
    QVERIFY(!config.isValid());
    QCOMPARE(config.getErrorText(), error);

    // A later good parse leaves no trace of the failure.
    QVERIFY(config.parse(rootPath("FilterWidget"), json("{}")));
    QVERIFY(config.isValid());
    QVERIFY(config.getErrorText().isEmpty());
}

void TestScreenOptions::filterWidgetFailureKeepsEarlierValues()
{
    FilterWidgetConfiguration config(&m_producer);
    // Key order is completerLib, completions, widgetBuilder, and within completions A comes before
    // T. A is complete; T breaks off at index 2 before its sort, so it stays b, a instead of
    // becoming a, b. widgetBuilder is not reached and stays empty.
    QVERIFY(!config.parse(rootPath("FilterWidget"),
                          json(R"({"completerLib": "lib", "completions": {"A": ["z"], "T": ["b", "a", 1]},
                                   "widgetBuilder": "never read"})")));
    QCOMPARE(config.getCompleterLib(), QString("lib"));
    // The failing list keeps what was read before the bad element, unsorted.
    QCOMPARE(config.getCompletions(), (Completions { { "A", { "z" } }, { "T", { "b", "a" } } }));
    QVERIFY(config.getWidgetBuilder().isEmpty());
}

// The last three columns give the state after the parse, for failing rows as well. A flag that is
// not given ends up false, although a new object starts with true, because parse does not keep the
// constructor's value.
void TestScreenOptions::mouseProcessor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("processByEwo");
    QTest::addColumn<QString>("ctrlLib");
    QTest::addColumn<QString>("ctrlFunc");

    QTest::newRow("empty object") << "{}" << true << QString() << false << QString() << QString();
    // A function without a library is accepted here, whereas CtrlFunctionSpec refuses it.
    QTest::newRow("function only") << R"({"ctrlFunc": "onMouse"})" << true << QString() << false << QString()
                                   << "onMouse";
    QTest::newRow("all keys") << R"({"processByEwo": true, "ctrlLib": "mouse.ctl", "ctrlFunc": "onMouse"})" << true
                              << QString() << true << "mouse.ctl" << "onMouse";
    QTest::newRow("flag as number") << R"({"processByEwo": 1})" << false
                                    << "The value of <root>.MouseProcessor.processByEwo is not a boolean." << false
                                    << QString() << QString();
    // ctrlFunc sorts before ctrlLib, so f is already stored when the library is refused.
    QTest::newRow("library not a string") << R"({"ctrlFunc": "f", "ctrlLib": 3})" << false
                                          << "the value of <root>.MouseProcessor.ctrlLib is not string" << false
                                          << QString() << "f";
    QTest::newRow("unknown key") << R"({"ctrlFunc": "f", "lib": "x"})" << false
                                 << "Unexpected key lib in <root>.MouseProcessor. No parser found for such value."
                                 << false << QString() << "f";
    QTest::newRow("not an object") << "true" << false << "the value of <root>.MouseProcessor is not object" << false
                                   << QString() << QString();
}

void TestScreenOptions::mouseProcessor()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(bool, processByEwo);
    QFETCH(QString, ctrlLib);
    QFETCH(QString, ctrlFunc);

    MouseProcessorConfiguration config(&m_producer);
    QCOMPARE(config.parse(rootPath("MouseProcessor"), json(text)), ok);
    QCOMPARE(config.isValid(), ok);
    QCOMPARE(config.getErrorText(), error);
    QCOMPARE(config.isProcessByEwo(), processByEwo);
    QCOMPARE(config.getCtrlLib(), ctrlLib);
    QCOMPARE(config.getCtrlFunc(), ctrlFunc);
}

// Construction and reset do not give the same state: a new object, and a copy of it, has the flag
// set, while reset clears it. An object that was never parsed therefore differs from one that was
// parsed from an empty JSON object.
void TestScreenOptions::mouseProcessorDefaults()
{
    MouseProcessorConfiguration config(&m_producer);
    QVERIFY(config.isProcessByEwo());
    QVERIFY(config.getCtrlLib().isEmpty());
    QVERIFY(config.getCtrlFunc().isEmpty());

    MouseProcessorConfiguration copy(config);
    QVERIFY(copy.isProcessByEwo());

    config.reset();
    QVERIFY(!config.isProcessByEwo());
}

void TestScreenOptions::ctrlFunctionSpec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("ctrlLib");
    QTest::addColumn<QString>("ctrlFunc");

    // Location shared by the expected messages; it must match the path passed to parse in
    // ctrlFunctionSpec.
    const QString place = "<root>.EwoEventsProcessing.customAction";
    // The two names belong together: both may be missing, but one without the other is an error.
    QTest::newRow("no keys") << "{}" << true << QString() << QString() << QString();
    QTest::newRow("both") << R"({"ctrlLib": "actions.ctl", "ctrlFunc": "run"})" << true << QString()
                          << "actions.ctl" << "run";
    // The pair is checked after both keys were read, so the values stay stored although the result
    // is invalid.
    QTest::newRow("empty library") << R"({"ctrlLib": "", "ctrlFunc": "run"})" << false
                                   << "empty ctrlLib for non-empty ctrlFunc at " + place << "" << "run";
    QTest::newRow("library without function") << R"({"ctrlLib": "actions.ctl"})" << false
                                              << "empty ctrlFunc for non-empty ctrlLib at " + place
                                              << "actions.ctl" << QString();
    QTest::newRow("function not a string") << R"({"ctrlFunc": 1})" << false
                                           << "the value of " + place + ".ctrlFunc is not string" << QString()
                                           << QString();
    QTest::newRow("unknown key") << R"({"func": "run"})" << false
                                 << "Unexpected key func in " + place + ". No parser found for such value."
                                 << QString() << QString();
    QTest::newRow("not an object") << R"("run")" << false << "the value of " + place + " is not object"
                                   << QString() << QString();
}

void TestScreenOptions::ctrlFunctionSpec()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, ctrlLib);
    QFETCH(QString, ctrlFunc);

    CtrlFunctionSpec handler(&m_producer);
    QCOMPARE(handler.parse(rootPath("EwoEventsProcessing.customAction"), json(text)), ok);
    QCOMPARE(handler.isValid(), ok);
    QCOMPARE(handler.getErrorText(), error);
    // isError stays false for failing rows too. Bad input shows in isValid and the error text, so
    // the two methods are not interchangeable.
    QVERIFY(!handler.isError());
    QCOMPARE(handler.getCtrlLib(), ctrlLib);
    QCOMPARE(handler.getCtrlFunc(), ctrlFunc);

    // After reset the object is valid again and empty, so it can be reused after a failed parse.
    handler.reset();
    QVERIFY(handler.isValid());
    QVERIFY(handler.getErrorText().isEmpty());
    QVERIFY(handler.getCtrlLib().isEmpty());
    QVERIFY(handler.getCtrlFunc().isEmpty());
}

QTEST_GUILESS_MAIN(TestScreenOptions)
#include "tst_screenoptions.moc"
