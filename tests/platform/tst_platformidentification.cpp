/*
 * Checks how a simulated platform translates between names and numeric identifiers, and what it
 * reports for unknown ones. The systems, types and data points are set up once in initTestCase,
 * and the numbers given out there are the ones expected throughout. Later tests add aliases,
 * comments, formats and units to the same state without a reset, so a new test must not disturb
 * what others rely on. Most lookups go through static Manager functions returning true on success,
 * or through the DpIdentification object, where many calls return 0 for success instead. The last
 * test repeats lookups from worker threads while values change.
 */
#include "DpIdentification.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "Manager.h"
#include "Sim.h"

#include <QtTest>
#include <atomic>
#include <thread>

// Lets an identifier be stored in a QVariant, which the data column of textForms needs. It must
// stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(DpIdentifier)

// Names and numbers of systems, data points, types and elements.
class PlatformIdentificationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textForms_data();
    void textForms();
    void unknownNames_data();
    void unknownNames();
    void orderAndEquality();
    void identificationCalls();
    void systemsAndComments();
    void typesElementsAndSets();
    void formatsAndUnits();
    void namesFromWorkerThreadsWhileValuesChange();
};

// Qt Test runs this once, before the other tests. Numbers are handed out in order of creation, so
// adding or moving an entry here shifts the expected identifiers below.
void PlatformIdentificationTest::initTestCase()
{
    sim::reset();
    QVERIFY(sim::addSystem(1, QStringLiteral("Sys"), true));
    QVERIFY(sim::addSystem(2, QStringLiteral("Other")));
    // A system without a name is accepted; systemsAndComments looks at how it is reported.
    QVERIFY(sim::addSystem(3, QString()));
    // The dotted name a.b also creates the node a above it, which takes an element number of its
    // own.
    QCOMPARE(sim::addType(QStringLiteral("T"), {{QStringLiteral("el"), INTEGER_VAR},
                                                {QStringLiteral("a.b"), TEXT_VAR}}),
             DpTypeId(1));
    QCOMPARE(sim::addDp(QStringLiteral("dp"), QStringLiteral("T")), 1u);
    QCOMPARE(sim::addDp(QStringLiteral("dp2"), QStringLiteral("T")), 2u);
    // Data points are numbered per system, so the first one in system 2 is 1 again.
    QCOMPARE(sim::addDp(QStringLiteral("far"), QStringLiteral("T"), 2), 1u);
    // Zero means that nothing was added: the name is already taken here, and the type is unknown
    // in the next line.
    QVERIFY(!sim::addDp(QStringLiteral("dp"), QStringLiteral("T")));
    QVERIFY(!sim::addDp(QStringLiteral("x"), QStringLiteral("NoType")));
}

// Each row holds the name to look up, the full text expected back, and the identifier. Its parts
// are system, data point, element, config, detail, attribute and type.
void PlatformIdentificationTest::textForms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DpIdentifier>("expected");
    // Elements: root 1, "el" 2, "a" 3 (structure node), "a.b" 4.
    QTest::newRow("element") << "Sys:dp.el" << "Sys:dp.el" << DpIdentifier(1, 1, 2, 0, 0, 0, 1);
    // The text written back always names the system, so a short name comes back longer than it
    // went in.
    QTest::newRow("own system implied") << "dp2.el" << "Sys:dp2.el" << DpIdentifier(1, 2, 2, 0, 0, 0, 1);
    QTest::newRow("empty system") << ":dp.el" << "Sys:dp.el" << DpIdentifier(1, 1, 2, 0, 0, 0, 1);
    QTest::newRow("nested element") << "Sys:dp.a.b" << "Sys:dp.a.b" << DpIdentifier(1, 1, 4, 0, 0, 0, 1);
    // The final dot matters: with it the name means the root element, number 1, and without it the
    // data point itself, element 0.
    QTest::newRow("root element") << "Sys:dp." << "Sys:dp." << DpIdentifier(1, 1, 1, 0, 0, 0, 1);
    QTest::newRow("data point") << "Sys:dp" << "Sys:dp" << DpIdentifier(1, 1, 0, 0, 0, 0, 1);
    QTest::newRow("online value") << "Sys:dp.el:_online.._value" << "Sys:dp.el:_online.._value"
                                  << DpIdentifier(1, 1, 2, 29, 0, 0x20065, 1);
    // The number between the dots becomes the detail, here 2; the next row leaves it out and gets
    // 0.
    QTest::newRow("alert detail") << "Sys:dp.el:_alert_hdl.2." << "Sys:dp.el:_alert_hdl.2."
                                  << DpIdentifier(1, 1, 2, 23, 2, 0, 1);
    QTest::newRow("alert config") << "Sys:dp.el:_alert_hdl.." << "Sys:dp.el:_alert_hdl.."
                                  << DpIdentifier(1, 1, 2, 23, 0, 0, 1);
    // This is the structure node a, number 3, which can be addressed although it only groups a.b.
    QTest::newRow("other system") << "Other:far.a" << "Other:far.a" << DpIdentifier(2, 1, 3, 0, 0, 0, 1);
    // A null identifier marks a name that must not resolve.
    QTest::newRow("list of systems") << "_DistManager" << QString() << DpIdentifier();
}

