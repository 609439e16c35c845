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
    host.setProcessEnvironment(environment);
    const QDir demo(QStringLiteral(ALARMSCREEN_DEMO_DIR));
    host.start(QStringLiteral(HOST_PROGRAM), {QStringLiteral("--project"), demo.filePath(QStringLiteral("project.json")),
                                             QStringLiteral("--script"), demo.filePath(QStringLiteral("demo.script")),
                                             QStringLiteral("DRAVIK")});
    QVERIFY(host.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(host.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(host.exitCode(), 0);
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
}

QTEST_MAIN(DemoTest)
#include "tst_demo.moc"
