/*
 * Checks how JSON objects are parsed into configuration objects and how those are written back to
 * JSON. The _data functions describe a document, the path given to the parser and the expected
 * outcome; checkParse runs such a row and compares the result, the error state and the recorded
 * reader calls. The remaining tests drive a config by hand to see what state survives a second
 * parse, moves from child to parent, goes through a write or is taken over by a copy. The configs
 * log through one shared root producer, so rows from earlier tests may already be in its buffer.
 */
#include <QtTest>

#include "JsonTestObjects.h"
#include "MsgLoggerModel.h"

#include <QJsonDocument>

namespace
{
// Qt 5's fromJson takes only an object or array at the top level, so the text is wrapped in
// brackets and the first item is handed back: "5" is parsed as [5] and gives the number 5. Text
// that doesn't parse leaves an empty array, and at(0) then gives an undefined value.
QJsonValue json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().at(0);
}

// The columns shared by the tables of the one-way and the two-way object parse.
void addParseColumns()
{
    // Rows stream their values in the order the columns are added here, and checkParse fetches
    // them by the same names and types. A change to a column therefore has to be made in both
    // places and in the rows.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<bool>("errorFlag");
    QTest::addColumn<QStringList>("calls");
}

// Parses the row's document into config and checks the outcome against the row.
template <class Config>
void checkParse(Config& config)
{
    // QFETCH reads the current row of the running test, so this can only be called from a test
    // whose _data function has called addParseColumns.
    QFETCH(QStringList, path);
    QFETCH(QString, document);
    QFETCH(bool, result);
    QFETCH(QString, errorText);
    QFETCH(bool, errorFlag);
    QFETCH(QStringList, calls);

    // A failing QCOMPARE returns from this helper, not from the test that called it. Both callers
    // call it as their last step, so nothing runs on after a failed check.
    QCOMPARE(config.parse(path, json(document.toUtf8().constData())), result);
    QCOMPARE(config.isValid(), result);
    // QString treats null and empty as equal, so this can't tell them apart. parseStartsWithReset
    // checks for a null text separately.
    QCOMPARE(config.getErrorText(), errorText);
    // The error flag is not the opposite of the result: in the tables a failed read or an
    // undeclared key leaves it false, and only a failed validation sets it.
    QCOMPARE(config.isError(), errorFlag);
    // The lists must match exactly, so a reader that runs too early, twice or after a failure
    // breaks the test as surely as one that is left out.
    QCOMPARE(config.m_calls, calls);
}
} // namespace

// Qt Test runs the private slots in the order they are declared and fills a test's table from the
// slot of the same name ending in _data. One object serves the whole run, so m_root is not renewed
// between tests.
class TestJsonConfig : public QObject
{
    Q_OBJECT

private slots:
    void hierarchyToString_data();
    void hierarchyToString();
    void oneWayParse_data();
    void oneWayParse();
    void parseStartsWithReset();
    void parseVersion_data();
    void parseVersion();
    void propagateChildErrors();
    void childErrorReachesParent();
    void twoWayParse_data();
    void twoWayParse();
    void writeAndReadBack();
    void writeSkipsKeyWithoutWriter();
    void failingWriterLeavesOutputUntouched();
    void copyTakesOverState();

private:
    // The log parent of the configs. They are locals of the tests, so it outlives them.
    MsgLoggingProducer m_root;
};

void TestJsonConfig::hierarchyToString_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QStringList() << "";
    QTest::newRow("root only") << QStringList({"<root>"}) << "<root>";
    QTest::newRow("nested") << QStringList({"<root>", "ProxyModelConfiguration", "columns"})
                            << "<root>.ProxyModelConfiguration.columns";
    // An item number is joined like a key, so the resulting text alone doesn't show whether "0"
    // was an array position or an object key.
    QTest::newRow("item number") << QStringList({"list", "0"}) << "list.0";
}

void TestJsonConfig::hierarchyToString()
{
    QFETCH(QStringList, path);
    QFETCH(QString, text);
    QCOMPARE(JsonParser::jsonHierarchyToString(path), text);
}