// Goes from name to identifier and back to text; dp2.el, for example, must return as Sys:dp2.el.
void PlatformIdentificationTest::textForms()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(DpIdentifier, expected);
    DpIdentifier id;
    const bool known = Manager::getId(CharString(name.toUtf8().constData()), id);
    // The expected result doubles as the flag for success, so no separate column is needed.
    QCOMPARE(known, !expected.isNull());
    if (!known)
        return;
    QVERIFY(id == expected);
    CharString written;
    QVERIFY(id.convertToString(written));
    QCOMPARE(written.toQString(), text);
}

// Apart from the empty name, each row spoils one part and keeps the others valid, so a failure can
// be traced to that part.
void PlatformIdentificationTest::unknownNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("data point") << "Sys:nodp.el";
    QTest::newRow("element") << "Sys:dp.nope";
    QTest::newRow("config") << "Sys:dp.el:_nocfg";
    QTest::newRow("attribute") << "Sys:dp.el:_online.._nothing";
    QTest::newRow("detail") << "Sys:dp.el:_alert_hdl.x.";
    QTest::newRow("system") << "Nowhere:dp.el";
    QTest::newRow("empty") << "";
}

void PlatformIdentificationTest::unknownNames()
{
    QFETCH(QString, name);
    DpIdentifier id;
    QVERIFY(!Manager::getId(CharString(name.toUtf8().constData()), id));
    // The text starts out filled, so the check below proves that a failed conversion clears it.
    CharString text("x");
    // There is no data point 77, and without its name no text can be built.
    QVERIFY(!DpIdentifier(1, 77, 2).convertToString(text));
    QVERIFY(text.isEmpty());
}

void PlatformIdentificationTest::orderAndEquality()
{
    const DpIdentifier a(1, 1, 2, 23, 1, 0, 1);
    QVERIFY(DpIdentifier().isNull());
    QVERIFY(!a.isNull());
    // The type number alone is enough to make an identifier differ from a null one.
    QVERIFY(DpIdentifier(0, 0, 0, 0, 0, 0, 1) != DpIdentifier());
    // Part by part: system first, type last.
    QVERIFY(DpIdentifier(1, 9, 9) < DpIdentifier(2, 0, 0));
    QVERIFY(DpIdentifier(1, 1, 2, 23, 1, 0, 0) < a);
    // The details 0 and 1 decide the order, so the larger type 5 on the left doesn't count.
    QVERIFY(DpIdentifier(1, 1, 2, 23, 0, 0, 5) < a);
    // An identifier must not be less than itself, or sorted containers would break.
    QVERIFY(!(a < a));
    QVERIFY(a == DpIdentifier(1, 1, 2, 23, 1, 0, 1));
    QCOMPARE(a.toString().toQString(), QStringLiteral("{1,1,2,23,1,0,1}"));
}

