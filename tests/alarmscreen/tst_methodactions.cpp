#include "MethodCallsTest.h"

#include <QtTest>

// The method catalogue's calls of actions, custom buttons, the footer and messages.
class MethodActionsTest : public MethodCallsTest
{
    Q_OBJECT

public:
    MethodActionsTest() : MethodCallsTest({"actions", "footer"}) {}
};

QTEST_MAIN(MethodActionsTest)
#include "tst_methodactions.moc"
