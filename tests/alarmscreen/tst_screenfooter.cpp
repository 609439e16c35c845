#include "ScreenFixture.h"

#include "AlertPlayer.h"
#include "MsgLoggingProducer.h"
#include "PauseModeConfiguration.h"
#include "Sim.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// Two pending alerts of the own system; the user settings give the pause controls
// with a colour of the colour database and a pause of 30 s.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Settings": {"SettingJSON": "string", "DefaultFilter": "int"},
              "Plant": {"a": "bool", "b": "bool"}},
    "dps": [{"name": "FooterCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "Priority", "title": "Prio"}]}}}},
            {"name": "OtherCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Text", "title": "Alarm"}]}}}},
            {"name": "NoProxyCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "ProxyModelConfiguration": {"columns": [{"id": "NoSuchProperty", "title": "X"}]}}}},
            {"name": "FooterUser", "type": "Settings", "values": {"DefaultFilter": 0, "SettingJSON": {
                "Version": 1, "showConnectMap": true,
                "pauseModeConfiguration": {"color": "PauseCol", "duration": 30}}}},
            {"name": "p1", "type": "Plant"}],
    "alerts": [{"dpe": "p1.a", "came": -50, "attributes": {"_text": "first", "_prior": 90}},
               {"dpe": "p1.b", "came": -40, "attributes": {"_text": "second", "_prior": 50}}]
})";

const char* const ColorDatabase = "\"PauseCol\" N {255,0,255}\n";

// User settings with the pause mode configuration.
QString pauseSettings(const QString& color, qint64 duration)
{
    return QStringLiteral(R"({"Version": 1, "showConnectMap": true,
                              "pauseModeConfiguration": {"color": "%1", "duration": %2}})")
        .arg(color)
        .arg(duration);
}
} // namespace

// The status bar of the screen: the footer built from its template and the proxy
// model's counts, the counts reported to the panel, and pause mode holding back new
// alarms until the screen resumes.
class ScreenFooterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaultFooterAndCounts();
    void footerTemplates_data();
    void footerTemplates();
    void pauseHoldsUpdatesAndCatchesUp();
    void pauseEndsByItself();
    void zeroPauseEndsAtOnce();
    void overlongPauseIsLimited();
    void hiddenPanelKeepsPauseAndMap();
    void withoutProxyModel();

private:
    QString footer() const { return m_screen->child<QLabel>("lblStatus")->text(); }
    QString runningState() const { return m_screen->child<QLabel>("lblRunningState")->text(); }
    // The last counts the panel heard of, as "total/filtered".
    QString lastRowCounts();
    // A new alert of p1 comes now, after any pause that started before.
    void newAlert(const QString& text);
    // The timer that ends a pause.
    QTimer* pauseTimer() const;

    std::unique_ptr<ScreenFixture> m_screen;
    // The alerts of the project: each test starts from them alone.
    QList<SimAlert> m_projectAlerts;
};

void ScreenFooterTest::initTestCase()
{
    QVERIFY(ScreenFixture::writeColorDatabase(ColorDatabase));
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    m_projectAlerts = sim::alerts();
}

void ScreenFooterTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    m_screen->setProperty("userLogSeverity", int(MsgLoggerEnums::Debug));
    m_screen->setProperty("basicConfigDp", QStringLiteral("FooterCfg"));
    m_screen->setProperty("userSettingsDp", QStringLiteral("FooterUser"));
    QVERIFY(ScreenFixture::waitFor([this] { return m_screen->model() && m_screen->model()->rowCount() >= 2; }));
}

void ScreenFooterTest::cleanup()
{
    m_screen.reset();
    const QList<SimAlert> alerts = sim::alerts();
    for (const SimAlert& alert : alerts) {
        const bool fromProject = std::any_of(m_projectAlerts.begin(), m_projectAlerts.end(), [&alert](const SimAlert& own) {
            return own.dpe == alert.dpe && own.time == alert.time && own.index == alert.index;
        });
        if (!fromProject)
            QVERIFY(sim::removeAlert(alert.dpe, alert.time, alert.index));
    }
}

QString ScreenFooterTest::lastRowCounts()
{
    const QList<ScreenFixture::Event> events = m_screen->takeEvents(QStringLiteral("rowCountsChanged"));
    if (events.isEmpty())
        return QString();
    const QVariantMap& args = events.last().args;
    return QStringLiteral("%1/%2").arg(args.value(QStringLiteral("iTotal")).toInt()).arg(
        args.value(QStringLiteral("iFiltered")).toInt());
}

