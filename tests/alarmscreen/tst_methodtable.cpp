#include "MethodCallsTest.h"

#include <QtTest>

// The method catalogue's calls of the table's content, columns and view, of
// acknowledgement and of the export.
class MethodTableTest : public MethodCallsTest
{
    Q_OBJECT

public:
    MethodTableTest() : MethodCallsTest({"table", "acknowledgement", "export"}) {}
};

QTEST_MAIN(MethodTableTest)
#include "tst_methodtable.moc"
