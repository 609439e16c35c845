/*
 * Checks how a simulated platform answers value requests and subscriptions. A test passes a
 * RecordingAnswer to dpGet or dpConnect, which only queue the work; Manager::dispatch or
 * sim::waitForIdle then delivers, and the object writes each delivery to a string log as answer or
 * group text. The last argument of a request tells whether the platform takes over and deletes the
 * answer object, and a counter of live instances makes that visible. Since queue, subscriptions
 * and injected faults are global, init and cleanup reset them around each test.
 */
#include "RecordingAnswer.h"

#include "DynVar.h"
#include "ErrHdl.h"
#include "IntegerVar.h"
#include "Manager.h"
#include "Sim.h"

#include <QtTest>
#include <atomic>
#include <thread>

// Requests to the simulated platform: asynchronous delivery, ownership of answer
// objects, subscriptions and faults.
class PlatformRequestsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void getIsAnsweredLaterInElementOrder();
    void dispatchDeliversAndWaits();
    void ownedAnswerIsDeletedAfterItsAnswer();
    void refusedOwnedAnswerIsDeletedAtOnce();
    void destroyedAnswerIsForgotten();
    void subscriptionDeliversFirstAnswerAndChanges();
    void changeOfOneElementCarriesAllOfItsConnection();
    void disconnectInsideOwnCallbackIsSafe();
    void nestedDispatchKeepsOrder();
    void holdReleaseAndDrop();
    void errorGroupAndMarkers();
    void unknownElementAnswersWithError();
    void errorHandlerIsRecorded();
    void changeFromWorkerThreadWakesDispatch();

private:
    // The names are resolved when this is called, so the data point must already have been set up
    // by init.
    static DpIdentList ids(const QStringList& names);
};

// Keeps the order of the names given; the sorting seen in the answers happens later.
DpIdentList PlatformRequestsTest::ids(const QStringList& names)
{
    DpIdentList list;
    for (const QString& name : names)
        list.append(sim::id(name));
    return list;
}

void PlatformRequestsTest::init()
{
    // The reset comes before the counter is zeroed below, since deleting leftover answer objects
    // changes that counter.
    sim::reset();
    sim::addSystem(1, QStringLiteral("Sys"), true);
    // The elements are given in number order a, b, s.t, which is the order their values take in an
    // answer.
    sim::addType(QStringLiteral("T"), {{QStringLiteral("a"), INTEGER_VAR}, {QStringLiteral("b"), INTEGER_VAR},
                                       {QStringLiteral("s.t"), TEXT_VAR}});
    QVERIFY(sim::addDp(QStringLiteral("dp"), QStringLiteral("T")));
    QVERIFY(sim::setValue(QStringLiteral("dp.a"), 1));
    QVERIFY(sim::setValue(QStringLiteral("dp.b"), 2));
    QVERIFY(sim::setValue(QStringLiteral("dp.s.t"), QStringLiteral("t\u00e9xt")));
    RecordingAnswer::m_alive = 0;
}

void PlatformRequestsTest::cleanup()
{
    // Owned answer objects that are still waiting are deleted here, so a test may end with some
    // left. A count above zero afterwards is a leak.
    sim::reset();
    QCOMPARE(RecordingAnswer::m_alive, 0);
}

void PlatformRequestsTest::getIsAnsweredLaterInElementOrder()
{
    QStringList log;
    RecordingAnswer answer(&log);
    // Requested b before a: the group's items come sorted by identifier.
    QVERIFY(Manager::dpGet(ids({"dp.b", "dp.a", "dp.s.t"}), Manager::eventId, &answer, false));
    // The request returned without calling the answer object.
    QVERIFY(log.isEmpty());
    QVERIFY(sim::waitForIdle());
    // The three values arrive in one answer, and the accented letter shows that text beyond ASCII
    // survives.
    QCOMPARE(log, QStringList{QStringLiteral("answer:1,2,t\u00e9xt")});
    // Requests are counted per call, not per element.
    QCOMPARE(sim::requestCount(), 1);
}

void PlatformRequestsTest::dispatchDeliversAndWaits()
{
    QStringList log;
    RecordingAnswer answer(&log);
    // The delay is in milliseconds, while dispatch takes seconds: the 0.05 below is 50 ms and
    // should end well before the answer is due.
    sim::setAnswerDelay(150);
    // The clock starts before the request: the delay runs from the request on, and a
    // busy machine may hold the test up between the two.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Manager::dpGet(ids({"dp.a"}), &answer, false));
    Manager::dispatch(0.05);
    // Nothing before the delay (a busy machine may have let it pass already).
    if (clock.elapsed() < 140)
        QVERIFY(log.isEmpty());
    // One dispatch may return before the answer is due, so it is repeated, for at most 30 seconds.
    while (log.isEmpty() && clock.elapsed() < 30000)
        Manager::dispatch(0.1);
    QCOMPARE(log, QStringList{"answer:1"});
    // The limit is 10 ms below the delay of 150 to leave room for timer inaccuracy.
    QVERIFY(clock.elapsed() >= 140);
}

