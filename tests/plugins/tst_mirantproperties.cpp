/*
 * Tests the properties that the MIRANT plug-in adds to alarms, on a simulated platform whose
 * answers can be held back, refused or made to fail. init() builds the platform and a new
 * configuration before each test and connects the receiver to the delivery signal. Properties from
 * names and comments are checked right after extendAlarm(). Properties from device configurations
 * take a longer way: query() hands over a batch, sim::waitForIdle() lets the answers in, and the
 * receiver records each delivery. The number of requests shows whether reads were shared, cached
 * or avoided.
 */
#include "PluginTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmSourceConfiguration.h"
#include "PluginProject.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QtTest>

using namespace PluginTestSupport;

namespace
{
// The expected lists in the tests follow this order, because comparing string lists depends on it.
// An id that is missing here goes unnoticed in each check made through mirantProperties().
const QStringList mirantIds{"timeUtc", "application", "deviceType", "alias",  "domain", "nature",
                            "description", "alarmType", "master", "alarmLevel", "ovPanel", "s"};
// The 250 ms must show up again in the display text of timeUtc, and the explicit local time spec
// makes the conversion to UTC part of the check.
const QDateTime came(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::LocalTime);

// The MIRANT properties of a property set at the display role, "<id>=<value>",
// in the order of mirantIds; "timeUtc" left out.
QStringList mirantProperties(const PropertiesSet& properties)
{
    QStringList result;
    for (const QString& id : mirantIds) {
        const QVariant value = properties.getProperty(id, Qt::DisplayRole, false);
        // Only an invalid value counts as a missing property. A valid but empty text is kept, so a
        // name with an empty part shows up as "application=". namesAndComments() checks timeUtc on
        // its own.
        if (value.isValid() && id != QLatin1String("timeUtc"))
            result << id + QLatin1Char('=') + value.toString();
    }
    return result;
}

// Works for the data points of this test because init() gives an "alarm" element to all three
// types. A system prefix is kept: "Far:ov-F-APP-DEV-5" becomes "Far:ov-F-APP-DEV-5.alarm".
QString dpeOf(const QString& dp)
{
    return dp + QStringLiteral(".alarm");
}
}

// Receives the properties that the plug-in delivers later.
class Receiver : public QObject
{
    Q_OBJECT

public slots:
    // The signature has to match the text inside SLOT() in init(): Qt looks up a slot given as
    // text at run time, so a mismatch is not found by the compiler.
    void applyExtendedProperties(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues)
    {
        // Both lists grow by one entry per delivery, so the same index in m_ids and m_values
        // belongs to the same delivery.
        m_ids << alarmIds;
        m_values << alarmValues;
    }

public:
    // Lets a test count only the deliveries of its next query. Both lists are emptied together to
    // keep their indexes paired.
    void clear()
    {
        m_ids.clear();
        m_values.clear();
    }
    // The number of alarms of each delivery, in order.
    QList<int> counts() const
    {
        QList<int> result;
        for (const QList<AlarmIdent>& ids : m_ids)
            result << ids.size();
        return result;
    }

    QList<QList<AlarmIdent>> m_ids;
    QList<PropertiesSet> m_values;
};

// The MIRANT plug-in loaded from a project folder: the properties taken from
// data point names and element comments, and the device configurations of the
// two alarm types, read asynchronously, cached and delivered to the waiting
// alarms; alarms whose configuration cannot be read are released at once.
class MirantPropertiesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void descriptors();
    void namesAndComments_data();
    void namesAndComments();
    void readyAtOnce();
    void oneRequestPerSystem();
    void pendingReadIsJoined();
    void cachedConfigurationAnsweredAtOnce();
    void configurationTexts_data();
    void configurationTexts();
    void unreadableConfigurationsReleased_data();
    void unreadableConfigurationsReleased();
    void answerAfterSourceIsGone();
    void errorAfterTheValues();

