/*
 * Reads the settings of the alarm sources from JSON and, on demand, brings in the extension
 * plug-ins they name. parse() only fills fields; the plug-ins are loaded later, by the first
 * method that needs them, through loadExtensions(). That method makes one attempt and remembers
 * its outcome until reset(), so the plug-in list must be complete before anything triggers it. The
 * loaded plug-ins then feed the alarm property table, the extension of single alarms and the
 * criteria chains for archive queries. When loading fails, the table and the chains fall back to
 * the built-in parts.
 */
#include "AlarmSourceConfiguration.h"

#include "MsgLoggingMessage.h"
#include "OracleValueFilter.h"
#include "ProjectPluginLoader.h"
#include "Resources.h"
#include "ValarchValueFilter.h"

#include <QDir>
#include <QMetaEnum>
#include <QThread>

AlarmSourceConfiguration::AlarmSourceConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
{
}

// A copy takes over the load flags together with the plug-in list, so a copy of a configuration
// that has already tried to load does not try again.
AlarmSourceConfiguration::AlarmSourceConfiguration(const AlarmSourceConfiguration& other) = default;

AlarmSourceConfiguration& AlarmSourceConfiguration::operator=(const AlarmSourceConfiguration& other) = default;

AlarmSourceConfiguration::~AlarmSourceConfiguration() = default;

// The result is also kept in m_valid, which operator== compares. Plug-ins are appended and query
// templates already stored are refused as duplicates, so reset() has to come before the same
// object parses a second time.
bool AlarmSourceConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    // The keys "autoConnectSystems" and "autoConnectIncludes" share one reader and therefore fill
    // the same include list.
    static const QMap<QString, ValueParser> parsers{
        {QStringLiteral("queryFilter"), &AlarmSourceConfiguration::parseQueryFilter},
        {QStringLiteral("autoConnectSystems"), &AlarmSourceConfiguration::parseAutoConnectIncludes},
        {QStringLiteral("autoConnectIncludes"), &AlarmSourceConfiguration::parseAutoConnectIncludes},
        {QStringLiteral("autoConnectExcludes"), &AlarmSourceConfiguration::parseAutoConnectExcludes},
        {QStringLiteral("plugins"), &AlarmSourceConfiguration::parsePlugins},
        {QStringLiteral("maxThreadCount"), &AlarmSourceConfiguration::parseMaxThreadCount},
        {QStringLiteral("maxWaitForDpGet"), &AlarmSourceConfiguration::parseMaxWaitForDpGet},
        {QStringLiteral("archiveSource"), &AlarmSourceConfiguration::parseArchiveSource},
        {QStringLiteral("maxValarchValues"), &AlarmSourceConfiguration::parseMaxValarchValues},
        {QStringLiteral("useOldMetaData"), &AlarmSourceConfiguration::parseUseOldMetaData},
    };
    m_valid = parseJsonValue(this, path, value, parsers);
    return m_valid;
}

void AlarmSourceConfiguration::reset()
{
    // The archive source, the row limit, the extension wait and the error state
    // keep their values.
    m_queryFilter.clear();
    m_autoConnectionFilter.clear();
    m_valid = true;
    // Clearing both load flags lets the next plug-in list be loaded; otherwise the outcome for the
    // old list would go on being returned.
    m_loadAttempted = false;
    m_extensionsLoaded = false;
    m_plugins.clear();
    // An empty table is the signal for buildAlarmProps() to build again. Pointers handed out by
    // findAlarmProperty() end here.
    m_alarmProps.clear();
    m_alarmAttributes.clear();
    // This set has to be emptied here, because buildAlarmProps() only adds to it.
    m_extensionPropertyIds.clear();
    m_maxThreadCount = 1;
    m_useOldMetaData = false;
}