void PlatformRequestsTest::ownedAnswerIsDeletedAfterItsAnswer()
{
    QStringList log;
    // Passing true hands the object over, so the test keeps no pointer to it and follows it
    // through the counters alone.
    QVERIFY(Manager::dpGet(ids({"dp.a"}), Manager::eventId, new RecordingAnswer(&log), true));
    QCOMPARE(RecordingAnswer::m_alive, 1);
    QCOMPARE(sim::ownedAnswerCount(), 1);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(log, QStringList{"answer:1"});
    // The object is gone once its answer was delivered, as a plain request has no further use for
    // it.
    QCOMPARE(RecordingAnswer::m_alive, 0);
    QCOMPARE(sim::ownedAnswerCount(), 0);
}

void PlatformRequestsTest::refusedOwnedAnswerIsDeletedAtOnce()
{
    // The number is how many of the next requests are refused.
    sim::refuseRequests(1);
    // Ownership passes even when the request fails, so a caller must not touch or delete the
    // object after a false result.
    QVERIFY(!Manager::dpGet(ids({"dp.a"}), Manager::eventId, new RecordingAnswer, true));
    QCOMPARE(RecordingAnswer::m_alive, 0);
    // A request to another manager is refused too; one refusal was used up above.
    RecordingAnswer kept;
    // With false as the last argument a refusal leaves the object alone, and it can be used for
    // the next request.
    QVERIFY(!Manager::dpGet(ids({"dp.a"}), ManagerIdentifier(ManagerIdentifier::UiManager, 1), &kept, false));
    QVERIFY(Manager::dpGet(ids({"dp.a"}), Manager::eventId, &kept, false));
    // Refused requests count as well: two were refused and one was accepted.
    QCOMPARE(sim::requestCount(), 3);
}

// An answer object that isn't owned may be deleted while requests are open; its destruction must
// withdraw them, or a later delivery would use a dangling pointer.
void PlatformRequestsTest::destroyedAnswerIsForgotten()
{
    QStringList log;
    RecordingAnswer* answer = new RecordingAnswer(&log);
    QVERIFY(Manager::dpGet(ids({"dp.a"}), Manager::eventId, answer, false));
    QVERIFY(Manager::dpConnect(sim::id("dp.b"), Manager::eventId, answer, false));
    delete answer;
    // This change would have been reported to the deleted object had its subscription survived.
    QVERIFY(sim::setValue(QStringLiteral("dp.b"), 5));
    QCOMPARE(sim::pendingCount(), 0);
    QCOMPARE(sim::subscriptionCount(), 0);
    QVERIFY(sim::waitForIdle());
    QVERIFY(log.isEmpty());
}

void PlatformRequestsTest::subscriptionDeliversFirstAnswerAndChanges()
{
    QStringList log;
    RecordingAnswer answer(&log);
    QVERIFY(Manager::dpConnect(sim::id("dp.a:_online.._value"), Manager::eventId, &answer, false));
    // The connection is not answered yet, so the change happens between the request and its first
    // answer.
    QVERIFY(sim::setValue(QStringLiteral("dp.a"), 7));
    QVERIFY(sim::setValue(QStringLiteral("dp.b"), 8));
    QVERIFY(sim::setValue(QStringLiteral("dp.a"), 9));
    // The changes to 7 and 9 are delivered one by one, not merged into the latest value, and dp.b
    // isn't reported as it was not connected.
    QVERIFY(sim::waitForIdle());
    // The first answer carries the value at the time of the request.
    QCOMPARE(log, (QStringList{"answer:1", "group:7", "group:9"}));
    // A disconnect names the same element and the same answer object as the connect.
    QVERIFY(Manager::dpDisconnect(sim::id("dp.a:_online.._value"), Manager::eventId, &answer));
    QVERIFY(sim::setValue(QStringLiteral("dp.a"), 10));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(log.size(), 3);

    // An owned subscriber goes with its last subscription.
    RecordingAnswer* owned = new RecordingAnswer;
    QVERIFY(Manager::dpConnect(ids({"dp.a", "dp.b"}), Manager::eventId, owned, true));
    // Only one of the two elements is left, so the object has to survive this call.
    QVERIFY(Manager::dpDisconnect(sim::id("dp.a"), Manager::eventId, owned));
    // Counted are the local answer and the owned one; after the last disconnect only the local one
    // remains.
    QCOMPARE(RecordingAnswer::m_alive, 2);
    QVERIFY(Manager::dpDisconnect(sim::id("dp.b"), Manager::eventId, owned));
    // The owned object is deleted by the disconnect itself, without waiting for a dispatch.
    QCOMPARE(RecordingAnswer::m_alive, 1);
}

