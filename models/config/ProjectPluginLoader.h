#ifndef PROJECTPLUGINLOADER_H
#define PROJECTPLUGINLOADER_H

#include <QString>
#include <QStringList>
#include <QtPlugin>

class CharString;
class MsgLoggingProducer;
class QDir;
class QObject;

// Where a message about loading a plug-in is logged: the caller's producer and
// function name, so that the message reads as the caller's own.
struct PluginLogSite
{
    const MsgLoggingProducer* logger;
    const char* prettyFunction;
    const char* function;
};

#define PLUGIN_LOG_SITE(producer) PluginLogSite{(producer), Q_FUNC_INFO, __func__}

// Finds and loads Qt plug-ins in the "plugins" folder below the "bin" folder of
// the platform's paths: <path>bin<separator>plugins/<name>.so. A loaded plug-in
// stays loaded for the life of the process.
class ProjectPluginLoader
{
public:
    // Whether a plug-in name from configuration is a plain file name (not empty, no
    // "/", "\\" or "..", not starting with "."), so that it cannot lead out of the
    // plugins folder.
    static bool isPlainFileName(const QString& name);

    // The bin folder of a platform path: the path, "bin" and the separator.
    static QString binFolder(const CharString& path);
    // The bin folders of the project paths, the last project path first.
    static QStringList projectBinFolders();

    // Opens "plugins" below the bin folder; false, logged at Debug, when there is none.
    static bool openPluginsDir(const PluginLogSite& site, const QString& binFolder, QDir& dir);

    // Loads <name>.so from the folder and returns its root object's implementation
    // of the interface; null when the file is missing, cannot be loaded or does not
    // implement the interface (the library is unloaded again then).
    template <class Interface>
    static Interface* loadInterface(const PluginLogSite& site, const QDir& dir, const QString& name)
    {
        return static_cast<Interface*>(loadInterface(site, dir, name, qobject_interface_iid<Interface*>()));
    }

private:
    static void* loadInterface(const PluginLogSite& site, const QDir& dir, const QString& name, const char* iid);
};

#endif // PROJECTPLUGINLOADER_H
