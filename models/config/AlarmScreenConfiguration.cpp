/*
 * Builds the configuration of one alarm screen from JSON text stored at a data point. fillFromDp()
 * clears the old state, fetches the text and hands it to parseConfigText(), which gives the base
 * class a table that maps JSON keys to member readers. Most readers pass their value on to a child
 * configuration object and, when that child fails, pass its error up to this object. Event
 * handlers differ: one is created per event and kept in a map under the event's name. Whether the
 * result counts as usable rests on the proxy model part alone.
 */
#include "AlarmScreenConfiguration.h"

#include "MsgLoggingMessage.h"
#include "SynchDpAccess.h"

AlarmScreenConfiguration::AlarmScreenConfiguration(MsgLoggingProducer const* producer)
    : JsonParser(producer)
    , m_proxyModelConfig(producer)
    , m_filterWidgetConfig(producer)
    , m_mouseProcessorConfig(producer)
    , m_userSettings(producer)
    , m_wildcardConfig(producer)
    , m_specificOptions(producer)
{
    // The wildcard characters apply to the filters read with the other keys.
    m_orderedKeys << QStringLiteral("wildcards");
}

AlarmScreenConfiguration::AlarmScreenConfiguration(AlarmScreenConfiguration const& other) = default;

AlarmScreenConfiguration& AlarmScreenConfiguration::operator=(AlarmScreenConfiguration const& other) = default;

AlarmScreenConfiguration::~AlarmScreenConfiguration() = default;

// An empty name counts as success and leaves everything in its reset state, so true does not prove
// that a configuration was read. After a failure, parts that were parsed before the error can stay
// filled.
bool AlarmScreenConfiguration::fillFromDp(QString const& dpName)
{
    reset();
    if (dpName.isEmpty())
        return true;

    const QString elementName = QStringLiteral("%1.ConfigJSON").arg(dpName);
    SynchDpAccess access(this);
    QVariant value;
    if (!access.dpGet(elementName, value))
    {
        // After a failed read, value carries the error description instead of the JSON text.
        m_errorText = value.toString();
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Reading DPE value for AlarmScreenConfiguration failed: " << m_errorText;
        return false;
    }
    if (!parseConfigText(value.toString()))
    {
        // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the
        // parser's own message is left as it stands.
        m_errorText = QStringLiteral("Parsing basic config from DP %1 failed: %2").arg(dpName, m_errorText);
        return false;
    }
    return true;
}

bool AlarmScreenConfiguration::parseConfigText(QString const& text)
{
    // Built once and shared by all instances, which works because the entries are member pointers
    // and hold no object. parseVersion belongs to the base class; its pointer converts implicitly
    // to ValueParser.
    static const QMap<QString, ValueParser> parsers{
        {QStringLiteral("ProxyModelConfiguration"), &AlarmScreenConfiguration::parseProxyModelConfig},
        {QStringLiteral("FilterWidget"), &AlarmScreenConfiguration::parseFilterWidgetConfig},
        {QStringLiteral("MouseProcessor"), &AlarmScreenConfiguration::parseMouseProcessongConfig},
        {QStringLiteral("EwoEventsProcessing"), &AlarmScreenConfiguration::parseEwoEventsProcessing},
        {QStringLiteral("UserSettings"), &AlarmScreenConfiguration::parseUserSettings},
        {QStringLiteral("wildcards"), &AlarmScreenConfiguration::parseWildcards},
        {QStringLiteral("SpecificOptions"), &AlarmScreenConfiguration::parseSpecificOptions},
        {QStringLiteral("Version"), &JsonParser::parseVersion},
    };

    MSG_LOG(this, MsgLoggerEnums::Debug) << "config text: " << text;
    // Texts are UTF-8, so that no character turns into the single-character wildcard "?".
    QJsonObject object;
    if (!jsonTextToObject(text, QStringLiteral("the root of alarm screen JSON configuration is not object"), object))
        return false;
    return parseJsonValue(this, QStringList{QStringLiteral("<root>")}, object, parsers);
}

QSharedPointer<CtrlFunctionSpec> AlarmScreenConfiguration::getEwoEventProcessor(QString const& eventName) const
{
    return m_ewoEventsProcessing.value(eventName);
}

bool AlarmScreenConfiguration::minimumConfigAvailable()
{
    return m_proxyModelConfig.isValid();
}

// Sets the inherited status fields directly, then clears each part. A handler dropped from the map
// lives on while a copy or a caller still holds its shared pointer.
void AlarmScreenConfiguration::reset()
{
    m_valid = true;
    m_errorText.clear();
    m_error = false;
    m_proxyModelConfig.reset();
    m_filterWidgetConfig.reset();
    m_mouseProcessorConfig.reset();
    m_ewoEventsProcessing.clear();
    m_userSettings.reset();
    m_wildcardConfig.reset();
    m_specificOptions.reset();
}

bool AlarmScreenConfiguration::orderedJsonKeysReady(const QStringList& /*path*/)
{
    return true;
}

bool AlarmScreenConfiguration::validateAfterParsing(QStringList const& /*path*/)
{
    return minimumConfigAvailable();
}

bool AlarmScreenConfiguration::parseProxyModelConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_proxyModelConfig.parse(path, value))
        return propagateChildErrors(m_proxyModelConfig);
    return true;
}

bool AlarmScreenConfiguration::parseFilterWidgetConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_filterWidgetConfig.parse(path, value))
        return propagateChildErrors(m_filterWidgetConfig);
    return true;
}

bool AlarmScreenConfiguration::parseMouseProcessongConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_mouseProcessorConfig.parse(path, value))
        return propagateChildErrors(m_mouseProcessorConfig);
    return true;
}

// Handlers are stored one at a time, so events read before a failing one stay in the map.
bool AlarmScreenConfiguration::parseEwoEventsProcessing(const QStringList& path, const QJsonValue& value)
{
    QJsonObject object;
    if (!jsonValueToObject(path, value, object))
        return false;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
    {
        // A QJsonObject holds each key once, so a hit here means that the event was already stored
        // before this call. Parsing the same events again therefore needs a reset() in between.
        if (m_ewoEventsProcessing.contains(it.key()))
        {
            m_errorText = QStringLiteral("multiple definitions for %1 at %2").arg(it.key(), jsonHierarchyToString(path));
            return false;
        }
        QSharedPointer<CtrlFunctionSpec> handler(new CtrlFunctionSpec(this));
        // The event name is added to the path so that an error can be traced to its handler. A
        // handler enters the map only after it has parsed successfully.
        if (!handler->parse(QStringList(path) << it.key(), it.value()))
            return propagateChildErrors(*handler);
        m_ewoEventsProcessing.insert(it.key(), handler);
    }
    return true;
}

bool AlarmScreenConfiguration::parseUserSettings(const QStringList& path, const QJsonValue& value)
{
    if (!m_userSettings.parse(path, value))
        return propagateChildErrors(m_userSettings);
    return true;
}

bool AlarmScreenConfiguration::parseWildcards(const QStringList& path, const QJsonValue& value)
{
    if (!m_wildcardConfig.parse(path, value))
        return propagateChildErrors(m_wildcardConfig);
    return true;
}

bool AlarmScreenConfiguration::parseSpecificOptions(const QStringList& path, const QJsonValue& value)
{
    if (!m_specificOptions.parse(path, value))
        return propagateChildErrors(m_specificOptions);
    return true;
}
