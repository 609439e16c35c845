/*
 * Sends alert queries to a simulated event manager through Manager and compares what comes back
 * with expected text. Before each test, init rebuilds the same two systems, three data points and
 * three alerts, and the expected rows rest on that stock. A test opens a connection or an archive
 * query with a recorder as answer object, then calls sim::waitForIdle, because answers and changes
 * are queued and not delivered inside the request. The recorder turns each result table into
 * strings at once, so the checks compare plain lists. A counter of living recorders shows when the
 * platform has deleted one it was given to own.
 */
#include "AnyTypeVar.h"
#include "BitVar.h"
#include "DynVar.h"
#include "ExtTimeVar.h"
#include "FloatVar.h"
#include "HotLinkWaitForAnswer.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "Manager.h"
#include "Sim.h"
#include "TextVar.h"

#include <QtTest>

namespace {
// Turns one table cell into text by asking the value for its type and casting to match. The text
// keeps null, empty and typed values apart, so one string comparison covers both content and type.
QString cellText(const Variable* value)
{
    if (!value)
        return QStringLiteral("null");
    switch (value->isA()) {
    // Table cells may be wrapped in an any-type value, so this calls itself on the content. A
    // wrapper without content passes null and comes out as "null", which is how an attribute that
    // was never set appears in the expected rows.
    case ANYTYPE_VAR: return cellText(static_cast<const AnyTypeVar*>(value)->getVar());
    case TEXT_VAR: return QString::fromUtf8(static_cast<const TextVar*>(value)->getValue());
    case LANGTEXT_VAR: return static_cast<const LangTextVar*>(value)->getValue().getText().toQString();
    case BIT_VAR: return static_cast<const BitVar*>(value)->getValue() ? QStringLiteral("true") : QStringLiteral("false");
    case INTEGER_VAR: return QString::number(static_cast<const IntegerVar*>(value)->getValue());
    case TIME_VAR: return QString::number(static_cast<const TimeVar*>(value)->getSeconds());
    // Seconds, alert index, data point and config go into one cell without spaces. The tests split
    // rows at spaces and take the seconds from before the "#", so the separators must stay as they
    // are.
    case EXTTIME_VAR: {
        const ExtTimeVar* time = static_cast<const ExtTimeVar*>(value);
        return QStringLiteral("%1#%2@%3.%4").arg(time->getSeconds()).arg(time->getCount())
            .arg(time->getDpIdentifier().getDp()).arg(time->getDpIdentifier().getConfig());
    }
    // A type not handled above shows its type name instead of a value, so an unexpected cell type
    // shows up in the failed comparison.
    default: return value->getTypeName().toQString();
    }
}

// The rows of a result table as "<cell> <cell> ...", row 0 (the header) included.
QStringList tableText(const Variable* value)
{
    QStringList rows;
    const DynVar* table = dynamic_cast<const DynVar*>(value);
    // The cast yields null for a null value as well as for one that is no dynamic list. The type
    // check then makes sure that the items are lists themselves, which the unchecked cast of each
    // row below relies on.
    if (!table || table->isA() != DYNDYNANYTYPE_VAR)
        return QStringList{QStringLiteral("no table")};
    for (unsigned int r = 0; r < table->getNumberOfItems(); ++r) {
        const DynVar* row = static_cast<const DynVar*>(table->getAt(r));
        QStringList cells;
        for (unsigned int c = 0; c < row->getNumberOfItems(); ++c)
            cells << cellText(row->getAt(c));
        // The header's first cell is empty, so the joined header text starts with a space, as in "
        // _time _alert_hdl.._prior". Expected headers need that space too.
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

// Records every answer and change group of an alert query: "answer" or "group",
// then the table rows, or "!<error>" for a group's error.
class AlertRecorder : public HotLinkWaitForAnswer
{
public:
    void hotLinkCallBack(DpMsgAnswer& answer) override
    {
        // One answer can carry several groups, for example a table and then an error. Each group
        // becomes its own log entry, so the size of m_log counts groups and not answers.
        for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup())
            record(QStringLiteral("answer"), *group);
    }
    void hotLinkCallBack(DpHLGroup& group) override { record(QStringLiteral("group"), group); }

    QList<QStringList> m_log;
    // Shared by all recorders. The constructor and destructor keep it up to date, so a test can
    // prove a deletion without touching the deleted object.
    static int m_alive;

    AlertRecorder() { ++m_alive; }
    ~AlertRecorder() override { --m_alive; }

private:
    void record(const QString& kind, AnswerGroup& group)
    {
        // The entry is built in a fixed order: kind first, then the header, then one string per
        // alert. Readers of the log skip the first two with mid(2). A group that has only an error
        // gives two strings, such as "answer" and "!broken".
        QStringList entry{kind};
        for (AnswerItem* item = group.getFirstItem(); item; item = group.getNextItem())
            entry << tableText(item->getValue());
        // The error is appended after the rows, so a group with both would keep both. Its number
        // goes to m_errorIds, because the log entry holds only the error text.
        if (group.getError()) {
            entry << QLatin1Char('!') + group.getError()->getErrorText().toQString();
            m_errorIds << group.getError()->getErrorId();
        }
        m_log.append(entry);
    }

public:
    QList<int> m_errorIds;
};

int AlertRecorder::m_alive = 0;

// A plain answer object: first answers only.
class PlainAnswer : public WaitForAnswer
{
public:
    // Adds up the groups of the answers it gets. It overrides no callback for change groups, so a
    // later change leaves the count as it was.
    void callBack(DpMsgAnswer& answer) override { m_groups += answer.getNumberOfGroups(); }
    int m_groups = 0;
};

// The order of the attributes here fixes the order of the cells after the config name and the
// time: direction, text, additional value. The expected rows, such as "... true high null", depend
// on it.
const QString selectPart = QStringLiteral("SELECT ALERT '_alert_hdl.._direction', '_alert_hdl.._text', "
                                      "'_alert_hdl.._add_value_1' FROM '*'");
}

// The alert store and the alert query connections of the simulated event manager.
class PlatformAlertsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void connectionAnswersTableThenChanges();
    void queryScope_data();
    void queryScope();
    void unreadableQueriesAreRefused_data();
    void unreadableQueriesAreRefused();
    void ownershipAndFaults();
    void formatAndUnit();
    void formatValue_data();
    void formatValue();
    void archiveQuery_data();
    void archiveQuery();
    void archiveQueryRefused_data();
    void archiveQueryRefused();
    void archiveAnswerObjects();
    void lostSystemEndsItsConnections();

private:
    // Test times are small offsets from second 1000000, so at(1) appears in a table as 1000001 and
    // at(-5) as 999995. alertsOf subtracts the same base, and the two must change together.
    static QDateTime at(int seconds) { return QDateTime::fromSecsSinceEpoch(1000000 + seconds); }
    // The TIMERANGE part for the seconds given, as the value-archive queries write it.
    static QString timeRange(int from, int to)
    {
        // The text is in local time and carries no zone. It goes down to milliseconds, so a whole
        // second is written with ".000" and the range ends fall exactly on the alert times.
        static const QString format = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
        return QStringLiteral(" TIMERANGE(\"%1\", \"%2\", 1, 0)").arg(at(from).toString(format), at(to).toString(format));
    }
    // The rows of a recorded table as "<element>@<second>".
    static QStringList alertsOf(const QStringList& entry)
    {
        QStringList rows;
        // Skips the kind and the header. An entry with a header and no alerts therefore gives an
        // empty list.
        for (const QString& row : entry.mid(2)) {
            const QString element = row.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 1, 1);
            const int second = row.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('#'), 0, 0).toInt() - 1000000;
            rows << QStringLiteral("%1@%2").arg(element).arg(second);
        }
        return rows;
    }
};