void TestJsonConfig::oneWayParse_data()
{
    QTest::addColumn<QStringList>("orderedKeys");
    // orderedKeys was added first, so each row starts with the ordered keys and goes on with the
    // shared columns.
    addParseColumns();

    const QStringList root({"<root>"});
    const QStringList none;

    // With no key to read, validation still runs, so a config can refuse an empty object.
    QTest::newRow("empty object") << none << root << "{}" << true << QString() << false
                                  << QStringList({"validate"});
    // QJsonObject keeps its keys sorted, so the order in the document is lost: zeta, alpha, Beta
    // is read as Beta, alpha, zeta, because capitals sort before small letters.
    QTest::newRow("ascending key order, capitals first")
        << none << root << R"({"zeta":"z","alpha":"a","Beta":"b"})" << true << QString() << false
        << QStringList({"<root>.Beta", "<root>.alpha", "<root>.zeta", "validate"});
    // With an empty path the key stands alone as "alpha", with neither a leading dot nor "<root>".
    QTest::newRow("empty path")
        << none << QStringList() << R"({"alpha":"a"})" << true << QString() << false
        << QStringList({"alpha", "validate"});
    // The ordered key is read ahead of the sorted ones, "ready" marks the end of the ordered keys,
    // and the later pass over the rest leaves zeta out.
    QTest::newRow("ordered key first and only once")
        << QStringList({"zeta"}) << root << R"({"zeta":"z","alpha":"a","Beta":"b"})" << true << QString() << false
        << QStringList({"<root>.zeta", "ready", "<root>.Beta", "<root>.alpha", "validate"});
    // Among the ordered keys the list decides, not the alphabet: zeta comes before alpha.
    QTest::newRow("ordered keys in list order")
        << QStringList({"zeta", "alpha"}) << root << R"({"zeta":"z","alpha":"a","Beta":"b"})" << true << QString()
        << false << QStringList({"<root>.zeta", "<root>.alpha", "ready", "<root>.Beta", "validate"});
    // "ready" is recorded even though no ordered key was found, so it means that the ordered step
    // is over, not that the keys were there.
    QTest::newRow("absent ordered key is no error")
        << QStringList({"zeta"}) << root << R"({"alpha":"a"})" << true << QString() << false
        << QStringList({"ready", "<root>.alpha", "validate"});
    // Here the empty path is spelled "<root>" in the message, unlike in the path that a reader
    // gets. The empty call list shows that validation is skipped after a failure.
    QTest::newRow("undeclared key, empty path")
        << none << QStringList() << R"({"x":1})" << false << "Unexpected key x in <root>. No parser found for such value."
        << false << QStringList();
    QTest::newRow("undeclared key, nested path")
        << none << QStringList({"<root>", "UserSettings"}) << R"({"x":1})" << false
        << "Unexpected key x in <root>.UserSettings. No parser found for such value." << false << QStringList();
    // The failure in the ordered step ends the parse before "ready", so alpha is not read although
    // it is declared and present.
    QTest::newRow("undeclared ordered key")
        << QStringList({"x"}) << root << R"({"x":1,"alpha":"a"})" << false
        << "Unexpected key x in <root>. No parser found for such value." << false << QStringList();
    // failA is reported although failB stands first in the document, since sorted key order
    // decides which failure is met first.
    QTest::newRow("first of two failing keys in key order")
        << none << root << R"({"failB":1,"failA":1})" << false << "failed at <root>.failA" << false
        << QStringList({"<root>.failA"});
    // alpha sorts before failA and has been read by then; zzz comes after it, so its undeclared
    // key is not reported.
    QTest::newRow("failing key stops the parse")
        << none << root << R"({"failA":1,"zzz":1,"alpha":"a"})" << false << "failed at <root>.failA" << false
        << QStringList({"<root>.alpha", "<root>.failA"});
    QTest::newRow("failing ordered key skips the rest")
        << QStringList({"failA"}) << root << R"({"failA":1,"alpha":"a"})" << false << "failed at <root>.failA"
        << false << QStringList({"<root>.failA"});
    // The parse can fail without leaving any error text, so a caller has to go by the result and
    // not by whether there is a text.
    QTest::newRow("null entry fails silently")
        << none << root << R"({"nullEntry":1,"zeta":"z"})" << false << QString() << false << QStringList();
    // The reader is recorded although it fails, so a call in the list means that it was started,
    // not that its value was accepted.
    QTest::newRow("reader error names the key path")
        << none << root << R"({"alpha":5})" << false << "the value of <root>.alpha is not string" << false
        << QStringList({"<root>.alpha"});
    QTest::newRow("array is not object")
        << none << QStringList({"<root>", "X"}) << "[]" << false << "the value of <root>.X is not object" << false
        << QStringList();
    QTest::newRow("string is not object")
        << none << root << R"("text")" << false << "the value of <root> is not object" << false << QStringList();
    // Validation comes after the last key: zeta is still read although alpha already holds the
    // value that will be refused.
    QTest::newRow("validation after parsing")
        << none << root << R"({"alpha":"bad","zeta":"z"})" << false << "alpha must not be bad in <root>" << true
        << QStringList({"<root>.alpha", "<root>.zeta", "validate"});
}

