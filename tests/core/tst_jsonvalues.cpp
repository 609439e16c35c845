/*
 * Checks the conversion of single JSON values to strings, dates, variants and lists of wildcard
 * patterns, and of dates and variants back to JSON. The readers take a path, used for the error
 * text, and an output argument; the tests give that argument a known value first, to see what a
 * failure does to it. A failed read keeps a string or variant, makes a badly formatted date
 * invalid and leaves a list with the patterns added before the bad item. Writing needs a
 * TwoWayConfig, while a plain JsonParser is enough for reading.
 */
#include <QtTest>

#include "JsonTestObjects.h"
#include "ZoneScope.h"

#include <QJsonDocument>

namespace
{
// The text becomes the only item of an array, because Qt 5 parses just arrays and objects at the
// top level. The text null gives a null value, which is not the same as the undefined value that
// comes from text that can't be parsed.
QJsonValue json(const QString& text)
{
    return QJsonDocument::fromJson(("[" + text + "]").toUtf8()).array().at(0);
}

// The path and its text are written out separately, so the expected messages don't depend on the
// function that joins a path. They have to be changed together.
const QStringList kPath({"<root>", "filter", "value"});
const QString kPathText = QStringLiteral("<root>.filter.value");
} // namespace

class TestJsonValues : public QObject
{
    Q_OBJECT

private slots:
    void readString();
    void readDateTime_data();
    void readDateTime();
    void writeDateTime();
    void readVariant_data();
    void readVariant();
    void writeVariant_data();
    void writeVariant();
    void variantRoundTrip_data();
    void variantRoundTrip();
    void readWildcards_data();
    void readWildcards();
    void wildcardsIgnoreCase();
    void wrongVariantTypeError();

private:
    MsgLoggingProducer m_root;
};

void TestJsonValues::readString()
{
    JsonParser parser(&m_root);
    // The old text shows whether a failed read touches the output.
    QString out = QStringLiteral("keep");
    QVERIFY(!parser.jsonValueToNative(kPath, json("5"), out));
    QCOMPARE(parser.getErrorText(), "the value of " + kPathText + " is not string");
    QCOMPARE(out, QStringLiteral("keep"));

    // The parser that has just failed is used again: an earlier error doesn't stop the next read.
    QVERIFY(parser.jsonValueToNative(kPath, json(R"("text")"), out));
    QCOMPARE(out, QStringLiteral("text"));
}

void TestJsonValues::readDateTime_data()
{
    // The value is JSON text, so a date carries its own quotes inside the raw string.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("zone"); // the process's own where empty
    QTest::addColumn<bool>("result");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("local time with milliseconds")
        << R"("2024.02.29 13:05:00.250")" << QByteArray() << true
        << QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0, 250), Qt::LocalTime) << QString();
    // The expected date is invalid, not the old one: once the value is known to be a string, a
    // failed conversion overwrites the output.
    QTest::newRow("other format") << R"("2024-02-29 13:05:00")" << QByteArray() << false << QDateTime()
                                  << "failed to convert string '2024-02-29 13:05:00' to QDateTime for " + kPathText;
    QTest::newRow("no milliseconds") << R"("2024.02.29 13:05:00")" << QByteArray() << false << QDateTime()
                                     << "failed to convert string '2024.02.29 13:05:00' to QDateTime for " + kPathText;
    // The text fits the format, but 2023 has no 29 February. A date that isn't in the calendar is
    // refused, while a time that merely one zone skipped is accepted below.
    QTest::newRow("no date") << R"("2023.02.29 13:05:00.000")" << QByteArray() << false << QDateTime()
                             << "failed to convert string '2023.02.29 13:05:00.000' to QDateTime for " + kPathText;

    // A clock time the clocks skipped is the moment they were put forward, shown as the
    // local time of that moment.
    QTest::newRow("skipped: Berlin, summer time begins")
        << R"("2024.03.31 02:30:00.000")" << QByteArrayLiteral("Europe/Berlin") << true
        << QDateTime(QDate(2024, 3, 31), QTime(3, 0), Qt::OffsetFromUTC, 2 * 3600) << QString();
    // Apia moved across the date line: 30 December 2011 never came.
    QTest::newRow("skipped: Apia, a whole day")
        << R"("2011.12.30 11:15:00.000")" << QByteArrayLiteral("Pacific/Apia") << true
        << QDateTime(QDate(2011, 12, 31), QTime(0, 0), Qt::OffsetFromUTC, 14 * 3600) << QString();
    // The format still decides: a skipped time without milliseconds is no date.
    QTest::newRow("skipped, no milliseconds")
        << R"("2024.03.31 02:30:00")" << QByteArrayLiteral("Europe/Berlin") << false << QDateTime()
        << "failed to convert string '2024.03.31 02:30:00' to QDateTime for " + kPathText;
}