// Qt Test calls this before each test function and again before each data row, so no row sees the
// alerts, faults or query texts of the one before.
void PlatformAlertsTest::init()
{
    sim::reset();
    // System 1 is the own system, the one that a query without REMOTE reads. The order in which
    // the data points are added below matters too: the expected rows have pump1 as data point 1
    // and valve2 as 2.
    sim::addSystem(1, QStringLiteral("Sys1"), true);
    sim::addSystem(2, QStringLiteral("Sys2"));
    sim::addType(QStringLiteral("T"), {{QStringLiteral("a"), FLOAT_VAR}, {QStringLiteral("b"), INTEGER_VAR}});
    QVERIFY(sim::addDp(QStringLiteral("pump1"), QStringLiteral("T"), 1));
    QVERIFY(sim::addDp(QStringLiteral("valve2"), QStringLiteral("T"), 1));
    QVERIFY(sim::addDp(QStringLiteral("pump2"), QStringLiteral("T"), 2));
    // The priorities 50, 5 and 90 are spaced so that limits and sorting in the queries pick
    // different alerts. Only pump2.a has an additional value and only it has no text, so unset
    // attributes are covered as well.
    QVERIFY(sim::setAlerts({
        {QStringLiteral("pump1.a"), at(1), 1, {{"_direction", true}, {"_text", "high"}, {"_prior", 50}}},
        {QStringLiteral("valve2.b"), at(2), 0, {{"_direction", true}, {"_text", "open"}, {"_prior", 5}}},
        {QStringLiteral("Sys2:pump2.a"), at(3), 0, {{"_direction", true}, {"_add_value_1", 7}, {"_prior", 90}}},
    }));
    // A failed check leaves its test function early and may leave an owned recorder behind.
    // Setting the counter back after sim::reset keeps that from spoiling the counts of the next
    // test.
    AlertRecorder::m_alive = 0;
}

