/*
 * Builds a simulated project from a JSON description and plays its alerts over time. load or read
 * only checks the outer form and keeps the object and its folder; setUp does the work and can be
 * repeated. It sets up systems, paths, types and data points and then reads the alerts, in this
 * order because later parts refer to earlier ones by name. Alert steps due by now are played
 * within setUp, later ones from timers that compare m_generation to notice a newer setUp. The
 * first problem ends the work, with an error that names the place in the description.
 */
#include "SimProject.h"

#include "AlertPlayer.h"
#include "HostValues.h"
#include "Manager.h"
#include "Sim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {
// The platform value type of a CTRL type name; false for a name that is none.
bool valueType(const QString& name, VariableType& type)
{
    static const QHash<QString, VariableType> plain{
        {QStringLiteral("bool"), BIT_VAR},      {QStringLiteral("char"), CHAR_VAR},
        {QStringLiteral("int"), INTEGER_VAR},   {QStringLiteral("uint"), UINTEGER_VAR},
        {QStringLiteral("long"), LONG_VAR},     {QStringLiteral("ulong"), ULONG_VAR},
        {QStringLiteral("float"), FLOAT_VAR},   {QStringLiteral("string"), TEXT_VAR},
        {QStringLiteral("langString"), LANGTEXT_VAR}, {QStringLiteral("time"), TIME_VAR}};
    // Handled ahead of the table, which does not hold it. That is why "dyn_anytype" is refused:
    // the rest after the prefix is not found.
    if (name == QLatin1String("anytype")) {
        type = ANYTYPE_VAR;
        return true;
    }
    const bool dynamic = name.startsWith(QLatin1String("dyn_"));
    // The prefix has four characters: "dyn_int" is looked up as "int", and its type is then turned
    // into the list type.
    const auto found = plain.constFind(dynamic ? name.mid(4) : name);
    if (found == plain.constEnd())
        return false;
    type = dynamic ? Variable::dynTypeOf(found.value()) : found.value();
    // Also false when dynTypeOf has no list type for the plain one, so callers do not get
    // NOTYPE_VAR with a true result.
    return type != NOTYPE_VAR;
}

// False, with the first key of the object that is not allowed.
bool checkKeys(const QJsonObject& object, const QStringList& allowed, const QString& path, QString& error)
{
    // Refusing unknown keys makes a misspelt optional key an error; otherwise it would silently
    // act like an absent one.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!allowed.contains(it.key())) {
            error = QStringLiteral("%1: unknown key \"%2\"").arg(path, it.key());
            return false;
        }
    }
    return true;
}

bool isObject(const QJsonValue& value, const QString& path, QString& error)
{
    if (!value.isObject())
        error = QStringLiteral("%1: an object expected").arg(path);
    return value.isObject();
}

// An optional list; an absent one is empty.
bool optionalArray(const QJsonValue& value, const QString& path, QJsonArray& array, QString& error)
{
    // Undefined means that the key is absent. A null written in the file is not undefined, so it
    // is refused like any other value that is no list.
    if (!value.isUndefined() && !value.isArray()) {
        error = QStringLiteral("%1: a list expected").arg(path);
        return false;
    }
    array = value.toArray();
    return true;
}

// The object under the key; an absent key gives an empty one.
bool objectOf(const QJsonObject& parent, const QString& key, const QString& path, QJsonObject& object, QString& error)
{
    const QJsonValue value = parent.value(key);
    if (!value.isUndefined() && !value.isObject()) {
        // The message names the full place, for example "dps[0].values: an object expected".
        error = QStringLiteral("%1.%2: an object expected").arg(path, key);
        return false;
    }
    object = value.toObject();
    return true;
}

bool textOf(const QJsonObject& parent, const QString& key, const QString& path, QString& text, QString& error)
{
    const QJsonValue value = parent.value(key);
    // A missing key, another kind of value and an empty text all give the same error, so on
    // success the text has at least one character.
    if (!value.isString() || value.toString().isEmpty()) {
        error = QStringLiteral("%1.%2: a text expected").arg(path, key);
        return false;
    }
    text = value.toString();
    return true;
}

