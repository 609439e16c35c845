#ifndef SOURCESTATELOOK_H
#define SOURCESTATELOOK_H

#include "Constants.h"

#include <QColor>
#include <QString>

// How the widgets that report an alarm source's progress show it: the background
// of a state and the time a query has been running.
namespace sourceStateLook
{
// Red for failures, yellow while work is going on; invalid for states shown plainly.
QColor stateColor(Constants::SourceState state);
// "hh:mm:ss" with at least two digits each; the hours are not limited, a negative time is 0.
QString elapsedTimeText(qint64 seconds);
} // namespace sourceStateLook

#endif // SOURCESTATELOOK_H
