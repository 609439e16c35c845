#include "ModelCheck.h"

#include <QByteArray>
#include <QTest>

namespace
{
QtMessageHandler previousHandler = nullptr;
bool installed = false;

void failOnTesterWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (ModelCheck::isReport(type, context))
        QTest::qFail(qPrintable(message), context.file ? context.file : "", context.line);
}
} // namespace

QAbstractItemModelTester::FailureReportingMode ModelCheck::reporting()
{
    // QTest installs its own handler when the test program starts; this one goes in
    // front of it and hands every message on.
    if (!installed) {
        installed = true;
        previousHandler = qInstallMessageHandler(failOnTesterWarning);
    }
    return QAbstractItemModelTester::FailureReportingMode::Warning;
}

bool ModelCheck::isReport(QtMsgType type, const QMessageLogContext& context)
{
    return (type == QtWarningMsg || type == QtCriticalMsg) && context.category &&
           QByteArray(context.category) == "qt.modeltest";
}