// An optional text; an absent one is empty.
bool optionalTextOf(const QJsonObject& parent, const QString& key, const QString& path, QString& text, QString& error)
{
    text.clear();
    // A key that is present must hold a non-empty text. An empty result therefore means that the
    // key was not given, and readAlertColors relies on this.
    return !parent.contains(key) || textOf(parent, key, path, text, error);
}

QString at(const QString& list, int index)
{
    // Gives the place of an entry for error texts: "dps" and 2 become "dps[2]".
    return QStringLiteral("%1[%2]").arg(list).arg(index);
}
}

SimProject::SimProject(QObject* parent) : QObject(parent) {}

// Reads the description without touching the platform; setUp has to follow. The folder is stored
// as an absolute path, so relative paths in the description do not depend on the working directory
// at the time of setUp.
bool SimProject::load(const QString& fileName, QString& error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the project %1: %2").arg(fileName, file.errorString());
        return false;
    }
    if (!read(file.readAll(), QFileInfo(fileName).absolutePath(), error)) {
        error = QStringLiteral("%1: %2").arg(fileName, error);
        return false;
    }
    return true;
}

// The description and the folder are replaced only after both checks, so a failed read leaves the
// earlier ones in use.
bool SimProject::read(const QByteArray& json, const QString& folder, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!document.isObject()) {
        error = QStringLiteral("the description is not a JSON object");
        return false;
    }
    m_description = document.object();
    m_folder = folder;
    return true;
}

bool SimProject::setUp(QString& error)
{
    // Counted up before anything else. Timers left from an earlier setUp carry the old number and
    // do nothing when they fire, even if this call fails later on.
    ++m_generation;
    m_elementTypes.clear();
    m_alerts.clear();
    // Each setUp starts from a reset platform and does not add to the previous project. If a later
    // part fails, what was set up before it stays in place.
    sim::reset();
    const QJsonObject& d = m_description;
    if (!checkKeys(d, {QStringLiteral("systems"), QStringLiteral("projectPaths"), QStringLiteral("installationPath"),
                       QStringLiteral("types"), QStringLiteral("dps"), QStringLiteral("alerts")},
                   QStringLiteral("<root>"), error) ||
        !setUpSystems(d.value(QStringLiteral("systems")), error))
        return false;

    // Project paths and the installation path, from the file's folder.
    const QDir folder(m_folder);
    QStringList paths;
    const QJsonValue projectPaths = d.value(QStringLiteral("projectPaths"));
    QJsonArray pathList;
    if (!optionalArray(projectPaths, QStringLiteral("projectPaths"), pathList, error))
        return false;
    // The file's folder stands in only when the key is absent. An empty list is taken as written
    // and gives no project paths.
    if (projectPaths.isUndefined())
        paths << folder.absolutePath();
    for (int i = 0; i < pathList.size(); ++i) {
        if (!pathList.at(i).isString()) {
            error = QStringLiteral("%1: a text expected").arg(at(QStringLiteral("projectPaths"), i));
            return false;
        }
        // A relative path counts from the file's folder and an absolute one is kept: from
        // /work/demo, "../lib" becomes /work/lib.
        paths << QDir::cleanPath(folder.absoluteFilePath(pathList.at(i).toString()));
    }
    // The default is used as it is, without being resolved against the folder.
    QString installation = m_defaultInstallationPath;
    const QJsonValue installationPath = d.value(QStringLiteral("installationPath"));
    if (!installationPath.isUndefined() && !installationPath.isString()) {
        error = QStringLiteral("installationPath: a text expected");
        return false;
    }
    if (installationPath.isString())
        installation = QDir::cleanPath(folder.absoluteFilePath(installationPath.toString()));
    sim::setProjectPaths(paths, installation);

    // The order matters: data points need their types, and with them the type names stored in
    // m_elementTypes, while alerts look up elements that the data points bring. A failure skips
    // the parts after it.
    if (!setUpTypes(d.value(QStringLiteral("types")), error) || !setUpDps(d.value(QStringLiteral("dps")), error) ||
        !readAlerts(d.value(QStringLiteral("alerts")), error))
        return false;

    // Alert steps in the order of their time; at one moment an alert comes before it
    // goes, and goes before it is acknowledged.
    struct Step
    {
        double seconds;
        StepKind kind;
        int alert;
    };
    QList<Step> steps;
    for (int i = 0; i < m_alerts.size(); ++i) {
        const TimedAlert& alert = m_alerts.at(i);
        steps.append({alert.came, Came, i});
        if (alert.hasWent)
            steps.append({alert.went, Went, i});
        if (alert.hasAcknowledged)
            steps.append({alert.acknowledged, Acknowledged, i});
    }
    // Equal times are ordered by the numeric values of StepKind, so the order of its enumerators
    // is part of this rule. With alert 0 going at 0 and alert 1 coming at 0, alert 1 comes first.
    // Being stable, the sort keeps steps of the same time and kind in the order of the
    // description.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
        return a.seconds < b.seconds || (a.seconds == b.seconds && a.kind < b.kind);
    });
    // Taken once for all steps, so that alerts in the past keep their exact distances from each
    // other.
    const QDateTime start = QDateTime::currentDateTime();
    const int generation = m_generation;
    for (const Step& step : steps) {
        const qint64 msec = qRound64(step.seconds * 1000.0);
        // Steps due now or earlier are played before setUp returns, dated back by their seconds:
        // -60 gives a time one minute before the start. They run in sorted order, since going and
        // acknowledging need the time and index that coming has stored.
        if (msec <= 0) {
            if (!play(step.alert, step.kind, start.addMSecs(msec), error)) {
                error = QStringLiteral("%1: %2").arg(at(QStringLiteral("alerts"), step.alert), error);
                return false;
            }
            continue;
        }
        // The step is captured as a copy because the list ends with this function. These steps
        // take the moment at which the timer fires as their time, not the planned one.
        QTimer::singleShot(msec, this, [this, step, generation] {
            QString problem;
            // The generation is compared first, so play is not reached with an index meant for an
            // earlier list of alerts. setUp has long returned by then, which is why a failure is
            // told by a signal.
            if (generation == m_generation && !play(step.alert, step.kind, QDateTime::currentDateTime(), problem))
                emit stepFailed(QStringLiteral("%1: %2").arg(at(QStringLiteral("alerts"), step.alert), problem));
        });
    }
    return true;
}