void ScreenFooterTest::newAlert(const QString& text)
{
    QString error;
    int index = 0;
    // Whole seconds later than anything before: the pause compares alarm times.
    const QDateTime time = QDateTime::currentDateTime().addSecs(1);
    QVERIFY2(AlertPlayer::came(QStringLiteral("p1.a"), {{"_text", text}, {"_prior", 70}}, time, index, error),
             qPrintable(error));
}

QTimer* ScreenFooterTest::pauseTimer() const
{
    // The screen creates the pause timer first among its own timers.
    const QList<QTimer*> timers = m_screen->widget()->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    return timers.isEmpty() ? nullptr : timers.first();
}

void ScreenFooterTest::defaultFooterAndCounts()
{
    QTRY_COMPARE_WITH_TIMEOUT(footer(), QStringLiteral("Displaying 2 of 2 alarms"), 30000);
    QCOMPARE(m_screen->call(QStringLiteral("getFooterText")), QVariant(QStringLiteral("Displaying 2 of 2 alarms")));
    QCOMPARE(m_screen->widget()->property("totalRowCount"), QVariant(2));
    QCOMPARE(m_screen->widget()->property("filteredRowCount"), QVariant(2));
    QCOMPARE(lastRowCounts(), QStringLiteral("2/2"));
    QCOMPARE(m_screen->call(QStringLiteral("isViewFiltered")), QVariant(false));

    // A new alarm refreshes the footer and the counts of the panel.
    newAlert(QStringLiteral("third"));
    QTRY_COMPARE_WITH_TIMEOUT(footer(), QStringLiteral("Displaying 3 of 3 alarms"), 30000);
    QCOMPARE(lastRowCounts(), QStringLiteral("3/3"));
    // The screen-wide statistics reach the panel too.
    const QList<ScreenFixture::Event> stats = m_screen->takeEvents(QStringLiteral("filterStatisticsChanged"));
    QVERIFY(!stats.isEmpty());
    QVERIFY(stats.last().args.contains(QStringLiteral("mContent")));
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Debug)
                .filter(QRegularExpression(QStringLiteral("^\\[AlarmsScreenWidget::totalRowCountChange\\(\\)\\] count 3"
                                                          "\\[AlarmsScreenWidget::unacknowledgedAlarmCountChanged\\(\\)\\] "
                                                          "count 3, model 0x")))
                .size() >= 1);
}

void ScreenFooterTest::footerTemplates_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("counts") << QVariantList{QStringLiteral("{{total_alarms_count}} alarms, {{ unack_total_count }} "
                                                           "not acknowledged")}
                            << QStringLiteral("2 alarms, 2 not acknowledged");
    QTest::newRow("no placeholders") << QVariantList{QStringLiteral("Plant alarms")} << QStringLiteral("Plant alarms");
    QTest::newRow("filter name") << QVariantList{QStringLiteral("[{{filter_name}}] {{filtered_alarms_count}}")}
                                 << QStringLiteral("[No Filter] 2");
    // The proxy model answers names it does not keep with its own marker.
    QTest::newRow("unknown name") << QVariantList{QStringLiteral("{{no_such_count}}!")}
                                  << QStringLiteral("invalid-parameter!");
    QTest::newRow("default text") << QVariantList() << QString();
}

void ScreenFooterTest::footerTemplates()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    QTRY_COMPARE_WITH_TIMEOUT(footer(), QStringLiteral("Displaying 2 of 2 alarms"), 30000);
    m_screen->takeEvents();
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("setFooterText"), arguments, error), QVariant());
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->call(QStringLiteral("getFooterText")), QVariant(expected));
    QCOMPARE(lastRowCounts(), QStringLiteral("2/2"));
    // The panel's template stays for later counts, whatever the automatic footer says.
    QCOMPARE(m_screen->call(QStringLiteral("enableAutoFooter")), QVariant());
    QCOMPARE(m_screen->call(QStringLiteral("updateFooterText")), QVariant());
    QCOMPARE(m_screen->call(QStringLiteral("getFooterText")), QVariant(expected));
}

