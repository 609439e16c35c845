/*
 * Feeds single archive rows through a simulated database driver and checks the alarms that the
 * converters make of them. parse() queues a row, runs a query that serves it and hands the current
 * record to parseQueryResultRow(). That gives an alarm with time and properties but without a
 * valid identity; finalizeAlarm() then uses up its pending values and completes it. Most tests
 * change one or a few cells of pumpRow() by position and compare properties and logged messages.
 * The platform and the connection are set up once for all tests, while the log is cleared before
 * each data row.
 */
#include "OracleTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "PropertyId.h"
#include "QueryBuilderOracle.h"
#include "Sim.h"
#include "TestPlant.h"
#include "converterOracle.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace OracleTestSupport;
using converterOracle::QueryItem;

namespace
{
// The odd 123 milliseconds show up any loss of the fraction on the way through the row text.
const QDateTime noon = QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0, 123), Qt::UTC);
}

// Result rows of the relational archive served by the stand-in driver, turned
// into alarms: the row time and identity, the value by the element's value type,
// the converters of the columns, and the completion of the identity on the GUI
// thread by element identifier or by names; and what the stand-in refuses or
// limits as the server does.
class OracleConversionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // QtTest calls the slot ending in _data first, then runs its partner once for each row added
    // there, with init() before each run.
    void rowTime_data();
    void rowTime();
    void valueByType_data();
    void valueByType();
    void columnConverters_data();
    void columnConverters();
    void identity_data();
    void identity();
    void pendingColumnsOfPlugins();
    void alarmWithoutPendingValues();
    void serverChecksOfTheStandIn_data();
    void serverChecksOfTheStandIn();

private:
    // The alarm of the row, read through the driver; null when the row gives none.
    QSharedPointer<AlarmInstance> parse(const QVariantList& row, const QVector<QueryItem>& items);
    QSharedPointer<AlarmInstance> parse(const QVariantList& row) { return parse(row, QueryBuilderOracle::getBasicQueryItems()); }
    QVariantList pumpRow() const
    {
        // The 3 is the index within the same time, which rowTime() looks for in the alarm.
        return archiveRow(noon, 3, QStringLiteral("Sys:pump.a"), QStringLiteral("T"),
                          packedElementId(sim::id(QStringLiteral("pump.a"))));
    }

    // The messages above Debug.
    QStringList problems() const { return m_log.messages().filter(QRegularExpression(QStringLiteral("^[1-9]\\|"))); }

    LogCapture m_log;
    // This handle must be given up before the connection can be removed, see cleanupTestCase().
    QSqlDatabase m_db;
};

QSharedPointer<AlarmInstance> OracleConversionTest::parse(const QVariantList& row, const QVector<QueryItem>& items)
{
    // The result has to be queued before the query runs. The statement's text does not matter
    // here, since the queued row is what comes back.
    sim::OracleResult result;
    result.rows << row;
    sim::addOracleResult(result);
    QSqlQuery query(m_db);
    // Qt wants this set before the query is executed.
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT 1")) || !query.exec() || !query.next())
        return QSharedPointer<AlarmInstance>();
    return converterOracle::parseQueryResultRow(&m_log, items, query);
}

void OracleConversionTest::initTestCase()
{
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    QVERIFY(TestPlant::build());
    // A system whose number needs the high part of the packed identifier.
    QVERIFY(sim::addSystem(258, QStringLiteral("Big")));
    // 258 is 256 + 2, so code that kept only the low eight bits of the system number would look in
    // system 2.
    QVERIFY(sim::addDp(QStringLiteral("far"), QStringLiteral("T"), 258) != 0);
    // A named connection leaves Qt's default connection alone.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), QStringLiteral("conversion"));
    QVERIFY(m_db.open());
}

void OracleConversionTest::cleanupTestCase()
{
    m_db.close();
    // An empty handle releases the last reference held here; removeDatabase() would otherwise warn
    // that the connection is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("conversion"));
    // The count is read before the reset, so that a connection left open by a test is noticed.
    QCOMPARE(sim::oracleOpenConnections(), 0);
    sim::reset();
}

void OracleConversionTest::init()
{
    m_log.clear();
}