// Unlike the other parts of the description this list is required. Names and numbers must each be
// unique within it.
bool SimProject::setUpSystems(const QJsonValue& systems, QString& error)
{
    const QString name = QStringLiteral("systems");
    if (!systems.isArray() || systems.toArray().isEmpty()) {
        error = QStringLiteral("systems: a list of at least one system expected");
        return false;
    }
    const QJsonArray list = systems.toArray();
    QList<unsigned int> connected;
    QSet<unsigned int> numbers;
    QSet<QString> names;
    for (int i = 0; i < list.size(); ++i) {
        const QString path = at(name, i);
        const QJsonObject system = list.at(i).toObject();
        QString systemName;
        // The check for an object comes first in the chain. Otherwise an entry of another kind,
        // already turned into an empty object above, would be reported as one without a name.
        if (!isObject(list.at(i), path, error) ||
            !checkKeys(system, {QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("own"),
                                QStringLiteral("connected")},
                       path, error) ||
            !textOf(system, QStringLiteral("name"), path, systemName, error))
            return false;
        // fromJson gives an Int only for whole numbers in the range of int, so this one test
        // refuses 1.5, the text "1", 3000000000 and a missing number, while 2.0 passes as 2.
        const QVariant number = HostValues::fromJson(system.value(QStringLiteral("number")));
        if (number.type() != QVariant::Int || number.toInt() <= 0) {
            error = QStringLiteral("%1.number: a whole number above 0 expected").arg(path);
            return false;
        }
        const QJsonValue own = system.value(QStringLiteral("own"));
        const QJsonValue isConnected = system.value(QStringLiteral("connected"));
        // Tested by hand because toBool returns its default for any other kind of value, so that a
        // text "false" under connected would count as true.
        if ((!own.isUndefined() && !own.isBool()) || (!isConnected.isUndefined() && !isConnected.isBool())) {
            error = QStringLiteral("%1: own and connected are true or false").arg(path);
            return false;
        }
        if (numbers.contains(number.toUInt()) || names.contains(systemName)) {
            error = QStringLiteral("%1: the number or the name is taken").arg(path);
            return false;
        }
        numbers.insert(number.toUInt());
        names.insert(systemName);
        sim::addSystem(number.toUInt(), systemName, own.toBool());
        // A system is connected unless the description says otherwise, whereas own, read just
        // above, is false unless given.
        if (isConnected.toBool(true))
            connected.append(number.toUInt());
    }
    // Handed over in one list after all systems have been added, so each number in it belongs to a
    // system already passed to addSystem.
    sim::setConnectedSystems(connected);
    return true;
}

