/*
 * Checks the descriptors that AlarmProp::getAll() returns: their order and attributes, their
 * availability per mode, the conversion of Variable values to QVariant, and their text output. The
 * tests look a descriptor up by id through find() and pass the fixture's m_root to fromVariable(),
 * so conversion complaints end up in that producer's log buffer. Qt Test calls init() before each
 * test function and each data row, which empties the buffer and lets the tests compare absolute
 * message counts.
 */
#include "AlarmProp.h"
#include "AlarmTestSupport.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingProducer.h"
#include "PropertyId.h"

#include <BitVar.h>
#include <CharVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <LangTextVar.h>
#include <TextVar.h>
#include <TimeVar.h>

#include <QtTest>

// Qt only declares shared pointers to QObject types by itself, so this is needed before the
// pointer can be a test data column or be read by QFETCH.
Q_DECLARE_METATYPE(QSharedPointer<Variable>)

class TestAlarmProp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void table();
    void availability_data();
    void availability();
    void converters_data();
    void converters();
    void converterRefusesOtherType();
    void descriptorWithoutConverter();
    void texts();

private:
    // Linear search by exact id. The result points into the list owned by AlarmProp, so callers
    // must not delete it, and it is null for an unknown id. Most callers dereference it unchecked
    // and must therefore pass an id from the table.
    static const AlarmProp* find(const QString& id);

    // Shared by all test functions, because Qt Test runs them on one fixture object.
    MsgLoggingProducer m_root;
};

const AlarmProp* TestAlarmProp::find(const QString& id)
{
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (prop.m_id == id) {
            return &prop;
        }
    }
    return nullptr;
}

void TestAlarmProp::init()
{
    m_root.getLogBuffer()->clear();
}

void TestAlarmProp::table()
{
    const QVector<AlarmProp>& all = AlarmProp::getAll();
    // Equal addresses show that repeated calls return the same list rather than a copy, which
    // keeps the pointers from find() usable after its loop ends.
    QCOMPARE(&all, &AlarmProp::getAll());
    QStringList ids;
    QStringList attributes;
    QStringList identities;
    for (const AlarmProp& prop : all) {
        ids << prop.m_id;
        // Attribute and converter must come in pairs: a descriptor has both or neither.
        if (!prop.m_alertAttribute.isEmpty()) {
            attributes << prop.m_alertAttribute;
            QVERIFY(prop.m_converter != nullptr);
        } else {
            QVERIFY(prop.m_converter == nullptr);
        }
        if (prop.m_isIdent) {
            identities << prop.m_id;
        }
        QVERIFY(!prop.m_isOld);
    }
    // The comparison is order-sensitive, so adding or moving a descriptor means editing this list,
    // and the attribute list below if it has an attribute.
    QCOMPARE(ids, QStringList({"NonExistent", "SystemName", "DataPointName", "ElementName", "FullAlarmDpe",
                               "dpElement", "AlarmTime", "Index", "Abbreviation", "AckType", "AckState",
                               "AckTime", "Ackable", "AddValue1", "AddValue2", "AddValue3", "AddValue4",
                               "AlertColor", "AlertFontStyle", "AlertForeColor", "AlarmId", "Comment",
                               "Destination", "Direction", "Filtered", "ForceFiltered", "MultiInstance",
                               "Obsolete", "PartnerTime", "PartnerTimeIdx", "Priority", "Sum", "Text", "Value",
                               "Visible", "OldestAck", "AckOblig", "Panel", "PanelParam", "AckStateSummary",
                               "nofComments", "Details", "liveDpeValue"}));
    // The identity descriptors must be exactly the first eight, NonExistent to Index. With the 31
    // that have attributes, this leaves the last four of the 43, AckStateSummary to liveDpeValue,
    // with neither.
    QCOMPARE(identities, ids.mid(0, 8));
    QCOMPARE(attributes,
             QStringList({"_alert_hdl.._abbr", "_alert_hdl.._ack_type", "_alert_hdl.._ack_state",
                          "_alert_hdl.._ack_time", "_alert_hdl.._ackable", "_alert_hdl.._add_value_1",
                          "_alert_hdl.._add_value_2", "_alert_hdl.._add_value_3", "_alert_hdl.._add_value_4",
                          "_alert_hdl.._alert_color", "_alert_hdl.._alert_font_style",
                          "_alert_hdl.._alert_fore_color", "_alert_hdl.._alert_id", "_alert_hdl.._comment",
                          "_alert_hdl.._dest", "_alert_hdl.._direction", "_alert_hdl.._filtered",
                          "_alert_hdl.._force_filtered", "_alert_hdl.._multi_instance", "_alert_hdl.._obsolete",
                          "_alert_hdl.._partner", "_alert_hdl.._partn_idx", "_alert_hdl.._prior",
                          "_alert_hdl.._sum", "_alert_hdl.._text", "_alert_hdl.._value", "_alert_hdl.._visible",
                          "_alert_hdl.._oldest_ack", "_alert_hdl.._ack_oblig", "_alert_hdl.._panel",
                          "_alert_hdl.._panel_param"}));
    // These two ids exist as constants but must have no descriptor, so find() would return null
    // for them.
    QVERIFY(!ids.contains(PropertyId::ThisToAck));
    QVERIFY(!ids.contains(PropertyId::NoPartnerData));
    QCOMPARE(PropertyId::ThisToAck, QString("ThisToAck"));
    QCOMPARE(PropertyId::NoPartnerData, QString("NoPartnerData"));
    QCOMPARE(PropertyId::CommentsCount, QString("nofComments"));
    QCOMPARE(PropertyId::AlarmDetails, QString("Details"));
    QCOMPARE(PropertyId::DpElement, QString("dpElement"));
    QCOMPARE(PropertyId::LiveDpeValue, QString("liveDpeValue"));
}

