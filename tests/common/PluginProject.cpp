/*
 * Lays out project folders below a temporary directory, which is removed together with the object,
 * so the object must outlive the use of its paths. Tests first fill folders with plug-in files and
 * then name the folders to the simulated platform through usePaths. A file that cannot be copied
 * or written aborts the whole test program, because later results would mean nothing.
 */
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
    // Resolved from the program's folder, so the working directory of the test run does not
    // matter.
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
    copyFileAs(folder, builtPlugin(source), target);
}

void PluginProject::copyFileAs(const QString& folder, const QString& file, const QString& target)
{
    QDir(m_root.path()).mkpath(folder + QStringLiteral("/bin/plugins"));
    const QString copy = pluginsDir(folder) + target + QStringLiteral(".so");
    // QFile::copy does not overwrite, so an earlier file of that name has to go first; this lets a
    // test replace a plug-in.
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
        qFatal("cannot copy plug-in %s", qPrintable(file));
}

void PluginProject::writeBrokenPlugin(const QString& folder, const QString& name)
{
    // Unlike copyFileAs, this does not create the plugins folder; it must exist already, or the
    // open fails and aborts.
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
