#ifndef SOURCEPLUGINCONFIG_H
#define SOURCEPLUGINCONFIG_H

#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "Constants.h"
#include "JsonParser.h"
#include "PropertiesSet.h"
#include "SpecificOptions.h"

#include <QMap>
#include <QSharedPointer>
#include <QVector>

class AlarmExtendedPropertySource;
class AlarmSourceExtensionFactory;
class OracleCriteriaData;
class OracleValueFilter;
class QDir;
class QObject;
class ValarchCriteriaData;
class ValarchValueFilter;

// One configured alarm-source extension plug-in: its name (a plain file name; the
// file is the name plus ".so"), its free options, and once loaded the plug-in's factory and the
// property source made by it. Copies point to the same factory and share the
// property source.
class SourcePluginConfig : public JsonParser
{
public:
    typedef bool (SourcePluginConfig::*ValueParser)(const QStringList& path, const QJsonValue& value);

    explicit SourcePluginConfig(const MsgLoggingProducer* producer);
    // Valid exactly when the name is not empty.
    SourcePluginConfig(const MsgLoggingProducer* producer, const QString& name);
    SourcePluginConfig(const SourcePluginConfig& other);
    SourcePluginConfig& operator=(const SourcePluginConfig& other);
    ~SourcePluginConfig() override;

    void reset() override;
    bool validateAfterParsing(const QStringList& path) override;

    bool parse(const QStringList& path, const QJsonValue& value);
    bool parseName(const QStringList& path, const QJsonValue& value);
    bool parseOptions(const QStringList& path, const QJsonValue& value);

    // Same name and equal options; factory and property source are not compared.
    bool operator==(const SourcePluginConfig& other) const;
    bool operator!=(const SourcePluginConfig& other) const { return !operator==(other); }

    // Loads the plug-in's file from the "plugins" folder dir and keeps its factory.
    bool loadPlugin(QDir& dir) const;
    // Releases the property source and forgets the factory.
    void resetPlugin();
    // Creates the property source on first use; true when there is one.
    bool isExtenstionLoaded();

    bool connectPluginSignals(const QObject* receiver, const char* slot);
    bool queryExtendedProperties(Constants::SourceMode mode,
                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms);
    PropertiesSet getExtendedProperties(const AlarmInstance& alarm);
    QVector<AlarmProp> getAllAlarmProperties();

    // A new criteria builder made by the factory; null without a factory.
    OracleValueFilter* getOracleValueFilter(const OracleCriteriaData* parent) const;
    ValarchValueFilter* getValarchValueFilter(const ValarchCriteriaData* parent) const;

    const QString& getName() const { return m_name; }
    const SpecificOptions& getOptions() const { return m_options; }
    // Active: the property source exists.
    bool isActive() const { return !m_propertySource.isNull(); }

private:
    QString m_name;
    // The interface of the plug-in's root object; not owned, it lives as long as the process.
    mutable AlarmSourceExtensionFactory* m_factory = nullptr;
    QSharedPointer<AlarmExtendedPropertySource> m_propertySource;
    SpecificOptions m_options;
};

#endif // SOURCEPLUGINCONFIG_H
