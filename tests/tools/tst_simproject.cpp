/*
 * Sets up simulated platforms from JSON project descriptions and checks what the platform then
 * answers through the Manager, Resources and sim calls. The static setUp reads a description as if
 * it lay in a fixed folder and applies it, while setsUpPlatform goes through a real file. Alert
 * steps in the past are stored during set-up and later ones follow from the event loop, so the
 * SimProject has to live as long as a test waits for them. alertsOf returns the stored halves in a
 * fixed order, on which the checks by index rely. The platform is global, so cleanup resets it
 * after each test function or data row.
 */
#include "AlertPlayer.h"
#include "DpIdentification.h"
#include "HostFixture.h"
#include "LangTextVar.h"
#include "Manager.h"
#include "Resources.h"
#include "Sim.h"
#include "SimProject.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Project descriptions: the simulated platform they set up, their errors, and the
// alerts that come, go and are acknowledged over time.
class SimProjectTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void setsUpPlatform();
    void defaultPaths();
    void errors_data();
    void errors();
    void alertsOverTime();
    void coloursFollowAcknowledgement();
    void laterStepsFollowTheLastSetUp();
    void elementsInTheOrderWritten();

private:
    static bool setUp(SimProject& project, const QByteArray& json, QString& error);
    static QList<SimAlert> alertsOf(const QString& dpe);
};

void SimProjectTest::cleanup()
{
    sim::reset();
}

// The folder stands for the place of a project file, and relative paths are resolved against it. A
// description that cannot be read does not reach the platform, because project.setUp runs only
// after read succeeded; error belongs to whichever of the two failed.
bool SimProjectTest::setUp(SimProject& project, const QByteArray& json, QString& error)
{
    return project.read(json, QStringLiteral("/projects/demo"), error) && project.setUp(error);
}

// The stored halves of an element's alerts, oldest first.
QList<SimAlert> SimProjectTest::alertsOf(const QString& dpe)
{
    QList<SimAlert> found;
    for (const SimAlert& alert : sim::alerts()) {
        // Both names are resolved to identifiers, so an element is found whether or not its system
        // is written in front.
        if (sim::id(alert.dpe) == sim::id(dpe))
            found.append(alert);
    }
    // Alerts that came at the same moment differ only in their index. Without it their order would
    // be open, since std::sort does not keep equal entries in place.
    std::sort(found.begin(), found.end(), [](const SimAlert& a, const SimAlert& b) {
        return a.time < b.time || (a.time == b.time && a.index < b.index);
    });
    return found;
}

