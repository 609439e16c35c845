#ifndef CONFIGTESTHELPERS_H
#define CONFIGTESTHELPERS_H

#include <QJsonValue>
#include <QString>
#include <QStringList>

// Helpers shared by the configuration tests.
namespace configtest
{
// Any JSON value written as text (objects, arrays, scalars, null).
QJsonValue json(const QString& text);
// The key path from the document root: "<root>" followed by the given keys.
QStringList rootPath(const QString& dottedKeys);
}

#endif // CONFIGTESTHELPERS_H
