#include "TestPlant.h"
#include "AlertTables.h"
#include "QueryTestSupport.h"
#include "TestProjectSource.h"

#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "DynVar.h"
#include "HotLinkProcessorRunnable.h"
#include "Sim.h"

#include <QtTest>

using namespace QueryTestSupport;

typedef AlarmSourceProject::AlarmsQueryHotLink HotLink;

// The answer pipeline of the project sources: answer objects, decoding tasks on the
// source's pool and the results' way back to the GUI thread.
class AnswerPipelineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void answersAndGroupsReachTheSource();
    void errorsInAnswersAndGroups();
    void outdatedQueryIsDropped();
    void taskWithoutMessage();
    void goneSourceGetsNothing();
    void closedOrReplacedConnectionIsDropped();
    void resultsOfASystemKeepMessageOrder();
    void changesWaitForTheFirstAnswer();

private:
    QSharedPointer<TestProjectSource> source(QStringList* outsideLog = nullptr)
    {
        return QSharedPointer<TestProjectSource>(
            new TestProjectSource(AlarmSourceConfiguration(&m_log), Constants::Online, outsideLog));
    }
    // A table of count alarms of element a, from the given second on.
    DynVar* alarms(int count, int firstSecond = 100) const
    {
        QList<DynVar*> rows;
        for (int i = 0; i < count; ++i)
            rows << AlertTables::row(m_a, firstSecond + i, 0, {});
        return AlertTables::table(rows);
    }
    DpMsgAnswer answer(int count, const ErrClass* error = nullptr) const
    {
        DpMsgAnswer result;
        AnswerGroup* group = new AnswerGroup;
        if (error)
            group->setError(*error);
        group->appendItem(m_a, alarms(count));
        result.appendGroup(group);
        return result;
    }
    DpHLGroup group(int count, int firstSecond = 100) const
    {
        DpHLGroup result;
        result.appendItem(m_a, alarms(count, firstSecond));
        return result;
    }

    LogCapture m_log;
    DpIdentifier m_a;
};

void AnswerPipelineTest::initTestCase()
{
    QVERIFY(TestPlant::build());
    m_a = sim::id(QStringLiteral("pump.a"));
    quietFunctionNames(m_log);
}

void AnswerPipelineTest::init()
{
    m_log.clear();
}