void TestAlarmProp::availability_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("inOracle");
    QTest::addColumn<bool>("inValarch");
    // Only the exceptions are listed; an id missing from both lists is expected in both archives.
    // Panel, for example, gives true for Oracle and false for Valarch, while PanelParam gives
    // false for both.
    const QStringList notInOracle({"AckType", "Ackable", "Filtered", "ForceFiltered", "MultiInstance", "Obsolete",
                                   "Sum", "OldestAck", "AckOblig", "PanelParam", "AckStateSummary"});
    const QStringList notInValarch({"NonExistent", "MultiInstance", "Panel", "PanelParam"});
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        QTest::newRow(qPrintable(prop.m_id)) << prop.m_id << !notInOracle.contains(prop.m_id)
                                             << !notInValarch.contains(prop.m_id);
    }
    // The empty id is a marker that makes availability() build its own descriptor instead of
    // searching the table.
    QTest::newRow("plug-in descriptor") << QString() << true << true;
}

void TestAlarmProp::availability()
{
    QFETCH(QString, id);
    QFETCH(bool, inOracle);
    QFETCH(bool, inValarch);
    // The dereference relies on each non-empty id coming from getAll() in the data function.
    const AlarmProp prop = id.isEmpty() ? AlarmProp("deviceType", false) : *find(id);
    QVERIFY(prop.isAvailableForMode(Constants::None));
    QVERIFY(prop.isAvailableForMode(Constants::Online));
    QCOMPARE(prop.isAvailableForMode(Constants::ArchiveOracle), inOracle);
    QCOMPARE(prop.isAvailableForMode(Constants::ArchiveValarch), inValarch);
}

