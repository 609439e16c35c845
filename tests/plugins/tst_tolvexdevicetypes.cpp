#include "PluginTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmSourceConfiguration.h"
#include "PluginProject.h"
#include "Sim.h"

#include <QtTest>

using namespace PluginTestSupport;

namespace
{
// One data point of the device definition type: its name and the texts of its
// elements "dpType" and "type".
struct Definition
{
    QString dp;
    QString dpType;
    QString type;
};
}
Q_DECLARE_METATYPE(QList<Definition>)

// The device-type table of the TOLVEX plug-in: read once per plug-in instance
// from the device definition data points, with the fallbacks for empty texts and
// every way the read can fail. Each row loads a fresh copy of the plug-in, whose
// factory has read nothing yet.
class TolvexDeviceTypesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deviceTypeTable_data();
    void deviceTypeTable();

private:
    LogCapture m_log;
    PluginProject* m_project = nullptr;
    int m_copies = 0;
};

void TolvexDeviceTypesTest::init()
{
    sim::reset();
    QVERIFY(sim::addSystem(1, QStringLiteral("Sys"), true));
    m_project = new PluginProject;
    useFreshCopy(*m_project, QStringLiteral("copy%1").arg(++m_copies), QStringLiteral("Gorlat"));
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_log.clear();
}

void TolvexDeviceTypesTest::cleanup()
{
    delete m_project;
    m_project = nullptr;
    sim::reset();
}

void TolvexDeviceTypesTest::deviceTypeTable_data()
{
    QTest::addColumn<QStringList>("elements");
    QTest::addColumn<QList<Definition>>("definitions");
    QTest::addColumn<QString>("fault");
    // "<data point type>=<device type>" for every entry of the table, in key order.
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("messages");

    const QStringList both{QStringLiteral("type"), QStringLiteral("dpType")};
    QTest::newRow("definitions read")
        << both
        << QList<Definition>{{"PumpDef", "PumpType", " Pump "},
                             {"ValveDef", " ValveType ", "Valve"},
                             // Empty texts: the name up to its last "Info".
                             {"MotorInfoBoxInfo", "", ""},
                             {"Blank", "BlankType", "  "},
                             // A later definition of the same data point type wins.
                             {"ValveDef2", "ValveType", "SlideValve"}}
        << QString() << QStringList{"BlankType=Blank", "MotorInfoBox=MotorInfoBox", "PumpType=Pump", "ValveType=SlideValve"}
        << QStringList();
    QTest::newRow("definition type unknown")
        << QStringList() << QList<Definition>() << QString() << QStringList()
        << QStringList{"3|Convert DP type name _TxDeviceDefinition to DpTypeId failed"};
    QTest::newRow("element type unknown")
        << QStringList{QStringLiteral("dpType")} << QList<Definition>() << QString() << QStringList()
        << QStringList{"3|Failed to get ID of DPE 'type' of DP type _TxDeviceDefinition"};
    QTest::newRow("element dpType unknown")
        << QStringList{QStringLiteral("type")} << QList<Definition>() << QString() << QStringList()
        << QStringList{"3|Failed to get ID of DPE 'dpType' of DP type _TxDeviceDefinition"};
    QTest::newRow("no definitions")
        << both << QList<Definition>() << QString() << QStringList()
        << QStringList{"2|No DPs of type _TxDeviceDefinition found for TOLVEX device type identification"};
    QTest::newRow("read refused")
        << both << QList<Definition>{{"PumpDef", "PumpType", "Pump"}} << "refuse" << QStringList()
        << QStringList{"3|dpGet() call failed for DPE(s): Sys:PumpDef.dpType:_online.._value | "
                       "Sys:PumpDef.type:_online.._value",
                       "3|dpGet() failed for TOLVEX device type identification: dpGet() call failed for DPE(s): "
                       "Sys:PumpDef.dpType:_online.._value | Sys:PumpDef.type:_online.._value"};
    QTest::newRow("read answered with an error")
        << both << QList<Definition>{{"PumpDef", "PumpType", "Pump"}} << "error" << QStringList()
        << QStringList{"3|dpGet() failed for TOLVEX device type identification: archive gone"};
}

void TolvexDeviceTypesTest::deviceTypeTable()
{
    QFETCH(QStringList, elements);
    QFETCH(QList<Definition>, definitions);
    QFETCH(QString, fault);
    QFETCH(QStringList, table);
    QFETCH(QStringList, messages);

    if (!elements.isEmpty()) {
        QList<QPair<QString, VariableType>> typeElements;
        for (const QString& element : elements)
            typeElements << qMakePair(element, TEXT_VAR);
        QVERIFY(sim::addType(QStringLiteral("_TxDeviceDefinition"), typeElements) != 0);
    }
    for (const Definition& definition : definitions) {
        QVERIFY(sim::addDp(definition.dp, QStringLiteral("_TxDeviceDefinition")) != 0);
        QVERIFY(sim::setValue(definition.dp + QStringLiteral(".dpType"), definition.dpType));
        QVERIFY(sim::setValue(definition.dp + QStringLiteral(".type"), definition.type));
    }
    if (fault == QLatin1String("refuse"))
        sim::refuseRequests(1);
    else if (fault == QLatin1String("error"))
        sim::failNextAnswer(77, QStringLiteral("archive gone"));

    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configure(configuration, QStringLiteral("Gorlat")));
    // The property source is created, and the table read, on first use.
    QCOMPARE(configuration.getAllAlarmProps().constLast().m_id, QStringLiteral("scope"));
    QCOMPARE(messagesOf(m_log.messages(), {2, 3}), messages);
    QCOMPARE(sim::recordedErrors().size(), fault == QLatin1String("error") ? 1 : 0);

    // The table as the alarms see it: the device type of their data point type.
    const QDateTime time(QDate(2024, 5, 1), QTime(10, 0));
    QStringList seen;
    for (const QString& dpType : QStringList{"BlankType", "MotorInfoBox", "PumpType", "ValveType", "Unknown"}) {
        const QSharedPointer<AlarmInstance> alarm =
            namedAlarm(&m_log, QStringLiteral("Sys:gone.value"), dpType, time);
        configuration.extendAlarm(*alarm);
        const QVariant deviceType = alarm->getProperty(QStringLiteral("deviceType"), Qt::DisplayRole, false);
        if (deviceType.isValid())
            seen << dpType + QLatin1Char('=') + deviceType.toString();
    }
    QCOMPARE(seen, table);

    // The table is never read again by this plug-in instance, not even after a failure.
    const int requests = sim::requestCount();
    AlarmSourceConfiguration second(&m_log);
    QVERIFY(configure(second, QStringLiteral("Gorlat")));
    QVERIFY(!second.getAllAlarmProps().isEmpty());
    QCOMPARE(sim::requestCount(), requests);
}

QTEST_GUILESS_MAIN(TolvexDeviceTypesTest)
#include "tst_tolvexdevicetypes.moc"
