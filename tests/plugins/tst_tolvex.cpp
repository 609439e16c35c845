/*
 * Checks the TOLVEX plug-in from the outside in: the identity of the built library, the properties
 * it gives to alarms, and the conditions its criteria builders write for the relational archive
 * and the value archive. initTestCase() fills the simulated platform once, including the table
 * that maps data point types to device types, and the tests share that state, so they must not
 * change it. The last test joins both sides: it runs archive rows through the generated conditions
 * and compares the selection with what the filter says about the same rows as alarms.
 */
#include "PluginTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmSourceConfiguration.h"
#include "AlarmSourceExtensionFactory.h"
#include "OracleRows.h"
#include "OracleValueFilter.h"
#include "PluginProject.h"
#include "PropertyId.h"
#include "QueryBuilderOracle.h"
#include "QueryFilterJson.h"
#include "Sim.h"
#include "ValarchValueFilter.h"
#include "ValueFilter.h"

#include <QPluginLoader>
#include <QtTest>

using namespace PluginTestSupport;

namespace
{
// descriptors() compares this list with the plug-in's own ids, so the order is part of the check.
// The expected lists in properties_data() follow it too.
const QStringList tolvexIds{"alias", "deviceDescription", "onlineValue", "cameTime", "deviceType", "scope"};
const QDateTime came(QDate(2024, 5, 1), QTime(10, 0, 0, 250));
// Differs from came, so the cameTime of a went alarm shows which of the two times was used.
const QDateTime went(QDate(2024, 5, 1), QTime(11, 30));

// The TOLVEX properties of the alarm at the display role, "<id>=<value>", in the order of tolvexIds.
QStringList tolvexProperties(const AlarmInstance& alarm)
{
    QStringList result;
    for (const QString& id : tolvexIds) {
        const QVariant value = alarm.getProperty(id, Qt::DisplayRole, false);
        // Keeps a valid but empty value, so that "deviceType=" can be told from a device type that
        // is not known at all.
        if (value.isValid())
            result << id + QLatin1Char('=') + value.toString();
    }
    return result;
}
}

// The identity of both staged plug-ins, and the TOLVEX plug-in loaded from a
// project folder: the six properties it adds to alarms, and the conditions into which its criteria builders turn filters on
// the device type and the scope, in both archives.
class TolvexTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pluginIdentity_data();
    void pluginIdentity();
    void descriptors();
    void properties_data();
    void properties();
    void scopes_data();
    void scopes();
    void criteria_data();
    void criteria();
    void rowsWithNullSelectedAsTheFilterPasses_data();
    void rowsWithNullSelectedAsTheFilterPasses();

private:
    LogCapture m_log;
    PluginProject m_project;
    // Shared by the tests except properties(), which configures its own for each row. Created in
    // initTestCase() and deleted in cleanupTestCase().
    AlarmSourceConfiguration* m_configuration = nullptr;
};