// Takes one description with nearly every kind of entry through a real file, then reads each part
// back from the platform.
void SimProjectTest::setsUpPlatform()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("project.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The entries are chosen to differ from the defaults: the own system is the second one, the
    // other is not connected, and an element name contains a dot. The point far lies in a system
    // that is not connected and still has to get its value.
    file.write(R"({
        "systems": [{"number": 1, "name": "Remote", "connected": false}, {"number": 7, "name": "Main", "own": true}],
        "projectPaths": ["proj", "."],
        "installationPath": "inst",
        "types": {"Cfg": {"ConfigJSON": "string", "names": "dyn_string", "since": "time", "sub.level": "float"}},
        "dps": [{"name": "cfg", "type": "Cfg",
                 "values": {"ConfigJSON": {"Version": 1, "list": [1, 2.5]}, "names": ["a", "b"],
                            "since": "2024-05-01T10:00:00", "sub.level": 3},
                 "comments": {"": "configuration", "sub.level": "level"},
                 "aliases": {"sub.level": "L1"}, "units": {"sub.level": "m"}, "formats": {"sub.level": "%4.1f"}},
                {"name": "far", "type": "Cfg", "system": "Remote", "values": {"sub.level": 1.5}}]
    })");
    // Closing writes out the buffered text; load opens the file by its name and would otherwise
    // find it empty or cut short.
    file.close();
    SimProject project;
    QString error;
    QVERIFY2(project.load(file.fileName(), error) && project.setUp(error), qPrintable(error));

    // Systems: the one marked own; the connected-system list without the one marked not connected.
    CharString name;
    QVERIFY(Manager::getSystemName(name));
    QCOMPARE(name.toQString(), QStringLiteral("Main"));
    QCOMPARE(HostFixture::value(QStringLiteral("_DistManager.State.SystemNums")), QVariant(QVariantList{7u}));

    // Paths from the file's folder.
    QCOMPARE(Resources::getNumberOfProjectPaths(), size_t(2));
    // A relative path is put behind the file's folder and ends with a slash. Only the project file
    // was written here, so the folders named in it need not exist.
    QCOMPARE(Resources::getProjectPath(0).toQString(), dir.filePath(QStringLiteral("proj")) + QLatin1Char('/'));
    // The entry "." is resolved to the folder itself and leaves no dot in the path.
    QCOMPARE(Resources::getProjectPath(1).toQString(), dir.path() + QLatin1Char('/'));
    QCOMPARE(Resources::getInstallationPath().toQString(), dir.filePath(QStringLiteral("inst")) + QLatin1Char('/'));

    // Values; an object for a text element is its JSON text.
    QCOMPARE(HostFixture::value(QStringLiteral("cfg.ConfigJSON")),
             QVariant(QStringLiteral("{\"Version\":1,\"list\":[1,2.5]}")));
    QCOMPARE(HostFixture::value(QStringLiteral("cfg.names")), QVariant(QVariantList{"a", "b"}));
    // The text names no time zone and is taken as local time, as is the value built here.
    QCOMPARE(HostFixture::value(QStringLiteral("cfg.since")).toDateTime(),
             QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    // The description gives the whole number 3; the element is a float, so it is stored as 3.0.
    QCOMPARE(HostFixture::value(QStringLiteral("cfg.sub.level")), QVariant(3.0));
    // Outside the own system the name needs its system in front. The names above have none and are
    // looked up in Main.
    QCOMPARE(HostFixture::value(QStringLiteral("Remote:far.sub.level")), QVariant(1.5));

    // Comments (of the data point itself too), alias, unit and format.
    LangTextVar comment;
    // The data point itself is addressed by its name with a dot at the end, which corresponds to
    // the empty key under "comments". The query returns 0 on success.
    QCOMPARE(Manager::dpGetComment(sim::id(QStringLiteral("cfg.")), comment, -2), 0);
    QCOMPARE(comment.getValue().getText().toQString(), QStringLiteral("configuration"));
    QCOMPARE(Manager::dpGetComment(sim::id(QStringLiteral("cfg.sub.level")), comment, -2), 0);
    QCOMPARE(comment.getValue().getText().toQString(), QStringLiteral("level"));
    CharString text;
    QCOMPARE(Manager::dpIdentificationPtr()->getDpAlias(sim::id(QStringLiteral("cfg.sub.level")), text), 0);
    QCOMPARE(text.toQString(), QStringLiteral("L1"));
    QCOMPARE(Manager::dpGetUnit(sim::id(QStringLiteral("cfg.sub.level")), text), 0);
    QCOMPARE(text.toQString(), QStringLiteral("m"));
    QCOMPARE(Manager::dpGetFormat(sim::id(QStringLiteral("cfg.sub.level")), text), 0);
    // The format is stored as it was written and not applied to the value.
    QCOMPARE(text.toQString(), QStringLiteral("%4.1f"));
}

void SimProjectTest::defaultPaths()
{
    // The file's folder is the project path; the host's installation path serves a
    // project that names none. The first system is the own one.
    SimProject project;
    // Has to come before the set-up, which is what hands the paths to Resources.
    project.setDefaultInstallationPath(QStringLiteral("/opt/stage"));
    QString error;
    QVERIFY2(setUp(project, R"({"systems": [{"number": 3, "name": "A"}, {"number": 4, "name": "B"}]})", error),
             qPrintable(error));
    QCOMPARE(Resources::getNumberOfProjectPaths(), size_t(1));
    QCOMPARE(Resources::getProjectPath(0).toQString(), QStringLiteral("/projects/demo/"));
    QCOMPARE(Resources::getInstallationPath().toQString(), QStringLiteral("/opt/stage/"));
    CharString name;
    QVERIFY(Manager::getSystemName(name));
    QCOMPARE(name.toQString(), QStringLiteral("A"));
    // Neither system says whether it is connected, and both are in the list: a system counts as
    // connected unless the description denies it.
    QCOMPARE(HostFixture::value(QStringLiteral("_DistManager.State.SystemNums")), QVariant(QVariantList{3u, 4u}));
}

