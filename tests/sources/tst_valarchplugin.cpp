/*
 * Runs the value-archive query builder with a test plug-in loaded and checks what the plug-in's
 * answers do to the query text, the filter count, the client limit and the collected warnings. A
 * temporary project tree receives the plug-in library once, before the first test, and the
 * simulator is pointed at that tree. Each data row then parses a configuration naming the plug-in,
 * turns its rule sets into a filter, adds a fixed one-day range and prepares the query. Parsing
 * comes first, since it brings in the property that the filters named Later refer to.
 */
#include "QueryTestSupport.h"

#include "AlarmSourceConfiguration.h"
#include "QueryBuilderValarch.h"
#include "Sim.h"
#include "TimeRange.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace QueryTestSupport;

namespace
{
const QString later = QStringLiteral(R"({"filter": {"valueId": "Later", "numbers": ">1"}})");
const QString value = QStringLiteral(R"({"filter": {"valueId": "Value", "numbers": ">1"}})");
const QString p50 = QStringLiteral(R"({"filter": {"valueId": "Priority", "numbers": ">50"}})");
const QString valueMulti = QStringLiteral(
    R"({"fixedMultiFilter": [{"fixedFilter": {"kind": "High", "include": true, "filter":
          {"valueId": "Value", "numbers": ">1"}}}]})");

QString include(const QStringList& filters)
{
    return QStringLiteral(R"({"include": true, "filters": [%1]})").arg(filters.join(QStringLiteral(", ")));
}
}

// The value-archive query with the translator of an extension plug-in in the
// chain: conditions that the plug-in widens and filters that wait for the
// extended properties.
class ValarchPluginTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pluginAnswers_data();
    void pluginAnswers();

private:
    QTemporaryDir m_project;
    LogCapture m_log;
};

void ValarchPluginTest::initTestCase()
{
    QVERIFY(m_project.isValid());
    const QString plugins = m_project.path() + QStringLiteral("/project/bin/plugins");
    // The directories come first, because QFile::copy creates none and fails when the target
    // folder is missing. It also refuses to overwrite, which is no obstacle in a fresh temporary
    // directory.
    QVERIFY(QDir().mkpath(plugins));
    QVERIFY(QDir().mkpath(m_project.path() + QStringLiteral("/installation/bin")));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/sources/plugins/ValarchTestExt.so"),
                        plugins + QStringLiteral("/ValarchTestExt.so")));
    sim::setProjectPaths({m_project.path() + QStringLiteral("/project/")},
                         m_project.path() + QStringLiteral("/installation/"));
}

void ValarchPluginTest::cleanupTestCase()
{
    sim::reset();
}

// Qt Test calls this before each data row, so log lines of one row do not reach the next.
void ValarchPluginTest::init()
{
    quietFunctionNames(m_log);
    m_log.clear();
}

void ValarchPluginTest::pluginAnswers_data()
{
    QTest::addColumn<QStringList>("ruleSets");
    QTest::addColumn<QString>("where");
    // Counts translated filters, not conditions: the fixedMultiFilter row has two alternatives
    // joined by OR and still expects 1.
    QTest::addColumn<int>("filterCount");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("widened condition")
        << QStringList{include({value})} << " WHERE  (((value by plug-in)))" << 1 << QStringList{"Value widened"};
    // The waiting filter adds a warning but no condition, so the AND group keeps only the priority
    // test and the count is 1 for two filters.
    QTest::newRow("waiting filter") << QStringList{include({later, p50})}
                                    << " WHERE  (((('_alert_hdl.._prior' > 50))))" << 1
                                    << QStringList{"Later waits"};
    // Without a translated neighbour the set yields no WHERE at all, and the expected warning list
    // stays empty too.
    QTest::newRow("waiting filter alone") << QStringList{include({later})} << QString() << 0 << QStringList();
    QTest::newRow("waiting filter in an exclude set")
        << QStringList{QStringLiteral(R"({"include": false, "filters": [%1]})").arg(later)} << QString() << 0
        << QStringList();
    // The plug-in's alternative and the built-in one both enter the group.
    QTest::newRow("fixed multi with a widened alternative")
        << QStringList{include({valueMulti})}
        << " WHERE  (((((value by plug-in)) OR ((('_alert_hdl.._value' > 1))))))" << 1
        << QStringList{"Value widened"};
}

void ValarchPluginTest::pluginAnswers()
{
    QFETCH(QStringList, ruleSets);
    QFETCH(QString, where);
    QFETCH(int, filterCount);
    QFETCH(QStringList, warnings);

    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configuration.parse(QStringList{QStringLiteral("src")},
                                QJsonDocument::fromJson(R"({"plugins": ["ValarchTestExt"]})").object()));
    // The plug-in takes part in criteria chains once its property source exists.
    QCOMPARE(configuration.getAllAlarmProps().constLast().m_id, QStringLiteral("Later"));

    QueryBuilderValarch builder(configuration, QueryFilterParams());
    SourceAndFilter filter = filterFromSets(&m_log, QLatin1Char('[') + ruleSets.join(QStringLiteral(", ")) + ']');
    QVERIFY(!filter.isNull());
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime));
    range.setEndTime(QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::LocalTime));
    filter.timeRange = range;

    QStringList collected;
    QVERIFY(builder.prepareQuery(filter, QStringLiteral("Sys1"), collected));
    const QString select = selectPart(valarchAttributes());
    QVERIFY(builder.getQueryText().startsWith(select));
    QCOMPARE(builder.getQueryText().mid(select.size()),
             "FROM '*'  REMOTE 'Sys1'" + where +
                 R"( TIMERANGE("2024.05.01 00:00:00.000", "2024.05.02 00:00:00.000", 1, 0)  ORDER BY 0)");
    // This holds for each row, with or without a WHERE part: post-filtering is delayed and the
    // query carries no FIRST, so the limit of 1000 rests with the client.
    QVERIFY(builder.m_delayedPostFiltering);
    QCOMPARE(builder.m_clientLimit, 1000);
    QCOMPARE(builder.m_queryFilterCount, filterCount);
    QCOMPARE(collected, warnings);
}

// The application object made here is what applicationDirPath() in initTestCase() needs.
QTEST_GUILESS_MAIN(ValarchPluginTest)
#include "tst_valarchplugin.moc"