void TolvexTest::initTestCase()
{
    // With the relational archive's system-to-schema table, for whole statements.
    QVERIFY(startArchivePlatform());
    // Each data point of this type is one line of the mapping: "dpType" names a data point type
    // and "type" the device type it stands for.
    QVERIFY(sim::addType(QStringLiteral("_TxDeviceDefinition"), {{"type", TEXT_VAR}, {"dpType", TEXT_VAR}}));
    // The columns are data point name, data point type and device type. Valve has two data point
    // types, which gives a filter on it a list to write. The two names with quotes test the
    // quoting in the conditions.
    const QList<QStringList> definitions{{"PumpDef", "PumpType", "Pump"},  {"ValveDef", "ValveType", "Valve"},
                                         {"GateDef", "GateType", "Valve"}, {"MotorDef", "MotorType", "Motor"},
                                         // An empty device type stays empty when the name is only "Info".
                                         {"Info", "EmptyType", ""},        {"QuoteDef", "O'Type", "Quoted"},
                                         {"OddDef", "Odd\"Type", "Odd"}};
    for (const QStringList& definition : definitions) {
        QVERIFY(sim::addDp(definition.at(0), QStringLiteral("_TxDeviceDefinition")));
        QVERIFY(sim::setValue(definition.at(0) + QStringLiteral(".dpType"), definition.at(1)));
        QVERIFY(sim::setValue(definition.at(0) + QStringLiteral(".type"), definition.at(2)));
    }
    // OtherType is a real type without a definition, so its alarms have no device type. GateType
    // and MotorType are the reverse: they occur in the definitions only, which is enough for a
    // filter to list them.
    for (const QString& type : QStringList{"PumpType", "EmptyType", "OtherType", "ValveType"})
        QVERIFY(sim::addType(type, {{"value", FLOAT_VAR}}));
    QVERIFY(sim::addDp(QStringLiteral("Valve1"), QStringLiteral("ValveType")));
    for (const QString& dp : QStringList{"Pump1", "Pump2", "Pump3", "Pump4"})
        QVERIFY(sim::addDp(dp, QStringLiteral("PumpType")));
    QVERIFY(sim::addDp(QStringLiteral("Empty1"), QStringLiteral("EmptyType")));
    QVERIFY(sim::addDp(QStringLiteral("Other1"), QStringLiteral("OtherType")));
    // Pump1: all there; Pump2: only its data point has a comment; Pump3: an alias
    // but no comment; Pump4: neither, and no unit.
    QVERIFY(sim::setAlias(QStringLiteral("Pump1."), QStringLiteral("Station pump")));
    QVERIFY(sim::setComment(QStringLiteral("Pump1.value"), QStringLiteral("Feed pump")));
    // Loses against the comment of the element itself. For Pump2, whose element has none, the
    // comment of the data point is used.
    QVERIFY(sim::setComment(QStringLiteral("Pump1."), QStringLiteral("Not this one")));
    QVERIFY(sim::setComment(QStringLiteral("Pump2."), QStringLiteral("Spare pump")));
    QVERIFY(sim::setAlias(QStringLiteral("Pump3."), QStringLiteral("Reserve")));
    // The format pads to five characters, so 3.14159 is shown as "  3.1 bar" with two leading
    // spaces.
    for (const QString& dp : QStringList{"Pump1", "Pump2", "Pump3", "Empty1", "Other1"}) {
        QVERIFY(sim::setFormat(dp + QStringLiteral(".value"), QStringLiteral("%5.1f")));
        QVERIFY(sim::setUnit(dp + QStringLiteral(".value"), QStringLiteral("bar")));
    }
    QVERIFY(sim::setFormat(QStringLiteral("Pump4.value"), QStringLiteral("%d")));
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_configuration = configureForArchives(m_project, &m_log, QStringLiteral("Gorlat"));
    QVERIFY(m_configuration);
}

void TolvexTest::cleanupTestCase()
{
    // The source is deleted first, while the platform it was set up on still exists.
    delete m_configuration;
    sim::reset();
}

// Runs before each data row as well, but clears only the log. Platform and configuration stay as
// initTestCase() made them.
void TolvexTest::init()
{
    m_log.clear();
}

// The library name says nothing about the class in it: Gorlat contains the TOLVEX factory and
// Felsin the MIRANT one.
void TolvexTest::pluginIdentity_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("className");
    QTest::newRow("Gorlat") << "Gorlat" << "AlarmSourceExtensionFactoryTOLVEX";
    QTest::newRow("Felsin") << "Felsin" << "AlarmSourceExtensionFactoryMIRANT";
}

