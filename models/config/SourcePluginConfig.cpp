/*
 * Describes a source plug-in by name and options and passes requests on to it. After reading and
 * validation, loadPlugin fetches the factory from the plug-in's library; the property source is
 * created from that factory on first use and then kept. Methods that need the source go through
 * isExtenstionLoaded and fall back to false or an empty result without it, while the value filters
 * come straight from the factory. Until loadPlugin succeeds, these fallbacks are what callers get.
 */
#include "SourcePluginConfig.h"

#include "AlarmExtendedPropertySource.h"
#include "AlarmSourceExtensionFactory.h"
#include "MsgLoggingMessage.h"
#include "ProjectPluginLoader.h"

#include <QDir>

SourcePluginConfig::SourcePluginConfig(const MsgLoggingProducer* producer)
    : JsonParser(producer)
    , m_options(producer)
{
}

SourcePluginConfig::SourcePluginConfig(const MsgLoggingProducer* producer, const QString& name)
    : JsonParser(producer)
    , m_name(name)
    , m_options(producer)
{
    // Validates at once, so an object built from a bad name is marked invalid without any parsing.
    // The options are still as constructed at this point.
    m_valid = validateAfterParsing(QStringList());
}

SourcePluginConfig::SourcePluginConfig(const SourcePluginConfig& other) = default;

SourcePluginConfig& SourcePluginConfig::operator=(const SourcePluginConfig& other) = default;

SourcePluginConfig::~SourcePluginConfig() = default;

void SourcePluginConfig::reset()
{
    JsonParser::reset();
    m_name.clear();
    m_options.reset();
    // A plug-in loaded under the old name must not serve the next one, so loadPlugin has to be
    // called again after a reset.
    resetPlugin();
    // Without a name the configuration is unusable until one is read.
    m_valid = false;
    m_errorText = QStringLiteral("empty plugin name");
}

bool SourcePluginConfig::validateAfterParsing(const QStringList& /*path*/)
{
    // Cleared first so that a failure from an earlier check does not outlive a later success.
    m_error = false;
    // isPlainFileName refuses an empty name as well; testing for it first gives the more precise
    // message.
    if (m_name.isEmpty())
    {
        m_errorText = QStringLiteral("empty plugin name");
        m_error = true;
        m_valid = false;
        return false;
    }
    if (!ProjectPluginLoader::isPlainFileName(m_name))
    {
        m_errorText = QStringLiteral("invalid plugin name");
        m_error = true;
        m_valid = false;
        return false;
    }
    if (!m_options.isValid())
    {
        m_errorText = QStringLiteral("invalid options: %1").arg(m_options.getErrorText());
        m_error = true;
        m_valid = false;
        return false;
    }
    m_valid = true;
    return true;
}

bool SourcePluginConfig::parse(const QStringList& path, const QJsonValue& value)
{
    static const QMap<QString, ValueParser> parsers{
        {QStringLiteral("name"), &SourcePluginConfig::parseName},
        {QStringLiteral("options"), &SourcePluginConfig::parseOptions},
    };
    const bool result = parseJsonValue(this, path, value, parsers);
    m_valid = result;
    return result;
}

bool SourcePluginConfig::parseName(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_name);
}

bool SourcePluginConfig::parseOptions(const QStringList& path, const QJsonValue& value)
{
    // Starts from empty options so that entries of an earlier read do not mix with the new ones.
    m_options.reset();
    if (!m_options.parse(path, value))
        return propagateChildErrors(m_options);
    return true;
}

bool SourcePluginConfig::operator==(const SourcePluginConfig& other) const
{
    // Whether the plug-in is loaded does not count: a loaded configuration equals an unloaded one
    // with the same name and options.
    return m_name == other.m_name && m_options == other.m_options;
}

// Expects dir to be the plugins folder itself. Loading again replaces the factory but not a
// property source that already exists; resetPlugin drops both.
bool SourcePluginConfig::loadPlugin(QDir& dir) const
{
    // The name comes from configuration: it must not lead out of the plug-in folder.
    if (!ProjectPluginLoader::isPlainFileName(m_name))
    {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "invalid plugin name " << m_name;
        return false;
    }
    m_factory = ProjectPluginLoader::loadInterface<AlarmSourceExtensionFactory>(PLUGIN_LOG_SITE(this), dir, m_name);
    return m_factory != nullptr;
}

void SourcePluginConfig::resetPlugin()
{
    // Copies that share the source keep it alive. The library stays loaded; only the pointers held
    // here are dropped.
    m_propertySource.reset();
    m_factory = nullptr;
}

// Not a plain query: the first call after a successful load creates the property source. If the
// factory returns null, the result is false and the next call tries again.
bool SourcePluginConfig::isExtenstionLoaded()
{
    if (!m_propertySource.isNull())
        return true;
    if (m_factory == nullptr)
        return false;
    // QObject tracking lets guarded pointers of the receivers follow the source.
    m_propertySource = QSharedPointer<AlarmExtendedPropertySource>(m_factory->createAlarmExtendedPropertySource(this));
    return !m_propertySource.isNull();
}

bool SourcePluginConfig::connectPluginSignals(const QObject* receiver, const char* slot)
{
    // Copies of a configuration share the property source: a receiver that connects
    // through several copies is still called once per signal.
    if (!isExtenstionLoaded())
        return false;
    // The signal and slot are matched as text at run time, so the signature must agree with the
    // source's declaration. The cast is needed because combining the two enum values gives an int.
    // A refused duplicate does not change the result: true means that a source exists.
    QObject::connect(m_propertySource.data(),
                     SIGNAL(extendedPropertiesReady(const QList<AlarmIdent>&, const PropertiesSet&)), receiver, slot,
                     static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::UniqueConnection));
    return true;
}

bool SourcePluginConfig::queryExtendedProperties(Constants::SourceMode mode,
                                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms)
{
    // Without a source readyAlarms is left untouched, and false tells the caller that no query was
    // started.
    if (!isExtenstionLoaded())
        return false;
    return m_propertySource->queryExtendedProperties(mode, alarms, readyAlarms);
}

PropertiesSet SourcePluginConfig::getExtendedProperties(const AlarmInstance& alarm)
{
    if (isExtenstionLoaded())
        return m_propertySource->getExtendedProperties(m_options, alarm);
    // Callers get a properties set for the alarm's own source mode even without a plug-in, so they
    // need no special case.
    return PropertiesSet(this, alarm.getSourceMode());
}

QVector<AlarmProp> SourcePluginConfig::getAllAlarmProperties()
{
    if (isExtenstionLoaded())
        return m_propertySource->getAllAlarmProperties();
    return QVector<AlarmProp>();
}

OracleValueFilter* SourcePluginConfig::getOracleValueFilter(const OracleCriteriaData* parent) const
{
    // Uses the factory directly, so no property source is created for it. Callers must expect
    // null, which here stands for a plug-in that is not loaded.
    return m_factory != nullptr ? m_factory->createOracleCriteriaBuilder(parent) : nullptr;
}

ValarchValueFilter* SourcePluginConfig::getValarchValueFilter(const ValarchCriteriaData* parent) const
{
    return m_factory != nullptr ? m_factory->createValarchCriteriaBuilder(parent) : nullptr;
}
