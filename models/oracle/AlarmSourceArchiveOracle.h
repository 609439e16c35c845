#ifndef ALARMSOURCEARCHIVEORACLE_H
#define ALARMSOURCEARCHIVEORACLE_H

#include "AbstractAlarmSource.h"
#include "OracleQueryRunnable.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// The alarm source of the relational archive: reads the alarm history of a time
// range for the one model it serves. Each applied filter starts a query, which an
// OracleQueryRunnable runs on the global thread pool over the statement of the
// source's query builder; a poll timer takes the batches of alarms from the
// builder's queue on the GUI thread, completes them, decides the whole filter in
// memory (waiting for the extension plug-ins' properties where the statement could
// not express the filter) and hands them to the model, up to the row limit.
// Everything of this class runs on the GUI thread; it never touches the runnable,
// only the builder it shares with it and the runnable's Interruption.
class AlarmSourceArchiveOracle : public QObject, public AbstractAlarmSource
{
    Q_OBJECT

public:
    AlarmSourceArchiveOracle(const AlarmSourceConfiguration& configuration,
                             const QMap<QString, QStringList>& queryFilterParams);
    ~AlarmSourceArchiveOracle() override;

    bool connectToSystem(const AlarmsModel* model, const QString& sysName) override;
    bool connectToSystems(const AlarmsModel* model, const QStringList& sysNames) override;
    bool disconnectFromSystem(const AlarmsModel* model, const QString& sysName) override;
    QStringList getConnectedSystems() const override;
    bool connectToDps(const AlarmsModel* model, const QStringList& dpNames) override;
    bool disconnectFromDps(const AlarmsModel* model) override;
    QString validateFilter(const SourceAndFilter& filter) const override;
    bool newFilterWillResetData(const SourceAndFilter& filter) const override;
    const QStringList tryFilter(const SourceAndFilter& filter) override;
    // Takes the filter and starts a query when it names systems or data points;
    // one that starts none still ends the running query.
    void applyFilter(const SourceAndFilter& filter) override;
    void abortQuery() override;
    SourceAndFilter getFilter() const override;
    QStringList disconnectForReconnect() override;
    void reconnect(const QStringList& sysNames) override;

    // Starts a query for the current filter.
    bool executeQuery();

    // Result intake, one step per timer tick.
    bool isQueryFailedOrAborted();
    bool stillWaitingForDelayed();
    QList<QSharedPointer<AlarmInstance>> getNextBatchOfQueryResults();
    // Hands the passed alarms to the model; true when that ended the query. Behind
    // the row limit a passing alarm ends it as cut; the delivery that takes the
    // count over the limit puts the source behind it (see m_behindLimit).
    bool passAlarmsToModelCheckForCompletion(const QSharedPointer<AlarmsModel>& model, const AlarmMap& passed,
                                             int receivedCount);

private slots:
    void timerTick();
    void applyExtendedProperties(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues);

protected:
    // The builder completes the row's alarm, then the derived and the plug-ins'
    // immediate properties follow.
    bool completeArchiveAlarm(const QSharedPointer<AlarmInstance>& alarm) override;
    // The alarm of an element that no longer exists gets no late properties.
    bool awaitsLateProperties(const AlarmInstance& alarm) const override;

private:
    // The row limit ends the query, which it cut or not.
    void endAtRowLimit(bool cut);
    // A filter that resets the model starts no query: the running one, if any,
    // ends as aborted, and a finished one no longer stands for the view.
    void endQueryWithoutSuccessor();
    // The query has ended: nothing of it waits any more.
    void dropPendingAlarms();
    // Every batch still queued is dropped (the abort flag must be set).
    void dropQueuedBatches();
    void setStatisticsTime(const QString& key);
    // A finished query whose statement limits its rows: noted as cut when the
    // rows filled the limit.
    void checkStatementRowLimit();

    QStringList m_connectedSystems;
    SourceAndFilter m_filter;
    // Interrupts the database call of the last started runnable.
    QSharedPointer<OracleQueryRunnable::Interruption> m_runnableInterruption;
    QTimer m_timer;
    AlarmMap m_pendingAlarms;
    QDateTime m_waitStart;
    // More alarms than the row limit have passed: nothing more reaches the model,
    // and the alarms that wait for plug-in properties and the rows the query still
    // holds, a batch per tick, are looked at only to tell whether the limit cut the
    // answer; an alarm that may pass waits for its properties to decide it.
    bool m_behindLimit = false;
    // The rows looked at behind the limit; half a limit's worth (rounded up to whole
    // batches) is the most: a row beyond is not looked at, and the answer counts as cut.
    unsigned m_rowsBehindLimit = 0;
};

#endif // ALARMSOURCEARCHIVEORACLE_H