void TolvexTest::pluginIdentity()
{
    QFETCH(QString, plugin);
    QFETCH(QString, className);
    // STAGED_PLUGIN_DIR has to be a string literal defined by the build, because it is joined with
    // "/" at compile time.
    QPluginLoader loader(QStringLiteral(STAGED_PLUGIN_DIR "/") + plugin + QStringLiteral(".so"));
    // The metadata can be read without loading the library, so these checks still tell something
    // if loading fails.
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(),
             QStringLiteral("Orvento.Kv.Dop.Solvane.AlarmScreen.AlarmSourceExtensionFactory"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), className);
    QVERIFY(metaData.value(QStringLiteral("MetaData")).toObject().isEmpty());
    // Loads the library and creates its root object; the result is null if either step fails.
    QObject* root = loader.instance();
    QVERIFY(root != nullptr);
    // qt_metacast() goes by text: it finds the class by its own name and an interface by the names
    // under which it was declared.
    QVERIFY(root->qt_metacast(qPrintable(className)) != nullptr);
    QVERIFY(root->qt_metacast("AlarmSourceExtensionFactory") != nullptr);
    // The interface id and the plain class name must lead to the same address, otherwise a caller
    // would get different pointers depending on the name it asks for.
    QCOMPARE(root->qt_metacast("Orvento.Kv.Dop.Solvane.AlarmScreen.AlarmSourceExtensionFactory"),
             root->qt_metacast("AlarmSourceExtensionFactory"));
    // The factory is not a filter itself, so asking it for one has to give null.
    QVERIFY(root->qt_metacast("OracleValueFilter") == nullptr);
    QVERIFY(qobject_cast<AlarmSourceExtensionFactory*>(root) != nullptr);
}

void TolvexTest::descriptors()
{
    QVERIFY(m_configuration->loadExtensions());
    SourcePluginConfig plugin = m_configuration->getPlugins().first();
    const QVector<AlarmProp> props = plugin.getAllAlarmProperties();
    QStringList ids;
    for (const AlarmProp& prop : props) {
        // Unlike the MIRANT plug-in, this one has no old descriptors. None of its properties
        // refers to an alert attribute, and all are offered for both archives.
        QVERIFY(!prop.m_isOld);
        QVERIFY(prop.m_alertAttribute.isEmpty());
        QVERIFY(prop.isAvailableForMode(Constants::ArchiveOracle) && prop.isAvailableForMode(Constants::ArchiveValarch));
        ids << prop.m_id;
    }
    QCOMPARE(ids, tolvexIds);

    // Everything is known at once: nothing is waited for.
    AlarmMap alarms;
    const QSharedPointer<AlarmInstance> alarm = alarmOf(&m_log, QStringLiteral("Sys:Pump1.value"), came);
    alarms.insert(alarm->getIdent(), alarm);
    AlarmMap ready;
    QVERIFY(!plugin.queryExtendedProperties(Constants::Online, alarms, ready));
    QVERIFY(ready.isEmpty());
}

