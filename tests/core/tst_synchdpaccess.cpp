/*
 * Runs the blocking dpGet() of SynchDpAccess against the simulated platform in sim and checks the
 * returned flag, the result, the log and the answer objects the platform still owns. init() builds
 * the same data points X, Y and Z for each test; the test then delays, holds, refuses or spoils
 * the answer before it reads. A failed read returns false and puts the error text into the variant
 * that would otherwise hold the value. The simulation and the callback time-out are shared by the
 * whole process, so they are set back around each test.
 */
#include "SynchDpAccess.h"

#include "HotLinkWaitForAnswer.h"
#include "LogCapture.h"
#include "Manager.h"
#include "Sim.h"

#include <QtTest>

namespace {
// Counts what a subscription receives and notes whether a read was waiting then.
class CountingLink : public HotLinkWaitForAnswer
{
public:
    void hotLinkCallBack(DpMsgAnswer&) override { note(); }
    void hotLinkCallBack(DpHLGroup&) override { note(); }
    void note()
    {
        ++m_count;
        // Without a flag, arrivals are counted in m_count alone.
        if (m_reading && *m_reading)
            ++m_duringRead;
    }
    int m_count = 0;
    int m_duringRead = 0;
    // Borrowed from the test: the bool has to live as long as callbacks can reach the link.
    const bool* m_reading = nullptr;
};

// The euro sign lies outside Latin-1, so a read that narrowed the text on its way would fail the
// comparison.
const QString configText = QStringLiteral("{\"Version\": 1, \"name\": \"Stra\u00dfe \u20ac\"}");
}

// Blocking reads of data point elements.
class SynchDpAccessTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsWhileOtherHotLinksArrive();
    void valuesComeInRequestedOrder();
    void failuresBeforeTheRequest_data();
    void failuresBeforeTheRequest();
    void refusedRequest();
    void heldAnswerTimesOutAndLateAnswerIsDropped();
    void readerGoneBeforeLateAnswer();
    void answerInTheLastStepCounts();
    void answerErrors_data();
    void answerErrors();
    void partialAnswerTimesOut();

private:
    LogCapture m_log;
};

void SynchDpAccessTest::init()
{
    sim::reset();
    sim::addSystem(1, QStringLiteral("Sys"), true);
    // Sub has a leaf but no value of its own; answerErrors() reads X.Sub to get an item without a
    // value.
    sim::addType(QStringLiteral("Cfg"), {{QStringLiteral("ConfigJSON"), TEXT_VAR},
                                         {QStringLiteral("SettingJSON"), TEXT_VAR},
                                         {QStringLiteral("DefaultFilter"), INTEGER_VAR},
                                         {QStringLiteral("Sub.leaf"), INTEGER_VAR}});
    sim::addType(QStringLiteral("Other"), {{QStringLiteral("value"), INTEGER_VAR}});
    sim::addDp(QStringLiteral("X"), QStringLiteral("Cfg"));
    sim::addDp(QStringLiteral("Y"), QStringLiteral("Cfg"));
    sim::addDp(QStringLiteral("Z"), QStringLiteral("Other"));
    QVERIFY(sim::setValue(QStringLiteral("X.ConfigJSON"), configText));
    QVERIFY(sim::setValue(QStringLiteral("X.DefaultFilter"), 2));
    QVERIFY(sim::setValue(QStringLiteral("Y.ConfigJSON"), QStringLiteral("y")));
    // Long enough that a normal read does not run into it; tests about time-outs shorten it
    // themselves before reading.
    SynchDpAccess::setCallbackTimeout(10000);
    m_log.clear();
}

void SynchDpAccessTest::cleanup()
{
    sim::reset();
    // QtTest calls cleanup() even when a failed check ends the test early, so a shortened time-out
    // does not leak out.
    SynchDpAccess::setCallbackTimeout(10000);
}

