/*
 * Plays the life of alerts in the simulator by turning coming, going and acknowledging into calls
 * of the sim functions. No state is kept here: an operation takes its own copy of the element's
 * alerts through alertsOf, finds the half it needs in that copy and then writes through sim. A
 * half is known by its element, time and index. The time and index that came and the two public
 * newest queries hand back are what went, acknowledge and acknowledgePair take.
 */
#include "AlertPlayer.h"

#include "Sim.h"

#include <algorithm>

namespace {
const QString direction = QStringLiteral("_direction");
const QString ackable = QStringLiteral("_ackable");
const QString partner = QStringLiteral("_partner");
const QString partnerIndex = QStringLiteral("_partn_idx");

// The first alert index that no alert of the list has at the time.
int freeIndex(const QList<SimAlert>& alerts, const QDateTime& time)
{
    int index = 0;
    for (const SimAlert& alert : alerts) {
        // The result is one past the highest index in use, so gaps are not filled: indexes 0 and 2
        // at this time give 3. A time without alerts gives 0.
        if (alert.time == time)
            index = std::max(index, alert.index + 1);
    }
    return index;
}

// An invalid time means that nothing has been picked yet, so the first candidate wins whatever
// index holds. At equal times the higher index is the newer one.
bool isNewer(const SimAlert& alert, const QDateTime& time, int index)
{
    return !time.isValid() || alert.time > time || (alert.time == time && alert.index > index);
}
}

QVariantMap AlertPlayer::cameDefaults()
{
    return QVariantMap{{direction, true}, {ackable, true}, {QStringLiteral("_ack_type"), 2}};
}

bool AlertPlayer::alertsOf(const QString& dpe, QList<SimAlert>& alerts, QString& error)
{
    // Both sides are compared as identifiers, not as text, so an element matches under any
    // spelling that sim::id turns into the same identifier.
    const DpIdentifier element = sim::id(dpe);
    if (element.isNull()) {
        error = QStringLiteral("unknown element %1").arg(dpe);
        return false;
    }
    alerts.clear();
    for (const SimAlert& alert : sim::alerts()) {
        if (sim::id(alert.dpe) == element)
            alerts.append(alert);
    }
    // A known element without alerts is a success with an empty list, so callers have to handle
    // finding nothing.
    return true;
}

// The pointer leads into the list passed in, so it must not be used after that list is changed or
// destroyed.
const SimAlert* AlertPlayer::find(const QList<SimAlert>& alerts, const QDateTime& time, int index)
{
    for (const SimAlert& alert : alerts) {
        if (alert.time == time && alert.index == index)
            return &alert;
    }
    return nullptr;
}

bool AlertPlayer::came(const QString& dpe, const QVariantMap& attributes, const QDateTime& time, int& index,
                       QString& error, const QString& acknowledgedColor)
{
    QList<SimAlert> alerts;
    if (!alertsOf(dpe, alerts, error))
        return false;
    index = freeIndex(alerts, time);
    QVariantMap values = cameDefaults();
    // insert replaces a value already there, so the given attributes win over the defaults. With
    // "_ackable" given as false, newestUnacknowledged passes over the alert.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        values.insert(it.key(), it.value());
    if (!sim::setAlert(SimAlert{dpe, time, index, values, acknowledgedColor})) {
        error = QStringLiteral("the alert of %1 cannot be stored").arg(dpe);
        return false;
    }
    return true;
}

bool AlertPlayer::went(const QString& dpe, const QDateTime& cameTime, int cameIndex, const QVariantMap& attributes,
                       const QDateTime& time, QString& error, const QString& acknowledgedColor)
{
    QList<SimAlert> alerts;
    if (!alertsOf(dpe, alerts, error))
        return false;
    const SimAlert* cameHalf = find(alerts, cameTime, cameIndex);
    // The key of a went half is turned down as well, with the same error as a missing alert,
    // because its direction is not true.
    if (!cameHalf || !cameHalf->attributes.value(direction).toBool()) {
        error = QStringLiteral("no alert of %1 came at %2").arg(dpe, cameTime.toString(Qt::ISODateWithMs));
        return false;
    }
    // A valid partner time is the sign that the alert has gone, so an alert cannot go twice.
    if (cameHalf->attributes.value(partner).toDateTime().isValid()) {
        error = QStringLiteral("the alert of %1 that came at %2 has gone already")
                    .arg(dpe, cameTime.toString(Qt::ISODateWithMs));
        return false;
    }
    // The went half gets an index of its own, counted at the time of going. If an alert with index
    // 0 goes at the very time it came and no other alert has that time, its went half gets index
    // 1.
    const int index = freeIndex(alerts, time);
    QVariantMap values = cameHalf->attributes;
    // The came half's acknowledgement time is not handed on, while its other attributes are. An
    // "_ack_time" among the given attributes still gets in, because they are inserted afterwards.
    values.remove(QStringLiteral("_ack_time"));
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        values.insert(it.key(), it.value());
    const QString wentColor = acknowledgedColor.isEmpty() ? cameHalf->acknowledgedColor : acknowledgedColor;
    if (!sim::alertWent(dpe, cameTime, cameIndex, time, index, values, wentColor)) {
        error = QStringLiteral("the alert of %1 cannot be stored").arg(dpe);
        return false;
    }
    return true;
}

