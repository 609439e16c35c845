/*
 * Builds answer tables of alert queries by hand, decodes them and checks the alarms, errors and
 * log lines that result. Each decoding test makes a query builder from a list of property ids, and
 * the value columns of its table rows follow the order of that list. The decoder files each alarm
 * in a map under its element, time and index, where a test can look it up. The two element ids are
 * resolved once, after the simulated plant is built, while the shared log is emptied before each
 * test.
 */
#include "TestPlant.h"
#include "AlertTables.h"
#include "QueryTestSupport.h"
#include "TestQueryBuilder.h"

#include "AnyTypeVar.h"
#include "BitVar.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "DynVar.h"
#include "IntegerVar.h"
#include "PropertyId.h"
#include "Sim.h"
#include "TextVar.h"
#include "TimeVar.h"
#include "ctrlExtract.h"

#include <QtTest>

using namespace QueryTestSupport;

// Decoding the tables of alert query answers into alarms.
class CtrlExtractTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void rowsBecomeAlarms();
    void nullsAndFailedConversions();
    void answersAndGroups();
    void errorsAsText();

private:
    QSharedPointer<QueryBuilder> builder(const QStringList& ids)
    {
        // Passing m_log in the configuration lets the tests read what the decoder logs.
        return QSharedPointer<QueryBuilder>(new TestQueryBuilder(AlarmSourceConfiguration(&m_log), ids));
    }
    static QString text(const QSharedPointer<AlarmInstance>& alarm, const QString& id, Qt::ItemDataRole role)
    {
        return alarm->getProperty(id, role, false).toString();
    }
    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds); }

    LogCapture m_log;
    DpIdentifier m_a;
    DpIdentifier m_b;
};

void CtrlExtractTest::initTestCase()
{
    QVERIFY(TestPlant::build());
    m_a = sim::id(QStringLiteral("pump.a"));
    m_b = sim::id(QStringLiteral("pump.b"));
    quietFunctionNames(m_log);
}

void CtrlExtractTest::init()
{
    // Tests count log lines, such as the five with "Got alarm data: " in the first test, so lines
    // left by another test would spoil the numbers.
    m_log.clear();
}