bool SimProject::setUpTypes(const QJsonValue& types, QString& error)
{
    if (!types.isUndefined() && !types.isObject()) {
        error = QStringLiteral("types: an object expected");
        return false;
    }
    const QJsonObject list = types.toObject();
    for (auto type = list.constBegin(); type != list.constEnd(); ++type) {
        const QString path = QStringLiteral("types.") + type.key();
        // An object lists the elements in name order; an array of one-entry objects in
        // the order given, which is the order of their identifiers.
        QList<QPair<QString, QJsonValue>> declared;
        // An object holding "b" and then "a" gives the elements a, b, because QJsonObject sorts
        // its keys. The array form [{"b": "int"}, {"a": "int"}] keeps b, a.
        if (type.value().isObject()) {
            const QJsonObject elementList = type.value().toObject();
            for (auto element = elementList.constBegin(); element != elementList.constEnd(); ++element)
                declared.append({element.key(), element.value()});
        } else if (type.value().isArray()) {
            const QJsonArray elementList = type.value().toArray();
            for (int i = 0; i < elementList.size(); ++i) {
                const QJsonObject element = elementList.at(i).toObject();
                // An entry that is not an object was turned into an empty one, so the same test
                // catches it along with entries of several elements.
                if (element.size() != 1) {
                    error = QStringLiteral("%1: an object of one element expected").arg(at(path, i));
                    return false;
                }
                declared.append({element.constBegin().key(), element.constBegin().value()});
            }
        } else {
            error = QStringLiteral("%1: an object or array of elements expected").arg(path);
            return false;
        }
        QList<QPair<QString, VariableType>> elements;
        for (const QPair<QString, QJsonValue>& element : qAsConst(declared)) {
            VariableType valueTypeOf = NOTYPE_VAR;
            // A type that is not given as a text ends here too, and the message shows its value,
            // such as 5, where it has a text form.
            if (!valueType(element.second.toString(), valueTypeOf)) {
                error = QStringLiteral("%1.%2: unknown value type \"%3\"")
                            .arg(path, element.first, element.second.toVariant().toString());
                return false;
            }
            elements.append({element.first, valueTypeOf});
            // The name is kept as written because setUpDps has to know later which elements hold
            // text.
            m_elementTypes[type.key()].insert(element.first, element.second.toString());
        }
        if (sim::addType(type.key(), elements) == 0) {
            error = QStringLiteral("%1: the type cannot be added").arg(path);
            return false;
        }
    }
    return true;
}

