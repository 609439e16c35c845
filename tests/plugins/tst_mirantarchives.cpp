// Both archives select every alarm that the in-memory filter passes on the MIRANT
// properties, compared alert by alert: the relational archive's statement read
// with SQL's three-valued logic against archive rows, the value archive's query
// read by the simulated platform against archived alerts.
//
// The generated comparison runs every property of the plug-in with every filter
// kind in include and exclude sets, with seeded values, over seeded names in and
// outside the package's naming and comments of five, six and seven fields whose
// history (the relational archive's) differs from the element's comment now.
// Defaults: seed 20240501, 168 rounds. Another campaign:
//   PLUGIN_ARCHIVE_SEED=<seed> PLUGIN_ARCHIVE_ROUNDS=<rounds> ./tst_mirantarchives

#include "ArchiveComparison.h"
#include "FilterJsonGenerator.h"
#include "PluginTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmSourceConfiguration.h"
#include "PluginProject.h"
#include "QueryFilterJson.h"
#include "Sim.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace PluginTestSupport;

namespace
{
const QStringList brevoTypes{"BREVO_AnalogAlarm", "BREVO_DigitalAlarm"};
const QStringList properties{"timeUtc", "application", "deviceType", "alias",   "domain", "nature",
                             "description", "alarmType", "master", "alarmLevel", "ovPanel", "s"};

// An alarm element with its comment and alias now and, in the relational
// archive, the comment and alias of the history valid at its alert time (a null
// text: none; the column is NULL); for the two alarm types what their device
// configuration gives. A deleted element is known only to the relational archive.
struct Element
{
    QString dp;
    QString type;
    QString comment;
    QString alias;
    QString historyComment;
    QString historyAlias;
    QString alarmType;
    QString master;
    bool deleted = false;
};

QString pattern(const QString& property, const QString& text)
{
    return QStringLiteral(R"({"filter": {"valueId": "%1", "pattern": "%2"}})").arg(property, text);
}

QString sets(const QStringList& ruleSets)
{
    return '[' + ruleSets.join(", ") + ']';
}
}

Q_DECLARE_METATYPE(QVector<Element>)

class MirantArchivesTest : public QObject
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

    // Seeded elements, and the values that their alarms show for a property, now
    // or at the alert time, from which the filters take their texts.
    static Element randomElement(QRandomGenerator& random);
    static QStringList valuesOf(const QVector<Element>& elements, const QString& property);
    static QString randomName(QRandomGenerator& random);
    static QString randomComment(QRandomGenerator& random);

    LogCapture m_log;
    PluginProject m_project;
    AlarmSourceConfiguration* m_configuration = nullptr;
};

void MirantArchivesTest::initTestCase()
{
    QVERIFY(startArchivePlatform());
    for (const QString& type : brevoTypes + QStringList{"Pump", "Valve"})
        QVERIFY(sim::addType(type, {{"alarm", INTEGER_VAR}}));
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_configuration = configureForArchives(m_project, &m_log, QStringLiteral("Felsin"));
    QVERIFY(m_configuration);
}

void MirantArchivesTest::cleanupTestCase()
{
    delete m_configuration;
    sim::reset();
}

void MirantArchivesTest::init()
{
    m_log.clear();
}

QString MirantArchivesTest::compareBoth(const QVector<Element>& elements, const QString& setsJson, bool matchCase)
{
    QVector<ArchiveComparison::Alert> alerts;
    for (const Element& element : elements) {
        ArchiveComparison::Alert alert;
        alert.dp = element.dp;
        alert.type = element.type;
        alert.element = QStringLiteral("alarm");
        alert.comment = element.comment;
        alert.alias = element.alias;
        alert.deleted = element.deleted;
        if (!element.historyComment.isNull())
            alert.columns.insert(QStringLiteral("mirantDpeComment.comment_"), element.historyComment);
        if (!element.historyAlias.isNull())
            alert.columns.insert(QStringLiteral("mirantDpeAlias.alias"), element.historyAlias);
        alerts << alert;
    }
    // The two alarm types get their alarm type and master with the device configuration.
    return ArchiveComparison::compareArchives(
        &m_log, *m_configuration, alerts, setsJson, matchCase,
        [&elements](int alert, Constants::SourceMode, AlarmInstance& alarm) {
            const Element& element = elements.at(alert);
            if (!element.alarmType.isEmpty())
                alarm.setProperty(QStringLiteral("alarmType"), element.alarmType, Qt::DisplayRole, false);
            if (!element.master.isEmpty())
                alarm.setProperty(QStringLiteral("master"), element.master, Qt::DisplayRole, false);
        });
}

