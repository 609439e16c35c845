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
//
// The platform's alert class gives each acknowledgement state of an alert its own
// colour: an acknowledged half shows acknowledgedColor as its "_alert_color" whenever it
// is stored with an "_ack_state" above 0. Left empty (stored again without one: the
// stored colour stays), "_alert_color" is only what the attributes set.
struct SimAlert
{
    // The element as the platform writes it: "Sys:dp.el", or "dp.el" in the own system.
    QString dpe;
    QDateTime time;
    int index = 0;
    QVariantMap attributes;
    QString acknowledgedColor = QString();
};

#endif // SIMALERT_H
