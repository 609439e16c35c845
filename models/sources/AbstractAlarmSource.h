#ifndef ABSTRACTALARMSOURCE_H
#define ABSTRACTALARMSOURCE_H

#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmSourceConfiguration.h"
#include "Constants.h"
#include "MsgLoggingMultiProducer.h"
#include "QueryBuilder.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"

#include <QDateTime>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWeakPointer>

#include <functional>

class AlarmsModel;

// The base of every alarm source: it fetches alarms from one kind of platform
// service and hands them to the alarm models that use it, its targets. The source
// holds its targets weakly, the models hold their source strongly. Its messages reach
// the log buffers of its configuration and of every target.
//
// The class also keeps the process-wide registry through which models with
// compatible configurations share one live or value-archive source.
// Everything runs on the GUI thread.
class AbstractAlarmSource : public MsgLoggingMultiProducer
{
public:
    // The keys of the query statistics.
    static const QString StatsKeyQueryPrepare;
    static const QString StatsKeyQueryStart;
    static const QString StatsKeyQueryData;
    static const QString StatsKeyQueryFinish;
    static const QString StatsKeyInFilters;
    static const QString StatsKeyQueryFilters;
    static const QString StatsKeyDelayedFiltering;
    static const QString StatsKeyOutOfQueryLimit;
    // How a row limit cut the answer of the current query: whether it did (bool),
    // the limit (unsigned; of each system in the value archive, of the whole query
    // in the relational one) and the systems it cut in the value archive.
    static const QString StatsKeyLimitReached;
    static const QString StatsKeyQueryLimit;
    static const QString StatsKeyLimitedSystems;

    AbstractAlarmSource(const AlarmSourceConfiguration& configuration, const QueryFilterParams& queryFilterParams,
                        Constants::SourceMode mode);
    ~AbstractAlarmSource() override;

    AbstractAlarmSource(const AbstractAlarmSource&) = delete;
    AbstractAlarmSource& operator=(const AbstractAlarmSource&) = delete;

    // Registry: a registered source that can serve a model of the configuration in the
    // mode, or a new registered one; null for a mode without a source.
    static QSharedPointer<AbstractAlarmSource> getInstance(Constants::SourceMode mode,
                                                          const AlarmModelConfiguration& configuration,
                                                          const QueryFilterParams& queryFilterParams);
    // A new source of the mode that is not registered, to ask it about filters.
    static QSharedPointer<AbstractAlarmSource> getTestInstance(Constants::SourceMode mode,
                                                              const AlarmModelConfiguration& configuration);
    static QVector<QWeakPointer<AbstractAlarmSource>>& getAllInstances();
    // The registered source at that address, or null.
    static QSharedPointer<AbstractAlarmSource> findInstance(const AbstractAlarmSource* source);
    bool canBeUsedTogetherWithMode(Constants::SourceMode mode) const;

    // What each kind of source does.
    virtual bool connectToSystem(const AlarmsModel* model, const QString& sysName) = 0;
    virtual bool connectToSystems(const AlarmsModel* model, const QStringList& sysNames) = 0;
    virtual bool disconnectFromSystem(const AlarmsModel* model, const QString& sysName) = 0;
    virtual QStringList getConnectedSystems() const = 0;
    virtual bool connectToDps(const AlarmsModel* model, const QStringList& dpNames) = 0;
    virtual bool disconnectFromDps(const AlarmsModel* model) = 0;
    // An empty text when an archive query of the time range is possible.
    virtual QString validateArchiveQueryParms(const QDateTime& start, const QDateTime& end,
                                              Constants::SourceMode mode) const;
    virtual QString validateFilter(const SourceAndFilter& filter) const = 0;
    virtual bool newFilterWillResetData(const SourceAndFilter& filter) const = 0;
    virtual const QStringList tryFilter(const SourceAndFilter& filter) = 0;
    virtual void applyFilter(const SourceAndFilter& filter) = 0;
    // Closes the connections, stores the parameters and opens the same connections again.
    virtual void setQueryFilterParams(const QString& key, const QStringList& values);
    virtual void abortQuery();
    virtual bool isRequireDelayedPostFiltering() const;
    // Whether the source serves a data point list to any of its models. Only a live
    // source does.
    virtual bool servesDataPointList() const;
    // The model's data point list becomes dpNames, which holds no data point its list
    // did not hold: what the list no longer needs is given up, nothing is asked for.
    virtual bool narrowDataPointList(const AlarmsModel* model, const QStringList& dpNames);
    virtual SourceAndFilter getFilter() const = 0;
    // Closes every connection; the systems that were connected.
    virtual QStringList disconnectForReconnect() = 0;
    virtual void reconnect(const QStringList& sysNames) = 0;
    // Whether a connection of the system is on its way that will serve the model its
    // first answer, the system's whole state; none by default.
    virtual bool awaitsFirstAnswer(const AlarmsModel* model, const QString& sysName) const;
    // The names of dpNames whose alarms the source serves the model now: a connection of
    // their system that ended (its system lost, an error answer, a renewal refused) serves
    // none. None by default: only a live source serves data point lists.
    virtual QStringList servedDataPoints(const AlarmsModel* model, const QStringList& dpNames) const;
    // Whether the source serves the model the whole system now. By default the systems
    // the source counts as connected.
    virtual bool servesSystemWhole(const AlarmsModel* model, const QString& sysName) const;
    // The model's consumer gives the system up while it is down and decides it anew at
    // its return: a request of the system then is the renewal of what the model held of
    // it, tried again as every renewal is. Nothing by default.
    virtual void awaitReturnOf(const AlarmsModel* model, const QString& sysName);