void PlatformAlertsTest::connectionAnswersTableThenChanges()
{
    AlertRecorder recorder;
    unsigned int id = 0;
    const QString query = selectPart + QStringLiteral(" REMOTE 'Sys1'");
    // The first flag asks for a first answer with the present alerts, and the last one says
    // whether the platform takes over the answer object. It is false here because the recorder
    // lives on the stack. The byte array made from the query lasts only until the end of this
    // statement.
    QVERIFY(Manager::dpQueryConnectSingle(query.toUtf8().constData(), id, true, Manager::eventId, &recorder, false));
    QVERIFY(id > 0);
    QCOMPARE(sim::queryTexts(), QStringList{query});
    QCOMPARE(sim::queryConnectionCount(), 1);
    // Nothing arrives inside the call.
    QVERIFY(recorder.m_log.isEmpty());
    QVERIFY(sim::waitForIdle());

    // Row 0 the header; then, in time order, the config name, the alert time with the
    // alert index, the element's data point and the alert handling config, and the
    // attributes; an any-type attribute without value is an empty wrapper.
    const QString header = QStringLiteral(" _time _alert_hdl.._direction _alert_hdl.._text _alert_hdl.._add_value_1");
    // The one answer holds a single group. The alert of Sys2 is missing because the query names
    // Sys1 only.
    QCOMPARE(recorder.m_log, (QList<QStringList>{{"answer", header, "Sys1:pump1.a:_alert_hdl.. 1000001#1@1.23 true high null",
                                                  "Sys1:valve2.b:_alert_hdl.. 1000002#0@2.23 true open null"}}));
    recorder.m_log.clear();

    // A change of another system's alert does not reach the connection; a went half
    // comes together with its updated came half.
    QVERIFY(sim::setAlert({QStringLiteral("Sys2:pump2.a"), at(3), 0, {{"_text", "x"}}}));
    // The went half is an alert of its own, at second 5 with index 0, while the came half is found
    // by its time and index, 1 and 1. Both rows arrive in one group, and the acknowledgement that
    // follows makes a second group.
    QVERIFY(sim::alertWent(QStringLiteral("pump1.a"), at(1), 1, at(5), 0, {{"_text", "normal"}}));
    QVERIFY(sim::acknowledgeAlert(QStringLiteral("valve2.b"), at(2), 0));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(recorder.m_log,
             (QList<QStringList>{{"group", header, "Sys1:pump1.a:_alert_hdl.. 1000001#1@1.23 true high null",
                                  "Sys1:pump1.a:_alert_hdl.. 1000005#0@1.23 false normal null"},
                                 {"group", header, "Sys1:valve2.b:_alert_hdl.. 1000002#0@2.23 true open null"}}));
    const QList<SimAlert> stored = sim::alerts();
    // The three alerts from init plus the went half make four. They are in time order, so index 0
    // is the came half of pump1.a, now pointing to its partner at second 5, and index 1 is
    // valve2.b.
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored.at(0).attributes.value("_partner").toDateTime(), at(5));
    QCOMPARE(stored.at(1).attributes.value("_ack_state").toInt(), 2);

    // A removed alert is not seen by later connections; a closed one gets nothing more.
    QVERIFY(sim::removeAlert(QStringLiteral("valve2.b"), at(2), 0));
    // Removing the same alert again reports failure because it is no longer stored. Closing the
    // same connection twice below fails in the same way.
    QVERIFY(!sim::removeAlert(QStringLiteral("valve2.b"), at(2), 0));
    QVERIFY(Manager::dpQueryDisconnect(id, Manager::eventId, nullptr));
    QVERIFY(!Manager::dpQueryDisconnect(id, Manager::eventId, nullptr));
    QVERIFY(sim::setAlert({QStringLiteral("pump1.a"), at(1), 1, {{"_text", "later"}}}));
    QVERIFY(sim::waitForIdle());
    // Still the two groups from before. The text "later" was set after the connection was closed.
    QCOMPARE(recorder.m_log.size(), 2);
    QCOMPARE(sim::queryConnectionCount(), 0);

    // Unknown elements and invalid times change nothing.
    QVERIFY(!sim::setAlerts({{QStringLiteral("pump1.a"), at(9), 0, {}}, {QStringLiteral("nope.a"), at(9), 0, {}}}));
    QVERIFY(!sim::setAlert({QStringLiteral("pump1.a"), QDateTime(), 0, {}}));
    // Four alerts less the removed one leave three. The list above also held a valid alert for
    // pump1.a at second 9, so one unknown element makes the whole list fail and nothing of it is
    // stored.
    QCOMPARE(sim::alerts().size(), 3);
}

void PlatformAlertsTest::queryScope_data()
{
    // The tail is what follows the FROM part. The selected names are in time order, p1 at second
    // 1, v2 at 2 and p2 at 3, and must be listed that way.
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QStringList>("selected");

    const QString p1 = QStringLiteral("Sys1:pump1.a:_alert_hdl..");
    const QString v2 = QStringLiteral("Sys1:valve2.b:_alert_hdl..");
    const QString p2 = QStringLiteral("Sys2:pump2.a:_alert_hdl..");
    QTest::newRow("own system") << QString() << QStringList{p1, v2};
    QTest::newRow("all systems") << " REMOTE ALL " << QStringList{p1, v2, p2};
    QTest::newRow("named system") << " REMOTE 'Sys2'" << QStringList{p2};
    // The name "other" matches no data point and does no harm. The list holds bare data point
    // names, without system or element.
    QTest::newRow("data point list") << " REMOTE 'Sys1' WHERE  (_DP IN (\"valve2\",\"other\")) " << QStringList{v2};
    // Priorities 50 and 90 pass the limit of 10, while valve2.b with 5 does not.
    QTest::newRow("attribute comparison") << " REMOTE ALL  WHERE '_alert_hdl.._prior' > 10" << QStringList{p1, p2};
    // valve2.b passes by the first part, as its name does not start with "pump". pump2.a fails
    // that part but passes the second with system Sys2 and priority 90. pump1.a fails both.
    QTest::newRow("and, or, not") << " REMOTE ALL  WHERE NOT _DP LIKE \"pump*\" OR (_SYS = \"Sys2\" AND "
                                     "'_alert_hdl.._prior' >= 90)"
                                  << QStringList{v2, p2};
    QTest::newRow("where before remote") << " WHERE _DP == \"pump2\"  REMOTE 'Sys2'" << QStringList{p2};
    // None of the stored alerts has a comment attribute. A missing one compares equal to the empty
    // text, so the alerts of the own system are both selected.
    QTest::newRow("unset text attribute is empty") << " WHERE '_alert_hdl.._comment' = \"\"" << QStringList{p1, v2};
}