void TestJsonConfig::oneWayParse()
{
    QFETCH(QStringList, orderedKeys);
    OneWayConfig config(&m_root, orderedKeys);
    checkParse(config);
}

// One config goes through several parses in a row, and each step relies on what the one before
// left behind. The steps can't be reordered.
void TestJsonConfig::parseStartsWithReset()
{
    OneWayConfig config(&m_root);
    // This failure comes from validation, so it leaves a stored text, an error message and a set
    // flag for the next parse to clear.
    QVERIFY(!config.parse({"<root>"}, json(R"({"alpha":"bad"})")));
    QVERIFY(config.isError());
    QVERIFY(!config.getErrorText().isEmpty());

    // A new parse starts from the defaults, even when it fails early.
    QVERIFY(!config.parse({"<root>"}, json("[]")));
    QVERIFY(config.m_texts.isEmpty());
    QVERIFY(!config.isError());
    // The message belongs to the new failure; the one from the refused alpha is gone.
    QCOMPARE(config.getErrorText(), QStringLiteral("the value of <root> is not object"));

    // Keys before the failing one keep their new values.
    QVERIFY(!config.parse({"<root>"}, json(R"({"alpha":"a","failA":1,"zeta":"z"})")));
    // In key order alpha is stored, failA fails and zeta is not reached. A failed parse isn't
    // rolled back, so the config then holds a part of the document.
    QCOMPARE(config.m_texts, (QMap<QString, QString>{{"alpha", "a"}}));

    QVERIFY(config.parse({"<root>"}, json(R"({"zeta":"z"})")));
    QCOMPARE(config.m_texts, (QMap<QString, QString>{{"zeta", "z"}}));
    QVERIFY(config.isValid());
    // A successful parse leaves the text null and not just empty, which the table tests can't
    // show.
    QVERIFY(config.getErrorText().isNull());

    // The ordered keys stay across a reset.
    OneWayConfig ordered(&m_root, {"zeta"});
    // parse resets as well, so the list given to the constructor has to survive two resets here.
    ordered.reset();
    QVERIFY(ordered.parse({}, json(R"({"zeta":"z"})")));
    QCOMPARE(ordered.m_calls, QStringList({"zeta", "ready", "validate"}));
}

void TestJsonConfig::parseVersion_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("1") << "1" << true << 1 << QString();
    QTest::newRow("any number accepted") << "7" << true << 7 << QString();
    // The parse succeeds and yields version 0, so a true result doesn't mean that the document
    // held a usable version.
    QTest::newRow("not integral gives 0") << "1.5" << true << 0 << QString();
    // 65537 is 65536 + 1, so only the 1 is left in the low 16 bits.
    QTest::newRow("truncated to 16 bits") << "65537" << true << 1 << QString();
    QTest::newRow("string") << R"("1")" << false << 0 << "The value of <root>.Version is not number";
    QTest::newRow("boolean") << "true" << false << 0 << "The value of <root>.Version is not number";
}

void TestJsonConfig::parseVersion()
{
    QFETCH(QString, value);
    QFETCH(bool, result);
    QFETCH(int, version);
    QFETCH(QString, errorText);

    OneWayConfig config(&m_root);
    // The value goes in as raw JSON text, so the row "1" with its own quotes gives
    // {"Version":"1"}, a string, while a bare 1 gives a number.
    const QString document = QStringLiteral("{\"Version\":%1}").arg(value);
    QCOMPARE(config.parse({"<root>"}, json(document.toUtf8().constData())), result);
    // QCOMPARE needs the same type on both sides, hence the cast to the column's int. After a
    // failed read the version is 0.
    QCOMPARE(int(config.parsedVersion()), version);
    QCOMPARE(config.getErrorText(), errorText);
}

