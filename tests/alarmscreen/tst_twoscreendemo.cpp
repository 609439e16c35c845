#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

namespace {
const QStringList Scripts{"listbesiderules", "lostsystem",       "lostsystem-mirrored", "twolists",
                          "twohistory",      "refusedreturn",    "refusedbesidelist",   "unknownname"};

// The standing alarms of the demo project, by screen of rows.
const QString All = QStringLiteral(
    "System1:pump1.alarm,System1:pump1.pressure,System1:pump2.alarm,System2:tank1.level,System2:tank1.levelAlarm,"
    "System2:tank2.level,System3:valve1.fault,System3:valve2.fault");
const QString System1 = QStringLiteral("System1:pump1.alarm,System1:pump1.pressure,System1:pump2.alarm");
const QString Systems1And3 = QStringLiteral(
    "System1:pump1.alarm,System1:pump1.pressure,System1:pump2.alarm,System3:valve1.fault,System3:valve2.fault");
const QString Systems2And3 = QStringLiteral(
    "System2:tank1.level,System2:tank1.levelAlarm,System2:tank2.level,System3:valve1.fault,System3:valve2.fault");
// The list [pump1, System2:tank1, System3:valve1].
const QString ThreeSystemList = QStringLiteral(
    "System1:pump1.alarm,System1:pump1.pressure,System2:tank1.level,System2:tank1.levelAlarm,System3:valve1.fault");
const QString AllSystems = QStringLiteral("[\"System1\",\"System2\",\"System3\"]");

// What both screens print while they are placed on the rules and show the 8 alarms.
const QStringList SetUp{"[1] result ownerPanelReady \"PlantScreen\"", "[2] result ownerPanelReady \"PlantScreen\"",
                        "[2] result getFooterText \"Displaying 8 of 8 alarms\"",
                        "[1] result getFooterText \"Displaying 8 of 8 alarms\""};

QString footer(int screen, int rows)
{
    return QStringLiteral("[%1] result getFooterText \"Displaying %2 of %2 alarms\"").arg(screen).arg(rows);
}

QString rows(int screen, const QString& elements)
{
    return QStringLiteral("[%1] result getAllRowsData %2").arg(screen).arg(elements);
}

QString systems(int screen, const QString& connected)
{
    return QStringLiteral("[%1] result getConnectedSystems %2").arg(screen).arg(connected);
}

// The counts that lie outside low and high, as text; empty when none does.
QString outside(const QList<int>& counts, int low, int high)
{
    QStringList found;
    for (int count : counts) {
        if (count < low || count > high)
            found << QString::number(count);
    }
    return found.join(QLatin1Char(','));
}

// The first line where the lines differ from the expected ones; empty when none does.
QString firstDifference(const QStringList& lines, const QStringList& expected)
{
    for (int index = 0; index < qMax(lines.size(), expected.size()); ++index) {
        if (lines.value(index) != expected.value(index))
            return QStringLiteral("line %1: \"%2\", expected \"%3\"")
                .arg(index + 1)
                .arg(lines.value(index, QStringLiteral("<none>")), expected.value(index, QStringLiteral("<none>")));
    }
    return QString();
}

// The data point element of an alarm mapping ("System1:pump1.alarm").
QString elementOf(const QJsonObject& alarm)
{
    return alarm.value(QStringLiteral("FullAlarmDpe")).toString().section(QStringLiteral(":_"), 0, 0);
}

// The host's output of one script run.
struct Run
{
    std::unique_ptr<QProcess> process;
    QStringList lines;
    QString errors;
};
} // namespace

// The scripts of two screens of one configuration on the demo project of three systems
// with 8 standing alarms (tools/demo/twoscreens), run by the staged host as a user runs
// them: each screen shows its own scope whatever the other one asks (a list beside the
// rules, a system lost and back beside a list, two lists, two History queries). The
// results the scripts print are compared in order, the rows as the sorted data point
// elements of getAllRowsData; the events between them show what the screens went
// through: counts, announcements and connected systems.
class TwoScreenDemoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listBesideRules();
    void lostSystem_data();
    void lostSystem();
    void twoLists();
    void twoHistoryQueries();
    void refusedReturn();
    void refusedReturnBesideList();
    void unknownNameInList();

