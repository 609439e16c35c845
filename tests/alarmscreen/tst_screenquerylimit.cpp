#include "ScreenFixture.h"

#include "Constants.h"
#include "OracleRdbSettings.h"
#include "OracleRows.h"
#include "Sim.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {
// Three systems with six alarms each, a minute apart, archived in both archives. The
// value archive answers at most four alarms per system, the relational archive four
// for the whole query. The TOLVEX plug-in is active: it gives each alarm of a "Plant"
// the device type "Pump".
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"},
                {"number": 3, "name": "Sys3"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool"},
              "_TxDeviceDefinition": {"type": "string", "dpType": "string"},
              "_RDBArchive": {"schema": "dyn_string"}, "_TovuAdmin": {"ArchiveAccess": "string"}},
    "dps": [{"name": "ValarchCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["Sys1"], "archiveSource": "ArchiveValarch",
                        "maxValarchValues": 4, "plugins": ["Gorlat"]}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "deviceType", "title": "Device"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true}}}},
            {"name": "OracleCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["Sys1"], "archiveSource": "ArchiveOracle", "plugins": ["Gorlat"]}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "deviceType", "title": "Device"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true}}}},
            {"name": "PumpDevice", "type": "_TxDeviceDefinition", "values": {"type": "Pump", "dpType": "Plant"}},
            {"name": "_RDBArchive", "type": "_RDBArchive",
             "values": {"schema": ["1:Sys1:ARCH", "2:Sys2:ARCH", "3:Sys3:ARCH"]}},
            {"name": "_TovuAdmin", "type": "_TovuAdmin", "values": {"ArchiveAccess": {
                "connect": "archive-db", "user": "reader", "pass": "czNjcjN0",
                "maxAlarms": 4, "batchSize": 2, "maxBatches": 2}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant", "system": "Sys2"},
            {"name": "p3", "type": "Plant", "system": "Sys3"}],
    "alerts": [%1]
})";

const QStringList systemNames{"Sys1", "Sys2", "Sys3"};
const int alarmsPerSystem = 6;

// Alarm n (1 to 6) of a system came 700 - 100 n seconds before the start.
int cameSeconds(int n)
{
    return -700 + 100 * n;
}

QString alarmText(const QString& system, int n)
{
    return QStringLiteral("%1 alarm %2").arg(system).arg(n);
}

QByteArray projectDescription()
{
    QStringList alerts;
    for (int s = 0; s < systemNames.size(); ++s) {
        for (int n = 1; n <= alarmsPerSystem; ++n) {
            alerts << QStringLiteral(R"({"dpe": "%1p%2.a", "came": %3, "attributes": {"_text": "%4", "_prior": 50}})")
                          .arg(s == 0 ? QString() : systemNames.at(s) + QLatin1Char(':'))
                          .arg(s + 1)
                          .arg(cameSeconds(n))
                          .arg(alarmText(systemNames.at(s), n));
        }
    }
    return QString::fromLatin1(Project).arg(alerts.join(QStringLiteral(",\n"))).toUtf8();
}
} // namespace

// A History query that a row limit cuts says so where the operator looks and where the
// panel's script listens, in both archives with an extension plug-in active: the
// panel's query line names the limit and what to do, the footer marks its counts as
// incomplete, one Warning is logged, and the state event tells a cut answer from a
// complete one.
class ScreenQueryLimitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cutAnswerSaysSo_data();
    void cutAnswerSaysSo();

private:
    QString labelText(const char* name) const
    {
        const QLabel* label = m_screen->child<QLabel>(name);
        return label ? label->text() : QString();
    }

    std::unique_ptr<ScreenFixture> m_screen;
    QDateTime m_start;
};

void ScreenQueryLimitTest::initTestCase()
{
    qRegisterMetaType<Constants::SourceState>();
    const QString plugin = QDir(QStringLiteral(STAGE_WIDGET_DIR)).filePath(QStringLiteral("../plugins/Gorlat.so"));
    const QString target = ScreenFixture::projectFolder() + QStringLiteral("/bin/plugins/Gorlat.so");
    QFile::remove(target);
    QVERIFY2(QFile::copy(plugin, target), qPrintable(plugin));
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(projectDescription(), error), qPrintable(error));
    sim::setOracleAccount(QStringLiteral("reader"), QStringLiteral("s3cr3t"));
    m_start = QDateTime::currentDateTime();
}

void ScreenQueryLimitTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
}

void ScreenQueryLimitTest::cleanup()
{
    m_screen.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QVERIFY(sim::waitForIdle());
}

void ScreenQueryLimitTest::cutAnswerSaysSo_data()
{
    QTest::addColumn<QString>("configDp");
    QTest::addColumn<QStringList>("systems");
    // The alarms of each system in the time range: the last ones.
    QTest::addColumn<int>("inRange");

    for (const QString& configDp : {QStringLiteral("ValarchCfg"), QStringLiteral("OracleCfg")}) {
        const char* archive = configDp == QLatin1String("ValarchCfg") ? "value archive" : "relational archive";
        QTest::addRow("%s, over the limit, one system", archive) << configDp << QStringList{"Sys1"} << 6;
        QTest::addRow("%s, over the limit, three systems", archive) << configDp << systemNames << 6;
        // The archives stop at the limit and do not tell whether more rows waited.
        QTest::addRow("%s, at the limit", archive) << configDp << QStringList{"Sys1"} << 4;
        QTest::addRow("%s, below the limit", archive) << configDp << QStringList{"Sys1"} << 3;
    }
}

