/*
 * Plays entry values and system changes into the simulated platform and compares the resulting
 * table, the change signal and the log lines with expected text. The usual round is setEntries,
 * which waits for the simulator to go idle, then connections, which flattens the table into one
 * string. State carries over between functions: Sys7 becomes known in the first data row and is
 * still expected later when no entry names it.
 */
#include "../core/LogCapture.h"

#include "OracleTestSupport.h"
#include "Sim.h"
#include "SysOracleArchive.h"

#include <QSignalSpy>
#include <QtTest>

// The system-to-schema table follows the monitor's systems and the entries of
// "_RDBArchive.schema". It is a process-wide singleton: the functions run as one
// story, in order, on systems 1 "Sys1" (this one) and 2 "Sys2".
class SysOracleArchiveTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Qt Test runs these slots in declaration order. This one needs the state before
    // SysOracleArchive::init, and the later ones need the systems learnt before them.
    void refusedBeforeSubscription();
    void startsWithTheMonitorsSystems();
    void entries_data();
    void entries();
    void entryDisappears();
    void monitorAddsSystem();
    void secondInitDoesNothing();

private:
    void setEntries(const QStringList& entries);
    static QString connections();

    LogCapture m_log;
    QSignalSpy* m_changed = nullptr;
};

void SysOracleArchiveTest::setEntries(const QStringList& entries)
{
    QVERIFY(sim::setValue(QStringLiteral("_RDBArchive.schema"), QVariant(entries)));
    // Without the wait a caller could read the table before the new value has been processed.
    QVERIFY(sim::waitForIdle());
}

// "<connection>=<systems>" for every key of the table, "; " between them.
QString SysOracleArchiveTest::connections()
{
    QStringList parts;
    const QMap<QString, QStringList> info = SysOracleArchive::getConnectionInfo(SysOracleArchive::getInstance());
    // QMap iterates in key order, so systems under the empty key come first, as in "=Sys1;
    // ARCH=Sys2".
    for (auto it = info.constBegin(); it != info.constEnd(); ++it)
        parts << it.key() + '=' + it.value().join(',');
    return parts.join("; ");
}

void SysOracleArchiveTest::initTestCase()
{
    OracleTestSupport::addArchivedSystems();
    // A check that fails inside a helper returns only from that helper, so the outcome has to be
    // asked for here.
    if (QTest::currentTestFailed())
        return;
    // Set before the subscription exists, so that its first answer already holds one entry.
    QVERIFY(sim::setValue("_RDBArchive.schema", QVariant(QStringList{"2:Sys2:ARCH"})));
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    // Must exist before init is called, because the signal raised during that call is counted.
    m_changed = new QSignalSpy(SysOracleArchive::getInstance(), &SysOracleArchive::contentChanged);
}

void SysOracleArchiveTest::cleanupTestCase()
{
    delete m_changed;
    sim::reset();
}

void SysOracleArchiveTest::init()
{
    // Runs before each data row as well, so counts and log lines belong to one row.
    m_log.clear();
    m_changed->clear();
}

void SysOracleArchiveTest::refusedBeforeSubscription()
{
    QVERIFY(SysOracleArchive::getConnectionInfo(&m_log).isEmpty());
    QCOMPARE(m_log.messages(), QStringList{"2|Not connected to DPE _RDBArchive.schema"});
}

void SysOracleArchiveTest::startsWithTheMonitorsSystems()
{
    SysOracleArchive::init(&m_log);
    QCOMPARE(SysOracleArchive::getSystems(), QStringList({"Sys1", "Sys2"}));
    // Counted before waiting: the signal comes from within init. The entry processed afterwards
    // names only the known Sys2, hence "listChanged: 0".
    QCOMPARE(m_changed->count(), 1);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(connections(), QStringLiteral("=Sys1; ARCH=Sys2"));
    QVERIFY(m_log.messages().contains("0|[SysOracleArchive]: got 2 source(s) from 1 DPE value, listChanged: 0"));
}

