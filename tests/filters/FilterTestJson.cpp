/*
 * Parses JSON text for the tests; text that fails to parse gives an empty object.
 */
#include "FilterTestJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QJsonValue filterTestJson(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isArray()) {
        return document.array();
    }
    return document.object();
}
