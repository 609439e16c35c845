/*
 * Gathers alarm identities by system and element, reads the elements with asynchronous dpGet calls
 * and hands the values on by signal. addRequest fills m_pendingRequests; the timer tick first
 * gives up overdue reads and then sends batches, which stay in m_pendingResponses until callBack
 * brings their answer or the time-out removes them. The serial number of a read decides which of
 * two values for one element is the newer. A cycle ends when both maps are empty, and only then
 * are the remembered answers cleared.
 */
#include "LiveValuesSource.h"

#include "AlarmModelConfiguration.h"
#include "MsgLoggingMessage.h"
#include "converter.h"

#include <DpMsgAnswer.h>
#include <ErrHdl.h>
#include <Manager.h>

namespace {
// The _online config of an element and its _value attribute.
const unsigned short onlineConfig = 29;
const unsigned int valueAttribute = 0x20065;
const quint32 minimumRefreshPeriod = 5000;
// The read time-out set for tests; 0: twice the refresh period.
int readTimeoutOverride = 0;
}

// ---- the answer object -------------------------------------------------------------------

LiveValuesSource::DpGetResponse::DpGetResponse(LiveValuesSource* source,
                                               QMap<DpIdentifier, QList<AlarmIdent>>& batch)
    : MsgLoggingProducer(source), m_owner(source), m_requests(batch)
{
}

LiveValuesSource::DpGetResponse::~DpGetResponse() = default;

void LiveValuesSource::DpGetResponse::callBack(DpMsgAnswer& answer)
{
    // The elements go by reference: processCallbackData takes the answered ones out of m_requests,
    // and what is left there had no item in the answer.
    if (m_owner)
        m_owner->processCallbackData(this, m_requests, answer);
}

// ---- the source ----------------------------------------------------------------------------

LiveValuesSource::LiveValuesSource(const AlarmModelConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(&configuration)
    , m_lastPeriodTime(QDateTime::currentDateTime().addYears(-1))
    , m_refreshPeriod(static_cast<quint32>(configuration.m_liveDpeRefreshPeriod))
    , m_maxDpesInDpGetRequest(configuration.m_maxDpesInDpGetRequest)
    , m_maxDpGetRequests(configuration.m_maxDpGetRequests)
{
    // A configured period of 1000 becomes 5000. The default read time-out is derived from the
    // corrected value, so it is at least 10000 ms.
    if (m_refreshPeriod < minimumRefreshPeriod) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "Refresh period for online DPE values " << m_refreshPeriod
                                               << " is too short, using minimum " << minimumRefreshPeriod;
        m_refreshPeriod = minimumRefreshPeriod;
    }
    // Time-outs are measured with this clock and not with the date, so that setting the system
    // time does not make reads look overdue where the clock is monotonic.
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, &LiveValuesSource::timerTick);
    m_timer.setSingleShot(false);
    m_timer.start(100);
}

LiveValuesSource::~LiveValuesSource() = default;

// The value is a static, so the returned reference stays valid after the call. It is a text and
// not an empty variant, which lets a listener tell a failed read from an empty value.
const QVariant& LiveValuesSource::errorValue()
{
    static const QVariant value(QStringLiteral("? dpGet() ?"));
    return value;
}

const QString& LiveValuesSource::errorText()
{
    static const QString text(QStringLiteral("???"));
    return text;
}

QString LiveValuesSource::idToName(const DpIdentifier& id)
{
    CharString text;
    if (id.convertToString(text))
        return text.toQString();
    return id.toString().toQString();
}

QStringList LiveValuesSource::idsToNames(const DpIdentList& ids)
{
    QStringList names;
    for (unsigned int index = 0; index < ids.getNumberOfItems(); ++index)
        names << idToName(ids.getAt(index));
    return names;
}

int LiveValuesSource::getReadTimeout()
{
    return readTimeoutOverride;
}

void LiveValuesSource::setReadTimeout(int msec)
{
    // A negative time is stored as 0 and so brings back the default. The setting is shared by all
    // sources of the process.
    readTimeoutOverride = qMax(0, msec);
}