void PlatformAlertsTest::queryScope()
{
    QFETCH(QString, tail);
    QFETCH(QStringList, selected);
    // Each tail runs with both FROM patterns, which shows that the element pattern and the WHERE
    // part narrow the result together. The recorder is made anew in each pass, so its first entry
    // belongs to this query.
    for (const QString& from : {QStringLiteral("FROM '*'"), QStringLiteral("FROM '*.a'")}) {
        AlertRecorder recorder;
        unsigned int id = 0;
        const QString query = QStringLiteral("SELECT ALERT '_alert_hdl.._prior' ") + from + tail;
        QVERIFY2(Manager::dpQueryConnectSingle(query.toUtf8().constData(), id, true, Manager::eventId, &recorder, false),
                 qPrintable(query));
        QVERIFY(sim::waitForIdle());
        QStringList names;
        // value(0) gives an empty entry when nothing was recorded, so the comparison below fails
        // with a readable message where at(0) would stop the program.
        for (const QString& row : recorder.m_log.value(0).mid(2))
            names << row.section(QLatin1Char(' '), 0, 0);
        QStringList expected = selected;
        // valve2.b is the only alert on an element "b", so "*.a" takes it out. A row that selects
        // nothing else, such as the data point list, then expects an empty result.
        if (from.contains(QLatin1String(".a")))
            expected.removeAll(QStringLiteral("Sys1:valve2.b:_alert_hdl.."));
        QCOMPARE(names, expected);
        QVERIFY(Manager::dpQueryDisconnect(id, Manager::eventId, nullptr));
    }
}

void PlatformAlertsTest::unreadableQueriesAreRefused_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("no attribute") << "SELECT ALERT FROM '*'";
    QTest::newRow("no from") << "SELECT ALERT '_alert_hdl.._text'";
    // A query template whose first condition was left empty puts AND directly after WHERE. That is
    // refused and not read as "no condition".
    QTest::newRow("template filled with nothing") << selectPart + " REMOTE 'Sys1' WHERE  AND  (_DP IN (\"dp1\")) ";
    QTest::newRow("unknown system") << selectPart + " REMOTE 'Sys9'";
    QTest::newRow("unterminated text") << selectPart + " WHERE _DP = \"pump";
    QTest::newRow("unknown operand") << selectPart + " WHERE _XYZ = 1";
    // Comparing two constants is refused. A number standing alone is a different case, which the
    // archive queries accept.
    QTest::newRow("constant compared") << selectPart + " WHERE (0 = 1)";
    QTest::newRow("not a query") << "SELECT '_original.._value' FROM 'pump1.a'";
}

void PlatformAlertsTest::unreadableQueriesAreRefused()
{
    QFETCH(QString, query);
    AlertRecorder* owned = new AlertRecorder;
    unsigned int id = 0;
    // The last argument hands the recorder over even though the request fails, so the pointer must
    // not be used after this call. No waitForIdle is needed before the counter is read.
    QVERIFY(!Manager::dpQueryConnectSingle(query.toUtf8().constData(), id, true, Manager::eventId, owned, true));
    // A refused request's own answer object is deleted at once; the text is recorded.
    QCOMPARE(AlertRecorder::m_alive, 0);
    QCOMPARE(sim::queryTexts(), QStringList{query});
    QCOMPARE(sim::queryConnectionCount(), 0);
}

