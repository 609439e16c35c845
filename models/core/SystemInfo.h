#ifndef SYSTEMINFO_H
#define SYSTEMINFO_H

#include <QString>

// One known system of the distributed group.
struct SystemInfo
{
    // The system name; empty when the platform has no name for the number.
    QString name;
    // The platform's system number.
    unsigned int id;
    // Whether the system counts as connected now.
    bool connected;
    // True only for the system that this process runs in.
    bool isThisSystem;
};

#endif // SYSTEMINFO_H
