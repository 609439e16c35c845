/*
 * Stores log messages in a bounded table and answers whether a severity is to be logged. On the
 * model's thread addMessage stores an item directly; on another thread queueItem keeps it and
 * posts a call to applyQueuedItems, which drains the queue. Both ways end in insertItem, which
 * makes room with removeExtraItems, appends the row and updates m_severityCounts. m_mutex covers
 * rows, counts and queue, while m_temporaryMutex covers the temporary threshold.
 */
#include "MsgLoggerModel.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace
{
const char* const TimeFormat = "yyyy.MM.dd HH:mm:ss.zzz";
const int ColumnCount = 3;
} // namespace

MsgLoggerModel::MsgLoggerModel()
{
    // Lets contentChanged travel through queued connections.
    static const int severityTypeId =
        qRegisterMetaType<MsgLoggerEnums::LogSeverity>("MsgLoggerEnums::LogSeverity");
    Q_UNUSED(severityTypeId)
}

MsgLoggerModel::~MsgLoggerModel() = default;

bool MsgLoggerModel::isLogged(MsgLoggerEnums::LogSeverity severity) const
{
    bool expired = false;
    // The flag spares the lock while no temporary threshold is set. m_temporaryUntil is tested
    // again under the lock, as another thread may have reset it in between.
    if (m_temporaryActive.load(std::memory_order_acquire)) {
        QMutexLocker locker(&m_temporaryMutex);
        if (m_temporaryUntil.isValid()) {
            // While it lasts, the temporary threshold replaces both others: with Critical set, a
            // Warning is not logged even if m_userLogThreshold is Warning.
            if (QDateTime::currentDateTime() <= m_temporaryUntil)
                return severity >= m_temporaryThreshold;
            // Only the one caller that finds the expiry under the lock
            // resets it, so settingsChanged is emitted once.
            m_temporaryUntil = QDateTime();
            m_temporaryActive.store(false, std::memory_order_release);
            expired = true;
        }
    }
    if (expired)
        emit settingsChanged();
    // Reaching either threshold is enough: with m_threshold Critical (3) and m_userLogThreshold
    // Info (1), a Warning (2) passes by the second test.
    return severity >= m_threshold || severity >= m_userLogThreshold;
}

MsgLoggerEnums::LogSeverity MsgLoggerModel::getThreshold() const
{
    if (m_temporaryActive.load(std::memory_order_acquire)) {
        QMutexLocker locker(&m_temporaryMutex);
        if (m_temporaryUntil.isValid())
            return m_temporaryThreshold;
    }
    return m_threshold;
}

void MsgLoggerModel::setThreshold(MsgLoggerEnums::LogSeverity severity)
{
    m_threshold = severity;
    emit settingsChanged();
}

void MsgLoggerModel::setUserLogThreshold(MsgLoggerEnums::LogSeverity severity)
{
    m_userLogThreshold = severity;
    emit settingsChanged();
}

// A further call replaces the severity and counts the time from now again; 5000 sets the end five
// seconds ahead. No timer runs: the first isLogged call after the end resets the threshold.
void MsgLoggerModel::temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs)
{
    {
        QMutexLocker locker(&m_temporaryMutex);
        m_temporaryThreshold = severity;
        m_temporaryUntil = QDateTime::currentDateTime().addMSecs(msecs);
        m_temporaryActive.store(true, std::memory_order_release);
    }
    // Emitted with the lock released, because a receiver that calls getThreshold or isLogged takes
    // m_temporaryMutex, which is not recursive.
    emit settingsChanged();
}

int MsgLoggerModel::addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text)
{
    bool changed = false;
    MsgLoggerEnums::LogSeverity maxSeverity = MsgLoggerEnums::Debug;
    const int count = addMessage(MessageLogItem{time, text, severity}, changed, maxSeverity);
    if (changed)
        emit contentChanged(count, maxSeverity);
    return count;
}

// Reports the given item through changed and maxSeverity and leaves the signal to the caller;
// items taken from the queue are signalled inside.
int MsgLoggerModel::addMessage(const MessageLogItem& item, bool& changed, MsgLoggerEnums::LogSeverity& maxSeverity)
{
    if (!isOnModelThread()) {
        // The rows change on the model's thread only; the queued call that
        // stores the item reports the change.
        changed = false;
        maxSeverity = getMaxSeverity();
        return queueItem(item);
    }
    // Items queued by other threads were added earlier: store them first.
    applyPendingItems();
    return insertItem(item, false, changed, maxSeverity);
}

int MsgLoggerModel::removeExtraItems()
{
    // The test is >= to leave room for the row about to be added: at 4096 rows the oldest goes,
    // 4095 remain, and the append makes 4096 again.
    while (m_items.size() >= MaxItems) {
        beginRemoveRows(QModelIndex(), 0, 0);
        {
            QMutexLocker locker(&m_mutex);
            const MsgLoggerEnums::LogSeverity severity = m_items.takeFirst().severity;
            auto it = m_severityCounts.find(severity);
            // An entry that reaches zero must go, since maxSeverityLocked takes the last key as
            // the highest severity still stored.
            if (it != m_severityCounts.end() && --it.value() <= 0)
                m_severityCounts.erase(it);
        }
        endRemoveRows();
    }
    return m_items.size();
}

MsgLoggerEnums::LogSeverity MsgLoggerModel::getMaxSeverity() const
{
    QMutexLocker locker(&m_mutex);
    return maxSeverityLocked();
}