void PlatformAlertsTest::ownershipAndFaults()
{
    const QByteArray all = (selectPart + QStringLiteral(" REMOTE ALL ")).toUtf8();
    const QByteArray sys1 = (selectPart + QStringLiteral(" REMOTE 'Sys1'")).toUtf8();

    // An answer object the platform owns goes with its connection.
    AlertRecorder* owned = new AlertRecorder;
    unsigned int ownedId = 0;
    // This connection asks for no first answer, so its log stays empty until a change or an error
    // arrives. It covers all systems, while the next one covers Sys1 only.
    QVERIFY(Manager::dpQueryConnectSingle(all.constData(), ownedId, false, Manager::eventId, owned, true));
    QCOMPARE(sim::ownedAnswerCount(), 1);

    // The first answer carries a further group with the error asked for.
    AlertRecorder recorder;
    unsigned int id = 0;
    // The fault has to be set before the request whose answer it should hit. The owned connection
    // gets no first answer, so the fault falls to the recorder's.
    sim::failNextAnswer(7, QStringLiteral("broken"));
    QVERIFY(Manager::dpQueryConnectSingle(sys1.constData(), id, true, Manager::eventId, &recorder, false));
    QVERIFY(sim::waitForIdle());
    // Entry 0 is the normal table and entry 1 the error group, both from the same answer.
    QCOMPARE(recorder.m_log.size(), 2);
    QCOMPARE(recorder.m_log.at(1), (QStringList{"answer", "!broken"}));
    QVERIFY(owned->m_log.isEmpty());

    // An error for a system reaches the connections that cover it.
    QVERIFY(sim::failQueryConnections(QStringLiteral("Sys2"), 144, QStringLiteral("gone")));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(owned->m_log, (QList<QStringList>{{"group", "!gone"}}));
    // The recorder's connection names Sys1, so an error for Sys2 adds nothing to its log.
    QCOMPARE(recorder.m_log.size(), 2);
    QVERIFY(!sim::failQueryConnections(QStringLiteral("Sys9"), 144, QStringLiteral("gone")));

    // Changes queued before a close are not delivered after it.
    QVERIFY(sim::setAlert({QStringLiteral("pump1.a"), at(1), 1, {{"_text", "queued"}}}));
    QVERIFY(Manager::dpQueryDisconnect(ownedId, Manager::eventId, nullptr));
    // Closing the connection deleted the owned recorder, which takes the counter from 2 to 1. The
    // one left is the recorder on the stack, and the pointer named owned is no longer valid.
    QCOMPARE(AlertRecorder::m_alive, 1);
    QCOMPARE(sim::ownedAnswerCount(), 0);

    // A refused close keeps the connection; an answer object that goes is forgotten.
    sim::refuseRequests(1);
    // The refusal holds for one request and is used up here. The connect calls that follow are
    // judged normally again.
    QVERIFY(!Manager::dpQueryDisconnect(id, Manager::eventId, nullptr));
    QCOMPARE(sim::queryConnectionCount(), 1);
    PlainAnswer plain;
    unsigned int plainId = 0;
    QVERIFY(Manager::dpQueryConnectSingle(sys1.constData(), plainId, true, Manager::eventId, &plain, false));
    QVERIFY(sim::setAlert({QStringLiteral("pump1.a"), at(1), 1, {{"_text", "again"}}}));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(plain.m_groups, 1);
    // Two entries from before, plus "queued", which was waiting for this connection too, plus
    // "again" make four. That both arrive shows that the refused close left the connection
    // working.
    QCOMPARE(recorder.m_log.size(), 4);
    // A connection without an answer object is refused, as nobody could receive its answers.
    QVERIFY(!Manager::dpQueryConnectSingle(sys1.constData(), id, true, Manager::eventId, nullptr, false));
    QVERIFY(Manager::dpQueryDisconnect(plainId, Manager::eventId, nullptr));
}

void PlatformAlertsTest::formatAndUnit()
{
    // Both texts start with "x", so the checks below pass only if the calls really write to them.
    CharString format("x");
    CharString unit("x");
    QVERIFY(sim::setFormat(QStringLiteral("pump1.a"), QStringLiteral("%6.2f")));
    QVERIFY(sim::setUnit(QStringLiteral("pump1.a"), QStringLiteral("bar")));
    // The format is set for the element but asked for with an identifier that also names a config
    // and attribute. It belongs to the element, so both lead to the same text. A return value of 0
    // means success.
    QCOMPARE(Manager::dpGetFormat(sim::id("pump1.a:_online.._value"), format), 0);
    QCOMPARE(Manager::dpGetUnit(sim::id("pump1.a:_online.._value"), unit), 0);
    QCOMPARE(format.toQString(), QStringLiteral("%6.2f"));
    QCOMPARE(unit.toQString(), QStringLiteral("bar"));
    QCOMPARE(Manager::dpGetUnit(sim::id("pump1.b"), unit), 0);
    // An element without a unit is no error: the call succeeds and clears the "bar" left over from
    // the call before. An unknown data point, as below, gives a value other than 0.
    QVERIFY(unit.isEmpty());
    QVERIFY(Manager::dpGetFormat(DpIdentifier(1, 99, 2), format) != 0);
    QVERIFY(!sim::setFormat(QStringLiteral("nope.a"), QStringLiteral("%d")));
}

void PlatformAlertsTest::formatValue_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    // "12.50" has five characters, so the width of 6 adds one space in front.
    QTest::newRow("float") << "%6.2f" << QVariant(12.5) << " 12.50";
    // The conversion in the format decides and the number is converted to suit it: 3 becomes "3.0"
    // here, and 7.9 loses its fraction and becomes "7" below.
    QTest::newRow("integer as float") << "%.1f" << QVariant(3) << "3.0";
    QTest::newRow("float as integer") << "%d" << QVariant(7.9) << "7";
    QTest::newRow("text around, literal percent") << "%% of %3d%%" << QVariant(42) << "% of  42%";
    QTest::newRow("hexadecimal") << "%04x" << QVariant(255) << "00ff";
    QTest::newRow("text") << "[%-5s]" << QVariant(QStringLiteral("ab")) << "[ab   ]";
    QTest::newRow("no format") << "" << QVariant(2.25) << "2.25";
    // A format that does not suit the value is dropped and the plain text of the value returned.
    // The same holds below for two conversions, an unknown one and a width of three digits. In C's
    // printf a conversion without a matching argument has undefined behaviour.
    QTest::newRow("number format of a text") << "%d" << QVariant(QStringLiteral("abc")) << "abc";
    QTest::newRow("two conversions") << "%d %s" << QVariant(1) << "1";
    QTest::newRow("unknown conversion") << "%n" << QVariant(1) << "1";
    QTest::newRow("width too wide") << "%123d" << QVariant(1) << "1";
    QTest::newRow("bit") << "" << QVariant(true) << "TRUE";
}

void PlatformAlertsTest::formatValue()
{
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    std::unique_ptr<Variable> variable;
    // The column holds a QVariant, and the type it was filled with chooses the class to test. The
    // cast to int lets the type be compared with the QMetaType constants. Text lands in the
    // default branch.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Double: variable.reset(new FloatVar(value.toDouble())); break;
    case QMetaType::Int: variable.reset(new IntegerVar(value.toInt())); break;
    case QMetaType::Bool: variable.reset(new BitVar(value.toBool())); break;
    default: variable.reset(new TextVar(value.toString().toUtf8().constData())); break;
    }
    QCOMPARE(variable->formatValue(format.toUtf8().constData()).toQString(), text);
}

