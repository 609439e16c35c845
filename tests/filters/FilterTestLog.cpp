/*
 * Gives a test access to the log buffer its objects write to. In each row, column 1 holds the
 * severity, read as a number through the edit role, and column 2 the text, so messages() can
 * compare integers.
 */
#include "FilterTestLog.h"

#include "MsgLoggerModel.h"

FilterTestLog::FilterTestLog() = default;

QStringList FilterTestLog::messages(MsgLoggerEnums::LogSeverity minimum) const
{
    QStringList texts;
    const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer();
    for (int row = 0; row < buffer->rowCount(); ++row) {
        const int severity = buffer->data(buffer->index(row, 1), Qt::EditRole).toInt();
        if (severity >= minimum) {
            texts.append(buffer->data(buffer->index(row, 2), Qt::DisplayRole).toString());
        }
    }
    return texts;
}

void FilterTestLog::clear() const
{
    getLogBuffer()->clear();
}

void FilterTestLog::setThresholds(MsgLoggerEnums::LogSeverity severity) const
{
    getLogBuffer()->setThreshold(severity);
    getLogBuffer()->setUserLogThreshold(severity);
}
