#include "TestPlant.h"
#include "EmptyPluginProject.h"
#include "ModelSignalLog.h"
#include "ModelTestAlarms.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "PropertyId.h"
#include "Sim.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace ModelTestAlarms;

// The live values of the alarms' data point elements in the alarm model.
class LiveValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void valuesOfNewRows();
    void unchangedAndRowlessValues();
    void refreshRequests_data();
    void refreshRequests();

private:
    QSharedPointer<AlarmsModel> model(const QString& trigger, bool keepUnmatched = false)
    {
        AlarmModelConfiguration configuration(&m_log);
        // Alarms of priority 50 and more fail the embedded filters.
        const QJsonObject priorityFilter{{"filter", QJsonObject{{"valueId", "Priority"}, {"numbers", "<50"}}}};
        const QJsonObject ruleSet{{"include", true}, {"filters", QJsonArray{priorityFilter}}};
        const QJsonObject json{{"liveValuesTriggerType", trigger},
                               {"keepUnmatched", keepUnmatched},
                               {"embeddedFilters", QJsonObject{{"filterRulesSets", QJsonArray{ruleSet}}}}};
        if (!configuration.parse(QStringList(), json))
            qWarning() << configuration.getErrorText();
        QSharedPointer<AlarmsModel> result(new AlarmsModel(configuration, nullptr));
        new QAbstractItemModelTester(result.data(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     result.data());
        return result;
    }
    static int liveColumn(const AlarmsModel& alarms)
    {
        const QVector<AlarmProp> props = alarms.getAlarmProperties();
        for (int column = 0; column < props.size(); ++column) {
            if (props.at(column).m_id == PropertyId::LiveDpeValue)
                return column;
        }
        return -1;
    }
    static void deliver(AlarmsModel& alarms, const QList<AlarmIdent>& ids, const QVariant& raw)
    {
        QVERIFY(QMetaObject::invokeMethod(&alarms, "newLiveDpeValue", Q_ARG(QList<AlarmIdent>, ids),
                                          Q_ARG(QVariant, raw), Q_ARG(QString, raw.toString()),
                                          Q_ARG(QDateTime, QDateTime::currentDateTime())));
    }

    LogCapture m_log;
    EmptyPluginProject m_project;
};

void LiveValuesTest::initTestCase()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

void LiveValuesTest::init()
{
    m_log.clear();
}

void LiveValuesTest::valuesOfNewRows()
{
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("all"));
    const int column = liveColumn(*alarms);
    QVERIFY(column >= 0);
    ModelSignalLog signalLog(alarms.data());
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100), AlarmSpec().at(101).of("pump.b"), AlarmSpec().at(102)}),
                         false);
    // Every new row asks for its element's value; one change covers the rows of a read cycle.
    QTRY_COMPARE_WITH_TIMEOUT(signalLog.m_lines.size(), 3, 30000);
    QCOMPARE(signalLog.take(), (QStringList{"insert 0..2", "batch", "change 0..2"}));
    QCOMPARE(alarms->data(alarms->index(0, column)), QVariant(QStringLiteral("12.50 bar")));
    QCOMPARE(alarms->data(alarms->index(0, column), Qt::EditRole), QVariant(12.5));
    QCOMPARE(alarms->data(alarms->index(1, column)), QVariant(QStringLiteral("7")));
    QCOMPARE(alarms->data(alarms->index(2, column)), QVariant(QStringLiteral("12.50 bar")));
}

void LiveValuesTest::unchangedAndRowlessValues()
{
    const QSharedPointer<AlarmsModel> alarms = model(QStringLiteral("none"), true);
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100).prio(1), AlarmSpec().at(101).prio(90)}), false);
    QCOMPARE(alarms->rowCount(), 1);
    ModelSignalLog signalLog(alarms.data());
    deliver(*alarms, {ident("pump.a", 100)}, 3);
    QVERIFY(QMetaObject::invokeMethod(alarms.data(), "updateLiveValuesBatchDone"));
    QCOMPARE(signalLog.take(), QStringList{"change 0..0"});

    // The same value again changes nothing; a row-less alarm takes its value without a signal.
    deliver(*alarms, {ident("pump.a", 100), ident("pump.a", 101)}, 3);
    QVERIFY(QMetaObject::invokeMethod(alarms.data(), "updateLiveValuesBatchDone"));
    QVERIFY(m_log.messages().contains(QStringLiteral("0|live DPEs update batch done, total alarms updated 1 of 2")));
    QCOMPARE(signalLog.take(), QStringList());
    QCOMPARE(alarms->getAlarmByIdent(ident("pump.a", 101))->getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false),
             QVariant(3));
}

void LiveValuesTest::refreshRequests_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << "none" << "0|no live DPE values required";
    QTest::newRow("filtered: accepted alarms only") << "filtered" << "0|add live requests for 1 alarm(s)";
    QTest::newRow("all, kept row-less alarms too") << "all" << "0|add live requests for 3 alarm(s)";
}

void LiveValuesTest::refreshRequests()
{
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    const QSharedPointer<AlarmsModel> alarms = model(trigger, true);
    alarms->updateAlarms(batch(&m_log, {AlarmSpec().at(100), AlarmSpec().at(101), AlarmSpec().at(102).prio(90)}), false);
    alarms->getAlarmAtRow(1)->setAcceptedByFilters(true);
    m_log.clear();
    QVERIFY(QMetaObject::invokeMethod(alarms.data(), "updatePeriodGone"));
    QVERIFY2(m_log.messages().contains(message), qPrintable(m_log.messages().join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(LiveValuesTest)
#include "tst_livevalues.moc"
