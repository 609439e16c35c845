#ifndef LOGCAPTURE_H
#define LOGCAPTURE_H

#include "MsgLoggerModel.h"
#include "MsgLoggingOwner.h"

#include <QStringList>

// A log owner that stores every message, with the short function name, and prints
// none; messages() gives them as "<severity number>|<text>", oldest first.
class LogCapture : public MsgLoggingOwner
{
public:
    LogCapture()
    {
        setLogThreshold(MsgLoggerEnums::Disabled);
        setLogUserLogThreshold(MsgLoggerEnums::Debug);
        setLogFunc(MsgLoggerEnums::ShortFuncName);
    }

    QStringList messages() const
    {
        const MsgLoggerModel* model = getLogBuffer().data();
        QStringList result;
        for (int row = 0; row < model->rowCount(); ++row)
            result << model->data(model->index(row, 1), Qt::EditRole).toString() + QLatin1Char('|') +
                          model->data(model->index(row, 2)).toString();
        return result;
    }

    // The texts of the messages of one severity, oldest first.
    QStringList messages(MsgLoggerEnums::LogSeverity severity) const
    {
        const QString prefix = QString::number(int(severity)) + QLatin1Char('|');
        QStringList result;
        for (const QString& message : messages()) {
            if (message.startsWith(prefix))
                result << message.mid(prefix.size());
        }
        return result;
    }

    void clear() { getLogBuffer()->clear(); }
};

#endif // LOGCAPTURE_H
