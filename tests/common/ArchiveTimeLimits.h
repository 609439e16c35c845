#ifndef ARCHIVETIMELIMITS_H
#define ARCHIVETIMELIMITS_H

#include <QDateTime>
#include <QString>

#include <limits>

// Times beyond what the archives hold, and the reason an archive query gives for them.
namespace ArchiveTimeLimits
{
// Near the lower and the upper end of the milliseconds since 1970, and their texts.
inline QDateTime lowest()
{
    return QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() + 10, Qt::UTC);
}
inline QDateTime highest()
{
    return QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() - 10, Qt::UTC);
}
const char* const lowestText = "-292275056.05.16 16:47:04";
const char* const highestText = "292278994.08.17 07:12:55";

// The reason for a time (its text) at the start or the end ("Start", "End") of a window.
inline QString outside(const char* which, const QString& time)
{
    return QStringLiteral("%1 of time interval %2 is outside the time the archives can hold "
                          "(0001.01.02 00:00:00 to 9999.12.30 23:59:59 UTC)")
        .arg(QLatin1String(which), time);
}
} // namespace ArchiveTimeLimits

#endif // ARCHIVETIMELIMITS_H