void LiveValuesSource::addRequest(const AlarmIdent& alarm)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "request for " << alarm.toString();
    DpIdentifier requestId = alarm.getDpIdentifier();
    // An alarm without an element is dropped here: it gets neither a value nor the error value.
    if (requestId.isNull())
        return;
    // Config, detail and attribute are overwritten so that all alarms of one element get the same
    // key. Three alarms of an element thus cost one read, whose value goes to all three.
    requestId.setConfig(onlineConfig);
    requestId.setDetail(0);
    requestId.setAttribute(valueAttribute);
    const auto system = m_pendingRequests.find(requestId.getSystem());
    if (system == m_pendingRequests.end()) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "adding new request for " << idToName(requestId);
        m_pendingRequests[requestId.getSystem()].insert(requestId, QList<AlarmIdent>{alarm});
    } else {
        // The index operator starts an empty list for an element that is new to a known system, so
        // new and repeated elements both pass here. An alarm requested twice is listed twice.
        MSG_LOG(this, MsgLoggerEnums::Debug) << "adding alarm ID for exiting " << idToName(requestId);
        (*system)[requestId].append(alarm);
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "finish processing addQuery() for " << alarm.toString();
}

void LiveValuesSource::timerTick()
{
    // Giving up comes before sending, so that a request a listener adds when it gets the error
    // value can still leave in the same tick.
    giveUpUnansweredReads();
    flushRequests();
    const QDateTime now = QDateTime::currentDateTime();
    // The constructor set the last period a year back, so the period counts as passed from the
    // start. Later it runs from the last signal or from the end of the last cycle, whichever came
    // later.
    if (m_lastPeriodTime.msecsTo(now) >= static_cast<qint64>(m_refreshPeriod)) {
        m_lastPeriodTime = now;
        emit updatePeriodGone();
    }
}

void LiveValuesSource::flushRequests()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "start flusing requests: " << m_pendingRequests.size();
    if (m_pendingRequests.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "no pending requests";
        return;
    }
    int sent = 0;
    // With at most 3 reads of 100 elements, 250 elements in system 1 and 40 in system 2, the first
    // pass sends 100 and 40, the second another 100 of system 1, and 50 wait for the next tick.
    // Going round the systems keeps a large one from using up the tick before the others get a
    // read.
    while (!m_pendingRequests.isEmpty() && sent < m_maxDpGetRequests) {
        // One pass: at most one read per system, in ascending system number. Each
        // system is looked up afresh: a read refused at once hands its alarms their
        // values before the next one starts, and their listener may add requests.
        const QList<SystemNumType> systems = m_pendingRequests.keys();
        for (const SystemNumType systemNumber : systems) {
            if (sent >= m_maxDpGetRequests)
                break;
            const auto system = m_pendingRequests.find(systemNumber);
            if (system == m_pendingRequests.end())
                continue;
            QMap<DpIdentifier, QList<AlarmIdent>>& requests = system.value();
            QMap<DpIdentifier, QList<AlarmIdent>> batch;
            // The comparison is strict, so a system with exactly the maximum goes out whole and
            // its entry is removed. In this branch at least one element stays behind, so no empty
            // entry is left in the map.
            if (requests.size() > m_maxDpesInDpGetRequest) {
                while (batch.size() < m_maxDpesInDpGetRequest) {
                    const auto first = requests.begin();
                    batch.insert(first.key(), first.value());
                    requests.erase(first);
                }
                MSG_LOG(this, MsgLoggerEnums::Debug) << "flushing request for system " << systemNumber << ": "
                                                     << batch.size() << " DPE(s)";
            } else {
                // The copy must come before the erase, which destroys the map that requests refers
                // to. The erase must come before the read starts: if the read is refused at once,
                // the cycle can end only when its entry is gone from m_pendingRequests.
                batch = requests;
                m_pendingRequests.erase(system);
                if (batch.isEmpty())
                    continue;
            }
            startDpGet(batch);
            ++sent;
        }
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "finish flusing requests, sent " << sent << " remaining "
                                         << m_pendingRequests.size();
}

