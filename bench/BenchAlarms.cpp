/*
 * Builds a simulated plant, generates alerts for its elements and captures the alarms that a live
 * source decodes from them. buildPlant has to run before capture, because the generated alerts
 * name the elements it creates. capture writes each set of alerts into the simulated store, runs
 * the event loop until the model holds the result, and keeps detached copies in Data. The two
 * copies functions then duplicate those alarms, so that a scenario can hand them to a model
 * without touching the captured ones.
 */
#include "BenchAlarms.h"

#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>
#include <memory>

namespace BenchAlarms
{
namespace
{
// elementName and buildPlant share this number, so a generated name falls on an existing pump.
const int PumpsPerSystem = 250;
const int BatchSize = 1000;
const QStringList Elements{QStringLiteral("pressure"), QStringLiteral("temperature"), QStringLiteral("level"),
                           QStringLiteral("state")};

struct Generated
{
    SimAlert alert;
    bool waiting = true;
};

// Splits the number so that the system changes fastest, then the pump, then the element. For 752
// the system is 752 % 3 = 2, the pump 250 % 250 = 0 and the element 752 / 750 = 1, which gives
// "Sys3:pump000.temperature". Names repeat after 3 * 250 * 4 = 3000 numbers. Names of the first
// system carry no system prefix.
QString elementName(int number)
{
    const int system = number % 3;
    const int pump = (number / 3) % PumpsPerSystem;
    const QString element = Elements.at((number / (3 * PumpsPerSystem)) % Elements.size());
    const QString local = QStringLiteral("pump%1.%2").arg(pump, 3, 10, QLatin1Char('0')).arg(element);
    return system == 0 ? local : systemNames().at(system) + QLatin1Char(':') + local;
}

// An alert text of 20 to 60 characters; about one in ten speaks of maintenance.
QString alertText(QRandomGenerator& random)
{
    static const QStringList what{"Pressure", "Temperature", "Level", "Flow", "Vibration", "Motor current",
                                  "Valve position", "Oil pressure", "Bearing temperature", "Speed"};
    static const QStringList state{"high", "very high", "low", "very low", "out of range", "deviation",
                                   "sensor fault", "limit exceeded"};
    static const QStringList where{"inlet", "outlet", "station north", "station south", "tank farm",
                                   "booster line", "main header", "reservoir"};
    QString text = what.at(random.bounded(what.size())) + QLatin1Char(' ') + state.at(random.bounded(state.size())) +
                   QStringLiteral(" at ") + where.at(random.bounded(where.size()));
    // The unit is drawn only when the maintenance note was not, so a text never has both. The
    // upper bound is exclusive: units run from 1 to 39.
    if (random.bounded(10) == 0)
        text += QStringLiteral(" (maintenance)");
    else if (random.bounded(2) == 0)
        text += QStringLiteral(" unit %1").arg(random.bounded(1, 40));
    // The shortest combination, "Flow low at inlet", has 17 characters and grows to 37 here.
    if (text.size() < 20)
        text += QStringLiteral(" - check local panel");
    return text.left(60);
}

// The attributes of an alert that has come. A waiting one gets _ack_state 0 and is ackable; any
// other gets state 2 and is not. All draws come from the caller's generator, so adding or removing
// one here changes every alert generated afterwards.
QVariantMap cameAttributes(QRandomGenerator& random, bool waiting)
{
    static const QStringList backColors{"STD_alarm_high", "STD_alarm_low", "STD_warning_high", "STD_warning_low",
                                        "STD_alert_danger"};
    static const QStringList abbreviations{"HH", "H", "L", "LL", "F"};
    // Mostly the middle priorities; the include rule drops priorities of 30 and less.
    static const QList<int> priorities{10, 20, 30, 40, 50, 50, 60, 60, 60, 70, 70, 80, 90};
    // Repeated entries weight the draw: 10 of the 13 entries lie above 30.
    const int priority = priorities.at(random.bounded(priorities.size()));
    const bool acknowledged = !waiting;
    QVariantMap attributes{{"_direction", true},
                           {"_ack_type", 2},
                           {"_ack_state", acknowledged ? 2 : 0},
                           {"_ackable", !acknowledged},
                           {"_ack_oblig", true},
                           {"_oldest_ack", false},
                           {"_prior", priority},
                           {"_text", alertText(random)},
                           {"_abbr", abbreviations.at(random.bounded(abbreviations.size()))},
                           {"_alert_color", backColors.at(random.bounded(backColors.size()))},
                           {"_alert_fore_color", random.bounded(2) ? "STD_text" : "white"},
                           {"_dest", 1},
                           {"_value", random.bounded(1000.0)},
                           {"_visible", true}};
    if (random.bounded(10) < 3)
        attributes.insert("_comment", QStringLiteral("Checked by shift %1<>Sensor replaced, watch trend")
                                          .arg(QChar('A' + random.bounded(4))));
    return attributes;
}

// How long the live source may deliver nothing before the capture gives up. On a
// busy machine decoding the present alarms takes long, but it keeps making progress.
const qint64 StallLimitMs = 180000;

// Runs the event loop until the condition holds. False when the progress text (what
// the live source has delivered so far) stayed the same for the stall limit.
bool waitFor(const std::function<bool()>& condition, const std::function<QString()>& progress)
{
    // The limit runs from the last change of the progress text, not from the start, so a slow
    // delivery may take longer in total as long as it moves.
    QElapsedTimer stalled;
    stalled.start();
    QString last = progress();
    // The condition is tested before the first wait, so a result that is already there returns at
    // once.
    while (!condition()) {
        const QString now = progress();
        if (now != last) {
            last = now;
            stalled.restart();
        } else if (stalled.elapsed() > StallLimitMs) {
            return false;
        }
        // Each round gives the simulation a short wait and then lets Qt handle its pending events
        // before the condition is tested again.
        sim::waitForIdle(100);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Copies the alarm and clears the model and row in the copy only; the alarm held by the live model
// stays as it is.
QSharedPointer<AlarmInstance> detached(const QSharedPointer<AlarmInstance>& alarm)
{
    QSharedPointer<AlarmInstance> copy(new AlarmInstance(*alarm));
    copy->setModel(nullptr);
    copy->setRow(-1);
    return copy;
}

// Returns false so that a caller can report and leave in one statement.
bool fail(const char* text)
{
    std::fprintf(stderr, "bench_alarm_chain: %s\n", text);
    return false;
}
}

QStringList systemNames()
{
    return {QStringLiteral("Sys"), QStringLiteral("Sys2"), QStringLiteral("Sys3")};
}

// The steps build on each other: systems first, then the element type, then the pumps that use
// both. Any refusal ends the build with false and leaves what was created so far; the next call
// starts with a reset.
bool buildPlant()
{
    sim::reset();
    const QStringList systems = systemNames();
    for (int number = 1; number <= systems.size(); ++number) {
        if (!sim::addSystem(number, systems.at(number - 1), number == 1))
            return false;
    }
    // These numbers and the divisor 3 in elementName follow the length of systemNames, so a
    // further system means changing all three.
    if (!sim::setConnectedSystems({1, 2, 3}))
        return false;
    QList<QPair<QString, VariableType>> elements;
    for (const QString& element : Elements)
        elements.append({element, element == QLatin1String("state") ? INTEGER_VAR : FLOAT_VAR});
    if (!sim::addType(QStringLiteral("Pump"), elements))
        return false;
    for (int number = 1; number <= systems.size(); ++number) {
        for (int pump = 0; pump < PumpsPerSystem; ++pump) {
            // The name must be padded as in elementName: pump 7 is "pump007" in both.
            if (!sim::addDp(QStringLiteral("pump%1").arg(pump, 3, 10, QLatin1Char('0')), QStringLiteral("Pump"),
                            number))
                return false;
        }
    }
    return true;
}

// The batches reach up to present alert 5 * 999 + 2 = 4997, so largestSize has to be larger than
// that. On failure data may already hold part of the alarms.
bool capture(const MsgLoggingProducer* log, const ProxyModelConfiguration& configuration, int largestSize,
             Data& data)
{
    // The fixed seed repeats the same draws in every run; the alert times still move with the
    // current time.
    QRandomGenerator random(20240617);
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 monthBefore = now.addDays(-30).toMSecsSinceEpoch();
    // Leaving out the last hour keeps the present alerts older than the fresh and went ones, which
    // lie less than a minute back.
    const qint64 month = now.toMSecsSinceEpoch() - monthBefore - 3600 * 1000;

    // The present alerts, at random moments of the last month. The batches work on
    // the first 5,000 of them, which are waiting for acknowledgement, and so on alarms
    // spread over the whole table whatever the size.
    QList<SimAlert> present;
    present.reserve(largestSize);
    for (int number = 0; number < largestSize; ++number) {
        // The first 5,000 are waiting without a draw; of the rest about 85 in 100 are.
        const bool waiting = number < 5 * BatchSize || random.bounded(100) >= 15;
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(monthBefore + qint64(random.bounded(double(month))));
        present.append(SimAlert{elementName(number), time, number % 7, cameAttributes(random, waiting)});
    }
    if (!sim::setAlerts(present))
        return fail("the alert store refused the present alerts");

    auto loader = std::make_unique<AlarmsProxyModel>(configuration, nullptr);
    const QSharedPointer<AlarmsModel> model = loader->getAlarmsModel();
    // Progress: the alarms held, the batches processed and the source's counts.
    int batches = 0;
    QString counts;
    // Declared after the variables that the two handlers capture by reference, so it is destroyed
    // first and ends the connections while those variables still exist.
    const QObject listener;
    QObject::connect(model.data(), &AlarmsModel::updateBatchCompleted, &listener, [&batches]() { ++batches; });
    QObject::connect(model.data(), &AlarmsModel::sourceCountsChanged, &listener, [&counts](uint arrived, uint processed) {
        counts = QStringLiteral("%1/%2").arg(arrived).arg(processed);
    });
    // A change in any of the three parts counts as progress, so updates that leave the row count
    // alone still restart the stall timer.
    const auto progress = [&]() {
        return QStringLiteral("%1 %2 %3").arg(model->rowCount()).arg(batches).arg(counts);
    };
    // The systems are connected only after the handlers, so progress is counted from the first
    // delivery.
    for (const QString& system : systemNames())
        loader->connectToSystem(system);
    if (!waitFor([&]() { return model->getAlarmMap().size() == largestSize; }, progress))
        return fail("the live source did not deliver the present alarms");

    // Position n holds the identity of present alert n; the batches below rely on that.
    QVector<AlarmIdent> idents;
    idents.reserve(largestSize);
    {
        const AlarmMap held = model->getAlarmMap();
        // The generated order: the identity of every generated alert.
        for (const SimAlert& alert : qAsConst(present)) {
            const AlarmIdent ident(sim::id(alert.dpe + QStringLiteral(":_alert_hdl..")), alert.time, alert.index);
            const QSharedPointer<AlarmInstance> alarm = held.value(ident);
            if (!alarm)
                return fail("a present alarm was not found under its identity");
            idents.append(ident);
            data.present.append(detached(alarm));
        }
    }

    // Fresh alerts coming now.
    QList<SimAlert> fresh;
    // The step of 7 shares no factor with the 3000 different names, so the 1,000 fresh alerts fall
    // on 1,000 different elements.
    for (int number = 0; number < BatchSize; ++number)
        fresh.append(SimAlert{elementName(number * 7 + 1), now.addMSecs(-number * 50), 0,
                              cameAttributes(random, true)});
    // Acknowledgements, changed values and went halves of present waiting alarms.
    QList<SimAlert> acknowledgements;
    QList<SimAlert> values;
    QList<SimAlert> went;
    QVector<AlarmIdent> wentIdents;
    // Each group of five gives one alert to each batch, so the batches never share one: number 3
    // acknowledges alert 15, changes 16 and lets 17 go.
    for (int number = 0; number < BatchSize; ++number) {
        const SimAlert& toAck = present.at(5 * number);
        acknowledgements.append(SimAlert{toAck.dpe, toAck.time, toAck.index,
                                         QVariantMap{{"_ack_state", 2},
                                                     {"_ackable", false},
                                                     {"_ack_time", now}}});
        const SimAlert& toChange = present.at(5 * number + 1);
        values.append(SimAlert{toChange.dpe, toChange.time, toChange.index,
                               QVariantMap{{"_value", 1000.0 + number}}});
        const SimAlert& toGo = present.at(5 * number + 2);
        // The extra 7 ms keep these times apart from the fresh ones, which lie whole multiples of
        // 50 ms before now.
        const QDateTime wentTime = now.addMSecs(-number * 30 - 7);
        // The went half starts from the attributes of its came half, then turns the direction and
        // names the came half by time and index.
        QVariantMap wentAttributes = toGo.attributes;
        wentAttributes.insert("_direction", false);
        wentAttributes.insert("_ackable", false);
        wentAttributes.insert("_partner", toGo.time);
        wentAttributes.insert("_partn_idx", toGo.index);
        // Two entries per alarm: the came half, which now names its partner, at an even position
        // and the went half at the odd one after it. The clean-up at the end relies on this order.
        went.append(SimAlert{toGo.dpe, toGo.time, toGo.index,
                             QVariantMap{{"_partner", wentTime}, {"_partn_idx", 0}}});
        went.append(SimAlert{toGo.dpe, wentTime, 0, wentAttributes});
        wentIdents.append(AlarmIdent::create(idents.at(5 * number + 2), wentTime, 0));
    }

    // A changed alert reaches the model as a new alarm object under the same identity.
    auto captureChanged = [&](const QList<SimAlert>& alerts, const AlarmIdent& last,
                              const QVector<AlarmIdent>& wanted, AlarmMap& into) {
        // The old object is fetched before the write; fetched afterwards, it could already be the
        // new one and the wait would run into the stall limit. Only the last identity is waited
        // for, so it must be one that the batch changes or adds. A wanted alarm that is then
        // missing makes the capture fail.
        const QSharedPointer<AlarmInstance> before = model->getAlarmByIdent(last);
        if (!sim::setAlerts(alerts) || !waitFor([&]() { return model->getAlarmByIdent(last) != before; }, progress))
            return false;
        for (const AlarmIdent& ident : wanted) {
            const QSharedPointer<AlarmInstance> alarm = model->getAlarmByIdent(ident);
            if (!alarm)
                return false;
            into.insert(ident, detached(alarm));
        }
        return true;
    };

    {
        // The map from before the write tells the new alarms apart: an identity that is not in it
        // belongs to the fresh batch.
        const AlarmMap known = model->getAlarmMap();
        if (!sim::setAlerts(fresh) ||
            !waitFor([&]() { return model->getAlarmMap().size() == known.size() + BatchSize; }, progress))
            return fail("the live source did not deliver the new alarms");
        const AlarmMap after = model->getAlarmMap();
        for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
            if (!known.contains(it.key()))
                data.fresh.insert(it.key(), detached(it.value()));
        }
    }
    // The same offsets as in the loop that built the batches, so each list names the alerts its
    // batch touches.
    QVector<AlarmIdent> ackIdents;
    QVector<AlarmIdent> valueIdents;
    QVector<AlarmIdent> cameIdents;
    for (int number = 0; number < BatchSize; ++number) {
        ackIdents.append(idents.at(5 * number));
        valueIdents.append(idents.at(5 * number + 1));
        cameIdents.append(idents.at(5 * number + 2));
    }
    if (!captureChanged(acknowledgements, ackIdents.last(), ackIdents, data.acknowledged))
        return fail("the live source did not deliver the acknowledgements");
    if (!captureChanged(values, valueIdents.last(), valueIdents, data.changedValues))
        return fail("the live source did not deliver the changed values");
    // The came halves are wanted too because they changed with the batch, so data.went receives
    // 2,000 alarms.
    if (!captureChanged(went, wentIdents.last(), cameIdents + wentIdents, data.went))
        return fail("the live source did not deliver the went alarms");

    loader.reset();
    QCoreApplication::processEvents();
    sim::waitForIdle();
    // The store is emptied: the views of the scenarios get their alarms from the
    // prepared batches only.
    for (const SimAlert& alert : qAsConst(present))
        sim::removeAlert(alert.dpe, alert.time, alert.index);
    for (const SimAlert& alert : qAsConst(fresh))
        sim::removeAlert(alert.dpe, alert.time, alert.index);
    // Only the odd positions: the came halves at the even ones went with the present alerts.
    // Acknowledgements and changed values reused present identities and need no removal.
    for (int number = 1; number < went.size(); number += 2)
        sim::removeAlert(went.at(number).dpe, went.at(number).time, went.at(number).index);
    return sim::alerts().isEmpty() ? true : fail("the alert store could not be emptied");
}

AlarmMap copies(const AlarmMap& alarms)
{
    AlarmMap result;
    for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it)
        result.insert(it.key(), detached(it.value()));
    return result;
}

AlarmMap copies(const QVector<QSharedPointer<AlarmInstance>>& alarms, int count)
{
    AlarmMap result;
    // A count above the number of alarms gives them all; zero gives an empty map.
    for (int index = 0; index < count && index < alarms.size(); ++index)
        result.insert(alarms.at(index)->getIdent(), detached(alarms.at(index)));
    return result;
}
}