void ScreenFooterTest::pauseHoldsUpdatesAndCatchesUp()
{
    QCOMPARE(m_screen->call(QStringLiteral("test_isPauseModeEnabled")), QVariant(true));
    QAbstractButton* pause = m_screen->child<QAbstractButton>("pauseButton");
    QAbstractButton* resume = m_screen->child<QAbstractButton>("resumeButton");
    const QColor resumeColor = resume->palette().color(QPalette::Button);
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY2(runningState() == QStringLiteral("PAUSED - 29") || runningState() == QStringLiteral("PAUSED - 30"),
             qPrintable(runningState()));
    QCOMPARE(pause->palette().color(QPalette::Button), QColor(255, 0, 255));
    QCOMPARE(pause->palette().color(QPalette::Inactive, QPalette::Button), QColor(255, 0, 255));

    // Alarms that come while paused stay out of the table; the footer counts them.
    newAlert(QStringLiteral("held 1"));
    newAlert(QStringLiteral("held 2"));
    QTRY_COMPARE_WITH_TIMEOUT(footer(), QStringLiteral("Displaying 2 of 4 alarms"), 30000);
    QCOMPARE(m_screen->model()->rowCount(), 2);
    QCOMPARE(m_screen->call(QStringLiteral("isViewFiltered")), QVariant(true));
    QCOMPARE(lastRowCounts(), QStringLiteral("4/2"));

    // The status counts down (on a busy machine more than a second may have passed) and
    // the button blinks every half second.
    QTRY_COMPARE_WITH_TIMEOUT(pause->palette().color(QPalette::Button), resumeColor, 30000);
    const auto secondsLeft = [this] {
        const QString state = runningState();
        return state.startsWith(QLatin1String("PAUSED - ")) ? state.mid(9).toInt() : -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(secondsLeft() > 0 && secondsLeft() <= 28, 30000);

    // Resuming catches up: every alarm that came is shown.
    QTest::mouseClick(resume, Qt::LeftButton);
    QCOMPARE(runningState(), QStringLiteral("ONLINE"));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->model()->rowCount(), 4, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(footer(), QStringLiteral("Displaying 4 of 4 alarms"), 30000);
    QCOMPARE(m_screen->call(QStringLiteral("isViewFiltered")), QVariant(false));
    QCOMPARE(pause->palette().color(QPalette::Button), resumeColor);
    QVERIFY(!pauseTimer()->isActive());
}

void ScreenFooterTest::pauseEndsByItself()
{
    QCOMPARE(m_screen->call(QStringLiteral("test_pauseAlarmScreen")), QVariant());
    // New settings do not shorten the running pause; they hold from the next one.
    QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {pauseSettings(QStringLiteral("PauseCol"), 1)}),
             QVariant(QString()));
    QCOMPARE(pauseTimer()->interval(), 30000);
    QTest::qWait(1300);
    QVERIFY(runningState().startsWith(QLatin1String("PAUSED - ")));
    QCOMPARE(m_screen->call(QStringLiteral("test_resumeAlarmScreen")), QVariant());
    QCOMPARE(pauseTimer()->interval(), 1000);

    // A pause long enough for the alarm below to come while it lasts, on a busy machine
    // too.
    QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {pauseSettings(QStringLiteral("PauseCol"), 3)}),
             QVariant(QString()));
    QCOMPARE(pauseTimer()->interval(), 3000);

    QCOMPARE(m_screen->call(QStringLiteral("test_pauseAlarmScreen")), QVariant());
    newAlert(QStringLiteral("after pause"));
    QTRY_COMPARE_WITH_TIMEOUT(footer(), QStringLiteral("Displaying 2 of 3 alarms"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(runningState(), QStringLiteral("ONLINE"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->model()->rowCount(), 3, 30000);
}

void ScreenFooterTest::zeroPauseEndsAtOnce()
{
    // Settings text refuses a duration of 0; the screen's own slot takes it.
    MsgLoggingProducer log;
    PauseModeConfiguration pauseMode(&log, QStringLiteral("PauseCol"), 0);
    QVERIFY(QMetaObject::invokeMethod(m_screen->widget(), "enablePauseModeConfiguration", Qt::DirectConnection,
                                      Q_ARG(PauseModeConfiguration&, pauseMode)));
    QCOMPARE(pauseTimer()->interval(), 0);
    QTest::mouseClick(m_screen->child<QAbstractButton>("pauseButton"), Qt::LeftButton);
    QCOMPARE(runningState(), QStringLiteral("PAUSED - 0"));
    QTRY_COMPARE_WITH_TIMEOUT(runningState(), QStringLiteral("ONLINE"), 30000);
    QVERIFY(!pauseTimer()->isActive());
    newAlert(QStringLiteral("not held"));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->model()->rowCount(), 3, 30000);
}

void ScreenFooterTest::overlongPauseIsLimited()
{
    // 3000000 s are more milliseconds than a timer takes: the pause is limited, so it
    // still ends, and the limit is reported.
    m_screen->clearLog();
    QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {pauseSettings(QStringLiteral("PauseCol"), 3000000)}),
             QVariant(QString()));
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning),
             QStringList{QStringLiteral("pause duration 3000000 s is too long, limited to 2147483 s")});
    QTimer* timer = pauseTimer();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 2147483000);
    m_screen->call(QStringLiteral("test_pauseAlarmScreen"));
    QVERIFY(timer->isActive());
    QVERIFY2(timer->remainingTime() > 2147000000, qPrintable(QString::number(timer->remainingTime())));
    QVERIFY2(runningState() == QStringLiteral("PAUSED - 2147483") || runningState() == QStringLiteral("PAUSED - 2147482"),
             qPrintable(runningState()));
    m_screen->call(QStringLiteral("test_resumeAlarmScreen"));
    QCOMPARE(runningState(), QStringLiteral("ONLINE"));
    QCOMPARE(timer->interval(), 2147483000);
}

