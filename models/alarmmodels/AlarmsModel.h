#ifndef ALARMSMODEL_H
#define ALARMSMODEL_H

#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmProp.h"
#include "AlarmsModelColumn.h"
#include "ColorUsageCounter.h"
#include "Constants.h"
#include "PropertiesSet.h"
#include "QueryBuilder.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

class AbstractAlarmSource;
class LiveValuesSource;

// The shared alarm item model: one row per shown alarm, one column per alarm property.
// It sits between an alarm source, which delivers batches of alarms, and its consumers
// (the views' proxy models and the filter statistics); one model serves every consumer
// whose model configuration is equal. A batch may wait for the update period; then
// each alarm is paired with its partner (the came and the went half of one alert), the
// acknowledgement, obsolete and sum-alarm rules decide which stay, the embedded filters
// apply, and the table changes in three signalled steps: removed row ranges (highest
// first), one block of appended rows, changed rows per contiguous run.
//
// Everything runs on the GUI thread; the update buffer has a mutex of its own, which
// is never held while a signal is emitted.
class AlarmsModel : public QAbstractTableModel, public SystemConnectionsControl
{
    Q_OBJECT

public:
    // The model to bind for the configuration and mode: the target of a compatible
    // source with an equal configuration, or a new one (always new for the Oracle archive).
    static QSharedPointer<AlarmsModel> getInstance(const AlarmModelConfiguration& configuration,
                                                   const QueryFilterParams& params, Constants::SourceMode mode);

    AlarmsModel(const AlarmModelConfiguration& configuration, QObject* parent);
    ~AlarmsModel() override;

    // Item model.
    using QObject::parent;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Mirror every change of the connected systems to the consumers.
    bool addConnectedSystem(const QString& system) override;
    bool removeConnectedSystem(const QString& system) override;
    // Makes engine the final target of the model's colour usage counter.
    virtual void setColorEngine(QSharedPointer<ColorUsageCounter> engine);
    // The final target of the model's colour usage counter; null when none was set.
    QSharedPointer<ColorUsageCounter> getColorEngine() const { return m_colorUsage.getFinalTarget(); }
    QString instanceTypeName() const override;

    // The value of a property of the alarm for a value source (Constants::ValueSource);
    // role 257 tells whether the alarm's data point element exists.
    QVariant data(const QSharedPointer<AlarmInstance>& alarm, const QString& propertyId, int valueSource, int role,
                  bool old) const;
    // An index whose internal id is the value source, for proxies that show the
    // partner's, the came or the went alarm's value in a column.
    QModelIndex createIndexForMapping(int row, int column, Constants::ValueSource valueSource);
    // The first column of the definition's property and old flag; -1 when none.
    int getColumnIndex(const QSharedPointer<AlarmsModelColumn>& column) const;

