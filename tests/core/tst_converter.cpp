/*
 * Exercises the conversions between platform Variable objects and QVariant in both directions,
 * along with the lookup of datapoint names and of typed mapping values. Tables feed a value and
 * its expected result to a shared test body, and the round trips send a QVariant into a CTRL
 * argument record and read it back. Log entries are collected in one LogCapture and compared as
 * text, so the wording and order of messages are part of what is checked. The datapoint and
 * refused append tests first set up state through the sim functions, which the converter calls
 * then run against.
 */
#include "converter.h"

#include "AnyTypeVar.h"
#include "BitVar.h"
#include "CharVar.h"
#include "DpIdentList.h"
#include "DynVar.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "LogCapture.h"
#include "LongVar.h"
#include "MappingVar.h"
#include "MixedVar.h"
#include "RecVar.h"
#include "Sim.h"
#include "TextVar.h"
#include "TimeVar.h"
#include "UIntegerVar.h"
#include "TimeLimitRows.h"
#include "ULongVar.h"

#include <QtTest>
#include <limits>
#include <memory>

// Registered so that the pointer can be a test data column; shared ownership lets the stored row
// and the fetched copy refer to one Variable, which is deleted with the last of them.
Q_DECLARE_METATYPE(std::shared_ptr<Variable>)

namespace {
// One signature for plain functions and template instances, so that a table row can choose which
// conversion runs.
typedef QVariant (*ToVariant)(const MsgLoggingProducer*, const Variable*);
// Takes ownership of the object passed in, so rows can create their value in place with new.
std::shared_ptr<Variable> var(Variable* v)
{
    return std::shared_ptr<Variable>(v);
}
// The text carries no zone and is parsed as local time. Setting the spec afterwards keeps the
// clock digits and changes only their meaning, so "1970-01-01T00:00:10.000" is 10 seconds after
// the epoch whatever zone the machine uses.
QDateTime utc(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}
// Expresses the same instant in the machine's zone, so the expected values hold on machines with
// different time zones.
QVariant toLocal(const QDateTime& time)
{
    return QVariant(time.toLocalTime());
}
}
// Has to stand outside the unnamed namespace, because the macro specialises a Qt template that
// lives in the global one.
Q_DECLARE_METATYPE(ToVariant)

// Conversion between the platform's values and Qt values.
class ConverterTest : public QObject
{
    Q_OBJECT

private slots:
    void platformToQt_data();
    void platformToQt();
    void roundTripThroughTheTable_data();
    void roundTripThroughTheTable();
    void containers();
    void conversionFailures();
    void refusedAppends();
    void timeVarSplitsMilliseconds();
    void timesAtTheLimits_data();
    void timesAtTheLimits();
    void narrowConversionWrapsPlainValues();
    void variantToVariableConverts();
    void getDpIds();
    void typedMappingLookup_data();
    void typedMappingLookup();

private:
    // Shared by the test methods, so those that compare messages clear it first; otherwise entries
    // of an earlier row or test would be counted.
    LogCapture m_log;
};