bool AlertPlayer::acknowledge(const QString& dpe, const QDateTime& time, int index, QString& error)
{
    QList<SimAlert> alerts;
    if (!alertsOf(dpe, alerts, error))
        return false;
    const SimAlert* half = find(alerts, time, index);
    if (!half) {
        error = QStringLiteral("no alert of %1 at %2 with index %3").arg(dpe, time.toString(Qt::ISODateWithMs)).arg(index);
        return false;
    }
    // A half that does not wait for acknowledgement counts as done, without a call to the
    // simulator. acknowledgePair relies on this when just one of its two halves still waits.
    if (half->attributes.value(ackable).toBool() && !sim::acknowledgeAlert(dpe, time, index)) {
        error = QStringLiteral("the alert of %1 cannot be acknowledged").arg(dpe);
        return false;
    }
    return true;
}

bool AlertPlayer::acknowledgePair(const QString& dpe, const QDateTime& time, int index, QString& error)
{
    QList<SimAlert> alerts;
    // The copy is taken before acknowledging, so the partner's time and index are read below as
    // they stood before that step. acknowledge fails when the half is missing, which is why the
    // result of find is used without a null check.
    if (!alertsOf(dpe, alerts, error) || !acknowledge(dpe, time, index, error))
        return false;
    const SimAlert* half = find(alerts, time, index);
    const QDateTime partnerTime = half->attributes.value(partner).toDateTime();
    // An alert that has not gone has no partner and is finished here. If the partner fails, the
    // first half stays acknowledged although the result is false.
    return !partnerTime.isValid() || acknowledge(dpe, partnerTime, half->attributes.value(partnerIndex).toInt(), error);
}

bool AlertPlayer::newestPending(const QString& dpe, QDateTime& cameTime, int& cameIndex, QString& error)
{
    const bool found = newest(
        dpe,
        [](const SimAlert& alert) {
            // Pending means a came half without a valid partner time, the same test that went
            // makes before it lets an alert go.
            return alert.attributes.value(direction).toBool() && !alert.attributes.value(partner).toDateTime().isValid();
        },
        cameTime, cameIndex, error);
    // newest leaves a text behind when the element is unknown, and that more exact error is kept.
    if (!found && error.isEmpty())
        error = QStringLiteral("no alert of %1 is pending").arg(dpe);
    return found;
}

bool AlertPlayer::newestUnacknowledged(const QString& dpe, QDateTime& time, int& index, QString& error)
{
    const bool found = newest(
        dpe, [](const SimAlert& alert) { return alert.attributes.value(ackable).toBool(); }, time, index, error);
    if (!found && error.isEmpty())
        error = QStringLiteral("no alert of %1 waits for acknowledgement").arg(dpe);
    return found;
}

bool AlertPlayer::newest(const QString& dpe, const std::function<bool(const SimAlert&)>& matches, QDateTime& time,
                         int& index, QString& error)
{
    QList<SimAlert> alerts;
    // The wrappers tell "nothing matches" from "unknown element" by whether error is empty, so a
    // text left from an earlier call must not survive.
    error.clear();
    if (!alertsOf(dpe, alerts, error))
        return false;
    // The time doubles as the mark that something was found. Matches at 9:59 with index 4 and at
    // 10:00 with indexes 0 and 1 end as 10:00 with index 1, in whatever order they are stored.
    // Without a match, index keeps the caller's value.
    time = QDateTime();
    for (const SimAlert& alert : alerts) {
        if (matches(alert) && isNewer(alert, time, index)) {
            time = alert.time;
            index = alert.index;
        }
    }
    return time.isValid();
}