void MirantArchivesTest::fixedCases_data()
{
    QTest::addColumn<QVector<Element>>("elements");
    QTest::addColumn<QString>("sets");

    using QueryFilterJson::ruleSet;
    // Memory passes an archived alarm on the comment's field now as well as on
    // the one of its history, which is all that the statement sees.
    const Element renamed{"ov-PLC1-WATER-PUMP-1", "Pump", "D2~N2~NEW~Now~Valve~P2", "ALIAS-NOW",
                          "D1~N1~OLD~Then~Motor~P1", "ALIAS-THEN"};
    const Element unnamed{"xy-feed", "Pump", "Feed pump", {}, "Old pump", {}};
    const Element other{"ov-PLC2-AIR-FAN-2", "Valve", "D9~N9~FAN~Fan~Motor~", {}, "D9~N9~FAN~Fan~Motor~", {}};
    const QVector<Element> comments{renamed, unnamed, other};
    QTest::newRow("alias now") << comments << sets({ruleSet({pattern("alias", "NEW*")})});
    QTest::newRow("domain now") << comments << sets({ruleSet({pattern("domain", "D2")})});
    QTest::newRow("nature now") << comments << sets({ruleSet({pattern("nature", "N2")})});
    QTest::newRow("description now") << comments << sets({ruleSet({pattern("description", "Now")})});
    QTest::newRow("description now, other names") << comments << sets({ruleSet({pattern("description", "Feed*")})});
    QTest::newRow("panel now") << comments << sets({ruleSet({pattern("ovPanel", "P2")})});
    QTest::newRow("alarm type now") << comments << sets({ruleSet({pattern("alarmType", "Valve")})});
    // An exclude set on the history alone excludes less than memory: not exact.
    QTest::newRow("exclude domain now") << comments << sets({ruleSet({pattern("domain", "D2")}, false)});
    QTest::newRow("exclude alias then") << comments << sets({ruleSet({pattern("alias", "OLD")}, false)});

    // The relational archive's name column gives the name fields of every name of
    // four parts or more.
    const QVector<Element> names{{"xy-B2-PLC1-OIL-PUMP-1", "Pump", {}, {}, {}, {}},
                                 {"su-A-B2-PLC1-OIL-13", "Pump", {}, {}, {}, {}},
                                 {"ov-PLC1-WATER", "Pump", {}, {}, {}, {}}};
    QTest::newRow("device type, other names") << names << sets({ruleSet({pattern("deviceType", "OIL*")})});
    QTest::newRow("application, other names") << names << sets({ruleSet({pattern("application", "PLC1")})});
    // A name form's "%" spans dashes: application PLC1 selects su-A-B2-PLC1-OIL-13,
    // whose application is B2. Such a condition is no exact one.
    QTest::newRow("application wider than the filter")
        << QVector<Element>{{"su-A-B2-PLC1-OIL-13", "Pump", {}, {}, {}, {}},
                            {"ov-PLC1-WATER-PUMP-2", "Pump", {}, {}, {}, {}}}
        << sets({ruleSet({pattern("application", "PLC1")})});

    // The value archive's conditions on the data point type (the relational
    // archive holds no comment history for the last element).
    const QVector<Element> types{{"ov-B1-GAS-TANK-1", "BREVO_AnalogAlarm", "D3~N3~TANK~Level~Pump~P3", {}, {}, {},
                                  "Valve", "PLC1"},
                                 {"ov-B2-GAS-TANK-2", "BREVO_DigitalAlarm", {}, {}, {}, {}, "Motor", "PLC2"},
                                 {"su-P1-GAS-PUMP-3", "Pump", "D3~N3~PUMP~Level~Valve~P3", {}, {}, {}}};
    QTest::newRow("alarm type, both types") << types << sets({ruleSet({pattern("alarmType", "Valve")})});
    QTest::newRow("master") << types << sets({ruleSet({pattern("master", "PLC2")})});
}

