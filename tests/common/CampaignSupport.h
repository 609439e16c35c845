#ifndef CAMPAIGNSUPPORT_H
#define CAMPAIGNSUPPORT_H

#include "SimAlert.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <functional>

// Building blocks of the seeded campaigns: the failures of model testers collected as
// faults, the store's alerts in a stable order, and the shrinking of a failing step list.
namespace CampaignSupport
{
// From now on the warnings of model testers (reporting as warnings, so that they do not
// format every value they compare) are collected; other messages go on to the handler
// installed before.
void collectModelTesterFailures();
// The handler installed before takes every message again.
void stopCollectingModelTesterFailures();
// The failures collected since the last call.
QStringList takeModelTesterFailures();

// The halves of the store that match, ordered by element and time.
QList<SimAlert> storedAlerts(const std::function<bool(const SimAlert&)>& matches);
// Whether the half names its partner: a came half that went, or a went half.
bool hasPartner(const SimAlert& alert);

// The kind of a fault: the name of the check it begins with ("rows" of "rows: screen 0:
// ..."), or its first word.
QString faultKind(const QString& fault);

// The shortest part of the list found that still fails the way it failed first, by
// dropping ever smaller chunks of steps while that failure stays; gives up when the time
// is over. The campaign runs a list with run(steps, failedAt), which answers the faults of
// the first failing step and sets failedAt to its position. A shorter list counts only
// when keeps accepts its faults; without it, when one of them is of the first fault's kind.
template <typename Campaign, typename Step>
QList<Step> shrink(Campaign& campaign, QList<Step> steps, QStringList& faults, int seconds,
                   const std::function<bool(const QStringList&)>& keeps = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    int failedAt = -1;
    const QString kind = faults.isEmpty() ? QString() : faultKind(faults.first());
    for (int chunk = steps.size() / 2; chunk >= 1 && !clock.hasExpired(seconds * 1000); chunk /= 2) {
        for (int start = steps.size() - chunk; start >= 0 && !clock.hasExpired(seconds * 1000); start -= chunk) {
            QList<Step> candidate = steps;
            candidate.erase(candidate.begin() + start, candidate.begin() + start + chunk);
            const QStringList candidateFaults = campaign.run(candidate, failedAt);
            const bool same = keeps ? !candidateFaults.isEmpty() && keeps(candidateFaults)
                                    : std::any_of(candidateFaults.begin(), candidateFaults.end(),
                                                  [&kind](const QString& fault) { return faultKind(fault) == kind; });
            if (!same)
                continue;
            steps = candidate.mid(0, std::min(candidate.size(), failedAt + 1));
            faults = candidateFaults;
            start = std::min(start, steps.size());
        }
    }
    return steps;
}
} // namespace CampaignSupport

#endif // CAMPAIGNSUPPORT_H