void PlatformAlertsTest::archiveQuery_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QStringList>("selected");

    // Runs from second -10 to 10 and so covers all alerts that archiveQuery prepares, from pump1.a
    // at -5 to pump2.a at 3.
    const QString all = timeRange(-10, 10);
    QTest::newRow("time range, both ends included")
        << " REMOTE 'Sys1'" + timeRange(1, 2) << QStringList{"pump1.a@1", "valve2.b@2"};
    // The history keeps removed alerts and holds archived ones that live queries never see.
    QTest::newRow("whole history") << " REMOTE 'Sys1'" + all << QStringList{"pump1.a@-5", "pump1.a@1", "valve2.b@2"};
    // Without a time range the event manager answers with the alerts pending now.
    QTest::newRow("no time range: pending alerts") << " REMOTE ALL" << QStringList{"pump1.a@1", "pump2.a@3"};
    // The priorities in the history are 70, 50, 5 and 90 in time order, so sorting downwards gives
    // seconds 3, -5, 1, 2.
    QTest::newRow("all systems, by attribute descending")
        << " REMOTE ALL " + all + " ORDER BY '_alert_hdl.._prior' DESC"
        << QStringList{"pump2.a@3", "pump1.a@-5", "pump1.a@1", "valve2.b@2"};
    // Column 1 is the first selected attribute, the priority, and column 0 the time. Sorting comes
    // before cutting: 5 and 50 are the two lowest of the four. Cutting first would keep seconds -5
    // and 1.
    QTest::newRow("by the first attribute, first two")
        << " REMOTE ALL " + all + "  ORDER BY 1 FIRST 2" << QStringList{"valve2.b@2", "pump1.a@1"};
    QTest::newRow("by time, first one") << " REMOTE ALL " + all + "  ORDER BY 0 FIRST 1" << QStringList{"pump1.a@-5"};
    QTest::newRow("first none") << " REMOTE ALL " + all + " FIRST 0" << QStringList();
    QTest::newRow("the builder's form") << " REMOTE 'Sys1' WHERE  (((('_alert_hdl.._prior' > 10))))" + all +
                                               "  ORDER BY 0 FIRST 1000"
                                        << QStringList{"pump1.a@-5", "pump1.a@1"};
    // The quoted "TRUE" matches a boolean attribute, and the word high counts as text without
    // quotes. The archived alert at second -5 has the right direction but no text, so it drops
    // out.
    QTest::newRow("boolean texts and plain words")
        << " REMOTE 'Sys1' WHERE (('_alert_hdl.._direction' = \"TRUE\") AND ('_alert_hdl.._text' = high))" + all
        << QStringList{"pump1.a@1"};
    QTest::newRow("boolean words") << " REMOTE 'Sys1' WHERE ('_alert_hdl.._direction' = false)" + all
                                   << QStringList{"valve2.b@2"};
    QTest::newRow("comment and alias") << " REMOTE 'Sys1' WHERE (_COMMENT LIKE \"Main*\") OR (_ALIAS = \"V2\")" + all
                                       << QStringList{"pump1.a@-5", "pump1.a@1", "valve2.b@2"};
    // _DP is compared with the data point name and with the element name, so both "valve2.b" and
    // "pump1" find their alerts.
    QTest::newRow("data point or element name")
        << " REMOTE 'Sys1' WHERE (_DP = \"valve2.b\") OR (_DP IN (\"pump1\"))" + all
        << QStringList{"pump1.a@-5", "pump1.a@1", "valve2.b@2"};
    // With two names to compare, "!=" must hold for both. Otherwise alerts of pump1 would pass,
    // because their element name "pump1.a" differs from "pump1".
    QTest::newRow("differs from every name") << " REMOTE 'Sys1' WHERE (_DP != \"pump1\")" + all
                                             << QStringList{"valve2.b@2"};
    QTest::newRow("data point type")
        << " REMOTE 'Sys1' WHERE ((_DPT IN (\"X\",\"T\")) AND (_DPT != \"X\"))" + all
        << QStringList{"pump1.a@-5", "pump1.a@1", "valve2.b@2"};
    QTest::newRow("another data point type") << " REMOTE 'Sys1' WHERE (_DPT = \"X\")" + all << QStringList();
    // A number standing alone holds for every alert, 0 for none.
    QTest::newRow("constant none") << " REMOTE 'Sys1' WHERE  ((0))" + all << QStringList();
    // The first part is never true. In the second the 1 changes nothing, so the data point name
    // alone decides.
    QTest::newRow("constant or a comparison")
        << " REMOTE 'Sys1' WHERE (0) OR (1 AND _DP = \"valve2\")" + all << QStringList{"valve2.b@2"};
}

