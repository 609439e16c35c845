/*
 * Stands as one producer in front of several: a message is tested against cached thresholds, then
 * addMessage offers it to the buffers of the registered producers. m_uniqueLogBuffers maps each
 * buffer to the number of times producers brought it in, so a shared buffer gets a message once.
 * calculateLogSettings merges the buffers' settings into the cached members that the getters
 * return, and has to run again whenever a buffer comes or goes or its settings change.
 */
#include "MsgLoggingMultiProducer.h"

#include "MsgLoggerModel.h"
#include "MsgLoggingMessage.h"

MsgLoggingMultiProducer::MsgLoggingMultiProducer(const MsgLoggingProducer* first)
    : MsgLoggingProducer()
    , m_listener(this)
{
    addLogProducer(first);
    // Needed when first was refused, for instance because it is null: the settings are then those
    // of an empty set of buffers.
    calculateLogSettings();
}

MsgLoggingMultiProducer::~MsgLoggingMultiProducer()
{
    // The registered producers are not told; they keep their own buffers.
    m_uniqueLogBuffers.clear();
    m_producers.clear();
}

bool MsgLoggingMultiProducer::isLogged(MsgLoggerEnums::LogSeverity severity) const
{
    return severity >= m_logThreshold || severity >= m_userLogThreshold;
}

bool MsgLoggingMultiProducer::isMulti() const
{
    return true;
}

int MsgLoggingMultiProducer::addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity,
                                        const QString& text) const
{
    int stored = 0;
    for (auto it = m_uniqueLogBuffers.cbegin(); it != m_uniqueLogBuffers.cend(); ++it) {
        const QSharedPointer<MsgLoggerModel>& buffer = it.key();
        // The cached user threshold is the lowest of the buffers', so each buffer still applies
        // its own: with Debug and Critical, an Info message is stored in the first only.
        if (severity >= buffer->m_userLogThreshold) {
            buffer->addMessage(time, severity, text);
            ++stored;
        }
    }
    return stored;
}

MsgLoggerEnums::LogSeverity MsgLoggingMultiProducer::getLogThreshold() const
{
    return m_logThreshold;
}

MsgLoggerEnums::LogSeverity MsgLoggingMultiProducer::getLogUserLogThreshold() const
{
    return m_userLogThreshold;
}

MsgLoggerEnums::LogFunctionDetails MsgLoggingMultiProducer::getLogFunc() const
{
    return m_logFunc;
}

bool MsgLoggingMultiProducer::isLogAddTime() const
{
    return m_logAddTime;
}

const QSharedPointer<MsgLoggerModel> MsgLoggingMultiProducer::getLogBuffer() const
{
    // The map orders its keys by pointer, so firstKey need not be the buffer registered first.
    return m_uniqueLogBuffers.isEmpty() ? QSharedPointer<MsgLoggerModel>() : m_uniqueLogBuffers.firstKey();
}

const QMap<QSharedPointer<MsgLoggerModel>, int>& MsgLoggingMultiProducer::getUniqueLogBuffers() const
{
    return m_uniqueLogBuffers;
}

bool MsgLoggingMultiProducer::addLogProducer(const MsgLoggingProducer* producer)
{
    if (!producer)
        return false;
    const QSharedPointer<MsgLoggerModel> buffer = producer->getLogBuffer();
    if (!buffer || m_producers.contains(producer))
        return false;
    m_producers.append(producer);
    addLoggersOfProducer(producer);
    m_listener.addModel(buffer.data());
    return true;
}

// The producer must still exist, as its buffers are read after it has left m_producers.
bool MsgLoggingMultiProducer::removeLogProducer(const MsgLoggingProducer* producer)
{
    if (!m_producers.removeOne(producer))
        return false;
    removeLoggersOfProducer(producer);
    calculateLogSettings();
    m_listener.removeModel(producer->getLogBuffer().data());
    return true;
}

