#ifndef FILTERSTATISTICS_H
#define FILTERSTATISTICS_H

#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class AlarmsModel;

// Counts of the alarms of one alarm model that pass one filter, the one-row-per-pair
// rule and, in live mode, the owner's per-system connection wishes: per statistics
// type the number of alarms, the colours of the worst alarm and the latest alarm time.
// It follows the model's row signals and keeps a small record per counted alarm, so
// that removals and changes never read the alarm again; the search for a new worst
// alarm waits for the end of the model's update batch.
class FilterStatistics : public QObject, public SystemConnectionsControl
{
    Q_OBJECT

public:
    enum StatisticsType : int
    {
        Total = 0,
        Came = 1,
        Went = 2,
        NotAck = 3,
        New = 4
    };

    // What the statistics remember of one counted alarm.
    class AlarmStatsData
    {
    public:
        AlarmStatsData();
        explicit AlarmStatsData(const QSharedPointer<AlarmInstance>& alarm);

        void clear();
        // Equal emptiness, priority and came, not-acknowledged and new flags.
        bool operator==(const AlarmStatsData& other) const;
        bool operator!=(const AlarmStatsData& other) const { return !operator==(other); }
        // Worse: not empty, then higher priority, then came, then not acknowledged.
        bool operator>(const AlarmStatsData& other) const;
        QString toString() const;

        QDateTime m_time;
        // m_time as milliseconds since the epoch.
        qint64 m_timeMSecs;
        QString m_backColor;
        QString m_foreColor;
        int m_priority;
        bool m_typeFlags[5];
        bool m_isEmpty;
    };

    // The count, worst alarm and latest time of one statistics type.
    class Statistics : public MsgLoggingProducer
    {
    public:
        Statistics(const MsgLoggingProducer* logOwner, StatisticsType type, bool onlyAlarmCount);
        ~Statistics() override;

        // Each returns true when this statistics changed.
        bool newMatchingAlarm(const AlarmStatsData& data);
        bool removeAlarm(const AlarmStatsData& data);
        bool updateExistingAlarm(const AlarmStatsData& newData, const AlarmStatsData& oldData);
        // Searches the records for a new worst alarm and last time when they were lost.
        bool calculateColorsIfNeeded(const QMap<AlarmIdent, AlarmStatsData>& records);
        // The same, for a number of records that visit hands to the search in key order;
        // visit is called only when the search runs.
        bool calculateColorsIfNeeded(int recordCount,
                                     const std::function<void(const std::function<void(const AlarmStatsData&)>&)>& visit);
        void reset();

        StatisticsType m_type;
        AlarmStatsData m_worstAlarm;
        QDateTime m_lastTime;
        int m_count;
        bool m_onlyAlarmCount;

    private:
        bool isOfMyType(const AlarmStatsData& data) const { return data.m_typeFlags[m_type]; }
    };

    FilterStatistics(const MsgLoggingProducer* logOwner, const QString& name, const SourceAndFilter& filter,
                     bool onlyAlarmCount);
    ~FilterStatistics() override;

    // Binds the statistics to a model (null unbinds them) and counts its rows anew.
    void setModel(const QSharedPointer<AlarmsModel>& model);
    void setSingleRowPerPair(bool singleRowPerPair);
    // The owner's connected systems changed: counts anew.
    void connectedSystemsChanged();

    // Answers of the first statistics of the type; 0, empty or invalid when not held.
    int getAlarmCount(StatisticsType type) const;
    QString getAlarmBackColor(StatisticsType type) const;
    QString getAlarmForeColor(StatisticsType type) const;
    QDateTime getLastTime(StatisticsType type) const;
    // The seven values of the statistics display keys.
    QMap<QString, QVariant> getAsMap() const;
    // The filter the statistics count with.
    const SourceAndFilter& getFilter() const { return m_filter; }

    QString instanceTypeName() const override;
    bool isConnectedToDps() const override { return m_connectedToDps; }

    // Written by the owning proxy model; writing them recounts nothing.
    QString m_name;
    bool m_connectedToDps;

signals:
    void changed(const FilterStatistics* source);

public slots:
    void rowsInserted(const QModelIndex& parent, int first, int last);
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void modelReset();
    void calculateColorsIfNeeded();

protected:
    // The record of a counted alarm. One is made per alarm and kept by the alarm until
    // its properties change, so that the statistics of one model share it instead of
    // reading the alarm each.
    class SharedRecord : public AlarmInstance::DerivedValue
    {
    public:
        explicit SharedRecord(const QSharedPointer<AlarmInstance>& alarm);

        const AlarmIdent m_ident;
        const AlarmStatsData m_data;
    };

    // The identity of a counted alarm in the record map: the one its record holds.
    // Identities that neither orders before the other are one key, as in the alarm maps.
    class RecordKey
    {
    public:
        explicit RecordKey(const AlarmIdent* ident) : m_ident(ident) {}
        bool operator==(const RecordKey& other) const
        {
            return !(*m_ident < *other.m_ident) && !(*other.m_ident < *m_ident);
        }

        friend uint qHash(const RecordKey& key, uint seed = 0) { return ::qHash(*key.m_ident, seed); }

        // Follows the record a key's entry holds; the key stays the same identity.
        mutable const AlarmIdent* m_ident;
    };

    typedef QHash<RecordKey, QSharedPointer<const SharedRecord>> RecordMap;

    bool alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;
    bool addNewMatch(const QSharedPointer<AlarmInstance>& alarm);
    bool removeAlarm(const QSharedPointer<AlarmInstance>& alarm);
    bool updateExistingAlarm(const QSharedPointer<AlarmInstance>& alarm, bool matches);
    void reset();

    const Statistics* findStatistics(StatisticsType type) const;
    bool removeRecord(RecordMap::iterator record);
    // The colour search of every statistics; true when any of them changed.
    bool searchColors();

    SourceAndFilter m_filter;
    QSharedPointer<AlarmsModel> m_model;
    QList<Statistics> m_statistics;
    // The record of every counted alarm, found by its identity.
    RecordMap m_alarmsData;
    bool m_singleRowPerPair;

private:
    // The alarm's record, made when the alarm keeps none.
    static QSharedPointer<const SharedRecord> recordOf(const QSharedPointer<AlarmInstance>& alarm);
    static qint64 rankOf(const AlarmStatsData& record);
    // Counts the record in (delta 1) or out of (delta -1) the rank index of each of its types.
    void indexRecord(const AlarmStatsData& record, int delta);
    // Moves the counts of a changed record in the rank index.
    void reindexRecord(const AlarmStatsData& oldRecord, const AlarmStatsData& newRecord);
    // The colour search of the statistics in searching (each of them with records and
    // an empty worst alarm), with the result the visit of every record in key order
    // would give.
    void searchIndexed(const QVector<Statistics*>& searching, QVector<bool>& found) const;
    // What searchIndexed finds by a visit of every record, for records the model's
    // alarm map does not lead to.
    void searchAllRecords(const QVector<Statistics*>& searching, const QVector<qint64>& worstRank,
                          QVector<bool>& worstPending, QVector<bool>& timePending,
                          QVector<const SharedRecord*>& worst, QVector<const SharedRecord*>& latest) const;

    // Kept only when a statistics keeps colours: per type, the number of records of each
    // rank (priority, came, not acknowledged: the order of AlarmStatsData::operator>).
    bool m_indexed;
    QMap<qint64, int> m_ranks[New + 1];
};

#endif // FILTERSTATISTICS_H
