#include "PluginProject.h"

#include "Sim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

PluginProject::PluginProject(const QString& builtPluginsDir) : m_builtPluginsDir(builtPluginsDir)
{
}

QString PluginProject::builtPlugin(const QString& name) const
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + m_builtPluginsDir + QLatin1Char('/') + name
        + QStringLiteral(".so");
}

QString PluginProject::addFolder(const QString& folder, const QStringList& plugins, bool withPluginsDir)
{
    QDir(m_root.path()).mkpath(folder + QStringLiteral("/bin"));
    if (withPluginsDir)
    {
        QDir(m_root.path()).mkpath(folder + QStringLiteral("/bin/plugins"));
        for (const QString& plugin : plugins)
            copyPluginAs(folder, plugin, plugin);
    }
    return path(folder);
}

void PluginProject::copyPluginAs(const QString& folder, const QString& source, const QString& target)
{
    const QString file = pluginsDir(folder) + target + QStringLiteral(".so");
    QFile::remove(file);
    if (!QFile::copy(builtPlugin(source), file))
        qFatal("cannot copy test plug-in %s", qPrintable(source));
}

void PluginProject::writeBrokenPlugin(const QString& folder, const QString& name)
{
    QFile file(pluginsDir(folder) + name + QStringLiteral(".so"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write("no library");
}

void PluginProject::usePaths(const QStringList& projectFolders, const QString& installationFolder)
{
    QStringList paths;
    for (const QString& folder : projectFolders)
        paths << path(folder);
    sim::setProjectPaths(paths, path(installationFolder));
}

QString PluginProject::path(const QString& folder) const
{
    return m_root.path() + QLatin1Char('/') + folder + QLatin1Char('/');
}

QString PluginProject::pluginsDir(const QString& folder) const
{
    return path(folder) + QStringLiteral("bin/plugins/");
}