void LiveValuesSource::startDpGet(QMap<DpIdentifier, QList<AlarmIdent>>& batch)
{
    if (batch.isEmpty())
        return;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "starting request for " << batch.size() << " DPE(s)";
    DpIdentList ids;
    for (auto it = batch.constBegin(); it != batch.constEnd(); ++it)
        ids.append(it.key());
    // The answer object gets its own copy of the batch; the one here is still needed if the read
    // is refused.
    DpGetResponse* response = new DpGetResponse(this, batch);
    // A read given up whose answer object had this address can no longer be answered.
    m_givenUpReads.remove(response);
    // The platform owns the answer object from here on, also when it refuses the read.
    if (!Manager::dpGet(ids, Manager::eventId, response, true)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "dpGet() call failed for DPE(s): "
                                                << idsToNames(ids).join(QStringLiteral(" | "));
        // Its alarms learn that no value comes, and a cycle that ends with it ends here.
        const QDateTime now = QDateTime::currentDateTime();
        // A refused read has no serial number and is not among the outstanding ones, so the error
        // value goes out directly, without the comparison in handOnValue.
        for (auto it = batch.constBegin(); it != batch.constEnd(); ++it)
            emit liveValueArrived(it.value(), errorValue(), errorText(), now);
        finishCycleIfDone(now);
        return;
    }
    // The batch is kept here as well as in the answer object, since giving up a read must reach
    // its alarms without following the response pointer. Serial numbers start at 1, which leaves 0
    // free as the mark for an unknown read.
    m_pendingResponses.insert(response, OutstandingRead{batch, m_clock.elapsed(), ++m_readsSent});
    MSG_LOG(this, MsgLoggerEnums::Debug) << "request has been sent for " << ids.getNumberOfItems()
                                         << " DPE(s), waiting for " << m_pendingResponses.size() << " response(s)";
}

void LiveValuesSource::processCallbackData(const DpGetResponse* response,
                                           QMap<DpIdentifier, QList<AlarmIdent>>& batch, DpMsgAnswer& answer)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "start processing answer, presumably for " << batch.size() << " DPE(s)";
    // The serial number of the read; 0 for an answer object this source did not send.
    quint64 serial = 0;
    const auto outstanding = m_pendingResponses.constFind(response);
    if (outstanding != m_pendingResponses.constEnd()) {
        // The serial number is read first because the erase invalidates the iterator. The read
        // leaves the outstanding ones before its values are handed on; otherwise the check at the
        // end would still count it and the cycle would stay open.
        serial = outstanding->serial;
        m_pendingResponses.erase(outstanding);
    } else if (m_givenUpReads.remove(response)) {
        // Its alarms got the error value and its cycle ended when it was given up; the
        // values it brings were read then and may be older than those of a read
        // answered since, or of one still on its way.
        MSG_LOG(this, MsgLoggerEnums::Debug) << "answer for a read given up before, dropped";
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup()) {
        // An error of the group is only logged. The items of the group are still handled, and
        // elements that have none get the error value after the loops.
        if (const ErrClass* error = group->getError()) {
            ErrHdl::error(*error);
            MSG_LOG(this, MsgLoggerEnums::Warning) << "callback for dpGet() brought error: "
                                                   << error->getErrorText().toQString();
        }
        for (AnswerItem* item = group->getFirstItem(); item; item = group->getNextItem()) {
            const DpIdentifier id = item->getDpIdentifier();
            // Taking the element out marks it as answered. An identifier that was not requested,
            // or a second item for the same element, yields an empty list, and its value is then
            // handed on for no alarm.
            const QList<AlarmIdent> alarms = batch.take(id);
            const Variable* value = item->getValue();
            if (!value) {
                MSG_LOG(this, MsgLoggerEnums::Warning) << "NULL value pointer in callback data for " << idToName(id);
                // A missing value still counts as an answer: for a read with a serial number the
                // error value is stored as the element's newest, and an older read answered later
                // hands it on too.
                handOnValue(id, serial, alarms, errorValue(), errorText(), now);
                continue;
            }
            const QVariant rawValue = converter::anyVariableToVariant(this, value);
            QString formatted;
            CharString format;
            CharString unit;
            // Both calls return 0 on success. If either fails, the text stays empty but the raw
            // value is still handed on. With both, a value formatted as 12.50 and the unit bar
            // give "12.50 bar".
            if (Manager::dpGetFormat(id, format) != 0) {
                MSG_LOG(this, MsgLoggerEnums::Critical) << "Failed to get format for " << idToName(id);
            } else if (Manager::dpGetUnit(id, unit) != 0) {
                MSG_LOG(this, MsgLoggerEnums::Critical) << "Failed to get unit for " << idToName(id);
            } else {
                formatted = value->formatValue(format).toQString();
                if (!unit.isEmpty())
                    formatted += QLatin1Char(' ') + unit.toQString();
            }
            handOnValue(id, serial, alarms, rawValue, formatted, now);
        }
    }
    // If a read of A, B and C is answered with items for A and C, B is still in the batch here.
    // Its alarms get the error value, so that they do not wait for good.
    for (auto it = batch.constBegin(); it != batch.constEnd(); ++it) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "No live value arrived for " << idToName(it.key());
        handOnValue(it.key(), serial, it.value(), errorValue(), errorText(), now);
    }
    // This comes after all values are handed on, since ending the cycle clears the answers that
    // handOnValue compares with. A request added by a listener meanwhile keeps the cycle open.
    finishCycleIfDone(now);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "finish processing answer, remaining " << batch.size() << " DPE(s)";
}