// The expected lists name each property that must be there; one that is not listed must be
// missing, not just empty.
void TolvexTest::properties_data()
{
    QTest::addColumn<QString>("dpe");
    // "came", "went" (partner came before), "went alone", "deleted" (only names left).
    QTest::addColumn<QString>("kind");
    // An invalid value means that the alarm gets no value at all, and then onlineValue is expected
    // to be missing.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");

    const QString cameText = QStringLiteral("cameTime=2024.05.01 10:00:00.250");
    QTest::newRow("came alarm with everything")
        << "Sys:Pump1.value" << "came" << QVariant(3.14159) << "{}"
        << QStringList{"alias=Station pump", "deviceDescription=Feed pump", "onlineValue=  3.1 bar", cameText,
                       "deviceType=Pump", "scope=Local"}
        << QStringList();
    // The alarm itself is from 11:30, but cameTime has to show the 10:00 of its partner.
    QTest::newRow("went alarm: the partner came")
        << "Sys:Pump1.value" << "went" << QVariant(2.0) << "{}"
        << QStringList{"alias=Station pump", "deviceDescription=Feed pump", "onlineValue=  2.0 bar", cameText,
                       "deviceType=Pump", "scope=Local"}
        << QStringList();
    // Without a partner the came time is unknown. The property is left out rather than filled with
    // the time of the went alarm.
    QTest::newRow("went alarm without partner")
        << "Sys:Pump1.value" << "went alone" << QVariant(2.0) << "{}"
        << QStringList{"alias=Station pump", "deviceDescription=Feed pump", "onlineValue=  2.0 bar",
                       "deviceType=Pump", "scope=Local"}
        << QStringList();
    // The device type can still be found through the type name, and the scope through the
    // priority. Alias, description and value are missing, and the option does not bring in the
    // data point name either.
    QTest::newRow("deleted element")
        << "Sys:Pump1.value" << "deleted" << QVariant(2.0) << R"({"descriptionWhenEmpty": "deviceName"})"
        << QStringList{cameText, "deviceType=Pump", "scope=Local"} << QStringList();
    QTest::newRow("comment of the data point")
        << "Sys:Pump2.value" << "came" << QVariant() << "{}"
        << QStringList{"deviceDescription=Spare pump", cameText, "deviceType=Pump", "scope=Local"} << QStringList();
    // The option deviceName takes the data point name even though this one has an alias;
    // aliasOrName in the next row prefers the alias.
    QTest::newRow("no comment: data point name")
        << "Sys:Pump3.value" << "came" << QVariant() << R"({"descriptionWhenEmpty": "deviceName"})"
        << QStringList{"alias=Reserve", "deviceDescription=Pump3", cameText, "deviceType=Pump", "scope=Local"}
        << QStringList();
    QTest::newRow("no comment: alias")
        << "Sys:Pump3.value" << "came" << QVariant() << R"({"descriptionWhenEmpty": "aliasOrName"})"
        << QStringList{"alias=Reserve", "deviceDescription=Reserve", cameText, "deviceType=Pump", "scope=Local"}
        << QStringList();
    // The last fallback is the name. The format "%d" without a unit gives just "7", with no blank
    // after it.
    QTest::newRow("no comment, no alias: name; value without unit")
        << "Sys:Pump4.value" << "came" << QVariant(7) << R"({"descriptionWhenEmpty": "aliasOrName"})"
        << QStringList{"deviceDescription=Pump4", "onlineValue=7", cameText, "deviceType=Pump", "scope=Local"}
        << QStringList();
    // An unknown option text is reported and then handled as if the option were not set: the
    // description stays out.
    QTest::newRow("unexpected option text")
        << "Sys:Pump4.value" << "came" << QVariant() << R"({"descriptionWhenEmpty": "comment"})"
        << QStringList{cameText, "deviceType=Pump", "scope=Local"}
        << QStringList{"2|Unexpected value 'comment' for option descriptionWhenEmpty"};
    // A value of the wrong JSON type has the same effect, but without a message of level 2 or 3.
    QTest::newRow("option not a text")
        << "Sys:Pump4.value" << "came" << QVariant() << R"({"descriptionWhenEmpty": 5})"
        << QStringList{cameText, "deviceType=Pump", "scope=Local"} << QStringList();
    // The table holds this type with an empty device type, so the property exists and is empty.
    // The next row has no table entry at all, and there the property is missing.
    QTest::newRow("device type known as empty")
        << "Sys:Empty1.value" << "came" << QVariant(1.0) << "{}"
        << QStringList{"onlineValue=  1.0 bar", cameText, "deviceType=", "scope=Local"} << QStringList();
    QTest::newRow("data point type without device type")
        << "Sys:Other1.value" << "came" << QVariant(1.0) << "{}"
        << QStringList{"onlineValue=  1.0 bar", cameText, "scope=Local"} << QStringList();
    // The identifier leads to no name, so the message ends without one. Only the came time and the
    // scope remain, as both come from the alarm itself.
    QTest::newRow("format of a vanished element")
        << "Sys:Pump1.value" << "vanished" << QVariant(1.0) << "{}"
        << QStringList{cameText, "scope=Local"} << QStringList{"3|Failed to get format for "};
}