void CtrlExtractTest::rowsBecomeAlarms()
{
    // The summary has no alert attribute and takes no column: the third value belongs
    // to the partner time.
    const QSharedPointer<QueryBuilder> decoder =
        builder({PropertyId::Direction, PropertyId::AckState, PropertyId::AckStateSummary, PropertyId::PartnerTime,
                 PropertyId::PartnerTimeIdx, PropertyId::AlertColor, PropertyId::AckTime});
    // This row holds a text and a plain time instead of coming from AlertTables::row. It yields no
    // alarm, is logged as NULL and does not stop the rows after it.
    DynVar* plainTime = new DynVar(ANYTYPE_VAR);
    plainTime->append(new AnyTypeVar(new TextVar("config")));
    plainTime->append(new AnyTypeVar(new TimeVar(100, 0)));
    std::unique_ptr<DynVar> table(AlertTables::table({
        AlertTables::row(m_a, 100, 1, {new BitVar(true), new IntegerVar(0), new TimeVar(105, 0), new IntegerVar(2),
                                       new TextVar("red"), new TimeVar(0, 0)}),
        AlertTables::row(m_b, 101, 0, {new BitVar(false), new IntegerVar(1), new TimeVar(0, 0), new IntegerVar(0),
                                       new TextVar("blue"), new TimeVar(200, 0)}),
        plainTime,
        // A later row of the same alert replaces the earlier one.
        AlertTables::row(m_a, 100, 1, {new BitVar(true), new IntegerVar(0), new TimeVar(105, 0), new IntegerVar(2),
                                       new TextVar("green"), new TimeVar(0, 0)}),
        // A row shorter than the header is read as far as it goes.
        AlertTables::row(m_a, 102, 0, {new BitVar(false), new IntegerVar(2)}),
    }));

    AlarmMap alarms;
    ctrlExtract::parseDynDynVar(decoder, table.get(), alarms);
    // Five rows give three alarms: one row is no alert, and the two rows for pump.a at 100 s with
    // index 1 share one key.
    QCOMPARE(alarms.size(), 3);

    const QSharedPointer<AlarmInstance> came = alarms.value(AlarmIdent(sim::id("pump.a:_alert_hdl.."), at(100), 1));
    QVERIFY(came);
    QCOMPARE(came->getSourceMode(), Constants::Online);
    QCOMPARE(text(came, PropertyId::Direction, Qt::DisplayRole), QStringLiteral("CAME"));
    QCOMPARE(came->getProperty(PropertyId::Direction, Qt::EditRole, false), QVariant(true));
    // State 0 shows as No, while the other two alarms, with states 1 and 2, both show Yes.
    QCOMPARE(text(came, PropertyId::AckState, Qt::DisplayRole), QStringLiteral("No"));
    // The first row said red and the fourth green, so the later row has won.
    QCOMPARE(text(came, PropertyId::AlertColor, Qt::DisplayRole), QStringLiteral("green"));
    QVERIFY(!came->getProperty(PropertyId::AlertColor, Qt::EditRole, false).isValid());
    // A time of 0 ms shows nothing but keeps its value.
    QCOMPARE(text(came, PropertyId::AckTime, Qt::DisplayRole), QString());
    QCOMPARE(came->getProperty(PropertyId::AckTime, Qt::EditRole, false).toDateTime(), at(0));
    QCOMPARE(text(came, PropertyId::PartnerTime, Qt::DisplayRole),
             at(105).toString(AlarmProp::getDateTimeFormat()));
    // The partner is found on the alarm's own element; its time and index come from two separate
    // columns, 105 s and 2.
    QCOMPARE(came->getPartnerIdent(), AlarmIdent(sim::id("pump.a:_alert_hdl.."), at(105), 2));
    // Derived properties are added for the live mode.
    QCOMPARE(came->getProperty(PropertyId::AlarmDetails, Qt::DisplayRole, false), QVariant(QStringLiteral("...")));
    QVERIFY(came->getProperty(PropertyId::AckStateSummary, Qt::EditRole, false).isValid());

    const QSharedPointer<AlarmInstance> went = alarms.value(AlarmIdent(sim::id("pump.b:_alert_hdl.."), at(101), 0));
    QVERIFY(went);
    QCOMPARE(text(went, PropertyId::Direction, Qt::DisplayRole), QStringLiteral("WENT"));
    QCOMPARE(text(went, PropertyId::AckState, Qt::DisplayRole), QStringLiteral("Yes"));
    // A partner time of exactly the epoch means no partner.
    QVERIFY(!went->getPartnerIdent().isValid());

    const QSharedPointer<AlarmInstance> shortRow = alarms.value(AlarmIdent(sim::id("pump.a:_alert_hdl.."), at(102), 0));
    QVERIFY(shortRow);
    QCOMPARE(text(shortRow, PropertyId::AckState, Qt::DisplayRole), QStringLiteral("Yes"));
    // The row ended after two values, so the colour stays unset instead of getting a default.
    QVERIFY(!shortRow->getProperty(PropertyId::AlertColor, Qt::DisplayRole, false).isValid());

    const QStringList messages = m_log.messages();
    QCOMPARE(messages.filter(QStringLiteral("Got alarm data: ")).size(), 5);
    QVERIFY(messages.contains(QStringLiteral("0|Got alarm data: NULL")));
    // The log counts decoded rows before equal keys merge: four here, against three in the map.
    QVERIFY(messages.contains(QStringLiteral("0|dynDynVar parsed into 4 alarms")));
    // Neither the skipped row nor the short one is reported as a problem. A failed conversion, by
    // contrast, is logged with a leading 3.
    QVERIFY(messages.filter(QStringLiteral("2|")).isEmpty() && messages.filter(QStringLiteral("3|")).isEmpty());

    // A table with only its header gives nothing.
    m_log.clear();
    std::unique_ptr<DynVar> empty(AlertTables::table({}));
    // The three alarms from above must go first, or an empty map could not be expected from a
    // table that adds nothing.
    alarms.clear();
    ctrlExtract::parseDynDynVar(decoder, empty.get(), alarms);
    QVERIFY(alarms.isEmpty());
    // The whole log is compared, not searched, so this relies on the log having been cleared just
    // before.
    QCOMPARE(m_log.messages(), QStringList{"0|dynDynVar parsed into 0 alarms"});
}