// Each row holds a description with one fault and the exact message for it. Unless the whole text
// is unusable, the message starts with the place of the fault, with list entries counted from 0,
// so that "systems[1]" is the second system.
void SimProjectTest::errors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // Valid pieces without the outer braces. The rows join them with commas, so that the part
    // under test is the only thing wrong.
    const QByteArray systems = R"("systems": [{"number": 1, "name": "S1"}])";
    const QByteArray type = R"("types": {"T": {"a": "bool", "v": "float"}})";
    // The text is 13 characters long and the parser misses the closing bracket at its end, hence
    // offset 13.
    QTest::newRow("not JSON") << QByteArray("{\"systems\": [") << "not JSON: unterminated array at offset 13";
    QTest::newRow("not an object") << QByteArray("[1]") << "the description is not a JSON object";
    // Unknown keys are refused and not skipped, so a misspelt one cannot drop part of a project
    // unnoticed.
    QTest::newRow("unknown key") << "{" + systems + R"(, "system": 1})" << "<root>: unknown key \"system\"";
    QTest::newRow("no systems") << QByteArray("{}") << "systems: a list of at least one system expected";
    QTest::newRow("system number") << QByteArray(R"({"systems": [{"number": 0, "name": "S"}]})")
                                   << "systems[0].number: a whole number above 0 expected";
    QTest::newRow("system name") << QByteArray(R"({"systems": [{"number": 1}]})")
                                 << "systems[0].name: a text expected";
    // The names differ but the number 1 is used twice, and one of the two is enough for a clash.
    // The message names the later entry.
    QTest::newRow("system taken")
        << QByteArray(R"({"systems": [{"number": 1, "name": "S"}, {"number": 1, "name": "T"}]})")
        << "systems[1]: the number or the name is taken";
    // The number 1 is not accepted in place of true.
    QTest::newRow("own not a flag") << QByteArray(R"({"systems": [{"number": 1, "name": "S", "own": 1}]})")
                                    << "systems[0]: own and connected are true or false";
    QTest::newRow("project path") << "{" + systems + R"(, "projectPaths": [1]})"
                                  << "projectPaths[0]: a text expected";
    QTest::newRow("value type") << "{" + systems + R"(, "types": {"T": {"a": "double"}}})"
                                << "types.T.a: unknown value type \"double\"";
    // In the list form an entry holds a single element, because the list is what gives the order.
    // The members of a JSON object have no order, so a and b in one entry would leave it open.
    QTest::newRow("element list entry") << "{" + systems + R"(, "types": {"T": [{"a": "bool", "b": "int"}]}})"
                                        << "types.T[0]: an object of one element expected";
    QTest::newRow("elements neither object nor list") << "{" + systems + R"(, "types": {"T": "bool"}})"
                                                      << "types.T: an object or array of elements expected";
    // The description has no types at all, so X cannot be found when the data point is added.
    QTest::newRow("data point type") << "{" + systems + R"(, "dps": [{"name": "p", "type": "X"}]})"
                                     << "dps[0]: data point p of type X cannot be added";
    QTest::newRow("data point system") << "{" + systems + "," + type +
                                              R"(, "dps": [{"name": "p", "type": "T", "system": "S9"}]})"
                                       << "dps[0].system: unknown system \"S9\"";
    // The type has only the elements a and v, so a value for b has nowhere to go.
    QTest::newRow("unknown element") << "{" + systems + "," + type +
                                            R"(, "dps": [{"name": "p", "type": "T", "values": {"b": 1}}]})"
                                     << "dps[0].values.b: element p.b cannot take it";
    QTest::newRow("comment not a text") << "{" + systems + "," + type +
                                               R"(, "dps": [{"name": "p", "type": "T", "comments": {"a": 1}}]})"
                                        << "dps[0].comments.a: a text expected";
    // The key is "units"; the singular is refused inside a data point just as an unknown key is at
    // the top.
    QTest::newRow("data point key") << "{" + systems + "," + type + R"(, "dps": [{"name": "p", "type": "T", "unit": {}}]})"
                                    << "dps[0]: unknown key \"unit\"";
    // Adds the point p, whose elements are a and v. With it the rows below fail in their alert and
    // not for want of an element.
    const QByteArray dp = R"(, "dps": [{"name": "p", "type": "T"}])";
    QTest::newRow("alert element") << "{" + systems + "," + type + dp + R"(, "alerts": [{"dpe": "p.x"}]})"
                                   << "alerts[0].dpe: unknown element p.x";
    QTest::newRow("alert time") << "{" + systems + "," + type + dp + R"(, "alerts": [{"dpe": "p.a", "came": "now"}]})"
                                << "alerts[0].came: seconds expected";
    // The times are seconds relative to the start, negative in the past. -6 is one second before
    // -5, so the alert would go before it came.
    QTest::newRow("went before came")
        << "{" + systems + "," + type + dp + R"(, "alerts": [{"dpe": "p.a", "came": -5, "went": -6}]})"
        << "alerts[0].went: before the alert came";
    // The acknowledgement is held against the came time in the same way: -1 lies before 0.
    QTest::newRow("acknowledged before came")
        << "{" + systems + "," + type + dp + R"(, "alerts": [{"dpe": "p.a", "came": 0, "acknowledged": -1}]})"
        << "alerts[0].acknowledged: before the alert came";
    // A colour belongs to one of the states came, cameAcknowledged, went and wentAcknowledged, as
    // used in coloursFollowAcknowledgement; "acked" is none of them.
    QTest::newRow("colour state") << "{" + systems + "," + type + dp +
                                         R"(, "alerts": [{"dpe": "p.a", "colors": {"acked": "x"}}]})"
                                  << "alerts[0].colors: unknown key \"acked\"";
    QTest::newRow("colour not a text") << "{" + systems + "," + type + dp +
                                              R"(, "alerts": [{"dpe": "p.a", "colors": {"went": 1}}]})"
                                       << "alerts[0].colors.went: a text expected";
}