void SynchDpAccessTest::readsWhileOtherHotLinksArrive()
{
    CountingLink link;
    bool reading = false;
    link.m_reading = &reading;
    // Without the delay the subscription's callbacks could arrive before the read starts, and the
    // count during the read would prove nothing.
    sim::setAnswerDelay(150);
    QVERIFY(Manager::dpConnect(sim::id("Z.value"), Manager::eventId, &link, false));
    QVERIFY(sim::setValue(QStringLiteral("Z.value"), 1));
    QVERIFY(sim::setValue(QStringLiteral("Z.value"), 2));
    QCOMPARE(link.m_count, 0);

    SynchDpAccess access(&m_log);
    QVariant result;
    // The flag is up just around the blocking call, so what the link counts under it was delivered
    // from inside dpGet().
    reading = true;
    QVERIFY(access.dpGet(QStringLiteral("X.ConfigJSON"), result));
    reading = false;
    QCOMPARE(result, QVariant(configText));
    // The subscription's first answer and both changes came during the wait.
    QCOMPARE(link.m_duringRead, 3);

    SynchDpAccess listReader(&m_log);
    // A list of one name still gives a list as result, while the overload for a single name gives
    // the bare value.
    QVERIFY(listReader.dpGet(QStringList{QStringLiteral("X.ConfigJSON")}, result));
    QCOMPARE(result, QVariant(QVariantList{configText}));
    QCOMPARE(m_log.messages(), QStringList());
}

void SynchDpAccessTest::valuesComeInRequestedOrder()
{
    // The platform sorts an answer's items by identifier: X.ConfigJSON, X.DefaultFilter,
    // Y.ConfigJSON.
    const QStringList names{QStringLiteral("Y.ConfigJSON"), QStringLiteral("X.DefaultFilter"),
                            QStringLiteral("X.ConfigJSON")};
    // The requested order is the exact reverse of the sorted one. Values copied in answer order
    // would come out as configText, 2, "y" and fail the comparison.
    const QVariantList expected{QStringLiteral("y"), 2, configText};
    QVariant result;
    SynchDpAccess byNames(&m_log);
    QVERIFY(byNames.dpGet(names, result));
    QCOMPARE(result.toList(), expected);

    // Identifiers are looked up with the full :_online.._value suffix here; for plain names
    // dpGet() adds it itself.
    DpIdentList ids;
    for (const QString& name : names)
        ids.append(sim::id(name + QStringLiteral(":_online.._value")));
    SynchDpAccess byIds(&m_log);
    QVERIFY(byIds.dpGet(ids, result));
    QCOMPARE(result.toList(), expected);
}

void SynchDpAccessTest::failuresBeforeTheRequest_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty list") << QStringList() << "Empty list of DPE names passed to dpGet()";
    // The valid name comes first to show that one unknown element fails the whole list, with no
    // partial read.
    QTest::newRow("unknown element") << QStringList{"X.ConfigJSON", "X.Nope"}
                                     << "Failed to find DpIdentifier for DPE 'X.Nope:_online.._value'";
}

void SynchDpAccessTest::failuresBeforeTheRequest()
{
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    SynchDpAccess access(&m_log);
    QVariant result;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!access.dpGet(names, result));
    QCOMPARE(result, QVariant(error));
    // The failure is found before anything is sent, so there is no answer to wait for.
    QCOMPARE(sim::requestCount(), 0);
    // Far below the time-out of a read.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(m_log.messages(), QStringList{"3|dpGet: " + error});
}

void SynchDpAccessTest::refusedRequest()
{
    sim::refuseRequests(1);
    SynchDpAccess access(&m_log);
    QVariant result;
    QVERIFY(!access.dpGet(QStringLiteral("X.ConfigJSON"), result));
    // The message names the element in full, with system and suffix, although the caller passed
    // just X.ConfigJSON.
    const QString error = QStringLiteral("dpGet() call failed for DPE(s): Sys:X.ConfigJSON:_online.._value");
    QCOMPARE(result, QVariant(error));
    QCOMPARE(m_log.messages(), QStringList{"3|dpGet: " + error});
    // The answer object of the refused request is freed.
    QCOMPARE(sim::ownedAnswerCount(), 0);
}

