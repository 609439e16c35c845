/*
 * Writes JSON texts to a simulated data point element and checks what the settings object makes of
 * them: the values it holds, the signals it emits and the lines it logs. Two signal spies and a
 * captured log are shared by the test functions and emptied before each one, while the settings
 * keep their state. Much of the story turns on the pairing of the encoded password "ENC1" with its
 * decoded text, so a function moved or run alone may start from the wrong state.
 */
#include "../core/LogCapture.h"

#include "OracleRdbSettings.h"
#include "Sim.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{
const QString element = QStringLiteral("_TovuAdmin.ArchiveAccess");
const QString secret = QStringLiteral("s3cret-Pa55");
// Names none of the three limits, so reading it brings them back to their defaults. Its "ENC1"
// must stay equal to the one in firstReadingAsksForDecoding(), or the password would have to be
// decoded again.
const QString full = QStringLiteral(R"({"connect": "db", "user": "reader", "pass": "ENC1"})");
}

// The archive access settings follow their data point element. The settings are
// a process-wide singleton, so the functions run as one story, in order.
class OracleSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Qt Test runs these slots in the order of their declaration, so a new function must be placed
    // where the state left by the one before suits it.
    void defaults();
    void firstReadingAsksForDecoding();
    void sameEncodedTextKeepsPassword();
    void failedReadingKeepsPasswordForLater();
    void readingWithoutPassword();
    void newEncodedText();
    void badTexts_data();
    void badTexts();
    void textIsUtf8();
    void passwordInNoLogLine();

private:
    void setText(const QString& text);

    LogCapture m_log;
    // Gathers the lines of the whole run, because m_log is emptied before each function.
    QStringList m_allMessages;
    OracleRdbSettings* m_settings = nullptr;
    QSignalSpy* m_changed = nullptr;
    QSignalSpy* m_decode = nullptr;
};

void OracleSettingsTest::setText(const QString& text)
{
    // A failing QVERIFY leaves only this helper; the calling test function goes on with its own
    // checks.
    QVERIFY(sim::setValue(element, text));
    QVERIFY(sim::waitForIdle());
}

void OracleSettingsTest::initTestCase()
{
    sim::reset();
    QVERIFY(sim::addSystem(1, "Sys1", true));
    QVERIFY(sim::addType("_TovuAdmin", {{"ArchiveAccess", TEXT_VAR}}) != 0);
    QVERIFY(sim::addDp("_TovuAdmin", "_TovuAdmin") != 0);
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_settings = OracleRdbSettings::getInstance(&m_log);
    QCOMPARE(OracleRdbSettings::getInstance(nullptr), m_settings);
    m_changed = new QSignalSpy(m_settings, &OracleRdbSettings::changed);
    m_decode = new QSignalSpy(m_settings, &OracleRdbSettings::passwordDecodeRequested);
}

void OracleSettingsTest::cleanupTestCase()
{
    delete m_changed;
    delete m_decode;
    sim::reset();
}

void OracleSettingsTest::init()
{
    // Runs before each test function and each data row, so the lines must be saved before the log
    // is cleared.
    m_allMessages += m_log.messages();
    m_log.clear();
    m_changed->clear();
    m_decode->clear();
}

void OracleSettingsTest::defaults()
{
    QVERIFY(m_settings->getConnect().isEmpty());
    QVERIFY(m_settings->getUser().isEmpty());
    QVERIFY(m_settings->getPass().isEmpty());
    QCOMPARE(m_settings->getMaxAlarms(), 50000u);
    QCOMPARE(m_settings->getBatchSize(), 500u);
    QCOMPARE(m_settings->getMaxBatches(), 20u);
    QVERIFY(!m_settings->isFilled());
    // Connect string, user and password are all missing here; the connect string is reported
    // first.
    QCOMPARE(m_settings->getMissingDescr(), QStringLiteral("Missing connect string for connection to ORACLE archive"));
    // The element's first value is empty: only changed().
    OracleRdbSettings::init(&m_log);
    QVERIFY(sim::waitForIdle());
    // A second init() must not subscribe again: there is still one subscription and one changed().
    OracleRdbSettings::init(&m_log);
    QCOMPARE(sim::subscriptionCount(), 1);
    QCOMPARE(m_changed->count(), 1);
    QCOMPARE(m_decode->count(), 0);
}