void TolvexTest::properties()
{
    QFETCH(QString, dpe);
    QFETCH(QString, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, options);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, messages);

    // Options belong to the plug-in entry: each row configures its own.
    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configure(configuration, QStringLiteral("Gorlat"), options));

    QSharedPointer<AlarmInstance> alarm;
    if (kind == QLatin1String("deleted")) {
        alarm = namedAlarm(&m_log, dpe, QStringLiteral("PumpType"), came);
    } else if (kind == QLatin1String("vanished")) {
        // An identifier whose data point is gone from the platform.
        alarm.reset(new AlarmInstance(&m_log, AlarmIdent(DpIdentifier(1, 99, 2, 23), came, 0), Constants::Online));
    } else {
        alarm = alarmOf(&m_log, dpe, kind == QLatin1String("came") ? came : went);
        // The partner is described by an ident only, with the same element and the time of came.
        // No partner alarm is created.
        if (kind == QLatin1String("went"))
            alarm->setPartnerIdent(AlarmIdent::create(alarm->getIdent(), came, 0));
    }
    // True stands for a came alarm. The deleted and the vanished one count as came too, which is
    // why their rows expect their own time as cameTime.
    alarm->setProperty(PropertyId::Direction, kind == QLatin1String("came") || kind == QLatin1String("deleted") ||
                                                  kind == QLatin1String("vanished"),
                       Qt::EditRole, false);
    // 45 lies in the range 40 to 49, so the rows all expect the scope Local. scopes() checks the
    // other ranges.
    alarm->setProperty(PropertyId::Priority, 45, Qt::DisplayRole, false);
    if (value.isValid())
        alarm->setProperty(PropertyId::Value, value, Qt::DisplayRole, false);
    // Building the alarm may log as well; only the messages of extendAlarm() are to be compared.
    m_log.clear();

    configuration.extendAlarm(*alarm);
    QCOMPARE(tolvexProperties(*alarm), expected);
    // The text was compared above; here the edit role has to hold the time itself, including the
    // milliseconds.
    if (expected.contains(QStringLiteral("cameTime=2024.05.01 10:00:00.250")))
        QCOMPARE(alarm->getProperty(QStringLiteral("cameTime"), Qt::EditRole, false).toDateTime(), came);
    QCOMPARE(messagesOf(m_log.messages(), {2, 3}), messages);
}

// The rows sit at the edges of the ranges: 39 has no scope, 40 and 49 are Local, 50 is Global, 255
// is the last Global priority and 256 has none. 1 is a value of its own between two priorities
// without a scope.
void TolvexTest::scopes_data()
{
    QTest::addColumn<int>("priority");
    QTest::addColumn<QString>("scope");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << "Local-Global";
    QTest::newRow("2") << 2 << QString();
    QTest::newRow("39") << 39 << QString();
    QTest::newRow("40") << 40 << "Local";
    QTest::newRow("49") << 49 << "Local";
    QTest::newRow("50") << 50 << "Global";
    QTest::newRow("60") << 60 << "Local";
    QTest::newRow("79") << 79 << "Global";
    QTest::newRow("89") << 89 << "Local";
    QTest::newRow("90") << 90 << "Global";
    QTest::newRow("255") << 255 << "Global";
    QTest::newRow("256") << 256 << QString();
    QTest::newRow("negative") << -50 << QString();
}

void TolvexTest::scopes()
{
    QFETCH(int, priority);
    QFETCH(QString, scope);
    const QSharedPointer<AlarmInstance> alarm = alarmOf(&m_log, QStringLiteral("Sys:Pump1.value"), came);
    alarm->setProperty(PropertyId::Priority, priority, Qt::DisplayRole, false);
    m_configuration->extendAlarm(*alarm);
    // A missing property turns into an empty text, which is what the rows without a scope expect.
    // A missing scope and an empty one are not told apart here.
    QCOMPARE(alarm->getProperty(QStringLiteral("scope"), Qt::DisplayRole, false).toString(), scope);
}

