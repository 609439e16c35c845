#ifndef ALARMMODELCONFIGURATION_H
#define ALARMMODELCONFIGURATION_H

#include "AlarmSourceConfiguration.h"
#include "JsonParser.h"
#include "SourceAndFilter.h"

#include <QtGlobal>

// The configuration of one shared alarm model and, through its source
// configuration, of the source that feeds it: the filter every alarm must pass
// to stay in the model, the partner-analysis switches, the update period and
// the settings of the live values of alarm elements. A value: the embedded
// filter container is shared by copies.
class AlarmModelConfiguration : public JsonParser
{
public:
    typedef bool (AlarmModelConfiguration::*ValueParser)(const QStringList& path, const QJsonValue& value);

    explicit AlarmModelConfiguration(const MsgLoggingProducer* producer);
    AlarmModelConfiguration(const AlarmModelConfiguration& other);
    AlarmModelConfiguration& operator=(const AlarmModelConfiguration& other);
    ~AlarmModelConfiguration() override;

    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;

    bool isValid() const;
    // Whether a view can share a model of the other configuration; may load the plug-ins.
    bool operator==(const AlarmModelConfiguration& other) const;
    bool operator!=(const AlarmModelConfiguration& other) const { return !operator==(other); }
    // Whether models of the two configurations can share one source, apart from
    // the source configurations, which the registry compares itself.
    bool canShareCource(const AlarmModelConfiguration& other) const;
    // The first difference to the other configuration, for log messages.
    QString explainDiff(const AlarmModelConfiguration& other) const;

    // True without an embedded filter.
    bool alarmMatchesEmbeddedFilters(const QSharedPointer<AlarmInstance>& alarm) const;

    AlarmProp* findAlarmProperty(const QString& id);
    QVector<AlarmProp> getAllAlarmProps();
    QVector<AlarmProp> getAllAlarmAttributes();
    bool connectPluginSignals(const QObject* receiver, const char* slot);
    bool queryExtendedProperties(Constants::SourceMode mode,
                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) const;

    bool parseAlarmSourceConfig(const QStringList& path, const QJsonValue& value);
    bool parseEmbeddedFilters(const QStringList& path, const QJsonValue& value);
    bool parseKeepUnmatched(const QStringList& path, const QJsonValue& value);
    bool parseNotifyPartner(const QStringList& path, const QJsonValue& value);
    bool parseBlockingTime(const QStringList& path, const QJsonValue& value);
    bool parseDisplayEmbeddedFiltersWarning(const QStringList& path, const QJsonValue& value);
    bool parseLiveValuesTriggerType(const QStringList& path, const QJsonValue& value);
    bool parseLiveDpeRefreshPeriod(const QStringList& path, const QJsonValue& value);
    bool parseMaxDpesInDpGetRequest(const QStringList& path, const QJsonValue& value);
    bool parseMaxDpGetRequests(const QStringList& path, const QJsonValue& value);

    AlarmSourceConfiguration m_sourceConfig;
    // Only its filter container is set; null means every alarm stays.
    SourceAndFilter m_embeddedFilters;
    // Which alarms make the model ask for live element values: 0 none, 1 filtered, 2 all.
    int m_liveValuesTriggerType = 0;
    // Milliseconds between refreshes of live element values; at least 5000.
    int m_liveDpeRefreshPeriod = 5000;
    quint16 m_maxDpesInDpGetRequest = 128;
    quint16 m_maxDpGetRequests = 16;
    // The model's update period in milliseconds; 0 processes updates at once.
    quint16 m_blockingTime = 0;
    bool m_displayEmbeddedFiltersWarning = false;
    bool m_keepUnmatched = false;
    bool m_notifyPartner = false;

private:
    bool parseNumber(const QStringList& path, const QJsonValue& value, int& number);
    // A number from minimum to 65535 into a 16-bit member.
    bool parseUInt16(const QStringList& path, const QJsonValue& value, int minimum, quint16& target);
};

#endif // ALARMMODELCONFIGURATION_H
