/*
 * Turns the filter widget configuration of a screen into a panel or a structured filter page. Both
 * entry points let one decision step tell whether there is to be no widget, the built-in one or
 * one from a named plug-in, and return null when there is nothing to build. A plug-in name is
 * first looked up in a map shared by the factories of the process; only a name not yet in it
 * starts a search through the project's bin folders. The outcome goes into the map even when it is
 * null, so a failed search is not repeated.
 */
#include "SourceAndFiltersUiFactory.h"

#include "AlarmScreenConfiguration.h"
#include "BasicSourceAndFiltersUi.h"
#include "MsgLoggingMessage.h"
#include "ProjectPluginLoader.h"
#include "SourceAndFiltersUiFactoryPlugin.h"

#include <QDir>

SourceAndFiltersUiFactory::SourceAndFiltersUiFactory(const MsgLoggingProducer* parent) : MsgLoggingProducer(parent)
{
}

SourceAndFiltersUi* SourceAndFiltersUiFactory::create(const AlarmScreenConfiguration& configuration, QWidget* parent)
{
    // Holds a usable plug-in only when choose answers FromPlugin; the other branches must not
    // dereference it.
    QSharedPointer<SourceAndFiltersUiFactoryPlugin> plugin;
    switch (choose(configuration, plugin))
    {
    case BuiltIn:
        return new BasicSourceAndFiltersUi(configuration, parent);
    case FromPlugin:
        return plugin->create(configuration, parent);
    case NotLoaded:
        // Logged for each request, also when the null comes from the map and loadPlugin, with its
        // own warning, is not run again.
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "No plugin found/loaded: " << configuration.getFilterWidgetConfig().getWidgetBuilder();
        break;
    case Nothing:
        break;
    }
    return nullptr;
}

QWidget* SourceAndFiltersUiFactory::buildStructuredFilterPageUi(const AlarmScreenConfiguration& configuration,
                                                                QStringList& properties)
{
    QSharedPointer<SourceAndFiltersUiFactoryPlugin> plugin;
    switch (choose(configuration, plugin))
    {
    case BuiltIn:
        // The built-in panel serves as the page too. It gets no parent, so the caller must take it
        // over, and properties stays as it was passed in.
        return new BasicSourceAndFiltersUi(configuration, nullptr);
    case FromPlugin:
        return plugin->buildStructuredFilterPageUi(configuration, properties);
    case NotLoaded:
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "No plugin found/loaded: " << configuration.getFilterWidgetConfig().getWidgetBuilder();
        break;
    case Nothing:
        break;
    }
    return nullptr;
}

SourceAndFiltersUiFactory::Choice SourceAndFiltersUiFactory::choose(
    const AlarmScreenConfiguration& configuration, QSharedPointer<SourceAndFiltersUiFactoryPlugin>& plugin)
{
    const FilterWidgetConfiguration filterWidget = configuration.getFilterWidgetConfig();
    // This test comes first: with the flag set, a configured builder name is ignored and its
    // plug-in is not even loaded. An empty name is sorted out next, so it never reaches the
    // plug-in map.
    if (filterWidget.isNoSourceFiltersUi())
        return Nothing;
    if (filterWidget.getWidgetBuilder().isEmpty())
        return BuiltIn;
    plugin = findPlugin(filterWidget.getWidgetBuilder());
    return plugin.isNull() ? NotLoaded : FromPlugin;
}

QMap<QString, QSharedPointer<SourceAndFiltersUiFactoryPlugin>>& SourceAndFiltersUiFactory::getAllPlugins()
{
    // Created on the first call and then shared by all callers. It is returned by reference so
    // that what findPlugin inserts is kept.
    static QMap<QString, QSharedPointer<SourceAndFiltersUiFactoryPlugin>> plugins;
    return plugins;
}

QSharedPointer<SourceAndFiltersUiFactoryPlugin> SourceAndFiltersUiFactory::findPlugin(const QString& name)
{
    QMap<QString, QSharedPointer<SourceAndFiltersUiFactoryPlugin>>& plugins = getAllPlugins();
    auto found = plugins.find(name);
    // Two requests for a name that cannot be loaded run loadPlugin once: the first stores null,
    // the second finds that entry and returns it.
    if (found == plugins.end())
        found = plugins.insert(name, loadPlugin(name));
    return found.value();
}

QSharedPointer<SourceAndFiltersUiFactoryPlugin> SourceAndFiltersUiFactory::loadPlugin(const QString& name)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "loading plugin " << name;
    // Tested before the loop, so a refused name gives one refusal in the log instead of one for
    // each bin folder.
    if (isAcceptedName(name))
    {
        const QStringList binFolders = ProjectPluginLoader::projectBinFolders();
        for (const QString& binFolder : binFolders)
        {
            // The first folder that yields the plug-in wins; later folders are not tried, so their
            // order decides between two plug-ins of the same name.
            const QSharedPointer<SourceAndFiltersUiFactoryPlugin> plugin = loadPluginInBinDir(binFolder, name);
            if (!plugin.isNull())
            {
                MSG_LOG(this, MsgLoggerEnums::Debug) << "plugin " << name << " has been loaded from " << binFolder;
                return plugin;
            }
        }
    }
    MSG_LOG(this, MsgLoggerEnums::Warning) << "Plugin for building source & filters UI (" << name << ") is not loaded";
    return QSharedPointer<SourceAndFiltersUiFactoryPlugin>();
}

QSharedPointer<SourceAndFiltersUiFactoryPlugin> SourceAndFiltersUiFactory::loadPluginInBinDir(const QString& binDir,
                                                                                              const QString& name)
{
    QDir dir;
    // The name is tested again because this method can be called directly. The test stands first
    // so that no folder is opened for a refused name; dir may be used below only after
    // openPluginsDir has succeeded.
    if (!isAcceptedName(name) || !ProjectPluginLoader::openPluginsDir(PLUGIN_LOG_SITE(this), binDir, dir))
        return QSharedPointer<SourceAndFiltersUiFactoryPlugin>();
    // The library stays loaded; the plug-in object goes with the last reference
    // (for the cached one, at the end of the process).
    return QSharedPointer<SourceAndFiltersUiFactoryPlugin>(
        ProjectPluginLoader::loadInterface<SourceAndFiltersUiFactoryPlugin>(PLUGIN_LOG_SITE(this), dir, name));
}

bool SourceAndFiltersUiFactory::isAcceptedName(const QString& name) const
{
    // The name comes from configuration and becomes a file name: it must not lead
    // out of the plugins folder.
    const bool plain = ProjectPluginLoader::isPlainFileName(name);
    if (!plain)
    {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "plugin name refused, it is no plain file name: " << name;
    }
    return plain;
}