void PlatformRequestsTest::changeOfOneElementCarriesAllOfItsConnection()
{
    QStringList log;
    RecordingAnswer both(&log);
    RecordingAnswer single(&log);
    QVERIFY(sim::setValue(QStringLiteral("dp.a"), 1));
    QVERIFY(sim::setValue(QStringLiteral("dp.b"), 2));
    QVERIFY(Manager::dpConnect(ids({"dp.a", "dp.b"}), Manager::eventId, &both, false));
    QVERIFY(sim::waitForIdle());
    QVERIFY(Manager::dpConnect(sim::id("dp.b"), Manager::eventId, &single, false));
    QVERIFY(sim::waitForIdle());
    // The first answers of both connections are discarded, so only changes are compared below.
    log.clear();
    // The connection to both elements gets both values, the other one its own.
    QVERIFY(sim::setValue(QStringLiteral("dp.b"), 5));
    QVERIFY(sim::waitForIdle());
    // The unchanged 1 of dp.a comes along with the new 5 of dp.b. The connection made first is
    // served first.
    QCOMPARE(log, (QStringList{"group:1,5", "group:5"}));
    // An element left by a disconnect is no longer reported.
    QVERIFY(Manager::dpDisconnect(sim::id("dp.a"), Manager::eventId, &both));
    QVERIFY(sim::setValue(QStringLiteral("dp.b"), 6));
    QVERIFY(sim::waitForIdle());
    // Skips the two entries compared before. The first connection has shrunk to dp.b, so both now
    // report just 6.
    QCOMPARE(log.mid(2), (QStringList{"group:6", "group:6"}));
    QVERIFY(Manager::dpDisconnect(sim::id("dp.b"), Manager::eventId, &both));
    QVERIFY(Manager::dpDisconnect(sim::id("dp.b"), Manager::eventId, &single));
}

void PlatformRequestsTest::disconnectInsideOwnCallbackIsSafe()
{
    QStringList log;
    RecordingAnswer* owned = new RecordingAnswer(&log);
    // This runs while the object is handling a delivery, and it ends the object's last
    // subscription. Deletion must wait until the callback has returned, because the running
    // function is a member of that object.
    owned->m_onDelivery = [owned] { Manager::dpDisconnect(sim::id("dp.a"), Manager::eventId, owned); };
    QVERIFY(Manager::dpConnect(sim::id("dp.a"), Manager::eventId, owned, true));
    // The change is queued before the first answer is delivered.
    QVERIFY(sim::setValue(QStringLiteral("dp.a"), 3));
    QVERIFY(sim::waitForIdle());
    // The queued change to 3 is discarded, because the first answer already ended the
    // subscription.
    QCOMPARE(log, QStringList{"answer:1"});
    QCOMPARE(RecordingAnswer::m_alive, 0);
}

void PlatformRequestsTest::nestedDispatchKeepsOrder()
{
    QStringList log;
    RecordingAnswer first(&log);
    RecordingAnswer second(&log);
    bool nested = false;
    // Delivers further answers from inside a delivery. The flag lets that happen once, so the
    // callback can't nest deeper.
    first.m_onDelivery = [&] {
        if (nested)
            return;
        nested = true;
        log.append(QStringLiteral("nested"));
        Manager::dispatch(0.1);
    };
    QVERIFY(Manager::dpGet(ids({"dp.a"}), &first, false));
    QVERIFY(Manager::dpGet(ids({"dp.b"}), &second, false));
    QVERIFY(sim::waitForIdle());
    // The entry of the first answer is written before its callback runs, and the second answer
    // follows whichever dispatch delivers it.
    QCOMPARE(log, (QStringList{"answer:1", "nested", "answer:2"}));
}

