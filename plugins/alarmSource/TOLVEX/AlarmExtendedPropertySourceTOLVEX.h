#ifndef ALARMEXTENDEDPROPERTYSOURCETOLVEX_H
#define ALARMEXTENDEDPROPERTYSOURCETOLVEX_H

#include "AlarmExtendedPropertySource.h"

#include <QDateTime>
#include <QMap>
#include <QString>

// Adds six properties to every alarm of every source mode: the alias of its data
// point, the description of its element, its value formatted with the element's
// format and unit, the came time of its alert pair, the device type of its data
// point type and the scope of its priority. Everything is computed at once from
// the alarm, the platform's identification data and the device-type table, so
// nothing is ever delivered later.
class AlarmExtendedPropertySourceTOLVEX : public AlarmExtendedPropertySource
{
    Q_OBJECT

public:
    AlarmExtendedPropertySourceTOLVEX(const MsgLoggingProducer* parent, const QMap<QString, QString>& deviceTypes);
    ~AlarmExtendedPropertySourceTOLVEX() override;

    QVector<AlarmProp> getAllAlarmProperties() override;
    // Nothing is read later: false, and neither map is touched.
    bool queryExtendedProperties(Constants::SourceMode mode,
                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) override;
    // options: the plug-in entry's options ("descriptionWhenEmpty").
    PropertiesSet getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm) override;

private:
    // The comment of the alarm's element, else of its data point; empty when neither has one.
    QString getDescription(const AlarmIdent& ident) const;
    // What option "descriptionWhenEmpty" puts in place of an empty description.
    QString replaceEmptyDescription(const AlarmIdent& ident, const SpecificOptions& options,
                                    const QString& alias) const;
    // The alarm's value written with the element's format, then a blank and the unit.
    QString getFormattedValue(const AlarmInstance& alarm) const;
    // The alert time of the came half of the pair; invalid for a went alarm without partner.
    QDateTime getCameTime(const AlarmInstance& alarm) const;
    // "Local", "Global" or "Local-Global" by priority ranges; empty outside them.
    QString getScope(int priority) const;

    // Data point type name to device type.
    QMap<QString, QString> m_deviceTypes;
};

#endif // ALARMEXTENDEDPROPERTYSOURCETOLVEX_H
