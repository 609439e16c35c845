#include "ModelCheck.h"
#include "TestPlant.h"
#include "ModelSignalLog.h"
#include "ModelTestAlarms.h"
#include "SourcedModel.h"
#include "TestProjectSource.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace ModelTestAlarms;

// Alarms of a live source gaining the properties of a real extension plug-in: at
// once from the source, and later through the plug-in's signal into the model.
class ExtendedAlarmsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void propertiesOfThePlugin();

private:
    LogCapture m_log;
    QTemporaryDir m_project;
};

void ExtendedAlarmsTest::initTestCase()
{
    QVERIFY(TestPlant::build());
    // The test plug-in that delivers its properties both at once and later.
    const QString plugins = m_project.path() + QStringLiteral("/bin/plugins");
    QVERIFY(QDir().mkpath(plugins));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/config/plugins/ExtBeta.so"),
                        plugins + QStringLiteral("/ExtBeta.so")));
    sim::setProjectPaths(QStringList{m_project.path()}, m_project.path());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void ExtendedAlarmsTest::propertiesOfThePlugin()
{
    AlarmModelConfiguration configuration(&m_log);
    const QJsonObject plugin{{"name", "ExtBeta"}, {"options", QJsonObject{{"value", "b1"}}}};
    QVERIFY(configuration.parse(QStringList(), QJsonObject{{"AlarmSourceConfiguration",
                                                            QJsonObject{{"plugins", QJsonArray{plugin}}}}}));
    const QSharedPointer<TestProjectSource> source(
        new TestProjectSource(configuration.m_sourceConfig, Constants::Online));
    const QSharedPointer<AlarmsModel> alarms = SourcedModel::create(configuration, source);
    new QAbstractItemModelTester(alarms.data(), ModelCheck::reporting(), alarms.data());

    // The plug-in's properties follow the built-in columns.
    const int columns = AlarmProp::getAll().size();
    QCOMPARE(alarms->columnCount(), columns + 2);
    QCOMPARE(alarms->headerData(columns + 1, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("BetaProp")));

    ModelSignalLog signalLog(alarms.data());
    source->updateAlarms(QStringLiteral("Sys"), batch(&m_log, {AlarmSpec().at(100)}));
    // Extended by the source before the model takes it, then again by the plug-in's
    // later answer, which changes the row.
    QCOMPARE(signalLog.take(), (QStringList{"insert 0..0", "batch", "change 0..0"}));
    QCOMPARE(alarms->data(alarms->index(0, columns + 1)), QVariant(QStringLiteral("b1")));
    QCOMPARE(alarms->getAlarmAtRow(0)->getProperty(QStringLiteral("Shared"), Qt::DisplayRole, false),
             QVariant(QStringLiteral("Beta")));
    QVERIFY(m_log.messages().filter(QStringLiteral("3|")).isEmpty());
}

QTEST_GUILESS_MAIN(ExtendedAlarmsTest)
#include "tst_extendedalarms.moc"
