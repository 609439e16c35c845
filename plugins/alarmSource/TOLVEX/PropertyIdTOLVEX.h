#ifndef PROPERTYIDTOLVEX_H
#define PROPERTYIDTOLVEX_H

#include <QString>

// The identifiers of the properties that the TOLVEX plug-in adds to alarms.
// Every source file that includes this holds its own copy of the texts.
namespace PropertyIdTOLVEX
{
const QString Alias = QStringLiteral("alias");
const QString DeviceDescription = QStringLiteral("deviceDescription");
const QString OnlineValue = QStringLiteral("onlineValue");
const QString CameTime = QStringLiteral("cameTime");
const QString DeviceType = QStringLiteral("deviceType");
const QString Scope = QStringLiteral("scope");
}

#endif // PROPERTYIDTOLVEX_H