void SysOracleArchiveTest::entries_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("connections");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("contentChanged");

    // Sys7 is new, hence one change signal. Sys2 has lost its entry and falls back to the empty
    // key.
    QTest::newRow("schema and link") << QStringList{"7:Sys7:ARCH@REMOTE", "1:Sys1:ARCH"}
                                     << "=Sys2; ARCH=Sys1; ARCH@REMOTE=Sys7" << QStringList() << 1;
    QTest::newRow("same schema") << QStringList{"2:Sys2:ARCH", "1:Sys1:ARCH"} << "=Sys7; ARCH=Sys1,Sys2"
                                 << QStringList() << 0;
    QTest::newRow("empty connection text") << QStringList{"7:Sys7:"} << "=Sys1,Sys2,Sys7" << QStringList() << 0;
    // Only 2:Sys2:B takes effect. "::ARCH" does have three parts, but the number is checked before
    // the name, so the warning is about the number. Sys8 is not added.
    QTest::newRow("malformed entries")
        << QStringList{"7:Sys7", "7:Sys7:A:B", "x:Sys7:A", "::ARCH", "5::ARCH", "8:Sys8:@REMOTE", "2:Sys2:B"}
        << "=Sys1,Sys7; B=Sys2"
        << QStringList{"2|unexpected syntax of value in: not 3 parts separated by : 7:Sys7",
                       "2|unexpected syntax of value in: not 3 parts separated by : 7:Sys7:A:B",
                       "2|unexpected syntax of value in: first part is not uint x:Sys7:A",
                       "2|unexpected syntax of value in: first part is not uint ::ARCH",
                       "2|unexpected syntax of value in: empty system name 5::ARCH",
                       "2|unexpected syntax of value in: database link without schema 8:Sys8:@REMOTE"}
        << 0;
    QTest::newRow("empty list") << QStringList() << "=Sys1,Sys2,Sys7" << QStringList() << 0;
}

void SysOracleArchiveTest::entries()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, connections);
    QFETCH(QStringList, warnings);
    QFETCH(int, contentChanged);

    setEntries(entries);
    // The fetched variable hides the member function of the same name, so the call needs the class
    // name.
    QCOMPARE(SysOracleArchiveTest::connections(), connections);
    QCOMPARE(m_log.messages().filter(QRegularExpression("^[23]\\|")), warnings);
    QCOMPARE(m_changed->count(), contentChanged);
    // Refused entries count too: the malformed row logs 3 sources from 7 values.
    QVERIFY(m_log.messages().contains(
        QStringLiteral("0|[SysOracleArchive]: got 3 source(s) from %1 DPE value, listChanged: %2")
            .arg(entries.size())
            .arg(contentChanged)));
    QCOMPARE(SysOracleArchive::getSystems(), QStringList({"Sys1", "Sys2", "Sys7"}));
}

void SysOracleArchiveTest::entryDisappears()
{
    setEntries({"2:Sys2:ARCH", "7:Sys7:ARCH"});
    setEntries({"7:Sys7:ARCH"});
    // Sys2 moves back to the empty key, but the set of known systems is the same, so no signal is
    // expected.
    QCOMPARE(connections(), QStringLiteral("=Sys1,Sys2; ARCH=Sys7"));
    QCOMPARE(m_changed->count(), 0);
}

void SysOracleArchiveTest::monitorAddsSystem()
{
    QVERIFY(sim::addSystem(4, "Sys0"));
    // System 2 is left out of this list, yet Sys2 must stay in the table.
    QVERIFY(sim::setConnectedSystems({1, 4}));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_changed->count(), 1);
    QCOMPARE(SysOracleArchive::getSystems(), QStringList({"Sys0", "Sys1", "Sys2", "Sys7"}));
    // Sys0 is last under its key but first in getSystems, so the two results are ordered
    // differently.
    QCOMPARE(connections(), QStringLiteral("=Sys1,Sys2,Sys0; ARCH=Sys7"));
}

void SysOracleArchiveTest::secondInitDoesNothing()
{
    const int subscriptions = sim::subscriptionCount();
    LogCapture other;
    SysOracleArchive::init(&other);
    QCOMPARE(sim::subscriptionCount(), subscriptions);
    // Changes the value after the second call, so a log taken over from it would receive lines.
    setEntries({"2:Sys2:X y"});
    QVERIFY(other.messages().isEmpty());
}

QTEST_GUILESS_MAIN(SysOracleArchiveTest)
#include "tst_sysoraclearchive.moc"