private:
    // A line of the output with the rows of getAllRowsData as their sorted elements.
    static QString normalized(const QString& line);
    // The result, panel and error lines of a run, normalized.
    QStringList results(const QString& script) const;
    // The values of the events of that name a screen raised after the line (an index
    // into the run's lines) and before the end line, if one is given.
    QList<QJsonObject> events(const QString& script, int screen, const QString& name, int from, int to = -1) const;
    // The index of the first (or last) line of the run that is the text, normalized;
    // -1 without one.
    int lineOf(const QString& script, const QString& text, bool lastOne = false) const;
    // The counts (iTotal) of rowCountsChanged and the elements announced by
    // newAlarmRaised (sorted).
    QList<int> totals(const QString& script, int screen, int from, int to = -1) const;
    QStringList announced(const QString& script, int screen, int from) const;
    // The systems of systemsConnectionChanged other than the expected ones, each once.
    QStringList connectionsOtherThan(const QString& script, int screen, int from, const QString& expected) const;
    // The run finished and every command succeeded.
    bool ranThrough(const QString& script) const;
    // The totals of rowCountsChanged of the screen after the line above the bound while
    // the last systemsConnectionChanged before them did not count the system, as
    // "<total> with <connected systems>".
    QStringList shownNotCounted(const QString& script, int screen, int from, int bound, const QString& system) const;

    QTemporaryDir m_folder;
    std::map<QString, Run> m_runs;
};

void TwoScreenDemoTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QDir demo(QStringLiteral(TWOSCREENS_DEMO_DIR));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
    // The runs wait for the platform (a system's reconnection delay is 20 s): they run
    // at once.
    for (const QString& script : Scripts) {
        Run& run = m_runs[script];
        run.process = std::make_unique<QProcess>();
        run.process->setWorkingDirectory(m_folder.path());
        run.process->setProcessEnvironment(environment);
        run.process->start(QStringLiteral(HOST_PROGRAM),
                           {QStringLiteral("--screens"), QStringLiteral("2"), QStringLiteral("--project"),
                            demo.filePath(QStringLiteral("project.json")), QStringLiteral("--script"),
                            demo.filePath(script + QStringLiteral(".script")), QStringLiteral("DRAVIK")});
    }
    for (const QString& script : Scripts) {
        Run& run = m_runs[script];
        if (!run.process->waitForFinished(270000))
            run.process->kill();
        run.lines =
            QString::fromUtf8(run.process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        run.errors = QString::fromUtf8(run.process->readAllStandardError());
    }
}

bool TwoScreenDemoTest::ranThrough(const QString& script) const
{
    const Run& run = m_runs.at(script);
    const QStringList failed = run.lines.filter(QRegularExpression(QStringLiteral("^error:")));
    if (run.process->exitStatus() == QProcess::NormalExit && run.process->exitCode() == 0 && failed.isEmpty())
        return true;
    qWarning("%s: exit code %d, %s\n%s", qPrintable(script), run.process->exitCode(),
             qPrintable(failed.join(QLatin1Char('\n'))), qPrintable(run.errors.right(2000)));
    return false;
}

QString TwoScreenDemoTest::normalized(const QString& line)
{
    static const QRegularExpression rowsLine(QStringLiteral("^(\\[\\d\\] result getAllRowsData )(.*)$"));
    const QRegularExpressionMatch match = rowsLine.match(line);
    if (!match.hasMatch())
        return line;
    QStringList elements;
    for (const QJsonValue& row : QJsonDocument::fromJson(match.captured(2).toUtf8()).array())
        elements << elementOf(row.toObject());
    elements.sort();
    return match.captured(1) + elements.join(QLatin1Char(','));
}

