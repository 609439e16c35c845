/*
 * Reads the stored messages back out of the owner's log buffer as plain strings, so that a test
 * can compare them with expected texts.
 */
#include "ConfigTestLog.h"

#include "MsgLoggerModel.h"

ConfigTestLog::ConfigTestLog()
{
    setLogThreshold(MsgLoggerEnums::Disabled);
    setLogUserLogThreshold(MsgLoggerEnums::Debug);
    setLogFunc(MsgLoggerEnums::NoFuncName);
}

QStringList ConfigTestLog::messages(MsgLoggerEnums::LogSeverity severity) const
{
    const MsgLoggerModel* model = getLogBuffer().data();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
    {
        // Column 1 holds the severity, read as a number through Qt::EditRole, and column 2 holds
        // the text.
        if (model->data(model->index(row, 1), Qt::EditRole).toInt() == severity)
            texts << model->data(model->index(row, 2)).toString();
    }
    return texts;
}

QStringList ConfigTestLog::messages() const
{
    const MsgLoggerModel* model = getLogBuffer().data();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->data(model->index(row, 2)).toString();
    return texts;
}

void ConfigTestLog::clear() const
{
    getLogBuffer()->clear();
}
