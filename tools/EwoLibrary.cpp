/*
 * Finds a widget plug-in, checks that it fits this host and makes widget objects from it. resolve
 * turns a name into a path, load opens the library and looks up its two entry points, and create
 * calls the one that load stored. load has to succeed before create, because m_create is set as
 * its last step and doubles as the mark of a usable plug-in.
 */
#include "EwoLibrary.h"

#include <QDir>
#include <QFileInfo>

const QString EwoLibrary::interfaceVersion = QStringLiteral("4");

QString EwoLibrary::resolve(const QString& nameOrPath, const QString& widgetDir)
{
    // A name with a slash is returned unchanged, without the suffix being added. "DRAVIK" with the
    // folder "widgets" becomes "widgets/DRAVIK.ewo".
    if (nameOrPath.contains(QLatin1Char('/')))
        return nameOrPath;
    const QString fileName =
        nameOrPath.endsWith(QLatin1String(".ewo")) ? nameOrPath : nameOrPath + QLatin1String(".ewo");
    return QDir(widgetDir).filePath(fileName);
}

EwoLibrary::EwoLibrary(const QString& fileName) : m_fileName(fileName) {}

bool EwoLibrary::load(QString& error)
{
    if (m_create)
        return true;
    if (!QFileInfo(m_fileName).isFile()) {
        error = QStringLiteral("widget plug-in %1 does not exist").arg(m_fileName);
        return false;
    }
    // With an absolute path QLibrary opens the very file checked above instead of searching the
    // system's library folders.
    m_library.setFileName(QFileInfo(m_fileName).absoluteFilePath());
    if (!m_library.load()) {
        error = QStringLiteral("widget plug-in %1 cannot be loaded: %2").arg(m_fileName, m_library.errorString());
        return false;
    }
    const auto getVersion = reinterpret_cast<GetVersionStringFunction>(m_library.resolve("getVersionString"));
    if (!getVersion) {
        error = QStringLiteral("widget plug-in %1 has no entry point getVersionString").arg(m_fileName);
        return false;
    }
    const char* version = getVersion();
    m_version = QString::fromUtf8(version ? version : "");
    // The versions are compared as text, so "4.0" would not pass for "4". m_version is set before
    // the check, so version() also tells what a refused file gave.
    if (m_version != interfaceVersion) {
        error = QStringLiteral("widget plug-in %1 implements interface version \"%2\", this host implements \"%3\"")
                    .arg(m_fileName, m_version, interfaceVersion);
        return false;
    }
    const auto create = reinterpret_cast<CreateExternWidgetFunction>(m_library.resolve("createExternWidget"));
    if (!create) {
        error = QStringLiteral("widget plug-in %1 has no entry point createExternWidget").arg(m_fileName);
        return false;
    }
    m_create = create;
    return true;
}

BaseExternWidget* EwoLibrary::create(QWidget* parent, QString& error)
{
    if (!m_create) {
        error = QStringLiteral("widget plug-in %1 is not loaded").arg(m_fileName);
        return nullptr;
    }
    BaseExternWidget* object = m_create(parent);
    if (!object)
        error = QStringLiteral("widget plug-in %1 created no object").arg(m_fileName);
    return object;
}
