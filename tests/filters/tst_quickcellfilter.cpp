/*
 * Checks a quick text filter for table cells, which reads its text as a wildcard pattern, plain
 * text or a regular expression. The filter works with a compiled form of its settings. A changed
 * text or mode compiles it anew, whereas a new case flag or new wildcard characters are merely
 * stored until something else compiles. Calling prepare() or assigning the filter also brings the
 * compiled form up to date. Several tests depend on this, so the order of their setter calls
 * matters.
 */
#include "MsgLoggingProducer.h"
#include "QuickCellFilter.h"
#include "WildcardConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A wildcard configuration read from its JSON form.
WildcardConfig wildcards(const MsgLoggingProducer* producer, const QString& anyRun, const QString& single)
{
    WildcardConfig config(producer);
    QJsonObject object;
    // An empty argument leaves its key out of the JSON, so the configuration keeps the standard
    // character.
    if (!anyRun.isEmpty())
        object.insert(QStringLiteral("matchZeroOrMoreChars"), anyRun);
    if (!single.isEmpty())
        object.insert(QStringLiteral("matchSingleChar"), single);
    // The call stands outside the assertion because Q_ASSERT drops its expression in release
    // builds, and the parse has to run there too. Q_UNUSED then avoids a warning about the unread
    // variable.
    const bool parsed = config.parse(QStringList(), object);
    Q_ASSERT(parsed);
    Q_UNUSED(parsed)
    return config;
}

} // namespace

class TestQuickCellFilter : public QObject
{
    Q_OBJECT

private slots:
    void newFilter();
    void matching_data();
    void matching();
    void invalidRegExp();
    void noRecompileWithoutChange();
    void newCharactersNeedPrepare();
    void assignmentPrepares();
    void equality();

private:
    MsgLoggingProducer m_log;
};

void TestQuickCellFilter::newFilter()
{
    QuickCellFilter filter(&m_log);
    QVERIFY(filter.isEmpty());
    QVERIFY(filter.isValid());
    QCOMPARE(filter.getMode(), QuickCellFilter::WildCard);
    QVERIFY(!filter.isMatchCase());
    QVERIFY(!filter.isMatchFullColumn());
    // A new filter has no text and lets every cell through, a null string included, without a call
    // to prepare().
    QVERIFY(filter.matches(QString()));
    QVERIFY(filter.matches(QStringLiteral("anything")));
    QCOMPARE(filter.getLogBuffer(), m_log.getLogBuffer());
    QCOMPARE(filter.getWildCardConfig().getMatchZeroOrMoreChars(), QChar('*'));
}

