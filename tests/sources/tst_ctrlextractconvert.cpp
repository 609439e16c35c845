/*
 * Checks that the items of an unsigned integer array are added to a list, and that null, a single
 * value and arrays of another item type are refused without changing it.
 */
#include "ctrlExtract.h"

#include "AnyTypeVar.h"
#include "DynVar.h"
#include "IntegerVar.h"
#include "UIntegerVar.h"

#include <QtTest>
#include <memory>

// Reading the platform's dynamic arrays of unsigned integers.
class CtrlExtractConvertTest : public QObject
{
    Q_OBJECT

private slots:
    void unsignedIntList();
};

void CtrlExtractConvertTest::unsignedIntList()
{
    // The 7 has to survive both the refused null and the later append.
    QList<unsigned int> list{7};
    QVERIFY(!ctrlExtract::convert::convertVariableToUnsignedIntList(nullptr, list));

    DynVar numbers(UINTEGER_VAR);
    numbers.append(new UIntegerVar(3));
    numbers.append(new UIntegerVar(1));
    // Appends in array order, without clearing first.
    QVERIFY(ctrlExtract::convert::convertVariableToUnsignedIntList(&numbers, list));
    QCOMPARE(list, (QList<unsigned int>{7, 3, 1}));

    list.clear();
    // An array without items still succeeds, so false means a wrong type or null, not a lack of
    // numbers.
    DynVar empty(UINTEGER_VAR);
    QVERIFY(ctrlExtract::convert::convertVariableToUnsignedIntList(&empty, list));
    QVERIFY(list.isEmpty());

    // The 2 would fit an unsigned integer, but the array's item type decides.
    DynVar signedNumbers(INTEGER_VAR);
    signedNumbers.append(new IntegerVar(2));
    QVERIFY(!ctrlExtract::convert::convertVariableToUnsignedIntList(&signedNumbers, list));
    QVERIFY(list.isEmpty());

    UIntegerVar single(4);
    QVERIFY(!ctrlExtract::convert::convertVariableToUnsignedIntList(&single, list));
    // Wrapped items are not unpacked, even when they hold unsigned integers.
    DynVar anyItems(ANYTYPE_VAR);
    anyItems.append(new AnyTypeVar(new UIntegerVar(5)));
    QVERIFY(!ctrlExtract::convert::convertVariableToUnsignedIntList(&anyItems, list));
    QVERIFY(list.isEmpty());
}

QTEST_GUILESS_MAIN(CtrlExtractConvertTest)
#include "tst_ctrlextractconvert.moc"