private:
    QSharedPointer<AlarmInstance> alarmOfDp(const QString& dp, int second = 0,
                                            Constants::SourceMode mode = Constants::ArchiveValarch);
    bool query(const QList<QSharedPointer<AlarmInstance>>& alarms, AlarmMap& ready,
               Constants::SourceMode mode = Constants::ArchiveValarch);

    LogCapture m_log;
    PluginProject m_project;
    // Owned by the test: init() creates it and cleanup() deletes it. A test that deletes it
    // earlier must set it to null, because cleanup() deletes it again.
    AlarmSourceConfiguration* m_configuration = nullptr;
    Receiver m_receiver;
    // Type id from the latest init(). It is needed to build an identifier of the alarm type for a
    // data point that does not exist.
    DpTypeId m_analogType = 0;
};

void MirantPropertiesTest::initTestCase()
{
    useFreshCopy(m_project, QStringLiteral("project"), QStringLiteral("Felsin"));
    // The expected messages below contain no function names, so this is set before a test records
    // anything.
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void MirantPropertiesTest::cleanupTestCase()
{
    sim::reset();
}

// Runs before each test function and each data row. The order of the steps counts: types come
// before their data points, and data points before their values, comments and aliases. The
// configuration is created on the finished platform.
void MirantPropertiesTest::init()
{
    // Each test gets a new property source, with an empty cache.
    sim::reset();
    m_project.usePaths({QStringLiteral("project")}, QStringLiteral("installation"));
    QVERIFY(sim::addSystem(1, QStringLiteral("Sys"), true));
    // The second system is there for oneRequestPerSystem(), which needs alarms of two systems in
    // one batch.
    QVERIFY(sim::addSystem(2, QStringLiteral("Far")));
    const QString configElement = QStringLiteral("statusInformation.configuration.deviceConfiguration");
    m_analogType = sim::addType(QStringLiteral("BREVO_AnalogAlarm"), {{"alarm", INTEGER_VAR}, {configElement, DYNTEXT_VAR}});
    QVERIFY(m_analogType != 0);
    // The digital type keeps its configuration as a plain text: no text list to read.
    QVERIFY(sim::addType(QStringLiteral("BREVO_DigitalAlarm"), {{"alarm", INTEGER_VAR}, {configElement, TEXT_VAR}}));
    QVERIFY(sim::addType(QStringLiteral("Pump"), {{"alarm", INTEGER_VAR}}));
    // One data point per case. DEV-1 has two TYPE entries, which are joined to "Valve,Motor" and
    // "PLC1,PLC2". DEV-2 has a level without a display text, DEV-3 mixes malformed entries with
    // two levels, DEV-4 has an empty list, and DEV-0 has the level 0.
    const QList<QPair<QString, QStringList>> configurations{
        {"ov-X-APP-DEV-1", {"TYPE:Valve:PLC1", "TYPE:Motor:PLC2", "ALARM_LEVEL:3"}},
        {"ov-X-APP-DEV-2", {"ALARM_LEVEL:7"}},
        {"su-X-APP-DEV-3", {"ALARM_LEVEL:1", "ALARM_LEVEL:high", "TYPE:Valve", "TYPE::PLC1", ":::", "NOTE:x"}},
        {"ov-X-APP-DEV-4", {}},
        {"ov-X-APP-DEV-0", {"ALARM_LEVEL:0"}},
    };
    for (const auto& configuration : configurations) {
        QVERIFY(sim::addDp(configuration.first, QStringLiteral("BREVO_AnalogAlarm")));
        QVERIFY(sim::setValue(configuration.first + '.' + configElement, configuration.second));
    }
    // The last argument puts the data point into system 2, so its value is set under the prefix
    // "Far:".
    QVERIFY(sim::addDp(QStringLiteral("ov-F-APP-DEV-5"), QStringLiteral("BREVO_AnalogAlarm"), 2));
    QVERIFY(sim::setValue(QStringLiteral("Far:ov-F-APP-DEV-5.") + configElement, QStringList{"TYPE:Pump:PLC9"}));
    QVERIFY(sim::addDp(QStringLiteral("ov-X-APP-DIG-1"), QStringLiteral("BREVO_DigitalAlarm")));
    QVERIFY(sim::setValue(QStringLiteral("ov-X-APP-DIG-1.") + configElement, QStringLiteral("TYPE:Valve:PLC1")));
    // The comment holds six fields separated by '~': domain, nature, alias, description, alarm
    // type and panel. "a~b~c~d~e~" also has six, the last one being empty, while "no fields" has
    // just one.
    const QList<QPair<QString, QString>> pumps{{"ov-PLC1-WATER-PUMP-0001", "DOM~NAT~Comment alias~Desc~TypeA~Panel1"},
                                               {"ov-PLC1-WATER", "DOM~NAT~Al~Desc~TypeA~Panel1"},
                                               {"ov-PLC1--PUMP-1", "a~b~c~d~e~"},
                                               {"su-A-B-C-D", "no fields"},
                                               {"xy-pump", "Just a pump"},
                                               {"xy-silent", ""}};
    for (const auto& pump : pumps) {
        QVERIFY(sim::addDp(pump.first, QStringLiteral("Pump")));
        QVERIFY(sim::setComment(dpeOf(pump.first), pump.second));
    }
    // Both data points also have an alias field in their comment, and namesAndComments() expects
    // that field as the alias property: "Comment alias" for the first and "c" for the second.
    QVERIFY(sim::setAlias(dpeOf(QStringLiteral("ov-PLC1-WATER-PUMP-0001")), QStringLiteral("Element alias")));
    QVERIFY(sim::setAlias(dpeOf(QStringLiteral("ov-PLC1--PUMP-1")), QStringLiteral("Kept alias")));
    // A data point of the analog alarm type with a full comment. Its fifth field is not expected
    // as alarmType, which for such data points comes from the TYPE entries of the configuration.
    QVERIFY(sim::setComment(dpeOf(QStringLiteral("su-X-APP-DEV-3")), QStringLiteral("D~N~A~De~NotTaken~P")));

    m_configuration = new AlarmSourceConfiguration(&m_log);
    QVERIFY(configure(*m_configuration, QStringLiteral("Felsin")));
    // Must be connected before the first query, because cached configurations and failures known
    // at once are delivered while the query call is still running.
    QVERIFY(m_configuration->connectPluginSignals(
        &m_receiver, SLOT(applyExtendedProperties(const QList<AlarmIdent>&, const PropertiesSet&))));
    // Forgets deliveries and messages of the set-up, so that a test compares only its own.
    m_receiver.clear();
    m_log.clear();
}

// Deletes the source before the platform runs idle, then requires that no answer object is left
// over. This makes each test a leak check too, also when its answers failed or came late.
void MirantPropertiesTest::cleanup()
{
    delete m_configuration;
    m_configuration = nullptr;
    QVERIFY(sim::waitForIdle());
    QCOMPARE(sim::ownedAnswerCount(), 0);
}

// A name without a colon is taken to be in system "Sys": "ov-X-APP-DEV-1" becomes
// "Sys:ov-X-APP-DEV-1.alarm". The seconds move the alarm time, which gives several alarms of one
// data point different idents.
QSharedPointer<AlarmInstance> MirantPropertiesTest::alarmOfDp(const QString& dp, int second,
                                                             Constants::SourceMode mode)
{
    return alarmOf(&m_log, dp.contains(':') ? dpeOf(dp) : QStringLiteral("Sys:") + dpeOf(dp),
                   came.addSecs(second), mode);
}

// Passes the alarms on as one batch keyed by ident. Alarms that need not wait arrive in ready, the
// others through the receiver. ready is not emptied here, so a test that uses it twice clears it
// itself when that matters.
bool MirantPropertiesTest::query(const QList<QSharedPointer<AlarmInstance>>& alarms, AlarmMap& ready,
                                 Constants::SourceMode mode)
{
    AlarmMap batch;
    for (const QSharedPointer<AlarmInstance>& alarm : alarms)
        batch.insert(alarm->getIdent(), alarm);
    return m_configuration->queryExtendedProperties(mode, batch, ready);
}

// Turns each descriptor into its id, plus "(old)" if the flag is set, so one list comparison
// covers ids, flags and order. An old descriptor stands directly before the current one of the
// same id; timeUtc, master and alarmLevel have none.
void MirantPropertiesTest::descriptors()
{
    SourcePluginConfig plugin = m_configuration->getPlugins().first();
    const QVector<AlarmProp> props = plugin.getAllAlarmProperties();
    QStringList described;
    for (const AlarmProp& prop : props)
        described << prop.m_id + (prop.m_isOld ? QStringLiteral("(old)") : QString());
    QCOMPARE(described, QStringList({"timeUtc",          "application(old)", "application", "deviceType(old)",
                                     "deviceType",       "alias(old)",       "alias",       "domain(old)",
                                     "domain",           "nature(old)",      "nature",      "description(old)",
                                     "description",      "alarmType(old)",   "alarmType",   "master",
                                     "alarmLevel",       "ovPanel(old)",     "ovPanel",     "s(old)",
                                     "s"}));
}

void MirantPropertiesTest::namesAndComments_data()
{
    QTest::addColumn<QString>("dp");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");

    // Split at '-', the third part of the name is the application and the fourth the device type,
    // here WATER and PUMP. The leading "ov" counts as the first part.
    QTest::newRow("full name and comment")
        << "ov-PLC1-WATER-PUMP-0001"
        << QStringList{"application=WATER", "deviceType=PUMP", "alias=Comment alias", "domain=DOM", "nature=NAT",
                       "description=Desc", "alarmType=TypeA", "ovPanel=Panel1", "s=S"}
        << QStringList();
    // With only "ov", "PLC1" and "WATER" neither application nor device type is set, not even the
    // third part that is present. The comment fields are still taken.
    QTest::newRow("name of three parts")
        << "ov-PLC1-WATER"
        << QStringList{"alias=Al", "domain=DOM", "nature=NAT", "description=Desc", "alarmType=TypeA",
                       "ovPanel=Panel1", "s=S"}
        << QStringList{"1|Wrong parameter count in DpName 'Sys:ov-PLC1-WATER.alarm'. Expected 4, got 3"};
    // An empty part still counts, so the name has enough parts and application is valid but empty.
    // The empty sixth field is treated differently: both ovPanel and s are missing.
    QTest::newRow("empty name part, empty sixth field")
        << "ov-PLC1--PUMP-1"
        << QStringList{"application=", "deviceType=PUMP", "alias=c", "domain=a", "nature=b", "description=d",
                       "alarmType=e"}
        << QStringList();
    // Too few fields mean that none is used: the text does not even become the description.
    QTest::newRow("comment without fields keeps the alias")
        << "su-A-B-C-D" << QStringList{"application=B", "deviceType=C"}
        << QStringList{"1|Wrong parameter count in dpComment field for DP (no fields). Expected 6, got 1"};
    // The configuration of this data point holds alarm levels, yet none is expected here:
    // extendAlarm() alone delivers what name and comment say.
    QTest::newRow("alarm type: fifth field not taken")
        << "su-X-APP-DEV-3"
        << QStringList{"application=APP", "deviceType=DEV", "alias=A", "domain=D", "nature=N", "description=De",
                       "ovPanel=P", "s=S"}
        << QStringList();
    // For a name without the prefix "ov-" or "su-" the comment is not split; all of it becomes the
    // description.
    QTest::newRow("outside the naming scheme") << "xy-pump" << QStringList{"description=Just a pump"}
                                               << QStringList();
    // An empty comment gives no description at all, not an empty one.
    QTest::newRow("outside the naming scheme, no comment") << "xy-silent" << QStringList() << QStringList();
}

void MirantPropertiesTest::namesAndComments()
{
    QFETCH(QString, dp);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, messages);

    const QSharedPointer<AlarmInstance> alarm = alarmOfDp(dp);
    m_configuration->extendAlarm(*alarm);
    QCOMPARE(mirantProperties(*alarm), expected);
    // The edit role holds the time itself and the display role its text, both in UTC. A missing
    // conversion shows only where the local zone differs from UTC.
    QCOMPARE(alarm->getProperty(QStringLiteral("timeUtc"), Qt::EditRole, false).toDateTime(), came.toUTC());
    QCOMPARE(alarm->getProperty(QStringLiteral("timeUtc"), Qt::DisplayRole, false).toString(),
             came.toUTC().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")));
    QCOMPARE(messagesOf(m_log.messages(), {1, 2, 3}), messages);
    // Messages of level 0 are compared only for names outside the scheme, where the skip notice
    // has to be the only one.
    if (dp.startsWith(QLatin1String("xy-"))) {
        QCOMPARE(messagesOf(m_log.messages(), {0}),
                 QStringList{"0|Skipping MIRANT processing for DP '" + dp +
                             "'. Name is not prefixed 'ov-' or 'su-'. Full name is Sys:" + dpeOf(dp)});
    }
}

// Puts three alarms that need no waiting into one batch: one with only names left, one of a type
// without a configuration, and one that is obsolete in the live view. All three must come back in
// ready without a request.
void MirantPropertiesTest::readyAtOnce()
{
    // The names match an existing data point with a configuration, and still nothing is read for
    // this alarm.
    const QSharedPointer<AlarmInstance> deleted =
        namedAlarm(&m_log, QStringLiteral("Sys:ov-X-APP-DEV-1.alarm"), QStringLiteral("BREVO_AnalogAlarm"), came);
    const QSharedPointer<AlarmInstance> pump = alarmOfDp(QStringLiteral("ov-PLC1-WATER-PUMP-0001"));
    const QSharedPointer<AlarmInstance> obsolete = alarmOfDp(QStringLiteral("ov-X-APP-DEV-1"), 1, Constants::Online);
    obsolete->setProperty(PropertyId::Obsolete, true, Qt::DisplayRole, false);
    AlarmMap ready;
    QVERIFY(query({deleted, pump, obsolete}, ready, Constants::Online));
    QCOMPARE(ready.keys(), QList<AlarmIdent>({deleted->getIdent(), pump->getIdent(), obsolete->getIdent()}));
    QCOMPARE(sim::requestCount(), 0);

    // Outside the live view an obsolete alarm waits for its configuration like any other.
    ready.clear();
    QVERIFY(query({obsolete}, ready, Constants::ArchiveOracle));
    QVERIFY(ready.isEmpty());
    QCOMPARE(sim::requestCount(), 1);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_receiver.counts(), QList<int>{1});
}

