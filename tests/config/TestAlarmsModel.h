#ifndef TESTALARMSMODEL_H
#define TESTALARMSMODEL_H

#include "AlarmProp.h"
#include "AlarmsModel.h"

#include <QVector>

// An alarm model with a given property list and no rows, for the checks of
// configurations against the properties a model offers.
class TestAlarmsModel : public AlarmsModel
{
public:
    explicit TestAlarmsModel(const QVector<AlarmProp>& props);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

#endif // TESTALARMSMODEL_H
