#include "MethodCallsTest.h"
#include "MethodCatalogue.h"

#include "BaseExternWidget.h"
#include "Sim.h"

#include <QDateTime>
#include <QSet>
#include <QtTest>

// The method catalogue of the alarm screen's host object: every method has its calls,
// the calls of the dispatch, the panel and the self-tests, defaults of optional
// arguments, data roles, time specs and the identity of host objects. The other
// groups of calls have programs of their own.
class MethodCatalogueTest : public MethodCallsTest
{
    Q_OBJECT

public:
    MethodCatalogueTest() : MethodCallsTest({"dispatch", "panel", "tests"}) {}

private slots:
    void catalogueCovered();
    void optionalArgumentsFilled_data();
    void optionalArgumentsFilled();
    void dataRoles_data();
    void dataRoles();
    void timeSpec_data();
    void timeSpec();
    void uniqueIdPerHostObject();
};

void MethodCatalogueTest::catalogueCovered()
{
    const QStringList& catalogue = MethodCatalogue::methods();
    QCOMPARE(catalogue.size(), 58);
    QCOMPARE(QSet<QString>(catalogue.cbegin(), catalogue.cend()).size(), 58);
    // Every declared method is in the catalogue.
    for (const QString& declaration : m_screen->object()->methodList()) {
        const QString name = declaration.section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), -1);
        QVERIFY2(catalogue.contains(name), qPrintable(name));
    }
    // Every method has a valid call in the table; every method with arguments a call
    // with a wrong count, unless every argument has a default, and one with a wrong type
    // where it checks types.
    QSet<QString> valid;
    QSet<QString> failing;
    QSet<QString> tags;
    for (const MethodCatalogue::Call& call : MethodCatalogue::table()) {
        (call.error.isEmpty() ? valid : failing).insert(call.method);
        // The programs that share the table out tell their calls by tag and group.
        QVERIFY2(!tags.contains(QString::fromLatin1(call.tag)), call.tag);
        tags.insert(QString::fromLatin1(call.tag));
        QVERIFY2(!call.group.isEmpty(), call.tag);
    }
    for (const QString& method : catalogue) {
        QVERIFY2(valid.contains(method), qPrintable(method + " has no valid call"));
        QVERIFY2(failing.contains(method) || MethodCatalogue::withoutFailures().contains(method),
                 qPrintable(method + " has no failing call"));
    }
}

void MethodCatalogueTest::optionalArgumentsFilled_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("footer");
    QTest::newRow("default") << QVariantList() << QString();
    QTest::newRow("given") << QVariantList{"given"} << "given";
    QTest::newRow("no value") << QVariantList{QVariant()} << QString();
    QTest::newRow("further values") << QVariantList{"first", "second"} << "first";
}

void MethodCatalogueTest::optionalArgumentsFilled()
{
    // Defaults fill what the call leaves out or passes without value.
    QFETCH(QVariantList, arguments);
    QFETCH(QString, footer);
    QVERIFY(configure(*m_screen, MethodCatalogue::config()));
    m_screen->call(QStringLiteral("setFooterText"), {QStringLiteral("before")});
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("setFooterText"), arguments, error), QVariant());
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->call(QStringLiteral("getFooterText")), QVariant(footer));
}

void MethodCatalogueTest::dataRoles_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("property");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("same");
    // The format decides, ignoring case; an empty one leaves the widget's role.
    for (const char* method : {"getAllRowsData", "getVisibleRowsData"}) {
        const QString name = QString::fromLatin1(method);
        QTest::addRow("%s DISPLAY", method) << name << 0 << "DISPLAY" << "display";
        QTest::addRow("%s Edit", method) << name << 1 << "Edit" << "edit";
        QTest::addRow("%s empty, edit role", method) << name << 0 << "" << "edit";
        QTest::addRow("%s empty, display role", method) << name << 1 << "" << "display";
        QTest::addRow("%s no value, display role", method) << name << 1 << QString() << "display";
    }
}

void MethodCatalogueTest::dataRoles()
{
    QFETCH(QString, method);
    QFETCH(int, property);
    QFETCH(QString, format);
    QFETCH(QString, same);
    QVERIFY(configure(*m_screen, MethodCatalogue::config()));
    QVERIFY(m_screen->setProperty("alarmDataRole", property));
    QString error;
    const QVariant reference = m_screen->call(method, {same}, error);
    QCOMPARE(error, QString());
    QCOMPARE(reference.toList().size(), MethodCatalogue::configRows);
    // The two roles give different row data (the priority as number and as text).
    const QVariant other = m_screen->call(method, {same == QLatin1String("edit") ? "display" : "edit"}, error);
    QVERIFY(other != reference);
    const QVariantList arguments = format.isNull() ? QVariantList{QVariant()} : QVariantList{format};
    QCOMPARE(m_screen->call(method, arguments, error), reference);
    QCOMPARE(error, QString());
}

void MethodCatalogueTest::timeSpec_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QDateTime>("expected");
    const QDate day(2024, 5, 1);
    QTest::newRow("UTC") << "UTC" << QDateTime(day, QTime(10, 0), Qt::UTC);
    QTest::newRow("local time") << "LocalTime" << QDateTime(day, QTime(10, 0), Qt::LocalTime);
}

void MethodCatalogueTest::timeSpec()
{
    // A time the script passes is read in the widget's time spec, its clock time kept:
    // the value-archive query reads the history from that moment, written in local time.
    QFETCH(QString, spec);
    QFETCH(QDateTime, expected);
    QVERIFY(configure(*m_screen, MethodCatalogue::config()));
    QString error;
    QVERIFY2(m_screen->host().setWidgetProperty(QStringLiteral("timeSpec"), spec, error), qPrintable(error));
    // A clock time with an offset of its own, which the time spec replaces.
    const QDateTime start(QDate(2024, 5, 1), QTime(10, 0), Qt::OffsetFromUTC, 3 * 3600);
    const int queriesBefore = sim::queryTexts().size();
    QCOMPARE(m_screen->call(QStringLiteral("queryArchived"), {start, start.addSecs(3600), QStringList{"Sys1"}}, error),
             QVariant(QString()));
    QCOMPARE(error, QString());
    QVERIFY(ScreenFixture::waitFor([queriesBefore] { return sim::queryTexts().size() > queriesBefore; }));
    const QString text = sim::queryTexts().at(queriesBefore);
    const auto written = [](const QDateTime& time) {
        return time.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
    };
    const QString range = QStringLiteral("TIMERANGE(\"%1\", \"%2\", 1, 0)")
                              .arg(written(expected), written(expected.addSecs(3600)));
    QVERIFY2(text.contains(range), qPrintable(text + " lacks " + range));
}

void MethodCatalogueTest::uniqueIdPerHostObject()
{
    // One text per host object, the same on every call, another for another object.
    const QString id = m_screen->call(QStringLiteral("getUniqueId")).toString();
    QCOMPARE(m_screen->call(QStringLiteral("getUniqueId")).toString(), id);
    QCOMPARE(id, QStringLiteral("DRAVIK_EWO_%1")
                     .arg(reinterpret_cast<quintptr>(static_cast<QObject*>(m_screen->object())), 0, 16));
    ScreenFixture other;
    QString error;
    QVERIFY2(other.place(error), qPrintable(error));
    QVERIFY(other.call(QStringLiteral("getUniqueId")).toString() != id);
}

QTEST_MAIN(MethodCatalogueTest)
#include "tst_methodcatalogue.moc"
