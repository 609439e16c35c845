// Both archives select every alarm that the in-memory filter passes on the TOLVEX
// properties, compared alert by alert: the relational archive's statement read
// with SQL's three-valued logic against archive rows, the value archive's query
// read by the simulated platform against archived alerts.
//
// The generated comparison runs every property of the plug-in with every filter
// kind in include and exclude sets, with seeded values, over alarms of data point
// types with a device type, with an empty one and with none, of every priority
// range (none at all in the relational archive).
// Defaults: seed 20240502, 168 rounds. Another campaign:
//   PLUGIN_ARCHIVE_SEED=<seed> PLUGIN_ARCHIVE_ROUNDS=<rounds> ./tst_tolvexarchives

#include "ArchiveComparison.h"
#include "FilterJsonGenerator.h"
#include "PluginTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmSourceConfiguration.h"
#include "PluginProject.h"
#include "PropertyId.h"
#include "QueryFilterJson.h"
#include "Sim.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace PluginTestSupport;

namespace
{
const QStringList properties{"alias", "deviceDescription", "onlineValue", "cameTime", "deviceType", "scope"};
// Data point types with a device type, with an empty one, with a quote, with one
// that the value archive cannot quote, and without.
const QStringList dpTypes{"PumpType", "ValveType", "GateType", "EmptyType", "O'Type", "Odd\"Type", "OtherType"};

// An alarm element and its alert's priority: -1 none (the relational archive's
// column is NULL; the value archive's alerts always have one, 0).
struct Element
{
    QString dp;
    QString type;
    int priority;
    bool deleted;
};

QString filterOf(const QString& property, const QString& kind, const QString& value)
{
    return QStringLiteral(R"({"filter": {"valueId": "%1", "%2": %3}})").arg(property, kind, value);
}

QString sets(const QStringList& ruleSets)
{
    return '[' + ruleSets.join(", ") + ']';
}
}

Q_DECLARE_METATYPE(QVector<Element>)

class TolvexArchivesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fixedCases_data();
    void fixedCases();
    void generated_data();
    void generated();

private:
    // Both archives compared for the elements and the rule sets; empty when both hold.
    QString compareBoth(const QVector<Element>& elements, const QString& setsJson, bool matchCase);

    LogCapture m_log;
    PluginProject m_project;
    AlarmSourceConfiguration* m_configuration = nullptr;
};

void TolvexArchivesTest::initTestCase()
{
    QVERIFY(startArchivePlatform());
    QVERIFY(sim::addType(QStringLiteral("_TxDeviceDefinition"), {{"type", TEXT_VAR}, {"dpType", TEXT_VAR}}));
    const QList<QStringList> definitions{{"PumpDef", "PumpType", "Pump"},   {"ValveDef", "ValveType", "Valve"},
                                         {"GateDef", "GateType", "Valve"},  {"Info", "EmptyType", ""},
                                         {"QuoteDef", "O'Type", "Quoted"}, {"OddDef", "Odd\"Type", "Odd"}};
    for (const QStringList& definition : definitions) {
        QVERIFY(sim::addDp(definition.at(0), QStringLiteral("_TxDeviceDefinition")));
        QVERIFY(sim::setValue(definition.at(0) + QStringLiteral(".dpType"), definition.at(1)));
        QVERIFY(sim::setValue(definition.at(0) + QStringLiteral(".type"), definition.at(2)));
    }
    for (const QString& type : dpTypes)
        QVERIFY(sim::addType(type, {{"value", FLOAT_VAR}}));
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_configuration = configureForArchives(m_project, &m_log, QStringLiteral("Gorlat"));
    QVERIFY(m_configuration);
}

void TolvexArchivesTest::cleanupTestCase()
{
    delete m_configuration;
    sim::reset();
}

void TolvexArchivesTest::init()
{
    m_log.clear();
}