void LiveValuesSource::finishCycleIfDone(const QDateTime& now)
{
    if (!m_pendingResponses.isEmpty() || !m_pendingRequests.isEmpty())
        return;
    // No read is outstanding: no answer to come can be overtaken any more.
    m_newestAnswers.clear();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "emitting updateBatchDone()";
    // The refresh period starts again at the end of the cycle. With a period of 10000 ms and a
    // cycle ending 3 seconds after the last updatePeriodGone, the next one is due about 13 seconds
    // after it, not 10.
    m_lastPeriodTime = now;
    emit updateBatchDone();
}

void LiveValuesSource::handOnValue(const DpIdentifier& id, quint64 serial, const QList<AlarmIdent>& alarms,
                                   const QVariant& rawValue, const QString& fmtValue, const QDateTime& valueTime,
                                   bool answered)
{
    // A value with the serial number 0 has no place in the order of the reads, so it is passed on
    // without being compared or stored.
    if (serial != 0) {
        const auto newest = m_newestAnswers.constFind(id);
        // Say reads 4 and 7 both ask for one element. If 7 is answered first, it is stored, and
        // when 4 comes, 7 is greater than 4 and the alarms of 4 get the value of 7. In the order
        // 4, 7 the test fails and 7 replaces 4.
        if (newest != m_newestAnswers.constEnd() && newest->serial > serial) {
            // A newer read of the element was answered first: its alarms keep that value,
            // and the alarms of this read get it too.
            MSG_LOG(this, MsgLoggerEnums::Debug) << "newer value already arrived for " << idToName(id);
            emit liveValueArrived(alarms, newest->rawValue, newest->fmtValue, newest->valueTime);
            return;
        }
        if (answered)
            m_newestAnswers.insert(id, Answer{serial, rawValue, fmtValue, valueTime});
    }
    emit liveValueArrived(alarms, rawValue, fmtValue, valueTime);
}

void LiveValuesSource::giveUpUnansweredReads()
{
    if (m_pendingResponses.isEmpty())
        return;
    // The cast comes before the doubling, so that a long period cannot overflow 32 bits. A period
    // of 5000 gives a time-out of 10000 ms.
    const qint64 timeout = readTimeoutOverride > 0 ? readTimeoutOverride : 2 * static_cast<qint64>(m_refreshPeriod);
    const qint64 now = m_clock.elapsed();
    // In the order the reads were sent, whatever the order of the hash.
    QMap<quint64, QMap<DpIdentifier, QList<AlarmIdent>>> givenUp;
    // Overdue reads are first collected and removed, and their alarms are told afterwards. A
    // signal sent from within this loop could run a listener that changes the hash while it is
    // being walked.
    for (auto it = m_pendingResponses.begin(); it != m_pendingResponses.end();) {
        if (now - it->sentAt < timeout) {
            ++it;
            continue;
        }
        givenUp.insert(it->serial, it->batch);
        m_givenUpReads.insert(it.key());
        it = m_pendingResponses.erase(it);
    }
    // Nothing was removed, so the state of the cycle has not changed and needs no check.
    if (givenUp.isEmpty())
        return;
    const QDateTime time = QDateTime::currentDateTime();
    for (auto read = givenUp.constBegin(); read != givenUp.constEnd(); ++read) {
        const QMap<DpIdentifier, QList<AlarmIdent>>& batch = read.value();
        // The names are put together only when the warning is logged, since each takes a
        // conversion by the platform.
        if (isLogged(MsgLoggerEnums::Warning)) {
            QStringList names;
            for (auto it = batch.constBegin(); it != batch.constEnd(); ++it)
                names << idToName(it.key());
            MSG_LOG(this, MsgLoggerEnums::Warning) << "no answer to dpGet() within " << timeout
                                                   << " ms, giving up DPE(s): " << names.join(QStringLiteral(" | "));
        }
        // The last argument keeps the error value out of m_newestAnswers, so that it does not
        // replace a value that an answer brought.
        for (auto it = batch.constBegin(); it != batch.constEnd(); ++it)
            handOnValue(it.key(), read.key(), it.value(), errorValue(), errorText(), time, false);
    }
    // One check after all the reads given up means at most one updateBatchDone for them together,
    // sent after their alarms have been told.
    finishCycleIfDone(time);
}
