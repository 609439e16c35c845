#ifndef MODELCHECK_H
#define MODELCHECK_H

#include <QAbstractItemModelTester>

// How the tests' item model testers report. In QtTest mode a tester formats both values
// of every check it makes, passed or not, which makes a model under test many times
// slower; in Warning mode a check costs nothing while it passes. The tester's warnings
// fail the running test function, as its QtTest mode would.
class ModelCheck
{
public:
    // Warning; from the first call on, every warning of the tester's logging category
    // fails the running test function until the test program ends.
    static QAbstractItemModelTester::FailureReportingMode reporting();
    // Whether the message is a tester's report of a failed check.
    static bool isReport(QtMsgType type, const QMessageLogContext& context);
};

#endif // MODELCHECK_H