    // Alarm access.
    QSharedPointer<AlarmInstance> getAlarmAtRow(int row) const;
    // The alarm of the row without a reference of its own, for a caller that only reads
    // it while the row holds it; null for a row outside the table.
    AlarmInstance* alarmAt(int row) const
    {
        return row >= 0 && row < m_rows.size() ? m_rows.at(row).data() : nullptr;
    }
    // The row's own pointer to its alarm (a null one for a row outside the table), for a
    // caller that uses it only until the rows change.
    const QSharedPointer<AlarmInstance>& alarmRefAtRow(int row) const;
    // The alarm held under that identity, with or without a row; null when none.
    QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& ident) const;
    // Every alarm the model holds, with or without a row (a shared copy).
    AlarmMap getAlarmMap() const { return m_alarms; }
    // The same without a copy, for a caller that only reads it before the model changes.
    const AlarmMap& heldAlarms() const { return m_alarms; }
    // Whether one-row-per-pair views hide the alarm: a came alarm whose went
    // partner has a row (a came alarm whose partner has none stays visible).
    bool isHiddenPartOfPair(const QSharedPointer<AlarmInstance>& alarm) const;
    // A copy of the alarm property descriptors, one per column, in column order.
    QVector<AlarmProp> getAlarmProperties() const;
    const AlarmModelConfiguration& getConfiguration() const { return m_configuration; }

    // Source access.
    Constants::SourceMode getSourceMode() const;
    Constants::SourceState getSourceState() const;
    QMap<QString, QVariant> getSourceStatistics() const;
    void abortSourceQuery() const;
    QueryFilterParams getQueryFilterParams() const;
    void setQueryFilterParams(const QString& key, const QStringList& arguments);
    QString validateArchiveQueryParms(const QDateTime& start, const QDateTime& end) const;
    bool isUseOldMetaData() const;
    QMap<QString, bool> getOldColumnPropertyIds() const;
    // Resets the model when the source says the filter discards the data, then passes
    // the filter to the source.
    void applySourceAndFilter(const SourceAndFilter& filter);
    void setSourceMode(Constants::SourceMode mode, const QueryFilterParams& params, QSharedPointer<AlarmsModel>& self);
    void newSourceState(Constants::SourceState state);
    void newSourceCounts(unsigned nArrived, unsigned nProcessed);

    // Updates.
    void updateAlarms(const AlarmMap& alarms, bool copy);
    // Archive results: new rows without partner analysis.
    void updateAlarmsBypassAnalyze(const AlarmMap& alarms);
    // A batch that is the system's whole state (the first answer of a connection): when
    // the model awaits it, the alarms the model holds of the system and does not find in
    // it go, the others stay in their rows and take its values; else it is applied as
    // any batch.
    void updateSystemState(const QString& system, const AlarmMap& alarms, bool copy);
    // What the model holds of the system now is replaced by the system's next state (a
    // connection that serves it more, or other data points, took the place of another).
    void awaitSystemState(const QString& system);
    void removeSystem(const QString& system, bool dropConnection);
    // A connection that served the model the system (whole, or a list's part of it)
    // ended: its alarms go and, for the whole system, the model and its consumers no
    // longer count the system as connected; consumers on a list hear of it.
    void connectionEnded(const QString& system, bool whole);
    // Such a connection is served again: the model counts the system as connected (when
    // whole) as its consumers do, and consumers on a list hear of it.
    void connectionRenewed(const QString& system, bool whole);
    // The other model's alarms of the system are its state: they replace what this model
    // holds of it (those the other holds at once, those still waiting for its update
    // period in this model's buffer).
    void copyAlarmsOfSystemFromOther(const AlarmsModel& other, const QString& system);
    // The same without counting the system as connected (a model served a list's part).
    void takeSystemStateOf(const AlarmsModel& other, const QString& system);
    // Takes the other live model's alarms of every system whose state the source is still
    // to serve this model (a new model of a view that replaces the other's): what the
    // view showed stays shown until that state sets it right.
    void takeOverAlarmsOf(const AlarmsModel& other);
    void debugPrintCounts() const;
    void checkRowNumbering();
    // True while the model changes its rows (a batch, a system's removal, a reset):
    // until it returns, its consumers may not have followed every change yet.
    bool isApplyingChanges() const { return m_applyingChanges > 0; }

    // Consumers and their connection requests. The model asks its source for every system
    // that a consumer on no data point list wants whole, and for the data points of the
    // lists of its consumers; each consumer shows what it asked for.
    void addConsumer(SystemConnectionsControl* consumer);
    void removeConsumer(SystemConnectionsControl* consumer);
    // The consumer to takes the place of from (a grouping chain built or taken apart):
    // its data point list included, and nothing is given up on the way.
    void handOverConsumer(SystemConnectionsControl* from, SystemConnectionsControl* to);
    bool hasConsumer(const SystemConnectionsControl* consumer) const;
    bool connectToSystem(SystemConnectionsControl* consumer, const QString& system);
    bool connectToSystems(SystemConnectionsControl* consumer, const QStringList& systems);
    // The consumer's data point list; an empty list leaves it, as disconnectFromDps does.
    // A list the source refuses changes nothing.
    bool connectToDps(SystemConnectionsControl* consumer, const QStringList& dps);
    bool disconnectFromSystem(SystemConnectionsControl* consumer, const QString& system);
    // The consumer leaves its list: what only its list needed is given up once the
    // request under way is served.
    bool disconnectFromDps(SystemConnectionsControl* consumer);
    // The names of the consumer's data point list that the source serves now.
    QStringList getServedDpNames(const SystemConnectionsControl* consumer) const;
    // Whether the source serves the model the whole system now (not only the data points
    // of its consumers' lists, not a connection that ended).
    bool isServedWhole(const QString& system) const;
    // The consumer gives the system up while it is down and decides it anew at its
    // return: the source takes a request of it then as a renewal.
    void awaitReturnOf(SystemConnectionsControl* consumer, const QString& system);

