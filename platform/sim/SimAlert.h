#ifndef SIMALERT_H
#define SIMALERT_H

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// One alert of the simulated alert store: one half (came or went) of an alert of a
// data point element's alert handling, known by its element, its alert time and its
// alert index. Attributes are keyed by their name without config ("_direction",
// "_ack_state", "_partner", "_partn_idx", "_text", ...). An attribute that is not set
// answers the default value of its type, or no value for the any-type attributes
// ("_value", "_add_value_1" to "_add_value_4").
struct SimAlert
{
    // The element as the platform writes it: "Sys:dp.el", or "dp.el" in the own system.
    QString dpe;
    QDateTime time;
    int index = 0;
    QVariantMap attributes;
};

#endif // SIMALERT_H