void OracleSettingsTest::firstReadingAsksForDecoding()
{
    setText(R"({"connect": "db", "user": "reader", "pass": "ENC1", "maxAlarms": 70, "batchSize": 5, "maxBatches": 2})");
    QCOMPARE(m_decode->count(), 1);
    QCOMPARE(m_decode->first().first().toString(), QStringLiteral("ENC1"));
    QCOMPARE(m_changed->count(), 1);
    QCOMPARE(m_settings->getConnect(), QStringLiteral("db"));
    QCOMPARE(m_settings->getUser(), QStringLiteral("reader"));
    QCOMPARE(m_settings->getMaxAlarms(), 70u);
    QCOMPARE(m_settings->getBatchSize(), 5u);
    QCOMPARE(m_settings->getMaxBatches(), 2u);
    QVERIFY(!m_settings->isFilled());
    QCOMPARE(m_settings->getMissingDescr(), QStringLiteral("Missing password for connection to ORACLE archive"));
    m_settings->setPassWord(secret);
    QVERIFY(m_settings->isFilled());
    QVERIFY(m_settings->getMissingDescr().isEmpty());
    // One changed() came from the reading, the second from setPassWord().
    QCOMPARE(m_changed->count(), 2);
}

void OracleSettingsTest::sameEncodedTextKeepsPassword()
{
    setText(full);
    QCOMPARE(m_decode->count(), 0);
    QCOMPARE(m_settings->getPass(), secret);
    // The limit of 70 from the earlier reading does not linger: a key left out means the default.
    QCOMPARE(m_settings->getMaxAlarms(), 50000u);
    QVERIFY(m_settings->isFilled());
}

void OracleSettingsTest::failedReadingKeepsPasswordForLater()
{
    // "maxAlarms" sorts before "pass" and "user": the reading stops there.
    setText(R"({"connect": "db", "user": "reader", "pass": "ENC1", "maxAlarms": 0})");
    QVERIFY(!m_settings->isFilled());
    // The user was "reader" before, so a reading drops the old values first, even when it then
    // fails.
    QVERIFY(m_settings->getUser().isEmpty());
    QCOMPARE(m_log.messages().filter(QRegularExpression("^[23]\\|")),
             QStringList{"2|error parsing ORACLE Archive Settings JSON: The value must be positive at maxAlarms"});
    QCOMPARE(m_changed->count(), 1);
    // The failed reading did not break the pair of "ENC1" and its password, so no new decoding is
    // requested.
    setText(full);
    QCOMPARE(m_decode->count(), 0);
    QCOMPARE(m_settings->getPass(), secret);
    QVERIFY(m_settings->isFilled());
}

void OracleSettingsTest::readingWithoutPassword()
{
    setText(R"({"connect": "db", "user": "reader"})");
    // The encoded text of the earlier reading still counts for the check.
    QVERIFY(m_settings->isValid());
    QVERIFY(!m_settings->isFilled());
    QCOMPARE(m_settings->getMissingDescr(), QStringLiteral("Missing password for connection to ORACLE archive"));
    setText(full);
    QCOMPARE(m_decode->count(), 0);
    QCOMPARE(m_settings->getPass(), secret);
}

void OracleSettingsTest::newEncodedText()
{
    setText(R"({"connect": "db", "user": "reader", "pass": "ENC2"})");
    QCOMPARE(m_decode->count(), 1);
    QCOMPARE(m_decode->first().first().toString(), QStringLiteral("ENC2"));
    QVERIFY(m_settings->getPass().isEmpty());
    // The first encoded text is no longer paired with a password.
    setText(full);
    // The spy counts both requests of this function: "ENC2" first, then "ENC1" again.
    QCOMPARE(m_decode->count(), 2);
    QVERIFY(m_settings->getPass().isEmpty());
    // Pairs "ENC1" with the password again; badTexts() and textIsUtf8() rely on it.
    m_settings->setPassWord(secret);
}