void OracleConversionTest::rowTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("with milliseconds") << "2024.03.01 12:00:00.123" << true;
    // The fraction is required: a time without it is refused as a whole and not read as .000.
    QTest::newRow("without milliseconds") << "2024.03.01 12:00:00" << false;
    QTest::newRow("NULL") << QString() << false;
}

void OracleConversionTest::rowTime()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QVariantList row = pumpRow();
    // A null text stands for SQL NULL, which is passed as an invalid variant and not as an empty
    // string.
    row[0] = text.isNull() ? QVariant() : QVariant(text);
    const QSharedPointer<AlarmInstance> alarm = parse(row);
    QCOMPARE(!alarm.isNull(), valid);
    if (!valid) {
        // A refused row gives no alarm and exactly one warning; for NULL the message ends right
        // after "from ".
        QCOMPARE(problems(), QStringList{"2|parseQueryResultRow(): invalid date+time resulted from " + text});
        return;
    }
    // The archive's UTC time, held as local time.
    const QDateTime time = alarm->getIdent().getTime(Qt::EditRole).toDateTime();
    // QDateTime compares points in time, so this holds in any time zone. The two checks after it
    // compare the clock readings and so show that the value is held in local time.
    QCOMPARE(time, noon);
    QCOMPARE(time.date(), time.toLocalTime().date());
    QCOMPARE(time.time(), time.toLocalTime().time());
    QCOMPARE(alarm->getIdent().getIndex(Qt::EditRole).toInt(), 3);
    QVERIFY(problems().isEmpty());
}

void OracleConversionTest::valueByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("time");
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<QVariant>("edit");
    QTest::addColumn<QStringList>("log");

    const QStringList none;
    const QVariant null;
    const QDateTime local = noon.toLocalTime();
    // A time is the one type here with two forms: formatted text for display and the QDateTime
    // itself for editing.
    QTest::newRow("time") << 0x30000 << null << null << QVariant("2024.03.01 12:00:00.123")
                          << QVariant(local.toString(converterOracle::getQtTimeFmt())) << QVariant(local) << none;
    // An unreadable time leaves the value out without a message, and the alarm is still made.
    QTest::newRow("time, invalid") << 0x30000 << null << null << QVariant("yesterday") << null << null << none;
    QTest::newRow("bit") << 0x40000 << QVariant("1") << null << null << QVariant(true) << null << none;
    QTest::newRow("integer") << 0x50000 << QVariant("-42") << null << null << QVariant(-42) << null << none;
    // A missing number is shown as 0, whereas a missing time gives no value at all.
    QTest::newRow("integer, NULL") << 0x50000 << null << null << null << QVariant(0) << null << none;
    QTest::newRow("unsigned integer") << 0x60000 << QVariant("42") << null << null << QVariant(42u) << null << none;
    QTest::newRow("float") << 0x70000 << QVariant("2.5") << null << null << QVariant(2.5) << null << none;
    // The number 7 is there to be ignored: the element's type alone decides which column is read.
    QTest::newRow("text") << 0x80000 << QVariant("7") << QVariant("open") << null << QVariant("open") << null
                          << none;
    // The expected variant holds a null string and is itself valid; the type check in
    // valueByType() tells it from no value.
    QTest::newRow("text, NULL") << 0x80000 << null << null << null << QVariant(QString()) << null << none;
    // This is -(2^53 + 1), the first whole number a double cannot hold; a detour through double
    // would end in 992.
    QTest::newRow("long") << 0x460000 << QVariant("-9007199254740993") << null << null
                          << QVariant(Q_INT64_C(-9007199254740993)) << null << none;
    // This is 2^64 - 1, the largest unsigned 64-bit number, which no signed type of that size can
    // take.
    QTest::newRow("unsigned long") << 0x490000 << QVariant("18446744073709551615") << null << null
                                   << QVariant(Q_UINT64_C(18446744073709551615)) << null << none;
    // 1048576 is 0x100000 in decimal. An unknown type costs the value and gives an error message,
    // but not the alarm.
    QTest::newRow("unknown type") << 0x100000 << QVariant("1") << null << null << null << null
                                  << QStringList{"3|Unexpected value type from query: 1048576"};
}

