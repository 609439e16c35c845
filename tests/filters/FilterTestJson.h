#ifndef FILTERTESTJSON_H
#define FILTERTESTJSON_H

#include <QJsonValue>
#include <QString>

// The JSON value of a document text (an object or an array) for the filter tests.
QJsonValue filterTestJson(const QString& text);

#endif // FILTERTESTJSON_H