// The calls compared with 0 here return a status, where anything else is a failure. Reading it as
// a bool would turn the meaning round.
void PlatformIdentificationTest::identificationCalls()
{
    const DpIdentification* ident = Manager::dpIdentificationPtr();
    QCOMPARE(ident->defaultSystem(), SystemNumType(1));
    CharString text;
    QCOMPARE(ident->getSystemName(2, text), 0);
    QCOMPARE(text.toQString(), QStringLiteral("Other"));
    QVERIFY(ident->getSystemName(9, text) != 0);
    // The arguments are the data point number, the output text and the system number.
    QCOMPARE(ident->getDpName(2, text, 1), 0);
    QCOMPARE(text.toQString(), QStringLiteral("dp2"));
    QVERIFY(ident->getDpName(5, text, 1) != 0);
    QCOMPARE(ident->getTypeName(1, text, 1), 0);
    QCOMPARE(text.toQString(), QStringLiteral("T"));
    QVERIFY(ident->getTypeName(4, text, 1) != 0);

    // The type part is left out here; fillInTypeId looks it up from the data point and writes it
    // into the same object.
    DpIdentifier id(1, 1, 2, 23);
    QCOMPARE(ident->fillInTypeId(id), 0);
    QCOMPARE(id.getDpType(), DpTypeId(1));
    DpIdentifier missing(1, 8, 2);
    QVERIFY(ident->fillInTypeId(missing) != 0);

    // Config and detail may be set; the element is still found.
    QCOMPARE(ident->dpeExists(DpIdentifier(1, 1, 4, 23, 1)), 0);
    QVERIFY(ident->dpeExists(DpIdentifier(1, 1, 9)) != 0);
    // System 2 has a single data point, number 1, so number 2 is missing there although system 1
    // has it.
    QVERIFY(ident->dpeExists(DpIdentifier(2, 2, 2)) != 0);

    QVERIFY(sim::setAlias(QStringLiteral("dp.el"), QStringLiteral("Pump \u00e4")));
    // The final dot puts this alias on the root element, which is read back below as element 1.
    QVERIFY(sim::setAlias(QStringLiteral("dp."), QStringLiteral("Station")));
    QCOMPARE(ident->getDpAlias(DpIdentifier(1, 1, 2), text), 0);
    QCOMPARE(text.toQString(), QStringLiteral("Pump \u00e4"));
    QCOMPARE(ident->getDpAlias(DpIdentifier(1, 1, 1), text), 0);
    QCOMPARE(text.toQString(), QStringLiteral("Station"));
    // An element without an alias is a success with an empty text, whereas an unknown data point
    // is an error.
    QCOMPARE(ident->getDpAlias(DpIdentifier(1, 1, 4), text), 0);
    QVERIFY(text.isEmpty());
    QVERIFY(ident->getDpAlias(DpIdentifier(1, 6, 1), text) != 0);
}

void PlatformIdentificationTest::systemsAndComments()
{
    // getAllSystems allocates both arrays and the caller frees them with delete[]. They run in
    // parallel: entry i of each belongs to the same system.
    SystemNumType* numbers = nullptr;
    CharString* names = nullptr;
    int count = 0;
    QCOMPARE(Manager::dpIdentificationPtr()->getAllSystems(numbers, names, count), 0);
    QCOMPARE(count, 3);
    QCOMPARE(numbers[1], SystemNumType(2));
    QCOMPARE(names[1].toQString(), QStringLiteral("Other"));
    // The nameless system is listed with an empty name instead of being left out.
    QVERIFY(names[2].isEmpty());
    delete[] numbers;
    delete[] names;

    CharString name;
    QVERIFY(Manager::getSystemName(name));
    QCOMPARE(name.toQString(), QStringLiteral("Sys"));
    QVERIFY(Manager::getSystemName(2, name));
    QCOMPARE(name.toQString(), QStringLiteral("Other"));
    // Asking for a single name is stricter than the list: the nameless system 3 fails just like
    // the unknown system 4.
    QVERIFY(!Manager::getSystemName(3, name));
    QVERIFY(!Manager::getSystemName(4, name));
    SystemNumType number = 0;
    QVERIFY(Manager::getSystemId("Other", number));
    QCOMPARE(number, SystemNumType(2));
    // An empty name matches no system, not even the nameless one.
    QVERIFY(!Manager::getSystemId("", number));

    QVERIFY(sim::setComment(QStringLiteral("dp.el"), QStringLiteral("Temp\u00e9rature")));
    LangTextVar comment;
    // The config part of the identifier doesn't matter, as the comment belongs to the element.
    QCOMPARE(Manager::dpGetComment(DpIdentifier(1, 1, 2, 23, 0, 0, 1), comment, -2), 0);
    QCOMPARE(comment.getValue().getText().toQString(), QStringLiteral("Temp\u00e9rature"));
    QVERIFY(Manager::dpGetComment(DpIdentifier(1, 1, 9), comment, -2) != 0);
    // An element without comment has none to give.
    QVERIFY(Manager::dpGetComment(DpIdentifier(1, 2, 2), comment, -2) != 0);
}