void TestQuickCellFilter::matching_data()
{
    // The mode is stored as an int and cast back to the enum in matching().
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("anyRun"); // configured characters, empty for the standard ones
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("fullColumn");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("matches");

    const int wild = QuickCellFilter::WildCard;
    const int plain = QuickCellFilter::String;
    const int regExp = QuickCellFilter::RegExp;
    // Without the whole-cell flag the text may stand anywhere in the cell, and case is ignored
    // unless asked for.
    QTest::newRow("wildcard inside") << wild << "" << "" << "pump" << false << false << "MainPump1" << true;
    QTest::newRow("wildcard inside, case") << wild << "" << "" << "pump" << true << false << "MainPump1" << false;
    QTest::newRow("wildcard inside, case ok") << wild << "" << "" << "Pump" << true << false << "MainPump1" << true;
    QTest::newRow("wildcard whole cell") << wild << "" << "" << "pump" << false << true << "MainPump1" << false;
    QTest::newRow("wildcard whole cell equal") << wild << "" << "" << "pump" << false << true << "PUMP" << true;
    // "*" takes "ain" and "?" takes "u", which leaves "M", "P" and "mp" to match themselves and
    // covers the whole cell.
    QTest::newRow("wildcard pattern") << wild << "" << "" << "M*P?mp" << false << true << "MainPump" << true;
    // A lone star finds a match in the cell "x". With the whole-cell flag, as the next two rows
    // fix, it accepts the empty cell but not "x".
    QTest::newRow("star, anywhere") << wild << "" << "" << "*" << false << false << "x" << true;
    QTest::newRow("star, whole cell, text") << wild << "" << "" << "*" << false << true << "x" << false;
    QTest::newRow("star, whole cell, empty") << wild << "" << "" << "*" << false << true << "" << true;
    // With "%" configured it takes "ump" from "Pump1". The "1" after it must still match, which is
    // why "Pump2" fails in the next row.
    QTest::newRow("percent configured") << wild << "%" << "" << "P%1" << false << true << "Pump1" << true;
    QTest::newRow("percent configured, no match") << wild << "%" << "" << "P%1" << false << true << "Pump2" << false;

    // With configured characters, a typed '*' or '?' stands for itself.
    QTest::newRow("typed star is literal") << wild << "%" << "_" << "a*b" << false << true << "a*b" << true;
    QTest::newRow("typed star matches no run") << wild << "%" << "_" << "a*b" << false << true << "axxb" << false;
    QTest::newRow("typed question mark is literal") << wild << "%" << "_" << "a?b" << false << true << "a?b" << true;
    QTest::newRow("typed question mark is no single") << wild << "%" << "_" << "a?b" << false << true << "axb" << false;
    QTest::newRow("configured single") << wild << "%" << "_" << "a_b" << false << true << "axb" << true;
    QTest::newRow("star for the single") << wild << "%" << "*" << "a*b" << false << true << "axb" << false;
    // A backslash takes the special meaning from the configured character too: the typed text 5\%
    // matches the cell "5%".
    QTest::newRow("escaped percent") << wild << "%" << "" << "5\\%" << false << true << "5%" << true;

    // As plain text the star is an ordinary character, found in "xa*by" but not standing for the
    // "xx" of "axxb".
    QTest::newRow("plain text") << plain << "" << "" << "a*b" << false << false << "xa*by" << true;
    QTest::newRow("plain text, no wildcard") << plain << "" << "" << "a*b" << false << false << "axxb" << false;
    QTest::newRow("plain text, whole cell") << plain << "" << "" << "a*b" << false << true << "xa*b" << false;
    QTest::newRow("regexp inside") << regExp << "" << "" << "P.m" << false << false << "xpump" << true;
    QTest::newRow("regexp whole cell") << regExp << "" << "" << "P.m" << false << true << "Pum" << true;
    QTest::newRow("regexp, case") << regExp << "" << "" << "P.m" << true << false << "xpump" << false;
    // The alternatives can match in two ways: "ab" with "c" covers just "abc", while "a" with
    // "bcd" covers all four characters. The whole-cell test must accept the cell because of the
    // second way.
    QTest::newRow("regexp greedy whole cell") << regExp << "" << "" << "(a|ab)(c|bcd)" << false << true << "abcd" << true;
}

void TestQuickCellFilter::matching()
{
    QFETCH(int, mode);
    QFETCH(QString, anyRun);
    QFETCH(QString, single);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, fullColumn);
    QFETCH(QString, cell);
    QFETCH(bool, matches);

    QuickCellFilter filter(&m_log);
    filter.setWildCardConfig(wildcards(&m_log, anyRun, single));
    filter.setMode(static_cast<QuickCellFilter::Mode>(mode));
    filter.setMatchCase(matchCase);
    filter.setMatchFullColumn(fullColumn);
    filter.setString(text);
    // Comes after the setters, so that the compiled form reflects all of them, whichever of them
    // compile by themselves.
    filter.prepare();
    QVERIFY(filter.isValid());
    QVERIFY(!filter.isEmpty());
    QCOMPARE(filter.matches(cell), matches);
}

void TestQuickCellFilter::invalidRegExp()
{
    QuickCellFilter filter(&m_log);
    filter.setMode(QuickCellFilter::RegExp);
    // The group is not closed, so the expression cannot be compiled.
    filter.setString(QStringLiteral("a("));
    QVERIFY(!filter.isValid());
    // An invalid filter matches nothing, not even a cell equal to its own text.
    QVERIFY(!filter.matches(QStringLiteral("a(")));
    // Clearing the text makes the filter valid again and lets all cells through, although the mode
    // is still RegExp.
    filter.setString(QString());
    QVERIFY(filter.isValid());
    QVERIFY(filter.matches(QStringLiteral("a(")));

    // A value that is no mode reads the text as plain text.
    filter.setMode(static_cast<QuickCellFilter::Mode>(7));
    filter.setString(QStringLiteral("a("));
    QVERIFY(filter.isValid());
    QVERIFY(filter.matches(QStringLiteral("xa(y")));
}