void TestAlarmProp::converters_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSharedPointer<Variable>>("value");
    QTest::addColumn<QVariant>("expected");

    // Hands the raw pointer to a shared pointer, so the value lives as long as the test table
    // needs it. Nothing else may delete it, and each object may be wrapped only once.
    auto var = [](Variable* v) { return QSharedPointer<Variable>(v); };
    DynVar* params = new DynVar(TEXT_VAR);
    params->append(new TextVar("a"));
    params->append(new TextVar("b"));

    QTest::newRow("abbreviation") << PropertyId::Abbreviation << var(new LangTextVar(LangText(CharString("H"))))
                                  << QVariant("H");
    QTest::newRow("ack type") << PropertyId::AckType << var(new IntegerVar(2)) << QVariant(2);
    // The expected time has whole seconds only: 10 becomes 10000 ms and the second argument leaves
    // no trace.
    QTest::newRow("ack time") << PropertyId::AckTime << var(new TimeVar(10, 999999))
                              << QVariant(QDateTime::fromMSecsSinceEpoch(10000));
    QTest::newRow("ackable") << PropertyId::Ackable << var(new BitVar(true)) << QVariant(true);
    QTest::newRow("add value as float") << PropertyId::AddValue3 << var(new FloatVar(1.5)) << QVariant(1.5);
    QTest::newRow("colour") << PropertyId::AlertColor << var(new TextVar("_3DFace")) << QVariant("_3DFace");
    // 200 lies above the signed char maximum of 127, so a signed reading would yield -56 instead
    // of the unsigned 200.
    QTest::newRow("priority") << PropertyId::Priority << var(new CharVar(200)) << QVariant(200u);
    QTest::newRow("partner index") << PropertyId::PartnerTimeIdx << var(new IntegerVar(3)) << QVariant(3);
    QTest::newRow("value as text") << PropertyId::Value << var(new TextVar("on")) << QVariant("on");
    QTest::newRow("panel parameters") << PropertyId::PanelParam << var(params) << QVariant(QStringList({"a", "b"}));
}

void TestAlarmProp::converters()
{
    QFETCH(QString, id);
    QFETCH(QSharedPointer<Variable>, value);
    QFETCH(QVariant, expected);
    const QVariant converted = find(id)->fromVariable(&m_root, value.data());
    // Compared separately because QVariant equality may convert between numeric types, so an int
    // 200 could pass for an unsigned 200.
    QCOMPARE(converted.type(), expected.type());
    QCOMPARE(converted, expected);
    // A successful conversion must not log anything.
    QVERIFY(storedMessages(m_root).isEmpty());
}

void TestAlarmProp::converterRefusesOtherType()
{
    const IntegerVar wrong(1);
    // A mismatched type and a null value both yield an invalid QVariant, and each adds one
    // message, hence the count of two.
    QVERIFY(!find(PropertyId::Direction)->fromVariable(&m_root, &wrong).isValid());
    QVERIFY(!find(PropertyId::Text)->fromVariable(&m_root, nullptr).isValid());
    QCOMPARE(storedMessages(m_root).size(), 2);
}

void TestAlarmProp::descriptorWithoutConverter()
{
    const AlarmProp plugin("deviceType", false);
    QVERIFY(plugin.m_alertAttribute.isEmpty());
    QVERIFY(!plugin.m_isIdent);
    QVERIFY(!plugin.m_notInOracle);
    QVERIFY(!plugin.m_notInValarch);
    const TextVar value("x");
    QVERIFY(!plugin.fromVariable(&m_root, &value).isValid());
    // Checks the full wording, which must name the property id, and that nothing else was logged
    // so far.
    QCOMPARE(storedMessages(m_root),
             QStringList({"Attempt to call converter from Variable for property ID deviceType, having null converter"}));
    QVERIFY(AlarmProp("old", true).m_isOld);

    const AlarmProp empty;
    QVERIFY(empty.m_id.isEmpty() && !empty.m_isIdent && !empty.m_isOld && empty.m_converter == nullptr);
    QVERIFY(!find(PropertyId::LiveDpeValue)->fromVariable(&m_root, &value).isValid());
    // The buffer is not cleared within the function, so this counts the earlier plug-in message
    // plus one for LiveDpeValue, a table entry that also has no converter.
    QCOMPARE(storedMessages(m_root).size(), 2);
}

void TestAlarmProp::texts()
{
    QCOMPARE(AlarmProp::getDateTimeFormat(), QString("yyyy.MM.dd HH:mm:ss.zzz"));
    QCOMPARE(&AlarmProp::getDateTimeFormat(), &AlarmProp::getDateTimeFormat());
    // The text tells only whether a converter is set, not its address, so it can be compared
    // literally.
    QCOMPARE(find(PropertyId::Sum)->toString(), QString("ID 'Sum' attr '_alert_hdl.._sum' fromVar not null"));
    QCOMPARE(find(PropertyId::Index)->toString(), QString("ID 'Index' attr '' fromVar null"));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAlarmProp)
#include "tst_alarmprop.moc"