void OracleConversionTest::valueByType()
{
    QFETCH(int, type);
    QFETCH(QVariant, number);
    QFETCH(QVariant, text);
    QFETCH(QVariant, time);
    QFETCH(QVariant, display);
    QFETCH(QVariant, edit);
    QFETCH(QStringList, log);
    QVariantList row = pumpRow();
    // The positions follow the select list counted from 0: value type at 8, then number, text and
    // time.
    row[8] = type;
    row[9] = number;
    row[10] = text;
    row[11] = time;
    const QSharedPointer<AlarmInstance> alarm = parse(row);
    QVERIFY(alarm);
    const QVariant shown = alarm->getProperty(PropertyId::Value, Qt::DisplayRole, false);
    QCOMPARE(shown, display);
    // Variants of different number types can compare equal, such as 42 and 42u, so the type is
    // checked on its own.
    QCOMPARE(shown.userType(), display.userType());
    QCOMPARE(alarm->getProperty(PropertyId::Value, Qt::EditRole, false), edit);
    QCOMPARE(problems(), log);
}

void OracleConversionTest::columnConverters_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<QVariant>("edit");
    QTest::addColumn<QStringList>("log");

    const QStringList none;
    const QVariant null;
    // One second after the epoch is a real partner time, while the epoch itself counts as no
    // partner; the rows below test both.
    const QDateTime second = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
    QTest::newRow("direction came") << 13 << QVariant(1) << PropertyId::Direction << QVariant("CAME")
                                    << QVariant(true) << none;
    QTest::newRow("direction went") << 13 << QVariant(0) << PropertyId::Direction << QVariant("WENT")
                                    << QVariant(false) << none;
    QTest::newRow("acknowledged") << 17 << QVariant(2) << PropertyId::AckState << QVariant("Yes") << QVariant(2)
                                  << none;
    QTest::newRow("not acknowledged") << 17 << QVariant(0) << PropertyId::AckState << QVariant("No") << QVariant(0)
                                      << none;
    QTest::newRow("priority") << 19 << QVariant("50") << PropertyId::Priority << QVariant(50) << null << none;
    // A failed conversion leaves the property unset and names both column and property in the
    // warning.
    QTest::newRow("destination, no number")
        << 12 << QVariant("abc") << PropertyId::Destination << null << null
        << QStringList{"2|intFromRaw() for (ah.dest -> " + PropertyId::Destination +
                       "): conversion to int failed for abc"};
    QTest::newRow("partner after the epoch")
        << 14 << QVariant("1970.01.01 00:00:01.000") << PropertyId::PartnerTime
        << QVariant(second.toLocalTime().toString(converterOracle::getQtTimeFmt())) << QVariant(second.toLocalTime())
        << none;
    QTest::newRow("partner at the epoch") << 14 << QVariant("1970.01.01 00:00:00.000") << PropertyId::PartnerTime
                                          << null << null << none;
    QTest::newRow("partner invalid") << 14 << QVariant("never") << PropertyId::PartnerTime << null << null << none;
    QTest::newRow("partner NULL") << 14 << null << PropertyId::PartnerTime << null << null << none;
    QTest::newRow("abbreviation") << 16 << QVariant("'Alarm'") << PropertyId::Abbreviation << QVariant("Alarm")
                                  << null << none;
    // Blanks around the list are dropped and the first of the quoted texts is taken.
    QTest::newRow("abbreviation, two languages") << 16 << QVariant(" 'Alarm','Alarme' ") << PropertyId::Abbreviation
                                                 << QVariant("Alarm") << null << none;
    // A quote is dropped only where it stands.
    QTest::newRow("text, a character after the closing quote") << 20 << QVariant("'Pump 1'x") << PropertyId::Text
                                                                << QVariant("Pump 1'x") << null << none;
    // Qt does not count U+200B as white space, so trimming leaves it in place and the quote before
    // it is not the last character.
    QTest::newRow("text, a zero-width space after the closing quote")
        << 20 << QVariant(QStringLiteral("'Pump 1'") + QChar(0x200B)) << PropertyId::Text
        << QVariant(QStringLiteral("Pump 1'") + QChar(0x200B)) << null << none;
    QTest::newRow("text without quotes") << 20 << QVariant("Pump 1") << PropertyId::Text << QVariant("Pump 1")
                                         << null << none;
    QTest::newRow("text without closing quote") << 20 << QVariant("'Pump 1") << PropertyId::Text
                                                << QVariant("Pump 1") << null << none;
    // Nothing is left once the quote is gone, and an empty text sets no property.
    QTest::newRow("text, a quote alone") << 20 << QVariant("'") << PropertyId::Text << null << null << none;
    QTest::newRow("abbreviation, empty") << 16 << QVariant("''") << PropertyId::Abbreviation << null << null << none;
    // The text "<null>" within quotes is treated like no text.
    QTest::newRow("abbreviation, null text") << 16 << QVariant("'<null>'") << PropertyId::Abbreviation << null
                                             << null << none;
    QTest::newRow("colour") << 21 << QVariant("red") << PropertyId::AlertColor << QVariant("red") << null << none;
    QTest::newRow("colour, empty") << 21 << QVariant("''") << PropertyId::AlertColor << null << null << none;
    QTest::newRow("comment NULL") << 25 << null << PropertyId::Comment << null << null << none;
}