void SynchDpAccessTest::heldAnswerTimesOutAndLateAnswerIsDropped()
{
    SynchDpAccess::setCallbackTimeout(300);
    sim::holdAnswers(true);
    SynchDpAccess access(&m_log);
    QVariant result;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!access.dpGet(QStringLiteral("X.ConfigJSON"), result));
    // The lower bound shows that the read waited out its 300 ms; the upper one is wide so that a
    // busy machine does not fail the test.
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(result, QVariant(QStringLiteral("Callback from EV did not arrive after 300 msec, timeout")));

    // The late answer reaches a detached answer object: nothing changes and the
    // platform frees the object.
    sim::holdAnswers(false);
    // One request was made, so one answer is held. waitForIdle() must follow the release, or the
    // checks below could run before the delivery.
    QCOMPARE(sim::releaseHeldAnswers(), 1);
    QVERIFY(sim::waitForIdle());
    QCOMPARE(sim::ownedAnswerCount(), 0);
    QCOMPARE(result, QVariant(QStringLiteral("Callback from EV did not arrive after 300 msec, timeout")));
    QVERIFY(sim::recordedErrors().isEmpty());
}

void SynchDpAccessTest::readerGoneBeforeLateAnswer()
{
    SynchDpAccess::setCallbackTimeout(100);
    sim::holdAnswers(true);
    {
        // The inner scope destroys both reader and result before the answer is released. A
        // delivery that still wrote to either of them would touch a dead object.
        SynchDpAccess access(&m_log);
        QVariant result;
        QVERIFY(!access.dpGet(QStringList{QStringLiteral("X.ConfigJSON")}, result));
    }
    sim::holdAnswers(false);
    sim::releaseHeldAnswers();
    QVERIFY(sim::waitForIdle());
    QCOMPARE(sim::ownedAnswerCount(), 0);
}

void SynchDpAccessTest::answerInTheLastStepCounts()
{
    SynchDpAccess::setCallbackTimeout(400);
    // The answer is due after 330 of 400 ms. A wait that gave up a little early, or that reported
    // the time-out without a last look for the answer, would fail here.
    sim::setAnswerDelay(330);
    SynchDpAccess access(&m_log);
    QVariant result;
    QVERIFY(access.dpGet(QStringLiteral("X.DefaultFilter"), result));
    QCOMPARE(result, QVariant(2));
}

void SynchDpAccessTest::answerErrors_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("errorGroup");
    QTest::addColumn<QString>("error");
    // The values themselves are fine, but an error group in the same answer must win over them.
    QTest::newRow("error group after values") << QStringList{"X.ConfigJSON"} << true << "broken";
    // X.ConfigJSON does have a value; the single empty item is enough to fail the read.
    QTest::newRow("element without value") << QStringList{"X.ConfigJSON", "X.Sub"} << false
                                           << "NULL value pointer in callback data";
}

void SynchDpAccessTest::answerErrors()
{
    QFETCH(QStringList, names);
    QFETCH(bool, errorGroup);
    QFETCH(QString, error);
    if (errorGroup)
        sim::failNextAnswer(55, error);
    SynchDpAccess access(&m_log);
    QVariant result;
    QVERIFY(!access.dpGet(names, result));
    QCOMPARE(result, QVariant(error));
    const QList<ErrClass> errors = sim::recordedErrors();
    // An error sent by the platform is also recorded with its own number, whereas a missing value
    // is reported through the result alone.
    QCOMPARE(errors.size(), errorGroup ? 1 : 0);
    if (errorGroup)
        QCOMPARE(errors.first().getErrorId(), 55);
}

void SynchDpAccessTest::partialAnswerTimesOut()
{
    // A flagged item is skipped and not counted: two of three values arrive.
    SynchDpAccess::setCallbackTimeout(250);
    // The mark goes on the middle element, so values arrive before and after the gap.
    QVERIFY(sim::setItemMarker(QStringLiteral("X.DefaultFilter"), 1));
    SynchDpAccess access(&m_log);
    QVariant result;
    // The read waits for three values and gets two, so it ends with the time-out text instead of a
    // shortened list.
    QVERIFY(!access.dpGet(QStringList{"X.ConfigJSON", "X.DefaultFilter", "Y.ConfigJSON"}, result));
    QCOMPARE(result, QVariant(QStringLiteral("Callback from EV did not arrive after 250 msec, timeout")));
    // Unlike a held answer, this one was delivered, so its object is already freed when the read
    // gives up.
    QCOMPARE(sim::ownedAnswerCount(), 0);
}

QTEST_GUILESS_MAIN(SynchDpAccessTest)
#include "tst_synchdpaccess.moc"
