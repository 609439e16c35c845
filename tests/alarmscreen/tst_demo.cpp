#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The demo of the alarm screen as the README's run command starts it, offscreen: the
// host program on the demo project, with its script.
class DemoTest : public QObject
{
    Q_OBJECT

private slots:
    void runsOffscreenAndTakesAScreenshot();
};

void DemoTest::runsOffscreenAndTakesAScreenshot()
{
    QTemporaryDir folder;
    QProcess host;
    host.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Only the screen's own messages reach the error output, not the platform plug-in's.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
    host.setProcessEnvironment(environment);
    const QDir demo(QStringLiteral(ALARMSCREEN_DEMO_DIR));
    host.start(QStringLiteral(HOST_PROGRAM), {QStringLiteral("--project"), demo.filePath(QStringLiteral("project.json")),
                                             QStringLiteral("--script"), demo.filePath(QStringLiteral("demo.script")),
                                             QStringLiteral("DRAVIK")});
    QVERIFY(host.waitForFinished(240000));
    const QStringList lines = QString::fromUtf8(host.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(host.exitCode(), 0);
    // The screen logs at Warning and above (the script's log severity): the demo ends
    // without a message of the screen.
    const QString logged = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(logged.trimmed().isEmpty(), qPrintable(logged));
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^error:"))).isEmpty());

    // The screenshot shows the screen once the alarms have arrived.
    const QString picture = folder.filePath(QStringLiteral("alarmscreen.png"));
    QVERIFY(lines.contains(QStringLiteral("screenshot ") + picture));
    QVERIFY(!QImage(picture).isNull());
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

QTEST_MAIN(DemoTest)
#include "tst_demo.moc"