void TestJsonConfig::propagateChildErrors()
{
    OneWayConfig parent(&m_root);
    OneWayConfig child(&m_root);
    // Parent and child start with opposite flags and different texts, so both values must really
    // be taken over for the checks below to pass.
    parent.setErrorState(QStringLiteral("old"), false);
    child.setErrorState(QStringLiteral("child failed"), true);

    // The answer is false here and also below, where the child has neither text nor flag. It can
    // serve as the result of a failing reader, but it doesn't tell whether the child failed.
    QVERIFY(!parent.propagateChildErrors(child));
    QCOMPARE(parent.getErrorText(), QStringLiteral("child failed"));
    QVERIFY(parent.isError());
    QVERIFY(parent.isValid()); // the valid flag is not touched

    // An empty child text and a cleared flag replace the parent's too.
    child.setErrorState(QString(), false);
    QVERIFY(!parent.propagateChildErrors(child));
    QVERIFY(parent.getErrorText().isEmpty());
    QVERIFY(!parent.isError());
}

void TestJsonConfig::childErrorReachesParent()
{
    TwoWayConfig config(&m_root);
    QVERIFY(!config.parse({"<root>"}, json(R"({"child":{"alpha":"bad"},"name":"n"})")));
    // The child was parsed with the longer path, so its message already names <root>.child and
    // reaches the parent unchanged.
    QCOMPARE(config.getErrorText(), QStringLiteral("alpha must not be bad in <root>.child"));
    QVERIFY(config.isError());
    QVERIFY(!config.isValid());
    // Only the parent's own reader call shows up: the child's calls are not added to it, and name,
    // which sorts after child, is not reached.
    QCOMPARE(config.m_calls, QStringList({"<root>.child"}));

    QVERIFY(!config.parse({"<root>"}, json(R"({"child":{"x":1}})")));
    QCOMPARE(config.getErrorText(), QStringLiteral("Unexpected key x in <root>.child. No parser found for such value."));
    // The flag set by the first parse is gone, as an undeclared key in the child gives a text but
    // no flag.
    QVERIFY(!config.isError());
}

void TestJsonConfig::twoWayParse_data()
{
    addParseColumns();

    const QStringList root({"<root>"});
    // Capitals sort first, so Version is handled before name, yet it doesn't appear among the
    // calls. Nor does validation, which the one-way config records.
    QTest::newRow("ascending key order")
        << root << R"({"when":"2024.02.29 13:05:00.250","value":{"int":1},"name":"n","Version":1})" << true
        << QString() << false << QStringList({"<root>.name", "<root>.value", "<root>.when"});
    QTest::newRow("undeclared key, empty path")
        << QStringList() << R"({"x":1})" << false << "Unexpected key x in <root>, no writer/parser for such value found"
        << false << QStringList();
    // name sorts before x and is read first; the undeclared key is noticed only when its turn
    // comes.
    QTest::newRow("undeclared key, nested path")
        << QStringList({"<root>", "filter"}) << R"({"name":"n","x":1})" << false
        << "Unexpected key x in <root>.filter, no writer/parser for such value found" << false
        << QStringList({"<root>.filter.name"});
    // This key is declared, and writeAndReadBack shows that it is written, but it has no reader.
    // That is reported differently from a key that isn't declared at all.
    QTest::newRow("null parser") << root << R"({"noParser":1})" << false << "NULL parser for key noParser in <root>"
                                 << false << QStringList();
    QTest::newRow("null parser, empty path")
        << QStringList() << R"({"noParser":1})" << false << "NULL parser for key noParser in <root>" << false
        << QStringList();
    // Both value and zz would fail too, but name comes first and its message is the one that
    // stays.
    QTest::newRow("first failure stops")
        << root << R"({"name":5,"value":{"x":1},"zz":1})" << false << "the value of <root>.name is not string" << false
        << QStringList({"<root>.name"});
    QTest::newRow("not object") << root << "5" << false << "the value of <root> is not object" << false
                                << QStringList();
    QTest::newRow("validation after parsing")
        << root << R"({"name":"bad"})" << false << "name must not be bad in <root>" << true
        << QStringList({"<root>.name"});
}

void TestJsonConfig::twoWayParse()
{
    TwoWayConfig config(&m_root);
    checkParse(config);
}