// In these rows the result 2 comes with a condition, 1 means that a property of this plug-in gives
// no condition, and 0 that the property belongs to somebody else. The two archives can differ for
// the same filter.
void TolvexTest::criteria_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("oracleResult");
    QTest::addColumn<QString>("oracleCondition");
    QTest::addColumn<int>("valarchResult");
    QTest::addColumn<QString>("valarchCondition");
    QTest::addColumn<QStringList>("messages");

    const QString oraclePrio = QStringLiteral("ah.prio");
    const QString valarchPrio = QStringLiteral("'_alert_hdl.._prior'");
    // "Val*" accepts the device type Valve, which GateType and ValveType map to. The list is
    // sorted by type name, so GateType comes first although its definition was added after that of
    // ValveType.
    QTest::newRow("device type pattern: all types of the accepted device type, in key order")
        << R"({"valueId": "deviceType", "pattern": "Val*"})" << 2 << "(el.dpt_name IN ('GateType','ValveType'))"
        << 2 << R"((_DPT IN ("GateType","ValveType")))" << QStringList();
    // SQL puts the name in single quotes, so the one inside is doubled. The value archive uses
    // double quotes and leaves the name as it is.
    QTest::newRow("device type single value, quote doubled in SQL")
        << R"({"valueId": "deviceType", "singleValue": {"QString": "Quoted"}})" << 2
        << "(el.dpt_name IN ('O''Type'))" << 2 << R"((_DPT IN ("O'Type")))" << QStringList();
    // No type is left to list, and an empty IN list is not valid SQL. Both archives therefore get
    // a condition that is never true.
    QTest::newRow("device type nobody has") << R"({"valueId": "deviceType", "pattern": "Nothing*"})" << 2
                                            << "(1 = 2)" << 2 << "(0)" << QStringList();
    // ".+" needs at least one character, so EmptyType is not listed. The value archive gets no
    // condition, because the list includes the name with a double quote.
    QTest::newRow("empty device type never listed")
        << R"({"valueId": "deviceType", "textRules": [{"text": ".+", "method": "regex", "negate": false}]})" << 2
        << "(el.dpt_name IN ('GateType','MotorType','O''Type','Odd\"Type','PumpType','ValveType'))" << 1 << QString()
        << QStringList();
    // Alarms of a data point type that the table does not hold, or maps to an
    // empty device type, pass: no list of types selects them.
    QTest::newRow("device type filter passing an alarm without device type")
        << R"({"valueId": "deviceType", "textRules": [{"text": ".*", "method": "regex", "negate": false}]})" << 1
        << QString() << 1 << QString() << QStringList();
    QTest::newRow("type name that cannot be quoted in the value archive")
        << R"({"valueId": "deviceType", "pattern": "Odd"})" << 2 << "(el.dpt_name IN ('Odd\"Type'))" << 1
        << QString() << QStringList();
    // Global covers three separate ranges, 50 to 59, 70 to 79 and 90 to 255. SQL gets them as
    // BETWEEN and the value archive as pairs of comparisons.
    QTest::newRow("scope Global")
        << R"({"valueId": "scope", "singleValue": {"QString": "Global"}})" << 2
        << QStringLiteral("((%1 BETWEEN 50 AND 59) OR (%1 BETWEEN 70 AND 79) OR (%1 BETWEEN 90 AND 255))").arg(oraclePrio)
        << 2
        << QStringLiteral("(((%1 >= 50) AND (%1 <= 59)) OR ((%1 >= 70) AND (%1 <= 79)) OR ((%1 >= 90) AND (%1 <= 255)))")
               .arg(valarchPrio)
        << QStringList();
    QTest::newRow("scope Local")
        << R"({"valueId": "scope", "singleValue": {"QString": "Local"}})" << 2
        << QStringLiteral("((%1 BETWEEN 40 AND 49) OR (%1 BETWEEN 60 AND 69) OR (%1 BETWEEN 80 AND 89))").arg(oraclePrio)
        << 2
        << QStringLiteral("(((%1 >= 40) AND (%1 <= 49)) OR ((%1 >= 60) AND (%1 <= 69)) OR ((%1 >= 80) AND (%1 <= 89)))")
               .arg(valarchPrio)
        << QStringList();
    QTest::newRow("scope Local-Global")
        << R"({"valueId": "scope", "singleValue": {"QString": "Local-Global"}})" << 2 << "(ah.prio = 1)" << 2
        << "('_alert_hdl.._prior' = 1)" << QStringList();
    // The scope is compared with its exact spelling. The message is expected twice because each of
    // the two builders reports it.
    QTest::newRow("scope in lower case")
        << R"({"valueId": "scope", "singleValue": {"QString": "local"}})" << 1 << QString() << 1 << QString()
        << QStringList{"2|unexpected selection for scope: local", "2|unexpected selection for scope: local"};
    // Only a single value is turned into priority ranges. A pattern gives no condition, even
    // though "Loc*" would fit both Local and Local-Global.
    QTest::newRow("scope pattern") << R"({"valueId": "scope", "pattern": "Loc*"})" << 1 << QString() << 1
                                   << QString() << QStringList();
    QTest::newRow("came time") << R"({"valueId": "cameTime", "pattern": "2024*"})" << 1 << QString() << 1
                               << QString() << QStringList();
    QTest::newRow("alias") << R"({"valueId": "alias", "pattern": "Station*"})" << 1 << QString() << 1 << QString()
                           << QStringList();
    QTest::newRow("another plug-in's property") << R"({"valueId": "Priority", "numbers": ">5"})" << 0 << QString()
                                                << 0 << QString() << QStringList();
}