void PlatformIdentificationTest::typesElementsAndSets()
{
    DpTypeId type = 0;
    QVERIFY(Manager::getTypeId("T", type));
    QCOMPARE(type, DpTypeId(1));
    QVERIFY(!Manager::getTypeId("NoType", type));

    DpElementId element = 0;
    const DpIdentification* ident = Manager::dpIdentificationPtr();
    // The path is looked up within type 1, and the leading dot is optional, as the next lookup
    // shows.
    QVERIFY(ident->getElementId(1, ".a.b", element));
    QCOMPARE(element, DpElementId(4));
    QVERIFY(ident->getElementId(1, "el", element));
    QCOMPARE(element, DpElementId(2));
    QVERIFY(!ident->getElementId(1, ".nope", element));
    QVERIFY(!ident->getElementId(7, ".el", element));

    // Only the own system's data points, in number order.
    DpIdentifier* ids = nullptr;
    int count = -1;
    // The data point far has the same type but lies in system 2, so only dp and dp2 are found. The
    // caller frees the array with delete[].
    QVERIFY(Manager::getIdSet("*", 1, ids, count));
    QCOMPARE(count, 2);
    QVERIFY(ids[0] == DpIdentifier(1, 1, 0, 0, 0, 0, 1));
    QVERIFY(ids[1] == DpIdentifier(1, 2, 0, 0, 0, 0, 1));
    delete[] ids;
    // The question mark stands for exactly one character, so dp2 matches and dp doesn't.
    QVERIFY(Manager::getIdSet("dp?", 1, ids, count));
    QCOMPARE(count, 1);
    QCOMPARE(ids[0].getDp(), 2u);
    delete[] ids;
    // No match is still a success, with a count of 0 and a null pointer, so there is nothing to
    // free.
    QVERIFY(Manager::getIdSet("x*", 1, ids, count));
    QCOMPARE(count, 0);
    QVERIFY(ids == nullptr);
    // An unknown type, by contrast, makes the call fail.
    QVERIFY(!Manager::getIdSet("*", 9, ids, count));

    DpIdentifier root;
    // Element, config and detail are cleared and the type is filled in, which is why an unknown
    // data point can't be resolved.
    QVERIFY(Manager::getRoot(DpIdentifier(2, 1, 3, 23, 1), root));
    QVERIFY(root == DpIdentifier(2, 1, 0, 0, 0, 0, 1));
    QVERIFY(!Manager::getRoot(DpIdentifier(2, 5, 3), root));

    // Without system the text names a data point of the own system, without system part.
    CharString text;
    QVERIFY(DpIdentifier(0, 2, 0).convertToString(text));
    QCOMPARE(text.toQString(), QStringLiteral("dp2"));
}

void PlatformIdentificationTest::formatsAndUnits()
{
    QVERIFY(sim::setFormat(QStringLiteral("dp2.el"), QStringLiteral("%5.1f")));
    QVERIFY(sim::setUnit(QStringLiteral("dp2.el"), QStringLiteral("bar")));
    // The setters return false for an element that doesn't exist.
    QVERIFY(!sim::setUnit(QStringLiteral("dp2.nope"), QStringLiteral("bar")));
    CharString format;
    CharString unit;
    QCOMPARE(Manager::dpGetFormat(DpIdentifier(1, 2, 2, 23), format), 0);
    QCOMPARE(format.toQString(), QStringLiteral("%5.1f"));
    QCOMPARE(Manager::dpGetUnit(DpIdentifier(1, 2, 2), unit), 0);
    QCOMPARE(unit.toQString(), QStringLiteral("bar"));
    QVERIFY(Manager::dpGetFormat(DpIdentifier(1, 2, 9), format) != 0);
    QVERIFY(Manager::dpGetUnit(DpIdentifier(1, 9, 2), unit) != 0);
    // The integer is formatted as a floating-point number: 42.0 has four characters, so a width of
    // 5 puts one blank in front.
    QCOMPARE(IntegerVar(42).formatValue("%5.1f").toQString(), QStringLiteral(" 42.0"));
}

void PlatformIdentificationTest::namesFromWorkerThreadsWhileValuesChange()
{
    std::atomic<bool> stop(false);
    // The readers only count failures; the main thread compares the total once both have ended.
    std::atomic<int> failures(0);
    std::atomic<int> reads(0);
    // Each round does a full translation in both directions and reads a type name, none of which
    // should be affected by the values being written.
    auto reader = [&] {
        while (!stop) {
            DpIdentifier id;
            CharString text;
            if (!Manager::getId("Sys:dp.a.b:_online.._value", id) || !id.convertToString(text) ||
                text.toQString() != QLatin1String("Sys:dp.a.b:_online.._value"))
                ++failures;
            CharString type;
            // A round can add two failures, one here and one above.
            if (Manager::dpIdentificationPtr()->getTypeName(1, type, 1) != 0)
                ++failures;
            ++reads;
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    // The main thread writes values and comments of dp.el while both readers look up names in the
    // same data point.
    for (int i = 0; i < 2000; ++i) {
        QVERIFY(sim::setValue(QStringLiteral("dp.el"), i));
        QVERIFY(sim::setComment(QStringLiteral("dp.el"), QString::number(i)));
    }
    // The writes may finish before the readers got far, so the test waits for at least 100 rounds
    // in total.
    while (reads < 100)
        QThread::msleep(1);
    // The flag has to be set before joining, since the readers loop until they see it.
    stop = true;
    first.join();
    second.join();
    QCOMPARE(failures.load(), 0);
}

// Supplies main() with a QCoreApplication. The generated moc code is included below because the
// class is declared in this source file.
QTEST_GUILESS_MAIN(PlatformIdentificationTest)
#include "tst_platformidentification.moc"
