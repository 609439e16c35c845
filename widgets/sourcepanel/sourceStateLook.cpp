/*
 * Turns a source state into a background colour and a number of seconds into a clock text, both
 * without keeping any state.
 */
#include "sourceStateLook.h"

QColor sourceStateLook::stateColor(Constants::SourceState state)
{
    switch (state)
    {
    case Constants::Invalid:
    case Constants::QueryFailed:
        return QColor(255, 192, 192);
    case Constants::Prepare:
    case Constants::Connect:
    case Constants::Query:
    case Constants::QueryResult:
        return QColor(255, 255, 192);
    default:
        return QColor();
    }
}

QString sourceStateLook::elapsedTimeText(qint64 seconds)
{
    // A clock set back does not make the time negative.
    seconds = qMax<qint64>(0, seconds);
    // The width 2 is a minimum: 3725 gives 01:02:05 and 360000 gives 100:00:00.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