void TestQuickCellFilter::noRecompileWithoutChange()
{
    QuickCellFilter filter(&m_log);
    // Compiles the filter while case is still ignored; the following checks rely on this state.
    filter.setString(QStringLiteral("pump"));
    filter.setMatchCase(true); // stored only

    // The same text and the same mode are no change and compile nothing. "PUMP" therefore still
    // matches, although the case flag is already set.
    filter.setString(QStringLiteral("pump"));
    filter.setMode(QuickCellFilter::WildCard);
    QVERIFY(filter.matches(QStringLiteral("PUMP")));

    filter.setMode(QuickCellFilter::String); // recompiles with the stored flag
    QVERIFY(!filter.matches(QStringLiteral("PUMP")));
    QVERIFY(filter.matches(QStringLiteral("pump")));
}

void TestQuickCellFilter::newCharactersNeedPrepare()
{
    // Declared before the filter and so destroyed after it, as the filter comes to use its log
    // buffer.
    MsgLoggingProducer otherLog;
    QuickCellFilter filter(&m_log);
    filter.setMatchFullColumn(true);
    filter.setString(QStringLiteral("P%1"));
    // "%" is not special under the standard characters, so the text matches itself.
    QVERIFY(filter.matches(QStringLiteral("P%1")));

    filter.setWildCardConfig(wildcards(&otherLog, QStringLiteral("%"), QString()));
    // A new configuration also brings its log: the filter now reports to the buffer of the
    // producer that the configuration was made with.
    QCOMPARE(filter.getLogBuffer(), otherLog.getLogBuffer());
    QCOMPARE(filter.getWildCardConfig().getMatchZeroOrMoreChars(), QChar('%'));
    QVERIFY(!filter.matches(QStringLiteral("Pump1")));

    // Setting the same text again is no change, so it does not put the new characters to use.
    // After changing the configuration, call prepare().
    filter.setString(QStringLiteral("P%1"));
    QVERIFY(!filter.matches(QStringLiteral("Pump1")));
    filter.prepare();
    QVERIFY(filter.matches(QStringLiteral("Pump1")));
}

void TestQuickCellFilter::assignmentPrepares()
{
    MsgLoggingProducer otherLog;
    QuickCellFilter source(&otherLog);
    source.setWildCardConfig(wildcards(&otherLog, QStringLiteral("%"), QString()));
    source.setString(QStringLiteral("P%"));
    // This flag is set after the text, so the source has not compiled it yet. The target must work
    // from the stored settings, not take over a compiled form that is out of date.
    source.setMatchCase(true);
    source.setMatchFullColumn(true);

    QuickCellFilter target(&m_log);
    target = source;
    QVERIFY(target == source);
    // Assignment takes over the settings but not the log: the target keeps the buffer it was
    // created with.
    QCOMPARE(target.getLogBuffer(), m_log.getLogBuffer());
    QVERIFY(target.matches(QStringLiteral("Pump")));
    // Fails because of the case flag, and the next check because of the whole-cell flag, so both
    // took effect without prepare().
    QVERIFY(!target.matches(QStringLiteral("pump")));
    QVERIFY(!target.matches(QStringLiteral("xPump")));

    // A copy made by the constructor can be used at once as well.
    const QuickCellFilter copy(target);
    QVERIFY(copy == target);
    QVERIFY(copy.matches(QStringLiteral("Pump")));
}

void TestQuickCellFilter::equality()
{
    QuickCellFilter first(&m_log);
    QuickCellFilter second(&m_log);
    first.setString(QStringLiteral("Pump"));
    second.setString(QStringLiteral("PUMP"));
    // While case is ignored, texts that differ only in case select the same cells and count as
    // equal. Once both filters match case, they no longer do.
    QVERIFY(first == second);

    first.setMatchCase(true);
    second.setMatchCase(true);
    QVERIFY(!(first == second));

    second.setString(QStringLiteral("Pump"));
    QVERIFY(first == second);
    second.setMatchFullColumn(true);
    QVERIFY(!(first == second));
    // Undoes the last difference, so that the next check depends on the mode alone. The mode is
    // reset below for the same reason.
    second.setMatchFullColumn(false);
    second.setMode(QuickCellFilter::RegExp);
    QVERIFY(!(first == second));
    second.setMode(QuickCellFilter::WildCard);
    second.setWildCardConfig(wildcards(&m_log, QStringLiteral("%"), QString()));
    // Text, mode and flags agree again, so the configured characters alone make the filters
    // differ.
    QVERIFY(!(first == second));
}

// Runs without a display, as the tests need no widgets.
QTEST_GUILESS_MAIN(TestQuickCellFilter)
#include "tst_quickcellfilter.moc"