void TolvexTest::criteria()
{
    QFETCH(QString, filter);
    QFETCH(int, oracleResult);
    QFETCH(QString, oracleCondition);
    QFETCH(int, valarchResult);
    QFETCH(QString, valarchCondition);
    QFETCH(QStringList, messages);

    // The namespace is needed here: the new variable already hides the function of the same name
    // inside its own initialiser.
    const QSharedPointer<ValueFilter> valueFilter = PluginTestSupport::valueFilter(&m_log, filter);
    QVERIFY(valueFilter);
    m_log.clear();
    QStringList warnings;

    // The plug-in's builders come first in the chains; each answers for itself.
    OracleCriteriaData oracleRoot(*m_configuration, QueryBuilderOracle::getBasicQueryItems());
    // The chain is built with a pointer to oracleRoot. As that is declared first, it is destroyed
    // only after the chain.
    const QueryValueFilterChain<OracleValueFilter> oracleChain = m_configuration->getOracleCriteriaPlugins(&oracleRoot);
    QCOMPARE(oracleChain.size(), 2);
    OracleValueFilter* oracle = oracleChain.first().data();
    QCOMPARE(int(oracle->processValueFilter(valueFilter, true, warnings)), oracleResult);
    QCOMPARE(oracle->getPositiveParts(),
             oracleCondition.isEmpty() ? QStringList() : QStringList{oracleCondition});
    // The type names are written into the condition itself, which is why their quotes have to be
    // doubled there.
    QVERIFY(oracle->getBindParameters().isEmpty());

    ValarchCriteriaData valarchRoot(*m_configuration, m_configuration->getAllAlarmProps().toList());
    const QList<QSharedPointer<ValarchValueFilter>> valarchChain =
        m_configuration->getValarchCriteriaPlugins(&valarchRoot);
    QCOMPARE(valarchChain.size(), 2);
    ValarchValueFilter* valarch = valarchChain.first().data();
    QCOMPARE(int(valarch->processValueFilter(valueFilter, false, warnings)), valarchResult);
    QCOMPARE(valarch->getPositiveParts(),
             valarchCondition.isEmpty() ? QStringList() : QStringList{valarchCondition});
    // The complaint about an unexpected scope goes to the log only and must not appear in this
    // list.
    QCOMPARE(warnings, QStringList());
    QCOMPARE(messagesOf(m_log.messages(), {2, 3}), messages);
}

