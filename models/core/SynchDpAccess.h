#ifndef SYNCHDPACCESS_H
#define SYNCHDPACCESS_H

#include "DpIdentList.h"
#include "MsgLoggingProducer.h"
#include "WaitForAnswer.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class DpMsgAnswer;

// Reads the current values of data point elements and returns them before it
// returns itself: one dpGet request, then the platform's dispatch in steps of 0.1 s
// until the answer has been taken in or the time-out has passed. One object serves
// one read; during the wait other answers and hot links are delivered too.
class SynchDpAccess : public MsgLoggingProducer
{
public:
    // The answer object of the read in progress; the platform owns and frees it.
    class ResponceWait : public WaitForAnswer
    {
    public:
        explicit ResponceWait(SynchDpAccess* access);
        ~ResponceWait() override;

        void callBack(DpMsgAnswer& answer) override;

        // The reader to deliver to; null once the reader has let go of this answer.
        SynchDpAccess* m_access;
    };

    explicit SynchDpAccess(const MsgLoggingProducer* producer);
    ~SynchDpAccess() override;

    // On success result holds a QVariantList of the values in the order of ids; on
    // failure the error text.
    bool dpGet(const DpIdentList& ids, QVariant& result);
    // The online values of the named elements, in the order of the names.
    bool dpGet(const QStringList& names, QVariant& result);
    // One element; on success result holds the value itself.
    bool dpGet(const QString& name, QVariant& result);

    void processCallbackData(DpMsgAnswer& answer);
    bool waitForCallback(QVariant& result, int timeout);
    QString dpeIdListToString(const DpIdentList& ids);

    // The time-out of every read, in milliseconds (10000; shorter in tests).
    static int getCallbackTimeout();
    static void setCallbackTimeout(int msec);

private:
    QVariantList valuesInRequestOrder() const;

    ResponceWait* m_wait;
    int m_callState;
    QList<QVariant> m_values;
    QString m_errorText;
    int m_expectedCount;
    int m_receivedCount;
    // The identifiers asked for, and the identifier of each received value, to give
    // the values back in the order asked for whatever order the answer has.
    DpIdentList m_requestedIds;
    QList<DpIdentifier> m_valueIds;
};

#endif // SYNCHDPACCESS_H