void TestJsonValues::readDateTime()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, zone);
    QFETCH(bool, result);
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, errorText);

    // The zone has to stay in force for the read and for the comparisons, since both interpret
    // local time. It must therefore be a named object that lives to the end of the test.
    const ZoneScope zoneOfRow(zone);
    JsonParser parser(&m_root);
    // Starting from a valid time makes sure that an invalid result was really set by the failed
    // read.
    QDateTime out = QDateTime::currentDateTime();
    QCOMPARE(parser.jsonValueToNative(kPath, json(value), out), result);
    // For Berlin, 02:30 lies in the gap from 02:00 to 03:00, so the result is 03:00 at two hours
    // from UTC. For Apia, 11:15 on the missing 30 December becomes midnight of the 31st at
    // fourteen hours.
    QCOMPARE(out, dateTime);
    QCOMPARE(out.isValid(), result);
    // QDateTime compares moments, so a local time and one with a fixed offset are equal if they
    // mean the same instant. The kind of time and the offset need checks of their own.
    if (result) {
        // A local clock time stays one, its occurrence left to its reader; a skipped one
        // holds its instant.
        QCOMPARE(out.timeSpec(), dateTime.timeSpec());
        QCOMPARE(out.offsetFromUtc(), dateTime.offsetFromUtc());
    }
    QCOMPARE(parser.getErrorText(), errorText);
}

void TestJsonValues::writeDateTime()
{
    TwoWayConfig writer(&m_root);
    const QDateTime local(QDate(2024, 2, 29), QTime(13, 5, 0, 250), Qt::LocalTime);
    QCOMPARE(writer.nativeToJson(kPath, local), QJsonValue("2024.02.29 13:05:00.250"));
    // Written with the values of its own time spec, no zone mark.
    const QDateTime utc(QDate(2001, 12, 3), QTime(4, 5, 6, 7), Qt::UTC);
    // The UTC clock time is written without a shift to local time. As the reader takes such a text
    // for local time, reading it back gives another moment unless the local zone is at UTC.
    QCOMPARE(writer.nativeToJson(kPath, utc), QJsonValue("2001.12.03 04:05:06.007"));
    // An invalid date is written as an empty string and is not an error.
    QCOMPARE(writer.nativeToJson(kPath, QDateTime()), QJsonValue(""));
    QVERIFY(writer.getErrorText().isNull());

    // A non-string date fails with the string reader's text and leaves out unchanged.
    QDateTime out = local;
    // The number is refused before any date conversion starts, so the output is kept. A string in
    // the wrong format, by contrast, makes it invalid.
    QVERIFY(!writer.jsonValueToNative(kPath, json("20240229"), out));
    QCOMPARE(writer.getErrorText(), "the value of " + kPathText + " is not string");
    QCOMPARE(out, local);
}

