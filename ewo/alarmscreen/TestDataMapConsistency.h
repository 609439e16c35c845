#ifndef TESTDATAMAPCONSISTENCY_H
#define TESTDATAMAPCONSISTENCY_H

#include "AlarmInstance.h"
#include "MsgLoggingProducer.h"
#include "QueryBuilder.h"
#include "WaitForAnswer.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmsScreenWidget;
class DpMsgAnswer;

// One run of the active-alarm self-test: asks the event manager once for the pending
// alerts of every connected system, with the live source's kind of query, and
// compares them alarm by alarm with the alarms the screen holds. The outcome comes
// with testFinished, together with the request text the script passed; details go
// to the screen's log.
class TestDataMapConsistency : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // Receives the answers of the test's queries and hands them, decoded, to the test.
    class TestConsistencyLink : public WaitForAnswer
    {
    public:
        explicit TestConsistencyLink(TestDataMapConsistency* test);
        ~TestConsistencyLink() override;

        void callBack(DpMsgAnswer& answer) override;

    private:
        TestDataMapConsistency* m_test;
    };

    TestDataMapConsistency(const MsgLoggingProducer* logger, const QString& request, QObject* parent);
    ~TestDataMapConsistency() override;

    // Sends one query per connected system; the answers come later.
    void startTest(AlarmsScreenWidget* widget);
    // One decoded answer; the comparison runs when every queried system has answered.
    void receiveAnswer(AlarmMap& alarms);
    void compareAlarms();

signals:
    void testFinished(TestDataMapConsistency* test, QString request, bool result);

private:
    // Counts an answer with no alarms: a system whose query was not sent.
    void receiveEmptyAnswer();
    // Reports the result; a test whose screen or receiver is gone disposes of itself.
    void finish(bool result);

    TestConsistencyLink m_link;
    // The screen may go while the answers are on their way.
    QPointer<AlarmsScreenWidget> m_screenWidget;
    QString m_request;
    int m_answerCount;
    AlarmMap m_receivedAlarms;
    QStringList m_systems;
    QSharedPointer<QueryBuilder> m_queryBuilder;
    bool m_finished;
};

#endif // TESTDATAMAPCONSISTENCY_H
