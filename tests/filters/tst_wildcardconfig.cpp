/*
 * Tests how WildcardConfig takes its two wildcard characters from a JSON object and turns patterns
 * written with them into the standard form with * and ?. It also tests how a standard pattern is
 * split into pieces. Qt Test calls a slot once for each row of the slot with the same name plus
 * _data, and the row's values are fetched by column name. Configs are built locally in the slots,
 * and most report to the shared m_log, while tests that look at messages or compare logs bring
 * their own. Characters have to be parsed before processPattern can translate from them.
 */
#include <QtTest>

#include "FilterTestJson.h"
#include "FilterTestLog.h"
#include "WildcardConfig.h"

#include <QJsonDocument>
#include <QJsonObject>

class TestWildcardConfig : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void processPattern_data();
    void processPattern();
    void findClosingBracket_data();
    void findClosingBracket();
    void readPattern_data();
    void readPattern();
    void processPatternLogsDebug();
    void parse_data();
    void parse();
    void resetRestoresDefaults();
    void equality();

private:
    // Configs keep getting its address from slots where they are locals, so as a member it
    // outlives them.
    FilterTestLog m_log;
};

// A config that was never parsed must already be usable: valid, with the same characters as the
// two m_normal constants, which are the target characters of the translation.
void TestWildcardConfig::defaults()
{
    const WildcardConfig config(&m_log);
    QCOMPARE(config.getMatchZeroOrMoreChars(), QChar('*'));
    QCOMPARE(config.getMatchSingleChar(), QChar('?'));
    QVERIFY(!config.isAlwaysShowNonEmpty());
    QVERIFY(config.isValid());
    QCOMPARE(WildcardConfig::m_normalMatchZeroOrMore, QChar('*'));
    QCOMPARE(WildcardConfig::m_normalMatchSingle, QChar('?'));
}

// Patterns are C++ literals here, so "\\*" is the two-character text \*. The rows go from the
// default characters to both moved, then to one moved at a time.
void TestWildcardConfig::processPattern_data()
{
    QTest::addColumn<QString>("zeroOrMore");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const QString star("*");
    const QString question("?");
    QTest::newRow("defaults unchanged") << star << question << "a*b?" << "a*b?";
    QTest::newRow("defaults bracket") << star << question << "a[bc]" << "a[bc]";
    // A pattern that is only the any-run wildcard becomes the empty string, whichever character
    // stands for it; the % row further down gives the same result.
    QTest::newRow("defaults star alone is empty") << star << question << "*" << "";
    QTest::newRow("defaults escaped star") << star << question << "\\*" << "\\*";

    const QString pct("%");
    const QString under("_");
    QTest::newRow("any run") << pct << under << "ab%" << "ab*";
    // Once % and _ are the wildcards, a typed * or ? is plain text. It needs a backslash in the
    // result, or it would start to act as a wildcard there.
    QTest::newRow("literal star") << pct << under << "a*b" << "a\\*b";
    QTest::newRow("literal question") << pct << under << "a?b" << "a\\?b";
    QTest::newRow("single") << pct << under << "a_b" << "a?b";
    // The backslash is dropped because % means nothing special in the result. Before a character
    // that is not a configured wildcard, as in \x, it is kept.
    QTest::newRow("escaped any run") << pct << under << "\\%" << "%";
    QTest::newRow("escaped single") << pct << under << "\\_" << "_";
    QTest::newRow("escaped other") << pct << under << "\\x" << "\\x";
    QTest::newRow("any run alone is empty") << pct << under << "%" << "";
    QTest::newRow("escaped star stays") << pct << under << "\\*" << "\\*";
    QTest::newRow("trailing backslash stays") << pct << under << "ab\\" << "ab\\";

    // Here ? is still the configured single character, so it passes through as a wildcard, while *
    // has lost its role and is escaped.
    QTest::newRow("only any run moved keeps ?") << pct << question << "a?%" << "a?*";
    QTest::newRow("only any run moved, literal star") << pct << question << "a*" << "a\\*";

    // A % inside brackets is an ordinary member of the set and is copied as it stands; only the
    // one after the closing bracket turns into *.
    QTest::newRow("bracket copied, then translated") << pct << question << "[%]x%" << "[%]x*";
    // The bracket expression ends at its first unescaped ']': the wildcard
    // after it is translated, the second bracket expression is copied.
    QTest::newRow("two bracket expressions") << pct << question << "[ab]%[cd]" << "[ab]*[cd]";
    QTest::newRow("wildcard inside second bracket") << pct << question << "[ab]%[c%]" << "[ab]*[c%]";
    // Without a closing bracket the [ is left out and translation goes on behind it: a[b% loses
    // the bracket and ends as ab*.
    QTest::newRow("unclosed bracket dropped") << pct << question << "a[b%" << "ab*";
    QTest::newRow("escaped closing bracket") << pct << question << "[a\\]b]" << "[a\\]b]";
    QTest::newRow("escaped closing bracket then wildcard") << pct << question << "[a\\]b]%" << "[a\\]b]*";
    // An escaped [ opens no set, so the text after it is translated as usual and the % becomes *,
    // with the later ] staying a plain character.
    QTest::newRow("escaped opening bracket") << pct << question << "\\[a%]" << "\\[a*]";

    QTest::newRow("star as single char is literal") << pct << star << "a*%" << "a\\**";
}

