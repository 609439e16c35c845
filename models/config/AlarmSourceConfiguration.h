#ifndef ALARMSOURCECONFIGURATION_H
#define ALARMSOURCECONFIGURATION_H

#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "AutoConnectionFilter.h"
#include "Constants.h"
#include "JsonParser.h"
#include "QueryValueFilterChain.h"
#include "SourcePluginConfig.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class OracleCriteriaData;
class OracleValueFilter;
class QObject;
class ValarchCriteriaData;
class ValarchValueFilter;

// What the alarm sources of one alarm model need beyond the filters of a view:
// query filter templates, automatic connection rules, the extension plug-ins,
// the live source's pool size, the archive served in history mode and a few
// limits. It also owns the model's alarm property table: the built-in
// descriptors extended and overridden by the properties of the plug-ins.
//
// A value: copies share the loaded plug-ins and their property sources.
class AlarmSourceConfiguration : public JsonParser
{
public:
    typedef bool (AlarmSourceConfiguration::*ValueParser)(const QStringList& path, const QJsonValue& value);

    explicit AlarmSourceConfiguration(const MsgLoggingProducer* producer);
    AlarmSourceConfiguration(const AlarmSourceConfiguration& other);
    AlarmSourceConfiguration& operator=(const AlarmSourceConfiguration& other);
    ~AlarmSourceConfiguration() override;

    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;

    // Whether two models can share one source; may load this object's plug-ins.
    bool operator==(const AlarmSourceConfiguration& other) const;
    bool operator!=(const AlarmSourceConfiguration& other) const { return !operator==(other); }

    // A template with a placeholder ("%" and a digit) never equals anything.
    static bool templateStringsAreEqual(const QString& first, const QString& second);

    // The names of the query filter templates.
    static QString onlineWhere();
    static QString onlineFrom();
    static QString oracleWhereElements();
    static QString oracleWhereAlerts();
    static QStringList queryFilterKeys();

    // The configured thread count; the processor count (at least 1) when it is not positive.
    int getMaxThreadCount() const;

    QVector<AlarmProp> getAllAlarmProps();
    QVector<AlarmProp> getAllAlarmAttributes();
    // The table entry of exactly that identifier, or null; valid until reset.
    AlarmProp* findAlarmProperty(const QString& id);
    // Whether the extension plug-ins give the property (one of their own, or a
    // built-in one they overwrite).
    bool isExtensionProperty(const QString& id);
    void buildAlarmProps();

    // Extension plug-ins.
    // Loads the configured plug-ins on the first call; later calls answer the outcome of that attempt.
    bool loadExtensions() const;
    bool loadAllPlugins(const QString& binFolder) const;
    bool connectPluginSignals(const QObject* receiver, const char* slot);
    bool queryExtendedProperties(Constants::SourceMode mode,
                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) const;
    void extendAlarm(AlarmInstance& alarm) const;
    const QList<SourcePluginConfig>& getPlugins() const { return m_plugins; }
    // A fresh value-archive criteria chain, every element a child of parent:
    // the plug-ins' translators, then the built-in one.
    QList<QSharedPointer<ValarchValueFilter>> getValarchCriteriaPlugins(const ValarchCriteriaData* parent) const;
    // A fresh relational-archive criteria chain, every element a child of parent:
    // the plug-ins' translators, then the built-in one.
    QueryValueFilterChain<OracleValueFilter> getOracleCriteriaPlugins(const OracleCriteriaData* parent) const;

    // Member readers of the keys.
    bool parseQueryFilter(const QStringList& path, const QJsonValue& value);
    bool parseAutoConnectIncludes(const QStringList& path, const QJsonValue& value);
    bool parseAutoConnectExcludes(const QStringList& path, const QJsonValue& value);
    bool parsePlugins(const QStringList& path, const QJsonValue& value);
    bool parseMaxThreadCount(const QStringList& path, const QJsonValue& value);
    bool parseMaxWaitForDpGet(const QStringList& path, const QJsonValue& value);
    bool parseArchiveSource(const QStringList& path, const QJsonValue& value);
    bool parseMaxValarchValues(const QStringList& path, const QJsonValue& value);
    bool parseUseOldMetaData(const QStringList& path, const QJsonValue& value);

    // Readers of a text that may differ by source mode; None stands for all modes.
    bool parseModeRelatedStringConfig(const QStringList& path, const QJsonValue& value,
                                      QMap<Constants::SourceMode, QString>& config);
    bool parseStringConfigForSourceMode(const QStringList& path, const QString& modeName, const QJsonValue& value,
                                        QMap<Constants::SourceMode, QString>& config);

protected:
    // The plug-in part of a criteria chain: the builders made by create for each
    // plug-in, from the last configured to the first; empty as soon as one
    // plug-in is not active. The caller appends the built-in builder.
    template <class Builder>
    QList<QSharedPointer<Builder>> collectPluginCriteriaBuilders(
        const std::function<Builder*(const SourcePluginConfig&)>& create) const;

private:
    bool parseNumber(const QStringList& path, const QJsonValue& value, int& target);

    // The extension plug-ins in configured order.
    mutable QList<SourcePluginConfig> m_plugins;
    // Built on first use: the built-in properties and those of the plug-ins.
    QVector<AlarmProp> m_alarmProps;
    // The entries of the table that are read from a platform alert attribute.
    QVector<AlarmProp> m_alarmAttributes;
    // The identifiers of the properties that the plug-ins give.
    QSet<QString> m_extensionPropertyIds;

public:
    AutoConnectionFilter m_autoConnectionFilter;
    QMap<QString, QString> m_queryFilter;
    // The archive that history mode queries.
    Constants::SourceMode m_archiveSource = Constants::ArchiveOracle;
    // The most alerts one value-archive query asks for.
    int m_maxValarchValues = 1000;
    int m_maxThreadCount = 1;
    // Seconds an archive source waits for the extension properties.
    int m_maxWaitForDpGet = 10;
    bool m_useOldMetaData = false;

private:
    // Set by the first loadExtensions(); cleared by reset().
    mutable bool m_loadAttempted = false;
    // The outcome of the one attempt to load the plug-ins.
    mutable bool m_extensionsLoaded = false;
};

template <class Builder>
QList<QSharedPointer<Builder>> AlarmSourceConfiguration::collectPluginCriteriaBuilders(
    const std::function<Builder*(const SourcePluginConfig&)>& create) const
{
    loadExtensions();
    QList<QSharedPointer<Builder>> chain;
    for (int index = m_plugins.size() - 1; index >= 0; --index)
    {
        const SourcePluginConfig& plugin = m_plugins.at(index);
        if (!plugin.isActive())
        {
            // A plug-in that cannot translate its own properties makes the whole
            // plug-in part unusable: the built-in builder alone serves.
            chain.clear();
            break;
        }
        chain.append(QSharedPointer<Builder>(create(plugin)));
    }
    return chain;
}

#endif // ALARMSOURCECONFIGURATION_H