signals:
    void updateBatchCompleted();
    void sourceStateChanged(Constants::SourceState state);
    void sourceCountsChanged(uint nArrived, uint nProcessed);
    void oldColumnSetHasChanged();

private slots:
    void timerTick();
    void applyExtendedProperties(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues);
    void updatePeriodGone();
    void newLiveDpeValue(const QList<AlarmIdent>& alarmIds, const QVariant& rawValue, const QString& fmtValue,
                         const QDateTime& valueTime);
    void updateLiveValuesBatchDone();

private:
    // Whether a consumer other than except, on no data point list, wants the whole system.
    bool isWantedWhole(const QString& system, const SystemConnectionsControl* except) const;
    // The model wants the system whole no more: the source gives it up unless the model's
    // list needs it, and the consumers no longer count it as connected.
    void giveUpSystem(const QString& system);
    // The data points of every consumer's list, each once.
    QStringList listOfConsumers() const;
    // The systems of those data points.
    QStringList systemsOfLists() const;
    // Gives up at the source what the consumers' lists no longer need.
    void narrowList();
    // Tells the consumers on a data point list that what the source serves of it changed.
    void announceServedLists();
    // What each consumer's data point list is served of now.
    QMap<SystemConnectionsControl*, QStringList> servedLists() const;
    // Around a request to the source: a request for one consumer may serve, or end, a part
    // of another consumer's list (the source serves the model the lists of all its
    // consumers); the consumers whose served part changed are told when it ends.
    class ServedListsWatch
    {
    public:
        explicit ServedListsWatch(AlarmsModel& model);
        ~ServedListsWatch();
        Q_DISABLE_COPY(ServedListsWatch)

    private:
        AlarmsModel& m_model;
        const QMap<SystemConnectionsControl*, QStringList> m_before;
    };
    // The system's alarms become held and buffered: what the model holds of it and they
    // do not goes, the rest stays in its rows.
    void replaceSystemState(const QString& system, const AlarmMap& held, const AlarmMap& buffered, bool copy);
    void addAlarmsToBuffer(const AlarmMap& alarms, bool copy);
    // Another model's alarms (copies when copy is set): those it holds at once, those
    // waiting there for their update period into the buffer.
    void takeAlarms(const AlarmMap& held, const AlarmMap& buffered, bool copy);
    // Whether the model holds or buffers an alarm of the system.
    bool holdsAlarmsOf(const QString& system) const;
    // Drops the alarms of the system that wait for the update period.
    void dropBufferedAlarmsOf(const QString& system);
    // Takes the whole update buffer out under its lock.
    AlarmMap takeUpdateBuffer();
    int updateBufferSize();
    void updateAlarmsImmediately(const AlarmMap& alarms, bool copy);
    QSharedPointer<AlarmInstance> findPartner(const AlarmIdent& partnerIdent, const AlarmMap& batch,
                                              AlarmMap& processed, bool& partnerHeld) const;
    void analyzeAlarm(const QSharedPointer<AlarmInstance>& alarm, const QSharedPointer<AlarmInstance>& partner,
                      bool& keepAlarm, bool& keepPartner) const;
    void applyAnalysisResult(const QSharedPointer<AlarmInstance>& alarm, const QSharedPointer<AlarmInstance>& existing,
                             bool keep, bool copy);
    void addAlarmMatchingFilter(const QSharedPointer<AlarmInstance>& alarm,
                                const QSharedPointer<AlarmInstance>& existing);
    void addAlarmNotMatchingFilter(const QSharedPointer<AlarmInstance>& alarm,
                                   const QSharedPointer<AlarmInstance>& existing);
    // Signals the partner's row at the end of the batch: always when the alarm's own
    // row comes or goes, else only with "notifyPartner".
    void addPartnerToNotify(const QSharedPointer<AlarmInstance>& alarm, bool rowComesOrGoes);
    void modifyColorUsage(const QSharedPointer<AlarmInstance>& alarm, const QSharedPointer<AlarmInstance>& existing,
                          const QString& propertyId);
    void modifyColorUsage(const QSharedPointer<AlarmInstance>& alarm, const QSharedPointer<AlarmInstance>& existing);
    void modifyColorUsage(const QSharedPointer<AlarmInstance>& alarm);
    void processAlarmsToRemove();
    void removeRowRange();
    void processAlarmsToAppend();
    void processAlarmsToModify();
    // Signals the rows of the alarms whose live value changed since the last signal.
    void signalLiveValueChanges();
    // Drops every held and buffered alarm and releases their colours; inside a model reset.
    void clearAlarms();
    void fillOldValueCandidates();

