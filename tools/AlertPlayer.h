#ifndef ALERTPLAYER_H
#define ALERTPLAYER_H

#include "SimAlert.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

// Alerts that come, go and are acknowledged in the simulated platform, as the host's
// project and command script play them. Elements are named as the platform names
// them ("System2:pump.alarm", or "pump.alarm" in the own system).
class AlertPlayer
{
public:
    // The attributes of a came alert that the given ones do not set: it needs
    // acknowledging, and an acknowledged alert stays until it has gone.
    static QVariantMap cameDefaults();

    // An alert of the element comes at the time; index is its alert index, the first
    // one free at that time. Once acknowledged it shows acknowledgedColor as its
    // "_alert_color", when one is given.
    static bool came(const QString& dpe, const QVariantMap& attributes, const QDateTime& time, int& index,
                     QString& error, const QString& acknowledgedColor = QString());
    // The alert that came at cameTime with cameIndex goes at the time. The went half
    // takes the came half's attributes (its acknowledgement included) and acknowledged
    // colour, then the given ones.
    static bool went(const QString& dpe, const QDateTime& cameTime, int cameIndex, const QVariantMap& attributes,
                     const QDateTime& time, QString& error, const QString& acknowledgedColor = QString());
    // Acknowledges the half of an alert at the time with the index when it waits for
    // it; false when there is no such half.
    static bool acknowledge(const QString& dpe, const QDateTime& time, int index, QString& error);
    // Acknowledges that half and its partner, as far as they wait for it.
    static bool acknowledgePair(const QString& dpe, const QDateTime& time, int index, QString& error);

    // The newest came alert of the element that has not gone; false when there is none.
    static bool newestPending(const QString& dpe, QDateTime& cameTime, int& cameIndex, QString& error);
    // The newest half of an alert of the element that waits for acknowledgement;
    // false when there is none.
    static bool newestUnacknowledged(const QString& dpe, QDateTime& time, int& index, QString& error);

private:
    // The stored halves of the element's alerts; false when the element is unknown.
    static bool alertsOf(const QString& dpe, QList<SimAlert>& alerts, QString& error);
    static const SimAlert* find(const QList<SimAlert>& alerts, const QDateTime& time, int index);
    // The newest stored half of the element's alerts that matches; false when none
    // does, with an error text only when the element is unknown.
    static bool newest(const QString& dpe, const std::function<bool(const SimAlert&)>& matches, QDateTime& time,
                       int& index, QString& error);
};

#endif // ALERTPLAYER_H