void ScreenQueryLimitTest::cutAnswerSaysSo()
{
    QFETCH(QString, configDp);
    QFETCH(QStringList, systems);
    QFETCH(int, inRange);
    const bool valueArchive = configDp == QLatin1String("ValarchCfg");

    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    m_screen->setProperty("basicConfigDp", configDp);
    m_screen->call(QStringLiteral("ownerPanelReady"));
    m_screen->call(QStringLiteral("enableWarningPopup"), {false});
    QVERIFY(ScreenFixture::waitFor([this] { return !m_screen->sortedColumnTexts().isEmpty(); }));
    if (!valueArchive) {
        // The panel's script has answered the password request.
        const OracleRdbSettings* access =
            OracleRdbSettings::getInstance(dynamic_cast<const MsgLoggingProducer*>(m_screen->widget()));
        QTRY_VERIFY_WITH_TIMEOUT(access->isFilled(), 30000);
    }

    // The alarms in the range, oldest first: the value archive keeps the first four of
    // each system, the relational archive the first four of all, which its stand-in
    // serves as the server does under the statement's row limit.
    const int first = alarmsPerSystem - inRange + 1;
    QStringList expected;
    sim::OracleResult rows;
    for (int n = first; n <= alarmsPerSystem; ++n) {
        for (const QString& system : systems) {
            const QString dpe = (system == QLatin1String("Sys1") ? QString() : system + QLatin1Char(':')) +
                                QStringLiteral("p%1.a").arg(system.right(1));
            rows.rows << OracleRows::archiveRow(m_start.addSecs(cameSeconds(n)), 0, system + ':' + dpe.section(':', -1),
                                                QStringLiteral("Plant"),
                                                OracleRows::packedElementId(sim::id(dpe)), alarmText(system, n));
            // The archive knows the element's type by its number.
            rows.rows.last()[6] = int(sim::id(dpe).getDpType());
            if (valueArchive ? n < first + 4 : rows.rows.size() <= 4)
                expected << alarmText(system, n);
        }
    }
    expected.sort();
    sim::addOracleResult(rows);
    // What says that the limit cut the answer.
    const bool cut = valueArchive ? inRange >= 4 : rows.rows.size() >= 4;
    const QString notice = !cut ? QString()
                           : valueArchive ? QStringLiteral("limit of 4 alarms per system reached for %1")
                                                .arg(systems.join(QStringLiteral(", ")))
                                          : QStringLiteral("limit of 4 alarms reached");

    // Only what matters here is kept in the screen's log.
    m_screen->setProperty("userLogSeverity", int(MsgLoggerEnums::Warning));
    m_screen->clearLog();
    m_screen->takeEvents();
    QCOMPARE(m_screen->call(QStringLiteral("queryArchived"),
                            {m_start.addSecs(cameSeconds(first) - 50), m_start.addSecs(60), systems}, error),
             QVariant(QString()));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->property("sourceState").toInt(), int(Constants::QueryFinished),
                              30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->sortedColumnTexts(), expected, 30000);
    // The plug-in took part.
    const QStringList pumps = QVector<QString>(expected.size(), QStringLiteral("Pump")).toList();
    QCOMPARE(m_screen->alarmTexts(QStringLiteral("Device")), pumps);

    // The panel's query line names the cut and what to do.
    QCOMPARE(labelText("labelQueryState"),
             cut ? QStringLiteral("Query completed: %1 — narrow the time range or the filter").arg(notice)
                 : QStringLiteral("Query completed"));
    // The footer marks its counts as incomplete.
    const QString counts = QStringLiteral("Displaying %1 of %1 alarms").arg(expected.size());
    QTRY_COMPARE_WITH_TIMEOUT(labelText("lblStatus"),
                              cut ? counts + QStringLiteral(" (incomplete: query limit reached)") : counts, 30000);
    // One Warning for the query.
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning),
             cut ? QStringList{QStringLiteral("incomplete answer: ") + notice} : QStringList());
    // The panel's script tells a cut answer from a complete one.
    const QList<ScreenFixture::Event> states = m_screen->takeEvents(QStringLiteral("sourceStateChanged"));
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last().args.value(QStringLiteral("iState")).toInt(), int(Constants::QueryFinished));
    QCOMPARE(states.last().args.value(QStringLiteral("bLimitReached")), QVariant(cut));
    const QVariantMap statistics = m_screen->call(QStringLiteral("getSourceStatistics")).toMap();
    QCOMPARE(statistics.value(QStringLiteral("limitReached")), QVariant(cut));

    // Back on live alarms nothing is cut.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys1")}, error), QVariant(true));
    QTRY_VERIFY_WITH_TIMEOUT(!labelText("lblStatus").contains(QStringLiteral("incomplete")), 30000);
}

QTEST_MAIN(ScreenQueryLimitTest)
#include "tst_screenquerylimit.moc"