void AnswerPipelineTest::answersAndGroupsReachTheSource()
{
    const QSharedPointer<TestProjectSource> src = source();
    HotLink hotLink(QStringLiteral("Sys"), src);
    QCOMPARE(hotLink.getQueryId(), 0u);

    DpMsgAnswer first = answer(2);
    hotLink.hotLinkCallBack(first);
    // Decoding runs on the pool: the result comes later, on the GUI thread.
    QVERIFY(src->m_results.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(src->m_results, QStringList{"Sys:2"}, 30000);

    DpHLGroup change = group(1);
    hotLink.hotLinkCallBack(change);
    DpMsgAnswer empty;
    hotLink.hotLinkCallBack(empty);
    QTRY_COMPARE_WITH_TIMEOUT(src->m_results, (QStringList{"Sys:2", "Sys:1", "Sys:0"}), 30000);
    const QStringList messages = m_log.messages();
    QCOMPARE(messages.filter(QStringLiteral("0|[AlarmsQueryHotLink] Receiving DpMsgAnswer from Sys")).size(), 2);
    QVERIFY(messages.contains(QStringLiteral("0|[AlarmsQueryHotLink] Receiving  DpHLGroup from Sys")));
}

void AnswerPipelineTest::errorsInAnswersAndGroups()
{
    const QSharedPointer<TestProjectSource> src = source();
    HotLink hotLink(QStringLiteral("Sys"), src);

    // An error in any group discards the alarms of the whole answer.
    DpMsgAnswer broken = answer(1);
    AnswerGroup* errorGroup = new AnswerGroup;
    errorGroup->setError(ErrClass(7, "broken"));
    broken.appendGroup(errorGroup);
    hotLink.hotLinkCallBack(broken);
    QTRY_COMPARE_WITH_TIMEOUT(src->m_results, QStringList{"Sys:error"}, 30000);
    QVERIFY(m_log.messages().contains(
        QStringLiteral("3|Errors reported in an answer received from the Event Manager of Sys. Please consider "
                       "manually reconnecting to the system. Errors: Error 7: broken; ")));

    // A change group with an error: Critical unless the code is 144.
    m_log.clear();
    DpHLGroup lost = group(1);
    lost.setError(ErrClass(144, "connection lost"));
    hotLink.hotLinkCallBack(lost);
    DpHLGroup failed;
    failed.setError(ErrClass(5, "failed"));
    hotLink.hotLinkCallBack(failed);
    QTRY_COMPARE_WITH_TIMEOUT(src->m_results, (QStringList{"Sys:error", "Sys:error", "Sys:error"}), 30000);
    QCOMPARE(m_log.messages().filter(QStringLiteral("3|")),
             QStringList{"3|Error reported in an update received from the Event Manager of Sys. Consider manually "
                         "reconnecting to the system. Errors: Error 5: failed"});
}

void AnswerPipelineTest::outdatedQueryIsDropped()
{
    const QSharedPointer<TestProjectSource> src = source();
    HotLink before(QStringLiteral("Sys"), src);
    ++src->getQueryBuilder()->m_queryId;

    // Checked when the message arrives ...
    DpMsgAnswer first = answer(1);
    before.hotLinkCallBack(first);
    QVERIFY(m_log.messages().contains(QStringLiteral("1|hotLinkCallBack DpMsgAnswer from Sys for queryId 0 while "
                                                     "source has ID 1")));

    // ... and again when its result arrives: a new query started meanwhile.
    HotLink current(QStringLiteral("Sys"), src);
    QCOMPARE(current.getQueryId(), 1u);
    DpMsgAnswer second = answer(2);
    current.hotLinkCallBack(second);
    DpHLGroup failed;
    failed.setError(ErrClass(144, "lost"));
    current.hotLinkCallBack(failed);
    ++src->getQueryBuilder()->m_queryId;
    QTRY_VERIFY_WITH_TIMEOUT(
        m_log.messages().contains(QStringLiteral("1|asyncResultError() is called with queryId 1 while my "
                                                 "query builder has ID 2")),
        30000);
    QVERIFY(m_log.messages().contains(QStringLiteral("1|asyncResultReady() is called with queryId 1 while my "
                                                     "query builder has ID 2")));
    QVERIFY(src->m_results.isEmpty());

    // A message of an earlier query that is still open is dropped on arrival too.
    DpHLGroup late = group(1);
    current.hotLinkCallBack(late);
    QVERIFY(m_log.messages().contains(QStringLiteral("1|hotLinkCallBack DpHLGroup from Sys for queryId 1 while "
                                                     "source has ID 2")));
}

void AnswerPipelineTest::taskWithoutMessage()
{
    const QSharedPointer<TestProjectSource> src = source();
    HotLinkProcessorRunnable task(3, src->getQueryBuilder(), group(2), QStringLiteral("Sys"), nullptr);
    task.setAutoDelete(false);
    QSignalSpy ready(&task, &HotLinkProcessorRunnable::resultReady);
    QSignalSpy error(&task, &HotLinkProcessorRunnable::resultError);
    task.run();
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toUInt(), 3u);
    QCOMPARE(ready.at(0).at(1).toString(), QStringLiteral("Sys"));
    QCOMPARE(ready.at(0).at(2).value<AlarmMap>().size(), 2);
    // The message is gone after one run.
    task.run();
    QCOMPARE(ready.size() + error.size(), 1);
    QVERIFY(m_log.messages().contains(QStringLiteral("2|HotLinkProcessorRunnable::run() is called without any data")));
}

void AnswerPipelineTest::goneSourceGetsNothing()
{
    QStringList outside;
    QSharedPointer<TestProjectSource> src = source(&outside);
    src->pool().setMaxThreadCount(1);
    HotLink* hotLink = new HotLink(QStringLiteral("Sys"), src);
    // Released while tasks are queued: the source waits for them and gets none of
    // their results.
    for (int i = 0; i < 5; ++i) {
        DpHLGroup change = group(200);
        hotLink->hotLinkCallBack(change);
    }
    src.reset();
    // Whatever the tasks queued for the GUI thread is delivered now.
    QCoreApplication::sendPostedEvents();
    QVERIFY(outside.isEmpty());

    // A message for a gone source is ignored; its answer object goes without a word.
    m_log.clear();
    DpMsgAnswer late = answer(1);
    hotLink->hotLinkCallBack(late);
    delete hotLink;
    QVERIFY(m_log.messages().isEmpty());
}