QString TolvexArchivesTest::compareBoth(const QVector<Element>& elements, const QString& setsJson, bool matchCase)
{
    QVector<ArchiveComparison::Alert> alerts;
    for (const Element& element : elements) {
        ArchiveComparison::Alert alert;
        alert.dp = element.dp;
        alert.type = element.type;
        alert.element = QStringLiteral("value");
        alert.deleted = element.deleted;
        if (element.priority >= 0)
            alert.columns.insert(QStringLiteral("ah.prio"), element.priority);
        alert.attributes.insert(QStringLiteral("_prior"), qMax(element.priority, 0));
        alerts << alert;
    }
    // The value archive's alarms get the priority of their alert.
    return ArchiveComparison::compareArchives(
        &m_log, *m_configuration, alerts, setsJson, matchCase,
        [&elements](int alert, Constants::SourceMode mode, AlarmInstance& alarm) {
            if (mode == Constants::ArchiveValarch)
                alarm.setProperty(PropertyId::Priority, qMax(elements.at(alert).priority, 0), Qt::DisplayRole, false);
        });
}

void TolvexArchivesTest::fixedCases_data()
{
    QTest::addColumn<QVector<Element>>("elements");
    QTest::addColumn<QString>("sets");

    using QueryFilterJson::ruleSet;
    const QVector<Element> elements{{"Pump1", "PumpType", 55, false}, {"Gate1", "GateType", 45, false},
                                    {"Empty1", "EmptyType", 1, false}, {"Other1", "OtherType", -1, false},
                                    {"Quote1", "O'Type", 95, false}};
    // The value archive's conditions on the data point type.
    QTest::newRow("device type") << elements << sets({ruleSet({filterOf("deviceType", "pattern", R"("Valve")")})});
    QTest::newRow("no device type accepted")
        << elements << sets({ruleSet({filterOf("deviceType", "pattern", R"("Nothing")")})});
    QTest::newRow("device type with a quote")
        << elements << sets({ruleSet({filterOf("deviceType", "singleValue", R"({"QString": "Quoted"})")})});
    QTest::newRow("scope and device type")
        << elements
        << sets({ruleSet({filterOf("scope", "singleValue", R"({"QString": "Global"})"),
                          filterOf("deviceType", "textRules", R"([{"text": "Pump", "method": "exact"}])")})});
}

void TolvexArchivesTest::fixedCases()
{
    QFETCH(QVector<Element>, elements);
    QFETCH(QString, sets);
    const QString failure = compareBoth(elements, sets, true);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TolvexArchivesTest::generated_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rounds");
    const ArchiveComparison::Campaign campaign = ArchiveComparison::campaign(20240502u, 168);
    QTest::newRow(qPrintable(ArchiveComparison::campaignName(campaign))) << campaign.seed << campaign.rounds;
}

void TolvexArchivesTest::generated()
{
    QFETCH(quint32, seed);
    QFETCH(int, rounds);
    static const QList<int> priorities{-1, 0,  1,  2,  39, 40, 45, 49,  50,  55, 59,
                                       60, 65, 70, 79, 80, 89, 90, 200, 255, 256};
    // The values that the alarms show: device types and scopes; the other
    // properties are left to memory in both archives.
    const auto samplesOf = [](const QString& property) {
        if (property == QLatin1String("deviceType"))
            return QStringList{"Pump", "Valve", "Quoted", "Odd", "P"};
        if (property == QLatin1String("scope"))
            return QStringList{"Local", "Global", "Local-Global", "local"};
        return QStringList{"Pump", "1.5", "2024.05.01 10:30:00.000"};
    };
    QRandomGenerator random(seed);
    FilterJsonGenerator filters(random);
    for (int round = 0; round < rounds; ++round) {
        QVector<Element> elements;
        for (int index = 0, count = 6 + random.bounded(8); index < count; ++index) {
            elements << Element{QStringLiteral("dp%1").arg(index), dpTypes.at(random.bounded(dpTypes.size())),
                                priorities.at(random.bounded(priorities.size())), random.bounded(12) == 0};
        }
        QString description;
        const QString json = filters.roundSets(round, properties, samplesOf, description);
        const bool matchCase = random.bounded(4) != 0;
        if (!ArchiveComparison::isReadable(&m_log, json))
            continue;
        const QString failure = compareBoth(elements, json, matchCase);
        QVERIFY2(failure.isEmpty(),
                 qPrintable(ArchiveComparison::roundText(seed, round, description, matchCase, json) + failure));
    }
}

QTEST_GUILESS_MAIN(TolvexArchivesTest)
#include "tst_tolvexarchives.moc"
