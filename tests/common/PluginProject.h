#ifndef PLUGINPROJECT_H
#define PLUGINPROJECT_H

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Project folders on disk for the plug-in loading tests: each folder gets a
// "bin" folder, optionally with a "plugins" folder holding copies of the test
// plug-ins of tests/config or of other plug-in files; the platform's project
// paths are set to chosen folders.
class PluginProject
{
public:
    // The test plug-ins are taken from builtPluginsDir, relative to the folder of
    // the test program.
    explicit PluginProject(const QString& builtPluginsDir = QStringLiteral("config/plugins"));

    // The folder's path, ending with "/". Creates <folder>/bin, and, with
    // withPluginsDir, <folder>/bin/plugins holding a copy of each named test
    // plug-in ("ExtAlpha" gives ExtAlpha.so).
    QString addFolder(const QString& folder, const QStringList& plugins, bool withPluginsDir = true);
    // Copies the test plug-in source as the file <target>.so into the folder's plugins folder.
    void copyPluginAs(const QString& folder, const QString& source, const QString& target);
    // Copies the plug-in file as the file <target>.so into the folder's plugins folder.
    void copyFileAs(const QString& folder, const QString& file, const QString& target);
    // Writes a file that is no library as <name>.so into the folder's plugins folder.
    void writeBrokenPlugin(const QString& folder, const QString& name);
    // The project paths (first to last) and the installation path of the platform.
    void usePaths(const QStringList& projectFolders, const QString& installationFolder);

    QString path(const QString& folder) const;
    QString pluginsDir(const QString& folder) const;

private:
    QString builtPlugin(const QString& name) const;

    QTemporaryDir m_root;
    QString m_builtPluginsDir;
};

#endif // PLUGINPROJECT_H
