#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The demo of the alarm screen as the README's run command starts it, offscreen: the
// host program on the demo project, with its script; and the script that shows a
// History query cut by its limit.
class DemoTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void runsOffscreenAndTakesAScreenshot();
    void queryLimitScriptShowsTheCut();

private:
    // Runs the host with the demo's script in a new folder and keeps its printed lines
    // and its error output. Fails the test when the host does not end with 0 or
    // reports an error of the script.
    void runDemoScript(const QString& script);
    // Whether the script wrote the picture, which shows something.
    bool tookPicture(const QString& name) const
    {
        const QString picture = m_folder->filePath(name);
        return m_lines.contains(QStringLiteral("screenshot ") + picture) && !QImage(picture).isNull();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_lines;
    QString m_logged;
};

void DemoTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_lines.clear();
    m_logged.clear();
}

void DemoTest::runDemoScript(const QString& script)
{
    QProcess host;
    host.setWorkingDirectory(m_folder->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Only the screen's own messages reach the error output, not the platform plug-in's.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
    host.setProcessEnvironment(environment);
    const QDir demo(QStringLiteral(ALARMSCREEN_DEMO_DIR));
    host.start(QStringLiteral(HOST_PROGRAM), {QStringLiteral("--project"), demo.filePath(QStringLiteral("project.json")),
                                             QStringLiteral("--script"), demo.filePath(script),
                                             QStringLiteral("DRAVIK")});
    QVERIFY(host.waitForFinished(240000));
    m_lines = QString::fromUtf8(host.readAllStandardOutput()).split(QLatin1Char('\n'));
    m_logged = QString::fromUtf8(host.readAllStandardError());
    QCOMPARE(host.exitCode(), 0);
    QVERIFY(m_lines.filter(QRegularExpression(QStringLiteral("^error:"))).isEmpty());
}

void DemoTest::runsOffscreenAndTakesAScreenshot()
{
    runDemoScript(QStringLiteral("demo.script"));
    if (QTest::currentTestFailed())
        return;
    const QStringList& lines = m_lines;
    // The screen logs at Warning and above (the script's log severity): the demo ends
    // without a message of the screen.
    QVERIFY2(m_logged.trimmed().isEmpty(), qPrintable(m_logged));

    // The screenshot shows the screen once the alarms have arrived.
    QVERIFY(tookPicture(QStringLiteral("alarmscreen.png")));
    int total = 0;
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("event rowCountsChanged ")))
            continue;
        const QJsonArray values = QJsonDocument::fromJson(line.mid(23).toUtf8()).array();
        total = values.at(0).toObject().value(QStringLiteral("iTotal")).toInt();
    }
    QVERIFY(total >= 5);
    QVERIFY(lines.contains(QStringLiteral("result ownerPanelReady \"DemoScreen\"")));

    // After the picture: an archive query, a pause, a filter applied and cleared, and
    // the alarms handed over for acknowledgement acknowledged, none left.
    QVERIFY(lines.contains(QStringLiteral("result queryArchived \"\"")));
    QVERIFY(lines.contains(QStringLiteral("result test_isPauseModeEnabled true")));
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^result applyEmbeddedFilter \"\"$"))).size(), 2);
    // Only the priorities above 79, sorted by priority: the script reads both rows.
    const QStringList rows = lines.filter(QRegularExpression(QStringLiteral("^result getTableRowAsString ")));
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows.at(0).startsWith(QStringLiteral("result getTableRowAsString \"90\\t")), qPrintable(rows.at(0)));
    QVERIFY2(rows.at(1).startsWith(QStringLiteral("result getTableRowAsString \"80\\t")), qPrintable(rows.at(1)));
    QVERIFY(lines.contains(QStringLiteral("result applyFilter \"\"")));
    QVERIFY(lines.contains(
        QStringLiteral("result getFilter \"{\\\"Version\\\":1,\\\"filterRulesSets\\\":[],\\\"matchCase\\\":false}\"")));
    const QStringList handedOver = lines.filter(QRegularExpression(QStringLiteral("^result getForAcknowledgementAll ")));
    QCOMPARE(handedOver.size(), 2);
    QVERIFY(handedOver.first().contains(QStringLiteral("\"ThisToAck\":true")));
    QCOMPARE(handedOver.last(), QStringLiteral("result getForAcknowledgementAll []"));
}

void DemoTest::queryLimitScriptShowsTheCut()
{
    // The value archive answers two alarms per system, and both systems hold more.
    runDemoScript(QStringLiteral("querylimit.script"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_logged.trimmed(),
             QStringLiteral("incomplete answer: limit of 2 alarms per system reached for System1, System2"));
    QVERIFY(m_lines.contains(
        QStringLiteral("result getFooterText \"Displaying 4 of 4 alarms (incomplete: query limit reached)\"")));
    const QStringList states = m_lines.filter(QRegularExpression(QStringLiteral("^event sourceStateChanged ")));
    QVERIFY(!states.isEmpty());
    QVERIFY2(states.last().contains(QStringLiteral("\"bLimitReached\":true,\"iState\":7")), qPrintable(states.last()));
    QVERIFY(tookPicture(QStringLiteral("querylimit.png")));
}

QTEST_MAIN(DemoTest)
#include "tst_demo.moc"
