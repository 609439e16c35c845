#ifndef HOTLINKPROCESSORRUNNABLE_H
#define HOTLINKPROCESSORRUNNABLE_H

#include "AlarmInstance.h"
#include "MsgLoggingProducer.h"

#include <QObject>
#include <QRunnable>
#include <QSharedPointer>
#include <QString>

#include <functional>

class DpHLGroup;
class DpMsgAnswer;
class QueryBuilder;

// Decodes one platform message of an alert query (a first answer or a change group)
// on a pool thread and sends the alarms, or the report of an error, back by signal.
// It works on its own copy of the message, made on the GUI thread; the pool deletes
// it after its run. It logs like the query builder.
class HotLinkProcessorRunnable : public QObject, public QRunnable, public MsgLoggingProducer
{
    Q_OBJECT

public:
    HotLinkProcessorRunnable(unsigned queryId, const QSharedPointer<QueryBuilder>& builder, const DpMsgAnswer& answer,
                             const QString& sysName, QObject* parent);
    HotLinkProcessorRunnable(unsigned queryId, const QSharedPointer<QueryBuilder>& builder, const DpHLGroup& group,
                             const QString& sysName, QObject* parent);
    ~HotLinkProcessorRunnable() override;

    void run() override;

    // Called at the end of run, on the pool thread, after the result was sent.
    void setFinishedHandler(const std::function<void()>& handler);

signals:
    void resultReady(quint32 queryId, const QString& sysName, AlarmMap alarms);
    void resultError(quint32 queryId, const QString& sysName);

private:
    QSharedPointer<QueryBuilder> m_queryBuilder;
    QString m_sysName;
    quint32 m_queryId;
    DpMsgAnswer* m_answer;
    DpHLGroup* m_group;
    std::function<void()> m_finished;
};

#endif // HOTLINKPROCESSORRUNNABLE_H
