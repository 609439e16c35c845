/*
 * Extends the plant of TestPlant with data points that hold filters and filter sets as JSON, and
 * drives live alarms through an alarm model. build() has to run before the setters are used on the
 * data points it adds. LiveAlarms connects to the system on construction and then raises or clears
 * alarms, waiting each time until the model's row count shows the change, so a caller can test the
 * model as soon as a call returns true.
 */
#include "FilterSetPlant.h"

#include "TestPlant.h"

#include "AlarmModelConfiguration.h"
#include "AlarmsModel.h"
#include "Sim.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace FilterSetPlant
{
// The chain stops at the first step that fails, and its order is needed: types before the data
// points made from them, data points before their values. setA and setB are left without content.
// The limit of -1 lets priority 0 and above through, which fits the name All.
bool build()
{
    return TestPlant::build() &&
           sim::addType(QStringLiteral("FilterConfig"),
                        {{QStringLiteral("FilterName"), TEXT_VAR}, {QStringLiteral("FilterJSON"), TEXT_VAR}}) &&
           sim::addType(QStringLiteral("FilterSet"), {{QStringLiteral("SetName"), TEXT_VAR},
                                                      {QStringLiteral("ConfigDp"), TEXT_VAR},
                                                      {QStringLiteral("SetJSON"), TEXT_VAR}}) &&
           sim::addDp(QStringLiteral("fHigh"), QStringLiteral("FilterConfig")) &&
           sim::addDp(QStringLiteral("fAll"), QStringLiteral("FilterConfig")) &&
           sim::addDp(QStringLiteral("setA"), QStringLiteral("FilterSet")) &&
           sim::addDp(QStringLiteral("setB"), QStringLiteral("FilterSet")) &&
           setFilter(QStringLiteral("fHigh"), QStringLiteral("High"), priorityAbove(5)) &&
           setFilter(QStringLiteral("fAll"), QStringLiteral("All"), priorityAbove(-1));
}

bool setFilter(const QString& dp, const QString& name, const QString& json)
{
    // The text first: a consumer never sees the new name with the old filter.
    return sim::setValue(dp + QStringLiteral(".FilterJSON"), json) &&
           sim::setValue(dp + QStringLiteral(".FilterName"), name) && sim::waitForIdle();
}

// SetJSON is written last, so whoever reacts to it finds the new name and ConfigDp in place.
bool setSet(const QString& dp, const QString& setName, const QString& configDp, const QString& json)
{
    return sim::setValue(dp + QStringLiteral(".SetName"), setName) &&
           sim::setValue(dp + QStringLiteral(".ConfigDp"), configDp) &&
           sim::setValue(dp + QStringLiteral(".SetJSON"), json) && sim::waitForIdle();
}

QString priorityAbove(int limit)
{
    return QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">%1"}}]}]})")
        .arg(limit);
}

QString grid(const QList<Cell>& cells, const QJsonObject& extra)
{
    QJsonArray filters;
    for (const Cell& cell : cells)
        filters.append(QJsonObject{{"filterDp", cell.filterDp}, {"row", cell.row}, {"column", cell.column}});
    QJsonObject layout{{"itemTextFormat", "%{name}: %{total}"}, {"filters", filters}};
    // insert() replaces an existing key, so an itemTextFormat or filters entry in extra wins over
    // the one set above.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        layout.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"Version", 1}, {"grid", layout}}).toJson());
}

QVariantMap cameAlert(int priority, const QString& color)
{
    QVariantMap attributes{{"_direction", true}, {"_ackable", true}, {"_ack_type", 2}, {"_prior", priority}};
    if (!color.isEmpty())
        attributes.insert(QStringLiteral("_alert_color"), color);
    return attributes;
}

QDateTime at(int second)
{
    return QDateTime::fromSecsSinceEpoch(second);
}
}

LiveAlarms::LiveAlarms(const MsgLoggingProducer* producer) : SystemConnectionsControl(producer)
{
    AlarmModelConfiguration configuration(producer);
    m_model = AlarmsModel::getInstance(configuration, QueryFilterParams(), Constants::Online);
    m_model->addConsumer(this);
    setAutoConnection(QStringLiteral("Sys"), Connect);
    m_model->connectToSystem(this, QStringLiteral("Sys"));
    sim::waitForIdle();
}

LiveAlarms::~LiveAlarms()
{
    m_model->removeConsumer(this);
}

bool LiveAlarms::raise(const QString& dpe, int second, int priority, const QString& color)
{
    // Read before the alert is set, since the wait looks for a rise over this number. If no row is
    // added, the result is false after 30 seconds.
    const int rows = m_model->rowCount();
    if (!sim::setAlert({dpe, FilterSetPlant::at(second), 0, FilterSetPlant::cameAlert(priority, color)}))
        return false;
    return QTest::qWaitFor([&] { return m_model->rowCount() > rows; }, 30000);
}

bool LiveAlarms::clear(const QString& dpe, int second, int wentSecond)
{
    // With 3 rows at the start, the went alert adds one and makes 4; acknowledging both the came
    // and the went alert must then leave 2. The value of second has to be the one given to
    // raise(), as it identifies the alert.
    const int rows = m_model->rowCount();
    return sim::alertWent(dpe, FilterSetPlant::at(second), 0, FilterSetPlant::at(wentSecond), 0,
                          QVariantMap{{"_ackable", true}, {"_ack_type", 2}}) &&
           QTest::qWaitFor([&] { return m_model->rowCount() > rows; }, 30000) &&
           sim::acknowledgeAlert(dpe, FilterSetPlant::at(second), 0) &&
           sim::acknowledgeAlert(dpe, FilterSetPlant::at(wentSecond), 0) &&
           QTest::qWaitFor([&] { return m_model->rowCount() == rows - 1; }, 30000);
}
