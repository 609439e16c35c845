/*
 * Builds wildcard settings from a small JSON object and turns filters into JSON values for
 * comparison.
 */
#include "FilterEditTestSupport.h"

#include <QJsonObject>
#include <QtTest>

WildcardConfig testWildcards(const MsgLoggingProducer* log, bool alwaysShowNonEmpty, const QString& anyRun)
{
    WildcardConfig wildcards(log);
    QJsonObject json;
    json.insert(QStringLiteral("alwaysShowNonEmpty"), alwaysShowNonEmpty);
    json.insert(QStringLiteral("matchZeroOrMoreChars"), anyRun);
    // A refused setting is only warned about; the object is returned all the same.
    if (!wildcards.parse(QStringList(), json))
        qWarning() << "wildcard settings refused:" << wildcards.getErrorText();
    return wildcards;
}

QJsonValue filterJson(const QSharedPointer<ValueFilter>& filter)
{
    return filter ? filter->toJson(QStringList()) : QJsonValue();
}