void OracleSettingsTest::badTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // True where the root is an object: the old values are then dropped and changed() is emitted
    // despite the error. Otherwise the settings stay as they were.
    QTest::addColumn<bool>("changed");

    const QString json = "2|error parsing ORACLE Archive Settings JSON: ";
    const QString string = "2|error parsing ORACLE Archive Settings string: ";
    QTest::newRow("zero") << R"({"maxAlarms": 0})" << json + "The value must be positive at maxAlarms" << true;
    QTest::newRow("negative") << R"({"maxAlarms": -4})" << json + "The value must be positive at maxAlarms" << true;
    QTest::newRow("fraction") << R"({"maxAlarms": 1.5})" << json + "The value must be positive at maxAlarms" << true;
    // One more than 2147483647, the largest 32-bit signed integer.
    QTest::newRow("too large") << R"({"maxAlarms": 2147483648})" << json + "The value must be positive at maxAlarms"
                               << true;
    QTest::newRow("not a number") << R"({"batchSize": "5"})" << json + "The value of batchSize is not a number." << true;
    QTest::newRow("not a string") << R"({"connect": 5})" << json + "the value of connect is not string" << true;
    QTest::newRow("unknown key") << R"({"port": 1521})"
                                 << json + "Unexpected key port in <root>. No parser found for such value." << true;
    QTest::newRow("no user") << R"({"connect": "db"})" << json + "Missing user name for connection to ORACLE archive"
                             << true;
    QTest::newRow("array") << "[1]" << string + "the root of alarm screen JSON configuration is not object" << false;
    QTest::newRow("not JSON") << "{connect" << string + "unterminated object" << false;
}

void OracleSettingsTest::badTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, changed);

    // Gives each row the same filled settings to start from; the log and the spy are cleared
    // afterwards so that only the bad text counts.
    setText(full);
    m_log.clear();
    m_changed->clear();
    setText(text);
    QCOMPARE(m_log.messages().filter(QRegularExpression("^[23]\\|")), QStringList{message});
    QCOMPARE(m_changed->count(), changed ? 1 : 0);
    // For "zero" the connect string is dropped and must be empty. "no user" brings its own "db",
    // and "array" leaves the "db" of the full text in place, so for both it must not be empty.
    QCOMPARE(m_settings->getConnect().isEmpty(), changed && !text.contains("\"db\""));
    // An empty text changes nothing but still reports.
    m_changed->clear();
    setText(full);
    setText(QString());
    // One signal for the full text and one for the empty text.
    QCOMPARE(m_changed->count(), 2);
    QCOMPARE(m_settings->getPass(), secret);
}

void OracleSettingsTest::textIsUtf8()
{
    // These characters take two or three bytes each in UTF-8, so decoding them as Latin-1 would
    // change the text.
    setText(QStringLiteral(R"({"connect": "db-Zürich-日本", "user": "reader", "pass": "ENC1"})"));
    QCOMPARE(m_settings->getConnect(), QStringLiteral("db-Zürich-日本"));
    QCOMPARE(m_settings->getPass(), secret);
    QVERIFY(m_settings->isValid());
}

void OracleSettingsTest::passwordInNoLogLine()
{
    m_allMessages += m_log.messages();
    // Without enough collected lines the search below would pass without proving anything.
    QVERIFY(m_allMessages.size() > 10);
    for (const QString& message : qAsConst(m_allMessages))
        QVERIFY2(!message.contains(secret), qPrintable(message));
}

QTEST_GUILESS_MAIN(OracleSettingsTest)
#include "tst_oraclesettings.moc"