void OracleConversionTest::columnConverters()
{
    QFETCH(int, column);
    QFETCH(QVariant, raw);
    QFETCH(QString, property);
    QFETCH(QVariant, display);
    QFETCH(QVariant, edit);
    QFETCH(QStringList, log);
    QVariantList row = pumpRow();
    row[column] = raw;
    const QSharedPointer<AlarmInstance> alarm = parse(row);
    QVERIFY(alarm);
    // The converters of the basic columns run on the worker thread, before the alarm is completed.
    QCOMPARE(alarm->getProperty(property, Qt::DisplayRole, false), display);
    QCOMPARE(alarm->getProperty(property, Qt::EditRole, false), edit);
    QCOMPARE(problems(), log);
    // Completion must succeed and leave alone what was already converted, which the display value
    // shows afterwards.
    QVERIFY(converterOracle::finalizeAlarm(QueryBuilderOracle::getBasicQueryItems(), alarm));
    QCOMPARE(alarm->getProperty(property, Qt::DisplayRole, false), display);
}

void OracleConversionTest::identity_data()
{
    QTest::addColumn<QString>("elementName");
    QTest::addColumn<QString>("typeName");
    // The element whose packed identifier the row carries; empty: 0.
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("detail");
    QTest::addColumn<bool>("finalized");
    // The element the alarm is known by, or its name when it no longer exists.
    QTest::addColumn<QString>("known");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("log");

    const QStringList none;
    QTest::newRow("existing element") << "Sys:pump.a" << "T" << "pump.a" << 2 << true << "pump.a" << false << none;
    // Here the expected element lies outside the own system, so its name carries the system
    // prefix.
    QTest::newRow("system above 255") << "Big:far.b" << "T" << "Big:far.b" << 0 << true << "Big:far.b" << false
                                      << none;
    // Without an identifier the element and type names are enough for an alarm, which then counts
    // as deleted.
    QTest::newRow("no identifier") << "Sys:gone.a" << "T" << QString() << 0 << true << "Sys:gone.a" << true << none;
    QTest::newRow("deleted element") << "Sys:gone.a" << "T" << "deleted" << 0 << true << "Sys:gone.a" << true << none;
    // With neither identifier nor type name the completion gives up, so the columns known and
    // deleted are not looked at.
    QTest::newRow("no identifier, no type name")
        << "Sys:gone.a" << QString() << QString() << 0 << false << QString() << false
        << QStringList{"3|Attempt to set empty DPT name for Sys:gone.a"};
}