void SimProjectTest::errors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    SimProject project;
    QString text;
    // Faults found while reading and faults found while setting up arrive through the same text,
    // so a row need not say at which stage its fault shows.
    QVERIFY(!setUp(project, json, text));
    QCOMPARE(text, error);
}

void SimProjectTest::alertsOverTime()
{
    SimProject project;
    // Watches from before the set-up, so that a failing step is caught whenever it is played.
    QSignalSpy failed(&project, &SimProject::stepFailed);
    QString error;
    // The start that the offsets count from is not known exactly, only that it lies between before
    // and after. An alert that came at -10 must therefore lie between these two, each less 10
    // seconds.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY2(setUp(project, R"({
        "systems": [{"number": 1, "name": "S1"}, {"number": 2, "name": "S2"}],
        "types": {"T": {"a": "bool"}},
        "dps": [{"name": "p", "type": "T"}, {"name": "q", "type": "T", "system": "S2"}],
        "alerts": [{"dpe": "p.a", "came": -10, "went": -5, "attributes": {"_text": "first"}},
                   {"dpe": "p.a", "came": -10, "acknowledged": -1, "attributes": {"_text": "second"}},
                   {"dpe": "S2:q.a", "came": 0.05, "went": 0.1, "acknowledged": 0.15, "attributes": {"_prior": 5}}]
    })", error), qPrintable(error));
    const QDateTime after = QDateTime::currentDateTime();

    // What lies before the start is there at once: two alerts that came at one moment
    // get indexes 0 and 1; the first went, the second was acknowledged.
    const QList<SimAlert> p = alertsOf(QStringLiteral("p.a"));
    // There are three halves: two alerts that came at -10 and one that went at -5. The
    // acknowledgement of the second changes its half and adds none.
    QCOMPARE(p.size(), 3);
    QVERIFY(p.at(0).time >= before.addSecs(-10) && p.at(0).time <= after.addSecs(-10));
    QCOMPARE(p.at(1).time, p.at(0).time);
    QCOMPARE(p.at(0).index, 0);
    QCOMPARE(p.at(1).index, 1);
    QCOMPARE(p.at(0).attributes.value("_text").toString(), QStringLiteral("first"));
    // The went half is the youngest and so stands last. The came half bears its time as the
    // partner, and the difference between -10 and -5 gives the 5 seconds checked next.
    QCOMPARE(p.at(0).attributes.value("_partner").toDateTime(), p.at(2).time);
    QCOMPARE(p.at(2).time, p.at(0).time.addSecs(5));
    QCOMPARE(p.at(2).attributes.value("_direction").toBool(), false);
    QCOMPARE(p.at(2).attributes.value("_text").toString(), QStringLiteral("first"));
    QCOMPARE(p.at(1).attributes.value("_ack_state").toInt(), 2);
    // Both alerts have the same element and time, so only the index keeps the acknowledgement of
    // the second away from the first.
    QCOMPARE(p.at(0).attributes.value("_ack_state").toInt(), 0);

    // Later steps follow at their time.
    QVERIFY(alertsOf(QStringLiteral("S2:q.a")).isEmpty());
    // The steps are due at 0.05, 0.1 and 0.15 seconds. The second half is there after the second
    // step, and the acknowledgement comes later still, so it is waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(alertsOf(QStringLiteral("S2:q.a")).size(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(alertsOf(QStringLiteral("S2:q.a")).at(1).attributes.value("_ack_state").toInt() == 2,
                             30000);
    const QList<SimAlert> q = alertsOf(QStringLiteral("S2:q.a"));
    // One acknowledgement after the alert has gone covers both halves. The priority was given once
    // for the alert and is found on the went half too.
    QCOMPARE(q.at(0).attributes.value("_ack_state").toInt(), 2);
    QCOMPARE(q.at(1).attributes.value("_prior").toInt(), 5);
    QVERIFY(failed.isEmpty());
}

