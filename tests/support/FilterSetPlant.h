#ifndef FILTERSETPLANT_H
#define FILTERSETPLANT_H

#include "SystemConnectionsControl.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class AlarmsModel;

// The simulated plant of the filter statistics tests, built on a reset platform with
// TestPlant's systems and data points, and:
// - type "FilterConfig" (FilterName, FilterJSON) with the filter data points "fHigh"
//   (filter "High": priority above 5) and "fAll" (filter "All": any priority);
// - type "FilterSet" (SetName, ConfigDp, SetJSON) with the empty set data points
//   "setA" and "setB".
namespace FilterSetPlant
{
bool build();

// Writes the elements (the filter text before its name) and waits until the platform
// has delivered the changes.
bool setFilter(const QString& dp, const QString& name, const QString& json);
bool setSet(const QString& dp, const QString& setName, const QString& configDp, const QString& json);

// The JSON of a filter on priorities above the limit.
QString priorityAbove(int limit);

// One cell of a grid layout.
struct Cell
{
    QString filterDp;
    int row;
    int column;
};
// A grid layout of the cells with the text template "%{name}: %{total}"; the grid
// keys of extra are added or replace the defaults.
QString grid(const QList<Cell>& cells, const QJsonObject& extra = QJsonObject());

// A came alert of pump.a or pump.b waiting for acknowledgement.
QVariantMap cameAlert(int priority, const QString& color);
QDateTime at(int second);
}

// The shared live alarm model with system "Sys" connected, held by a consumer of its
// own for the life of the object, as an alarm screen's view holds it.
class LiveAlarms : public SystemConnectionsControl
{
public:
    explicit LiveAlarms(const MsgLoggingProducer* producer);
    ~LiveAlarms() override;

    QString instanceTypeName() const override { return QStringLiteral("LiveAlarms"); }

    // A came alert; true once the model holds it.
    bool raise(const QString& dpe, int second, int priority, const QString& color = QString());
    // The alert goes and both halves are acknowledged: the pair leaves the model.
    bool clear(const QString& dpe, int second, int wentSecond);

    QSharedPointer<AlarmsModel> m_model;
};

#endif // FILTERSETPLANT_H
