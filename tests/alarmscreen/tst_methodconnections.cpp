#include "MethodCallsTest.h"

#include <QtTest>

// The method catalogue's calls of connections to systems and data points, archive
// queries and archive access.
class MethodConnectionsTest : public MethodCallsTest
{
    Q_OBJECT

public:
    MethodConnectionsTest() : MethodCallsTest({"connections", "archive"}) {}
};

QTEST_MAIN(MethodConnectionsTest)
#include "tst_methodconnections.moc"
