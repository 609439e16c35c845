/*
 * Checks the platform's value classes one behaviour at a time. The type code test is driven by a
 * table whose rows each carry a freshly made value with its expected code and name; the other
 * tests build their own objects and share no state through the test class. Several of them pass
 * pointers from new straight into a container and delete nothing, so they rest on the container
 * owning what it accepts. Copies are tested by changing the original afterwards and then reading
 * the copy.
 */
#include "AnyTypeVar.h"
#include "BitVar.h"
#include "CharVar.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "DynVar.h"
#include "ExtTimeVar.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "LangTextVar.h"
#include "LongVar.h"
#include "MappingVar.h"
#include "RecVar.h"
#include "Sim.h"
#include "TextVar.h"
#include "UIntegerVar.h"
#include "ULongVar.h"

#include <QtTest>
#include <memory>

// Qt Test stores column values as metatypes, which must be copyable. A shared pointer meets that,
// while the Variable behind it stays one object of its derived class.
Q_DECLARE_METATYPE(std::shared_ptr<Variable>)

// The platform's value classes: type codes, containers, ownership and copies.
class PlatformValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void typeCodes_data();
    void typeCodes();
    void dynamicArrays();
    void anyTypeTakesOverContent();
    void mappingsAndRecords();
    void answersCopyDeeply();
    void textsAreUtf8();
};

// Qt Test runs this before typeCodes, which it then calls once for each row. Rows with a
// hexadecimal literal pin the number itself, so a renumbered constant fails them; rows with a
// uint(...) cast only check that isA() agrees with the constant. The streamed types must match the
// columns exactly, hence the u suffixes and the casts.
void PlatformValuesTest::typeCodes_data()
{
    QTest::addColumn<std::shared_ptr<Variable>>("value");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("time") << std::shared_ptr<Variable>(new TimeVar) << 0x30000u << "TIME_VAR";
    QTest::newRow("bit") << std::shared_ptr<Variable>(new BitVar) << 0x40000u << "BIT_VAR";
    QTest::newRow("integer") << std::shared_ptr<Variable>(new IntegerVar) << 0x50000u << "INTEGER_VAR";
    QTest::newRow("unsigned") << std::shared_ptr<Variable>(new UIntegerVar) << 0x60000u << "UINTEGER_VAR";
    QTest::newRow("float") << std::shared_ptr<Variable>(new FloatVar) << 0x70000u << "FLOAT_VAR";
    QTest::newRow("text") << std::shared_ptr<Variable>(new TextVar) << 0x80000u << "TEXT_VAR";
    QTest::newRow("long") << std::shared_ptr<Variable>(new LongVar) << 0x460000u << "LONG_VAR";
    QTest::newRow("unsigned long") << std::shared_ptr<Variable>(new ULongVar) << 0x490000u << "ULONG_VAR";
    QTest::newRow("dyn any") << std::shared_ptr<Variable>(new DynVar(ANYTYPE_VAR)) << 0x230000u << "DYNANYTYPE_VAR";
    QTest::newRow("dyn dyn any") << std::shared_ptr<Variable>(new DynVar(DYNANYTYPE_VAR)) << 0x240000u
                                 << "DYNDYNANYTYPE_VAR";
    QTest::newRow("dyn unsigned") << std::shared_ptr<Variable>(new DynVar(UINTEGER_VAR)) << uint(DYNUINTEGER_VAR)
                                  << "DYNUINTEGER_VAR";
    QTest::newRow("char") << std::shared_ptr<Variable>(new CharVar) << uint(CHAR_VAR) << "CHAR_VAR";
    QTest::newRow("ext time") << std::shared_ptr<Variable>(new ExtTimeVar) << uint(EXTTIME_VAR) << "EXTTIME_VAR";
    QTest::newRow("lang text") << std::shared_ptr<Variable>(new LangTextVar) << uint(LANGTEXT_VAR) << "LANGTEXT_VAR";
    QTest::newRow("any") << std::shared_ptr<Variable>(new AnyTypeVar) << uint(ANYTYPE_VAR) << "ANYTYPE_VAR";
    QTest::newRow("mapping") << std::shared_ptr<Variable>(new MappingVar) << uint(MAPPING_VAR) << "MAPPING_VAR";
    QTest::newRow("record") << std::shared_ptr<Variable>(new RecVar) << uint(RECORD_VAR) << "RECORD_VAR";
}

void PlatformValuesTest::typeCodes()
{
    QFETCH(std::shared_ptr<Variable>, value);
    QFETCH(uint, code);
    QFETCH(QString, name);
    QCOMPARE(uint(value->isA()), code);
    QCOMPARE(value->getTypeName().toQString(), name);
    // The copy is made through the base class: its code shows whether the derived type survived,
    // isEqual whether the content did.
    std::unique_ptr<Variable> copy(value->clone());
    QCOMPARE(uint(copy->isA()), code);
    QVERIFY(copy->isEqual(*value));
}

