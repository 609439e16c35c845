#ifndef ALARMSMODEL_H
#define ALARMSMODEL_H

#include "AlarmInstance.h"

#include <QAbstractTableModel>
#include <QSharedPointer>

// The shared alarm item model: one row per shown alarm, one column per property.
class AlarmsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The alarm held under that identity, with or without a row; null when none.
    QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& ident) const;

protected:
    explicit AlarmsModel(QObject* parent);

    // Every alarm the model holds, with or without a row, by identity.
    AlarmMap m_alarms;
};

#endif // ALARMSMODEL_H