void ConverterTest::platformToQt_data()
{
    QTest::addColumn<ToVariant>("function");
    QTest::addColumn<std::shared_ptr<Variable>>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("message");

    const ToVariant any = &converter::anyVariableToVariant;
    QTest::newRow("bit") << any << var(new BitVar(true)) << QVariant(true) << "";
    QTest::newRow("integer") << any << var(new IntegerVar(-5)) << QVariant(-5) << "";
    QTest::newRow("unsigned") << any << var(new UIntegerVar(7)) << QVariant(7u) << "";
    QTest::newRow("float") << any << var(new FloatVar(2.5)) << QVariant(2.5) << "";
    QTest::newRow("long") << any << var(new LongVar(-1000000000000LL)) << QVariant(-1000000000000LL) << "";
    QTest::newRow("unsigned long") << any << var(new ULongVar(std::numeric_limits<quint64>::max()))
                                   << QVariant(std::numeric_limits<qulonglong>::max()) << "";
    // The text object is given UTF-8 bytes: two for the umlaut and three for the euro sign, which
    // must come back as two characters and not five.
    QTest::newRow("text utf-8") << any << var(new TextVar(QStringLiteral("\u00e4\u20ac").toUtf8().constData()))
                                << QVariant(QStringLiteral("\u00e4\u20ac")) << "";
    QTest::newRow("char as int") << any << var(new CharVar(200)) << QVariant(200) << "";
    QTest::newRow("char as unsigned") << &converter::variableToVariant<CharVar, unsigned int>
                                      << var(new CharVar(200)) << QVariant(200u) << "";
    QTest::newRow("text as QString") << &converter::variableToVariant<TextVar, QString>
                                     << var(new TextVar("abc")) << QVariant(QStringLiteral("abc")) << "";
    QTest::newRow("lang text") << any << var(new LangTextVar(LangText(QStringLiteral("Gr\u00fc\u00dfe").toUtf8().constData())))
                               << QVariant(QStringLiteral("Gr\u00fc\u00dfe")) << "";
    // 999999 ns is one short of a millisecond and is cut off rather than rounded, so the result
    // stays at exactly 10.000 s.
    QTest::newRow("time below milliseconds dropped") << any << var(new TimeVar(10, 999999))
                                                     << toLocal(utc("1970-01-01T00:00:10.000")) << "";
    // The nanoseconds count forward from the second, also before 1970: -1 s plus 500000000 ns is
    // -500 ms, which is 23:59:59.500.
    QTest::newRow("time before 1970") << any << var(new TimeVar(-1, 500000000))
                                      << toLocal(utc("1969-12-31T23:59:59.500")) << "";
    // 4417977600 is larger than 4294967295, so the row fails if the seconds pass through an
    // unsigned 32-bit number on the way.
    QTest::newRow("time after 2106") << any << var(new TimeVar(4417977600LL, 0))
                                     << toLocal(utc("2110-01-01T00:00:00.000")) << "";
    QTest::newRow("any holding float") << any << var(new AnyTypeVar(new FloatVar(1.5))) << QVariant(1.5) << "";
    QTest::newRow("text list") << &converter::dynVariableToVariant<TextVar, QStringList, QString>
                               << [] {
                                      DynVar* list = new DynVar(TEXT_VAR);
                                      list->append(new TextVar("a"));
                                      list->append(new TextVar("b"));
                                      return var(list);
                                  }()
                               << QVariant(QStringList{"a", "b"}) << "";

    QTest::newRow("null") << any << std::shared_ptr<Variable>() << QVariant()
                          << "3|anyVariableToVariant: Parameter is a null pointer!";
    // A wrapper without content must give the same invalid result and the same message as the null
    // pointer in the row before.
    QTest::newRow("empty any") << any << var(new AnyTypeVar) << QVariant()
                               << "3|anyVariableToVariant: Parameter is a null pointer!";
    QTest::newRow("dynamic array") << any << var(new DynVar(ANYTYPE_VAR)) << QVariant()
                                   << "3|anyVariableToVariant: No conversion available for platform AnyType Variable "
                                      "DYNANYTYPE_VAR";
    QTest::newRow("wrong class") << &converter::variableToVariant<IntegerVar, int> << var(new TextVar("1"))
                                 << QVariant()
                                 << "3|variableToVariant: Expected Variable type is INTEGER_VAR, but the real type "
                                    "is TEXT_VAR";
    QTest::newRow("time wrong class") << &converter::timeVariableToVariant << var(new IntegerVar(1)) << QVariant()
                                      << "3|timeVariableToVariant: Expected Variable type is TIME_VAR, but real type "
                                         "is INTEGER_VAR";
    QTest::newRow("lang text wrong class") << &converter::langTextVariableToVariant << var(new TextVar("x"))
                                           << QVariant()
                                           << "3|langTextVariableToVariant: Expected Variable type is LANGTEXT_VAR, "
                                              "but real type is TEXT_VAR";
    QTest::newRow("text list of no array") << &converter::dynVariableToVariant<TextVar, QStringList, QString>
                                           << var(new IntegerVar(1)) << QVariant()
                                           << "3|dynVariableToVariant: Expected Variable type is DYNANYTYPE_VAR, but "
                                              "the real type is INTEGER_VAR";
    // The list does contain a text, but inside an any-type element, and this conversion does not
    // accept that in place of a text array. The real type named in the message is that of the
    // list, DYNANYTYPE_VAR, not that of the item.
    QTest::newRow("text list of other items") << &converter::dynVariableToVariant<TextVar, QStringList, QString>
                                              << [] {
                                                     DynVar* list = new DynVar(ANYTYPE_VAR);
                                                     list->append(new AnyTypeVar(new TextVar("a")));
                                                     return var(list);
                                                 }()
                                              << QVariant()
                                              << "3|dynVariableToVariant: Expected Variable type of list item is "
                                                 "TEXT_VAR, but the real type is DYNANYTYPE_VAR";
}