protected:
    AlarmModelConfiguration m_configuration;
    QSharedPointer<AbstractAlarmSource> m_source;
    QSharedPointer<LiveValuesSource> m_liveValuesSource;
    QMap<SystemConnectionsControl*, bool> m_consumers;
    // The columns: one alarm property descriptor per column, in column order.
    QVector<AlarmProp> m_alarmProps;
    QMap<QString, bool> m_oldValueCandidates;
    QMap<QString, bool> m_oldValueColumns;
    // Every alarm the model holds, with or without a row, by identity.
    AlarmMap m_alarms;
    AlarmMap m_updateBuffer;
    QVector<QSharedPointer<AlarmInstance>> m_rows;
    QVector<QSharedPointer<AlarmInstance>> m_rowsToRemove;
    QMap<AlarmIdent, bool> m_keptEntries;
    QMap<AlarmIdent, bool> m_rowsToNotify;
    QVector<QSharedPointer<AlarmInstance>> m_rowsToAppend;
    ColorUsageCounter m_colorUsage;
    QTimer m_bufferTimer;
    // Guards m_updateBuffer; mutable so that another model's buffer can be read from a const model.
    mutable QMutex m_bufferMutex;
    QDateTime m_lastBatchTime;
    int m_bufferedCount;
    int m_removeFirst;
    int m_removeLast;
    int m_liveValueColumn;
    int m_liveUpdatedCount;
    // The alarms whose live value changed since the last signal of such changes. Rows
    // may go meanwhile: the alarms are mapped to their rows only when signalled.
    QMap<AlarmIdent, bool> m_liveChangedAlarms;
    // Depth of the changes of the rows under way (see isApplyingChanges).
    int m_applyingChanges = 0;
    // The data point list of each consumer that shows one.
    QMap<SystemConnectionsControl*, QStringList> m_consumerLists;
    // Set while the giving up of what the lists no longer need waits for the request
    // under way to be served.
    bool m_narrowingListSoon = false;
    // The systems whose alarms the model holds from another connection, or took over from
    // another model, and whose state, the first answer of its connection, is to come.
    QSet<QString> m_systemsAwaitingState;
};

#endif // ALARMSMODEL_H