void PlatformAlertsTest::archiveQuery()
{
    QFETCH(QString, tail);
    QFETCH(QStringList, selected);
    // Goes into the history only and not among the pending alerts. It is earlier than the alerts
    // from init, so it comes first in time order.
    QVERIFY(sim::archiveAlerts({{QStringLiteral("pump1.a"), at(-5), 0, {{"_direction", true}, {"_prior", 70}}}}));
    // Only the direction changes. The alert keeps its priority of 5, which the sorted rows depend
    // on. It has to be changed before the removal in the next step, after which it exists only in
    // the history.
    QVERIFY(sim::setAlert({QStringLiteral("valve2.b"), at(2), 0, {{"_direction", false}}}));
    QVERIFY(sim::removeAlert(QStringLiteral("valve2.b"), at(2), 0));
    QVERIFY(sim::setComment(QStringLiteral("pump1.a"), QStringLiteral("Main pump")));
    QVERIFY(sim::setAlias(QStringLiteral("valve2.b"), QStringLiteral("V2")));
    // The history holds the three alerts from init and the archived one. Of the pending ones, two
    // remain after the removal of valve2.b.
    QCOMPARE(sim::alertHistory().size(), 4);
    QCOMPARE(sim::alerts().size(), 2);

    AlertRecorder recorder;
    const QString query = QStringLiteral("SELECT ALERT '_alert_hdl.._prior', '_alert_hdl.._text' FROM '*'") + tail;
    QVERIFY2(Manager::dpQuery(query.toUtf8().constData(), Manager::eventId, &recorder, false), qPrintable(query));
    QCOMPARE(sim::queryTexts(), QStringList{query});
    QVERIFY(recorder.m_log.isEmpty());
    QVERIFY(sim::waitForIdle());
    QCOMPARE(recorder.m_log.size(), 1);
    QCOMPARE(recorder.m_log.at(0).value(1), QStringLiteral(" _time _alert_hdl.._prior _alert_hdl.._text"));
    QCOMPARE(alertsOf(recorder.m_log.at(0)), selected);
    // An archive query is no connection: later changes do not reach it.
    QCOMPARE(sim::queryConnectionCount(), 0);
    QVERIFY(sim::setAlert({QStringLiteral("pump1.a"), at(1), 1, {{"_text", "changed"}}}));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(recorder.m_log.size(), 1);
}

void PlatformAlertsTest::archiveQueryRefused_data()
{
    QTest::addColumn<QString>("tail");
    // Cuts the two trailing numbers and leaves only the start and end time between the brackets.
    QTest::newRow("time range without its numbers") << timeRange(0, 1).replace(", 1, 0)", ")");
    QTest::newRow("time that is no time") << " TIMERANGE(\"yesterday\", \"today\", 1, 0)";
    QTest::newRow("two time ranges") << timeRange(0, 1) + timeRange(0, 1);
    QTest::newRow("order without by") << " ORDER 0";
    // With one attribute selected, only columns 0 and 1 exist.
    QTest::newRow("order by a column that is not selected") << " ORDER BY 2";
    QTest::newRow("first without count") << " FIRST";
    // A count of 0 is valid and gives an empty table, but a negative one is refused.
    QTest::newRow("first negative") << " FIRST -1";
    // Plain words may stand as values without quotes, but a word of the query language may not.
    QTest::newRow("keyword as value") << " WHERE '_alert_hdl.._text' = ORDER";
    QTest::newRow("unknown system") << " REMOTE 'Sys9'";
}

void PlatformAlertsTest::archiveQueryRefused()
{
    QFETCH(QString, tail);
    const QString query = QStringLiteral("SELECT ALERT '_alert_hdl.._prior' FROM '*'") + tail;
    AlertRecorder* owned = new AlertRecorder;
    QVERIFY(!Manager::dpQuery(query.toUtf8().constData(), Manager::eventId, owned, true));
    // Refused archive queries treat an owned answer object just as refused connections do: it is
    // gone when the call returns.
    QCOMPARE(AlertRecorder::m_alive, 0);
    QCOMPARE(sim::queryTexts(), QStringList{query});
}

void PlatformAlertsTest::archiveAnswerObjects()
{
    // The platform deletes an answer object it owns after the answer.
    const QString query = QStringLiteral("SELECT ALERT '_alert_hdl.._prior' FROM '*' REMOTE 'Sys2'") + timeRange(0, 9);
    AlertRecorder* owned = new AlertRecorder;
    QVERIFY(Manager::dpQuery(query.toUtf8().constData(), Manager::eventId, owned, true));
    // The platform holds the recorder from the request until its answer is delivered. After
    // waitForIdle below the pointer is no longer valid.
    QCOMPARE(sim::ownedAnswerCount(), 1);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(AlertRecorder::m_alive, 0);
    QCOMPARE(sim::ownedAnswerCount(), 0);

    // Faults asked for hold for archive queries too: a refusal, an error group.
    sim::refuseRequests(1);
    AlertRecorder recorder;
    QVERIFY(!Manager::dpQuery(query.toUtf8().constData(), Manager::eventId, &recorder, false));
    sim::failNextAnswer(7, QStringLiteral("archive broken"));
    QVERIFY(Manager::dpQuery(query.toUtf8().constData(), Manager::eventId, &recorder, false));
    QVERIFY(sim::waitForIdle());
    // The refused request left no entry. The accepted one gave two, its table and the error group.
    QCOMPARE(recorder.m_log.size(), 2);
    QCOMPARE(alertsOf(recorder.m_log.at(0)), QStringList{"pump2.a@3"});
    QCOMPARE(recorder.m_log.at(1), (QStringList{"answer", "!archive broken"}));
    // A query that fails as a whole answers with the error alone.
    sim::failNextAnswer(8, QStringLiteral("archive gone"), true);
    QVERIFY(Manager::dpQuery(query.toUtf8().constData(), Manager::eventId, &recorder, false));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(recorder.m_log.size(), 3);
    QCOMPARE(recorder.m_log.at(2), (QStringList{"answer", "!archive gone"}));

    // A time range belongs to archive queries: a live connection with one is refused.
    unsigned int id = 0;
    QVERIFY(!Manager::dpQueryConnectSingle(query.toUtf8().constData(), id, true, Manager::eventId, &recorder, false));
    QCOMPARE(sim::queryConnectionCount(), 0);
}