void SimProjectTest::coloursFollowAcknowledgement()
{
    SimProject project;
    QString error;
    // The five alerts differ in what happens to them: p is acknowledged and does not go, q goes
    // and is then acknowledged, r goes without acknowledgement, s does as q but with a single
    // colour among its attributes, and t is acknowledged before it goes.
    QVERIFY2(setUp(project, R"({
        "systems": [{"number": 1, "name": "S1"}],
        "types": {"T": {"a": "bool"}},
        "dps": [{"name": "p", "type": "T"}, {"name": "q", "type": "T"}, {"name": "r", "type": "T"},
                {"name": "s", "type": "T"}, {"name": "t", "type": "T"}],
        "alerts": [{"dpe": "p.a", "came": -10, "acknowledged": -5, "colors": {"came": "C", "cameAcknowledged": "CA"}},
                   {"dpe": "q.a", "came": -10, "went": -8, "acknowledged": -5, "colors":
                        {"came": "C", "cameAcknowledged": "CA", "went": "W", "wentAcknowledged": "WA"}},
                   {"dpe": "r.a", "came": -10, "went": -8, "colors": {"came": "C", "cameAcknowledged": "CA", "went": "W"}},
                   {"dpe": "s.a", "came": -10, "went": -8, "acknowledged": -5, "attributes": {"_alert_color": "X"}},
                   {"dpe": "t.a", "came": -10, "acknowledged": -8, "went": -5, "colors":
                        {"came": "C", "cameAcknowledged": "CA", "went": "W", "wentAcknowledged": "WA"}}]
    })", error), qPrintable(error));
    // Gives the colours of an element's halves, oldest first: the came half's colour, then that of
    // the went half if there is one.
    const auto colours = [](const char* dpe) {
        QStringList found;
        for (const SimAlert& half : alertsOf(QString::fromLatin1(dpe)))
            found << half.attributes.value(QStringLiteral("_alert_color")).toString();
        return found;
    };
    // Each acknowledged half shows its acknowledged colour; without colours of its own
    // an alert keeps the one it came with, and a went half acknowledged with the came
    // one at once shows its own acknowledged colour.
    QCOMPARE(colours("p.a"), QStringList({"CA"}));
    QCOMPARE(colours("q.a"), QStringList({"CA", "WA"}));
    QCOMPARE(colours("r.a"), QStringList({"C", "W"}));
    QCOMPARE(colours("s.a"), QStringList({"X", "X"}));
    QCOMPARE(colours("t.a"), QStringList({"CA", "WA"}));
    // Acknowledged later, the went half without an acknowledged colour of its own takes
    // the came half's.
    const SimAlert came = alertsOf(QStringLiteral("r.a")).at(0);
    // The pair is named by the time and index of its came half. Both halves change: the first from
    // C to CA, and the second from W to CA.
    QVERIFY2(AlertPlayer::acknowledgePair(QStringLiteral("r.a"), came.time, came.index, error), qPrintable(error));
    QCOMPARE(colours("r.a"), QStringList({"CA", "CA"}));
}