void AnswerPipelineTest::closedOrReplacedConnectionIsDropped()
{
    const QSharedPointer<TestProjectSource> src = source();
    HotLink first(QStringLiteral("Sys"), src);
    HotLink other(QStringLiteral("Other"), src);

    // Results decoded from a connection closed meanwhile never reach the source.
    DpMsgAnswer decoded = answer(2);
    first.hotLinkCallBack(decoded);
    src->closeConnection(QStringLiteral("Sys"));
    DpHLGroup otherChange = group(1);
    other.hotLinkCallBack(otherChange);
    // The two systems are decoded independently: either result may come first.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.messages().contains(QStringLiteral("1|asyncResultReady() is called with queryId 0 "
                                                                      "while my query builder has ID 0, connection 1 "
                                                                      "to Sys is not open")),
                             30000);
    QTRY_COMPARE_WITH_TIMEOUT(src->m_results, QStringList{"Other:1"}, 30000);
    DpHLGroup afterClose = group(1);
    first.hotLinkCallBack(afterClose);
    QVERIFY(m_log.messages().contains(QStringLiteral("1|hotLinkCallBack DpHLGroup from Sys for queryId 0 while "
                                                     "source has ID 0, connection 1 is not open")));

    // A new connection of the system replaces the old one.
    HotLink second(QStringLiteral("Sys"), src);
    QVERIFY(src->isConnectionOpen(QStringLiteral("Sys"), second.getConnection()));
    HotLink third(QStringLiteral("Sys"), src);
    DpHLGroup replaced = group(3);
    second.hotLinkCallBack(replaced);
    DpHLGroup current = group(4);
    third.hotLinkCallBack(current);
    QTRY_COMPARE_WITH_TIMEOUT(src->m_results, (QStringList{"Other:1", "Sys:4"}), 30000);
    QVERIFY(!src->isConnectionOpen(QStringLiteral("Sys"), second.getConnection()));
}

void AnswerPipelineTest::resultsOfASystemKeepMessageOrder()
{
    const QSharedPointer<TestProjectSource> src = source();
    src->pool().setMaxThreadCount(4);
    HotLink sys(QStringLiteral("Sys"), src);
    HotLink other(QStringLiteral("Other"), src);
    // Early messages are the large ones, so that with several threads a later, small
    // message would be decoded first.
    const int messages = 12;
    for (int i = 0; i < messages; ++i) {
        DpHLGroup change = group((messages - i) * 40, 1000 * (i + 1));
        sys.hotLinkCallBack(change);
        DpHLGroup small = group(1, 1000 * (i + 1));
        other.hotLinkCallBack(small);
    }
    QTRY_COMPARE_WITH_TIMEOUT(src->m_batches.size(), 2 * messages, 30000);
    int next = 0;
    for (const AlarmMap& batch : qAsConst(src->m_batches)) {
        if (batch.size() == 1)
            continue;
        QCOMPARE(batch.size(), (messages - next) * 40);
        QCOMPARE(batch.firstKey().getTime(Qt::EditRole).toDateTime().toSecsSinceEpoch(), 1000 * (next + 1));
        ++next;
    }
    QCOMPARE(next, messages);
}

void AnswerPipelineTest::changesWaitForTheFirstAnswer()
{
    const QSharedPointer<TestProjectSource> src = source();
    HotLink sys(QStringLiteral("Sys"), src);
    sys.holdChangesUntilAnswered();
    // Changes that overtake the first answer follow it; later ones go at once.
    DpHLGroup early = group(1, 300);
    sys.hotLinkCallBack(early);
    DpHLGroup earlyError = group(1, 301);
    earlyError.setError(ErrClass(144, "connection lost"));
    sys.hotLinkCallBack(earlyError);
    // Nothing was decoded, so nothing can be on its way.
    QVERIFY(src->pool().waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QVERIFY(src->m_results.isEmpty());
    DpMsgAnswer state = answer(2);
    sys.hotLinkCallBack(state);
    DpHLGroup late = group(3, 400);
    sys.hotLinkCallBack(late);
    QTRY_COMPARE_WITH_TIMEOUT(src->m_results, (QStringList{"Sys:2", "Sys:1", "Sys:error", "Sys:3"}), 30000);

    // A connection that goes before its answer takes the waiting changes with it.
    HotLink* closed = new HotLink(QStringLiteral("Other"), src);
    closed->holdChangesUntilAnswered();
    DpHLGroup waiting = group(1);
    closed->hotLinkCallBack(waiting);
    delete closed;
    QVERIFY(src->pool().waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(src->m_results.size(), 4);
}

QTEST_GUILESS_MAIN(AnswerPipelineTest)
#include "tst_answerpipeline.moc"