// Adds each data point and then fills in its elements. The type must have been set up before, and
// the system, if one is named, must be known to the platform.
bool SimProject::setUpDps(const QJsonValue& dps, QString& error)
{
    QJsonArray list;
    if (!optionalArray(dps, QStringLiteral("dps"), list, error))
        return false;
    for (int i = 0; i < list.size(); ++i) {
        const QString path = at(QStringLiteral("dps"), i);
        const QJsonObject dp = list.at(i).toObject();
        QString name;
        QString type;
        if (!isObject(list.at(i), path, error) ||
            !checkKeys(dp,
                       {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("system"),
                        QStringLiteral("values"), QStringLiteral("comments"), QStringLiteral("aliases"),
                        QStringLiteral("units"), QStringLiteral("formats")},
                       path, error) ||
            !textOf(dp, QStringLiteral("name"), path, name, error) ||
            !textOf(dp, QStringLiteral("type"), path, type, error))
            return false;
        QString prefix;
        // Without a system key the number stays 0 and the prefix empty, so the point and its
        // elements are addressed without a system name.
        SystemNumType system = 0;
        if (dp.contains(QStringLiteral("system"))) {
            QString systemName;
            if (!textOf(dp, QStringLiteral("system"), path, systemName, error))
                return false;
            CharString platformName(systemName.toUtf8().constData());
            if (!Manager::getSystemId(platformName, system)) {
                error = QStringLiteral("%1.system: unknown system \"%2\"").arg(path, systemName);
                return false;
            }
            prefix = systemName + QLatin1Char(':');
        }
        if (sim::addDp(name, type, system) == 0) {
            error = QStringLiteral("%1: data point %2 of type %3 cannot be added").arg(path, name, type);
            return false;
        }

        // Per element: its value, comment, alias, unit and format.
        const QHash<QString, QString> elementTypes = m_elementTypes.value(type);
        // The five keys share one loop because they have the same form, an object from element
        // name to entry. An absent key gives an empty object and no steps.
        for (const QString& key : {QStringLiteral("values"), QStringLiteral("comments"), QStringLiteral("aliases"),
                                   QStringLiteral("units"), QStringLiteral("formats")}) {
            QJsonObject entries;
            if (!objectOf(dp, key, path, entries, error))
                return false;
            for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
                // The point Pump1 of the system Sys2 with an entry "state" gives the element
                // "Sys2:Pump1.state".
                const QString dpe = prefix + name + QLatin1Char('.') + entry.key();
                const QString entryPath = QStringLiteral("%1.%2.%3").arg(path, key, entry.key());
                bool done = false;
                if (key == QLatin1String("values")) {
                    QVariant value = HostValues::fromJson(entry.value());
                    const QString valueTypeName = elementTypes.value(entry.key());
                    const bool text = valueTypeName == QLatin1String("string") ||
                                      valueTypeName == QLatin1String("langString");
                    // An object or array meant for a text element is stored as its JSON text, so
                    // {"a": [1, 2]} can be written in the description without escaping. For other
                    // element types an array stays a list. jsonText is used because it does not
                    // mask.
                    if (text && (entry.value().isObject() || entry.value().isArray()))
                        value = HostValues::jsonText(value);
                    done = sim::setValue(dpe, value);
                } else if (!entry.value().isString()) {
                    error = QStringLiteral("%1: a text expected").arg(entryPath);
                    return false;
                } else {
                    const QString text = entry.value().toString();
                    done = key == QLatin1String("comments") ? sim::setComment(dpe, text)
                           : key == QLatin1String("aliases") ? sim::setAlias(dpe, text)
                           : key == QLatin1String("units")   ? sim::setUnit(dpe, text)
                                                             : sim::setFormat(dpe, text);
                }
                // One test serves all five keys, since each branch above either sets done or
                // returns.
                if (!done) {
                    error = QStringLiteral("%1: element %2 cannot take it").arg(entryPath, dpe);
                    return false;
                }
            }
        }
    }
    return true;
}

