/*
 * Fills in unset or empty environment variables, and takes a median from a sorted copy.
 */
#include "BenchProcess.h"

#include <QtGlobal>

#include <algorithm>

namespace BenchProcess
{
void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    // For 4, 1, 3, 2 the middle pair 2 and 3 gives 2.5.
    const int middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2.0;
}
}
