/*
 * Turns the method catalogue into test rows and checks each call against its expectation. The
 * project is loaded once; then each row gets a new screen from init(), which calls() configures
 * before invoking the method, and which cleanup() destroys. No state of one call is therefore left
 * on the screen of the next.
 */
#include "MethodCallsTest.h"

#include "MethodCatalogue.h"
#include "Sim.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <ctime>

MethodCallsTest::MethodCallsTest(const QStringList& groups) : m_groups(groups) {}

MethodCallsTest::~MethodCallsTest() = default;

bool MethodCallsTest::configure(ScreenFixture& screen, const QString& config)
{
    if (config.isEmpty())
        return true;
    screen.setProperty("basicConfigDp", config);
    // This configuration yields no model, so there is nothing to wait for; the check is that none
    // was made.
    if (config == MethodCatalogue::noModel())
        return !screen.model();
    // Calls that return table content expect the alarms to be there, so it is not enough for the
    // model to exist.
    return ScreenFixture::waitFor(
        [&screen] { return screen.model() && screen.model()->rowCount() == MethodCatalogue::configRows; });
}

void MethodCallsTest::initTestCase()
{
    // Local time differs from UTC, so that reading a time as one or the other shows.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Makes the C library take up the changed variable before any time is converted.
    tzset();
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(MethodCatalogue::project(), error), qPrintable(error));
}

void MethodCallsTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
}

void MethodCallsTest::cleanup()
{
    m_screen.reset();
    // Self-tests still running dispose of themselves when their answers come.
    QVERIFY(sim::waitForIdle());
    // Objects released with deleteLater() are otherwise deleted only when control returns to the
    // event loop, which could be in a later row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MethodCallsTest::calls_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("rows");
    QSet<QString> tags;
    for (const MethodCatalogue::Call& call : MethodCatalogue::table()) {
        if (!m_groups.contains(call.group))
            continue;
        // The tag identifies a row in the test output, so it may occur only once among the chosen
        // groups.
        QVERIFY2(!tags.contains(QString::fromLatin1(call.tag)), call.tag);
        tags.insert(QString::fromLatin1(call.tag));
        QTest::newRow(call.tag) << call.config << call.method << call.arguments << call.result << call.error
                                << call.rows;
    }
    // A group name the catalogue does not know would leave the program without calls, so this
    // fails.
    QVERIFY2(!tags.isEmpty(), qPrintable(m_groups.join(QLatin1Char(' '))));
}

void MethodCallsTest::calls()
{
    QFETCH(QString, config);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    QFETCH(int, rows);
    QVERIFY(configure(*m_screen, config));
    QString actualError;
    const QVariant actual = m_screen->call(method, arguments, actualError);
    // A row count of 0 or more takes precedence over the result, then a pattern, then plain
    // equality. The error text is compared in every case, so a valid call must leave it empty.
    if (rows >= 0) {
        QCOMPARE(actual.type(), QVariant::List);
        QCOMPARE(actual.toList().size(), rows);
        for (const QVariant& row : actual.toList())
            QCOMPARE(row.type(), QVariant::Map);
    } else if (result.type() == QVariant::RegularExpression) {
        QCOMPARE(actual.type(), QVariant::String);
        QVERIFY2(result.toRegularExpression().match(actual.toString()).hasMatch(), qPrintable(actual.toString()));
    } else {
        // Comparing QVariants may convert between types, so a missing result is told from a value
        // first.
        QCOMPARE(actual.isValid(), result.isValid());
        QCOMPARE(actual, result);
    }
    QCOMPARE(actualError, error);
}
