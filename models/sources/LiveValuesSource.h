#ifndef LIVEVALUESSOURCE_H
#define LIVEVALUESSOURCE_H

#include "AlarmIdent.h"
#include "MsgLoggingProducer.h"

#include <DpIdentList.h>
#include <DpIdentifier.h>
#include <WaitForAnswer.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class AlarmModelConfiguration;
class DpMsgAnswer;

// Reads the current values of the data point elements of alarms, for an alarm model.
// Requests are collected per system and element and read in batches on a 100 ms tick;
// each value is formatted with the element's format and unit and handed back with the
// identities of all alarms waiting for it. The source also tells its model when the
// refresh period has passed and when a whole cycle of reads has been answered; a read
// left unanswered is given up after a time-out, so that its cycle still ends.
// A value never goes back to an older reading: the answer of a read given up is
// dropped when it comes after all, and a read answered after a newer read of the same
// element hands its alarms the newer read's value.
// Everything runs on the GUI thread.
class LiveValuesSource : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // The answer object of one read. It holds the source by guarded pointer: an answer
    // that arrives after the source is gone is dropped.
    class DpGetResponse : public WaitForAnswer, public MsgLoggingProducer
    {
    public:
        DpGetResponse(LiveValuesSource* source, QMap<DpIdentifier, QList<AlarmIdent>>& batch);
        ~DpGetResponse() override;

        void callBack(DpMsgAnswer& answer) override;

    private:
        QPointer<LiveValuesSource> m_owner;
        // The elements of this read with the alarms waiting for each.
        QMap<DpIdentifier, QList<AlarmIdent>> m_requests;
    };

    LiveValuesSource(const AlarmModelConfiguration& configuration, QObject* parent);
    ~LiveValuesSource() override;

    // Queues the read of the alarm's element value; reads start at the next tick.
    void addRequest(const AlarmIdent& alarm);
    // Starts the reads of one tick: at most "maxDpGetRequests" reads of at most
    // "maxDpesInDpGetRequest" elements of one system each.
    void flushRequests();
    void startDpGet(QMap<DpIdentifier, QList<AlarmIdent>>& batch);
    void processCallbackData(const DpGetResponse* response, QMap<DpIdentifier, QList<AlarmIdent>>& batch,
                             DpMsgAnswer& answer);

    // The identifier as the platform writes it, for log texts.
    static QString idToName(const DpIdentifier& id);
    static QStringList idsToNames(const DpIdentList& ids);

    // How long a read may stay unanswered before it is given up, in milliseconds; 0
    // (the default) stands for twice the refresh period. Tests shorten it.
    static int getReadTimeout();
    static void setReadTimeout(int msec);

signals:
    void updatePeriodGone();
    void liveValueArrived(const QList<AlarmIdent>& alarmIds, const QVariant& rawValue, const QString& fmtValue,
                          const QDateTime& valueTime);
    void updateBatchDone();

public slots:
    void timerTick();

private:
    // A read sent and not yet answered: its elements with their alarms, and when it left.
    struct OutstandingRead
    {
        QMap<DpIdentifier, QList<AlarmIdent>> batch;
        qint64 sentAt;
        quint64 serial;
    };
    // The value an answer brought for an element, with the serial number of its read.
    struct Answer
    {
        quint64 serial;
        QVariant rawValue;
        QString fmtValue;
        QDateTime valueTime;
    };

    // What the alarms of a failed read get.
    static const QVariant& errorValue();
    static const QString& errorText();
    // Ends the cycle of reads when none is outstanding and no request is pending.
    void finishCycleIfDone(const QDateTime& now);
    // Hands an element's value to the alarms of the read with this serial number (0: a
    // read this source did not send). When a newer read of the element was answered
    // first, they get that read's value instead, so that no value goes back to an
    // older reading. An answered value is kept as the element's newest; the error
    // value of a read given up is not an answer.
    void handOnValue(const DpIdentifier& id, quint64 serial, const QList<AlarmIdent>& alarms,
                     const QVariant& rawValue, const QString& fmtValue, const QDateTime& valueTime,
                     bool answered = true);
    // Gives up every read left unanswered for longer than the read time-out: its
    // alarms get the error value (or the value of a newer read of their element that
    // was answered), so that a read the platform never answers does not hold the
    // cycle open for good; its answer, should it come after all, is dropped.
    void giveUpUnansweredReads();

    QTimer m_timer;
    QMap<SystemNumType, QMap<DpIdentifier, QList<AlarmIdent>>> m_pendingRequests;
    QDateTime m_lastPeriodTime;
    quint32 m_refreshPeriod;
    quint16 m_maxDpesInDpGetRequest;
    quint16 m_maxDpGetRequests;
    // Not owned: the platform deletes each answer object after its call-back. The
    // pointers are only compared, never followed: an answer object may be gone.
    QHash<const DpGetResponse*, OutstandingRead> m_pendingResponses;
    // The answer objects of reads given up and not answered since: their answers are
    // dropped. Only compared, like the outstanding ones; an address that a new answer
    // object takes is forgotten, since the object given up there is gone.
    QSet<const DpGetResponse*> m_givenUpReads;
    // Per element, the newest answer handed on, kept while the cycle lasts: the reads
    // outstanding then may be answered out of order.
    QMap<DpIdentifier, Answer> m_newestAnswers;
    // Measures how long reads stay outstanding.
    QElapsedTimer m_clock;
    // Numbers the reads sent, from 1, in the order they left.
    quint64 m_readsSent = 0;
};

#endif // LIVEVALUESSOURCE_H