// Goes from cheap checks to costly ones. A configuration with a placeholder in one of its query
// templates is not even equal to itself or to its own copy, because templateStringsAreEqual()
// refuses such a template.
bool AlarmSourceConfiguration::operator==(const AlarmSourceConfiguration& other) const
{
    if (m_valid != other.m_valid)
        return false;
    if (m_autoConnectionFilter != other.m_autoConnectionFilter)
        return false;
    if (m_plugins.size() != other.m_plugins.size())
        return false;
    // A missing key reads as an empty string, so an absent template equals an empty one. Both
    // directions are needed: this loop finds templates that the other side lacks, the next one
    // finds those lacking here.
    for (auto it = m_queryFilter.constBegin(); it != m_queryFilter.constEnd(); ++it)
    {
        if (!templateStringsAreEqual(it.value(), other.m_queryFilter.value(it.key())))
            return false;
    }
    for (auto it = other.m_queryFilter.constBegin(); it != other.m_queryFilter.constEnd(); ++it)
    {
        if (!templateStringsAreEqual(it.value(), m_queryFilter.value(it.key())))
            return false;
    }
    // Loading comes after the simple comparisons, so configurations that already differ there do
    // not trigger it. Only this object's plug-ins are loaded, and a failed load makes the two
    // unequal.
    if (!loadExtensions())
        return false;
    // Plug-ins are compared by position, so the same plug-ins in another order make the
    // configurations differ.
    for (int index = 0; index < m_plugins.size(); ++index)
    {
        if (m_plugins.at(index) != other.m_plugins.at(index))
            return false;
    }
    return true;
}

bool AlarmSourceConfiguration::templateStringsAreEqual(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second.isEmpty();
    // A template with a placeholder is filled differently for every query.
    static const QRegExp placeholder(QStringLiteral("*%[0-9]*"), Qt::CaseInsensitive, QRegExp::Wildcard);
    // The pattern means any text, a percent sign, one digit, any text: "x = %1" matches, "LIKE
    // 'a%'" does not, but "LIKE 'a%5'" does. Testing the first string is enough, since a
    // placeholder found only in the second makes the texts differ anyway.
    if (placeholder.exactMatch(first))
        return false;
    return first == second;
}

QString AlarmSourceConfiguration::onlineWhere()
{
    return QStringLiteral("onlineWhere");
}

QString AlarmSourceConfiguration::onlineFrom()
{
    return QStringLiteral("onlineFrom");
}

QString AlarmSourceConfiguration::oracleWhereElements()
{
    return QStringLiteral("oracleWhereElements");
}

QString AlarmSourceConfiguration::oracleWhereAlerts()
{
    return QStringLiteral("oracleWhereAlerts");
}

// parseQueryFilter() accepts exactly these names, so a new template must be added here before it
// can be configured.
QStringList AlarmSourceConfiguration::queryFilterKeys()
{
    return QStringList{onlineWhere(), onlineFrom(), oracleWhereElements(), oracleWhereAlerts()};
}

// Zero and negative settings select the processor count: 0 gives 8 where idealThreadCount()
// reports 8. Without any setting the field's default of 1 applies, not the processor count.
int AlarmSourceConfiguration::getMaxThreadCount() const
{
    if (m_maxThreadCount > 0)
        return m_maxThreadCount;
    return qMax(1, QThread::idealThreadCount());
}

QVector<AlarmProp> AlarmSourceConfiguration::getAllAlarmProps()
{
    buildAlarmProps();
    return m_alarmProps;
}

QVector<AlarmProp> AlarmSourceConfiguration::getAllAlarmAttributes()
{
    buildAlarmProps();
    return m_alarmAttributes;
}

// Returns the first entry with the identifier, whatever its m_isOld says. Changes made through the
// pointer reach m_alarmProps but not m_alarmAttributes, which holds its own entries.
AlarmProp* AlarmSourceConfiguration::findAlarmProperty(const QString& id)
{
    buildAlarmProps();
    for (AlarmProp& prop : m_alarmProps)
    {
        if (prop.m_id == id)
            return &prop;
    }
    return nullptr;
}

bool AlarmSourceConfiguration::isExtensionProperty(const QString& id)
{
    buildAlarmProps();
    return m_extensionPropertyIds.contains(id);
}

// Fills the property table, the attribute list and the set of extension identifiers together. The
// methods that read them call this first, and a table that is already filled is left alone.
void AlarmSourceConfiguration::buildAlarmProps()
{
    if (!m_alarmProps.isEmpty())
        return;

    // If loading fails, the table is built from the built-in properties alone and stays that way
    // until reset().
    const bool extensionsLoaded = loadExtensions();
    m_alarmProps = AlarmProp::getAll();
    if (extensionsLoaded)
    {
        for (SourcePluginConfig& plugin : m_plugins)
        {
            const QVector<AlarmProp> pluginProps = plugin.getAllAlarmProperties();
            for (const AlarmProp& pluginProp : pluginProps)
            {
                // Recorded before the search below, so the identifier counts as an extension
                // property whether it replaces an entry or is appended.
                m_extensionPropertyIds.insert(pluginProp.m_id);
                bool replaced = false;
                for (AlarmProp& prop : m_alarmProps)
                {
                    // The old and the current variant of a property are separate entries, so a
                    // plug-in's old variant does not replace a built-in current one with the same
                    // identifier. The table already contains what earlier plug-ins added, so a
                    // later plug-in overrides an earlier one too.
                    if (prop.m_id == pluginProp.m_id && prop.m_isOld == pluginProp.m_isOld)
                    {
                        MSG_LOG(this, MsgLoggerEnums::Info)
                            << "Alarm property '" << pluginProp.m_id << "' is overwritten by extension";
                        // Replacing in place keeps the property's position in the table.
                        prop = pluginProp;
                        replaced = true;
                        break;
                    }
                }
                if (!replaced)
                    m_alarmProps.append(pluginProp);
            }
        }
    }

    // Derived from the finished table, so that attributes replaced or added by plug-ins are
    // included.
    m_alarmAttributes.clear();
    for (const AlarmProp& prop : qAsConst(m_alarmProps))
    {
        if (!prop.m_alertAttribute.isEmpty() && !prop.m_isOld)
            m_alarmAttributes.append(prop);
    }
}