// Searches from the newest row back and stops at the first item not later than after, which relies
// on rows being in time order. Without a match the returned time is invalid and text stays
// unchanged.
QDateTime MsgLoggerModel::getLastOfSeverity(MsgLoggerEnums::LogSeverity severity, const QDateTime& after,
                                            QString& text)
{
    QMutexLocker locker(&m_mutex);
    for (int i = m_items.size() - 1; i >= 0; --i) {
        const MessageLogItem& item = m_items.at(i);
        if (after.isValid() && item.time <= after)
            return QDateTime();
        if (item.severity == severity) {
            text = item.text;
            return item.time;
        }
    }
    return QDateTime();
}

void MsgLoggerModel::clear()
{
    {
        // Messages still waiting for this thread were added before the clear.
        QMutexLocker locker(&m_mutex);
        m_pendingItems.clear();
    }
    if (m_items.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
    {
        QMutexLocker locker(&m_mutex);
        m_items.clear();
        m_severityCounts.clear();
    }
    endRemoveRows();
    emit contentChanged(0, MsgLoggerEnums::Debug);
}

int MsgLoggerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int MsgLoggerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MsgLoggerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    const MessageLogItem& item = m_items.at(index.row());
    switch (index.column()) {
    case 0:
        if (role == Qt::DisplayRole)
            return item.time.toString(QString::fromLatin1(TimeFormat));
        // DisplayRole gives formatted text, EditRole the QDateTime itself, which can still be
        // compared as a moment.
        if (role == Qt::EditRole)
            return item.time;
        break;
    case 1:
        if (role == Qt::DisplayRole) {
            switch (item.severity) {
            case MsgLoggerEnums::Debug:
                return tr("Debug");
            case MsgLoggerEnums::Info:
                return tr("Info");
            case MsgLoggerEnums::Warning:
                return tr("Warning");
            case MsgLoggerEnums::Critical:
                return tr("Error");
            case MsgLoggerEnums::Disabled:
                return tr("None");
            }
            return QVariant();
        }
        if (role == Qt::EditRole || role == Qt::BackgroundRole)
            return static_cast<int>(item.severity);
        break;
    case 2:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return item.text;
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant MsgLoggerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0:
            return tr("Time");
        case 1:
            return tr("Severity");
        case 2:
            return tr("Message");
        default:
            break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool MsgLoggerModel::isOnModelThread() const
{
    return QThread::currentThread() == thread();
}

// The caller must hold m_mutex. QMap sorts its keys, so the last one is the highest: entries for
// Info and Critical give Critical.
MsgLoggerEnums::LogSeverity MsgLoggerModel::maxSeverityLocked() const
{
    return m_severityCounts.isEmpty() ? MsgLoggerEnums::Debug : m_severityCounts.lastKey();
}

int MsgLoggerModel::queueItem(const MessageLogItem& item)
{
    bool schedule = false;
    int count = 0;
    {
        QMutexLocker locker(&m_mutex);
        m_pendingItems.append(item);
        // Older queued items beyond the row bound would only be dropped
        // again once stored.
        while (m_pendingItems.size() > MaxItems)
            m_pendingItems.removeFirst();
        // The row count to expect once the queue is applied, capped at the bound: 4090 rows, none
        // in flight and 10 pending give 4096.
        count = qMin(MaxItems, m_items.size() + m_inFlight + m_pendingItems.size());
        // One posted call drains the whole queue, so a burst of messages does not post a call for
        // each.
        if (!m_applyScheduled) {
            m_applyScheduled = true;
            schedule = true;
        }
    }
    if (schedule)
        QMetaObject::invokeMethod(this, &MsgLoggerModel::applyQueuedItems, Qt::QueuedConnection);
    return count;
}

void MsgLoggerModel::applyQueuedItems()
{
    {
        QMutexLocker locker(&m_mutex);
        // Cleared before draining, so an item added from now on is either taken by the loop or
        // posts its own call. Cleared afterwards, an item arriving after the loop's last check
        // would be left waiting.
        m_applyScheduled = false;
    }
    applyPendingItems();
}

void MsgLoggerModel::applyPendingItems()
{
    for (;;) {
        MessageLogItem item;
        {
            QMutexLocker locker(&m_mutex);
            if (m_pendingItems.isEmpty())
                return;
            // Taken one at a time, because insertItem locks m_mutex itself and emits signals.
            // m_inFlight keeps the item in queueItem's count while it is in neither list.
            item = m_pendingItems.takeFirst();
            m_inFlight = 1;
        }
        bool changed = false;
        MsgLoggerEnums::LogSeverity maxSeverity = MsgLoggerEnums::Debug;
        const int count = insertItem(item, true, changed, maxSeverity);
        if (changed)
            emit contentChanged(count, maxSeverity);
    }
}

int MsgLoggerModel::insertItem(const MessageLogItem& item, bool fromQueue, bool& changed,
                               MsgLoggerEnums::LogSeverity& maxSeverity)
{
    // Runs on the model's thread only: m_items is read here without the
    // lock; it is written under the lock for readers on other threads.
    // Model notifications are emitted with the lock released.
    const int countBefore = m_items.size();
    const MsgLoggerEnums::LogSeverity maxBefore = getMaxSeverity();

    removeExtraItems();

    const int row = m_items.size();
    beginInsertRows(QModelIndex(), row, row);
    int count = 0;
    {
        QMutexLocker locker(&m_mutex);
        m_items.append(item);
        ++m_severityCounts[item.severity];
        // Reset under the same lock as the append, so queueItem counts the item exactly once.
        if (fromQueue)
            m_inFlight = 0;
        count = m_items.size();
        maxSeverity = maxSeverityLocked();
    }
    endInsertRows();

    // In a full table one row goes and one comes, so the count stays 4096 and only a different
    // highest severity is a change.
    changed = count != countBefore || maxSeverity != maxBefore;
    return count;
}