void MsgLoggingMultiProducer::calculateLogSettings()
{
    // The most detailed setting wins: thresholds of Warning (2) and Debug (0) give Debug, and
    // LongFuncName beats ShortFuncName. With no buffers the result is Critical, no function name
    // and no time.
    MsgLoggerEnums::LogSeverity threshold = MsgLoggerEnums::Critical;
    MsgLoggerEnums::LogSeverity userThreshold = MsgLoggerEnums::Critical;
    MsgLoggerEnums::LogFunctionDetails logFunc = MsgLoggerEnums::NoFuncName;
    bool addTime = false;
    for (auto it = m_uniqueLogBuffers.cbegin(); it != m_uniqueLogBuffers.cend(); ++it) {
        const QSharedPointer<MsgLoggerModel>& buffer = it.key();
        threshold = qMin(threshold, buffer->getThreshold());
        userThreshold = qMin(userThreshold, buffer->m_userLogThreshold);
        logFunc = qMax(logFunc, buffer->m_logFunc);
        addTime = addTime || buffer->m_addTime;
    }
    m_logThreshold = threshold;
    m_userLogThreshold = userThreshold;
    m_logFunc = logFunc;
    m_logAddTime = addTime;

    // Comes after the assignments, as MSG_LOG tests this message against the new thresholds
    // through isLogged.
    MSG_LOG(this, MsgLoggerEnums::Debug) << "new logging thesholds: common " << static_cast<int>(m_logThreshold)
                                         << ", user " << static_cast<int>(m_userLogThreshold);
}

void MsgLoggingMultiProducer::temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs)
{
    // Each producer acts on its own buffer; the buffers' settingsChanged
    // brings the new thresholds back here.
    const QList<MsgLoggingProducer const*> producers = m_producers;
    for (const MsgLoggingProducer* producer : producers)
        producer->MsgLoggingProducer::temporaryChangeLogThreshold(severity, msecs);
}

bool MsgLoggingMultiProducer::addLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer)
{
    auto it = m_uniqueLogBuffers.find(buffer);
    if (it != m_uniqueLogBuffers.end()) {
        ++it.value();
        return false;
    }
    m_uniqueLogBuffers.insert(buffer, 1);
    return true;
}

// Returns true only when the last use ends: for a buffer brought in by two producers, the first
// removal lowers 2 to 1 and returns false, the second erases the entry.
bool MsgLoggingMultiProducer::removeLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer)
{
    auto it = m_uniqueLogBuffers.find(buffer);
    if (it == m_uniqueLogBuffers.end())
        return false;
    if (it.value() <= 1) {
        m_uniqueLogBuffers.erase(it);
        return true;
    }
    --it.value();
    return false;
}

void MsgLoggingMultiProducer::addLoggersOfProducer(const MsgLoggingProducer* producer)
{
    bool added = false;
    if (producer->isMulti()) {
        const QMap<QSharedPointer<MsgLoggerModel>, int>& buffers = producer->getUniqueLogBuffers();
        // addLogBuffer stands left of ||, so it runs for each buffer; in the other order the first
        // success would skip the rest.
        for (auto it = buffers.cbegin(); it != buffers.cend(); ++it)
            added = addLogBuffer(it.key()) || added;
    } else {
        added = addLogBuffer(producer->getLogBuffer());
    }
    if (added)
        calculateLogSettings();
}

void MsgLoggingMultiProducer::removeLoggersOfProducer(const MsgLoggingProducer* producer)
{
    bool removed = false;
    if (producer->isMulti()) {
        const QMap<QSharedPointer<MsgLoggerModel>, int> buffers = producer->getUniqueLogBuffers();
        for (auto it = buffers.cbegin(); it != buffers.cend(); ++it)
            removed = removeLogBuffer(it.key()) || removed;
    } else {
        removed = removeLogBuffer(producer->getLogBuffer());
    }
    // A lowered count leaves the set of buffers as it was, so the merged settings still hold.
    if (removed)
        calculateLogSettings();
}