void ConverterTest::platformToQt()
{
    QFETCH(ToVariant, function);
    QFETCH(std::shared_ptr<Variable>, value);
    QFETCH(QVariant, expected);
    QFETCH(QString, message);
    m_log.clear();
    // For the "null" row the shared pointer is empty, so get() passes a real null pointer to the
    // function.
    const QVariant result = function(&m_log, value.get());
    // QVariant may convert numbers before comparing them, so 200 and 200u can count as equal.
    // Comparing the type separately is what tells the "char as int" row from the "char as
    // unsigned" row.
    QCOMPARE(result.userType(), expected.userType());
    QCOMPARE(result, expected);
    // An empty message column means that nothing at all may be logged; otherwise exactly one entry
    // is expected.
    QCOMPARE(m_log.messages(), message.isEmpty() ? QStringList() : QStringList{message});
}

void ConverterTest::roundTripThroughTheTable_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<uint>("platformType");
    QTest::newRow("bool") << QVariant(true) << uint(BIT_VAR);
    QTest::newRow("int") << QVariant(-42) << uint(INTEGER_VAR);
    // 4000000000 does not fit into a signed 32-bit integer, whose maximum is 2147483647, so a
    // detour through int would change it.
    QTest::newRow("uint") << QVariant(4000000000u) << uint(UINTEGER_VAR);
    QTest::newRow("long long") << QVariant(std::numeric_limits<qlonglong>::min()) << uint(LONG_VAR);
    QTest::newRow("unsigned long long") << QVariant(std::numeric_limits<qulonglong>::max()) << uint(ULONG_VAR);
    QTest::newRow("double") << QVariant(-0.125) << uint(FLOAT_VAR);
    // The last character lies outside the 16-bit range: it takes two QChars in the QString and
    // four bytes in UTF-8.
    QTest::newRow("text beyond ASCII") << QVariant(QStringLiteral("\u00c4rger \u20ac \U0001F600")) << uint(TEXT_VAR);
    QTest::newRow("time") << toLocal(utc("2024-03-01T12:00:00.123")) << uint(TIME_VAR);
    QTest::newRow("time before 1970") << toLocal(utc("1969-12-31T23:59:59.500")) << uint(TIME_VAR);
    // Earlier than December 1901, the limit of signed 32-bit seconds, and with a single
    // millisecond, so a wrong split of a negative time into seconds and fraction would show.
    QTest::newRow("time long before 1970") << toLocal(utc("1901-05-17T08:30:00.001")) << uint(TIME_VAR);
    QTest::newRow("time after 2106") << toLocal(utc("2200-01-01T00:00:00.999")) << uint(TIME_VAR);
}

void ConverterTest::roundTripThroughTheTable()
{
    QFETCH(QVariant, value);
    QFETCH(uint, platformType);
    m_log.clear();
    // The table conversion, reached through the CTRL argument record.
    std::unique_ptr<RecVar> record(converter::nativeToCtrlArguments(&m_log, QVariantList{value}));
    QVERIFY(record);
    QCOMPARE(uint(record->getAt(0)->isA()), platformType);
    QCOMPARE(converter::anyVariableToVariant(&m_log, record->getAt(0)), value);
    // The narrow conversion wraps the same value in an any-type value.
    std::unique_ptr<const Variable> wrapped(converter::variantToAnyVariable(&m_log, value));
    QVERIFY(wrapped);
    QCOMPARE(wrapped->isA(), ANYTYPE_VAR);
    // Reading back opens the any-type wrapper, so the result equals the original value and not a
    // nested one.
    QCOMPARE(converter::anyVariableToVariant(&m_log, wrapped.get()), value);
    QCOMPARE(m_log.messages(), QStringList());
}