QStringList TwoScreenDemoTest::results(const QString& script) const
{
    static const QRegularExpression resultLine(QStringLiteral("^(\\[\\d\\] (result|panel:)|error:) "));
    QStringList found;
    for (const QString& line : m_runs.at(script).lines) {
        if (resultLine.match(line).hasMatch())
            found << normalized(line);
    }
    return found;
}

QList<QJsonObject> TwoScreenDemoTest::events(const QString& script, int screen, const QString& name, int from,
                                             int to) const
{
    const QString prefix = QStringLiteral("[%1] event %2 ").arg(screen).arg(name);
    const QStringList& lines = m_runs.at(script).lines;
    QList<QJsonObject> values;
    for (int index = from + 1; index < (to < 0 ? lines.size() : to); ++index) {
        if (lines.at(index).startsWith(prefix))
            values << QJsonDocument::fromJson(lines.at(index).mid(prefix.size()).toUtf8()).array().at(0).toObject();
    }
    return values;
}

int TwoScreenDemoTest::lineOf(const QString& script, const QString& text, bool lastOne) const
{
    const QStringList& lines = m_runs.at(script).lines;
    int found = -1;
    for (int index = 0; index < lines.size() && (found < 0 || lastOne); ++index) {
        if (normalized(lines.at(index)) == text)
            found = index;
    }
    return found;
}

QList<int> TwoScreenDemoTest::totals(const QString& script, int screen, int from, int to) const
{
    QList<int> counts;
    for (const QJsonObject& event : events(script, screen, QStringLiteral("rowCountsChanged"), from, to))
        counts << event.value(QStringLiteral("iTotal")).toInt();
    return counts;
}

QStringList TwoScreenDemoTest::announced(const QString& script, int screen, int from) const
{
    QStringList elements;
    for (const QJsonObject& event : events(script, screen, QStringLiteral("newAlarmRaised"), from))
        elements << elementOf(event.value(QStringLiteral("mAlarm")).toObject());
    elements.sort();
    return elements;
}

QStringList TwoScreenDemoTest::connectionsOtherThan(const QString& script, int screen, int from,
                                                    const QString& expected) const
{
    QStringList connected;
    for (const QJsonObject& event : events(script, screen, QStringLiteral("systemsConnectionChanged"), from))
        connected << QString::fromUtf8(QJsonDocument(event.value(QStringLiteral("dsConnectedSystems")).toArray())
                                           .toJson(QJsonDocument::Compact));
    connected.removeDuplicates();
    connected.removeAll(expected);
    return connected;
}

void TwoScreenDemoTest::listBesideRules()
{
    const QString script = QStringLiteral("listbesiderules");
    const QString list =
        QStringLiteral("System1:pump1.alarm,System1:pump1.pressure,System2:tank1.level,System2:tank1.levelAlarm");
    const QStringList expected =
        SetUp + QStringList{"[1] result connectDps true", footer(1, 4), rows(1, list), systems(1, "[]"),
                            footer(2, 8), rows(2, All), systems(2, AllSystems), footer(2, 10),
                            rows(2, "System1:pump1.alarm,System1:pump1.pressure,System1:pump2.alarm,"
                                    "System1:pump2.pressure,System2:tank1.level,System2:tank1.levelAlarm,"
                                    "System2:tank2.level,System3:valve1.fault,System3:valve2.fault,"
                                    "System3:valve2.position"),
                            systems(2, AllSystems), footer(1, 4), rows(1, list), systems(1, "[]")};
    QCOMPARE(firstDifference(results(script), expected), QString());
    QVERIFY(ranThrough(script));
    // A goes from its 8 rows to its list's 4 and stays there, connected to no system;
    // B never loses a row or a system, and announces the two new alarms only.
    const int from = lineOf(script, SetUp.last());
    QCOMPARE(outside(totals(script, 1, from), 4, 4), QString());
    QCOMPARE(announced(script, 1, from), QStringList());
    QCOMPARE(connectionsOtherThan(script, 1, from, "[]"), QStringList());
    QCOMPARE(outside(totals(script, 2, from), 8, 10), QString());
    QCOMPARE(announced(script, 2, from), (QStringList{"System1:pump2.pressure", "System3:valve2.position"}));
    QCOMPARE(connectionsOtherThan(script, 2, from, AllSystems), QStringList());
}

