#ifndef ALARMSOURCEVALARCH_H
#define ALARMSOURCEVALARCH_H

#include "AlarmSourceProject.h"
#include "PropertiesSet.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

// The value-archive alarm source: the alarm history of a time range, read with one
// value-archive alert query per system of the filter it is given. The source keeps one
// record per queried system and reports the state those records add up to. Each answer
// is completed with the derived properties and those of the extension plug-ins,
// filtered in memory up to the system's limit, and appended to the one target model;
// alarms whose filtering needs properties that plug-ins deliver later wait for them
// a limited time, also behind the limit where they decide whether it cut the answer.
// Connecting systems only keeps their names. Everything runs on the GUI thread.
class AlarmSourceValarch : public AlarmSourceProject
{
    Q_OBJECT

public:
    // How far the query of one system has come. States 0, 3, 5 and 6 count as running,
    // 1, 2, 4 and 7 as failed, 8 as finished.
    enum SysQueryState
    {
        SysQueryNew = 0,
        SysPrepareFailed = 1,
        SysSendFailed = 2,
        SysQuerySent = 3,
        SysResultFailed = 4,
        SysProcessing = 5,
        SysWaitingExtended = 6,
        SysAborted = 7,
        SysDone = 8
    };

    // The query of one system.
    struct SystemQueryInfo
    {
        // Whether the system may deliver further alarms.
        bool needMoreAlarms() const;
        // Counts passed alarms; whether the system may deliver further ones.
        bool addPassedAlarms(unsigned int count);
        // The alarm has been handled after waiting (passed tells whether it passed the
        // filter, which counts it): whether alarms of the system still wait.
        bool removeRawAlarm(const AlarmIdent& id, bool passed);
        // The platform has sent the last block of the system's answer, and every
        // block has been processed.
        bool answerComplete() const;
        // The state of the system once what it delivered so far is handled: done
        // with the last block of its answer, else still awaiting further blocks.
        SysQueryState handledState() const;

        SysQueryState m_state = SysQueryNew;
        // The most alarms the system may deliver; 0 for no limit.
        quint32 m_limit = 0;
        quint32 m_passedCount = 0;
        // Alarms held back until the plug-ins deliver their properties; once the
        // limit is reached, those that may still pass, which only decide whether
        // the limit cut the answer.
        AlarmMap m_waitingAlarms;
        // When the current wait for plug-in properties began; null before.
        QDateTime m_waitStart;
        // The rows the archive answered for the system, before any filtering: a
        // query that carries the limit in its FIRST clause is full at the limit.
        quint32 m_rowsReceived = 0;
        // The limit held back alarms of the system that its filter passes, or may
        // pass; also set when the FIRST clause is full, since the archive does not
        // tell whether more rows waited.
        bool m_limitReached = false;
        // The blocks of the answer processed so far, and the number the platform
        // sent in all (0 until it has sent the last).
        quint32 m_blocksProcessed = 0;
        quint32 m_blocksSent = 0;
    };

    AlarmSourceValarch(const AlarmSourceConfiguration& configuration, const QueryFilterParams& queryFilterParams);
    ~AlarmSourceValarch() override;

    bool connectToSystem(const AlarmsModel* model, const QString& system) override;
    bool connectToSystems(const AlarmsModel* model, const QStringList& systems) override;
    bool disconnectFromSystem(const AlarmsModel* model, const QString& system) override;
    QStringList getConnectedSystems() const override;
    bool connectToDps(const AlarmsModel* model, const QStringList& dps) override;
    bool disconnectFromDps(const AlarmsModel* model) override;
    QString validateFilter(const SourceAndFilter& filter) const override;
    bool newFilterWillResetData(const SourceAndFilter& filter) const override;
    const QStringList tryFilter(const SourceAndFilter& filter) override;
    // Stores the filter and starts its query when it names systems or data points.
    void applyFilter(const SourceAndFilter& filter) override;
    SourceAndFilter getFilter() const override;
    QStringList disconnectForReconnect() override;
    void reconnect(const QStringList& systems) override;
    void processNewAlarms(const QString& system, AlarmMap& alarms) override;
    void processRequestError(const QString& system) override;
    void processAnswersEnded(quint32 connection, const QString& system, quint32 answers) override;

    // Starts the query of the current filter: by its data point names, else by its systems.
    bool executeQuery();
    bool executeQueryForSystems();
    bool executeQueryForDps();
    // Sends the query the builder prepared for the system.
    bool startQuery(const QString& system);
    // Sets the state of the system's record (made when there is none); with
    // recompute, the source state follows.
    void setSysQueryState(const QString& system, SysQueryState state, bool recompute);
    Constants::SourceState findOverallState() const;

    const QMap<QString, SystemQueryInfo>& getSystemQueries() const { return m_systemQueries; }

private slots:
    // Ends the waits for plug-in properties that took too long.
    void timerTick();
    // Properties that a plug-in delivers later for the alarms named.
    void applyExtendedProperties(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues);

private:
    // A new filter emptied the model and starts no query (no system, or refused): the
    // running query is retired, so that none of its answers reaches the model, and no
    // state presents the empty view as the result of a query.
    void endQueryWithoutSuccessor();
    // The steps every system's query starts with: a fresh record, the preparation
    // and, when that succeeds, the system's limit and the query statistics. A failed
    // preparation drops the answers of the systems sent before and is logged.
    bool prepareSystemQuery(const QString& system);
    // The query's text may cover more than its range (a local time that names two
    // instants): the rows outside the exact range are dropped.
    void dropAlarmsOutsideRange(AlarmMap& alarms) const;
    // The limit of the system held back alarms: the statistics name every system
    // of the query whose limit did.
    void noteSystemLimitReached(const QString& system);
    // Whether an alarm from first to last may pass the source's filter: what a
    // reached limit left behind. The alarms of an answer (raw) are completed first.
    bool mayAnyPass(AlarmMap::const_iterator first, AlarmMap::const_iterator last, bool raw);
    // The system's limit is reached, and the alarms from first to last are left with
    // every property they get: one that passes means the limit cut the answer. Of
    // the alarms that still wait for plug-in properties, those that may pass go on
    // waiting, undelivered, to decide it once theirs arrive; the others, and all
    // once the answer is cut, wait no more.
    void decideBehindLimit(const QString& system, AlarmMap::const_iterator first, AlarmMap::const_iterator last);
    // A block of the answer of a system whose limit was reached before it: taken
    // in as one before the limit, only to decide whether the limit cut the answer.
    void blockBeyondLimit(const QString& system, AlarmMap& alarms);
    // What the system delivered so far is handled and nothing of it waits: it is
    // done when that was the last block of its answer, else it awaits the next.
    void systemHandled(const QString& system, bool recompute);
    // The system waits while alarms of it wait, else it is handled.
    void settleSystem(const QString& system, bool recompute);
    quint32 currentQueryId() const;
    // Whether the query is still the current one and has the system.
    bool isCurrent(quint32 queryId, const QString& system) const;

    QStringList m_connectedSystems;
    SourceAndFilter m_filter;
    QMap<QString, SystemQueryInfo> m_systemQueries;
    QTimer m_waitTimer;
};

#endif // ALARMSOURCEVALARCH_H
