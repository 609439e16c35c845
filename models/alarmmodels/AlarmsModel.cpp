#include "AlarmsModel.h"

AlarmsModel::AlarmsModel(QObject* parent) : QAbstractTableModel(parent)
{
}

QSharedPointer<AlarmInstance> AlarmsModel::getAlarmByIdent(const AlarmIdent& ident) const
{
    return m_alarms.value(ident);
}

QVector<AlarmProp> AlarmsModel::getAlarmProperties() const
{
    return m_alarmProps;
}