void ConverterTest::containers()
{
    m_log.clear();
    QVariantMap map;
    map.insert(QStringLiteral("z"), 1);
    map.insert(QStringLiteral("a"), QStringList{"x"});
    // Four arguments of different shape: a mixed list, a string list, a map and an invalid value.
    // Each must take up one element of the record, in this order.
    const QVariantList arguments{QVariantList{1, QStringLiteral("a"), QVariant()}, QStringList{"p", "q"}, map,
                                 QVariant()};
    std::unique_ptr<RecVar> record(converter::nativeToCtrlArguments(&m_log, arguments));
    QVERIFY(record);
    QCOMPARE(record->getNumberOfItems(), 4u);

    const DynVar* list = dynamic_cast<const DynVar*>(record->getAt(0));
    QVERIFY(list);
    QCOMPARE(list->getItemType(), ANYTYPE_VAR);
    QCOMPARE(list->getNumberOfItems(), 3u);
    // Items of a mixed list are wrapped in any-type elements, and the type of the item is kept
    // inside: the 1 remains an integer.
    QCOMPARE(static_cast<AnyTypeVar*>(list->getAt(0))->getVar()->isA(), INTEGER_VAR);
    QCOMPARE(converter::anyVariableToVariant(&m_log, list->getAt(1)), QVariant(QStringLiteral("a")));
    // An invalid item keeps its place as an empty wrapper, so the positions of the other items do
    // not shift.
    QVERIFY(!static_cast<AnyTypeVar*>(list->getAt(2))->getVar());

    // Unlike the mixed list, a string list becomes an array of plain texts, which is what this
    // typed conversion requires.
    const QVariant texts = converter::dynVariableToVariant<TextVar, QStringList, QString>(&m_log, record->getAt(1));
    QCOMPARE(texts, QVariant(QStringList{"p", "q"}));

    const MappingVar* mapping = dynamic_cast<const MappingVar*>(record->getAt(2));
    QVERIFY(mapping);
    QCOMPARE(mapping->getNumberOfItems(), 2u);
    // QVariantMap iterates in key order, so "a" comes first in the mapping although "z" was
    // inserted before it.
    QCOMPARE(QString(static_cast<TextVar*>(mapping->getKey(0))->getValue()), QStringLiteral("a"));
    QCOMPARE(mapping->getValue(0)->isA(), DYNTEXT_VAR);
    QCOMPARE(static_cast<IntegerVar*>(mapping->getAt(TextVar("z")))->getValue(), 1);

    // An invalid argument is an empty any-type element.
    QCOMPARE(record->getAt(3)->isA(), ANYTYPE_VAR);
    QVERIFY(!static_cast<AnyTypeVar*>(record->getAt(3))->getVar());

    // No arguments give an empty record rather than a null pointer, so callers can take null as a
    // sign of failure.
    std::unique_ptr<RecVar> empty(converter::nativeToCtrlArguments(&m_log, QVariantList()));
    QVERIFY(empty);
    QCOMPARE(empty->getNumberOfItems(), 0u);
    QCOMPARE(m_log.messages(), QStringList());
}