bool AlarmSourceConfiguration::loadExtensions() const
{
    // One attempt per configuration; its outcome stays the answer.
    if (m_loadAttempted)
        return m_extensionsLoaded;
    // Set before the search, so a call that arrives while plug-ins are being loaded returns false
    // instead of starting a second search.
    m_loadAttempted = true;

    const size_t projectPaths = Resources::getNumberOfProjectPaths();
    // Walks the project paths from the highest index down to 0 and takes the installation path
    // last. With two projects, i = 1, 2, 3 gives project 1, project 0, installation. The condition
    // in the body also keeps projectPaths - i from wrapping around in the last round, as size_t is
    // unsigned.
    for (size_t i = 1; i <= projectPaths + 1; ++i)
    {
        const CharString path =
            i <= projectPaths ? Resources::getProjectPath(projectPaths - i) : Resources::getInstallationPath();
        if (path.isEmpty())
            continue;
        const QString folder = ProjectPluginLoader::binFolder(path);
        MSG_LOG(this, MsgLoggerEnums::Debug) << "path # " << i << ": " << folder;
        // The first folder that supplies every configured plug-in ends the search.
        if (loadAllPlugins(folder))
        {
            m_extensionsLoaded = true;
            return true;
        }
    }
    MSG_LOG(this, MsgLoggerEnums::Critical) << "alarm source plugins are not loaded";
    return false;
}

// Works as all or nothing: if the third of three plug-ins fails, the two already loaded are reset
// as well, and loadExtensions() goes on to the next folder. With no plug-ins configured, a folder
// that opens is enough for success.
bool AlarmSourceConfiguration::loadAllPlugins(const QString& binFolder) const
{
    QDir dir;
    if (!ProjectPluginLoader::openPluginsDir(PLUGIN_LOG_SITE(this), binFolder, dir))
        return false;
    for (const SourcePluginConfig& plugin : qAsConst(m_plugins))
    {
        if (!plugin.loadPlugin(dir))
        {
            // All configured plug-ins must come from one folder.
            for (SourcePluginConfig& loaded : m_plugins)
                loaded.resetPlugin();
            return false;
        }
    }
    return true;
}

bool AlarmSourceConfiguration::connectPluginSignals(const QObject* receiver, const char* slot)
{
    if (!loadExtensions())
        return false;
    for (SourcePluginConfig& plugin : m_plugins)
        plugin.connectPluginSignals(receiver, slot);
    return true;
}

// Returns true when at least one plug-in announced that properties will follow. False means there
// is nothing to wait for, which includes a failed load and an empty plug-in list.
bool AlarmSourceConfiguration::queryExtendedProperties(
    Constants::SourceMode mode, const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
    QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) const
{
    if (!loadExtensions() || m_plugins.isEmpty())
        return false;
    bool pending = false;
    for (SourcePluginConfig& plugin : m_plugins)
    {
        // Every plug-in is asked, even after one answered that properties follow.
        if (plugin.queryExtendedProperties(mode, alarms, readyAlarms))
            pending = true;
    }
    return pending;
}

void AlarmSourceConfiguration::extendAlarm(AlarmInstance& alarm) const
{
    if (!loadExtensions())
        return;
    // Plug-ins run in configured order on the same alarm, so a later one is handed an alarm that
    // already carries the properties copied from the earlier ones.
    for (SourcePluginConfig& plugin : m_plugins)
        alarm.copyProperties(plugin.getExtendedProperties(alarm));
}