void TwoScreenDemoTest::lostSystem_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("onList");
    QTest::newRow("A on a list, B on the rules") << "lostsystem" << 1;
    QTest::newRow("B on a list, A on the rules") << "lostsystem-mirrored" << 2;
}

void TwoScreenDemoTest::lostSystem()
{
    QFETCH(QString, script);
    QFETCH(int, onList);
    const int list = onList;
    const int rules = 3 - onList;
    const auto panel = [](int screen, const QString& reason) {
        return QStringList{QStringLiteral("[%1] panel: system System2 %2").arg(screen).arg(reason),
                           QStringLiteral("[%1] result sysConnectDist null").arg(screen)};
    };
    const QStringList expected =
        SetUp + QStringList{QStringLiteral("[%1] result connectDps true").arg(list), footer(list, 5),
                            systems(list, "[]")} +
            panel(1, "disconnected") + panel(2, "disconnected") +
            QStringList{footer(list, 3),
                        rows(list, "System1:pump1.alarm,System1:pump1.pressure,System3:valve1.fault"),
                        systems(list, "[]"), footer(rules, 5), rows(rules, Systems1And3)} +
            panel(1, "connected") + panel(2, "connected") +
            QStringList{footer(rules, 8), systems(rules, AllSystems), rows(rules, All), footer(list, 5),
                        rows(list, ThreeSystemList), systems(list, "[]")};
    QCOMPARE(firstDifference(results(script), expected), QString());
    QVERIFY(ranThrough(script));
    // The list's screen shows nothing off its list, never counts a system as connected,
    // and never drops below the list's alarms on the systems it kept; the returning
    // system's part of the list is asked again, and only its alarms are announced
    // again, as on the other screen.
    const int from = lineOf(script, SetUp.last());
    QCOMPARE(outside(totals(script, list, from), 3, 5), QString());
    QCOMPARE(connectionsOtherThan(script, list, from, "[]"), QStringList());
    QCOMPARE(announced(script, list, from), (QStringList{"System2:tank1.level", "System2:tank1.levelAlarm"}));
    QCOMPARE(outside(totals(script, rules, from), 5, 8), QString());
    QCOMPARE(announced(script, rules, from),
             (QStringList{"System2:tank1.level", "System2:tank1.levelAlarm", "System2:tank2.level"}));
}

void TwoScreenDemoTest::twoLists()
{
    const QString script = QStringLiteral("twolists");
    const QStringList expected =
        SetUp + QStringList{"[1] result connectDps true", footer(1, 5), rows(1, ThreeSystemList),
                            "[2] result connectDps true", footer(2, 2),
                            rows(2, "System1:pump2.alarm,System3:valve2.fault"), systems(2, "[]"), footer(1, 5),
                            rows(1, ThreeSystemList), systems(1, "[]")};
    QCOMPARE(firstDifference(results(script), expected), QString());
    QVERIFY(ranThrough(script));
    // Once A shows its list, B's list changes nothing on A; B goes from its 8 rows
    // to its list's 2.
    const int shown = lineOf(script, rows(1, ThreeSystemList));
    QCOMPARE(outside(totals(script, 1, shown), 5, 5), QString());
    QCOMPARE(announced(script, 1, shown), QStringList());
    QCOMPARE(connectionsOtherThan(script, 1, shown, "[]"), QStringList());
    QCOMPARE(outside(totals(script, 2, shown), 2, 2), QString());
    QCOMPARE(connectionsOtherThan(script, 2, shown, "[]"), QStringList());
}