void ConverterTest::conversionFailures()
{
    m_log.clear();
    const QDate date(2024, 5, 6);
    // The first two arguments can be converted and the third cannot; the whole call then returns
    // null instead of a shorter record.
    QVERIFY(!converter::nativeToCtrlArguments(&m_log, QVariantList{QStringLiteral("s"), 1, date}));
    // Messages run from the inside out: first the conversion that has no rule for the type, then
    // the caller that names the position, counted from 0. The date is therefore argument 2.
    QCOMPARE(m_log.messages(),
             (QStringList{"3|anyVariantToVariable: Conversion to Variable is not implemented for variant type 14, "
                          "value " + QVariant(date).toString(),
                          "3|nativeToCtrlArguments: Failed to convert argument 2 to Variable, the value is " +
                              QVariant(date).toString()}));

    m_log.clear();
    // The explicit QVariant makes the inner list one single argument; otherwise the braces could
    // be taken as a copy of that list, giving two arguments.
    QVERIFY(!converter::nativeToCtrlArguments(&m_log, QVariantList{QVariant(QVariantList{QByteArray("xyz"), 1})}));
    // Three levels report here: the item, the list around it and the argument. The last message
    // ends with an empty value because a QVariant that holds such a list has no text form.
    QCOMPARE(m_log.messages(),
             (QStringList{"3|anyVariantToVariable: Conversion to Variable is not implemented for variant type 12, "
                          "value xyz",
                          "3|variantToDynVar: Failed to convert list item 0 to Variable, the value is xyz",
                          "3|nativeToCtrlArguments: Failed to convert argument 0 to Variable, the value is "}));

    m_log.clear();
    QVariantMap map;
    map.insert(QStringLiteral("a"), 1);
    map.insert(QStringLiteral("k"), QByteArray("raw"));
    QVERIFY(!converter::nativeToCtrlArguments(&m_log, QVariantList{map}));
    // Entry 0 comes from the failed value itself; entry 1 adds the key. Calling value(1) gives an
    // empty string if the entry is absent, so the comparison fails without an index error.
    QCOMPARE(m_log.messages().value(1), QStringLiteral("3|variantToMapping: Failed to convert mapping value raw of key k"));

    // Nothing is built when nothing is logged; the result is the same.
    QVERIFY(!converter::nativeToCtrlArguments(nullptr, QVariantList{date}));
}

void ConverterTest::refusedAppends()
{
    m_log.clear();
    // Makes the very next append fail, which is why the message names item a, the first of the
    // two.
    sim::refuseAppends(1);
    QVERIFY(!converter::nativeToCtrlArguments(&m_log, QVariantList{QStringList{"a", "b"}}));
    QCOMPARE(m_log.messages().value(0),
             QStringLiteral("3|variantToDynTextVar: Failed to add result of conversion for item a to DynVar of type Text"));

    m_log.clear();
    sim::refuseAppends(1);
    // The same failure on the path for mixed lists, whose message gives the item's index and value
    // instead of its text.
    QVERIFY(!converter::nativeToCtrlArguments(&m_log, QVariantList{QVariant(QVariantList{7})}));
    QCOMPARE(m_log.messages().value(0),
             QStringLiteral("3|variantToDynVar: Failed to add result of conversion for item 0 to DynVar, the value is 7"));
    // The setting lives outside the test object and would otherwise carry over into the tests that
    // follow.
    sim::refuseAppends(0);
}

void ConverterTest::timeVarSplitsMilliseconds()
{
    // -500 ms has to be split downwards into second -1 and 500000000 ns. Cutting towards zero
    // would give second 0 and a negative fraction, which the unsigned nanoseconds cannot hold.
    std::unique_ptr<TimeVar> before(
        static_cast<TimeVar*>(converter::variantToTimeVar(&m_log, utc("1969-12-31T23:59:59.500"))));
    QCOMPARE(before->getSeconds(), qint64(-1));
    QCOMPARE(before->getNanoSeconds(), 500000000u);
    // An invalid variant, a text that is no time and an invalid QDateTime all give a time object
    // of zero, not a null pointer.
    for (const QVariant& nothing : {QVariant(), QVariant(QStringLiteral("no time")), QVariant(QDateTime())}) {
        std::unique_ptr<TimeVar> zero(static_cast<TimeVar*>(converter::variantToTimeVar(&m_log, nothing)));
        QCOMPARE(zero->getSeconds(), qint64(0));
        QCOMPARE(zero->getNanoSeconds(), 0u);
    }
}

void ConverterTest::timesAtTheLimits_data()
{
    // The rows come from a shared header and must provide the columns fetched below: seconds,
    // nanoseconds, valid and msecs.
    addTimeLimitRows();
}

