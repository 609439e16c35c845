/*
 * Puts the given properties into the base class's m_alarmProps and reports one column for each of
 * them, with no rows and no data.
 */
#include "TestAlarmsModel.h"

TestAlarmsModel::TestAlarmsModel(const QVector<AlarmProp>& props)
    : AlarmsModel(AlarmModelConfiguration(nullptr), nullptr)
{
    m_alarmProps = props;
}

int TestAlarmsModel::rowCount(const QModelIndex&) const
{
    return 0;
}

int TestAlarmsModel::columnCount(const QModelIndex&) const
{
    return m_alarmProps.size();
}

QVariant TestAlarmsModel::data(const QModelIndex&, int) const
{
    return QVariant();
}
