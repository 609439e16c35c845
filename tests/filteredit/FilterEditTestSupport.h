#ifndef FILTEREDITTESTSUPPORT_H
#define FILTEREDITTESTSUPPORT_H

#include "../core/LogCapture.h"

#include "ValueFilter.h"
#include "WildcardConfig.h"

#include <QJsonValue>
#include <QSharedPointer>
#include <QString>

// Wildcard settings logging into log: the defaults, or "alwaysShowNonEmpty" set
// with anyRun as the wildcard for any run of characters.
WildcardConfig testWildcards(const MsgLoggingProducer* log, bool alwaysShowNonEmpty = false,
                             const QString& anyRun = QStringLiteral("*"));

// The JSON form of a filter (null for a null filter), to compare filters whole.
QJsonValue filterJson(const QSharedPointer<ValueFilter>& filter);

#endif // FILTEREDITTESTSUPPORT_H