void ConverterTest::timesAtTheLimits()
{
    QFETCH(qint64, seconds);
    QFETCH(uint, nanoseconds);
    QFETCH(bool, valid);
    QFETCH(qint64, msecs);

    m_log.clear();
    const TimeVar time(seconds, nanoseconds);
    const QVariant result = converter::anyVariableToVariant(&m_log, &time);
    if (valid) {
        // The instant itself, in whatever zone: a local time near the ends of the range
        // must not leave it.
        QCOMPARE(result.userType(), int(QMetaType::QDateTime));
        QCOMPARE(result.toDateTime().toMSecsSinceEpoch(), msecs);
        QCOMPARE(m_log.messages(), QStringList());
    } else {
        // Never a wrapped time.
        QVERIFY(!result.isValid());
        QCOMPARE(m_log.messages(), QStringList{QStringLiteral("3|timeVariableToVariant: Time out of range: %1 seconds "
                                                              "and %2 nanoseconds")
                                                   .arg(seconds)
                                                   .arg(nanoseconds)});
    }
    // The 42 is a marker: if the time is refused, the output argument must still hold it
    // afterwards.
    qint64 computed = 42;
    QCOMPARE(converter::platformTimeToMSecs(seconds, nanoseconds, computed), valid);
    QCOMPARE(computed, valid ? msecs : qint64(42));
}

void ConverterTest::narrowConversionWrapsPlainValues()
{
    m_log.clear();
    const QVariant list(QStringList{"a"});
    // The conversion that wraps into an any-type value takes plain values only. Lists and invalid
    // variants give null and one message each, although the argument record accepts both.
    QVERIFY(!converter::variantToAnyVariable(&m_log, list));
    QVERIFY(!converter::variantToAnyVariable(&m_log, QVariant()));
    // A string list with a single entry has that entry as its text, here "a". An invalid variant
    // has neither text nor type name, which leaves the double blanks in the second message.
    QCOMPARE(m_log.messages(),
             (QStringList{"2|variantToAnyVariable: don't known how to convert Qvariant value " + list.toString() +
                              " of type QStringList to Variable",
                          "2|variantToAnyVariable: don't known how to convert Qvariant value  of type  to Variable"}));
}

void ConverterTest::variantToVariableConverts()
{
    // The first template argument is the Qt type the variant is converted to, the second the
    // platform class built from it: "12" becomes int 12 and then an IntegerVar.
    std::unique_ptr<Variable> fromText(converter::variantToVariable<int, IntegerVar>(&m_log, QStringLiteral("12")));
    QCOMPARE(static_cast<IntegerVar*>(fromText.get())->getValue(), 12);
    // Text that is not a number still gives an object, holding 0, so the result alone does not
    // reveal that the conversion failed.
    std::unique_ptr<Variable> bad(converter::variantToVariable<int, IntegerVar>(&m_log, QStringLiteral("abc")));
    QCOMPARE(static_cast<IntegerVar*>(bad.get())->getValue(), 0);
    std::unique_ptr<Variable> invalid(converter::variantToVariable<bool, BitVar>(&m_log, QVariant()));
    QCOMPARE(static_cast<BitVar*>(invalid.get())->getValue(), false);
    std::unique_ptr<Variable> text(converter::variantToTextVar(&m_log, 5));
    QCOMPARE(QString(static_cast<TextVar*>(text.get())->getValue()), QStringLiteral("5"));
}

