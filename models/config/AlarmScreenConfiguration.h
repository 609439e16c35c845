#ifndef ALARMSCREENCONFIGURATION_H
#define ALARMSCREENCONFIGURATION_H

#include "CtrlFunctionSpec.h"
#include "FilterWidgetConfiguration.h"
#include "JsonParser.h"
#include "MouseProcessorConfiguration.h"
#include "ProxyModelConfiguration.h"
#include "SpecificOptions.h"
#include "UserSettings.h"
#include "WildcardConfig.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

// The basic configuration of one alarm screen, read from the JSON text of a
// configuration data point: proxy model (and through it alarm model, alarm
// source and columns), source-and-filter panel, mouse processing, the CTRL
// handlers of the widget's events, the default user settings, the wildcard
// characters and free options. Copies share the handler objects.
class AlarmScreenConfiguration : public JsonParser
{
public:
    typedef bool (AlarmScreenConfiguration::*ValueParser)(const QStringList& path, const QJsonValue& value);

    explicit AlarmScreenConfiguration(MsgLoggingProducer const* producer);
    AlarmScreenConfiguration(AlarmScreenConfiguration const& other);
    AlarmScreenConfiguration& operator=(AlarmScreenConfiguration const& other);
    ~AlarmScreenConfiguration() override;

    // Resets, then reads and parses "%1.ConfigJSON" of the data point; true for an empty name.
    bool fillFromDp(QString const& dpName);
    bool parseConfigText(QString const& text);

    // The handler registered under exactly that event name; null when there is none.
    QSharedPointer<CtrlFunctionSpec> getEwoEventProcessor(QString const& eventName) const;
    // Whether the proxy model configuration, with its model and source configurations, is valid.
    bool minimumConfigAvailable();

    void reset() override;
    bool orderedJsonKeysReady(const QStringList& path) override;
    bool validateAfterParsing(QStringList const& path) override;

    bool parseProxyModelConfig(const QStringList& path, const QJsonValue& value);
    bool parseFilterWidgetConfig(const QStringList& path, const QJsonValue& value);
    bool parseMouseProcessongConfig(const QStringList& path, const QJsonValue& value);
    bool parseEwoEventsProcessing(const QStringList& path, const QJsonValue& value);
    bool parseUserSettings(const QStringList& path, const QJsonValue& value);
    bool parseWildcards(const QStringList& path, const QJsonValue& value);
    bool parseSpecificOptions(const QStringList& path, const QJsonValue& value);

    const ProxyModelConfiguration& getProxyModelConfig() const { return m_proxyModelConfig; }
    const FilterWidgetConfiguration& getFilterWidgetConfig() const { return m_filterWidgetConfig; }
    const MouseProcessorConfiguration& getMouseProcessorConfig() const { return m_mouseProcessorConfig; }
    const UserSettings& getUserSettings() const { return m_userSettings; }
    const WildcardConfig& getWildcardConfig() const { return m_wildcardConfig; }
    const SpecificOptions& getSpecificOptions() const { return m_specificOptions; }

private:
    ProxyModelConfiguration m_proxyModelConfig;
    FilterWidgetConfiguration m_filterWidgetConfig;
    MouseProcessorConfiguration m_mouseProcessorConfig;
    // Event name to its handler.
    QMap<QString, QSharedPointer<CtrlFunctionSpec>> m_ewoEventsProcessing;
    UserSettings m_userSettings;
    WildcardConfig m_wildcardConfig;
    SpecificOptions m_specificOptions;
};

#endif // ALARMSCREENCONFIGURATION_H
