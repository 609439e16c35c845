#include "MethodCallsTest.h"

#include <QtTest>

// The method catalogue's calls of filters, user settings and specific options.
class MethodFiltersTest : public MethodCallsTest
{
    Q_OBJECT

public:
    MethodFiltersTest() : MethodCallsTest({"filters"}) {}
};

QTEST_MAIN(MethodFiltersTest)
#include "tst_methodfilters.moc"