void PlatformAlertsTest::lostSystemEndsItsConnections()
{
    const QByteArray sys1 = (selectPart + QStringLiteral(" REMOTE 'Sys1'")).toUtf8();
    const QByteArray sys2 = (selectPart + QStringLiteral(" REMOTE 'Sys2'")).toUtf8();
    const QByteArray all = (selectPart + QStringLiteral(" REMOTE ALL ")).toUtf8();
    AlertRecorder named;
    AlertRecorder everywhere;
    AlertRecorder own;
    unsigned int namedId = 0;
    unsigned int everywhereId = 0;
    unsigned int ownId = 0;
    // The three connections ask for no first answer, so whatever appears in their logs comes from
    // the lost system or from later changes.
    QVERIFY(Manager::dpQueryConnectSingle(sys2.constData(), namedId, false, Manager::eventId, &named, false));
    QVERIFY(Manager::dpQueryConnectSingle(all.constData(), everywhereId, false, Manager::eventId, &everywhere, false));
    QVERIFY(Manager::dpQueryConnectSingle(sys1.constData(), ownId, false, Manager::eventId, &own, false));

    // Every connection that covers the lost system hears error 144 once.
    QVERIFY(sim::disconnectSystem(2));
    // Disconnecting a system that is already lost succeeds but sends no second error, so the logs
    // below hold one entry each. An unknown system number is reported as a failure.
    QVERIFY(sim::disconnectSystem(2));
    QVERIFY(!sim::disconnectSystem(9));
    QVERIFY(sim::waitForIdle());
    const QStringList lost{"group", "!connection to system Sys2 lost"};
    QCOMPARE(named.m_log, QList<QStringList>{lost});
    QCOMPARE(everywhere.m_log, QList<QStringList>{lost});
    QCOMPARE(named.m_errorIds, QList<int>{sim::systemLostError});
    QVERIFY(own.m_log.isEmpty());

    // While it is lost its alerts are stored but reach nobody, and queries that name
    // it get the error alone.
    QVERIFY(sim::setAlert({QStringLiteral("Sys2:pump2.a"), at(3), 0, {{"_text", "while lost"}}}));
    AlertRecorder late;
    unsigned int lateId = 0;
    // The request itself is accepted while the system is lost, and the loss shows only in the
    // answer. A caller must therefore look at the error of the group as well as at the return
    // value.
    QVERIFY(Manager::dpQueryConnectSingle(sys2.constData(), lateId, true, Manager::eventId, &late, false));
    AlertRecorder archive;
    // The outer QByteArray turns the joined parts into one real byte array, which is needed for
    // constData when Qt's string builder is switched on. It lives until the end of the statement,
    // so the pointer is valid for the whole call.
    QVERIFY(Manager::dpQuery(QByteArray(sys2 + timeRange(0, 9).toUtf8()).constData(), Manager::eventId, &archive,
                             false));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(named.m_log.size(), 1);
    QCOMPARE(everywhere.m_log.size(), 1);
    const QStringList lostAnswer{"answer", "!connection to system Sys2 lost"};
    QCOMPARE(late.m_log, QList<QStringList>{lostAnswer});
    QCOMPARE(archive.m_log, QList<QStringList>{lostAnswer});

    // Back again: connections over all systems go on, those that named it stay ended
    // until their owner closes them; a new connection sees the alert as it is now.
    QVERIFY(sim::reconnectSystem(2));
    QVERIFY(sim::setAlert({QStringLiteral("Sys2:pump2.a"), at(3), 0, {{"_text", "back"}}}));
    AlertRecorder fresh;
    unsigned int freshId = 0;
    QVERIFY(Manager::dpQueryConnectSingle(sys2.constData(), freshId, true, Manager::eventId, &fresh, false));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(named.m_log.size(), 1);
    QCOMPARE(late.m_log.size(), 1);
    // The loss and the change to "back" make two entries. The change to "while lost" is not
    // delivered afterwards.
    QCOMPARE(everywhere.m_log.size(), 2);
    // Index 2 is the first alert row, after the kind and the header. Only the text was set in this
    // test, yet direction true and additional value 7 from init are still there, so setAlert
    // merges into a stored alert and does not replace it.
    QVERIFY(fresh.m_log.value(0).value(2).endsWith(QStringLiteral("true back 7")));
    // The ended connections count as open until they are closed, so closing them must succeed as
    // well. Only when all five are closed does the count reach 0.
    for (unsigned int id : {namedId, everywhereId, ownId, lateId, freshId})
        QVERIFY(Manager::dpQueryDisconnect(id, Manager::eventId, nullptr));
    QCOMPARE(sim::queryConnectionCount(), 0);
}

// Runs the tests with an event loop but without a display. The class with Q_OBJECT is defined in
// this source file, so its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(PlatformAlertsTest)
#include "tst_platformalerts.moc"