void OracleConversionTest::identity()
{
    QFETCH(QString, elementName);
    QFETCH(QString, typeName);
    QFETCH(QString, element);
    QFETCH(int, detail);
    QFETCH(bool, finalized);
    QFETCH(QString, known);
    QFETCH(bool, deleted);
    QFETCH(QStringList, log);
    QString packed;
    if (element == QLatin1String("deleted")) {
        // A data point number the platform does not know (any more).
        const DpIdentifier pump = sim::id(QStringLiteral("pump.a"));
        // System and element are real and only the data point number is unknown, so the lookup
        // fails for that reason alone.
        packed = packedElementId(DpIdentifier(pump.getSystem(), 4000, pump.getElement()));
    } else if (!element.isEmpty()) {
        packed = packedElementId(sim::id(element));
    }
    QVariantList row = archiveRow(noon, 0, elementName, typeName, packed);
    row[5] = detail;
    const QSharedPointer<AlarmInstance> alarm = parse(row);
    QVERIFY(alarm);
    // Parsing alone never settles the identity; the row's names and identifier wait among the
    // pending values.
    QVERIFY(!alarm->getIdent().isValid());
    // Messages from parsing are dropped, so that the log below belongs to the completion only.
    m_log.clear();
    QCOMPARE(converterOracle::finalizeAlarm(QueryBuilderOracle::getBasicQueryItems(), alarm), finalized);
    QCOMPARE(problems(), log);
    if (!finalized) {
        // The raw values stay for a later attempt.
        QVERIFY(alarm->getPendingValues() != nullptr);
        return;
    }
    QVERIFY(alarm->getPendingValues() == nullptr);
    const AlarmIdent& ident = alarm->getIdent();
    QVERIFY(ident.isValid());
    QCOMPARE(ident.isDeleted(Qt::EditRole).toBool(), deleted);
    if (deleted) {
        // A deleted element has no identifier to compare, so the name from the row is checked,
        // with the alarm suffix added.
        QCOMPARE(ident.getFullAlarmDpeName(Qt::DisplayRole).toString(), known + ":_alert_hdl..");
        return;
    }
    const DpIdentifier expected = sim::id(known);
    const DpIdentifier id = ident.getDpIdentifier();
    QCOMPARE(id.getSystem(), expected.getSystem());
    QCOMPARE(id.getDp(), expected.getDp());
    QCOMPARE(id.getElement(), expected.getElement());
    QCOMPARE(id.getConfig(), static_cast<unsigned short>(23));
    // The detail from row position 5 must arrive twice: in the identifier and in the alarm's
    // identity.
    QCOMPARE(static_cast<int>(id.getDetail()), detail);
    QCOMPARE(ident.getDetail(), detail);
}

void OracleConversionTest::pendingColumnsOfPlugins()
{
    // Columns behind the basic ones: converted on the worker thread, converted
    // late, and one without converter, which only a mistake of a plug-in makes.
    QVector<QueryItem> items = QueryBuilderOracle::getBasicQueryItems();
    // The basic columns take positions 0 to 25, so these three come to stand at 26, 27 and 28.
    items << QueryItem("x.early", QString(), "x_early", "XEarly", &converterOracle::stringFromRaw, false)
          << QueryItem("x.late", QString(), "x_late", "XLate", &converterOracle::intFromRaw, true)
          << QueryItem("x.raw", QString(), "x_raw", "XRaw", nullptr, false);
    // The item was made with false, yet it counts as delayed because it has no converter.
    QVERIFY(items.last().delayedConversion);
    QVariantList row = pumpRow();
    row << "first" << "17" << "kept";
    const QSharedPointer<AlarmInstance> alarm = parse(row, items);
    QVERIFY(alarm);
    QCOMPARE(alarm->getProperty("XEarly", Qt::DisplayRole, false), QVariant("first"));
    QVERIFY(!alarm->getProperty("XLate", Qt::DisplayRole, false).isValid());
    // Positions 2, 3, 4 and 6 are element name, type name, element identifier and type number,
    // kept for the identity. Position 26 is missing because it was converted at once.
    QCOMPARE(alarm->getPendingValues()->keys(), (QList<int>{2, 3, 4, 6, 27, 28}));
    m_log.clear();

    // The item without converter is reported but does not make the completion fail.
    QVERIFY(converterOracle::finalizeAlarm(items, alarm));
    QCOMPARE(alarm->getProperty("XLate", Qt::DisplayRole, false), QVariant(17));
    QVERIFY(!alarm->getProperty("XRaw", Qt::DisplayRole, false).isValid());
    // All messages are compared here and not just problems(), since the line for the late
    // conversion has level 0.
    QCOMPARE(m_log.messages(), (QStringList{"0|intFromRaw() for (x.late -> XLate), value 17",
                                            "3|INTERNAL: unexpected pending value at idx 28: (x.raw -> XRaw)"}));
    QVERIFY(alarm->getPendingValues() == nullptr);
}

