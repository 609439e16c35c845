#ifndef FILTERSTATISTICS_H
#define FILTERSTATISTICS_H

#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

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
    bool alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;
    bool addNewMatch(const QSharedPointer<AlarmInstance>& alarm);
    bool removeAlarm(const QSharedPointer<AlarmInstance>& alarm);
    bool updateExistingAlarm(const QSharedPointer<AlarmInstance>& alarm, bool matches);
    void reset();

    const Statistics* findStatistics(StatisticsType type) const;
    bool removeRecord(QMap<AlarmIdent, AlarmStatsData>::iterator record);
    // The colour search of every statistics; true when any of them changed.
    bool searchColors();

    SourceAndFilter m_filter;
    QSharedPointer<AlarmsModel> m_model;
    QList<Statistics> m_statistics;
    QMap<AlarmIdent, AlarmStatsData> m_alarmsData;
    bool m_singleRowPerPair;

private:
    // The records of one statistics type by rank (priority, came, not acknowledged:
    // the order of AlarmStatsData::operator>) and by time, counted, so that the colour
    // search knows the worst rank and the latest time without visiting every record.
    struct TypeIndex
    {
        QMap<qint64, int> ranks;
        // Per time: the number of records and the time of the first one counted.
        QMap<qint64, QPair<int, QDateTime>> times;
    };

    static qint64 rankOf(const AlarmStatsData& record);
    // Counts the record in (delta 1) or out of (delta -1) the index of each of its types.
    void indexRecord(const AlarmStatsData& record, int delta);
    void insertRecord(const AlarmIdent& ident, const AlarmStatsData& record);
    // The colour search of the statistics in searching (each of them with records and
    // an empty worst alarm), with the result the visit of every record would give.
    void searchIndexed(const QVector<Statistics*>& searching, QVector<bool>& found) const;

    // Kept only when a statistics keeps colours.
    bool m_indexed;
    TypeIndex m_index[New + 1];
};

#endif // FILTERSTATISTICS_H