void TestJsonValues::readVariant_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<QString>("errorText");

    // A variant is stored as an object with exactly one entry: the key names the type, the value
    // holds the content.
    const QString p = kPathText;
    QTest::newRow("bool") << R"({"bool":true})" << true << QVariant(true) << QString();
    QTest::newRow("int") << R"({"int":5})" << true << QVariant(5) << QString();
    // Halves go up towards the larger number, whatever the sign: 3.5 gives 4, while -3.5 gives -3
    // and not -4. Other fractions go to the nearest integer, as with -7.6 and -8.
    QTest::newRow("int 3.5 rounds up") << R"({"int":3.5})" << true << QVariant(4) << QString();
    QTest::newRow("int -3.5 rounds up") << R"({"int":-3.5})" << true << QVariant(-3) << QString();
    QTest::newRow("int 2.5") << R"({"int":2.5})" << true << QVariant(3) << QString();
    QTest::newRow("int -2.5") << R"({"int":-2.5})" << true << QVariant(-2) << QString();
    QTest::newRow("int 7.4") << R"({"int":7.4})" << true << QVariant(7) << QString();
    QTest::newRow("int -7.6") << R"({"int":-7.6})" << true << QVariant(-8) << QString();
    QTest::newRow("int maximum") << R"({"int":2147483647})" << true << QVariant(2147483647) << QString();
    // The range applies to the rounded number: 2147483647.4 rounds down to the largest int and
    // passes, but 2147483647.5 would round to 2147483648 and is refused.
    QTest::newRow("int just below maximum rounded")
        << R"({"int":2147483647.4})" << true << QVariant(2147483647) << QString();
    // The minimum is built as a difference because the literal 2147483648 doesn't fit in an int
    // before the minus sign is applied.
    QTest::newRow("int minimum") << R"({"int":-2147483648})" << true << QVariant(int(-2147483647 - 1)) << QString();
    QTest::newRow("int above range") << R"({"int":2147483648})" << false << QVariant()
                                     << "value 2147483648 for " + p + " is out of range of int";
    QTest::newRow("int rounds above range") << R"({"int":2147483647.5})" << false << QVariant()
                                            << "value 2147483647.5 for " + p + " is out of range of int";
    QTest::newRow("int below range") << R"({"int":-2147483649})" << false << QVariant()
                                     << "value -2147483649 for " + p + " is out of range of int";
    QTest::newRow("int huge") << R"({"int":1e300})" << false << QVariant()
                              << "value 1e+300 for " + p + " is out of range of int";
    QTest::newRow("double") << R"({"double":1.25})" << true << QVariant(1.25) << QString();
    // JSON has one number type, so the key decides: 3 under "double" gives a double and under
    // "int" would give an int.
    QTest::newRow("double from integral number") << R"({"double":3})" << true << QVariant(3.0) << QString();
    QTest::newRow("QString") << R"({"QString":"abc"})" << true << QVariant(QStringLiteral("abc")) << QString();
    // Qt resolves the alias, so the variant holds a plain double and would be written back with
    // the key "double".
    QTest::newRow("alias of double") << R"({"qreal":0.5})" << true << QVariant(0.5) << QString();
    QTest::newRow("alias of int") << R"({"qint32":2})" << true << QVariant(2) << QString();
    // Values are not converted between JSON types; even a string of digits is refused for an int.
    QTest::newRow("int with string") << R"({"int":"5"})" << false << QVariant() << "value for " + p + " is not int";
    QTest::newRow("bool with number") << R"({"bool":1})" << false << QVariant() << "value for " + p + " is not bool";
    QTest::newRow("QString with number")
        << R"({"QString":1})" << false << QVariant() << "value for " + p + " is not QString";
    // The message repeats the key as it stands in the document, not the type that Qt resolved it
    // to.
    QTest::newRow("alias with wrong type keeps the key")
        << R"({"qreal":"x"})" << false << QVariant() << "value for " + p + " is not qreal";
    // Type names are case sensitive. "Int" is unknown, which is a different error from the one for
    // uint below, a type Qt knows but the reader doesn't handle.
    QTest::newRow("unknown type name") << R"({"Int":5})" << false << QVariant()
                                       << "unknown data type Int for " + p;
    QTest::newRow("uint not supported") << R"({"uint":5})" << false << QVariant()
                                        << p + ": reading JSON to variant of type uint is not supported";
    // The text would be a valid date for the date reader, but inside a variant this type is
    // refused whatever its content.
    QTest::newRow("QDateTime not supported")
        << R"({"QDateTime":"2024.02.29 13:05:00.250"})" << false << QVariant()
        << p + ": reading JSON to variant of type QDateTime is not supported";
    QTest::newRow("no entry") << "{}" << false << QVariant()
                              << "expecting JSON object with 1 entry for " + p + ", but found 0 entries";
    // With two entries it would be open which of them gives the type, so neither is read.
    QTest::newRow("two entries") << R"({"int":1,"bool":true})" << false << QVariant()
                                 << "expecting JSON object with 1 entry for " + p + ", but found 2 entries";
    QTest::newRow("not object") << "5" << false << QVariant() << "the value of " + p + " is not object";
}