void ScreenFooterTest::hiddenPanelKeepsPauseAndMap()
{
    QWidget* panel = m_screen->host().panel();
    panel->hide();
    // Settings applied while the panel is hidden: the pause controls are configured,
    // though nothing of the screen is visible.
    QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {pauseSettings(QStringLiteral("PauseCol"), 12)}),
             QVariant(QString()));
    QCOMPARE(m_screen->call(QStringLiteral("test_isPauseModeEnabled")), QVariant(true));
    // A new proxy model while hidden still reaches the connection map.
    m_screen->setProperty("basicConfigDp", QStringLiteral("OtherCfg"));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->model()->rowCount(), 2, 30000);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel, 30000));
    QWidget* map = m_screen->child<QWidget>("connectionMap");
    QVERIFY(!map->isHidden());
    // The own system is connected and used by the view: its square is green.
    QTRY_VERIFY_WITH_TIMEOUT(
        [map] {
            const QImage picture = map->grab().toImage();
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (picture.pixelColor(x, y) == QColor(0, 255, 0))
                        return true;
                }
            }
            return false;
        }(),
        30000);
    QCOMPARE(m_screen->call(QStringLiteral("test_isPauseModeEnabled")), QVariant(true));

    // Settings without a pause configuration hide the controls.
    QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {QStringLiteral(R"({"Version": 1})")}),
             QVariant(QString()));
    QCOMPARE(m_screen->call(QStringLiteral("test_isPauseModeEnabled")), QVariant(false));
}

void ScreenFooterTest::withoutProxyModel()
{
    m_screen->setProperty("basicConfigDp", QStringLiteral("NoProxyCfg"));
    QVERIFY(!m_screen->model());
    QCOMPARE(m_screen->widget()->property("totalRowCount"), QVariant(0));
    QCOMPARE(m_screen->widget()->property("filteredRowCount"), QVariant(0));
    QCOMPARE(m_screen->call(QStringLiteral("isViewFiltered")), QVariant(false));
    m_screen->clearLog();
    QCOMPARE(m_screen->call(QStringLiteral("debugPrintCounts")), QVariant());
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning),
             QStringList{QStringLiteral("debugPrintCounts(): no proxym model in DRAVIK EWO")});
    // Nor are there alarms or rows to find: the configuration, whose proxy model part
    // cannot be read, is the answer's error, and nothing more is logged.
    m_screen->clearLog();
    const QString reason = m_screen->child<QLabel>("labelErrorText")->text();
    QVERIFY(!reason.isEmpty());
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("test_hasSystemAlarms"), {QStringLiteral("Sys1")}, error), QVariant(false));
    QCOMPARE(error, reason);
    QCOMPARE(m_screen->call(QStringLiteral("getTableRowAsString"), {QVariantList{0}}, error), QVariant(QString()));
    QCOMPARE(error, reason);
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical), QStringList());
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Warning), QStringList());
    // Pause mode still drives the table and the timers.
    m_screen->call(QStringLiteral("test_pauseAlarmScreen"));
    QVERIFY(runningState().startsWith(QLatin1String("PAUSED - ")));
    m_screen->call(QStringLiteral("test_resumeAlarmScreen"));
    QCOMPARE(runningState(), QStringLiteral("ONLINE"));
}

QTEST_MAIN(ScreenFooterTest)
#include "tst_screenfooter.moc"