void ConverterTest::getDpIds()
{
    m_log.clear();
    sim::reset();
    sim::addSystem(1, QStringLiteral("Sys"), true);
    sim::addType(QStringLiteral("T"), {{QStringLiteral("a"), INTEGER_VAR}, {QStringLiteral("b"), TEXT_VAR}});
    sim::addDp(QStringLiteral("dp"), QStringLiteral("T"));

    DpIdentList ids;
    QString error = QStringLiteral("untouched");
    // The names are given once without and once with the system, and in reverse order of the
    // type's elements. The identifiers must follow the order of the names, and the missing system
    // is filled in as "Sys:".
    QVERIFY(converter::getDpIds(&m_log, {QStringLiteral("dp.b"), QStringLiteral("Sys:dp.a")}, ids, error));
    // On success the error text is left as it was, so the return value has to be checked, not the
    // text.
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(ids.getNumberOfItems(), 2u);
    CharString text;
    QVERIFY(ids.getAt(0).convertToString(text));
    QCOMPARE(text.toQString(), QStringLiteral("Sys:dp.b:_online.._value"));
    QVERIFY(ids.getAt(1).convertToString(text));
    QCOMPARE(text.toQString(), QStringLiteral("Sys:dp.a:_online.._value"));
    // The online config and its value attribute, as other parts build them by number.
    QCOMPARE(ids.getAt(1).getConfig(), static_cast<unsigned short>(29));
    QCOMPARE(ids.getAt(1).getAttribute(), 0x20065u);
    QCOMPARE(ids.getAt(1).getDetail(), static_cast<unsigned short>(0));

    QVERIFY(!converter::getDpIds(&m_log, {QStringLiteral("dp.a"), QStringLiteral("dp.x")}, ids, error));
    // The list still held two identifiers from the call before, and dp.a can be resolved, yet one
    // unknown name leaves it empty. Callers never see a partial result.
    QCOMPARE(ids.getNumberOfItems(), 0u);
    QCOMPARE(error, QStringLiteral("Failed to find DpIdentifier for DPE 'dp.x:_online.._value'"));
    // Asking for no names counts as success with an empty list.
    QVERIFY(converter::getDpIds(&m_log, QStringList(), ids, error));
    QCOMPARE(ids.getNumberOfItems(), 0u);
    // The unknown name is reported through the error text alone; nothing goes to the log.
    QCOMPARE(m_log.messages(), QStringList());
}

void ConverterTest::typedMappingLookup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("error");
    QTest::newRow("plain") << "list" << true << QString();
    QTest::newRow("in a mixed value") << "mixed" << true << QString();
    QTest::newRow("missing key") << "none" << false << "mapping doesn't contain key 'none'";
    QTest::newRow("other type") << "number" << false
                                << "mapping value for key 'number' has a type INTEGER_VAR, expected type DYNTEXT_VAR";
    QTest::newRow("mixed other type") << "mixedText" << false
                                      << "mapping value for key 'mixedText' has a type TEXT_VAR, expected type "
                                         "DYNTEXT_VAR";
    // A mixed value without content is treated as a wrong type, NOTYPE_VAR, and not as a missing
    // key.
    QTest::newRow("empty mixed value") << "emptyMixed" << false
                                       << "mapping value for key 'emptyMixed' has a type NOTYPE_VAR, expected type "
                                          "DYNTEXT_VAR";
}

void ConverterTest::typedMappingLookup()
{
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, error);
    MappingVar mapping;
    DynVar* list = new DynVar(TEXT_VAR);
    list->append(new TextVar("a"));
    mapping.setAt(new TextVar("list"), list);
    // The clone gives the second entry an array of its own, so that the two entries do not share
    // one object.
    mapping.setAt(new TextVar("mixed"), new MixedVar(list->clone()));
    mapping.setAt(new TextVar("number"), new IntegerVar(1));
    mapping.setAt(new TextVar("mixedText"), new MixedVar(new TextVar("t")));
    mapping.setAt(new TextVar("emptyMixed"), new MixedVar());
    QString errorText;
    // The result is borrowed: it is not deleted here, and the mapping stays alive until the last
    // comparison. For the key "mixed" the lookup has to go through the MixedVar to the array
    // inside.
    const DynVar* value = converter::getMapValue<DynVar>(mapping, key, DYNTEXT_VAR, errorText);
    QCOMPARE(value != nullptr, found);
    // When the value is found the error text must remain empty, which is what the first two rows
    // expect.
    QCOMPARE(errorText, error);
    if (found)
        QVERIFY(value->isEqual(*list));
}

// Runs the test slots under a QCoreApplication, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ConverterTest)
#include "tst_converter.moc"