void TestJsonValues::readVariant()
{
    QFETCH(QString, value);
    QFETCH(bool, result);
    QFETCH(QVariant, variant);
    QFETCH(QString, errorText);

    JsonParser parser(&m_root);
    // A string is none of the values that a failing row could produce by mistake, such as a number
    // or an invalid variant.
    const QVariant before(QStringLiteral("keep"));
    QVariant out = before;
    QCOMPARE(parser.jsonValueToNative(kPath, json(value), out), result);
    QCOMPARE(out, result ? variant : before);
    // QVariant converts when comparing, so an int 3 equals a double 3.0. Only the type check tells
    // them apart.
    if (result)
        QCOMPARE(out.type(), variant.type());
    QCOMPARE(parser.getErrorText(), errorText);
    // Conversion failures set a text but not the error flag, which stays false for the failing
    // rows too.
    QVERIFY(!parser.isError());
}

void TestJsonValues::writeVariant_data()
{
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<QString>("expected"); // JSON text, "null" for a failure
    QTest::addColumn<QString>("errorText");

    const QString p = kPathText;
    QTest::newRow("bool") << QVariant(false) << R"({"bool":false})" << QString();
    QTest::newRow("int") << QVariant(5) << R"({"int":5})" << QString();
    QTest::newRow("double") << QVariant(2.5) << R"({"double":2.5})" << QString();
    QTest::newRow("QString") << QVariant(QStringLiteral("x")) << R"({"QString":"x"})" << QString();
    // nativeToJson can write a plain QDateTime, but not one wrapped in a variant, which matches
    // what the variant reader accepts.
    QTest::newRow("QDateTime") << QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))) << "null"
                               << "writing to json value of QVariant's type QDateTime is not supoported, error at " + p;
    // The type counts, not the number: 5 would fit in an int, but an unsigned 5 is not written.
    QTest::newRow("uint") << QVariant(5u) << "null"
                          << "writing to json value of QVariant's type uint is not supoported, error at " + p;
    // An invalid variant has an empty type name, which leaves the two spaces in a row in the
    // message.
    QTest::newRow("invalid") << QVariant() << "null"
                             << "writing to json value of QVariant's type  is not supoported, error at " + p;
}

void TestJsonValues::writeVariant()
{
    QFETCH(QVariant, variant);
    QFETCH(QString, expected);
    QFETCH(QString, errorText);

    TwoWayConfig writer(&m_root);
    // The expected text null is parsed to a null value, which is what a failed write returns. One
    // comparison thus covers successes and failures.
    QCOMPARE(writer.nativeToJson(kPath, variant), json(expected));
    QCOMPARE(writer.getErrorText(), errorText);
}

void TestJsonValues::variantRoundTrip_data()
{
    QTest::addColumn<QVariant>("variant");
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("int") << QVariant(-42);
    QTest::newRow("double") << QVariant(0.1);
    QTest::newRow("QString") << QVariant(QStringLiteral("ä \"quoted\""));
}

void TestJsonValues::variantRoundTrip()
{
    QFETCH(QVariant, variant);
    TwoWayConfig config(&m_root);
    // The value goes straight to the reader without being turned into text, so this covers the
    // conversions and not the writing and parsing of JSON text.
    const QJsonValue written = config.nativeToJson(kPath, variant);
    QVariant read;
    QVERIFY(config.jsonValueToNative(kPath, written, read));
    // The types are compared first because equality of the variants alone would accept a converted
    // value.
    QCOMPARE(read.type(), variant.type());
    QCOMPARE(read, variant);
}

