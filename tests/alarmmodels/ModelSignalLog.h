#ifndef MODELSIGNALLOG_H
#define MODELSIGNALLOG_H

#include <QObject>
#include <QStringList>

class AlarmsModel;

// The table signals of an alarm model, one line each: "remove <first>..<last>",
// "insert <first>..<last>", "change <first>..<last>", "reset" and "batch".
class ModelSignalLog : public QObject
{
    Q_OBJECT

public:
    explicit ModelSignalLog(AlarmsModel* model);

    // The lines so far; the log starts again.
    QStringList take();

    QStringList m_lines;
};

#endif // MODELSIGNALLOG_H