// Three alarms need two requests: both alarms of ov-X-APP-DEV-1 share one read, and the alarm in
// system Far needs its own.
void MirantPropertiesTest::oneRequestPerSystem()
{
    const QSharedPointer<AlarmInstance> local = alarmOfDp(QStringLiteral("ov-X-APP-DEV-1"));
    const QSharedPointer<AlarmInstance> local2 = alarmOfDp(QStringLiteral("ov-X-APP-DEV-1"), 5);
    const QSharedPointer<AlarmInstance> far = alarmOfDp(QStringLiteral("Far:ov-F-APP-DEV-5"));
    AlarmMap ready;
    QVERIFY(query({local, local2, far}, ready));
    QVERIFY(ready.isEmpty());
    QCOMPARE(sim::requestCount(), 2);
    QVERIFY(m_receiver.m_ids.isEmpty());

    QVERIFY(sim::waitForIdle());
    // "Far" sorts before "Sys", so the delivery with one alarm comes first and the one with two
    // alarms second.
    QCOMPARE(m_receiver.counts(), QList<int>({1, 2}));
    // Answers come in request order: systems by name.
    QCOMPARE(m_receiver.m_ids.at(0), QList<AlarmIdent>{far->getIdent()});
    QCOMPARE(mirantProperties(m_receiver.m_values.at(0)), QStringList({"alarmType=Pump", "master=PLC9"}));
    QCOMPARE(m_receiver.m_ids.at(1), QList<AlarmIdent>({local->getIdent(), local2->getIdent()}));
    const PropertiesSet& values = m_receiver.m_values.at(1);
    QCOMPARE(mirantProperties(values),
             QStringList({"alarmType=Valve,Motor", "master=PLC1,PLC2", "alarmLevel=Safety Alarm"}));
    // The level is turned into a text for display only: level 3 reads "Safety Alarm", while the
    // edit role keeps the number.
    QCOMPARE(values.getProperty(QStringLiteral("alarmLevel"), Qt::EditRole, false), QVariant(3));
    // The batch was queried for ArchiveValarch, yet the delivered set says Online. The mode of the
    // query cannot be read from it.
    QCOMPARE(values.getSourceMode(), Constants::Online);
    QVERIFY(messagesOf(m_log.messages(), {1, 2, 3}).isEmpty());
}