void TolvexTest::rowsWithNullSelectedAsTheFilterPasses_data()
{
    QTest::addColumn<QString>("sets");
    // The statement limits its rows: its conditions select exactly what the filter passes.
    QTest::addColumn<bool>("exact");

    using QueryFilterJson::ruleSet;
    // Builds one filter on a single scope, in the form in which it stands inside a rule set.
    const auto scope = [](const QString& value) {
        return QStringLiteral(R"({"filter": {"valueId": "scope", "singleValue": {"QString": "%1"}}})").arg(value);
    };
    // The expression is put into the JSON text as it is, so it must not contain double quotes or
    // backslashes.
    const auto deviceTypes = [](const QString& expression) {
        return QStringLiteral(R"({"filter": {"valueId": "deviceType", "textRules": )"
                              R"([{"text": "%1", "method": "regex", "negate": false}]}})")
            .arg(expression);
    };
    const auto sets = [](const QStringList& list) { return '[' + list.join(", ") + ']'; };
    // An alarm without priority has no scope: an exclude set passes it.
    QTest::newRow("exclude scope Local") << sets({ruleSet({scope("Local")}, false)}) << true;
    QTest::newRow("exclude scope Local-Global") << sets({ruleSet({scope("Local-Global")}, false)}) << true;
    // Of the rows below, PumpType with priority 55 meets both filters, while EmptyType with the
    // same priority meets only the one on the scope.
    QTest::newRow("exclude scope Global of one device type")
        << sets({ruleSet({scope("Global"), deviceTypes("Pump")}, false)}) << true;
    // Alarms of types without device type, or with an empty one, pass these.
    QTest::newRow("include any device type") << sets({ruleSet({deviceTypes(".*")})}) << false;
    // ".*" also matches an empty device type, so the rows of EmptyType count as matched although
    // no list of types names them.
    QTest::newRow("exclude any device type") << sets({ruleSet({deviceTypes(".*")}, false)}) << false;
}

// In SQL a comparison with NULL is neither true nor false, and negating it does not change that. A
// plain NOT around the ranges of Local would therefore lose alarms without a priority, although a
// filter that excludes Local passes them.
void TolvexTest::rowsWithNullSelectedAsTheFilterPasses()
{
    QFETCH(QString, sets);
    QFETCH(bool, exact);

    // Alerts of elements of a type with a device type, one with an empty one and
    // one the table does not hold; a missing priority is NULL.
    const QString type = QStringLiteral("el.dpt_name");
    const QString priority = QStringLiteral("ah.prio");
    // Goes with rows by index: the element at a position must be of the type that the row names,
    // and both lists need the same length. Valve1 and Other1 appear twice, with and without a
    // priority.
    const QStringList elements{"Pump1", "Pump2", "Empty1", "Other1", "Pump3", "Valve1", "Valve1", "Other1"};
    // The priorities cover the scopes: 55 is Global, 45 Local, 1 Local-Global and 0 has none. A
    // row without the priority key stands for NULL.
    const QVector<QMap<QString, QVariant>> rows{
        {{type, "PumpType"}, {priority, 55}},     {{type, "PumpType"}},
        {{type, "EmptyType"}, {priority, 55}},    {{type, "OtherType"}, {priority, 1}},
        {{type, "PumpType"}, {priority, 0}},      {{type, "ValveType"}},
        {{type, "ValveType"}, {priority, 45}},    {{type, "OtherType"}},
    };
    const auto alarmOfRow = [&](int row, const QVector<converterOracle::QueryItem>& columns) {
        const QSharedPointer<AlarmInstance> alarm =
            alarmOf(&m_log, QStringLiteral("Sys:%1.value").arg(elements.at(row)), came, Constants::ArchiveOracle);
        // The columns have to be in the alarm before extendAlarm() runs, because the scope is
        // derived from the priority. In the reverse order the filter would see alarms without a
        // scope.
        OracleRows::convertColumns(columns, rows.at(row), *alarm);
        m_configuration->extendAlarm(*alarm);
        return alarm;
    };
    // Selects rows by the generated statement and, independently, asks the filter about the alarm
    // made from each row. A row on which the two disagree points to a condition that treats NULL
    // or an unlisted type wrongly.
    OracleRows::compareWithFilter(
        OracleRows::selectRows(*m_configuration, QueryFilterJson::hourRequest(&m_log, {QStringLiteral("Sys")}, sets),
                               rows, alarmOfRow),
        exact, exact);
}

QTEST_GUILESS_MAIN(TolvexTest)
#include "tst_tolvex.moc"