// A value of the wrong type leaves target untouched. toInt() yields 0 for a number that is not
// whole or does not fit an int, so 2.5 is stored as 0.
bool AlarmSourceConfiguration::parseNumber(const QStringList& path, const QJsonValue& value, int& target)
{
    if (!value.isDouble())
    {
        m_errorText = QStringLiteral("The value of %1 is not a number.").arg(jsonHierarchyToString(path));
        return false;
    }
    target = value.toInt();
    return true;
}

// Templates are stored as they are read, so those before a faulty entry remain although the method
// returns false. Names must match in case.
bool AlarmSourceConfiguration::parseQueryFilter(const QStringList& path, const QJsonValue& value)
{
    QJsonObject object;
    if (!jsonValueToObject(path, value, object))
        return false;
    const QStringList names = queryFilterKeys();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
    {
        if (!names.contains(it.key()))
        {
            m_errorText = QStringLiteral("unexpected key '%1' at '%2', expecting one of: %3")
                              .arg(it.key(), jsonHierarchyToString(path), names.join(QLatin1Char('|')));
            return false;
        }
        // A QJsonObject cannot hold a key twice, so this catches a template that was stored before
        // this call.
        if (m_queryFilter.contains(it.key()))
        {
            m_errorText = QStringLiteral("multiple values for '%1' at %2").arg(it.key(), jsonHierarchyToString(path));
            return false;
        }
        if (!it.value().isString())
        {
            m_errorText =
                QStringLiteral("value for '%1' is not string at %2").arg(it.key(), jsonHierarchyToString(path));
            return false;
        }
        m_queryFilter.insert(it.key(), it.value().toString());
    }
    return true;
}

bool AlarmSourceConfiguration::parseAutoConnectIncludes(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_autoConnectionFilter.m_includes);
}

bool AlarmSourceConfiguration::parseAutoConnectExcludes(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_autoConnectionFilter.m_excludes);
}

// An item is either a plain string, passed to the constructor, or a value that the plug-in
// configuration parses itself. No plug-in is loaded here. The order of the array matters later:
// the last plug-in wins in the property table and comes first in the criteria chains.
bool AlarmSourceConfiguration::parsePlugins(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    for (int index = 0; index < array.size(); ++index)
    {
        const QJsonValue item = array.at(index);
        if (item.isString())
        {
            const SourcePluginConfig plugin(this, item.toString());
            if (!plugin.isValid())
            {
                // The index counts from 0, so the second item is reported as item 1.
                m_errorText = QStringLiteral("error parsing item %1 of %2: %3")
                                  .arg(QString::number(index), jsonHierarchyToString(path), plugin.getErrorText());
                return false;
            }
            m_plugins.append(plugin);
            continue;
        }
        SourcePluginConfig plugin(this);
        if (!plugin.parse(QStringList(path) << QString::number(index), item))
            return propagateChildErrors(plugin);
        m_plugins.append(plugin);
    }
    return true;
}

// No range check is made, because getMaxThreadCount() gives zero and negative numbers a meaning of
// their own.
bool AlarmSourceConfiguration::parseMaxThreadCount(const QStringList& path, const QJsonValue& value)
{
    return parseNumber(path, value, m_maxThreadCount);
}

bool AlarmSourceConfiguration::parseMaxWaitForDpGet(const QStringList& path, const QJsonValue& value)
{
    // Read into a local variable first, so a refused value leaves the current wait in place. A
    // setting of 2.5 arrives as 0 and is refused.
    int seconds = 0;
    if (!parseNumber(path, value, seconds))
        return false;
    if (seconds <= 0)
    {
        m_errorText = QStringLiteral("the value for %1 must be positive, but it is %2")
                          .arg(jsonHierarchyToString(path), QString::number(seconds));
        return false;
    }
    m_maxWaitForDpGet = seconds;
    return true;
}

bool AlarmSourceConfiguration::parseArchiveSource(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name))
        return false;
    const QMetaEnum modes = QMetaEnum::fromType<Constants::SourceMode>();
    // The name must be spelled exactly like the enum key: "ArchiveOracle" is found,
    // "archiveoracle" gives -1.
    const int mode = modes.keyToValue(name.toLatin1().constData());
    // A rejected name is not stored: the archive source keeps the last accepted one.
    if (mode < 0)
    {
        m_errorText = QStringLiteral("can't interpret value '%1' for %2").arg(name, jsonHierarchyToString(path));
        return false;
    }
    // Online is a valid key of the enum but names the live source, and this setting chooses the
    // archive for history mode.
    if (mode == Constants::Online)
    {
        m_errorText = QStringLiteral("value '%1' can't be used for %2").arg(name, jsonHierarchyToString(path));
        return false;
    }
    m_archiveSource = static_cast<Constants::SourceMode>(mode);
    return true;
}