void TwoScreenDemoTest::twoHistoryQueries()
{
    const QString script = QStringLiteral("twohistory");
    QStringList setUp = SetUp;
    setUp.insert(1, QStringLiteral("[1] result enableWarningPopup null"));
    setUp.insert(3, QStringLiteral("[2] result enableWarningPopup null"));
    const QStringList expected =
        setUp + QStringList{"[1] result queryArchived \"\"", footer(1, 3), rows(1, System1),
                            "[2] result queryArchived \"\"", footer(2, 5), rows(2, Systems2And3),
                            "[2] result getSourceMode 3",
                            "[1] result getTableRowAsString \"90\\tSystem1\\tpump1\\tpump fault\"", footer(1, 3),
                            rows(1, System1), "[1] result getSourceMode 3", "[1] result queryArchived \"\"",
                            footer(1, 5), rows(1, Systems1And3),
                            "[2] result getTableRowAsString \"80\\tSystem2\\ttank1\\tlevel very high\"",
                            footer(2, 5), rows(2, Systems2And3)};
    QCOMPARE(firstDifference(results(script), expected), QString());
    QVERIFY(ranThrough(script));
    // Each screen's counts are those of its own query: B's query leaves A's rows and
    // counts alone, and A's next query leaves B's.
    // The panel's "Matching: <processed> / Total read: <arrived>" of each query.
    const auto sourceCounts = [&](int screen, int from, int to) {
        QStringList counts;
        for (const QJsonObject& event : events(script, screen, QStringLiteral("sourceCountsChanged"), from, to))
            counts << QStringLiteral("%1/%2")
                          .arg(event.value(QStringLiteral("iProcessed")).toInt())
                          .arg(event.value(QStringLiteral("iArrived")).toInt());
        return counts;
    };
    const int firstShown = lineOf(script, rows(1, System1));
    const int secondShown = lineOf(script, rows(2, Systems2And3));
    const int secondQuery = lineOf(script, QStringLiteral("[1] result getSourceMode 3"), true);
    QVERIFY(firstShown >= 0 && secondShown > firstShown && secondQuery > secondShown);
    const auto last = [](const QStringList& counts) { return counts.isEmpty() ? QString() : counts.last(); };
    QCOMPARE(last(sourceCounts(1, lineOf(script, SetUp.last()), firstShown)), QStringLiteral("3/3"));
    QCOMPARE(last(sourceCounts(2, firstShown, secondShown)), QStringLiteral("5/5"));
    QCOMPARE(outside(totals(script, 1, firstShown, secondQuery), 3, 3), QString());
    QCOMPARE(sourceCounts(1, firstShown, secondQuery).filter(QRegularExpression(QStringLiteral("^(?!3/3$)"))),
             QStringList());
    QCOMPARE(last(sourceCounts(1, secondQuery, -1)), QStringLiteral("5/5"));
    QCOMPARE(outside(totals(script, 2, secondQuery), 5, 5), QString());
    QCOMPARE(sourceCounts(2, secondQuery, -1).filter(QRegularExpression(QStringLiteral("^(?!5/5$)"))), QStringList());
}

QStringList TwoScreenDemoTest::shownNotCounted(const QString& script, int screen, int from, int bound,
                                               const QString& system) const
{
    const QString counts = QStringLiteral("[%1] event rowCountsChanged ").arg(screen);
    const QString connections = QStringLiteral("[%1] event systemsConnectionChanged ").arg(screen);
    const QStringList& lines = m_runs.at(script).lines;
    QStringList connected;
    QStringList found;
    for (int index = from + 1; index < lines.size(); ++index) {
        const QString& line = lines.at(index);
        if (line.startsWith(connections)) {
            connected.clear();
            const QJsonObject values =
                QJsonDocument::fromJson(line.mid(connections.size()).toUtf8()).array().at(0).toObject();
            for (const QJsonValue& name : values.value(QStringLiteral("dsConnectedSystems")).toArray())
                connected << name.toString();
        } else if (line.startsWith(counts)) {
            const int total = QJsonDocument::fromJson(line.mid(counts.size()).toUtf8())
                                  .array()
                                  .at(0)
                                  .toObject()
                                  .value(QStringLiteral("iTotal"))
                                  .toInt();
            if (total > bound && !connected.contains(system))
                found << QStringLiteral("%1 with [%2]").arg(total).arg(connected.join(QLatin1Char(',')));
        }
    }
    return found;
}