void CtrlExtractTest::nullsAndFailedConversions()
{
    const QSharedPointer<QueryBuilder> decoder =
        builder({PropertyId::AddValue2, PropertyId::AlertColor, PropertyId::Value});
    // The two null values come before a good one, so the row also shows that a failed column does
    // not stop those after it.
    std::unique_ptr<DynVar> table(AlertTables::table({
        AlertTables::row(m_a, 100, 0, {nullptr, nullptr, new IntegerVar(4)}),
    }));
    AlarmMap alarms;
    ctrlExtract::parseDynDynVar(decoder, table.get(), alarms);
    QCOMPARE(alarms.size(), 1);
    // A failed QCOMPARE leaves the test, so first() is not reached with an empty map.
    const QSharedPointer<AlarmInstance> alarm = alarms.first();
    // A missing additional value shows as an empty text; any other missing value is
    // left to its converter, and a failed conversion leaves the property unset.
    QCOMPARE(alarm->getProperty(PropertyId::AddValue2, Qt::DisplayRole, false), QVariant(QString()));
    QVERIFY(!alarm->getProperty(PropertyId::AlertColor, Qt::DisplayRole, false).isValid());
    QCOMPARE(alarm->getProperty(PropertyId::Value, Qt::DisplayRole, false), QVariant(4));
    QVERIFY(m_log.messages().contains(QStringLiteral("3|Error during conversion of attribute _alert_hdl.._alert_color")));
}

void CtrlExtractTest::answersAndGroups()
{
    const QSharedPointer<QueryBuilder> decoder = builder({PropertyId::Direction});
    DpMsgAnswer answer;
    AnswerGroup* first = new AnswerGroup;
    first->setError(ErrClass(7, "first broken"));
    first->appendItem(m_a, AlertTables::table({AlertTables::row(m_a, 100, 0, {new BitVar(true)})}));
    // An item without a value adds no alarm and does not keep the next group from being decoded.
    first->appendItem(m_b, nullptr);
    answer.appendGroup(first);
    AnswerGroup* second = new AnswerGroup;
    // An item that is no table is skipped and logged with its actual type.
    second->appendItem(m_a, new IntegerVar(3));
    second->appendItem(m_b, AlertTables::table({AlertTables::row(m_b, 101, 0, {new BitVar(false)})}));
    answer.appendGroup(second);

    // Starts with one entry to show that parseAnswer appends: the old error stays at index 0 and
    // the group's error 7 lands at index 1. The second group has no error and adds none.
    QVector<ErrClass> errors{ErrClass(1, "kept")};
    // The items of a group with an error are decoded all the same.
    const AlarmMap alarms = ctrlExtract::parseAnswer(decoder, answer, errors);
    QCOMPARE(alarms.size(), 2);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1).getErrorId(), 7);
    QVERIFY(m_log.messages().contains(QStringLiteral("1|Unhandled item in group, not of DYNDYNANYTYPE_VAR, but INTEGER_VAR")));

    DpHLGroup group;
    group.setError(ErrClass(144, "ignored here"));
    group.appendItem(m_a, AlertTables::table({AlertTables::row(m_a, 103, 0, {new BitVar(true)}),
                                              AlertTables::row(m_a, 104, 0, {new BitVar(false)})}));
    // Both rows are decoded although the group carries an error, which parseGroup has no parameter
    // to report.
    QCOMPARE(ctrlExtract::parseGroup(decoder, group).size(), 2);
    IntegerVar notATable(1);
    AlarmMap none;
    // The return value tells a wrong type apart from a table that merely has no rows, and the map
    // is left as it was.
    QVERIFY(!ctrlExtract::parseVariablePtr(decoder, &notATable, none));
    QVERIFY(none.isEmpty());
}

void CtrlExtractTest::errorsAsText()
{
    QCOMPARE(ctrlExtract::convert::convertErrorsToString({}), QString());
    QCOMPARE(ctrlExtract::convert::convertErrorsToString({ErrClass(7, "a"), ErrClass(144, "b \xc3\xa9")}),
             QStringLiteral("Error 7: a; Error 144: b \u00e9; "));
}

QTEST_GUILESS_MAIN(CtrlExtractTest)
#include "tst_ctrlextract.moc"
