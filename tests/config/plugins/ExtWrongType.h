#ifndef EXTWRONGTYPE_H
#define EXTWRONGTYPE_H

#include <QObject>

// Test plug-in "ExtWrongType": a valid Qt plug-in whose root object does not
// implement the alarm-source extension interface.
class ExtWrongType : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Orvento.Kv.Dop.Solvane.AlarmScreen.SomethingElse")
};

#endif // EXTWRONGTYPE_H
