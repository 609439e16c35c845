/*
 * Starts the real program as a child process for each case and judges it by exit code, standard
 * output and standard error. All runs share one temporary folder as working directory, which also
 * receives the script file and the screenshot. Code 0 stands for a clean script run, 1 for a run
 * in which a command failed, and 2 for a start that was refused. The first two are checked on
 * standard output, the last on standard error.
 */
#include "HostFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The staged host program, run offscreen as a user runs it: the demo project and
// its script for the test widget plug-in, and the errors that stop it.
class HostProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runsDemoScript();
    void stops_data();
    void stops();

private:
    // Runs the host in the temporary folder; false when it did not finish.
    bool runHost(const QStringList& arguments, int& exitCode, QString& out, QString& err);

    // Lives as long as the test object, so paths built in the data function are still valid when
    // the rows run; the folder is removed at the end.
    QTemporaryDir m_dir;
};

void HostProgramTest::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not work without the
    // folder.
    QVERIFY(m_dir.isValid());
}

// The three results are written only when true is returned; on false they keep what the caller put
// in.
bool HostProgramTest::runHost(const QStringList& arguments, int& exitCode, QString& out, QString& err)
{
    QProcess host;
    host.setWorkingDirectory(m_dir.path());
    host.start(QStringLiteral(HOST_PROGRAM), arguments);
    // The limit is in milliseconds, so four minutes. A program that cannot be started gives false
    // as well.
    if (!host.waitForFinished(240000))
        return false;
    // After a crash exitCode has no meaning, so -1 is given, which matches none of the expected
    // codes 0, 1 and 2.
    exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    out = QString::fromUtf8(host.readAllStandardOutput());
    err = QString::fromUtf8(host.readAllStandardError());
    return true;
}

void HostProgramTest::runsDemoScript()
{
    int exitCode = -1;
    QString out;
    QString err;
    QVERIFY(runHost({QStringLiteral("--project"), QStringLiteral(DEMO_DIR "/project.json"), QStringLiteral("--script"),
                     QStringLiteral(DEMO_DIR "/testewo.script"), HostFixture::widgetFile(QStringLiteral("TestEwo"))},
                    exitCode, out, err));
    QVERIFY2(exitCode == 0, qPrintable(err));
    const QString screenshot = m_dir.filePath(QStringLiteral("testewo.png"));
    // The whole output is compared, so order counts: an event raised inside a method is printed
    // before the result line of that method. The second add gets one argument instead of two and
    // gives null with the error, yet the run still ends with 0. The encoded password appears as
    // "***" in the event line.
    QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"result echo \"hello\"", "result add 5",
                          "result add null | error: add: wrong number of arguments: 2 expected, 1 given",
                          "event ctrlActionRequested [{\"sAction\":\"oraclePassRequest\",\"sPassEncoded\":\"***\"}]",
                          "result requestPassword null", "panel: oraclePassRequest: password passed on",
                          "panel: system System2 disconnected", "result sysConnectDist null",
                          "panel: system System2 connected", "result sysConnectDist null",
                          "event ctrlActionRequested [{\"sAction\":\"ackAll\"}]", "result requestAction null",
                          "panel: ackAll: 0 of 0 alarms acknowledged", "screenshot " + screenshot}));
    // A missing or unreadable file gives a null image of size 0 by 0, so this also proves that the
    // screenshot was written.
    QCOMPARE(QImage(screenshot).size(), QSize(400, 120));
}

void HostProgramTest::stops_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString widget = HostFixture::widgetFile(QStringLiteral("TestEwo"));
    // Only the path is made here; stops writes the text of the row into this same file before it
    // starts the host.
    const QString script = m_dir.filePath(QStringLiteral("stop.script"));
    QTest::newRow("no widget") << QStringList() << "" << 2 << "ewohost: name one widget plug-in";
    QTest::newRow("widget of another version")
        << QStringList{HostFixture::widgetFile(QStringLiteral("TestEwoOldVersion"))} << "" << 2
        << QStringLiteral("ewohost: widget plug-in %1 implements interface version \"3\", this host implements \"4\"")
               .arg(HostFixture::widgetFile(QStringLiteral("TestEwoOldVersion")));
    QTest::newRow("bad script line")
        << QStringList{QStringLiteral("--script"), script, widget} << "wait 1\nbogus 2" << 2
        << QStringLiteral("ewohost: %1: line 2: unknown command \"bogus\"").arg(script);
    // The count is refused as an argument error, before the valid widget named after it matters.
    QTest::newRow("three screens") << QStringList{QStringLiteral("--screens"), QStringLiteral("3"), widget} << "" << 2
                                   << "ewohost: --screens takes 1 or 2, not \"3\"";
    QTest::newRow("missing project")
        << QStringList{QStringLiteral("--project"), m_dir.filePath(QStringLiteral("none.json")), widget} << "" << 2
        << QStringLiteral("ewohost: cannot read the project %1: No such file or directory")
               .arg(m_dir.filePath(QStringLiteral("none.json")));
    // A command that fails is printed; the run ends with exit code 1.
    QTest::newRow("failing command") << QStringList{QStringLiteral("--script"), script, widget}
                                     << "property colour 1\nmethod echo [1]" << 1
                                     << "error: line 1: unknown property colour\nresult echo \"1\"";
}

// Runs one row: writes its script, starts the host and compares the exit code and the message.
void HostProgramTest::stops()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFile file(m_dir.filePath(QStringLiteral("stop.script")));
    // Rows share the file, so Truncate removes the text of the row before. It is written even for
    // rows that don't pass --script, where the host is not told of it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(script.toUtf8());
    // The host is another process and sees the script only once the buffer has been written out.
    file.close();
    int code = -1;
    QString out;
    QString err;
    QVERIFY(runHost(arguments, code, out, err));
    QCOMPARE(code, exitCode);
    if (exitCode == 2)
        QVERIFY2(err.contains(message + QLatin1Char('\n')), qPrintable(err));
    else
        QCOMPARE(out, message + QLatin1Char('\n'));
}

QTEST_MAIN(HostProgramTest)
#include "tst_hostprogram.moc"