void PlatformValuesTest::dynamicArrays()
{
    DynVar list(UINTEGER_VAR);
    QVERIFY(list.append(new UIntegerVar(4)));
    // A refused value stays with the caller. This one lives on the stack, so a list that kept or
    // deleted it would corrupt memory.
    IntegerVar wrongType(5);
    QVERIFY(!list.append(&wrongType));
    QVERIFY(!list.append(nullptr));
    // The next append fails although its value fits. The unique pointer therefore keeps ownership
    // through the refusal (get) and gives it up only for the append that must succeed (release).
    sim::refuseAppends(1);
    std::unique_ptr<UIntegerVar> refused(new UIntegerVar(6));
    QVERIFY(!list.append(refused.get()));
    QVERIFY(list.append(refused.release()));
    QCOMPARE(list.getNumberOfItems(), 2u);
    QCOMPARE(static_cast<UIntegerVar*>(list.getAt(1))->getValue(), 6u);
    // The values 4 and 6 stand at 0 and 1, so 2 is the first index past the end and yields null.
    QVERIFY(!list.getAt(2));
    QCOMPARE(list.getItemType(), UINTEGER_VAR);
}

void PlatformValuesTest::anyTypeTakesOverContent()
{
    // Nested any values collapse: the content of outer is the FloatVar itself, not the inner
    // AnyTypeVar.
    AnyTypeVar outer(new AnyTypeVar(new FloatVar(2.5)));
    QVERIFY(outer.getVar());
    QCOMPARE(outer.getVar()->isA(), FLOAT_VAR);
    AnyTypeVar copy(outer);
    // If the two shared their content, the copy would now read 1.0 instead of 2.5.
    static_cast<FloatVar*>(outer.getVar())->setValue(1.0);
    QCOMPARE(static_cast<FloatVar*>(copy.getVar())->getValue(), 2.5);
    QVERIFY(!AnyTypeVar().getVar());
}

void PlatformValuesTest::mappingsAndRecords()
{
    MappingVar map;
    QVERIFY(map.setAt(new TextVar("a"), new IntegerVar(1)));
    QVERIFY(map.setAt(new TextVar("b"), new IntegerVar(2)));
    // Setting an existing key replaces its value, so the count stays 2 and "a" yields 3. Keys are
    // compared by content, as the lookup below uses a new TextVar.
    QVERIFY(map.setAt(new TextVar("a"), new IntegerVar(3)));
    QCOMPARE(map.getNumberOfItems(), 2u);
    QCOMPARE(static_cast<IntegerVar*>(map.getAt(TextVar("a")))->getValue(), 3);
    QVERIFY(!map.getAt(TextVar("c")));
    // The number 1 was stored as a value, never as a key, so this lookup finds nothing.
    QVERIFY(!map.getAt(IntegerVar(1)));

    RecVar record;
    QVERIFY(record.append(new TextVar("x")));
    QVERIFY(record.append(new AnyTypeVar));
    QVERIFY(!record.append(nullptr));
    QCOMPARE(record.getNumberOfItems(), 2u);
}

void PlatformValuesTest::answersCopyDeeply()
{
    DpMsgAnswer answer;
    AnswerGroup* group = new AnswerGroup;
    group->appendItem(DpIdentifier(1, 2, 3), new TextVar("b"));
    group->appendItem(DpIdentifier(1, 1, 3), new TextVar("a"), 1);
    answer.appendGroup(group);
    AnswerGroup* failed = new AnswerGroup;
    failed->setError(ErrClass(3, "bad"));
    answer.appendGroup(failed);

    DpMsgAnswer copy(answer);
    // Sorting has put the item appended second in front, so this changes "a", not "b". A shallow
    // copy would show "changed" below.
    static_cast<TextVar*>(answer.getFirstGroup()->getFirstItem()->getValue())->setValue("changed");
    AnswerGroup* first = copy.getFirstGroup();
    AnswerItem* item = first->getFirstItem();
    // Items come sorted by identifier.
    QCOMPARE(item->getDpIdentifier(), DpIdentifier(1, 1, 3));
    QCOMPARE(QString(static_cast<TextVar*>(item->getValue())->getValue()), QStringLiteral("a"));
    QCOMPARE(item->getMarker(), 1);
    item = first->getNextItem();
    QCOMPARE(QString(static_cast<TextVar*>(item->getValue())->getValue()), QStringLiteral("b"));
    QVERIFY(!first->getNextItem());
    QVERIFY(!first->getError());
    // The groups are walked with a position kept in the answer: getFirstGroup sets it, each
    // getNextGroup moves it on, and null marks the end.
    AnswerGroup* second = copy.getNextGroup();
    QVERIFY(second->getError());
    QCOMPARE(second->getError()->getErrorId(), 3);
    QVERIFY(!copy.getNextGroup());

    DpHLGroup hotLink;
    hotLink.appendItem(DpIdentifier(1, 1, 2), new IntegerVar(9));
    DpHLGroup hotLinkCopy(hotLink);
    static_cast<IntegerVar*>(hotLink.getFirstItem()->getValue())->setValue(1);
    QCOMPARE(static_cast<IntegerVar*>(hotLinkCopy.getFirstItem()->getValue())->getValue(), 9);
}

void PlatformValuesTest::textsAreUtf8()
{
    const QString text = QStringLiteral("Gr\u00fc\u00dfe \u20ac \u4e2d");
    const CharString bytes(text.toUtf8().constData());
    QCOMPARE(bytes.toQString(), text);
    QCOMPARE(bytes.len(), size_t(text.toUtf8().size()));
    QCOMPARE(LangText(bytes).getText().toQString(), text);
}

QTEST_GUILESS_MAIN(PlatformValuesTest)
#include "tst_platformvalues.moc"