void TestJsonValues::readWildcards_data()
{
    // The number of "old" patterns that are put into the list before the read.
    QTest::addColumn<int>("alreadyInList");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("patterns"); // the patterns of the list afterwards
    QTest::addColumn<QString>("errorText");

    const QString p = kPathText;
    QTest::newRow("two patterns") << 0 << R"(["*PLC*","dist?"])" << true << QStringList({"*PLC*", "dist?"})
                                  << QString();
    QTest::newRow("empty array") << 0 << "[]" << true << QStringList() << QString();
    // The reader adds to the list, so a caller who wants only the new patterns has to clear it
    // first.
    QTest::newRow("appends to the list") << 1 << R"(["b"])" << true << QStringList({"old", "b"}) << QString();
    QTest::newRow("not array") << 0 << R"("*")" << false << QStringList() << "the value of " + p + " is not array";
    // Items are counted from 0. "a" has already been added and stays, and "c" is not reached.
    QTest::newRow("second item not string")
        << 0 << R"(["a",5,"c"])" << false << QStringList({"a"}) << "The value of item # 1 in " + p + " is not string";
    // An empty pattern is refused with its own message and not treated as one that matches
    // nothing.
    QTest::newRow("empty item") << 0 << R"(["a",""])" << false << QStringList({"a"})
                                << "The value of item # 1 in " + p + " is empty string";
    QTest::newRow("invalid pattern") << 0 << R"(["[x"])" << false << QStringList()
                                     << "Invalid wildcard expression '[x', item # 0 in " + p;
    // The number is the position in the output list: "old" is 0, "a" is 1, so the null is reported
    // as item 2 although it is item 1 of the array.
    QTest::newRow("item number counts the list")
        << 1 << R"(["a",null])" << false << QStringList({"old", "a"})
        << "The value of item # 2 in " + p + " is not string";
    // The pattern contains a QString place marker. If it were put in before a later arg() call, %2
    // would be replaced by the next value, so the message must show it unchanged.
    QTest::newRow("percent sign in pattern") << 0 << R"(["%2["])" << false << QStringList()
                                             << "Invalid wildcard expression '%2[', item # 0 in " + p;
}

void TestJsonValues::readWildcards()
{
    QFETCH(int, alreadyInList);
    QFETCH(QString, value);
    QFETCH(bool, result);
    QFETCH(QStringList, patterns);
    QFETCH(QString, errorText);

    JsonParser parser(&m_root);
    QList<QRegExp> out;
    for (int i = 0; i < alreadyInList; ++i)
        out.append(QRegExp(QStringLiteral("old")));
    QCOMPARE(parser.jsonValueToNative(kPath, json(value), out), result);
    QStringList outPatterns;
    // qAsConst keeps the loop from detaching the list, that is from copying it just to read it.
    for (const QRegExp& expression : qAsConst(out))
        outPatterns << expression.pattern();
    QCOMPARE(outPatterns, patterns);
    QCOMPARE(parser.getErrorText(), errorText);
    QVERIFY(!parser.isError());
}

void TestJsonValues::wildcardsIgnoreCase()
{
    JsonParser parser(&m_root);
    QList<QRegExp> out;
    QVERIFY(parser.jsonValueToNative(kPath, json(R"(["*PLC*","sys[0-9]"])"), out));
    QCOMPARE(out.size(), 2);
    QCOMPARE(out.at(0).patternSyntax(), QRegExp::WildcardUnix);
    QCOMPARE(out.at(0).caseSensitivity(), Qt::CaseInsensitive);
    // exactMatch has to cover the whole text, so the stars are what allow "my" in front and "1"
    // behind. The small letters match because case is ignored.
    QVERIFY(out.at(0).exactMatch(QStringLiteral("myplc1")));
    QVERIFY(!out.at(0).exactMatch(QStringLiteral("myplx1")));
    // The bracket is a set of characters, here one digit, and not literal text.
    QVERIFY(out.at(1).exactMatch(QStringLiteral("SYS7")));
}

void TestJsonValues::wrongVariantTypeError()
{
    JsonParser parser(&m_root);
    // It returns false, so a reader can set the error and return in one statement.
    QVERIFY(!parser.setWrongVariantTypeError(kPath, QStringLiteral("double")));
    QCOMPARE(parser.getErrorText(), "value for " + kPathText + " is not double");
}

QTEST_GUILESS_MAIN(TestJsonValues)
#include "tst_jsonvalues.moc"
