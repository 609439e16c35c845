#ifndef ZONESCOPE_H
#define ZONESCOPE_H

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

// Sets the process's time zone (TZ) for its lifetime and gives the one before back
// when it ends; an empty zone leaves TZ as it is.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray& zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_ownZone(qgetenv("TZ"))
    {
        if (!zone.isEmpty()) {
            qputenv("TZ", zone);
            tzset();
        }
    }
    ~ZoneScope()
    {
        if (m_hadZone)
            qputenv("TZ", m_ownZone);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_hadZone;
    QByteArray m_ownZone;
};

#endif // ZONESCOPE_H