void SimProjectTest::laterStepsFollowTheLastSetUp()
{
    SimProject project;
    QSignalSpy failed(&project, &SimProject::stepFailed);
    // The alert comes soon, but goes only at 0.6 seconds. The 0.55 seconds between leave room to
    // look at the alert and to get ahead of the second step.
    const QByteArray json = R"({"systems": [{"number": 1, "name": "S1"}], "types": {"T": {"a": "bool"}},
        "dps": [{"name": "p", "type": "T"}], "alerts": [{"dpe": "p.a", "came": 0.05, "went": 0.6}]})";
    QString error;
    QVERIFY(setUp(project, json, error));
    // A new set-up drops the steps of the one before.
    QVERIFY(setUp(project, json, error));
    // Had the steps of the first set-up survived, a second alert would come at nearly the same
    // time. The further 100 ms would bring it to light, and they end well before the went step
    // would add a half of its own.
    QTRY_COMPARE_WITH_TIMEOUT(alertsOf(QStringLiteral("p.a")).size(), 1, 30000);
    QTest::qWait(100);
    QCOMPARE(alertsOf(QStringLiteral("p.a")).size(), 1);

    // A step that can no longer be played is reported.
    const SimAlert came = alertsOf(QStringLiteral("p.a")).at(0);
    // Lets the alert go by hand ahead of the planned step, which then finds nothing left to close.
    QVERIFY(AlertPlayer::went(QStringLiteral("p.a"), came.time, came.index, QVariantMap(),
                              QDateTime::currentDateTime(), error));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
    // set-up returned long ago, so the fault arrives by signal. The text names the entry in the
    // list of alerts and the time at which the alert came.
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("alerts[0]: the alert of p.a that came at %1 has gone already")
                 .arg(came.time.toString(Qt::ISODateWithMs)));
}

void SimProjectTest::elementsInTheOrderWritten()
{
    // The platform answers a read of several elements in the order of their
    // identifiers, which is the order in which the type lists them.
    SimProject project;
    QString error;
    // Sorted by name the elements would be ConfigDp, SetJSON, SetName. A set-up that lost the
    // written order would therefore fail the comparison of identifiers below.
    QVERIFY2(setUp(project, R"({"systems": [{"number": 1, "name": "S1"}],
        "types": {"Set": [{"SetName": "string"}, {"ConfigDp": "string"}, {"SetJSON": "string"}]},
        "dps": [{"name": "s", "type": "Set", "values": {"SetName": "n", "ConfigDp": "c", "SetJSON": "j"}}]})",
                   error),
             qPrintable(error));
    DpIdentifier name;
    DpIdentifier config;
    DpIdentifier json;
    QVERIFY(Manager::getId("s.SetName", name) && Manager::getId("s.ConfigDp", config) &&
            Manager::getId("s.SetJSON", json));
    QVERIFY(name < config && config < json);
    // The value is found by the element's name, so the order of identifiers does not mix up which
    // text belongs to which element.
    QCOMPARE(HostFixture::value(QStringLiteral("s.ConfigDp")), QVariant(QStringLiteral("c")));
}

QTEST_MAIN(SimProjectTest)
#include "tst_simproject.moc"