// Holding the answers keeps the first read open while the second query arrives. That query must
// join the open read instead of sending its own.
void MirantPropertiesTest::pendingReadIsJoined()
{
    sim::holdAnswers(true);
    const QSharedPointer<AlarmInstance> first = alarmOfDp(QStringLiteral("ov-X-APP-DEV-2"));
    const QSharedPointer<AlarmInstance> second = alarmOfDp(QStringLiteral("ov-X-APP-DEV-2"), 9);
    AlarmMap ready;
    QVERIFY(query({first}, ready));
    QVERIFY(query({second, first}, ready));
    QCOMPARE(sim::requestCount(), 1);
    sim::holdAnswers(false);
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QVERIFY(sim::waitForIdle());
    const QList<AlarmIdent> both{first->getIdent(), second->getIdent()};
    // The first alarm was in both batches but is listed once, and both alarms share a single
    // delivery.
    QCOMPARE(m_receiver.m_ids, QList<QList<AlarmIdent>>{both});
    QCOMPARE(mirantProperties(m_receiver.m_values.first()), QStringList{"alarmLevel=7"});
    // Level 7 has no display text, so the configured text is shown as it is and the edit role
    // stays without a number.
    QVERIFY(!m_receiver.m_values.first().getProperty(QStringLiteral("alarmLevel"), Qt::EditRole, false).isValid());
}

