#include "ConfigTestHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace configtest
{
QJsonValue json(const QString& text)
{
    // Wrapped in an object, so that scalars and null can be written as well.
    const QJsonDocument document = QJsonDocument::fromJson(QString("{\"v\": %1}").arg(text).toUtf8());
    Q_ASSERT_X(document.isObject(), "json", qPrintable(text));
    return document.object().value("v");
}

QStringList rootPath(const QString& dottedKeys)
{
    QStringList path("<root>");
    if (!dottedKeys.isEmpty())
    {
        path << dottedKeys.split('.');
    }
    return path;
}
}
