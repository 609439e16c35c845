/*
 * Locates plug-in folders and loads interfaces from them. A caller takes a bin folder, opens its
 * plugins directory with openPluginsDir and passes that directory to loadInterface. loadInterface
 * appends the name to the folder as given, so names from configuration have to pass
 * isPlainFileName first. Messages go out under the caller's name through the log site.
 */
#include "ProjectPluginLoader.h"

#include "CharString.h"
#include "FileSys.h"
#include "MsgLoggingMessage.h"
#include "Resources.h"

#include <QDir>
#include <QPluginLoader>

// A log statement on behalf of the caller named by the site.
#define SITE_LOG(site, severity)                                                                           \
    if (!MsgLoggingMessage::isLoggedBy((site).logger, (severity))) {                                       \
    } else                                                                                                 \
        MsgLoggingMessage((site).logger, (severity)).getStream()                                           \
            << MsgLoggingMessage::funcPrefix((site).logger, (site).prettyFunction, (site).function)

bool ProjectPluginLoader::isPlainFileName(const QString& name)
{
    // Dots inside a name are fine, as in "my.plugin", but two in a row are refused even without a
    // separator, as in "a..b".
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

QString ProjectPluginLoader::binFolder(const CharString& path)
{
    // Nothing is put between the path and "bin", so the path must already end with a separator:
    // "/proj/" gives "/proj/bin/" where the separator is a slash.
    return path.toQString() + QStringLiteral("bin") + QLatin1Char(FileSys::PATH_CHAR);
}

QStringList ProjectPluginLoader::projectBinFolders()
{
    QStringList folders;
    const size_t projectPaths = Resources::getNumberOfProjectPaths();
    // Counting i up from 1 avoids an unsigned counter running below zero. With three paths the
    // indexes are 2, 1, 0; with none the list stays empty.
    for (size_t i = 1; i <= projectPaths; ++i)
        folders << binFolder(Resources::getProjectPath(projectPaths - i));
    return folders;
}

bool ProjectPluginLoader::openPluginsDir(const PluginLogSite& site, const QString& binFolder, QDir& dir)
{
    dir.setPath(binFolder);
    // When cd fails, dir stays on the bin folder, so it must not be used after a false result.
    if (!dir.cd(QStringLiteral("plugins")))
    {
        SITE_LOG(site, MsgLoggerEnums::Debug) << "no plugins directory under " << binFolder;
        return false;
    }
    return true;
}

void* ProjectPluginLoader::loadInterface(const PluginLogSite& site, const QDir& dir, const QString& name,
                                         const char* iid)
{
    const QString fileName = name + QStringLiteral(".so");
    if (!dir.exists(fileName))
    {
        SITE_LOG(site, MsgLoggerEnums::Debug) << "file " << fileName << " does not exist in " << dir.absolutePath();
        return nullptr;
    }
    const QString filePath = dir.absoluteFilePath(fileName);
    SITE_LOG(site, MsgLoggerEnums::Debug) << "trying to load " << filePath;

    // The loader is a local: the library and its root object stay loaded.
    QPluginLoader loader(filePath);
    // instance() loads the library if needed and returns its root object, or null on failure.
    QObject* instance = loader.instance();
    if (instance == nullptr)
    {
        SITE_LOG(site, MsgLoggerEnums::Warning) << "plugin is not loaded: " << loader.errorString();
        return nullptr;
    }
    // qt_metacast matches the interface ID and returns a pointer already adjusted to that
    // interface, which is why the template may cast it back from void*.
    void* implementation = instance->qt_metacast(iid);
    if (implementation == nullptr)
    {
        loader.unload();
        SITE_LOG(site, MsgLoggerEnums::Warning) << "loaded plugin is of wrong type " << filePath;
        return nullptr;
    }
    SITE_LOG(site, MsgLoggerEnums::Debug) << "plugin loaded " << filePath;
    return implementation;
}