// The first query fills the cache. The alarm 30 seconds later has a different ident but the same
// data point, and that is enough to be answered from it.
void MirantPropertiesTest::cachedConfigurationAnsweredAtOnce()
{
    AlarmMap ready;
    QVERIFY(query({alarmOfDp(QStringLiteral("ov-X-APP-DEV-1"))}, ready));
    QVERIFY(sim::waitForIdle());
    m_receiver.clear();

    const QSharedPointer<AlarmInstance> later = alarmOfDp(QStringLiteral("ov-X-APP-DEV-1"), 30);
    QVERIFY(query({later}, ready));
    // Delivered before the call returned, with no further request.
    QCOMPARE(m_receiver.m_ids, QList<QList<AlarmIdent>>{{later->getIdent()}});
    QCOMPARE(mirantProperties(m_receiver.m_values.first()),
             QStringList({"alarmType=Valve,Motor", "master=PLC1,PLC2", "alarmLevel=Safety Alarm"}));
    QCOMPARE(sim::requestCount(), 1);
    // A cached answer also goes through the receiver; ready stays empty.
    QVERIFY(ready.isEmpty());
}

void MirantPropertiesTest::configurationTexts_data()
{
    QTest::addColumn<QString>("dp");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QVariant>("level");

    // Zero is a real level with its own text and must not be taken for a missing one.
    QTest::newRow("level 0") << "ov-X-APP-DEV-0" << QStringList{"alarmLevel=Info"} << QVariant(0);
    // "ALARM_LEVEL:high" comes after "ALARM_LEVEL:1" and replaces it. As "high" is no number, the
    // edit role must not keep the earlier 1. "TYPE:Valve" lacks a field and "TYPE::PLC1" has an
    // empty type, so neither alarmType nor master appears.
    QTest::newRow("malformed entries ignored, later level wins")
        << "su-X-APP-DEV-3" << QStringList{"alarmLevel=high"} << QVariant();
    // Waiting alarms are answered even without a property.
    QTest::newRow("empty configuration") << "ov-X-APP-DEV-4" << QStringList() << QVariant();
}