void PlatformRequestsTest::holdReleaseAndDrop()
{
    QStringList log;
    RecordingAnswer answer(&log);
    // While holding is on, requests are accepted but their answers are set aside, so dispatch
    // finds nothing to deliver.
    sim::holdAnswers(true);
    QVERIFY(Manager::dpGet(ids({"dp.a"}), &answer, false));
    QVERIFY(Manager::dpGet(ids({"dp.b"}), new RecordingAnswer(&log), true));
    Manager::dispatch(0.05);
    QVERIFY(log.isEmpty());
    QCOMPARE(sim::heldCount(), 2);
    sim::holdAnswers(false);
    // Releasing returns the number of answers freed and keeps them in request order.
    QCOMPARE(sim::releaseHeldAnswers(), 2);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(log, (QStringList{"answer:1", "answer:2"}));

    // A dropped answer never comes; its owned answer object stays until reset.
    sim::dropAnswers(true);
    QVERIFY(Manager::dpGet(ids({"dp.a"}), new RecordingAnswer(&log), true));
    // A dropped answer doesn't count as pending, so waiting ends normally instead of timing out.
    QVERIFY(sim::waitForIdle());
    QCOMPARE(log.size(), 2);
    // The two are the local answer and the owned one just dropped; the owned object of the held
    // request was deleted after its delivery.
    QCOMPARE(RecordingAnswer::m_alive, 2);
}

void PlatformRequestsTest::errorGroupAndMarkers()
{
    QStringList log;
    RecordingAnswer answer(&log);
    // The error is added to the next answer, which still carries its values.
    sim::failNextAnswer(55, QStringLiteral("broken"));
    QVERIFY(sim::setItemMarker(QStringLiteral("dp.b"), 1));
    QVERIFY(Manager::dpGet(ids({"dp.a", "dp.b"}), &answer, false));
    QVERIFY(sim::waitForIdle());
    // The star follows the value of dp.b, the element that was marked, and the error text stands
    // after the bar.
    QCOMPARE(log, QStringList{"answer:1,2*|!broken"});

    // An answer of the error group alone, once.
    log.clear();
    // The added true leaves the values out, so the answer holds nothing but the error.
    sim::failNextAnswer(56, QStringLiteral("gone"), true);
    QVERIFY(Manager::dpGet(ids({"dp.a"}), &answer, false));
    QVERIFY(Manager::dpGet(ids({"dp.a"}), &answer, false));
    QVERIFY(sim::waitForIdle());
    // The fault is used up by the first answer; the second request gets its value as usual.
    QCOMPARE(log, QStringList({"answer:!gone", "answer:1"}));
}

void PlatformRequestsTest::unknownElementAnswersWithError()
{
    QStringList log;
    RecordingAnswer answer(&log);
    QVERIFY(Manager::dpGet(ids({"dp.a"}), &answer, false));
    DpIdentList unknown;
    // System 1 has no data point 99. The identifier is built by hand because there is no name to
    // resolve.
    unknown.append(DpIdentifier(1, 99, 2));
    // The request itself succeeds; that the element is missing is told only through the answer.
    QVERIFY(Manager::dpGet(unknown, &answer, false));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(log.size(), 2);
    QVERIFY(log.at(1).startsWith(QStringLiteral("answer:!Data point element does not exist")));
}

void PlatformRequestsTest::errorHandlerIsRecorded()
{
    // Errors are collected in the order they are reported, and nothing has to be dispatched for
    // that.
    ErrHdl::error(ErrClass(12, "first"));
    ErrHdl::error(ErrClass(13, "second"));
    const QList<ErrClass> errors = sim::recordedErrors();
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1).getErrorId(), 13);
    QCOMPARE(errors.at(1).toString(0).toQString(), QStringLiteral("Error 13: second"));
    sim::clearRecordedErrors();
    QVERIFY(sim::recordedErrors().isEmpty());
}

void PlatformRequestsTest::changeFromWorkerThreadWakesDispatch()
{
    QStringList log;
    RecordingAnswer answer(&log);
    QVERIFY(Manager::dpConnect(sim::id("dp.a"), Manager::eventId, &answer, false));
    // Takes the first answer out of the queue, so that the dispatch below has nothing to deliver
    // and really waits.
    QVERIFY(sim::waitForIdle());
    std::thread worker([] {
        // The pause gives the main thread time to enter dispatch before the value changes.
        QThread::msleep(50);
        sim::setValue(QStringLiteral("dp.a"), 42);
    });
    QElapsedTimer clock;
    clock.start();
    // May wait up to 5 seconds, but the change should end the wait after roughly 50 ms.
    Manager::dispatch(5.0);
    // The thread must be joined before its object is destroyed, or the program would be
    // terminated.
    worker.join();
    QCOMPARE(log, (QStringList{"answer:1", "group:42"}));
    // The limit lies below the full 5 seconds, so the test fails if dispatch merely ran out its
    // time.
    QVERIFY(clock.elapsed() < 4000);
}

// Generates main() without a GUI; the moc include has to follow the class definition.
QTEST_GUILESS_MAIN(PlatformRequestsTest)
#include "tst_platformrequests.moc"