// Sets both characters through parse, as a real configuration would, so a row whose characters
// were refused stops with the parser's error text instead of a confusing pattern mismatch.
void TestWildcardConfig::processPattern()
{
    QFETCH(QString, zeroOrMore);
    QFETCH(QString, single);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    WildcardConfig config(&m_log);
    QJsonObject object;
    object.insert("matchZeroOrMoreChars", zeroOrMore);
    object.insert("matchSingleChar", single);
    QVERIFY2(config.parse({"<root>", "wildcards"}, object), qPrintable(config.getErrorText()));
    QCOMPARE(config.processPattern(pattern), expected);
}

// The start column is the index of the opening bracket. In [ab]x[cd] the brackets open at 0 and 5
// and close at 3 and 8, so a search from 5 must not return the earlier 3.
void TestWildcardConfig::findClosingBracket_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");

    QTest::newRow("first of two") << "[ab]x[cd]" << 0 << 3;
    QTest::newRow("second") << "[ab]x[cd]" << 5 << 8;
    // The text is [a\]b], where the bracket at index 3 follows a backslash and is passed over,
    // which leaves the one at 5.
    QTest::newRow("escaped skipped") << "[a\\]b]" << 0 << 5;
    QTest::newRow("none") << "[ab" << 0 << -1;
    QTest::newRow("only escaped") << "[a\\]" << 0 << -1;
    QTest::newRow("closing before start only") << "a]b[c" << 3 << -1;
}

void TestWildcardConfig::findClosingBracket()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, expected);

    const WildcardConfig config(&m_log);
    const int found = config.findClosingBracket(text, start, ']', '\\');
    // A negative expectation means "not found". The check accepts any index that is not behind
    // start, so callers should test for a result greater than start rather than for -1.
    if (expected < 0) {
        QVERIFY(found <= start);
    } else {
        QCOMPARE(found, expected);
    }
}

void TestWildcardConfig::readPattern_data()
{
    QTest::addColumn<QString>("pattern");
    // The pieces: a literal as its character, the wildcards as <*> and <?>, a
    // bracket expression as <its text>.
    QTest::addColumn<QString>("pieces");

    QTest::newRow("wildcards") << "a*b?" << "a <*> b <?>";
    // A backslash is used up only before a wildcard or a bracket, which then becomes a literal.
    // Before other characters, as the next rows show, it is a literal itself.
    QTest::newRow("escaped wildcards and brackets") << R"(\*\?\[\])" << "* ? [ ]";
    QTest::newRow("a backslash before a letter") << R"(\a)" << R"(\ a)";
    QTest::newRow("two backslashes") << R"(\\)" << R"(\ \)";
    // The first backslash stands before another backslash and so stays a literal; the second one
    // escapes the star. The result is two literals and no wildcard.
    QTest::newRow("two backslashes before a wildcard") << R"(\\*)" << R"(\ *)";
    QTest::newRow("a final backslash") << R"(a\)" << R"(a \)";
    QTest::newRow("a set") << "x[ab]" << "x <[ab]>";
    // Inside a set the backslash is an ordinary member, so the ] behind it closes the set. This
    // differs from findClosingBracket, which passes over an escaped bracket.
    QTest::newRow("a backslash in a set") << R"(x[a\])" << R"(x <[a\]>)";
    // A ] directly after the opening bracket, or after its ^, is a member of the set. In []a]* the
    // set therefore ends at index 3, not at index 1.
    QTest::newRow("a closing bracket first") << "[]a]*" << "<[]a]> <*>";
    QTest::newRow("a closing bracket after the negation") << "[^]]" << "<[^]]>";
    QTest::newRow("wildcards in a set") << "[*?]" << "<[*?]>";
    // The ] counts as a first member, so nothing closes the set and both brackets are read as
    // literals. An unclosed [ is kept here, whereas processPattern drops it.
    QTest::newRow("empty brackets are not closed") << "x[]" << "x [ ]";
    QTest::newRow("an unclosed bracket") << "a[b*" << "a [ b <*>";
}