void TwoScreenDemoTest::refusedReturn()
{
    const QString script = QStringLiteral("refusedreturn");
    const auto panel = [](int screen, const QString& reason) {
        return QStringList{QStringLiteral("[%1] panel: system System2 %2").arg(screen).arg(reason),
                           QStringLiteral("[%1] result sysConnectDist null").arg(screen)};
    };
    const QStringList expected =
        SetUp + QStringList{"[1] result connectDps true", footer(1, 1)} + panel(1, "disconnected") +
        panel(2, "disconnected") + QStringList{footer(2, 5), systems(2, "[\"System1\",\"System3\"]")} +
        panel(1, "connected") + panel(2, "connected") +
        QStringList{systems(2, AllSystems), footer(2, 8), rows(2, All), footer(2, 9), systems(2, AllSystems),
                    footer(1, 1), systems(1, "[]")};
    QCOMPARE(firstDifference(results(script), expected), QString());
    QVERIFY(ranThrough(script));
    // B asks for System2 once at its return and is refused; the source's next try serves
    // it. B never shows an alarm of System2 while it does not count it, and A keeps its
    // one alarm.
    const int from = lineOf(script, footer(1, 1));
    QCOMPARE(shownNotCounted(script, 2, from, 5, QStringLiteral("System2")), QStringList());
    QCOMPARE(announced(script, 2, from),
             (QStringList{"System2:tank1.level", "System2:tank1.levelAlarm", "System2:tank2.level",
                          "System2:tank2.level"}));
    QCOMPARE(outside(totals(script, 1, from), 1, 1), QString());
}

void TwoScreenDemoTest::refusedReturnBesideList()
{
    const QString script = QStringLiteral("refusedbesidelist");
    const auto panel = [](int screen, const QString& reason) {
        return QStringList{QStringLiteral("[%1] panel: system System2 %2").arg(screen).arg(reason),
                           QStringLiteral("[%1] result sysConnectDist null").arg(screen)};
    };
    const QString list =
        QStringLiteral("System1:pump1.alarm,System1:pump1.pressure,System2:tank1.level,System2:tank1.levelAlarm");
    const QStringList expected =
        SetUp + QStringList{"[1] result connectDps true", footer(1, 4)} + panel(1, "disconnected") +
        panel(2, "disconnected") +
        QStringList{footer(1, 2), footer(2, 5), systems(2, "[\"System1\",\"System3\"]")} + panel(1, "connected") +
        panel(2, "connected") +
        QStringList{systems(2, AllSystems), footer(2, 8), rows(2, All), footer(1, 4), rows(1, list),
                    systems(1, "[]"), footer(2, 9), systems(2, AllSystems)};
    QCOMPARE(firstDifference(results(script), expected), QString());
    QVERIFY(ranThrough(script));
    // B never shows an alarm of System2 while it counts it not connected; A never counts
    // a system and never shows an alarm off its list.
    const int from = lineOf(script, QStringLiteral("[1] result connectDps true"));
    QCOMPARE(shownNotCounted(script, 2, from, 5, QStringLiteral("System2")), QStringList());
    QCOMPARE(connectionsOtherThan(script, 1, lineOf(script, footer(1, 4)), "[]"), QStringList());
    QCOMPARE(outside(totals(script, 1, lineOf(script, footer(1, 4))), 2, 4), QString());
}

void TwoScreenDemoTest::unknownNameInList()
{
    const QString script = QStringLiteral("unknownname");
    const QStringList expected =
        SetUp + QStringList{"[1] result connectDps true", footer(1, 2),
                            rows(1, "System1:pump1.alarm,System1:pump1.pressure"), systems(1, "[]"), footer(2, 8)};
    QCOMPARE(firstDifference(results(script), expected), QString());
    QVERIFY(ranThrough(script));
}

QTEST_MAIN(TwoScreenDemoTest)
#include "tst_twoscreendemo.moc"