bool AlarmSourceConfiguration::parseMaxValarchValues(const QStringList& path, const QJsonValue& value)
{
    return parseNumber(path, value, m_maxValarchValues);
}

bool AlarmSourceConfiguration::parseUseOldMetaData(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_useOldMetaData);
}

// A plain string is stored under None and so stands for all modes, while an object gives one text
// per mode name: {"all": "a", "oracleRdb": "b"} stores "a" under None and "b" under ArchiveOracle.
// The map is not cleared first, so entries already in it count as duplicates.
bool AlarmSourceConfiguration::parseModeRelatedStringConfig(const QStringList& path, const QJsonValue& value,
                                                            QMap<Constants::SourceMode, QString>& config)
{
    if (value.isString())
    {
        if (config.contains(Constants::None))
        {
            m_errorText =
                QStringLiteral("Duplicating specification for FROM template at %1").arg(jsonHierarchyToString(path));
            return false;
        }
        config.insert(Constants::None, value.toString());
        return true;
    }
    if (value.isObject())
    {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        {
            if (!parseStringConfigForSourceMode(path, it.key(), it.value(), config))
                return false;
        }
        return true;
    }
    m_errorText = QStringLiteral("The value is neither object nor string for %1").arg(jsonHierarchyToString(path));
    return false;
}

bool AlarmSourceConfiguration::parseStringConfigForSourceMode(const QStringList& path, const QString& modeName,
                                                              const QJsonValue& value,
                                                              QMap<Constants::SourceMode, QString>& config)
{
    Constants::SourceMode mode = Constants::None;
    if (modeName.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        mode = Constants::None;
    else if (modeName.compare(QLatin1String("online"), Qt::CaseInsensitive) == 0)
        mode = Constants::Online;
    else if (modeName.compare(QLatin1String("oracleRdb"), Qt::CaseInsensitive) == 0)
        mode = Constants::ArchiveOracle;
    else
    {
        m_errorText = QStringLiteral("Unknown source mode %1 at %2").arg(modeName, jsonHierarchyToString(path));
        return false;
    }
    if (!value.isString())
    {
        m_errorText =
            QStringLiteral("The value for source mode %1 is not string at %2").arg(modeName, jsonHierarchyToString(path));
        return false;
    }
    // Mode names ignore case, so "online" and "ONLINE" are two different JSON keys for one mode;
    // the second of them is refused here.
    if (config.contains(mode))
    {
        m_errorText = QStringLiteral("Duplicating specification for source mode %1 at %2")
                          .arg(modeName, jsonHierarchyToString(path));
        return false;
    }
    config.insert(mode, value.toString());
    return true;
}

QList<QSharedPointer<ValarchValueFilter>> AlarmSourceConfiguration::getValarchCriteriaPlugins(
    const ValarchCriteriaData* parent) const
{
    // The plug-in part arrives with the last configured plug-in first: for A and B the finished
    // chain is B, A, built-in. If either is inactive, that part is empty and only the built-in
    // translator remains.
    QList<QSharedPointer<ValarchValueFilter>> chain = collectPluginCriteriaBuilders<ValarchValueFilter>(
        [parent](const SourcePluginConfig& plugin) { return plugin.getValarchValueFilter(parent); });
    // A plug-in that offers no translator takes no part in the chain.
    chain.removeAll(QSharedPointer<ValarchValueFilter>());
    // Added last, so plug-in translators stand ahead of it and the chain is never empty.
    chain.append(QSharedPointer<ValarchValueFilter>(new ValarchValueFilter(parent)));
    return chain;
}

QueryValueFilterChain<OracleValueFilter> AlarmSourceConfiguration::getOracleCriteriaPlugins(
    const OracleCriteriaData* parent) const
{
    // Same order and fallback as for the value archive: the last configured plug-in leads, and one
    // inactive plug-in empties the whole plug-in part.
    QList<QSharedPointer<OracleValueFilter>> chain = collectPluginCriteriaBuilders<OracleValueFilter>(
        [parent](const SourcePluginConfig& plugin) { return plugin.getOracleValueFilter(parent); });
    // A plug-in that offers no translator takes no part in the chain.
    chain.removeAll(QSharedPointer<OracleValueFilter>());
    chain.append(QSharedPointer<OracleValueFilter>(new OracleValueFilter(parent)));
    // The list is converted implicitly to the chain type of the return value.
    return chain;
}