void MirantPropertiesTest::configurationTexts()
{
    QFETCH(QString, dp);
    QFETCH(QStringList, expected);
    QFETCH(QVariant, level);

    const QSharedPointer<AlarmInstance> alarm = alarmOfDp(dp);
    AlarmMap ready;
    QVERIFY(query({alarm}, ready));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(m_receiver.m_ids, QList<QList<AlarmIdent>>{{alarm->getIdent()}});
    QCOMPARE(mirantProperties(m_receiver.m_values.first()), expected);
    QCOMPARE(m_receiver.m_values.first().getProperty(QStringLiteral("alarmLevel"), Qt::EditRole, false), level);
}

// atOnce tells whether the release happens inside the query call or only with the answer.
// platformErrors counts the errors that reach the platform's handler instead of the plug-in's log.
void MirantPropertiesTest::unreadableConfigurationsReleased_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("platformErrors");

    const QString dp = QStringLiteral("Sys:ov-X-APP-DEV-1");
    // The data point has no name any more, so the reported element starts with the dot. Without an
    // identifier to read, the alarm is released within the call.
    QTest::newRow("element name unknown")
        << "vanished" << true
        << QStringList{"2|Failed to find DpIdentifier for DPE "
                       "'.statusInformation.configuration.deviceConfiguration:_online.._value'"}
        << 0;
    QTest::newRow("request refused") << "refuse" << true << QStringList{"3|dpGet() failed for 1 DPE(s)"} << 0;
    // The request itself is accepted, so the failure is known only when the answer arrives, and
    // the plug-in logs nothing above level 0.
    QTest::newRow("answer with an error") << "error" << false << QStringList() << 1;
    QTest::newRow("item without result") << "marker" << false << QStringList() << 0;
    QTest::newRow("value not a text list")
        << "digital" << false
        << QStringList{"3|Expected Variable type is DYNANYTYPE_VAR, but the real type is TEXT_VAR",
                       "2|the result is not dyn_string for Sys:ov-X-APP-DIG-1"}
        << 0;
}