void TestJsonConfig::writeAndReadBack()
{
    TwoWayConfig config(&m_root);
    config.m_name = QStringLiteral("first");
    // Without a time spec this is local time, which is also how the reader takes the text, so the
    // comparison after reading back holds.
    config.m_when = QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0, 250));
    config.m_value = QVariant(2.5);

    const QJsonValue written = config.toJson({"<root>"});
    QVERIFY(written.isObject());
    const QJsonObject object = written.toObject();
    // The list is sorted by key. child is missing because it has no writer, while noParser is
    // there because writing doesn't need a reader.
    QCOMPARE(object.keys(), QStringList({"Version", "name", "noParser", "value", "when"}));
    QCOMPARE(object.value("Version"), QJsonValue(1));
    QCOMPARE(object.value("when"), QJsonValue("2024.02.29 13:05:00.250"));
    // A variant is written as an object with one entry whose key is the type name, so the reader
    // can restore the type as well as the number.
    QCOMPARE(object.value("value"), QJsonValue(QJsonObject{{"double", 2.5}}));

    // The key without parser cannot be read back; without it, everything can.
    QJsonObject readable = object;
    readable.remove(QStringLiteral("noParser"));
    // insert replaces the written 1. With 3 in the document, the last check proves that the
    // version comes from there and not from a constant.
    readable.insert(QStringLiteral("Version"), 3);
    TwoWayConfig copy(&m_root);
    QVERIFY(copy.parse({"<root>"}, readable));
    QCOMPARE(copy.m_name, config.m_name);
    QCOMPARE(copy.m_when, config.m_when);
    QCOMPARE(copy.m_value, config.m_value);
    QCOMPARE(int(copy.parsedVersion()), 3);
}

void TestJsonConfig::writeSkipsKeyWithoutWriter()
{
    TwoWayConfig config(&m_root);
    // An invalid variant can't be written and would fail the whole write, so the value gets a
    // supported type first.
    config.m_value = QVariant(true);
    config.setErrorText(QStringLiteral("earlier failure"));
    // The buffer is shared with the other tests, so only the difference in rows says something
    // about this write.
    const int rowsBefore = m_root.getLogBuffer()->rowCount();

    const QJsonValue written = config.toJson({"<root>", "settings"});
    QVERIFY(written.isObject());
    QVERIFY(!written.toObject().contains(QStringLiteral("child")));
    // The write neither clears nor sets the error text.
    QCOMPARE(config.getErrorText(), QStringLiteral("earlier failure"));

    QCOMPARE(m_root.getLogBuffer()->rowCount(), rowsBefore + 1);
    QString logged;
    // An invalid time sets no lower limit, so the newest warning is found. A valid return value
    // means that a text was put into logged.
    QVERIFY(m_root.getLogBuffer()->getLastOfSeverity(MsgLoggerEnums::Warning, QDateTime(), logged).isValid());
    QCOMPARE(logged, QStringLiteral("no JSON writer for key child in <root>.settings"));
}

void TestJsonConfig::failingWriterLeavesOutputUntouched()
{
    TwoWayConfig config(&m_root);
    config.m_value = QVariant(1);
    config.m_failWriteName = true;
    // One failing writer makes the whole result null; the keys that could be written are not
    // returned.
    QVERIFY(config.toJson({"<root>"}).isNull());
    QCOMPARE(config.getErrorText(), QStringLiteral("cannot write <root>.name"));

    // The string differs from both a null value and an object, so any assignment to the output
    // would be noticed.
    QJsonValue out(QStringLiteral("untouched"));
    QVERIFY(!config.writeToJsonValue(&config, {"<root>"}, out, TwoWayConfig::getAllJsonMethods()));
    QCOMPARE(out, QJsonValue(QStringLiteral("untouched")));

    // A variant that cannot be written fails the write with the writer's text.
    config.m_failWriteName = false;
    config.m_value = QVariant(QDate(2024, 1, 1));
    QVERIFY(config.toJson({"<root>"}).isNull());
    QCOMPARE(config.getErrorText(),
             QStringLiteral("writing to json value of QVariant's type QDate is not supoported, error at <root>.value"));
}

void TestJsonConfig::copyTakesOverState()
{
    OneWayConfig config(&m_root, {"zeta"});
    // The document fails only in validation, after Version has been read. Text, flag and version
    // thus all differ from their starting values, so a member left out of the copy would show.
    QVERIFY(!config.parse({"<root>"}, json(R"({"alpha":"bad","Version":4})")));

    const OneWayConfig copy(config);
    QCOMPARE(copy.getErrorText(), config.getErrorText());
    QCOMPARE(copy.isError(), true);
    QCOMPARE(copy.isValid(), false);
    QCOMPARE(int(copy.parsedVersion()), 4);
    // The copy shares the buffer itself; it doesn't get a new one with the same settings.
    QCOMPARE(copy.getLogBuffer(), m_root.getLogBuffer());
}

// The tests run with a QCoreApplication and need no display. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJsonConfig)
#include "tst_jsonconfig.moc"
