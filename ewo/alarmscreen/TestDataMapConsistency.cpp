/*
 * Runs one comparison between the alarms the platform reports and those the screen holds.
 * startTest lists the connected systems and sends a query for each; the answers come back through
 * the one shared link, which decodes them and calls receiveAnswer. That method merges them and
 * counts, and the answer that brings the count up to the number of systems starts compareAlarms.
 * finish then emits the result and settles who disposes of the object. The flag m_finished closes
 * the test to anything that arrives afterwards.
 */
#include "TestDataMapConsistency.h"

#include "AlarmSourceConfiguration.h"
#include "AlarmsScreenWidget.h"
#include "CharString.h"
#include "Constants.h"
#include "DpMsgAnswer.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"
#include "QueryBuilderFactory.h"
#include "SourceAndFilter.h"
#include "SysConnectMonitor.h"
#include "ctrlExtract.h"

#include <QMetaMethod>
#include <QTimer>
#include <QVector>

TestDataMapConsistency::TestConsistencyLink::TestConsistencyLink(TestDataMapConsistency* test) : m_test(test) {}

TestDataMapConsistency::TestConsistencyLink::~TestConsistencyLink() = default;

void TestDataMapConsistency::TestConsistencyLink::callBack(DpMsgAnswer& answer)
{
    // A faulty answer counts with whatever alarms it could be decoded into.
    QVector<ErrClass> errors;
    AlarmMap alarms = ctrlExtract::parseAnswer(m_test->m_queryBuilder, answer, errors);
    m_test->receiveAnswer(alarms);
}

TestDataMapConsistency::TestDataMapConsistency(const MsgLoggingProducer* logger, const QString& request,
                                               QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(logger)
    , m_link(this)
    , m_request(request)
    , m_answerCount(0)
    , m_finished(false)
{
    // A default source configuration: the platform is asked without the screen's query filters.
    m_queryBuilder = QueryBuilderFactory::create(Constants::Online, AlarmSourceConfiguration(this), QueryFilterParams());
}

TestDataMapConsistency::~TestDataMapConsistency()
{
    // The system monitor took this object's logging in startTest.
    SysConnectMonitor::removeConsumer(this);
}

void TestDataMapConsistency::startTest(AlarmsScreenWidget* widget)
{
    m_screenWidget = widget;
    SysConnectMonitor* monitor = SysConnectMonitor::getInstance(this);
    for (const SystemInfo& system : qAsConst(monitor->m_systems)) {
        // The list is complete before the first query goes out, because its size is the number of
        // answers receiveAnswer waits for.
        if (system.connected)
            m_systems.append(system.name);
    }
    SourceAndFilter selection(this, QString());
    int notSent = 0;
    // Each system yields one answer either way: with 3 systems and 1 query not sent, 2 answers
    // come through m_link and 1 empty one through the event loop, and the third starts the
    // comparison. Without a query builder every system counts as not sent.
    for (const QString& system : qAsConst(m_systems)) {
        QStringList warnings;
        const QString text = m_queryBuilder && m_queryBuilder->prepareQuery(selection, system, warnings)
                                 ? m_queryBuilder->getQueryText()
                                 : QString();
        // The platform's 8-bit encoding is UTF-8. The link is a member: the platform
        // must not delete it.
        if (text.isEmpty() ||
            !Manager::dpQuery(CharString(text.toUtf8().constData()), Manager::eventId, &m_link, false)) {
            MSG_LOG(this, MsgLoggerEnums::Warning)
                << "alert query for system " << system << " not sent, counted as an answer without alarms";
            ++notSent;
        }
    }
    // Whatever is known already is reported through the event loop, never from
    // inside the call that started the test.
    if (m_systems.isEmpty())
        QTimer::singleShot(0, this, &TestDataMapConsistency::compareAlarms);
    for (int i = 0; i < notSent; ++i)
        QTimer::singleShot(0, this, &TestDataMapConsistency::receiveEmptyAnswer);
}

void TestDataMapConsistency::receiveEmptyAnswer()
{
    AlarmMap none;
    receiveAnswer(none);
}

void TestDataMapConsistency::receiveAnswer(AlarmMap& alarms)
{
    if (m_finished)
        return;
    ++m_answerCount;
    for (auto alarm = alarms.constBegin(); alarm != alarms.constEnd(); ++alarm)
        m_receivedAlarms.insert(alarm.key(), alarm.value());
    if (m_answerCount == m_systems.size())
        compareAlarms();
}

void TestDataMapConsistency::compareAlarms()
{
    if (m_finished)
        return;
    if (!m_screenWidget) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "the alarm screen is gone, nothing to compare";
        finish(false);
        return;
    }
    const AlarmMap screenAlarms = m_screenWidget->getAlarmMap();
    const int total = m_receivedAlarms.size();
    if (screenAlarms.size() != total) {
        finish(false);
        return;
    }
    int compared = 0;
    int mismatched = 0;
    // Both maps have the same type and so the same key order, which lets one pass compare them
    // pair by pair.
    for (auto received = m_receivedAlarms.constBegin(), shown = screenAlarms.constBegin();
         received != m_receivedAlarms.constEnd() && shown != screenAlarms.constEnd(); ++received, ++shown) {
        // After a differing key the later pairs would be out of step, so the pass ends; compared
        // then stays below total and the test fails.
        if (!(received.key() == shown.key())) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "Idents do not match!";
            break;
        }
        ++compared;
        const QSharedPointer<AlarmInstance>& a = received.value();
        const QSharedPointer<AlarmInstance>& b = shown.value();
        // Two objects are compared by value. If either pointer is null the pointers themselves are
        // compared, so two nulls match and a single null is a mismatch.
        if (a && b ? *a != *b : a != b) {
            ++mismatched;
            MSG_LOG(this, MsgLoggerEnums::Warning) << "AlarmInstance values do not match!";
        }
    }
    MSG_LOG(this, MsgLoggerEnums::Info) << "Compared " << compared << " of " << total << " alarms, with "
                                        << mismatched << " mismatched values";
    // Two empty maps pass, with 0 of 0 compared. One differing value among 5 alarms fails,
    // although all 5 were compared.
    finish(compared == total && mismatched == 0);
}

// This can run inside callBack of m_link, a member of this object, so disposal goes through
// deleteLater and waits until that call has returned. Whether the screen is gone is read before
// the signal, so nothing a slot does to the screen changes the decision.
void TestDataMapConsistency::finish(bool result)
{
    m_finished = true;
    const bool screenGone = !m_screenWidget;
    emit testFinished(this, m_request, result);
    // Nobody else disposes of a test whose screen (and with it the host object) is gone.
    if (screenGone || !isSignalConnected(QMetaMethod::fromSignal(&TestDataMapConsistency::testFinished)))
        deleteLater();
}