void MirantPropertiesTest::unreadableConfigurationsReleased()
{
    QFETCH(QString, fault);
    QFETCH(bool, atOnce);
    QFETCH(QStringList, messages);
    QFETCH(int, platformErrors);

    const QString configElement = QStringLiteral("ov-X-APP-DEV-1.statusInformation.configuration.deviceConfiguration");
    QString dp = QStringLiteral("ov-X-APP-DEV-1");
    // The fault is set up before the query, because it affects the next request or answer.
    if (fault == QLatin1String("refuse"))
        sim::refuseRequests(1);
    else if (fault == QLatin1String("error"))
        sim::failNextAnswer(55, QStringLiteral("no such config"), true);
    else if (fault == QLatin1String("marker"))
        QVERIFY(sim::setItemMarker(configElement, 1));
    else if (fault == QLatin1String("digital"))
        dp = QStringLiteral("ov-X-APP-DIG-1");

    // An identifier of the alarm type whose data point is gone from the platform.
    const QSharedPointer<AlarmInstance> alarm =
        fault == QLatin1String("vanished")
            ? QSharedPointer<AlarmInstance>(new AlarmInstance(
                  &m_log, AlarmIdent(DpIdentifier(1, 99, 2, 23, 0, 0, m_analogType), came, 0), Constants::ArchiveOracle))
            : alarmOfDp(dp);
    AlarmMap ready;
    QVERIFY(query({alarm}, ready));
    // An alarm released at once does not appear in ready either: it gets an empty property set
    // through the receiver.
    QVERIFY(ready.isEmpty());
    QCOMPARE(m_receiver.m_ids.size(), atOnce ? 1 : 0);
    QVERIFY(sim::waitForIdle());
    // Released with an empty property set: nobody waits for them.
    QCOMPARE(m_receiver.m_ids, QList<QList<AlarmIdent>>{{alarm->getIdent()}});
    QVERIFY(m_receiver.m_values.first().isEmpty());
    QCOMPARE(messagesOf(m_log.messages(), {1, 2, 3}), messages);
    QCOMPARE(sim::recordedErrors().size(), platformErrors);

    // The failure is kept: a later alarm of the data point is released at once, unread.
    m_receiver.clear();
    // Only the difference to this number is checked, so it does not matter how many requests the
    // chosen fault has led to so far.
    const int requests = sim::requestCount();
    const QSharedPointer<AlarmInstance> next(new AlarmInstance(&m_log, alarm->getIdent(), Constants::ArchiveOracle));
    AlarmMap batch{{AlarmIdent::create(alarm->getIdent(), came.addSecs(60), 0), next}};
    // The first query was for ArchiveValarch and this one is for ArchiveOracle: the kept failure
    // holds for the data point whatever the mode.
    QVERIFY(m_configuration->queryExtendedProperties(Constants::ArchiveOracle, batch, ready));
    QCOMPARE(m_receiver.m_ids.size(), 1);
    QVERIFY(m_receiver.m_values.first().isEmpty());
    QCOMPARE(sim::requestCount(), requests);
}