// Only fills m_alerts. Nothing is raised here; setUp sorts and plays the steps after the whole
// list has been accepted.
bool SimProject::readAlerts(const QJsonValue& alerts, QString& error)
{
    QJsonArray list;
    if (!optionalArray(alerts, QStringLiteral("alerts"), list, error))
        return false;
    for (int i = 0; i < list.size(); ++i) {
        const QString path = at(QStringLiteral("alerts"), i);
        const QJsonObject entry = list.at(i).toObject();
        TimedAlert alert;
        QJsonObject attributes;
        if (!isObject(list.at(i), path, error) ||
            !checkKeys(entry,
                       {QStringLiteral("dpe"), QStringLiteral("came"), QStringLiteral("went"),
                        QStringLiteral("acknowledged"), QStringLiteral("attributes"), QStringLiteral("colors")},
                       path, error) ||
            !textOf(entry, QStringLiteral("dpe"), path, alert.dpe, error) ||
            !objectOf(entry, QStringLiteral("attributes"), path, attributes, error))
            return false;
        // Found here, an unknown element fails the setup at once instead of turning up when a
        // timer fires. The data points must exist by now.
        if (sim::id(alert.dpe).isNull()) {
            error = QStringLiteral("%1.dpe: unknown element %2").arg(path, alert.dpe);
            return false;
        }
        alert.attributes = HostValues::fromJson(attributes).toMap();
        // Has to come after the attributes are assigned, because it may add the colour of the came
        // state to them; the assignment would wipe that out.
        if (!readAlertColors(entry, path, alert, error))
            return false;
        // The time of coming must be read first, as the other two are compared with it: with came
        // at 5, a went at 3 is refused. The two are not compared with each other, so an alert may
        // be acknowledged before it goes.
        for (const QString& key : {QStringLiteral("came"), QStringLiteral("went"), QStringLiteral("acknowledged")}) {
            const QJsonValue seconds = entry.value(key);
            if (seconds.isUndefined())
                continue;
            if (!seconds.isDouble()) {
                error = QStringLiteral("%1.%2: seconds expected").arg(path, key);
                return false;
            }
            if (key == QLatin1String("came")) {
                alert.came = seconds.toDouble();
            } else if (seconds.toDouble() < alert.came) {
                error = QStringLiteral("%1.%2: before the alert came").arg(path, key);
                return false;
            } else if (key == QLatin1String("went")) {
                alert.went = seconds.toDouble();
                alert.hasWent = true;
            } else {
                alert.acknowledged = seconds.toDouble();
                alert.hasAcknowledged = true;
            }
        }
        m_alerts.append(alert);
    }
    return true;
}

// Only the came colour goes into the attributes. The other three are kept in the alert until play
// needs them: cameAcknowledged when it comes, went and wentAcknowledged when it goes.
bool SimProject::readAlertColors(const QJsonObject& entry, const QString& path, TimedAlert& alert, QString& error)
{
    QJsonObject colors;
    const QString colorsPath = path + QStringLiteral(".colors");
    QString cameColor;
    if (!objectOf(entry, QStringLiteral("colors"), path, colors, error) ||
        !checkKeys(colors,
                   {QStringLiteral("came"), QStringLiteral("cameAcknowledged"), QStringLiteral("went"),
                    QStringLiteral("wentAcknowledged")},
                   colorsPath, error) ||
        !optionalTextOf(colors, QStringLiteral("came"), colorsPath, cameColor, error) ||
        !optionalTextOf(colors, QStringLiteral("cameAcknowledged"), colorsPath, alert.cameAcknowledgedColor, error) ||
        !optionalTextOf(colors, QStringLiteral("went"), colorsPath, alert.wentColor, error) ||
        !optionalTextOf(colors, QStringLiteral("wentAcknowledged"), colorsPath, alert.wentAcknowledgedColor, error))
        return false;
    // The colour of the came state is the came half's own "_alert_color".
    if (!cameColor.isEmpty())
        alert.attributes.insert(QStringLiteral("_alert_color"), cameColor);
    return true;
}

// Plays one step of one alert. Coming stores the time and index under which the other two kinds
// find the alert again, so it has to be played before them.
bool SimProject::play(int alert, StepKind kind, const QDateTime& time, QString& error)
{
    // A reference, not a copy: cameIndex and cameTime are written back for the later steps of the
    // same alert.
    TimedAlert& timed = m_alerts[alert];
    QVariantMap wentAttributes;
    switch (kind) {
    case Came:
        if (!AlertPlayer::came(timed.dpe, timed.attributes, time, timed.cameIndex, error, timed.cameAcknowledgedColor))
            return false;
        // The very time handed to the platform is kept, even if it lies in the past, because the
        // alert is looked up by it later.
        timed.cameTime = time;
        return true;
    case Went:
        if (!timed.wentColor.isEmpty())
            wentAttributes.insert(QStringLiteral("_alert_color"), timed.wentColor);
        // The alert is named by its time of coming and its index, while time is the moment at
        // which it goes. The attributes carry the went colour, if one was given, and nothing else.
        return AlertPlayer::went(timed.dpe, timed.cameTime, timed.cameIndex, wentAttributes, time, error,
                                 timed.wentAcknowledgedColor);
    // Takes no time of its own: for this kind the time argument is not used, and only setUp
    // decides when the step is played.
    case Acknowledged: return AlertPlayer::acknowledgePair(timed.dpe, timed.cameTime, timed.cameIndex, error);
    }
    return false;
}
