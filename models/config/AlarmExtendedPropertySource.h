#ifndef ALARMEXTENDEDPROPERTYSOURCE_H
#define ALARMEXTENDEDPROPERTYSOURCE_H

#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "PropertiesSet.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

class SpecificOptions;

// The part of an extension plug-in that adds properties to alarms: it declares
// the properties, tells which of them it knows at once and delivers the others
// later through extendedPropertiesReady().
class AlarmExtendedPropertySource : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // A QObject without parent that logs through the given producer.
    explicit AlarmExtendedPropertySource(const MsgLoggingProducer* parent);
    ~AlarmExtendedPropertySource() override;

    // The descriptors of the properties the plug-in adds; a built-in identifier
    // overrides the built-in descriptor.
    virtual QVector<AlarmProp> getAllAlarmProperties() = 0;
    // Starts the reads needed for the alarms; puts those that are complete at
    // once into readyAlarms. True when properties of other alarms follow later.
    virtual bool queryExtendedProperties(Constants::SourceMode mode,
                                         const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                         QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) = 0;
    // The plug-in's properties of one alarm that are available now.
    virtual PropertiesSet getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm) = 0;

signals:
    // The properties in alarmValues now belong to each alarm of alarmIds.
    void extendedPropertiesReady(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues);
};

#endif // ALARMEXTENDEDPROPERTYSOURCE_H