// Checks each pattern twice: the pieces are compared with the row, and a regular expression built
// from them must accept the same texts as QRegExp's own wildcard matching.
void TestWildcardConfig::readPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, pieces);

    QStringList read;
    QString expression;
    for (const WildcardConfig::PatternPiece& piece : WildcardConfig::readPattern(pattern)) {
        switch (piece.kind) {
        case WildcardConfig::PatternPiece::Literal:
            read << piece.text;
            expression += QRegExp::escape(piece.text);
            break;
        case WildcardConfig::PatternPiece::AnyChars:
            read << "<*>";
            expression += ".*";
            break;
        case WildcardConfig::PatternPiece::OneChar:
            read << "<?>";
            expression += '.';
            break;
        case WildcardConfig::PatternPiece::BracketExpression:
            read << '<' + piece.text + '>';
            // In a RegExp2 set a backslash is an escape, so it is doubled to remain a member: [a\]
            // becomes [a\\]. The copy is needed because replace changes the string in place and
            // the piece is const.
            expression += QString(piece.text).replace("\\", "\\\\");
            break;
        }
    }
    QCOMPARE(read.join(' '), pieces);
    // Where the filters' matching reads the pattern, it matches what the pieces do.
    const QRegExp matching(pattern, Qt::CaseSensitive, QRegExp::WildcardUnix);
    // A pattern that QRegExp rejects offers nothing to compare with, so such a row ends after the
    // check of its pieces.
    if (!matching.isValid())
        return;
    const QRegExp fromPieces(expression, Qt::CaseSensitive, QRegExp::RegExp2);
    QVERIFY(fromPieces.isValid());
    // The texts include the empty string, lone wildcards, brackets and backslashes, since a
    // misread escape would show up with those first.
    const QStringList texts{"",   "a",  "ab", "a*b?", "axb", "axbx", "*?[]", "\\a", "\\", "\\\\", "\\*",
                            "a\\", "xa", "xb", "x\\", "]",   "]a",   "a]",   "x",   "*",   "?"};
    for (const QString& text : texts)
        QCOMPARE(fromPieces.exactMatch(text), matching.exactMatch(text));
}

void TestWildcardConfig::processPatternLogsDebug()
{
    // A log of its own keeps the threshold change and the exact message list away from the other
    // tests.
    FilterTestLog log;
    log.setThresholds(MsgLoggerEnums::Debug);
    WildcardConfig config(&log);
    QVERIFY(config.parse({}, filterTestJson(R"({"matchZeroOrMoreChars": "%"})")));
    QCOMPARE(config.processPattern("a%"), QString("a*"));
    // The whole list is compared, so this also shows that building the config and parsing added no
    // message of their own.
    QCOMPARE(log.messages(), QStringList("token 'a%' is converted to pattern 'a*'"));

    // Nothing is built or stored while Debug messages are not logged.
    log.clear();
    log.setThresholds(MsgLoggerEnums::Warning);
    config.processPattern("b%");
    QVERIFY(log.messages().isEmpty());
}