void MirantArchivesTest::fixedCases()
{
    QFETCH(QVector<Element>, elements);
    QFETCH(QString, sets);
    const QString failure = compareBoth(elements, sets, true);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QString MirantArchivesTest::randomName(QRandomGenerator& random)
{
    static const QStringList prefixes{"ov", "su", "ov", "su", "xy", "OV", "ov_", ""};
    static const QStringList words{"PLC1", "B2", "WATER", "OIL", "PUMP", "A_B", "1%", "x", "", "ov", "su"};
    QStringList parts{prefixes.at(random.bounded(prefixes.size()))};
    for (int count = random.bounded(6); count > 0; --count)
        parts << words.at(random.bounded(words.size()));
    const QString name = parts.join(QLatin1Char('-'));
    return name.isEmpty() ? QStringLiteral("x") : name;
}

QString MirantArchivesTest::randomComment(QRandomGenerator& random)
{
    static const QStringList fields{"", "D1", "D2", "N1", "PUMP", "PUMP-A", "OLD", "NEW", "Feed", "Valve", "P1", "A_B",
                                    "100%"};
    static const QList<int> counts{1, 5, 6, 6, 6, 6, 7};
    if (random.bounded(8) == 0)
        return QString();
    QStringList parts;
    for (int count = counts.at(random.bounded(counts.size())); count > 0; --count)
        parts << fields.at(random.bounded(fields.size()));
    return parts.join(QLatin1Char('~'));
}

Element MirantArchivesTest::randomElement(QRandomGenerator& random)
{
    static const QStringList types = brevoTypes + QStringList{"Pump", "Pump", "Valve"};
    static const QStringList aliases{"ALIAS", "PUMP-A", "NEW", ""};
    static const QStringList alarmTypes{"Valve", "Motor", "Valve,Motor"};
    static const QStringList masters{"PLC1", "PLC2", "PLC1,PLC2"};
    Element element;
    element.dp = randomName(random);
    element.type = types.at(random.bounded(types.size()));
    element.comment = randomComment(random);
    // The history is the comment now, another one, or none.
    switch (random.bounded(3)) {
    case 0: element.historyComment = element.comment; break;
    case 1: element.historyComment = randomComment(random); break;
    default: break;
    }
    if (random.bounded(3) != 0)
        element.alias = aliases.at(random.bounded(aliases.size()));
    if (random.bounded(3) != 0)
        element.historyAlias = random.bounded(2) ? element.alias : aliases.at(random.bounded(aliases.size()));
    if (brevoTypes.contains(element.type) && random.bounded(4) != 0) {
        element.alarmType = alarmTypes.at(random.bounded(alarmTypes.size()));
        element.master = masters.at(random.bounded(masters.size()));
    }
    element.deleted = random.bounded(12) == 0;
    return element;
}

QStringList MirantArchivesTest::valuesOf(const QVector<Element>& elements, const QString& property)
{
    static const QStringList commentFields{"domain", "nature", "alias", "description", "alarmType", "ovPanel"};
    const int field = commentFields.indexOf(property);
    QStringList values;
    for (const Element& element : elements) {
        const QStringList parts = (QStringLiteral("Sys:") + element.dp + QStringLiteral(".alarm")).split('-');
        if (property == QLatin1String("application"))
            values << parts.value(2);
        else if (property == QLatin1String("deviceType"))
            values << parts.value(3);
        for (const QString& comment : {element.comment, element.historyComment}) {
            if (field >= 0)
                values << comment.split(QLatin1Char('~')).value(field);
            if (property == QLatin1String("description"))
                values << comment;
        }
        if (property == QLatin1String("alias"))
            values << element.alias << element.historyAlias;
        else if (property == QLatin1String("alarmType"))
            values << element.alarmType;
        else if (property == QLatin1String("master"))
            values << element.master;
    }
    values.removeAll(QString());
    values.removeDuplicates();
    return values;
}

void MirantArchivesTest::generated_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rounds");
    const ArchiveComparison::Campaign campaign = ArchiveComparison::campaign(20240501u, 168);
    QTest::newRow(qPrintable(ArchiveComparison::campaignName(campaign))) << campaign.seed << campaign.rounds;
}

void MirantArchivesTest::generated()
{
    QFETCH(quint32, seed);
    QFETCH(int, rounds);
    QRandomGenerator random(seed);
    FilterJsonGenerator filters(random);
    for (int round = 0; round < rounds; ++round) {
        QVector<Element> elements;
        QStringList names;
        for (int count = 8 + random.bounded(8); count > 0; --count) {
            const Element element = randomElement(random);
            if (names.contains(element.dp))
                continue;
            names << element.dp;
            elements << element;
        }
        QString description;
        const QString json = filters.roundSets(
            round, properties, [&elements](const QString& property) { return valuesOf(elements, property); },
            description);
        const bool matchCase = random.bounded(4) != 0;
        if (!ArchiveComparison::isReadable(&m_log, json))
            continue;
        const QString failure = compareBoth(elements, json, matchCase);
        QVERIFY2(failure.isEmpty(),
                 qPrintable(ArchiveComparison::roundText(seed, round, description, matchCase, json) + failure));
    }
}

QTEST_GUILESS_MAIN(MirantArchivesTest)
#include "tst_mirantarchives.moc"