void OracleConversionTest::alarmWithoutPendingValues()
{
    const QSharedPointer<AlarmInstance> alarm = parse(pumpRow());
    QVERIFY(alarm);
    // The first completion uses up the pending values, which is what makes the second one fail.
    QVERIFY(converterOracle::finalizeAlarm(QueryBuilderOracle::getBasicQueryItems(), alarm));
    m_log.clear();
    // Completed once: a second completion has nothing to work with.
    QVERIFY(!converterOracle::finalizeAlarm(QueryBuilderOracle::getBasicQueryItems(), alarm));
    QCOMPARE(m_log.messages(), QStringList{"3|finalizeAlarm(): alarm has no pending values!!!"});
}

void OracleConversionTest::serverChecksOfTheStandIn_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("rows");

    // The server takes a collation on character data only.
    QTest::newRow("collation on a text column") << "ah.panel COLLATE BINARY_CI LIKE :p" << QString() << 3;
    // The check has to see through nested calls: trimming functions still give text, unlike
    // TO_NUMBER further down.
    QTest::newRow("collation on a text read through functions")
        << "LTRIM(RTRIM(ls.setAsVarchar2(ah.text), :s), :s) COLLATE BINARY_CI LIKE :p" << QString() << 3;
    QTest::newRow("collation on a number column")
        << "ah.prio COLLATE BINARY_CI LIKE :p" << "COLLATE on ah.prio, which holds no character data" << 0;
    QTest::newRow("collation on a time column")
        << "ah.ts collate BINARY_CI LIKE :p" << "COLLATE on ah.ts, which holds no character data" << 0;
    QTest::newRow("collation on a number")
        << "12 COLLATE BINARY_CI LIKE :p" << "COLLATE on 12, which holds no character data" << 0;
    QTest::newRow("collation on a conversion to a number")
        << "TO_NUMBER(ah.value_string) COLLATE BINARY_CI LIKE :p"
        << "COLLATE on TO_NUMBER, which holds no character data" << 0;
    // The words stand inside quotes and are data, so they must not trigger the check although
    // ah.prio is a number column.
    QTest::newRow("collation within a literal") << "ah.panel = 'ah.prio COLLATE BINARY_CI'" << QString() << 3;
    // A row limit in the statement lets the bound number of rows through.
    QTest::newRow("row limit") << "rownum <= :rowLimit" << QString() << 2;
}

void OracleConversionTest::serverChecksOfTheStandIn()
{
    QFETCH(QString, condition);
    QFETCH(QString, error);
    QFETCH(int, rows);
    sim::OracleResult result;
    // Three equal rows are queued, so the number served shows whether a limit of 2 was applied.
    result.rows << pumpRow() << pumpRow() << pumpRow();
    sim::addOracleResult(result);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    QVERIFY(query.prepare(QStringLiteral("SELECT * FROM alerthistory ah WHERE ") + condition));
    // Only names that occur in the condition are bound, as the conditions differ in their
    // parameters.
    for (const QString& name : {QStringLiteral(":p"), QStringLiteral(":s")}) {
        if (condition.contains(name))
            query.bindValue(name, QStringLiteral("x"));
    }
    if (condition.contains(QStringLiteral(":rowLimit")))
        query.bindValue(QStringLiteral(":rowLimit"), 2u);
    // The query must fail exactly when an error text is expected; on success that text is empty.
    QCOMPARE(query.exec(), error.isEmpty());
    QCOMPARE(query.lastError().driverText(), error);
    int served = 0;
    // After a failed exec() there is no record to step to, so refused conditions end with 0 rows.
    while (query.next())
        ++served;
    QCOMPARE(served, rows);
}

// Runs without a GUI application. The moc file is included because the class with Q_OBJECT is
// defined in a source file.
QTEST_GUILESS_MAIN(OracleConversionTest)
#include "tst_oracleconversion.moc"