// The source is deleted while its answer is still held back. The late answer must neither reach
// the receiver nor touch the deleted source.
void MirantPropertiesTest::answerAfterSourceIsGone()
{
    sim::holdAnswers(true);
    AlarmMap ready;
    QVERIFY(query({alarmOfDp(QStringLiteral("ov-X-APP-DEV-1"))}, ready));
    delete m_configuration;
    m_configuration = nullptr;
    // Drops what the query and the deletion logged, so that the two messages counted below come
    // from the answer alone.
    m_log.clear();
    sim::holdAnswers(false);
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QVERIFY(sim::waitForIdle());
    QVERIFY(m_receiver.m_ids.isEmpty());
    // Only the answer object's own traces.
    const QStringList messages = m_log.messages();
    QCOMPARE(messages.size(), 2);
    // The address in the text changes from run to run, so only the start and the end are compared.
    // "owner 0" shows that the answer had lost its owner before it was called back, and the next
    // message that it is destroyed afterwards.
    QVERIFY(messages.at(0).startsWith(QLatin1String("0|callBack() of DpGetResponse 0x")));
    QVERIFY(messages.at(0).endsWith(QLatin1String(" for owner 0")));
    QVERIFY(messages.at(1).startsWith(QLatin1String("0|destroying DpGetResponse 0x")));
}

void MirantPropertiesTest::errorAfterTheValues()
{
    // The values before the error group are taken; the error goes to the platform's handler.
    sim::failNextAnswer(56, QStringLiteral("late trouble"));
    const QSharedPointer<AlarmInstance> alarm = alarmOfDp(QStringLiteral("ov-X-APP-DEV-2"));
    AlarmMap ready;
    QVERIFY(query({alarm}, ready));
    QVERIFY(sim::waitForIdle());
    // Compare the row "answer with an error" of unreadableConfigurationsReleased(), where the
    // alarm gets an empty set. Here the values arrived first and are delivered as usual.
    QCOMPARE(m_receiver.counts(), QList<int>{1});
    QCOMPARE(mirantProperties(m_receiver.m_values.first()), QStringList{"alarmLevel=7"});
    QCOMPARE(sim::recordedErrors().size(), 1);
    QCOMPARE(sim::recordedErrors().first().getErrorId(), 56);
}

// Runs with a QCoreApplication, so no display is needed. The include of the .moc file has to stay,
// because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(MirantPropertiesTest)
#include "tst_mirantproperties.moc"
