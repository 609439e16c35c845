#ifndef MSGLOGGERMODEL_H
#define MSGLOGGERMODEL_H

#include "MsgLoggerEnums.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <atomic>

class MsgLoggingProducer;
class MsgLoggingMultiProducer;
class MsgLoggingOwner;

// The shared log buffer of a tree of producers: holds their log settings and
// keeps the stored messages as a table of time, severity and text, at most
// 4096 rows, oldest first.
//
// Threading: messages may be added from any thread. The rows themselves are
// only ever changed on the thread the model lives on (normally the GUI
// thread), so an attached view reads them safely without locking. An
// addition made on another thread is queued and applied on the model's
// thread by a queued call, in the order of the addMessage calls. No signal
// is ever emitted while m_mutex is held, so receivers may read the buffer.
class MsgLoggerModel : public QAbstractTableModel
{
    Q_OBJECT

    // Producers read the style and the flags directly; the owner writes them.
    friend class MsgLoggingProducer;
    friend class MsgLoggingMultiProducer;
    friend class MsgLoggingOwner;

public:
    // One stored message.
    struct MessageLogItem
    {
        QDateTime time;
        QString text;
        MsgLoggerEnums::LogSeverity severity;
    };

    // Upper bound of the number of stored messages.
    static constexpr int MaxItems = 4096;

    MsgLoggerModel();
    ~MsgLoggerModel() override;

    bool isLogged(MsgLoggerEnums::LogSeverity severity) const;
    MsgLoggerEnums::LogSeverity getThreshold() const;
    void setThreshold(MsgLoggerEnums::LogSeverity severity);
    void setUserLogThreshold(MsgLoggerEnums::LogSeverity severity);
    void temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs);

    int addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text);
    int addMessage(const MessageLogItem& item, bool& changed, MsgLoggerEnums::LogSeverity& maxSeverity);
    int removeExtraItems();
    MsgLoggerEnums::LogSeverity getMaxSeverity() const;
    QDateTime getLastOfSeverity(MsgLoggerEnums::LogSeverity severity, const QDateTime& after, QString& text);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void contentChanged(int count, MsgLoggerEnums::LogSeverity maxSeverity);
    void settingsChanged() const;

private:
    bool isOnModelThread() const;
    MsgLoggerEnums::LogSeverity maxSeverityLocked() const;
    int queueItem(const MessageLogItem& item);
    void applyPendingItems();
    void applyQueuedItems();
    int insertItem(const MessageLogItem& item, bool fromQueue, bool& changed,
                   MsgLoggerEnums::LogSeverity& maxSeverity);

    QList<MsgLoggerModel::MessageLogItem> m_items;
    mutable QMutex m_mutex;
    QMap<MsgLoggerEnums::LogSeverity, int> m_severityCounts;
    mutable QDateTime m_temporaryUntil;
    MsgLoggerEnums::LogSeverity m_threshold = MsgLoggerEnums::Warning;
    MsgLoggerEnums::LogSeverity m_userLogThreshold = MsgLoggerEnums::Warning;
    MsgLoggerEnums::LogSeverity m_temporaryThreshold = MsgLoggerEnums::Critical;
    MsgLoggerEnums::LogFunctionDetails m_logFunc = MsgLoggerEnums::NoFuncName;
    bool m_addTime = false;

    // Additions made on other threads, waiting for the model's thread
    // (guarded by m_mutex, like m_inFlight and m_applyScheduled).
    QList<MsgLoggerModel::MessageLogItem> m_pendingItems;
    // 1 while the model's thread has taken a pending item and not yet stored it.
    int m_inFlight = 0;
    // A queued call to apply the pending items is on its way.
    bool m_applyScheduled = false;

    // Guards m_temporaryUntil and m_temporaryThreshold against concurrent
    // isLogged calls; m_temporaryActive mirrors m_temporaryUntil.isValid()
    // so the common case (no temporary threshold) needs no lock.
    mutable QMutex m_temporaryMutex;
    mutable std::atomic<bool> m_temporaryActive{false};
};

#endif // MSGLOGGERMODEL_H
