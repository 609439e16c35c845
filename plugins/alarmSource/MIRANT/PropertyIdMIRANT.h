#ifndef PROPERTYIDMIRANT_H
#define PROPERTYIDMIRANT_H

#include <QString>

// The identifiers of the properties that the MIRANT plug-in adds to alarms.
// Every source file that includes this holds its own copy of the texts.
namespace PropertyIdMIRANT
{
const QString TimeUtc = QStringLiteral("timeUtc");
const QString Application = QStringLiteral("application");
const QString DeviceType = QStringLiteral("deviceType");
const QString Alias = QStringLiteral("alias");
const QString Domain = QStringLiteral("domain");
const QString Nature = QStringLiteral("nature");
const QString Description = QStringLiteral("description");
const QString AlarmType = QStringLiteral("alarmType");
const QString Master = QStringLiteral("master");
const QString AlarmLevel = QStringLiteral("alarmLevel");
const QString OvPanel = QStringLiteral("ovPanel");
const QString S = QStringLiteral("s");
}

#endif // PROPERTYIDMIRANT_H
