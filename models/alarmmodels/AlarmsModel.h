#ifndef ALARMSMODEL_H
#define ALARMSMODEL_H

#include "AlarmInstance.h"
#include "AlarmProp.h"

#include <QAbstractTableModel>
#include <QSharedPointer>
#include <QVector>

// The shared alarm item model: one row per shown alarm, one column per property.
class AlarmsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The alarm held under that identity, with or without a row; null when none.
    QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& ident) const;
    // A copy of the alarm property descriptors, one per column, in column order.
    QVector<AlarmProp> getAlarmProperties() const;

protected:
    explicit AlarmsModel(QObject* parent);

    // The columns: one alarm property descriptor per column, in column order.
    QVector<AlarmProp> m_alarmProps;
    // Every alarm the model holds, with or without a row, by identity.
    AlarmMap m_alarms;
};

#endif // ALARMSMODEL_H