    // The texts that tell of a cut answer, read from a source's statistics:
    // "limit of 1000 alarms per system reached for System1, System2" or "limit of
    // 50000 alarms reached"; empty for a complete answer.
    static QString describeLimitReached(const QMap<QString, QVariant>& statistics);

    void setState(Constants::SourceState state);
    void setCounts(unsigned arrived, unsigned processed);
    void resetStatistics();
    // Serves a decoded batch of one system to every target.
    void updateAlarms(const QString& sysName, const AlarmMap& alarms);
    // The same for the targets that serves accepts, walked from the last to the first;
    // with state, the batch is the system's whole state (the first answer of a
    // connection); the targets that connects accepts (every target without it) count the
    // system as connected.
    void updateAlarms(const QString& sysName, const AlarmMap& alarms,
                      const std::function<bool(const QSharedPointer<AlarmsModel>&)>& serves, bool state = false,
                      const std::function<bool(const QSharedPointer<AlarmsModel>&)>& connects = nullptr);
    // The in-memory filter of archive results: stores a matching alarm in alarms.
    bool applyFinalFilter(const QSharedPointer<AlarmInstance>& alarm, AlarmMap& alarms);
    // Whether the alarm may still pass the source's filter: it passes it, or it
    // awaits properties that the extension plug-ins deliver later and no criterion
    // on the properties it has already rejects it (the criteria on the plug-ins'
    // properties are left open until theirs arrive).
    bool mayPass(const QSharedPointer<AlarmInstance>& alarm, bool awaiting);
    // Whether the alarms that a row limit left behind hold one that may pass the
    // source's filter, so that the limit cut the answer. Alarms as the archive
    // answered them (raw) are completed first as those the source delivers, and
    // may await plug-in properties; others are taken as they are.
    bool mayAnyPassBehindLimit(const QList<QSharedPointer<AlarmInstance>>& alarms, bool raw);

    Constants::SourceState getState() const { return m_state; }
    QMap<QString, QVariant> getStatistics() const { return m_statistics; }
    const QSharedPointer<QueryBuilder>& getQueryBuilder() const { return m_queryBuilder; }
    QueryFilterParams getQueryFilterParams() const;
    // The source mode of the builder; None without builder.
    Constants::SourceMode getSourceMode() const;

    // Targets.
    void addTarget(const QSharedPointer<AlarmsModel>& model);
    void removeTarget(const AlarmsModel* model);
    QSharedPointer<AlarmsModel> findTarget(const AlarmsModel* model) const;
    // The most recently added target that still exists: the one archive sources serve.
    QSharedPointer<AlarmsModel> findTheOnlyTarget();
    // A target with an equal model configuration; never one for an Oracle source.
    QSharedPointer<AlarmsModel> getTarget(const AlarmModelConfiguration& configuration);

protected:
    // Held while the source changes its connections or hands an answer on: the models and
    // views hear of the change once the source's state is whole again.
    using NoticeHold = SystemConnectionsControl::NoticeHold;

    // The live targets from the last added to the first; dead entries are dropped.
    QVector<QSharedPointer<AlarmsModel>> liveTargets() const;
    // Walks the targets from the last added to the first, dropping the dead entries it
    // meets, up to the first live one that accept takes; null when none does.
    QSharedPointer<AlarmsModel> findLiveTarget(
        const std::function<bool(const QSharedPointer<AlarmsModel>&)>& accept) const;
    // For a source that connects whole systems: takes the connected systems out of every
    // live target and empties the list; returns the systems for the reconnection.
    QStringList takeSystemsForReconnect(QStringList& connectedSystems);
    // Connects every live target to the systems again.
    void reconnectLiveTargets(const QStringList& systems);
    // Called by removeTarget once the model is no target any more and has given up its
    // systems: what the source still keeps for the model alone goes. Nothing by default.
    virtual void targetRemoved(const QSharedPointer<AlarmsModel>& model);
    // The row limit cut the answer of the current query: of the systems named
    // (each limited on its own), or of the whole query when none is named. Kept in
    // the statistics until the next query; the Warning follows with the query's end.
    void noteLimitReached(unsigned limit, const QStringList& systems = QStringList());
    // The view no longer shows the answer of a query: nothing of it was cut.
    void forgetLimitReached();
    // Completes an alarm as the archive answered it, before the filter sees it;
    // false when it cannot be completed (the alarm is then dropped). By default
    // the derived properties and those that the extension plug-ins give at once.
    virtual bool completeArchiveAlarm(const QSharedPointer<AlarmInstance>& alarm);
    // Whether the filtering of a completed archive alarm waits for properties that
    // the extension plug-ins deliver later: by default whenever the query needs
    // such properties (isRequireDelayedPostFiltering).
    virtual bool awaitsLateProperties(const AlarmInstance& alarm) const;

    QSharedPointer<QueryBuilder> m_queryBuilder;
    // Weak, so that a source never keeps a model alive; mutable because every walk,
    // the const ones included, drops the entries whose model is gone.
    mutable QVector<QWeakPointer<AlarmsModel>> m_targets;
    QMap<QString, QVariant> m_statistics;
    QueryFilterParams m_queryFilterParams;
    Constants::SourceState m_state;
    quint32 m_arrivedCount;
    quint32 m_processedCount;

private:
    // Once a query that a row limit cut has ended: one Warning for the query.
    void warnOfLimitReached();

    // The Warning of the current query's cut answer has been logged.
    bool m_limitWarned;

    // A new source of the mode, or null with a Critical message for a mode without one.
    static AbstractAlarmSource* createByMode(Constants::SourceMode mode, const AlarmModelConfiguration& configuration,
                                             const QueryFilterParams& queryFilterParams);
};

#endif // ABSTRACTALARMSOURCE_H