// The error column holds the full text, path included. The errorFlag column is separate because a
// value of the wrong type or length leaves a text without setting the flag, while two equal
// characters set it.
void TestWildcardConfig::parse_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("errorFlag");

    QTest::newRow("empty object") << "{}" << true << "" << false;
    QTest::newRow("all keys")
        << R"({"alwaysShowNonEmpty": true, "matchSingleChar": "_", "matchZeroOrMoreChars": "%"})" << true << ""
        << false;
    QTest::newRow("same chars") << R"({"matchSingleChar": "#", "matchZeroOrMoreChars": "#"})" << false
                                << "wildcard chars matching 'zero or more chars' and 'single char' must be different, "
                                   "but they are the same '#'"
                                << true;
    // Only one key is given, yet the result clashes with the default * of the other character, so
    // the comparison has to run on the merged values.
    QTest::newRow("single char moved onto default any-run") << R"({"matchSingleChar": "*"})" << false
                                                            << "wildcard chars matching 'zero or more chars' and "
                                                               "'single char' must be different, but they are the "
                                                               "same '*'"
                                                            << true;
    QTest::newRow("empty single char") << R"({"matchSingleChar": ""})" << false
                                       << "the value '' must be exactly one character for <root>.wildcards.matchSingleChar"
                                       << false;
    QTest::newRow("two chars") << R"({"matchSingleChar": "ab"})" << false
                               << "the value 'ab' must be exactly one character for <root>.wildcards.matchSingleChar"
                               << false;
    QTest::newRow("number") << R"({"matchZeroOrMoreChars": 1})" << false
                            << "the value of <root>.wildcards.matchZeroOrMoreChars is not string" << false;
    QTest::newRow("flag as text") << R"({"alwaysShowNonEmpty": "true"})" << false
                                  << "The value of <root>.wildcards.alwaysShowNonEmpty is not a boolean." << false;
    // Both values are bad. QJsonObject iterates its keys in sorted order, so alwaysShowNonEmpty is
    // reported although it is written second.
    QTest::newRow("sorted key order") << R"({"matchSingleChar": "ab", "alwaysShowNonEmpty": 1})" << false
                                      << "The value of <root>.wildcards.alwaysShowNonEmpty is not a boolean." << false;
    QTest::newRow("unexpected key") << R"({"anyRun": "%"})" << false
                                    << "Unexpected key anyRun in <root>.wildcards. No parser found for such value."
                                    << false;
}

// Validity must agree with the return value of parse in each row, whereas isError is checked
// against its own column.
void TestWildcardConfig::parse()
{
    QFETCH(QString, json);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(bool, errorFlag);

    WildcardConfig config(&m_log);
    const QJsonValue value = QJsonDocument::fromJson(json.toUtf8()).object();
    QCOMPARE(config.parse({"<root>", "wildcards"}, value), ok);
    QCOMPARE(config.isValid(), ok);
    QCOMPARE(config.getErrorText(), error);
    QCOMPARE(config.isError(), errorFlag);
}

void TestWildcardConfig::resetRestoresDefaults()
{
    WildcardConfig config(&m_log);
    QVERIFY(config.parse({}, filterTestJson(R"({"alwaysShowNonEmpty": true, "matchSingleChar": "_"})")));
    QVERIFY(config.isAlwaysShowNonEmpty());

    // A second parse starts from the defaults.
    QVERIFY(config.parse({}, filterTestJson(R"({"matchZeroOrMoreChars": "%"})")));
    QCOMPARE(config.getMatchSingleChar(), QChar('?'));
    QCOMPARE(config.getMatchZeroOrMoreChars(), QChar('%'));
    QVERIFY(!config.isAlwaysShowNonEmpty());

    // A value that is not an object fails, and the % from the parse before must be gone as well: a
    // failed parse does not leave the earlier settings in place.
    QVERIFY(!config.parse({}, QJsonValue(3)));
    // The two spaces are expected, because the path between them is empty.
    QCOMPARE(config.getErrorText(), QString("the value of  is not object"));
    QCOMPARE(config.getMatchZeroOrMoreChars(), QChar('*'));
}

// The configs report to different logs, so they can be equal only if the log takes no part in the
// comparison.
void TestWildcardConfig::equality()
{
    FilterTestLog otherLog;
    WildcardConfig a(&m_log);
    WildcardConfig b(&otherLog);
    QVERIFY(a == b);

    QVERIFY(b.parse({}, filterTestJson(R"({"matchSingleChar": "_"})")));
    QVERIFY(!(a == b));
    QVERIFY(a.parse({}, filterTestJson(R"({"matchSingleChar": "_"})")));
    QVERIFY(a == b);
    // The characters are the same as in the other config now, so the flag alone must make them
    // unequal.
    QVERIFY(b.parse({}, filterTestJson(R"({"matchSingleChar": "_", "alwaysShowNonEmpty": true})")));
    QVERIFY(!(a == b));

    // A failed parse does not count: only characters and flag are compared.
    WildcardConfig failed(&m_log);
    QVERIFY(!failed.parse({}, filterTestJson(R"({"x": 1})")));
    QVERIFY(failed == WildcardConfig(&otherLog));
}

// No widgets are used, so a core application without a display is enough. The moc include below is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestWildcardConfig)
#include "tst_wildcardconfig.moc"
